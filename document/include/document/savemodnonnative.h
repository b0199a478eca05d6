#pragma once
// The save-modified question for a job that came from another system's format: save as a
// workfile, save in the present format, close without saving, or cancel.

#include "foundation/vxdlg.h"

class CVXDlgSaveModNonnative : public CVXDlg {
public:
    static constexpr int IDD = 241;
    static constexpr int IDC_MESSAGE = 1185;
    static constexpr int IDC_SAVE_AS_PRESENT = 1184;

    CVXDlgSaveModNonnative(bool modified, QString path, QString extension, QWidget* parent = nullptr);

    VX_DECLARE_COMMAND_MAP()
public:
    void BuildControls() override;
    bool OnInitDialog() override;

    // The texts shown.
    QString MessageText() const;
    QString SaveAsWorkfileText() const;
    QString SaveAsPresentText() const;

private:
    void OnSaveAsPresent() { EndDialog(IDC_SAVE_AS_PRESENT); }
    void OnCloseWithoutSaving() { EndDialog(vx::IDNO); }

    bool m_modified;
    QString m_path;
    QString m_extension;
};
