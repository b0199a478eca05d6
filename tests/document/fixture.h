#pragma once
// A headless program around the document: the services it calls recorded, the autosave folder
// and the profile in a temporary folder, scripted prompts, dialogs and file dialogs.

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "document/lumoradocmanager.h"

#include "vx/recentfilelist.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"

#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RecordingServices : public VXDefaultAppServices {
public:
    bool IsExitRequested() override { return exitRequested; }
    void SetExplorerJob(CVXJob* job) override { explorerJob = job; }
    IVXDocument* GetActiveDocument() override { return activeDocument; }
    QString GetDefaultDirectory(int) override { return defaultDir; }
    void SetDefaultDirectory(int, const QString& dir) override { defaultDir = dir; }
    bool exitRequested = false;
    CVXJob* explorerJob = nullptr;
    IVXDocument* activeDocument = nullptr;
    QString defaultDir;
};

class DocFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A workfile holding data layers with these names.
    QString WriteJob(const QString& name, const QStringList& layers);
    static QStringList LayerNames(CVXJob& job);
    static QByteArray Bytes(const QString& path);
    void WriteBytes(const QString& path, const QByteArray& bytes);
    CLumoraDoc* Doc() const { return dynamic_cast<CLumoraDoc*>(tmpl->GetFirstDocument()); }
    // The next file dialog answers path with the filter at index.
    void AnswerFile(const QString& path, int filter = 0);
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString AutoFolder() const { return dir.filePath("AutoRecover"); }

    // The program's own string table.
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir dir;
    QMdiArea area;
    RecordingServices services;
    vx::RecentFileList recent{4};
    CLumoraDocManager manager;
    VXSingleDocTemplate* tmpl = nullptr;
};
