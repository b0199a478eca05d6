#pragma once
// The choosers of layers, aperture tables and drill tables: small modal dialogs with a tree of
// the explorer's own nodes, the caller's choice selected at the start. The layer chooser answers
// with layer-group text, the table choosers with table numbers. A chooser leaves the explorer's
// state in the job alone.

#include "explorer/vxtreectrl.h"

#include "foundation/vxdlg.h"
#include "vxdb/vxlayergroup.h"

#include <vector>

class CVXJob;

inline constexpr int IDD_MODAL_EXPLORER = 194;
inline constexpr uint32_t IDR_LAYER_SELECT_ACCELERATORS = 195;
inline constexpr uint32_t IDR_LAYER_SELECT_MENU = 162;
inline constexpr uint32_t ID_SELECT_ALL_LAYERS = 32929;
inline constexpr uint32_t ID_SELECT_ALL_ELECTRICAL = 32930;
inline constexpr uint32_t ID_SELECT_ALL_DRILL = 32931;

class CVXSelectTreeCtrl : public CVXTreeCtrl {
public:
    using CVXTreeCtrl::CVXTreeCtrl;
    // A chooser is built even while the job is busy.
    bool CanEdit() const override { return true; }
    // The chosen layers as text (the layer tree).
    virtual QString GetSelectionText() { return {}; }
    // The chosen tables into the caller's list (the table trees).
    virtual void StoreChosenTables() {}

protected:
    // Makes the items visible and selects them, in the order given.
    void SelectItems(const QList<QTreeWidgetItem*>& items);
};

class CVXLayerSelectTreeCtrl : public CVXSelectTreeCtrl {
    Q_OBJECT
    VX_DECLARE_COMMAND_MAP()
public:
    // initial: the layers selected at the start (not owned).
    explicit CVXLayerSelectTreeCtrl(const CVXLayerSet* initial, QWidget* parent = nullptr);

    int Populate() override;
    QString GetSelectionText() override;
    void ShowContextMenu(QPoint screenPoint) override;
    // The selected layers' short texts joined with ",", as handed to the data model.
    QString SelectedShortTexts() const;

    void OnAllLayers();
    void OnAllElectrical();
    void OnAllDrill();

private:
    const CVXLayerSet* m_initial;
};

// One chooser over the tables of one kind.
class CVXTableSelectTreeCtrl : public CVXSelectTreeCtrl {
public:
    // type: ENT_APERTURE_TABLES or ENT_DRILL_TABLES; tables: the caller's table numbers, read at
    // the start and written by StoreChosenTables.
    CVXTableSelectTreeCtrl(int type, std::vector<int>* tables, QWidget* parent = nullptr);

    int Populate() override;
    void StoreChosenTables() override;

private:
    int m_type;
    std::vector<int>* m_tables;
};

class CVXApertureTableSelectTreeCtrl : public CVXTableSelectTreeCtrl {
public:
    explicit CVXApertureTableSelectTreeCtrl(std::vector<int>* tables, QWidget* parent = nullptr);
};

class CVXDrillTableSelectTreeCtrl : public CVXTableSelectTreeCtrl {
public:
    explicit CVXDrillTableSelectTreeCtrl(std::vector<int>* tables, QWidget* parent = nullptr);
};

// The chooser dialog; the derived classes give it its tree.
class CVXModalExplorer : public CVXDlg {
public:
    CVXModalExplorer(const QString& title, bool multipleSelection, CVXJob* job, QWidget* parent);

    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    // The layer text stored by OK; empty for the table choosers and after Cancel.
    QString GetSelectionText() const { return m_result; }
    CVXSelectTreeCtrl* Tree() const { return m_tree; }

protected:
    virtual CVXSelectTreeCtrl* MakeTree() = 0;

private:
    CVXSelectTreeCtrl* m_tree = nullptr;
    bool m_multiple;
    QString m_result;
    QString m_title;
    CVXJob* m_job;
};

class CVXLayerSelectExplorer : public CVXModalExplorer {
public:
    CVXLayerSelectExplorer(const QString& title, bool multipleSelection, CVXJob* job, const CVXLayerSet* initial,
                           QWidget* parent = nullptr);

protected:
    CVXSelectTreeCtrl* MakeTree() override;

private:
    const CVXLayerSet* m_initial;
};

class CVXApertureTableSelectExplorer : public CVXModalExplorer {
public:
    CVXApertureTableSelectExplorer(const QString& title, bool multipleSelection, CVXJob* job, std::vector<int>* tables,
                                   QWidget* parent = nullptr);

protected:
    CVXSelectTreeCtrl* MakeTree() override;

private:
    std::vector<int>* m_tables;
};

class CVXDrillTableSelectExplorer : public CVXModalExplorer {
public:
    CVXDrillTableSelectExplorer(const QString& title, bool multipleSelection, CVXJob* job, std::vector<int>* tables,
                                QWidget* parent = nullptr);

protected:
    CVXSelectTreeCtrl* MakeTree() override;

private:
    std::vector<int>* m_tables;
};

// The application's chooser services. Layers: the group's layers are selected at the start;
// after OK a different text becomes the group's (its second text emptied, its style 2). Tables:
// after OK with a table chosen, *table takes its number. Each answers whether the user pressed
// OK (and, for a table, chose one).
bool VXSelectLayers(CVXJob* job, CVXLayerGroup* group, const QString& title, bool multipleSelection);
bool VXSelectApertureTable(CVXJob* job, int* table, const QString& title);
bool VXSelectDrillTable(CVXJob* job, int* table, const QString& title);
