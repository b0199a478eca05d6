// Pictures of each dialog and page for looking at, written only when LUMORA_SCREENSHOTS names a
// folder (run under a real display server to see the platform's style).
#include "import/vxassigntools.h"
#include "import/vxformatdlg.h"
#include "import/vximpresults.h"
#include "import/vxverifytypes.h"

#include "importfixture.h"

namespace {

class ImportScreenshots : public ImportTest {
protected:
    // An unset variable and an empty one both skip the test here, before its body opens a dialog.
    void SetUp() override
    {
        folder = qEnvironmentVariable("LUMORA_SCREENSHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "LUMORA_SCREENSHOTS not set";
    }
    // Takes the size hint but no less than 560 x 320, each side by itself: a hint of 400 x 500
    // gives 560 x 500. The name becomes the file name inside the folder.
    void Save(QWidget& w, const QString& name)
    {
        w.resize(w.sizeHint().expandedTo(QSize(560, 320)));
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QString folder;
};

TEST_F(ImportScreenshots, EveryDialogAndPage)
{
    CVXImportNodeArray files;
    files.push_back(Node(CopyData(QStringLiteral("gerber/example_flash_circle.gbr"), QStringLiteral("top.gbr"))));
    files.push_back(Node(CopyData(QStringLiteral("excellon/test-drill-spaces.exc"), QStringLiteral("holes.drl"))));
    files.push_back(Node(MakeFile(QStringLiteral("notes.xyz"), "nothing\n")));
    CVXImportVerifyTypesDlg verify(&files);
    // The script has to be registered before DoModal, which runs it on the open dialog. Ending the
    // dialog inside it is what lets DoModal return.
    vx::test::ModalDriverSeam().Expect<CVXImportVerifyTypesDlg>([&](CVXImportVerifyTypesDlg& d) {
        Save(d, QStringLiteral("verify-types"));
        d.EndDialog(vx::IDCANCEL);
    });
    verify.DoModal();

    CVXImportListNode art(&job, dir.filePath(QStringLiteral("board.gbr")));
    art.m_nLoadFlavor = LF_FLAVOR_9;
    art.m_nToolTableNum = NEW_DEFAULT_APERTURE_TABLE;
    // The list holds pointers, so art must outlive the dialog and files must not grow while it is
    // in use.
    QList<CVXImportListNode*> needing{&art, &files[1]};
    CVXImportAssignToolsDlg assign(&needing);
    vx::test::ModalDriverSeam().Expect<CVXImportAssignToolsDlg>([&](CVXImportAssignToolsDlg& d) {
        Save(d, QStringLiteral("assign-tools"));
        d.EndDialog(vx::IDCANCEL);
    });
    assign.DoModal();

    CVXImportFormatDlg format(QStringLiteral("holes.drl"), CVXProgrammableDataFormat{});
    vx::test::ModalDriverSeam().Expect<CVXImportFormatDlg>([&](CVXImportFormatDlg& d) {
        Save(d, QStringLiteral("format"));
        d.EndDialog(vx::IDCANCEL);
    });
    format.DoModal();

    CVXImportNodeArray imported;
    // The loop works on copies: files keeps its nodes as recognized, and only the copies in
    // imported carry the results.
    for (CVXImportListNode n : {files[0], files[1]}) {
        // The artwork onto a physical layer, so its File page shows the physical-layer row.
        n.SetImportDestination(n.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_PHYSICAL_LAYER);
        n.m_nPhysLayer = 1;
        n.Import();
        imported.push_back(n);
    }
    // This one goes in without Import, so the sheet also has an unimported file to show.
    imported.push_back(files[2]);
    // Set before the sheet is made and emptied at the end, since the setting outlives this test.
    VXSetImpRsltPhysLayerRowFactory(VXExplorerPhysLayerRowFactory());
    CVXImpRsltViewerPropSheet sheet(&job, &imported);
    vx::test::ModalDriverSeam().Expect<CVXImpRsltViewerPropSheet>([&](CVXImpRsltViewerPropSheet& s) {
        // Three files by three pages give nine pictures, results-file0-page0 to
        // results-file2-page2.
        for (int file = 0; file < 3; ++file) {
            for (int page = 0; page < 3; ++page) {
                s.SetActivePage(page);
                Save(s, QStringLiteral("results-file%1-page%2").arg(file).arg(page));
            }
            s.SetActivePage(0);
            s.ShowNextFile();
        }
        s.PressButton(vx::PSBTN_CANCEL);
    });
    sheet.DoModal();
    VXSetImpRsltPhysLayerRowFactory({});
}

} // namespace
