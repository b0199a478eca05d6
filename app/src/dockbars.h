#pragma once
// The main frame's docking bars. The DFM and repair-station bars host their views; the
// coordinates and navigation bars are the view's (view/vxcoordinatesbar.h, view/vxnavbar.h).

#include "dfmviews.h"

#include "view/vxcoordinatesbar.h"
#include "view/vxnavbar.h"

#include "vx/controlbar.h"
#include "vx/privatemessages.h"

#include <cstdint>
#include <memory>

class CVXRepairStationDlg;

// Control ids of the bars.
inline constexpr uint32_t ID_DFM_CATEGORIES_BAR = 33590;
inline constexpr uint32_t ID_DFM_HISTOGRAMS_BAR = 33591;
inline constexpr uint32_t ID_DFM_RESULTS_BAR = 33792;
inline constexpr uint32_t ID_REPAIRSTATION_BAR = 330;
inline constexpr uint32_t ID_EXPLORER_BAR = 121;

// A bar that paints its inside in the button-face colour and keeps its hosted window filling it.
class CVXHostBar : public vx::ControlBar {
public:
    CVXHostBar(uint32_t id, const QString& title, QWidget* parent);
};

// A DFM bar: its view answers the DFM refresh message.
template <class TView>
class CVXDFMBar : public CVXHostBar {
public:
    CVXDFMBar(uint32_t id, const QString& title, QWidget* parent) : CVXHostBar(id, title, parent)
    {
        auto* view = new TView;
        view->Create(this);
        SetHosted(view);
        m_view = view;
    }
    TView* View() const { return m_view; }
    bool OnMessage(const vx::Message& message, intptr_t& result) override
    {
        if (message.msg != vx::WM_DFM_REFRESH)
            return CVXHostBar::OnMessage(message, result);
        m_view->Refresh();
        result = 0;
        return true;
    }

private:
    TView* m_view = nullptr;
};

class CVXDFMCategoriesBar : public CVXDFMBar<CVXDFMCategoriesView> {
public:
    using CVXDFMBar::CVXDFMBar;
};

class CVXDFMHistogramsBar : public CVXDFMBar<CVXDFMHistogramsView> {
public:
    using CVXDFMBar::CVXDFMBar;
};

// Hiding the results bar, docked or floating, clears the result marked in the views.
class CVXDFMResultsBar : public CVXDFMBar<CVXDFMResultsView> {
public:
    CVXDFMResultsBar(uint32_t id, const QString& title, QWidget* parent);

protected:
    void OnHidden() override;
};

class CVXRepairStationBar : public CVXHostBar {
public:
    // callback: the program's answer to the panel's requests.
    CVXRepairStationBar(const QString& title, int (*callback)(int), QWidget* parent);
    CVXRepairStationDlg* Dialog() const { return m_dialog; }

private:
    CVXRepairStationDlg* m_dialog = nullptr;
};
