/*
 * Turns a recipe into repeatable test data, either as a job in memory or as Gerber or Excellon
 * text. BuildSignalLayer computes one signal layer from the recipe and the layer index alone, so
 * the job builder and the Gerber writer get the same geometry without sharing state. The job
 * builder then fills data layers in a fixed order: signals, drill, probes, parts. The Excellon
 * writer builds a reduced job and reads its drill layer back. Repeatability rests on the order of
 * random draws: an added, removed or moved draw changes the values that follow it in that stream.
 */
#include "vxdb/vxsynth.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {
// Advances x by a fixed odd step and returns a scrambled copy of it, so repeated calls on the same
// variable give a sequence. The caller must keep x between calls.
uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, since k = 0 would shift by 64, which is undefined. The generator
// uses 7 and 45.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// What h holds depends on the shape: the second side for rectangles and oblongs, the hole diameter
// for donuts, and 0 for round and octagon tools.
struct SynthTool {
    int shape;
    int32_t w, h;
};

// An arc takes two records that belong together: rec[0] carries start point, direction, tool and
// net, rec[1] carries end point and centre.
struct SynthArc {
    CVXLineObj rec[2];
};

// Rings are stored open, without repeating the first point; the code that reads them closes them.
// The net applies to the outer ring and the holes alike.
struct SynthPoly {
    std::vector<CVXPoint> outer;
    std::vector<std::vector<CVXPoint>> holes;
    int net = 0;
};

// Objects refer to tools by index into the tools vector, so its order must survive into the
// aperture list and the Gerber definitions.
struct SynthLayer {
    std::vector<SynthTool> tools;
    std::vector<CVXPointObj> pads;
    std::vector<CVXLineObj> segments;
    std::vector<SynthArc> arcs;
    std::vector<SynthPoly> polygons;
};

// Coordinates are whole nanometres in 32 bits, which reach about 2147 mm either way.
constexpr int32_t kMm = 1'000'000;


// Stable Hilbert order, each key computed once.
template <class T, class Key>
void SortByHilbert(std::vector<T>& v, Key key)
{
    std::vector<std::pair<uint64_t, size_t>> order(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        order[i] = {key(v[i]), i};
    // Stability matters for equal keys: they keep their generation order, so the result does not
    // depend on the standard library's sort.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(v.size());
    for (const auto& o : order)
        sorted.push_back(v[o.second]);
    v = std::move(sorted);
}

// Takes a 64-bit value so that a sum beyond the 32-bit range is limited rather than wrapped before
// the narrowing.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

// Braces evaluate left to right, so x takes the first draw and y the second. Ordinary function
// arguments would leave that order to the compiler and break repeatability. The rectangle must not
// be inverted.
CVXPoint RandomPoint(VXSynthRng& rng, const CVXRect& b) { return {int32_t(rng.Range(b.left, b.right)), int32_t(rng.Range(b.top, b.bottom))}; }

// Draws tools, pads, traces, arcs and pours from a single stream, in that order. Raising the pad
// count therefore also changes the traces, arcs and pours, while the tools stay as they were.
SynthLayer BuildSignalLayer(const VXSynthRecipe& recipe, int layer)
{
    // Gives each layer its own stream: with seed 1, layer 0 starts from 1000004 and layer 1 from
    // 1000005. A layer can thus be rebuilt without generating the ones before it.
    VXSynthRng rng(recipe.seed * 1000003u + uint64_t(layer) + 1);
    SynthLayer out;
    const CVXRect& b = recipe.board;
    // Tool 0 draws the pours (width 0); then traces, then pads of every kind.
    const int tools = std::max(4, std::min(recipe.toolsPerLayer, kVXMaxTools));
    out.tools.push_back({kShapeDraw, 0, 0});
    for (int i = 1; i < tools; ++i) {
        // The shape follows from the index, not from a draw, so shapes repeat every six tools:
        // tool 1 is a rectangle and tool 6 the first round one.
        const int kind = i % 6;
        const int32_t w = int32_t(rng.Range(100'000, 3'000'000));
        switch (kind) {
        case 0: out.tools.push_back({kShapeRound, w, 0}); break;
        case 1: out.tools.push_back({kShapeRectangle, w, int32_t(rng.Range(100'000, 3'000'000))}); break;
        case 2: out.tools.push_back({kShapeOblong, w, int32_t(rng.Range(100'000, 3'000'000))}); break;
        case 3: out.tools.push_back({kShapeOctagon, w, 0}); break;
        case 4: out.tools.push_back({kShapeDonut, w, w / 2}); break;
        default: out.tools.push_back({kShapeSquare, w, w}); break;
        }
    }
    // Traces use only the first quarter of the tools after tool 0: with 16 tools, that is tools 1
    // to 4, while pads pick from 1 to 15.
    const int traceTools = std::max(1, tools / 4);
    const auto padTool = [&] { return int(rng.Range(1, tools - 1)); };
    const auto traceTool = [&] { return int(1 + rng.Below(uint64_t(traceTools))) ; };
    // With no nets in the recipe this returns 0 and takes no draw, so the rest of the stream
    // shifts compared with a recipe that has nets.
    const auto net = [&] { return recipe.nets > 0 ? int(rng.Range(1, std::min(recipe.nets, kVXMaxNetCode))) : 0; };

    // Pads: footprints of rows around cluster centres, or uniform, or a grid.
    const int64_t clusters = std::max<int64_t>(1, recipe.pads / 16);
    // Lives outside the loop because 16 successive pads share it in the clustered layout.
    CVXPoint centre;
    for (int64_t i = 0; i < recipe.pads; ++i) {
        CVXPoint p;
        if (recipe.layout == VXSynthRecipe::Uniform) {
            p = RandomPoint(rng, b);
        } else if (recipe.layout == VXSynthRecipe::Grid) {
            // The smallest square grid that holds all pads. For 200 pads the side is 15, so pad 16
            // lands in column 1, row 1, and the last rows stay partly empty.
            const int64_t side = std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(double(recipe.pads)))));
            p = {Clamp(b.left + (i % side) * b.Width() / side, b.left, b.right),
                 Clamp(b.top + (i / side) * b.Height() / side, b.top, b.bottom)};
        } else {
            if (i % 16 == 0)
                centre = RandomPoint(rng, b);
            (void)clusters;
            // Two rows of eight, 1.27 mm apart within a row and 7.62 mm between rows. Pad 11 of a
            // footprint sits 3.81 mm right of the centre and 7.62 mm along y. Near the board edge
            // clamping can put several pads on the same spot.
            const int64_t k = i % 16;
            p = {Clamp(centre.x + (k % 8) * 1'270'000, b.left, b.right), Clamp(centre.y + (k / 8) * 7'620'000, b.top, b.bottom)};
        }
        CVXPointObj o = CVXPointObj::Make(p.x, p.y, padTool());
        o.SetNetCodeRaw(net());
        // About one pad in ten gets orientation flags, and the value drawn may itself be 0.
        if (rng.Below(10) == 0)
            o.SetOrientFlags(unsigned(rng.Below(8)));
        out.pads.push_back(o);
    }
    // Traces: 45/90 degree segments, 70 % chained at shared end points.
    static const int dirs[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    CVXPoint at = RandomPoint(rng, b);
    // Net and tool are kept for a whole chain, so segments that touch end to end agree on both;
    // they are redrawn only when a chain breaks.
    int chainNet = net(), chainTool = traceTool();
    for (int64_t i = 0; i < recipe.traces; ++i) {
        // The values 7, 8 and 9 break the chain, which gives the 30 % that start somewhere new.
        if (rng.Below(10) >= 7) {
            at = !out.pads.empty() && rng.Below(2) ? CVXPoint{out.pads[rng.Below(out.pads.size())].x0, out.pads[0].y}
                                                    : RandomPoint(rng, b);
            chainNet = net();
            chainTool = traceTool();
        }
        const int* d = dirs[rng.Below(8)];
        const int64_t len = rng.Range(500'000, 5'000'000);
        // Diagonals move along both axes, so the step is shortened to keep the drawn length: a
        // length of 1,000,000 gives 707,106 per axis.
        const int64_t step = d[0] != 0 && d[1] != 0 ? int64_t(double(len) / SQRT2) : len;
        // Each axis is clamped on its own, so a segment that meets the board edge may be shorter,
        // change its angle or shrink to a point.
        const CVXPoint to{Clamp(at.x + d[0] * step, b.left, b.right), Clamp(at.y + d[1] * step, b.top, b.bottom)};
        CVXLineObj s = CVXLineObj::MakeSegment(at.x, at.y, to.x, to.y, chainTool);
        s.SetNetCodeRaw(chainNet);
        out.segments.push_back(s);
        at = to;
    }
    // Arcs of 0.2-10 mm radius.
    for (int64_t i = 0; i < recipe.arcs; ++i) {
        // The margin equals the largest radius, which keeps arcs on the board. It needs a board of
        // at least 20 mm in both directions, or the range for the centre turns inside out.
        const CVXPoint c = RandomPoint(rng, {b.left + 10 * kMm, b.top + 10 * kMm, b.right - 10 * kMm, b.bottom - 10 * kMm});
        const double r = double(rng.Range(200'000, 10 * kMm));
        const double a0 = rng.Unit() * TWO_PI;
        // Between 30 and 270 degrees, so there are neither full circles nor near-zero arcs whose
        // rounded ends could coincide.
        const double sweep = (30 + rng.Unit() * 240) * PI / 180;
        const bool cw = rng.Below(2) != 0;
        // Clockwise arcs run towards smaller angles, so the sign of the sweep has to match the
        // flag passed to MakeArc.
        const double a1 = cw ? a0 - sweep : a0 + sweep;
        SynthArc arc;
        CVXLineObj::MakeArc(RoundToInt(c.x + r * std::cos(a0)), RoundToInt(c.y + r * std::sin(a0)),
                            RoundToInt(c.x + r * std::cos(a1)), RoundToInt(c.y + r * std::sin(a1)), c.x, c.y, cw,
                            traceTool(), arc.rec);
        arc.rec[0].SetNetCodeRaw(net());
        out.arcs.push_back(arc);
    }
    // Copper pours: a jagged ring with square holes inside.
    for (int64_t i = 0; i < recipe.polygons; ++i) {
        const double r = double(rng.Range(2 * kMm, 10 * kMm));
        // A margin of 11 mm around a radius of at most 10 mm keeps pours at least 1 mm inside the
        // edge. The board must measure at least 22 mm each way.
        const CVXPoint c = RandomPoint(rng, {b.left + 11 * kMm, b.top + 11 * kMm, b.right - 11 * kMm, b.bottom - 11 * kMm});
        SynthPoly poly;
        const int n = std::max(3, recipe.polygonVertices);
        for (int k = 0; k < n; ++k) {
            const double a = TWO_PI * k / n;
            // Vertices lie between 0.8 and 1.0 of the radius, at rising angles, so the ring is
            // jagged but does not cross itself.
            const double rr = r * (0.8 + 0.2 * rng.Unit());
            poly.outer.push_back({RoundToInt(c.x + rr * std::cos(a)), RoundToInt(c.y + rr * std::sin(a))});
        }
        const int holes = std::max(0, recipe.polygonHoles);
        for (int h = 0; h < holes; ++h) {
            const double a = TWO_PI * h / std::max(1, holes);
            // Holes sit at 0.4 of the radius with a half side of 0.1. For a 10 mm pour their
            // corners reach about 5.4 mm from the centre, while ring vertices stay at 8 mm or
            // beyond.
            const int32_t hx = RoundToInt(c.x + r * 0.4 * std::cos(a)), hy = RoundToInt(c.y + r * 0.4 * std::sin(a));
            const int32_t s = int32_t(r * 0.1);
            poly.holes.push_back({{hx - s, hy - s}, {hx + s, hy - s}, {hx + s, hy + s}, {hx - s, hy + s}});
        }
        poly.net = net();
        out.polygons.push_back(std::move(poly));
    }
    // Sorting comes after the last draw, so the flag changes the order of the objects but not the
    // set generated. Pours keep their generation order.
    if (recipe.spatialOrder) {
        SortByHilbert(out.pads, [&](const CVXPointObj& a) { return VXHilbertKey(b, a.x0, a.y); });
        // Keyed on the midpoint; the sum is widened to 64 bits because two 32-bit coordinates
        // could overflow.
        SortByHilbert(out.segments, [&](const CVXLineObj& a) {
            return VXHilbertKey(b, (int64_t(a.x0) + a.x1) / 2, (int64_t(a.y0) + a.y1) / 2);
        });
        SortByHilbert(out.arcs, [&](const SynthArc& a) { return VXHilbertKey(b, a.rec[1].ContXCenter(), a.rec[1].ContYCenter()); });
    }
    return out;
}

// Flattens a pour into edge records, outer ring first. Only hole starts are reported, as the outer
// ring begins at 0: with 16 vertices and two square holes the starts are 16 and 20, out of 24
// records. contourStarts must not be null.
std::vector<CVXLineObj> PolygonRecords(const SynthPoly& p, std::vector<int>* contourStarts)
{
    std::vector<CVXLineObj> recs;
    const auto ring = [&](const std::vector<CVXPoint>& pts) {
        for (size_t k = 0; k < pts.size(); ++k) {
            // The modulo joins the last point to the first and so closes the ring.
            const CVXPoint a = pts[k], c = pts[(k + 1) % pts.size()];
            CVXLineObj e = CVXLineObj::MakeSegment(a.x, a.y, c.x, c.y, 0);
            e.SetNetCodeRaw(p.net);
            recs.push_back(e);
        }
    };
    ring(p.outer);
    for (const auto& h : p.holes) {
        contourStarts->push_back(int(recs.size()));
        ring(h);
    }
    return recs;
}

// Marking and deleting are drawn separately, so an object can be both. A fraction of 0 takes no
// draw.
void Mark(VXSynthRng& rng, const VXSynthRecipe& recipe, CVXDrawObj& o)
{
    if (recipe.markedFraction > 0 && rng.Unit() < recipe.markedFraction)
        o.SetEditCodeRaw(o.GetEditCode() | kVXEditMarked | kVXEditStartMarked | kVXEditEndMarked);
    if (recipe.deletedFraction > 0 && rng.Unit() < recipe.deletedFraction)
        o.SetEditCodeRaw(o.GetEditCode() | kVXEditDeleted);
}

// Position 0,0 is skipped because the layer's own data already stands there. A 3 by 4 panel gets
// 11 entries and a 1 by 1 panel none. Copies are spaced by the board size plus 10 mm.
void AddPanel(const VXSynthRecipe& recipe, CVXDataLayer* layer)
{
    for (int y = 0; y < recipe.panelY; ++y)
        for (int x = 0; x < recipe.panelX; ++x)
            if (x || y)
                layer->AddStepAndRepeat({Clamp(int64_t(x) * (recipe.board.Width() + 10 * kMm), -kVXCoordLimit, kVXCoordLimit),
                                         Clamp(int64_t(y) * (recipe.board.Height() + 10 * kMm), -kVXCoordLimit, kVXCoordLimit)},
                                        0);
}

QByteArray Mm(int64_t nm)
{
    // Exact: six decimals of a millimetre are nanometres.
    const bool neg = nm < 0;
    // The sign is written separately because the whole part may be 0: -50 becomes "-0.000050", and
    // 1,270,000 becomes "1.270000".
    const uint64_t a = uint64_t(neg ? -nm : nm);
    return QByteArray(neg ? "-" : "") + QByteArray::number(qulonglong(a / 1'000'000)) + '.' +
           QByteArray::number(qulonglong(a % 1'000'000)).rightJustified(6, '0');
}
} // namespace

// Expanding the seed keeps the state from being all zero, a state xoshiro can never leave, so seed
// 0 works as well.
VXSynthRng::VXSynthRng(uint64_t seed)
{
    uint64_t x = seed;
    for (auto& s : m_s)
        s = SplitMix(x);
}

uint64_t VXSynthRng::Next()
{
    // The result and t both need m_s[1] as it was before the update, so they are computed ahead of
    // the XOR steps, whose order is part of the algorithm.
    const uint64_t result = Rotl(m_s[1] * 5, 7) * 9;
    const uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 45);
    return result;
}

// Box-Muller: two uniform numbers yield two normal ones, and the second is kept for the next call.
// Calls therefore consume uniform draws only every other time, or more when a zero is redrawn.
double VXSynthRng::Normal()
{
    if (m_haveSpare) {
        m_haveSpare = false;
        return m_spare;
    }
    double u = 0;
    // Unit() can return 0, whose logarithm is infinite, so zeros are drawn again.
    while (u <= 0)
        u = Unit();
    const double v = Unit();
    const double r = std::sqrt(-2.0 * std::log(u));
    m_spare = r * std::sin(TWO_PI * v);
    m_haveSpare = true;
    return r * std::cos(TWO_PI * v);
}

VXSynthRecipe VXSynthRecipe::Small()
{
    VXSynthRecipe s;
    s.signalLayers = 2;
    s.pads = 200;
    s.traces = 200;
    s.arcs = 20;
    s.polygons = 2;
    s.polygonVertices = 16;
    s.polygonHoles = 2;
    s.holes = 100;
    s.routs = 10;
    s.testPoints = 20;
    s.parts = 20;
    s.toolsPerLayer = 16;
    s.nets = 100;
    return s;
}

// Comes to 240,000 pads, traces and arcs per layer, 960,000 over the four signal layers, plus
// pours.
VXSynthRecipe VXSynthRecipe::Board()
{
    VXSynthRecipe s;
    s.signalLayers = 4;
    s.pads = 100'000;
    s.traces = 130'000;
    s.arcs = 10'000;
    s.polygons = 100;
    s.holes = 20'000;
    s.routs = 200;
    s.testPoints = 2'000;
    s.parts = 2'000;
    return s;
}

// Builds on Board(), so holes, routs, test points and parts keep that recipe's counts while the
// signal layers grow to 990,000 pads, traces and arcs each.
VXSynthRecipe VXSynthRecipe::Large()
{
    VXSynthRecipe s = Board();
    s.signalLayers = 10;
    s.pads = 400'000;
    s.traces = 550'000;
    s.arcs = 40'000;
    s.polygons = 400;
    return s;
}

// Starts from the defaults rather than Board(), so the job has a single layer with ten million
// pads, traces and arcs, and no drill, probe or parts layer.
VXSynthRecipe VXSynthRecipe::Huge()
{
    VXSynthRecipe s;
    s.signalLayers = 1;
    s.pads = 4'000'000;
    s.traces = 5'500'000;
    s.arcs = 500'000;
    s.polygons = 100;
    return s;
}

// Twelve boards in placement only: the geometry is stored once and repeated by step-and-repeat
// entries.
VXSynthRecipe VXSynthRecipe::Panel()
{
    VXSynthRecipe s = Board();
    s.panelX = 3;
    s.panelY = 4;
    return s;
}

std::unique_ptr<CVXJob> VXMakeSyntheticJob(const VXSynthRecipe& recipe, IVXDocument* doc, IVXAppServices* app)
{
    auto job = std::make_unique<CVXJob>(doc, app);
    // Used only for marks and deletions, apart from the geometry streams, so changing those
    // fractions moves no object.
    VXSynthRng rng(recipe.seed ^ 0x5EEDu);
    for (int n = 1; n <= std::min(recipe.nets, 5000); ++n)
        job->SetNetName(n, QStringLiteral("N%1").arg(n));
    const int signalCount = std::clamp(recipe.signalLayers, 0, 120);
    // Next free data layer. It advances only for layers that are built, so the drill layer lands
    // in slot 0 when there are no signal layers, which the Excellon writer relies on.
    int slot = 0;
    for (int i = 0; i < signalCount; ++i, ++slot) {
        const SynthLayer data = BuildSignalLayer(recipe, i);
        int ok = 0;
        CVXAperList* list = job->GetNewAperList(ok);
        // Without an aperture list the signal layers end here; slot still points at the unused
        // position, which the next kind of layer takes.
        if (!list)
            break;
        list->SetName(QStringLiteral("Apertures %1").arg(i + 1));
        for (size_t t = 0; t < data.tools.size(); ++t) {
            CVXAperture* a = list->AppendNewTool();
            // Tools are appended in the order of data.tools, so the indices in the objects stay
            // valid. Codes start at 10, as in the Gerber output.
            a->ReInit(data.tools[t].shape, data.tools[t].w, data.tools[t].h, int(10 + t));
        }
        CVXPhysicalLayer* phys = job->GetNthPhysicalLayer(i + 1);
        phys->SetName(QStringLiteral("Signal %1").arg(i + 1));
        phys->SetType(2);
        // The test for the first layer comes first, so a lone signal layer gets 0 rather than 1.
        phys->SetSide(i == 0 ? 0 : (i == signalCount - 1 ? 1 : 2));
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        layer->SetName(QStringLiteral("Signal %1").arg(i + 1));
        layer->SetAperListNum(list->GetAperListNum());
        layer->SetIsOnNthPhysicalLayer(i + 1, true);
        // Works on a copy, because data is const and Mark changes the object before it is
        // appended.
        for (CVXPointObj o : data.pads) {
            Mark(rng, recipe, o);
            layer->AppendPoint(o);
        }
        for (CVXLineObj o : data.segments) {
            Mark(rng, recipe, o);
            layer->AppendLine(o);
        }
        for (SynthArc a : data.arcs) {
            Mark(rng, recipe, a.rec[0]);
            layer->AppendArc(a.rec);
        }
        for (const SynthPoly& p : data.polygons) {
            std::vector<int> starts;
            layer->AppendPolygon(PolygonRecords(p, &starts), starts);
        }
        AddPanel(recipe, layer);
    }
    const CVXRect& b = recipe.board;
    if (recipe.holes > 0 || recipe.routs > 0) {
        int ok = 0;
        CVXDrillRack* rack = job->GetNewDrillRack(ok);
        rack->SetName(QStringLiteral("Drills"));
        const int drills = 12;
        for (int t = 0; t < drills; ++t) {
            CVXDrill* d = rack->AppendNewTool();
            // Widths run from 0.2 mm to 2.95 mm in steps of 0.25 mm.
            d->SetWidth(200'000 + t * 250'000);
            d->SetToolSelectCode(t + 1);
            d->SetPlated(t == drills - 1 ? 0 : 1);
        }
        CVXDataLayer* layer = job->GetNthDataLayer(slot++);
        layer->SetName(QStringLiteral("Drill"));
        layer->SetDrillRackNum(rack->GetDrillRackNum());
        layer->SetIsOnNthPhysicalLayer(0, true);
        // Drill data has its own stream, independent of the signal layers. This is why the
        // Excellon writer can leave those layers out and still get the same holes.
        VXSynthRng drng(recipe.seed * 31 + 7);
        std::vector<CVXPointObj> holes;
        for (int64_t i = 0; i < recipe.holes; ++i) {
            const CVXPoint p = RandomPoint(drng, b);
            holes.push_back(CVXPointObj::Make(p.x, p.y, int(drng.Below(drills))));
        }
        // Only holes are sorted; routs are drawn after them and stay in generation order.
        if (recipe.spatialOrder)
            SortByHilbert(holes, [&](const CVXPointObj& a) { return VXHilbertKey(b, a.x0, a.y); });
        for (const auto& h : holes)
            layer->AppendPoint(h);
        for (int64_t i = 0; i < recipe.routs; ++i) {
            const CVXPoint p = RandomPoint(drng, b);
            // Routs are 5 mm long, parallel to x, and use the last drill, the one not set as
            // plated. Near the right edge they come out shorter.
            layer->AppendLine(CVXLineObj::MakeSegment(p.x, p.y, Clamp(p.x + 5 * kMm, b.left, b.right), p.y, drills - 1));
        }
        AddPanel(recipe, layer);
    }
    if (recipe.testPoints > 0) {
        int ok = 0;
        CVXProbeTable* probes = job->GetNewProbeTable(ok);
        CVXProbe* p = probes->AppendNewTool();
        p->head = 1'000'000;
        p->UpdateBoundRect();
        CVXDataLayer* layer = job->GetNthDataLayer(slot++);
        layer->SetName(QStringLiteral("Probes"));
        layer->SetToolListNum(256 + 0);
        VXSynthRng prng(recipe.seed * 37 + 11);
        for (int64_t i = 0; i < recipe.testPoints; ++i) {
            const CVXPoint at = RandomPoint(prng, b);
            layer->AppendTestPoint(CVXLineObj::MakeTestPoint(at.x, at.y, 0));
        }
    }
    if (recipe.parts > 0) {
        CVXBOM* bom = job->GetBOM();
        CVXPackage* pkg = bom->GetPackageList().AppendNewTool();
        pkg->name = QStringLiteral("R0603");
        // At most 1000 components are created and parts cycle through them: with 2,000 parts, R1
        // and R1001 share component C1.
        const int components = int(std::min<int64_t>(recipe.parts, 1000));
        for (int c = 0; c < components; ++c) {
            CVXComponent* comp = bom->AppendNewTool();
            comp->componentId = QStringLiteral("C%1").arg(c + 1);
            comp->partNumber = QStringLiteral("PN-%1").arg(c + 1);
            comp->packageIndex = 0;
        }
        CVXDataLayer* layer = job->GetNthDataLayer(slot++);
        layer->SetName(QStringLiteral("Parts"));
        layer->SetToolListNum(kVXBOMSlot);
        VXSynthRng crng(recipe.seed * 41 + 13);
        for (int64_t i = 0; i < recipe.parts; ++i) {
            const CVXPoint at = RandomPoint(crng, b);
            CVXPointObj o = CVXPointObj::Make(at.x, at.y, int(i % components));
            o.SetIsPart(true);
            // Quarter turns only: 0, 90, 180 or 270 degrees, stored in thousandths of a degree.
            o.SetRotationMilliDegrees(unsigned(crng.Below(4)) * 90'000);
            o.partText = layer->AddPartText(QStringLiteral("R%1").arg(i + 1));
            layer->AppendPoint(o);
        }
    }
    // Runs after all layers are filled, since the marks were set on the objects before they were
    // appended.
    job->RecountMarked();
    job->ClearChangeFlag();
    return job;
}

// Regenerates the layer from the recipe instead of reading a job, so marks, deletions and panel
// copies do not appear in the output. The text is collected in memory and written in one go.
void VXWriteSyntheticGerber(const VXSynthRecipe& recipe, int layerIndex, QIODevice& out)
{
    const SynthLayer data = BuildSignalLayer(recipe, layerIndex);
    QByteArray g;
    g += "G04 Synthetic signal layer " + QByteArray::number(layerIndex + 1) + "*\n";
    // Millimetres with six decimals make one file unit a nanometre, so coordinates go out as plain
    // integers: 1,270,000 reads as 1.27 mm.
    g += "%FSLAX46Y46*%\n%MOMM*%\n";
    for (size_t t = 0; t < data.tools.size(); ++t) {
        const SynthTool& tool = data.tools[t];
        g += "%ADD" + QByteArray::number(qulonglong(10 + t));
        // Round tools and tool 0 both fall to the default circle. The octagon is turned by 22.5
        // degrees so that its flat sides face the axes, and the donut is a circle with a hole.
        switch (tool.shape) {
        case kShapeRectangle: g += "R," + Mm(tool.w) + "X" + Mm(tool.h); break;
        case kShapeSquare: g += "R," + Mm(tool.w) + "X" + Mm(tool.w); break;
        case kShapeOblong: g += "O," + Mm(tool.w) + "X" + Mm(tool.h); break;
        case kShapeOctagon: g += "P," + Mm(tool.w) + "X8X22.5"; break;
        case kShapeDonut: g += "C," + Mm(tool.w) + "X" + Mm(tool.h); break;
        default: g += "C," + Mm(tool.w); break;
        }
        g += "*%\n";
    }
    const auto xy = [](int64_t x, int64_t y) { return "X" + QByteArray::number(qlonglong(x)) + "Y" + QByteArray::number(qlonglong(y)); };
    // Matches no tool index, so the first object always writes its selection.
    int current = -1;
    const auto select = [&](int tool) {
        if (tool != current) {
            g += "D" + QByteArray::number(10 + tool) + "*\n";
            current = tool;
        }
    };
    g += "G01*\n";
    for (const CVXPointObj& p : data.pads) {
        select(p.GetToolNumber());
        g += xy(p.x0, p.y) + "D03*\n";
    }
    for (const CVXLineObj& s : data.segments) {
        select(s.GetToolNumber());
        g += xy(s.x0, s.y0) + "D02*\n" + xy(s.x1, s.y1) + "D01*\n";
    }
    // Multi-quadrant mode must be set before the arcs: they sweep up to 270 degrees, and their
    // centre offsets carry a sign.
    g += "G75*\n";
    for (const SynthArc& a : data.arcs) {
        select(a.rec[0].GetToolNumber());
        const CVXLineObj &h = a.rec[0], &c = a.rec[1];
        g += xy(h.GetXStart(), h.GetYStart()) + "D02*\n";
        g += (h.GetIsClockwise() ? "G02" : "G03") + xy(c.ContXEnd(), c.ContYEnd()) + "I" +
             QByteArray::number(qlonglong(int64_t(c.ContXCenter()) - h.GetXStart())) + "J" +
             QByteArray::number(qlonglong(int64_t(c.ContYCenter()) - h.GetYStart())) + "D01*\nG01*\n";
    }
    const auto region = [&](const std::vector<CVXPoint>& pts) {
        g += "G36*\n" + xy(pts[0].x, pts[0].y) + "D02*\n";
        // Runs one past the last index, and the modulo brings it back to the first point, closing
        // the contour as a region requires. pts must not be empty.
        for (size_t k = 1; k <= pts.size(); ++k)
            g += xy(pts[k % pts.size()].x, pts[k % pts.size()].y) + "D01*\n";
        g += "G37*\n";
    };
    for (const SynthPoly& p : data.polygons) {
        region(p.outer);
        if (!p.holes.empty()) {
            // The holes have to follow their ring, because clear polarity erases what is already
            // drawn. Dark polarity is restored before the next pour.
            g += "%LPC*%\n";
            for (const auto& h : p.holes)
                region(h);
            g += "%LPD*%\n";
        }
    }
    g += "M02*\n";
    out.write(g);
}

void VXWriteSyntheticExcellon(const VXSynthRecipe& recipe, QIODevice& out)
{
    // The same holes and routs as the job's drill layer.
    std::unique_ptr<CVXJob> job;
    VXSynthRecipe only = recipe;
    // With no signal layers the drill layer becomes data layer 0, the one read below. Seed, board,
    // hole and rout counts and sorting stay as given, so the geometry matches the full job.
    only.signalLayers = 0;
    only.testPoints = 0;
    only.parts = 0;
    only.panelX = only.panelY = 1;
    only.markedFraction = only.deletedFraction = 0;
    job = VXMakeSyntheticJob(only);
    const CVXDrillRack* rack = job->GetDrillRack(0);
    const CVXDataLayer* layer = job->GetNthDataLayer(0);
    QByteArray e = "M48\nMETRIC\n";
    // Tool numbers start at 1 while indices start at 0: index 0 is written as T01C0.200000. The
    // null test covers a recipe with neither holes nor routs.
    for (int t = 0; rack && t < rack->GetNTools(); ++t)
        e += "T" + QByteArray::number(t + 1).rightJustified(2, '0') + "C" + Mm(rack->GetTool(t)->GetWidth()) + "\n";
    e += "%\nG05\n";
    int current = -1;
    const auto select = [&](int tool) {
        if (tool != current) {
            e += "T" + QByteArray::number(tool + 1).rightJustified(2, '0') + "\n";
            current = tool;
        }
    };
    const auto xy = [](int64_t x, int64_t y) { return "X" + Mm(x) + "Y" + Mm(y); };
    // Holes go out before routs: G05 has selected drill mode, and the G00 of the first rout
    // switches to routing.
    for (int32_t c = 0; c < layer->Points().GetChunkCount(); ++c) {
        const auto& chunk = *layer->Points().GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            select(chunk[s].GetToolNumber());
            e += xy(chunk[s].x0, chunk[s].y) + "\n";
        }
    }
    for (int32_t c = 0; c < layer->Lines().GetChunkCount(); ++c) {
        const auto& chunk = *layer->Lines().GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            const CVXLineObj& r = chunk[s];
            select(r.GetToolNumber());
            // Moves to the start with the tool up, lowers it with M15, cuts to the end and raises
            // it with M16, so that the next move does not cut.
            e += "G00" + xy(r.x0, r.y0) + "\nM15\nG01" + xy(r.x1, r.y1) + "\nM16\n";
        }
    }
    e += "M30\n";
    out.write(e);
}
