/*
 * Drives the file type dialog through scripts and checks what it leaves in the node array. The
 * fixture fills four rows, two recognized and two not, and the dialog works on that same array, so
 * edits in its list show up in the nodes. A script is registered first, DoModal then runs it, and
 * the script must bring the dialog to an end. Checks and removals in the list are posted, so they
 * take effect only once the posted messages are processed. Icons, readiness messages, the files
 * needing tools, the type cell and the converter rule are each tested on their own.
 */
#include "import/vximportcommon.h"
#include "import/vxverifytypes.h"

#include "importfixture.h"

#include <QApplication>

namespace {

// A report that only names shapes: a tool table waiting for its converter.
class ShapeNamesAssistant : public IVXToolReportAssistant {
public:
    QString MatchMemorisedFormat(const QByteArray&, unsigned*) override { return {}; }
    // Answers yes for whatever file it is asked about, without reading it.
    int FileContainsShapeNames(const QString&, CVXJob*) override { return 1; }
    unsigned CmdLineNonInteractive(CVXJob*, const QString&, const QString&, const QString&) override { return 0; }
    int GetFormatForLoad(CVXJob*, const QString&, QString*, QString*, unsigned*, unsigned*, unsigned*) override { return 0; }
};

class VerifyTypes : public ImportTest {
protected:
    // The tests name files by these positions: 0 is the Gerber file, 2 the drill file, 1 and 3 are
    // of no known type.
    VerifyTypes()
    {
        files.push_back(Node(CopyData(QStringLiteral("gerber/example_flash_circle.gbr"), QStringLiteral("top.gbr"))));
        files.push_back(Node(MakeFile(QStringLiteral("notes.xyz"), "nothing this reads\n")));
        files.push_back(Node(CopyData(QStringLiteral("excellon/test-drill-spaces.exc"), QStringLiteral("holes.drl"))));
        files.push_back(Node(MakeFile(QStringLiteral("more.xyz"), "nor this\n")));
    }
    // Runs the dialog with the script and answers its result.
    int Run(std::function<void(CVXImportVerifyTypesDlg&)> script)
    {
        // Queued ahead of DoModal, which hands the open dialog to it. The same dlg can be run
        // again, as the format test does.
        vx::test::ModalDriverSeam().Expect<CVXImportVerifyTypesDlg>(std::move(script));
        return dlg.DoModal();
    }

    // Declared before dlg, which takes its address: the array is made first and destroyed last. It
    // is still empty at that point and gets its nodes in the constructor body.
    CVXImportNodeArray files;
    CVXImportVerifyTypesDlg dlg{&files};
};

TEST_F(VerifyTypes, IconFollowsReadinessAndDoubt)
{
    CVXImportListNode& gerber = files[0];
    EXPECT_EQ(VXVerifyTypesIcon(files[1]), VXICON_FAILED);
    gerber.m_bLayerFileConfident = true;
    EXPECT_EQ(VXVerifyTypesIcon(gerber), VXICON_READY);
    gerber.m_bLayerFileConfident = false;
    EXPECT_EQ(VXVerifyTypesIcon(gerber), VXICON_DOUBT);
}

TEST_F(VerifyTypes, OkReportsOnlyTheFirstIncludedFileThatIsNotReady)
{
    files[1].m_bInclude = true;
    files[3].m_bInclude = true;
    // One answer is enough for two presses of OK: the first stops at row 1 without going on to row
    // 3, and the second has nothing to report.
    vx::test::Prompter().Answer(kVXAnswerOk);
    int selected = -1;
    const int result = Run([&](CVXImportVerifyTypesDlg& d) {
        d.OnOK();
        EXPECT_FALSE(d.IsEnded());
        // With no row selected, value(0) is an invalid index of row -1, so the check below fails
        // instead of reading past the list.
        selected = d.GetList()->selectionModel()->selectedRows().value(0).row();
        // Leaving both out lets OK through, whatever their state.
        d.GetList()->ToggleCheck(1);
        d.GetList()->ToggleCheck(3);
        // The unchecking is only queued until here. Without this the second OK would still find
        // both files included.
        vx::test::ProcessPostedMessages();
        d.OnOK();
    });
    EXPECT_EQ(result, vx::IDOK);
    EXPECT_EQ(selected, 1);
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_EQ(Prompts().front(), QStringLiteral("notes.xyz: Cannot import a file of unrecognized type"));
    EXPECT_EQ(vx::test::Prompter().Log().front().level, 3);
    // The list's check mark is written through to the node.
    EXPECT_FALSE(files[1].m_bInclude);
}

TEST_F(VerifyTypes, AToolReportWithoutConverterIsRefused)
{
    ShapeNamesAssistant assistant;
    // Needed only while the node is made, as that is when the file gets its type. It is taken out
    // again at once, because the assistant is a local of this test.
    VXSetToolReportAssistant(&assistant);
    CVXImportNodeArray one{Node(MakeFile(QStringLiteral("apertures.rep"), "D10 ROUND 0.010\nD11 SQUARE 0.020\n"))};
    VXSetToolReportAssistant(nullptr);
    ASSERT_TRUE(one[0].IsToolTableType());
    CVXImportVerifyTypesDlg report(&one);
    vx::test::Prompter().Answer(kVXAnswerOk);
    vx::test::ModalDriverSeam().Expect<CVXImportVerifyTypesDlg>([](CVXImportVerifyTypesDlg& d) {
        // A refused OK leaves the dialog open, so the script has to end it itself.
        d.OnOK();
        EXPECT_FALSE(d.IsEnded());
        d.EndDialog(vx::IDCANCEL);
    });
    EXPECT_EQ(report.DoModal(), vx::IDCANCEL);
    // The message says how to get a converter: the Format cell opens the assistant.
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("apertures.rep: Cannot import a tool table with no specified "
                                                    "converter. Double-click its Format cell to make one with the "
                                                    "Tool Table Import Assistant.")});
}

TEST_F(VerifyTypes, QueuedRemovesAndChecksActOnlyOnTheFileTheyNamed)
{
    const bool included = files[2].m_bInclude;
    Run([&](CVXImportVerifyTypesDlg& d) {
        CVXImportVerifyTypesListCtrl* list = d.GetList();
        // Two removals and a check change of the drill file queued before any is handled.
        list->PostRemove(0);
        list->PostRemove(1);
        list->ToggleCheck(2);
        vx::test::ProcessPostedMessages();
        // Four rows less one. The second removal named notes.xyz at row 1, but the first had moved
        // that file to row 0, so it was dropped and holes.drl, now at row 1, stays.
        EXPECT_EQ(list->Model()->rowCount(), 3);
        d.EndDialog(vx::IDCANCEL);
    });
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].GetFilenameText(), QStringLiteral("notes.xyz"));
    // The check change named a row the first removal moved: dropped.
    EXPECT_EQ(files[1].m_bInclude, included);
    EXPECT_EQ(files[1].GetFilenameText(), QStringLiteral("holes.drl"));
}

TEST_F(VerifyTypes, RemovingEveryRowLeavesNothingNeedingTools)
{
    // Files of unknown type are left out, so the drill file is the only one that can need tools
    // here.
    files[1].m_bInclude = files[3].m_bInclude = false;
    const int result = Run([&](CVXImportVerifyTypesDlg& d) {
        EXPECT_EQ(d.GetFilesNeedingTools().size(), files[2].GetNeedsTools() ? 1 : 0);
        // Messages are handled after each removal, so row 0 names the file that is first at that
        // moment.
        for (int i = 0; i < 4; ++i) {
            d.GetList()->PostRemove(0);
            vx::test::ProcessPostedMessages();
        }
        // An empty list has no file to refuse, so OK goes through.
        d.OnOK();
    });
    EXPECT_EQ(result, vx::IDOK);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(dlg.GetFilesNeedingTools().isEmpty());
}

TEST_F(VerifyTypes, FilesNeedingToolsAreTheIncludedOnesInArrayOrder)
{
    files[0].SetLoadFlavor(LF_FLAVOR_9); // apertures from a table of the job
    files[3].SetLoadFlavor(LF_FLAVOR_9);
    files[3].m_bInclude = false;
    // Asked without running the dialog: the answer comes from the nodes as they are now. files[3]
    // has the same flavor as files[0] but is not included, so it must be missing.
    const QList<CVXImportListNode*>& needing = dlg.GetFilesNeedingTools();
    QList<CVXImportListNode*> expected{&files[0]};
    if (files[2].GetNeedsTools())
        expected << &files[2];
    EXPECT_EQ(needing, expected);
}

TEST_F(VerifyTypes, TheTypeComboOffersNeitherProbeListsNorBoms)
{
    Run([&](CVXImportVerifyTypesDlg& d) {
        // A widget gets keyboard focus only in the active window, and the cell editor is driven by
        // keys.
        QApplication::setActiveWindow(&d);
        d.GetList()->OnCellClick(0, 2);
        CVXInPlaceLoadFlavorsComboBox* combo = d.GetList()->FlavorEditor();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 14);
        // findData answers -1 for an entry the combo does not have.
        EXPECT_EQ(combo->findData(LF_PROBE_LIST), -1);
        EXPECT_EQ(combo->findData(LF_BOM), -1);
        EXPECT_EQ(combo->GetSelectedFlavor(), LF_GERBER);
        combo->setCurrentIndex(combo->findData(LF_FLAVOR_9));
        // Escape ends the edit with the entry shown, as Return does.
        vx::test::PressKey(combo, Qt::Key_Escape);
        d.EndDialog(vx::IDCANCEL);
    });
    EXPECT_EQ(files[0].m_nLoadFlavor, LF_FLAVOR_9);
}

TEST_F(VerifyTypes, ClosingTheTypeCellOnTheTypeItHasKeepsTheFormat)
{
    CVXProgrammableDataFormat handSet;
    handSet.units = 1, handSet.intDigits = 3, handSet.decDigits = 3, handSet.zeroSuppression = 2;
    files[2].m_params.SetLoadPDF(handSet);
    // Text and flavor are kept from before the edit, so the checks compare with the hand-set
    // format and not with a default.
    const QString format = files[2].GetFileparamsText();
    const unsigned flavor = files[2].m_nLoadFlavor;
    // Escape, and the entry it already has picked again with Return.
    for (bool pick : {false, true}) {
        Run([&](CVXImportVerifyTypesDlg& d) {
            QApplication::setActiveWindow(&d);
            d.GetList()->OnCellClick(2, 2);
            CVXInPlaceLoadFlavorsComboBox* combo = d.GetList()->FlavorEditor();
            ASSERT_NE(combo, nullptr);
            if (pick)
                combo->setCurrentIndex(combo->findData(flavor));
            vx::test::PressKey(combo, pick ? Qt::Key_Return : Qt::Key_Escape);
            d.EndDialog(vx::IDCANCEL);
        });
        EXPECT_EQ(files[2].m_nLoadFlavor, flavor);
        EXPECT_EQ(files[2].GetFileparamsText(), format) << (pick ? "picked again" : "escape");
    }
}

TEST_F(VerifyTypes, RescanAfterAFormatChangeOnlyForANewConverter)
{
    // Names are compared without case, so Old.CNV to old.cnv is no change. "ala" in either case
    // never asks for a rescan, even when there was no converter before.
    EXPECT_TRUE(VXConverterChangeRescans(QStringLiteral("old.cnv"), QStringLiteral("new.cnv")));
    EXPECT_FALSE(VXConverterChangeRescans(QStringLiteral("Old.CNV"), QStringLiteral("old.cnv")));
    EXPECT_FALSE(VXConverterChangeRescans(QStringLiteral("old.cnv"), QStringLiteral("ala")));
    EXPECT_FALSE(VXConverterChangeRescans(QString(), QStringLiteral("ALA")));
}

} // namespace
