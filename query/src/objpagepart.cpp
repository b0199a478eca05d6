// The part page: a part's reference designator, part number, component, package, rotation
// and layer, all read-only, and its location.

#include "query/objpage.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Shows the data of one placed part as read-only text and lets the user move it. ReadPart looks
// the part up through a reference of the page's own, m_partRef, and fills the member texts, which
// DoDataExchange copies to the controls. Move changes only the page's copy of the location and
// sets m_locationModified. OnPageApply then writes it through the shown reference m_ref, and a
// read-only page skips that step on OK.
CVXPartPropPage::CVXPartPropPage(CVXDrawRef* ref) : CVXDrawrefPropPage(ref, IDD_OBJPROP_PART, IDS_OBJPROP_PART)
{
    m_layerId = 0; // the part shows its layer in its own field
    m_serialId = 0;
    ReadPart();
    if (CVXDataLayer* layer = ref ? ref->GetLayer() : nullptr)
        m_layerLongText = layer->GetStrShortText();
    // Just a first fill: OnInitDialog calls ReadPart again, which sets the package text and the
    // part reference anew.
    m_packageText.clear();
    m_partRef.reset();
}

CVXPartPropPage::~CVXPartPropPage() = default;

const vx::CommandMap* CVXPartPropPage::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXPartPropPage>(CVXDrawrefPropPage::ThisCommandMap())
                                          .OnCommand(1342, &CVXPartPropPage::OnMove);
    return &map;
}

CVXPointRef* CVXPartPropPage::GetPointRef() const { return dynamic_cast<CVXPointRef*>(m_ref); }

void CVXPartPropPage::BuildPageControls()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakePlaceholder(this), 0, 0, 1, 2);
    auto* move = new QPushButton(QStringLiteral("&Move..."), this);
    BindControl(move, 1342);
    grid->addWidget(move, 0, 2, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Reference Designator:"), this), 1, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1228, true), 1, 1, 1, 2);
    auto* layer = new QPlainTextEdit(this);
    layer->setReadOnly(true);
    layer->setMaximumHeight(48);
    BindControl(layer, 1343);
    grid->addWidget(layer, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Part ID:"), this), 3, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1231, true), 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number:"), this), 4, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1229, true), 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Package:"), this), 5, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1232, true), 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Rotation:"), this), 6, 0);
    grid->addWidget(VXObjPageEdit(*this, this, 1344, true), 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("degrees"), this), 6, 2);
    grid->setRowStretch(7, 1);
}

// Does not call the base version; layer and serial number have no base controls here, as their ids
// are 0. The layer box is a multi-line QPlainTextEdit, so its text is copied by hand in each
// direction.
void CVXPartPropPage::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Text(dx, 1229, m_partIdText);
    vx::DDX_Text(dx, 1228, m_refDesText);
    vx::DDX_Text(dx, 1344, m_rotation);
    vx::DDX_Text(dx, 1231, m_componentText);
    if (dx.SaveAndValidate()) {
        if (auto* layer = qobject_cast<QPlainTextEdit*>(GetDlgItem(1343)))
            m_layerLongText = layer->toPlainText();
    } else if (auto* layer = qobject_cast<QPlainTextEdit*>(GetDlgItem(1343))) {
        layer->setPlainText(m_layerLongText);
    }
    vx::DDX_Text(dx, 1232, m_packageText);
}

// Without a layer or a current record it stops early and leaves m_partRef empty. A part without a
// component gets empty component and package texts.
void CVXPartPropPage::ReadPart()
{
    const CVXPointRef* point = GetPointRef();
    CVXDataLayer* layer = point ? point->GetLayer() : nullptr;
    m_partRef.reset();
    if (!layer || !point->HasCurrent())
        return;
    // The page's own reference reads the part without a placement.
    m_partRef = std::make_unique<CVXPartRef>(layer, 0, VXPlacementArg{}, 1, 0, 0);
    // Puts the new reference on the same record as the shown one by copying its chunk and slot.
    m_partRef->SetCurrent(point->GetCurrentChunk(), point->GetCurrentSlot());
    const CVXPartObj part = m_partRef->GetPartObj();
    m_partIdText = part.GetPartID(layer);
    m_refDesText = part.GetRefDeg(layer);
    m_rotation = m_partRef->GetRotateDegrees();
    const CVXComponent* component = m_partRef->GetTool();
    m_componentText = component ? component->GetStrShortText() : QString();
    m_layerLongText = layer->GetStrText();
    const CVXPackage* package = component ? component->GetPackage() : nullptr;
    const CVXToolList* list = layer->GetToolList();
    // The package size is written in the tool list's units, or in units 0 if there is no list.
    m_packageText = package ? package->GetStrText(list ? list->GetDisplayUnits() : 0) : QString();
}

bool CVXPartPropPage::OnInitDialog()
{
    const bool answer = CVXDrawrefPropPage::OnInitDialog();
    ReadPart();
    // The base class filled the controls before ReadPart ran, so they are filled once more with
    // the part's texts.
    UpdateData(false);
    if (QWidget* move = GetDlgItem(1342))
        move->setEnabled(!IsReadOnly());
    return answer;
}

// A part is a point, hence false. Nothing reaches the part until the page is applied.
void CVXPartPropPage::OnMove()
{
    if (!EditLocation(false))
        return;
    if (!LocationDiffers())
        return;
    m_locationModified = true;
    UpdateLocationPanel(m_start, m_end, m_centre);
    UpdateData(false);
}

// Returns 0 if the controls cannot be read. A part that was not moved counts as applied, without a
// write or a redraw.
intptr_t CVXPartPropPage::OnPageApply(int*)
{
    if (!UpdateData(true))
        return 0;
    if (!m_locationModified)
        return 1;
    // Written through the shown reference, so a part shown through a placement lands where
    // the page shows it.
    RedrawAround([this] { WriteLocation(); });
    return 1;
}

void CVXPartPropPage::OnOK()
{
    if (!IsReadOnly())
        OnPageApply(nullptr);
}
