#pragma once
// The dialog that offers the AutoRecover files of an earlier run: move them into a folder of
// the user's choice, or delete them.

#include "foundation/vxdlg.h"

#include <QStringList>

class CVXRecoverFiles : public CVXDlg {
public:
    static constexpr int IDD = 279;
    static constexpr int IDC_DIRECTORY = 1392;
    static constexpr int IDC_BROWSE = 1393;
    static constexpr int IDC_OK = 1394;
    static constexpr int IDC_CANCEL = 1395;
    static constexpr int IDC_FILES = 1396;

    // files: the recovered files' full paths (not owned).
    explicit CVXRecoverFiles(const QStringList& files, QWidget* parent = nullptr);

    VX_DECLARE_COMMAND_MAP()
public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnCancel() override;

    // Moves one recovered file into folder under its short name; asks for another name when
    // that exists. False when the file stays where it is.
    bool MoveRecoveredFile(const QString& file, const QString& folder);

    QString m_directory;
    QString m_filesText;

private:
    void OnBrowse();
    void OnOkButton();
    void OnCancelButton() { OnCancel(); }

    const QStringList& m_files;
};
