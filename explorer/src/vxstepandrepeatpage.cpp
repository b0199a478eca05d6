/*
 * Shows one copy of a layer on a property page and writes changes to its place, turn and mirroring
 * back to the job. OnInitDialog reads the copy into members and UpdateData carries them to the
 * controls. OnMove changes the offset members alone, and the copy itself is not touched until OnOK
 * calls Apply. An orientation travels as one code from 0 to 7, which the two free functions split
 * into a rotation and a mirror index and put together again. The offset is measured from the
 * centre of copy 0 of the layer, so Apply adds that centre back before it places the copy.
 */
#include "explorer/vxstepandrepeatpage.h"

#include "vxgd/getdata.h"
#include "view/vxviewhints.h"
#include "vx/controlid.h"
#include "foundation/stringcache.h"
#include "vx/stringcache.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxui/vxunitstext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Indexed by orientation code, each entry being {rotation, mirror}: code 6 is one quarter turn
// followed by mirror index 1. Rotations 2 and 3 appear here without a mirror only.
constexpr VXCopyOrientation kOrientations[8] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}};
// Turns the mirror index of the page (none, X, Y) into the orientation code of that mirror alone,
// so it must agree with entries 0, 4 and 5 of kOrientations.
constexpr int kMirrorCodes[3] = {0, 4, 5};

// The offset dialog borrows the document's Move Single Object command: its name for the caption,
// its help. The labels and the offset text are string resources.
constexpr int ID_MOVE_SINGLE_OBJECT = 33528;
constexpr uint32_t IDS_OFFSET_X = 20261;
constexpr uint32_t IDS_OFFSET_Y = 20262;
constexpr uint32_t IDS_OFFSET = 20320;

// Gives null when the copy, its layer or the job is absent, and the callers go on with defaults in
// that case.
CVXJob* JobOf(const CVXStepAndRepeatInfo* copy)
{
    return copy && copy->GetDataLayer() ? copy->GetDataLayer()->GetJob() : nullptr;
}

} // namespace

// A code outside 0 to 7 gives rotation -1, which OnInitDialog takes as a sign to leave m_rotation
// alone.
VXCopyOrientation VXCopyOrientationOf(int code)
{
    return code >= 0 && code < 8 ? kOrientations[code] : VXCopyOrientation{-1, 0};
}

// The page offers 4 rotations times 3 mirrors, 12 pairs, for 8 codes, so different pairs can give
// the same code. That is why the result comes from multiplying matrices and not from a search in
// kOrientations. A rotation or mirror out of range, such as -1 for no choice, counts as 0.
int VXCopyOrientationCode(int rotation, int mirror)
{
    CVXOrthoTransformMatrix matrix(rotation >= 0 && rotation < 4 ? rotation : 0);
    // Rotate first, then mirror.
    matrix.Concatenate(CVXOrthoTransformMatrix(kMirrorCodes[mirror >= 0 && mirror < 3 ? mirror : 0]));
    return matrix.GetOrientation();
}

const vx::CommandMap* CVXStepAndRepeatPropPage::ThisCommandMap()
{
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid. The map of the base class is passed in as the one to extend.
    static const vx::CommandMap map = vx::CommandMapOf<CVXStepAndRepeatPropPage>(CVXPropPage::ThisCommandMap())
                                          .OnCommand(IDC_COPY_MOVE, &CVXStepAndRepeatPropPage::OnMove)
                                          .Done();
    return &map;
}

CVXStepAndRepeatPropPage::CVXStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy)
    : CVXPropPage(IDD_LAYER_COPY_PAGE, 0), m_copy(copy)
{
    SetCaption(QStringLiteral("Layer Copy"));
}

// A null copy gives no page. The page works on the very copy passed in, so that copy must stay
// alive as long as the page is used.
CVXStepAndRepeatPropPage* VXCreateStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy)
{
    return copy ? new CVXStepAndRepeatPropPage(copy) : nullptr;
}

void CVXStepAndRepeatPropPage::BuildControls()
{
    // The grid has four columns: the layer text spans all of them, the offset three with the Move
    // button in the last, and the mirror label leaves three for the radio buttons.
    auto* grid = new QGridLayout(this);
    auto* layer = new QLineEdit(this);
    layer->setReadOnly(true);
    BindControl(layer, IDC_COPY_LAYER);
    grid->addWidget(layer, 0, 0, 1, 4);
    auto* offset = new QLineEdit(this);
    offset->setReadOnly(true);
    BindControl(offset, IDC_COPY_OFFSET);
    grid->addWidget(offset, 1, 0, 1, 3);
    auto* move = new QPushButton(QStringLiteral("&Move..."), this);
    BindControl(move, IDC_COPY_MOVE);
    grid->addWidget(move, 1, 3);
    auto* mirroring = new QLabel(QStringLiteral("Mirroring:"), this);
    vx::SetControlId(mirroring, 1356);
    grid->addWidget(mirroring, 2, 0);
    // The order follows the mirror index, 0 none, 1 X and 2 Y, which kMirrorCodes relies on as
    // well.
    const std::pair<int, const char*> mirrors[] = {
        {IDC_COPY_MIRROR_NONE, "&None"}, {IDC_COPY_MIRROR_X, "&X  Axis"}, {IDC_COPY_MIRROR_Y, "&Y Axis"}};
    int column = 1;
    for (const auto& [id, text] : mirrors) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), this);
        BindControl(radio, id);
        grid->addWidget(radio, 2, column++);
    }
    auto* rotationLabel = new QLabel(QStringLiteral("&Rotation:"), this);
    vx::SetControlId(rotationLabel, vx::IDC_STATIC);
    auto* rotation = new QComboBox(this);
    // The position in the list is the number of quarter turns, so index 3 stands for 270 degrees.
    // Adding or sorting entries would change what m_rotation means.
    rotation->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    rotationLabel->setBuddy(rotation);
    BindControl(rotation, IDC_COPY_ROTATION);
    auto* degrees = new QLabel(QStringLiteral("degrees"), this);
    vx::SetControlId(degrees, vx::IDC_STATIC);
    grid->addWidget(rotationLabel, 3, 0);
    grid->addWidget(rotation, 3, 1);
    grid->addWidget(degrees, 3, 2);
    grid->setRowStretch(4, 1);
}

// The controls are enabled for a copy with this edit bit set, but not for the original, since the
// offsets of the other copies are measured from it.
bool CVXStepAndRepeatPropPage::IsEditable() const
{
    return m_copy && (m_copy->GetEditCode() & 0x10) != 0 && !m_copy->IsOriginal();
}

bool CVXStepAndRepeatPropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // Cleared before ShowOffsetText runs, because that text starts with "** " while the flag is
    // set.
    m_moved = false;
    if (!m_copy)
        return true;
    const CVXPoint centre = m_copy->GetRelativeCenter();
    m_offsetX = centre.x;
    m_offsetY = centre.y;
    m_layerText = m_copy->GetDataLayer() ? m_copy->GetDataLayer()->GetStrText() : QString();
    m_code = m_copy->GetTransformMatrix().GetOrientation();
    ShowOffsetText(m_offsetX, m_offsetY);
    const VXCopyOrientation orientation = VXCopyOrientationOf(m_code);
    m_mirror = orientation.mirror;
    if (orientation.rotation >= 0)
        m_rotation = orientation.rotation;
    const bool editable = IsEditable();
    for (int id : {IDC_COPY_MOVE, IDC_COPY_MIRROR_NONE, IDC_COPY_MIRROR_X, IDC_COPY_MIRROR_Y, IDC_COPY_ROTATION})
        GetDlgItem(id)->setEnabled(editable);
    // Comes after all members are filled, as it copies them to the controls in one go.
    UpdateData(false);
    update();
    return true;
}

// Runs in both directions: UpdateData(false) fills the controls from the members, UpdateData(true)
// reads them back.
void CVXStepAndRepeatPropPage::DoDataExchange(vx::DataExchange& dx)
{
    CVXPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, IDC_COPY_LAYER, m_layerText);
    vx::DDX_Text(dx, IDC_COPY_OFFSET, m_offsetText);
    vx::DDX_Radio(dx, IDC_COPY_MIRROR_NONE, m_mirror);
    vx::DDX_CBIndex(dx, IDC_COPY_ROTATION, m_rotation);
}

void CVXStepAndRepeatPropPage::ShowOffsetText(int x, int y)
{
    const CVXJob* job = JobOf(m_copy);
    const int units = job ? job->GetDisplayUnits() : 1;
    // Divides the stored integer down to the display units; without a job, units 1 are used. A
    // stored 12'700'000 shows as 0.50000 in units 0, as 12.70000 in units 1 and as 500.00000 in
    // units 2.
    const double per = units == 0 ? 25'400'000.0 : units == 2 ? 25'400.0 : 1'000'000.0;
    // The pointers from qUtf8Printable point into temporaries that live until the end of this
    // statement, so they must not be kept in variables first.
    m_offsetText = QString::asprintf("%s %s (%8.5f, %8.5f) %s", m_moved ? "** " : "",
                                     qUtf8Printable(LoadStr(IDS_OFFSET)), x / per, y / per,
                                     qUtf8Printable(GetStrUnitsAbbrev(units)));
}

bool CVXStepAndRepeatPropPage::AskOffset()
{
    CVXJob* job = JobOf(m_copy);
    const int units = job ? job->GetDisplayUnits() : 1;
    GetdataItem items[2];
    // The item points straight at the member, so the dialog's result lands in m_offsetX without a
    // copy step.
    items[0].value = &m_offsetX;
    items[0].kind = GD_DISTANCE;
    items[0].param = GetdataParam(units * 100 + 36);
    items[0].label = LoadStr(IDS_OFFSET_X);
    // Takes over kind and param, then replaces the value and the label; both fields thus share one
    // set of units.
    items[1] = items[0];
    items[1].value = &m_offsetY;
    items[1].label = LoadStr(IDS_OFFSET_Y);
    QString caption;
    if (job)
        job->GetCommandName(&caption, ID_MOVE_SINGLE_OBJECT);
    // The command name goes in as an argument to "%s", so a percent sign in it is not read as a
    // format.
    const vx::PrintfArg args[] = {caption};
    return GetdataDoModal(job, ID_MOVE_SINGLE_OBJECT, items, 2, 0, "%s", args) != -1;
}

void CVXStepAndRepeatPropPage::OnMove()
{
    // The old values are kept because AskOffset overwrites the members. Confirming the dialog with
    // the same numbers does not count as a move.
    const int x = m_offsetX;
    const int y = m_offsetY;
    if (!AskOffset())
        return;
    if (x != m_offsetX || y != m_offsetY) {
        m_moved = true;
        ShowOffsetText(m_offsetX, m_offsetY);
        UpdateData(false);
    }
}

int CVXStepAndRepeatPropPage::Apply()
{
    if (!UpdateData(true))
        return 0;
    if (!m_copy)
        return 1;
    const int code = VXCopyOrientationCode(m_rotation, m_mirror);
    const int current = m_copy->GetTransformMatrix().GetOrientation();
    m_code = code;
    // Without a move and with the same orientation the job is left untouched and not marked as
    // modified.
    if (!m_moved && code == current)
        return 1;
    // Taken before the copy changes. The new extents are added below, so the redraw covers both
    // the place it left and the place it went to.
    CVXRect area = m_copy->GetExtents();
    CVXDataLayer* layer = m_copy->GetDataLayer();
    CVXPoint centre{0, 0};
    // With copy 0 centred on (100, 200) and an offset of (50, 0), the new centre is (150, 200).
    // Without a layer or a copy 0, the offset is used as the centre itself.
    if (const CVXStepAndRepeatInfo* original = layer ? layer->GetNthStepAndRepeat(0) : nullptr)
        centre = original->GetExtents().CenterPoint();
    CVXStepAndRepeatInfo::SetTransformAndCenter(*m_copy, code, CVXPoint{centre.x + m_offsetX, centre.y + m_offsetY});
    area.Include(m_copy->GetExtents());
    CVXJob* job = JobOf(m_copy);
    if (IVXDocument* document = job ? job->GetDocument() : nullptr) {
        // Turning or moving a copy is an edit of the job.
        document->SetModifiedFlag(true);
        document->UpdateAllViews(nullptr, VIEWHINT_REDRAW, area);
    }
    return 1;
}

void CVXStepAndRepeatPropPage::OnOK()
{
    // Tests the same bit as IsEditable. A copy without it is never written to, and the base class
    // closes the page either way.
    if (m_copy && (m_copy->GetEditCode() & 0x10) != 0)
        Apply();
    CVXPropPage::OnOK();
}
