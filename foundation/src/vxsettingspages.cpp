/*
 * Implements two settings pages, one listing the default directory of each path kind and one with
 * check boxes for editing flags. Both build their controls in code and give them ids, by which the
 * other methods find them later. Edits stay in the page until OnOK, which passes them to the Save
 * functions. The directory page writes only the rows that were changed.
 */
#include "foundation/vxsettingspages.h"

#include "foundation/vxsettings.h"
#include "vx/ui.h"
#include "vxdb/vxcomponent.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kColumnMargin = 20;
}

const vx::CommandMap* CVXFilePathsPropPage::ThisCommandMap()
{
    // Built once and chained to the base page's map, so commands not listed here can still be
    // found there.
    static const vx::CommandMap map = vx::CommandMapOf<CVXFilePathsPropPage>(CVXPropPage::ThisCommandMap())
                                          .OnControl(vx::BN_CLICKED, IDC_MODIFY, &CVXFilePathsPropPage::OnModify)
                                          .Done();
    return &map;
}

CVXFilePathsPropPage::CVXFilePathsPropPage() : CVXPropPage(IDD)
{
    SetCaption(QStringLiteral("File Locations"));
}

// Gives null when no control has the id or the control is not a tree.
QTreeWidget* CVXFilePathsPropPage::List() const
{
    return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_LIST));
}

QString CVXFilePathsPropPage::RowPath(int row) const
{
    QTreeWidget* list = List();
    QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
    return item ? item->text(1) : QString();
}

void CVXFilePathsPropPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* list = new QTreeWidget(this);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("File Type"), QStringLiteral("Default Path")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    vx::SetControlId(list, IDC_LIST);
    layout->addWidget(list);
    auto* modify = new QPushButton(QStringLiteral("&Modify"), this);
    BindControl(modify, IDC_MODIFY);
    layout->addWidget(modify, 0, Qt::AlignRight);
    // A double click inside the selected row modifies it too.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Needed because ModifySelected works on the current item, not on the item that was
        // double-clicked.
        if (item && item->isSelected())
            ModifySelected();
    });
}

// Expects BuildControls to have run, since the list is looked up by its id.
bool CVXFilePathsPropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    QTreeWidget* list = List();
    // These two lists run parallel to the rows: entry n describes row n. Sorting or removing rows
    // would make OnOK save a path under the wrong kind.
    m_kinds.clear();
    m_modified.clear();
    const QFontMetrics metrics(list->font());
    int widths[2] = {metrics.horizontalAdvance(QStringLiteral("File Type")),
                     metrics.horizontalAdvance(QStringLiteral("Default Path"))};
    for (int position = 0; position < GetPathKindCount(); ++position) {
        const int kind = GetPathKind(position);
        QString filterName, directory;
        // Comes from the profile, so the page shows saved directories and not those set for this
        // session only.
        LoadDefaultDirectory(kind, &filterName, &directory);
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{filterName, directory}));
        m_kinds.append(kind);
        m_modified.append(false);
        // Each column ends up as wide as its longest text, header included, plus the margin.
        widths[0] = std::max(widths[0], metrics.horizontalAdvance(filterName));
        widths[1] = std::max(widths[1], metrics.horizontalAdvance(directory));
    }
    list->setColumnWidth(0, widths[0] + kColumnMargin);
    list->setColumnWidth(1, widths[1] + kColumnMargin);
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    return true;
}

void CVXFilePathsPropPage::OnModify()
{
    ModifySelected();
    if (QTreeWidget* list = List())
        list->setFocus();
}

// Changes only the row and its modified mark; nothing reaches the settings before OnOK.
void CVXFilePathsPropPage::ModifySelected()
{
    QTreeWidget* list = List();
    QTreeWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item)
        return;
    const int row = list->indexOfTopLevelItem(item);
    QString start = item->text(1);
    // A directory that has vanished is not offered as the starting point of the folder dialog.
    if (!IsDirectory(start))
        start.clear();
    const QString chosen = vx::GetUi().ChooseFolder(QStringLiteral("Directory for ") + item->text(0), start);
    if (chosen.isEmpty())
        return; // cancelled
    // A choice that is not a directory blanks the row. The row still counts as modified, but
    // SaveDefaultDirectory ignores an empty path, so the stored directory survives.
    const QString path = IsDirectory(chosen) ? chosen : QString();
    item->setText(1, path);
    // The column only ever grows: a path 180 pixels wide needs 200 with the margin, and a column
    // already wider is left alone.
    const int needed = QFontMetrics(list->font()).horizontalAdvance(path) + kColumnMargin;
    if (needed > list->columnWidth(1))
        list->setColumnWidth(1, needed);
    m_modified[row] = true;
}

void CVXFilePathsPropPage::OnOK()
{
    // Untouched rows are skipped, because saving them would write the documents folder over a
    // stored directory that is merely unavailable at the moment.
    for (int row = 0; row < m_kinds.size(); ++row) {
        if (m_modified[row])
            SaveDefaultDirectory(m_kinds[row], RowPath(row));
    }
    CVXPropPage::OnOK();
}

// The members start from the settings in memory, so LoadStartupSettings must have run for them to
// reflect the profile. They are ints holding 0 or 1 because DDX_Check exchanges ints.
CVXPropPageEdit::CVXPropPageEdit()
    : CVXPropPage(IDD), m_rtDblClickZoom(RtDblClickZoom() ? 1 : 0), m_autoMaximize(AutoMaximize() ? 1 : 0),
      m_leftClickSelect(LeftClickSelect() ? 1 : 0)
{
    SetCaption(QStringLiteral("Edit"));
}

void CVXPropPageEdit::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    const std::pair<int, const char*> boxes[] = {{IDC_RTDBLCLICKZOOM, "&Right double-click to zoom out"},
                                                 {IDC_AUTOMAXIMIZE, "Initially &maximize graphical views"},
                                                 {IDC_LEFTCLICKSELECT, "Active left mouse button &select"}};
    for (const auto& [id, text] : boxes) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        BindControl(box, id);
        layout->addWidget(box);
    }
    layout->addStretch();
}

// Ties each box to its member by id, so a box added in BuildControls also needs a line here and
// one in OnOK.
void CVXPropPageEdit::DoDataExchange(vx::DataExchange& dx)
{
    CVXPropPage::DoDataExchange(dx);
    vx::DDX_Check(dx, IDC_RTDBLCLICKZOOM, m_rtDblClickZoom);
    vx::DDX_Check(dx, IDC_AUTOMAXIMIZE, m_autoMaximize);
    vx::DDX_Check(dx, IDC_LEFTCLICKSELECT, m_leftClickSelect);
}

void CVXPropPageEdit::OnOK()
{
    // The check boxes were read when the page was left (or the sheet closed).
    SaveRtDblClickZoom(m_rtDblClickZoom == 1);
    // Only 1 counts as checked; any other state is saved as off.
    SaveAutoMaximize(m_autoMaximize == 1);
    SaveLeftClickSelect(m_leftClickSelect == 1);
    CVXPropPage::OnOK();
}
