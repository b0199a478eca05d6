/*
 * Reads Gerber text in one forward pass and hands the drawing to a sink as flashes, lines, arcs
 * and filled regions. Run splits the text into blocks: those between percent signs go to Extended,
 * the others to Data, which gathers a block's words and passes at most one operation to Operate.
 * Operate works from the current point and the modal settings left by earlier blocks, then either
 * extends the region contour or emits an object. Both go to the innermost open block aperture if
 * there is one, otherwise through the image transform and range checks to the sink. Finish must
 * follow Run, as it closes whatever the text left open.
 */
#include "vxip/vxgerberparser.h"
#include "vxgerberstate.h"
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

// Largest block accepted, 1,048,576 bytes. Run's error texts spell the limit out as 1 MiB, and
// Operate's does the same for the vertex limit below, so a change here has to be made there too.
constexpr size_t kMaxBlock = 1 << 20;
constexpr size_t kMaxRegionVertices = 10'000'000;
// Run asks the progress callback about once per 65,536 bytes of input, and only between blocks.
constexpr size_t kProgressStep = 1 << 16;

// The first '*', '%', line feed or carriage return in s[k, n), or n: sixteen or eight bytes a
// step, as data blocks are short and a call per block to a library search costs more than the
// search.
size_t FindBlockStop(const char* s, size_t k, size_t n)
{
    // Both word searches take the lowest set bit as the earliest byte in memory, which holds only
    // on little-endian machines.
    static_assert(std::endian::native == std::endian::little);
#if defined(__SSE2__)
    const __m128i star = _mm_set1_epi8('*'), pct = _mm_set1_epi8('%'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    // Whole steps only, so nothing at or past s + n is read; the loops below take the remainder.
    for (; k + 16 <= n; k += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, star), _mm_cmpeq_epi8(w, pct)),
                                         _mm_or_si128(_mm_cmpeq_epi8(w, lf), _mm_cmpeq_epi8(w, cr)));
        // Bit b of the mask stands for byte k + b, so the number of trailing zeros is the distance
        // to the first hit.
        if (const unsigned bits = unsigned(_mm_movemask_epi8(hit)))
            return k + size_t(std::countr_zero(bits));
    }
#endif
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Bytes equal to c get their high bit set; bits above the first such byte may be wrong, which
    // the lowest set bit never is.
    const auto equal = [](uint64_t w, unsigned char c) {
        // A byte equal to c becomes zero, and subtracting one then borrows into its high bit; ~x
        // drops bytes whose high bit was set already.
        const uint64_t x = w ^ (kOnes * c);
        return (x - kOnes) & ~x & kHighs;
    };
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, s + k, 8);
        const uint64_t m = equal(w, '*') | equal(w, '%') | equal(w, '\n') | equal(w, '\r');
        // In each of the four masks the lowest set bit is a true hit, so the lowest of their union
        // is one too. A hit in byte 2 sets bit 23, and 23 >> 3 gives 2.
        if (m)
            return k + size_t(std::countr_zero(m) >> 3);
    }
    // Fewer than eight bytes are left here.
    while (k < n && s[k] != '*' && s[k] != '%' && s[k] != '\n' && s[k] != '\r')
        ++k;
    return k;
}

// The leading decimal digits of the eight bytes at p (at most eight): how many, and their value.
int LeadingDigits8(const char* p, uint64_t* value)
{
    // Reads eight bytes whatever they hold, so the caller must have checked that p has that many.
    // *value is written only when at least one digit is found.
    uint64_t w;
    std::memcpy(&w, p, 8);
    // A byte is a digit when its high nibble is 3 and stays 3 with 6 added.
    constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    // Adding 6 takes ':' to '?' (0x3A to 0x3F) out of the 0x3 nibble while '9' stays at 0x3F. A
    // carry out of a byte can come only from a non-digit, so it disturbs just the bytes above the
    // first non-digit, which are not used.
    const uint64_t v = ((w & kHighNibbles) ^ kThrees) | (((w + 0x0606060606060606ull) & kHighNibbles) ^ kThrees);
    // The high bit of every byte of v that is not zero (without carries between bytes).
    const uint64_t nonDigit = (v | ((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full)) & 0x8080808080808080ull;
    const int n = nonDigit ? std::countr_zero(nonDigit) >> 3 : 8;
    // Needed before the shift below, which for n = 0 would be by 64 bits and undefined.
    if (n == 0)
        return 0;
    // The digits to the top bytes (leading zeros below), then pairs, fours and eights combined.
    uint64_t d = (w - kThrees) << (8 * (8 - n));
    // For "123" followed by a letter, the shift leaves bytes 0 0 0 0 0 1 2 3. This step makes the
    // pairs 0, 0, 1, 23, the next makes 0 and 123, and the last 0 * 10000 + 123 = 123.
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    *value = d;
    return n;
}

// A character below '0' wraps to a large unsigned value, so one comparison covers both ends of the
// range.
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
// A character of a coordinate word's value.
bool IsCoordChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

} // namespace

using namespace vxgerber;

// Adds block splitting, data words, arc geometry and emission to the modal state held in
// ReaderState. Everything lives as long as the parser, so a setting made in one block holds for
// the blocks after it.
struct VXGerberParser::State : ReaderState {
    using ReaderState::ReaderState;

    // Builds the transform from the load mirror, rotation and scale. Bit 0 of loadMirror mirrors x
    // and bit 1 mirrors y; with both set (3) the two x mirrors cancel and a plain half turn is
    // left.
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
            // Mirroring reverses the direction of travel, so an arc keeps its shape only if its
            // sense is flipped along with its points.
            if (imgXf.mx)
                o.clockwise = !o.clockwise;
        }
        // Checked after the image transform, on the points the sink would receive. A flash is
        // judged by its end point alone, and the centre counts only for arcs.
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

    // Grows the image and knockout boxes by an object widened by its aperture's half extents. An
    // aperture without known extents counts as a point.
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

    // Ends the current contour and delivers it, leaving none active. A contour without segments is
    // dropped silently, so a move followed by another move in a region yields nothing.
    void FlushContour(int ln)
    {
        if (!contourActive || contour.segs.empty()) {
            contour.clear();
            contourActive = false;
            return;
        }
        if (!(contour.segs.back().end == contour.start)) {
            Warn(ln, "region contour not closed; closing edge added");
            // The closing edge is straight, and is added before either destination sees the
            // contour, so both receive closed outlines.
            contour.segs.push_back({contour.start, {}, false, false});
        }
        if (!blocks.empty()) {
            VXAperture& b = *blocks.back();
            VXObject o;
            o.kind = VXObjKind::Region;
            o.clear = clear;
            o.line = ln;
            // The index is taken before the push, so it names the contour stored on the next line.
            // The object refers to it by position, which means blockContours must keep its order.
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
                    // As for single objects, a mirrored image flips the sense of arc segments.
                    scratch.segs[i] = {Img(s.end), Img(s.center), s.arc, imgXf.mx ? !s.clockwise : s.clockwise};
                }
                out = &scratch;
                ok = InRange(scratch.start);
            }
            // One point out of range rejects the contour as a whole, since leaving out a vertex
            // would change the filled shape.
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

    // Line tells the caller to draw a straight segment from s to e, because no usable arc could be
    // made.
    enum class ArcOut { Arc, Line };
    // Finds the centre of an arc from s to e, with offsets already in nanometres. In multi
    // quadrant mode the centre is s plus the signed offsets and equal ends mean a full circle. In
    // single quadrant mode the offsets carry no sign, so the four possible centres are tried, and
    // equal ends give a line.
    ArcOut MakeArc(VXPoint64 s, VXPoint64 e, int64_t i, int64_t j, bool iNeg, bool jNeg, bool cw,
                   VXPoint64* center, bool* full, int ln)
    {
        int quad = quadrant;
        if (quad == 0) {
            // With no mode declared each arc is judged by its own signs, though the warning comes
            // only once. quadrant stays 0, so a later G74 or G75 still takes effect normally.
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
                // Bit 0 of k negates the x offset and bit 1 the y offset. Counterclockwise from
                // (10,0) to (0,10) with I = 10, J = 0, the candidates are (20,0) and (0,0). From
                // (20,0) the sweep is about 333 degrees and is refused; from (0,0) it is 90 with
                // equal radii, so (0,0) wins.
                const VXPoint64 c{s.x + ((k & 1) ? -ai : ai), s.y + ((k & 2) ? -aj : aj)};
                const double a1 = std::atan2(double(s.y - c.y), double(s.x - c.x));
                const double a2 = std::atan2(double(e.y - c.y), double(e.x - c.x));
                double sweep = cw ? a1 - a2 : a2 - a1;
                while (sweep < 0)
                    sweep += 2 * std::numbers::pi;
                const double diff = std::fabs(Dist(s, c) - Dist(e, c));
                if (bestAny < 0 || diff < bestAny)
                    bestAny = diff, bestAnyC = c;
                // The small tolerance lets an exact quarter circle pass despite rounding in atan2.
                // Among centres that pass, the one with the closest match of start and end radius
                // is kept.
                if (sweep <= std::numbers::pi / 2 + 1e-9 && (best < 0 || diff < best)) {
                    best = diff;
                    *center = c;
                }
            }
            // No candidate stayed within a quarter turn, so the best radius match of the four is
            // used instead.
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
        // Both limits must be passed: half a percent protects large arcs, two steps protect tiny
        // ones, where rounding alone is a large share of the radius.
        if (std::fabs(r1 - r2) > 0.005 * r1 && std::fabs(r1 - r2) > 2 * step)
            Warn(ln, "arc end radius differs from its start radius; start radius kept");
        if (r1 > static_cast<double>(kVXCoordLimitNm) || !InRange(*center))
            return ArcOut::Line;
        return ArcOut::Arc;
    }

    // Carries out a move (2), draw (1) or flash (3) to a target given in file units. The current
    // point moves there even when the object was skipped or the flash refused, so later
    // coordinates still start from the right place; only the fatal vertex limit returns earlier.
    void Operate(int op, int64_t tx, int64_t ty, bool haveIJ, int64_t i, int64_t j, bool iNeg, bool jNeg, int ln)
    {
        const VXPoint64 e{Nm(tx), Nm(ty)};
        if (op == 2) {
            if (inRegion) {
                // A move inside a region finishes the contour before it, which is how one region
                // comes to hold several contours.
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
                // A draw with no move before it starts the contour at the current point.
                if (!contourActive) {
                    contour.start = s;
                    contourActive = true;
                }
                // Counts on from contour to contour, since FlushContour does not reset it.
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
        // Kept in file units rather than nanometres, so incremental coordinates do not pile up
        // rounding errors.
        curX = tx;
        curY = ty;
        (void)haveIJ;
    }

    // Reads the words of one block, which must not be empty. G, M and aperture words act as they
    // are met, while coordinates and the operation are collected and carried out once at the end,
    // so their order within the block does not matter. A bad word drops the operation, but
    // settings made by earlier words of the block remain.
    void Data(std::string_view b, int ln)
    {
        ++blockIndex;
        // "G4" counts as a comment only when no further digit follows, so a code such as G40 is
        // not mistaken for one.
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
                // u is unsigned and may wrap on a very long number without harm: with more than 12
                // digits it is discarded for INT64_MAX, which matches no known G or M code.
                const int64_t v = q - p > 12 ? INT64_MAX : int64_t(u);
                p = q;
                if (uc == 'G') {
                    switch (v) {
                    case 0: case 1: case 10: case 11: case 12: interp = 1; break;
                    case 2: interp = 2; break;
                    case 3: interp = 3; break;
                    // Skips the rest of the block as comment; words read before it still count.
                    case 4: p = n; break;
                    case 36:
                        // A region start inside an open region delivers the pending contour before
                        // starting afresh.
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
                        // The number as written is kept in curApFile for messages, while curAp
                        // holds the mapped code used for lookups. Selecting an aperture leaves the
                        // modal operation unchanged.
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
                // The length test keeps the eight-byte load inside the block. If all eight bytes
                // are digits there may be more, so the loop below reads the word again from its
                // first digit.
                if (q + 8 <= n && (got = LeadingDigits8(b.data() + q, &eight)) < 8) {
                    raw = int64_t(eight);
                    q += size_t(got);
                } else {
                    // Eighteen digits are the most that fit an int64_t whatever their values.
                    while (q < n && q - first < 18 && IsDigit(b[q]))
                        raw = raw * 10 + (b[q++] - '0');
                }
                int64_t v = 0;
                // A value such as "1.5", or one of 19 digits, stops at a character that still
                // belongs to it, so it is not plain and is decoded as text.
                const bool plain = q > first && q - first <= 18 && (q == n || !IsCoordChar(b[q]));
                // The digit count goes along with the value because raw alone cannot tell "010"
                // from "10".
                if (!plain || !VXScaleCoordDigits(raw, int(q - first), fmt, &v)) {
                    q = p;
                    while (q < n && IsCoordChar(b[q]))
                        ++q;
                    if (!VXDecodeCoord(b.substr(p, q - p), fmt, &v)) {
                        Error(ln, std::string("bad coordinate ") + uc + std::string(b.substr(p, q - p)) + "; block ignored");
                        return;
                    }
                } else if (neg) {
                    // Only the fast path negates here; the general decoding was given the text
                    // with its sign.
                    v = -v;
                }
                p = q;
                switch (uc) {
                case 'X': x = v; haveX = true; break;
                case 'Y': y = v; haveY = true; break;
                // The written sign is kept beside the value because "-0" loses it, and MakeArc
                // uses it to guess the quadrant mode.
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
            // An axis left out keeps its current position in both absolute and incremental mode.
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

    // Counts line feeds only, so a CR LF pair is one line, as in Run.
    int CountLines(const char* p, size_t len) const
    {
        int c = 0;
        for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', len - (q - p)))) != nullptr; ++q)
            ++c;
        return c;
    }

    // Walks the text block by block until it ends, a fatal error occurs or an end code sets
    // `ended`; anything after that code is not read. `line` is always moved past a block before
    // the block is handled, so messages use startLine, where it began.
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
                // The command runs to the next percent sign, whatever lies between, including line
                // breaks and asterisks.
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
                // Line breaks also stop the search so that they can be counted, after which it
                // goes on; only '*', '%' or the end of input finishes the block.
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
                            // Stops on the line feed itself, which the main loop then counts; that
                            // is why `breaks` is not added to `line` here.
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
                // The closing '*' is consumed, but a '%' is left in place to open the extended
                // command on the next round.
                i += len + (pct || !e ? 0 : 1);
            }
            firstBlock = false;
        }
    }

    // Closes what the text left open, in a fixed order; after a fatal error it does nothing.
    void Finish()
    {
        if (fatal)
            return;
        // Must come first, as the steps below clear inRegion and blocks.
        res.cutShort = inRegion || !blocks.empty() || !ended;
        if (inRegion) {
            Warn(line, "region not ended (G37 missing)");
            // Comes before the open blocks are cleared: with a block open the contour belongs to
            // it and is dropped along with it, instead of reaching the sink.
            FlushContour(line);
            inRegion = false;
        }
        if (!blocks.empty()) {
            Error(line, "block aperture not ended (AB missing); its contents are dropped");
            blocks.clear();
        }
        EndKnockout();
        if (srOpen) {
            // A default step and repeat carrying only its line number tells the sink that the open
            // one ends.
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

// The sink is called throughout Parse, so it must outlive the parser's use.
VXGerberParser::VXGerberParser(IVXLayerSink& sink, std::string fileName, VXGerberOptions options)
    : m_state(std::make_unique<State>(sink, std::move(fileName), options))
{
}

// Defined here because State is complete only in this place, and unique_ptr needs the full type to
// delete it.
VXGerberParser::~VXGerberParser() = default;

// Runs the whole reading and returns a copy of the result. State is not reset between calls, and
// once `ended` or `fatal` is set Run reads nothing more, so each text needs a parser of its own.
VXParseResult VXGerberParser::Parse(std::string_view data)
{
    State& st = *m_state;
    st.Run(data);
    st.Finish();
    st.res.format = st.fmt;
    st.res.formatDeclared = st.fmtDeclared;
    // The format is reported after all objects, when later commands can no longer change it, and
    // not at all after a fatal error, though the result still carries it.
    if (!st.fatal)
        st.sink.OnFormat(st.fmt, st.fmtDeclared);
    return st.res;
}
