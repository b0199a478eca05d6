/*
 * Keeps the data of one open file together with its views, path, title and modified flag. Opening
 * runs from GetFile through an archive to LoadContents and Serialize; saving runs from DoSave
 * through OnSaveDocument to the same Serialize. Failures to open, read or write end in a message
 * and a false result, which callers use to stop a close or a change of path. Closing takes down
 * frames, then contents, then hands the object over for deferred deletion. m_closing covers the
 * first two steps, so that departing views do not start a second close.
 */
#include "vx/document.h"

#include "vx/docmanager.h"
#include "vx/doctemplate.h"
#include "vx/mdichildwnd.h"
#include "vx/messagebox.h"
#include "vx/recentfilelist.h"
#include "vx/view.h"
#include "vx/waitcursor.h"
#include "vxdb/vxarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace vx {

namespace DocText {
QString FailedToOpen() { return QStringLiteral("Failed to open document."); }
QString FailedToSave() { return QStringLiteral("Failed to save document."); }
QString FailedToCreate() { return QStringLiteral("Failed to create empty document."); }
QString SaveChanges() { return QStringLiteral("Save changes to %1?"); }
// Both placeholders are filled by a single two-argument arg() call, so a path that itself contains
// %2 is not substituted again.
QString CannotOpen() { return QStringLiteral("Cannot open '%1': %2"); }
QString NotARegularFile() { return QStringLiteral("not a regular file"); }
QString CannotSave() { return QStringLiteral("Cannot save '%1': %2"); }
} // namespace DocText

Document::Document() = default;

Document::~Document()
{
    // Views that outlive the document (a frame not yet deleted) must not call back.
    for (View* view : m_views)
        view->m_document = nullptr;
}

const CommandMap* Document::ThisCommandMap()
{
    static const CommandMap map = CommandMapOf<Document>(CommandTarget::ThisCommandMap())
                                      .OnCommand(ID_FILE_SAVE, &Document::OnFileSave)
                                      .OnCommand(ID_FILE_SAVE_AS, &Document::OnFileSaveAs)
                                      .OnCommand(ID_FILE_CLOSE, &Document::OnFileClose)
                                      .Done();
    return &map;
}

// Own handlers come first; only what they leave goes to the template. Without a template the
// result is false, meaning still unhandled.
bool Document::OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    if (DispatchOwnMap(id, code, ui, probe))
        return true;
    return m_template && m_template->OnCmdMsg(id, code, ui, probe);
}

void Document::SetTitle(const QString& title)
{
    m_title = title;
    UpdateFrameCounts();
}

// Only records the path; nothing is read or written. It is made absolute and cleaned first, so
// /a/b/../c.txt is stored as /a/c.txt and gives the title c.txt.
void Document::SetPathName(const QString& path, bool addToMRU)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_path = clean;
    m_embedded = false;
    SetTitle(QFileInfo(clean).fileName());
    if (addToMRU && m_template && m_template->GetDocManager() && m_template->GetDocManager()->GetRecentFileList())
        m_template->GetDocManager()->GetRecentFileList()->Add(clean);
}

// Derived from the views, so no second list has to be kept in step. A frame holding two of the
// views appears once; views without a frame are left out.
QList<DocFrame*> Document::Frames() const
{
    QList<DocFrame*> frames;
    for (View* view : m_views) {
        DocFrame* frame = view->GetParentFrame();
        if (frame && !frames.contains(frame))
            frames << frame;
    }
    return frames;
}

void Document::AddView(View* view)
{
    if (!view || m_views.contains(view))
        return;
    m_views << view;
    view->m_document = this;
    UpdateFrameCounts();
}

// A view that is not listed is ignored. When the last one goes and m_autoDelete is set, the
// document closes itself, so callers must not count on it staying open.
void Document::RemoveView(View* view)
{
    if (!m_views.removeOne(view))
        return;
    view->m_document = nullptr;
    UpdateFrameCounts();
    if (m_views.isEmpty() && m_autoDelete && !m_closing)
        OnCloseDocument();
}

void Document::UpdateAllViews(QObject* sender, int hint, const VXHintObject& object)
{
    View* senderView = dynamic_cast<View*>(sender);
    const QList<View*> views = m_views; // a view may leave while updating
    for (View* view : views) {
        // The second test skips views removed by an earlier OnUpdate in this loop; the copied list
        // still holds their pointers, which may be dangling.
        if (view != sender && m_views.contains(view))
            view->OnUpdate(senderView, hint, object);
    }
}

void Document::UpdateFrameCounts()
{
    for (DocFrame* frame : Frames())
        frame->OnUpdateFrameTitle();
}

bool Document::OnNewDocument()
{
    DeleteContents();
    m_path.clear();
    SetModifiedFlag(false);
    return true;
}

// The path is not stored here, which is left to SetPathName. A file that cannot be opened leaves
// the present contents alone; a failure in Serialize comes after they were discarded.
bool Document::OnOpenDocument(const QString& path)
{
    QString error;
    std::unique_ptr<QIODevice> file = GetFile(path, QIODevice::ReadOnly, &error);
    if (!file) {
        const CVXFileException e(0, path, error.isEmpty() ? DocText::FailedToOpen() : error);
        ReportSaveLoadException(path, &e, false, DocText::FailedToOpen());
        return false;
    }
    try {
        WaitCursor wait;
        CVXArchive ar(file.get(), CVXArchive::load, path);
        LoadContents(ar);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        file.reset();
        ReportSaveLoadException(path, &e, false, DocText::FailedToOpen());
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// A device of size zero counts as a valid empty document and skips Serialize. If Serialize throws,
// the half-read data is dropped and the exception goes on to the caller, which reports it. The
// modified flag stays set until the caller clears it.
void Document::LoadContents(CVXArchive& ar)
{
    DeleteContents();
    SetModifiedFlag(true);
    QIODevice* device = ar.GetDevice();
    if (device && device->size() == 0)
        return;
    try {
        Serialize(ar);
    } catch (...) {
        DeleteContents();
        throw;
    }
}

bool Document::OnSaveDocument(const QString& path)
{
    QString error;
    std::unique_ptr<QIODevice> file = GetFile(path, QIODevice::WriteOnly, &error);
    if (!file) {
        const CVXFileException e(0, path, error.isEmpty() ? DocText::FailedToSave() : error);
        ReportSaveLoadException(path, &e, true, DocText::FailedToSave());
        return false;
    }
    try {
        {
            // The inner scope destroys the archive before commit(), so whatever its destructor
            // does happens while the device is still open.
            WaitCursor wait;
            CVXArchive ar(file.get(), CVXArchive::store, path);
            Serialize(ar);
        }
        if (auto* save = dynamic_cast<QSaveFile*>(file.get())) {
            if (!save->commit())
                throw CVXFileException(0, path, DocText::CannotSave().arg(path, save->errorString()));
        } else {
            file->close();
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // The temporary file goes with the QSaveFile; the old file is untouched.
        if (auto* save = dynamic_cast<QSaveFile*>(file.get()))
            save->cancelWriting();
        file.reset();
        ReportSaveLoadException(path, &e, true, DocText::FailedToSave());
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void Document::CloseFrames()
{
    for (DocFrame* frame : Frames())
        frame->DestroyWindow();
    // Views without a frame (tests) leave as well.
    const QList<View*> views = m_views;
    for (View* view : views)
        view->DetachDocument();
}

// Does not ask about changes; SaveModified has to come first where they matter. m_autoDelete is
// cleared while the frames go and then restored, because it decides whether the document is
// deleted at the end.
void Document::OnCloseDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    const bool autoDelete = m_autoDelete;
    m_autoDelete = false;
    CloseFrames();
    DeleteContents();
    m_autoDelete = autoDelete;
    m_closing = false;
    if (m_autoDelete && m_template) {
        // Ownership comes back from the template here. Deletion is deferred because callers such
        // as RemoveView and OnFileClose are still running inside this object.
        std::unique_ptr<Document> self = m_template->RemoveDocument(this);
        m_template = nullptr;
        if (self)
            self.release()->deleteLater();
    }
}

void Document::DeleteContents() {}

void Document::Serialize(CVXArchive&) {}

namespace {

// QSaveFile refuses an existing file that may not be written with a text that names the file
// once more; the system's own reason reads like every other failure.
QString OpenFailureReason(const QFileDevice& file, const QString& path, bool writing)
{
    if (writing) {
        const QByteArray name = QFile::encodeName(path);
        // The order matters: message() must read the errno left by the write test. A missing file
        // fails the first test and gets Qt's own text.
        if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0)
            return QString::fromStdString(std::generic_category().message(errno));
    }
    return file.errorString();
}

} // namespace

// Returns an open device owned by the caller, or null with the reason in error if that was passed.
// ReadWrite contains the WriteOnly bit and so counts as writing.
std::unique_ptr<QIODevice> Document::GetFile(const QString& path, QIODevice::OpenMode mode, QString* error)
{
    const bool writing = (mode & QIODevice::WriteOnly) != 0;
    std::unique_ptr<QFileDevice> file;
    if (!writing) {
        // Opening a pipe waits for a writer, and a device may never end: only a regular file
        // (or a link to one) is read. A path that names nothing is left to open() to explain.
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) {
            if (error)
                *error = DocText::CannotOpen().arg(path, DocText::NotARegularFile());
            return nullptr;
        }
    }
    if (writing)
        file = std::make_unique<QSaveFile>(path);
    else
        file = std::make_unique<QFile>(path);
    if (!file->open(writing ? mode | kVXSaveFileMode : mode)) {
        if (error)
            *error = (writing ? DocText::CannotSave() : DocText::CannotOpen())
                         .arg(path, OpenFailureReason(*file, path, writing));
        return nullptr;
    }
    return file;
}

void Document::ReportSaveLoadException(const QString&, const std::exception* e, bool, const QString& defaultText)
{
    QString text = defaultText;
    // Only a framework exception with a non-empty message replaces the default text; what() of
    // other exceptions is not shown.
    if (const auto* vx = dynamic_cast<const CVXException*>(e); vx && !vx->message().isEmpty())
        text = vx->message();
    MessageBox(text, MB_ICONEXCLAMATION);
}

bool Document::DoSave(const QString& path, bool replace)
{
    QString name = path;
    if (name.isEmpty()) {
        name = m_path;
        if (name.isEmpty()) {
            name = m_title;
            // The proposed name ends at the first blank, #, %, semicolon or slash: "Plan 2/3"
            // becomes "Plan", to which the template's extension is added.
            const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
            if (cut >= 0)
                name.truncate(cut);
            if (m_template)
                name += m_template->GetDocString(DocTemplate::filterExt);
        }
        DocManager* manager = m_template ? m_template->GetDocManager() : nullptr;
        if (!manager ||
            !manager->DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, false, m_template))
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    // With replace false the file is written, but the document keeps its old path and title, as
    // for a copy.
    if (replace)
        SetPathName(name);
    return true;
}

bool Document::DoFileSave()
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return DoSave(QString());
    // A file that cannot be written (read-only, or in a folder that is) goes under another name,
    // once the user has been told why.
    QString error;
    // A trial open: the temporary QSaveFile is destroyed without commit(), so the existing file
    // keeps its contents.
    if (!GetFile(m_path, QIODevice::WriteOnly, &error)) {
        MessageBox(error, MB_ICONEXCLAMATION);
        return DoSave(QString());
    }
    return DoSave(m_path);
}

// True means the caller may go on, including when the user declines to save. Cancel, or a save
// that fails or is abandoned after Yes, gives false.
bool Document::SaveModified()
{
    if (!IsModified())
        return true;
    QString name = m_path.isEmpty() ? m_title : QFileInfo(m_path).fileName();
    VXPrompt prompt;
    prompt.kind = VXPrompt::YesNoCancel;
    prompt.level = 2;
    prompt.text = DocText::SaveChanges().arg(name);
    prompt.defaultButton = 1;
    switch (VXGetPrompter().Ask(prompt)) {
    case kVXAnswerCancel:
        return false;
    case kVXAnswerYes:
        return DoFileSave();
    default:
        return true;
    }
}

// The question waits for the last frame: of two frames, the first closes unasked and the second
// goes through SaveModified.
bool Document::CanCloseFrame(DocFrame* frame)
{
    for (DocFrame* other : Frames()) {
        if (other != frame)
            return true;
    }
    return SaveModified();
}

void Document::OnFileSave() { DoFileSave(); }

void Document::OnFileSaveAs() { DoSave(QString()); }

void Document::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

} // namespace vx
