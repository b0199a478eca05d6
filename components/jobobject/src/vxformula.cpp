// Formula shapes: parameters, their rules and the elements they draw.

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "vxdb/vxfont.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

namespace {
using Param = CVXFormulaCustomParameter;

Param Length(const char* name, int32_t nm)
{
    Param p;
    p.kind = Param::Length;
    p.name = QString::fromLatin1(name);
    p.nmValue = nm;
    return p;
}

Param Number(const char* name, double v)
{
    Param p;
    p.kind = Param::Number;
    p.name = QString::fromLatin1(name);
    p.value = v;
    return p;
}

// An empty list of choices means free text, for which IsChoice accepts any value.
Param Choice(const char* name, std::vector<QString> choices, const QString& value)
{
    Param p;
    p.kind = Param::Text;
    p.name = QString::fromLatin1(name);
    p.choices = std::move(choices);
    p.strValue = value;
    return p;
}

const std::vector<QString> kOffOn = {QStringLiteral("Off"), QStringLiteral("On")};

// The second choice counts as on, so the order of kOffOn matters. Free text is never on.
bool On(const Param& p) { return !p.choices.empty() && p.strValue == p.GetNthChoice(1); }

bool IsChoice(const Param& p) { return p.choices.empty() || std::find(p.choices.begin(), p.choices.end(), p.strValue) != p.choices.end(); }

// Builds polygons of straight and arc edges, turned by a rotation in degrees.
class PolygonBuilder {
public:
    // The angle is fixed for the builder's lifetime, so sine and cosine are computed once and used
    // for every point.
    explicit PolygonBuilder(double degrees) : m_c(std::cos(degrees * PI / 180)), m_s(std::sin(degrees * PI / 180)) {}
    void MoveTo(double x, double y)
    {
        // Ends the previous contour first, so that its marks and closing edge are in place before
        // m_start and m_first move on.
        Close();
        m_start = m_cur = Turn(x, y);
        m_first = m_out.size();
    }
    void LineTo(double x, double y)
    {
        VXElement e;
        e.kind = 3;
        e.lineType = 0;
        e.x1 = m_cur.x;
        e.y1 = m_cur.y;
        // The turned and rounded end is kept as the next start, so neighbouring edges share
        // exactly the same point and rounding leaves no gaps.
        m_cur = Turn(x, y);
        e.x2 = m_cur.x;
        e.y2 = m_cur.y;
        m_out.push_back(e);
    }
    void ArcTo(double x, double y, double cx, double cy, bool clockwise)
    {
        VXElement e;
        // A rotation does not change the sense of an arc, so the direction is stored as given.
        // Kinds 6 and 7 are the clockwise and counterclockwise arcs, and 3 is a straight edge.
        e.kind = clockwise ? 6 : 7;
        e.lineType = 0;
        e.x1 = m_cur.x;
        e.y1 = m_cur.y;
        m_cur = Turn(x, y);
        e.x2 = m_cur.x;
        e.y2 = m_cur.y;
        const CVXPoint c = Turn(cx, cy);
        e.xc = c.x;
        e.yc = c.y;
        m_out.push_back(e);
    }
    // Ends the contour, closing it with a line when needed, and marks it as its own polygon.
    void Close()
    {
        // True when no edge was added since the last contour ended, which makes a second call
        // harmless; Take relies on this.
        if (m_first >= m_out.size())
            return;
        if (!(m_cur == m_start)) {
            VXElement e;
            e.kind = 3;
            e.lineType = 0;
            e.x1 = m_cur.x;
            e.y1 = m_cur.y;
            e.x2 = m_start.x;
            e.y2 = m_start.y;
            m_out.push_back(e);
        }
        // Bit 1 marks the first edge of a contour and bit 4 the last. A contour of a single edge,
        // such as a full circle, carries both.
        m_out[m_first].polygonMarks |= 1;
        m_out.back().polygonMarks |= 4;
        m_first = m_out.size();
    }
    // Moves the elements out, so it is the last call on a builder.
    std::vector<VXElement> Take()
    {
        Close();
        return std::move(m_out);
    }

private:
    // Turns counterclockwise about the origin and then rounds: at 90 degrees (100, 0) becomes (0,
    // 100).
    CVXPoint Turn(double x, double y) const { return {RoundToInt(x * m_c - y * m_s), RoundToInt(x * m_s + y * m_c)}; }
    double m_c, m_s;
    std::vector<VXElement> m_out;
    CVXPoint m_start, m_cur;
    size_t m_first = 0;
};

// Where a ray from the centre at angle a leaves a square of half size h.
std::pair<double, double> SquarePoint(double a, double h)
{
    const double c = std::cos(a), s = std::sin(a);
    // Scales the direction until its larger part equals h. At 45 degrees with h 100, k is about
    // 141.4 and the point is the corner (100, 100).
    const double k = h / std::max(std::abs(c), std::abs(s));
    return {c * k, s * k};
}

// Draws a ring cut into as many pieces as there are spokes, one contour for each piece. The
// indices follow the order in DefaultParams: spokes, outer, inner, gap, gap angle, ends, rotation.
bool Thermal(const std::vector<Param>& p, bool square, std::vector<VXElement>* out)
{
    bool ok = false;
    const int spokes = p[0].strValue.toInt(&ok);
    const double outer = p[1].nmValue, inner = p[2].nmValue, gap = p[3].nmValue;
    if (!ok || spokes < 1 || spokes > 8 || !IsChoice(p[0]) || !IsChoice(p[5]))
        return false;
    // The gaps together must be shorter than the inner circumference, or no ring would be left
    // between them. The defaults give 4 * 300,000 = 1,200,000 against about 4,712,000.
    if (!(outer > inner && inner > 0 && gap > 0 && spokes * gap < PI * inner))
        return false;
    // A null out asks for the check alone; the other shape functions do the same.
    if (!out)
        return true;
    const double R = outer / 2, r = inner / 2;
    // Half the gap as an angle on each circle. With the defaults it is about 8.6 degrees outside
    // and 11.5 degrees inside; the different angles make the two sides of a gap parallel, so that
    // it has the same width all along.
    const double gapOuter = std::asin(std::min(1.0, gap / 2 / R)), gapInner = std::asin(std::min(1.0, gap / 2 / r));
    PolygonBuilder b(p[6].value);
    const double first = p[4].value * PI / 180;
    for (int i = 0; i < spokes; ++i) {
        // The angles a0 and a1 are the middles of two neighbouring gaps. With 4 spokes and a gap
        // angle of 45 degrees the first piece lies between 45 and 135 degrees, less half a gap at
        // each end.
        const double a0 = first + TWO_PI * i / spokes, a1 = first + TWO_PI * (i + 1) / spokes;
        if (!square) {
            b.MoveTo(R * std::cos(a0 + gapOuter), R * std::sin(a0 + gapOuter));
            // Counterclockwise along the outside, inwards, then clockwise back along the inside.
            // Close adds the remaining straight edge out to the start.
            b.ArcTo(R * std::cos(a1 - gapOuter), R * std::sin(a1 - gapOuter), 0, 0, false);
            b.LineTo(r * std::cos(a1 - gapInner), r * std::sin(a1 - gapInner));
            b.ArcTo(r * std::cos(a0 + gapInner), r * std::sin(a0 + gapInner), 0, 0, true);
            b.Close();
            continue;
        }
        // Square ring: along the outer square through its corners, back along the inner one.
        const double s0 = a0 + gapOuter, s1 = a1 - gapOuter;
        auto [x, y] = SquarePoint(s0, R);
        b.MoveTo(x, y);
        for (int k = 0; k < 8; ++k) {
            double corner = PI / 4 + HALF_PI * k;
            while (corner <= s0)
                corner += TWO_PI;
            if (corner < s1 && corner - s0 < TWO_PI) {
                auto [cx, cy] = SquarePoint(corner, R);
                b.LineTo(cx, cy);
            }
        }
        std::tie(x, y) = SquarePoint(s1, R);
        b.LineTo(x, y);
        const double t0 = a0 + gapInner, t1 = a1 - gapInner;
        std::tie(x, y) = SquarePoint(t1, r);
        b.LineTo(x, y);
        for (int k = 7; k >= 0; --k) {
            double corner = PI / 4 + HALF_PI * k;
            while (corner <= t0)
                corner += TWO_PI;
            while (corner - TWO_PI > t0)
                corner -= TWO_PI;
            if (corner < t1) {
                auto [cx, cy] = SquarePoint(corner, r);
                b.LineTo(cx, cy);
            }
        }
        std::tie(x, y) = SquarePoint(t0, r);
        b.LineTo(x, y);
        b.Close();
    }
    *out = b.Take();
    // The ends of a spoke gap: round ends only change how the copper meets the gap.
    return true;
}

// Draws a rectangle centred on the origin whose corners are cut or rounded one by one. The same
// length c is the chamfer's leg or the arc's radius.
bool Rectangle(const std::vector<Param>& p, bool chamfer, std::vector<VXElement>* out)
{
    const double w = p[0].nmValue, h = p[1].nmValue, c = p[2].nmValue;
    for (int i = 3; i <= 6; ++i)
        if (!IsChoice(p[size_t(i)]))
            return false;
    // Two cuts on one side may meet but not overlap, so a rectangle of 2,000,000 by 1,000,000
    // allows a corner of at most 500,000.
    if (!(w > 0 && h > 0 && c >= 0 && 2 * c <= std::min(w, h)))
        return false;
    if (!out)
        return true;
    // The switches are stored as TR, BR, BL, TL, which is not the order in which the outline
    // visits the corners.
    const bool tr = On(p[3]), br = On(p[4]), bl = On(p[5]), tl = On(p[6]);
    const double x = w / 2, y = h / 2;
    PolygonBuilder b(p[7].value);
    const auto corner = [&](bool on, double cx, double cy, double fromX, double fromY, double toX, double toY) {
        if (!on || c == 0) {
            b.LineTo(cx, cy);
            return;
        }
        // Runs to where the cut begins and then crosses it. The arc's centre lies c inwards from
        // the corner on both axes, with the signs of cx and cy telling which way is inwards.
        b.LineTo(fromX, fromY);
        if (chamfer)
            b.LineTo(toX, toY);
        else
            b.ArcTo(toX, toY, cx - (cx > 0 ? c : -c), cy - (cy > 0 ? c : -c), false);
    };
    // Starts in the middle of the bottom edge, a point no corner cut can remove, and goes round
    // counterclockwise. With the default sizes the bottom right corner runs from (750,000,
    // -500,000) to (1,000,000, -250,000) about (750,000, -250,000).
    b.MoveTo(0, -y);
    corner(br, x, -y, x - c, -y, x, -y + c);
    corner(tr, x, y, x, y - c, x - c, y);
    corner(tl, -x, y, -x + c, y, -x, y - c);
    corner(bl, -x, -y, -x, -y + c, -x + c, -y);
    b.LineTo(0, -y);
    *out = b.Take();
    return true;
}

bool Bullet(const std::vector<Param>& p, std::vector<VXElement>* out)
{
    const double len = p[0].nmValue, w = p[1].nmValue;
    // The length has to cover the width, so that at least half a width of straight body stays
    // behind the round nose.
    if (!(len >= w && w > 0) || !IsChoice(p[2]))
        return false;
    if (!out)
        return true;
    // The position in the list is the number of quarter turns: Right 0, Up 1, Left 2, Down 3. The
    // list's order therefore carries meaning, and Down with a rotation of 10 turns the shape by
    // 280 degrees.
    const int dir = std::max(0, int(std::find(p[2].choices.begin(), p[2].choices.end(), p[2].strValue) - p[2].choices.begin()));
    PolygonBuilder b(p[3].value + 90.0 * dir);
    // Pointing right: a rectangle from -len/2 to len/2 - w/2, then a half circle.
    const double r = w / 2, x0 = -len / 2, x1 = len / 2 - r;
    b.MoveTo(x0, -r);
    b.LineTo(x1, -r);
    // Half a circle from the lower to the upper edge. By default x1 is 500,000 and r is 500,000,
    // so the tip lies at 1,000,000, half the length.
    b.ArcTo(x1, r, x1, 0, false);
    b.LineTo(x0, r);
    b.LineTo(x0, -r);
    *out = b.Take();
    return true;
}

// Yields separate strokes with a width, not closed polygons like the other shapes. Text of blanks
// alone succeeds with an empty list.
bool Text(const std::vector<Param>& p, std::vector<VXElement>* out)
{
    const QString& text = p[0].strValue;
    if (text.isEmpty() || text.size() > 64)
        return false;
    // Keeps to characters 32 to 126, which makes the later narrowing to char exact.
    for (QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() > 126)
            return false;
    const double lineHeight = p[2].nmValue, lineWidth = p[3].nmValue, stroke = p[4].nmValue;
    if (!(lineHeight > 0 && lineWidth > 0 && stroke > 0) || !IsChoice(p[1]) || !IsChoice(p[6]) || !IsChoice(p[7]))
        return false;
    if (!out)
        return true;
    const bool mirrored = On(p[6]);
    const double c = std::cos(p[5].value * PI / 180), s = std::sin(p[5].value * PI / 180);
    std::vector<VXElement> elements;
    const double cell = lineWidth / std::max<qsizetype>(1, text.size());
    // The smaller of the two ratios fits the glyph into both its cell and the line height without
    // distorting it. Two characters on a line of 800,000 get cells of 400,000 each.
    const double scale = std::min(cell / CVXFont::kCellWidth, lineHeight / CVXFont::kCellHeight);
    // Puts the middle of the text box on the origin, so mirroring and rotation work about the
    // centre.
    const double left = -lineWidth / 2, bottom = -lineHeight / 2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (const auto& st : CVXFont::Glyph(char(text[i].unicode()))) {
            VXElement e;
            e.kind = 3;
            e.width = RoundToInt(stroke);
            e.lineType = 9;
            double pts[2][2] = {{left + i * cell + st.x1 * scale, bottom + st.y1 * scale},
                                {left + i * cell + st.x2 * scale, bottom + st.y2 * scale}};
            for (auto& pt : pts) {
                // Mirroring comes before the rotation: at 90 degrees the point (300, 0) goes to
                // (-300, 0) and then to (0, -300). In the other order the result would differ.
                if (mirrored)
                    pt[0] = -pt[0];
                // Both results are computed before either is stored, since each needs the old x
                // and y.
                const double x = pt[0] * c - pt[1] * s, y = pt[0] * s + pt[1] * c;
                pt[0] = x;
                pt[1] = y;
            }
            e.x1 = RoundToInt(pts[0][0]);
            e.y1 = RoundToInt(pts[0][1]);
            e.x2 = RoundToInt(pts[1][0]);
            e.y2 = RoundToInt(pts[1][1]);
            elements.push_back(e);
        }
    }
    *out = std::move(elements);
    return true;
}
} // namespace

QString CVXFormulaCustom::GetShapeName(int code)
{
    static const char* const names[] = {"Diamond", "Round Thermal", "Square Thermal", "Rounded Rectangle",
                                        "Chamfered Rectangle", "Bullet", "Text"};
    if (code == 14)
        return QStringLiteral("Custom");
    // The names start at code 15, so 15 is Diamond and 21 is Text. The index relies on
    // IsFormulaShape accepting no code outside that range.
    return IsFormulaShape(code) ? QString::fromLatin1(names[code - 15]) : QString();
}

// Besides supplying values this is the pattern that Generate checks against, and the shape
// functions address parameters by position. Changing the order, number or kind of entries here
// means changing those functions too. An unknown code gives an empty set.
CVXFormulaCustomParamSet CVXFormulaCustom::DefaultParams(int code)
{
    CVXFormulaCustomParamSet set;
    auto& p = set.params;
    const std::vector<QString> spokes = {"2", "3", "4", "6", "8"};
    switch (code) {
    case 15:
        p = {Length("Length", 1'270'000), Length("Width", 635'000), Number("Rotation", 0)};
        break;
    case 16:
    case 17:
        p = {Choice("Num. Spokes", spokes, "4"), Length("Outer", 2'000'000), Length("Inner", 1'500'000),
             Length("Gap", 300'000), Number("Gap Angle", 45),
             Choice("Ends", {QStringLiteral("Round"), QStringLiteral("Square")}, "Round"), Number("Rotation", 0)};
        break;
    case 18:
    case 19:
        p = {Length("Width", 2'000'000), Length("Height", 1'000'000), Length("Corner", 250'000),
             Choice("TR", kOffOn, "On"), Choice("BR", kOffOn, "On"), Choice("BL", kOffOn, "On"),
             Choice("TL", kOffOn, "On"), Number("Rotation", 0)};
        break;
    case 20:
        p = {Length("Length", 2'000'000), Length("Width", 1'000'000),
             Choice("Direction", {QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Left"), QStringLiteral("Down")},
                    "Right"),
             Number("Rotation", 0)};
        break;
    case 21:
        // The empty list makes the first entry free text. Rotation is not the last entry here as
        // it is for the other shapes, which is why Generate treats this code separately.
        p = {Choice("Text", {}, "A"), Choice("Font", {QStringLiteral("Stroke"), QStringLiteral("Block")}, "Stroke"),
             Length("Line Height", 1'000'000), Length("Line Width", 800'000), Length("Stroke Width", 150'000),
             Number("Rotation", 0), Choice("Mirrored", kOffOn, "Off"), Choice("Drilled", kOffOn, "Off")};
        break;
    default:
        break;
    }
    return set;
}

// Checks the parameters and, unless out is null, draws the shape. On failure out is left
// untouched.
bool CVXFormulaCustom::Generate(int code, const std::vector<CVXFormulaCustomParameter>& p, std::vector<VXElement>* out)
{
    const CVXFormulaCustomParamSet defaults = DefaultParams(code);
    // Rejects unknown codes and wrong counts first; the fixed indices and p.back() below depend on
    // it.
    if (defaults.params.empty() || p.size() != defaults.params.size())
        return false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].kind != defaults.params[i].kind)
            return false;
        // Zero passes here, because a corner of zero is valid; shapes that need a positive length
        // test for it themselves.
        if (p[i].kind == Param::Length && (p[i].nmValue < 0 || p[i].nmValue > kVXCoordLimit))
            return false;
        // Keeps infinities and NaN away from the trigonometry and the rounding to integers.
        if (p[i].kind == Param::Number && (!std::isfinite(p[i].value)))
            return false;
    }
    // Rotations lie within one turn either way.
    const double rotation = p.back().kind == Param::Number ? p.back().value : 0;
    switch (code) {
    case 15: {
        if (!(p[0].nmValue > 0 && p[1].nmValue > 0 && std::abs(p[2].value) <= 360))
            return false;
        if (out) {
            PolygonBuilder b(p[2].value);
            const double l = p[0].nmValue / 2.0, w = p[1].nmValue / 2.0;
            // The corners lie on the axes at half the length and half the width, by default at
            // 635,000 and 317,500. The last line returns to the start, so Close adds no further
            // edge.
            b.MoveTo(l, 0);
            b.LineTo(0, w);
            b.LineTo(-l, 0);
            b.LineTo(0, -w);
            b.LineTo(l, 0);
            *out = b.Take();
        }
        return true;
    }
    case 16:
    case 17:
        return std::abs(rotation) <= 360 && Thermal(p, code == 17, out);
    case 18:
    case 19:
        return std::abs(rotation) <= 360 && Rectangle(p, code == 19, out);
    case 20:
        return std::abs(rotation) <= 360 && Bullet(p, out);
    case 21:
        // The last parameter of a text is a choice, which leaves rotation at 0, so the angle is
        // tested at its own position.
        return std::abs(p[5].value) <= 360 && Text(p, out);
    default:
        return false;
    }
}

bool CVXCustomToolDescription::Create(int formulaShape, CVXFormulaCustomParamSet& set, int units)
{
    (void)units;
    // Whatever the caller passed is replaced by the defaults, and this stays so even when the call
    // returns false.
    set = CVXFormulaCustom::DefaultParams(formulaShape);
    std::vector<VXElement> elements;
    if (!CVXFormulaCustom::Generate(formulaShape, set.params, &elements))
        return false;
    // The members are changed only after Generate has succeeded, so a failure leaves the
    // description as it was.
    m_formulaShape = formulaShape;
    m_name.clear();
    m_params = set.params;
    // The list is constant and is replaced as a whole, so anyone still holding the former pointer
    // keeps an unchanged list.
    m_elements = std::make_shared<const std::vector<VXElement>>(std::move(elements));
    // Done last, so the tool's version changes when the new shape is already in place. A
    // description without a tool is allowed.
    if (m_tool)
        m_tool->ChangeVersion();
    return true;
}
