/*
 * Supplies the rows of the query panes, with their cell texts, sort keys, and the saving and
 * restoring of values an edit can change. A drawn object is held as layer, chunk and slot, and its
 * record is looked up at each use, so a row can outlive it. Coordinates pass through the placement
 * before they are shown, sorted or saved. Commit stores the present values, and Restore writes
 * back those that differ, for drawn objects through a reference made at the first write. Within a
 * row class, the key and text methods switch over the same column numbers and must be changed
 * together.
 */
#include "query/queryrows.h"

#include "foundation/stringcache.h"
#include "foundation/vxtyperefs.h"
#include "view/vxview.h"
#include "view/vxviewhints.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The Path texts.
constexpr uint32_t IDS_CW = 20281;
constexpr uint32_t IDS_CCW = 20282;
constexpr uint32_t IDS_STRAIGHT = 20283;

// Sums are made in 64 bits and brought into range here before Show narrows them to 32.
int64_t Clamp64(int64_t v)
{
    return std::clamp<int64_t>(v, kVXIntMin, kVXIntMax);
}

// A missing layer, tool list or tool gives an empty text.
QString ToolText(const CVXDataLayer* layer, int tool)
{
    const CVXToolList* list = layer ? layer->GetToolList() : nullptr;
    const CVXTool* t = list ? list->GetToolAt(tool) : nullptr;
    return t ? t->GetStrShortText() : QString();
}

// Aperture order: the tool list's number, then the tool number.
int64_t ToolKey(const CVXDataLayer* layer, int tool)
{
    // List 2 with tool 10 gives 2 * 65536 + 10 = 131082. Tools of a layer without a list count as
    // list -1 and sort before those of list 0. Tool numbers must stay within 0 to 65535, or the
    // lists would overlap.
    const CVXToolList* list = layer ? layer->GetToolList() : nullptr;
    return int64_t(list ? list->GetToolListNumber() : -1) * 65536 + tool;
}

int Units(const CVXJob* job)
{
    return job ? job->GetDisplayUnits() : kUnitsMillimetre;
}

VXQueryKey NumberKey(int64_t v)
{
    VXQueryKey k;
    k.number = v;
    return k;
}

VXQueryKey LayerKey(const CVXDataLayer* layer)
{
    VXQueryKey k;
    k.kind = VXQueryKey::LayerText;
    k.layer = layer;
    return k;
}

VXQueryKey TextKey(QString text, VXQueryKey::Kind kind = VXQueryKey::Text)
{
    VXQueryKey k;
    k.kind = kind;
    k.text = std::move(text);
    return k;
}

// Orders doubles as their values, through their bits.
int64_t DoubleKey(double d)
{
    // Adding 0.0 turns -0.0 into 0.0, so both get one key. The bits of positive doubles already
    // order as integers, but those of negative ones run backwards, so all except the sign are
    // flipped: -2.0 becomes 0xBFFFFFFFFFFFFFFF and -1.0 becomes 0xC00FFFFFFFFFFFFF, which is the
    // larger.
    const int64_t bits = std::bit_cast<int64_t>(d + 0.0);
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

// The Net End column's order without building its texts: the texts of the 16 combinations of
// covered, test point and net point type, ranked as texts compare.
int64_t NetEndKey(const CVXPointObj& o)
{
    // Built once, at the first call. The index packs covered as 8, test point as 4 and the type as
    // 0 to 3, and the look-up at the end must pack the same way: covered, no test point, type 2 is
    // 8 + 2 = 10. A type above 3 would run into the other bits.
    static const std::array<int64_t, 16> ranks = [] {
        std::array<QString, 16> texts;
        for (int i = 0; i < 16; ++i)
            texts[size_t(i)] = CVXPointRef::GetStrNetPointType(i & 8, i & 4, i & 3);
        std::array<int, 16> order;
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return VXCompareNoCase(texts[size_t(a)], texts[size_t(b)]) < 0;
        });
        std::array<int64_t, 16> r{};
        for (size_t k = 0; k < 16; ++k) {
            // Combinations with equal texts share a rank, so the next sorted column decides
            // between them.
            const bool same = k > 0 && VXCompareNoCase(texts[size_t(order[k - 1])], texts[size_t(order[k])]) == 0;
            r[size_t(order[k])] = same ? r[size_t(order[k - 1])] : int64_t(k);
        }
        return r;
    }();
    return ranks[size_t((o.IsCovered() ? 8 : 0) | (o.IsTestPoint() ? 4 : 0) | o.GetNetPointType())];
}

QString LayerText(const CVXDataLayer* layer)
{
    return layer ? layer->GetStrShortText() : QString();
}

// The edit bookkeeping a reference does when it writes: made only when something is written.
template <class Ref>
Ref* Writer(std::unique_ptr<CVXDrawRef>& ref, const CVXQuerySortNode& row)
{
    // All writes of one Restore share ref: the first makes it and later ones reuse it. The cast is
    // unchecked, so Ref must be the class that the row's MakeRef creates or a base of it. The
    // caller's ref keeps ownership.
    if (!ref)
        ref = row.MakeRef();
    return static_cast<Ref*>(ref.get());
}

} // namespace

void VXQuerySavedToolNet::Save(const CVXDrawObj& record, const CVXJob* job)
{
    // The net's name is saved too, because it belongs to the job and can change while the record's
    // net number stays the same.
    tool = record.GetToolNumber();
    net = uint32_t(record.GetNetCode());
    netName = job ? job->GetNetName(int(net)) : QString();
}

void VXQuerySavedToolNet::Restore(const CVXDrawObj& record, std::unique_ptr<CVXDrawRef>& ref,
                                  const CVXQuerySortNode& row) const
{
    // A saved tool of -1 is not written back.
    if (tool != -1 && record.GetToolNumber() != tool)
        Writer<CVXDrawRef>(ref, row)->SetToolNumber(tool);
    if (uint32_t(record.GetNetCode()) != net)
        Writer<CVXDrawRef>(ref, row)->SetNetCode(int(net));
    // Writing a name that is already there would mark the job changed for nothing.
    CVXJob* job = row.GetJob();
    // Rows on the same net each compare first, so once one has put the name back the others find
    // it in place.
    if (job && net > 0 && job->GetNetName(int(net)) != netName)
        job->SetNetName(int(net), netName);
}

QString VXQueryColumnTitle(const uint32_t* titles, int count, int column)
{
    // Column 0 and numbers outside the table get an empty title; titles[0] is not used.
    return column > 0 && column < count ? LoadStr(titles[column]) : QString();
}

// ---- VXQueryObject ---------------------------------------------------------------------------

CVXJob* VXQueryObject::GetJob() const
{
    return layer ? layer->GetJob() : nullptr;
}

CVXPoint VXQueryObject::Position() const
{
    const CVXPointObj* o = Point();
    if (!o)
        return {};
    CVXPoint p{o->x0, o->y};
    Show(p.x, p.y);
    return p;
}

// Gives null when there is no layer, no such chunk, or the slot is outside the chunk's count. Row
// methods look the record up again at each call and must test for null.
const CVXPointObj* VXQueryObject::Point() const
{
    const CVXPointChunk* c = layer ? layer->Points().GetChunk(chunk) : nullptr;
    return c && slot >= 0 && slot < c->GetCount() ? &(*c)[slot] : nullptr;
}

const CVXLineObj* VXQueryObject::Line() const
{
    const CVXLineChunk* c = layer ? layer->Lines().GetChunk(chunk) : nullptr;
    return c && slot >= 0 && slot < c->GetCount() ? &(*c)[slot] : nullptr;
}

void VXQueryObject::Show(int32_t& x, int32_t& y) const
{
    // Turns stored coordinates into shown ones in place; without a placement the two are the same.
    if (!placement)
        return;
    if (placement->IsOffsetOnly()) {
        // The sum is made in 64 bits: 2,000,000,000 + 500,000,000 does not fit 32 bits, and is
        // limited to the range instead of overflowing.
        x = int32_t(Clamp64(int64_t(x) + placement->GetXOffset()));
        y = int32_t(Clamp64(int64_t(y) + placement->GetYOffset()));
        return;
    }
    placement->TransformAndOffset(x, y);
}

CVXPoint VXQueryObject::LineEnd(bool end) const
{
    const CVXLineObj* o = Line();
    if (!o)
        return {};
    CVXPoint p;
    // What the fields mean depends on the record. A test point has a single position in x0 and x1,
    // which serves as both ends; a straight line has its ends in x0, y0 and x1, y1.
    if (o->IsTestPoint()) {
        p = {o->x0, o->x1};
    } else if (o->IsArcHead()) {
        const CVXLineChunk* c = layer->Lines().GetChunk(chunk);
        // An arc head holds only the start; the end is in the continuation record in the next
        // slot. For a head in the chunk's last slot the start stands for both ends.
        const CVXLineObj* cont = slot + 1 < c->GetCount() ? &(*c)[slot + 1] : nullptr;
        p = end && cont ? CVXPoint{cont->ContXEnd(), cont->ContYEnd()} : CVXPoint{o->x0, o->x1};
    } else {
        p = end ? CVXPoint{o->x1, o->y1} : CVXPoint{o->x0, o->y0};
    }
    Show(p.x, p.y);
    return p;
}

bool VXQueryObject::IsObjectOf(const CVXDrawRef& ref) const
{
    // The placement is not compared, so rows that show one record through different placements all
    // match. The closing Line() or Point() makes a row whose record is gone match nothing.
    if (ref.GetLayer() != layer || !ref.HasCurrent())
        return false;
    if (const auto* line = dynamic_cast<const CVXLineRef*>(&ref))
        return line->GetCurrentChunk() == chunk && line->GetCurrentSlot() == slot && Line();
    if (const auto* point = dynamic_cast<const CVXPointRef*>(&ref))
        return point->GetCurrentChunk() == chunk && point->GetCurrentSlot() == slot && Point();
    return false;
}

// ---- keys and texts --------------------------------------------------------------------------

int VXCompareNoCase(const QString& a, const QString& b)
{
    // Only A to Z are folded, and the rest compare by code unit, so the order does not depend on
    // the locale. Folding to lower case puts "_" (95) before "b" (98), although it comes after "B"
    // (66). When one text begins the other, the shorter comes first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int VXCompareRefDes(const QString& s1, const QString& s2)
{
    // Past the end this gives 0, which is neither letter nor digit, so the loops below stop
    // without length checks.
    const auto at = [](const QString& s, qsizetype i) -> char16_t { return i < s.size() ? s[i].unicode() : 0; };
    const auto isDigit = [](char16_t c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    qsizetype i = 0, j = 0;
    for (;;) {
        // Letters are matched with their case, unlike in VXCompareNoCase.
        while (isLetter(at(s1, i)) && at(s1, i) == at(s2, j)) {
            ++i;
            ++j;
        }
        if (!isDigit(at(s1, i)) || !isDigit(at(s2, j)))
            break;
        // Leading zeros are skipped, so numbers of any length compare by their digits.
        qsizetype a = i, b = j;
        while (at(s1, a) == '0')
            ++a;
        while (at(s2, b) == '0')
            ++b;
        qsizetype ea = a, eb = b;
        while (isDigit(at(s1, ea)))
            ++ea;
        while (isDigit(at(s2, eb)))
            ++eb;
        // Without leading zeros the longer run of digits is the larger number: for "R2" and "R10"
        // the lengths are 1 and 2, so R2 comes first.
        if (ea - a != eb - b)
            return ea - a < eb - b ? -1 : 1;
        for (; a < ea; ++a, ++b) {
            if (at(s1, a) != at(s2, b))
                return at(s1, a) < at(s2, b) ? -1 : 1;
        }
        // After equal numbers the next group of letters and digits is compared. "U1A2" and
        // "U01A10" agree on U, 1 and A, and then 2 comes before 10. i and j can differ from here
        // on because of skipped zeros.
        i = ea;
        j = eb;
    }
    // The rest compares by code unit. "R1" and "R01" both end here, so they count as equal and
    // share a rank.
    for (;; ++i, ++j) {
        const char16_t x = at(s1, i), y = at(s2, j);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int VXCompareQueryKeys(const VXQueryKey& a, const VXQueryKey& b)
{
    // Both keys are read by the kind of a. Different layers with the same text still compare
    // equal.
    switch (a.kind) {
    case VXQueryKey::Number:
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    case VXQueryKey::LayerText:
        return a.layer == b.layer ? 0 : VXCompareNoCase(LayerText(a.layer), LayerText(b.layer));
    case VXQueryKey::Text:
        return VXCompareNoCase(a.text, b.text);
    case VXQueryKey::RefDes:
        return VXCompareRefDes(a.text, b.text);
    }
    return 0;
}

QString VXQueryOrientationText(int code)
{
    static const char* const texts[] = {"R0", "R90", "R180", "R270", "MX", "MY", "R90+MX", "R90+MY"};
    return code >= 0 && code < 8 ? QLatin1String(texts[code]) : QString();
}

int VXQueryRotationKey(int code)
{
    // Only the rotation counts: MX and MY (4 and 5) sort with R0, and R90+MX and R90+MY (6 and 7)
    // with R90.
    if (code >= 0 && code <= 3)
        return code;
    return code == 4 || code == 5 ? 0 : 1;
}

namespace {

// v with five decimals, as to_chars (and printf's "%.5f") writes it, into buf; the length. A
// saved pane writes two per row, so the digits come from v scaled to an integer where that
// rounds the same way, which is wherever the scaled value is not close to a half: its error is a
// few millionths at most over the range of int32_t nanometres in any units.
int FixedFive(double v, char* buf, size_t size)
{
    // For v = 12.345678 scaled is about 1234567.8 and below is 1234567. The remainder of 0.8
    // rounds n up to 1234568, which is written as 12 and 34568.
    const double scaled = std::abs(v) * 1e5;
    const double below = std::floor(scaled);
    // Close to a half the error of the multiplication could tip the rounding the wrong way, and
    // very large values leave too little precision for the remainder, so to_chars decides these
    // from v itself.
    if (scaled >= 1e15 || std::abs(scaled - below - 0.5) < 1e-3)
        return int(std::to_chars(buf, buf + size, v, std::chars_format::fixed, 5).ptr - buf);
    const uint64_t n = uint64_t(below) + (scaled - below > 0.5 ? 1 : 0);
    char* p = buf;
    // signbit rather than v < 0 keeps the sign of negative zero, and -0.000001 comes out as
    // "-0.00000", as to_chars writes it.
    if (std::signbit(v))
        *p++ = '-';
    p = std::to_chars(p, buf + size, n / 100'000).ptr;
    *p++ = '.';
    uint64_t fraction = n % 100'000;
    // Filled from the last digit back, so leading zeros of the fraction are kept: 42 becomes
    // 00042.
    for (int i = 4; i >= 0; --i, fraction /= 10)
        p[i] = char('0' + fraction % 10);
    return int(p + 5 - buf);
}

} // namespace

QString VXFormatQueryDistance(int32_t nm, int units)
{
    const double v = double(nm) * UnitsPerNanometre[IsValidUnits(units) ? units : kUnitsMillimetre];
    char buf[48];
    const int length = FixedFive(v, buf, sizeof buf);
    // Right-aligned in eight characters, made in one piece: a saved pane makes two per row.
    const int pad = std::max(0, 8 - length);
    char padded[56];
    std::memset(padded, ' ', size_t(pad));
    std::memcpy(padded + pad, buf, size_t(length));
    return QString::fromLatin1(padded, pad + length);
}

// Gives null without a job or application, or when the active view is of another class; callers
// then leave the view alone.
CVXView* VXQueryActiveView(CVXJob* job)
{
    IVXAppServices* app = job ? job->GetApp() : nullptr;
    return app ? dynamic_cast<CVXView*>(app->GetActiveView()) : nullptr;
}

// ---- CVXQuerySortNode ------------------------------------------------------------------------

int CVXQuerySortNode::Compare(int column, const CVXSortNode& other) const
{
    return VXCompareQueryKeys(GetSortKey(column), static_cast<const CVXQuerySortNode&>(other).GetSortKey(column));
}

// The default for rows that stand for no drawn object. The pane takes null as the sign to ask for
// the step-and-repeat page.
std::unique_ptr<CVXDrawRef> CVXQuerySortNode::MakeRef() const
{
    return nullptr;
}

void CVXQuerySortNode::CenterView() const
{
    CVXView* view = VXQueryActiveView(GetJob());
    if (!view)
        return;
    view->SetCacheNextDraw(true);
    view->OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, GetPoint());
}

void CVXQuerySortNode::GoToLocation() const
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    // The location must be set first, because the view is told to go to the job's current location
    // and gets no point. It is set even when there is no view.
    job->SetCurrentLocation(GetPoint());
    if (CVXView* view = VXQueryActiveView(job))
        view->GoToCurrentLocation(false);
}

VXQueryKey CVXQuerySortNode::LeadingKey(int column, const VXQueryObject& object, const CVXDrawObj* record) const
{
    if (column == 1 && record)
        return LayerKey(object.layer);
    if (column == 2 && record)
        return NumberKey(ToolKey(object.layer, record->GetToolNumber()));
    return IndexKey();
}

// Pad, trace and part rows share these columns. They also come here for later columns when the
// record is gone: the index still shows and the other cells stay empty.
QString CVXQuerySortNode::LeadingText(int column, const VXQueryObject& object, const CVXDrawObj* record) const
{
    if (column == 0)
        return IndexText();
    if (!record)
        return {};
    return column == 1 ? LayerText(object.layer) : ToolText(object.layer, record->GetToolNumber());
}

// ---- CVXQueryPadNode -------------------------------------------------------------------------

CVXQueryPadNode::CVXQueryPadNode(const VXQueryObject& object, Kind kind) : VXQueryObjectRow(object), m_kind(kind)
{
    // Saves the starting values at once, so Restore has something to go back to before the first
    // accept.
    if (m_object.layer)
        Commit();
}

VXQueryKey CVXQueryPadNode::GetSortKey(int column) const
{
    const CVXPointObj* o = m_object.Point();
    if (column <= 2 || !o)
        return LeadingKey(column, m_object, o);
    switch (column) {
    case 3:
        return NumberKey(NetEndKey(*o));
    case 4:
        return NumberKey(o->GetNetCode());
    default: {
        // The key is the shown coordinate as an integer, so sorting does not depend on the display
        // units or on rounding in the text.
        int32_t x = o->x0, y = o->y;
        m_object.Show(x, y);
        return NumberKey(column == 5 ? x : y);
    }
    }
}

QString CVXQueryPadNode::GetCellText(int column) const
{
    const CVXPointObj* o = m_object.Point();
    if (column <= 2 || !o)
        return LeadingText(column, m_object, o);
    switch (column) {
    case 3:
        return CVXPointRef::GetStrNetPointType(o->IsCovered(), o->IsTestPoint(), o->GetNetPointType());
    case 4:
        return QString::number(unsigned(o->GetNetCode()));
    case 5:
    case 6: {
        int32_t x = o->x0, y = o->y;
        m_object.Show(x, y);
        return VXFormatQueryDistance(column == 5 ? x : y, Units(GetJob()));
    }
    default:
        return {};
    }
}

bool CVXQueryPadNode::Commit()
{
    const CVXPointObj* o = m_object.Point();
    if (!o)
        return true;
    // The coordinates are saved as shown, which is also the form in which Restore compares them
    // and hands them to the reference.
    m_savedX = o->x0;
    m_savedY = o->y;
    m_object.Show(m_savedX, m_savedY);
    m_savedToolNet.Save(*o, GetJob());
    return true;
}

bool CVXQueryPadNode::Restore()
{
    const CVXPointObj* o = m_object.Point();
    if (!o)
        return true;
    // Both coordinates are copied before anything is written, as o points to the live record that
    // SetX may change.
    int32_t x = o->x0, y = o->y;
    m_object.Show(x, y);
    std::unique_ptr<CVXDrawRef> ref;
    if (x != m_savedX)
        Writer<CVXPointRef>(ref, *this)->SetX(m_savedX);
    if (y != m_savedY)
        Writer<CVXPointRef>(ref, *this)->SetY(m_savedY);
    m_savedToolNet.Restore(*o, ref, *this);
    return true;
}

std::unique_ptr<CVXDrawRef> CVXQueryPadNode::MakeRef() const
{
    std::unique_ptr<CVXPointRef> ref;
    if (m_kind == Hole)
        ref = std::make_unique<CVXHoleRef>(m_object.layer, 0, m_object.placement);
    else
        ref = std::make_unique<CVXAperturePadRef>(m_object.layer, 0, m_object.placement);
    // The reference is made for the layer and placement only; this points it at the row's record.
    ref->SetCurrent(m_object.chunk, m_object.slot);
    return ref;
}

// ---- CVXQueryTraceNode -----------------------------------------------------------------------

CVXQueryTraceNode::CVXQueryTraceNode(const VXQueryObject& object, Kind kind) : VXQueryObjectRow(object), m_kind(kind)
{
    if (m_object.layer)
        Commit();
}

namespace {

// The Path text of a line record: an arc's sense as shown (a mirroring placement turns it).
uint32_t PathTextId(const VXQueryObject& object, const CVXLineObj& o)
{
    if (!o.IsArcHead())
        return IDS_STRAIGHT;
    const CVXStepAndRepeatInfo* p = object.placement;
    const bool mirrored = p && !p->IsOffsetOnly() && p->GetTransformMatrix().IsMirrored();
    // The comparison works as an exclusive or: a clockwise arc under a mirroring placement reads
    // as IDS_CCW, and a counterclockwise one as IDS_CW.
    return o.GetIsClockwise() != mirrored ? IDS_CW : IDS_CCW;
}

} // namespace

VXQueryKey CVXQueryTraceNode::GetSortKey(int column) const
{
    const CVXLineObj* o = m_object.Line();
    if (column <= 2 || !o)
        return LeadingKey(column, m_object, o);
    switch (column) {
    case 3:
        return NumberKey(o->GetNetCode());
    case 4:
        return NumberKey(o->GetCompensation());
    case 5:
        return NumberKey(m_object.LineEnd(false).x);
    case 6:
        return NumberKey(m_object.LineEnd(false).y);
    case 7:
        // Sorted by the loaded words, so the order is that of the texts in the cells.
        return TextKey(LoadStr(PathTextId(m_object, *o)));
    case 8:
        return NumberKey(m_object.LineEnd(true).x);
    default:
        return NumberKey(m_object.LineEnd(true).y);
    }
}

QString CVXQueryTraceNode::GetCellText(int column) const
{
    const CVXLineObj* o = m_object.Line();
    if (column <= 2 || !o)
        return LeadingText(column, m_object, o);
    const int units = Units(GetJob());
    switch (column) {
    case 3:
        return QString::number(unsigned(o->GetNetCode()));
    case 4:
        return QString::number(unsigned(o->GetCompensation()));
    case 5:
        return VXFormatQueryDistance(m_object.LineEnd(false).x, units);
    case 6:
        return VXFormatQueryDistance(m_object.LineEnd(false).y, units);
    case 7:
        return LoadStr(PathTextId(m_object, *o));
    case 8:
        return VXFormatQueryDistance(m_object.LineEnd(true).x, units);
    case 9:
        return VXFormatQueryDistance(m_object.LineEnd(true).y, units);
    default:
        return {};
    }
}

bool CVXQueryTraceNode::Commit()
{
    const CVXLineObj* o = m_object.Line();
    if (!o)
        return true;
    // The ends are taken through LineEnd, so straight lines, arcs and test points are saved in the
    // same way, in shown coordinates.
    const CVXPoint start = m_object.LineEnd(false), end = m_object.LineEnd(true);
    m_savedStartX = start.x;
    m_savedStartY = start.y;
    m_savedEndX = end.x;
    m_savedEndY = end.y;
    m_savedComp = uint8_t(o->GetCompensation());
    m_savedToolNet.Save(*o, GetJob());
    return true;
}

bool CVXQueryTraceNode::Restore()
{
    const CVXLineObj* o = m_object.Line();
    if (!o)
        return true;
    // Both ends are read before the first write, so each comparison sees the values from before
    // this Restore. Unchanged coordinates are not written, and if nothing differs no reference is
    // made.
    const CVXPoint start = m_object.LineEnd(false), end = m_object.LineEnd(true);
    std::unique_ptr<CVXDrawRef> ref;
    if (start.x != m_savedStartX)
        Writer<CVXLineRef>(ref, *this)->SetXStart(m_savedStartX);
    if (end.x != m_savedEndX)
        Writer<CVXLineRef>(ref, *this)->SetXEnd(m_savedEndX);
    if (start.y != m_savedStartY)
        Writer<CVXLineRef>(ref, *this)->SetYStart(m_savedStartY);
    if (end.y != m_savedEndY)
        Writer<CVXLineRef>(ref, *this)->SetYEnd(m_savedEndY, 0);
    m_savedToolNet.Restore(*o, ref, *this);
    if (o->GetCompensation() != m_savedComp)
        Writer<CVXLineRef>(ref, *this)->SetCompensation(m_savedComp);
    return true;
}

std::unique_ptr<CVXDrawRef> CVXQueryTraceNode::MakeRef() const
{
    const CVXLineObj* record = m_object.Line();
    // Traces and routs are built straight from the record; a plain line leaves the switch and is
    // pointed at its chunk and slot below.
    switch (m_kind) {
    case Trace:
        return std::make_unique<CVXTraceRef>(record, m_object.layer, m_object.placement);
    case Rout:
        return std::make_unique<CVXRoutRef>(record, m_object.layer, m_object.placement);
    case Line:
        break;
    }
    auto ref = std::make_unique<CVXLineRef>(m_object.layer, 0, m_object.placement, 0, 1, 0);
    ref->SetCurrent(m_object.chunk, m_object.slot);
    return ref;
}

// ---- CVXQueryPartNode ------------------------------------------------------------------------

VXQueryKey CVXQueryPartNode::GetSortKey(int column) const
{
    const CVXPointObj* o = m_object.Point();
    if (column <= 2 || !o)
        return LeadingKey(column, m_object, o);
    switch (column) {
    case 3:
        return NumberKey(GetPoint().x);
    case 4:
        return NumberKey(GetPoint().y);
    case 5:
        // The RefDes kind makes R2 sort before R10, while the part ID in column 7 compares as
        // ordinary text.
        return TextKey(CVXPartObj(*o).GetRefDeg(m_object.layer), VXQueryKey::RefDes);
    case 6:
        // The angle goes in by its bits, so 90.25 and 90.5 stay apart, which a conversion to an
        // integer would lose.
        return NumberKey(DoubleKey(o->GetRotateDegrees()));
    case 7:
        return TextKey(CVXPartObj(*o).GetPartID(m_object.layer));
    default:
        return NumberKey(o->GetFiducial());
    }
}

QString CVXQueryPartNode::GetCellText(int column) const
{
    const CVXPointObj* o = m_object.Point();
    if (column <= 2 || !o)
        return LeadingText(column, m_object, o);
    switch (column) {
    case 3:
        return VXFormatQueryDistance(GetPoint().x, Units(GetJob()));
    case 4:
        return VXFormatQueryDistance(GetPoint().y, Units(GetJob()));
    case 5:
        return CVXPartObj(*o).GetRefDeg(m_object.layer);
    case 6: {
        char buf[48];
        // to_chars ignores the locale, so the decimal sign is a point in any language: 90 gives
        // "90.000000".
        const auto r = std::to_chars(buf, buf + sizeof buf, o->GetRotateDegrees(), std::chars_format::fixed, 6);
        return QString::fromLatin1(buf, int(r.ptr - buf));
    }
    case 7:
        return CVXPartObj(*o).GetPartID(m_object.layer);
    case 8:
        return QString::number(unsigned(o->GetFiducial()));
    default:
        return {};
    }
}

std::unique_ptr<CVXDrawRef> CVXQueryPartNode::MakeRef() const
{
    auto ref = std::make_unique<CVXPartRef>(m_object.layer, 0, m_object.placement);
    ref->SetCurrent(m_object.chunk, m_object.slot);
    return ref;
}

// ---- CVXQueryPanelNode -----------------------------------------------------------------------

CVXQueryPanelNode::CVXQueryPanelNode(CVXStepAndRepeatInfo* copy) : VXQueryRowClass(false), m_copy(copy)
{
    if (m_copy)
        Commit();
}

VXQueryKey CVXQueryPanelNode::GetSortKey(int column) const
{
    if (column == 0 || !m_copy)
        return IndexKey();
    switch (column) {
    case 1:
        return LayerKey(m_copy->GetDataLayer());
    case 2:
        return NumberKey(m_copy->GetXOffset());
    case 3:
        return NumberKey(m_copy->GetYOffset());
    case 4:
        // The cell shows the full orientation, but the key counts the rotation alone, so R0, MX
        // and MY tie and the next sorted column orders them.
        return NumberKey(VXQueryRotationKey(m_copy->GetTransformMatrix().GetOrientation()));
    default: {
        const CVXDataLayer* layer = m_copy->GetDataLayer();
        return TextKey(layer ? layer->GetSourceFileName() : QString());
    }
    }
}

QString CVXQueryPanelNode::GetCellText(int column) const
{
    if (column == 0 || !m_copy)
        return column == 0 ? IndexText() : QString();
    const CVXDataLayer* layer = m_copy->GetDataLayer();
    switch (column) {
    case 1:
        return LayerText(layer);
    case 2:
        return VXFormatQueryDistance(m_copy->GetXOffset(), Units(GetJob()));
    case 3:
        return VXFormatQueryDistance(m_copy->GetYOffset(), Units(GetJob()));
    case 4:
        return VXQueryOrientationText(m_copy->GetTransformMatrix().GetOrientation());
    case 5:
        return layer ? layer->GetSourceFileName() : QString();
    default:
        return {};
    }
}

bool CVXQueryPanelNode::Commit()
{
    if (!m_copy)
        return true;
    // A panel row works on the copy itself, so its offsets are saved directly and not passed
    // through a placement.
    m_savedX = m_copy->GetXOffset();
    m_savedY = m_copy->GetYOffset();
    m_savedOrientation = m_copy->GetTransformMatrix().GetOrientation();
    return true;
}

bool CVXQueryPanelNode::Restore()
{
    if (!m_copy)
        return true;
    // SetOffset takes both values, so a change in one of them writes the pair. The orientation is
    // checked and written on its own.
    if (m_copy->GetXOffset() != m_savedX || m_copy->GetYOffset() != m_savedY)
        m_copy->SetOffset(m_savedX, m_savedY);
    if (m_copy->GetTransformMatrix().GetOrientation() != m_savedOrientation)
        m_copy->SetTransformMatrix(CVXOrthoTransformMatrix(m_savedOrientation));
    return true;
}

CVXJob* CVXQueryPanelNode::GetJob() const
{
    const CVXDataLayer* layer = m_copy ? m_copy->GetDataLayer() : nullptr;
    return layer ? layer->GetJob() : nullptr;
}

CVXPoint CVXQueryPanelNode::GetPoint() const
{
    const CVXRect r = m_copy ? m_copy->GetExtents() : CVXRect::Empty();
    if (r.IsEmpty())
        return {};
    // The centre of the extents. The sum is made in double because two large coordinates can
    // exceed 32 bits: 2,000,000,000 and 1,000,000,000 give 1,500,000,000.
    return {RoundToInt((double(r.left) + r.right) / 2), RoundToInt((double(r.top) + r.bottom) / 2)};
}
