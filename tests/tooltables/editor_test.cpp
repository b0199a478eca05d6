// The Tool Table Editor run through the scripted modal driver: Cancel puts the table and the
// objects' tool numbers back after every operation, OK keeps the changes, the backup never
// stays in the job, and Save writes the native file or the listing by the name's extension.
#include "tooltablefixture.h"

#include "tooltables/vxtooltablectrl.h"
#include "tooltables/vxtooltableeditor.h"
#include "tooltables/vxtoolscale.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxunits.h"
#include "vxui/vxtoollistcombo.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// Replaces the application's modal driver and user interface for the length of one test, and gives
// one layer objects that use the aperture table. Operations that renumber tools can then be
// checked on the objects too.
class ToolEditorTest : public ToolTableTest {
protected:
    ToolEditorTest()
    {
        vx::SetModalDriver(&driver);
        vx::SetUi(&ui);
        apers->SetFileName(QStringLiteral("/boards/top.apr"));
        layer = job.GetNthDataLayer(2);
        // Ties the layer to the table, so that the layer's objects follow when the table's tools
        // are merged or removed.
        layer->SetAperListNum(apers->GetAperListNum());
        // D10 and D12 alike, D11 unused, D13 used: Compress merges D12 into D10 and drops D11.
        AddAperture(kShapeRound, 1'000'000);
        AddAperture(kShapeSquare, 500'000);
        AddAperture(kShapeRound, 1'000'000);
        AddAperture(kShapeRectangle, 800'000, 400'000);
        // Object tool numbers count from 0, so 0 is D10, 2 is D12 and 3 is D13. Number 1 is left
        // out to make D11 unused.
        for (int t : {0, 2, 3, 2, 0})
            layer->AppendPoint(CVXPointObj::Make(1000 * t, 0, t));
        layer->AppendLine(CVXLineObj::MakeSegment(0, 0, 1000, 0, 3));
    }
    ~ToolEditorTest() override
    {
        // The driver and the user interface are members and are about to be destroyed, so the
        // global pointers to them must be cleared first. The units chooser is global too and would
        // otherwise carry over into the next test.
        vx::SetModalDriver(nullptr);
        vx::SetUi(nullptr);
        VXSetToolUnitsChooser({});
        // Fails the test if the code asked the user something for which no answer had been
        // prepared.
        EXPECT_TRUE(ui.Unscripted().isEmpty());
    }

    // Runs the editor over the table; the script acts on it and ends it.
    int Run(CVXToolList* table, std::function<void(CVXToolTableEditor&)> script)
    {
        // The script is queued before DoModal(), which runs it in place of waiting for the user.
        // The script must call OnOK() or OnCancel(), and that decides the returned code.
        driver.Expect<CVXToolTableEditor>(std::move(script));
        CVXToolTableEditor editor(table);
        return editor.DoModal();
    }

    // What a table and its layer hold: every tool's values and every object's record.
    QByteArray Snapshot(CVXToolList* list) const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << list->GetName() << list->GetFileName() << list->GetDisplayUnits() << list->GetNTools();
        for (int i = 0; i < list->GetNTools(); ++i)
            out << list->GetToolAt(i)->GetStrText(3) << list->GetToolAt(i)->IsUndefined();
        // Writes each record as raw bytes, chunk by chunk, so a change in any field shows, tool
        // numbers included. Such bytes are only meant for comparison within one run.
        const auto records = [&out](const auto& objects) {
            for (int32_t c = 0; c < objects.GetChunkCount(); ++c)
                for (int32_t s = 0; s < objects.GetChunk(c)->GetCount(); ++s)
                    out << QByteArray(reinterpret_cast<const char*>(&(*objects.GetChunk(c))[s]),
                                      sizeof((*objects.GetChunk(c))[s]));
        };
        records(layer->Points());
        records(layer->Lines());
        return bytes;
    }
    // The tables the job offers in its lists of tables.
    QStringList OfferedTables()
    {
        // Built anew on each call, so it lists what the job offers at that moment, even while an
        // editor is open.
        CVXToolListComboBoxBOMAlistRackProbeTable combo;
        combo.Refill(&job, -1);
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        return texts;
    }

    vx::test::ScriptedModalDriver driver;
    vx::test::ScriptedUi ui;
    CVXDataLayer* layer = nullptr;
};

TEST_F(ToolEditorTest, CancelAfterEachOperationRestoresTableAndObjects)
{
    // Taken once, before the first case. Every Cancel must lead back to it, so a case that
    // restored too little would also upset those after it.
    const QByteArray before = Snapshot(apers);
    struct Case {
        const char* name;
        std::function<void(CVXToolTableEditor&)> act;
    };
    const Case cases[] = {
        {"New", [](CVXToolTableEditor& e) { e.OnNew(); }},
        {"Remove Unused", [](CVXToolTableEditor& e) { e.OnRemoveUnused(); }},
        {"Compress", [](CVXToolTableEditor& e) { e.OnCompress(); }},
        {"Scale",
         [this](CVXToolTableEditor& e) {
             // The Scale dialog opens inside the editor's own script. Its script has to be queued
             // before OnScale() is called.
             driver.Expect<CVXDlgToolScale>([](CVXDlgToolScale& d) {
                 vx::test::Type(d, CVXDlgToolScale::IDC_X, QStringLiteral("150"));
                 d.OnOK();
             });
             e.OnScale();
         }},
        {"Units",
         [](CVXToolTableEditor& e) {
             // Answers the units question with inches without showing a dialog. The fixture's
             // destructor removes it again.
             VXSetToolUnitsChooser([](int) { return kUnitsInch; });
             e.OnUnits();
         }},
        {"Delete",
         [](CVXToolTableEditor& e) {
             // The unused D11 goes; D12 and D13 move down.
             e.GetTableCtrl()->DeleteTool(1);
         }},
        {"Delete, Compress, Name",
         [this](CVXToolTableEditor& e) {
             // Several operations in a row, including a cleared name and a new file name, must all
             // be undone by a single Cancel.
             e.GetTableCtrl()->DeleteTool(1);
             e.OnCompress();
             apers->SetName({});
             apers->SetFileName(QStringLiteral("other.apr"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(apers, [&](CVXToolTableEditor& e) {
            c.act(e);
            // Proves that the operation did change something. Without this the comparison after
            // Cancel could pass for an operation that did nothing.
            EXPECT_NE(Snapshot(apers), before);
            e.OnCancel();
        });
        EXPECT_EQ(Snapshot(apers), before);
        // The backup takes a table slot in the job while the editor runs. After Cancel only the
        // edited table may be on offer.
        EXPECT_EQ(OfferedTables(), QStringList{QStringLiteral("A1 Top")});
    }
    // Shows that each queued dialog really opened, the Scale dialog included.
    EXPECT_TRUE(driver.AllScriptsUsed());
}

TEST_F(ToolEditorTest, OkKeepsTheChangesAndEmptiesTheBackupSlot)
{
    CVXToolList* backup = nullptr;
    EXPECT_EQ(Run(apers,
                  [&](CVXToolTableEditor& e) {
                      // The pointer is used again after the editor has closed. The backup is a
                      // table of the job, and OK empties it rather than deleting it.
                      backup = e.GetBackup();
                      ASSERT_NE(backup, nullptr);
                      EXPECT_EQ(backup->GetNTools(), 4);
                      // The backup is offered nowhere while the editor is open.
                      EXPECT_EQ(OfferedTables(), QStringList{QStringLiteral("A1 Top")});
                      e.OnCompress();
                      e.OnOK();
                  }),
              vx::IDOK);
    // Four tools less the unused D11 and the duplicate D12 leave D10 and D13.
    EXPECT_EQ(apers->GetNTools(), 2);
    EXPECT_TRUE(backup->IsEmpty());
    EXPECT_FALSE(backup->IsEditorBackup());
    // The objects follow the merged tools.
    std::vector<int> numbers;
    for (int32_t s = 0; s < layer->Points().GetChunk(0)->GetCount(); ++s)
        numbers.push_back((*layer->Points().GetChunk(0))[s].GetToolNumber());
    // The points started as 0, 2, 3, 2, 0. Tool 2 was merged into 0, and tool 3 moved down to 1.
    EXPECT_EQ(numbers, (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(ToolEditorTest, OnlyAKeptChangeMarksTheDocumentModified)
{
    struct Case {
        const char* name;
        std::function<void(CVXToolTableEditor&)> act;
        bool modified;
    };
    const Case cases[] = {
        {"OK without a change", [](CVXToolTableEditor& e) { e.OnOK(); }, false},
        {"Cancel after Compress", [](CVXToolTableEditor& e) { e.OnCompress(); e.OnCancel(); }, false},
        {"OK after Compress", [](CVXToolTableEditor& e) { e.OnCompress(); e.OnOK(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since the flag may still be set from filling the table or from
        // the case before.
        document.modified = false;
        Run(apers, c.act);
        EXPECT_EQ(document.modified, c.modified);
    }
}

TEST_F(ToolEditorTest, NewToolComesLastUndefinedAndSelected)
{
    Run(apers, [&](CVXToolTableEditor& e) {
        EXPECT_EQ(e.GetTableCtrl()->GetSelectedItem(), 0);
        e.OnNew();
        // Four tools from the fixture and the new one, which therefore has index 4. Codes 10 to 13
        // are taken, so it gets 14.
        ASSERT_EQ(apers->GetNTools(), 5);
        EXPECT_TRUE(apers->GetToolAt(4)->IsUndefined());
        EXPECT_EQ(apers->GetToolAt(4)->GetToolSelectCode(), 14);
        EXPECT_EQ(e.GetTableCtrl()->GetSelectedItem(), 4);
        // OK checks the new row first: an octagon without a size is refused (a round of size 0
        // is a tool).
        apers->GetTool(4)->SetShape(kShapeOctagon);
        ExpectMessages();
        e.OnOK();
        // A refused OK leaves the editor running, so the same script can correct the tool and
        // press OK again.
        EXPECT_FALSE(e.IsEnded());
        apers->GetTool(4)->SetWidth(250'000);
        e.OnOK();
    });
}

TEST_F(ToolEditorTest, ANewToolIsDefinedOnceItsSizeIsValidForItsShape)
{
    struct Case {
        const char* what;
        CVXToolList* table;
        int column;       // the size column
        const char* size; // in the table's units
    };
    // Gives the drill table a tool of its own, so that in both cases the new tool is added to a
    // table that already has one.
    AddDrill(800'000);
    const Case cases[] = {{"New Aper", apers, 7, "0.25"}, {"New Drill", drills, 2, "0.03"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.table, [&](CVXToolTableEditor& e) {
            // The typed keys go to an in-place editor, which needs its window to be active to keep
            // the focus.
            QApplication::setActiveWindow(&e);
            e.OnNew();
            // The new tool is the last one. The grid's blank row comes after it and is not counted
            // by GetNTools().
            const int row = c.table->GetNTools() - 1;
            CVXTool* tool = c.table->GetToolAt(row);
            ASSERT_TRUE(tool->IsUndefined());
            CVXToolTableCtrl* grid = e.GetTableCtrl();
            grid->EditCell(row, c.column);
            auto* edit = qobject_cast<QLineEdit*>(grid->GetOpenEditor());
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.size));
            QTest::keyClick(edit, Qt::Key_Return);
            // Delivers what the Return key posted, so the new size is in the tool before it is
            // checked.
            vx::test::ProcessPostedMessages();
            EXPECT_FALSE(tool->IsUndefined());
            // The column looked at is 7 for an aperture and 6 for a drill, which for the drill is
            // not the column the size was typed in.
            EXPECT_NE(grid->model()->index(row, c.column == 7 ? 7 : 6).data().toString(), QStringLiteral("Undefined"));
            e.OnOK();
            EXPECT_TRUE(e.IsEnded());
        });
    }
}

TEST_F(ToolEditorTest, FullTableWarnsAndMarksNothing)
{
    apers->GrowToNTools(kVXMaxTools);
    ExpectMessages();
    Run(apers, [&](CVXToolTableEditor& e) {
        e.OnNew();
        e.OnCancel();
    });
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_EQ(Prompts()[0], LoadStr(toolstr::kTableFull));
    // OnNew() marks the last tool as undefined after adding one. When nothing could be added, the
    // last tool is an existing one and must stay as it was.
    EXPECT_FALSE(apers->GetToolAt(kVXMaxTools - 1)->IsUndefined());
}

TEST_F(ToolEditorTest, WithoutAFreeSlotItWarnsAtOnceAndCancelKeepsTheChanges)
{
    // Every aperture slot taken.
    for (int ok = 1; ok;)
        if (CVXAperList* other = job.GetNewAperList(ok))
            other->SetName(QStringLiteral("taken"));
    // The one message comes as the editor opens, because no slot is left for the backup.
    ExpectMessages();
    Run(apers, [&](CVXToolTableEditor& e) {
        EXPECT_EQ(e.GetBackup(), nullptr);
        e.OnCompress();
        e.OnCancel();
    });
    EXPECT_EQ(Prompts().size(), 1);
    // With no backup there is nothing to put back, so the table keeps the two tools left by
    // Compress.
    EXPECT_EQ(apers->GetNTools(), 2);
}

TEST_F(ToolEditorTest, OneToolTableHasNoPreselectedRow)
{
    apers->ResetToNTools(1);
    Run(apers, [&](CVXToolTableEditor& e) {
        // One tool and the blank row. With a single tool the selection is -1, whereas a longer
        // table starts with row 0 selected.
        EXPECT_EQ(e.GetTableCtrl()->GetItemCount(), 2);
        EXPECT_EQ(e.GetTableCtrl()->GetSelectedItem(), -1);
        e.OnRemoveUnused();
        EXPECT_EQ(e.GetTableCtrl()->GetSelectedItem(), -1);
        e.OnOK();
    });
}

TEST_F(ToolEditorTest, DrillFeedUnitsFollowTheUnits)
{
    // Millimetres as table units make the feed text start as metres per minute. Choosing inches
    // later must change both that text and the units text.
    drills->SetDisplayUnits(kUnitsMillimetre);
    AddDrill(800'000);
    Run(drills, [&](CVXToolTableEditor& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Drill Table Editor"));
        EXPECT_EQ(e.GetDlgItemText(CVXToolTableEditor::IDC_NEW), QStringLiteral("&New Drill"));
        EXPECT_FALSE(e.GetDlgItem(CVXToolTableEditor::IDC_FEED_UNITS)->isHidden());
        EXPECT_EQ(e.GetDlgItemText(CVXToolTableEditor::IDC_FEED_UNITS), QStringLiteral("Meters / Minute"));
        VXSetToolUnitsChooser([](int) { return kUnitsInch; });
        e.OnUnits();
        EXPECT_EQ(e.GetDlgItemText(CVXToolTableEditor::IDC_FEED_UNITS), QStringLiteral("Inches / Minute"));
        EXPECT_EQ(e.GetDlgItemText(CVXToolTableEditor::IDC_UNITS_TEXT), QStringLiteral("in"));
        e.OnOK();
    });
    Run(probes, [&](CVXToolTableEditor& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Probe Table Editor"));
        // Probe tables show no feed units, so the control itself is hidden.
        EXPECT_TRUE(e.GetDlgItem(CVXToolTableEditor::IDC_FEED_UNITS)->isHidden());
        e.OnOK();
    });
}

TEST_F(ToolEditorTest, SaveWritesNativeOrListingByTheExtension)
{
    // Queues the file dialog's answer, saves from a running editor and returns the file's bytes.
    // If the file cannot be opened the result is empty, so the checks on its beginning fail.
    const auto save = [&](const QString& name) {
        ui.AnswerFileDialog({true, {files.filePath(name)}, 0});
        Run(apers, [](CVXToolTableEditor& e) {
            e.OnSave();
            e.OnOK();
        });
        QFile f(files.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Upper and lower case extensions must both give the native format.
    for (const char* name : {"a.APR", "b.apr"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = save(QString::fromLatin1(name));
        // The leading bytes tell the native file from the text listing, which starts with "Name".
        ASSERT_TRUE(bytes.startsWith("\x89VTL"));
        // Read back into a fresh table: the same tools.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // This table belongs to no job, so everything compared below must come from the file.
        CVXAperList copy;
        CVXArchive ar(&buffer, CVXArchive::load);
        copy.Serialize(ar, nullptr);
        ASSERT_EQ(copy.GetNTools(), apers->GetNTools());
        for (int i = 0; i < copy.GetNTools(); ++i)
            EXPECT_EQ(copy.GetToolAt(i)->GetStrText(3), apers->GetToolAt(i)->GetStrText(3));
        EXPECT_EQ(copy.GetName(), apers->GetName());
    }
    const QByteArray listing = save(QStringLiteral("c.txt"));
    EXPECT_TRUE(listing.startsWith("Name : A1 Top\r\nUnits :mm\r\n\r\n"));
    // The dialog offers the native extension by default, even though this name ended in .txt and
    // produced a listing.
    EXPECT_EQ(ui.FileRequests().back().defaultSuffix, QStringLiteral("APR"));
}

TEST_F(ToolEditorTest, SaveIntoAnUnwritableFolderKeepsTheOldFile)
{
    // A name that is a folder cannot be written, whoever runs the test.
    const QString path = files.filePath(QStringLiteral("a.APR"));
    QDir().mkpath(path);
    // The file inside is what must survive. It also keeps the folder from being empty, so it
    // cannot simply be replaced by the saved file.
    QFile old(path + QStringLiteral("/keep"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ui.AnswerFileDialog({true, {path}, 0});
    ExpectMessages();
    Run(apers, [](CVXToolTableEditor& e) {
        e.OnSave();
        // A failed save only reports its message. The editor goes on and can still be closed with
        // OK.
        e.OnOK();
    });
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_EQ(Prompts().size(), 1);
}

TEST_F(ToolEditorTest, ReopenedEditorTakesTheLastRectangle)
{
    vx::test::TempProfile profile;
    QRect closed;
    Run(apers, [&](CVXToolTableEditor& e) {
        // Uneven amounts make the size differ from the editor's first one, so the second editor
        // cannot match it by chance.
        e.resize(e.width() + 37, e.height() + 11);
        closed = e.geometry();
        e.OnCancel();
    });
    // The rectangle is remembered after Cancel too, although Cancel drops the changes to the
    // table.
    EXPECT_EQ(CVXToolTableEditor::LastRect(), closed);
    Run(apers, [&](CVXToolTableEditor& e) {
        EXPECT_EQ(e.size(), closed.size());
        e.OnOK();
    });
}

} // namespace
