// The program's entry to the Layer Information sheet, for Tools > Layer Information and the
// explorer's Layer Information commands.

#include "appdocshell.h"

#include "query/vxlayerinfosheet.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <gtest/gtest.h>

namespace {

class ActiveJob : public VXDefaultAppServices {
public:
    explicit ActiveJob(CVXJob* job) : m_job(job) {}
    CVXJob* GetActiveJob() override { return m_job; }

private:
    CVXJob* m_job;
};

TEST(LayerInformationShell, OpensTheSheetOnlyOnLayersOfTheActiveJob)
{
    CVXJob job;
    job.GetNthDataLayer(0)->AppendPoint(CVXPointObj::Make(0, 0, 0));
    job.UpdateLastUsed();
    ActiveJob services(&job);
    IVXAppServices* previous = VXSetProcessAppServices(&services);
    CLumoraDocShell shell(nullptr);
    EXPECT_FALSE(shell.ShowLayerInformation(QString()));
    EXPECT_FALSE(shell.ShowLayerInformation(QStringLiteral("L2"))); // an empty slot
    vx::test::ModalDriverSeam().Expect<CVXLyrInfoPropSheet>([](CVXLyrInfoPropSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "L1");
        EXPECT_EQ(sheet.GetPageCount(), 3);
        vx::test::Click(sheet, vx::IDCANCEL);
    });
    EXPECT_TRUE(shell.ShowLayerInformation(QStringLiteral("L1")));
    EXPECT_EQ(vx::test::ModalDriverSeam().Runs().size(), 1);
    VXSetProcessAppServices(previous);
}

} // namespace
