#pragma once
// The explorer dialog ("Lumora Explorer"): a second explorer tree on the job beside a property
// sheet that always shows the one page fitting the selection. A page applies its changes before
// the selection may move on, and when OK is pressed; a page that cannot apply keeps both.

#include "explorer/vxexplorertree.h"

#include "foundation/vxdlg.h"

#include <map>
#include <memory>
#include <vector>

class CVXJob;
class CVXExplorerTreeNode;

// Dialog templates of the explorer's pages.
inline constexpr int IDD_APERTURE_TABLE_PAGE = 149;
inline constexpr int IDD_PHYS_LAYER_PAGE = 150;
inline constexpr int IDD_DATA_LAYER_PAGE = 151;
inline constexpr int IDD_EMPTY_PAGE = 153;
inline constexpr int IDD_HOLES_ROUTS_PAGE = 193;
inline constexpr int IDD_DRILL_TABLE_PAGE = 196;
inline constexpr int IDD_PROBE_TABLE_PAGE = 230;
inline constexpr int IDD_DRILL_LAYER_PAGE = 237;
inline constexpr int IDD_UNASSIGNED_PAGE = 301;
inline constexpr int IDD_PROBE_TABLES_PAGE = 302;
inline constexpr int IDD_DRILL_TABLES_PAGE = 303;
inline constexpr int IDD_APERTURE_TABLES_PAGE = 304;
inline constexpr int IDD_PHYS_LAYERS_PAGE = 305;
inline constexpr int IDD_BOMS_PAGE = 306;
inline constexpr int IDD_EXPLORER = 147;

// The base of the explorer's pages: the nodes it shows.
class CVXExplorerPropPage : public CVXPropPage {
public:
    explicit CVXExplorerPropPage(int templateId);

    // Shows the values of the selected nodes.
    virtual bool LoadFromSelection() = 0;
    // Writes the page's values back to the job; false keeps the page (and the selection).
    virtual bool ApplyChanges() = 0;
    virtual void SetPageFlag(int flag) { m_pageFlag = flag; }

    void SetSelection(const std::vector<CVXExplorerTreeNode*>& nodes);
    const std::vector<CVXExplorerTreeNode*>& GetSelection() const { return m_nodes; }
    CVXExplorerTreeNode* GetFirstNode() const { return m_firstNode; }
    // The tree of the first selected node; null when nothing is selected.
    CVXTreeCtrl* GetTreeCtrl() const;

protected:
    int m_pageFlag = 0;
    CVXExplorerTreeNode* m_firstNode = nullptr;
    std::vector<CVXExplorerTreeNode*> m_nodes;
};

// A page without properties: the empty page and the folder pages.
class CVXExplorerPlainPropPage : public CVXExplorerPropPage {
public:
    CVXExplorerPlainPropPage(int templateId, const QString& caption);
    bool LoadFromSelection() override { return true; }
    bool ApplyChanges() override { return true; }
};

// Shown for a mixed or empty selection, and for whatever has no page.
class CVXEmptyPropPage : public CVXExplorerPlainPropPage {
public:
    CVXEmptyPropPage();
    void BuildControls() override;
};

class CVXHolesRoutsPropPage : public CVXExplorerPlainPropPage {
public:
    CVXHolesRoutsPropPage() : CVXExplorerPlainPropPage(IDD_HOLES_ROUTS_PAGE, QStringLiteral("Hole/Rout")) {}
};

class CVXUnassignedDataLayersPropPage : public CVXExplorerPlainPropPage {
public:
    CVXUnassignedDataLayersPropPage()
        : CVXExplorerPlainPropPage(IDD_UNASSIGNED_PAGE, QStringLiteral("Unassigned Layers"))
    {
    }
};

class CVXProbeTablesPropPage : public CVXExplorerPlainPropPage {
public:
    CVXProbeTablesPropPage() : CVXExplorerPlainPropPage(IDD_PROBE_TABLES_PAGE, QStringLiteral("Probe Tables")) {}
};

class CVXDrillTablesPropPage : public CVXExplorerPlainPropPage {
public:
    CVXDrillTablesPropPage() : CVXExplorerPlainPropPage(IDD_DRILL_TABLES_PAGE, QStringLiteral("Drill Tables")) {}
};

class CVXApertureTablesPropPage : public CVXExplorerPlainPropPage {
public:
    CVXApertureTablesPropPage()
        : CVXExplorerPlainPropPage(IDD_APERTURE_TABLES_PAGE, QStringLiteral("ApertureTables"))
    {
    }
};

class CVXPhysicalLayersPropPage : public CVXExplorerPlainPropPage {
public:
    CVXPhysicalLayersPropPage()
        : CVXExplorerPlainPropPage(IDD_PHYS_LAYERS_PAGE, QStringLiteral("Physical Layers"))
    {
    }
};

class CVXBOMsPropPage : public CVXExplorerPlainPropPage {
public:
    CVXBOMsPropPage() : CVXExplorerPlainPropPage(IDD_BOMS_PAGE, QStringLiteral("BOM Tables")) {}
};

// The common node type of the nodes; data layers count as one type only when they use tool-list
// slots of one class (aperture, drill, bill of materials) as the first one's.
int GetCommonSelectionType(const std::vector<CVXExplorerTreeNode*>& nodes);
// The template of the page that shows the nodes.
int ExplorerPageTemplateFor(const std::vector<CVXExplorerTreeNode*>& nodes);

class CVXExplorerPropSheet : public CVXPropSheet {
public:
    CVXExplorerPropSheet();
    ~CVXExplorerPropSheet() override;

    // Shows the page that fits the nodes, loaded from them; a page already shown stays.
    void SelectExplorerPage(const std::vector<CVXExplorerTreeNode*>& nodes);
    // Commits the field being edited and applies the shown page; true without a page.
    bool ApplyCurrentPage();
    CVXExplorerPropPage* GetShownPage() const { return m_shown; }
    // The page of a template; the empty page stands in for a template without one.
    CVXExplorerPropPage* PageFor(int templateId) const;
    // Puts a page (not owned) in for a template: the pages of layers and tables.
    void SetPage(int templateId, CVXExplorerPropPage* page);

    bool PreTranslateMessage(const QKeyEvent& event) override;

private:
    CVXEmptyPropPage m_emptyPage;
    CVXUnassignedDataLayersPropPage m_unassignedPage;
    CVXProbeTablesPropPage m_probeTablesPage;
    CVXPhysicalLayersPropPage m_physicalLayersPage;
    CVXDrillTablesPropPage m_drillTablesPage;
    CVXApertureTablesPropPage m_apertureTablesPage;
    CVXBOMsPropPage m_bomsPage;
    CVXHolesRoutsPropPage m_holesRoutsPage;
    std::map<int, CVXExplorerPropPage*> m_pages;
    CVXExplorerPropPage* m_shown = nullptr;
};

class CVXExplorer : public CVXDlg {
public:
    CVXExplorer(CVXJob* job, QWidget* parent = nullptr);
    ~CVXExplorer() override;

    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;
    bool PreTranslateMessage(const QKeyEvent& event) override;

    CVXExplorerTreeCtrl* Tree() const { return m_tree; }
    CVXExplorerPropSheet& Sheet() { return m_sheet; }

private:
    // Shows the page of the selection and keeps the selection in the nodes.
    void OnSelectionChanged();
    // After a population: the shown page gets the new nodes, without applying.
    void OnPopulated();

    CVXJob* m_job;
    CVXExplorerTreeCtrl* m_tree = nullptr;
    CVXExplorerPropSheet m_sheet;
};
