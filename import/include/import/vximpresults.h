#pragma once
// The "File Import Results" sheet: the files of an import one at a time, on three pages. File:
// status, view navigation, the load parameters and reload, unload; for a tool table its name and
// units. Errors: the load results of the file's layers, saved as a text list. Tools: the table
// the file made or uses, edited in place; Cancel of the sheet restores the table shown last.

#include "import/vxloadflavors.h"

#include "tooltables/vxtooltableops.h"

#include "foundation/vxdlg.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CVXImportListNode;
class CVXImportNodeArray;
class CVXJob;
class CVXResult;
class CVXToolList;
class CVXToolTableCtrl;
class CVXToolListComboBoxBOMAlistRackProbeTable;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QGroupBox;

VX_PRIVATE_MESSAGE(WM_IMPRESULTS_REFRESH, 0x8000);      // wParam 0: commit the pages first
VX_PRIVATE_MESSAGE(WM_IMPRESULTS_FILESREMOVED, 0x801C); // lParam: QList<int>* load contexts

// Main-window commands of the sheet and its File page (pan, zoom, redraw all): sent to the main
// window; tests install a recorder. Empty restores the main window.
using VXImportCommandSink = std::function<void(uint32_t id)>;
void VXSetImportCommandSink(VXImportCommandSink sink);
void VXSendImportCommand(uint32_t id);

// The path shortened for display to at most maxChars: the root, "...", and the file name; the
// whole path when even that does not fit.
QString AbbreviatePath(const QString& path, int maxChars);

// The physical-layer row of the File page (the explorer's row dialog); by default none, and the
// page keeps the place empty.
class IVXImpRsltPhysLayerRow {
public:
    virtual ~IVXImpRsltPhysLayerRow();
    virtual QWidget* Widget() = 0;
    // Shows the physical layer; false when it cannot.
    virtual bool LoadLayer(CVXJob* job, int physLayer) = 0;
    virtual void SaveLayer() = 0;
};
using VXPhysLayerRowFactory = std::function<std::unique_ptr<IVXImpRsltPhysLayerRow>(QWidget* parent)>;
void VXSetImpRsltPhysLayerRowFactory(VXPhysLayerRowFactory factory);
// The rows the application installs: the explorer's physical-layer row dialog.
VXPhysLayerRowFactory VXExplorerPhysLayerRowFactory();

// ---------------------------------------------------------------- Errors page rows

// One load result as a row; its texts are taken when the row is made.
struct VXImpRsltRow {
    int image = 0; // 0 check, 1 bar, 2 cross
    QString severity;
    QString layer;
    QString description;
    QString line; // line or block number
    QString data; // CNC rows
    int type = 0;
};

enum VXImpRsltListKind : int { IMPRSLT_LAYERLOAD = 0, IMPRSLT_CNC = 1, IMPRSLT_NONE = 2 };

// The list a layer file's flavour is shown in; IMPRSLT_NONE for any other flavour.
int VXImpRsltListKindFor(unsigned flavor);
// The rows of the file's layers for the list kind: the results before the end marker (type 7)
// of each layer whose results root has the list's type (5 CNC, 4 layer load). A layer with no
// row gets "Layer imported with no errors" added to its results once. False when nothing is
// listed. anyLine: some row carries a line number (type 1).
bool VXFillImpRsltRows(CVXImportListNode& node, int listKind, std::vector<VXImpRsltRow>* rows, bool* anyLine);
// "%6s  %8s  %48s  %6s[  %6s]": each field right-aligned, never cut.
QString VXFormatImpRsltLine(const VXImpRsltRow& row, int listKind);
// The list as a text file: the header and an empty line, then one line per row; Latin-1, CR LF.
// False with the file error's text.
bool VXSaveImpRsltRows(const QString& path, const QString& header, const std::vector<VXImpRsltRow>& rows,
                       int listKind, QString* error);

class CVXImpRsltListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Reset(int listKind, std::vector<VXImpRsltRow> rows, bool lineColumn);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const std::vector<VXImpRsltRow>& Rows() const { return m_rows; }
    int ListKind() const { return m_kind; }
    bool HasLineColumn() const { return m_lineColumn; }
    QStringList ColumnCaptions() const;

private:
    int m_kind = IMPRSLT_NONE;
    std::vector<VXImpRsltRow> m_rows;
    bool m_lineColumn = true;
};

// ---------------------------------------------------------------- pages

class CVXImpRsltViewerPropSheet;

class CVXImpRsltFilePropPage : public CVXPropPage {
public:
    static constexpr int IDD = 316;
    enum : int {
        IDC_FILENAME = 1459,
        IDC_STATUS = 1460,
        IDC_FORMAT = 1461,
        IDC_FORMAT_BUTTON = 1462,
        IDC_RELOAD = 1463,
        IDC_UP = 1464,
        IDC_DOWN = 1465,
        IDC_ZOOM_IN = 1466,
        IDC_FORMAT_LABEL = 1467,
        IDC_RIGHT = 1468,
        IDC_ZOOM_OUT = 1470,
        IDC_FILETYPE = 1525,
        IDC_NAME = 1543,
        IDC_NAME_LABEL = 1544,
        IDC_CAPTION = 1545,
        IDC_UNITS = 1546,
        IDC_UNITS_LABEL = 1547,
        IDC_EXTENTS = 1548,
        IDC_LEFT = 1604,
        IDC_FILETYPE_LABEL = 1635,
        IDC_RELOAD_GROUP = 1636,
        IDC_UNLOAD = 1638,
        IDC_STATUS_ICON = 1724,
    };
    CVXImpRsltFilePropPage();
    ~CVXImpRsltFilePropPage() override;
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;

    void LoadFile(CVXImportListNode* node);
    bool CommitFile();
    void OnFormat();
    void OnFileTypeChange();
    void OnReload();
    void OnUnload();
    // Runs the reload: Assign Tools when needed, unload (the old layers kept until the new load
    // read), import. The reload flag is clear afterwards, whatever happened.
    void ReimportFile();

    CVXImportListNode* GetNode() const { return m_node; }
    QString GetStatusText() const { return m_status; }
    int GetStatusIcon() const { return m_statusIcon; }
    QString GetCaptionText() const { return m_caption; }
    bool IsReloading() const { return m_reloading; }
    bool IsFormatChanged() const { return m_formatChanged; }
    CVXLoadFlavorsComboBox* FileTypeCombo() const { return m_fileType; }

private:
    void ShowStatus();
    void ShowPanels();
    void Pan(uint32_t id) { VXSendImportCommand(id); }
    intptr_t SendSheet(uint32_t msg, uintptr_t wParam, intptr_t lParam = 0);

    CVXImportListNode* m_node = nullptr;
    bool m_formatChanged = false;
    bool m_reloading = false;
    QString m_fileName, m_status, m_format, m_caption, m_tableName;
    int m_statusIcon = -1;
    int m_units = 0;
    CVXLoadFlavorsComboBox* m_fileType = nullptr;
    QLabel* m_icon = nullptr;
    QListWidget* m_unitsList = nullptr;
    std::unique_ptr<IVXImpRsltPhysLayerRow> m_physRow;
    bool m_physShown = false;
};

class CVXImpRsltErrsPropPage : public CVXPropPage {
public:
    static constexpr int IDD = 317;
    enum : int { IDC_CNC_LIST = 1457, IDC_TEXT = 1542, IDC_LAYERLOAD_LIST = 1602, IDC_SAVE = 1603 };
    CVXImpRsltErrsPropPage();
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    bool LoadFile(CVXImportListNode* node);
    void SaveImportErrors();

    int GetListKind() const { return m_listKind; }
    CVXImpRsltListModel* Model() const { return m_model; }
    QString GetText() const { return m_text; }
    bool IsTextShown() const;
    bool IsListShown() const;

private:
    void Show();

    CVXImportListNode* m_node = nullptr;
    int m_listKind = IMPRSLT_NONE;
    bool m_active = false;
    QString m_text;
    CVXImpRsltListModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    QPlainTextEdit* m_textBox = nullptr;
    QPushButton* m_save = nullptr;
};

class CVXImpRsltToolTablePropPage : public CVXPropPage {
public:
    static constexpr int IDD = 323;
    enum : int { IDC_TABLE = 1538, IDC_TABLE_COMBO = 1539, IDC_COMBO_LABEL = 1540, IDC_CAPTION = 1541, IDC_TEXT = 1637 };
    CVXImpRsltToolTablePropPage();
    ~CVXImpRsltToolTablePropPage() override;
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    bool LoadFile(CVXImportListNode* node);
    bool CommitTable();
    void OnTableChange();

    CVXToolList* GetTable() const { return m_table; }
    CVXToolList* GetBackup() const { return m_backup; }
    QString GetCaptionText() const { return m_caption; }
    CVXToolTableCtrl* GetTableCtrl() const { return m_ctrl; }
    CVXToolListComboBoxBOMAlistRackProbeTable* GetCombo() const { return m_combo; }
    // Before the first change that renumbers the objects' tools (a tool deleted from the row
    // menu): their numbers are kept for Cancel.
    void RecordToolUse();

private:
    // The table of a file: a layer file's layer table, a tool table's slot; found is false for
    // an imported file whose table is not there.
    CVXToolList* TableOf(CVXImportListNode* node, bool* found) const;
    void BackupTable();
    void ReleaseBackup();

    CVXImportListNode* m_node = nullptr;
    CVXToolList* m_table = nullptr;
    CVXToolList* m_backup = nullptr;
    CVXToolUseRecord m_toolUse;
    QString m_savedName, m_savedFileName;
    QString m_caption;
    CVXToolTableCtrl* m_ctrl = nullptr;
    CVXToolListComboBoxBOMAlistRackProbeTable* m_combo = nullptr;
    std::unique_ptr<IVXToolTableOps> m_ops;
    IVXToolTableOps* m_previousOps = nullptr;
    bool m_filling = false;
};

// ---------------------------------------------------------------- sheet

class CVXImpRsltViewerPropSheet : public CVXPropSheet {
public:
    enum : int { ID_NEXT_FILE = 1484, ID_PREVIOUS_FILE = 1485 };
    CVXImpRsltViewerPropSheet(CVXJob* job, CVXImportNodeArray* files, QWidget* parent = nullptr);
    ~CVXImpRsltViewerPropSheet() override;
    VX_DECLARE_COMMAND_MAP()

public:
    // -1 without a window (and a warning) for no files; else the sheet's result.
    int DoModal();
    void ShowNextFile();
    void ShowPreviousFile();
    // Reloads the pages for the current file (commitFirst: the File and Tools pages commit
    // first); false when a step refused.
    bool OnRefresh(bool commitFirst);
    void OnFilesRemoved(const QList<int>& contexts);
    void OnOKButton();
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    int GetIndex() const { return m_index; }
    CVXImportNodeArray* GetFiles() const { return m_files; }
    CVXJob* GetJob() const { return m_job; }
    bool IsRestricted() const { return m_restricted; }
    CVXImpRsltFilePropPage& FilePage() { return m_filePage; }
    CVXImpRsltErrsPropPage& ErrorsPage() { return m_errsPage; }
    CVXImpRsltToolTablePropPage& ToolsPage() { return m_toolsPage; }

private:
    void CreateFileButtons();
    bool LoadCurrent();
    void ShowFileLayers(CVXImportListNode* node);
    void Step(int direction);
    void UpdateButtons();
    CVXImportListNode* Current() const;

    CVXJob* m_job;
    CVXImportNodeArray* m_files;
    CVXImpRsltFilePropPage m_filePage;
    CVXImpRsltErrsPropPage m_errsPage;
    CVXImpRsltToolTablePropPage m_toolsPage;
    int m_index = -1;
    bool m_restricted = false;
    bool m_started = false;
};
