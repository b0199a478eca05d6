// The Layer Information sheet and its pages, driven headless: stepping through layers, the
// grand totals, the page fields by layer kind, Units, and saving the report.

#include "layerinfo_fixture.h"

#include "query/vxlayerinforeport.h"

#include "vx/controlid.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace layerinfotest;
using vx::test::Click;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Runs the layer sheet over the board made in SetUp and compares what its pages show, what its
// buttons do and what it saves with literal expected texts. Changes to the board come before
// RunSheet, whose callback does the checking while the sheet is up. The static helpers turn
// widgets into strings and lists, so one comparison covers a group of fields or a whole table.
// Page 0 is the summary, page 1 the details and page 2 the panel; SetActivePage moves between
// them, and the Next and Prev buttons move between layers. Dialogs are scripted, and their answers
// must be queued before the click that opens them.
class LayerInfoSheet : public LayerInfoTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the board is built in the job it provides.
        LayerInfoTest::SetUp();
        MakeBoard();
    }

    static QString Text(vx::DialogCore& page, int id) { return page.GetDlgItemText(id); }
    // Controls made while the sheet shows appear once the posted show events are delivered.
    static bool Shown(vx::DialogCore& page, int id)
    {
        QCoreApplication::sendPostedEvents();
        // isHidden() reads the control's own flag, so a control on a page that is not the active
        // tab can still count as shown. isVisible() would deny that.
        return !page.GetDlgItem(id)->isHidden();
    }
    static QPushButton* Button(CVXLyrInfoPropSheet& s, int id) { return s.Button(id); }
    // The rows of a list, cells joined by "|".
    static QStringList Rows(QTreeWidget* list)
    {
        // An empty cell leaves nothing between its bars: a part without a package type reads
        // "3|C9||1|1".
        QStringList rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(r)->text(c);
            rows << cells.join('|');
        }
        return rows;
    }
    static QStringList Headers(QTreeWidget* list)
    {
        // A list without columns gives an empty list here, not one empty title.
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->headerItem()->text(c);
        return headers;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        // The marker keeps a missing file apart from an empty one, so that a comparison cannot
        // pass by matching nothing with nothing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Made anew for each test and deleted with the fixture, so no test finds a report saved by
    // another.
    QTemporaryDir dir;
};

// Walks to both ends of the layer list and reads the title and both step buttons at each stop,
// since a button must go grey exactly where no layer is left in its direction.
TEST_F(LayerInfoSheet, ButtonsStepThroughTheLayers)
{
    // One layer: nothing to step to, and Close has the focus.
    RunSheet(QStringLiteral("L3"), [&](CVXLyrInfoPropSheet& s) {
        EXPECT_EQ(s.windowTitle(), "L3 Parts");
        EXPECT_FALSE(Button(s, CVXLyrInfoPropSheet::ID_NEXT)->isEnabled());
        EXPECT_FALSE(Button(s, CVXLyrInfoPropSheet::ID_PREV)->isEnabled());
        EXPECT_EQ(vx::test::FocusedControl(s), Button(s, vx::IDCANCEL));
    });
    // Three layers: Next twice reaches the last, Prev twice the first again.
    RunSheet(QStringLiteral("L4,L1-L2"), [&](CVXLyrInfoPropSheet& s) {
        // findChildren follows the object tree, not the screen. Sorting by x gives the row as the
        // user sees it, left to right, and hidden buttons are then dropped.
        QList<QPushButton*> buttons = s.findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        QStringList row;
        for (QPushButton* b : buttons)
            if (!b->isHidden())
                row << b->text();
        EXPECT_EQ(row, (QStringList{"&Next", "&Prev", "&Units", "&Save..", "&Close", "&Help"}));
        EXPECT_EQ(vx::test::FocusedControl(s), Button(s, CVXLyrInfoPropSheet::ID_NEXT));
        // Slot 4 plus the range 1 to 2 makes three layers.
        EXPECT_EQ(s.GetLayerCount(), 3);
        // Title and both enabled flags go into one string, so a single comparison checks a whole
        // step. A bool prints as 1 or 0.
        const auto state = [&] {
            return QStringLiteral("%1 next %2 prev %3")
                .arg(s.windowTitle())
                .arg(Button(s, CVXLyrInfoPropSheet::ID_NEXT)->isEnabled())
                .arg(Button(s, CVXLyrInfoPropSheet::ID_PREV)->isEnabled());
        };
        EXPECT_EQ(state(), "L1 Top next 1 prev 0"); // ascending slots, whatever the text's order
        // The walk is 1, 2, 4, 2, 1. L3 is passed over because the text does not name it, and only
        // on the middle layer are both buttons on.
        const std::pair<int, const char*> steps[] = {
            {CVXLyrInfoPropSheet::ID_NEXT, "L2 Drill next 1 prev 1"},
            {CVXLyrInfoPropSheet::ID_NEXT, "L4 Probes next 0 prev 1"},
            {CVXLyrInfoPropSheet::ID_PREV, "L2 Drill next 1 prev 1"},
            {CVXLyrInfoPropSheet::ID_PREV, "L1 Top next 1 prev 0"},
        };
        for (const auto& [id, expected] : steps) {
            Click(s, id);
            EXPECT_EQ(state(), expected);
        }
        // The first layer is current again and GetCurrent gives 1 for it, so the value is not a
        // zero-based index.
        EXPECT_EQ(s.GetCurrent(), 1);
    });
}

TEST_F(LayerInfoSheet, GrandTotalsCountEachLayerOnceByItsKind)
{
    // A fifth layer without a tool list adds to no total.
    Pad(job.GetNthDataLayer(4), 0, 0, 0);
    // Slot 5 is in use only since the pad went in, so the job's last used layer is worked out
    // again before the sheet looks for L1-L5.
    job.UpdateLastUsed();
    RunSheet(QStringLiteral("L1-L5"), [&](CVXLyrInfoPropSheet& s) {
        EXPECT_EQ(s.GetLayerCount(), 5);
        // By layer: 3 parts from L3, 3 pads and 2 traces from L1, 3 drills and 1 rout from L2, 3
        // test points from L4. If the pad on L5 counted, the pads would be 4.
        const CVXLayerInfoTotals& t = s.GetTotals();
        EXPECT_EQ(QList<int64_t>({t.parts, t.pads, t.traces, t.drills, t.routs, t.testpoints}),
                  QList<int64_t>({3, 3, 2, 3, 1, 3}));
        using P = CVXSummaryLyrPropPage;
        QStringList fields;
        // The ids stand in the same order as the totals above, so the two expected lists can be
        // read side by side.
        for (int id : {P::IDC_TOTAL_PARTS, P::IDC_TOTAL_PADS, P::IDC_TOTAL_TRACES, P::IDC_TOTAL_DRILLS,
                       P::IDC_TOTAL_ROUTS, P::IDC_TOTAL_TESTPOINTS})
            fields << Text(s.SummaryPage(), id);
        EXPECT_EQ(fields, (QStringList{"3", "3", "2", "3", "1", "3"}));
    });
}

TEST_F(LayerInfoSheet, NoLayerMatchedOpensNothing)
{
    // This sheet is never shown, so InitForLayers is called on it directly and one object serves
    // all the attempts.
    CVXLyrInfoPropSheet sheet(QStringLiteral("Layer Information"));
    EXPECT_FALSE(sheet.InitForLayers(QStringLiteral("L9"))); // an empty slot
    EXPECT_TRUE(Prompter().Log().isEmpty());
    // A text that does not parse: the layer-group parser says where.
    Prompter().Answer(vx::IDOK);
    // The answer queued above is for the message box this call raises. L300 is refused as syntax,
    // while L9 is a valid name for a slot that happens to be empty and so stays silent.
    EXPECT_FALSE(sheet.InitForLayers(QStringLiteral("L300")));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "Syntax error in layer group \"L300\" at \"L300\".");
    // Neither of the refused texts has left a page behind.
    EXPECT_EQ(sheet.GetPageCount(), 0);
    // Without an active job nothing matches.
    services.job = nullptr;
    // L1 is a filled slot on this board, so the missing job alone makes this false.
    EXPECT_FALSE(sheet.InitForLayers(QStringLiteral("L1")));
}

TEST_F(LayerInfoSheet, SummaryFieldsByKind)
{
    using P = CVXSummaryLyrPropPage;
    struct Case {
        const char* layer;
        QStringList labels; // label1, count1, label2, count2 ("-": the row is hidden)
        const char* nets;
        const char* activeNets;
        // The underscore keeps the name clear of the C++ keyword.
        const char* using_;
    };
    // Parts and test points have nothing for a second row, so its label and count are both hidden.
    // In the last column a list that has a name shows it in quotes after its number, as A1 does.
    const Case cases[] = {
        {"L1", {"Total Pads :", "3", "Total Traces :", "2"}, "3", "1", "A1 \"Top apertures\""},
        {"L2", {"Total Drills :", "3", "Total Routs :", "1"}, "0", "0", "R1"},
        {"L3", {"Total Parts :", "3", "-", "-"}, "0", "0", "BOM"},
        {"L4", {"Total TestPoints :", "3", "-", "-"}, "0", "0", "PT1"},
    };
    for (const Case& c : cases) {
        RunSheet(QLatin1String(c.layer), [&](CVXLyrInfoPropSheet& s) {
            P& p = s.SummaryPage();
            QStringList labels;
            labels << Text(p, P::IDC_LABEL1) << Text(p, P::IDC_COUNT1);
            // Shown is asked first, because a hidden control can still hold a text and Text would
            // return it.
            labels << (Shown(p, P::IDC_LABEL2) ? Text(p, P::IDC_LABEL2) : "-")
                   << (Shown(p, P::IDC_COUNT2) ? Text(p, P::IDC_COUNT2) : "-");
            EXPECT_EQ(labels, c.labels) << c.layer;
            EXPECT_EQ(Text(p, P::IDC_NETS), c.nets) << c.layer;
            EXPECT_EQ(Text(p, P::IDC_ACTIVE_NETS), c.activeNets) << c.layer;
            EXPECT_EQ(Text(p, P::IDC_USING), c.using_) << c.layer;
            // One copy: no panel information, and zero panel counts.
            EXPECT_EQ(Text(p, P::IDC_PANEL_ABSOLUTE), "(No Panel Information Available for this Layer)");
            EXPECT_EQ(Text(p, P::IDC_PANEL_USER), "");
            // With one copy even the number of copies reads 0 here. The details page differs:
            // there the panel count of an uncopied layer equals its own count, such as 3 pads and
            // 3 in the panel.
            for (int id : {P::IDC_PANEL_COUNT1, P::IDC_PANEL_COUNT2, P::IDC_COPIES, P::IDC_X_COPIES, P::IDC_Y_COPIES})
                EXPECT_EQ(Text(p, id), "0") << c.layer << " " << id;
        });
    }
    RunSheet(QStringLiteral("L1"), [&](CVXLyrInfoPropSheet& s) {
        // The two boxes differ by 1 mm on both axes: -0.1 - 1 = -1.1 and 8.15 - 1 = 7.15.
        EXPECT_EQ(Text(s.SummaryPage(), P::IDC_ABSOLUTE), "-0.1 , -0.1 to 5.15 , 8.15 mm");
        EXPECT_EQ(Text(s.SummaryPage(), P::IDC_USER), "-1.1 , -1.1 to 4.15 , 7.15 mm");
    });
}

TEST_F(LayerInfoSheet, PanelFieldsShowCopiesAndHideTheGridCountsOfAnIrregularSet)
{
    using P = CVXSummaryLyrPropPage;
    using Q = CVXPanelLyrPropPage;
    CVXDataLayer* top = job.GetNthDataLayer(0);
    // The offsets come on top of the layer's own place, which makes 4 copies. The second list
    // gives their orientation: 2 shows below as a rotation of 180 and 4 as an X for mirroring.
    Copies(top, {{20 * kMm, 0}, {0, 10 * kMm}, {20 * kMm, 10 * kMm}}, {0, 2, 4});
    // Copies at (0, 0), (20, 0) and (10, 10) do not fill rows and columns.
    Copies(job.GetNthDataLayer(1), {{20 * kMm, 0}, {10 * kMm, 10 * kMm}});
    RunSheet(QStringLiteral("L1-L2"), [&](CVXLyrInfoPropSheet& s) {
        // The layer alone spans -0.1 to 5.15 across and reaches up to 8.15. Copy 2 sets the right
        // edge at 20 + 5.15 = 25.15, the turned copy 3 the left edge at -5.15, and copy 4 the top
        // at 10 + 8.15 = 18.15.
        P& p = s.SummaryPage();
        // A 2 x 2 grid.
        // Copy 3 is turned half round its origin: the panel reaches left of copy 0.
        EXPECT_EQ(Text(p, P::IDC_PANEL_ABSOLUTE), "-5.15 , -0.1 to 25.15 , 18.15 mm");
        EXPECT_EQ(Text(p, P::IDC_PANEL_LABEL1), "Total Panel Pads Count:");
        // 3 pads on 4 copies make 12, and 2 traces make 8.
        EXPECT_EQ(Text(p, P::IDC_PANEL_COUNT1), "12");
        EXPECT_EQ(Text(p, P::IDC_PANEL_COUNT2), "8");
        EXPECT_EQ(Text(p, P::IDC_COPIES), "4");
        EXPECT_EQ(Text(p, P::IDC_X_COPIES), "2");
        EXPECT_EQ(Text(p, P::IDC_Y_COPIES), "2");
        EXPECT_TRUE(Shown(p, P::IDC_X_COPIES));
        s.SetActivePage(2);
        Q& q = s.PanelPage();
        EXPECT_EQ(Text(q, Q::IDC_COPIES), "4");
        EXPECT_EQ(Headers(q.List()), (QStringList{"Copy Number", "X - Offset", "Y - Offset", "Rotation", "Mirroring"}));
        // Copy numbers start at 1 with the layer itself at offset 0, 0. Offsets are in the display
        // unit, here mm.
        EXPECT_EQ(Rows(q.List()), (QStringList{"1|0|0|0|", "2|20|0|0|", "3|0|10|180|", "4|20|10|0|X"}));
        EXPECT_TRUE(Shown(q, Q::IDC_Y_COPIES));
        // Three copies that are no grid: the X and Y counts go, their labels stay.
        Click(s, CVXLyrInfoPropSheet::ID_NEXT);
        // Next was clicked with the panel page active, so its fields must already hold the second
        // layer.
        EXPECT_EQ(Text(q, Q::IDC_COPIES), "3");
        EXPECT_EQ(Rows(q.List()).size(), 3);
        EXPECT_FALSE(Shown(q, Q::IDC_X_COPIES));
        EXPECT_FALSE(Shown(q, Q::IDC_Y_COPIES));
        // The summary page was in the background during the step and has to catch up when it is
        // shown.
        s.SetActivePage(0);
        EXPECT_FALSE(Shown(p, P::IDC_X_COPIES));
        EXPECT_FALSE(Shown(p, P::IDC_Y_COPIES));
        // 3 drills and 1 rout on 3 copies.
        EXPECT_EQ(Text(p, P::IDC_PANEL_COUNT1), "9");
        EXPECT_EQ(Text(p, P::IDC_PANEL_COUNT2), "3");
        // The three labels share the same opening words: one for the total and one for each axis.
        // All must remain although two of their counts are hidden.
        int labels = 0;
        for (QLabel* label : p.findChildren<QLabel*>())
            labels += label->text().startsWith("Number of cop", Qt::CaseInsensitive) && !label->isHidden();
        EXPECT_EQ(labels, 3);
        // Back to the grid: the counts show again.
        Click(s, CVXLyrInfoPropSheet::ID_PREV);
        // A field once hidden has to be shown again explicitly, which a test that only hides would
        // miss.
        EXPECT_TRUE(Shown(p, P::IDC_X_COPIES));
    });
}

TEST_F(LayerInfoSheet, DetailsListOnlyToolsInUse)
{
    using D = CVXLyrDetailPropPage;
    struct Case {
        const char* layer;
        QStringList headers;
        QStringList rows;
        QStringList counts; // label1 count1 panelLabel1 panelCount1 label2 count2 ("-": hidden)
    };
    // The rows add up to the totals: for L1, 2 + 1 = 3 pads and 2 traces. L3 lists positions 1 and
    // 3 and L4 lists P1 and P3, the entry between them being unused.
    const Case cases[] = {
        {"L1",
         {"Description", "Pads", "Pads In Panel", "Traces", "Traces In Panel"},
         {"D10 Round 0.1000 mm|2|2|0|0", "D11 Round 0.2000 mm|0|0|2|2", "D12 Round 0.3000 mm|1|1|0|0"},
         {"Total Pads:", "3", "Total Panel Pads Count:", "3", "Total Traces:", "2"}},
        {"L2",
         {"Description", "Drills", "Drills In Panel", "Routs", "Routs In Panel"},
         {"T1 Round 0.3000 mm|3|3|0|0", "T2 Round 0.8000 mm|0|0|1|1"},
         {"Total Drills:", "3", "Total Panel Drills Count:", "3", "Total Routs:", "1"}},
        {"L3",
         {"Position", "Part ID", "Package Type", "Parts", "Parts In Panel"},
         {"1|U1|SO8|2|2", "3|C9||1|1"},
         {"Total Parts:", "3", "Total Panel Parts Count:", "3", "-", "-"}},
        {"L4",
         {"Description", "Testpoints", "Testpoints In Panel"},
         {"P1|2|2", "P3|1|1"},
         {"Total Testpoints:", "3", "Total Panel Testpoints Count:", "3", "-", "-"}},
    };
    for (const Case& c : cases) {
        RunSheet(QLatin1String(c.layer), [&](CVXLyrInfoPropSheet& s) {
            s.SetActivePage(1);
            D& d = s.DetailPage();
            EXPECT_EQ(Headers(d.List()), c.headers) << c.layer;
            EXPECT_EQ(Rows(d.List()), c.rows) << c.layer;
            QStringList counts;
            for (int id : {D::IDC_LABEL1, D::IDC_COUNT1, D::IDC_PANEL_LABEL1, D::IDC_PANEL_COUNT1, D::IDC_LABEL2,
                           D::IDC_COUNT2})
                counts << (Shown(d, id) ? Text(d, id) : "-");
            EXPECT_EQ(counts, c.counts) << c.layer;
            // Each column as wide as its header times its factor (5 for a description, else 2).
            const QFontMetrics metrics = d.List()->fontMetrics();
            // Column 1 exists for all four kinds and takes the factor 2 in each. Measuring with
            // the list's own font keeps the check independent of the fonts installed.
            EXPECT_EQ(d.List()->columnWidth(1), metrics.horizontalAdvance(c.headers[1]) * 2) << c.layer;
        });
    }
}

TEST_F(LayerInfoSheet, ALayerOfNoKindShowsEmptyLabelsAndZeroCounts)
{
    using P = CVXSummaryLyrPropPage;
    using D = CVXLyrDetailPropPage;
    Pad(job.GetNthDataLayer(4), 0, 0, 0);
    job.UpdateLastUsed();
    // Starting on L1 fills the pages first, so the empty state on L5 proves that old columns, rows
    // and texts were cleared and not merely never set.
    RunSheet(QStringLiteral("L1,L5"), [&](CVXLyrInfoPropSheet& s) {
        s.SetActivePage(1);
        Click(s, CVXLyrInfoPropSheet::ID_NEXT);
        D& d = s.DetailPage();
        EXPECT_EQ(d.List()->columnCount(), 0);
        EXPECT_EQ(d.List()->topLevelItemCount(), 0);
        for (int id : {D::IDC_LABEL1, D::IDC_LABEL2, D::IDC_PANEL_LABEL1, D::IDC_PANEL_LABEL2})
            EXPECT_EQ(Text(d, id), "") << id;
        for (int id : {D::IDC_COUNT1, D::IDC_COUNT2, D::IDC_PANEL_COUNT1, D::IDC_PANEL_COUNT2})
            EXPECT_EQ(Text(d, id), "0") << id;
        s.SetActivePage(0);
        P& p = s.SummaryPage();
        EXPECT_EQ(Text(p, P::IDC_LABEL1), "");
        EXPECT_EQ(Text(p, P::IDC_COUNT1), "0");
        EXPECT_EQ(Text(p, P::IDC_USING), "");
    });
}

TEST_F(LayerInfoSheet, UnitsRefreshTheActivePageNowAndTheOthersWhenShown)
{
    using P = CVXSummaryLyrPropPage;
    using D = CVXLyrDetailPropPage;
    RunSheet(QStringLiteral("L1"), [&](CVXLyrInfoPropSheet& s) {
        s.SetActivePage(1);
        EXPECT_EQ(Text(s.DetailPage(), D::IDC_ABSOLUTE), "-0.1 , -0.1 to 5.15 , 8.15 mm");
        // The driver has to be queued before the click, because the click runs the dialog modally
        // and comes back only once it has closed.
        ModalDriverSeam().Expect(501, [](QDialog& units) {
            Click(units, 10010); // inches
            Click(units, vx::IDOK);
        });
        Click(s, CVXLyrInfoPropSheet::ID_UNITS);
        EXPECT_EQ(job.GetDisplayUnits(), kUnitsInch);
        // The mm values divided by 25.4, to five decimals: 5.15 / 25.4 = 0.20276.
        EXPECT_EQ(Text(s.DetailPage(), D::IDC_ABSOLUTE), "-0.00394 , -0.00394 to 0.20276 , 0.32087 in");
        // Inches here already would mean that a page in the background had been refreshed too.
        EXPECT_EQ(Text(s.SummaryPage(), P::IDC_ABSOLUTE), "-0.1 , -0.1 to 5.15 , 8.15 mm");
        s.SetActivePage(0);
        EXPECT_EQ(Text(s.SummaryPage(), P::IDC_ABSOLUTE), "-0.00394 , -0.00394 to 0.20276 , 0.32087 in");
        // Cancel keeps the units.
        ModalDriverSeam().Expect(501, [](QDialog& units) { Click(units, vx::IDCANCEL); });
        Click(s, CVXLyrInfoPropSheet::ID_UNITS);
        // Inches were chosen in the first round, so a cancel that fell back to mm would show.
        EXPECT_EQ(job.GetDisplayUnits(), kUnitsInch);
    });
    // The units stay the job's after the sheet closed.
    EXPECT_EQ(job.GetDisplayUnits(), kUnitsInch);
}

TEST_F(LayerInfoSheet, SaveWritesTheReportAndKeepsTheSheetOpen)
{
    const QString path = dir.filePath("layers.txt");
    RunSheet(QStringLiteral("L1-L4"), [&](CVXLyrInfoPropSheet& s) {
        // A cancelled file dialog writes nothing and says nothing.
        ScriptedUiSeam().AnswerFileDialog({});
        // On this sheet IDOK is the id of the Save button, so clicking it must not end the sheet
        // as it would an ordinary dialog.
        Click(s, vx::IDOK);
        EXPECT_FALSE(QFile::exists(path));
        // A cancelled request is recorded as well, which lets its mode, suffix and filter be
        // checked here.
        ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 1);
        const vx::FileDialogRequest& request = ScriptedUiSeam().FileRequests()[0];
        EXPECT_EQ(request.mode, vx::FileDialogRequest::Save);
        EXPECT_EQ(request.defaultSuffix, "txt");
        EXPECT_EQ(request.filters, QStringList{"Text File (*.txt)"});
        // Saved twice: the same bytes, and the sheet stays open.
        for (int i = 0; i < 2; ++i) {
            ScriptedUiSeam().AnswerFileDialog({true, {path}});
            Click(s, vx::IDOK);
            EXPECT_FALSE(s.IsEnded());
            // The comparison is with a report built afresh in memory, so the file must hold
            // exactly those bytes, line ends included.
            EXPECT_EQ(Read(path), s.WriteLayerReport());
        }
        EXPECT_TRUE(Read(path).startsWith("Layer Information For : \r\nTop\r\nDrill\r\nParts\r\nProbes\r\n"));
    });
    // Saving is silent when it succeeds.
    EXPECT_TRUE(Prompter().Log().isEmpty());
}

TEST_F(LayerInfoSheet, AFailedSaveSaysWhyOnceAndKeepsTheOldFile)
{
    const QByteArray old = "old report\r\n";
    const QString path = dir.filePath("keep.txt");
    {
        // The inner block closes the file, and so flushes it, before the sheet is told to save
        // over it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    RunSheet(QStringLiteral("L1-L4"), [&](CVXLyrInfoPropSheet& s) {
        // A disk that fills after a few bytes: one message, whatever the report's length.
        struct rlimit before {};
        // A limit on file size imitates the full disk. It holds for the whole process, so the old
        // value is kept to be put back.
        getrlimit(RLIMIT_FSIZE, &before);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored the write fails with an error instead, and that gives the "File too large" text
        // below.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        // Only the soft limit drops, since a process may raise that again up to its hard limit.
        // The report's first line alone is longer than 16 bytes, so the save cannot fit.
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ScriptedUiSeam().AnswerFileDialog({true, {path}});
        Prompter().Answer(vx::IDOK);
        Click(s, vx::IDOK);
        // The limit and the signal go back before the log is checked, because a failing ASSERT
        // returns at once and would skip them.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, SIG_DFL);
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log()[0].text, "can't write\n" + path + ": File too large");
        // The old 12 bytes are whole, so the failed save did not write over them.
        EXPECT_EQ(Read(path), old);
        // A folder that does not exist: the file cannot be made.
        const QString nowhere = dir.filePath("gone/report.txt");
        ScriptedUiSeam().AnswerFileDialog({true, {nowhere}});
        Prompter().Answer(vx::IDOK);
        Click(s, vx::IDOK);
        ASSERT_EQ(Prompter().Log().size(), 2);
        // The opening words tell the two failures apart: "Save Failed" when the file cannot be
        // made, "can't write" when writing breaks off.
        EXPECT_EQ(Prompter().Log()[1].text, "Save Failed\n" + nowhere + ": No such file or directory");
        EXPECT_FALSE(s.IsEnded());
    });
    EXPECT_EQ(Read(path), old);
}

} // namespace
