// The extended (parameter) commands of a Gerber file, between '%' signs: format and units,
// aperture definitions, blocks, step and repeat, the image and layer parameters, attributes.
#include "vxgerberstate.h"

namespace vxgerber {

namespace {

// Counts distinct codes, as Define raises its counter only for a code not yet defined. The message
// there spells the number out, so change both together.
constexpr int kMaxApertures = 16384;
// Tested before a block is pushed, so 16 may be open at once and the seventeenth is fatal.
constexpr size_t kMaxBlockDepth = 16;

// Half the width and height of an aperture about its flash point (symmetric, so a turn by a
// quarter only swaps them).
VXPoint64 HalfExtents(const VXAperture& ap)
{
    switch (ap.shape) {
    // A polygon's sizeX is the diameter given in its definition, so half of it bounds the shape at
    // whatever rotation it has.
    case VXApShape::Circle:
    case VXApShape::Polygon:
        return {ap.sizeX / 2, ap.sizeX / 2};
    case VXApShape::Rect:
    case VXApShape::Obround:
        return {ap.sizeX / 2, ap.sizeY / 2};
    // A macro has no size of its own, so its extents come from a box around its evaluated
    // elements.
    case VXApShape::Macro: {
        Box b;
        for (const VXApElement& e : ap.elements) {
            if (e.kind == VXApElement::Outline) {
                b.AddContour(e.outline);
            } else {
                // A ring's width straddles its diameter, half inside and half outside: diameter
                // 1000 and width 200 reach 600 from the centre.
                const int64_t r = e.kind == VXApElement::Ring ? (e.diameter + e.width) / 2 : e.diameter / 2;
                b.Add(e.center, r, r);
            }
        }
        if (b.Empty())
            return {};
        // The box need not be centred on the flash point, so the farther side counts on each axis:
        // x from -100 to 300 gives 300.
        return {std::max(std::abs(b.x0), std::abs(b.x1)), std::max(std::abs(b.y0), std::abs(b.y1))};
    }
    // A block lands here and gets zero extents.
    default:
        return {};
    }
}

} // namespace

// Both AD and AB end here. The code in the file is first mapped to the one used from then on, so
// ap.code, defined and apHalf go by the mapped code, which may differ from fileCode.
void ReaderState::Define(int64_t fileCode, VXAperture& ap, int ln)
{
    const int32_t code = MapCode(fileCode, true, ln);
    if (code < 0) {
        Error(ln, "no free aperture code for D" + std::to_string(fileCode));
        return;
    }
    if (defined[code]) {
        Warn(ln, "aperture D" + std::to_string(code) + " defined again; the new definition is used");
    } else {
        // A redefinition takes no new place, so only this branch counts towards the limit.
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

// Splits at 'X', so "0.5X0.2" gives 0.5 and 0.2, as written and not yet converted to a length. An
// empty text is a success with no values. After a failure the list may hold the values read before
// the bad one.
bool ReaderState::SplitParams(std::string_view s, std::vector<double>* out, int ln)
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
        // Only an empty last field is let through here; an empty one between two 'X' goes on to
        // the number parser.
        if (f.empty() && q >= s.size()) // a trailing 'X' adds nothing
            break;
        if (!VXParseDecimal(f, &v)) {
            Error(ln, "bad aperture parameter \"" + std::string(s.substr(p, q - p)) + "\"");
            return false;
        }
        out->push_back(v);
        // Must come before the step over the 'X': at the end of the text, p would pass s.size()
        // and the next substr would throw.
        if (q >= s.size())
            break;
        p = q + 1;
    }
    return true;
}

// C (circle), R (rectangle), O (obround) or P (polygon): sizes, then a hole's diameter or width
// and height.
bool ReaderState::StandardAperture(int64_t fileCode, std::string_view name, std::string_view params,
                                   VXAperture& ap, int ln)
{
    std::vector<double> v;
    if (!SplitParams(params, &v, ln))
        return false;
    // A polygon is exempt because its third value is a rotation, which may be negative. Its
    // diameter and vertex count are checked in its own branch.
    for (double x : v)
        if (x < 0 && name != "P") {
            Error(ln, "negative aperture size");
            return false;
        }
    // Takes the index of the first hole value: 1 for a circle, 2 for a rectangle or obround, 3 for
    // a polygon. One value left from there is a diameter (kind 1), two are a width and height
    // (kind 2). "C,1X0.5X0.2" has three values and i = 1, so it gets kind 2.
    auto hole = [&](size_t i) {
        if (v.size() == i + 1) {
            ap.holeKind = 1;
            ap.holeX = LenNm(v[i]);
        } else if (v.size() >= i + 2) {
            ap.holeKind = 2;
            ap.holeX = LenNm(v[i]);
            ap.holeY = LenNm(v[i + 1]);
        }
        // A hole written with zero size counts as no hole.
        if (ap.holeKind && ap.holeX == 0 && ap.holeY == 0)
            ap.holeKind = 0;
    };
    // The shape's own values plus two for a hole: 1 + 2 for a circle, 3 + 2 for a polygon, 2 + 2
    // for the others.
    const size_t maxParams = name == "C" ? 3 : name == "P" ? 5 : 4;
    if (v.size() > maxParams) {
        Warn(ln, "aperture D" + std::to_string(fileCode) + " has more parameters than its shape takes; the extra ones are ignored");
        v.resize(maxParams);
    }
    // Done before the hole is read, so the copied value fills the height and "R,1" becomes a
    // square without a hole.
    if ((name == "R" || name == "O") && v.size() == 1) {
        Warn(ln, "aperture D" + std::to_string(fileCode) + " has one size; read as equal width and height");
        v.push_back(v[0]);
    }
    if (name == "C") {
        if (v.empty()) {
            Error(ln, "circle aperture needs a diameter");
            return false;
        }
        ap.shape = VXApShape::Circle;
        ap.sizeX = ap.sizeY = LenNm(v[0]);
        hole(1);
    } else if (name == "R" || name == "O") {
        if (v.size() < 2) {
            Error(ln, "rectangle and obround apertures need a width and a height");
            return false;
        }
        ap.shape = name == "R" ? VXApShape::Rect : VXApShape::Obround;
        ap.sizeX = LenNm(v[0]);
        ap.sizeY = LenNm(v[1]);
        hole(2);
    } else {
        // The size test comes first because the others index v. The range and whole-number tests
        // make the later cast to int exact.
        if (v.size() < 2 || v[0] < 0 || v[1] < 3 || v[1] > 12 || v[1] != std::floor(v[1])) {
            Error(ln, "polygon aperture needs a diameter, 3 to 12 vertices and up to 3 more parameters");
            return false;
        }
        ap.shape = VXApShape::Polygon;
        ap.sizeX = ap.sizeY = LenNm(v[0]);
        ap.vertices = static_cast<int>(v[1]);
        // Values go by position, so a polygon with a hole has to give its rotation too, even if it
        // is 0.
        ap.rotation = v.size() > 2 ? NormDeg(v[2]) : 0;
        hole(3);
    }
    return true;
}

// A macro defined before, evaluated with the parameters.
bool ReaderState::MacroAperture(int64_t fileCode, std::string_view name, std::string_view params,
                                VXAperture& ap, int ln)
{
    std::vector<double> v;
    // The lookup and evaluation happen now, so the macro has to come before the aperture. Defining
    // the macro again later leaves this aperture's elements as they are.
    auto it = macros.find(std::string(name));
    if (it == macros.end()) {
        Error(ln, "aperture D" + std::to_string(fileCode) + " uses the undefined macro " + std::string(name));
        return false;
    }
    if (!SplitParams(params, &v, ln))
        return false;
    ap.shape = VXApShape::Macro;
    ap.macroName = std::string(name);
    std::string err;
    // The list is a member used again for each macro aperture; without this, earlier warnings
    // would be reported once more.
    macroWarnings.clear();
    if (!it->second.Evaluate(v, fmt.units, &ap.elements, &macroWarnings, &err)) {
        Error(ln, err);
        return false;
    }
    for (const std::string& w : macroWarnings)
        Warn(ln, w);
    return true;
}

void ReaderState::ApertureDefinition(std::string_view c, int ln)
{
    // ADD<code><name>[,<params>]
    std::string_view s = c.substr(2);
    // The caller matched only "AD", so the 'D' of the code is still here; it may be absent.
    // "ADD10C,0.5" leaves "10C,0.5", which gives code 10, name "C" and parameters "0.5".
    if (!s.empty() && (s[0] == 'D' || s[0] == 'd'))
        s.remove_prefix(1);
    size_t p = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9')
        ++p;
    int64_t fileCode = 0;
    // The digit count is bounded before the number is parsed, so a very long run of digits is
    // refused outright.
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
    // Has to come before the sizes are read, as they are converted to lengths by the units in
    // force.
    CheckFormatKnown(ln);
    VXAperture ap;
    // These four names are taken as standard shapes first, so a macro of the same name is not
    // reached from here.
    if (name == "C" || name == "R" || name == "O" || name == "P") {
        if (!StandardAperture(fileCode, name, params, ap, ln))
            return;
    } else if (!MacroAperture(fileCode, name, params, ap, ln)) {
        return;
    }
    // Checked before Define, so an aperture that is too large leaves any earlier definition of its
    // code in place.
    for (int64_t v : {ap.sizeX, ap.sizeY, ap.holeX, ap.holeY})
        if (v > kVXCoordLimitNm || v < -kVXCoordLimitNm) {
            Error(ln, "aperture D" + std::to_string(fileCode) + " is larger than the drawing area");
            return;
        }
    Define(fileCode, ap, ln);
}

// ----- the older image and layer parameters -----
void ReaderState::RecomputeImage()
{
    // Point order: axis swap, mirror, scale, offset, turn, image offset.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Puts a new step after those gathered so far, by multiplying its matrix from the left. The
    // offset goes through it too. The results are worked out in full before a to ty are
    // overwritten, as each needs the old values.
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
    // Added after the scale and before the turn, so OF is turned but not scaled, while IO below is
    // neither. With a 90 degree turn, an OF of (100, 0) ends as (0, 100), but an IO of (100, 0)
    // stays as it is.
    tx += ofA;
    ty += ofB;
    const double deg = NormDeg(irDeg + roDeg);
    double cs = std::cos(deg * std::numbers::pi / 180), sn = std::sin(deg * std::numbers::pi / 180);
    // Quarter turns get exact values, since cos and sin of a rounded pi leave tiny remainders that
    // would tilt straight edges slightly and upset exact comparisons. At 0 degrees the functions
    // are exact already.
    if (deg == 90)
        cs = 0, sn = 1;
    else if (deg == 180)
        cs = -1, sn = 0;
    else if (deg == 270)
        cs = 0, sn = -1;
    apply(cs, -sn, sn, cs);
    tx += ioA;
    ty += ioB;
    // Stored by rows: x becomes m[0] * x + m[1] * y + t[0], and y becomes m[2] * x + m[3] * y +
    // t[1].
    m[0] = a, m[1] = b, m[2] = c, m[3] = d;
    t[0] = tx, t[1] = ty;
    // Exact comparison works here because parameters left at their neutral values pass through the
    // steps without rounding.
    imgIdentity = a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0;
    // Apertures turn and mirror with the image, never scale.
    const double det = a * d - b * c;
    // The determinant is negative after an odd number of flips among the axis swap and the two
    // mirrors. Mirroring both axes is a half turn, so mx stays false and the rotation becomes 180.
    // Scale factors are above 0 and don't change the sign.
    imgXf.mx = det < 0;
    // The image of the x axis gives the turn, once a mirror of x, taken to come before the turn,
    // is undone. For an axis swap alone, a = 0 and c = 1 become 0 and -1, an angle of -90 degrees
    // before NormDeg.
    const double c0x = imgXf.mx ? -a : a, c0y = imgXf.mx ? -c : c;
    // Rounding to a billionth of a degree removes the noise of atan2.
    imgXf.rot = NormDeg(std::round(std::atan2(c0y, c0x) * 180 / std::numbers::pi * 1e9) / 1e9);
    imgXf.scale = 1;
}

// The A and B values of an image parameter, as text; false for any other letter.
bool ReaderState::SplitAB(std::string_view s, std::string_view text[2], bool have[2])
{
    // Starts with neither letter found. An absent letter leaves its text untouched, and a repeated
    // one keeps its last value.
    have[0] = have[1] = false;
    size_t p = 0;
    while (p < s.size()) {
        const char k = s[p++];
        size_t q = p;
        while (q < s.size() && s[q] != 'A' && s[q] != 'B')
            ++q;
        // Each value runs up to the next 'A' or 'B', so only the first character of the text can
        // fail this test.
        if (k != 'A' && k != 'B')
            return false;
        text[k == 'B'] = Trim(s.substr(p, q - p));
        have[k == 'B'] = true;
        p = q;
    }
    return true;
}

// A letter that is not given leaves the caller's value alone, so callers put their defaults in a
// and b beforehand. After a failure *a may already have changed, and hasA and hasB are not set.
bool ReaderState::ParseAB(std::string_view s, double* a, double* b, bool* hasA, bool* hasB, int ln)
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
void ReaderState::ImageJustify(std::string_view rest, std::string_view c, int ln)
{
    // Kind 1 puts the lower edge at off, kind 2 centres the image. "ACB2" centres A and puts the
    // lower edge of B at 2 units.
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
    // Stored only once both axes are good, so a bad statement keeps the earlier justification.
    // Justify applies it later.
    justA = kind[0], justB = kind[1];
    justOffA = off[0], justOffB = off[1];
}

// KO: C (clear) or D (dark), then X, Y, I, J (corner and size of the area) or K (a border
// around the layer's objects). KO alone ends the knock-out.
void ReaderState::Knockout(std::string_view rest, std::string_view c, int ln)
{
    // Any KO ends the one before, even if it then proves bad or stands inside a block.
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
        // For an unknown letter find gives npos, which turns into -1 in an int. The test of k
        // below must stay ahead of the uses of v[k].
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
    // The rectangle needs all four values and wins over a K given with them. Some of the four
    // without K is an error, while "KOC" alone is a knock-out around the objects with no border.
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
        // Goes round the rectangle and back to its start, so the contour is closed. Each corner
        // passes through Img separately, as the image may be turned or mirrored.
        for (VXPoint64 corner : {VXPoint64{x + w, y}, VXPoint64{x + w, y + h}, VXPoint64{x, y + h}, VXPoint64{x, y}})
            area.segs.push_back({Img(corner), {}, false, false});
        if (!InRange(area.start) || !InRange(area.segs[1].end)) {
            Error(ln, "knock-out outside the drawing area; ignored");
            return;
        }
        sink.OnKnockout(area, pol == 'C', ln);
        return;
    }
    // The area isn't known until the layer's objects are, so only the settings are kept and koBox
    // starts empty. EndKnockout sends the area, with koLine so that messages point to this
    // command.
    koAround = true;
    koClear = pol == 'C';
    koBorder = have[4] ? LenNm(v[4]) : 0;
    koLine = ln;
    koBox = Box();
}

// The layer of a knock-out around its objects ends: its area is now known.
void ReaderState::EndKnockout()
{
    // Commands that may end a layer call this freely; it does nothing unless a knock-out around
    // objects is open.
    if (!koAround)
        return;
    // Cleared before the early returns below, so a knock-out is finished once, whether or not it
    // yields an area.
    koAround = false;
    if (koBox.Empty())
        return;
    // koBox is used as it stands, without the Img step that Knockout applies to its rectangle.
    const Box b{koBox.x0 - koBorder, koBox.y0 - koBorder, koBox.x1 + koBorder, koBox.y1 + koBorder};
    VXContour area;
    area.start = {b.x0, b.y0};
    for (VXPoint64 corner : {VXPoint64{b.x1, b.y0}, VXPoint64{b.x1, b.y1}, VXPoint64{b.x0, b.y1}, VXPoint64{b.x0, b.y0}})
        area.segs.push_back({corner, {}, false, false});
    // Objects from 0 to 100 with a border of -60 would run from 60 to 40, which leaves no area to
    // send.
    if (b.x0 > b.x1 || b.y0 > b.y1)
        return;   // a negative border larger than the objects
    if (!InRange({b.x0, b.y0}) || !InRange({b.x1, b.y1})) {
        Error(koLine, "knock-out outside the drawing area; ignored");
        return;
    }
    sink.OnKnockout(area, koClear, koLine);
}

// Image justification, once the image's extents are known.
void ReaderState::Justify()
{
    if ((!justA && !justB) || imageBox.Empty())
        return;
    // Gives the distance to move along one axis. From 100 to 300, kind 2 gives -200, so the image
    // runs from -100 to 100; kind 1 with off = 50 gives -50. Halving the span rather than the sum
    // keeps the midpoint within lo and hi.
    auto shift = [](int kind, double off, int64_t lo, int64_t hi) -> int64_t {
        if (kind == 2)
            return -(lo + (hi - lo) / 2);
        return kind == 1 ? std::llround(off) - lo : 0;
    };
    const VXPoint64 d{shift(justA, justOffA, imageBox.x0, imageBox.x1), shift(justB, justOffB, imageBox.y0, imageBox.y1)};
    // Both corners are tested after the move, and one axis out of range cancels the move on both.
    if (!InRange({imageBox.x0 + d.x, imageBox.y0 + d.y}) || !InRange({imageBox.x1 + d.x, imageBox.y1 + d.y})) {
        Warn(line, "image justification would move the image outside the drawing area; not applied");
        return;
    }
    image.shift = d;
    sink.OnImage(image);
}

void ReaderState::Attribute(char kind, std::string_view s)
{
    std::string_view name;
    VXSplitAttribute(s, &name, &attrValues);
    // The kind is the second letter of the command: F, A, O or D.
    sink.OnAttribute(kind, name, attrValues);
}

// FS: how zeros are omitted (L, T, D), absolute or incremental coordinates (A, I) and the digits
// of X and Y; the X digits are the ones used. N, G and M counts are skipped.
void ReaderState::FormatStatement(std::string_view rest, std::string_view c, int ln)
{
    // Read into a copy, so a bad statement leaves fmt as it was. "LAX24Y24" gives zero suppression
    // 1, absolute coordinates, 2 integer digits and 4 decimals.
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
            // Two digits from 0 to 7 are needed, and the length is tested before they are read. Y
            // is checked in the same way though its digits aren't kept.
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
    // Fatal, since without the digit counts the coordinates that follow can't be read.
    if (!ok || !haveX) {
        Fatal(ln, "bad format statement \"" + std::string(c) + "\"");
        return;
    }
    // Copied one by one; the units belong to MO and are not part of this statement.
    fmt.intDigits = f.intDigits;
    fmt.decDigits = f.decDigits;
    fmt.zeroSuppression = f.zeroSuppression;
    fmt.incremental = f.incremental;
    fmtDeclared = true;
}

// MO: IN or MM.
void ReaderState::UnitsStatement(std::string_view rest, std::string_view c, int ln)
{
    if (rest == "IN")
        SetUnits(kVXFileInch);
    else if (rest == "MM")
        SetUnits(kVXFileMm);
    else
        Error(ln, "bad units statement \"" + std::string(c) + "\"");
}

// AB D<code> opens a block aperture; AB alone ends the innermost one and defines it.
void ReaderState::BlockAperture(std::string_view rest, std::string_view c, int ln)
{
    std::string_view r = Trim(rest);
    if (r.empty()) {
        if (blocks.empty()) {
            Error(ln, "block end without a block");
            return;
        }
        // The region is closed as well as reported, and the block is still defined with what it
        // holds.
        if (inRegion) {
            Error(ln, "block ends inside a region");
            inRegion = false;
        }
        // Taken off the stack before Define, so the block no longer counts as open when it is
        // handed on.
        std::unique_ptr<VXAperture> b = std::move(blocks.back());
        blocks.pop_back();
        // While the block is open its code field holds the number from the file; Define replaces
        // it with the mapped one.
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
    // The field is 32 bits wide, so a larger number is held as INT32_MAX.
    b->code = static_cast<int32_t>(std::min<int64_t>(fileCode, INT32_MAX));
    blocks.push_back(std::move(b));
}

// SR: X and Y repeat counts, I and J steps; a new SR ends the open one, and one of a single copy
// only ends it.
void ReaderState::StepRepeat(std::string_view rest, std::string_view c, int ln)
{
    EndKnockout();
    if (!blocks.empty()) {
        Error(ln, "step and repeat inside a block ignored");
        return;
    }
    // Letters that are not given keep the defaults of VXStepRepeat.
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
            // The upper bound also keeps the cast to int in range.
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
    // A bad statement returns before the close below, so a repeat that was open stays open.
    if (!ok) {
        Error(ln, "bad step and repeat \"" + std::string(c) + "\"");
        return;
    }
    // A default VXStepRepeat sent to the sink stands for the end of the open one. It goes first,
    // so repeats never nest.
    if (srOpen) {
        VXStepRepeat close;
        close.line = ln;
        sink.OnStepRepeat(close);
        srOpen = false;
    }
    // "X2Y3I5J4" opens a repeat of 2 by 3 copies with steps of 5 and 4 units; "X1Y1" opens
    // nothing.
    if (sr.nx > 1 || sr.ny > 1) {
        sink.OnStepRepeat(sr);
        srOpen = true;
    }
}

// LP: D (dark) or C (clear) for what follows.
void ReaderState::LayerPolarity(std::string_view rest, std::string_view c, int ln)
{
    // The layer's knock-out ends even when the polarity itself is bad; clear then keeps its value.
    EndKnockout();
    if (rest == "D")
        clear = false;
    else if (rest == "C")
        clear = true;
    else
        Error(ln, "bad polarity \"" + std::string(c) + "\"");
}

// LM: N, X, Y or XY for the objects that follow.
void ReaderState::LoadMirroring(std::string_view rest, std::string_view c, int ln)
{
    // The values work as bits, 1 for X and 2 for Y, so XY is 3.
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
}

// LR (degrees) and LS (a factor above 0) for the objects that follow.
void ReaderState::LoadRotationOrScale(std::string_view code, std::string_view rest, std::string_view c, int ln)
{
    // Both are stored as written, so a rotation may be negative or above 360 here.
    double v = 0;
    if (!VXParseDecimal(Trim(rest), &v) || (code == "LS" && v <= 0)) {
        Error(ln, "bad value \"" + std::string(c) + "\"");
        return;
    }
    (code == "LR" ? loadRot : loadScale) = v;
}

// IP: POS or NEG.
void ReaderState::ImagePolarity(std::string_view rest, std::string_view c, int ln)
{
    if (rest == "POS" || rest == "NEG") {
        // The whole image record is sent at each change, so the sink gets the name and shift along
        // with the polarity.
        image.negative = rest == "NEG";
        sink.OnImage(image);
    } else {
        Error(ln, "bad image polarity \"" + std::string(c) + "\"");
    }
}

// IN names the image, LN the layer (which also ends a knock-out around the previous one).
void ReaderState::ImageOrLayerName(std::string_view code, std::string_view rest)
{
    if (code == "LN")
        EndKnockout();
    // IN and LN share one field, so the later of the two gives the name.
    image.name = std::string(Trim(rest));
    sink.OnImage(image);
}

// IR (quarter turns) and RO turn the image.
void ReaderState::ImageRotation(std::string_view code, std::string_view rest, std::string_view c, int ln)
{
    double v = 0;
    // fmod keeps the sign, but -90 gives -0.0, which equals 0, so negative quarter turns pass. The
    // two angles are kept apart and added in RecomputeImage: IR90 with RO45 turns by 135.
    if (!VXParseDecimal(Trim(rest), &v) || (code == "IR" && std::fmod(v, 90.0) != 0)) {
        Error(ln, "bad rotation \"" + std::string(c) + "\"");
        return;
    }
    (code == "IR" ? irDeg : roDeg) = v;
    RecomputeImage();
}

// AS: AXBY, or AYBX to swap the axes.
void ReaderState::AxisSelect(std::string_view rest, std::string_view c, int ln)
{
    if (rest == "AXBY")
        asSwap = false;
    else if (rest == "AYBX")
        asSwap = true;
    else {
        Error(ln, "bad axis select \"" + std::string(c) + "\"");
        return;
    }
    RecomputeImage();
}

// MI (mirroring), SF (scale factors), OF (offset) and IO (image offset), each with A and B values.
void ReaderState::MirrorScaleOffset(std::string_view code, std::string_view rest, std::string_view c, int ln)
{
    const bool mi = code == "MI", sf = code == "SF";
    // An axis not given goes back to its neutral value instead of keeping the earlier one: "SFA2"
    // sets the factors to 2 and 1.
    double a = (mi ? 0 : sf ? 1 : 0), b = a;
    bool hasA = false, hasB = false;
    if (!ParseAB(rest, &a, &b, &hasA, &hasB, ln))
        return;
    if (mi) {
        miA = a != 0;
        miB = b != 0;
    } else if (sf) {
        // Zero would flatten the image and a negative factor would mirror it, which is left to MI.
        if (a <= 0 || b <= 0) {
            Error(ln, "bad scale factor \"" + std::string(c) + "\"");
            return;
        }
        sfA = a, sfB = b;
    } else {
        // Converted now, with the units in force at this command; a later MO does not change them.
        const double na = static_cast<double>(LenNm(a)), nb = static_cast<double>(LenNm(b));
        if (code == "OF")
            ofA = na, ofB = nb;
        else
            ioA = na, ioB = nb;
    }
    RecomputeImage();
}

// Takes one command without its '*'. The first two characters choose the handler, which gets the
// remainder, and most also get the whole text for their messages.
void ReaderState::ExtendedCommand(std::string_view c, int ln)
{
    c = Trim(c);
    if (c.empty())
        return;
    const std::string_view code = c.substr(0, 2);
    // A command of one character has no remainder; without the min, substr would throw.
    const std::string_view rest = c.substr(std::min<size_t>(2, c.size()));
    if (code == "FS") {
        FormatStatement(rest, c, ln);
    } else if (code == "MO") {
        UnitsStatement(rest, c, ln);
    } else if (code == "AD") {
        ApertureDefinition(c, ln);
    } else if (code == "AB") {
        BlockAperture(rest, c, ln);
    } else if (code == "SR") {
        StepRepeat(rest, c, ln);
    } else if (code == "LP") {
        LayerPolarity(rest, c, ln);
    } else if (code == "LM") {
        LoadMirroring(rest, c, ln);
    } else if (code == "LR" || code == "LS") {
        LoadRotationOrScale(code, rest, c, ln);
    } else if (code == "IP") {
        ImagePolarity(rest, c, ln);
    } else if (code == "IN" || code == "LN") {
        ImageOrLayerName(code, rest);
    } else if (code == "IR" || code == "RO") {
        ImageRotation(code, rest, c, ln);
    } else if (code == "AS") {
        AxisSelect(rest, c, ln);
    } else if (code == "IJ") {
        ImageJustify(rest, c, ln);
    } else if (code == "MI" || code == "SF" || code == "OF" || code == "IO") {
        MirrorScaleOffset(code, rest, c, ln);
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

void ReaderState::Extended(std::string_view content, int ln)
{
    std::string_view c = Trim(content);
    // A macro is taken whole, before the split below, because its body has '*' between its parts.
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
        // A macro of the same name is replaced, for apertures defined from here on.
        macros[std::string(name)] = std::move(mac);
        return;
    }
    size_t p = 0;
    // One pair of '%' may hold several commands: "FSLAX24Y24*MOIN*" runs two. A fatal error in one
    // stops those after it.
    while (p < c.size() && !fatal) {
        size_t q = c.find('*', p);
        // A last command without its '*' is still run.
        if (q == std::string_view::npos)
            q = c.size();
        ExtendedCommand(c.substr(p, q - p), ln);
        p = q + 1;
    }
}

} // namespace vxgerber
