#pragma once
// Small jobs for the Layer Information tests, and the active job the sheet takes them from.

#include "query/vxlayerinfo.h"
#include "query/vxlayerinfosheet.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral("; ")).toStdString() << '}';
}

namespace layerinfotest {

constexpr int32_t kMm = 1'000'000;

// The application's active job for the sheet.
class ActiveJobServices : public VXDefaultAppServices {
public:
    CVXJob* job = nullptr;
    CVXJob* GetActiveJob() override { return job; }
};

// Installs the services and clears the scripted seams around each test.
class LayerInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = VXSetProcessAppServices(&services);
        services.job = &job;
        job.SetDisplayUnits(kUnitsMillimetre);
    }
    void TearDown() override
    {
        VXSetProcessAppServices(m_previous);
        EXPECT_TRUE(vx::test::ScriptedUiSeam().Unscripted().isEmpty());
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
    }

    // A layer in slot with the tool list of toolListSlot, holding count tools.
    CVXDataLayer* Layer(int slot, int toolListSlot, int tools, const QString& name = {})
    {
        CVXDataLayer* layer = job.GetNthDataLayer(slot);
        CVXToolList* list = job.GetToolList(toolListSlot);
        while (list->GetNTools() < tools)
            list->AppendNewTool();
        layer->SetToolListNum(toolListSlot);
        layer->SetName(name);
        return layer;
    }
    // Round apertures of 0.1 mm steps in list slot, numbered D10 on.
    CVXDataLayer* PadLayer(int slot, int listSlot, int tools, const QString& name = {})
    {
        CVXDataLayer* layer = Layer(slot, listSlot, tools, name);
        auto* list = job.GetAperList(listSlot);
        for (int i = 0; i < tools; ++i)
            list->GetTool(i)->ReInit(kShapeRound, (i + 1) * 100'000, 0, 10 + i);
        return layer;
    }
    static void Pad(CVXDataLayer* layer, int32_t x, int32_t y, int tool, int net = 0, int netType = 0)
    {
        CVXPointObj o = CVXPointObj::Make(x, y, tool);
        o.SetNetCodeRaw(net);
        o.SetNetPointType(netType);
        layer->AppendPoint(o);
    }
    static void Trace(CVXDataLayer* layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int tool, int net = 0)
    {
        CVXLineObj o = CVXLineObj::MakeSegment(x0, y0, x1, y1, tool);
        o.SetNetCodeRaw(net);
        layer->AppendLine(o);
    }
    // Copies after copy 0 at the offsets, with orientation codes (0 when not given).
    static void Copies(CVXDataLayer* layer, const std::vector<std::pair<int32_t, int32_t>>& offsets,
                       const std::vector<int>& codes = {})
    {
        for (size_t i = 0; i < offsets.size(); ++i)
            layer->AddStepAndRepeat({offsets[i].first, offsets[i].second}, i < codes.size() ? codes[i] : 0);
    }

    // Four layers of one copy each, user origin at (1 mm, 1 mm):
    //   L1 "Top": apertures A1 "Top apertures" of 4 tools; pads 2 x tool 1 (net 3, an end
    //      and an isolated point), 1 x tool 3; traces 2 x tool 2 (one in net 4); tool 4 unused.
    //   L2 "Drill": rack R1 of 3 drills; 3 holes of drill 1, a rout of drill 2.
    //   L3 "Parts": the bill of materials U1 (SO8), R1 (0603), C9 (no package); U1 placed
    //      twice, C9 once.
    //   L4 "Probes": probe table PT1 of 3 probes; test points 2 x probe 1, 1 x probe 3.
    void MakeBoard()
    {
        job.SetUserOrigin({kMm, kMm});
        CVXDataLayer* top = PadLayer(0, 0, 4, QStringLiteral("Top"));
        job.GetToolList(0)->SetName(QStringLiteral("Top apertures"));
        Pad(top, 0, 0, 0, 3, 1);
        Pad(top, 5 * kMm, 0, 0, 3, 2);
        Pad(top, 5 * kMm, 8 * kMm, 2);
        Trace(top, 0, 0, 5 * kMm, 0, 1, 4);
        Trace(top, 5 * kMm, 0, 5 * kMm, 8 * kMm, 1);

        CVXDataLayer* drill = Layer(1, 128, 3, QStringLiteral("Drill"));
        const int32_t widths[] = {300'000, 800'000, 1'000'000};
        for (int i = 0; i < 3; ++i) {
            job.GetDrillRack(0)->GetTool(i)->SetWidth(widths[i]);
            job.GetDrillRack(0)->GetTool(i)->SetToolSelectCode(i + 1);
        }
        for (int i = 0; i < 3; ++i)
            Pad(drill, i * 2 * kMm, kMm, 0);
        Trace(drill, 0, 3 * kMm, 4 * kMm, 3 * kMm, 1);

        CVXDataLayer* parts = Layer(2, kVXBOMSlot, 3, QStringLiteral("Parts"));
        CVXBOM* bom = job.GetBOM();
        const char* ids[] = {"U1", "R1", "C9"};
        for (int i = 0; i < 3; ++i)
            bom->GetTool(i)->componentId = QLatin1String(ids[i]);
        for (const char* name : {"SO8", "0603"})
            bom->GetPackageList().AppendNewTool()->name = QLatin1String(name);
        bom->GetTool(0)->packageIndex = 0;
        bom->GetTool(1)->packageIndex = 1;
        Pad(parts, 2 * kMm, 2 * kMm, 0);
        Pad(parts, 6 * kMm, 2 * kMm, 0);
        Pad(parts, 4 * kMm, 6 * kMm, 2);

        CVXDataLayer* probes = Layer(3, 256, 3, QStringLiteral("Probes"));
        const std::pair<int32_t, int> points[] = {{0, 0}, {3 * kMm, 0}, {6 * kMm, 2}};
        for (const auto& [x, tool] : points)
            probes->AppendTestPoint(CVXLineObj::MakeTestPoint(x, 4 * kMm, tool));
        job.UpdateLastUsed();
    }

    // Opens the sheet on the layers the text names, runs script in it and closes it.
    void RunSheet(const QString& text, const std::function<void(CVXLyrInfoPropSheet&)>& script)
    {
        CVXLyrInfoPropSheet sheet(QStringLiteral("Layer Information"));
        ASSERT_TRUE(sheet.InitForLayers(text)) << text.toStdString();
        vx::test::ModalDriverSeam().Expect<CVXLyrInfoPropSheet>([&](CVXLyrInfoPropSheet& s) {
            script(s);
            if (!s.IsEnded())
                vx::test::Click(s, vx::IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), vx::IDCANCEL);
    }

    ActiveJobServices services;
    CVXJob job;

private:
    IVXAppServices* m_previous = nullptr;
};

} // namespace layerinfotest
