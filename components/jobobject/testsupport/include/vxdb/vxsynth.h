#pragma once
// Deterministic synthetic jobs for tests and benchmarks: boards with clustered footprints,
// chained traces, arcs, copper pours with holes, drills, routs, test points and parts, and the
// same layers written as Gerber and Excellon files.

#include <cstdint>
#include <memory>

#include "vxdb/vxjob.h"

class QIODevice;

struct VXSynthRecipe {
    uint64_t seed = 1;
    int signalLayers = 4;                                // pad/trace layers, each on its own physical layer
    int64_t pads = 0, traces = 0, arcs = 0, polygons = 0; // per signal layer
    int polygonVertices = 64, polygonHoles = 4;
    int64_t holes = 0, routs = 0;  // one through drill layer
    int64_t testPoints = 0, parts = 0; // probe layer, BOM layer
    int toolsPerLayer = 64, nets = 5000;
    CVXRect board{0, 0, 300'000'000, 200'000'000};
    enum Layout { Uniform, Clustered, Grid } layout = Clustered;
    bool spatialOrder = true; // Hilbert-sorted objects, or generation order
    int panelX = 1, panelY = 1; // step-and-repeat placements
    double markedFraction = 0, deletedFraction = 0;

    static VXSynthRecipe Small();
    static VXSynthRecipe Board();
    static VXSynthRecipe Large();
    static VXSynthRecipe Huge();
    static VXSynthRecipe Panel();
};

std::unique_ptr<CVXJob> VXMakeSyntheticJob(const VXSynthRecipe& recipe, IVXDocument* doc = nullptr,
                                           IVXAppServices* app = nullptr);
// RS-274X of signal layer `layer` (0-based); pour holes come out as clear regions.
void VXWriteSyntheticGerber(const VXSynthRecipe& recipe, int layer, QIODevice& out);
void VXWriteSyntheticExcellon(const VXSynthRecipe& recipe, QIODevice& out);

// The generator's random numbers: SplitMix64 seeding xoshiro256**; no standard distributions,
// whose results differ between library versions.
class VXSynthRng {
public:
    explicit VXSynthRng(uint64_t seed);
    uint64_t Next();
    // 0 <= value < n (multiply-shift).
    uint64_t Below(uint64_t n) { return uint64_t((unsigned __int128)Next() * n >> 64); }
    int64_t Range(int64_t lo, int64_t hi) { return lo + int64_t(Below(uint64_t(hi - lo + 1))); }
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }
    double Normal();

private:
    uint64_t m_s[4];
    bool m_haveSpare = false;
    double m_spare = 0;
};
