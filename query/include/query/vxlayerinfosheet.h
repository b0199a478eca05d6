#pragma once
// The "Layer Information" sheet: the statistics of the chosen data layers of the active job,
// one layer at a time on the Summary, Details and Panel pages. &Next and &Prev step through
// the layers, &Units changes the job's display units, "&Save.." writes the text report of all
// the layers (the sheet stays open) and "&Close" closes it.

#include "query/vxlayerinfo.h"
#include "query/vxlayerinfopages.h"

#include "foundation/vxdlg.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CVXJob;

class CVXLyrInfoPropSheet : public CVXPropSheet {
    VX_DECLARE_COMMAND_MAP()

public:
    enum { ID_PREV = 1418, ID_NEXT = 1419, ID_UNITS = 1420 };

    explicit CVXLyrInfoPropSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CVXLyrInfoPropSheet() override;

    // Takes the statistics of the data layers of job (null: the active job) that the layer-group
    // text names, in ascending slot order, and prepares the pages and buttons for the first.
    // False when it names no layer that holds data (or does not parse): the sheet is then not
    // shown.
    bool InitForLayers(const QString& text, CVXJob* job = nullptr);

    int GetLayerCount() const { return int(m_layerInfos.size()); }
    // 1-based position of the layer shown.
    int GetCurrent() const { return m_current; }
    // position 1 to GetLayerCount().
    const CVXLayerInfo* GetLayerInfo(int position) const { return m_layerInfos[size_t(position - 1)].get(); }
    const CVXLayerInfoTotals& GetTotals() const { return m_totals; }
    CVXSummaryLyrPropPage& SummaryPage() { return m_summaryPage; }
    CVXLyrDetailPropPage& DetailPage() { return m_detailPage; }
    CVXPanelLyrPropPage& PanelPage() { return m_panelPage; }

    // The report of every layer of the sheet, in the job's display units now.
    QByteArray WriteLayerReport() const;

    void OnNext();
    void OnPrev();
    void OnUnits();
    // Asks for a text file and writes the report into it; a failure is reported and leaves the
    // file that was there.
    void OnSave();

private:
    void BuildLayerInfos(const QString& text, CVXJob* job);
    void LayoutButtons();
    // Gives the layer at the current position to the pages, refreshes the page in front and
    // titles the sheet after the layer.
    void ShowCurrentLayer();

    std::vector<std::unique_ptr<CVXLayerInfo>> m_layerInfos;
    CVXJob* m_job = nullptr;
    int m_current = 0;
    CVXLayerInfoTotals m_totals;
    CVXSummaryLyrPropPage m_summaryPage;
    CVXLyrDetailPropPage m_detailPage;
    CVXPanelLyrPropPage m_panelPage;
    bool m_buttonsLaidOut = false;
};
