/*
 * Shows the outcome of an import, one file at a time, on a sheet with a file page, an errors page
 * and a tool table page. The sheet keeps an index into the caller's node array; moving to another
 * file first commits the file and tools pages, then loads all three. Pages report back through
 * messages: a refresh with wParam 0 commits before loading, with 1 it only loads, and a removal
 * message takes nodes out of the array. Two kinds of backup support undo: each node's backup node
 * holds its last accepted parameters, and a spare tool list slot holds a copy of the table on
 * display. Reloaded layers are kept or taken back when the sheet closes.
 */
#include "import/vximpresults.h"

#include "import/vxassigntools.h"
#include "import/vximportcommon.h"

#include "tooltables/vxtooltablectrl.h"
#include "tooltables/vxtooltableeditor.h"
#include "vxip/vxinputs.h"

#include "foundation/stringcache.h"
#include "foundation/vxlayeriter.h"
#include "foundation/vxsettings.h"
#include "vx/application.h"
#include "vx/frame.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxtool.h"
#include "vxui/vxtoollistcombo.h"
#include "vxui/vxunitstext.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr uint32_t ID_ZOOM_IN = 32783, ID_ZOOM_OUT = 32784, ID_ZOOM_EXTENTS = 32785;
constexpr uint32_t ID_PAN_DOWN = 32919, ID_PAN_UP = 32920, ID_PAN_LEFT = 32921, ID_PAN_RIGHT = 32922;
constexpr uint32_t ID_REDRAW_ALL = 32937;
constexpr int kHintSetLayerFilter = 21, kHintClearLayerFilter = 22;

VXImportCommandSink& CommandSink()
{
    // Built on first use, so the sink can be set from another file's static initialisation without
    // depending on the order.
    static VXImportCommandSink sink;
    return sink;
}

VXPhysLayerRowFactory& PhysRowFactory()
{
    static VXPhysLayerRowFactory factory;
    return factory;
}

// The tables a file's status and pages name: slots from 384 on are the bill of materials.
CVXToolList* TableAtSlot(CVXJob* job, int slot)
{
    if (!job || slot < 0)
        return nullptr;
    // Slot 130 asks the job for tool list 130, while 384 and 400 both give the one bill of
    // materials.
    return slot >= 384 ? static_cast<CVXToolList*>(job->GetBOM()) : job->GetToolList(slot);
}

// A table's tools, those of them marked undefined, and the lower-case noun of its kind.
bool ToolTableCounts(const CVXToolList* list, int* undefined, int* tools, QString* noun)
{
    // Without a list the outputs stay as they were, so callers set the counts to 0 first and test
    // the result.
    if (!list)
        return false;
    *undefined = 0;
    *tools = list->GetNTools();
    for (int i = 0; i < list->GetNTools(); ++i)
        if (list->GetToolAt(i) && list->GetToolAt(i)->IsUndefined())
            ++*undefined;
    // The order follows the table kind, which is the index. A kind outside 0 to 4 falls back to
    // the plain word "tool".
    static const uint32_t nouns[] = {20259, 61453, 20371, 20284, 20372};
    const int kind = list->GetKind();
    *noun = (kind >= 0 && kind < 5 ? LoadStr(nouns[kind]) : QStringLiteral("tool")).toLower();
    return true;
}

void ShowWidget(QWidget* w, bool on)
{
    if (w)
        w->setVisible(on);
}


void Warn(CVXJob* job, const QString& text)
{
    // Without a job the warning goes through a temporary base object, so the user still sees it.
    if (job)
        job->Warn(text, nullptr, 2, 0);
    else
        CVXObject().Warn(text, nullptr, 2, 0);
}

} // namespace

void VXSetImportCommandSink(VXImportCommandSink sink)
{
    CommandSink() = std::move(sink);
}

void VXSendImportCommand(uint32_t id)
{
    // An installed sink takes the command in place of the main window. With neither a sink nor a
    // main window the command is dropped.
    if (CommandSink())
        CommandSink()(id);
    else if (QObject* frame = vx::MainWnd())
        vx::SendCommand(frame, id);
}

IVXImpRsltPhysLayerRow::~IVXImpRsltPhysLayerRow() = default;

void VXSetImpRsltPhysLayerRowFactory(VXPhysLayerRowFactory factory)
{
    // The file page calls the factory once, while it builds its controls; a factory set after that
    // has no effect on that page.
    PhysRowFactory() = std::move(factory);
}

// Shortens a path by replacing folders before the name with an ellipsis. With a limit of 30,
// /home/user/projects/board/top.gbr has 33 characters. Adding /home/ gives 17 and /home/user/
// gives 22, but adding projects/ gives 31, so the result is /home/user/.../top.gbr.
QString AbbreviatePath(const QString& path, int maxChars)
{
    if (path.size() <= maxChars)
        return path;
    const qsizetype lastSep = path.lastIndexOf(u'/');
    const QString name = path.mid(lastSep + 1);
    const QString root = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    const QString shortened = root + QStringLiteral(".../") + name;
    // When even the shortest form is too long, the bare name is used if it fits. Otherwise the
    // full path comes back, so the result can exceed maxChars.
    if (lastSep < 0 || shortened.size() > maxChars)
        return name.size() <= maxChars ? name : path;
    // Keep as many of the leading folders as fit before the ellipsis.
    const QStringList parts = path.left(lastSep).split(u'/');
    QString head = root;
    QString best = shortened;
    for (const QString& part : parts) {
        // A leading slash makes the first part empty; it is already in head through root.
        if (part.isEmpty())
            continue;
        head += part + u'/';
        const QString candidate = head + QStringLiteral(".../") + name;
        if (candidate.size() > maxChars)
            break;
        best = candidate;
    }
    return best;
}

// ================================================================ File page

CVXImpRsltFilePropPage::CVXImpRsltFilePropPage() : CVXPropPage(IDD)
{
    SetCaption(QStringLiteral("File"));
}

CVXImpRsltFilePropPage::~CVXImpRsltFilePropPage() = default;

const vx::CommandMap* CVXImpRsltFilePropPage::ThisCommandMap()
{
    // Built once and shared by all instances, with the base page's map behind it. The handlers get
    // the page as a parameter for that reason and capture nothing.
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXImpRsltFilePropPage>(CVXPropPage::ThisCommandMap())
            .OnCommand(IDC_UP, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_PAN_UP); })
            .OnCommand(IDC_LEFT, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_PAN_LEFT); })
            .OnCommand(IDC_RIGHT, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_PAN_RIGHT); })
            .OnCommand(IDC_DOWN, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_PAN_DOWN); })
            .OnCommand(IDC_ZOOM_IN, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_ZOOM_IN); })
            .OnCommand(IDC_ZOOM_OUT, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_ZOOM_OUT); })
            .OnCommand(IDC_EXTENTS, [](CVXImpRsltFilePropPage& p) { p.Pan(ID_ZOOM_EXTENTS); })
            .OnCommand(IDC_FORMAT_BUTTON, &CVXImpRsltFilePropPage::OnFormat)
            .OnCommand(IDC_RELOAD, &CVXImpRsltFilePropPage::OnReload)
            .OnCommand(IDC_UNLOAD, &CVXImpRsltFilePropPage::OnUnload)
            .OnControl(vx::CBN_SELCHANGE, IDC_FILETYPE, &CVXImpRsltFilePropPage::OnFileTypeChange)
            .Done();
    return &map;
}

void CVXImpRsltFilePropPage::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Adds a labelled read-only field. These fields report on the file; LoadFile sets their text.
    auto addEdit = [&](int row, const QString& label, int id) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        BindControl(edit, id);
        grid->addWidget(edit, row, 1, 1, 2);
        return edit;
    };
    addEdit(0, QStringLiteral("File:"), IDC_FILENAME);
    addEdit(1, QStringLiteral("Status:"), IDC_STATUS);
    m_icon = new QLabel(this);
    vx::SetControlId(m_icon, IDC_STATUS_ICON);
    m_icon->setFixedSize(16, 16);
    grid->addWidget(m_icon, 1, 3);
    top->addLayout(grid);

    auto* caption = new QLabel(QStringLiteral("A01"), this);
    BindControl(caption, IDC_CAPTION);
    top->addWidget(caption);

    auto* nav = new QHBoxLayout;
    auto* pan = new QGroupBox(QStringLiteral("Pan"), this);
    auto* panGrid = new QGridLayout(pan);
    auto* zoom = new QGroupBox(QStringLiteral("Zoom"), this);
    auto* zoomRow = new QHBoxLayout(zoom);
    auto button = [&](QWidget* parent, const QString& text, int id) {
        auto* b = new QPushButton(text, parent);
        b->setAutoDefault(false);
        BindControl(b, id);
        return b;
    };
    panGrid->addWidget(button(pan, QStringLiteral("&Up"), IDC_UP), 0, 1);
    panGrid->addWidget(button(pan, QStringLiteral("&Left"), IDC_LEFT), 1, 0);
    panGrid->addWidget(button(pan, QStringLiteral("&Right"), IDC_RIGHT), 1, 2);
    panGrid->addWidget(button(pan, QStringLiteral("&Down"), IDC_DOWN), 2, 1);
    zoomRow->addWidget(button(zoom, QStringLiteral("&+"), IDC_ZOOM_IN));
    zoomRow->addWidget(button(zoom, QStringLiteral("&-"), IDC_ZOOM_OUT));
    zoomRow->addWidget(button(zoom, QStringLiteral("&Extents"), IDC_EXTENTS));
    nav->addWidget(pan);
    nav->addWidget(zoom, 0, Qt::AlignTop);
    top->addLayout(nav);

    auto* reload = new QGroupBox(QStringLiteral("Information for Reload"), this);
    // The group and its labels get ids because ShowPanels shows and hides them by id. A label
    // without one would stay on screen for tool tables.
    vx::SetControlId(reload, IDC_RELOAD_GROUP);
    auto* rg = new QGridLayout(reload);
    auto* typeLabel = new QLabel(QStringLiteral("File Type:"), reload);
    vx::SetControlId(typeLabel, IDC_FILETYPE_LABEL);
    m_fileType = new CVXLoadFlavorsComboBox(reload);
    BindControl(m_fileType, IDC_FILETYPE);
    auto* formatLabel = new QLabel(QStringLiteral("Format:"), reload);
    vx::SetControlId(formatLabel, IDC_FORMAT_LABEL);
    auto* format = new QLineEdit(reload);
    format->setReadOnly(true);
    BindControl(format, IDC_FORMAT);
    rg->addWidget(typeLabel, 0, 0);
    rg->addWidget(m_fileType, 0, 1, 1, 2);
    rg->addWidget(formatLabel, 1, 0);
    rg->addWidget(format, 1, 1);
    rg->addWidget(button(reload, QStringLiteral("..."), IDC_FORMAT_BUTTON), 1, 2);
    rg->addWidget(button(reload, QStringLiteral("Reload File"), IDC_RELOAD), 2, 1);
    rg->addWidget(button(reload, QStringLiteral("Unload File"), IDC_UNLOAD), 2, 2);
    top->addWidget(reload);

    auto* table = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Na&me:"), this);
    vx::SetControlId(nameLabel, IDC_NAME_LABEL);
    auto* name = new QLineEdit(this);
    BindControl(name, IDC_NAME);
    nameLabel->setBuddy(name); // a label shows its mnemonic only with a buddy
    auto* unitsLabel = new QLabel(QStringLiteral("&Units:"), this);
    vx::SetControlId(unitsLabel, IDC_UNITS_LABEL);
    m_unitsList = new QListWidget(this);
    BindControl(m_unitsList, IDC_UNITS);
    unitsLabel->setBuddy(m_unitsList);
    m_unitsList->setMaximumHeight(64);
    table->addWidget(nameLabel, 0, 0);
    table->addWidget(name, 0, 1);
    table->addWidget(unitsLabel, 1, 0);
    table->addWidget(m_unitsList, 1, 1);
    top->addLayout(table);

    // The physical layer row is optional: without a factory m_physRow stays null, and later uses
    // test for that. Its widget stays hidden until ShowPanels has loaded a layer into it.
    if (PhysRowFactory())
        m_physRow = PhysRowFactory()(this);
    if (m_physRow && m_physRow->Widget()) {
        top->addWidget(m_physRow->Widget());
        m_physRow->Widget()->hide();
    }
    top->addStretch(1);
}

bool CVXImpRsltFilePropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // Rows are added in the order of the units values, so the row number is the value: LoadFile
    // selects by it and CommitFile stores it.
    for (int u = 0; u < 3; ++u)
        m_unitsList->addItem(GetStrUnitsAbbrev(u));
    // The sheet may have handed over the file before the page had a window. LoadFile then only
    // remembered it, and the controls are filled here.
    if (m_node)
        LoadFile(m_node);
    return true;
}

intptr_t CVXImpRsltFilePropPage::SendSheet(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // The sheet's answer is passed on; a page outside a sheet gets 0.
    return GetParentSheet() ? vx::SendMessage(GetParentSheet(), msg, wParam, lParam) : 0;
}

// Points the page at a file and fills its controls. ShowPanels and ShowStatus come before the text
// is set because they work out the caption, table name, units and status shown below.
void CVXImpRsltFilePropPage::LoadFile(CVXImportListNode* node)
{
    m_node = node;
    // The node is stored even when there is no window or the node is null, so OnInitDialog can
    // load it later and the handlers can see that there is no file.
    if (!HasWindow() || !node)
        return;
    // A fresh load starts without unsaved format changes; otherwise the next commit would ask
    // about an edit made for another file.
    m_formatChanged = false;
    ShowPanels();
    m_fileName = AbbreviatePath(node->GetFullFilename(), 30);
    ShowStatus();
    m_format = node->GetFileparamsText();
    // These flavors are taken out before the box is filled, so they are not offered as a type for
    // reloading.
    for (unsigned f : {LF_AUTOMATIC, LF_DRILL_RACK, LF_APERTURE_LIST, LF_BOM, LF_PROBE_LIST})
        m_fileType->ExcludeFlavor(f);
    // Signals are held back so that filling the box is not taken for a choice, which would run
    // OnFileTypeChange and set the node's flavor.
    m_fileType->blockSignals(true);
    m_fileType->FillFlavors(node->m_nLoadFlavor);
    m_fileType->blockSignals(false);
    ShowWidget(GetDlgItem(IDC_UNLOAD), node->m_bImported);
    SetDlgItemText(IDC_RELOAD, node->m_bImported ? QStringLiteral("Reload File") : QStringLiteral("Import File"));
    SetDlgItemText(IDC_FILENAME, m_fileName);
    SetDlgItemText(IDC_STATUS, m_status);
    SetDlgItemText(IDC_FORMAT, m_format);
    SetDlgItemText(IDC_CAPTION, m_caption);
    SetDlgItemText(IDC_NAME, m_tableName);
    // m_units and m_tableName change only when an imported table is shown. For other files they
    // keep older values, but their controls are hidden and CommitFile does not read them.
    m_unitsList->setCurrentRow(m_units);
}

// Chooses the controls that fit the file. A layer file on a physical layer gets the layer row, one
// in holes and routs or unassigned gets a caption naming the place, and an imported tool table
// gets its name and units.
void CVXImpRsltFilePropPage::ShowPanels()
{
    CVXImportListNode* node = m_node;
    CVXJob* job = node->GetJobRef();
    const int dest = node->GetImportDestination();
    const bool layer = node->IsLyrImportFileType();
    const bool table = node->IsToolTableType();
    const bool imported = node->m_bImported;
    const bool physical = imported && layer && (dest == IMPDEST_PHYSICAL_LAYERS || dest == IMPDEST_PHYSICAL_LAYER);
    bool captionShown = false;
    m_caption.clear();

    m_physShown = false;
    if (physical && job && m_physRow) {
        const int phys = job->GetPhysLayerNumForLoadContext(node->m_nLoadContext);
        // The row is shown only if the job still finds a layer for the file's load context and the
        // row accepts it. CommitFile tests m_physShown, so a row that was not loaded is not saved.
        m_physShown = phys >= 0 && m_physRow->LoadLayer(job, phys);
    }
    if (m_physRow && m_physRow->Widget())
        m_physRow->Widget()->setVisible(m_physShown);
    // Tool tables are not reloaded from this page, so the whole reload group is hidden for them,
    // imported or not.
    for (int id : {int(IDC_RELOAD_GROUP), int(IDC_FILETYPE_LABEL), int(IDC_FORMAT_LABEL), int(IDC_FORMAT_BUTTON),
                   int(IDC_RELOAD), int(IDC_FILETYPE), int(IDC_FORMAT)})
        ShowWidget(GetDlgItem(id), !table);

    const bool tableShown = table && imported;
    for (int id : {int(IDC_NAME_LABEL), int(IDC_NAME), int(IDC_UNITS_LABEL), int(IDC_UNITS)})
        ShowWidget(GetDlgItem(id), tableShown);
    if (tableShown) {
        CVXToolList* list = TableAtSlot(job, node->m_nToolTableNum);
        // A table missing from the job leaves the caption and name empty and the units at 0.
        m_caption = list ? list->GetStrText() : QString();
        m_tableName = list ? list->GetName() : QString();
        m_units = list ? list->GetDisplayUnits() : 0;
        captionShown = true;
    }
    if (imported && layer && (dest == IMPDEST_HOLES_ROUTS || dest == IMPDEST_UNASSIGNED)) {
        m_caption = QStringLiteral("File imported into %1.").arg(LoadStr(dest == IMPDEST_UNASSIGNED ? 20067 : 20066));
        captionShown = true;
    }
    ShowWidget(GetDlgItem(IDC_CAPTION), captionShown && !physical);
}

// Works out the status text and icon. A failed import shows its error, a tool table its tool
// counts, and a layer file the counts of its load results by severity.
void CVXImpRsltFilePropPage::ShowStatus()
{
    CVXImportListNode* node = m_node;
    CVXJob* job = node->GetJobRef();
    m_status = LoadStr(20368);
    // An icon of -1 means none, and the label is hidden below. Imported tool tables keep it; they
    // show text alone.
    m_statusIcon = -1;
    if (!node->m_bImported) {
        m_status = node->GetImportErrorStr();
        m_statusIcon = VXICON_FAILED;
    } else if (node->IsToolTableType()) {
        int undefined = 0, tools = 0;
        QString noun;
        // If the table is no longer there, the counts fail and the default text set above stays.
        if (ToolTableCounts(TableAtSlot(job, node->m_nToolTableNum), &undefined, &tools, &noun))
            m_status = undefined ? FormatStr(20373, undefined, tools, noun) : FormatStr(20374, tools, noun);
    } else if (job) {
        int counts[3] = {0, 0, 0};
        CVXDataLayerIterator layers(job, false, 3, false, -1);
        while (layers.Next()) {
            CVXDataLayer* layer = layers.GetCurrentLayer();
            CVXResult* root = layer ? layer->GetLoadResults() : nullptr;
            // One file can fill several layers, so the results of each layer with its load context
            // are added up. Layers of other files are passed over.
            if (!root || layer->GetLoadResultsContextNum() != node->m_nLoadContext)
                continue;
            for (int i = 0; i < root->GetChildCount(); ++i) {
                const CVXResult* r = root->GetChild(i);
                // Results of type 7 are left out. The severity is clamped to the array: -1 counts
                // as 0 and 5 counts as 2.
                if (r->GetResultTypeID() != 7)
                    ++counts[std::clamp(r->GetSeverity(), 0, 2)];
            }
        }
        m_status = FormatStr(20369, counts[2], counts[1], counts[0]);
        // The worst severity present decides. Counts of 4, 2 and 0 for severities 0, 1 and 2 give
        // the doubt icon; a single result of severity 2 gives the failed one.
        m_statusIcon = counts[2] ? VXICON_FAILED : counts[1] ? VXICON_DOUBT : VXICON_READY;
        // A file that takes its tools from a table of the job (a new default one gains the
        // file's codes undefined): without errors, the undefined tools are what to see first.
        int undefined = 0, tools = 0;
        QString noun;
        // The order of the tests matters: undefined is only meaningful once ToolTableCounts has
        // succeeded. A file with errors keeps the result counts, which matter more than missing
        // tools.
        if (!counts[2] && node->GetNeedsTools() && ToolTableCounts(TableAtSlot(job, node->m_nToolTableNum), &undefined, &tools, &noun) &&
            undefined > 0) {
            m_status = FormatStr(20373, undefined, tools, noun);
            m_statusIcon = VXICON_DOUBT;
        }
    }
    if (m_icon) {
        m_icon->setVisible(m_statusIcon >= 0);
        if (m_statusIcon >= 0)
            m_icon->setPixmap(VXImportStatusIcon(m_statusIcon).pixmap(16, 16));
    }
}

// Settles the page's edits before the sheet leaves the file or closes. False comes back only when
// the user cancels the question about changed parameters; the sheet then stays on this file.
bool CVXImpRsltFilePropPage::CommitFile()
{
    CVXImportListNode* node = m_node;
    // A file that is not imported has no layers or table to write to, so it never holds the sheet
    // back.
    if (!node || !node->m_bImported)
        return true;
    const CVXImportListNode* backup = node->GetBackupNode();
    // Format edits set the flag, while a changed file type shows as a difference from the backup
    // node.
    const bool changed = m_formatChanged || (HasWindow() && backup && backup->m_nLoadFlavor != node->m_nLoadFlavor);
    // While a reload is under way the question is skipped, since the user has already asked for
    // the file to be read again.
    if (changed && !m_reloading) {
        CVXJob* job = node->GetJobRef();
        const QString text = LoadStr(20370);
        const int answer = job ? int(job->YesNoCancel(text, nullptr, 0, 0, 1)) : int(CVXObject().YesNoCancel(text));
        if (answer == kVXAnswerCancel)
            return false;
        if (answer == kVXAnswerYes) {
            // Set before the import so that a commit triggered meanwhile does not ask again.
            // ReimportFile clears it on every way out.
            m_reloading = true;
            ReimportFile();
            return true;
        }
        // No: the parameters as they were.
        if (backup) {
            // A copy is taken first because backup is reached through node, and assigning to node
            // may replace what it points to. Saving again then makes a new backup that matches the
            // restored parameters.
            const CVXImportListNode kept = *backup;
            *node = kept;
            node->SaveBackupNode();
        }
        m_formatChanged = false;
    }
    const int dest = node->GetImportDestination();
    if (node->IsLyrImportFileType() && (dest == IMPDEST_PHYSICAL_LAYERS || dest == IMPDEST_PHYSICAL_LAYER)) {
        // Files on physical layers end here: their edits live in the layer row, not in the name
        // and units fields.
        if (m_physRow && m_physShown)
            m_physRow->SaveLayer();
        return true;
    }
    if (node->IsToolTableType() && HasWindow()) {
        if (CVXToolList* list = TableAtSlot(node->GetJobRef(), node->m_nToolTableNum)) {
            const QString name = GetDlgItemText(IDC_NAME);
            // The name is set only when it differs, so merely passing through a file does not
            // touch the table.
            if (name != list->GetName())
                list->SetName(name);
            // The current row is -1 when nothing is selected; the table's units are then left
            // alone.
            if (m_unitsList->currentRow() >= 0)
                list->SetDisplayUnits(m_unitsList->currentRow());
        }
    }
    return true;
}

void CVXImpRsltFilePropPage::OnFormat()
{
    // A format dialog that was not accepted leaves both the text and the flag alone. An accepted
    // one only marks the change: the file is read again on Reload or on a Yes at the next commit.
    if (!m_node || !m_node->DoFormat())
        return;
    m_format = m_node->GetFileparamsText();
    SetDlgItemText(IDC_FORMAT, m_format);
    m_formatChanged = true;
}

void CVXImpRsltFilePropPage::OnFileTypeChange()
{
    // The choice goes into the node at once. The backup still has the old flavor, which is how
    // CommitFile notices the change.
    if (m_node)
        m_node->SetLoadFlavor(m_fileType->GetSelectedFlavor());
}

void CVXImpRsltFilePropPage::OnReload()
{
    if (!m_node)
        return;
    // Raised before the refresh because that refresh commits first, and the commit must not ask
    // about the parameters. Edits to the layer row and the tool table are still saved before the
    // file is read again.
    m_reloading = true;
    SendSheet(WM_IMPRESULTS_REFRESH, 0);
    // The refresh may have run the reload already (the commit's Yes); it clears the flag.
    if (m_reloading)
        ReimportFile();
}

// Removes the file's data from the job through its backup node, which describes what was imported
// even if the type or format was edited since. The node is marked as not imported only if that
// succeeds.
void CVXImpRsltFilePropPage::OnUnload()
{
    CVXImportListNode* node = m_node;
    if (node && !node->IsLoadFailure() && node->m_bImported) {
        QList<int> contexts;
        CVXImportListNode* backup = node->GetBackupNode();
        if (backup && backup->m_bImported && backup->Unload(&contexts, 0)) {
            node->SetIsImported(false);
            node->m_strStatus = LoadStr(20378);
            // The contexts name the layer files affected by removing the table; the sheet drops
            // their nodes from the array. The list is a local, so its address is good only during
            // this call, and node must not be used after it because erasing moves entries.
            if (backup->IsToolTableType())
                SendSheet(WM_IMPRESULTS_FILESREMOVED, 0, intptr_t(&contexts));
        }
    }
    // Sent with 1 to skip the commit: the layers or table that the page would write to may be
    // gone.
    SendSheet(WM_IMPRESULTS_REFRESH, 1);
}

// Reads the file again with its current parameters. Tools are asked for first, then the old layers
// are set aside, the destination is adjusted and the file is imported. The backup node is renewed
// only on success.
void CVXImpRsltFilePropPage::ReimportFile()
{
    CVXImportListNode* node = m_node;
    // Every way out goes through here, to drop the reloading flag and redraw the sheet. The
    // refresh does not commit; a commit here could start another reload.
    auto done = [this] {
        m_reloading = false;
        SendSheet(WM_IMPRESULTS_REFRESH, 1);
    };
    CVXImportListNode* backup = node ? node->GetBackupNode() : nullptr;
    if (!backup)
        return done();
    // Asked before anything is unloaded, so cancelling leaves the present layers in place.
    if (node->GetNeedsTools()) {
        QList<CVXImportListNode*> one{node};
        CVXImportAssignToolsDlg assign(&one, this);
        if (assign.DoModal() != vx::IDOK)
            return done();
    }
    // These values are read before unloading and importing, which can change them. The context is
    // needed again if the import fails.
    const int physLayer = backup->m_nPhysLayer;
    const bool wasImported = node->m_bImported;
    const int context = node->m_nLoadContext;
    // The old layers are set aside, not dropped: a file that no longer reads gets them back.
    if (wasImported && !backup->Unload(nullptr, 1))
        return done();
    node->SetIsImported(false);
    m_formatChanged = false;
    // A change between drill or rout and other types makes the old destination unsuitable: a drill
    // file reloaded as an ordinary layer becomes unassigned, and the reverse goes to holes and
    // routs. Within the same group the file keeps its physical layer.
    if (backup->IsDrillOrRout() && !node->IsDrillOrRout())
        node->SetImportDestination(IMPDEST_UNASSIGNED);
    else if (!backup->IsDrillOrRout() && node->IsDrillOrRout())
        node->SetImportDestination(IMPDEST_HOLES_ROUTS);
    else
        node->m_nPhysLayer = physLayer;
    if (node->Import()) {
        VXSendImportCommand(ID_ZOOM_EXTENTS);
        // The new parameters become the accepted state, so the next commit finds no difference to
        // ask about.
        node->SaveBackupNode();
    } else if (wasImported) {
        // The layers are back as they were, and so is the file's record of them; the status
        // shows why the reload failed.
        node->m_bImported = true;
        node->m_nLoadContext = context;
        backup->SetIsImported(true);
    }
    done();
}

// ================================================================ Errors page

CVXImpRsltErrsPropPage::CVXImpRsltErrsPropPage() : CVXPropPage(IDD)
{
    SetCaption(QStringLiteral("Errors"));
}

const vx::CommandMap* CVXImpRsltErrsPropPage::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXImpRsltErrsPropPage>(CVXPropPage::ThisCommandMap())
                                          .OnCommand(IDC_SAVE, &CVXImpRsltErrsPropPage::SaveImportErrors)
                                          .Done();
    return &map;
}

void CVXImpRsltErrsPropPage::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    m_model = new CVXImpRsltListModel(this);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // A starting id only; LoadFile changes it to match the kind of list on display.
    vx::SetControlId(m_list, IDC_CNC_LIST);
    top->addWidget(m_list, 1);
    m_textBox = new QPlainTextEdit(this);
    m_textBox->setReadOnly(true);
    vx::SetControlId(m_textBox, IDC_TEXT);
    top->addWidget(m_textBox, 1);
    auto* row = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setAutoDefault(false);
    BindControl(m_save, IDC_SAVE);
    row->addWidget(m_save);
    row->addStretch(1);
    top->addLayout(row);
}

bool CVXImpRsltErrsPropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // Everything starts hidden, and LoadFile shows either the list or the text once it knows the
    // file's state.
    m_list->hide();
    m_textBox->hide();
    m_save->hide();
    return true;
}

bool CVXImpRsltErrsPropPage::OnSetActive()
{
    const bool ok = CVXPropPage::OnSetActive();
    // The file is loaded only on the change from inactive to active, because LoadFile skips the
    // work while the page is in the background. Repeated activation does not rebuild the list.
    const bool wasActive = m_active;
    m_active = ok;
    if (ok && !wasActive && m_node)
        LoadFile(m_node);
    return ok;
}

bool CVXImpRsltErrsPropPage::OnKillActive()
{
    const bool ok = CVXPropPage::OnKillActive();
    // If the page refuses to give up activation it still counts as active, so later loads keep
    // filling it.
    if (ok)
        m_active = false;
    return ok;
}

// Shows import results as a list for layer files, and as text for tool tables and failed imports.
// It returns true in every case, so this page does not stop the sheet from moving on.
bool CVXImpRsltErrsPropPage::LoadFile(CVXImportListNode* node)
{
    m_node = node;
    // In the background the page only notes the file; OnSetActive calls again when the user turns
    // to it.
    if (!m_active || !node || !HasWindow())
        return true;
    m_listKind = IMPRSLT_NONE;
    m_text.clear();
    bool textShown = false;
    if (!node->m_bImported) {
        m_text = node->GetImportErrorStr();
        if (m_text.isEmpty())
            m_text = LoadStr(20363);
        textShown = true;
    } else if (node->IsLyrImportFileType()) {
        const int kind = VXImpRsltListKindFor(node->m_nLoadFlavor);
        std::vector<VXImpRsltRow> rows;
        bool anyLine = false;
        if (kind != IMPRSLT_NONE && VXFillImpRsltRows(*node, kind, &rows, &anyLine)) {
            // CNC lists always get the line column, other kinds only when at least one row has a
            // line to show.
            m_model->Reset(kind, std::move(rows), kind == IMPRSLT_CNC || anyLine);
            m_listKind = kind;
        } else {
            // When no rows can be filled, the model is emptied so that the previous file's rows do
            // not remain. A known kind still shows its empty list.
            m_model->Reset(kind, {}, true);
            m_listKind = kind == IMPRSLT_NONE ? IMPRSLT_NONE : kind;
        }
    } else {
        CVXToolList* list = TableAtSlot(node->GetJobRef(), node->m_nToolTableNum);
        m_text = QStringLiteral("%1\n%2\n%3").arg(list ? list->GetStrText() : QString(), node->GetFileparamsText(),
                                                  node->GetImportErrorStr());
        textShown = true;
    }
    // A layer file without a list kind shows neither the list nor any text.
    const bool listShown = m_listKind != IMPRSLT_NONE && !textShown;
    m_list->setVisible(listShown);
    vx::SetControlId(m_list, m_listKind == IMPRSLT_CNC ? IDC_CNC_LIST : IDC_LAYERLOAD_LIST);
    if (listShown) {
        // The list may not be laid out yet when the page is first shown: the page's width then.
        const int w = std::max(m_list->viewport()->width(), width() - 40);
        // Outside CNC the widths add up to w. At w = 600 they are 20, 60, 60 and 460 with a line
        // column, or 20, 60 and 520 without one.
        const QList<int> widths = m_listKind == IMPRSLT_CNC
                                      ? QList<int>{20, 60, 2 * w / 3 - 80, w / 9, 4 * w / 9}
                                      : m_model->HasLineColumn() ? QList<int>{20, 60, 60, w - 140} : QList<int>{20, 60, w - 80};
        // On a narrow page a width can fall below zero, as w - 140 does at 100; 20 is the least a
        // column gets.
        for (int c = 0; c < widths.size(); ++c)
            m_list->setColumnWidth(c, std::max(20, widths[c]));
    }
    m_textBox->setVisible(textShown);
    m_textBox->setPlainText(m_text);
    m_save->setVisible(listShown);
    return true;
}

bool CVXImpRsltErrsPropPage::IsTextShown() const
{
    // isHidden reports only the box's own setting. isVisible would also be false while another
    // page of the sheet is in front.
    return m_textBox && !m_textBox->isHidden();
}

bool CVXImpRsltErrsPropPage::IsListShown() const
{
    return m_list && !m_list->isHidden();
}

void CVXImpRsltErrsPropPage::SaveImportErrors()
{
    // Only the list can be saved; when the page shows text, there are no rows for this file to
    // write.
    if (!m_node || !IsListShown())
        return;
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.title = QStringLiteral("Save Import Errors");
    request.filters = vx::QtFileFilters(QStringLiteral("Text File (*.txt)|*.txt||"));
    request.defaultSuffix = QStringLiteral("txt");
    request.folder = GetDefaultDirectory(0);
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return;
    const QString header = QStringLiteral("Import Errors for file %1")
                               .arg(m_listKind == IMPRSLT_CNC ? m_node->GetFullFilename() : m_node->GetFilenameText());
    QString error;
    // A failed write is reported with the path and the reason, and the page stays as it was.
    if (!VXSaveImpRsltRows(chosen.paths.front(), header, m_model->Rows(), m_listKind, &error))
        Warn(m_node->GetJobRef(), QStringLiteral("%1: %2").arg(chosen.paths.front(), error));
}

// ================================================================ Tools page

CVXImpRsltToolTablePropPage::CVXImpRsltToolTablePropPage() : CVXPropPage(IDD)
{
    SetCaption(QStringLiteral("Tools"));
}

CVXImpRsltToolTablePropPage::~CVXImpRsltToolTablePropPage()
{
    // The backup slot belongs to the job and outlives the page, so it is given back here. The
    // former table operations are put back before m_ops is destroyed; otherwise the global setting
    // would point at a deleted object.
    ReleaseBackup();
    if (m_ops)
        VXSetToolTableOps(m_previousOps);
}

const vx::CommandMap* CVXImpRsltToolTablePropPage::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXImpRsltToolTablePropPage>(CVXPropPage::ThisCommandMap())
            .OnControl(vx::CBN_SELCHANGE, IDC_TABLE_COMBO, &CVXImpRsltToolTablePropPage::OnTableChange)
            .Done();
    return &map;
}

void CVXImpRsltToolTablePropPage::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Static"), this);
    BindControl(caption, IDC_CAPTION);
    top->addWidget(caption);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Table used for layer(s) imported with this file:"), this);
    vx::SetControlId(label, IDC_COMBO_LABEL);
    m_combo = new CVXToolListComboBoxBOMAlistRackProbeTable(this);
    BindControl(m_combo, IDC_TABLE_COMBO);
    row->addWidget(label);
    row->addWidget(m_combo, 1);
    top->addLayout(row);
    m_ctrl = new CVXToolTableCtrl(this);
    vx::SetControlId(m_ctrl, IDC_TABLE);
    m_ctrl->hide();
    top->addWidget(m_ctrl, 1);
    auto* text = new QLabel(this);
    vx::SetControlId(text, IDC_TEXT);
    top->addWidget(text);
}

bool CVXImpRsltToolTablePropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // The wrapper goes around the operations in force and calls RecordToolUse when tools are
    // renumbered. It is installed once: a second wrapping would make the wrapper its own
    // predecessor and lose the original.
    if (!m_ops) {
        m_ops = std::make_unique<CVXRenumberWatchingOps>(VXGetToolTableOps(), [this] { RecordToolUse(); });
        m_previousOps = VXSetToolTableOps(m_ops.get());
    }
    if (m_node)
        LoadFile(m_node);
    return true;
}

// Finds the table a file uses. A null table with found true means the file is not imported, which
// the page can show; found false means an imported file has no table to show.
CVXToolList* CVXImpRsltToolTablePropPage::TableOf(CVXImportListNode* node, bool* found) const
{
    *found = true;
    if (!node->m_bImported)
        return nullptr;
    CVXJob* job = node->GetJobRef();
    CVXToolList* table = nullptr;
    if (node->IsLyrImportFileType()) {
        // Layer files are followed through the job: load context to data layer slot, then that
        // layer's tool list number. This picks up a table changed since the import.
        const int slot = job ? job->GetDataLayerNumForLoadContext(node->m_nLoadContext) : -1;
        CVXDataLayer* layer = slot >= 0 ? job->GetNthDataLayer(slot) : nullptr;
        table = layer ? job->GetToolList(layer->GetToolListNum()) : nullptr;
    } else if (node->m_nToolTableNum >= 0 && node->m_nToolTableNum <= 16384) {
        table = TableAtSlot(job, node->m_nToolTableNum);
    }
    *found = table != nullptr;
    return table;
}

// Shows the file's table for editing, or the import error if there is no import. False means the
// file cannot be shown; the page then still holds its former file, and the sheet steps back.
bool CVXImpRsltToolTablePropPage::LoadFile(CVXImportListNode* node)
{
    if (!node)
        return false;
    bool found = true;
    CVXToolList* table = TableOf(node, &found);
    if (!found)
        return false;
    m_node = node;
    if (!HasWindow())
        return true;
    QWidget* captionStatic = GetDlgItem(IDC_CAPTION);
    if (table) {
        m_caption = QStringLiteral("Table Imported: %1").arg(table->GetStrText());
        // Refilling changes the combo's selection. The flag makes OnTableChange ignore that, or
        // loading a file would reassign its layers.
        m_filling = true;
        m_combo->Refill(node->GetJobRef(), table->GetToolListNumber());
        m_filling = false;
        // A layer file may choose another table, so it gets the combo. A tool table file is the
        // table itself and gets a caption instead.
        const bool layer = node->IsLyrImportFileType();
        ShowWidget(m_combo, layer);
        ShowWidget(GetDlgItem(IDC_COMBO_LABEL), layer);
        ShowWidget(captionStatic, !layer);
        m_ctrl->show();
        // The old backup goes first, which frees its slot for the new one, and m_table must be set
        // before BackupTable reads it. Since each load starts a new backup, Cancel undoes only the
        // edits made since the latest load.
        ReleaseBackup();
        m_table = table;
        BackupTable();
        m_ctrl->SetToolList(table);
        const QString title = table->GetKind() == TOOLLIST_APERTURE ? QStringLiteral("Apertures")
                              : table->GetKind() == TOOLLIST_DRILL  ? LoadStr(20148)
                                                                    : QStringLiteral("Tools");
        SetCaption(title);
        if (vx::PropertySheet* sheet = GetParentSheet())
            sheet->SetPageTitle(sheet->GetPageIndex(this), title);
        if (!m_backup && table->GetKind() <= TOOLLIST_PROBE)
            Warn(node->GetJobRef(),
                 QStringLiteral("No free table slot is left in the job for a backup copy of %1: Cancel will not "
                                "undo the changes made to it.")
                     .arg(table->GetStrText()));
    } else {
        m_caption = node->GetImportErrorStr();
        if (m_caption.isEmpty())
            m_caption = LoadStr(20375);
        ShowWidget(captionStatic, true);
        ShowWidget(m_combo, false);
        ShowWidget(GetDlgItem(IDC_COMBO_LABEL), false);
        // The control lets go of the table before the page forgets it, so it cannot go on showing
        // the previous file's tools.
        m_ctrl->SetToolList(nullptr);
        m_ctrl->hide();
        ReleaseBackup();
        m_table = nullptr;
    }
    SetDlgItemText(IDC_CAPTION, m_caption);
    return true;
}

void CVXImpRsltToolTablePropPage::BackupTable()
{
    // The name and file name are saved apart from the tools, because RestoreToolList takes them
    // separately.
    m_savedName = m_table->GetName();
    m_savedFileName = m_table->GetFileName();
    m_toolUse.Clear();
    // The copy needs a free slot of a like kind in the job. If there is none, m_backup stays null,
    // editing goes on and Cancel leaves the table as edited.
    m_backup = VXFreeToolListSlotLike(*m_table);
    if (m_backup) {
        CopyToolList(m_table, m_backup);
        // Never offered as a table of the job, here or anywhere else, while it is a backup.
        m_backup->SetEditorBackup(true);
    }
}

void CVXImpRsltToolTablePropPage::ReleaseBackup()
{
    if (m_backup) {
        // The slot is reset while still marked as a backup, so the copied tools are not offered as
        // a table of the job in between.
        m_backup->Init();
        m_backup->SetEditorBackup(false);
        m_backup = nullptr;
    }
    m_toolUse.Clear();
}

void CVXImpRsltToolTablePropPage::RecordToolUse()
{
    // Only the first renumbering takes the record, since that is the last moment when tool use
    // still matches the backup. A later record would describe numbers that have already moved.
    if (m_backup && m_table && !m_toolUse.IsTaken())
        m_toolUse.Take(*m_table);
}

bool CVXImpRsltToolTablePropPage::CommitTable()
{
    // With no table on display there is nothing to commit, and the sheet may move on. Otherwise
    // the control decides, and its refusal keeps the sheet on this file.
    if (m_node && m_table && m_ctrl)
        return m_ctrl->CommitSelectedTool();
    return true;
}

// Gives the layers of this file the table chosen in the combo, then moves the file between
// destinations if the table changed between drill and other kinds.
void CVXImpRsltToolTablePropPage::OnTableChange()
{
    if (m_filling || !m_node)
        return;
    CVXJob* job = m_node->GetJobRef();
    const int chosen = m_combo->GetCurToolListNum();
    if (!job || chosen < 0)
        return;
    int noted = -1;
    CVXDataLayerIterator layers(job, false, 3, false, -1);
    while (layers.Next()) {
        CVXDataLayer* layer = layers.GetCurrentLayer();
        if (!layer || layer->GetLoadResultsContextNum() != m_node->m_nLoadContext)
            continue;
        // The old number is read before it is overwritten, because the check below compares the
        // two. With several layers, the last one counts.
        noted = layer->GetToolListNum();
        // The node follows only when a layer accepts the table, so a refused change leaves its
        // table number as it was.
        if (layer->SetToolListNum(chosen, 1, 1002))
            m_node->m_nToolTableNum = chosen;
    }
    // Drill tables occupy slots 128 to 255. Going from table 3 to 130 moves a file on a physical
    // layer to holes and routs; going from 130 to 3 moves one in holes and routs to unassigned.
    auto isDrill = [](int slot) { return slot >= 128 && slot <= 255; };
    const int dest = m_node->GetImportDestination();
    if ((dest == IMPDEST_PHYSICAL_LAYERS || dest == IMPDEST_PHYSICAL_LAYER) && isDrill(chosen) && !isDrill(noted))
        m_node->SetImportDestination(IMPDEST_HOLES_ROUTS);
    else if (dest == IMPDEST_HOLES_ROUTS && isDrill(noted) && !isDrill(chosen))
        m_node->SetImportDestination(IMPDEST_UNASSIGNED);
    if (GetParentSheet())
        vx::SendMessage(GetParentSheet(), WM_IMPRESULTS_REFRESH, 0);
}

void CVXImpRsltToolTablePropPage::OnOK()
{
    // Releasing the copy without restoring it is what makes the edits permanent.
    ReleaseBackup();
    CVXPropPage::OnOK();
}

void CVXImpRsltToolTablePropPage::OnCancel()
{
    if (m_backup && m_table) {
        // The control is detached first so that it holds no tools of the table while they are
        // replaced. The recorded tool use lets the restore deal with renumbered tools.
        m_ctrl->SetToolList(nullptr);
        RestoreToolList(m_table, m_backup, m_toolUse, m_savedName, m_savedFileName);
    }
    ReleaseBackup();
    CVXPropPage::OnCancel();
}

// ================================================================ sheet

CVXImpRsltViewerPropSheet::CVXImpRsltViewerPropSheet(CVXJob* job, CVXImportNodeArray* files, QWidget* parent)
    : CVXPropSheet(QStringLiteral("File Import Results"), parent), m_job(job), m_files(files)
{
    SetNoApplyButton();
    SetHasHelp();
    setSizeGripEnabled(true);
    // The pages are members of the sheet, not heap objects, and the destructor takes them out
    // again.
    AddPage(&m_filePage);
    AddPage(&m_errsPage);
    AddPage(&m_toolsPage);
}

CVXImpRsltViewerPropSheet::~CVXImpRsltViewerPropSheet()
{
    const bool haveFiles = m_files && !m_files->empty();
    // The views are released only if this sheet restricted them, so a filter is not cleared when
    // none was set here.
    if (haveFiles && m_restricted && m_job && m_job->GetDocument()) {
        m_job->GetDocument()->UpdateAllViews(nullptr, kHintClearLayerFilter, {});
        VXSendImportCommand(ID_REDRAW_ALL);
    }
    // m_started is set by DoModal, so a sheet that was built but not run does not refresh the
    // application.
    if (haveFiles && m_started) {
        if (IVXAppServices* app = m_job && m_job->GetApp() ? m_job->GetApp() : VXGetProcessAppServices()) {
            app->RefreshExplorer();
            app->UpdateCoordinates(m_job);
        }
    }
    // Members are destroyed before the base class, so the pages are removed while they still
    // exist. The base sheet would otherwise be left with pointers to destroyed pages.
    RemovePage(&m_filePage);
    RemovePage(&m_errsPage);
    RemovePage(&m_toolsPage);
}

const vx::CommandMap* CVXImpRsltViewerPropSheet::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXImpRsltViewerPropSheet>(CVXPropSheet::ThisCommandMap())
                                          .OnCommand(ID_NEXT_FILE, &CVXImpRsltViewerPropSheet::ShowNextFile)
                                          .OnCommand(ID_PREVIOUS_FILE, &CVXImpRsltViewerPropSheet::ShowPreviousFile)
                                          .OnCommand(vx::IDOK, &CVXImpRsltViewerPropSheet::OnOKButton)
                                          .Done();
    return &map;
}

// Prepares the files, runs the sheet and then settles the reloads. It returns -1 without opening
// when there are no files.
int CVXImpRsltViewerPropSheet::DoModal()
{
    if (!m_files || m_files->empty()) {
        Warn(m_job, LoadStr(20363));
        return -1;
    }
    CreateFileButtons();
    m_started = true;
    if (m_job) {
        CVXRect extents;
        m_job->GetVisibleExtents(&extents, 1);
        m_job->SetCurrentLocation(extents.CenterPoint());
    }
    // Each node is backed up before a page loads it, since CommitFile compares with the backup and
    // reloading needs one.
    for (CVXImportListNode& n : *m_files)
        n.SaveBackupNode();
    // The first file is loaded before the modal run, so the pages already know their node when
    // they initialise.
    ShowNextFile();
    const int result = CVXPropSheet::DoModal();
    // Cancel takes back the reloads: the layers as they were before them. OK keeps them.
    bool restored = false;
    for (CVXImportListNode& n : *m_files) {
        // The restore call stands left of the || on purpose: with the operands swapped, the first
        // success would skip the restore for the remaining files.
        if (result == vx::IDCANCEL)
            restored = n.RestoreLayersBeforeReload() || restored;
        else
            n.KeepReloadedLayers();
    }
    if (restored && m_job)
        VXSendImportCommand(ID_REDRAW_ALL);
    return result;
}

void CVXImpRsltViewerPropSheet::CreateFileButtons()
{
    // The buttons are made once, even if the sheet is run again.
    if (Button(ID_NEXT_FILE))
        return;
    QPushButton* previous = AddButton(ID_PREVIOUS_FILE, LoadStr(20362), 0);
    QPushButton* next = AddButton(ID_NEXT_FILE, LoadStr(20361), 1);
    previous->setAutoDefault(false);
    next->setAutoDefault(false);
    previous->setEnabled(false);
}

CVXImportListNode* CVXImpRsltViewerPropSheet::Current() const
{
    if (!m_files || m_index < 0 || size_t(m_index) >= m_files->size())
        return nullptr;
    // The pointer goes into the array and is good only until an entry is erased, so it is fetched
    // again after each change.
    return &(*m_files)[size_t(m_index)];
}

bool CVXImpRsltViewerPropSheet::LoadCurrent()
{
    CVXImportListNode* node = Current();
    // The tools page can refuse a file, so it is tried before the file page, the explorer and the
    // views are touched. By then the errors page may already have changed, which Step puts right.
    if (!node || !m_errsPage.LoadFile(node) || !m_toolsPage.LoadFile(node))
        return false;
    m_filePage.LoadFile(node);
    if (IVXAppServices* app = m_job && m_job->GetApp() ? m_job->GetApp() : VXGetProcessAppServices())
        app->RefreshExplorer();
    ShowFileLayers(node);
    return true;
}

void CVXImpRsltViewerPropSheet::Step(int direction)
{
    if (!m_files || m_files->empty())
        return;
    const int to = m_index + direction;
    // Steps past either end are ignored: with three files, going on from index 2 would give 3.
    if (to < 0 || size_t(to) >= m_files->size())
        return;
    // Leaving the file: its pages commit first; a refusal keeps the sheet where it was.
    if (m_index >= 0 && (!m_filePage.CommitFile() || !m_toolsPage.CommitTable()))
        return UpdateButtons();
    const int from = m_index;
    m_index = to;
    if (!LoadCurrent()) {
        // The new file could not be shown, so the index goes back before Current is used to find
        // the old one.
        m_index = from;
        if (from >= 0 && Current()) {
            // The pages that took the new file show the old one again.
            m_errsPage.LoadFile(Current());
            m_toolsPage.LoadFile(Current());
        }
    }
    UpdateButtons();
}

void CVXImpRsltViewerPropSheet::ShowNextFile()
{
    Step(+1);
}

void CVXImpRsltViewerPropSheet::ShowPreviousFile()
{
    Step(-1);
}

void CVXImpRsltViewerPropSheet::UpdateButtons()
{
    const int count = m_files ? int(m_files->size()) : 0;
    if (QPushButton* next = Button(ID_NEXT_FILE))
        next->setEnabled(m_index < count - 1);
    if (QPushButton* previous = Button(ID_PREVIOUS_FILE))
        previous->setEnabled(m_index > 0);
}

bool CVXImpRsltViewerPropSheet::OnRefresh(bool commitFirst)
{
    // A refused commit ends the refresh before loading, so the unsaved edits stay in the controls.
    if (commitFirst && (!m_filePage.CommitFile() || !m_toolsPage.CommitTable()))
        return false;
    return LoadCurrent();
}

void CVXImpRsltViewerPropSheet::OnFilesRemoved(const QList<int>& contexts)
{
    if (!m_files)
        return;
    // Runs from the end so that erasing an entry does not shift those still to be checked. Only
    // imported layer files with a listed context go; tool table nodes stay.
    for (int i = int(m_files->size()) - 1; i >= 0; --i) {
        const CVXImportListNode& n = (*m_files)[size_t(i)];
        if (!n.IsLyrImportFileType() || !n.m_bImported || !contexts.contains(n.m_nLoadContext))
            continue;
        m_files->erase(m_files->begin() + i);
        // Removing an earlier entry moves the current file down: with index 3, erasing entry 1
        // makes it 2. If the current entry itself goes, the index names the one after it.
        if (i < m_index)
            --m_index;
    }
    // Covers removal at the end of the array; when nothing is left, the index becomes -1.
    if (m_index >= int(m_files->size()))
        m_index = int(m_files->size()) - 1;
    UpdateButtons();
}

// Limits the views to the layers of the file on display. Files in holes and routs or unassigned
// are found by data layer, others by physical layer. A file without imported layers lifts the
// limit.
void CVXImpRsltViewerPropSheet::ShowFileLayers(CVXImportListNode* node)
{
    IVXDocument* doc = m_job ? m_job->GetDocument() : nullptr;
    if (node && node->IsLyrImportFileType() && node->m_bImported && m_job) {
        const int dest = node->GetImportDestination();
        if (dest == IMPDEST_HOLES_ROUTS || dest == IMPDEST_UNASSIGNED) {
            const int slot = m_job->GetDataLayerNumForLoadContext(node->m_nLoadContext);
            if (slot >= 0) {
                const CVXLayerGroup group(m_job, slot, 2);
                // The views receive the address of a local group, so they have to use it within
                // this call.
                if (doc)
                    doc->UpdateAllViews(nullptr, kHintSetLayerFilter, &group);
                m_restricted = true;
            }
        } else {
            const int phys = m_job->GetPhysLayerNumForLoadContext(node->m_nLoadContext);
            CVXPhysicalLayer* layer = phys >= 0 ? m_job->GetNthPhysicalLayer(phys) : nullptr;
            if (layer) {
                const CVXLayerGroup group(layer->GetStrShortText(), 2, 3);
                if (doc)
                    doc->UpdateAllViews(nullptr, kHintSetLayerFilter, &group);
                m_restricted = true;
            }
        }
        return;
    }
    // Only a limit set earlier by this sheet is lifted, and m_restricted is cleared so that the
    // destructor does not do it again.
    if (m_files && !m_files->empty() && m_restricted) {
        if (doc)
            doc->UpdateAllViews(nullptr, kHintClearLayerFilter, {});
        VXSendImportCommand(ID_REDRAW_ALL);
        m_restricted = false;
    }
}

void CVXImpRsltViewerPropSheet::OnOKButton()
{
    // Both pages commit before the sheet closes; a refusal keeps it open on the current file.
    if (!m_filePage.CommitFile() || !m_toolsPage.CommitTable())
        return;
    OnOK();
}

bool CVXImpRsltViewerPropSheet::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg == WM_IMPRESULTS_REFRESH) {
        // A wParam of 0 asks for a commit first. The sender gets 1 if the file was loaded and 0 if
        // a commit or the load was refused.
        result = OnRefresh(message.wParam == 0) ? 1 : 0;
        return true;
    }
    if (message.msg == WM_IMPRESULTS_FILESREMOVED) {
        // lParam carries the address of the sender's list, which is read here and not kept.
        if (const auto* contexts = reinterpret_cast<const QList<int>*>(message.lParam))
            OnFilesRemoved(*contexts);
        result = 1;
        return true;
    }
    return CVXPropSheet::OnMessage(message, result);
}
