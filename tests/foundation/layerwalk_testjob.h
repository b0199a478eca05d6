#pragma once
// Small deterministic jobs for the layer-walk tests: data layers placed in chosen slots with a
// chosen tool-list kind, physical-layer membership and view state, and layers of random pads,
// holes, parts and traces with deletions, marks, hidden tools, plating and nets.

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vxdb/vxjob.h"

namespace layerwalk {

// SplitMix64: the same numbers on every library version.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= value < n.
    uint64_t Below(uint64_t n) { return uint64_t((unsigned __int128)Next() * n >> 64); }
    bool Chance(int percent) { return Below(100) < uint64_t(percent); }
};

struct DataLayerRecipe {
    int slot = 0;
    int toolList = 0;       // 0-127 apertures, 128-255 drills, 384 parts, -1 none
    std::vector<int> phys;  // membership: 0 through, 1-127 explicit
    int viewState = 2;      // 0 hidden, 1 view-only, 2 editable
    int points = 1;         // objects appended; 0 leaves the slot without data
    QString name;
};

inline DataLayerRecipe Layer(int slot, int toolList, std::vector<int> phys, int viewState = 2, int points = 1,
                           const char* name = nullptr)
{
    return {slot, toolList, std::move(phys), viewState, points, name ? QString::fromLatin1(name) : QString()};
}

struct JobRecipe {
    std::vector<DataLayerRecipe> layers;
    std::vector<int> namedPhys; // physical layers given a name (so they count as used)
};

inline std::unique_ptr<CVXJob> MakeJob(const JobRecipe& recipe)
{
    auto job = std::make_unique<CVXJob>();
    for (int p : recipe.namedPhys)
        job->GetNthPhysicalLayer(p)->SetName(QStringLiteral("Layer %1").arg(p));
    for (const DataLayerRecipe& d : recipe.layers) {
        CVXDataLayer* layer = job->GetNthDataLayer(d.slot);
        if (d.toolList >= 0) {
            CVXToolList* list = job->GetToolList(d.toolList);
            if (list->GetNTools() == 0)
                list->AppendNewTool();
            layer->SetToolListNum(d.toolList);
        }
        for (int p : d.phys)
            layer->SetIsOnNthPhysicalLayer(p, true);
        layer->SetViewState(d.viewState);
        if (!d.name.isEmpty())
            layer->SetName(d.name);
        for (int i = 0; i < d.points; ++i)
            layer->AppendPoint(CVXPointObj::Make(i * 1000, 0, 0));
        job->NoteDataLayerChanged(d.slot);
    }
    job->UpdateLastUsed();
    return job;
}

// Layers of random objects over a 10 mm square board:
//   slot 0: pads (aperture list 0) and traces, slot 1: holes (drill rack 0), slot 2: parts.
// Tools: eight apertures, every fourth hidden; eight drills, odd ones unplated, tool 6 hidden.
// Objects: random tools and nets 0-3, 10 % marked, 10 % deleted by an edit, 10 % purged.
struct ObjectsRecipe {
    uint64_t seed = 1;
    int pads = 3000;
    int traces = 3000;
    int holes = 2000;
    int parts = 500;
    bool spatialOrder = false;
};

inline constexpr int32_t kBoardSize = 10'000'000;

inline std::unique_ptr<CVXJob> MakeObjectsJob(const ObjectsRecipe& recipe)
{
    auto job = std::make_unique<CVXJob>();
    Rng rng(recipe.seed);
    int ok = 0;
    CVXAperList* apers = job->GetNewAperList(ok);
    for (int t = 0; t < 8; ++t) {
        apers->AppendNewTool()->ReInit(kShapeRound, 20'000 + t * 10'000, 0, 10 + t);
        if (t % 4 == 3)
            apers->GetTool(t)->SetInvisibility(1);
    }
    CVXDrillRack* drills = job->GetNewDrillRack(ok);
    for (int t = 0; t < 8; ++t) {
        CVXDrill* d = drills->AppendNewTool();
        d->SetWidth(100'000 + t * 50'000);
        d->SetPlated(t % 2 == 0 ? 1 : 0);
        if (t == 6)
            d->SetInvisibility(1);
    }
    CVXBOM* bom = job->GetBOM();
    for (int c = 0; c < 4; ++c)
        bom->AppendNewTool()->componentId = QStringLiteral("C%1").arg(c + 1);

    const auto point = [&] {
        CVXPointObj o = CVXPointObj::Make(int32_t(rng.Below(kBoardSize)), int32_t(rng.Below(kBoardSize)),
                                          int(rng.Below(8)));
        o.SetNetCodeRaw(int(rng.Below(4)));
        const uint64_t r = rng.Below(10);
        if (r == 0)
            o.SetEditCodeRaw(kVXEditMarked);
        else if (r == 1)
            o.SetEditCodeRaw(kVXEditDeleted);
        return o;
    };
    const auto fill = [&](CVXDataLayer* layer, int count, bool part) {
        std::vector<CVXPointObj> objs;
        for (int i = 0; i < count; ++i) {
            CVXPointObj o = point();
            if (part) {
                o.SetIsPart(true);
                o.SetToolNumberRaw(int(rng.Below(4)));
            }
            objs.push_back(o);
        }
        // Spatial order: bands of the board row by row, so chunk extents are tight.
        if (recipe.spatialOrder)
            std::sort(objs.begin(), objs.end(), [](const CVXPointObj& a, const CVXPointObj& b) {
                return a.y / 500'000 != b.y / 500'000 ? a.y < b.y : a.x0 < b.x0;
            });
        for (const CVXPointObj& o : objs)
            layer->AppendPoint(o);
    };

    CVXDataLayer* pads = job->GetNthDataLayer(0);
    pads->SetAperListNum(apers->GetAperListNum());
    pads->SetIsOnNthPhysicalLayer(1, true);
    fill(pads, recipe.pads, false);
    for (int i = 0; i < recipe.traces; ++i) {
        const int32_t x = int32_t(rng.Below(kBoardSize)), y = int32_t(rng.Below(kBoardSize));
        const int32_t dx = int32_t(rng.Below(400'000)), dy = int32_t(rng.Below(400'000));
        CVXLineObj o = CVXLineObj::MakeSegment(x, y, std::min(x + dx, kBoardSize), std::min(y + dy, kBoardSize),
                                               int(rng.Below(8)));
        o.SetNetCodeRaw(int(rng.Below(4)));
        if (rng.Chance(10))
            o.SetEditCodeRaw(kVXEditMarked);
        pads->AppendLine(o);
    }

    CVXDataLayer* holes = job->GetNthDataLayer(1);
    holes->SetDrillRackNum(drills->GetDrillRackNum());
    holes->SetIsOnNthPhysicalLayer(0, true);
    fill(holes, recipe.holes, false);

    CVXDataLayer* parts = job->GetNthDataLayer(2);
    parts->SetToolListNum(kVXBOMSlot);
    fill(parts, recipe.parts, true);

    // Purge one object in ten, as an undo journal that dropped deleted objects would have.
    for (CVXDataLayer* layer : {pads, holes, parts}) {
        auto& list = layer->Points();
        for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
            for (int32_t s = 0; s < list.GetChunk(c)->GetCount(); ++s)
                if (rng.Chance(10))
                    (*list.GetChunk(c))[s].x0 = kVXMarkerPurged;
            list.MarkDirty(c);
        }
    }
    auto& lines = pads->Lines();
    for (int32_t c = 0; c < lines.GetChunkCount(); ++c) {
        for (int32_t s = 0; s < lines.GetChunk(c)->GetCount(); ++s)
            if (rng.Chance(10))
                (*lines.GetChunk(c))[s].x0 = kVXMarkerPurged;
        lines.MarkDirty(c);
    }
    job->UpdateLastUsed();
    return job;
}

} // namespace layerwalk
