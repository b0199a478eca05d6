/*
 * Asks the user for file names and loads them into a single document, which is reused for the next
 * file instead of being replaced. An open starts in OnFileOpen, which takes a name from
 * DoPromptFileName and passes it on to be opened; VXSingleDocTemplate then loads a path into its
 * first document, creating document and frame only when there is none. The filter table ties the
 * dialog's filter index to a format number, and a save hands that number to the document as its
 * pending format.
 */
#include "document/lumoradocmanager.h"

#include "document/docstrings.h"
#include "document/lumoradoc.h"

#include "vx/mdichildwnd.h"
#include "vx/messagebox.h"
#include "vx/stringcache.h"
#include "vx/ui.h"
#include "vx/view.h"
#include "vx/waitcursor.h"
#include "vxdb/vxappservices.h"

#include <QFileInfo>

// The two lists in the result run in parallel: the filter at position i has its format at position
// i, which lets DoPromptFileName turn a filter index into a format. For a save the formats are 0,
// 2, 4, 5; a text that yields no filter still adds an empty entry, so the positions stay aligned.
VXFileFilters VXMakeFileFilters(bool open)
{
    struct Entry {
        uint32_t id;
        int format;
        bool inOpen;
        bool inSave;
    };
    // The row with format 0 comes first in both modes, because DoPromptFileName falls back on
    // filter index 0.
    static const Entry entries[] = {
        {IDS_FILTER_OPEN_WORKFILES, 0, true, false}, {IDS_FILTER_SAVE_WORKFILE, 0, false, true},
        {IDS_FILTER_PALVERO, 2, true, true},         {IDS_FILTER_EDIF, 3, true, false},
        {IDS_FILTER_ODB, 4, true, true},             {IDS_FILTER_ORBOTECH, 5, true, true},
        {IDS_FILTER_UCAM, 6, true, false},           {IDS_FILTER_ALL, -1, true, false},
    };
    VXFileFilters result;
    for (const Entry& e : entries) {
        if (open ? e.inOpen : e.inSave) {
            result.filters << vx::QtFileFilters(DocStr(e.id)).value(0);
            result.formats << e.format;
        }
    }
    return result;
}

// Has a side effect: without a document it runs OnFileNew first. The result can still be null,
// when there is no template, no document came about, or the document is not a CLumoraDoc.
CLumoraDoc* CLumoraDocManager::CurrentDocument()
{
    vx::DocTemplate* t = GetFirstTemplate();
    if (!t)
        return nullptr;
    if (!t->GetFirstDocument())
        OnFileNew();
    return dynamic_cast<CLumoraDoc*>(t->GetFirstDocument());
}

// Leaves name untouched and returns false when the dialog is cancelled or gives no path.
bool CLumoraDocManager::DoPromptFileName(QString& name, int titleId, unsigned flags, bool open, vx::DocTemplate*)
{
    IVXAppServices* app = VXGetProcessAppServices();
    const VXFileFilters filters = VXMakeFileFilters(open);
    vx::FileDialogRequest request;
    request.mode = open ? vx::FileDialogRequest::Open : vx::FileDialogRequest::Save;
    request.title = (titleId == vx::AFX_IDS_OPENFILE || titleId == vx::AFX_IDS_SAVEFILE)
                        ? vx::FrameworkString(titleId)
                        : DocStr(uint32_t(titleId));
    request.filters = filters.filters;
    request.defaultSuffix = DocStr(IDS_WORKFILE_EXT).mid(1);
    request.folder = app ? app->GetDefaultDirectory(0) : QString();
    request.ProposePath(name);
    request.mustExist = (flags & vx::OFN_FILEMUSTEXIST) != 0;
    request.overwritePrompt = true;

    CLumoraDoc* doc = CurrentDocument();
    const int format = doc ? doc->GetFileFormat() : 0;
    request.selectedFilter = 0;
    // A format that cannot be written keeps filter 0. For example, a document of format 3 finds no
    // 3 among the save formats 0, 2, 4, 5, while format 4 preselects index 2.
    if (format >= 2 && format <= 6 && filters.formats.contains(format))
        request.selectedFilter = int(filters.formats.indexOf(format));

    const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
    if (!result.accepted || result.paths.isEmpty())
        return false;
    name = result.paths.front();
    const int chosen = filters.formats.value(result.filterIndex, 0);
    // Only a save tells the document its format; whatever is not 2, 4 or 5 is passed as 0.
    if (!open && doc)
        doc->SetPendingFileFormat(chosen == 2 || chosen == 4 || chosen == 5 ? chosen : 0);
    // Opening format 4 or 5 leaves the default directory as it was.
    if (open && (chosen == 4 || chosen == 5))
        return true;
    if (app)
        app->SetDefaultDirectory(0, QFileInfo(name).absolutePath());
    return true;
}

void CLumoraDocManager::OnFileOpen()
{
    QString name;
    if (!DoPromptFileName(name, vx::AFX_IDS_OPENFILE, vx::OFN_HIDEREADONLY | vx::OFN_FILEMUSTEXIST, true, nullptr))
        return;
    CLumoraDoc* before = CurrentDocument();
    vx::Document* opened = OpenDocumentFile(name);
    // The same object also comes back after another file was loaded into it, so equal pointers
    // alone prove nothing and the modified flag must be set too. A null before never reaches
    // IsModified, since opened is not null by then and so differs from it.
    if (!opened || opened != before || !before->IsModified())
        return;
    // The file was open already and not reloaded.
    const int answer = before->GetJob().OKOrCancel(
        vx::FormatPrintf(DocText::RevertQuestion(), before->GetPathName()), nullptr, 0, 0, 1);
    // The documents are closed first, as a second open of a file that is still open would again
    // not reload it.
    if (answer == 6) {
        CloseAllDocuments(false);
        OpenDocumentFile(name);
    }
}

// An empty factory is replaced by one making a plain DocFrame or View. The document is a
// CLumoraDoc in either case, which the cast in CurrentDocument relies on.
VXSingleDocTemplate::VXSingleDocTemplate(FrameFactory frameFactory, ViewFactory viewFactory)
    : vx::DocTemplate(
          int(IDR_VWKTYPE), [] { return std::make_unique<CLumoraDoc>(); },
          frameFactory ? std::move(frameFactory) : FrameFactory([] { return new vx::DocFrame; }),
          viewFactory ? std::move(viewFactory) : ViewFactory([] { return new vx::View; }), DocStr(IDR_VWKTYPE))
{
}

vx::Document* VXSingleDocTemplate::OpenDocumentFile(const QString& path, bool visible)
{
    vx::Document* doc = GetFirstDocument();
    bool created = false;
    if (!doc) {
        doc = CreateNewDocument();
        created = true;
    }
    if (!doc) {
        vx::MessageBox(vx::DocText::FailedToCreate(), vx::MB_ICONEXCLAMATION);
        return nullptr;
    }
    vx::DocFrame* frame = nullptr;
    if (created) {
        // Auto-delete is off while the frame is made, so that a frame failing halfway cannot take
        // the document with it; RemoveDocument below still needs the pointer.
        const bool autoDelete = doc->IsAutoDelete();
        doc->SetAutoDelete(false);
        frame = CreateNewFrame(doc, nullptr);
        doc->SetAutoDelete(autoDelete);
        if (!frame) {
            vx::MessageBox(vx::DocText::FailedToCreate(), vx::MB_ICONEXCLAMATION);
            RemoveDocument(doc);
            return nullptr;
        }
    } else if (!doc->SaveModified()) {
        // The user may refuse to give up unsaved changes; this must be settled before anything is
        // loaded over them.
        return nullptr;
    }

    // An empty path asks for a new, untitled document.
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!visible)
            doc->SetEmbedded(true);
        if (!doc->OnNewDocument()) {
            if (created)
                doc->OnCloseDocument();
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        bool opened;
        {
            vx::WaitCursor wait;
            opened = doc->OnOpenDocument(path);
        }
        if (!opened) {
            // A file that cannot be read changes nothing: the open job stays as it was.
            if (created)
                doc->OnCloseDocument();
            return nullptr;
        }
        // The path is set only after a successful read, so a failed open does not rename the
        // document.
        doc->SetPathName(path);
    }
    if (created)
        InitialUpdateFrame(frame, doc, visible);
    else
        doc->UpdateAllViews(nullptr, 0);
    return doc;
}
