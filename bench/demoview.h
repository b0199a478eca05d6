/*
 * Imports the demo layers into a document, attaches a view and draws it, so that a benchmark
 * starts with the first draw already done. Open does all of this in order, and the view may be
 * used only after it returned true.
 */
#pragma once
// The demo job (resources/demo) in a document shown by an editor view whose client is
// 1920 x 1080, drawn once, for the view's benchmarks. Run with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"
#include "boardfiles.h"

#include "view/vxview.h"

#include "document/lumoradoc.h"
#include "vxdb/vxjob.h"
#include "vxip/vximportfiles.h"

#include <QApplication>

#include <memory>

inline constexpr int kWidth = 1920, kHeight = 1080;

inline QStringList DemoFiles()
{
    return VXBoardLayerFiles("LUMORA_DEMO_DIR", "resources/demo");
}

inline bool ImportAll(CVXJob& job, const QStringList& files)
{
    QString error;
    // An empty file list counts as failure, so a missing folder is not measured as an empty board.
    if (files.isEmpty() || !VXImportFilesIntoJob(job, files, &error))
        return false;
    job.UpdateLastUsed();
    return true;
}

struct DemoView {
    CLumoraDoc doc;
    std::unique_ptr<CVXView> view;

    bool Open()
    {
        VXBenchApplication();
        // The document is a member of this struct and ends with it, so it must not delete itself.
        doc.SetAutoDelete(false);
        if (!ImportAll(doc.GetJob(), DemoFiles()))
            return false;
        view = std::make_unique<CVXView>();
        // A frame or scroll bars would take pixels from the viewport, and the size check at the
        // end would fail.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(kWidth, kHeight);
        doc.AddView(view.get());
        view->show();
        view->OnInitialUpdate();
        view->DrawNow();
        return view->viewport()->size() == QSize(kWidth, kHeight);
    }
    ~DemoView()
    {
        // Detached while both still exist; the members then go in reverse order, the view before
        // the document.
        if (view)
            doc.RemoveView(view.get());
    }
};
