/*
 * Edits one aperture, drill or probe table in place, so undoing depends on what is saved
 * beforehand. The constructor copies the table into a spare slot of the job and notes its names,
 * units and tool versions. OnInitDialog wraps the table operations in force, so that the objects'
 * tool numbers are recorded before the first renumbering. The table buttons commit the grid's open
 * row, run an operation and refill the grid. OK compares with the notes and drops the copy; Cancel
 * writes copy and numbers back; the destructor reinstates the previous operations.
 */
#include "tooltables/vxtooltableeditor.h"

#include "tooltables/vxtooltablectrl.h"

#include "vxtooldlgparts.h"

#include "foundation/stringcache.h"
#include "foundation/vxprofilekeys.h"
#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"
#include "vxui/vxunitstext.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr VXToolGridDialogIds kGridIds{CVXToolTableEditor::IDC_UNITS_LABEL, CVXToolTableEditor::IDC_UNITS_TEXT,
                                       CVXToolTableEditor::IDC_SPINDLE_LABEL, CVXToolTableEditor::IDC_SPINDLE_UNITS,
                                       CVXToolTableEditor::IDC_FEED_LABEL,    CVXToolTableEditor::IDC_FEED_UNITS,
                                       CVXToolTableEditor::IDC_CAPTION1,      CVXToolTableEditor::IDC_CAPTION2,
                                       CVXToolTableEditor::IDC_CAPTION3};
constexpr uint32_t kApertureEditor = 61498, kDrillEditor = 61499, kProbeEditor = 61500;

const QString& RectKey()
{
    static const QString key = QStringLiteral("TOOL_TBL_EDITOR");
    return key;
}

// Shared by every editor of the run; empty until one closes.
QRect g_rect;

} // namespace

// The kinds are compared first because the switch casts both lists to the class of the source's
// kind. On a null list or differing kinds the destination stays untouched, and the caller gets no
// sign of it.
void CopyToolList(const CVXToolList* source, CVXToolList* destination)
{
    if (!source || !destination || source->GetKind() != destination->GetKind())
        return;
    switch (source->GetKind()) {
    case TOOLLIST_APERTURE:
        static_cast<CVXAperList*>(destination)->CopyApertureList(*static_cast<const CVXAperList*>(source));
        break;
    case TOOLLIST_DRILL:
        static_cast<CVXDrillRack*>(destination)->CopyDrillRack(*static_cast<const CVXDrillRack*>(source));
        break;
    case TOOLLIST_PROBE:
        static_cast<CVXProbeTable*>(destination)->CopyProbeTable(*static_cast<const CVXProbeTable*>(source));
        break;
    default:
        break;
    }
}

void RestoreToolList(CVXToolList* table, const CVXToolList* backup, const CVXToolUseRecord& toolUse,
                     const QString& name, const QString& fileName)
{
    // Tested before anything is deleted, so a missing backup leaves the table as it stands instead
    // of emptying it.
    if (!table || !backup)
        return;
    table->DeleteContents();
    CopyToolList(backup, table);
    // Operations that renumbered the objects' tools: they point at their old tools again.
    toolUse.Restore(*table);
    // An empty name gives way to the file name: no name and the file name A.APR name the table
    // A.APR.
    table->SetName(name.isEmpty() ? fileName : name);
    table->SetFileName(fileName);
}

CVXToolTableEditor::CVXToolTableEditor(CVXToolList* table, QWidget* parent) : CVXDlg(IDD, parent), m_table(table)
{
    if (!m_table)
        return;
    // Null when the table has no job or the job has no slot to give; the editor then works without
    // undo.
    m_backup = VXFreeToolListSlotLike(*m_table);
    if (m_backup) {
        CopyToolList(m_table, m_backup);
        m_backup->SetEditorBackup(true);
    }
    m_savedName = m_table->GetName();
    m_savedFileName = m_table->GetFileName();
    m_openStates = ToolStates();
    m_openUnits = m_table->GetDisplayUnits();
}

// Pairs the address of each tool with its version, in table order. Comparing two such lists
// reveals tools added, removed, reordered or given a new version: (A, 3), (B, 1) on opening and
// (A, 3), (B, 2) on OK means B was changed. The addresses are compared, not followed, so an entry
// may outlive its tool.
std::vector<std::pair<const CVXTool*, uint32_t>> CVXToolTableEditor::ToolStates() const
{
    std::vector<std::pair<const CVXTool*, uint32_t>> states;
    for (int i = 0; m_table && i < m_table->GetNTools(); ++i)
        if (const CVXTool* tool = m_table->GetToolAt(i))
            states.emplace_back(tool, tool->GetVersion());
    return states;
}

CVXToolTableEditor::~CVXToolTableEditor()
{
    // m_ops is set once OnInitDialog has got past its table check. The wrapper must be out of use
    // before the members are destroyed, or later callers would reach a dead object. Nested editors
    // have to go in reverse order of opening, since each puts back what it found.
    if (m_ops)
        VXSetToolTableOps(m_previousOps);
    // Covers a dialog destroyed without OK or Cancel; after either of them the backup pointer is
    // already null.
    ReleaseBackup();
}

const vx::CommandMap* CVXToolTableEditor::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXToolTableEditor>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_UNITS, &CVXToolTableEditor::OnUnits)
                                          .OnCommand(IDC_REMOVE_UNUSED, &CVXToolTableEditor::OnRemoveUnused)
                                          .OnCommand(IDC_SAVE, &CVXToolTableEditor::OnSave)
                                          .OnCommand(IDC_NEW, &CVXToolTableEditor::OnNew)
                                          .OnCommand(IDC_COMPRESS, &CVXToolTableEditor::OnCompress)
                                          .OnCommand(IDC_SCALE, &CVXToolTableEditor::OnScale)
                                          .OnCommand(IDC_MAKE_ALL_VISIBLE, &CVXToolTableEditor::OnMakeAllVisible)
                                          .Done();
    return &map;
}

QRect CVXToolTableEditor::LastRect()
{
    return g_rect;
}

void CVXToolTableEditor::BuildControls()
{
    setWindowTitle(QStringLiteral("Tool Table Editor"));
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    auto* nameLine = new QHBoxLayout;
    nameLine->addWidget(VXAddStatic(*this, QStringLiteral("Name :"), IDC_NAME_LABEL));
    nameLine->addWidget(VXAddStatic(*this, {}, IDC_NAME), 1);
    top->addLayout(nameLine);
    VXAddUnitsLine(*this, top, kGridIds);

    m_ctrl = new CVXToolTableCtrl(this);
    vx::SetControlId(m_ctrl, IDC_TABLE);
    m_ctrl->setMinimumSize(560, 240);
    top->addWidget(m_ctrl, 1);
    VXAddCaptionLine(*this, top, kGridIds);

    const auto buttonRow = [&](std::initializer_list<std::pair<int, const char*>> buttons) {
        auto* row = new QHBoxLayout;
        for (const auto& [id, text] : buttons) {
            auto* b = new QPushButton(QString::fromUtf8(text), this);
            // QDialog makes its push buttons auto-default, so without this Enter could press one
            // of them.
            b->setAutoDefault(false);
            BindControl(b, id);
            row->addWidget(b);
        }
        row->addStretch(1);
        top->addLayout(row);
    };
    buttonRow({{IDC_NEW, "&New"},
               {IDC_MAKE_ALL_VISIBLE, "Make All &Visible"},
               {IDC_REMOVE_UNUSED, "&Remove Unused"},
               {IDC_COMPRESS, "&Compress"},
               {IDC_SCALE, "&Scale..."}});
    buttonRow({{IDC_UNITS, "&Units..."},
               {IDC_SAVE, "Sa&ve..."},
               {vx::IDOK, "OK"},
               {vx::IDCANCEL, "Cancel"},
               {vx::IDHELP, "Help"}});
}

bool CVXToolTableEditor::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // The last rectangle of the run, or of an earlier run, where a screen still shows it.
    const QRect saved = g_rect.width() > 0 ? g_rect : LoadWindowRect(RectKey());
    // Just the centre is tested: a rectangle centred on a monitor that has since been removed is
    // ignored, and the default place stays.
    if (saved.width() > 0 && QGuiApplication::screenAt(saved.center()))
        setGeometry(saved);
    // Set on opening too, so LastRect answers this editor's place before it closes.
    g_rect = geometry();
    // The rest needs a table. Leaving here also keeps m_ops null, which tells the destructor to
    // leave the operations alone.
    if (!m_table) {
        EndDialog(vx::IDCANCEL);
        return true;
    }
    // The wrapper is built around the operations in force before it takes their place; fetched
    // afterwards, they would be the wrapper itself.
    m_ops = std::make_unique<CVXRenumberWatchingOps>(VXGetToolTableOps(), [this] { RecordToolUse(); });
    m_previousOps = VXSetToolTableOps(m_ops.get());

    m_ctrl->SetToolList(m_table);
    if (m_ctrl->GetItemCount() > 2)
        SelectRow(0);
    const bool drill = m_table->GetKind() == TOOLLIST_DRILL;
    uint32_t caption = kApertureEditor;
    QString newText = QStringLiteral("&New Aper");
    if (drill) {
        caption = kDrillEditor;
        newText = QStringLiteral("&New Drill");
    } else if (m_table->GetKind() == TOOLLIST_PROBE) {
        caption = kProbeEditor;
        newText = QStringLiteral("&New Probe");
    }
    setWindowTitle(LoadStr(caption));
    SetDlgItemText(IDC_NEW, newText);
    ShowTexts();
    if (!m_backup)
        WarnTable(QStringLiteral("No free table slot is left in the job for a backup copy of %1: Cancel will not "
                                 "undo the changes made in the editor.")
                      .arg(m_table->GetStrText()));
    return true;
}

void CVXToolTableEditor::ShowTexts()
{
    SetDlgItemText(IDC_NAME, m_table->GetStrText());
    VXShowUnitsLine(*this, kGridIds, m_table->GetDisplayUnits(), m_table->GetKind() == TOOLLIST_DRILL);
}

bool CVXToolTableEditor::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg != WM_TOOLTABLE_SELCHANGED)
        return CVXDlg::OnMessage(message, result);
    VXShowCaptions(*this, kGridIds, message.lParam);
    result = 0;
    return true;
}

// Puts the grid's open row into its tool. On false the calling handler stops, so no operation or
// refill runs over values the grid has refused.
bool CVXToolTableEditor::CommitFirst()
{
    return m_ctrl->CommitSelectedTool();
}

void CVXToolTableEditor::WarnTable(const QString& text) const
{
    if (const CVXJob* job = m_table ? m_table->GetJob() : nullptr)
        job->Warn(text, nullptr, 2, 0);
    else
        CVXObject().Warn(text, nullptr, 2, 0);
}

void CVXToolTableEditor::SelectRow(int item)
{
    m_ctrl->SelectItem(item);
    m_ctrl->setFocus(Qt::OtherFocusReason);
}

// Gives up the old selection, as a row may stand for another tool after a removal; OnScale and
// OnUnits put theirs back.
void CVXToolTableEditor::RefillAndSelectFirst()
{
    m_ctrl->RefreshRows(true);
    if (m_ctrl->GetItemCount() > 2)
        SelectRow(0);
}

void CVXToolTableEditor::RecordToolUse()
{
    // The first record has to stand. If one pass turns number 10 into 7 and a second turns 7 into
    // 5, a record taken before the second would bring Cancel back to 7, not 10. Without a backup
    // nothing is restored, so nothing is recorded.
    if (m_backup && m_table && !m_toolUse.IsTaken())
        m_toolUse.Take(*m_table);
}

void CVXToolTableEditor::OnNew()
{
    if (!CommitFirst())
        return;
    QString error;
    if (VXGetToolTableOps().AddNewTool(m_table, error)) {
        // A successful AddNewTool has appended the tool, so it is the last one. The default
        // operation marks it defined, and the editor turns that round.
        CVXTool* tool = m_table->GetToolAt(m_table->GetNTools() - 1);
        tool->SetUndefined(true);
        tool->ChangeVersion(true);
    } else {
        WarnTable(error);
    }
    m_ctrl->RefreshRows(true);
    SelectRow(m_ctrl->GetItemCount() - 2);
}

void CVXToolTableEditor::OnMakeAllVisible()
{
    if (!CommitFirst())
        return;
    QString error;
    if (!VXGetToolTableOps().MakeAllToolsVisible(m_table, error))
        WarnTable(error);
    RefillAndSelectFirst();
}

void CVXToolTableEditor::RunRenumberingOp(bool (IVXToolTableOps::*op)(CVXToolList*, QString&))
{
    if (!CommitFirst())
        return;
    // Must precede the operation, which changes the numbers to be recorded; the wrapper's own
    // request then finds the record taken.
    RecordToolUse();
    QString error;
    if (!(VXGetToolTableOps().*op)(m_table, error))
        WarnTable(error);
    RefillAndSelectFirst();
}

void CVXToolTableEditor::OnRemoveUnused()
{
    RunRenumberingOp(&IVXToolTableOps::RemoveUnusedTools);
}

void CVXToolTableEditor::OnCompress()
{
    RunRenumberingOp(&IVXToolTableOps::CompressToolTable);
}

void CVXToolTableEditor::OnScale()
{
    if (!CommitFirst())
        return;
    const int item = m_ctrl->GetSelectedItem();
    QString error;
    if (!VXGetToolTableOps().ScaleToolTable(m_table, error))
        WarnTable(error);
    m_ctrl->RefreshRows(true);
    SelectRow(item);
}

void CVXToolTableEditor::OnUnits()
{
    if (!CommitFirst() || !m_table)
        return;
    const int item = m_ctrl->GetSelectedItem();
    m_table->SetDisplayUnits(VXToolChooseUnits(m_table->GetDisplayUnits()), nullptr);
    m_ctrl->RefreshRows(false);
    ShowTexts();
    SelectRow(item);
}

void CVXToolTableEditor::OnSave()
{
    if (!CommitFirst())
        return;
    QString native = QStringLiteral("APR");
    QString filter = QStringLiteral("APR files (*.APR)");
    if (m_table->GetKind() == TOOLLIST_DRILL) {
        native = QStringLiteral("RCK");
        filter = QStringLiteral("DRL files (*.RCK)");
    } else if (m_table->GetKind() == TOOLLIST_PROBE) {
        native = QStringLiteral("PRB");
        filter = QStringLiteral("PRB files (*.PRB)");
    }
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.filters = {filter, QStringLiteral("Text Files (*.txt)")};
    request.defaultSuffix = native;
    request.mustExist = false;
    request.overwritePrompt = true;
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return;
    const QString& path = chosen.paths.front();
    // The suffix of the chosen path decides the format, not the filter: for a drill rack holes.rck
    // is written natively, while holes.txt or holes.apr becomes a text listing.
    if (QFileInfo(path).suffix().compare(native, Qt::CaseInsensitive) == 0) {
        WriteNative(path);
        return;
    }
    // The listing puts one empty line after its heading.
    m_ctrl->WriteTextListing(path, QStringLiteral("Name : ") + m_table->GetStrText() + QStringLiteral("\r\nUnits :") +
                                       GetStrUnitsAbbrev(m_table->GetDisplayUnits()));
}

bool CVXToolTableEditor::WriteNative(const QString& path)
{
    // The old file stays until the new one is complete.
    QSaveFile file(path);
    try {
        if (!file.open(kVXSaveFileMode))
            throw CVXFileException(0, path, QStringLiteral("Cannot save '%1': %2").arg(path, file.errorString()));
        {
            // The archive has its own block so that it is gone before the file is committed.
            CVXArchive ar(&file, CVXArchive::store, path);
            m_table->Serialize(ar, m_table->GetJob());
        }
        if (!file.commit())
            throw CVXFileException(0, path, QStringLiteral("Cannot save '%1': %2").arg(path, file.errorString()));
    } catch (const CVXException& e) {
        // Leaves the old file as it was, since QSaveFile replaces it on commit. After a failed
        // open there is nothing to cancel.
        file.cancelWriting();
        vx::MessageBox(e.message(), vx::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CVXToolTableEditor::ReleaseBackup()
{
    if (!m_backup)
        return;
    // The slot belongs to the job, so it is reset and unmarked, not deleted. Nulling the pointer
    // makes a second call, as from the destructor, do nothing.
    m_backup->Init();
    m_backup->SetEditorBackup(false);
    m_backup = nullptr;
}

void CVXToolTableEditor::SaveRect()
{
    g_rect = geometry();
    SaveWindowRect(RectKey(), g_rect);
}

void CVXToolTableEditor::OnOK()
{
    // A refused row keeps the dialog open. The commit also has to come before the comparison
    // below, or a change still held in the grid would be missed.
    if (!CommitFirst())
        return;
    // The edits are kept: closing the job must ask to save them.
    const bool changed = m_table && (ToolStates() != m_openStates || m_table->GetDisplayUnits() != m_openUnits ||
                                     m_table->GetName() != m_savedName || m_table->GetFileName() != m_savedFileName);
    if (changed && m_table->GetJob() && m_table->GetJob()->GetDocument())
        m_table->GetJob()->GetDocument()->SetModifiedFlag(true);
    ReleaseBackup();
    m_toolUse.Clear();
    SaveRect();
    EndDialog(vx::IDOK);
}

void CVXToolTableEditor::OnCancel()
{
    // The open row is not committed, as it is to be dropped too. Without a backup the table keeps
    // its edits.
    if (m_backup) {
        // The grid lets go of the tools before they are replaced.
        m_ctrl->SetToolList(nullptr);
        // Has to come before ReleaseBackup, which resets the slot copied from here.
        RestoreToolList(m_table, m_backup, m_toolUse, m_savedName, m_savedFileName);
    }
    ReleaseBackup();
    m_toolUse.Clear();
    SaveRect();
    EndDialog(vx::IDCANCEL);
}
