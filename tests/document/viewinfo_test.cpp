// The drawing options: what a job carries of them, the drawing style and the panel edit mode
// on the active job.

#include "document/docshell.h"
#include "document/lumoradoc.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records every hint and then passes it on, so the document still behaves like the real one.
class HintDoc : public CLumoraDoc {
public:
    void UpdateAllViews(QObject* sender, int hint, const VXHintObject& object = {}) override
    {
        hints.push_back(hint);
        CLumoraDoc::UpdateAllViews(sender, hint, object);
    }
    std::vector<int> hints;
};

// Job and document both come from the one pointer, so they cannot disagree. A null pointer stands
// for a program with no active job.
class ActiveJobServices : public VXDefaultAppServices {
public:
    CVXJob* GetActiveJob() override { return doc ? &doc->GetJob() : nullptr; }
    IVXDocument* GetActiveDocument() override { return doc; }
    HintDoc* doc = nullptr;
};

// Puts its own options and services in place of the global ones for one test. The setters return
// the previous pointers, which TearDown puts back, so nothing global is left pointing into a
// destroyed fixture.
class ViewInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousInfo = VXSetViewInfo(&info);
        previousServices = VXSetProcessAppServices(&services);
    }
    void TearDown() override
    {
        VXSetProcessAppServices(previousServices);
        VXSetViewInfo(previousInfo);
    }

    CVXViewInfo info;
    ActiveJobServices services;
    CVXViewInfo* previousInfo = nullptr;
    IVXAppServices* previousServices = nullptr;
};

TEST_F(ViewInfoTest, StartValues)
{
    EXPECT_EQ(info.drawStyle, 0);
    EXPECT_TRUE(info.autoDraw);
    EXPECT_FALSE(info.drawingSuspended);
    EXPECT_FALSE(info.mixedColours);
    EXPECT_EQ(info.negativeMode, 0);
    EXPECT_EQ(info.panelDrawing, 0);
    EXPECT_EQ(info.fillFactor, 0);
    EXPECT_EQ(info.clustering, 0);
    EXPECT_FALSE(info.panelize);
    EXPECT_EQ(info.keptEditMode, 2);
    // These two are globals and not part of info, so a test that changed them without restoring
    // them would show up here.
    EXPECT_EQ(g_nCrosshairSize, 30);
    EXPECT_TRUE(g_bCarryCrosshair);
}

TEST_F(ViewInfoTest, LoadTakesTheJobsBytesAndRefusesValuesWithoutMeaning)
{
    struct Case {
        int style, trueFilm, fullPanels, fill;
        int wantStyle, wantNegative, wantPanel, wantFill;
        bool wantMixed;
    };
    // Take {3, 0, 1, 9}: style 3 turns on mixed colours, trueFilm 0 gives negative mode 1 since
    // the two run opposite, fullPanels 1 gives panel drawing 1, and fill 9 is kept. Styles 5, -1
    // and 127 and fills 10, -3 and -128 are out of range and become 0.
    const Case cases[] = {
        {2, 1, 0, 5, 2, 0, 0, 5, false},
        {3, 0, 1, 9, 3, 1, 1, 9, true},
        {4, 1, 1, 0, 4, 0, 1, 0, false},
        // A damaged or foreign workfile: the value becomes the default.
        {5, 1, 0, 10, 0, 0, 0, 0, false},
        {-1, 1, 0, -3, 0, 0, 0, 0, false},
        {127, 1, 0, -128, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        CVXJob job;
        job.drawStyle = int8_t(c.style);
        job.trueFilm = uint8_t(c.trueFilm);
        job.fullPanels = uint8_t(c.fullPanels);
        job.fillFactor = int8_t(c.fill);
        // No case expects style 1, so a load that skips the field fails.
        info.drawStyle = 1;
        info.mixedColours = true;
        LoadViewInfoFromJob(job);
        EXPECT_EQ(info.drawStyle, c.wantStyle) << c.style;
        EXPECT_EQ(info.mixedColours, c.wantMixed) << c.style;
        EXPECT_EQ(info.negativeMode, c.wantNegative) << c.style;
        EXPECT_EQ(info.panelDrawing, c.wantPanel) << c.style;
        EXPECT_EQ(info.fillFactor, c.wantFill) << c.fill;
    }
}

TEST_F(ViewInfoTest, LoadedEditModeSwitchesThePanelEditMode)
{
    HintDoc doc;
    services.doc = &doc;
    doc.GetJob().SetEditMode(3);
    LoadViewInfoFromJob(doc.GetJob());
    EXPECT_TRUE(info.panelize);
    // If 3 were remembered here, leaving the panel mode would lead straight back into it.
    EXPECT_EQ(info.keptEditMode, 2); // the panel mode itself is never the one to go back to
    EXPECT_EQ(doc.GetJob().GetEditMode(), 3);
    // Switching the mode updates the views once, not once for each field that changes.
    EXPECT_EQ(doc.hints, std::vector<int>{2});

    doc.hints.clear();
    LoadViewInfoFromJob(doc.GetJob());
    EXPECT_TRUE(doc.hints.empty()); // unchanged

    doc.GetJob().SetEditMode(2);
    LoadViewInfoFromJob(doc.GetJob());
    EXPECT_FALSE(info.panelize);
    EXPECT_EQ(doc.GetJob().GetEditMode(), 2);
    EXPECT_EQ(doc.hints, std::vector<int>{2});
}

TEST_F(ViewInfoTest, WorkfileCarriesTheOptionsItKeeps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.vwk");
    {
        // The values are set straight on a job that is gone before the file is opened, so they can
        // reach the options only through the file.
        CLumoraDoc doc;
        CVXJob& job = doc.GetJob();
        job.drawStyle = 4;
        job.trueFilm = 0;
        job.fullPanels = 1;
        job.fillFactor = 6;
        job.SetEditMode(3);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    HintDoc doc;
    // The panel edit mode works on the active job, so the document being opened is made the active
    // one first.
    services.doc = &doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(info.drawStyle, 4);
    EXPECT_EQ(info.negativeMode, 1);
    EXPECT_EQ(info.panelDrawing, 1);
    EXPECT_EQ(info.fillFactor, 6);
    EXPECT_TRUE(info.panelize);
}

TEST_F(ViewInfoTest, DrawingStyleGoesToTheActiveJob)
{
    HintDoc doc;
    services.doc = &doc;
    // One call has to reach four places: the options, the job, the modified flag and the views.
    info.SetDrawingStyle(3);
    EXPECT_EQ(info.drawStyle, 3);
    EXPECT_TRUE(info.mixedColours);
    EXPECT_EQ(doc.GetJob().drawStyle, 3);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.hints, std::vector<int>{2});

    doc.hints.clear();
    doc.SetModifiedFlag(false);
    // The same style again must do nothing, or choosing the current style would mark an untouched
    // job as modified.
    info.SetDrawingStyle(3);
    EXPECT_TRUE(doc.hints.empty());
    EXPECT_FALSE(doc.IsModified());

    info.SetDrawingStyle(1);
    EXPECT_FALSE(info.mixedColours);
    EXPECT_EQ(doc.GetJob().drawStyle, 1);
}

TEST_F(ViewInfoTest, DrawingStyleWithoutAJobChangesOnlyTheOptions)
{
    info.SetDrawingStyle(4);
    EXPECT_EQ(info.drawStyle, 4);
    // Above, the services are installed but have no job; here there are no services at all. Both
    // must be survived.
    VXSetProcessAppServices(nullptr);
    info.SetDrawingStyle(2);
    EXPECT_EQ(info.drawStyle, 2);
}

TEST_F(ViewInfoTest, PanelizeKeepsAndRestoresTheEditMode)
{
    HintDoc doc;
    services.doc = &doc;
    struct Case {
        int modeBefore;
        int kept;
    };
    // The second case starts with the job already in panel mode 3. The kept mode stays 2, so
    // switching off still has an ordinary mode to return to.
    for (const Case& c : {Case{2, 2}, Case{3, 2}}) {
        doc.GetJob().SetEditMode(c.modeBefore);
        doc.hints.clear();
        info.SetPanelizeMode(true);
        EXPECT_EQ(info.keptEditMode, c.kept) << c.modeBefore;
        EXPECT_EQ(doc.GetJob().GetEditMode(), 3);
        info.SetPanelizeMode(true); // already on: nothing
        info.SetPanelizeMode(false);
        EXPECT_FALSE(info.panelize);
        EXPECT_EQ(doc.GetJob().GetEditMode(), 2);
        // Three calls give two hints, as the repeated switch-on changes nothing.
        EXPECT_EQ(doc.hints, (std::vector<int>{2, 2})) << c.modeBefore;
    }
    // Without a job only the flag changes.
    services.doc = nullptr;
    info.SetPanelizeMode(true);
    EXPECT_TRUE(info.panelize);
}

} // namespace
