// The Control Draw dialog: its values from the drawing options, the range checks, and what OK
// hands to the options, the active view's job and the views.

#include "hintrecorders.h"
#include "view/vxcontroldraw.h"
#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"

#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vx::test::Click;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::Type;

QComboBox* StyleList(QDialog& d) { return qobject_cast<QComboBox*>(vx::FindControl(&d, IDC_DRAW_STYLE)); }

// Adds to the base fixture what the dialog needs beyond a view: the program's resources, and known
// values for the two globals the dialog reads. The base installs info as the process's drawing
// options, so a test sets up the dialog by writing to info and reads the outcome from the same
// object.
class ControlDrawTest : public ActiveViewTest {
protected:
    void SetUp() override
    {
        ActiveViewTest::SetUp();
        // These globals outlive the fixture, so they are set before each test and put back after
        // it. A test that ends with the large crosshair leaves 60 here, which would otherwise be
        // the next test's starting size.
        g_nCrosshairSize = 30;
        g_nInteractionMode = 0;
    }
    void TearDown() override
    {
        ActiveViewTest::TearDown();
        g_nCrosshairSize = 30;
        g_nInteractionMode = 0;
    }

    // Runs the dialog with script; the dialog's result.
    int Run(std::function<void(QDialog&)> script)
    {
        // The script is registered first because RunControlDrawDialog is modal: the script runs
        // while that call is still waiting. It therefore has to close the dialog itself, with OK
        // or Cancel.
        ModalDriverSeam().Expect(IDD_CONTROL_DRAW, std::move(script));
        return RunControlDrawDialog();
    }

    // Declared before scope, which holds on to it: members are built in this order and destroyed
    // in reverse.
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
};

TEST_F(ControlDrawTest, ControlsShowTheOptions)
{
    // The values set here differ from what a new CVXViewInfo holds for autoDraw, negativeMode,
    // fillFactor, drawStyle and clustering, so a control left at its default would fail.
    info.autoDraw = false;
    info.elementDelay = 20;
    info.layerDelay = 300;
    info.negativeMode = 1;
    info.panelDrawing = 1;
    info.fillFactor = 4;
    info.drawStyle = 2;
    info.clustering = 77;
    g_nCrosshairSize = 60;
    Run([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Control Draw");
        QStringList styles;
        for (int i = 0; i < StyleList(d)->count(); ++i)
            styles << StyleList(d)->itemText(i);
        EXPECT_EQ(styles, (QStringList{"Normal", "Transparent", "Ball & Stick", "Mixed Colors", "Directional",
                                       "Panel Layout"}));
        // A style's place in the list is its drawStyle number: 2 selects the third entry, "Ball &
        // Stick".
        EXPECT_EQ(StyleList(d)->currentIndex(), 2);
        // The cast to QAbstractButton serves check boxes and radio buttons alike.
        auto checked = [&](int id) { return qobject_cast<QAbstractButton*>(vx::FindControl(&d, id))->isChecked(); };
        auto text = [&](int id) { return qobject_cast<QLineEdit*>(vx::FindControl(&d, id))->text(); };
        EXPECT_FALSE(checked(IDC_AUTO_DRAW));
        EXPECT_EQ(text(IDC_ELEMENT_DELAY), "20");
        EXPECT_EQ(text(IDC_LAYER_DELAY), "300");
        EXPECT_EQ(text(IDC_FILL_FACTOR), "4");
        EXPECT_EQ(text(IDC_CLUSTERING), "77");
        EXPECT_TRUE(checked(IDC_NEGATIVE_COLOR));
        EXPECT_TRUE(checked(IDC_PANEL_FULL));
        EXPECT_TRUE(checked(IDC_CROSSHAIR_LARGE));
        EXPECT_EQ(qobject_cast<QAbstractButton*>(vx::FindControl(&d, IDC_NEGATIVE_TRUE_FILM))->text(),
                  "Draw as \"&True Film\"");
        Click(d, vx::IDHELP);
        // The topic is the dialog's resource id plus 0x20000. Help does not end the dialog, so the
        // script still has to cancel it.
        EXPECT_EQ(vx::test::HelpSeam().Topics(), QList<uint32_t>{0x20000 + IDD_CONTROL_DRAW});
        Click(d, vx::IDCANCEL);
    });
}

TEST_F(ControlDrawTest, OkHandsTheValuesOnAndCancelKeepsEverything)
{
    // One run of the dialog from fresh options. hints is the whole sequence of hints expected,
    // hintValues just the numbers some of them carry. An OK sends hint 2; hint 18 follows when the
    // crosshair size changed and carries the size before the change, 30 in both cases that have
    // it.
    struct Case {
        const char* what;
        std::function<void(QDialog&)> edit;
        int result;
        std::function<void(const CVXViewInfo&, const CVXJob&)> check;
        std::vector<int> hints;
        std::vector<int> hintValues;
    };
    const Case cases[] = {
        {"unchanged", [](QDialog&) {}, vx::IDOK,
         [](const CVXViewInfo& i, const CVXJob& j) {
             EXPECT_EQ(i.drawStyle, 0);
             EXPECT_TRUE(i.autoDraw);
             EXPECT_EQ(i.negativeMode, 0);
             // The job's trueFilm is the reverse of the options' negativeMode: mode 0 gives 1
             // here, mode 1 gives 0 in the next case.
             EXPECT_EQ(j.trueFilm, 1);
             EXPECT_EQ(g_nCrosshairSize, 30);
         },
         {2}, {}},
        {"every value",
         [](QDialog& d) {
             Click(d, IDC_AUTO_DRAW);
             // The numbers typed in this case, 500, 5000, 9 and 10000, are the upper ends of their
             // ranges, which shows that the limits themselves are accepted.
             Type(d, IDC_ELEMENT_DELAY, "500");
             Type(d, IDC_LAYER_DELAY, "5000");
             Click(d, IDC_NEGATIVE_COLOR);
             Click(d, IDC_PANEL_FULL);
             Type(d, IDC_FILL_FACTOR, "9");
             StyleList(d)->setCurrentIndex(3);
             Type(d, IDC_CLUSTERING, "10000");
             Click(d, IDC_CROSSHAIR_SMALL);
         },
         vx::IDOK,
         [](const CVXViewInfo& i, const CVXJob& j) {
             EXPECT_FALSE(i.autoDraw);
             EXPECT_EQ(i.elementDelay, 500);
             EXPECT_EQ(i.layerDelay, 5000);
             EXPECT_EQ(i.negativeMode, 1);
             EXPECT_EQ(i.panelDrawing, 1);
             EXPECT_EQ(i.fillFactor, 9);
             EXPECT_EQ(i.drawStyle, 3);
             // Style 3 is "Mixed Colors", and choosing it sets this separate flag as well.
             EXPECT_TRUE(i.mixedColours);
             EXPECT_EQ(i.clustering, 10000);
             // The small crosshair is 10, the large one 60, and the 30 set before each case is
             // neither.
             EXPECT_EQ(g_nCrosshairSize, 10);
             EXPECT_EQ(j.drawStyle, 3);
             EXPECT_EQ(j.trueFilm, 0);
             EXPECT_EQ(j.fullPanels, 1);
             EXPECT_EQ(j.fillFactor, 9);
         },
         {2, 18}, {30}},
        {"crosshair only", [](QDialog& d) { Click(d, IDC_CROSSHAIR_LARGE); }, vx::IDOK,
         [](const CVXViewInfo&, const CVXJob&) { EXPECT_EQ(g_nCrosshairSize, 60); }, {2, 18}, {30}},
        {"cancel",
         [](QDialog& d) {
             // This case closes the dialog itself; the loop clicks OK just for the cases that
             // expect it.
             Type(d, IDC_FILL_FACTOR, "5");
             StyleList(d)->setCurrentIndex(4);
             Click(d, IDC_CROSSHAIR_LARGE);
             Click(d, vx::IDCANCEL);
         },
         vx::IDCANCEL,
         [](const CVXViewInfo& i, const CVXJob& j) {
             EXPECT_EQ(i.fillFactor, 0);
             EXPECT_EQ(i.drawStyle, 0);
             EXPECT_EQ(j.drawStyle, 0);
             EXPECT_EQ(g_nCrosshairSize, 30);
         },
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in place, because the process holds a pointer to this very object. Of the job
        // only drawStyle is put back below, the one job value the cancel case reads.
        info = CVXViewInfo();
        g_nCrosshairSize = 30;
        doc.GetJob().drawStyle = 0;
        // The recorder appends, and the comparison is with the full sequence, so the hints of the
        // case before must go.
        doc.hints.clear();
        doc.hintValues.clear();
        const int result = Run([&](QDialog& d) {
            c.edit(d);
            if (c.result == vx::IDOK)
                Click(d, vx::IDOK);
        });
        EXPECT_EQ(result, c.result);
        c.check(info, doc.GetJob());
        EXPECT_EQ(doc.hints, c.hints);
        EXPECT_EQ(doc.hintValues, c.hintValues);
    }
}

TEST_F(ControlDrawTest, ValuesOutOfRangeKeepTheDialogOnTheirEdit)
{
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // Four of the numbers are the first beyond their upper limit and -1 is the first below the
    // lower one. Text that is no number at all gets the shorter message without a range.
    const Case cases[] = {
        {IDC_FILL_FACTOR, "10", "Please enter an integer between 0 and 9."},
        {IDC_FILL_FACTOR, "-1", "Please enter an integer between 0 and 9."},
        {IDC_ELEMENT_DELAY, "501", "Please enter an integer between 0 and 500."},
        {IDC_LAYER_DELAY, "5001", "Please enter an integer between 0 and 5000."},
        {IDC_CLUSTERING, "10001", "Please enter an integer between 0 and 10000."},
        {IDC_CLUSTERING, "many", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Prompter().Clear();
        // The answer is queued before the script runs, since the message box opens inside the
        // click on OK and needs its reply there.
        Prompter().Answer(vx::IDOK);
        const int result = Run([&](QDialog& d) {
            Type(d, c.id, c.text);
            Click(d, vx::IDOK);
            // A refused OK neither ends the dialog nor moves on: the focus is on the edit with the
            // bad value. The script has to cancel afterwards, or the modal run would not return.
            EXPECT_FALSE(dynamic_cast<vx::Dialog&>(d).IsEnded());
            EXPECT_EQ(vx::ControlId(vx::test::FocusedControl(d)), c.id);
            Click(d, vx::IDCANCEL);
        });
        EXPECT_EQ(result, vx::IDCANCEL);
        // Fatal, because front() on an empty log would be undefined.
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log().front().text, c.message);
    }
    // Six refused attempts later the options still hold their initial values.
    EXPECT_EQ(info.fillFactor, 0);
    EXPECT_EQ(info.clustering, 0);
}

TEST_F(ControlDrawTest, PanelLayoutIsThePanelEditModeAndLeavesTheStyle)
{
    info.drawStyle = 2;
    doc.GetJob().drawStyle = 2;
    doc.GetJob().SetEditMode(3); // already in the panel edit mode: 2 is the one to go back to
    // Set to 0 so that the 2 expected below can only come from the dialog's OK.
    info.keptEditMode = 0;
    Run([](QDialog& d) {
        StyleList(d)->setCurrentIndex(kStylePanelLayout);
        Click(d, vx::IDOK);
    });
    EXPECT_TRUE(info.panelize);
    EXPECT_EQ(info.keptEditMode, 2);
    // "Panel Layout" is in the style list but is no drawing style: the style chosen earlier stays
    // for when the mode ends.
    EXPECT_EQ(info.drawStyle, 2);
    EXPECT_EQ(doc.GetJob().GetEditMode(), 3);
    // Two hints, one more than an OK that leaves the panel edit mode alone.
    EXPECT_EQ(doc.hints, (std::vector<int>{2, 2}));

    // The list opens on "Panel Layout"; a style ends the panel edit mode first.
    doc.hints.clear();
    Run([](QDialog& d) {
        EXPECT_EQ(StyleList(d)->currentIndex(), kStylePanelLayout);
        StyleList(d)->setCurrentIndex(1);
        Click(d, vx::IDOK);
    });
    EXPECT_FALSE(info.panelize);
    // The job returns to the kept edit mode 2, and the chosen style then applies to options and
    // job alike.
    EXPECT_EQ(doc.GetJob().GetEditMode(), 2);
    EXPECT_EQ(info.drawStyle, 1);
    EXPECT_EQ(doc.GetJob().drawStyle, 1);
    EXPECT_EQ(doc.hints, (std::vector<int>{2, 2}));
}

TEST_F(ControlDrawTest, MeasureModeOffersNoPanelLayoutAndKeepsIt)
{
    g_nInteractionMode = 2;
    info.drawStyle = 4;
    info.SetPanelizeMode(true);
    // Cleared after the mode is set, so that what is compared below comes from the dialog alone.
    doc.hints.clear();
    Run([](QDialog& d) {
        EXPECT_EQ(StyleList(d)->count(), 5);
        // The panel edit mode has no entry here, so nothing is chosen.
        EXPECT_EQ(StyleList(d)->currentIndex(), -1);
        Type(d, IDC_FILL_FACTOR, "3");
        Click(d, vx::IDOK);
    });
    // With no entry selected, OK leaves the mode and style 4 as they were but still stores the
    // other values, such as the fill factor. The mode did not change, so there is a single hint.
    EXPECT_TRUE(info.panelize);
    EXPECT_EQ(info.drawStyle, 4);
    EXPECT_EQ(doc.GetJob().GetEditMode(), 3);
    EXPECT_EQ(info.fillFactor, 3);
    EXPECT_EQ(doc.hints, std::vector<int>{2});
}

TEST_F(ControlDrawTest, WithoutAViewOnlyTheOptionsChange)
{
    // A null doc makes GetActiveJob return null too. The fixture keeps its own pointer to the
    // view, so its tear-down still works.
    services.view = nullptr;
    services.doc = nullptr;
    Run([](QDialog& d) {
        Type(d, IDC_FILL_FACTOR, "7");
        StyleList(d)->setCurrentIndex(1);
        Click(d, IDC_CROSSHAIR_LARGE);
        Click(d, vx::IDOK);
    });
    EXPECT_EQ(info.fillFactor, 7);
    EXPECT_EQ(info.drawStyle, 1);
    EXPECT_EQ(g_nCrosshairSize, 60);
    // The fixture's job and document still exist but are no longer the active ones, so neither a
    // value nor a hint reaches them.
    EXPECT_EQ(doc.GetJob().fillFactor, 0);
    EXPECT_EQ(doc.GetJob().drawStyle, 0);
    EXPECT_TRUE(doc.hints.empty());
}

} // namespace
