#pragma once
// A message with two captioned buttons and Cancel; the buttons end it with their own ids.

#include "foundation/vxdlg.h"

inline constexpr int IDD_B1B2CANCEL = 329;
inline constexpr int IDC_B1B2_MESSAGE = 1592;
inline constexpr int IDC_B1B2_FIRST = 1593;
inline constexpr int IDC_B1B2_SECOND = 1594;

class CVXDlgB1B2Cancel : public CVXDlg {
    VX_DECLARE_COMMAND_MAP()
public:
    CVXDlgB1B2Cancel(const QString& caption, const QString& message, const QString& first, const QString& second,
                     QWidget* parent = nullptr);

    void BuildControls() override;
    bool OnInitDialog() override;

private:
    void OnFirst() { EndDialog(IDC_B1B2_FIRST); }
    void OnSecond() { EndDialog(IDC_B1B2_SECOND); }

    QString m_message;
    QString m_first;
    QString m_second;
    QString m_caption;
};
