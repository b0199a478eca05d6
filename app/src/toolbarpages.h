#pragma once
// The toolbar pages of the Customize sheet, the New Toolbar dialog, and the pop-up menu of the
// toolbars.

#include "toolbarmgr.h"

#include "foundation/vxdlg.h"
#include "vx/popupmenu.h"

#include <QListWidget>
#include <QStringList>
#include <QWidget>

class QListWidgetItem;
namespace vx {
class MDIFrameWnd;
}

// Asks for the name of a new toolbar.
class CVXNewToolBarDlg : public CVXDlg {
public:
    enum { IDD = 20511, IDC_NAME = 43102 };
    explicit CVXNewToolBarDlg(QWidget* parent = nullptr);
    QString Name() const { return m_name; }

protected:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString m_name;
};

class CVXToolBarsPage : public CVXPropPage {
    VX_DECLARE_COMMAND_MAP()
public:
    enum {
        IDD = 20513,
        IDC_LIST = 43094,
        IDC_NAME_LABEL = 43097,
        IDC_NEW = 43098,
        IDC_RESET = 43100,
        IDC_TOOLTIPS = 43101,
        IDC_NAME = 43102,
        IDC_LARGE_BUTTONS = 43103,
        IDC_COOL_LOOK = 43104,
        IDC_LOAD_FILE = 57601,
        IDC_SAVE_FILE = 57603,
        IDC_RESET_ALL = 1183,
    };
    explicit CVXToolBarsPage(CVXToolBarMgr* manager);

    QListWidget* List() const;
    // The toolbar of the selected row; null when none.
    vx::ToolBar* SelectedToolBar() const;
    bool SelectToolBar(const QString& title);
    // The list again, from the frame's toolbars.
    void FillList();

protected:
    void BuildControls() override;
    bool OnInitDialog() override;

private:
    void OnSelectionChanged();
    void OnItemChanged(QListWidgetItem* item);
    void OnNameKillFocus();
    void OnNew();
    void OnReset();
    void OnResetAll();
    void OnLoadFile();
    void OnSaveFile();
    void OnTooltips();
    void OnCoolLook();

    CVXToolBarMgr* m_manager;
    bool m_filling = false;
    // The name was edited since the toolbar was selected.
    bool m_nameEdited = false;
};

// Shows the commands of one group as buttons in rows; a button dragged out carries its command
// id.
class CVXCommandButtons : public QListWidget {
public:
    explicit CVXCommandButtons(QWidget* parent = nullptr);
    void SetCommands(const QList<uint32_t>& ids, vx::MDIFrameWnd* frame);
    uint32_t CommandAt(int row) const;
    // What a drag of the items carries: the first one's command id.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

protected:
    QStringList mimeTypes() const override;
};

class CVXToolBarCmdPage : public CVXPropPage {
    VX_DECLARE_COMMAND_MAP()
public:
    enum { IDD = 20509, IDS_CAPTION = 20000, IDC_BUTTONS = 43093, IDC_CATEGORIES = 43094, IDC_DESCRIPTION = 43095 };
    explicit CVXToolBarCmdPage(CVXToolBarMgr* manager);

    // Takes the groups that DefineButtonGroups made.
    void DefineButtonGroups(const QList<CVXToolBarMgr::ButtonGroup>& groups) { m_groups = groups; }
    QListWidget* Categories() const;
    CVXCommandButtons* ButtonArea() const;
    QString Description() const;

protected:
    void BuildControls() override;
    bool OnInitDialog() override;

private:
    void OnCategoryChanged();
    void ShowDescription(uint32_t id);

    CVXToolBarMgr* m_manager;
    QList<CVXToolBarMgr::ButtonGroup> m_groups;
};

// The pop-up menu of the toolbars: every toolbar, checked when shown, then Customize.
class CVXPopUpMenu {
public:
    explicit CVXPopUpMenu(vx::MDIFrameWnd* frame, CVXToolBarMgr* manager);
    vx::PopupMenu& Menu() { return m_popup; }
    const QStringList& Names() const { return m_names; }
    // Tracks the menu at a screen point and does what was chosen.
    void Track(QPoint screenPoint);

private:
    vx::MDIFrameWnd* m_frame;
    CVXToolBarMgr* m_manager;
    vx::PopupMenu m_popup;
    QStringList m_names;
};
