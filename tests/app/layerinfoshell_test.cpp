// The program's entry to the Layer Information sheet, for Tools > Layer Information and the
// explorer's Layer Information commands.

#include "appdocshell.h"

#include "query/vxlayerinfosheet.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <gtest/gtest.h>

namespace {

TEST(LayerInformationShell, OpensTheSheetOnlyOnLayersOfTheJob)
{
    CVXJob job;
    job.GetNthDataLayer(0)->AppendPoint(CVXPointObj::Make(0, 0, 0));
    job.UpdateLastUsed();
    CLumoraDocShell shell(nullptr);
    const QString caption = QStringLiteral("Layer Information");
    shell.RunLayerInfoSheet(&job, QString(), caption);
    shell.RunLayerInfoSheet(&job, QStringLiteral("L2"), caption); // an empty slot
    EXPECT_TRUE(vx::test::ModalDriverSeam().Runs().empty());
    vx::test::ModalDriverSeam().Expect<CVXLyrInfoPropSheet>([](CVXLyrInfoPropSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "L1");
        EXPECT_EQ(sheet.GetPageCount(), 3);
        vx::test::Click(sheet, vx::IDCANCEL);
    });
    shell.RunLayerInfoSheet(&job, QStringLiteral("L1"), caption);
    EXPECT_EQ(vx::test::ModalDriverSeam().Runs().size(), 1);
}

} // namespace
