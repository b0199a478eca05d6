/*
 * Checks how files being imported get the aperture table or drill rack they are drawn with. Tables
 * loaded from a file of the same name are assigned first, the combo then offers the tables of the
 * right kind plus a new default one, and MakeNewDefaultTables finally swaps that placeholder
 * choice for the number of a real table. Nodes carry the choice in m_nToolTableNum throughout;
 * aperture tables are numbered from 0 and drill racks from 128, and a negative number after the
 * swap means that no table could be had.
 */
#include "import/vxassigntools.h"

#include "importfixture.h"

#include <QComboBox>

namespace {

class AssignTools : public ImportTest {
protected:
    // The file itself is not created; the flavor is set by hand, and it decides which kind of
    // table the node can take.
    CVXImportListNode LayerNode(const QString& name, LoadFlavor flavor)
    {
        CVXImportListNode n(&job, dir.filePath(name));
        n.m_nLoadFlavor = flavor;
        return n;
    }
};

TEST_F(AssignTools, ATableFromAFileOfTheSameNamePreassigned)
{
    int ok = 0;
    CVXAperList* apers = job.GetNewAperList(ok);
    // The aperture list and the rack below share one file name, so only the flavor of the node can
    // tell which of them belongs to it.
    apers->SetFileName(QStringLiteral("C:\\cam\\BOARD.rck"));
    CVXDrillRack* unnamed = job.GetNewDrillRack(ok);
    // The tool keeps this rack from being empty when the next one is requested.
    unnamed->AppendNewTool();
    CVXDrillRack* rack = job.GetNewDrillRack(ok);
    rack->SetFileName(QStringLiteral("C:\\cam\\BOARD.rck"));
    CVXImportListNode drill = LayerNode(QStringLiteral("board.drl"), LF_NCDRILL);
    CVXImportListNode art = LayerNode(QStringLiteral("board.gbr"), LF_FLAVOR_9);
    CVXImportListNode kept = LayerNode(QStringLiteral("board.nc"), LF_NCROUT);
    // This file's stem matches the named rack too, but a table that is already assigned must not
    // be replaced.
    kept.m_nToolTableNum = unnamed->GetToolListNumber();
    VXPreassignToolTables({&drill, &art, &kept}, &job);
    EXPECT_EQ(drill.m_nToolTableNum, rack->GetToolListNumber());
    EXPECT_EQ(art.m_nToolTableNum, apers->GetToolListNumber());
    EXPECT_EQ(kept.m_nToolTableNum, unnamed->GetToolListNumber());
    // Backslashes separate folders on every platform, and a dot in a folder name does not start an
    // extension.
    EXPECT_EQ(VXFileStem(QStringLiteral("C:\\cam\\BOARD.rck")), QStringLiteral("BOARD"));
    EXPECT_EQ(VXFileStem(QStringLiteral("/x/y.z/board")), QStringLiteral("board"));
}

TEST_F(AssignTools, TheComboListsTablesOfTheFilesKindAndItsNewDefault)
{
    int ok = 0;
    job.GetNewAperList(ok)->SetName(QStringLiteral("Top"));
    job.GetNewDrillRack(ok)->SetName(QStringLiteral("Holes"));
    job.GetNewAperList(ok); // empty: not listed
    QComboBox combo;
    VXFillImportToolListCombo(combo, &job, NEW_DEFAULT_APERTURE_TABLE, false, true, false);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("New Default Aperture Table"));
    EXPECT_EQ(combo.currentIndex(), 1);
    // A second fill replaces the entries instead of adding to them. No table has the number 12345,
    // so the first entry is selected.
    VXFillImportToolListCombo(combo, &job, 12345, true, false, false);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemData(0).toInt(), 128);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("New Default Drill Table"));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(AssignTools, OneNewDefaultTablePerKindSharedByTheFilesThatChoseIt)
{
    CVXImportListNode a = LayerNode(QStringLiteral("a.gbr"), LF_FLAVOR_9);
    CVXImportListNode b = LayerNode(QStringLiteral("b.gbr"), LF_FLAVOR_9);
    CVXImportListNode c = LayerNode(QStringLiteral("c.gbr"), LF_FLAVOR_9);
    CVXImportListNode d = LayerNode(QStringLiteral("d.drl"), LF_NCDRILL);
    for (CVXImportListNode* n : {&a, &b, &c})
        n->m_nToolTableNum = NEW_DEFAULT_APERTURE_TABLE;
    d.m_nToolTableNum = NEW_DEFAULT_DRILL_TABLE;
    CVXImportAssignToolsDlg::MakeNewDefaultTables({&a, &b, &c, &d});
    ASSERT_GE(a.m_nToolTableNum, 0);
    EXPECT_EQ(b.m_nToolTableNum, a.m_nToolTableNum);
    EXPECT_EQ(c.m_nToolTableNum, a.m_nToolTableNum);
    EXPECT_EQ(job.GetToolList(a.m_nToolTableNum)->GetName(), QStringLiteral("New Default Aperture Table"));
    // The slot after the shared table is missing or empty, which shows that three files led to one
    // table and not to three.
    const CVXToolList* next = job.GetToolList(a.m_nToolTableNum + 1);
    EXPECT_TRUE(!next || next->IsEmpty());
    ASSERT_GE(d.m_nToolTableNum, 128);
    EXPECT_EQ(job.GetToolList(d.m_nToolTableNum)->GetName(), QStringLiteral("New Default Drill Rack"));
}

TEST_F(AssignTools, AFullJobLeavesTheFilesWithoutATableAndSaysSoOnce)
{
    // Starts as 1 so that the loop is entered; GetNewAperList clears it when no slot is left. The
    // limit of 200 only stops the loop if that never happens.
    int ok = 1;
    for (int i = 0; ok && i < 200; ++i)
        if (CVXAperList* list = job.GetNewAperList(ok); ok)
            list->SetName(QStringLiteral("T%1").arg(i));
    CVXImportListNode a = LayerNode(QStringLiteral("a.gbr"), LF_FLAVOR_9);
    CVXImportListNode b = LayerNode(QStringLiteral("b.gbr"), LF_FLAVOR_9);
    a.m_nToolTableNum = b.m_nToolTableNum = NEW_DEFAULT_APERTURE_TABLE;
    // The answer has to be queued before the call that shows the message. Two files fail, but the
    // list of prompts must hold just one entry.
    vx::test::Prompter().Answer(kVXAnswerOk);
    CVXImportAssignToolsDlg::MakeNewDefaultTables({&a, &b});
    EXPECT_LT(a.m_nToolTableNum, 0);
    EXPECT_LT(b.m_nToolTableNum, 0);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("The database is full\nTry removing some aperture tables.")});
}

TEST_F(AssignTools, AnEmptyListIsAcceptedWithoutAWindow)
{
    QList<CVXImportListNode*> none;
    CVXImportAssignToolsDlg dlg(&none);
    EXPECT_EQ(dlg.DoModal(), vx::IDOK);
    // No modal run was recorded, so the OK came without a dialog being opened.
    EXPECT_TRUE(vx::test::ModalDriverSeam().Runs().isEmpty());
}

} // namespace
