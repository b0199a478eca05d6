// The object page base (also the generic page), its location panels, the location editor and
// the page factory.

#include "query/objpage.h"

#include "query/queryrows.h"

#include "foundation/stringcache.h"
#include "view/vxview.h"
#include "vx/privatemessages.h"
#include "vx/propertysheet.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxunits.h"
#include "vxgd/getdata.h"
#include "vxui/vxunitstext.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// One number serves twice in EditLocation: the job looks up the dialog's caption by it, and it is
// passed to the dialog as the help topic.
constexpr int kHelpMoveSingleObject = 33528;

// Returns a reference to one shared function object, built on first use, so a replacement put in
// by VXSetObjPageGetdata takes effect for every page at once.
VXObjPageGetdata& Getdata()
{
    static VXObjPageGetdata getdata = [](CVXJob* job, int helpId, GetdataItem* items, int count,
                                          const QString& caption) {
        // The caption goes through "%s" as an argument, so a percent sign in it is printed and not
        // read as a format code. The byte array must stay alive until the call returns.
        const QByteArray text = caption.toUtf8();
        return GetdataDoModal(job, helpId, items, count, 0, "%s", text.constData());
    };
    return getdata;
}

// The seam of the tool-dimension dialogs: no dialog, every tool saved unchanged.
class CVXNoToolDims final : public IVXObjPageToolDims {
public:
    void Create(QWidget*, CVXJob*, int) override {}
    void ShowForTool(CVXApertureOrDrillTool*, CVXJob*, int) override {}
    bool SaveToTool(CVXApertureOrDrillTool*, CVXJob*, int) override { return true; }
    void ApplyReadOnly(bool) override {}
};

// Starts out empty. VXMakeObjPageToolDims takes an empty factory to mean that there is no
// dimension dialog.
VXObjPageToolDimsFactory& ToolDims()
{
    static VXObjPageToolDimsFactory factory;
    return factory;
}

// An object without a job falls back to units 0, the same entry InUnits uses for a number out of
// range.
int DisplayUnits(const CVXDrawRef& ref) { return ref.GetJob() ? ref.GetJob()->GetDisplayUnits() : 0; }

// Stored coordinates are whole nanometres. A units number below 0 or from kUnitsCount up reads
// entry 0 instead of running past the table, so -1 converts like 0.
double InUnits(int64_t nm, int units) { return double(nm) * UnitsPerNanometre[units >= 0 && units < kUnitsCount ? units : 0]; }

// The arguments go to printf-style formatting, so text for %s must be a UTF-8 char pointer and not
// a QString. With %8.5f, 1.5 becomes " 1.50000": five decimals, padded to eight characters.
QString Fmt(const char* format, auto... args) { return QString::asprintf(format, args...); }

QByteArray Abbrev(int units) { return GetStrUnitsAbbrev(units).toUtf8(); }

} // namespace

// Hands back the old function so that the caller can restore it later. Passing an empty one is
// allowed: EditLocation then behaves as if the dialog had been cancelled.
VXObjPageGetdata VXSetObjPageGetdata(VXObjPageGetdata getdata)
{
    VXObjPageGetdata previous = std::move(Getdata());
    Getdata() = std::move(getdata);
    return previous;
}

// Affects only pages initialised afterwards, because a tool page asks for its dimension dialogs
// once, in its first OnInitDialog.
VXObjPageToolDimsFactory VXSetObjPageToolDims(VXObjPageToolDimsFactory factory)
{
    VXObjPageToolDimsFactory previous = std::move(ToolDims());
    ToolDims() = std::move(factory);
    return previous;
}

// The result is not null: an empty factory, or one that returns nothing, ends in the do-nothing
// version. The tool pages rely on this and call through the pointer without a check.
std::unique_ptr<IVXObjPageToolDims> VXMakeObjPageToolDims()
{
    if (ToolDims())
        if (auto dims = ToolDims()())
            return dims;
    return std::make_unique<CVXNoToolDims>();
}

CVXView* GetActiveEditorView(CVXJob* job) { return VXQueryActiveView(job); }

// ---- CVXDlgLineRefLocation -------------------------------------------------------------------

CVXDlgLineRefLocation::CVXDlgLineRefLocation() : CVXDlg(IDD_LINE_LOCATION) {}

// The map is built once and linked to the base dialog's map, so commands not listed here still
// reach the base handlers.
const vx::CommandMap* CVXDlgLineRefLocation::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgLineRefLocation>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_LOC_TO, &CVXDlgLineRefLocation::OnTo)
                                          .OnCommand(IDC_LOC_FROM, &CVXDlgLineRefLocation::OnFrom);
    return &map;
}

void CVXDlgLineRefLocation::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_from = new QRadioButton(QStringLiteral("&From "), this);
    m_to = new QRadioButton(QStringLiteral("&To "), this);
    // With automatic exclusion on, Qt would not let code uncheck the checked button of a group.
    // SetCheckedEnd sets both states itself, so exclusion is switched off.
    for (QRadioButton* b : {m_from.data(), m_to.data()})
        b->setAutoExclusive(false);
    auto* descriptors = new QLabel(QStringLiteral("Additional descriptors"), this);
    layout->addWidget(m_from);
    layout->addWidget(m_to);
    layout->addWidget(descriptors);
    BindControl(m_from, IDC_LOC_FROM);
    BindControl(m_to, IDC_LOC_TO);
    BindControl(descriptors, IDC_LOC_LINE_DESCR);
}

bool CVXDlgLineRefLocation::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    return false; // the page keeps the focus
}

// One-way: the descriptor line is only written to the control. The From and To texts do not pass
// through here, as ShowLocation sets them on the buttons directly.
void CVXDlgLineRefLocation::DoDataExchange(vx::DataExchange& dx)
{
    if (!dx.SaveAndValidate())
        SetDlgItemText(IDC_LOC_LINE_DESCR, m_descriptors);
}

// Works in 64 bits, because the difference of two 32-bit coordinates can exceed 32 bits.
// Horizontal, vertical and 45-degree lines take short paths; others use the hypotenuse, so offsets
// of 3000 and 4000 give 5000. Fractions of a nanometre are cut off, and equal ends give 0.
int64_t CVXDlgLineRefLocation::StraightLength(CVXPoint start, CVXPoint end)
{
    const int64_t dx = std::llabs(int64_t(end.x) - start.x);
    const int64_t dy = std::llabs(int64_t(end.y) - start.y);
    if (dy == 0)
        return dx;
    if (dx == 0)
        return dy;
    if (dx == dy)
        return int64_t(double(dy) * SQRT2);
    return int64_t(std::hypot(double(dx), double(dy)));
}

// Shows the points it is given and not those stored in the reference, so the page can display a
// move that is not applied yet. The reference supplies only the units and, for an arc, the angle,
// radius and direction, which a move leaves alone.
void CVXDlgLineRefLocation::ShowLocation(const CVXLineRef& ref, CVXPoint start, CVXPoint end, CVXPoint centre,
                                         bool modified)
{
    // The two radio buttons are used further down without a null check, so the controls have to
    // exist by then.
    EnsureControls();
    const int u = DisplayUnits(ref);
    const char* prefix = modified ? "**" : "";
    // Kept in a named variable because the formatting calls below take a bare pointer into its
    // bytes.
    const QByteArray abbrev = Abbrev(u);
    const QString from = Fmt("&From %s(%8.5f, %8.5f) %s", prefix, InUnits(start.x, u), InUnits(start.y, u),
                             abbrev.constData());
    const QString to =
        Fmt("&To %s(%8.5f, %8.5f) %s", prefix, InUnits(end.x, u), InUnits(end.y, u), abbrev.constData());
    if (ref.IsArc()) {
        // Arc length is angle times radius. The angle's sign is dropped, since the direction is
        // shown as a word: a quarter turn at radius 1000000 gives 1570796 after rounding.
        const double length = std::abs(ref.GetIncludedRadians()) * double(ref.GetRadius());
        const QByteArray dir = LoadStr(ref.GetIsClockwise() ? 20281 : 20282).toUtf8();
        m_descriptors = Fmt("%sDir: %s Len: %.5f Cen:(%8.5f, %8.5f)", prefix, dir.constData(),
                            InUnits(RoundToInt(length), u), InUnits(centre.x, u), InUnits(centre.y, u));
    } else {
        m_descriptors = Fmt("%sLen: %.5f", prefix, InUnits(StraightLength(start, end), u));
    }
    m_from->setText(from);
    m_to->setText(to);
    // Pushes m_descriptors to its label through DoDataExchange.
    UpdateData(false);
}

// Empty until the controls have been built.
QString CVXDlgLineRefLocation::FromText() const { return m_from ? m_from->text() : QString(); }
QString CVXDlgLineRefLocation::ToText() const { return m_to ? m_to->text() : QString(); }

// Leaves exactly one end on. The choice is held in m_fromOn and m_toOn as well as in the buttons,
// so it can be set and asked for before the controls exist. It sends no message to the page, which
// lets OnGotoObject call it without starting a loop.
void CVXDlgLineRefLocation::SetCheckedEnd(bool start)
{
    m_fromOn = start;
    m_toOn = !start;
    if (m_from)
        m_from->setChecked(m_fromOn);
    if (m_to)
        m_to->setChecked(m_toOn);
}

bool CVXDlgLineRefLocation::IsFromChecked() const { return m_fromOn; }

// The new state is set before the message goes out, so a handler that asks for the checked end
// gets the right answer.
void CVXDlgLineRefLocation::OnFrom()
{
    if (m_fromOn) {
        // Without automatic exclusion, Qt switches a checked radio button off when it is clicked
        // again. Setting the end once more turns it back on.
        SetCheckedEnd(true); // a second click changes nothing
        return;
    }
    SetCheckedEnd(true);
    // wParam 1 means the start and 0, sent by OnTo, the end. The panel's own address in lParam
    // tells OnGotoObject that the user clicked here.
    if (m_page)
        vx::SendMessage(m_page, vx::WM_PAGE_GOTO_OBJECT, 1, reinterpret_cast<intptr_t>(this));
}

void CVXDlgLineRefLocation::OnTo()
{
    if (m_toOn) {
        SetCheckedEnd(false);
        return;
    }
    SetCheckedEnd(false);
    if (m_page)
        vx::SendMessage(m_page, vx::WM_PAGE_GOTO_OBJECT, 0, reinterpret_cast<intptr_t>(this));
}

// ---- CVXDlgPointRefLocation ------------------------------------------------------------------

CVXDlgPointRefLocation::CVXDlgPointRefLocation() : CVXDlg(IDD_POINT_LOCATION) {}

void CVXDlgPointRefLocation::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* xy = new QLabel(QStringLiteral("X,Y information for the point ref"), this);
    auto* descriptors = new QLabel(QStringLiteral("Additional descriptors"), this);
    layout->addWidget(xy);
    layout->addWidget(descriptors);
    BindControl(xy, IDC_LOC_POINT_XY);
    BindControl(descriptors, IDC_LOC_POINT_DESCR);
}

bool CVXDlgPointRefLocation::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // As in the line panel, false leaves the focus with the page.
    return false;
}

// Both texts are display only, so nothing is read back when the page saves.
void CVXDlgPointRefLocation::DoDataExchange(vx::DataExchange& dx)
{
    if (dx.SaveAndValidate())
        return;
    SetDlgItemText(IDC_LOC_POINT_XY, m_xyText);
    SetDlgItemText(IDC_LOC_POINT_DESCR, m_descriptors);
}

// The page passes its own point, which can differ from the stored one while a move waits to be
// applied. The reference is used just for the display units.
void CVXDlgPointRefLocation::ShowLocation(const CVXPointRef& ref, CVXPoint point, bool modified)
{
    EnsureControls();
    const int u = DisplayUnits(ref);
    const QByteArray abbrev = Abbrev(u);
    m_xyText = Fmt("%s(%8.5f, %8.5f) %s", modified ? "*)" : "", InUnits(point.x, u), InUnits(point.y, u),
                   abbrev.constData());
    UpdateData(false);
}

// ---- CVXDrawrefPropPage ----------------------------------------------------------------------

CVXDrawrefPropPage::CVXDrawrefPropPage(CVXDrawRef* ref, int dialogId, int captionId)
    : CVXPropPage(dialogId, captionId), m_ref(ref)
{
}

CVXDrawrefPropPage::~CVXDrawrefPropPage() = default;

const vx::CommandMap* CVXDrawrefPropPage::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDrawrefPropPage>(CVXPropPage::ThisCommandMap());
    return &map;
}

// Points the page at another object. The pointer is kept and not owned, so the reference must
// outlive its use here. With a window up, everything is read again, which also drops a move that
// was not applied; without one, the first OnInitDialog does the reading.
void CVXDrawrefPropPage::SetDrawRef(CVXDrawRef* ref)
{
    m_ref = ref;
    if (HasWindow())
        OnInitDialog();
}

// Null for a line as well as for a missing reference, so callers use it to tell points apart.
CVXPointRef* CVXDrawrefPropPage::GetPointRef() const { return dynamic_cast<CVXPointRef*>(m_ref); }

// Builds both panels in the same spot; UpdateLocationPanel later shows the one that fits the
// object. This way SetDrawRef can switch between a line and a point without rebuilding the page.
// Each layout calls this once, since the panels are kept in members.
QWidget* CVXDrawrefPropPage::MakePlaceholder(QWidget* parent)
{
    auto* placeholder = new QFrame(parent);
    placeholder->setMinimumWidth(330);
    auto* layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
    BindControl(placeholder, IDC_LOC_PLACEHOLDER);
    m_linePanel = new CVXDlgLineRefLocation;
    // Only the line panel needs its page, because only its buttons send messages.
    m_linePanel->SetPage(this);
    m_linePanel->Create(placeholder, true);
    m_pointPanel = new CVXDlgPointRefLocation;
    m_pointPanel->Create(placeholder, true);
    m_pointPanel->setEnabled(false);
    layout->addWidget(m_linePanel);
    layout->addWidget(m_pointPanel);
    return placeholder;
}

// Pages with another layout replace BuildPageControls and leave this entry point alone.
void CVXDrawrefPropPage::BuildControls() { BuildPageControls(); }

void CVXDrawrefPropPage::BuildPageControls()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Location:"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(MakePlaceholder(this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data Layer"), this), 1, 0);
    auto* layer = new QLineEdit(this);
    layer->setReadOnly(true);
    grid->addWidget(layer, 1, 1);
    BindControl(layer, 1313);
    auto* group = new QGroupBox(QStringLiteral("Tool"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* tool = new QLineEdit(group);
    tool->setReadOnly(true);
    groupLayout->addWidget(tool);
    grid->addWidget(group, 2, 0, 1, 2);
    BindControl(group, 1314);
    BindControl(tool, 1208);
    grid->addWidget(new QLabel(QStringLiteral("Serial Number:"), this), 3, 0);
    auto* serial = new QLineEdit(this);
    serial->setReadOnly(true);
    serial->setAlignment(Qt::AlignRight);
    grid->addWidget(serial, 3, 1);
    BindControl(serial, 1315);
    grid->setRowStretch(4, 1);
}

// A field takes part only if its control exists, because derived pages bring their own layouts.
// The pad and drill pages set m_layerId and m_serialId to their own controls and have no control
// 1208, so the tool text is skipped there.
void CVXDrawrefPropPage::DoDataExchange(vx::DataExchange& dx)
{
    if (GetDlgItem(m_layerId))
        vx::DDX_Text(dx, m_layerId, m_layerText);
    if (GetDlgItem(m_serialId))
        vx::DDX_Text(dx, m_serialId, m_serialText);
    if (GetDlgItem(1208))
        vx::DDX_Text(dx, 1208, m_toolText);
}

// Reads what the object holds now, as opposed to the page's edited m_start, m_end and m_centre. A
// straight line gets its start as centre, and a point fills all three with the same value. With
// neither kind the outputs stay as they were.
void CVXDrawrefPropPage::ReadStoredPoints(CVXPoint* start, CVXPoint* end, CVXPoint* centre) const
{
    if (const auto* line = dynamic_cast<const CVXLineRef*>(m_ref)) {
        *start = {line->GetXStart(), line->GetYStart()};
        *end = {line->GetXEnd(), line->GetYEnd()};
        *centre = line->IsArc() ? CVXPoint{line->GetXCenter(), line->GetYCenter()} : *start;
    } else if (const CVXPointRef* point = GetPointRef()) {
        *start = *end = *centre = {point->GetX(), point->GetY()};
    }
}

// Runs when the page opens and again from SetDrawRef, so it must reset everything that belongs to
// the previous object. Derived pages call it first and then add their own fields.
bool CVXDrawrefPropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // Cleared before UpdateLocationPanel runs, since the panels mark the coordinates as changed
    // while it is set.
    m_locationModified = false;
    if (!m_ref)
        return true;
    ReadStoredPoints(&m_start, &m_end, &m_centre);
    CVXDataLayer* layer = m_ref->GetLayer();
    const int listNumber = layer ? layer->GetToolListNum() : 0;
    // The title depends on the object's form and the layer's tool list number. An arc on an
    // aperture slot gets string 20086 and a straight line on any other list 20081; a point gets
    // 20082 on an aperture slot, 20085 on the bill of materials and 20084 elsewhere. Without a
    // layer the number is 0.
    if (const auto* line = dynamic_cast<const CVXLineRef*>(m_ref))
        m_tabText = LoadStr(line->IsArc() ? (VXIsAperSlot(listNumber) ? 20086 : 20087) : (VXIsAperSlot(listNumber) ? 20080 : 20081));
    else
        m_tabText = LoadStr(VXIsAperSlot(listNumber) ? 20082 : listNumber == kVXBOMSlot ? 20085 : 20084);
    UpdateLocationPanel(m_start, m_end, m_centre);
    SetCaption(m_tabText);
    // The sheet keeps its own copy of the title on the tab, so it is told separately. A page used
    // outside a sheet skips this.
    if (vx::PropertySheet* sheet = GetParentSheet())
        sheet->SetPageTitle(sheet->GetPageIndex(this), m_tabText);
    m_layerText = layer ? layer->GetStrText() : QString();
    // Eight hexadecimal digits with leading zeros: serial 255 shows as 000000FF.
    m_serialText = Fmt("%08X", unsigned(m_ref->GetSerial()));
    const CVXTool* tool = m_ref->GetTool();
    m_toolText = tool ? tool->GetStrText(3) : QString();
    // Must follow the assignments above, because it copies the member texts into the controls.
    UpdateData(false);
    update();
    return true;
}

// Takes the points as arguments and reads no stored location, so the same call serves the first
// display and the preview after Move. A line also hides the point panel, and the other way round.
void CVXDrawrefPropPage::UpdateLocationPanel(CVXPoint start, CVXPoint end, CVXPoint centre)
{
    if (!m_ref)
        return;
    const auto* line = dynamic_cast<const CVXLineRef*>(m_ref);
    const CVXPointRef* point = line ? nullptr : GetPointRef();
    if (line && m_linePanel)
        m_linePanel->ShowLocation(*line, start, end, centre, m_locationModified);
    if (point && m_pointPanel)
        m_pointPanel->ShowLocation(*point, start, m_locationModified);
    if (m_linePanel)
        m_linePanel->setVisible(line != nullptr);
    if (m_pointPanel)
        m_pointPanel->setVisible(line == nullptr);
}

// Only the two page messages are handled here; others go on to the base class. For an apply,
// lParam is a pointer to an int that receives the checked end, and it may be null.
bool CVXDrawrefPropPage::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg == vx::WM_PAGE_APPLY) {
        result = OnPageApply(reinterpret_cast<int*>(message.lParam));
        return true;
    }
    if (message.msg == vx::WM_PAGE_GOTO_OBJECT) {
        result = OnGotoObject(message.wParam, message.lParam);
        return true;
    }
    return CVXPropPage::OnMessage(message, result);
}

// This page edits nothing, so there is nothing to write and the answer is success. Derived pages
// return 0 when they refuse the input.
intptr_t CVXDrawrefPropPage::OnPageApply(int*) { return 1; }

// Serves two senders. If the line panel sent the message, the user chose an end and the view moves
// there. From anyone else it only updates which end is checked. Points are ignored, as they have
// no ends.
intptr_t CVXDrawrefPropPage::OnGotoObject(uintptr_t wParam, intptr_t lParam)
{
    auto* line = dynamic_cast<CVXLineRef*>(m_ref);
    if (!line)
        return 0;
    if (m_linePanel && lParam == reinterpret_cast<intptr_t>(m_linePanel.data())) {
        // The stored end, not the page's edited one.
        const CVXPoint at = wParam ? CVXPoint{line->GetXStart(), line->GetYStart()}
                                   : CVXPoint{line->GetXEnd(), line->GetYEnd()};
        // The view takes its target from the job, so the location is set first and the view is
        // told to go there afterwards.
        if (CVXJob* job = line->GetJob()) {
            job->SetCurrentLocation(at);
            if (CVXView* view = GetActiveEditorView(job))
                view->GoToCurrentLocation(false);
        }
        return 0;
    }
    if (m_linePanel)
        m_linePanel->SetCheckedEnd(wParam != 0);
    return 0;
}

// Compares the page's points with the stored ones. A line counts as moved if either end differs; a
// point has only its start to compare.
bool CVXDrawrefPropPage::LocationDiffers() const
{
    CVXPoint start, end, centre;
    ReadStoredPoints(&start, &end, &centre);
    if (m_ref && m_ref->IsLine())
        return !(m_start == start) || !(m_end == end);
    return !(m_start == start);
}

// Lets the user edit the page's own copy of the location; the object stays untouched until
// WriteLocation. A point offers X and Y, a straight line both ends, an arc only its centre.
// Returns false on cancel or refusal, with the old values back. True does not mean that something
// moved, so callers also ask LocationDiffers.
bool CVXDrawrefPropPage::EditLocation(bool isLine)
{
    auto* line = dynamic_cast<CVXLineRef*>(m_ref);
    const bool isArc = isLine && line && line->IsArc();
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    QString caption;
    if (job)
        job->GetCommandName(&caption, kHelpMoveSingleObject);
    // Packs the units into the hundreds: units 1 give 136, units 0 give 36.
    const int param = (job ? job->GetDisplayUnits() : 0) * 100 + 36;
    // Four is the largest case, a straight line's two ends. A longer field list would need a
    // larger array.
    GetdataItem items[4];
    struct Field {
        const char* label;
        int32_t* value;
    };
    // Each field points straight at a member, so the dialog changes the page's points in place.
    std::vector<Field> fields;
    if (!isLine)
        fields = {{"X", &m_start.x}, {"Y", &m_start.y}};
    else if (isArc)
        fields = {{"Center X", &m_centre.x}, {"Center Y", &m_centre.y}};
    else
        fields = {{"Start X", &m_start.x}, {"Start Y", &m_start.y}, {"End X", &m_end.x}, {"End Y", &m_end.y}};
    if (!isLine) {
        fields[0].label = nullptr; // the string table's texts
        fields[1].label = nullptr;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        items[i].value = fields[i].value;
        items[i].kind = GD_DISTANCE;
        items[i].param = param;
        items[i].label = fields[i].label ? QString::fromLatin1(fields[i].label) : LoadStr(i == 0 ? 20261 : 20262);
    }
    // Taken before the dialog opens, since it writes through the field pointers and a cancel or
    // refusal has to undo that.
    const CVXPoint oldStart = m_start, oldEnd = m_end, oldCentre = m_centre;
    const auto restore = [&] {
        m_start = oldStart;
        m_end = oldEnd;
        m_centre = oldCentre;
    };
    // -1 stands for cancel, and an empty dialog function is given the same value.
    const int result = Getdata() ? Getdata()(job, kHelpMoveSingleObject, items, int(fields.size()), caption) : -1;
    if (result == -1) {
        restore();
        return false;
    }
    // A location beyond the coordinate limit is refused, naming its field.
    const auto refuse = [&](const QString& field) {
        if (job)
            job->Warn(QStringLiteral("%1 lies beyond the coordinate limit.").arg(field), nullptr, 0);
        restore();
        return false;
    };
    for (const Field& f : fields)
        if (!VXIsStorableCoord(*f.value))
            return refuse(items[&f - fields.data()].label);
    if (isArc) {
        // The arc keeps its shape about the new centre: both ends move with it.
        const int64_t dx = int64_t(m_centre.x) - line->GetXCenter();
        const int64_t dy = int64_t(m_centre.y) - line->GetYCenter();
        const int64_t sx = m_start.x + dx, sy = m_start.y + dy, ex = m_end.x + dx, ey = m_end.y + dy;
        // The sums stay in 64 bits until both ends have passed, so one that is too large is
        // refused before it is narrowed to 32 bits. An end out of range in X is reported under the
        // Center X field, one in Y under Center Y.
        if (!VXIsStorableCoord(sx) || !VXIsStorableCoord(ex))
            return refuse(items[0].label);
        if (!VXIsStorableCoord(sy) || !VXIsStorableCoord(ey))
            return refuse(items[1].label);
        m_start = {int32_t(sx), int32_t(sy)};
        m_end = {int32_t(ex), int32_t(ey)};
    }
    return true;
}

// Writes the page's points to the object and does not repaint. Callers run it inside RedrawAround,
// so that the area the object leaves is redrawn too.
void CVXDrawrefPropPage::WriteLocation()
{
    if (auto* line = dynamic_cast<CVXLineRef*>(m_ref)) {
        const bool arc = line->IsArc();
        line->SetXStart(m_start.x);
        line->SetYStart(m_start.y);
        line->SetXEnd(m_end.x);
        line->SetYEnd(m_end.y);
        if (arc) {
            CVXPoint centre = m_centre;
            CVXDataLayer* layer = line->GetLayer();
            const CVXStepAndRepeatInfo* placement = line->GetPlacement();
            // For the layer's first placement the offset is taken off, as the arc record is
            // written directly here: a shown centre X of 5000 with an offset of 2000 is stored as
            // 3000. The subtraction is done in 64 bits and clamped to the coordinate limit, so it
            // cannot wrap.
            if (placement && layer && placement == layer->GetNthStepAndRepeat(0)) {
                centre.x = int32_t(std::clamp<int64_t>(int64_t(centre.x) - placement->GetXOffset(), -kVXCoordLimit,
                                                       kVXCoordLimit));
                centre.y = int32_t(std::clamp<int64_t>(int64_t(centre.y) - placement->GetYOffset(), -kVXCoordLimit,
                                                       kVXCoordLimit));
            }
            // Read before the centre changes, because the layer is told the code the record had
            // beforehand.
            const unsigned code = line->GetEditCode();
            line->GetArcObj().SetCenter(centre.x, centre.y, 2540, 1);
            // The centre is set on the arc object itself and not through the reference, so the
            // layer is notified here.
            if (layer) {
                layer->NoteRecordChanged(1, line->GetCurrentChunk(), code);
                layer->OnObjectChanged(*line);
            }
        }
    } else if (CVXPointRef* point = GetPointRef()) {
        point->SetX(m_start.x);
        point->SetY(m_start.y);
    }
}

// Runs the change and repaints the area covered by the object's old and new boxes together. A move
// from X 0..10 to X 50..60 repaints 0..60. If only one box exists, that one is used; with neither,
// the change still happens but nothing is redrawn. m_ref must not be null.
void CVXDrawrefPropPage::RedrawAround(const std::function<void()>& change)
{
    CVXRect before, after;
    const bool hadBox = m_ref->GetBoundBox(&before);
    change();
    const bool hasBox = m_ref->GetBoundBox(&after);
    if (hadBox && hasBox)
        after.Include(before);
    else if (hadBox)
        after = before;
    else if (!hasBox)
        return;
    CVXJob* job = m_ref->GetJob();
    if (IVXDocument* doc = job ? job->GetDocument() : nullptr)
        doc->UpdateAllViews(nullptr, 2, after);
}

// ---- the factory -----------------------------------------------------------------------------

CVXDrawrefPropPage* CreateObjectPropPage(CVXDrawRef* ref)
{
    // The list comes from the layer: an object whose tool is undefined still has one.
    const CVXDataLayer* layer = ref ? ref->GetLayer() : nullptr;
    // A missing object, layer or tool list ends in a null page, so callers must be ready for that.
    const CVXToolList* list = layer ? layer->GetToolList() : nullptr;
    if (!list)
        return nullptr;
    // The kind of list picks the page, and the new page goes to the caller. On the bill of
    // materials a point is a part, while a line has no part data and falls through to the generic
    // page.
    switch (list->GetKind()) {
    case TOOLLIST_APERTURE:
        return new CVXPadTraceObjectPropPage(ref);
    case TOOLLIST_DRILL:
        return new CVXDrillRoutObjectPropPage(ref);
    case TOOLLIST_BOM:
        if (!ref->IsLine())
            return new CVXPartPropPage(ref);
        [[fallthrough]]; // a line on the bill of materials' layer: the generic page
    case TOOLLIST_PROBE:
        return new CVXDrawrefPropPage(ref, IDD_OBJPROP_GENERIC, IDS_OBJPROP_UNKNOWN);
    default:
        return nullptr;
    }
}
