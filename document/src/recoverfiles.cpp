/*
 * Lets the user save recovered files into a folder of their choice. OnInitDialog shows m_directory
 * and the names in m_files, and Browse and OK write the folder back to m_directory. OK then passes
 * the files one at a time to MoveRecoveredFile, which renames the file or, if that fails, asks for
 * another name and copies it there. Cancelling deletes the files, but only after the user has
 * confirmed the loss.
 */
#include "document/recoverfiles.h"

#include "document/docstrings.h"

#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxcomponent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

namespace {

// Copies source over target through a temporary file in the target's folder: the target is
// untouched until the copy is complete.
bool CopyOver(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(kVXSaveFileMode))
        return false;
    // Copies in blocks of 64 KiB (1 << 16). An empty block before the end means a read error and a
    // short write a full or failing disk; both give up the temporary file. An empty source skips
    // the loop and commits an empty target.
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace

CVXRecoverFiles::CVXRecoverFiles(const QStringList& files, QWidget* parent) : CVXDlg(IDD, parent), m_files(files) {}

// The map is built once, on the first call, and chained to the base class's map, so commands not
// listed here go on to CVXDlg.
const vx::CommandMap* CVXRecoverFiles::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXRecoverFiles>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_BROWSE, &CVXRecoverFiles::OnBrowse)
                                          .OnCommand(IDC_OK, &CVXRecoverFiles::OnOkButton)
                                          .OnCommand(IDC_CANCEL, &CVXRecoverFiles::OnCancelButton)
                                          .Done();
    return &map;
}

void CVXRecoverFiles::BuildControls()
{
    setWindowTitle(QStringLiteral("Save Recovered Files"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Save into Directory :"), this), 0, 0);
    auto* dir = new QLineEdit(this);
    BindControl(dir, IDC_DIRECTORY);
    grid->addWidget(dir, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // Browse and Cancel give up auto-default, so that Enter does not trigger them in place of OK.
    browse->setAutoDefault(false);
    BindControl(browse, IDC_BROWSE);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Recovered Files :"), this), 1, 0, 1, 3);
    auto* files = new QPlainTextEdit(this);
    files->setReadOnly(true);
    BindControl(files, IDC_FILES);
    grid->addWidget(files, 2, 0, 1, 3);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    BindControl(ok, IDC_OK);
    grid->addWidget(ok, 3, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    BindControl(cancel, IDC_CANCEL);
    grid->addWidget(cancel, 3, 2);
}

bool CVXRecoverFiles::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // The text is built anew, so that initialising again does not list the files twice. It holds
    // bare names, while m_files keeps the full paths that the moves and deletions need.
    m_filesText.clear();
    for (const QString& f : m_files)
        m_filesText += QFileInfo(f).fileName() + QStringLiteral("\r\n");
    SetDlgItemText(IDC_DIRECTORY, m_directory);
    SetDlgItemText(IDC_FILES, m_filesText);
    return true;
}

void CVXRecoverFiles::OnBrowse()
{
    // The folder dialog starts from what the field shows now, which may have been typed and not
    // yet stored in m_directory.
    const QString chosen = vx::GetUi().ChooseFolder(DocText::RecoverBrowseTitle(), GetDlgItemText(IDC_DIRECTORY));
    if (chosen.isEmpty())
        return;
    // A choice that is not a directory empties the field, and OK then refuses until a folder is
    // given.
    m_directory = IsDirectory(chosen) ? chosen : QString();
    SetDlgItemText(IDC_DIRECTORY, m_directory);
}

void CVXRecoverFiles::OnOkButton()
{
    // Read from the field again, because the user may have typed a folder without using Browse.
    m_directory = GetDlgItemText(IDC_DIRECTORY);
    if (m_directory.isEmpty() || !IsDirectory(m_directory)) {
        vx::MessageBox(DocText::ChooseDirectory(), vx::MB_ICONEXCLAMATION);
        if (QWidget* edit = GetDlgItem(IDC_DIRECTORY))
            edit->setFocus();
        return;
    }
    // The results are not looked at: MoveRecoveredFile has already told the user of a failure, and
    // one file that could not be moved must not hold up the rest. The dialog therefore closes with
    // IDOK even if some files were not saved.
    for (const QString& file : m_files)
        MoveRecoveredFile(file, m_directory);
    EndDialog(vx::IDOK);
}

// True means the file is now at its new place. False has two meanings: the copy failed and the
// file is still in its old folder, or the user gave it up and it was deleted.
bool CVXRecoverFiles::MoveRecoveredFile(const QString& file, const QString& folder)
{
    const QString shortName = QFileInfo(file).fileName();
    const QString target = QDir(folder).filePath(shortName);
    // QFile::rename never replaces an existing file.
    if (QFile::rename(file, target))
        return true;
    vx::MessageBox(DocText::RecoverTargetExists(target), vx::MB_ICONEXCLAMATION);
    // Without a chosen path the user is asked whether the file may be lost, and any answer but Yes
    // brings the file dialog up again. The loop thus ends only with a copy, a failed copy or an
    // agreed deletion.
    for (;;) {
        vx::FileDialogRequest request;
        request.mode = vx::FileDialogRequest::Save;
        request.filters = {QStringLiteral("Lumora workfile (*.vwk)")};
        request.defaultSuffix = QStringLiteral("vwk");
        request.folder = folder;
        request.fileName = shortName;
        request.mustExist = false;
        request.overwritePrompt = true;
        const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
        if (result.accepted && !result.paths.isEmpty()) {
            // The dialog confirmed replacing; the old file goes only once the copy is complete.
            if (CopyOver(file, result.paths.front())) {
                QFile::remove(file);
                return true;
            }
            // The recovered file stays in the recovery folder, to be offered again.
            vx::MessageBox(DocText::RecoverFailed(shortName), vx::MB_ICONEXCLAMATION);
            return false;
        }
        if (vx::MessageBox(DocText::RecoverFileLost(shortName), vx::MB_YESNO | vx::MB_ICONEXCLAMATION) == vx::IDYES) {
            QFile::remove(file);
            return false;
        }
    }
}

// Deletes all files in m_files for good after a Yes; any other answer keeps the dialog open with
// nothing changed.
void CVXRecoverFiles::OnCancel()
{
    if (vx::MessageBox(DocText::RecoverAllLost(), vx::MB_YESNO | vx::MB_ICONEXCLAMATION) != vx::IDYES) {
        activateWindow();
        return;
    }
    for (const QString& file : m_files)
        QFile::remove(file);
    EndDialog(vx::IDCANCEL);
}
