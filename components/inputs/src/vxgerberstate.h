#pragma once
// The Gerber reader's state and what both of its halves use: the data blocks
// (vxgerberparser.cpp) draw with the format, apertures, image and layer parameters that the
// extended commands between '%' signs (vxgerberextended.cpp) set.

#include "vxip/vxapmacro.h"
#include "vxip/vxgerberparser.h"
#include "vxip/vxnumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vxgerber {

inline constexpr int32_t kMaxCode = 65534;
inline constexpr int kMaxErrors = 1000;

inline bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

inline double NormDeg(double d)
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
inline Xf Compose(const Xf& a, const Xf& b)
{
    Xf r;
    r.scale = a.scale * b.scale;
    r.mx = a.mx != b.mx;
    r.rot = NormDeg(b.mx ? b.rot - a.rot : b.rot + a.rot);
    return r;
}

inline double Dist(VXPoint64 a, VXPoint64 b)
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

// The reader's state, with the messages, units, image mapping and aperture codes both halves
// use. The extended commands are its members (vxgerberextended.cpp); the parser's State, derived
// from it, reads the data blocks (vxgerberparser.cpp).
struct ReaderState {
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

    ReaderState(IVXLayerSink& s, std::string f, VXGerberOptions o) : sink(s), file(std::move(f)), opt(o)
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

    // ----- the extended commands (vxgerberextended.cpp) -----
    void Define(int64_t fileCode, VXAperture& ap, int ln);
    bool SplitParams(std::string_view s, std::vector<double>* out, int ln);
    bool StandardAperture(int64_t fileCode, std::string_view name, std::string_view params, VXAperture& ap,
                          int ln);
    bool MacroAperture(int64_t fileCode, std::string_view name, std::string_view params, VXAperture& ap, int ln);
    void ApertureDefinition(std::string_view c, int ln);
    void RecomputeImage();
    static bool SplitAB(std::string_view s, std::string_view text[2], bool have[2]);
    bool ParseAB(std::string_view s, double* a, double* b, bool* hasA, bool* hasB, int ln);
    void ImageJustify(std::string_view rest, std::string_view c, int ln);
    void Knockout(std::string_view rest, std::string_view c, int ln);
    void EndKnockout();
    void Justify();
    void Attribute(char kind, std::string_view s);
    void FormatStatement(std::string_view rest, std::string_view c, int ln);
    void UnitsStatement(std::string_view rest, std::string_view c, int ln);
    void BlockAperture(std::string_view rest, std::string_view c, int ln);
    void StepRepeat(std::string_view rest, std::string_view c, int ln);
    void LayerPolarity(std::string_view rest, std::string_view c, int ln);
    void LoadMirroring(std::string_view rest, std::string_view c, int ln);
    void LoadRotationOrScale(std::string_view code, std::string_view rest, std::string_view c, int ln);
    void ImagePolarity(std::string_view rest, std::string_view c, int ln);
    void ImageOrLayerName(std::string_view code, std::string_view rest);
    void ImageRotation(std::string_view code, std::string_view rest, std::string_view c, int ln);
    void AxisSelect(std::string_view rest, std::string_view c, int ln);
    void MirrorScaleOffset(std::string_view code, std::string_view rest, std::string_view c, int ln);
    // One command of an extended block, without its '*': handed to the step for its code.
    void ExtendedCommand(std::string_view c, int ln);
    // One block between '%' signs: a macro definition, or commands each ended by '*'.
    void Extended(std::string_view content, int ln);
};

} // namespace vxgerber
