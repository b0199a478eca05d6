#pragma once
// The Save page of the options: backup before each save, and the AutoRecover interval.

#include "foundation/vxdlg.h"

#include <functional>

// The autosave settings in the profile's section "Settings": AUTOSAVE and BACKUP as "TRUE" or
// "FALSE", AUTOSAVEMINS as decimal text (outside 1-120 it reads as 10).
struct CVXAutosaveSettings {
    bool autosave = true;
    bool backup = false;
    int minutes = 10;

    static CVXAutosaveSettings Load();
    void Save() const;
};

class CVXSavePropPage : public CVXPropPage {
public:
    static constexpr int IDD = 278;
    static constexpr int IDC_BACKUP = 1388;
    static constexpr int IDC_AUTOSAVE = 1389;
    static constexpr int IDC_MINUTES = 1390;
    static constexpr int IDC_SPIN = 1391;

    // Hands the new interval in minutes (0: off) to the autosave clock.
    using IntervalPoster = std::function<void(int minutes)>;
    explicit CVXSavePropPage(IntervalPoster postInterval = {});

    VX_DECLARE_COMMAND_MAP()
public:
    void BuildControls() override;
    bool OnInitDialog() override;
    // Checks and stores the values; false (with the message) when the minutes are not 1-120.
    bool OnApply() override;

private:
    void OnAutosaveClicked();
    void OnMinutesChanged();

    IntervalPoster m_postInterval;
    QString m_minutesText;
    bool m_initialising = false;
    bool m_accepted = false;
};

// The page's creation function for the options sheet.
CVXSavePropPage* CreateSavePropPage(CVXSavePropPage::IntervalPoster postInterval);
