/*
 * Edits which physical layers each drill layer spans, as one contiguous run of grid columns per
 * row. OnInitDialog turns layer membership into spans, and OnOK turns the spans back into
 * membership, writing only layers whose set differs. The two directions meet in m_columnLayers,
 * which maps a column to its physical layer number, and in the row data, which holds the data
 * layer number. Slot 0 of the membership stands for a through layer, so it is handled apart from
 * the columns.
 */
#include "explorer/vxblindburieddlg.h"

#include "explorer/vxexploreriter.h"
#include "explorer/vxspangrid.h"

#include "vx/dialogbuttons.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <bitset>

namespace {

bool IsDrillRack(const CVXJob& job, const CVXDataLayer& layer)
{
    const CVXToolList* list = job.GetToolList(layer.GetToolListNum());
    return list && list->GetKind() == TOOLLIST_DRILL;
}

// Snapshots the layer's explicit membership, one bit per slot, so that OnOK can compare whole sets
// before it touches the layer.
std::bitset<kVXPhysicalLayerSlots> Membership(const CVXDataLayer& layer)
{
    std::bitset<kVXPhysicalLayerSlots> bits;
    for (int n = 0; n < kVXPhysicalLayerSlots; ++n)
        bits.set(size_t(n), layer.IsExplicitlyOnNthPhysicalLayer(n));
    return bits;
}

// The text with the first occurrence of name replaced by shown.
QString ReplaceName(QString text, const QString& name, const QString& shown)
{
    if (!name.isEmpty()) {
        // Only the first occurrence is replaced, and a text that does not contain the name comes
        // back unchanged. The empty name is excluded above because indexOf would find it at 0 and
        // the replacement would be put in front.
        if (const int at = text.indexOf(name); at >= 0)
            text.replace(at, name.size(), shown);
    }
    return text;
}

} // namespace

CVXBlindBuriedDlg::CVXBlindBuriedDlg(CVXJob* job, QWidget* parent) : CVXDlg(IDD_BLIND_BURIED, parent), m_job(job)
{
}

void CVXBlindBuriedDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Blind/Buried"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CGridCtrl(this);
    m_grid->setMinimumSize(580, 300);
    vx::SetControlId(m_grid, IDC_BLIND_BURIED_GRID);
    layout->addWidget(m_grid, 1);
    QHBoxLayout* buttons = vx::OkCancelButtons(*this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setAutoDefault(false);
    BindControl(help, vx::IDHELP);
    buttons->addWidget(help);
    buttons->insertStretch(0, 1);
    layout->addLayout(buttons);
}

QString CVXBlindBuriedDlg::GetPhysLayerColumnLabel(const CVXPhysicalLayer& layer)
{
    // Column labels are drawn slanted above the grid, so the name inside the text is cut to 10
    // characters; the rest of the text stays whole.
    return ReplaceName(layer.GetStrText(), layer.GetName(), layer.GetName().left(10));
}

QString CVXBlindBuriedDlg::GetDataLayerRowLabel(const CVXDataLayer& layer)
{
    QString text = ReplaceName(layer.GetStrText(), layer.GetName(), layer.GetName().left(20) + QStringLiteral("..."));
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

void CVXBlindBuriedDlg::AddLayerRow(const CVXDataLayer& layer)
{
    // The layer number travels as the row's data, since rows come from two iterators and a row
    // index says nothing about the layer. Redraw is off; OnInitDialog refreshes once at the end.
    m_grid->AddRow(GetDataLayerRowLabel(layer), layer.GetLayerNum(), false);
}

bool CVXBlindBuriedDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    m_columnLayers.clear();
    if (!m_job)
        return true;
    // Each column remembers its physical layer: the explorer skips some (type 1, empty
    // placeholders), so a column's index is not its layer's number.
    CVXExplorerPhysLayersIterator physical(m_job);
    while (physical.Next()) {
        const int n = physical.GetCurrentPhysicalLayer();
        if (const CVXPhysicalLayer* layer = m_job->GetNthPhysicalLayer(n)) {
            m_columnLayers.push_back(n);
            m_grid->AddColumn(GetPhysLayerColumnLabel(*layer), false);
        }
    }
    // This is -1 when no physical layer got a column; the cell loop below then does nothing.
    const int lastColumn = int(m_columnLayers.size()) - 1;
    CVXExplorerHolesRoutsDataLayerIterator holes(m_job);
    while (holes.Next()) {
        const CVXDataLayer* layer = holes.GetCurrentLayer();
        AddLayerRow(*layer);
        const int row = m_grid->GetRowCount() - 1;
        // A through layer (on physical layer 0) spans every column.
        if (layer->IsExplicitlyOnNthPhysicalLayer(0)) {
            m_grid->SetRowSpan(row, 0, lastColumn);
            continue;
        }
        // SetCell grows a single run, so membership in columns 1 and 3 is shown as 1 to 3, and
        // OnOK then counts column 2 as set too.
        for (int k = 0; k <= lastColumn; ++k) {
            if (layer->IsExplicitlyOnNthPhysicalLayer(m_columnLayers[size_t(k)]))
                m_grid->SetCell(row, k);
        }
    }
    CVXExplorerUnassignedDataLayerIterator unassigned(m_job);
    while (unassigned.Next()) {
        const CVXDataLayer* layer = unassigned.GetCurrentLayer();
        // Unassigned layers are offered only when their tool list is a drill rack. Their rows
        // start with an empty span, which the user can drag open to assign them.
        if (IsDrillRack(*m_job, *layer))
            AddLayerRow(*layer);
    }
    m_grid->Refresh();
    return true;
}

void CVXBlindBuriedDlg::OnOK()
{
    bool changed = false;
    // Without columns no span can be shown or set: the layers stay as they are.
    for (int row = 0; m_job && !m_columnLayers.empty() && row < m_grid->GetRowCount(); ++row) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(m_grid->GetRowData(row));
        // OnOK writes drill rack layers only; a row from the first iterator with another kind of
        // tool list is shown but left alone.
        if (!layer || !IsDrillRack(*m_job, *layer))
            continue;
        const std::bitset<kVXPhysicalLayerSlots> before = Membership(*layer);
        std::bitset<kVXPhysicalLayerSlots> after;
        if (m_grid->IsRowThrough(row)) {
            // A full run is stored as slot 0 alone, even for a layer that was listed on each
            // column's layer before.
            after.set(0);
        } else {
            // Physical layers without a column (not shown in the grid) keep the layer.
            after = before;
            // The row is not through here, so slot 0 must go. With columns for layers 2, 3 and 5,
            // a through layer shortened to the first two columns changes from {0} to {2, 3}.
            after.reset(0);
            for (int k = 0; k < int(m_columnLayers.size()); ++k)
                after.set(size_t(m_columnLayers[size_t(k)]), m_grid->IsCellSet(row, k) != CGridCtrl::kNone);
        }
        if (after == before)
            continue;
        // Membership is cleared first and then rebuilt from the complete set, so slots that were
        // dropped need no separate call.
        layer->ClearPhysicalLayerMembership();
        for (int n = 0; n < kVXPhysicalLayerSlots; ++n) {
            if (after.test(size_t(n)))
                layer->SetIsOnNthPhysicalLayer(n, true);
        }
        changed = true;
    }
    // The flag can only be set inside the loop, which needs a job, so m_job is not null when it is
    // read here.
    if (changed && m_job->GetDocument())
        m_job->GetDocument()->SetModifiedFlag(true);
    EndDialog(vx::IDOK);
}

int VXEditBlindBuried(CVXJob* job, QWidget* parent)
{
    CVXBlindBuriedDlg dialog(job, parent);
    return dialog.DoModal();
}
