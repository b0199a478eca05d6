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
    // The file is read in full into a scratch job; the open job gives way only once that read
    // has succeeded. An empty file is refused.
    void LoadContents(CVXArchive& ar) override;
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

    // The editing commands hand the marked data to the editing library, which edits, records
    // the undo and redraws; Cut copies before it deletes.
    void OnEditOffset();
    void OnEditMirrorY();
    void OnEditMirrorX();
    void OnEditRotate();
    void OnEditScale();
    void OnEditFill();
    void OnEditBedSize();
    void OnEditArray();
    void OnEditPasteTo();
    void OnEditDelete();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditFilterSelection();
    void OnEditClip();
    void OnUpdateEditMarked(vx::CmdUI& ui);
    void OnUpdateEditFill(vx::CmdUI& ui);
    void OnUpdateEditClip(vx::CmdUI& ui);
    void OnUpdateEditPaste(vx::CmdUI& ui);
    void OnUpdateEditPasteTo(vx::CmdUI& ui);

    void OnRedrawAll();
    void OnUnits();
    void OnCreateMode(int commandId);
    void OnImport();
    void OnAllLayersMode(int commandId);
    void OnToggleLabels(int commandId);
    void OnUpdateToggleLabels(vx::CmdUI& ui);
    void OnGridMarks();
    void OnCursorToGrid();
    void OnUpdateGrid(vx::CmdUI& ui);
    void OnGridSetup();
    void OnZeroRelative();
    void OnZeroUser();
    void OnQuery();
    void OnProperties();
    void OnExportScript(int commandId);
    void OnLayerInformation();
    void OnShowHideLayers();
    void OnSendMail() {}
    void OnFeatureNotEnabled();
    void OnUpdateGreyed(vx::CmdUI& ui) { ui.Enable(false); }

private:
    // Copy's steps (Cut runs them before Delete's).
    void CopyMarkedData();
    void DeleteMarkedData();

    // Format becomes 0, the path takes the workfile extension and joins the recent-file list.
    void ConvertToWorkfile();
    // The views, the view settings and the DFM views follow a job just read.
    void ShowLoadedJob();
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
