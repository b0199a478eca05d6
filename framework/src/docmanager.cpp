/*
 * Holds the document templates and spreads file commands over them: new and open go to the first
 * template, while saving, closing and counting run through all. Opening first looks for a document
 * with the same path in every template and brings its frame forward instead of loading it twice.
 * Each template owns its documents; the manager owns the templates.
 */
#include "vx/docmanager.h"

#include "vx/doctemplate.h"
#include "vx/document.h"
#include "vx/mdichildwnd.h"
#include "vx/recentfilelist.h"
#include "vx/resources.h"
#include "vx/ui.h"
#include "vx/view.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace vx {

QString FrameworkString(int id)
{
    // A non-empty resource string wins over the built-in text, and an id known to neither gives a
    // null string.
    if (const std::optional<QString> text = Resources().String(uint32_t(id)); text && !text->isEmpty())
        return *text;
    switch (id) {
    case AFX_IDS_OPENFILE:
        return QStringLiteral("Open");
    case AFX_IDS_SAVEFILE:
        return QStringLiteral("Save As");
    default:
        return {};
    }
}

DocManager::DocManager() = default;

DocManager::~DocManager() = default;

void DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    docTemplate->SetDocManager(this);
    m_templates.push_back(std::move(docTemplate));
}

void DocManager::OnFileNew()
{
    if (DocTemplate* t = GetFirstTemplate())
        t->OpenDocumentFile(QString());
}

void DocManager::OnFileOpen()
{
    QString name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true, nullptr))
        return;
    OpenDocumentFile(name);
}

// Changes name only when the user accepts a path, so a caller can keep its old name after a false.
bool DocManager::DoPromptFileName(QString& name, int titleId, unsigned flags, bool open, DocTemplate* docTemplate)
{
    DocTemplate* t = docTemplate ? docTemplate : GetFirstTemplate();
    FileDialogRequest request;
    request.mode = open ? FileDialogRequest::Open : FileDialogRequest::Save;
    request.title = FrameworkString(titleId);
    if (t && !t->GetDocString(DocTemplate::filterName).isEmpty())
        request.filters << t->GetDocString(DocTemplate::filterName);
    request.filters << QStringLiteral("All Files (*)");
    if (t) {
        QString ext = t->GetDocString(DocTemplate::filterExt);
        // The suffix is passed without its dot: .txt becomes txt.
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        request.defaultSuffix = ext;
    }
    request.ProposePath(name);
    request.mustExist = (flags & OFN_FILEMUSTEXIST) != 0;
    request.overwritePrompt = !open;
    const FileDialogResult result = GetUi().FileDialog(request);
    if (!result.accepted || result.paths.isEmpty())
        return false;
    name = result.paths.front();
    return true;
}

Document* DocManager::OpenDocumentFile(const QString& path)
{
    // Made absolute and cleaned so that different spellings match: /a/../b.txt becomes /b.txt. The
    // comparison itself is case-sensitive.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (auto& t : m_templates) {
        for (auto& doc : t->Documents()) {
            if (!doc->GetPathName().isEmpty() && doc->GetPathName() == clean) {
                const QList<DocFrame*> frames = doc->Frames();
                if (!frames.isEmpty() && frames.front()->mdiArea())
                    frames.front()->mdiArea()->setActiveSubWindow(frames.front());
                return doc.get();
            }
        }
    }
    DocTemplate* t = GetFirstTemplate();
    if (!t)
        return nullptr;
    // The document keeps the clean path; messages name the file as the user gave it.
    return t->OpenDocumentFile(path);
}

// Opens the entry and, if that fails, drops it from the list.
bool DocManager::OnOpenRecentFile(int index)
{
    if (!m_recent || index < 0 || index >= m_recent->Count())
        return false;
    // A copy, since opening may reorder the list and make the index point elsewhere.
    const QString path = (*m_recent)[index];
    if (OpenDocumentFile(path))
        return true;
    // The entry may have moved meanwhile.
    const int now = int(m_recent->Paths().indexOf(path));
    if (now >= 0)
        m_recent->Remove(now);
    return false;
}

// Stops at the first refusal, leaving later templates unasked; the caller should then not go on
// closing.
bool DocManager::SaveAllModified()
{
    for (auto& t : m_templates) {
        if (!t->SaveAllModified())
            return false;
    }
    return true;
}

// Asks nothing about changes itself, so SaveAllModified has to come first where the user should
// decide.
void DocManager::CloseAllDocuments(bool endSession)
{
    for (auto& t : m_templates)
        t->CloseAllDocuments(endSession);
}

int DocManager::GetOpenDocumentCount() const
{
    int n = 0;
    for (auto& t : m_templates)
        n += int(t->Documents().size());
    return n;
}

} // namespace vx
