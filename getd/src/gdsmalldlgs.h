#pragma once
// The library's small fixed dialogs with context help: Units (501) and Print Destination (508),
// and the print-file request with its "retain" check box.

#include "vx/dialog.h"
#include "vx/help.h"

#include <QString>

namespace vxgd {

// Context help of a control by its id (a label stands for the control after it); the fixed
// pairs of OK, Cancel, Help and the file dialog's controls follow.
bool ShowContextHelp(vx::DialogCore& core, QWidget* control, bool asPopup);

template <class TBase>
class CVXDlgClassTempl : public TBase {
public:
    using TBase::TBase;

    static const vx::CommandMap* ThisCommandMap()
    {
        static const vx::CommandMap map = vx::CommandMapOf<CVXDlgClassTempl>(TBase::ThisCommandMap())
                                              .OnCommand(vx::IDHELP, &CVXDlgClassTempl::OnHelpButton)
                                              .Done();
        return &map;
    }
    const vx::CommandMap* GetCommandMap() const override { return ThisCommandMap(); }

protected:
    bool OnContextMenu(QWidget* clicked, QPoint) override { return ShowContextHelp(*this, clicked, true); }
    bool OnHelpInfo(const vx::HelpInfo& info) override
    {
        return info.contextType != vx::HelpInfo::HELPINFO_WINDOW || ShowContextHelp(*this, info.item, false);
    }
    void OnHelpButton() { this->OnCommandHelp(); }
};

class CVXDlg : public CVXDlgClassTempl<vx::Dialog> {
public:
    explicit CVXDlg(int templateId, QWidget* parent = nullptr) : CVXDlgClassTempl<vx::Dialog>(templateId, parent) {}
};

class CVXUnitsDialog : public CVXDlg {
public:
    static constexpr int IDD = 501;
    explicit CVXUnitsDialog(QWidget* parent = nullptr) : CVXDlg(IDD, parent) {}
    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;

    int m_units = 0; // 0 inches, 1 millimetres, 2 mils
};

class CVXPrintDestDlg : public CVXDlg {
public:
    static constexpr int IDD = 508;
    explicit CVXPrintDestDlg(QWidget* parent = nullptr) : CVXDlg(IDD, parent) {}
    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;

    int m_destination = 0; // 0 printer, 1 text file
    int m_doNotShow = 0;
};

// Forgets the remembered print destination and print file (tests).
void ResetPrintChoices();

} // namespace vxgd
