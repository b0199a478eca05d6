#pragma once
// The wizard's last page, "Results": the report raw and split into fields, scrolling and
// selecting in step; SAVE converts the report into a tool-list file, Memorize keeps the format,
// Finish ends the wizard.

#include "vxai/vxalapage.h"
#include "vxai/vxttalistctrl.h"

#include "vxdb/vxtool.h"

#include <QStringList>

class CVXJob;
class QLabel;

class VXAI_EXPORT CVXTTAResultsPage : public CVXALAPage {
    VX_DECLARE_COMMAND_MAP()

public:
    static constexpr int IDD = 1514;
    static constexpr int IDC_RAW_LIST = 2109;
    static constexpr int IDC_CONVERTED_LIST = 2112;
    // What the conversion made of the report: its tools, the lines that made none, repeated codes.
    static constexpr int IDC_CONVERSION_NOTE = 2114;

    CVXTTAResultsPage(CVXJob* job, CVXToolListParser* parser);

    // The converted row that shows raw row raw, and back, for a start row (0 counts as 1);
    // negative when there is none.
    static int ConvertedRowOf(int raw, int startRow);
    static int RawRowOf(int converted, int startRow);

    void FillLists();
    // Converts into the caller's default output file when both exist and reads the result back;
    // without a default output file the report is only converted in memory. The page says what
    // the conversion made or why it failed.
    void ConvertForCheck(const QString& report, const QString& output);
    // The report's path with the list type's extension; "untitled" and the extension when the
    // report already has that extension.
    QString ProposeOutputName() const;
    // The save-file dialog; true with the sheet's output file chosen.
    bool AskOutputFile();
    // Converts and records the result on the sheet; false (after saying why) when it failed.
    bool ConvertAndSave(const QString& report, const QString& output);

    const QStringList& HeaderLines() const { return m_headerLines; }
    CVXTTAListCtrl* RawList() const { return m_raw; }
    CVXTTAListCtrl* ConvertedList() const { return m_converted; }
    QString ConversionNote() const;
    const CVXAperList& CheckedApertures() const { return m_apertures; }
    const CVXDrillRack& CheckedDrills() const { return m_drills; }

    void BuildControls() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    void OnMemorize();
    void OnSave();

private:
    int StartRow() const;
    void SelectInStep(bool fromRaw);
    // Shows the engine's counts after a conversion, or why it failed.
    void ShowConversion(bool converted);

    CVXJob* m_job;
    CVXTTAListCtrl* m_raw = nullptr;
    CVXTTAListCtrl* m_converted = nullptr;
    QLabel* m_note = nullptr;
    CVXALALinesModel m_rawLines;
    CVXALALinesModel m_convertedLines;
    CVXAperList m_apertures;
    CVXDrillRack m_drills;
    CVXProbeTable m_probes;
    QStringList m_headerLines;
    bool m_syncing = false;
};
