// File > Import of an RS-274-D layer and the aperture table of its D codes, through the program's
// import dialogs with scripted answers: the file dialog, Verify Types, Assign Tools and the
// import results.
#include "import/vxassigntools.h"
#include "import/vximportexplorerdialogs.h"
#include "import/vximpresults.h"
#include "import/vxverifytypes.h"

#include "importfixture.h"

#include "explorer/vxexploreredits.h"
#include "tooltables/vxtooltableeditor.h"

#include <QApplication>
#include <QFileInfo>

namespace {

class ImportEndToEnd : public ImportTest {
protected:
    // The D codes l1.off selects, each a round aperture of its own width.
    static constexpr int kCodes[] = {10, 11, 12, 13, 14, 17, 18, 21, 23, 25, 27, 28, 30, 34, 41, 43,
                                    44, 47, 48, 49, 50, 52, 53, 56, 58, 61, 65, 66, 68, 73, 75, 76,
                                    79, 80, 81, 83, 87, 88, 101, 331, 357, 359, 364, 370, 381, 383};

    // File > Import with the dialogs scripted so far, OK on the results sheet; the File page's
    // status line. The explorer's dialogs go back to `previous` whatever happens.
    bool ImportAndAcceptTheResults(IVXExplorerDialogs* previous, bool* tablesImported, QString* fileStatus)
    {
        vx::test::ModalDriverSeam().Expect<CVXImpRsltViewerPropSheet>([=](CVXImpRsltViewerPropSheet& s) {
            *fileStatus = s.FilePage().GetStatusText();
            s.PressButton(vx::PSBTN_OK);
        });
        QString error;
        const bool ok = ImportFilesIntoJob(&job, tablesImported, error);
        VXSetExplorerDialogs(previous);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    // The designer's aperture table, saved in the tool-table editor as an .APR file.
    QString SaveTableInTheEditor(const QString& path)
    {
        CVXJob designer;
        int ok = 0;
        CVXAperList* table = designer.GetNewAperList(ok);
        EXPECT_TRUE(ok);
        table->SetName(QStringLiteral("ekf"));
        for (int code : kCodes) {
            CVXAperture* a = table->AppendNewTool();
            a->SetToolSelectCode(code);
            a->SetShape(kShapeRound);
            a->SetWidth(100'000 + code * 1'000);
        }
        CVXToolTableEditor editor(table);
        vx::test::ScriptedUiSeam().AnswerFileDialog({true, {path}});
        vx::test::ModalDriverSeam().Expect<CVXToolTableEditor>([](CVXToolTableEditor& e) {
            vx::test::Click(e, CVXToolTableEditor::IDC_SAVE);
            e.OnOK();
        });
        editor.DoModal();
        return path;
    }
};

TEST_F(ImportEndToEnd, AnRs274dLayerWithTheApertureTableOfItsDCodes)
{
    const QString off = CopyData(QStringLiteral("import/ekf-rs274d/l1.off"), QStringLiteral("l1.off"));
    const QString apr = SaveTableInTheEditor(dir.filePath(QStringLiteral("ekf.APR")));
    ASSERT_TRUE(QFileInfo::exists(apr));

    CVXImportExplorerDialogs dialogs;
    IVXExplorerDialogs* previous = VXSetExplorerDialogs(&dialogs);
    vx::test::ScriptedUiSeam().AnswerFileDialog({true, {off, apr}});
    vx::test::ModalDriverSeam().Expect<CVXImportVerifyTypesDlg>([](CVXImportVerifyTypesDlg& d) {
        CVXImportVerifyTypesModel* model = d.GetList()->Model();
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->Node(0)->m_nLoadFlavor, LF_FLAVOR_9);
        EXPECT_EQ(model->Node(1)->m_nLoadFlavor, LF_APERTURE_LIST);
        EXPECT_EQ(model->Node(1)->m_nToolsRead, int(std::size(kCodes)));
        d.OnOK();
    });
    int chosen = -1;
    vx::test::ModalDriverSeam().Expect<CVXImportAssignToolsDlg>([&](CVXImportAssignToolsDlg& d) {
        QApplication::setActiveWindow(&d);
        CVXImportAssignToolsListCtrl* list = d.GetList();
        ASSERT_EQ(list->Model()->rowCount(), 1);
        EXPECT_EQ(list->Model()->Node(0)->GetFilenameText(), QStringLiteral("l1.off"));
        list->OnCellClick(0, 1);
        CVXImpInPlaceToolListCombo* combo = list->ToolListEditor();
        ASSERT_NE(combo, nullptr);
        // The imported table, and the new default one; never a drill table.
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), QStringLiteral("New Default Aperture Table"));
        combo->setCurrentIndex(0);
        chosen = combo->GetSelectedSlot();
        vx::test::PressKey(combo, Qt::Key_Return);
        EXPECT_EQ(list->Model()->Node(0)->m_nToolTableNum, chosen);
        d.OnOK();
    });
    bool tablesImported = false;
    QString fileStatus;
    ASSERT_TRUE(ImportAndAcceptTheResults(previous, &tablesImported, &fileStatus));
    EXPECT_TRUE(tablesImported);
    EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
    EXPECT_EQ(vx::test::ScriptedUiSeam().FileRequests().back().acceptLabel, QStringLiteral("Import"));

    // The table: read whole from the editor's file into a table of the job.
    ASSERT_GE(chosen, 0);
    const CVXToolList* table = job.GetToolList(chosen);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetName(), QStringLiteral("ekf"));
    ASSERT_EQ(table->GetNTools(), int(std::size(kCodes)));
    for (int i = 0; i < table->GetNTools(); ++i) {
        const auto* a = static_cast<const CVXAperture*>(table->GetToolAt(i));
        EXPECT_EQ(a->GetToolSelectCode(), kCodes[i]);
        EXPECT_EQ(a->GetWidth(), 100'000 + kCodes[i] * 1'000);
    }
    // The layer: every draw (D01) and flash (D03) of the file, drawn with the chosen table.
    const CVXDataLayer* layer = job.GetNthDataLayer(0);
    ASSERT_FALSE(layer->IsBlank());
    EXPECT_EQ(layer->GetToolListNum(), chosen);
    EXPECT_EQ(layer->CountLines(), 9915);
    EXPECT_EQ(layer->CountPoints(), 4242);
    EXPECT_EQ(layer->GetImportRecord().flavour, LF_FLAVOR_9);
    EXPECT_TRUE(job.GetNthDataLayer(1) == nullptr || job.GetNthDataLayer(1)->IsBlank());
    EXPECT_EQ(fileStatus, QStringLiteral("0 errors, 0 warnings, 0 messages"));
}

// RS-274-D without its aperture list, given a new default table: every D code the file selects
// becomes an undefined aperture of that table, and the layer holds every pad and trace.
TEST_F(ImportEndToEnd, AnRs274dLayerWithANewDefaultApertureTable)
{
    const QString off = MakeFile(QStringLiteral("art.off"), "D10*\nX1000Y1000D03*\nX2000Y1000D03*\n"
                                                             "D11*\nX0Y0D02*\nX3000Y0D01*\nY2000D01*\n"
                                                             "D12*\nX4000Y4000D03*\nM02*\n");
    CVXImportExplorerDialogs dialogs;
    IVXExplorerDialogs* previous = VXSetExplorerDialogs(&dialogs);
    vx::test::ScriptedUiSeam().AnswerFileDialog({true, {off}});
    vx::test::ModalDriverSeam().Expect<CVXImportVerifyTypesDlg>([](CVXImportVerifyTypesDlg& d) {
        ASSERT_EQ(d.GetList()->Model()->Node(0)->m_nLoadFlavor, LF_FLAVOR_9);
        d.OnOK();
    });
    vx::test::ModalDriverSeam().Expect<CVXImportAssignToolsDlg>([&](CVXImportAssignToolsDlg& d) {
        QApplication::setActiveWindow(&d);
        d.GetList()->OnCellClick(0, 1);
        CVXImpInPlaceToolListCombo* combo = d.GetList()->ToolListEditor();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(QStringLiteral("New Default Aperture Table")));
        vx::test::PressKey(combo, Qt::Key_Return);
        d.OnOK();
    });
    bool tablesImported = false;
    QString fileStatus;
    ASSERT_TRUE(ImportAndAcceptTheResults(previous, &tablesImported, &fileStatus));
    EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());

    const CVXDataLayer* layer = job.GetNthDataLayer(0);
    ASSERT_FALSE(layer->IsBlank());
    EXPECT_EQ(layer->CountPoints(), 3);
    EXPECT_EQ(layer->CountLines(), 2);
    const CVXToolList* table = job.GetToolList(layer->GetToolListNum());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetName(), QStringLiteral("New Default Aperture Table"));
    ASSERT_EQ(table->GetNTools(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->GetToolAt(i)->GetToolSelectCode(), 10 + i);
        EXPECT_TRUE(table->GetToolAt(i)->IsUndefined());
    }
    EXPECT_EQ(fileStatus, QStringLiteral("Warning: 3 of 3 apertures imported are undefined"));
}

} // namespace
