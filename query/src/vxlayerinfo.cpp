#include "query/vxlayerinfo.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"
#include "vxui/vxunitstext.h"

#include <algorithm>
#include <charconv>

namespace {

// Edit codes of objects that an edit deleted or replaced (kept only for undo).
constexpr unsigned kDeletedOrSuperseded = kVXEditDeleted | kVXEditSuperseded;

// The value written with a fixed number of decimals and read back, so that it carries no more
// decimals than the job shows.
double RoundToDecimals(double value, int decimals)
{
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                       std::clamp(decimals, 0, 17));
    if (written.ec != std::errc())
        return value;
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

} // namespace

VXLayerKind VXLayerKindOfSlot(int toolListSlot)
{
    switch (VXToolListKindOfSlot(toolListSlot)) {
    case VXToolListKind::Apertures: return VXLayerKind::PadsTraces;
    case VXToolListKind::Drills: return VXLayerKind::Drills;
    case VXToolListKind::Probes: return VXLayerKind::Testpoints;
    case VXToolListKind::BOM: return VXLayerKind::Parts;
    default: return VXLayerKind::None;
    }
}

QString VXLayerInfoNumber(double value)
{
    char text[64];
    // Adding zero turns a negative zero (a tiny negative value rounded) into "0".
    const auto written = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::general, 10);
    return QString::fromLatin1(text, written.ptr - text);
}

CVXLayerInfo::CVXLayerInfo(CVXDataLayer* layer)
    : m_layer(layer), m_toolList(layer->GetToolList()), m_kind(VXLayerKindOfSlot(layer->GetToolListNum()))
{
    m_tools.resize(m_toolList ? size_t(m_toolList->GetNTools()) : 0);
    CollectPanels();
    CountLayerPoints();
    CountLayerLines();
}

void CVXLayerInfo::CollectPanels()
{
    const int count = m_layer->GetStepAndRepeatCount();
    m_panels.resize(size_t(count));
    if (count == 0)
        return;
    const CVXStepAndRepeatInfo* first = m_layer->GetNthStepAndRepeat(0);
    const int32_t x0 = first->GetXOffset();
    const int32_t y0 = first->GetYOffset();
    for (int i = 0; i < count; ++i) {
        const CVXStepAndRepeatInfo* copy = m_layer->GetNthStepAndRepeat(i);
        Panel& panel = m_panels[size_t(i)];
        ParseCopyText(copy->GetDescription(), &panel.rotation, &panel.mirroring);
        panel.xOffset = copy->GetXOffset();
        panel.yOffset = copy->GetYOffset();
        if (panel.xOffset == x0)
            ++m_yCopies;
        if (panel.yOffset == y0)
            ++m_xCopies;
    }
}

void CVXLayerInfo::ParseCopyText(const QString& description, QString* rotation, QString* mirroring)
{
    const qsizetype paren = description.indexOf(QLatin1Char('('));
    const qsizetype m = description.indexOf(QLatin1Char('M'));
    const qsizetype r = description.indexOf(QLatin1Char('R'));
    *mirroring = m != -1 ? description.mid(m + 1, 1) : QString();
    if (r == -1) {
        *rotation = QStringLiteral("0");
        return;
    }
    const qsizetype end = m != -1 ? m : paren;
    const qsizetype length = end - (r + 1);
    *rotation = length < 0 ? QString() : description.mid(r + 1, length);
}

namespace {

// The tool numbers whose objects the walk leaves out: hidden tools of the list (a number past
// the list's end is never hidden). Empty when no tool is hidden.
std::vector<uint8_t> HiddenTools(const CVXToolList* list)
{
    std::vector<uint8_t> hidden;
    if (!list)
        return hidden;
    const std::vector<VXToolSummary>& summaries = list->GetSummaries();
    if (std::none_of(summaries.begin(), summaries.end(), [](const VXToolSummary& t) { return t.hidden; }))
        return hidden;
    hidden.reserve(summaries.size());
    for (const VXToolSummary& t : summaries)
        hidden.push_back(t.hidden);
    return hidden;
}

} // namespace

// Objects of hidden tools are not counted. The walks take every tool and the counting leaves
// the hidden ones out by a table of tool numbers: a walk's own tool test runs object by object,
// while a walk without one steps through whole chunks at once. Tool numbers index the tools
// table directly; an object whose number is not below the tool count (a list that lost tools)
// counts in the totals only.
void CVXLayerInfo::CountLayerPoints()
{
    const std::vector<uint8_t> hidden = HiddenTools(m_toolList);
    const size_t hiddenCount = hidden.size();
    Tools* tools = m_tools.data();
    const size_t toolCount = m_tools.size();
    int64_t flashes = 0, nets = 0, activeNets = 0;
    CVXPointRef ref(m_layer, 0, 1, kDeletedOrSuperseded, 1, 0);
    while (ref.Next()) {
        const CVXPointObj& o = ref.GetRecord();
        const size_t tool = size_t(o.GetToolNumber());
        if (tool < hiddenCount && hidden[tool])
            continue;
        if (o.GetNetCode() != 0) {
            ++nets;
            if (o.GetNetPointType() != 2)
                ++activeNets;
        }
        if (tool < toolCount)
            ++tools[tool].flashes;
        ++flashes;
    }
    m_flashes += flashes;
    m_nets += nets;
    m_activeNets += activeNets;
}

// Every line object once: traces, routs, an arc (its head), a test point, each edge of a
// region. Deleted lines are left out as deleted points are.
void CVXLayerInfo::CountLayerLines()
{
    const std::vector<uint8_t> hidden = HiddenTools(m_toolList);
    const size_t hiddenCount = hidden.size();
    Tools* tools = m_tools.data();
    const size_t toolCount = m_tools.size();
    int64_t draws = 0, nets = 0;
    CVXLineRef ref(m_layer, 0, 1, kDeletedOrSuperseded, 1, 0);
    while (ref.Next()) {
        const CVXLineObj& o = ref.GetRecord();
        const size_t tool = size_t(o.GetToolNumber());
        if (tool < hiddenCount && hidden[tool])
            continue;
        if (o.GetNetCode() != 0)
            ++nets;
        if (tool < toolCount)
            ++tools[tool].draws;
        ++draws;
    }
    m_draws += draws;
    m_nets += nets;
}

int64_t CVXLayerInfo::GetCount1() const
{
    switch (m_kind) {
    case VXLayerKind::Testpoints:
        return m_draws;
    case VXLayerKind::Parts:
    case VXLayerKind::Drills:
    case VXLayerKind::PadsTraces:
        return m_flashes;
    case VXLayerKind::None:
        break;
    }
    return 0;
}

int64_t CVXLayerInfo::GetCount2() const
{
    return HasCount2() ? m_draws : 0;
}

void CVXLayerInfo::AddToTotals(CVXLayerInfoTotals& totals) const
{
    switch (m_kind) {
    case VXLayerKind::Parts:
        totals.parts += m_flashes;
        break;
    case VXLayerKind::Testpoints:
        totals.testpoints += m_draws;
        break;
    case VXLayerKind::Drills:
        totals.drills += m_flashes;
        totals.routs += m_draws;
        break;
    case VXLayerKind::PadsTraces:
        totals.pads += m_flashes;
        totals.traces += m_draws;
        break;
    case VXLayerKind::None:
        break;
    }
}

CVXJob* CVXLayerInfo::Job() const
{
    return m_layer->GetJob();
}

CVXRect CVXLayerInfo::OffsetLayerExtents() const
{
    m_layer->UpdateExtents(2, 0);
    CVXRect r = m_layer->GetExtents();
    if (!r.IsEmpty() && !m_panels.empty())
        r.OffsetSaturated(m_panels[0].xOffset, m_panels[0].yOffset);
    return r;
}

QString CVXLayerInfo::ExtentsText(const CVXRect& r, bool user) const
{
    const CVXJob* job = Job();
    if (r.IsEmpty() || !job)
        return {};
    const int u = job->GetDisplayUnits();
    const CVXPoint origin = job->GetUserOrigin();
    // User coordinates are measured from the user origin and not rounded; the difference may
    // pass the 32-bit range, so it is taken in 64 bits.
    const auto text = [&](int32_t v, int32_t originPart) {
        if (user)
            return VXLayerInfoNumber(double(int64_t(v) - originPart) * UnitsPerNanometre[u]);
        return VXLayerInfoNumber(RoundToDecimals(v * UnitsPerNanometre[u], job->precdigits[u]));
    };
    return QStringLiteral("%1 , %2 to %3 , %4 %5")
        .arg(text(r.left, origin.x), text(r.top, origin.y), text(r.right, origin.x), text(r.bottom, origin.y),
             GetStrUnitsAbbrev(u));
}

QString CVXLayerInfo::GetAbsoluteExtentsText() const
{
    return ExtentsText(OffsetLayerExtents(), false);
}

QString CVXLayerInfo::GetUserExtentsText() const
{
    return ExtentsText(OffsetLayerExtents(), true);
}

QString CVXLayerInfo::GetPanelAbsoluteExtentsText() const
{
    CVXRect r;
    m_layer->GetStepAndRepeatExtents(&r, 0, 3);
    return ExtentsText(r, false);
}

QString CVXLayerInfo::GetPanelUserExtentsText() const
{
    CVXRect r;
    m_layer->GetStepAndRepeatExtents(&r, 0, 3);
    return ExtentsText(r, true);
}

QString CVXLayerInfo::GetToolListText() const
{
    const CVXToolList* list = m_layer->GetToolList();
    if (!list)
        return {};
    QString text = list->GetStrShortText();
    if (!list->GetName().isEmpty())
        text += QStringLiteral(" \"") + list->GetName() + QLatin1Char('"');
    return text;
}

QString CVXLayerInfo::GetShownLengthText(int32_t nm) const
{
    const CVXJob* job = Job();
    if (!job)
        return {};
    const int u = job->GetDisplayUnits();
    return VXLayerInfoNumber(RoundToDecimals(nm * UnitsPerNanometre[u], job->precdigits[u]));
}
