// The row menu: each command through the scripted popup and file dialog, the table operations
// through a fake where the Scale dialog would open.
#include "tooltablefixture.h"

#include "tooltables/vxtooltablectrl.h"

#include "vx/popupmenu.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Records which items of each popup were enabled, then answers as scripted.
class MenuUi : public vx::test::ScriptedUi {
public:
    int TrackPopup(vx::PopupMenu& menu, QPoint point) override
    {
        // The states are read before the base class answers, and separators have an entry in the
        // list too. Load Custom is therefore index 3: Scale, Delete, separator, Load Custom.
        QList<bool> enabled;
        for (QAction* a : menu.Menu().actions())
            enabled << a->isEnabled();
        this->enabled << enabled;
        return ScriptedUi::TrackPopup(menu, point);
    }
    QList<QList<bool>> enabled;
};

// Where the Scale dialog would open: records the tool and answers as told.
class FakeOps : public IVXToolTableOps {
public:
    bool ScaleOneTool(CVXTool* tool, QString& error) override
    {
        scaled << tool;
        // Apertures and drills have both lengths doubled, so 1'000'000 becomes 2'000'000. A probe
        // is neither, so the cast gives null and the base class answers.
        if (auto* a = dynamic_cast<CVXApertureOrDrillTool*>(tool))
            return a->AdjustSize(2.0, 2.0);
        return IVXToolTableOps::ScaleOneTool(tool, error);
    }
    QList<CVXTool*> scaled;
};

class MenuTest : public ToolTableTest {
protected:
    MenuTest()
    {
        // Both setters hand back what was installed before, which the destructor needs to put
        // back. The grid is shown at a fixed size so that the cell rectangles Choose asks for have
        // a place on the screen.
        previousUi = vx::SetUi(&ui);
        previousOps = VXSetToolTableOps(&ops);
        grid.resize(900, 400);
        grid.show();
    }
    ~MenuTest() override
    {
        // This body runs before ui and ops are destroyed, so the program is not left pointing at
        // dead objects. The last check fails a test if ui lists anything as unscripted.
        VXSetToolTableOps(previousOps);
        vx::SetUi(previousUi);
        EXPECT_TRUE(ui.Unscripted().isEmpty());
    }
    // A right click on the item's short-name cell, choosing id (0 dismisses the menu).
    void Choose(int item, int id)
    {
        // The answer has to be in place before OnContextMenu opens the popup that takes it. The
        // item is the row on screen, which in a sorted grid need not be the tool's index in the
        // table.
        ui.AnswerPopup(id);
        const QRect cell = grid.visualRect(grid.model()->index(item, 1));
        grid.OnContextMenu(grid.viewport()->mapToGlobal(cell.center()));
    }
    QStringList ShortNames() const
    {
        QStringList names;
        for (int item = 0; item < grid.GetItemCount(); ++item)
            names << grid.model()->index(item, 1).data().toString();
        return names;
    }

    // ui and ops stand before grid, so they are destroyed after it and still exist while the grid
    // is torn down.
    MenuUi ui;
    FakeOps ops;
    vx::Ui* previousUi = nullptr;
    IVXToolTableOps* previousOps = nullptr;
    CVXToolTableCtrl grid;
};

} // namespace

TEST_F(MenuTest, ToolRowsOnlyAndLoadCustomForAperturesOnly)
{
    AddAperture(kShapeRound, 1'000'000);
    grid.SetToolList(apers);
    Choose(0, ID_TOOLTABLE_CANCEL);
    ASSERT_EQ(ui.Popups().size(), 1);
    EXPECT_EQ(ui.Popups()[0],
              QStringList({"&Scale..\tS", "&Delete\tCtrl+Del", "", "&Load Custom\tL", "&Copy\tC", "", "Canc&el\tESC"}));
    EXPECT_TRUE(ui.enabled[0][3]);
    EXPECT_EQ(grid.GetSelectedItem(), 0);
    // The blank row and the space below the rows have no menu.
    const QRect blank = grid.visualRect(grid.model()->index(1, 1));
    grid.OnContextMenu(grid.viewport()->mapToGlobal(blank.center()));
    grid.OnContextMenu(grid.viewport()->mapToGlobal(blank.center() + QPoint(0, 5 * blank.height())));
    EXPECT_EQ(ui.Popups().size(), 1);

    AddDrill(1'000'000);
    grid.SetToolList(drills);
    Choose(0, 0);
    EXPECT_FALSE(ui.enabled[1][3]);
}

TEST_F(MenuTest, CopyOfAFormulaAperture)
{
    CVXAperture* thermal = AddFormula(16);
    // Code 20 would show up if the code were copied too: the copy is expected to have 11.
    thermal->SetToolSelectCode(20);
    AddAperture(kShapeRound, 1'000'000);
    CVXFormulaCustomParamSet set;
    thermal->GetCustomToolDescription()->GetParamSet(set, 1);
    set.params[1].nmValue = 2'500'000;
    set.params[5].strValue = QStringLiteral("Square");
    ASSERT_TRUE(thermal->GetCustomToolDescription()->SetParamSet(set, 1));
    thermal->SetInvisibility(1);
    grid.SetToolList(apers);

    Choose(0, ID_TOOLTABLE_COPY);
    ASSERT_EQ(apers->GetNTools(), 3);
    CVXAperture* copy = apers->GetTool(2);
    EXPECT_EQ(copy->GetShape(), kShapeCustom);
    EXPECT_EQ(copy->GetConstCustomToolDescription()->GetFormulaShape(), 16);
    EXPECT_EQ(copy->GetConstCustomToolDescription()->GetParams(), thermal->GetConstCustomToolDescription()->GetParams());
    EXPECT_TRUE(copy->IsInvisible());
    // The code is the one the table gave it.
    EXPECT_EQ(copy->GetToolSelectCode(), 11);
    EXPECT_EQ(grid.GetSelectedItem(), 2);
    EXPECT_TRUE(Prompts().isEmpty());
}

TEST_F(MenuTest, CopyInASortedGridCopiesTheClickedTool)
{
    AddAperture(kShapeRound, 3'000'000);
    AddAperture(kShapeRectangle, 1'000'000, 400'000);
    AddAperture(kShapeRound, 2'123'456); // more decimals than the job shows
    grid.SetToolList(apers);
    grid.OnColumnClick(7);
    ASSERT_EQ(ShortNames(), QStringList({"D11", "D12", "D10", ""}));
    // Row 1 on screen is D12, which is tool 2 in the table. Taking the row number for the tool
    // number would copy the rectangle D11, and the checks of width and shape below would catch
    // that.
    Choose(1, ID_TOOLTABLE_COPY);
    // The third width shows the rounding: 2'123'456 is 2.123456 mm, which at four decimals is
    // 2.1235, so the copy gets 2'123'500.
    ASSERT_EQ(apers->GetNTools(), 4);
    // The copy has the lengths as shown, at the job's precision.
    EXPECT_EQ(apers->GetTool(3)->GetWidth(), 2'123'500);
    EXPECT_EQ(apers->GetTool(3)->GetShape(), kShapeRound);
    // Afterwards the grid shows the table's order, the copy last and selected.
    EXPECT_EQ(ShortNames(), QStringList({"D10", "D11", "D12", "D13", ""}));
    EXPECT_EQ(grid.GetSelectedItem(), 3);
}

TEST_F(MenuTest, DeleteRenumbersAndRefusesAToolInUse)
{
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(apers->GetAperListNum());
    for (int i = 0; i < 3; ++i)
        AddAperture(kShapeRound, 1'000'000 * (i + 1));
    // The point uses tool number 2, the third aperture, and that is why the first delete is
    // refused.
    layer->AppendPoint(CVXPointObj::Make(0, 0, 2));
    grid.SetToolList(apers);

    ExpectMessages();
    Choose(2, ID_TOOLTABLE_DELETE);
    EXPECT_EQ(Prompts(), QStringList{"Error removing item from table"});
    EXPECT_EQ(apers->GetNTools(), 3);
    Choose(1, ID_TOOLTABLE_DELETE);
    EXPECT_EQ(ShortNames(), QStringList({"D10", "D12", ""}));
    // Tool numbers are positions in the table, so removing tool 1 has to move the point from 2 to
    // 1, or it would name a position that no longer exists. The D-codes stay: D12 is still D12 at
    // its new position.
    EXPECT_EQ((*layer->Points().GetChunk(0))[0].GetToolNumber(), 1);
    EXPECT_EQ(apers->GetTool(1)->GetWidth(), 3'000'000);
    EXPECT_EQ(grid.GetSelectedItem(), 1);
    // The last tool deleted: the one before it is selected.
    layer->DeleteContents();
    // This works because the layer was emptied first; with the point still on it, D12 would be
    // refused as before.
    Choose(1, ID_TOOLTABLE_DELETE);
    EXPECT_EQ(grid.GetSelectedItem(), 0);
}

TEST_F(MenuTest, DeleteOfTheOnlyToolLeavesTheBlankRowUnselected)
{
    AddDrill(1'000'000);
    grid.SetToolList(drills);
    Choose(0, ID_TOOLTABLE_DELETE);
    EXPECT_EQ(drills->GetNTools(), 0);
    EXPECT_EQ(grid.GetItemCount(), 1);
    EXPECT_EQ(grid.GetSelectedItem(), -1);
}

TEST_F(MenuTest, ScaleGoesThroughTheTableOperations)
{
    CVXDrill* d = AddDrill(1'000'000);
    grid.SetToolList(drills);
    Choose(0, ID_TOOLTABLE_SCALE);
    EXPECT_EQ(ops.scaled, QList<CVXTool*>{d});
    EXPECT_EQ(d->GetWidth(), 2'000'000);
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), "2.0000");
    EXPECT_EQ(grid.GetSelectedItem(), 0);
    // A probe cannot be scaled: the answer is shown, the rows rebuilt all the same.
    AddProbe(0, 1'000'000, 500'000);
    grid.SetToolList(probes);
    ExpectMessages();
    Choose(0, ID_TOOLTABLE_SCALE);
    EXPECT_EQ(Prompts(), QStringList{"This feature not enabled"});
}

TEST_F(MenuTest, LoadCustomWithThreeFiles)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char* name : {"ring.cap", "bar.CAP", "dot.cap"}) {
        paths << dir.filePath(QString::fromLatin1(name));
        // The file object ends with its pass of the loop, which closes the file, so the text is
        // written out before the menu command reads it.
        QFile f(paths.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CAP 1\nUNITS MM\nCIRCLE 0 0 0.5\n");
    }
    CVXAperture* clicked = AddAperture(kShapeRound, 1'000'000);
    AddAperture(kShapeSquare, 1'000'000);
    grid.SetToolList(apers);
    ui.AnswerFileDialog({true, paths, 0});
    Choose(0, ID_TOOLTABLE_LOADCUSTOM);

    ASSERT_EQ(ui.FileRequests().size(), 1);
    const vx::FileDialogRequest& request = ui.FileRequests()[0];
    EXPECT_EQ(request.mode, vx::FileDialogRequest::OpenMany);
    EXPECT_EQ(request.filters, QStringList{"Custom Aperture Files (*.CAP)"});
    EXPECT_EQ(request.defaultSuffix, "CAP");
    // Three files and two tools give four: the first file goes into the clicked aperture and the
    // other two are appended, so ring.cap is tool 0 and dot.cap is tool 3.
    ASSERT_EQ(apers->GetNTools(), 4);
    EXPECT_EQ(clicked->GetShape(), kShapeCustom);
    EXPECT_EQ(clicked->GetConstCustomToolDescription()->GetName(), paths[0]);
    EXPECT_FALSE(clicked->IsUndefined());
    EXPECT_EQ(apers->GetTool(3)->GetConstCustomToolDescription()->GetName(), paths[2]);
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), "Custom");
    EXPECT_EQ(grid.model()->index(0, 7).data().toString(), paths[0]);
    EXPECT_EQ(grid.GetSelectedItem(), 3);
    EXPECT_TRUE(Prompts().isEmpty());
}

TEST_F(MenuTest, LoadCustomOfABadFileNamesTheFileAndLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.cap"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CAP 1\nUNITS MM\nCIRCLE 0 0\n");
    f.close();
    CVXAperture* a = AddFormula(18);
    grid.SetToolList(apers);
    ui.AnswerFileDialog({true, {path}, 0});
    ExpectMessages();
    Choose(0, ID_TOOLTABLE_LOADCUSTOM);
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_TRUE(Prompts()[0].contains(path));
    EXPECT_TRUE(Prompts()[0].contains("line 3")) << Prompts()[0].toStdString();
    // A failed load does change the clicked aperture: formula shape 18 is gone, replaced by 14,
    // and the row shows Undefined.
    EXPECT_TRUE(a->IsUndefined());
    EXPECT_EQ(a->GetConstCustomToolDescription()->GetFormulaShape(), 14);
    EXPECT_EQ(grid.model()->index(0, 7).data().toString(), "Undefined");
    // A cancelled dialog changes nothing.
    ui.AnswerFileDialog({});
    Choose(0, ID_TOOLTABLE_LOADCUSTOM);
    EXPECT_EQ(apers->GetNTools(), 1);
}

TEST_F(MenuTest, AFullTableStopsCopyBeforeAnyChange)
{
    apers->GrowToNTools(kVXMaxTools);
    // The first tool gets a width so that a copy written over the last tool would show: that one
    // must still be 0 wide.
    apers->GetTool(0)->SetWidth(1'000'000);
    grid.SetToolList(apers);
    ExpectMessages();
    Choose(0, ID_TOOLTABLE_COPY);
    EXPECT_EQ(Prompts(), QStringList{"The database is full\nTry making space available in the current table."});
    EXPECT_EQ(apers->GetNTools(), kVXMaxTools);
    EXPECT_EQ(apers->GetTool(kVXMaxTools - 1)->GetWidth(), 0);
}
