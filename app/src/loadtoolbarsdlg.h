#pragma once
// The Load/Save Toolbars dialog: saves the ticked toolbars to a toolbar layout file, or loads
// the ticked toolbars of such a file.

#include "foundation/vxdlg.h"

class CVXToolBarMgr;
class QListWidget;

class CVXDlgLoadToolbars : public CVXDlg {
    VX_DECLARE_COMMAND_MAP()
public:
    enum { IDD = 236, IDC_LIST = 1159, IDC_FILENAME = 1169, IDC_BROWSE = 1171 };
    static constexpr int kSave = 0;
    static constexpr int kLoad = 1;
    // The file-name edit takes paths as long as the system allows.
    static constexpr int kMaxFileName = 4096;

    CVXDlgLoadToolbars(int mode, QWidget* parent = nullptr);
    void SetToolBarManager(CVXToolBarMgr* manager) { m_manager = manager; }

    QListWidget* List() const;
    // Ticks the items with the titles.
    void Tick(const QStringList& titles);
    QString FileName() const { return m_fileName; }

    // Writes the ticked toolbars, from the last item of the list to the first; false after the
    // message when the file cannot be written (an old file stays as it was).
    bool SaveToolbarFile();
    // The list holds the titles of the file's toolbars.
    bool ListToolbarFile();
    // Loads the ticked toolbars of the file.
    bool LoadToolbarFile();

protected:
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;

private:
    void OnBrowse();
    QStringList TickedTitles() const;

    int m_mode;
    CVXToolBarMgr* m_manager = nullptr;
    QString m_fileName;
};
