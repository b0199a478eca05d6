#pragma once
// The Tool Table Editor: one aperture, drill or probe table of the job edited in place in the
// tool-table grid, with buttons for whole-table operations (new tool, make all visible, remove
// unused, compress, scale, units, save to a file). A backup copy of the table in a free slot
// of the job lets Cancel put everything back, the objects' tool numbers included.

#include "tooltables/vxtooltableops.h"

#include "foundation/vxdlg.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CVXToolList;
class CVXToolTableCtrl;

// Copies every tool of source into destination (of the same kind): apertures, drills and
// probes; the destination takes the source's units (and its job when it has none), not its
// names. Nothing for a null source or another kind.
void CopyToolList(const CVXToolList* source, CVXToolList* destination);
// Puts table back as it was when backup was taken: its tools, the objects' tool numbers (when
// recorded), its name (the file name when it had none) and its file name.
void RestoreToolList(CVXToolList* table, const CVXToolList* backup, const CVXToolUseRecord& toolUse,
                     const QString& name, const QString& fileName);

class CVXToolTableEditor : public CVXDlg {
public:
    static constexpr int IDD = 290;
    enum : int {
        IDC_COMPRESS = 1529,
        IDC_REMOVE_UNUSED = 1530,
        IDC_UNITS = 1531,
        IDC_SAVE = 1532,
        IDC_NEW = 1533,
        IDC_NAME_LABEL = 1534,
        IDC_NAME = 1535,
        IDC_UNITS_TEXT = 1536,
        IDC_TABLE = 1553,
        IDC_CAPTION1 = 1595,
        IDC_UNITS_LABEL = 1596,
        IDC_MAKE_ALL_VISIBLE = 1626,
        IDC_SCALE = 1627,
        IDC_CAPTION2 = 1675,
        IDC_CAPTION3 = 1676,
        IDC_FEED_LABEL = 1706,
        IDC_FEED_UNITS = 1707,
        IDC_SPINDLE_LABEL = 1708,
        IDC_SPINDLE_UNITS = 1709,
    };

    // Takes the backup copy at once; table must not be null.
    explicit CVXToolTableEditor(CVXToolList* table, QWidget* parent = nullptr);
    ~CVXToolTableEditor() override;
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    void OnNew();
    void OnMakeAllVisible();
    void OnRemoveUnused();
    void OnCompress();
    void OnScale();
    void OnUnits();
    void OnSave();

    CVXToolTableCtrl* GetTableCtrl() const { return m_ctrl; }
    // The backup copy; null when the job had no free slot.
    CVXToolList* GetBackup() const { return m_backup; }
    // Before the first operation that renumbers the objects' tools: their numbers are kept for
    // Cancel.
    void RecordToolUse();

    // The rectangle of the last editor closed in this run; empty before.
    static QRect LastRect();

private:
    // Every button first commits the selected row; false when the row refused.
    bool CommitFirst();
    // A table operation's error text, shown through the table's job.
    void WarnTable(const QString& text) const;
    // Remove Unused or Compress: the objects' tool numbers kept first.
    void RunRenumberingOp(bool (IVXToolTableOps::*op)(CVXToolList*, QString&));
    // Rows rebuilt; row 0 selected when there is more than one tool row.
    void RefillAndSelectFirst();
    void SelectRow(int item);
    void ShowTexts();
    // The backup's slot emptied whole.
    void ReleaseBackup();
    void SaveRect();
    bool WriteNative(const QString& path);
    // Each tool with its change count, and the table's units: OK marks the document modified
    // only when these differ from the state at opening.
    std::vector<std::pair<const CVXTool*, uint32_t>> ToolStates() const;

    CVXToolList* m_table;
    CVXToolList* m_backup = nullptr;
    QString m_savedName;
    QString m_savedFileName;
    std::vector<std::pair<const CVXTool*, uint32_t>> m_openStates;
    int m_openUnits = 0;
    CVXToolTableCtrl* m_ctrl = nullptr;
    CVXToolUseRecord m_toolUse;
    std::unique_ptr<IVXToolTableOps> m_ops;
    IVXToolTableOps* m_previousOps = nullptr;
};
