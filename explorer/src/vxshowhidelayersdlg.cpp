/*
 * Lets the user hide layers of the active job or make them view-only or editable. The list is
 * filled in two walks over the job's data layers: the first creates the rows once and stores each
 * layer's slot, the second writes the texts and can run again. Applying goes the other way, from
 * each selected row through its stored slot back to the layer. Apply Now changes layers while the
 * dialog stays open and records that in m_applied, but the views are redrawn only when the dialog
 * closes, by OK or Cancel.
 */
#include "explorer/vxshowhidelayersdlg.h"

#include "foundation/vxlayeriter.h"
#include "view/vxviewhints.h"
#include "vx/controlid.h"
#include "vx/dialogbuttons.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Any value other than the hidden and view-only states reads as "Edit", so a state added later
// would show as editable until it gets a case of its own.
QString ViewStateWord(int state)
{
    switch (state) {
    case kVXViewHidden: return QStringLiteral("Hide");
    case kVXViewOnly: return QStringLiteral("View");
    default: return QStringLiteral("Edit");
    }
}

// Handlers ask for the job each time instead of keeping a pointer. The result is null when there
// are no services, and DocumentOf passes that null on, so callers test only the end of the chain.
CVXJob* ActiveJob()
{
    IVXAppServices* services = VXGetProcessAppServices();
    return services ? services->GetActiveJob() : nullptr;
}

IVXDocument* DocumentOf(CVXJob* job)
{
    return job ? job->GetDocument() : nullptr;
}

} // namespace

const vx::CommandMap* CVXShowHideLayersDlg::ThisCommandMap()
{
    // Built on the first call and kept for the rest of the program, so the returned pointer stays
    // valid. It chains to the CVXDlg map.
    static const vx::CommandMap map = vx::CommandMapOf<CVXShowHideLayersDlg>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_SHOWHIDE_CLEAR, &CVXShowHideLayersDlg::OnClearSelection)
                                          .OnCommand(IDC_SHOWHIDE_SELECT_ALL, &CVXShowHideLayersDlg::OnSelectAll)
                                          .OnCommand(IDC_SHOWHIDE_INVERT, &CVXShowHideLayersDlg::OnInvertSelection)
                                          .OnCommand(IDC_SHOWHIDE_APPLY_NOW, &CVXShowHideLayersDlg::OnApplyNow)
                                          .Done();
    return &map;
}

CVXShowHideLayersDlg::CVXShowHideLayersDlg(QWidget* parent) : CVXDlg(IDD_SHOW_HIDE_LAYERS, parent) {}

void CVXShowHideLayersDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Show/Hide Layers"));
    auto* grid = new QGridLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    BindControl(m_list, IDC_SHOWHIDE_LIST);
    // The list takes rows 0 and 1 of the first column, the side panel sits to its right, and the
    // button row goes below both in row 2.
    grid->addWidget(m_list, 0, 0, 2, 1);

    auto* side = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Set Selected Layers to"), this);
    vx::SetControlId(caption, 1385);
    side->addWidget(caption);
    const std::pair<int, const char*> radios[] = {
        {IDC_SHOWHIDE_HIDE, "&Hide"}, {IDC_SHOWHIDE_VIEW, "&View"}, {IDC_SHOWHIDE_EDIT, "&Edit"}};
    for (const auto& [id, text] : radios) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), this);
        BindControl(radio, id);
        side->addWidget(radio);
    }
    const std::pair<int, const char*> buttons[] = {{IDC_SHOWHIDE_CLEAR, "&Clear Selection"},
                                                   {IDC_SHOWHIDE_SELECT_ALL, "Select &All"},
                                                   {IDC_SHOWHIDE_INVERT, "&Invert Selection"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        // Qt otherwise lets a focused push button in a dialog take the Enter key.
        button->setAutoDefault(false);
        BindControl(button, id);
        side->addWidget(button);
    }
    side->addStretch();
    grid->addLayout(side, 0, 1);

    QHBoxLayout* row = vx::OkCancelButtons(*this);
    auto* applyNow = new QPushButton(QStringLiteral("Apply &Now"), this);
    applyNow->setAutoDefault(false);
    BindControl(applyNow, IDC_SHOWHIDE_APPLY_NOW);
    row->insertWidget(1, applyNow);
    grid->addLayout(row, 2, 0, 1, 2);
    resize(480, 360);
}

// With no job, or while the job is busy, the list stays empty and the columns keep the header
// widths set here.
bool CVXShowHideLayersDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    const QStringList headers = {QStringLiteral("Number"), QStringLiteral("HVE"), QStringLiteral("Layer Name")};
    m_list->setHeaderLabels(headers);
    const QFontMetrics metrics(m_list->font());
    for (int c = 0; c < headers.size(); ++c) {
        m_list->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setColumnWidth(c, metrics.horizontalAdvance(headers[c]));
    }
    UpdateData(false);
    if (CVXJob* job = ActiveJob(); job && job->GetBusyCount() == 0)
        FillLayerList(job);
    UpdateData(false);
    return true;
}

// ApplyToSelectedLayers compares m_state with the kVXView constants, so the radio group must yield
// those same numbers.
void CVXShowHideLayersDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXDlg::DoDataExchange(dx);
    vx::DDX_Radio(dx, IDC_SHOWHIDE_HIDE, m_state);
}

// Runs when the dialog opens and again after each effective Apply Now. Existing rows are reused on
// a refresh, so the selection and the stored slots survive it.
void CVXShowHideLayersDlg::FillLayerList(CVXJob* job)
{
    // Layers that hold data, in slot order; each row keeps its slot.
    auto walk = [job](auto&& visit) {
        CVXDataLayerIterator it(job, false, 0, true);
        while (it.Next())
            visit(it.GetCurrentIndex(), it.GetCurrentLayer());
    };
    if (m_list->topLevelItemCount() == 0) {
        QList<QTreeWidgetItem*> rows;
        walk([&](int slot, CVXDataLayer*) {
            auto* item = new QTreeWidgetItem;
            // Row number and slot differ as soon as a slot is skipped: slots 0, 3 and 7 become
            // rows 0, 1 and 2.
            item->setData(0, Qt::UserRole, slot);
            rows << item;
        });
        m_list->addTopLevelItems(rows);
    }
    const QFontMetrics metrics(m_list->font());
    // Never narrower than the header: its caption stays readable over short texts.
    int widths[3];
    for (int c = 0; c < 3; ++c)
        widths[c] = metrics.horizontalAdvance(m_list->headerItem()->text(c));
    int row = 0;
    // Rows and layers are paired by order alone, so this walk must visit the same layers as the
    // one that made the rows. Surplus layers find no item and are passed over.
    walk([&](int slot, CVXDataLayer* layer) {
        QTreeWidgetItem* item = m_list->topLevelItem(row++);
        if (!item)
            return;
        // Slots count from 0 but are shown from 1, padded to three places: slot 4 reads "  5".
        const QString texts[3] = {QString::asprintf("%3d", slot + 1), ViewStateWord(layer->GetViewState()),
                                  layer->GetSourceFileName()};
        for (int c = 0; c < 3; ++c) {
            item->setText(c, texts[c]);
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(texts[c]));
        }
    });
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, widths[c] + 20);
    m_rowCount = m_list->topLevelItemCount();
}

// Returns true only if at least one selected layer had a different state before. Choosing View for
// layers that are already view-only therefore gives false, although the state is still written.
bool CVXShowHideLayersDlg::ApplyToSelectedLayers(CVXJob* job, IVXDocument*)
{
    // Brings the radio choice into m_state; without it the switch below would use the choice from
    // an earlier exchange.
    UpdateData(true);
    if (!job)
        return false;
    bool changed = false;
    for (int r = 0; r < m_rowCount; ++r) {
        QTreeWidgetItem* item = m_list->topLevelItem(r);
        if (!item || !item->isSelected())
            continue;
        // Looked up by stored slot, not by row number. A slot that yields no layer is skipped and
        // the rest are still handled.
        CVXDataLayer* layer = job->GetNthDataLayer(item->data(0, Qt::UserRole).toInt());
        if (!layer)
            continue;
        const int before = layer->GetViewState();
        switch (m_state) {
        case kVXViewHidden:
            changed |= before != kVXViewHidden;
            layer->SetViewState(kVXViewHidden);
            layer->ChangeEditCodes(2, 16, 0, 0);
            break;
        case kVXViewOnly:
            changed |= before != kVXViewOnly;
            layer->SetViewState(kVXViewOnly);
            layer->ChangeEditCodes(2, 16, 0, 0);
            break;
        case kVXViewEditable:
            changed |= before != kVXViewEditable;
            layer->SetViewState(kVXViewEditable);
            break;
        default: break;
        }
    }
    return changed;
}

// The value of how is 0 to clear, 1 to select and 2 to invert each row.
void CVXShowHideLayersDlg::SetRowsSelected(int how)
{
    for (int r = 0; r < m_rowCount; ++r) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(r))
            item->setSelected(how == 2 ? !item->isSelected() : how == 1);
    }
    UpdateData(false);
}

void CVXShowHideLayersDlg::OnClearSelection() { SetRowsSelected(0); }
void CVXShowHideLayersDlg::OnSelectAll() { SetRowsSelected(1); }
void CVXShowHideLayersDlg::OnInvertSelection() { SetRowsSelected(2); }

// If nothing changed, the button keeps its caption, the list is not refilled and the document is
// not marked modified.
void CVXShowHideLayersDlg::OnApplyNow()
{
    CVXJob* job = ActiveJob();
    IVXDocument* document = DocumentOf(job);
    if (!ApplyToSelectedLayers(job, document))
        return;
    if (!m_applied) {
        // Applied changes are not taken back by Cancel, so the button is renamed once to say what
        // it now does.
        SetDlgItemText(vx::IDCANCEL, QStringLiteral("Close"));
        m_applied = true;
    }
    FillLayerList(job);
    if (document)
        document->SetModifiedFlag(true);
}

void CVXShowHideLayersDlg::OnOK()
{
    CVXJob* job = ActiveJob();
    IVXDocument* document = DocumentOf(job);
    // The apply call has to stand first: with m_applied tested before it, the short circuit would
    // skip the final selection after any Apply Now.
    if ((ApplyToSelectedLayers(job, document) || m_applied) && document) {
        document->SetModifiedFlag(true);
        document->UpdateAllViews(nullptr, VIEWHINT_REDRAW, {});
    }
    EndDialog(vx::IDOK);
}

// Layers changed by Apply Now keep their new state; what remains to be done here is the redraw
// that OnApplyNow left out.
void CVXShowHideLayersDlg::OnCancel()
{
    if (m_applied) {
        if (IVXDocument* document = DocumentOf(ActiveJob()))
            document->UpdateAllViews(nullptr, VIEWHINT_REDRAW, {});
    }
    EndDialog(vx::IDCANCEL);
}
