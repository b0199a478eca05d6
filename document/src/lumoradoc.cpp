/*
 * Carries a document through its life: creating, loading, saving, merging, autosaving and closing
 * its job, while keeping the views, the explorer and the shell in step. Loading and merging read
 * into a separate job first and touch the open one only after the read succeeds. The file format
 * number decides how a save proceeds, with 0 and 1 taking the ordinary path and the rest going
 * through conversion or a dialog. An autosave copy, its lock and its open handle belong together
 * and are released together by DeleteAutosave.
 */
#include "document/lumoradoc.h"

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/docstrings.h"
#include "document/savemodnonnative.h"

#include "foundation/vxdlg.h"
#include "vx/docmanager.h"
#include "vx/doctemplate.h"
#include "vx/messagebox.h"
#include "vx/waitcursor.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxstatusline.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

IVXAppServices* Services() { return VXGetProcessAppServices(); }

CVXAppFunctionPtrs MakeFunctionPtrs(CLumoraDoc* doc)
{
    // The callbacks hold the bare document pointer, which works because the job they are given to
    // is a member of that document. LoadContents and OnFileMergeJob also pass them to temporary
    // jobs that end within the call.
    CVXAppFunctionPtrs fns;
    fns.commandName = [](QString* out, int id) {
        if (out)
            *out = VXDocumentShell().GetCommandName(id);
    };
    fns.objectChanged = [doc](CVXDrawRef& ref) {
        // The edit code is the record word shifted already: its mark is 0x10.
        doc->UpdateAllViews(nullptr, (ref.GetEditCode() & kVXEditMarked) ? 10 : 9, static_cast<const CVXDrawRef*>(&ref));
    };
    fns.objectChangedMarked = [doc](CVXDrawRef& ref) {
        doc->UpdateAllViews(nullptr, 10, static_cast<const CVXDrawRef*>(&ref));
    };
    fns.jobChanged = [] {};
    fns.textCommand = [](QString) { return 0; };
    return fns;
}

} // namespace

CLumoraDoc::CLumoraDoc() : m_job(this, Services(), MakeFunctionPtrs(this)) {}

CLumoraDoc::~CLumoraDoc()
{
    // A document that ends normally removes its recovery copy, so a copy found later points to a
    // run that was cut short.
    DeleteAutosave();
}

void CLumoraDoc::Serialize(CVXArchive& ar)
{
    m_job.Serialize(ar);
    if (ar.IsLoading())
        ShowLoadedJob();
}

void CLumoraDoc::ShowLoadedJob()
{
    LoadViewInfoFromJob(m_job);
    UpdateAllViews(nullptr, 8);
    if (IVXAppServices* app = Services())
        app->RefreshDFMViews(7);
}

void CLumoraDoc::LoadContents(CVXArchive& ar)
{
    // An empty job would bear the file's name, and a later Save would write it over the file.
    if (const QIODevice* device = ar.GetDevice(); device && device->size() == 0)
        throw CVXArchiveException(CVXArchiveException::endOfFile, ar.FileText() + QStringLiteral(" is empty."),
                                  ar.GetFileName());
    // A damaged file changes nothing: the open job is cleared only once the whole file is read.
    CVXJob scratch(this, Services(), m_job.GetFunctionPtrs());
    scratch.Serialize(ar);
    // Clearing must come before the swap, because DeleteContents empties m_job and would otherwise
    // throw away the data just read. After the swap, scratch holds the emptied contents and frees
    // them on return.
    DeleteContents();
    SetModifiedFlag(true);
    m_job.SwapContents(scratch);
    m_job.ClearChangeFlag();
    ShowLoadedJob();
}

void CLumoraDoc::UpdateAllViews(QObject* sender, int hint, const VXHintObject& object)
{
    vx::Document::UpdateAllViews(sender, hint, object);
}

void CLumoraDoc::DeleteContents()
{
    m_job.DeleteContents(0);
    vx::Document::DeleteContents();
}

bool CLumoraDoc::OnNewDocument()
{
    if (!vx::Document::OnNewDocument())
        return false;
    m_job.DeleteContents(1);
    m_fileFormat = 0;
    m_convertedPath.clear();
    VXDocumentShell().SetNavViewDocument(this);
    m_job.SetDisplayUnits(1);
    UpdateAllViews(nullptr, 0);
    if (IVXAppServices* app = Services())
        app->SetExplorerJob(&m_job);
    DeleteAutosave();
    return true;
}

bool CLumoraDoc::OnOpenDocument(const QString& path)
{
    if (!vx::Document::OnOpenDocument(path))
        return false;
    m_fileFormat = 0;
    m_convertedPath.clear();
    AfterLoad();
    DeleteAutosave();
    return true;
}

bool CLumoraDoc::OnSaveDocument(const QString& path)
{
    // A pending format of 0 or more overrides the document's own for one save. It is reset at
    // once, before any return, so a refused or failed save can't pass it on to the next.
    const int format = m_pendingFormat >= 0 ? m_pendingFormat : m_fileFormat;
    m_pendingFormat = -1;
    if (!CVXJob::CanWriteFormat(format)) {
        // No writer exists for the other systems' formats: say so and keep the document.
        vx::MessageBox(DocText::SavingNotAvailable().arg(DocText::FormatName(format)), vx::MB_ICONEXCLAMATION);
        return false;
    }
    // Only a path made by ConvertToWorkfile is checked here, since the user never chose that name
    // and may not expect a file to be there already.
    if (!m_convertedPath.isEmpty() && path == m_convertedPath && QFileInfo::exists(path)) {
        if (vx::MessageBox(DocText::AlreadyExists().arg(path), vx::MB_YESNO | vx::MB_ICONEXCLAMATION) != vx::IDYES)
            return false;
    }
    if (!vx::Document::OnSaveDocument(path))
        return false;
    // Recorded only after a successful write; after a failure the document still counts as being
    // in its earlier format.
    m_fileFormat = format;
    m_convertedPath.clear();
    return true;
}

void CLumoraDoc::OnCloseDocument()
{
    DeleteAutosave();
    VXDocumentShell().SetNavViewDocument(nullptr);
    if (IVXAppServices* app = Services())
        app->SetExplorerJob(nullptr);
    VXDocumentShell().ClearCoordinateText();
    vx::Document::OnCloseDocument();
}

void CLumoraDoc::ConvertToWorkfile()
{
    m_fileFormat = 0;
    const QString converted = VXChangeFNameExt(GetPathName(), DocStr(IDS_WORKFILE_EXT));
    SetPathName(converted);
    // Read back from the document rather than taken from the local string, so that OnSaveDocument
    // compares against the path as SetPathName stored it.
    m_convertedPath = GetPathName();
}

bool CLumoraDoc::SaveModified()
{
    // Once an exit has been requested the question isn't asked again, and the document may close
    // as it is.
    if (IVXAppServices* app = Services(); app && app->IsExitRequested())
        return true;
    // Returning true lets the close go on, false stops it. Formats 3 and 6 are converted to the
    // workfile first, 2, 4 and 5 let the user choose, and the rest get the usual question.
    switch (m_fileFormat) {
    case 3:
    case 6:
        ConvertToWorkfile();
        return vx::Document::SaveModified();
    case 2:
    case 4:
    case 5: {
        CVXDlgSaveModNonnative dlg(IsModified(), GetPathName(), DocText::FormatExtension(m_fileFormat));
        switch (dlg.DoModal()) {
        case vx::IDOK:
            ConvertToWorkfile();
            // A failed save keeps the document open and modified.
            return DoSave(GetPathName());
        case CVXDlgSaveModNonnative::IDC_SAVE_AS_PRESENT:
            // The format number stays as it is on this path, so OnSaveDocument still checks
            // whether that format can be written and refuses the save if not.
            return DoSave(GetPathName());
        case vx::IDNO:
            return true;
        default:
            return false;
        }
    }
    default:
        return vx::Document::SaveModified();
    }
}

void CLumoraDoc::OnFileSave()
{
    if (VXIsBackupOn())
        MakeBackup(GetPathName());
    if (m_fileFormat == 0 || m_fileFormat == 1) {
        // Read before the save, which may give an untitled document its name. An empty value
        // therefore marks a first save.
        const QString kept = GetPathName();
        // The AutoRecover copy goes only when the save succeeded.
        if (DoFileSave() && kept.isEmpty())
            DeleteAutosave();
    } else {
        // The empty path is what OnFileSaveAs passes too, so a document in another system's format
        // isn't simply written back over its own file.
        if (DoSave(QString()))
            DeleteAutosave();
    }
}

void CLumoraDoc::OnFileSaveAs()
{
    if (DoSave(QString()))
        DeleteAutosave();
}

void CLumoraDoc::OnFileMergeJob()
{
    vx::DocManager* manager = GetDocTemplate() ? GetDocTemplate()->GetDocManager() : nullptr;
    QString name;
    if (!manager ||
        !manager->DoPromptFileName(name, int(IDS_MERGE_JOB), vx::OFN_HIDEREADONLY | vx::OFN_FILEMUSTEXIST, true,
                                   GetDocTemplate()))
        return;
    QString error;
    std::unique_ptr<QIODevice> file = GetFile(name, QIODevice::ReadOnly, &error);
    if (!file) {
        const CVXFileException e(0, name, error);
        ReportSaveLoadException(name, &e, false, vx::DocText::FailedToOpen());
        return;
    }
    SetModifiedFlag(true);
    try {
        vx::WaitCursor wait;
        // An empty file merges nothing and raises no error, but the steps after the try block
        // still run.
        if (file->size() != 0) {
            // The merged job is read in full first, so a bad file changes nothing.
            CVXJob other(this, Services(), m_job.GetFunctionPtrs());
            CVXArchive ar(file.get(), CVXArchive::load, name);
            other.Serialize(ar);
            m_job.Merge(other, 4, 0, nullptr);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it needs its own handler ahead of the general
        // one; otherwise running out of memory would be reported as a bad file.
        throw;
    } catch (const std::exception& e) {
        file.reset();
        ReportSaveLoadException(name, &e, false, vx::DocText::FailedToOpen());
    }
    AfterLoad();
}

void CLumoraDoc::OnUpdateFileMergeJob(vx::CmdUI& ui) { ui.Enable(!m_job.IsEmpty()); }

void CLumoraDoc::AfterLoad()
{
    VXDocumentShell().SetNavViewDocument(this);
    VXDocumentShell().SwitchMode(0);
    UpdateAllViews(nullptr, 16);
    if (IVXAppServices* app = Services())
        app->SetExplorerJob(&m_job);
    const bool panel = m_job.GetEditMode() == 3;
    if (panel != VXViewInfo().panelize)
        VXViewInfo().SetPanelizeMode(panel, m_job, this);
    VXDocumentShell().UpdateCoordinateText(&m_job);
}

namespace {

void RunPropertiesSheet(vx::PropertyPage* page, bool withApply)
{
    if (!page)
        return;
    // Declared before the sheet and so destroyed after it, which means the page is still valid
    // while the sheet is being torn down.
    const std::unique_ptr<vx::PropertyPage> owned(page); // deleted after the sheet closes
    CVXPropSheet sheet(DocStr(IDS_PROPERTIES));
    if (!withApply)
        sheet.SetNoApplyButton();
    sheet.AddPage(page);
    sheet.DoModal();
}

} // namespace

void CLumoraDoc::ShowStepAndRepeatProperties(CVXStepAndRepeatInfo* info)
{
    RunPropertiesSheet(VXDocumentShell().CreateStepAndRepeatPropPage(info), true);
}

void CLumoraDoc::ShowObjectProperties(CVXDrawRef* ref)
{
    RunPropertiesSheet(VXDocumentShell().CreateObjectPropPage(ref), false);
}

int CLumoraDoc::PickObjectWithQuery(CVXDrawRef* ref, QObject* parent)
{
    if (ref)
        ref->GoBeforeFirst();
    return VXDocumentShell().RunQueryDialog(&m_job, ref, parent);
}

CVXRect CLumoraDoc::GetVisibleExtents(int flag, const CVXLayerGroup* group) const
{
    CVXRect r;
    m_job.GetVisibleExtents(&r, flag, group);
    // Here top is the larger y value. Extents with top 50 and bottom 0 pass, while bottom 60 with
    // top 50 counts as inverted and becomes all zeros, so callers never see a reversed rectangle.
    if (r.left > r.right || r.bottom > r.top)
        return CVXRect{0, 0, 0, 0};
    return r;
}

void CLumoraDoc::SetCurrentLocation(CVXPoint point)
{
    // An unchanged location ends here, which spares the views an update for nothing.
    if (point == m_job.GetCurrentLocation())
        return;
    m_job.SetCurrentLocation(point);
    UpdateAllViews(nullptr, 17);
}

void CLumoraDoc::SetDisplayUnits(int units)
{
    m_job.SetDisplayUnits(units);
    if (IVXAppServices* app = Services())
        app->RefreshDFMViews(7);
}

void CLumoraDoc::Autosave()
{
    CVXStatusLine status(&m_job, DocText::Autosaving());
    // The name is chosen and locked on the first autosave and then kept, so a later change of
    // title doesn't start a second copy.
    if (m_autosaveName.isEmpty()) {
        const QString folder = VXAutoRecoverFolder();
        if (folder.isEmpty())
            return;
        const QString name = GetAutosaveFileName(folder, GetTitle());
        // The lock marks the copy as in use for as long as this document lives; a crash leaves
        // a stale lock that the next start sees through.
        auto lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
        // Zero stops a lock from going stale through age alone, so a long session keeps its copy.
        // Qt can still recognise a lock whose process is gone.
        lock->setStaleLockTime(0);
        // Doesn't wait. On failure the name stays empty, so the next autosave starts again from
        // the folder.
        if (!lock->tryLock(0))
            return;
        m_autosaveName = name;
        m_autosaveLock = std::move(lock);
    }
    try {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so an
        // exception or early return leaves the previous copy intact.
        QSaveFile file(m_autosaveName);
        if (!file.open(kVXSaveFileMode))
            return;
        {
            // The block destroys the archive before commit, so it can't touch the file after the
            // replacement.
            CVXArchive ar(&file, CVXArchive::store, m_autosaveName);
            m_job.Serialize(ar);
        }
        if (!file.commit())
            return;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Silent: the next due time tries again, and the last good copy stays.
        return;
    }
    m_autosaveFile = std::make_unique<QFile>(m_autosaveName);
    if (!m_autosaveFile->open(QIODevice::ReadOnly))
        m_autosaveFile.reset();
}

void CLumoraDoc::DeleteAutosave()
{
    if (m_autosaveName.isEmpty())
        return;
    // The handle is closed first, as Windows may refuse to remove an open file. The lock goes
    // last, so the copy stays marked as in use until it is gone.
    m_autosaveFile.reset();
    QFile::remove(m_autosaveName);
    if (m_autosaveLock)
        m_autosaveLock->unlock();
    m_autosaveLock.reset();
    // The empty name makes a repeated call harmless and lets the next autosave choose a new name.
    m_autosaveName.clear();
}
