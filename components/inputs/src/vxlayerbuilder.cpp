/*
 * Turns the callbacks of a layer parser into stored drawing records. Apertures and drill sizes
 * become tools, and each object's code is resolved to a tool index before the object is staged as
 * a point, as line slots or as a polygon's edge run, while m_order holds the drawing sequence
 * across the three kinds. Blocks become one custom pad or are expanded object by object. Finish
 * has to follow the last callback: it makes step-and-repeat copies, shifts the image and handles
 * negative images. SortSpatially may then rearrange m_order, and the destructor passes the emptied
 * arrays on for reuse.
 */
#include "vxlayerbuilder.h"
#include "vxstaging.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Both message paths share one counter against this limit; the message after the 10000th is
// replaced by a notice, and later ones only raise the error and warning counts.
constexpr int kMaxResultChildren = 10000;
// Bounds what nested blocks and step-and-repeat copies may add; it lies far below the 2^30 indices
// that fit in an order entry.
constexpr int64_t kMaxExpandedObjects = 50'000'000;
// An entry of m_order keeps the record kind in its top two bits and the index into that kind's
// array in the lower 30: line record 5 is 0x40000005, polygon 5 is 0x80000005.
constexpr uint32_t kOrderPoint = 0u << 30;
constexpr uint32_t kOrderLine = 1u << 30;
constexpr uint32_t kOrderPolygon = 2u << 30;
constexpr uint32_t kOrderIndex = (1u << 30) - 1;

// Brings an angle into the range from 0 up to, but not including, 360. std::fmod keeps the sign,
// so -90 stays -90 and gets 360 added, giving 270.
double NormDeg(double d)
{
    double r = std::fmod(d, 360.0);
    if (r < 0)
        r += 360.0;
    // Composed angles carry rounding noise; a result a hair away from 0 or 360 becomes exactly 0,
    // so that later comparisons with 0 hold.
    if (std::fabs(r - 360.0) < 1e-9 || std::fabs(r) < 1e-9)
        r = 0;
    return r;
}

// b applied after a (mirror x, then scale, then turn).
VXApTransform Compose(const VXApTransform& a, const VXApTransform& b)
{
    VXApTransform r;
    r.scale = a.scale * b.scale;
    r.mirrorX = a.mirrorX != b.mirrorX;
    // A mirror applied after a turn reverses that turn, hence the subtraction: a turn of 90
    // followed by a plain mirror equals the mirror followed by a turn of 270.
    r.rotation = NormDeg(b.mirrorX ? b.rotation - a.rotation : b.rotation + a.rotation);
    return r;
}

// A transform together with the position where its origin lands; default-constructed, it serves as
// the identity.
struct Affine {
    VXApTransform xf;
    VXPoint64 at;
    // Mirrors, scales and turns p about the origin, then moves it, the order Compose relies on.
    // With mirrorX, scale 2, rotation 90 and at (100, 0), the point (10, 0) becomes (-20, 0),
    // turns to (0, -20) and ends at (100, -20).
    VXPoint64 Apply(VXPoint64 p) const
    {
        double x = double(p.x), y = double(p.y);
        if (xf.mirrorX)
            x = -x;
        x *= xf.scale;
        y *= xf.scale;
        const double deg = xf.rotation;
        double c = std::cos(deg * std::numbers::pi / 180), s = std::sin(deg * std::numbers::pi / 180);
        // The library's cosine of a quarter turn is not exactly zero, so exact values replace it.
        // The comparisons need an angle normalised by NormDeg: -90 would miss the 270 case.
        if (deg == 90)
            c = 0, s = 1;
        else if (deg == 180)
            c = -1, s = 0;
        else if (deg == 270)
            c = 0, s = -1;
        return {at.x + std::llround(x * c - y * s), at.y + std::llround(x * s + y * c)};
    }
};

// Sorts words by their upper 32 bits, stably (least significant digit first, 11 bits a pass).
void SortByHigh32(uint64_t* v, uint64_t* spare, size_t n)
{
    if (n < 2)
        return;
    // Short runs do not repay three passes over 2048 counters; the library's stable sort gives the
    // same order.
    if (n < 256) {
        std::stable_sort(v, v + n, [](uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); });
        return;
    }
    uint64_t* from = v;
    uint64_t* to = spare;
    // The passes start at bits 32, 43 and 54, the last one seeing the ten bits that are left. Each
    // pass is stable, so the order set by the lower digits survives the next.
    for (int shift = 32; shift < 64; shift += 11) {
        size_t count[2048] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[(from[i] >> shift) & 2047];
        size_t at = 0;
        // Turns the counts into first output positions: counts 3, 0, 2 become 0, 3, 3.
        for (size_t& c : count) {
            const size_t k = c;
            c = at;
            at += k;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i] >> shift) & 2047]++] = from[i];
        std::swap(from, to);
    }
    // Three swaps leave the result in the spare buffer, so it is copied back; spare must hold at
    // least n words.
    if (from != v)
        std::copy(from, from + n, v);
}

// True for multiples of 90, zero included; std::fmod is exact, so there is no tolerance here.
bool IsQuarter(double deg) { return std::fmod(deg, 90.0) == 0; }

// Narrows to 32 bits by pinning the value to the coordinate limits instead of letting it wrap.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kVXCoordLimit, kVXCoordLimit)); }

// Moves one line record (a segment, or the head or continuation slot of an arc) by dx, dy;
// false when a coordinate would leave the storable range (it is clamped then).
bool MoveLineRecord(CVXLineObj& l, int64_t dx, int64_t dy)
{
    bool ok = true;
    // The test looks at the 64-bit sum before the clamp, so a value that gets pinned is still
    // reported.
    auto mv = [&](int32_t& v, int64_t d) {
        ok = ok && VXIsStorableCoord(v + d);
        v = Clamp32(v + d);
    };
    // A continuation slot has the marker in x0, which must stay as it is, and an x coordinate in
    // w2; its y0, x1 and y1 move as y, x and y.
    if (l.x0 == kVXMarkerArcContinuation) {
        ok = VXIsStorableCoord(int64_t(int32_t(l.w2)) + dx);
        l.w2 = uint32_t(Clamp32(int64_t(int32_t(l.w2)) + dx));
        mv(l.y0, dy), mv(l.x1, dx), mv(l.y1, dy);
    } else if (l.IsArcHead()) {
        // In an arc head the point is held in x0 and x1, the latter being a y coordinate, so x1
        // moves by dy.
        mv(l.x0, dx), mv(l.x1, dy);
    } else {
        mv(l.x0, dx), mv(l.y0, dy), mv(l.x1, dx), mv(l.y1, dy);
    }
    return ok;
}

// Closed outlines of a standard aperture (outer contour, then its hole), about its centre.
std::vector<VXContour> StandardOutline(const VXAperture& ap)
{
    // The contours run counterclockwise about the origin. A shape without a case below, such as a
    // macro, gets no outer contour.
    std::vector<VXContour> out;
    auto circle = [](int64_t d) {
        VXContour c;
        // Two half circles, from (r, 0) to (-r, 0) and back, so that with a radius above zero
        // neither arc begins and ends at one point.
        const int64_t r = d / 2;
        c.start = {r, 0};
        c.segs.push_back({{-r, 0}, {0, 0}, true, false});
        c.segs.push_back({{r, 0}, {0, 0}, true, false});
        return c;
    };
    auto rect = [](int64_t w, int64_t h) {
        VXContour c;
        // The division truncates towards zero on both sides, so the corners stay symmetrical: a
        // width of 5 gives -2 and 2.
        c.start = {-w / 2, -h / 2};
        c.segs.push_back({{w / 2, -h / 2}, {}, false, false});
        c.segs.push_back({{w / 2, h / 2}, {}, false, false});
        c.segs.push_back({{-w / 2, h / 2}, {}, false, false});
        c.segs.push_back({{-w / 2, -h / 2}, {}, false, false});
        return c;
    };
    switch (ap.shape) {
    case VXApShape::Circle:
        out.push_back(circle(ap.sizeX));
        break;
    case VXApShape::Rect:
        out.push_back(rect(ap.sizeX, ap.sizeY));
        break;
    case VXApShape::Obround: {
        VXContour c;
        if (ap.sizeX >= ap.sizeY) {
            // r is the radius of the caps and a the distance from the middle to a cap's centre: 10
            // by 4 gives r = 2 and a = 3, with caps about (-3, 0) and (3, 0). Equal sides give a =
            // 0 and straight edges of no length.
            const int64_t r = ap.sizeY / 2, a = ap.sizeX / 2 - r;
            c.start = {-a, -r};
            c.segs.push_back({{a, -r}, {}, false, false});
            c.segs.push_back({{a, r}, {a, 0}, true, false});
            c.segs.push_back({{-a, r}, {}, false, false});
            c.segs.push_back({{-a, -r}, {-a, 0}, true, false});
        } else {
            // The upright case exchanges the axes, with the caps at top and bottom.
            const int64_t r = ap.sizeX / 2, a = ap.sizeY / 2 - r;
            c.start = {r, -a};
            c.segs.push_back({{r, a}, {}, false, false});
            c.segs.push_back({{-r, a}, {0, a}, true, false});
            c.segs.push_back({{-r, -a}, {}, false, false});
            c.segs.push_back({{r, -a}, {0, -a}, true, false});
        }
        out.push_back(std::move(c));
        break;
    }
    case VXApShape::Polygon: {
        VXContour c;
        const double r = ap.sizeX / 2.0;
        // One step more than there are vertices, so the last edge returns to the starting corner;
        // step 0 only sets the start. sizeX is the diameter through the corners.
        for (int i = 0; i <= ap.vertices; ++i) {
            const double a = (ap.rotation + 360.0 * i / ap.vertices) * std::numbers::pi / 180;
            const VXPoint64 p{std::llround(r * std::cos(a)), std::llround(r * std::sin(a))};
            if (i == 0)
                c.start = p;
            else
                c.segs.push_back({p, {}, false, false});
        }
        out.push_back(std::move(c));
        break;
    }
    default:
        break;
    }
    // The hole follows as a further contour, and ContoursToElements then marks both as parts of
    // one polygon.
    if (ap.holeKind == 1) {
        out.push_back(circle(ap.holeX));
    } else if (ap.holeKind == 2) {
        VXContour hole = rect(ap.holeX, ap.holeY);
        // A polygon's rotation turns the whole aperture, its rectangular hole too.
        if (ap.shape == VXApShape::Polygon && ap.rotation != 0.0) {
            const double a = ap.rotation * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
            auto turn = [&](VXPoint64& p) {
                p = {std::llround(double(p.x) * c - double(p.y) * s), std::llround(double(p.x) * s + double(p.y) * c)};
            };
            turn(hole.start);
            for (VXContourSeg& seg : hole.segs)
                turn(seg.end);
        }
        out.push_back(std::move(hole));
    }
    return out;
}

// Polygon edges of the contours as custom-shape elements with their marks.
void ContoursToElements(const std::vector<VXContour>& contours, bool negative, const Affine& t,
                        std::vector<VXElement>* out)
{
    const size_t first = out->size();
    std::vector<size_t> starts;
    for (const VXContour& c : contours) {
        if (c.segs.empty())
            continue;
        starts.push_back(out->size());
        // Each transformed end point is reused as the next start, so rounding cannot open a gap
        // between two edges.
        VXPoint64 prev = t.Apply(c.start);
        for (const VXContourSeg& s : c.segs) {
            const VXPoint64 e = t.Apply(s.end);
            VXElement el;
            el.lineType = 0;
            el.negative = negative;
            el.x1 = Clamp32(prev.x), el.y1 = Clamp32(prev.y), el.x2 = Clamp32(e.x), el.y2 = Clamp32(e.y);
            if (s.arc) {
                const VXPoint64 cc = t.Apply(s.center);
                // Kind 6 is a clockwise arc and 7 a counterclockwise one; a mirror swaps the two.
                el.kind = (s.clockwise != t.xf.mirrorX) ? 6 : 7;
                el.xc = Clamp32(cc.x), el.yc = Clamp32(cc.y);
            } else {
                el.kind = 3;
            }
            out->push_back(el);
            prev = e;
        }
    }
    if (starts.empty())
        return;
    // The marks show where the polygon and its contours begin and end. Contours of 2 and 4 edges,
    // starting at 0 and 2, put First on 0, ContourLast on 1, ContourFirst on 2 and Last on 5. A
    // contour of a single edge receives both of its marks, hence the bitwise or.
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t b = starts[k];
        const size_t e = (k + 1 < starts.size() ? starts[k + 1] : out->size()) - 1;
        (*out)[b].polygonMarks |= (k == 0 ? kVXPolyFirst : kVXPolyContourFirst);
        (*out)[e].polygonMarks |= (k + 1 == starts.size() ? kVXPolyLast : kVXPolyContourLast);
    }
    (void)first;
}

// Elements of a macro aperture.
void MacroToElements(const VXAperture& ap, const Affine& t, std::vector<VXElement>* out)
{
    // Elements go out in the macro's own order, and exposure off makes one negative. Each outline
    // is sent separately, so it gets first and last marks of its own.
    for (const VXApElement& e : ap.elements) {
        if (e.kind == VXApElement::Outline) {
            ContoursToElements({e.outline}, !e.exposure, t, out);
            continue;
        }
        VXElement el;
        el.negative = !e.exposure;
        const VXPoint64 c = t.Apply(e.center);
        el.xc = Clamp32(c.x), el.yc = Clamp32(c.y);
        if (e.kind == VXApElement::Circle) {
            el.kind = 5;
            el.r = Clamp32(std::llround(e.diameter / 2.0 * t.xf.scale));
            el.x1 = el.x2 = el.xc;
            el.y1 = el.y2 = el.yc;
        } else {
            // A ring: a full-circle arc of the ring's width.
            el.kind = 7;
            // The arc starts and ends at the point to the right of the centre. Turn and mirror
            // need no handling beyond the centre, since a ring looks the same under both.
            const int64_t r = std::llround(e.diameter / 2.0 * t.xf.scale);
            el.x1 = el.x2 = Clamp32(c.x + r);
            el.y1 = el.y2 = el.yc;
            el.width = Clamp32(std::llround(e.width * t.xf.scale));
            el.lineType = 9;
        }
        out->push_back(el);
    }
}

void SetCustom(CVXAperture* t, std::vector<VXElement> elements)
{
    t->SetShape(kShapeCustom);
    CVXCustomToolDescription* d = t->GetCustomToolDescription(0);
    d->SetFormulaShape(14);
    d->SetElements(std::move(elements));
    // The bounds are read once the elements are in place, as width and height follow from them; an
    // inverted box gives a size of zero instead of a negative one.
    const CVXRect b = t->GetBoundRect();
    t->SetWidth(std::max<int64_t>(b.Width(), 0));
    t->SetHeight(std::max<int64_t>(b.Height(), 0));
}

} // namespace

// The builder's growing arrays gathered in one object, so that their memory can pass from a
// finished builder to a later one. A further array has to be added here, in CapacityBytes, in
// SwapStaging and in the destructor's clearing.
struct VXLayerBuilder::Staging {
    std::vector<CVXPointObj> points;
    std::vector<CVXLineObj> lines;
    std::vector<VXStagedPolygon> polys;
    std::vector<CVXLineObj> polyRecords;
    std::vector<uint32_t> order, orderSpare;
    std::vector<uint64_t> keys, keySpare;

    size_t CapacityBytes() const
    {
        // Counts what is allocated rather than what is filled, since the arrays are emptied before
        // they are kept. sizeof does not evaluate v[0], so an empty vector is fine.
        const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
        return bytes(points) + bytes(lines) + bytes(polys) + bytes(polyRecords) + bytes(order) + bytes(orderSpare) +
               bytes(keys) + bytes(keySpare);
    }
    static VXKeptBuffers<Staging>& Kept()
    {
        // Allocated once and never deleted, so it still exists for a builder destroyed while the
        // program's statics are being torn down.
        static VXKeptBuffers<Staging>* kept = new VXKeptBuffers<Staging>;
        return *kept;
    }
};

// An exchange in both directions: the constructor uses it to take kept buffers in, the destructor
// to move the builder's own out. No elements are copied.
void VXLayerBuilder::SwapStaging(Staging& s)
{
    m_points.swap(s.points);
    m_lines.swap(s.lines);
    m_polys.swap(s.polys);
    m_polyRecords.swap(s.polyRecords);
    m_order.swap(s.order);
    m_orderSpare.swap(s.orderSpare);
    m_keys.swap(s.keys);
    m_keySpare.swap(s.keySpare);
}

// Assumes one object per 16 bytes of text: a file of 1,600,000 bytes reserves 100,000 slots in
// each of these arrays. It is only an estimate, and the arrays can grow past it.
void VXLayerBuilder::ReserveFor(size_t textBytes)
{
    // Each staged object or region edge takes a data block of its own.
    const size_t n = textBytes / 16;
    m_order.reserve(n);
    m_points.reserve(n);
    m_lines.reserve(n);
    m_polyRecords.reserve(n);
}

VXLayerBuilder::~VXLayerBuilder()
{
    Staging s;
    SwapStaging(s);
    // Clearing drops the elements but leaves the capacity, which is the part worth handing on.
    s.points.clear(), s.lines.clear(), s.polys.clear(), s.polyRecords.clear();
    s.order.clear(), s.orderSpare.clear(), s.keys.clear(), s.keySpare.clear();
    Staging::Kept().Give(s);
}

// With an external table the builder makes no tools of its own and only points at the given one,
// which must stay alive while it is in use. Otherwise it owns a drill rack for the two NC flavours
// or an aperture list for the rest.
VXLayerBuilder::VXLayerBuilder(LoadFlavor flavor, const QString& fileName, const CVXToolList* externalList,
                               bool addMissingTools)
    : m_flavor(flavor), m_fileName(fileName), m_external(externalList), m_addMissing(externalList && addMissingTools),
      m_externalCount(externalList ? externalList->GetNTools() : 0)
{
    Staging kept = Staging::Kept().Take();
    SwapStaging(kept);
    if (!m_external) {
        if (flavor == LF_NCDRILL || flavor == LF_NCROUT)
            m_drills = std::make_unique<CVXDrillRack>();
        else
            m_apers = std::make_unique<CVXAperList>();
    }
    m_results = std::make_unique<CVXResult>(QFileInfo(fileName).fileName(), nullptr, 5);
}

// The table that codes are resolved against; an external one goes first, and without it the
// constructor has made just one of the other two.
const CVXToolList* VXLayerBuilder::Tools() const
{
    if (m_external)
        return m_external;
    if (m_drills)
        return m_drills.get();
    return m_apers.get();
}

void VXLayerBuilder::Message(int severity, int line, const QString& text)
{
    // Counting comes before the limit is applied, so the totals in the final summary include
    // messages that were not listed.
    if (severity >= 2)
        ++m_errors;
    else if (severity == 1)
        ++m_warnings;
    if (m_resultChildren > kMaxResultChildren)
        return;
    ++m_resultChildren;
    // With 10000 listed, the counter steps to 10001 and the notice takes this message's place;
    // that value also makes later calls return early.
    if (m_resultChildren > kMaxResultChildren) {
        auto c = std::make_unique<CVXResult>(QStringLiteral("Further messages suppressed"), m_results.get(), 2);
        c->SetSeverity(1);
        m_results->AppendChild(std::move(c));
        return;
    }
    auto c = std::make_unique<CVXResult>(text, m_results.get(), 2);
    c->SetSeverity(severity);
    c->SetLineNumber(line);
    m_results->AppendChild(std::move(c));
}

void VXLayerBuilder::OnMessage(const VXParseMessage& msg)
{
    if (msg.severity >= 2)
        ++m_errors;
    else if (msg.severity == 1)
        ++m_warnings;
    if (m_resultChildren > kMaxResultChildren)
        return;
    ++m_resultChildren;
    // Shares the counter and limit of Message. When the notice replaces the text, it still carries
    // the block number and block text of the message it stands for.
    auto c = std::make_unique<CVXResult>(
        m_resultChildren > kMaxResultChildren ? QStringLiteral("Further messages suppressed") : QString::fromStdString(msg.text),
        m_results.get(), 2);
    c->SetSeverity(m_resultChildren > kMaxResultChildren ? 1 : msg.severity);
    c->SetLineNumber(msg.block);
    c->SetDataText(QString::fromLatin1(msg.blockText.data(), int(msg.blockText.size())));
    m_results->AppendChild(std::move(c));
}

void VXLayerBuilder::OnFormat(const VXNumberFormat&, bool) {}

void VXLayerBuilder::OnAperture(const VXAperture& ap)
{
    // Raised ahead of the branches below, because Finish uses it as the margin around a negative
    // image's background, whichever table the tools come from.
    m_maxAperture = std::max({m_maxAperture, ap.sizeX, ap.sizeY});
    if (ap.shape == VXApShape::Block) {
        // Blocks are placed object by object at each flash, each object with its own polarity.
        m_blocks[ap.code] = ap;
        // A code that was an ordinary aperture before must no longer resolve to its old tool.
        m_codeToTool.erase(ap.code);
        return;
    }
    // The reverse case: once redefined as a plain aperture, the code must not be expanded as a
    // block. m_apDefs keeps the definition for BlockElements, which draws outlines from it.
    m_blocks.erase(ap.code);
    m_apDefs[ap.code] = ap;
    // Without an aperture list of its own the builder leaves the sizes to the table in use, where
    // ToolForCode looks the code up.
    if (!m_apers)
        return;
    // A code defined again gets a new tool, so objects staged earlier keep the one they were drawn
    // with.
    CVXAperture* t = m_apers->AppendNewTool();
    if (!t) {
        Message(2, ap.line, QStringLiteral("Line %1: more than %2 apertures").arg(ap.line).arg(kVXMaxTools));
        return;
    }
    // The select code is capped, but m_codeToTool is keyed by the full code, so codes above 65534
    // still find their own tool.
    t->SetToolSelectCode(std::min(ap.code, 65534));
    const bool noHole = ap.holeKind == 0;
    const double rot = NormDeg(ap.rotation);
    if (ap.shape == VXApShape::Circle && noHole) {
        // Size 0 included: a zero-size round is a defined tool, as a tool report gives it.
        t->SetShape(kShapeRound);
        t->SetWidth(ap.sizeX);
        t->SetHeight(ap.sizeX);
    } else if (ap.shape == VXApShape::Circle && ap.holeKind == 1 && ap.holeX < ap.sizeX) {
        // A donut stores the outer diameter as its width and the hole's as its height. A hole as
        // large as the circle fails the test and ends in the custom branch.
        t->SetShape(kShapeDonut);
        t->SetWidth(ap.sizeX);
        t->SetHeight(ap.holeX);
    } else if (ap.shape == VXApShape::Rect && noHole && ap.sizeX == ap.sizeY && ap.sizeX > 0) {
        // A square is sized by its width alone; DerivedTool likewise takes both sides from the
        // width when it draws the outline.
        t->SetShape(kShapeSquare);
        t->SetWidth(ap.sizeX);
    } else if (ap.shape == VXApShape::Rect && noHole && ap.sizeX > 0 && ap.sizeY > 0) {
        t->SetShape(kShapeRectangle);
        t->SetWidth(ap.sizeX);
        t->SetHeight(ap.sizeY);
    } else if (ap.shape == VXApShape::Obround && noHole && ap.sizeX > 0 && ap.sizeY > 0) {
        t->SetShape(kShapeOblong);
        t->SetWidth(ap.sizeX);
        t->SetHeight(ap.sizeY);
    } else if (ap.shape == VXApShape::Polygon && noHole && ap.vertices == 8 &&
               std::fabs(std::fmod(rot, 45.0) - 22.5) < 1e-9 && ap.sizeX > 0) {
        // The octagon's size is across flats; the polygon's diameter is across corners.
        const int64_t flats = std::llround(ap.sizeX * std::cos(std::numbers::pi / 8));
        // At 22.5 degrees, and at each further 45, the octagon has sides parallel to the axes. A
        // diameter of 1000000 across corners gives 1000000 * cos(22.5°) = 923880 across flats.
        t->SetShape(kShapeOctagon);
        t->SetWidth(flats);
        t->SetHeight(flats);
    } else {
        // What matches no built-in shape, such as a rectangle with a hole, a hexagon or a
        // rectangle of zero width, becomes a custom shape made from its outline or its macro
        // elements.
        std::vector<VXElement> el;
        Affine id;
        if (ap.shape == VXApShape::Macro)
            MacroToElements(ap, id, &el);
        else
            ContoursToElements(StandardOutline(ap), false, id, &el);
        SetCustom(t, std::move(el));
    }
    m_codeToTool[ap.code] = t->GetIndex();
}

void VXLayerBuilder::OnTool(const VXDrillTool& tool)
{
    if (!m_drills)
        return;
    // A number met before changes its existing tool, even one that ToolForCode added without a
    // size, so hits already staged under it take the new diameter.
    auto it = m_codeToTool.find(tool.number);
    CVXDrill* d = it != m_codeToTool.end() ? m_drills->GetTool(it->second) : m_drills->AppendNewTool();
    if (!d)
        return;
    d->SetToolSelectCode(tool.number);
    d->SetShape(kShapeRound);
    d->SetWidth(tool.diameter);
    d->SetHeight(tool.diameter);
    // A negative value states nothing about plating, and the tool's setting stays as it was.
    if (tool.plated >= 0)
        d->SetPlated(tool.plated);
    // Capped while still 64 bits wide, so a feed above INT32_MAX does not wrap.
    d->SetFeedSpeed(int32_t(std::min<int64_t>(tool.feedNmPerSec, INT32_MAX)));
    d->SetSpindleCode(int(tool.spindle));
    m_codeToTool[tool.number] = d->GetIndex();
    m_maxAperture = std::max(m_maxAperture, tool.diameter);
}

// Resolves a code in this order: codes met before, select codes of the table, a new index after an
// external table, an unsized drill. A result of -1 tells the caller to skip the object.
int VXLayerBuilder::ToolForCode(int32_t code, int line)
{
    auto it = m_codeToTool.find(code);
    if (it != m_codeToTool.end())
        return it->second;
    const CVXToolList* list = Tools();
    if (list) {
        // A linear search, but a hit is stored in m_codeToTool, so a code pays for it once.
        for (int i = 0; i < list->GetNTools(); ++i) {
            const CVXTool* t = list->GetToolAt(i);
            if (t && t->GetToolSelectCode() == code) {
                m_codeToTool[code] = i;
                return i;
            }
        }
    }
    if (m_addMissing && m_externalCount + int(m_missingCodes.size()) < kVXMaxTools) {
        // The table was made for this file: the code's tool follows the table's tools, and the
        // commit adds it, undefined, for the user to size.
        const int index = m_externalCount + int(m_missingCodes.size());
        // With 12 tools in the table the first missing code gets index 12 and the next 13, so the
        // tools have to be added in the order of this list.
        m_missingCodes.push_back(code);
        m_codeToTool[code] = index;
        return index;
    }
    if (m_drills) {
        // A drill file that selects tools it never sized: the tool exists, its size does not.
        CVXDrill* d = m_drills->AppendNewTool();
        if (d) {
            d->SetToolSelectCode(code);
            d->SetUndefined(true);
            m_codeToTool[code] = d->GetIndex();
            return d->GetIndex();
        }
    }
    // A code is listed once; further objects with it only raise the error count, so the summary
    // still includes them without filling the message list.
    if (!m_reportedCodes[code]) {
        m_reportedCodes[code] = true;
        Message(2, line, QStringLiteral("Line %1: code %2 is not in the tool table; its objects are skipped")
                             .arg(line)
                             .arg(code));
    } else {
        ++m_errors;
    }
    return -1;
}

// Makes the zero-width tool for region edges when the first region is staged and returns the same
// index from then on. Index 0 is the answer when there is no own aperture list or no tool can be
// added.
int VXLayerBuilder::DrawTool()
{
    if (m_drawTool >= 0)
        return m_drawTool;
    CVXAperList* list = m_apers.get();
    if (!list)
        return 0;
    CVXAperture* t = list->AppendNewTool();
    if (!t)
        return 0;
    t->SetShape(kShapeDraw);
    t->SetWidth(0);
    t->SetToolSelectCode(0);
    m_drawTool = t->GetIndex();
    return m_drawTool;
}

// Finds the tool that shows the given one under a transform. A custom shape is turned and mirrored
// pad by pad through flags and milli, while other shapes get a separate tool at the new size or
// angle, kept in m_derived for reuse. Both outputs are cleared first, so an early return means a
// pad without orientation.
int VXLayerBuilder::DerivedTool(int tool, const VXApTransform& xf, unsigned* flags, unsigned* milli)
{
    *flags = 0;
    *milli = 0;
    if (xf.IsIdentity())
        return tool;
    const CVXToolList* list = Tools();
    const auto* base = dynamic_cast<const CVXApertureOrDrillTool*>(list ? list->GetToolAt(tool) : nullptr);
    if (!base)
        return tool;
    const int shape = base->GetShape();
    const bool custom = CVXApertureOrDrillTool::IsCustomShape(shape);
    const double rot = NormDeg(xf.rotation);
    // Orientation flags turn first and mirror after; Gerber mirrors first: a mirror and a turn θ
    // are the flags' turn −θ and the mirror.
    auto orient = [&](double turn) {
        // Mirrored and turned by 90: the flags' turn is -90, that is 270, so the low bits hold 3
        // and the mirror bit adds 4, giving 7. Angles off the quarters go out in thousandths of a
        // degree, where the remainder folds a value rounded up to 360000 back to 0.
        const double flagTurn = xf.mirrorX ? NormDeg(-turn) : turn;
        if (IsQuarter(flagTurn)) {
            *flags = unsigned(int(flagTurn / 90) & 3) | (xf.mirrorX ? 4u : 0u);
        } else {
            *flags = xf.mirrorX ? 4u : 0u;
            *milli = unsigned(std::llround(flagTurn * 1000)) % 360000u;
        }
    };
    if (custom && xf.scale == 1.0) {
        orient(rot);
        return tool;
    }
    if (!m_apers || m_external)
        return tool; // the job's own table is not changed by a load
    const bool circular = shape == kShapeRound || shape == kShapeDonut || shape == kShapeDraw || shape == kShapeCircle;
    const bool quarterSym = shape == kShapeSquare || shape == kShapeOctagon;
    // A turn that maps the shape onto itself is dropped, so it costs no tool: any turn of a round
    // shape, quarters of squares and octagons, half turns of rectangles and oblongs. The mirror
    // comes before the turn and leaves these shapes unchanged.
    double effRot = rot;
    if (circular || (quarterSym && IsQuarter(rot)) || ((shape == kShapeRectangle || shape == kShapeOblong) && (rot == 0 || rot == 180)))
        effRot = 0;
    if (custom)
        effRot = 0; // turned by the pad's own orientation
    if (xf.scale == 1.0 && effRot == 0) {
        if (custom)
            orient(rot);
        return tool;
    }
    // Angles count in thousandths of a degree and scales in millionths, so nearly equal transforms
    // share a tool: 22.5 and 1.5 give 22500 and 1500000. A custom shape leaves mirror and turn out
    // of its key, as the pad's flags carry them.
    const Key key{tool, custom ? false : xf.mirrorX, std::llround(effRot * 1000), std::llround(xf.scale * 1e6)};
    auto it = m_derived.find(key);
    if (it != m_derived.end()) {
        if (custom)
            orient(rot);
        return it->second.first;
    }
    const CVXAperture* src = m_apers->GetTool(tool);
    CVXAperture copy(*src);
    CVXAperture* t = m_apers->AppendTool(copy);
    if (!t)
        return tool;
    const int64_t w = std::llround(src->GetWidth() * xf.scale), h = std::llround(src->GetHeight() * xf.scale);
    if (custom) {
        Affine a;
        a.xf.scale = xf.scale;
        std::vector<VXElement> el = src->GetConstCustomToolDescription(0)->GetElements();
        // Coordinates, radii and stroke widths all scale alike; the turn is left to orient below.
        for (VXElement& e : el) {
            auto sc = [&](int32_t& v) { v = Clamp32(std::llround(v * xf.scale)); };
            sc(e.x1), sc(e.y1), sc(e.x2), sc(e.y2), sc(e.xc), sc(e.yc), sc(e.r), sc(e.width);
        }
        SetCustom(t, std::move(el));
        orient(rot);
    } else if ((shape == kShapeRectangle || shape == kShapeOblong) && (effRot == 90 || effRot == 270)) {
        // A quarter turn swaps width and height: views cache sizes per tool, not per pad.
        t->SetWidth(h);
        t->SetHeight(w);
    } else if (effRot == 0) {
        t->SetWidth(w);
        t->SetHeight(h);
    } else {
        // Any other turn cannot be expressed by width and height, so an outline is rebuilt from
        // the source's size and stored, turned and scaled, as a custom shape.
        VXAperture ap;
        ap.shape = shape == kShapeOblong ? VXApShape::Obround : VXApShape::Rect;
        ap.sizeX = src->GetWidth();
        ap.sizeY = shape == kShapeSquare ? src->GetWidth() : src->GetHeight();
        if (shape == kShapeOctagon) {
            ap.shape = VXApShape::Polygon;
            ap.vertices = 8;
            // The reverse of the conversion in OnAperture: 923880 across flats divided by
            // cos(22.5°) is 1000000 across corners. The start angle of 22.5 makes the sides level
            // before effRot turns them.
            ap.sizeX = std::llround(src->GetWidth() / std::cos(std::numbers::pi / 8));
            ap.rotation = 22.5;
        }
        Affine a;
        a.xf.rotation = effRot;
        a.xf.scale = xf.scale;
        std::vector<VXElement> el;
        ContoursToElements(StandardOutline(ap), false, a, &el);
        SetCustom(t, std::move(el));
    }
    m_derived[key] = {t->GetIndex(), 0};
    return t->GetIndex();
}

// Puts the current net into the upper 18 bits of w2 and keeps the lower 14: net 3 adds 3 << 14 =
// 49152. Without a net, or above kVXMaxNetCode, the word is unchanged. An arc's continuation slot
// must not be passed here, as its w2 holds a coordinate.
void VXLayerBuilder::NoteNet(uint32_t& w2)
{
    if (m_curNet > 0 && m_curNet <= kVXMaxNetCode)
        w2 = (w2 & 0x3FFF) | (uint32_t(m_curNet) << 14);
}

void VXLayerBuilder::AddPoint(int tool, VXPoint64 p, bool clear, unsigned flags, unsigned milli, int line)
{
    // The range test has to come before the narrowing to int32_t below.
    if (!Storable(p)) {
        Message(2, line, QStringLiteral("Line %1: coordinate outside the drawing area; object skipped").arg(line));
        return;
    }
    CVXPointObj o = CVXPointObj::Make(int32_t(p.x), int32_t(p.y), tool);
    o.SetClear(clear);
    o.SetOrientFlags(flags);
    o.SetRotationMilliDegrees(milli);
    NoteNet(o.w2);
    m_anyClear = m_anyClear || clear;
    // The index is the array's size before the record is added, so the entry is pushed first.
    m_order.push_back(kOrderPoint | uint32_t(m_points.size()));
    m_points.push_back(o);
}

void VXLayerBuilder::AddLine(int tool, const VXObject& o, bool clear)
{
    if (!Storable(o.start) || !Storable(o.end) || (o.kind == VXObjKind::Arc && !Storable(o.center))) {
        Message(2, o.line, QStringLiteral("Line %1: coordinate outside the drawing area; object skipped").arg(o.line));
        return;
    }
    const uint32_t index = uint32_t(m_lines.size());
    if (o.kind == VXObjKind::Arc) {
        // An arc takes two adjacent slots but only one order entry, which points to its head.
        // Polarity and net are set on the head alone.
        CVXLineObj arc[2];
        CVXLineObj::MakeArc(int32_t(o.start.x), int32_t(o.start.y), int32_t(o.end.x), int32_t(o.end.y),
                            int32_t(o.center.x), int32_t(o.center.y), o.clockwise, tool, arc);
        arc[0].SetClear(clear);
        NoteNet(arc[0].w2);
        m_lines.push_back(arc[0]);
        m_lines.push_back(arc[1]);
    } else {
        CVXLineObj l = CVXLineObj::MakeSegment(int32_t(o.start.x), int32_t(o.start.y), int32_t(o.end.x),
                                               int32_t(o.end.y), tool);
        l.SetClear(clear);
        NoteNet(l.w2);
        m_lines.push_back(l);
    }
    m_anyClear = m_anyClear || clear;
    m_order.push_back(kOrderLine | index);
}

void VXLayerBuilder::AddPolygon(const VXContour& c, bool clear, int line)
{
    if (c.segs.empty())
        return;
    if (!Storable(c.start)) {
        Message(2, line, QStringLiteral("Line %1: region outside the drawing area; skipped").arg(line));
        return;
    }
    // Every point is tested before the first record is written, so a rejected region leaves
    // nothing half staged.
    for (const VXContourSeg& s : c.segs)
        if (!Storable(s.end) || (s.arc && !Storable(s.center))) {
            Message(2, line, QStringLiteral("Line %1: region outside the drawing area; skipped").arg(line));
            return;
        }
    const int tool = DrawTool();
    // A polygon is a contiguous run of m_polyRecords in which an arc counts twice: three segments
    // and one arc give a count of 5.
    const uint32_t first = uint32_t(m_polyRecords.size());
    VXPoint64 prev = c.start;
    for (const VXContourSeg& s : c.segs) {
        if (s.arc) {
            CVXLineObj arc[2];
            CVXLineObj::MakeArc(int32_t(prev.x), int32_t(prev.y), int32_t(s.end.x), int32_t(s.end.y),
                                int32_t(s.center.x), int32_t(s.center.y), s.clockwise, tool, arc);
            arc[0].SetClear(clear);
            NoteNet(arc[0].w2);
            m_polyRecords.push_back(arc[0]);
            m_polyRecords.push_back(arc[1]);
        } else {
            CVXLineObj l = CVXLineObj::MakeSegment(int32_t(prev.x), int32_t(prev.y), int32_t(s.end.x),
                                                   int32_t(s.end.y), tool);
            l.SetClear(clear);
            NoteNet(l.w2);
            m_polyRecords.push_back(l);
        }
        prev = s.end;
    }
    m_anyClear = m_anyClear || clear;
    m_order.push_back(kOrderPolygon | uint32_t(m_polys.size()));
    m_polys.push_back({first, uint32_t(m_polyRecords.size()) - first});
}

// Stages a block's objects one by one, carried by the flash's transform and position; a flash of
// another block recurses with the composed transform.
void VXLayerBuilder::PlaceBlock(const VXAperture& block, const VXObject& flash, int depth)
{
    // Ends the recursion of a block that reaches itself. The other walks over nested blocks use
    // the same limit and have to change with it.
    if (depth > 16)
        return;
    const Affine t{flash.xf, flash.end};
    for (const VXObject& bo : block.blockObjects) {
        VXObject o = bo;
        // A clear flash turns the polarity of what it places, so clear within clear is dark.
        // Messages name the flash's line, not the line inside the block.
        o.clear = bo.clear != flash.clear;
        o.line = flash.line;
        o.start = t.Apply(bo.start);
        o.end = t.Apply(bo.end);
        o.center = t.Apply(bo.center);
        // A mirror reverses the direction in which an arc runs.
        if (flash.xf.mirrorX)
            o.clockwise = !o.clockwise;
        o.xf = Compose(bo.xf, flash.xf);
        if (o.kind == VXObjKind::Region) {
            // A region names one of the block's contours by index; an index outside the list is
            // passed over.
            if (bo.region < 0 || size_t(bo.region) >= block.blockContours.size())
                continue;
            const VXContour& src = block.blockContours[size_t(bo.region)];
            VXContour c;
            c.start = t.Apply(src.start);
            for (const VXContourSeg& s : src.segs)
                c.segs.push_back({t.Apply(s.end), t.Apply(s.center), s.arc, flash.xf.mirrorX ? !s.clockwise : s.clockwise});
            AddPolygon(c, o.clear, o.line);
            continue;
        }
        auto nested = m_blocks.find(o.code);
        if (o.kind == VXObjKind::Flash && nested != m_blocks.end()) {
            PlaceBlock(nested->second, o, depth + 1);
            continue;
        }
        OnObjectPlaced(o);
    }
}

void VXLayerBuilder::OnObjectPlaced(const VXObject& obj)
{
    const int tool = ToolForCode(obj.code, obj.line);
    if (tool < 0)
        return;
    if (obj.kind == VXObjKind::Flash) {
        unsigned flags = 0, milli = 0;
        // Drill hits keep their tool whatever the transform, and no sizes are derived in a drill
        // rack.
        const int t = m_drills ? tool : DerivedTool(tool, obj.xf, &flags, &milli);
        AddPoint(t, obj.end, obj.clear, flags, milli, obj.line);
    } else {
        unsigned flags = 0, milli = 0;
        int t = tool;
        // The end points arrive already placed, so only the scale can still change the tool,
        // through the stroke's width. With no turn or mirror passed on, the orientation outputs
        // stay zero and are not needed.
        if (obj.xf.scale != 1.0 && !m_drills) {
            VXApTransform s;
            s.scale = obj.xf.scale;
            t = DerivedTool(tool, s, &flags, &milli);
        }
        AddLine(t, obj, obj.clear);
    }
}

// Works out ahead how many objects PlaceBlock may stage. Results are remembered per block and
// depth, so a block reached by many flashes is walked once for each depth; the depth is part of
// the key because the nesting limit makes the count depend on it.
int64_t VXLayerBuilder::BlockObjectCount(const VXAperture& block, int depth,
                                         std::map<std::pair<const VXAperture*, int>, int64_t>* counted) const
{
    if (depth > 16)
        return 0;
    const auto key = std::make_pair(&block, depth);
    if (auto it = counted->find(key); it != counted->end())
        return it->second;
    int64_t n = 0;
    for (const VXObject& o : block.blockObjects) {
        auto nested = o.kind == VXObjKind::Flash ? m_blocks.find(o.code) : m_blocks.end();
        n += nested != m_blocks.end() ? BlockObjectCount(nested->second, depth + 1, counted) : 1;
        // The count sticks at one above the limit, so no sum here can overflow 64 bits. Ten levels
        // of ten flashes each would otherwise ask for 10^10 objects.
        if (n > kMaxExpandedObjects) {
            n = kMaxExpandedObjects + 1;
            break;
        }
    }
    (*counted)[key] = n;
    return n;
}

// Returns 0 for a block that is dark throughout, 1 for one that is clear throughout, and 2 when it
// is mixed, empty or nested too deeply. With 2 the caller places the objects singly.
int VXLayerBuilder::BlockPolarity(const VXAperture& block, int depth) const
{
    if (depth > 16)
        return 2;
    int pol = -1;
    for (const VXObject& o : block.blockObjects) {
        int p = o.clear ? 1 : 0;
        if (o.kind == VXObjKind::Flash) {
            auto nested = m_blocks.find(o.code);
            if (nested != m_blocks.end()) {
                const int inner = BlockPolarity(nested->second, depth + 1);
                if (inner == 2)
                    return 2;
                // The same rule as in PlaceBlock: inner clear flashed clear is 1 != 1, which gives
                // 0, dark.
                p = inner != p ? 1 : 0; // flashed under clear polarity, a block turns
            }
        }
        if (pol >= 0 && p != pol)
            return 2;
        pol = p;
    }
    return pol < 0 ? 2 : pol;
}

// Flattens a block into the elements of one custom shape. Object polarity is not looked at, so
// BlockPolarity must have found a single one, which the caller gives to the pad. A false result
// means that some object has no element form; out may then hold part of the block and is to be
// discarded.
bool VXLayerBuilder::BlockElements(const VXAperture& block, const VXApTransform& xf, VXPoint64 at, int depth,
                                   std::vector<VXElement>* out) const
{
    if (depth > 16)
        return false;
    const Affine t{xf, at};
    for (const VXObject& o : block.blockObjects) {
        if (o.kind == VXObjKind::Region) {
            if (o.region < 0 || size_t(o.region) >= block.blockContours.size())
                continue;
            ContoursToElements({block.blockContours[size_t(o.region)]}, false, t, out);
            continue;
        }
        if (o.kind == VXObjKind::Flash) {
            const VXApTransform inner = Compose(o.xf, xf);
            const VXPoint64 pos = t.Apply(o.end);
            auto nested = m_blocks.find(o.code);
            if (nested != m_blocks.end()) {
                if (!BlockElements(nested->second, inner, pos, depth + 1, out))
                    return false;
                continue;
            }
            auto def = m_apDefs.find(o.code);
            // Without a kept definition there is no outline to draw, so the whole block is given
            // up as a single shape.
            if (def == m_apDefs.end())
                return false;
            const Affine at2{inner, pos};
            if (def->second.shape == VXApShape::Macro)
                MacroToElements(def->second, at2, out);
            else
                ContoursToElements(StandardOutline(def->second), false, at2, out);
            continue;
        }
        // Draws and arcs: stroked elements of the aperture's width.
        auto def = m_apDefs.find(o.code);
        // A macro has no one width to stroke a line with.
        if (def == m_apDefs.end() || def->second.shape == VXApShape::Macro)
            return false;
        VXElement el;
        const VXPoint64 a = t.Apply(o.start), b = t.Apply(o.end);
        el.x1 = Clamp32(a.x), el.y1 = Clamp32(a.y), el.x2 = Clamp32(b.x), el.y2 = Clamp32(b.y);
        // The object's scale and the surrounding one multiply: size 200000 with scales 1.5 and 2
        // gives a width of 600000.
        el.width = Clamp32(std::llround(double(def->second.sizeX) * o.xf.scale * xf.scale));
        el.lineType = def->second.shape == VXApShape::Rect ? 11 : 9;
        if (o.kind == VXObjKind::Arc) {
            const VXPoint64 c = t.Apply(o.center);
            el.kind = (o.clockwise != xf.mirrorX) ? 6 : 7;
            el.xc = Clamp32(c.x), el.yc = Clamp32(c.y);
        } else {
            el.kind = 3;
        }
        out->push_back(el);
    }
    return true;
}

// Makes the custom tool for a block under one transform. Mirror, turn and scale are worked into
// its elements, so the pad is staged without orientation. The result is -1 when there is no own
// aperture list or no room in it, or when the block yields no usable elements.
int VXLayerBuilder::BlockTool(const VXAperture& block, const VXApTransform& xf)
{
    const Key key{block.code, xf.mirrorX, std::llround(xf.rotation * 1000), std::llround(xf.scale * 1e6)};
    auto it = m_blockTools.find(key);
    if (it != m_blockTools.end())
        return it->second;
    std::vector<VXElement> el;
    if (!m_apers || !BlockElements(block, xf, {0, 0}, 0, &el) || el.empty())
        return -1;
    CVXAperture* t = m_apers->AppendNewTool();
    if (!t)
        return -1;
    t->SetToolSelectCode(std::min(block.code, 65534));
    SetCustom(t, std::move(el));
    m_blockTools[key] = t->GetIndex();
    return t->GetIndex();
}

void VXLayerBuilder::OnObject(const VXObject& obj)
{
    if (obj.kind == VXObjKind::Flash && !m_blocks.empty()) {
        auto b = m_blocks.find(obj.code);
        if (b != m_blocks.end()) {
            const VXAperture& block = b->second; // placing never adds to the map
            // Nested blocks multiply: a few lines can ask for more objects than memory holds.
            std::map<std::pair<const VXAperture*, int>, int64_t> counted;
            // Objects staged so far count towards the limit, and the test comes before anything is
            // placed, so this limit never leaves a block half placed.
            if (int64_t(m_order.size()) + BlockObjectCount(block, 0, &counted) > kMaxExpandedObjects) {
                Message(2, obj.line,
                        QStringLiteral("Line %1: block gives more than 50 million objects; not placed").arg(obj.line));
                return;
            }
            // One polarity: one custom pad per block and transform. Mixed: the objects themselves,
            // so that clear ones clear whatever lies beneath.
            const int pol = BlockPolarity(block, 0);
            if (pol != 2) {
                const int tool = BlockTool(block, obj.xf);
                if (tool >= 0) {
                    // The pad takes the block's polarity, turned by a clear flash: a clear block
                    // flashed clear gives a dark pad.
                    AddPoint(tool, obj.end, (pol == 1) != obj.clear, 0, 0, obj.line);
                    return;
                }
            }
            PlaceBlock(block, obj, 0);
            return;
        }
    }
    OnObjectPlaced(obj);
}

void VXLayerBuilder::OnRegion(const VXContour& contour, bool clear, int32_t line) { AddPolygon(contour, clear, line); }

// A new step and repeat ends the one before it, and 1 by 1 does nothing else. A block covers the
// half-open range [first, end) of m_order; one still open when parsing ends is closed by Finish.
void VXLayerBuilder::OnStepRepeat(const VXStepRepeat& sr)
{
    if (m_srOpen) {
        m_srBlocks.back().end = m_order.size();
        m_srOpen = false;
    }
    if (sr.nx > 1 || sr.ny > 1) {
        SRBlock b;
        b.first = m_order.size();
        b.sr = sr;
        m_srBlocks.push_back(b);
        m_srOpen = true;
    }
}

void VXLayerBuilder::OnImage(const VXImageInfo& info)
{
    m_imageNegative = info.negative;
    m_imageName = QString::fromStdString(info.name);
    m_imageShift = info.shift;
}

// Remembers where in the drawing order the knock-out begins, as its area is reported only after
// the objects it has to lie under.
void VXLayerBuilder::OnKnockoutStart() { m_knockoutAt = m_order.size(); }

void VXLayerBuilder::OnKnockout(const VXContour& area, bool clear, int32_t line)
{
    // AddPolygon may reject the area, and comparing sizes afterwards shows whether it staged
    // anything.
    const size_t before = m_order.size();
    const int saved = m_curNet;
    // The area belongs to no net; the current one is put back right after.
    m_curNet = 0;
    AddPolygon(area, clear, line);
    m_curNet = saved;
    if (m_order.size() == before || m_knockoutAt >= before)
        return;
    // Under the objects of its layer, drawn since the knock-out began.
    const uint32_t e = m_order.back();
    m_order.pop_back();
    m_order.insert(m_order.begin() + std::ptrdiff_t(m_knockoutAt), e);
    // The insertion moves later entries up by one, and the block ranges follow. With the area
    // moved to 10, a block [10, 15) becomes [10, 16) and includes it, while one starting at 12
    // starts at 13.
    for (SRBlock& b : m_srBlocks) {
        if (b.first > m_knockoutAt)
            ++b.first;
        if (b.end > m_knockoutAt)
            ++b.end;
    }
}

void VXLayerBuilder::ShiftImage(VXPoint64 d)
{
    bool ok = true;
    for (CVXPointObj& p : m_points) {
        ok = ok && VXIsStorableCoord(p.x0 + d.x) && VXIsStorableCoord(p.y + d.y);
        p.x0 = Clamp32(p.x0 + d.x), p.y = Clamp32(p.y + d.y);
    }
    // Continuation slots are records of their own in these arrays and are moved like the rest. The
    // call stands before && ok so that it still runs once a record has failed; the other way
    // round, the remaining records would stay unmoved.
    for (std::vector<CVXLineObj>* v : {&m_lines, &m_polyRecords})
        for (CVXLineObj& l : *v)
            ok = MoveLineRecord(l, d.x, d.y) && ok;
    if (!ok)
        Message(1, 0, QStringLiteral("Image justification moved objects to the edge of the drawing area"));
}

// A net name stays current for the objects that follow until another one replaces it or a delete
// drops it.
void VXLayerBuilder::OnAttribute(char kind, std::string_view name, std::span<const std::string_view> values)
{
    if (kind == 'F' && name == ".FileFunction") {
        m_fileFunction.clear();
        for (std::string_view v : values)
            m_fileFunction.push_back(QString::fromLatin1(v.data(), int(v.size())));
    } else if (kind == 'F' && name == ".FilePolarity") {
        // The file's own statement of a negative image, as IPNEG says it in older files.
        if (!values.empty() && values[0] == "Negative")
            m_filePolarityNegative = true;
    } else if (kind == 'O' && name == ".N") {
        const std::string n = values.empty() ? std::string() : std::string(values[0]);
        // Unconnected pads never become one net.
        if (n.empty() || n == "N/C") {
            m_curNet = 0;
            return;
        }
        auto it = m_netIndex.find(n);
        if (it == m_netIndex.end()) {
            // The number is the list's size after the name is added, so the first net is 1, stored
            // at m_netNames[0], and 0 is left to mean no net.
            m_netNames.push_back(QString::fromStdString(n));
            it = m_netIndex.emplace(n, int(m_netNames.size())).first;
        }
        m_curNet = it->second;
    } else if (kind == 'D' && (name.empty() || name == ".N")) {
        // A delete without a name drops all attributes, the net among them.
        m_curNet = 0;
    }
}

// Completes the image after parsing. The order of steps matters: copies are made while the block
// ranges still match m_order, then everything is shifted, and the background of a negative image
// comes last because it encloses the result. SortSpatially must not run before this, since it
// changes the positions those ranges refer to.
void VXLayerBuilder::Finish(const VXParseResult& res)
{
    if (m_srOpen) {
        m_srBlocks.back().end = m_order.size();
        m_srOpen = false;
    }
    // Step and repeat: one block over the whole image becomes placements; any other is copied.
    if (m_srBlocks.size() == 1 && m_srBlocks[0].first == 0 && m_srBlocks[0].end == m_order.size()) {
        const VXStepRepeat& sr = m_srBlocks[0].sr;
        // The original stands at (0, 0) and gets no placement of its own: 3 by 2 steps give five
        // placements, and the objects are stored once.
        for (int j = 0; j < sr.ny; ++j)
            for (int i = 0; i < sr.nx; ++i)
                if (i || j)
                    m_placements.push_back({Clamp32(i * sr.dx), Clamp32(j * sr.dy)});
    } else {
        for (const SRBlock& b : m_srBlocks) {
            // Copies besides the original: 3 by 2 gives 5, so a block of 100 objects adds 500.
            const int64_t copies = int64_t(b.sr.nx) * b.sr.ny - 1;
            if (copies <= 0 || b.end <= b.first)
                continue;
            if (int64_t(m_order.size()) + copies * int64_t(b.end - b.first) > kMaxExpandedObjects) {
                Message(2, b.sr.line, QStringLiteral("Line %1: step and repeat gives more than 50 million objects; copies not made").arg(b.sr.line));
                continue;
            }
            for (int j = 0; j < b.sr.ny; ++j) {
                for (int i = 0; i < b.sr.nx; ++i) {
                    if (!i && !j)
                        continue;
                    const int64_t dx = i * b.sr.dx, dy = j * b.sr.dy;
                    // Copies are appended behind the block, so first and end still point at the
                    // originals, and stopping at end keeps copies from being copied again.
                    for (size_t k = b.first; k < b.end; ++k) {
                        const uint32_t e = m_order[k];
                        const uint32_t idx = e & kOrderIndex;
                        if ((e & ~kOrderIndex) == kOrderPoint) {
                            // Taken by value, since the push_back below can move the array. Net
                            // and polarity come along in the record.
                            CVXPointObj p = m_points[idx];
                            // A copy that falls outside the range is left out, not pinned to the
                            // edge as ShiftImage does it.
                            if (!VXIsStorableCoord(p.x0 + dx) || !VXIsStorableCoord(p.y + dy))
                                continue;
                            p.x0 = int32_t(p.x0 + dx), p.y = int32_t(p.y + dy);
                            m_order.push_back(kOrderPoint | uint32_t(m_points.size()));
                            m_points.push_back(p);
                        } else {
                            const bool poly = (e & ~kOrderIndex) == kOrderPolygon;
                            const uint32_t first = poly ? m_polys[idx].first : idx;
                            // A polygon brings its whole run of records, an arc its head and
                            // continuation, a segment a single slot.
                            const uint32_t count = poly ? m_polys[idx].count : (m_lines[idx].IsArcHead() ? 2 : 1);
                            std::vector<CVXLineObj>& src = poly ? m_polyRecords : m_lines;
                            const uint32_t at = uint32_t(src.size());
                            bool ok = true;
                            for (uint32_t r = 0; r < count; ++r) {
                                CVXLineObj l = src[first + r];
                                ok = MoveLineRecord(l, dx, dy) && ok;
                                src.push_back(l);
                            }
                            if (!ok) {
                                // One record out of range voids the copy, and the records appended
                                // for it are dropped, so no polygon or arc is left incomplete.
                                src.resize(at);
                                continue;
                            }
                            if (poly) {
                                m_order.push_back(kOrderPolygon | uint32_t(m_polys.size()));
                                m_polys.push_back({at, count});
                            } else {
                                m_order.push_back(kOrderLine | at);
                            }
                        }
                    }
                }
            }
        }
    }
    if (m_imageShift.x || m_imageShift.y)
        ShiftImage(m_imageShift);
    // A negative image: without clear objects the layer itself is negative; with them, a dark
    // rectangle over the image goes first and every object's polarity turns.
    if (m_imageNegative || m_filePolarityNegative) {
        // Either statement of a negative image is enough to get here; two of them do not cancel
        // each other.
        if (!m_anyClear) {
            m_negativeLayer = true;
        } else if (!m_order.empty()) {
            int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
            auto inc = [&](int64_t x, int64_t y) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            };
            for (CVXPointObj& p : m_points) {
                inc(p.x0, p.y);
                p.SetClear(!p.IsClear());
            }
            for (std::vector<CVXLineObj>* v : {&m_lines, &m_polyRecords})
                for (CVXLineObj& l : *v) {
                    // A continuation slot adds the arc's end point to the box. Polarity belongs to
                    // the head, so there is nothing to turn here.
                    if (l.x0 == kVXMarkerArcContinuation) {
                        inc(int32_t(l.w2), l.y0);
                        continue;
                    }
                    inc(l.GetXStart(), l.GetYStart());
                    // An arc head's x1 is a y coordinate, so only a segment can add (x1, y1) as a
                    // point.
                    if (!l.IsArcHead())
                        inc(l.x1, l.y1);
                    l.SetClear(!l.IsClear());
                }
            // The box was taken from centre lines and end points, so it is widened on each side by
            // the largest aperture size seen.
            const int64_t g = m_maxAperture;
            VXContour r;
            r.start = {x0 - g, y0 - g};
            r.segs.push_back({{x1 + g, y0 - g}, {}, false, false});
            r.segs.push_back({{x1 + g, y1 + g}, {}, false, false});
            r.segs.push_back({{x0 - g, y1 + g}, {}, false, false});
            r.segs.push_back({{x0 - g, y0 - g}, {}, false, false});
            const int saved = m_curNet;
            m_curNet = 0;
            AddPolygon(r, false, 0);
            m_curNet = saved;
            if (!m_order.empty() && (m_order.back() & ~kOrderIndex) == kOrderPolygon) {
                // The background was staged last but has to be drawn first, or it would cover the
                // image.
                const uint32_t e = m_order.back();
                m_order.pop_back();
                m_order.insert(m_order.begin(), e);
            }
        }
    }
    // The parser's messages also pass through OnMessage, so adding the two counts could count them
    // twice; the larger is shown instead. Objects repeated through placements count once.
    auto sum = std::make_unique<CVXResult>(QStringLiteral("%1 objects read, %2 warnings, %3 errors")
                                               .arg(qint64(m_order.size()))
                                               .arg(std::max(m_warnings, res.warnings))
                                               .arg(std::max(m_errors, res.errors)),
                                           m_results.get(), 7);
    m_results->AppendChild(std::move(sum));
}

// Rearranges m_order so that objects close together on the board follow one another; the records
// stay where they are. Entries move only within a run of equal polarity, since a clear object acts
// on what was drawn before it, and joined segments travel together as one unit.
void VXLayerBuilder::SortSpatially()
{
    // Objects that fit one chunk of each kind make the same chunk extents in any order.
    const bool oneChunk = m_points.size() <= size_t(kVXChunkSlots) && m_lines.size() + m_polyRecords.size() <= size_t(kVXChunkSlots);
    if (m_drills || oneChunk)
        return;
    // The limit also lets a unit's length fit the uint8_t used in unitLengths.
    constexpr uint32_t kMaxChain = 64; // a long chain would spread its chunk over the board
    const auto kind = [](uint32_t e) { return e & ~kOrderIndex; };
    const auto isSegment = [&](uint32_t e) { return kind(e) == kOrderLine && !m_lines[e & kOrderIndex].IsArcHead(); };
    // A polygon's polarity is read from its first record, as AddPolygon gives the same one to
    // every edge.
    const auto isClear = [&](uint32_t e) {
        const uint32_t i = e & kOrderIndex;
        return kind(e) == kOrderPoint ? m_points[i].IsClear()
                                      : kind(e) == kOrderLine ? m_lines[i].IsClear() : m_polyRecords[m_polys[i].first].IsClear();
    };
    // Centre-line box of one entry.
    const auto box = [&](uint32_t e, int64_t* b) {
        // Only widens b, so the caller starts it at INT64_MAX and INT64_MIN and can gather several
        // entries in one box.
        const uint32_t i = e & kOrderIndex;
        const auto inc = [b](int64_t x, int64_t y) {
            b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
        };
        const auto line = [&](const CVXLineObj& l, const CVXLineObj* next) {
            if (l.IsArcHead()) {
                inc(l.GetXStart(), l.GetYStart());
                if (next)
                    inc(next->ContXEnd(), next->ContYEnd());
            } else {
                inc(l.x0, l.y0), inc(l.x1, l.y1);
            }
        };
        if (kind(e) == kOrderPoint) {
            inc(m_points[i].x0, m_points[i].y);
        } else if (kind(e) == kOrderLine) {
            line(m_lines[i], i + 1 < m_lines.size() ? &m_lines[i + 1] : nullptr);
        } else {
            const VXStagedPolygon& p = m_polys[i];
            // Continuation slots are skipped as entries of their own because the head reads its
            // arc's end point from them.
            for (uint32_t r = p.first; r < p.first + p.count; ++r)
                if (m_polyRecords[r].x0 != kVXMarkerArcContinuation)
                    line(m_polyRecords[r], r + 1 < p.first + p.count ? &m_polyRecords[r + 1] : nullptr);
        }
    };

    // A unit: one entry, or a chain of segments joined end to start (the longest from its first
    // entry, so it is found again from there after the sort).
    const auto unitLength = [&](uint32_t k) {
        uint32_t n = 1;
        if (!isSegment(m_order[k]))
            return n;
        const bool c = isClear(m_order[k]);
        while (k + n < m_order.size() && n < kMaxChain) {
            const uint32_t next = m_order[k + n];
            if (!isSegment(next) || isClear(next) != c)
                break;
            // Segments (0,0)-(5,0), (5,0)-(5,5) and (5,5)-(0,5) make a unit of 3. A gap, a change
            // of polarity, another kind of entry or the limit of 64 ends it; the tool is not
            // compared.
            const CVXLineObj& prev = m_lines[m_order[k + n - 1] & kOrderIndex];
            const CVXLineObj& l = m_lines[next & kOrderIndex];
            if (l.x0 != prev.x1 || l.y0 != prev.y1)
                break;
            ++n;
        }
        return n;
    };
    // The keys are taken against the box of every object.
    int64_t all[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (uint32_t e : m_order)
        box(e, all);
    const VXHilbertMapper hilbert(CVXRect(Clamp32(all[0]), Clamp32(all[1]), Clamp32(all[2]), Clamp32(all[3])));
    // Hilbert keys of 16-bit cells fit 32 bits: key above, the unit's first entry below, so
    // sorting the words by key keeps the file's order among equal keys.
    std::vector<uint64_t>& packed = m_keys;
    std::vector<uint32_t> runEnds; // where each polarity run ends in packed
    packed.clear();
    packed.reserve(m_order.size());
    std::vector<uint8_t> unitLengths(m_order.size()); // at a unit's first entry
    // There is a first entry here, since more than one chunk of records has been staged and each
    // belongs to an entry.
    bool clear = isClear(m_order[0]);
    for (uint32_t k = 0; k < m_order.size();) {
        // Looking at unit starts is enough, as unitLength does not cross a change of polarity.
        // Runs of 100, 20 and 30 units give the ends 100, 120 and 150.
        if (isClear(m_order[k]) != clear) {
            runEnds.push_back(uint32_t(packed.size()));
            clear = !clear;
        }
        const uint32_t n = unitLength(k);
        unitLengths[k] = uint8_t(n);
        int64_t b[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (uint32_t j = k; j < k + n; ++j)
            box(m_order[j], b);
        // A unit is placed by the centre of its box. Key 5 for the unit at entry 7 gives 5 * 2^32
        // + 7, and narrowing that word to 32 bits later returns the 7.
        packed.push_back(hilbert.Key((b[0] + b[2]) / 2, (b[1] + b[3]) / 2) << 32 | k);
        k += n;
    }
    runEnds.push_back(uint32_t(packed.size()));
    std::vector<uint64_t>& spare = m_keySpare;
    spare.resize(packed.size());
    std::vector<uint32_t>& sorted = m_orderSpare;
    sorted.clear();
    sorted.reserve(m_order.size());
    uint32_t begin = 0;
    for (uint32_t end : runEnds) {
        // Each run is sorted by itself, so a clear object never moves ahead of a dark one drawn
        // before it.
        SortByHigh32(packed.data() + begin, spare.data() + begin, end - begin);
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t first = uint32_t(packed[i]);
            const uint32_t n = unitLengths[first];
            // A unit's entries are copied in their old sequence, which keeps its segments joined
            // end to start.
            sorted.insert(sorted.end(), m_order.begin() + first, m_order.begin() + first + n);
        }
        begin = end;
    }
    // The old order ends up in m_orderSpare, whose memory the destructor passes on with the other
    // arrays.
    m_order.swap(sorted);
}
