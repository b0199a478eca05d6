#pragma once
// The Shortcuts page of the Customize sheet, and the dialog in which a key is pressed for a
// command.

#include "commandtable.h"
#include "shortcuttable.h"

#include "foundation/vxdlg.h"

#include <QKeySequenceEdit>

class QLabel;
class QListWidget;

// Takes one key with its modifiers as a virtual-key record, the keypad keys included.
class CVXKeyEdit : public QKeySequenceEdit {
public:
    explicit CVXKeyEdit(QWidget* parent = nullptr);
    const vx::Accel& Key() const { return m_key; }
    // Called with every key taken.
    std::function<void(const vx::Accel&)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    vx::Accel m_key;
};

// Shows which command a pressed key runs now; OK takes the key.
class CVXKeyAssignDlg : public CVXDlg {
public:
    enum { IDC_KEY = 1001, IDC_CURRENT = 1002, IDC_COMMAND = 1003 };
    CVXKeyAssignDlg(const CVXCommandList& commands, const CVXShortcutTable& table, uint32_t command,
                    QWidget* parent = nullptr);

    const vx::Accel& Key() const { return m_key; }
    CVXKeyEdit* KeyEdit() const;
    // "Currently assigned to:" with the command the key runs now, or "[Unassigned]".
    QString CurrentText() const;

protected:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowKey(const vx::Accel& key);

    const CVXCommandList& m_commands;
    const CVXShortcutTable& m_table;
    uint32_t m_command;
    vx::Accel m_key;
};

class CVXShortcutPropPage : public CVXPropPage {
    VX_DECLARE_COMMAND_MAP()
public:
    enum {
        IDD = 110,
        IDC_COMMANDS = 1028,
        IDC_CREATE = 1024,
        IDC_DESCRIPTION = 1034,
        IDC_ASSIGNED = 1029,
        IDC_REMOVE = 1017,
        IDC_RESET_ALL = 1031,
        IDC_LOAD_FILE = 1032,
        IDC_SAVE_FILE = 1033,
        IDC_LOAD_DOS = 1671,
        IDC_LOAD_V41 = 1672,
    };
    // Neither is owned.
    CVXShortcutPropPage(CVXCommandList* commands, CVXShortcutTable* table);
    // A modified page saves and installs its table.
    ~CVXShortcutPropPage() override;

    QListWidget* CommandsList() const;
    QListWidget* AssignedList() const;
    // The command of the selected row; 0 when none.
    uint32_t SelectedCommand() const;
    // Selects the row of a command.
    bool SelectCommand(uint32_t id);

    // Shown again: the current commands and shortcuts. Hidden: a modified table is saved and
    // installed.
    bool OnSetActive() override;
    bool OnKillActive() override;

    // The plain name of a command-list entry: its levels without mnemonics and key texts.
    static QString DisplayName(const QString& name);

protected:
    void BuildControls() override;
    bool OnInitDialog() override;

private:
    void FillCommands();
    void ShowSelection();
    void OnCreateShortcut();
    void OnRemove();
    void OnResetAll() { Replace(&CVXShortcutTable::ResetToDefaults); }
    void OnLoadDos() { Replace(&CVXShortcutTable::LoadDosCompatible); }
    void OnLoadV41() { Replace(&CVXShortcutTable::LoadV41Compatible); }
    void Replace(void (CVXShortcutTable::*load)());
    void OnLoadFile();
    void OnSaveFile();
    void SaveAndInstallIfModified();

    CVXCommandList* m_commands;
    CVXShortcutTable* m_table;
    int m_activations = 0;
};
