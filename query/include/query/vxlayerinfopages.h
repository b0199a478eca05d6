#pragma once
// The three pages of the Layer Information sheet. Each shows the statistics of the sheet's
// current layer and reads nothing back: Summary (counts, nets, extents, copies and the grand
// totals), Details (one row per tool in use) and Panel (one row per step-and-repeat copy). A
// page refreshes whenever it is shown, and the sheet refreshes the page in front after
// Next, Prev and Units.

#include "query/vxlayerinfo.h"

#include "foundation/vxdlg.h"

class QTreeWidget;

// What the three pages share: the layer they show (not owned), and a refresh whenever the page
// is shown.
class CVXLayerInfoPage : public CVXPropPage {
public:
    using CVXPropPage::CVXPropPage;

    void SetLayerInfo(const CVXLayerInfo* info) { m_info = info; }
    // Fills the page from its layer and the live job; nothing before the page has been shown.
    void UpdatePage();

protected:
    bool OnSetActive() override;
    virtual void Fill(const CVXLayerInfo& info) = 0;
    // The page's list view with the id.
    QTreeWidget* ListControl(int id) const;

private:
    const CVXLayerInfo* m_info = nullptr;
};

class CVXSummaryLyrPropPage : public CVXLayerInfoPage {
public:
    enum {
        IDD = 325,
        IDC_ABSOLUTE = 1429,
        IDC_USER = 1669,
        IDC_USING = 1433,
        IDC_LABEL1 = 1778,
        IDC_COUNT1 = 1447,
        IDC_LABEL2 = 1779,
        IDC_COUNT2 = 1448,
        IDC_NETS = 1552,
        IDC_ACTIVE_NETS = 1435,
        IDC_PANEL_ABSOLUTE = 1439,
        IDC_PANEL_USER = 1670,
        IDC_PANEL_LABEL1 = 1780,
        IDC_PANEL_COUNT1 = 1437,
        IDC_PANEL_LABEL2 = 1781,
        IDC_PANEL_COUNT2 = 1436,
        IDC_COPIES = 1438,
        IDC_X_COPIES = 1453,
        IDC_Y_COPIES = 1454,
        IDC_TOTAL_PARTS = 1455,
        IDC_TOTAL_PADS = 1456,
        IDC_TOTAL_TRACES = 1434,
        IDC_TOTAL_DRILLS = 1783,
        IDC_TOTAL_ROUTS = 1784,
        IDC_TOTAL_TESTPOINTS = 1782,
    };

    CVXSummaryLyrPropPage();

    void SetGrandTotals(const CVXLayerInfoTotals& totals) { m_totals = totals; }

protected:
    void BuildControls() override;
    void Fill(const CVXLayerInfo& info) override;

private:
    CVXLayerInfoTotals m_totals;
};

class CVXLyrDetailPropPage : public CVXLayerInfoPage {
public:
    enum {
        IDD = 283,
        IDC_USING = 1424,
        IDC_ABSOLUTE = 1423,
        IDC_USER = 1667,
        IDC_LIST = 1422,
        IDC_LABEL1 = 1549,
        IDC_COUNT1 = 1425,
        IDC_PANEL_LABEL1 = 1446,
        IDC_PANEL_COUNT1 = 1427,
        IDC_LABEL2 = 1550,
        IDC_COUNT2 = 1426,
        IDC_PANEL_LABEL2 = 1551,
        IDC_PANEL_COUNT2 = 1428,
    };

    CVXLyrDetailPropPage();

    QTreeWidget* List() const { return ListControl(IDC_LIST); }

protected:
    void BuildControls() override;
    void Fill(const CVXLayerInfo& info) override;

private:
    void InsertPartColumns();
    void InsertDrillColumns();
    void InsertPadColumns();
    void FillPartRows(const CVXLayerInfo& info);
    void FillTestpointRows(const CVXLayerInfo& info);
    void FillToolRows(const CVXLayerInfo& info);
};

class CVXPanelLyrPropPage : public CVXLayerInfoPage {
public:
    enum {
        IDD = 284,
        IDC_ABSOLUTE = 1431,
        IDC_USER = 1668,
        IDC_COPIES = 1432,
        IDC_X_COPIES = 1443,
        IDC_Y_COPIES = 1444,
        IDC_LIST = 1430,
    };

    CVXPanelLyrPropPage();

    QTreeWidget* List() const { return ListControl(IDC_LIST); }

protected:
    void BuildControls() override;
    void Fill(const CVXLayerInfo& info) override;
};
