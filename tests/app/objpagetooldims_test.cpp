// The object pages show a tool's dimensions in the tool tables' panels once the program's document
// shell is in place, read-only, and saving through them leaves the tool as it was.

#include "appdocshell.h"

#include "query/objpage.h"
#include "tooltables/vxtooldims.h"

#include "vxdb/vxjob.h"

#include <QStackedWidget>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ObjPageToolDims, TheShellShowsTheToolTablesPanelsReadOnly)
{
    CVXJob job;
    CVXAperture* aperture = job.GetAperList(0)->AppendNewTool();
    aperture->ReInit(kShapeRound, 254'000, 0, 10);

    QWidget area;
    {
        CLumoraDocShell shell(nullptr);
        std::unique_ptr<IVXObjPageToolDims> dims = VXMakeObjPageToolDims();
        dims->Create(&area, &job, 0);
        auto* stack = area.findChild<QStackedWidget*>();
        ASSERT_NE(stack, nullptr);
        dims->ApplyReadOnly(true);
        dims->ShowForTool(aperture, &job, 0);
        EXPECT_NE(stack->currentIndex(), 0); // a panel, not the empty page
        EXPECT_TRUE(dims->SaveToTool(aperture, &job, 0));
        EXPECT_EQ(aperture->GetWidth(), 254'000);
    }

    // Without the shell the pages answer "nothing" again.
    QWidget bare;
    VXMakeObjPageToolDims()->Create(&bare, &job, 0);
    EXPECT_EQ(bare.findChild<QStackedWidget*>(), nullptr);
}
