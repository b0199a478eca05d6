/*
 * Provides one property page for tables of tools, set up three times with different control ids
 * and buttons for aperture, drill and probe tables. LoadFromSelection copies the first table's
 * values into members, UpdateForSelection adapts them and the controls to the number of selected
 * nodes, and ShowUnits sets the units list. ApplyChanges goes the other way and writes the name
 * and units to the target tables. The buttons do no work here: they pass a command id on to the
 * tree. Whether one or several tables are meant is decided in Targets, and m_multi carries that
 * answer to the rest.
 */
#include "explorer/vxtablepages.h"

#include "explorer/vxexplorerids.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxlayerpages.h"
#include "explorer/vxtreectrl.h"

#include "vx/controlid.h"
#include "vx/message.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxui/vxunitstext.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The ids decide which controls exist and which buttons are made, so they must be in place before
// BuildControls runs. With firstOnly set, a selection of several nodes is treated as its first
// node alone.
CVXToolTablePropPage::CVXToolTablePropPage(int templateId, const QString& caption, VXTablePageIds ids, bool firstOnly)
    : CVXExplorerPropPage(templateId), m_ids(std::move(ids)), m_firstOnly(firstOnly)
{
    SetCaption(caption);
}

// Null for a null node and for a node that is not a tool table, so callers test the result before
// they use it.
CVXToolList* CVXToolTablePropPage::TableOf(const CVXExplorerTreeNode* node) const
{
    const auto* tableNode = dynamic_cast<const CVXToolTableNode*>(node);
    return tableNode ? tableNode->GetToolList() : nullptr;
}

// With m_firstOnly this holds at most one node, so m_multi stays false on such a page. An empty
// selection gives an empty list.
std::vector<CVXExplorerTreeNode*> CVXToolTablePropPage::Targets() const
{
    if (m_firstOnly && !m_nodes.empty())
        return {m_nodes.front()};
    return m_nodes;
}

void CVXToolTablePropPage::BuildControls()
{
    m_multi = false;
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto* shortText = new QLabel(this);
    vx::SetControlId(shortText, m_ids.shortText);
    grid->addWidget(shortText, row++, 0, 1, 2);
    // Adds one row with a label and an edit. The row counter is captured by reference and moves on
    // once per call, after both are placed. The buddy lets the label's underlined letter put the
    // focus in the edit, even though the label has no input of its own.
    auto addEdit = [&](int id, const char* caption, bool enabled) {
        auto* edit = new QLineEdit(this);
        edit->setEnabled(enabled);
        BindControl(edit, id);
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        vx::SetControlId(label, vx::IDC_STATIC);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    };
    addEdit(m_ids.name, "&Name:", true);
    // A source id of 0 marks a table page without a source file. It still gets the row, under an
    // id of its own that DoDataExchange does not touch.
    if (m_ids.source != 0)
        addEdit(m_ids.source, "Source &file:", false);
    else
        addEdit(1081, "Source &file:", true); // left empty
    m_unitsList = new QListWidget(this);
    BindControl(m_unitsList, m_ids.units);
    // The row number is the units index itself. ShowUnits and ApplyChanges depend on this, so
    // nothing may be put before or between these three.
    for (int u = 0; u < 3; ++u)
        m_unitsList->addItem(GetStrUnitsAbbrev(u));
    // Leaves space for five rows. The height is taken from row 0, so the items must be added
    // first; an empty list would give -1.
    m_unitsList->setMaximumHeight(m_unitsList->sizeHintForRow(0) * 5);
    auto* unitsLabel = new QLabel(QStringLiteral("&Units:"), this);
    vx::SetControlId(unitsLabel, vx::IDC_STATIC);
    unitsLabel->setBuddy(m_unitsList);
    grid->addWidget(unitsLabel, row, 0, Qt::AlignTop);
    grid->addWidget(m_unitsList, row++, 1);
    auto* buttons = new QGridLayout;
    int b = 0;
    for (const VXTablePageIds::Button& button : m_ids.buttons) {
        auto* push = new QPushButton(QString::fromLatin1(button.caption), this);
        // Keeps the Enter key from pressing whichever of these buttons has the focus or comes
        // first.
        push->setAutoDefault(false);
        BindControl(push, button.id);
        // Copied to a local so that the lambda holds the number itself and does not depend on the
        // loop variable.
        const int command = button.command;
        connect(push, &QPushButton::clicked, this, [this, command] { VXPostToTree(*this, command); });
        // Four buttons to a row: the sixth, with b equal to 5, goes to row 1, column 1.
        buttons->addWidget(push, b / 4, b % 4);
        ++b;
    }
    grid->addLayout(buttons, row++, 0, 1, 2);
    // By now row is one past the last used, so this empty row takes up the spare height and the
    // controls stay at the top.
    grid->setRowStretch(row, 1);
}

bool CVXToolTablePropPage::OnInitDialog()
{
    CVXExplorerPropPage::OnInitDialog();
    // Must come before ShowUnits, which reads the m_unitsDiffer set here.
    UpdateForSelection();
    ShowUnits();
    return true;
}

void CVXToolTablePropPage::ShowUnits()
{
    // Three entries, a units index each; a fourth, empty one for units that differ.
    while (m_unitsList->count() > 3)
        delete m_unitsList->takeItem(3);
    if (m_unitsDiffer) {
        m_unitsList->addItem(QString());
        m_unitsList->setCurrentRow(3);
    } else {
        m_unitsList->setCurrentRow(m_units);
    }
}

// May run before the window exists. Then only the members are filled, and OnInitDialog shows them
// later. If the first node is no table, the members keep what they had.
bool CVXToolTablePropPage::LoadFromSelection()
{
    const CVXToolList* table = TableOf(m_firstNode);
    if (!table)
        return true;
    m_shortText = table->GetStrShortText();
    m_name = table->GetName();
    m_sourceFile = m_ids.source != 0 ? table->GetFileName() : QString();
    m_units = table->GetDisplayUnits();
    if (HasWindow()) {
        // Follows the assignments above, since with several tables it clears the name and short
        // text that were just read.
        UpdateForSelection();
        ShowUnits();
    }
    return true;
}

// Compares the units of the target tables with those of the first: units 0, 0 and 1 set
// m_unitsDiffer, while 1 and 1 do not. With a single target the flag stays false and the loaded
// texts are kept.
void CVXToolTablePropPage::UpdateForSelection()
{
    m_unitsDiffer = false;
    const std::vector<CVXExplorerTreeNode*> targets = Targets();
    m_multi = targets.size() > 1;
    if (m_multi) {
        m_shortText.clear();
        m_name.clear();
        const CVXToolList* first = TableOf(targets.front());
        for (const CVXExplorerTreeNode* node : targets) {
            const CVXToolList* table = TableOf(node);
            m_unitsDiffer |= first && table && table->GetDisplayUnits() != first->GetDisplayUnits();
        }
    }
    if (!HasWindow())
        return;
    // A name belongs to one table, so it can't be edited for several, and buttons marked
    // singleOnly are switched off with it.
    GetDlgItem(m_ids.name)->setEnabled(!m_multi);
    for (const VXTablePageIds::Button& button : m_ids.buttons) {
        if (button.singleOnly)
            GetDlgItem(button.id)->setEnabled(!m_multi);
    }
    UpdateData(false);
}

// The units list is not part of the exchange; ShowUnits writes it and ApplyChanges reads its
// current row.
void CVXToolTablePropPage::DoDataExchange(vx::DataExchange& dx)
{
    CVXExplorerPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, m_ids.shortText, m_shortText);
    vx::DDX_Text(dx, m_ids.name, m_name);
    if (m_ids.source != 0)
        vx::DDX_Text(dx, m_ids.source, m_sourceFile);
}

bool CVXToolTablePropPage::ApplyChanges()
{
    // Without a window there are no edits to collect, so this counts as success.
    if (!HasWindow() || m_nodes.empty())
        return true;
    if (!UpdateData(true))
        return false;
    const int row = m_unitsList->currentRow();
    // True for rows 0 to 2. It is false for no row (-1) and for the blank fourth row, so tables
    // with different units keep them until the user picks one for all.
    const bool unitsChosen = row >= 0 && row < 3 && !m_unitsList->item(row)->text().isEmpty();
    bool changed = false;
    for (CVXExplorerTreeNode* node : Targets()) {
        CVXToolList* table = TableOf(node);
        if (!table)
            continue;
        // With several tables m_name was cleared, and without this test the blank would be written
        // to each of them as its name.
        if (!m_multi && m_name != table->GetName()) {
            table->SetName(m_name);
            changed = true;
        }
        if (unitsChosen && row != table->GetDisplayUnits()) {
            table->SetDisplayUnits(row, nullptr);
            changed = true;
        }
        // Done for each table reached, whether or not a value changed, so that the item's text in
        // the tree matches the table again.
        node->Refresh(false);
    }
    // A renamed table or one in other units is a change the document must save.
    if (CVXJob* job = m_firstNode->GetJob(); changed && job && job->GetDocument())
        job->GetDocument()->SetModifiedFlag(true);
    return true;
}

// The last value of each button is singleOnly: Delete works on several selected tables, the other
// seven need exactly one. The eight buttons fill two rows of four.
CVXAperListPropPage::CVXAperListPropPage()
    : CVXToolTablePropPage(IDD_APERTURE_TABLE_PAGE, QStringLiteral("Aperture Table"),
                           {1263, 1260, 1225, 1262,
                            {{1135, "&New Table", ID_EXPLORER_APERTURE_TABLE_NEW_TABLE, true},
                             {1104, "&Delete", ID_EXPLORER_APERTURE_TABLE_DELETE, false},
                             {1264, "&Sort...", ID_EXPLORER_APERTURE_TABLE_SORT, true},
                             {1168, "&Import...", ID_EXPLORER_APERTURE_TABLE_IMPORT, true},
                             {1102, "&Compress", ID_EXPLORER_APERTURE_TABLE_COMPRESS, true},
                             {1101, "&Remove Unused", ID_EXPLORER_APERTURE_TABLE_REMOVE_UNUSED, true},
                             {1103, "&Print...", ID_EXPLORER_APERTURE_TABLE_PRINT, true},
                             {1170, "Sca&le...", ID_EXPLORER_APERTURE_TABLE_SCALE, true}}},
                           false)
{
}

// Set up like the aperture page, with ids and commands of its own; here too Delete is the one
// button that stays enabled for several tables.
CVXDrillRackPropPage::CVXDrillRackPropPage()
    : CVXToolTablePropPage(IDD_DRILL_TABLE_PAGE, QStringLiteral("Drill Table"),
                           {1292, 1106, 1224, 1291,
                            {{1128, "&New Table", ID_EXPLORER_DRILL_TABLE_NEW_TABLE, true},
                             {1134, "&Delete", ID_EXPLORER_DRILL_TABLE_DELETE, false},
                             {1131, "&Sort...", ID_EXPLORER_DRILL_TABLE_SORT, true},
                             {1160, "&Import...", ID_EXPLORER_DRILL_TABLE_IMPORT, true},
                             {1133, "&Compress", ID_EXPLORER_DRILL_TABLE_COMPRESS, true},
                             {1132, "&Remove Unused", ID_EXPLORER_DRILL_TABLE_REMOVE_UNUSED, true},
                             {1130, "&Print...", ID_EXPLORER_DRILL_TABLE_PRINT, true},
                             {1379, "Sca&le...", ID_EXPLORER_DRILL_TABLE_SCALE, true}}},
                           false)
{
}

// Passes true for firstOnly, so m_multi never becomes true here and the singleOnly values, all
// false, have no effect. There is no Scale button.
CVXProbeListPropPage::CVXProbeListPropPage()
    : CVXToolTablePropPage(IDD_PROBE_TABLE_PAGE, QStringLiteral("Probe Table"),
                           {1073, 1088, 1226, 0,
                            {{1161, "&New Table", ID_EXPLORER_PROBE_TABLE_NEW_TABLE, false},
                             {1162, "Delete", ID_EXPLORER_PROBE_TABLE_DELETE, false},
                             {1100, "&Sort...", ID_EXPLORER_PROBE_TABLE_SORT, false},
                             {1163, "&Import...", ID_EXPLORER_PROBE_TABLE_IMPORT, false},
                             {1164, "&Compress", ID_EXPLORER_PROBE_TABLE_COMPRESS, false},
                             {1165, "&Remove Unused", ID_EXPLORER_PROBE_TABLE_REMOVE_UNUSED, false},
                             {1166, "&Print...", ID_EXPLORER_PROBE_TABLE_PRINT, false}}},
                           true)
{
}
