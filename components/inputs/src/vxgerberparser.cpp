#include "vxip/vxgerberparser.h"
#include "vxip/vxapmacro.h"
#include "vxip/vxnumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kMaxBlock = 1 << 20;
constexpr int kMaxApertures = 16384;
constexpr int32_t kMaxCode = 65534;
constexpr int kMaxErrors = 1000;
constexpr size_t kMaxRegionVertices = 10'000'000;
constexpr size_t kMaxBlockDepth = 16;
constexpr size_t kProgressStep = 1 << 16;

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The first '*', '%', line feed or carriage return in s[k, n), or n: sixteen or eight bytes a
// step, as data blocks are short and a call per block to a library search costs more than the
// search.
size_t FindBlockStop(const char* s, size_t k, size_t n)
{
    static_assert(std::endian::native == std::endian::little);
#if defined(__SSE2__)
    const __m128i star = _mm_set1_epi8('*'), pct = _mm_set1_epi8('%'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; k + 16 <= n; k += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, star), _mm_cmpeq_epi8(w, pct)),
                                         _mm_or_si128(_mm_cmpeq_epi8(w, lf), _mm_cmpeq_epi8(w, cr)));
        if (const unsigned bits = unsigned(_mm_movemask_epi8(hit)))
            return k + size_t(std::countr_zero(bits));
    }
#endif
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Bytes equal to c get their high bit set; bits above the first such byte may be wrong, which
    // the lowest set bit never is.
    const auto equal = [](uint64_t w, unsigned char c) {
        const uint64_t x = w ^ (kOnes * c);
        return (x - kOnes) & ~x & kHighs;
    };
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, s + k, 8);
        const uint64_t m = equal(w, '*') | equal(w, '%') | equal(w, '\n') | equal(w, '\r');
        if (m)
            return k + size_t(std::countr_zero(m) >> 3);
    }
    while (k < n && s[k] != '*' && s[k] != '%' && s[k] != '\n' && s[k] != '\r')
        ++k;
    return k;
}

// The leading decimal digits of the eight bytes at p (at most eight): how many, and their value.
int LeadingDigits8(const char* p, uint64_t* value)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    // A byte is a digit when its high nibble is 3 and stays 3 with 6 added.
    constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    const uint64_t v = ((w & kHighNibbles) ^ kThrees) | (((w + 0x0606060606060606ull) & kHighNibbles) ^ kThrees);
    // The high bit of every byte of v that is not zero (without carries between bytes).
    const uint64_t nonDigit = (v | ((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full)) & 0x8080808080808080ull;
    const int n = nonDigit ? std::countr_zero(nonDigit) >> 3 : 8;
    if (n == 0)
        return 0;
    // The digits to the top bytes (leading zeros below), then pairs, fours and eights combined.
    uint64_t d = (w - kThrees) << (8 * (8 - n));
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    *value = d;
    return n;
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
// A character of a coordinate word's value.
bool IsCoordChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

double NormDeg(double d)
{
    double r = std::fmod(d, 360.0);
    if (r < 0)
        r += 360.0;
    if (std::fabs(r - 360.0) < 1e-9 || std::fabs(r) < 1e-9)
        r = 0;
    return r;
}

// A turn and mirror as (mirror x, then scale, then turn).
struct Xf {
    bool mx = false;
    double rot = 0;
    double scale = 1;
};

// b applied after a.
Xf Compose(const Xf& a, const Xf& b)
{
    Xf r;
    r.scale = a.scale * b.scale;
    r.mx = a.mx != b.mx;
    r.rot = NormDeg(b.mx ? b.rot - a.rot : b.rot + a.rot);
    return r;
}

double Dist(VXPoint64 a, VXPoint64 b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// Extents of drawn objects, apertures included.
struct Box {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    bool Empty() const { return x0 > x1; }
    void Add(VXPoint64 p, int64_t hx, int64_t hy)
    {
        x0 = std::min(x0, p.x - hx), x1 = std::max(x1, p.x + hx);
        y0 = std::min(y0, p.y - hy), y1 = std::max(y1, p.y + hy);
    }
    void Add(const Box& b)
    {
        x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1), y0 = std::min(y0, b.y0), y1 = std::max(y1, b.y1);
    }
    // An arc: its ends and the axis extremes its sweep passes.
    void AddArc(VXPoint64 s, VXPoint64 e, VXPoint64 c, bool cw, bool full, int64_t hx, int64_t hy)
    {
        Add(s, hx, hy);
        Add(e, hx, hy);
        const double r = Dist(s, c);
        double a1 = std::atan2(double(s.y - c.y), double(s.x - c.x));
        double a2 = std::atan2(double(e.y - c.y), double(e.x - c.x));
        if (cw)
            std::swap(a1, a2);
        double sweep = a2 - a1;
        while (sweep < 0)
            sweep += 2 * std::numbers::pi;
        if (full)
            sweep = 2 * std::numbers::pi;
        for (int k = 0; k < 4; ++k) {
            double d = k * std::numbers::pi / 2 - a1;
            while (d < 0)
                d += 2 * std::numbers::pi;
            if (d <= sweep)
                Add({c.x + std::llround(r * std::cos(k * std::numbers::pi / 2)),
                     c.y + std::llround(r * std::sin(k * std::numbers::pi / 2))},
                    hx, hy);
        }
    }
    void AddContour(const VXContour& c)
    {
        Add(c.start, 0, 0);
        VXPoint64 prev = c.start;
        for (const VXContourSeg& s : c.segs) {
            if (s.arc)
                AddArc(prev, s.end, s.center, s.clockwise, prev == s.end, 0, 0);
            else
                Add(s.end, 0, 0);
            prev = s.end;
        }
    }
};

// Half the width and height of an aperture about its flash point (symmetric, so a turn by a
// quarter only swaps them).
VXPoint64 HalfExtents(const VXAperture& ap)
{
    switch (ap.shape) {
    case VXApShape::Circle:
    case VXApShape::Polygon:
        return {ap.sizeX / 2, ap.sizeX / 2};
    case VXApShape::Rect:
    case VXApShape::Obround:
        return {ap.sizeX / 2, ap.sizeY / 2};
    case VXApShape::Macro: {
        Box b;
        for (const VXApElement& e : ap.elements) {
            if (e.kind == VXApElement::Outline) {
                b.AddContour(e.outline);
            } else {
                const int64_t r = e.kind == VXApElement::Ring ? (e.diameter + e.width) / 2 : e.diameter / 2;
                b.Add(e.center, r, r);
            }
        }
        if (b.Empty())
            return {};
        return {std::max(std::abs(b.x0), std::abs(b.x1)), std::max(std::abs(b.y0), std::abs(b.y1))};
    }
    default:
        return {};
    }
}

} // namespace

struct VXGerberParser::State {
    IVXLayerSink& sink;
    std::string file;
    VXGerberOptions opt;
    VXParseResult res;

    VXNumberFormat fmt;
    bool fmtDeclared = false;
    bool unitsDeclared = false;
    bool warnedFormat = false;
    bool warnedUnits = false;
    bool warnedModal = false;
    bool warnedQuadrant = false;
    bool fatal = false;
    bool ended = false;

    int64_t curX = 0, curY = 0; // e7 in fmt.units
    int interp = 1;             // 1 linear, 2 clockwise, 3 counter-clockwise
    int quadrant = 0;           // 0 not stated, 74 single, 75 multi
    int lastOp = 0;
    int32_t curAp = -1;         // -1 none selected, -2 a code that was never defined
    int64_t curApFile = 0;
    std::vector<uint8_t> defined = std::vector<uint8_t>(kMaxCode + 1, 0);
    std::unordered_map<int64_t, int32_t> bigCodes;
    int apertureCount = 0;
    std::unordered_map<std::string, VXApertureMacro> macros;

    bool clear = false;
    int loadMirror = 0; // bit 0 X, bit 1 Y
    double loadRot = 0;
    double loadScale = 1;

    // Older image parameters.
    bool asSwap = false;
    bool miA = false, miB = false;
    double sfA = 1, sfB = 1;
    double ofA = 0, ofB = 0;   // nm
    double ioA = 0, ioB = 0;   // nm
    double irDeg = 0, roDeg = 0;
    bool imgIdentity = true;
    double m[4] = {1, 0, 0, 1};
    double t[2] = {0, 0};
    Xf imgXf;
    VXImageInfo image;

    // Image justification (IJ) per axis: 0 none, 1 lower edge at the offset, 2 centred on the
    // axis. It needs the extents of the whole image, kept only when asked for.
    int justA = 0, justB = 0;
    double justOffA = 0, justOffB = 0;   // nm
    Box imageBox;
    // A knock-out whose area is the extents of its layer's objects grown by a border.
    bool koAround = false;
    bool koClear = false;
    int64_t koBorder = 0;
    int koLine = 0;
    Box koBox;
    std::unordered_map<int32_t, VXPoint64> apHalf;

    bool inRegion = false;
    bool contourActive = false;
    VXContour contour;
    VXContour scratch;
    size_t regionVertices = 0;

    std::vector<std::unique_ptr<VXAperture>> blocks;
    bool srOpen = false;

    int line = 1;
    int blockIndex = 0;
    // The block being read, for messages: a view into the text or into `joined`, both alive
    // until the next block.
    std::string_view blockText;
    std::string joined;
    std::vector<std::string_view> attrValues;
    std::vector<std::string> macroWarnings;

    State(IVXLayerSink& s, std::string f, VXGerberOptions o) : sink(s), file(std::move(f)), opt(o)
    {
        if (opt.haveFormat)
            fmt = opt.format;
    }

    // ----- messages -----
    // Control bytes in a message would cut or garble it wherever it is shown (a NUL ends a C
    // string): they are named instead.
    static std::string Legible(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u == 0)
                out += "<NUL>";
            else if (u < 0x20 && c != '\t')
                out += "<0x" + std::string(1, "0123456789ABCDEF"[u >> 4]) + "0123456789ABCDEF"[u & 15] + '>';
            else
                out += c;
        }
        return out;
    }
    void Message(int severity, int ln, const std::string& text)
    {
        VXParseMessage msg;
        msg.severity = severity;
        msg.line = ln;
        msg.block = blockIndex;
        msg.blockText = Legible(blockText.substr(0, 80));
        msg.text = "Line " + std::to_string(ln) + ": " + Legible(text);
        sink.OnMessage(msg);
    }
    void Warn(int ln, const std::string& text)
    {
        ++res.warnings;
        Message(1, ln, text);
    }
    void Error(int ln, const std::string& text)
    {
        ++res.errors;
        Message(2, ln, text);
        if (res.errors >= kMaxErrors)
            Fatal(ln, "too many errors");
    }
    void Fatal(int ln, const std::string& text)
    {
        if (fatal)
            return;
        fatal = true;
        ++res.errors;
        Message(2, ln, text);
        res.ok = false;
        res.error = file + ": line " + std::to_string(ln) + ": " + Legible(text);
    }

    // ----- units and coordinates -----
    void CheckFormatKnown(int ln)
    {
        if (!fmtDeclared && !opt.haveFormat && !warnedFormat) {
            warnedFormat = true;
            Warn(ln, "no format statement (FS); read as 2.4 with leading zeros omitted");
        }
        if (!unitsDeclared && !opt.haveFormat && !warnedUnits) {
            warnedUnits = true;
            Warn(ln, "no units statement (MO); read as inches");
        }
    }
    void SetUnits(int u)
    {
        unitsDeclared = true;
        if (u == fmt.units)
            return;
        curX = VXNmToE7(VXE7ToNm(curX, fmt.units), u);
        curY = VXNmToE7(VXE7ToNm(curY, fmt.units), u);
        fmt.units = u;
    }
    int64_t Nm(int64_t e7) const { return VXE7ToNm(e7, fmt.units); }
    int64_t LenNm(double v) const { return VXUnitsToNm(v, fmt.units); }

    void RecomputeImage()
    {
        // Point order: axis swap, mirror, scale, offset, turn, image offset.
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        auto apply = [&](double na, double nb, double nc, double nd) {
            const double ra = na * a + nb * c, rb = na * b + nb * d;
            const double rc = nc * a + nd * c, rd = nc * b + nd * d;
            const double rtx = na * tx + nb * ty, rty = nc * tx + nd * ty;
            a = ra, b = rb, c = rc, d = rd, tx = rtx, ty = rty;
        };
        if (asSwap)
            apply(0, 1, 1, 0);
        apply(miA ? -1 : 1, 0, 0, miB ? -1 : 1);
        apply(sfA, 0, 0, sfB);
        tx += ofA;
        ty += ofB;
        const double deg = NormDeg(irDeg + roDeg);
        double cs = std::cos(deg * std::numbers::pi / 180), sn = std::sin(deg * std::numbers::pi / 180);
        if (deg == 90)
            cs = 0, sn = 1;
        else if (deg == 180)
            cs = -1, sn = 0;
        else if (deg == 270)
            cs = 0, sn = -1;
        apply(cs, -sn, sn, cs);
        tx += ioA;
        ty += ioB;
        m[0] = a, m[1] = b, m[2] = c, m[3] = d;
        t[0] = tx, t[1] = ty;
        imgIdentity = a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0;
        // Apertures turn and mirror with the image, never scale.
        const double det = a * d - b * c;
        imgXf.mx = det < 0;
        const double c0x = imgXf.mx ? -a : a, c0y = imgXf.mx ? -c : c;
        imgXf.rot = NormDeg(std::round(std::atan2(c0y, c0x) * 180 / std::numbers::pi * 1e9) / 1e9);
        imgXf.scale = 1;
    }
    VXPoint64 Img(VXPoint64 p) const
    {
        if (imgIdentity)
            return p;
        const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
        return {std::llround(m[0] * x + m[1] * y + t[0]), std::llround(m[2] * x + m[3] * y + t[1])};
    }
    bool InRange(VXPoint64 p) const
    {
        return p.x >= -kVXCoordLimitNm && p.x <= kVXCoordLimitNm && p.y >= -kVXCoordLimitNm &&
               p.y <= kVXCoordLimitNm;
    }

    Xf LoadXf() const
    {
        if (loadMirror == 0 && loadRot == 0.0 && loadScale == 1.0)
            return Xf{};   // the usual case, asked for every object
        Xf x;
        x.mx = (loadMirror & 1) != 0;
        x.rot = 0;
        if (loadMirror & 2) {
            // y → -y is x → -x and a half turn.
            x.mx = !x.mx;
            x.rot = 180;
        }
        x.scale = loadScale;
        Xf turn;
        turn.rot = NormDeg(loadRot);
        return Compose(x, turn);
    }

    // ----- emission -----
    void EmitObject(VXObject& o)
    {
        const Xf lx = LoadXf();
        if (!blocks.empty()) {
            o.xf = {lx.mx, lx.rot, lx.scale};
            blocks.back()->blockObjects.push_back(o);
            return;
        }
        const Xf x = imgIdentity ? lx : Compose(lx, imgXf);
        o.xf = {x.mx, x.rot, x.scale};
        if (!imgIdentity) {
            o.start = Img(o.start);
            o.end = Img(o.end);
            o.center = Img(o.center);
            if (imgXf.mx)
                o.clockwise = !o.clockwise;
        }
        if (!InRange(o.end) || (o.kind != VXObjKind::Flash && !InRange(o.start)) ||
            (o.kind == VXObjKind::Arc && !InRange(o.center))) {
            Error(o.line, "coordinate outside the drawing area; object skipped");
            return;
        }
        if (justA || justB || koAround)
            NoteExtents(o);
        ++res.objects;
        sink.OnObject(o);
    }

    void NoteExtents(const VXObject& o)
    {
        auto it = apHalf.find(o.code);
        VXPoint64 h = it != apHalf.end() ? it->second : VXPoint64{};
        const double turn = o.xf.rotation;
        if (turn == 90 || turn == 270)
            std::swap(h.x, h.y);
        else if (turn != 0 && turn != 180)
            h.x = h.y = std::llround(std::hypot(double(h.x), double(h.y)));
        h.x = std::llround(double(h.x) * o.xf.scale);
        h.y = std::llround(double(h.y) * o.xf.scale);
        Box b;
        if (o.kind == VXObjKind::Arc) {
            b.AddArc(o.start, o.end, o.center, o.clockwise, o.fullCircle, h.x, h.y);
        } else {
            b.Add(o.end, h.x, h.y);
            if (o.kind == VXObjKind::Line)
                b.Add(o.start, h.x, h.y);
        }
        imageBox.Add(b);
        koBox.Add(b);
    }

    void FlushContour(int ln)
    {
        if (!contourActive || contour.segs.empty()) {
            contour.clear();
            contourActive = false;
            return;
        }
        if (!(contour.segs.back().end == contour.start)) {
            Warn(ln, "region contour not closed; closing edge added");
            contour.segs.push_back({contour.start, {}, false, false});
        }
        if (!blocks.empty()) {
            VXAperture& b = *blocks.back();
            VXObject o;
            o.kind = VXObjKind::Region;
            o.clear = clear;
            o.line = ln;
            o.region = static_cast<int32_t>(b.blockContours.size());
            b.blockContours.push_back(contour);
            b.blockObjects.push_back(o);
        } else {
            const VXContour* out = &contour;
            bool ok = InRange(contour.start);
            if (!imgIdentity) {
                scratch.start = Img(contour.start);
                scratch.segs.resize(contour.segs.size());
                for (size_t i = 0; i < contour.segs.size(); ++i) {
                    const VXContourSeg& s = contour.segs[i];
                    scratch.segs[i] = {Img(s.end), Img(s.center), s.arc, imgXf.mx ? !s.clockwise : s.clockwise};
                }
                out = &scratch;
                ok = InRange(scratch.start);
            }
            for (const VXContourSeg& s : out->segs)
                ok = ok && InRange(s.end) && (!s.arc || InRange(s.center));
            if (!ok) {
                Error(ln, "region outside the drawing area; contour skipped");
            } else {
                if (justA || justB || koAround) {
                    Box b;
                    b.AddContour(*out);
                    imageBox.Add(b);
                    koBox.Add(b);
                }
                ++res.objects;
                sink.OnRegion(*out, clear, ln);
            }
        }
        contour.clear();
        contourActive = false;
    }

    // ----- apertures -----
    int32_t MapCode(int64_t fileCode, bool define, int ln)
    {
        if (fileCode <= kMaxCode)
            return static_cast<int32_t>(fileCode);
        auto it = bigCodes.find(fileCode);
        if (it != bigCodes.end())
            return it->second;
        if (!define)
            return -2;
        for (int32_t c = 10; c <= kMaxCode; ++c) {
            if (!defined[c]) {
                bool taken = false;
                for (const auto& kv : bigCodes)
                    taken = taken || kv.second == c;
                if (taken)
                    continue;
                Warn(ln, "aperture code D" + std::to_string(fileCode) + " is out of range; read as D" +
                             std::to_string(c));
                bigCodes.emplace(fileCode, c);
                return c;
            }
        }
        return -2;
    }

    void Define(int64_t fileCode, VXAperture& ap, int ln)
    {
        const int32_t code = MapCode(fileCode, true, ln);
        if (code < 0) {
            Error(ln, "no free aperture code for D" + std::to_string(fileCode));
            return;
        }
        if (defined[code]) {
            Warn(ln, "aperture D" + std::to_string(code) + " defined again; the new definition is used");
        } else {
            if (++apertureCount > kMaxApertures) {
                Fatal(ln, "more than 16384 apertures");
                return;
            }
        }
        ap.code = code;
        ap.line = ln;
        defined[code] = 1;
        apHalf[code] = HalfExtents(ap);
        sink.OnAperture(ap);
    }

    bool SplitParams(std::string_view s, std::vector<double>* out, int ln)
    {
        out->clear();
        if (Trim(s).empty())
            return true;
        size_t p = 0;
        while (true) {
            size_t q = p;
            while (q < s.size() && s[q] != 'X' && s[q] != 'x')
                ++q;
            double v = 0;
            const std::string_view f = Trim(s.substr(p, q - p));
            if (f.empty() && q >= s.size()) // a trailing 'X' adds nothing
                break;
            if (!VXParseDecimal(f, &v)) {
                Error(ln, "bad aperture parameter \"" + std::string(s.substr(p, q - p)) + "\"");
                return false;
            }
            out->push_back(v);
            if (q >= s.size())
                break;
            p = q + 1;
        }
        return true;
    }

    void ApertureDefinition(std::string_view c, int ln)
    {
        // ADD<code><name>[,<params>]
        std::string_view s = c.substr(2);
        if (!s.empty() && (s[0] == 'D' || s[0] == 'd'))
            s.remove_prefix(1);
        size_t p = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p;
        int64_t fileCode = 0;
        if (p == 0 || p > 12 || !VXParseUInt(s.substr(0, p), &fileCode)) {
            Error(ln, "bad aperture definition");
            return;
        }
        if (fileCode < 10) {
            Error(ln, "aperture code D" + std::to_string(fileCode) + " is reserved; definition ignored");
            return;
        }
        const size_t comma = s.find(',', p);
        const std::string_view name = Trim(s.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p));
        const std::string_view params = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
        CheckFormatKnown(ln);
        std::vector<double> v;
        VXAperture ap;
        if (name == "C" || name == "R" || name == "O" || name == "P") {
            if (!SplitParams(params, &v, ln))
                return;
            for (double x : v)
                if (x < 0 && name != "P") {
                    Error(ln, "negative aperture size");
                    return;
                }
            auto hole = [&](size_t i) {
                if (v.size() == i + 1) {
                    ap.holeKind = 1;
                    ap.holeX = LenNm(v[i]);
                } else if (v.size() >= i + 2) {
                    ap.holeKind = 2;
                    ap.holeX = LenNm(v[i]);
                    ap.holeY = LenNm(v[i + 1]);
                }
                if (ap.holeKind && ap.holeX == 0 && ap.holeY == 0)
                    ap.holeKind = 0;
            };
            const size_t maxParams = name == "C" ? 3 : name == "P" ? 5 : 4;
            if (v.size() > maxParams) {
                Warn(ln, "aperture D" + std::to_string(fileCode) + " has more parameters than its shape takes; the extra ones are ignored");
                v.resize(maxParams);
            }
            if ((name == "R" || name == "O") && v.size() == 1) {
                Warn(ln, "aperture D" + std::to_string(fileCode) + " has one size; read as equal width and height");
                v.push_back(v[0]);
            }
            if (name == "C") {
                if (v.empty()) {
                    Error(ln, "circle aperture needs a diameter");
                    return;
                }
                ap.shape = VXApShape::Circle;
                ap.sizeX = ap.sizeY = LenNm(v[0]);
                hole(1);
            } else if (name == "R" || name == "O") {
                if (v.size() < 2) {
                    Error(ln, "rectangle and obround apertures need a width and a height");
                    return;
                }
                ap.shape = name == "R" ? VXApShape::Rect : VXApShape::Obround;
                ap.sizeX = LenNm(v[0]);
                ap.sizeY = LenNm(v[1]);
                hole(2);
            } else {
                if (v.size() < 2 || v[0] < 0 || v[1] < 3 || v[1] > 12 || v[1] != std::floor(v[1])) {
                    Error(ln, "polygon aperture needs a diameter, 3 to 12 vertices and up to 3 more parameters");
                    return;
                }
                ap.shape = VXApShape::Polygon;
                ap.sizeX = ap.sizeY = LenNm(v[0]);
                ap.vertices = static_cast<int>(v[1]);
                ap.rotation = v.size() > 2 ? NormDeg(v[2]) : 0;
                hole(3);
            }
        } else {
            auto it = macros.find(std::string(name));
            if (it == macros.end()) {
                Error(ln, "aperture D" + std::to_string(fileCode) + " uses the undefined macro " + std::string(name));
                return;
            }
            if (!SplitParams(params, &v, ln))
                return;
            ap.shape = VXApShape::Macro;
            ap.macroName = std::string(name);
            std::string err;
            macroWarnings.clear();
            if (!it->second.Evaluate(v, fmt.units, &ap.elements, &macroWarnings, &err)) {
                Error(ln, err);
                return;
            }
            for (const std::string& w : macroWarnings)
                Warn(ln, w);
        }
        for (int64_t v : {ap.sizeX, ap.sizeY, ap.holeX, ap.holeY})
            if (v > kVXCoordLimitNm || v < -kVXCoordLimitNm) {
                Error(ln, "aperture D" + std::to_string(fileCode) + " is larger than the drawing area");
                return;
            }
        Define(fileCode, ap, ln);
    }

    // ----- the older image and layer parameters -----
    // The A and B values of an image parameter, as text; false for any other letter.
    static bool SplitAB(std::string_view s, std::string_view text[2], bool have[2])
    {
        have[0] = have[1] = false;
        size_t p = 0;
        while (p < s.size()) {
            const char k = s[p++];
            size_t q = p;
            while (q < s.size() && s[q] != 'A' && s[q] != 'B')
                ++q;
            if (k != 'A' && k != 'B')
                return false;
            text[k == 'B'] = Trim(s.substr(p, q - p));
            have[k == 'B'] = true;
            p = q;
        }
        return true;
    }

    bool ParseAB(std::string_view s, double* a, double* b, bool* hasA, bool* hasB, int ln)
    {
        std::string_view text[2];
        bool have[2];
        bool ok = SplitAB(s, text, have);
        for (int i = 0; i < 2 && ok; ++i)
            ok = !have[i] || VXParseDecimal(text[i], i == 0 ? a : b);
        if (!ok) {
            Error(ln, "bad parameter \"" + std::string(s) + "\"");
            return false;
        }
        *hasA = have[0], *hasB = have[1];
        return true;
    }

    // IJ: A and B each L (lower edge on the axis), C (centred on the axis) or a distance of the
    // lower edge from the axis; an axis not given is L.
    void ImageJustify(std::string_view rest, std::string_view c, int ln)
    {
        int kind[2] = {1, 1};
        double off[2] = {0, 0};
        std::string_view text[2];
        bool have[2];
        bool ok = SplitAB(rest, text, have);
        for (int axis = 0; axis < 2 && ok; ++axis) {
            const std::string_view v = text[axis];
            double d = 0;
            if (!have[axis] || v == "L")
                kind[axis] = 1, off[axis] = 0;
            else if (v == "C")
                kind[axis] = 2, off[axis] = 0;
            else if ((ok = VXParseDecimal(v, &d) && InRange({LenNm(d), 0})))
                kind[axis] = 1, off[axis] = static_cast<double>(LenNm(d));
        }
        if (!ok) {
            Error(ln, "bad image justification \"" + std::string(c) + "\"");
            return;
        }
        justA = kind[0], justB = kind[1];
        justOffA = off[0], justOffB = off[1];
    }

    // KO: C (clear) or D (dark), then X, Y, I, J (corner and size of the area) or K (a border
    // around the layer's objects). KO alone ends the knock-out.
    void Knockout(std::string_view rest, std::string_view c, int ln)
    {
        EndKnockout();
        if (Trim(rest).empty())
            return;
        const char pol = rest[0];
        if (pol != 'C' && pol != 'D') {
            Error(ln, "bad knock-out \"" + std::string(c) + "\"");
            return;
        }
        double v[5] = {0, 0, 0, 0, 0};   // X Y I J K
        bool have[5] = {false, false, false, false, false};
        size_t p = 1;
        while (p < rest.size()) {
            const int k = std::string_view("XYIJK").find(rest[p++]);
            size_t q = p;
            while (q < rest.size() && (rest[q] == '.' || rest[q] == '-' || rest[q] == '+' || (rest[q] >= '0' && rest[q] <= '9')))
                ++q;
            if (k < 0 || !VXParseDecimal(rest.substr(p, q - p), &v[k]) || !InRange({LenNm(v[k]), 0})) {
                Error(ln, "bad knock-out \"" + std::string(c) + "\"");
                return;
            }
            have[k] = true;
            p = q;
        }
        if (!blocks.empty()) {
            Error(ln, "knock-out inside a block ignored");
            return;
        }
        const bool rect = have[0] && have[1] && have[2] && have[3];
        if (!rect && !have[4] && (have[0] || have[1] || have[2] || have[3])) {
            Error(ln, "knock-out needs X, Y, I and J, or K");
            return;
        }
        CheckFormatKnown(ln);
        sink.OnKnockoutStart();
        if (rect) {
            const int64_t x = LenNm(v[0]), y = LenNm(v[1]), w = LenNm(v[2]), h = LenNm(v[3]);
            VXContour area;
            area.start = Img({x, y});
            for (VXPoint64 corner : {VXPoint64{x + w, y}, VXPoint64{x + w, y + h}, VXPoint64{x, y + h}, VXPoint64{x, y}})
                area.segs.push_back({Img(corner), {}, false, false});
            if (!InRange(area.start) || !InRange(area.segs[1].end)) {
                Error(ln, "knock-out outside the drawing area; ignored");
                return;
            }
            sink.OnKnockout(area, pol == 'C', ln);
            return;
        }
        koAround = true;
        koClear = pol == 'C';
        koBorder = have[4] ? LenNm(v[4]) : 0;
        koLine = ln;
        koBox = Box();
    }

    // The layer of a knock-out around its objects ends: its area is now known.
    void EndKnockout()
    {
        if (!koAround)
            return;
        koAround = false;
        if (koBox.Empty())
            return;
        const Box b{koBox.x0 - koBorder, koBox.y0 - koBorder, koBox.x1 + koBorder, koBox.y1 + koBorder};
        VXContour area;
        area.start = {b.x0, b.y0};
        for (VXPoint64 corner : {VXPoint64{b.x1, b.y0}, VXPoint64{b.x1, b.y1}, VXPoint64{b.x0, b.y1}, VXPoint64{b.x0, b.y0}})
            area.segs.push_back({corner, {}, false, false});
        if (b.x0 > b.x1 || b.y0 > b.y1)
            return;   // a negative border larger than the objects
        if (!InRange({b.x0, b.y0}) || !InRange({b.x1, b.y1})) {
            Error(koLine, "knock-out outside the drawing area; ignored");
            return;
        }
        sink.OnKnockout(area, koClear, koLine);
    }

    // Image justification, once the image's extents are known.
    void Justify()
    {
        if ((!justA && !justB) || imageBox.Empty())
            return;
        auto shift = [](int kind, double off, int64_t lo, int64_t hi) -> int64_t {
            if (kind == 2)
                return -(lo + (hi - lo) / 2);
            return kind == 1 ? std::llround(off) - lo : 0;
        };
        const VXPoint64 d{shift(justA, justOffA, imageBox.x0, imageBox.x1), shift(justB, justOffB, imageBox.y0, imageBox.y1)};
        if (!InRange({imageBox.x0 + d.x, imageBox.y0 + d.y}) || !InRange({imageBox.x1 + d.x, imageBox.y1 + d.y})) {
            Warn(line, "image justification would move the image outside the drawing area; not applied");
            return;
        }
        image.shift = d;
        sink.OnImage(image);
    }

    void Attribute(char kind, std::string_view s)
    {
        std::string_view name;
        VXSplitAttribute(s, &name, &attrValues);
        sink.OnAttribute(kind, name, attrValues);
    }

    void ExtendedCommand(std::string_view c, int ln)
    {
        c = Trim(c);
        if (c.empty())
            return;
        const std::string_view code = c.substr(0, 2);
        const std::string_view rest = c.substr(std::min<size_t>(2, c.size()));
        if (code == "FS") {
            VXNumberFormat f = fmt;
            size_t p = 0;
            bool ok = true, haveX = false;
            while (p < rest.size() && ok) {
                const char k = rest[p++];
                switch (k) {
                case 'L': f.zeroSuppression = 1; break;
                case 'T': f.zeroSuppression = 2; break;
                case 'D': f.zeroSuppression = 0; break;
                case 'A': f.incremental = false; break;
                case 'I': f.incremental = true; break;
                case 'N': case 'G': case 'M':
                    while (p < rest.size() && rest[p] >= '0' && rest[p] <= '9')
                        ++p;
                    break;
                case 'X': case 'Y':
                    if (p + 2 > rest.size() || rest[p] < '0' || rest[p] > '7' || rest[p + 1] < '0' || rest[p + 1] > '7') {
                        ok = false;
                        break;
                    }
                    if (k == 'X') {
                        f.intDigits = rest[p] - '0';
                        f.decDigits = rest[p + 1] - '0';
                        haveX = true;
                    }
                    p += 2;
                    break;
                default:
                    ok = false;
                }
            }
            if (!ok || !haveX) {
                Fatal(ln, "bad format statement \"" + std::string(c) + "\"");
                return;
            }
            fmt.intDigits = f.intDigits;
            fmt.decDigits = f.decDigits;
            fmt.zeroSuppression = f.zeroSuppression;
            fmt.incremental = f.incremental;
            fmtDeclared = true;
        } else if (code == "MO") {
            if (rest == "IN")
                SetUnits(kVXFileInch);
            else if (rest == "MM")
                SetUnits(kVXFileMm);
            else
                Error(ln, "bad units statement \"" + std::string(c) + "\"");
        } else if (code == "AD") {
            ApertureDefinition(c, ln);
        } else if (code == "AB") {
            std::string_view r = Trim(rest);
            if (r.empty()) {
                if (blocks.empty()) {
                    Error(ln, "block end without a block");
                    return;
                }
                if (inRegion) {
                    Error(ln, "block ends inside a region");
                    inRegion = false;
                }
                std::unique_ptr<VXAperture> b = std::move(blocks.back());
                blocks.pop_back();
                const int64_t fileCode = b->code;
                b->code = 0;
                Define(fileCode, *b, ln);
                return;
            }
            if (r[0] == 'D')
                r.remove_prefix(1);
            int64_t fileCode = 0;
            if (!VXParseUInt(r, &fileCode) || fileCode < 10) {
                Error(ln, "bad block aperture \"" + std::string(c) + "\"");
                return;
            }
            if (blocks.size() >= kMaxBlockDepth) {
                Fatal(ln, "blocks nested more than 16 deep");
                return;
            }
            auto b = std::make_unique<VXAperture>();
            b->shape = VXApShape::Block;
            b->code = static_cast<int32_t>(std::min<int64_t>(fileCode, INT32_MAX));
            blocks.push_back(std::move(b));
        } else if (code == "SR") {
            EndKnockout();
            if (!blocks.empty()) {
                Error(ln, "step and repeat inside a block ignored");
                return;
            }
            VXStepRepeat sr;
            sr.line = ln;
            size_t p = 0;
            bool ok = true;
            while (p < rest.size() && ok) {
                const char k = rest[p++];
                size_t q = p;
                while (q < rest.size() && (rest[q] == '.' || rest[q] == '-' || rest[q] == '+' || (rest[q] >= '0' && rest[q] <= '9')))
                    ++q;
                double v = 0;
                ok = VXParseDecimal(rest.substr(p, q - p), &v);
                p = q;
                if (!ok)
                    break;
                if (k == 'X' || k == 'Y') {
                    if (v < 1 || v > 1e6 || v != std::floor(v)) {
                        ok = false;
                        break;
                    }
                    (k == 'X' ? sr.nx : sr.ny) = static_cast<int>(v);
                } else if (k == 'I' || k == 'J') {
                    const int64_t nm = LenNm(v);
                    if (nm > kVXCoordLimitNm || nm < -kVXCoordLimitNm) {
                        ok = false;
                        break;
                    }
                    (k == 'I' ? sr.dx : sr.dy) = nm;
                } else {
                    ok = false;
                }
            }
            if (!ok) {
                Error(ln, "bad step and repeat \"" + std::string(c) + "\"");
                return;
            }
            if (srOpen) {
                VXStepRepeat close;
                close.line = ln;
                sink.OnStepRepeat(close);
                srOpen = false;
            }
            if (sr.nx > 1 || sr.ny > 1) {
                sink.OnStepRepeat(sr);
                srOpen = true;
            }
        } else if (code == "LP") {
            EndKnockout();
            if (rest == "D")
                clear = false;
            else if (rest == "C")
                clear = true;
            else
                Error(ln, "bad polarity \"" + std::string(c) + "\"");
        } else if (code == "LM") {
            if (rest == "N")
                loadMirror = 0;
            else if (rest == "X")
                loadMirror = 1;
            else if (rest == "Y")
                loadMirror = 2;
            else if (rest == "XY")
                loadMirror = 3;
            else
                Error(ln, "bad mirroring \"" + std::string(c) + "\"");
        } else if (code == "LR" || code == "LS") {
            double v = 0;
            if (!VXParseDecimal(Trim(rest), &v) || (code == "LS" && v <= 0)) {
                Error(ln, "bad value \"" + std::string(c) + "\"");
                return;
            }
            (code == "LR" ? loadRot : loadScale) = v;
        } else if (code == "IP") {
            if (rest == "POS" || rest == "NEG") {
                image.negative = rest == "NEG";
                sink.OnImage(image);
            } else {
                Error(ln, "bad image polarity \"" + std::string(c) + "\"");
            }
        } else if (code == "IN" || code == "LN") {
            if (code == "LN")
                EndKnockout();
            image.name = std::string(Trim(rest));
            sink.OnImage(image);
        } else if (code == "IR" || code == "RO") {
            double v = 0;
            if (!VXParseDecimal(Trim(rest), &v) || (code == "IR" && std::fmod(v, 90.0) != 0)) {
                Error(ln, "bad rotation \"" + std::string(c) + "\"");
                return;
            }
            (code == "IR" ? irDeg : roDeg) = v;
            RecomputeImage();
        } else if (code == "AS") {
            if (rest == "AXBY")
                asSwap = false;
            else if (rest == "AYBX")
                asSwap = true;
            else {
                Error(ln, "bad axis select \"" + std::string(c) + "\"");
                return;
            }
            RecomputeImage();
        } else if (code == "IJ") {
            ImageJustify(rest, c, ln);
        } else if (code == "MI" || code == "SF" || code == "OF" || code == "IO") {
            const bool mi = code == "MI", sf = code == "SF";
            double a = (mi ? 0 : sf ? 1 : 0), b = a;
            bool hasA = false, hasB = false;
            if (!ParseAB(rest, &a, &b, &hasA, &hasB, ln))
                return;
            if (mi) {
                miA = a != 0;
                miB = b != 0;
            } else if (sf) {
                if (a <= 0 || b <= 0) {
                    Error(ln, "bad scale factor \"" + std::string(c) + "\"");
                    return;
                }
                sfA = a, sfB = b;
            } else {
                const double na = static_cast<double>(LenNm(a)), nb = static_cast<double>(LenNm(b));
                if (code == "OF")
                    ofA = na, ofB = nb;
                else
                    ioA = na, ioB = nb;
            }
            RecomputeImage();
        } else if (code == "KO") {
            Knockout(rest, c, ln);
        } else if (code == "IF") {
            Error(ln, "include file " + std::string(Trim(rest)) + " not read: included files are not supported");
        } else if (code == "TF" || code == "TA" || code == "TO" || code == "TD") {
            Attribute(code[1], rest);
        } else if (StartsWith(c, "G04") || code == "IC") {
            // comment; input code
        } else {
            Warn(ln, "unknown command \"" + std::string(c.substr(0, 20)) + "\" ignored");
        }
    }

    void Extended(std::string_view content, int ln)
    {
        std::string_view c = Trim(content);
        if (StartsWith(c, "AM")) {
            const size_t star = c.find('*');
            const std::string_view name = Trim(c.substr(2, star == std::string_view::npos ? std::string_view::npos : star - 2));
            if (name.empty()) {
                Error(ln, "macro without a name");
                return;
            }
            VXApertureMacro mac;
            std::string err;
            if (!mac.Parse(name, star == std::string_view::npos ? std::string_view() : c.substr(star + 1), &err)) {
                Error(ln, err);
                return;
            }
            macros[std::string(name)] = std::move(mac);
            return;
        }
        size_t p = 0;
        while (p < c.size() && !fatal) {
            size_t q = c.find('*', p);
            if (q == std::string_view::npos)
                q = c.size();
            ExtendedCommand(c.substr(p, q - p), ln);
            p = q + 1;
        }
    }

    // ----- data blocks -----
    bool ApertureReady(int ln)
    {
        if (curAp == -1) {
            Error(ln, "no aperture selected; object skipped");
            return false;
        }
        if (opt.externalApertures)
            return true;
        if (curAp == -2 || !defined[curAp]) {
            Fatal(ln, "aperture D" + std::to_string(curApFile) + " is used but not defined");
            return false;
        }
        return true;
    }

    enum class ArcOut { Arc, Line };
    ArcOut MakeArc(VXPoint64 s, VXPoint64 e, int64_t i, int64_t j, bool iNeg, bool jNeg, bool cw,
                   VXPoint64* center, bool* full, int ln)
    {
        int quad = quadrant;
        if (quad == 0) {
            quad = (iNeg || jNeg) ? 75 : 74;
            if (!warnedQuadrant) {
                warnedQuadrant = true;
                Warn(ln, quad == 75 ? "no G74/G75 before the first arc; signed offsets, read as multi quadrant"
                                    : "no G74/G75 before the first arc; read as single quadrant");
            }
        }
        *full = false;
        if (quad == 75) {
            *center = {s.x + i, s.y + j};
            *full = s == e;
        } else {
            if (s == e)
                return ArcOut::Line;
            const int64_t ai = i < 0 ? -i : i, aj = j < 0 ? -j : j;
            double best = -1;
            double bestAny = -1;
            VXPoint64 bestAnyC{};
            for (int k = 0; k < 4; ++k) {
                const VXPoint64 c{s.x + ((k & 1) ? -ai : ai), s.y + ((k & 2) ? -aj : aj)};
                const double a1 = std::atan2(double(s.y - c.y), double(s.x - c.x));
                const double a2 = std::atan2(double(e.y - c.y), double(e.x - c.x));
                double sweep = cw ? a1 - a2 : a2 - a1;
                while (sweep < 0)
                    sweep += 2 * std::numbers::pi;
                const double diff = std::fabs(Dist(s, c) - Dist(e, c));
                if (bestAny < 0 || diff < bestAny)
                    bestAny = diff, bestAnyC = c;
                if (sweep <= std::numbers::pi / 2 + 1e-9 && (best < 0 || diff < best)) {
                    best = diff;
                    *center = c;
                }
            }
            if (best < 0) {
                Warn(ln, "single quadrant arc sweeps more than 90 degrees");
                *center = bestAnyC;
            }
        }
        const double r1 = Dist(s, *center), r2 = Dist(e, *center);
        if (r1 == 0)
            return ArcOut::Line;
        // Coordinates rounded to the file's resolution move the end off the circle by up to
        // a step or two; only a larger mismatch says something about the data.
        const double step = static_cast<double>(VXE7ToNm(10000000 / [](int d) {
            int64_t p = 1;
            while (d-- > 0)
                p *= 10;
            return p;
        }(fmt.decDigits), fmt.units));
        if (std::fabs(r1 - r2) > 0.005 * r1 && std::fabs(r1 - r2) > 2 * step)
            Warn(ln, "arc end radius differs from its start radius; start radius kept");
        if (r1 > static_cast<double>(kVXCoordLimitNm) || !InRange(*center))
            return ArcOut::Line;
        return ArcOut::Arc;
    }

    void Operate(int op, int64_t tx, int64_t ty, bool haveIJ, int64_t i, int64_t j, bool iNeg, bool jNeg, int ln)
    {
        const VXPoint64 e{Nm(tx), Nm(ty)};
        if (op == 2) {
            if (inRegion) {
                FlushContour(ln);
                contour.start = e;
                contourActive = true;
            }
        } else if (op == 1) {
            const VXPoint64 s{Nm(curX), Nm(curY)};
            const bool circ = interp != 1;
            VXPoint64 c{};
            bool full = false;
            ArcOut kind = ArcOut::Line;
            if (circ)
                kind = MakeArc(s, e, VXE7ToNm(i, fmt.units), VXE7ToNm(j, fmt.units), iNeg, jNeg, interp == 2, &c, &full, ln);
            if (inRegion) {
                if (!contourActive) {
                    contour.start = s;
                    contourActive = true;
                }
                if (++regionVertices > kMaxRegionVertices) {
                    Fatal(ln, "region with more than 10 million vertices");
                    return;
                }
                contour.segs.push_back({e, c, kind == ArcOut::Arc, interp == 2});
            } else if (ApertureReady(ln)) {
                VXObject o;
                o.kind = kind == ArcOut::Arc ? VXObjKind::Arc : VXObjKind::Line;
                o.code = curAp;
                o.clear = clear;
                o.line = ln;
                o.start = s;
                o.end = e;
                o.center = c;
                o.clockwise = interp == 2;
                o.fullCircle = full;
                EmitObject(o);
            }
        } else if (op == 3) {
            if (inRegion) {
                Error(ln, "flash inside a region; ignored");
            } else if (ApertureReady(ln)) {
                VXObject o;
                o.kind = VXObjKind::Flash;
                o.code = curAp;
                o.clear = clear;
                o.line = ln;
                o.start = o.end = e;
                EmitObject(o);
            }
        }
        curX = tx;
        curY = ty;
        (void)haveIJ;
    }

    void Data(std::string_view b, int ln)
    {
        ++blockIndex;
        if (b[0] == 'G' && (StartsWith(b, "G04") || (StartsWith(b, "G4") && (b.size() == 2 || b[2] < '0' || b[2] > '9'))))
            return;
        bool haveX = false, haveY = false, haveIJ = false, iNeg = false, jNeg = false;
        int64_t x = 0, y = 0, i = 0, j = 0;
        int op = 0;
        size_t p = 0;
        const size_t n = b.size();
        while (p < n) {
            const char c = b[p];
            if (c == ' ' || c == '\t') {
                ++p;
                continue;
            }
            const char uc = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++p;
            if (uc == 'G' || uc == 'D' || uc == 'M' || uc == 'N') {
                size_t q = p;
                uint64_t u = 0;
                while (q < n && IsDigit(b[q]))
                    u = u * 10 + unsigned(b[q++] - '0');
                if (q == p) {
                    Error(ln, std::string("letter ") + uc + " without a number; block ignored");
                    return;
                }
                const int64_t v = q - p > 12 ? INT64_MAX : int64_t(u);
                p = q;
                if (uc == 'G') {
                    switch (v) {
                    case 0: case 1: case 10: case 11: case 12: interp = 1; break;
                    case 2: interp = 2; break;
                    case 3: interp = 3; break;
                    case 4: p = n; break;
                    case 36:
                        if (inRegion)
                            FlushContour(ln);
                        inRegion = true;
                        contourActive = false;
                        contour.clear();
                        break;
                    case 37:
                        if (!inRegion)
                            Warn(ln, "region end without a region");
                        FlushContour(ln);
                        inRegion = false;
                        break;
                    case 54: case 55: break;
                    case 70: SetUnits(kVXFileInch); break;
                    case 71: SetUnits(kVXFileMm); break;
                    case 74: quadrant = 74; break;
                    case 75: quadrant = 75; break;
                    case 90: fmt.incremental = false; break;
                    case 91: fmt.incremental = true; break;
                    default: Warn(ln, "unknown code G" + std::to_string(v) + " ignored");
                    }
                } else if (uc == 'D') {
                    if (v >= 1 && v <= 3) {
                        op = static_cast<int>(v);
                    } else if (v >= 10) {
                        curApFile = v;
                        curAp = MapCode(v, false, ln);
                    } else {
                        Warn(ln, "code D" + std::to_string(v) + " ignored");
                    }
                } else if (uc == 'M') {
                    if (v == 0 || v == 2 || v == 30)
                        ended = true;
                    else if (v != 1)
                        Warn(ln, "unknown code M" + std::to_string(v) + " ignored");
                }
            } else if (uc == 'X' || uc == 'Y' || uc == 'I' || uc == 'J') {
                CheckFormatKnown(ln);
                // The usual word, a sign and digits, is read in one pass; any other goes to the
                // general decoding.
                size_t q = p;
                const bool neg = q < n && b[q] == '-';
                q += q < n && (b[q] == '-' || b[q] == '+');
                const size_t first = q;
                int64_t raw = 0;
                uint64_t eight = 0;
                int got = 0;
                if (q + 8 <= n && (got = LeadingDigits8(b.data() + q, &eight)) < 8) {
                    raw = int64_t(eight);
                    q += size_t(got);
                } else {
                    while (q < n && q - first < 18 && IsDigit(b[q]))
                        raw = raw * 10 + (b[q++] - '0');
                }
                int64_t v = 0;
                const bool plain = q > first && q - first <= 18 && (q == n || !IsCoordChar(b[q]));
                if (!plain || !VXScaleCoordDigits(raw, int(q - first), fmt, &v)) {
                    q = p;
                    while (q < n && IsCoordChar(b[q]))
                        ++q;
                    if (!VXDecodeCoord(b.substr(p, q - p), fmt, &v)) {
                        Error(ln, std::string("bad coordinate ") + uc + std::string(b.substr(p, q - p)) + "; block ignored");
                        return;
                    }
                } else if (neg) {
                    v = -v;
                }
                p = q;
                switch (uc) {
                case 'X': x = v; haveX = true; break;
                case 'Y': y = v; haveY = true; break;
                case 'I': i = v; iNeg = neg; haveIJ = true; break;
                default: j = v; jNeg = neg; haveIJ = true; break;
                }
            } else if (c == '\0') {
                Error(ln, "NUL byte inside the block; block ignored");
                return;
            } else {
                Error(ln, std::string("unexpected character '") + c + "'; block ignored");
                return;
            }
        }
        if (op == 0 && (haveX || haveY)) {
            op = lastOp;
            if (op == 0) {
                if (!warnedModal) {
                    warnedModal = true;
                    Warn(ln, "coordinates without an operation code; read as a move");
                }
                op = 2;
            }
        }
        if (op != 0) {
            int64_t tx = curX, ty = curY;
            if (haveX)
                tx = fmt.incremental ? VXAddE7(curX, x) : x;
            if (haveY)
                ty = fmt.incremental ? VXAddE7(curY, y) : y;
            Operate(op, tx, ty, haveIJ, i, j, iNeg, jNeg, ln);
            lastOp = op;
        }
    }

    // Copies a block's text without line breaks into `joined` when it spans lines.
    std::string_view Join(const char* p, size_t len)
    {
        if (!std::memchr(p, '\n', len) && !std::memchr(p, '\r', len))
            return {p, len};
        joined.clear();
        for (size_t k = 0; k < len; ++k)
            if (p[k] != '\n' && p[k] != '\r')
                joined.push_back(p[k]);
        return joined;
    }

    int CountLines(const char* p, size_t len) const
    {
        int c = 0;
        for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', len - (q - p)))) != nullptr; ++q)
            ++c;
        return c;
    }

    void Run(std::string_view d)
    {
        const char* s = d.data();
        const size_t n = d.size();
        size_t i = 0;
        bool firstBlock = true;
        size_t nextReport = kProgressStep;
        blockText = {};
        while (i < n && !fatal && !ended) {
            if (i >= nextReport && opt.progress) {
                nextReport = i + kProgressStep;
                if (!opt.progress(int64_t(i), int64_t(n))) {
                    Fatal(line, "stopped");
                    return;
                }
            }
            const char c = s[i];
            if (c == '\n') {
                ++line;
                ++i;
                continue;
            }
            if (c == '\r' || c == ' ' || c == '\t' || c == '\0') {
                ++i;
                continue;
            }
            const int startLine = line;
            if (c == '%') {
                const char* e = static_cast<const char*>(std::memchr(s + i + 1, '%', n - i - 1));
                if (!e) {
                    Fatal(startLine, "command started with '%' is not closed");
                    return;
                }
                const size_t len = static_cast<size_t>(e - (s + i + 1));
                if (len > kMaxBlock) {
                    Fatal(startLine, "command longer than 1 MiB");
                    return;
                }
                line += CountLines(s + i + 1, len);
                std::string_view blk = Join(s + i + 1, len);
                blockText = blk.substr(0, 80);
                Extended(blk, startLine);
                i = static_cast<size_t>(e - s) + 1;
            } else {
                // One pass to the block's end: data blocks are short, so this beats a search per
                // character sought. A data block never holds '%': that is a missing '*' before an
                // extended command.
                size_t k = i;
                int breaks = 0;
                bool anyCr = false;
                while ((k = FindBlockStop(s, k, n)) < n && s[k] != '*' && s[k] != '%') {
                    breaks += s[k] == '\n';
                    anyCr |= s[k] == '\r';
                    ++k;
                }
                const bool e = k < n && s[k] == '*';
                const bool pct = k < n && s[k] == '%';
                size_t len = k - i;
                const bool unterminated = !e;
                // A first comment line without its '*' ends at the line break.
                if ((firstBlock || unterminated) && len >= 3 && std::memcmp(s + i, "G04", 3) == 0) {
                    const char* nl = static_cast<const char*>(std::memchr(s + i, '\n', len));
                    if (nl && (firstBlock || unterminated)) {
                        const char* after = nl + 1;
                        while (after < s + n && (*after == '\r' || *after == '\n' || *after == ' '))
                            ++after;
                        if (firstBlock || (after < s + n && *after == '%')) {
                            len = static_cast<size_t>(nl - (s + i));
                            Warn(startLine, "comment without '*' at its end");
                            i += len;
                            firstBlock = false;
                            continue;
                        }
                    }
                }
                if (len > kMaxBlock) {
                    Fatal(startLine, "data block longer than 1 MiB");
                    return;
                }
                line += breaks;
                std::string_view blk = breaks || anyCr ? Join(s + i, len) : std::string_view(s + i, len);
                const bool padded = !blk.empty() && (blk.front() == ' ' || blk.front() == '\t' || blk.back() == ' ' || blk.back() == '\t');
                std::string_view tb = padded ? Trim(blk) : blk;
                blockText = tb.substr(0, 80);
                if (unterminated && !tb.empty())
                    Warn(startLine, "data block without '*' at its end");
                if (!tb.empty())
                    Data(tb, startLine);
                i += len + (pct || !e ? 0 : 1);
            }
            firstBlock = false;
        }
    }

    void Finish()
    {
        if (fatal)
            return;
        res.cutShort = inRegion || !blocks.empty() || !ended;
        if (inRegion) {
            Warn(line, "region not ended (G37 missing)");
            FlushContour(line);
            inRegion = false;
        }
        if (!blocks.empty()) {
            Error(line, "block aperture not ended (AB missing); its contents are dropped");
            blocks.clear();
        }
        EndKnockout();
        if (srOpen) {
            VXStepRepeat close;
            close.line = line;
            sink.OnStepRepeat(close);
            srOpen = false;
        }
        Justify();
        if (!ended)
            Warn(line, "end of file without M02");
    }
};

VXGerberParser::VXGerberParser(IVXLayerSink& sink, std::string fileName, VXGerberOptions options)
    : m_state(std::make_unique<State>(sink, std::move(fileName), options))
{
}

VXGerberParser::~VXGerberParser() = default;

VXParseResult VXGerberParser::Parse(std::string_view data)
{
    State& st = *m_state;
    st.Run(data);
    st.Finish();
    st.res.format = st.fmt;
    st.res.formatDeclared = st.fmtDeclared;
    if (!st.fatal)
        st.sink.OnFormat(st.fmt, st.fmtDeclared);
    return st.res;
}
