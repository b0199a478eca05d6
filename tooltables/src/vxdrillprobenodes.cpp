/*
 * Presents a drill or a probe as a row of eight fixed columns: cell texts, checked edits, sort
 * order and listing lines. The shared base class takes its captions, widths and image from a
 * layout, and the two derived classes translate between columns and the fields of their tool.
 * Unlike aperture rows, these keep no working copy: an accepted edit is written to the tool at
 * once. A row without a tool has no columns, so its cells read as empty and comparisons with it
 * give 0.
 */
#include "tooltables/vxdrillprobenodes.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxui/vxunitstext.h"

namespace {

template <class T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Captions and widths are indexed by column, so both lists must follow the order of the drill's
// column constants.
const CVXEightColumnToolNode::Layout kDrillLayout = {
    {toolstr::kBlankCaption, toolstr::kShortName, toolstr::kDiameter, toolstr::kTCode, toolstr::kVisible,
     toolstr::kPlated, toolstr::kSpindle, toolstr::kFeedSpeed},
    {15, 15, 15, 9, 9, 9, 15, 15},
    TOOLIMAGE_DRILL};
const CVXEightColumnToolNode::Layout kProbeLayout = {
    {toolstr::kBlankCaption, toolstr::kShortName, toolstr::kType, toolstr::kPinLength, toolstr::kShaftDiameter,
     toolstr::kHeadDiameter, toolstr::kFootDiameter, toolstr::kMaxDeflection},
    {15, 15, 20, 15, 15, 15, 15, 15},
    TOOLIMAGE_PROBE};
constexpr uint32_t kProbeTypeNames = 61473; // 61473-61477

} // namespace

// ---- both ----

CVXEightColumnToolNode::CVXEightColumnToolNode(SortHistory& history, CVXTool* tool, bool unitsFromToolList,
                                               const Layout& layout)
    : CVXBaseToolNode(history, tool, unitsFromToolList, tool ? kColumnCount : 0), m_layout(layout)
{
}

// Tested against the fixed number of columns, not GetColumnCount, so a row without a tool can
// still supply the captions.
QString CVXEightColumnToolNode::GetColumnHeader(int column) const
{
    return column >= 0 && column < kColumnCount ? LoadStr(m_layout.captions[column]) : QString();
}

int CVXEightColumnToolNode::GetImageIndex() const
{
    return StateImage(m_layout.visibleImage);
}

// Without a tool neither line: an empty table lists no captions.
QString CVXEightColumnToolNode::GetHeaderLine() const
{
    return m_tool ? ListingLine(0, kColumnCount - 1, m_layout.widths, true) : QString();
}

// The fields start at column 0, so the mark column takes up its width in the listing.
QString CVXEightColumnToolNode::GetRowLine() const
{
    return m_tool ? ListingLine(0, GetColumnCount() - 1, m_layout.widths, false) : QString();
}

// ---- drills ----

SortHistory& CVXDrillToolNode::ClassHistory()
{
    // Shared by the drill rows and separate from the probes' history, since the same column number
    // means something else there.
    static SortHistory history;
    return history;
}

CVXDrillToolNode::CVXDrillToolNode() : CVXEightColumnToolNode(ClassHistory(), nullptr, true, kDrillLayout) {}

CVXDrillToolNode::CVXDrillToolNode(CVXDrill* tool, bool unitsFromToolList)
    : CVXEightColumnToolNode(ClassHistory(), tool, unitsFromToolList, kDrillLayout)
{
}

CVXDrill* CVXDrillToolNode::Drill() const
{
    // The cast is unchecked; it holds because the constructors accept a CVXDrill or null and
    // nothing else.
    return static_cast<CVXDrill*>(m_tool);
}

// Drills have no types to choose from: position 0 gives the blank caption and the others no text.
QString CVXDrillToolNode::GetTypeName(int index) const
{
    return index == 0 ? LoadStr(toolstr::kBlankCaption) : QString();
}

int CVXDrillToolNode::GetCellKind(int column) const
{
    static constexpr int kinds[kColumnCount] = {TOOLCELL_READONLY, TOOLCELL_READONLY, TOOLCELL_LENGTH, TOOLCELL_INTEGER,
                                     TOOLCELL_BOOL,     TOOLCELL_BOOL,     TOOLCELL_TEXT,   TOOLCELL_LENGTH};
    return column >= 0 && column < kColumnCount ? kinds[column] : TOOLCELL_READONLY;
}

// Gives positions in a TRUE/FALSE list, where 0 is TRUE. The two columns look opposite because one
// flag says invisible and the other plated; a visible, plated drill gives 0 for both.
int CVXDrillToolNode::GetBoolValue(int column) const
{
    const CVXDrill* d = Drill();
    if (!d)
        return -1;
    if (column == COL_VISIBLE)
        return d->IsInvisible() ? 1 : 0;
    if (column == COL_PLATED)
        return d->IsPlated() ? 0 : 1;
    return -1;
}

namespace {
// Feed speeds in the units per minute of a units index: millimetres, else inches (mils too).
// A table without a job converts as a job would.
double FeedToUnitsPerMinute(const CVXJob* job, int32_t nmps, int units)
{
    if (job)
        return job->NMperSecToImperialOrMetricPerMin(nmps, units);
    // Nanometres per second times 60, divided by the nanometres in a metre or an inch: 50,000,000
    // is 3 metres per minute, and 10,160,000 is 24 inches per minute. The cast comes first because
    // 50,000,000 * 60 no longer fits in 32 bits.
    return double(nmps) * 60.0 / (units == kUnitsMillimetre ? 1e9 : 25'400'000.0);
}

int32_t FeedFromUnitsPerMinute(const CVXJob* job, double value, int units)
{
    if (job)
        return job->ImperialOrMetricPerMinToNMperSec(value, units, nullptr);
    // The reverse of FeedToUnitsPerMinute, rounded to whole nanometres per second: 3 metres per
    // minute gives 50,000,000.
    return RoundToInt(value * (units == kUnitsMillimetre ? 1e9 : 25'400'000.0) / 60.0);
}
} // namespace

QString CVXDrillToolNode::GetCellText(int column) const
{
    const CVXDrill* d = Drill();
    if (!d || column < 0 || column >= GetColumnCount())
        return {};
    switch (column) {
    case COL_SHORT_TEXT:
        return d->GetStrShortText();
    case COL_DIAMETER:
        return LengthText(d->GetWidth(), false);
    case COL_TOOL_SELECT:
        return QString::number(d->GetToolSelectCode());
    case COL_VISIBLE:
        return d->IsInvisible() ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    case COL_PLATED:
        return d->IsPlated() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case COL_SPINDLE:
        // The diameter is shown even for an undefined drill; the undefined text stands in the
        // spindle column and the feed speed stays blank. The code is shown as an unsigned 16-bit
        // number, the form in which SetCellText stores it.
        return d->IsUndefined() ? LoadStr(toolstr::kUndefined) : QString::number(uint16_t(d->GetSpindleCode()));
    case COL_FEED_SPEED: {
        if (d->IsUndefined())
            return {};
        const int units = GetDisplayUnits();
        return FormatVXUserDistance(FeedToUnitsPerMinute(GetJob(), d->GetFeedSpeed(), units), units);
    }
    default:
        return {};
    }
}

// Checks the typed columns without changing the drill. The list columns pass, because they send a
// position and not typed text.
bool CVXDrillToolNode::CheckCellText(int column, const QString& text) const
{
    switch (column) {
    case COL_DIAMETER:
        return CheckDistance(text, false);
    case COL_FEED_SPEED:
        return CheckDistance(text, true);
    case COL_TOOL_SELECT:
    case COL_SPINDLE:
        return CheckInteger(text);
    default:
        return true;
    }
}

// The text is checked before the switch, so a refusal leaves the drill as it was. Without a tool
// the edit counts as done; a negative column is refused.
bool CVXDrillToolNode::SetCellText(int column, const QString& text)
{
    CVXDrill* d = Drill();
    if (!d)
        return true;
    if (column < 0)
        return false;
    if (!CheckCellText(column, text))
        return false;
    // Used by the integer and list columns. Diameter and feed speed read the text again as a
    // decimal number.
    const int position = TextToInt(text);
    switch (column) {
    case COL_DIAMETER:
        d->SetWidth(ToNanometres(TextToDouble(text)), nullptr);
        VXDefineWhenValid(d);
        break;
    case COL_TOOL_SELECT:
        // An unchanged number needs no duplicate check and no write.
        if (position != d->GetToolSelectCode()) {
            if (!CheckDuplicateCode(text, QLatin1Char('T')))
                return false;
            d->SetToolSelectCode(position, nullptr, true);
        }
        break;
    case COL_VISIBLE:
        // A list with nothing chosen sends -1, which changes nothing.
        if (position >= 0)
            d->SetInvisibility(position == 0 ? 0 : 1);
        break;
    case COL_PLATED:
        // TRUE keeps a via (2) a via.
        if (position == 0 && !d->IsPlated())
            d->SetPlated(1);
        else if (position > 0)
            d->SetPlated(0);
        break;
    case COL_SPINDLE:
        d->SetSpindleCode(uint16_t(position), nullptr);
        break;
    case COL_FEED_SPEED:
        // Must use the same units as GetCellText, or a feed speed entered unchanged would alter
        // the stored value.
        d->SetFeedSpeed(FeedFromUnitsPerMinute(GetJob(), TextToDouble(text), GetDisplayUnits()));
        break;
    default:
        break;
    }
    return true;
}

// Rows without a tool and columns without a sort value, such as the mark column, compare as equal.
int CVXDrillToolNode::Compare(int column, const CVXSortNode& otherNode) const
{
    const CVXDrill* a = Drill();
    const CVXDrill* b = static_cast<const CVXDrillToolNode&>(otherNode).Drill();
    if (!a || !b)
        return 0;
    switch (column) {
    case COL_SHORT_TEXT:
        return Order(a->GetIndex(), b->GetIndex());
    case COL_DIAMETER:
        return Order(a->GetWidth(), b->GetWidth());
    case COL_TOOL_SELECT:
        return Order(a->GetToolSelectCode(), b->GetToolSelectCode());
    case COL_VISIBLE:
        return Order(a->IsInvisible(), b->IsInvisible());
    case COL_PLATED:
        return Order(a->IsPlated(), b->IsPlated());
    case COL_SPINDLE:
    case COL_FEED_SPEED:
        // Spindle and feed count only for defined drills: those come first, and two undefined
        // drills are equal. The diameter above is compared regardless.
        if (a->IsUndefined() || b->IsUndefined())
            return Order(a->IsUndefined(), b->IsUndefined());
        return column == COL_SPINDLE ? Order(a->GetSpindleCode(), b->GetSpindleCode())
                           : Order(a->GetFeedSpeed(), b->GetFeedSpeed());
    default:
        return 0;
    }
}

// ---- probes ----

SortHistory& CVXProbeToolNode::ClassHistory()
{
    static SortHistory history;
    return history;
}

CVXProbeToolNode::CVXProbeToolNode() : CVXEightColumnToolNode(ClassHistory(), nullptr, true, kProbeLayout) {}

CVXProbeToolNode::CVXProbeToolNode(CVXProbe* tool, bool unitsFromToolList)
    : CVXEightColumnToolNode(ClassHistory(), tool, unitsFromToolList, kProbeLayout)
{
}

CVXProbe* CVXProbeToolNode::Probe() const
{
    // Unchecked in the same way as the drill's cast: the constructors take a CVXProbe or null.
    return static_cast<CVXProbe*>(m_tool);
}

QString CVXProbeToolNode::GetTypeName(int index) const
{
    return index >= 0 && index < 5 ? LoadStr(kProbeTypeNames + uint32_t(index)) : QString();
}

// Types 0 to 3 are their own positions in the list; other values share the last entry, 4. -1 means
// there is no tool.
int CVXProbeToolNode::GetTypeIndex() const
{
    const CVXProbe* p = Probe();
    if (!p)
        return -1;
    return p->GetType() >= 0 && p->GetType() <= 3 ? p->GetType() : 4;
}

// The five lengths form one run of columns from COL_PIN_LENGTH to COL_MAX_DEFLECTION, and several
// methods here rely on that order.
int CVXProbeToolNode::GetCellKind(int column) const
{
    if (column == COL_TYPE)
        return TOOLCELL_TYPE;
    return column >= COL_PIN_LENGTH && column <= COL_MAX_DEFLECTION ? TOOLCELL_LENGTH : TOOLCELL_READONLY;
}

// Expects a tool and one of the five length columns. Neither is checked here, and a column not
// named falls to the maximum deflection, so callers filter first.
int32_t CVXProbeToolNode::LengthOf(int column) const
{
    const CVXProbe* p = Probe();
    switch (column) {
    case COL_PIN_LENGTH: return p->pinLength;
    case COL_SHAFT_DIAMETER: return p->shaft;
    case COL_HEAD_DIAMETER: return p->head;
    case COL_FOOT_DIAMETER: return p->foot;
    default: return p->maxDeflection;
    }
}

QString CVXProbeToolNode::GetCellText(int column) const
{
    const CVXProbe* p = Probe();
    if (!p || column < 0 || column >= GetColumnCount())
        return {};
    if (column == COL_SHORT_TEXT)
        return p->GetStrShortText();
    if (column == COL_TYPE)
        return p->GetTypeStr();
    if (column < COL_PIN_LENGTH)
        return {};
    // The first length column carries the undefined text for the whole row, and the other four
    // stay blank.
    if (p->IsUndefined())
        return column == COL_PIN_LENGTH ? LoadStr(toolstr::kUndefined) : QString();
    return LengthText(LengthOf(column), false);
}

// Edits outside the type and length columns are ignored and count as success, as does a type
// position outside 0 to 4.
bool CVXProbeToolNode::SetCellText(int column, const QString& text)
{
    CVXProbe* p = Probe();
    if (!p)
        return true;
    if (column < 0)
        return false;
    // Choosing a type is enough to make the probe defined, even before a length is entered.
    if (column == COL_TYPE) {
        const int type = TextToInt(text);
        if (type >= 0 && type <= 4) {
            p->SetType(type);
            p->SetUndefined(false);
            p->ChangeVersion(true);
        }
        return true;
    }
    if (column < COL_PIN_LENGTH || column > COL_MAX_DEFLECTION)
        return true;
    // Checked before anything is written, so refused text changes neither the length nor the
    // undefined state.
    if (!CheckPositiveDistance(text))
        return false;
    const int32_t nm = ToNanometres(TextToDouble(text));
    // The order must match the length columns and LengthOf, because the column picks the entry:
    // COL_PIN_LENGTH + 2 writes the head diameter.
    int32_t* fields[] = {&p->pinLength, &p->shaft, &p->head, &p->foot, &p->maxDeflection};
    *fields[column - COL_PIN_LENGTH] = nm;
    p->SetUndefined(false);
    // The bound rectangle first, so that the change notice carries the new size.
    if (column >= COL_SHAFT_DIAMETER && column <= COL_FOOT_DIAMETER)
        p->UpdateBoundRect();
    p->ChangeVersion(true);
    return true;
}

// Short names are ordered by the tool's index and not by their text, so the rows follow the order
// of the table.
int CVXProbeToolNode::Compare(int column, const CVXSortNode& otherNode) const
{
    const auto& other = static_cast<const CVXProbeToolNode&>(otherNode);
    const CVXProbe* a = Probe();
    const CVXProbe* b = other.Probe();
    if (!a || !b)
        return 0;
    if (column == COL_SHORT_TEXT)
        return Order(a->GetIndex(), b->GetIndex());
    // Types are ordered by the text shown, not by type number, so the result follows the displayed
    // names.
    if (column == COL_TYPE)
        return VXCompareBytes(a->GetTypeStr(), b->GetTypeStr());
    if (column < COL_PIN_LENGTH || column > COL_MAX_DEFLECTION)
        return 0;
    // Defined probes come first, and two undefined ones are equal. This must precede LengthOf,
    // whose values GetCellText does not show for an undefined probe.
    if (a->IsUndefined() || b->IsUndefined())
        return Order(a->IsUndefined(), b->IsUndefined());
    return Order(LengthOf(column), other.LengthOf(column));
}

