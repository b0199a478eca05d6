#pragma once
// The program's document: one job, the format it came from, the save-modified questions, merge,
// and the AutoRecover copy.

#include "vx/document.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QFile>
#include <QLockFile>

#include <memory>

class CVXStepAndRepeatInfo;

// Commands the document handles beyond the framework's.
inline constexpr uint32_t ID_FILE_MERGE_JOB = 33553;
inline constexpr uint32_t ID_VIEW_GRID_SETUP = 33592;

class CLumoraDoc : public vx::Document, public IVXDocument {
public:
    CLumoraDoc();
    ~CLumoraDoc() override;

    VX_DECLARE_COMMAND_MAP()
public:
    CVXJob& GetJob() { return m_job; }

    // Framework overrides.
    void Serialize(CVXArchive& ar) override;
    bool IsModified() const override { return vx::Document::IsModified(); }
    bool IsModified() override { return vx::Document::IsModified(); }
    void SetModifiedFlag(bool modified = true) override { vx::Document::SetModifiedFlag(modified); }
    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    void UpdateAllViews(QObject* sender, int hint, const VXHintObject& object = {}) override;

    // The document's own operations.
    int GetFileFormat() override { return m_fileFormat; }
    void SetFileFormat(int format) { m_fileFormat = format; }
    // The format a Save As dialog chose; it becomes the document's only when that save succeeds.
    void SetPendingFileFormat(int format) { m_pendingFormat = format; }
    QIODevice* GetAutosaveFile() override { return m_autosaveFile.get(); }
    const QString& GetAutosaveName() const { return m_autosaveName; }
    void ShowStepAndRepeatProperties(CVXStepAndRepeatInfo* info) override;
    void ShowObjectProperties(CVXDrawRef* ref) override;
    int PickObjectWithQuery(CVXDrawRef* ref, QObject* parent) override;
    void AfterLoad();
    // Writes the AutoRecover copy (the application calls it when the autosave time is due).
    void Autosave();
    void DeleteAutosave();

    CVXRect GetVisibleExtents(int flag, const CVXLayerGroup* group = nullptr) const;
    void SetCurrentLocation(CVXPoint point);
    int GetDisplayUnits() const { return m_job.GetDisplayUnits(); }
    void SetDisplayUnits(int units);

    // Commands.
    void OnFileSave() override;
    void OnFileSaveAs() override;
    void OnFileMergeJob();
    void OnUpdateFileMergeJob(vx::CmdUI& ui);
    // View > Grid Setup: the grid dialog over the job.
    void OnViewGridSetup();

private:
    // Format becomes 0, the path takes the workfile extension and joins the recent-file list.
    void ConvertToWorkfile();
    // Presents the document as a new untitled job (after an open into it failed).
    friend class VXSingleDocTemplate;

    CVXJob m_job;
    int m_fileFormat = 0;
    int m_pendingFormat = -1;
    std::unique_ptr<QFile> m_autosaveFile;
    QString m_autosaveName;
    std::unique_ptr<QLockFile> m_autosaveLock;
    // The name a conversion gave; saving over an existing file of that name asks first.
    QString m_convertedPath;
};
