/*
 * Turns the text of an aperture macro into a list of shapes in nanometres. Parse splits the body
 * at each '*' into statements, either an assignment to a $ variable or a primitive with its
 * parameters, and keeps the parameters as unevaluated text. Evaluate then walks the statements in
 * order with the values of one aperture: the expression parser reduces each parameter to a number,
 * assignments fill the variable table that later statements read, and the emitter appends the
 * elements of a primitive. Parse has to come first; Evaluate is const, so one parsed macro can
 * serve many apertures.
 */
#include "vxip/vxapmacro.h"
#include "vxip/vxnumber.h"

#include <cmath>
#include <numbers>

namespace {

// Bounds the recursion of the expression parser, where an open bracket or a leading sign goes one
// level deeper, so a long run of '(' or '-' ends in an error and not in an exhausted stack.
constexpr int kMaxDepth = 64;
// Counts stored statements, so assignments use up the limit just as primitives do.
constexpr size_t kMaxPrimitives = 1000;
// Evaluate grows its variable table to the highest number assigned, so this also limits that
// growth to 10,000 slots.
constexpr int kMaxVariable = 9999;

// Recursive descent over one expression: Sum calls Product, Product calls Unary, Unary calls
// Primary, and a bracket in Primary returns to Sum, which lets x and / bind tighter than + and -.
// For 1+2x3, Sum takes 1, gets 6 from Product for the right side and ends at 7. The methods share
// m_pos as the read position and return false with m_err set at the first fault.
class ExprParser {
public:
    ExprParser(std::string_view s, std::span<const double> vars, std::span<const unsigned char> def)
        : m_s(s), m_vars(vars), m_def(def) {}

    // Succeeds only if Sum uses up the whole text. For "1)" Sum stops after the 1 without an error
    // of its own, so m_err is empty and the message names the character left over. *undef is
    // raised but not cleared here, so the caller has to set it to false beforehand.
    bool Run(double* out, std::string* err, bool* undef)
    {
        double v = 0;
        if (!Sum(&v, 0) || m_pos != m_s.size()) {
            if (m_err.empty())
                m_err = "unexpected '" + std::string(m_s.substr(std::min(m_pos, m_s.size()), 1)) + "'";
            *err = "bad expression \"" + std::string(m_s) + "\": " + m_err;
            return false;
        }
        // Overflow in a product or a quotient surfaces here as infinity, before the value can
        // reach a conversion to integers.
        if (!std::isfinite(v)) {
            *err = "expression \"" + std::string(m_s) + "\" is not a finite number";
            return false;
        }
        if (undef && m_undef)
            *undef = true;
        *out = v;
        return true;
    }

private:
    bool Sum(double* v, int depth)
    {
        if (!Product(v, depth))
            return false;
        while (m_pos < m_s.size() && (m_s[m_pos] == '+' || m_s[m_pos] == '-')) {
            const char op = m_s[m_pos++];
            double r = 0;
            if (!Product(&r, depth))
                return false;
            *v = op == '+' ? *v + r : *v - r;
        }
        return true;
    }
    bool Product(double* v, int depth)
    {
        if (!Unary(v, depth))
            return false;
        while (m_pos < m_s.size() && (m_s[m_pos] == 'x' || m_s[m_pos] == 'X' || m_s[m_pos] == '/')) {
            const char op = m_s[m_pos++];
            double r = 0;
            if (!Unary(&r, depth))
                return false;
            if (op == '/') {
                // Tested before dividing, because an infinity could vanish again further on:
                // 1/(1/0) would come out as 0.
                if (r == 0) {
                    m_err = "division by zero";
                    return false;
                }
                *v /= r;
            } else {
                *v *= r;
            }
        }
        return true;
    }
    bool Unary(double* v, int depth)
    {
        if (depth > kMaxDepth) {
            m_err = "nested too deeply";
            return false;
        }
        // Signs may be stacked, as in --2, and bind tighter than x and /. The recursion raises
        // depth, so the check above also ends a long run of signs.
        if (m_pos < m_s.size() && (m_s[m_pos] == '-' || m_s[m_pos] == '+')) {
            const bool neg = m_s[m_pos++] == '-';
            if (!Unary(v, depth + 1))
                return false;
            if (neg)
                *v = -*v;
            return true;
        }
        return Primary(v, depth);
    }
    bool Primary(double* v, int depth)
    {
        if (m_pos >= m_s.size()) {
            m_err = "missing operand";
            return false;
        }
        const char c = m_s[m_pos];
        if (c == '(') {
            ++m_pos;
            if (!Sum(v, depth + 1))
                return false;
            if (m_pos >= m_s.size() || m_s[m_pos] != ')') {
                m_err = "missing ')'";
                return false;
            }
            ++m_pos;
            return true;
        }
        if (c == '$') {
            size_t b = ++m_pos;
            while (m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9')
                ++m_pos;
            int64_t n = 0;
            if (!VXParseUInt(m_s.substr(b, m_pos - b), &n) || n < 1 || n > kMaxVariable) {
                m_err = "bad variable";
                return false;
            }
            // Both tests matter: the table may be shorter than the number, and a slot below a
            // higher assigned one exists without having a value. With two parameters and $5
            // assigned, $4 lies inside the table but is undefined, so it reads as 0 and sets
            // m_undef.
            if (static_cast<size_t>(n) < m_vars.size() && m_def[n]) {
                *v = m_vars[n];
            } else {
                *v = 0;
                m_undef = true;
            }
            return true;
        }
        size_t b = m_pos;
        while (m_pos < m_s.size() && ((m_s[m_pos] >= '0' && m_s[m_pos] <= '9') || m_s[m_pos] == '.'))
            ++m_pos;
        if (b == m_pos) {
            m_err = "missing operand";
            return false;
        }
        if (!VXParseDecimal(m_s.substr(b, m_pos - b), v)) {
            m_err = "bad number";
            return false;
        }
        return true;
    }

    std::string_view m_s;
    std::span<const double> m_vars;
    // Parallel to m_vars, index n standing for $n. Primary checks the index against m_vars alone,
    // so this span has to be at least as long.
    std::span<const unsigned char> m_def;
    size_t m_pos = 0;
    bool m_undef = false;
    std::string m_err;
};

struct Pt {
    double x, y;
};

// Turns p counter-clockwise about the origin. The angle is brought into the range from 0 to 360
// first, so -90 becomes 270 and takes an exact branch: (1, 0) goes to (0, -1).
Pt Rotate(Pt p, double deg)
{
    if (deg == 0)
        return p;
    // Exact quarter turns keep integer coordinates exact.
    const double r = std::fmod(deg, 360.0);
    const double n = r < 0 ? r + 360.0 : r;
    if (n == 90)
        return {-p.y, p.x};
    if (n == 180)
        return {-p.x, -p.y};
    if (n == 270)
        return {p.y, -p.x};
    const double a = n * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

struct Builder {
    int units;
    double rot;
    std::vector<VXApElement>* out;

    // Turns about the origin of the macro and not about the centre of the shape, so an off-centre
    // primitive moves as well as turns. Rounding to nanometres comes after the rotation, so a
    // point is rounded once.
    VXPoint64 Nm(Pt p) const
    {
        const Pt r = Rotate(p, rot);
        return {VXUnitsToNm(r.x, units), VXUnitsToNm(r.y, units)};
    }
    void Polygon(bool exp, std::span<const Pt> pts)
    {
        // pts must hold at least one point, since the first becomes the start of the contour.
        VXApElement e;
        e.kind = VXApElement::Outline;
        e.exposure = exp;
        e.outline.start = Nm(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i)
            e.outline.segs.push_back({Nm(pts[i]), {}, false, false});
        // Closes the contour if the last point does not return to the start. The comparison uses
        // the rounded values, so two ends that fall on the same nanometre do not get an extra
        // segment of no length.
        if (!(e.outline.segs.empty() ? false : e.outline.segs.back().end == e.outline.start))
            e.outline.segs.push_back({e.outline.start, {}, false, false});
        out->push_back(std::move(e));
    }
    // Rectangle of w × h whose centre is c, turned by `angle` about c, before the macro rotation.
    void Rect(bool exp, Pt c, double w, double h, double angle)
    {
        const Pt local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        Pt pts[4];
        for (int i = 0; i < 4; ++i) {
            const Pt r = Rotate(local[i], angle);
            pts[i] = {c.x + r.x, c.y + r.y};
        }
        Polygon(exp, pts);
    }
    void Circle(bool exp, Pt c, double d)
    {
        VXApElement e;
        e.kind = VXApElement::Circle;
        e.exposure = exp;
        e.center = Nm(c);
        e.diameter = VXUnitsToNm(std::fabs(d), units);
        out->push_back(std::move(e));
    }
};

// Has to come before a primitive's parameters are indexed: after Need(a, n, ...) succeeds, a[0] to
// a[n - 1] exist. Surplus parameters are accepted.
bool Need(const std::vector<double>& a, size_t n, int prim, std::string* err)
{
    if (a.size() >= n)
        return true;
    *err = "primitive " + std::to_string(prim) + " needs " + std::to_string(n) + " parameters, has " +
           std::to_string(a.size());
    return false;
}

// A rotation parameter, which may be left out: no turn.
double RotArg(const std::vector<double>& a, size_t i) { return i < a.size() ? a[i] : 0.0; }

// Turns one primitive's evaluated parameters `a` into elements; false, with *err, when there are
// too few or they describe an impossible shape. p, the primitive's code, is for messages.
struct PrimitiveEmitter {
    int units;
    const std::string& macroName;
    // Appended to and not cleared, so elements of earlier primitives stay in the list when a later
    // one fails.
    std::vector<VXApElement>* out;
    std::string* err;

    bool Emit(int p, const std::vector<double>& a) const
    {
        switch (p) {
        case 1: return Circle(p, a);
        case 2:
        case 20: return VectorLine(p, a);
        case 21: return CenterLine(p, a);
        case 22: return LowerLeftLine(p, a);
        case 4: return Outline(p, a);
        case 5: return Polygon(p, a);
        case 6: return Moire(p, a);
        case 7: return Thermal(p, a);
        default: return true;
        }
    }

    // 1: exposure, diameter, centre x and y[, rotation].
    bool Circle(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 4, p, err))
            return false;
        Builder b{units, RotArg(a, 4), out};
        b.Circle(a[0] != 0, {a[2], a[3]}, a[1]);
        return true;
    }

    // 2 and 20: exposure, width, start x and y, end x and y, rotation.
    bool VectorLine(int p, const std::vector<double>& a) const
    {
        // The rotation is required here, whereas the other primitives let RotArg supply 0 for it.
        if (!Need(a, 7, p, err))
            return false;
        Builder b{units, a[6], out};
        const double dx = a[4] - a[2], dy = a[5] - a[3];
        const double len = std::hypot(dx, dy);
        if (len == 0 || a[1] == 0)
            return true; // a line of no length or width covers nothing
        // (nx, ny) is the unit normal of the line times half the width. From (0, 0) to (10, 0)
        // with width 2 it is (0, 1), which gives the corners (0, 1), (0, -1), (10, -1) and (10,
        // 1): the ends are square and do not reach past the end points.
        const double nx = -dy / len * a[1] / 2, ny = dx / len * a[1] / 2;
        const Pt pts[4] = {{a[2] + nx, a[3] + ny}, {a[2] - nx, a[3] - ny}, {a[4] - nx, a[5] - ny},
                           {a[4] + nx, a[5] + ny}};
        b.Polygon(a[0] != 0, pts);
        return true;
    }

    // 21: exposure, width, height, centre x and y[, rotation].
    bool CenterLine(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 5, p, err))
            return false;
        Builder b{units, RotArg(a, 5), out};
        b.Rect(a[0] != 0, {a[3], a[4]}, a[1], a[2], 0);
        return true;
    }

    // 22: exposure, width, height, lower left corner x and y[, rotation].
    bool LowerLeftLine(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 5, p, err))
            return false;
        Builder b{units, RotArg(a, 5), out};
        // Moves from the corner to the centre that Rect expects: corner (1, 2) with width 4 and
        // height 2 gives the centre (3, 3).
        b.Rect(a[0] != 0, {a[3] + a[1] / 2, a[4] + a[2] / 2}, a[1], a[2], 0);
        return true;
    }

    // 4: exposure, n, then n + 1 points x and y[, rotation].
    bool Outline(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 2, p, err))
            return false;
        const double nd = a[1];
        // Checked while still a double, because converting a negative value to size_t is
        // undefined. The upper bound also keeps 2 * n + 4 far from overflow.
        if (nd < 1 || nd > 1e6 || nd != std::floor(nd)) {
            *err = "outline with " + std::to_string(nd) + " points in macro " + macroName;
            return false;
        }
        const size_t n = static_cast<size_t>(nd);
        // Exposure, n and n + 1 pairs make 2 + 2(n + 1) = 2n + 4 values, so the optional rotation
        // sits at index 2n + 4. With n = 3 that is 10 values and the rotation in a[10].
        if (!Need(a, 2 * n + 4, p, err))
            return false;
        Builder b{units, RotArg(a, 2 * n + 4), out};
        std::vector<Pt> pts;
        pts.reserve(n + 1);
        for (size_t i = 0; i <= n; ++i)
            pts.push_back({a[2 + 2 * i], a[3 + 2 * i]});
        b.Polygon(a[0] != 0, pts);
        return true;
    }

    // 5: exposure, vertices, centre x and y, diameter[, rotation].
    bool Polygon(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 5, p, err))
            return false;
        const double nv = a[1];
        if (nv < 3 || nv > 12 || nv != std::floor(nv)) {
            *err = "polygon with " + std::to_string(nv) + " vertices in macro " + macroName;
            return false;
        }
        Builder b{units, RotArg(a, 5), out};
        std::vector<Pt> pts;
        const int n = static_cast<int>(nv);
        for (int i = 0; i < n; ++i) {
            // a[4] is the diameter of the circle through the vertices, and the first vertex lies
            // on the positive x axis from the centre. Four vertices and diameter 2 give (1, 0),
            // (0, 1), (-1, 0) and (0, -1) around it, exact because of the quarter turns in Rotate.
            const Pt v = Rotate({a[4] / 2, 0}, 360.0 * i / n);
            pts.push_back({a[2] + v.x, a[3] + v.y});
        }
        b.Polygon(a[0] != 0, pts);
        return true;
    }

    // 6: centre x and y, outer diameter, ring thickness, gap, most rings, cross thickness and
    // length[, rotation].
    bool Moire(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 8, p, err))
            return false;
        Builder b{units, RotArg(a, 8), out};
        const Pt c{a[0], a[1]};
        const double thick = a[3], gap = a[4];
        // Clamped before the cast, and a bound on the loop below even if a negative gap keeps d
        // from shrinking. A fraction is cut off, so 2.7 means two rings.
        const int maxRings = a[5] < 0 ? 0 : static_cast<int>(std::min(a[5], 10000.0));
        double d = a[2];
        // d is the outer diameter of the current ring, and the ring is stored by the diameter of
        // its centre line, hence d - thick. With d = 10, thickness 1 and gap 0.5, d runs through
        // 10, 7, 4 and 1; at 1 no hole would be left, so a full circle is drawn and the loop ends.
        for (int i = 0; i < maxRings && d > 0 && thick > 0; ++i) {
            if (d - 2 * thick <= 0) {
                b.Circle(true, c, d);
                break;
            }
            VXApElement e;
            e.kind = VXApElement::Ring;
            e.center = b.Nm(c);
            e.diameter = VXUnitsToNm(d - thick, units);
            e.width = VXUnitsToNm(thick, units);
            out->push_back(std::move(e));
            d -= 2 * (thick + gap);
        }
        if (a[6] > 0 && a[7] > 0) {
            b.Rect(true, c, a[7], a[6], 0);
            b.Rect(true, c, a[6], a[7], 0);
        }
        return true;
    }

    // 7: centre x and y, outer diameter, inner diameter, gap[, rotation].
    bool Thermal(int p, const std::vector<double>& a) const
    {
        if (!Need(a, 5, p, err))
            return false;
        Builder b{units, RotArg(a, 5), out};
        const Pt c{a[0], a[1]};
        const double R = a[2] / 2, r = a[3] / 2, g = a[4] / 2;
        if (R <= 0 || r < 0 || r >= R || g < 0 || g >= R) {
            *err = "thermal with impossible sizes in macro " + macroName;
            return false;
        }
        const double ox = std::sqrt(R * R - g * g);
        // True when r exceeds g times the square root of 2, that is, when the inner circle reaches
        // beyond the point (g, g) where the two gap edges meet. Otherwise the inner arc would lie
        // within the gaps, and the quadrant ends in that corner instead.
        const bool innerArc = r * r - g * g > g * g;
        const double ix = innerArc ? std::sqrt(r * r - g * g) : g;
        for (int q = 0; q < 4; ++q) {
            // Turns a point of the first quadrant by q quarter turns about the centre of the
            // thermal; b.Nm then applies the macro rotation on top.
            auto at = [&](Pt p) {
                const Pt t = Rotate(p, 90.0 * q);
                return b.Nm({c.x + t.x, c.y + t.y});
            };
            VXApElement e;
            e.kind = VXApElement::Outline;
            VXContour& o = e.outline;
            // The outer arc runs counter-clockwise and the inner one back clockwise, so the
            // contour goes once around the piece. With diameters 10 and 6 and gap 2, R = 5, r = 3
            // and g = 1: it goes from (4.899, 1) to (1, 4.899), in to (1, 2.828), back to (2.828,
            // 1) and home.
            o.start = at({ox, g});
            const VXPoint64 cc = b.Nm(c);
            o.segs.push_back({at({g, ox}), cc, true, false});
            if (innerArc) {
                o.segs.push_back({at({g, ix}), {}, false, false});
                o.segs.push_back({at({ix, g}), cc, true, true});
            } else {
                o.segs.push_back({at({g, g}), {}, false, false});
            }
            o.segs.push_back({o.start, {}, false, false});
            out->push_back(std::move(e));
        }
        return true;
    }
};

} // namespace

bool VXEvalMacroExpr(std::string_view expr, std::span<const double> vars,
                     std::span<const unsigned char> defined, double* out, std::string* err,
                     bool* undefinedVar)
{
    ExprParser p(expr, vars, defined);
    return p.Run(out, err, undefinedVar);
}

// Replaces any earlier content. Only the form of the statements is checked here; a faulty
// expression is reported by Evaluate, when the text is first read as a formula. The last statement
// may lack its '*'.
bool VXApertureMacro::Parse(std::string_view name, std::string_view body, std::string* err)
{
    m_name = std::string(name);
    m_statements.clear();
    size_t pos = 0;
    while (pos < body.size()) {
        size_t end = body.find('*', pos);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view st = body.substr(pos, end - pos);
        pos = end + 1;
        // Blanks carry no meaning inside macro statements (comments excepted, which are skipped).
        std::string s;
        s.reserve(st.size());
        for (char c : st)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                s.push_back(c);
        if (s.empty())
            continue;
        if (s[0] == '0' && (s.size() == 1 || s[1] == ' ' || s[1] == ',' || !std::isdigit(static_cast<unsigned char>(s[1]))))
            continue; // comment primitive
        if (m_statements.size() >= kMaxPrimitives) {
            *err = "macro " + m_name + " has more than 1000 primitives";
            return false;
        }
        Statement stmt;
        if (s[0] == '$') {
            const size_t eq = s.find('=');
            int64_t n = 0;
            // For "$3=$1x2" eq is 2, so the one character after '$' is the number, and the text
            // behind '=' becomes the single argument that Evaluate reads as a[0].
            if (eq == std::string::npos || !VXParseUInt(std::string_view(s).substr(1, eq - 1), &n) || n < 1 ||
                n > kMaxVariable) {
                *err = "bad statement \"" + s + "\" in macro " + m_name;
                return false;
            }
            stmt.var = static_cast<int>(n);
            stmt.args.push_back(s.substr(eq + 1));
        } else {
            size_t c = s.find(',');
            int64_t code = 0;
            if (!VXParseUInt(std::string_view(s).substr(0, c), &code)) {
                *err = "bad statement \"" + s + "\" in macro " + m_name;
                return false;
            }
            static constexpr int kKnown[] = {1, 2, 4, 5, 6, 7, 20, 21, 22};
            bool known = false;
            for (int k : kKnown)
                known = known || k == code;
            if (!known) {
                *err = "unknown primitive " + std::to_string(code) + " in macro " + m_name;
                return false;
            }
            stmt.primitive = static_cast<int>(code);
            // c stands on the comma before the next argument. A trailing comma yields an empty
            // argument, which Evaluate then rejects with "missing operand"; a code with no comma
            // at all yields no arguments and fails in Need.
            while (c != std::string::npos) {
                const size_t next = s.find(',', c + 1);
                stmt.args.push_back(s.substr(c + 1, next == std::string::npos ? std::string::npos : next - c - 1));
                c = next;
            }
        }
        m_statements.push_back(std::move(stmt));
    }
    return true;
}

// Parameter i goes to slot i + 1, since the first is $1; slot 0 stays undefined. The table is
// local, so assignments made for one aperture do not leak into the next evaluation.
bool VXApertureMacro::Evaluate(std::span<const double> params, int units, std::vector<VXApElement>* out,
                               std::vector<std::string>* warnings, std::string* err) const
{
    std::vector<double> vars(params.size() + 1, 0.0);
    std::vector<unsigned char> def(params.size() + 1, 0);
    for (size_t i = 0; i < params.size(); ++i) {
        vars[i + 1] = params[i];
        def[i + 1] = 1;
    }
    std::vector<double> a;
    bool warnedUndef = false;
    const PrimitiveEmitter emitter{units, m_name, out, err};
    for (const Statement& st : m_statements) {
        a.clear();
        for (const std::string& e : st.args) {
            double v = 0;
            bool undef = false;
            // The spans over vars and def are built anew for each call, so the resize in an
            // assignment below cannot leave the parser with stale pointers.
            if (!VXEvalMacroExpr(e, vars, def, &v, err, &undef)) {
                *err = "macro " + m_name + ": " + *err;
                return false;
            }
            if (undef && !warnedUndef && warnings) {
                warnings->push_back("macro " + m_name + " uses an undefined variable; read as 0");
                warnedUndef = true;
            }
            a.push_back(v);
        }
        // A negative primitive marks an assignment. It takes effect at once, so statements before
        // it see the old value and those after it the new one, and a parameter passed by the
        // aperture can be overwritten.
        if (st.primitive < 0) {
            if (static_cast<size_t>(st.var) >= vars.size()) {
                vars.resize(st.var + 1, 0.0);
                def.resize(st.var + 1, 0);
            }
            vars[st.var] = a[0];
            def[st.var] = 1;
            continue;
        }
        if (!emitter.Emit(st.primitive, a))
            return false;
    }
    return true;
}
