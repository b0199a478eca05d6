#pragma once
// The field-separation dialog of the Tool File Layout page: every click changes the engine's
// delimiters at once and refreshes the page's column view. "Other:" takes further characters.

#include "vxai/vxaiexport.h"

#include "vxai/vxchilddlg.h"

#include <QString>

class CVXFileLayoutPage;
class CVXToolListParser;

class VXAI_EXPORT CVXDlgDelimiters : public CVXChildDlg {
    VX_DECLARE_COMMAND_MAP()

public:
    static constexpr int IDD = 1520;
    static constexpr int IDC_TAB = 2076;
    static constexpr int IDC_SPACE = 2077;
    static constexpr int IDC_COMMA = 2078;
    static constexpr int IDC_SEMICOLON = 2079;
    static constexpr int IDC_CHAR_TO_DIGIT = 2080;
    static constexpr int IDC_DIGIT_TO_CHAR = 2081;
    static constexpr int IDC_OTHER = 2082;
    static constexpr int IDC_OTHER_TEXT = 2083;

    CVXDlgDelimiters(CVXToolListParser* parser, CVXFileLayoutPage* page);

    void BuildControls() override;
    bool OnInitDialog() override;
    // The boxes and the other delimiters from the engine (a converter file was read).
    void InitFromEngine();
    const QString& OtherDelimiters() const { return m_other; }

private:
    void OnCharacterBox(int id);
    void OnTransitionBox(int id);
    void OnOther();

    CVXToolListParser* m_parser;
    CVXFileLayoutPage* m_page;
    QString m_other;
};

// "Additional Delimiters": the characters typed, each a delimiter.
class VXAI_EXPORT CVXOtherDelimitersDlg : public vx::Dialog {
public:
    static constexpr int IDD = 1524;
    static constexpr int IDC_DELIMITERS = 2113;

    CVXOtherDelimitersDlg(const QString& text, QWidget* parent);

    QString m_text;

    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;
};
