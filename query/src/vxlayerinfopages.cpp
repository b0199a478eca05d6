/*
 * Builds and fills the three property pages that show a layer's extents, counts and panel copies.
 * BuildControls makes the widgets of a page and gives them control ids; Fill later writes texts
 * and counts through those ids, reading them from one CVXLayerInfo, so the controls must exist
 * first. UpdatePage guards that order and runs again whenever a page becomes active. The helpers
 * in the unnamed namespace keep the pages alike: FieldGrid lays out fields, SetCountRows and
 * SetPanelFields fill the rows that Summary, Details and Panel have in common.
 */
#include "query/vxlayerinfopages.h"

#include "vx/controlid.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Goes through fromLatin1 in SetPanelFields, so it must stay within Latin-1.
constexpr const char* kNoPanelInformation = "(No Panel Information Available for this Layer)";

// Builds the labelled read-only fields of a page into grids.
class FieldGrid {
public:
    // Keeps plain pointers and owns nothing: the widgets are children of the parent, so a builder
    // may be a temporary, as on the Details page.
    FieldGrid(QWidget* parent, QGridLayout* grid) : m_parent(parent), m_grid(grid) {}

    // A label (static id or none) and a read-only field at row, label column col.
    QLineEdit* Add(int row, int col, const QString& label, int fieldId, int labelId = vx::IDC_STATIC)
    {
        auto* text = new QLabel(label, m_parent);
        // A label whose text depends on the layer's kind needs an id of its own, since
        // SetCountRows writes it by id. Labels left at the static id share it and keep the text
        // given here.
        vx::SetControlId(text, labelId);
        auto* field = new QLineEdit(m_parent);
        field->setReadOnly(true);
        vx::SetControlId(field, fieldId);
        text->setBuddy(field);
        m_grid->addWidget(text, row, col);
        // A pair takes two grid columns, so callers step col by two (0, 2, 4), and a group above
        // three pairs has to span six columns.
        m_grid->addWidget(field, row, col + 1);
        return field;
    }
    // A count: a number field, "0" until filled.
    QLineEdit* AddCount(int row, int col, const QString& label, int fieldId, int labelId = vx::IDC_STATIC)
    {
        QLineEdit* field = Add(row, col, label, fieldId, labelId);
        field->setText(QStringLiteral("0"));
        field->setAlignment(Qt::AlignRight);
        // A hidden count (copies that form no grid) leaves its place empty; the row keeps its look.
        QSizePolicy policy = field->sizePolicy();
        // sizePolicy() returns a copy, so the changed policy has to be set back on the field to
        // take effect.
        policy.setRetainSizeWhenHidden(true);
        field->setSizePolicy(policy);
        return field;
    }

private:
    QWidget* m_parent;
    QGridLayout* m_grid;
};

// The box comes without a layout; the caller installs one by constructing it with the box as
// parent.
QGroupBox* Group(QWidget* parent, const QString& title, int id = vx::IDC_STATIC)
{
    auto* box = new QGroupBox(title, parent);
    vx::SetControlId(box, id);
    return box;
}

// A group of the two extents fields.
QGroupBox* ExtentsGroup(QWidget* parent, const QString& title, const QString& absoluteLabel, int absoluteId,
                        const QString& userLabel, int userId)
{
    QGroupBox* box = Group(parent, title);
    // A grid constructed with the box becomes the box's layout and is owned by it, so nothing is
    // left to free when the builder goes out of scope.
    FieldGrid fields(box, new QGridLayout(box));
    fields.Add(0, 0, absoluteLabel, absoluteId);
    fields.Add(1, 0, userLabel, userId);
    return box;
}

// An empty flat list without columns. A new QTreeWidget starts with one column, so the count is
// set to 0 here: the Panel page takes a count of 0 as the sign that its columns are still to be
// made.
QTreeWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QTreeWidget(parent);
    vx::SetControlId(list, id);
    list->setRootIsDecorated(false);
    // Lets the view measure one row for all of them, which holds as long as rows are single lines
    // of text in one font.
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(0);
    // A stretched last section would override the width that SetColumns gives the last column.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsClickable(false);
    return list;
}

// Columns left-aligned, each as wide as its header text times its factor.
void SetColumns(QTreeWidget* list, const std::initializer_list<std::pair<const char*, int>>& columns)
{
    QStringList headers;
    for (const auto& c : columns)
        headers << QString::fromLatin1(c.first);
    // Set explicitly because setHeaderLabels can add columns but does not remove surplus ones.
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    const QFontMetrics metrics = list->fontMetrics();
    int i = 0;
    for (const auto& c : columns) {
        list->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        // Widths come from the header text in the list's font, not from the rows: a header 60
        // pixels wide with factor 5 gets a 300 pixel column, however long the values below it are.
        list->header()->resizeSection(i, metrics.horizontalAdvance(headers[i]) * c.second);
        ++i;
    }
}

void SetText(vx::DialogCore& page, int id, const QString& text)
{
    page.SetDlgItemText(id, text);
}

// Written as plain digits without group separators; 64 bits wide because panel counts are
// products.
void SetCount(vx::DialogCore& page, int id, int64_t n)
{
    page.SetDlgItemText(id, QString::number(n));
}

// An id that the page has no control for is skipped.
void Show(vx::DialogCore& page, int id, bool visible)
{
    if (QWidget* w = page.GetDlgItem(id))
        w->setVisible(visible);
}

// Label and count rows of a page by the layer's kind: the labels of count 1, panel count 1,
// count 2 and panel count 2. A layer of no kind shows empty labels and zero counts.
struct KindLabels {
    // Filled by position in the Fill switches, so the order matters: label and panel label of
    // count 1, then the same for count 2. Kinds with one count leave the last two empty.
    QString label1, panelLabel1, label2, panelLabel2;
};

// The ids of a page's count rows.
struct CountIds {
    // Also filled by position. The members are all int, so the compiler does not notice two ids
    // that are swapped; a change of order here must be made in both Fill methods too.
    int label1, count1, panelLabel1, panelCount1, label2, count2, panelLabel2, panelCount2;
};

// The labels, the counts 1 and 2 of the layer's kind and the panel counts, each count times
// copies. Parts and testpoints have one count, so row 2 is hidden for them; a layer of no kind
// keeps both rows, empty.
void SetCountRows(vx::DialogCore& page, const CVXLayerInfo& info, const KindLabels& labels, const CountIds& ids,
                  int64_t copies)
{
    const bool row2 = info.HasCount2() || info.GetKind() == VXLayerKind::None;
    // Visibility is set both ways on each fill, so a page that showed parts and is then filled for
    // a drill layer gets its second row back.
    for (int id : {ids.label2, ids.count2, ids.panelLabel2, ids.panelCount2})
        Show(page, id, row2);
    SetText(page, ids.label1, labels.label1);
    SetText(page, ids.label2, labels.label2);
    SetText(page, ids.panelLabel1, labels.panelLabel1);
    SetText(page, ids.panelLabel2, labels.panelLabel2);
    SetCount(page, ids.count1, info.GetCount1());
    SetCount(page, ids.count2, info.GetCount2());
    // The factor is 64 bits wide, so the product is too: 120 pads in 6 copies show 720. A factor
    // of 0 makes both panel counts 0, which the Summary page uses for a layer without copies.
    SetCount(page, ids.panelCount1, info.GetCount1() * copies);
    SetCount(page, ids.panelCount2, info.GetCount2() * copies);
}

// The ids of a page's panel extents and copy counts.
struct PanelIds {
    // Filled by position, like CountIds.
    int absolute, user, copies, xCopies, yCopies;
};

// The panel extents and the copy counts; the X and Y counts show only when the copies form a
// grid. A layer of one copy gets the no-panel text and zeros, and the counts keep their
// visibility. True when the layer has copies.
bool SetPanelFields(vx::DialogCore& page, const CVXLayerInfo& info, const PanelIds& ids)
{
    // One copy is the layer itself, so it is treated like none, and the copies field then shows 0,
    // not 1.
    if (info.GetCopyCount() <= 1) {
        SetText(page, ids.absolute, QString::fromLatin1(kNoPanelInformation));
        SetText(page, ids.user, QString());
        for (int id : {ids.copies, ids.xCopies, ids.yCopies})
            SetCount(page, id, 0);
        // The caller acts on this: the Summary page sets its panel counts to 0 and the Panel page
        // leaves its list empty.
        return false;
    }
    SetText(page, ids.absolute, info.GetPanelAbsoluteExtentsText());
    SetText(page, ids.user, info.GetPanelUserExtentsText());
    SetCount(page, ids.copies, info.GetCopyCount());
    SetCount(page, ids.xCopies, info.GetXCopies());
    SetCount(page, ids.yCopies, info.GetYCopies());
    // Hides the two number fields but not their captions, which carry the shared static id.
    Show(page, ids.xCopies, info.IsGrid());
    Show(page, ids.yCopies, info.IsGrid());
    return true;
}

} // namespace

// ---- What the pages share -----------------------------------------------------------------

void CVXLayerInfoPage::UpdatePage()
{
    // Fill writes into controls, so it has to wait for the window. Without an info the page keeps
    // what it showed before.
    if (HasWindow() && m_info)
        Fill(*m_info);
}

bool CVXLayerInfoPage::OnSetActive()
{
    // Catches up on an info that was set while the page had no window and could not be filled.
    UpdatePage();
    return true;
}

QTreeWidget* CVXLayerInfoPage::ListControl(int id) const
{
    // Null when no control has the id or when the control is not a tree, so BuildControls must
    // have made the list before a Fill that uses it.
    return qobject_cast<QTreeWidget*>(GetDlgItem(id));
}

// ---- Summary ------------------------------------------------------------------------------

CVXSummaryLyrPropPage::CVXSummaryLyrPropPage() : CVXLayerInfoPage(IDD)
{
    SetCaption(QStringLiteral("Summary"));
}

// The two rows that depend on the layer's kind are made with empty labels under ids of their own,
// and Fill supplies their words. The other captions are fixed here.
void CVXSummaryLyrPropPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    QGroupBox* layer = Group(this, QStringLiteral("Layer Information"), 1440);
    auto* layerGrid = new QGridLayout(layer);
    // Spans four columns because the rows below hold two pairs of label and field; the panel group
    // holds three pairs and spans six.
    layerGrid->addWidget(ExtentsGroup(layer, QStringLiteral("Extents"), QStringLiteral("Absolute:"), IDC_ABSOLUTE,
                                      QStringLiteral("User :"), IDC_USER),
                         0, 0, 1, 4);
    FieldGrid l(layer, layerGrid);
    l.Add(1, 0, QStringLiteral("Using :"), IDC_USING);
    l.AddCount(2, 0, QString(), IDC_COUNT1, IDC_LABEL1);
    l.AddCount(2, 2, QString(), IDC_COUNT2, IDC_LABEL2);
    l.AddCount(3, 0, QStringLiteral("Total Nets :"), IDC_NETS);
    l.AddCount(3, 2, QStringLiteral("Active Nets :"), IDC_ACTIVE_NETS);
    layout->addWidget(layer);

    QGroupBox* panel = Group(this, QStringLiteral("Panel Information for the Layer"), 1441);
    auto* panelGrid = new QGridLayout(panel);
    panelGrid->addWidget(ExtentsGroup(panel, QStringLiteral("Panel Extents"), QStringLiteral("Absolute:"),
                                      IDC_PANEL_ABSOLUTE, QStringLiteral("User :"), IDC_PANEL_USER),
                         0, 0, 1, 6);
    FieldGrid p(panel, panelGrid);
    p.AddCount(1, 0, QString(), IDC_PANEL_COUNT1, IDC_PANEL_LABEL1);
    p.AddCount(1, 2, QString(), IDC_PANEL_COUNT2, IDC_PANEL_LABEL2);
    p.AddCount(2, 0, QStringLiteral("Number of Copies :"), IDC_COPIES);
    p.AddCount(2, 2, QStringLiteral("Number of copies in X :"), IDC_X_COPIES);
    p.AddCount(2, 4, QStringLiteral("Number of Copies in Y :"), IDC_Y_COPIES);
    layout->addWidget(panel);

    QGroupBox* totals = Group(this, QStringLiteral("Grand Totals (For Selected Layers)"), 1442);
    auto* totalsGrid = new QGridLayout(totals);
    FieldGrid t(totals, totalsGrid);
    t.AddCount(0, 0, QStringLiteral("Total Parts :"), IDC_TOTAL_PARTS);
    t.AddCount(0, 2, QStringLiteral("Total Pads :"), IDC_TOTAL_PADS);
    t.AddCount(0, 4, QStringLiteral("Total Traces :"), IDC_TOTAL_TRACES);
    t.AddCount(1, 0, QStringLiteral("Total Drills :"), IDC_TOTAL_DRILLS);
    t.AddCount(1, 2, QStringLiteral("Total Routs :"), IDC_TOTAL_ROUTS);
    t.AddCount(1, 4, QStringLiteral("Total Testpoints :"), IDC_TOTAL_TESTPOINTS);
    layout->addWidget(totals);
    // Takes up spare height, so that the groups stay together at the top when the page grows.
    layout->addStretch(1);
}

void CVXSummaryLyrPropPage::Fill(const CVXLayerInfo& info)
{
    // The labels stay empty for a layer of no kind, which is what SetCountRows then writes.
    KindLabels labels;
    switch (info.GetKind()) {
    case VXLayerKind::Parts:
        labels = {QStringLiteral("Total Parts :"), QStringLiteral("Total Panel Parts Count:"), {}, {}};
        break;
    case VXLayerKind::Testpoints:
        labels = {QStringLiteral("Total TestPoints :"), QStringLiteral("Total Panel Testpoints Count:"), {}, {}};
        break;
    case VXLayerKind::Drills:
        labels = {QStringLiteral("Total Drills :"), QStringLiteral("Total Panel Drills Count:"),
                  QStringLiteral("Total Routs :"), QStringLiteral("Total Panel Routs Count:")};
        break;
    case VXLayerKind::PadsTraces:
        labels = {QStringLiteral("Total Pads :"), QStringLiteral("Total Panel Pads Count:"),
                  QStringLiteral("Total Traces :"), QStringLiteral("Total Panel Trace Count:")};
        break;
    case VXLayerKind::None:
        break;
    }
    // Panel counts only for a layer of copies: a layer of one copy shows 0.
    const bool panel =
        SetPanelFields(*this, info, {IDC_PANEL_ABSOLUTE, IDC_PANEL_USER, IDC_COPIES, IDC_X_COPIES, IDC_Y_COPIES});
    // With 100 pads and a copy count of 1 the panel count shows 0 here, while the Details page
    // shows 100. SetPanelFields has to run first, because its result picks the factor.
    SetCountRows(*this, info, labels,
                 {IDC_LABEL1, IDC_COUNT1, IDC_PANEL_LABEL1, IDC_PANEL_COUNT1, IDC_LABEL2, IDC_COUNT2, IDC_PANEL_LABEL2,
                  IDC_PANEL_COUNT2},
                 panel ? info.GetCopyCount() : 0);
    SetCount(*this, IDC_NETS, info.GetNetCount());
    SetCount(*this, IDC_ACTIVE_NETS, info.GetActiveNetCount());
    // The totals come from the page's own m_totals and not from info, so they must be in place
    // before the page is filled.
    SetCount(*this, IDC_TOTAL_PARTS, m_totals.parts);
    SetCount(*this, IDC_TOTAL_PADS, m_totals.pads);
    SetCount(*this, IDC_TOTAL_TRACES, m_totals.traces);
    SetCount(*this, IDC_TOTAL_DRILLS, m_totals.drills);
    SetCount(*this, IDC_TOTAL_ROUTS, m_totals.routs);
    SetCount(*this, IDC_TOTAL_TESTPOINTS, m_totals.testpoints);
    // Both extents texts come out empty when the layer's extents are empty or the layer has no
    // job. Each call also runs UpdateExtents on the layer, so filling a page is not a pure read.
    SetText(*this, IDC_ABSOLUTE, info.GetAbsoluteExtentsText());
    SetText(*this, IDC_USER, info.GetUserExtentsText());
    SetText(*this, IDC_USING, info.GetToolListText());
}

// ---- Details ------------------------------------------------------------------------------

CVXLyrDetailPropPage::CVXLyrDetailPropPage() : CVXLayerInfoPage(IDD)
{
    SetCaption(QStringLiteral("Details"));
}

// The list is made without columns, since these depend on the layer's kind and are set by Fill.
// The labels of the four counts start empty for the same reason.
void CVXLyrDetailPropPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExtentsGroup(this, QStringLiteral("Extents"), QStringLiteral("Absolute :"), IDC_ABSOLUTE,
                                   QStringLiteral("User:"), IDC_USER));
    // Made without a parent; addLayout below hands it to the page's layout. The fields are
    // children of the page from the start.
    auto* usingGrid = new QGridLayout;
    FieldGrid(this, usingGrid).Add(0, 0, QStringLiteral("Using :"), IDC_USING);
    layout->addLayout(usingGrid);
    // The stretch factor gives the list the spare height, while the fields around it keep theirs.
    layout->addWidget(MakeList(this, IDC_LIST), 1);
    auto* counts = new QGridLayout;
    FieldGrid c(this, counts);
    c.AddCount(0, 0, QString(), IDC_COUNT1, IDC_LABEL1);
    c.AddCount(0, 2, QString(), IDC_PANEL_COUNT1, IDC_PANEL_LABEL1);
    c.AddCount(1, 0, QString(), IDC_COUNT2, IDC_LABEL2);
    c.AddCount(1, 2, QString(), IDC_PANEL_COUNT2, IDC_PANEL_LABEL2);
    layout->addLayout(counts);
}

// The column order must match the order of the strings that FillPartRows puts in a row.
void CVXLyrDetailPropPage::InsertPartColumns()
{
    SetColumns(List(), {{"Position", 2}, {"Part ID", 2}, {"Package Type", 2}, {"Parts", 2}, {"Parts In Panel", 2}});
}

// Must keep the same order as InsertPadColumns: description, flashes, flashes in panel, draws,
// draws in panel. FillToolRows writes the rows for both kinds.
void CVXLyrDetailPropPage::InsertDrillColumns()
{
    SetColumns(List(), {{"Description", 5}, {"Drills", 2}, {"Drills In Panel", 2}, {"Routs", 2}, {"Routs In Panel", 2}});
}

void CVXLyrDetailPropPage::InsertPadColumns()
{
    SetColumns(List(), {{"Description", 5}, {"Pads", 2}, {"Pads In Panel", 2}, {"Traces", 2}, {"Traces In Panel", 2}});
}

// One row for each tool that has flashes. An object whose tool number is not below the tool count
// is counted in the layer's total but has no row, so the rows can add up to less than the total
// below the list.
void CVXLyrDetailPropPage::FillPartRows(const CVXLayerInfo& info)
{
    const int64_t copies = info.GetCopyCount();
    const CVXBOM* bom = info.GetLayer()->GetBOM();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < info.GetToolCount(); ++i) {
        const int64_t c = info.GetToolFlashes(i);
        if (c == 0)
            continue;
        // Without a BOM, component or package the row still appears with those cells empty, so
        // that its count is not lost.
        const CVXComponent* component = bom ? bom->GetTool(i) : nullptr;
        const CVXPackage* package = component ? component->GetPackage() : nullptr;
        // The position is the tool's index plus one, not a running row number: if tools 0 and 2
        // are used and tool 1 is not, the rows show 1 and 3.
        rows << new QTreeWidgetItem(QStringList{QString::number(i + 1),
                                                component ? component->GetStrShortText() : QString(),
                                                package ? package->GetStrShortText() : QString(),
                                                QString::number(c), QString::number(c * copies)});
    }
    // Added in one call, so the view takes in the rows together; the tree owns the items from here
    // on.
    List()->addTopLevelItems(rows);
}

// Testpoints are counted as draws, matching GetCount1, which returns the draws for this kind.
// Flashes on such a layer do not appear in the list.
void CVXLyrDetailPropPage::FillTestpointRows(const CVXLayerInfo& info)
{
    const int64_t copies = info.GetCopyCount();
    const CVXToolList* list = info.GetLayer()->GetToolList();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < info.GetToolCount(); ++i) {
        const int64_t d = info.GetToolDraws(i);
        if (d == 0)
            continue;
        // A missing list or tool leaves the description empty but keeps the row and its counts.
        const CVXTool* tool = list ? list->GetToolAt(i) : nullptr;
        rows << new QTreeWidgetItem(
            QStringList{tool ? tool->GetStrText(3) : QString(), QString::number(d), QString::number(d * copies)});
    }
    List()->addTopLevelItems(rows);
}

void CVXLyrDetailPropPage::FillToolRows(const CVXLayerInfo& info)
{
    const int64_t copies = info.GetCopyCount();
    const CVXToolList* list = info.GetLayer()->GetToolList();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < info.GetToolCount(); ++i) {
        const int64_t f = info.GetToolFlashes(i), d = info.GetToolDraws(i);
        // A tool is left out only if both counts are zero. One with no flashes and 12 draws on a
        // layer of 4 copies gives 0, 0, 12, 48.
        if (f == 0 && d == 0)
            continue;
        const CVXTool* tool = list ? list->GetToolAt(i) : nullptr;
        rows << new QTreeWidgetItem(QStringList{tool ? tool->GetStrText(3) : QString(), QString::number(f),
                                                QString::number(f * copies), QString::number(d),
                                                QString::number(d * copies)});
    }
    List()->addTopLevelItems(rows);
}

void CVXLyrDetailPropPage::Fill(const CVXLayerInfo& info)
{
    QTreeWidget* list = List();
    // clear() removes the rows but keeps the header, so the columns are dropped separately. A
    // layer of no kind adds none and leaves the list blank.
    list->clear();
    list->setColumnCount(0);
    // The layer's extents moved by its own X offset and copy 0's Y offset: copy 0's offsets, as
    // on the Summary page.
    SetText(*this, IDC_ABSOLUTE, info.GetAbsoluteExtentsText());
    SetText(*this, IDC_USER, info.GetUserExtentsText());
    SetText(*this, IDC_USING, info.GetToolListText());
    KindLabels labels;
    switch (info.GetKind()) {
    case VXLayerKind::Parts:
        InsertPartColumns();
        labels = {QStringLiteral("Total Parts:"), QStringLiteral("Total Panel Parts Count:"), {}, {}};
        FillPartRows(info);
        break;
    case VXLayerKind::Testpoints:
        // Three columns, matching the three strings of a row in FillTestpointRows.
        SetColumns(List(), {{"Description", 5}, {"Testpoints", 2}, {"Testpoints In Panel", 2}});
        labels = {QStringLiteral("Total Testpoints:"), QStringLiteral("Total Panel Testpoints Count:"), {}, {}};
        FillTestpointRows(info);
        break;
    case VXLayerKind::Drills:
        InsertDrillColumns();
        labels = {QStringLiteral("Total Drills:"), QStringLiteral("Total Panel Drills Count:"),
                  QStringLiteral("Total Routs:"), QStringLiteral("Total Panel Routs Count:")};
        FillToolRows(info);
        break;
    case VXLayerKind::PadsTraces:
        InsertPadColumns();
        labels = {QStringLiteral("Total Pads:"), QStringLiteral("Total Panel Pads Count:"),
                  QStringLiteral("Total Traces:"), QStringLiteral("Total Panel Trace Count:")};
        FillToolRows(info);
        break;
    case VXLayerKind::None:
        break;
    }
    // Unlike the Summary page, the panel counts are the counts times the copies also for a
    // layer of one copy.
    SetCountRows(*this, info, labels,
                 {IDC_LABEL1, IDC_COUNT1, IDC_PANEL_LABEL1, IDC_PANEL_COUNT1, IDC_LABEL2, IDC_COUNT2, IDC_PANEL_LABEL2,
                  IDC_PANEL_COUNT2},
                 info.GetCopyCount());
}

// ---- Panel --------------------------------------------------------------------------------

CVXPanelLyrPropPage::CVXPanelLyrPropPage() : CVXLayerInfoPage(IDD)
{
    SetCaption(QStringLiteral("Panel"));
}

// The columns of the list are not made here but by the first Fill that has copies to show.
void CVXPanelLyrPropPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExtentsGroup(this, QStringLiteral("Extents"), QStringLiteral("Absolute:"), IDC_ABSOLUTE,
                                   QStringLiteral("User:"), IDC_USER));
    QGroupBox* copies = Group(this, QStringLiteral("Copies"));
    auto* copiesGrid = new QGridLayout(copies);
    FieldGrid c(copies, copiesGrid);
    c.AddCount(0, 0, QStringLiteral("Number of Copies :"), IDC_COPIES);
    c.AddCount(0, 2, QStringLiteral("Number of Copies in X :"), IDC_X_COPIES);
    c.AddCount(0, 4, QStringLiteral("Number of Copies in Y :"), IDC_Y_COPIES);
    layout->addWidget(copies);
    layout->addWidget(MakeList(this, IDC_LIST), 1);
}

void CVXPanelLyrPropPage::Fill(const CVXLayerInfo& info)
{
    QTreeWidget* list = List();
    const int copies = info.GetCopyCount();
    // Must come before the early return below, or a layer without copies would still show the rows
    // of the layer before it. The header survives, which is why the columns need making just once.
    list->clear();
    if (!SetPanelFields(*this, info, {IDC_ABSOLUTE, IDC_USER, IDC_COPIES, IDC_X_COPIES, IDC_Y_COPIES}))
        return;
    // The columns are the same for every layer: made once.
    if (list->columnCount() == 0)
        SetColumns(list, {{"Copy Number", 1}, {"X - Offset", 3}, {"Y - Offset", 3}, {"Rotation", 2}, {"Mirroring", 2}});
    QList<QTreeWidgetItem*> rows;
    rows.reserve(copies);
    for (int i = 0; i < copies; ++i) {
        // Offsets are those stored for the copy, not distances from copy 0, so the first row need
        // not be 0; they are shown in display units, rounded to the job's decimals. Rotation and
        // mirroring are text cut from the copy's description: "R90MX" would give 90 and X, and a
        // description without an R gives rotation 0.
        rows << new QTreeWidgetItem(QStringList{QString::number(i + 1), info.GetShownLengthText(info.GetPanelXOffset(i)),
                                                info.GetShownLengthText(info.GetPanelYOffset(i)),
                                                info.GetPanelRotation(i), info.GetPanelMirroring(i)});
    }
    list->addTopLevelItems(rows);
}
