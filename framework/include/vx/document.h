#pragma once
// The document of the doc/view architecture: title, path, modified flag, its views, and the
// open, save and close steps that the program's document builds on. Saving goes through a
// QSaveFile, so a failed save never touches the file that was there.

#include "vx/commandtarget.h"
#include "vxdb/vxappservices.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>

class CVXArchive;

namespace vx {

class DocTemplate;
class DocFrame;
class View;

// Standard command ids of the document.
inline constexpr uint32_t ID_FILE_NEW = 57600;
inline constexpr uint32_t ID_FILE_OPEN = 57601;
inline constexpr uint32_t ID_FILE_CLOSE = 57602;
inline constexpr uint32_t ID_FILE_SAVE = 57603;
inline constexpr uint32_t ID_FILE_SAVE_AS = 57604;
inline constexpr uint32_t ID_FILE_MRU_FILE1 = 57616;

// The framework's texts of the document.
namespace DocText {
QString FailedToOpen();        // "Failed to open document."
QString FailedToSave();        // "Failed to save document."
QString FailedToCreate();      // "Failed to create empty document."
QString SaveChanges();         // "Save changes to %1?"
QString CannotOpen();          // "Cannot open '%1': %2" (the path as given, the reason)
QString CannotSave();          // "Cannot save '%1': %2"
QString NotARegularFile();     // "not a regular file" (a reason of CannotOpen)
} // namespace DocText

class Document : public QObject, public CommandTarget {
public:
    Document();
    ~Document() override;

    VX_DECLARE_COMMAND_MAP()
public:
    const QString& GetTitle() const { return m_title; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_path; }
    // The clean absolute path; the title becomes the file name; embedded is cleared; the path
    // joins the recent-file list of the template's manager.
    virtual void SetPathName(const QString& path, bool addToMRU = true);
    // Only the flag.
    virtual bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    bool IsAutoDelete() const { return m_autoDelete; }
    void SetAutoDelete(bool on) { m_autoDelete = on; }
    bool IsEmbedded() const { return m_embedded; }
    void SetEmbedded(bool on) { m_embedded = on; }

    DocTemplate* GetDocTemplate() const { return m_template; }
    void SetDocTemplate(DocTemplate* docTemplate) { m_template = docTemplate; }

    // Views in creation order.
    const QList<View*>& Views() const { return m_views; }
    // The frames that show this document, in the order of their views.
    QList<DocFrame*> Frames() const;
    void AddView(View* view);
    // Removing the last view of an auto-delete document closes it.
    void RemoveView(View* view);
    // OnUpdate on every view but the sender, in list order.
    virtual void UpdateAllViews(QObject* sender, int hint, const VXHintObject& object = {});
    // Refreshes the captions of the document's frames.
    void UpdateFrameCounts();

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    // Closes every frame, clears the contents, leaves the template and is deleted later.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void Serialize(CVXArchive& ar);
    // Reads the file's contents in place of the present ones (an empty file reads as nothing).
    // Here the contents are cleared first and again when the read fails; a document that reads
    // into scratch storage overrides this, so that a file it cannot read changes nothing.
    virtual void LoadContents(CVXArchive& ar);

    // Opens the file: reading a QFile, writing a QSaveFile (committed by the caller). Null
    // with error filled when it cannot be opened ("Cannot open/save 'path': reason"); a path
    // that names no regular file (a pipe, a device, a folder) is not opened for reading.
    virtual std::unique_ptr<QIODevice> GetFile(const QString& path, QIODevice::OpenMode mode, QString* error);
    // An exclamation box with the exception's own text (a CVXException), else defaultText.
    virtual void ReportSaveLoadException(const QString& path, const std::exception* e, bool saving,
                                         const QString& defaultText);

    // Empty path: ask for a name (the path, or the title cut at the first blank or any of
    // #%;/\ plus the template's extension). Success with replace takes the new path.
    virtual bool DoSave(const QString& path, bool replace = true);
    // A path that is empty or missing asks for a name; so does one that cannot be written, after
    // a message that says why.
    bool DoFileSave();
    // Not modified: true. Else "Save changes to ...?": Yes saves, No discards, Cancel keeps.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(DocFrame* frame);

    virtual void OnFileSave();
    virtual void OnFileSaveAs();
    virtual void OnFileClose();

    // Itself, then its template.
    bool OnCmdMsg(uint32_t id, int code, CmdUI* ui = nullptr, HandlerProbe* probe = nullptr) override;

protected:
    // Closes the frames of the document without asking (their views leave it at once).
    void CloseFrames();

private:
    QString m_title;
    QString m_path;
    bool m_modified = false;
    bool m_autoDelete = true;
    bool m_embedded = false;
    bool m_closing = false;
    DocTemplate* m_template = nullptr;
    QList<View*> m_views;
};

} // namespace vx
