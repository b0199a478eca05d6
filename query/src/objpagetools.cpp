// The pad/trace and hole/rout pages: the object's aperture or drill in a working copy, its net,
// a pad's or hole's net point type, and the apply that puts the object on a matching tool.

#include "query/objpage.h"

#include "foundation/stringcache.h"
#include "vx/propertysheet.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Binding the id is what connects the button to its entry in the page's command map. The parent
// widget owns the button.
QPushButton* Button(vx::DialogCore& page, QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    page.BindControl(button, id);
    return button;
}

// The shapes a trace can be drawn with.
constexpr int kTraceShapes[] = {0, 1, 2, 3, 4, 6, 10, 12, 13};

// A plain search of the list: shape 4 is found, shape 5 is not.
bool TraceShape(int shape) { return std::ranges::find(kTraceShapes, shape) != std::end(kTraceShapes); }

} // namespace

// Used by the part, pad and drill pages. The field belongs to its parent widget; the page only
// finds it again by id, for the data exchange.
QLineEdit* VXObjPageEdit(vx::DialogCore& page, QWidget* parent, int id, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(readOnly);
    page.BindControl(edit, id);
    return edit;
}

// A label's mnemonic (&Net:) goes to the field beside it.
void BuddyLabels(QGridLayout* grid)
{
    // Has to run after the whole grid is filled, since it looks for the neighbour of each label
    // among the items already placed.
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
        // The next cell starts after the columns the label spans: one at column 2 that is one
        // column wide finds column 3. Labels without an ampersand, or with an empty cell beside
        // them, are left alone.
        QLayoutItem* next = grid->itemAtPosition(row, column + columns);
        if (label && label->text().contains(QLatin1Char('&')) && next && next->widget())
            label->setBuddy(next->widget());
    }
}

// ---- CVXToolObjectPropPage -------------------------------------------------------------------

CVXToolObjectPropPage::CVXToolObjectPropPage(CVXDrawRef* ref, int dialogId, int captionId)
    : CVXDrawrefPropPage(ref, dialogId, captionId)
{
    // These first values hold until OnInitDialog reads them again from the object. The reference
    // may be null, and its tool may be undefined.
    m_isLine = ref && ref->IsLine();
    if (ref)
        m_netCode = unsigned(ref->GetNetCode());
    if (const CVXTool* tool = ref ? ref->GetTool() : nullptr)
        m_toolShortText = tool->GetStrShortText();
    if (CVXDataLayer* layer = ref ? ref->GetLayer() : nullptr)
        m_layerText = layer->GetStrText();
    if (ref)
        m_serialText = QString::asprintf("%08X", unsigned(ref->GetSerial()));
}

CVXToolObjectPropPage::~CVXToolObjectPropPage() = default;

// Null if there is no reference, the tool is undefined or it is of another kind. The pages then
// compare and show a default tool.
CVXApertureOrDrillTool* CVXToolObjectPropPage::ObjectTool() const
{
    return m_ref ? dynamic_cast<CVXApertureOrDrillTool*>(m_ref->GetTool()) : nullptr;
}

// Tool sizes use the tool list's units, whereas the location panels use the job's display units.
// The two can differ, so they must not be swapped.
int CVXToolObjectPropPage::ToolUnits() const
{
    const CVXToolList* list = m_ref && m_ref->GetLayer() ? m_ref->GetLayer()->GetToolList() : nullptr;
    return list ? list->GetDisplayUnits() : 0;
}

// Only remembers where the dimension fields go. They are created later, in OnInitDialog, once the
// working tool has been loaded.
void CVXToolObjectPropPage::MakeToolDims(QWidget* area)
{
    m_dimsArea = area;
    BindControl(area, 1119);
}

// The dots tell the user that the button opens a dialog.
QString CVXToolObjectPropPage::NetTypeText() const
{
    return CVXPointRef::GetStrNetPointType(m_covered != 0, m_testPoint != 0, m_netRole) + QStringLiteral("...");
}

// Lines have no net point type, so for them the fields keep their values and ApplyObject skips
// them as well.
void CVXToolObjectPropPage::ReadNetPoint()
{
    const CVXPointRef* point = m_isLine ? nullptr : GetPointRef();
    if (!point)
        return;
    m_covered = point->IsCovered() ? 1 : 0;
    m_testPoint = point->IsTestPoint() ? 1 : 0;
    m_netRole = point->GetNetPointType();
    // An isolated point without a net reads as a middle point; only a change in the dialog
    // writes it back.
    if (m_netRole == 2 && point->GetNetCode() == 0)
        m_netRole = 0;
    // The snapshot is taken after the adjustment above. A role 2 shown as 0 therefore counts as
    // unchanged, and applying the page does not overwrite it.
    m_readCovered = m_covered;
    m_readTestPoint = m_testPoint;
    m_readRole = m_netRole;
}

// The order matters: the base class reads the object, LoadTool fills the working tool, and only
// then are the dimension fields created from it. Runs again for each object given to SetDrawRef.
bool CVXToolObjectPropPage::OnInitDialog()
{
    const bool answer = CVXDrawrefPropPage::OnInitDialog();
    m_isLine = m_ref && m_ref->IsLine();
    LoadTool();
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    // Created once and kept for later objects. On this first pass ShowTool found no dimension
    // fields to fill, so the tool is shown here; afterwards ShowTool does it.
    if (!m_dimsCreated) {
        m_dimsCreated = true;
        m_dims = VXMakeObjPageToolDims();
        m_dims->Create(m_dimsArea, job, ToolUnits());
        m_dims->ShowForTool(&WorkTool(), job, ToolUnits());
    }
    const bool ro = IsReadOnly();
    // The derived constructors supply these ids, because each page numbers its Move and Select
    // buttons differently.
    for (int id : {m_moveId, m_selectId})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(!ro);
    m_dims->ApplyReadOnly(ro);
    if (m_netNameEdit)
        m_netNameEdit->setReadOnly(ro);
    if (m_netTypeButton)
        m_netTypeButton->setVisible(!m_isLine);
    if (m_netTypeLabel)
        m_netTypeLabel->setVisible(!m_isLine);
    ReadNetPoint();
    if (!m_isLine && m_netTypeButton)
        m_netTypeButton->setText(NetTypeText());
    m_netCode = m_ref ? unsigned(m_ref->GetNetCode()) : 0;
    m_netName = job ? job->GetNetName(int(m_netCode)) : QString();
    const CVXApertureOrDrillTool* tool = ObjectTool();
    m_toolShortText = tool ? tool->GetStrShortText() : QString();
    // The base class filled the controls before the net and tool fields were read, so they are
    // written again.
    UpdateData(false);
    return answer;
}

void CVXToolObjectPropPage::OnOK()
{
    if (!IsReadOnly())
        OnPageApply(nullptr);
}

// A read-only page reports success without writing, so it does not hold up the rest of the sheet.
bool CVXToolObjectPropPage::OnApply() { return IsReadOnly() ? true : OnPageApply(nullptr) != 0; }

// Stores the move in the page only. The flag stays set once a move is pending, and ApplyObject
// writes the location if it is set.
void CVXToolObjectPropPage::OnMove()
{
    if (!EditLocation(m_isLine))
        return;
    if (LocationDiffers())
        m_locationModified = true;
    if (m_locationModified) {
        UpdateLocationPanel(m_start, m_end, m_centre);
        UpdateData(false);
    }
}

// The choices stay in the page until it is applied, and any answer other than OK leaves them as
// they were.
void CVXToolObjectPropPage::OnNetPointType()
{
    CVXNetPointTypeDlg dialog(IsReadOnly(), m_covered, m_testPoint, m_netRole, this);
    if (dialog.DoModal() != vx::IDOK)
        return;
    m_covered = dialog.m_covered;
    m_testPoint = dialog.m_testPoint;
    // After OK this member holds a role and no longer a button position, because the dialog's OnOK
    // has translated it.
    m_netRole = dialog.m_roleChoice;
    if (m_netTypeButton)
        m_netTypeButton->setText(NetTypeText());
}

void CVXToolObjectPropPage::OnNetNameChange()
{
    // Filling the field from code also raises a change notice. Without this test, showing another
    // object could write to its net.
    if (InUpdateData() || !m_netNameEdit)
        return;
    // The net takes the name as typed, at once.
    m_netName = m_netNameEdit->text();
    int err = 0;
    if (CVXJob* job = m_ref ? m_ref->GetJob() : nullptr)
        job->SetNetName(int(m_netCode), m_netName, &err);
}

// The type of the working tool decides between the drill and the aperture chooser. The choice goes
// through TakeChosenTool into the working copy, and the object follows when the page is applied.
void CVXToolObjectPropPage::OnSelectFromTables()
{
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    IVXAppServices* app = job ? job->GetApp() : nullptr;
    if (!app)
        return;
    int table = 0, index = 0;
    const bool drill = dynamic_cast<CVXDrill*>(&WorkTool()) != nullptr;
    const QString title = FormatStr(drill ? 20164 : 20163, m_chooserName);
    if (!(drill ? app->SelectDrill(job, &table, &index, title) : app->SelectAperture(job, &table, &index, title)))
        return;
    TakeChosenTool(table, index);
}

// The common apply of both pages. The steps that can fail come first: saving the dimension fields,
// then finding or adding a tool. A failure there returns 0 before the net point type, location or
// tool number of the object is written. OnInitDialog must have run, as it creates m_dims.
intptr_t CVXToolObjectPropPage::ApplyObject(int* fromChecked)
{
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    // Comes before IsToolChanged, which compares the working tool and would otherwise miss sizes
    // typed into the dimension fields.
    if (!m_dims->SaveToTool(&WorkTool(), job, ToolUnits()))
        return 0;
    const bool changed = IsToolChanged();
    int index = -1;
    if (changed) {
        index = FindOrAddTool(m_ref->GetLayer()->GetToolList());
        if (index < 0)
            return 0;
    }
    if (CVXPointRef* point = m_isLine ? nullptr : GetPointRef()) {
        // Only what the Net Point Type dialog changed is written.
        if (m_covered != m_readCovered)
            point->SetCovered(m_covered != 0);
        if (m_testPoint != m_readTestPoint)
            point->SetTestPoint(m_testPoint != 0);
        if (m_netRole != m_readRole)
            point->SetNetPointType(m_netRole);
        // Makes the written values the new starting point, so a second apply without further edits
        // writes none of them.
        m_readCovered = m_covered;
        m_readTestPoint = m_testPoint;
        m_readRole = m_netRole;
    }
    // Both changes share one redraw, so the repainted area covers the old place with the old tool
    // and the new place with the new one.
    if (m_locationModified || changed) {
        RedrawAround([&] {
            if (m_locationModified)
                WriteLocation();
            if (changed)
                m_ref->SetToolNumber(index);
        });
    }
    // The caller learns which end is checked: 1 for the start of a line, 0 otherwise. OnOK and
    // OnApply do not need it and pass null.
    if (fromChecked)
        *fromChecked = m_isLine && m_linePanel && m_linePanel->IsFromChecked() ? 1 : 0;
    return 1;
}

// ---- CVXPadTraceObjectPropPage ---------------------------------------------------------------

CVXPadTraceObjectPropPage::CVXPadTraceObjectPropPage(CVXDrawRef* ref)
    : CVXToolObjectPropPage(ref, IDD_OBJPROP_PADTRACE, IDS_OBJPROP_PADTRACE)
{
    // The shared base code finds its controls by these ids, so they must match those bound in
    // BuildPageControls.
    m_layerId = 1230;
    m_serialId = 1206;
    m_moveId = 1205;
    m_selectId = 1155;
}

// The handlers are shared with the drill page, but the ids are not: Move is 1205 here and 1346
// there. Each page therefore needs a map of its own.
const vx::CommandMap* CVXPadTraceObjectPropPage::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXPadTraceObjectPropPage>(CVXDrawrefPropPage::ThisCommandMap())
            .OnCommand(1205, &CVXPadTraceObjectPropPage::OnMove)
            .OnControl(vx::CBN_SELCHANGE, 1116, &CVXPadTraceObjectPropPage::OnShapeChange)
            .OnCommand(1155, &CVXPadTraceObjectPropPage::OnSelectFromTables)
            .OnCommand(1410, &CVXPadTraceObjectPropPage::OnNetPointType)
            .OnControl(vx::EN_CHANGE, 1714, &CVXPadTraceObjectPropPage::OnNetNameChange);
    return &map;
}

void CVXPadTraceObjectPropPage::BuildPageControls()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakePlaceholder(this), 0, 0, 1, 3);
    grid->addWidget(Button(*this, this, 1205, QStringLiteral("&Move...")), 0, 3, Qt::AlignTop);
    grid->addWidget(VXObjPageEdit(*this, this, 1230, true), 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Aperture:"), this), 2, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1600, true), 2, 1, 1, 2);
    grid->addWidget(Button(*this, this, 1155, QStringLiteral("&Select From Aperture Tables...")), 2, 3);
    m_shapeCombo = new QComboBox(this);
    BindControl(m_shapeCombo, 1116);
    grid->addWidget(m_shapeCombo, 3, 0, 1, 2);
    auto* d = new QLabel(QStringLiteral("D"), this);
    BindControl(d, 1156);
    grid->addWidget(d, 3, 2, Qt::AlignRight);
    grid->addWidget(VXObjPageEdit(*this, this, 1087, true), 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("&Net:"), this), 4, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1233, true), 4, 1);
    m_netTypeLabel = new QLabel(QStringLiteral("Type:"), this);
    BindControl(m_netTypeLabel, 1411);
    grid->addWidget(m_netTypeLabel, 4, 2, Qt::AlignRight);
    m_netTypeButton = Button(*this, this, 1410, QStringLiteral("MMM"));
    grid->addWidget(m_netTypeButton, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Net Name:"), this), 5, 0);
    m_netNameEdit = VXObjPageEdit(*this, this, 1714, false);
    grid->addWidget(m_netNameEdit, 5, 1, 1, 3);
    auto* area = new QFrame(this);
    area->setMinimumHeight(60);
    grid->addWidget(area, 6, 0, 1, 4);
    MakeToolDims(area);
    auto* createNew = new QCheckBox(QStringLiteral("Create New &Aperture"), this);
    // Stays hidden until ShowTool finds a custom shape, the case in which the user can choose
    // between changing the aperture and making a new one.
    createNew->hide();
    BindControl(createNew, 1203);
    grid->addWidget(createNew, 7, 0, 1, 4);
    auto* serial = new QLabel(QStringLiteral("OOOOOOOO"), this);
    // Hidden, but still bound, so the base data exchange has a control for the serial number.
    serial->hide();
    BindControl(serial, 1206);
    grid->setRowStretch(8, 1);
    BuddyLabels(grid);
}

// The base call handles the layer and serial fields through the ids set in the constructor.
void CVXPadTraceObjectPropPage::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Text(dx, 1233, m_netCode);
    vx::DDX_Text(dx, 1600, m_toolShortText);
    vx::DDX_Check(dx, 1203, m_createNewTool);
    vx::DDX_Text(dx, 1087, m_dCode);
    CVXDrawrefPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, 1714, m_netName);
}

// The shape list is filled before the base class runs, because LoadTool there leads to ShowTool,
// which selects an entry in it.
bool CVXPadTraceObjectPropPage::OnInitDialog()
{
    m_isLine = m_ref && m_ref->IsLine();
    if (m_shapeCombo) {
        // Nine trace shapes, or shapes 0 to 9 and 15 to 21, which makes 10 + 7 = 17. The count
        // shows which list is loaded, so it is refilled only when the page changes between a line
        // and a point. Adding a shape means changing the number here too.
        const int want = m_isLine ? 9 : 17;
        if (m_shapeCombo->count() != want) {
            m_shapeCombo->clear();
            if (m_isLine) {
                for (int shape : kTraceShapes)
                    m_shapeCombo->addItem(CVXApertureOrDrillTool::GetStrFromShape(shape), shape);
            } else {
                for (int shape = 0; shape <= 9; ++shape)
                    m_shapeCombo->addItem(CVXApertureOrDrillTool::GetStrFromShape(shape), shape);
                for (int shape = 15; shape <= 21; ++shape)
                    m_shapeCombo->addItem(CVXFormulaCustom::GetShapeName(shape), shape);
            }
        }
        m_shapeCombo->setEnabled(!IsReadOnly());
    }
    if (QWidget* createNew = GetDlgItem(1203))
        createNew->setEnabled(!IsReadOnly());
    return CVXToolObjectPropPage::OnInitDialog();
}

// Works on a copy, since an aperture is shared by the objects drawn with it. Edits reach the list
// only through FindOrAddTool. An object without an aperture starts from a default one.
bool CVXPadTraceObjectPropPage::LoadTool()
{
    if (const auto* tool = dynamic_cast<const CVXAperture*>(ObjectTool()))
        m_workAperture = *tool;
    else
        m_workAperture = CVXAperture();
    ShowTool();
    return true;
}

// Brings the shape list, dimension fields and D code in line with the working aperture. Called
// after each change that replaces the aperture or its shape.
void CVXPadTraceObjectPropPage::ShowTool()
{
    const int shape = m_workAperture.GetShape();
    if (QWidget* createNew = GetDlgItem(1203))
        createNew->setVisible(shape == kShapeCustom || shape == kShapeCustomPart);
    int select = shape;
    // A custom shape made from a formula is listed under the formula's number: one with formula
    // shape 17 selects entry 17. Formula shapes 0 and 14 keep the aperture's own shape number.
    if (CVXApertureOrDrillTool::IsCustomShape(shape)) {
        const CVXCustomToolDescription* desc = m_workAperture.GetConstCustomToolDescription();
        if (desc && desc->GetFormulaShape() != 0 && desc->GetFormulaShape() != 14)
            select = desc->GetFormulaShape();
    }
    if (m_shapeCombo) {
        // Searches by the stored shape number. If the shape is not in the list, the selection
        // stays where it was.
        for (int i = m_shapeCombo->count() - 1; i >= 0; --i) {
            if (m_shapeCombo->itemData(i).toInt() == select) {
                m_shapeCombo->setCurrentIndex(i);
                break;
            }
        }
    }
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    if (m_dims)
        m_dims->ShowForTool(&m_workAperture, job, ToolUnits());
    m_dCode = unsigned(m_workAperture.GetToolSelectCode());
    if (HasWindow())
        UpdateData(false);
}

// Changes the working aperture only. Afterwards ShowTool refreshes the other fields to match the
// new shape.
void CVXPadTraceObjectPropPage::OnShapeChange()
{
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    if (IsReadOnly()) {
        if (job)
            job->beep();
        // The list has already moved to the new entry, so the display is put back to the unchanged
        // aperture.
        ShowTool();
        return;
    }
    const int shape = m_shapeCombo ? m_shapeCombo->currentData().toInt() : m_workAperture.GetShape();
    // Numbers below 14 are set directly. Higher ones are formula shapes: entry 15 sets
    // kShapeCustom and hands 15 to the custom description.
    if (shape < 14) {
        m_workAperture.SetShape(shape, nullptr, true);
    } else {
        m_workAperture.SetShape(kShapeCustom, nullptr, true);
        if (CVXCustomToolDescription* desc = m_workAperture.GetCustomToolDescription()) {
            CVXFormulaCustomParamSet set;
            desc->Create(shape, set, ToolUnits());
            desc->SetParamSet(set, ToolUnits());
        }
    }
    ShowTool();
}

// An unknown table or index leaves the working aperture as it was.
void CVXPadTraceObjectPropPage::TakeChosenTool(int table, int index)
{
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    CVXAperList* list = job ? job->GetAperList(table) : nullptr;
    const CVXAperture* chosen = list ? list->GetTool(index) : nullptr;
    if (!chosen)
        return;
    // A line can take only the shapes listed for traces. Any other choice is refused with a
    // warning, and the previous aperture stays.
    if (m_isLine && !TraceShape(chosen->GetShape())) {
        job->Warn(FormatStr(20165, chosen->GetStrText(3)), nullptr, 0, 0);
        return;
    }
    m_workAperture = *chosen;
    ShowTool();
}

// Compares only the measurements that matter for the shape, so a difference in an unused one does
// not put the object on another aperture. An object without an aperture is compared with a default
// one.
bool CVXPadTraceObjectPropPage::IsToolChanged()
{
    const auto* object = dynamic_cast<const CVXAperture*>(ObjectTool());
    const CVXAperture none;
    const CVXAperture& tool = object ? *object : none;
    const int shape = m_workAperture.GetShape();
    if (shape != tool.GetShape())
        return true;
    if (shape == kShapeCustom || shape == kShapeCustomPart) {
        const CVXCustomToolDescription* a = tool.GetConstCustomToolDescription();
        const CVXCustomToolDescription* b = m_workAperture.GetConstCustomToolDescription();
        // Custom shapes are compared by description. If either side has none, they count as equal.
        return a && b && a->Compare(*b, 0, 0, 1) != 0;
    }
    // These shapes are defined by width alone, so their height is ignored.
    if (shape <= 3 || shape == kShapeCircle)
        return m_workAperture.GetWidth() != tool.GetWidth();
    // Here both sizes count: shape 5 going from 100 x 50 to 100 x 60 is a change.
    if (shape >= 4 && shape <= 8)
        return m_workAperture.GetWidth() != tool.GetWidth() || m_workAperture.GetHeight() != tool.GetHeight();
    return false;
}

// Returns the number of the aperture the object should use, or -1 if the list is of another kind
// or nothing could be added. The list itself may change, so it is called only after IsToolChanged
// has said yes.
int CVXPadTraceObjectPropPage::FindOrAddTool(CVXToolList* toolList)
{
    auto* list = dynamic_cast<CVXAperList*>(toolList);
    if (!list)
        return -1;
    const CVXApertureOrDrillTool* object = ObjectTool();
    // Applies only while Create New Aperture is unchecked and the object has a tool. In other
    // cases the search below looks for an equal aperture and adds one at the end if needed.
    if (CVXApertureOrDrillTool::IsCustomShape(m_workAperture.GetShape()) && !m_createNewTool && object) {
        // The aperture itself changes, for every object drawn with it; it keeps its D code.
        CVXAperture* tool = list->GetTool(object->GetIndex());
        if (!tool)
            return -1;
        // Saved first because the assignment below overwrites the whole aperture, including its
        // code.
        const int code = tool->GetToolSelectCode();
        *tool = m_workAperture;
        tool->SetToolSelectCode(code);
        return tool->GetIndex();
    }
    int index = -1;
    return list->FindOrAddToolAtEnd(m_workAperture, &index, 0) ? index : -1;
}

// The controls are read first, as FindOrAddTool depends on the Create New Aperture box.
intptr_t CVXPadTraceObjectPropPage::OnPageApply(int* fromChecked)
{
    if (!UpdateData(true))
        return 0;
    return ApplyObject(fromChecked);
}

// ---- CVXDrillRoutObjectPropPage --------------------------------------------------------------

CVXDrillRoutObjectPropPage::CVXDrillRoutObjectPropPage(CVXDrawRef* ref)
    : CVXToolObjectPropPage(ref, IDD_OBJPROP_DRILLROUT, IDS_OBJPROP_PADTRACE)
{
    // As on the pad page, these must match the ids bound in BuildPageControls.
    m_layerId = 1347;
    m_serialId = 1350;
    m_moveId = 1346;
    m_selectId = 1352;
}

const vx::CommandMap* CVXDrillRoutObjectPropPage::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXDrillRoutObjectPropPage>(CVXDrawrefPropPage::ThisCommandMap())
            .OnCommand(1346, &CVXDrillRoutObjectPropPage::OnMove)
            .OnCommand(1352, &CVXDrillRoutObjectPropPage::OnSelectFromTables)
            .OnCommand(1715, &CVXDrillRoutObjectPropPage::OnNetPointType)
            .OnControl(vx::EN_CHANGE, 1716, &CVXDrillRoutObjectPropPage::OnNetNameChange);
    return &map;
}

void CVXDrillRoutObjectPropPage::BuildPageControls()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakePlaceholder(this), 0, 0, 1, 3);
    grid->addWidget(Button(*this, this, 1346, QStringLiteral("&Move...")), 0, 3, Qt::AlignTop);
    grid->addWidget(VXObjPageEdit(*this, this, 1347, true), 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("&Drill:"), this), 2, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1348, true), 2, 1);
    auto* t = new QLabel(QStringLiteral("T"), this);
    BindControl(t, 1156);
    grid->addWidget(t, 2, 2, Qt::AlignRight);
    grid->addWidget(VXObjPageEdit(*this, this, 1349, true), 2, 3);
    auto* plated = new QCheckBox(QStringLiteral("&Plated?"), this);
    BindControl(plated, 1125);
    grid->addWidget(plated, 3, 0);
    auto* feedLabel = new QLabel(QStringLiteral("&Feed Speed:"), this);
    BindControl(feedLabel, 1123);
    grid->addWidget(feedLabel, 4, 0);
    // Feed speed and spindle are the two drill values typed in as text; OnPageApply looks at these
    // fields by id to see whether they were edited.
    grid->addWidget(VXObjPageEdit(*this, this, 1124, false), 4, 1);
    auto* feedUnits = new QLabel(QStringLiteral("Meters / Minute"), this);
    BindControl(feedUnits, 1139);
    grid->addWidget(feedUnits, 4, 2, 1, 2);
    auto* spindleLabel = new QLabel(QStringLiteral("Sp&indle:"), this);
    BindControl(spindleLabel, 1121);
    grid->addWidget(spindleLabel, 5, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1120, false), 5, 1);
    auto* rpm = new QLabel(QStringLiteral("Revolutions / Minute"), this);
    BindControl(rpm, 1699);
    grid->addWidget(rpm, 5, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("&Net:"), this), 6, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1351, true), 6, 1);
    m_netTypeLabel = new QLabel(QStringLiteral("T&ype:"), this);
    BindControl(m_netTypeLabel, 1717);
    grid->addWidget(m_netTypeLabel, 6, 2, Qt::AlignRight);
    m_netTypeButton = Button(*this, this, 1715, QStringLiteral("MMM"));
    grid->addWidget(m_netTypeButton, 6, 3);
    grid->addWidget(new QLabel(QStringLiteral("Net Name:"), this), 7, 0);
    m_netNameEdit = VXObjPageEdit(*this, this, 1716, false);
    grid->addWidget(m_netNameEdit, 7, 1, 1, 3);
    grid->addWidget(Button(*this, this, 1352, QStringLiteral("&Select From Drill Tables...")), 8, 0, 1, 4);
    auto* area = new QFrame(this);
    area->setMinimumHeight(60);
    grid->addWidget(area, 9, 0, 1, 4);
    MakeToolDims(area);
    auto* serial = new QLabel(QStringLiteral("ObjectID"), this);
    serial->hide();
    BindControl(serial, 1350);
    grid->setRowStretch(10, 1);
    // Last, once all fields are in the grid, so that Alt+F on the feed label, for example, reaches
    // the field beside it.
    BuddyLabels(grid);
}

void CVXDrillRoutObjectPropPage::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Text(dx, 1348, m_toolShortText);
    vx::DDX_Text(dx, 1124, m_feedSpeed);
    vx::DDX_Text(dx, 1351, m_netCode);
    vx::DDX_Text(dx, 1120, m_spindle);
    // The spindle code is stored in 16 bits: a larger one is refused, not wrapped.
    vx::DDV_MinMaxUInt(dx, m_spindle, 0, 65535);
    // The units label is written only; there is nothing to read back from it.
    if (!dx.SaveAndValidate())
        SetDlgItemText(1139, m_feedUnitsText);
    vx::DDX_Text(dx, 1349, m_tCode);
    vx::DDX_Check(dx, 1125, m_plated);
    CVXDrawrefPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, 1716, m_netName);
}

bool CVXDrillRoutObjectPropPage::OnInitDialog()
{
    const bool ro = IsReadOnly();
    if (QWidget* plated = GetDlgItem(1125))
        plated->setEnabled(!ro);
    for (int id : {1120, 1124})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setReadOnly(ro);
    return CVXToolObjectPropPage::OnInitDialog();
}

// As on the pad page, the drill is copied, so the rack does not change while the user edits.
bool CVXDrillRoutObjectPropPage::LoadTool()
{
    if (const auto* tool = dynamic_cast<const CVXDrill*>(ObjectTool()))
        m_workDrill = *tool;
    else
        m_workDrill = CVXDrill();
    ShowTool();
    return true;
}

// Turns the working drill into the texts on the page. The short name comes from the object's own
// drill, which stays the same until the page is applied.
void CVXDrillRoutObjectPropPage::ShowTool()
{
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    const int units = ToolUnits();
    if (m_dims)
        m_dims->ShowForTool(&m_workDrill, job, units);
    const CVXApertureOrDrillTool* object = ObjectTool();
    m_toolShortText = object ? object->GetStrShortText() : QString();
    m_spindle = unsigned(m_workDrill.GetSpindleCode());
    const double feed = job ? job->NMperSecToImperialOrMetricPerMin(m_workDrill.GetFeedSpeed(), units) : 0;
    // Converting a double outside the unsigned range is undefined in C++, so the value is limited
    // first. Zero, negative, infinite and not-a-number speeds show as 0, and 5.9 shows as 5.
    m_feedSpeed = feed > 0 && std::isfinite(feed) ? unsigned(std::min(feed, 4294967295.0)) : 0;
    m_plated = m_workDrill.GetPlated() != 0 ? 1 : 0;
    m_tCode = unsigned(m_workDrill.GetToolSelectCode());
    m_feedUnitsText = LoadStr(units == 1 ? 61502 : 61501);
    // OnPageApply compares the fields with these two texts to tell an edited value from one that
    // was only shown. They must be written exactly as the data exchange writes the numbers.
    m_shownFeed = QString::number(m_feedSpeed);
    m_shownSpindle = QString::number(m_spindle);
    if (HasWindow())
        UpdateData(false);
}

// Drills need no shape check as apertures on a trace do. A wrong table or index changes nothing.
void CVXDrillRoutObjectPropPage::TakeChosenTool(int table, int index)
{
    CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
    CVXDrillRack* rack = job ? job->GetDrillRack(table) : nullptr;
    if (const CVXDrill* chosen = rack ? rack->GetTool(index) : nullptr) {
        m_workDrill = *chosen;
        ShowTool();
    }
}

// Plating is compared as yes or no, so stored values 1 and 2 count as equal. An object without a
// drill is compared with a default one.
bool CVXDrillRoutObjectPropPage::IsToolChanged()
{
    const auto* object = dynamic_cast<const CVXDrill*>(ObjectTool());
    const CVXDrill none;
    const CVXDrill& tool = object ? *object : none;
    return m_workDrill.GetWidth() != tool.GetWidth() || (m_workDrill.GetPlated() != 0) != (tool.GetPlated() != 0) ||
           m_workDrill.GetFeedSpeed() != tool.GetFeedSpeed() || m_workDrill.GetSpindleCode() != tool.GetSpindleCode();
}

// Looks for a drill that matches in every listed value and adds one only if there is none. The
// search runs from the end, so among equal drills the last one is taken. Returns its position, or
// -1 if the list is no drill rack or the add fails.
int CVXDrillRoutObjectPropPage::FindOrAddTool(CVXToolList* toolList)
{
    auto* rack = dynamic_cast<CVXDrillRack*>(toolList);
    if (!rack)
        return -1;
    const CVXDrill& w = m_workDrill;
    // A negative feed speed means that any speed will do: it is ignored in the search and not set
    // on a new drill.
    const bool anyFeed = w.GetFeedSpeed() < 0;
    for (int i = rack->GetNTools() - 1; i >= 0; --i) {
        const CVXDrill* d = rack->GetTool(i);
        if (d->GetShape() == w.GetShape() && d->GetPlated() == w.GetPlated() && d->GetWidth() == w.GetWidth() &&
            d->GetHeight() == w.GetHeight() && d->GetSpindleCode() == w.GetSpindleCode() &&
            (anyFeed || d->GetFeedSpeed() == w.GetFeedSpeed()))
            return i;
    }
    CVXDrill* added = rack->AddToolAtEnd(w.GetShape(), w.GetWidth(), w.GetHeight(), 0);
    if (!added)
        return -1;
    added->SetPlated(w.GetPlated());
    added->SetSpindleCode(w.GetSpindleCode(), nullptr);
    if (!anyFeed)
        added->SetFeedSpeed(w.GetFeedSpeed());
    // The new drill is the last one: in a rack that held 5, the count is now 6 and the position 5.
    return rack->GetNTools() - 1;
}

// Moves the typed values into the working drill and leaves the rest to ApplyObject. That order is
// needed, since IsToolChanged there looks only at the working drill.
intptr_t CVXDrillRoutObjectPropPage::OnPageApply(int* fromChecked)
{
    if (!UpdateData(true))
        return 0;
    // Only edited texts go into the working drill: a shown feed speed is truncated to whole
    // units, and taking it back would change almost every drill.
    if (GetDlgItemText(1120) != m_shownSpindle)
        m_workDrill.SetSpindleCode(int(m_spindle), nullptr);
    if (GetDlgItemText(1124) != m_shownFeed) {
        CVXJob* job = m_ref ? m_ref->GetJob() : nullptr;
        // The speed is stored per second in nanometres, and the conversion needs the job. Without
        // one, the working drill keeps its old speed.
        if (job)
            m_workDrill.SetFeedSpeed(job->ImperialOrMetricPerMinToNMperSec(double(m_feedSpeed), ToolUnits(), nullptr));
    }
    // Written only when yes and no differ, so another non-zero value already stored is not turned
    // into 1.
    if ((m_plated != 0) != (m_workDrill.GetPlated() != 0))
        m_workDrill.SetPlated(m_plated != 0 ? 1 : 0);
    return ApplyObject(fromChecked);
}

// ---- CVXNetPointTypeDlg ----------------------------------------------------------------------

CVXNetPointTypeDlg::CVXNetPointTypeDlg(bool readOnly, int covered, int testPoint, int netRole, QWidget* parent)
    : CVXDlg(IDD_NET_POINT_TYPE, parent), m_roleChoice(RoleToChoice(netRole)), m_covered(covered),
      m_testPoint(testPoint), m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("Net Point Type"));
}

// The buttons start with End Point, while the stored roles have 0 for middle and 1 for end, so
// these two swap places; 2 and 3 stay. An unknown role selects the first button.
int CVXNetPointTypeDlg::RoleToChoice(int role)
{
    switch (role) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
    case 3:
        return role;
    default:
        return 0;
    }
}

// The reverse of RoleToChoice for roles 0 to 3: choice 0 gives role 1, choice 1 gives role 0. An
// unknown role such as 7 comes back as 1.
int CVXNetPointTypeDlg::ChoiceToRole(int choice) { return choice == 0 ? 1 : choice == 1 ? 0 : choice; }

void CVXNetPointTypeDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* testing = new QGroupBox(QStringLiteral("Testing Role"), this);
    auto* testingLayout = new QVBoxLayout(testing);
    auto* testPoint = new QCheckBox(QStringLiteral("&Test Point"), testing);
    auto* covered = new QCheckBox(QStringLiteral("&Covered Point"), testing);
    testingLayout->addWidget(testPoint);
    testingLayout->addWidget(covered);
    BindControl(testPoint, 1416);
    BindControl(covered, 1417);
    auto* roles = new QGroupBox(QStringLiteral("Net Role"), this);
    auto* rolesLayout = new QVBoxLayout(roles);
    const char* texts[] = {"&End Point", "&Middle Point", "&Isolated Point", "&Loop Point"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(texts[i]), roles);
        rolesLayout->addWidget(radio);
        // The ids must run on from 1412 in the order of the texts, because the data exchange
        // treats m_roleChoice as the position within this group.
        BindControl(radio, 1412 + i);
    }
    layout->addWidget(testing);
    layout->addWidget(roles);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button(*this, this, vx::IDOK, QStringLiteral("&OK")));
    QPushButton* cancel = Button(*this, this, vx::IDCANCEL, QStringLiteral("Cancel"));
    cancel->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(Button(*this, this, 9, QStringLiteral("&Help")));
    layout->addLayout(buttons);
}

// A read-only page can still open the dialog to look at the values, but none of its fields can be
// changed.
bool CVXNetPointTypeDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    if (m_readOnly)
        for (int id : {1416, 1417, 1412, 1415, 1413, 1414})
            if (QWidget* w = GetDlgItem(id))
                w->setEnabled(false);
    return true;
}

// While the dialog is open, m_roleChoice is a button position and not a role.
void CVXNetPointTypeDlg::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Radio(dx, 1412, m_roleChoice);
    vx::DDX_Check(dx, 1417, m_covered);
    vx::DDX_Check(dx, 1416, m_testPoint);
}

void CVXNetPointTypeDlg::OnOK()
{
    CVXDlg::OnOK();
    // Translated only once the dialog has really closed. If the base class kept it open, the
    // member must still be a button position, or the next OK would swap 0 and 1 a second time.
    if (IsEnded())
        m_roleChoice = ChoiceToRole(m_roleChoice);
}
