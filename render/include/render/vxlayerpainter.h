#pragma once
// Drawing the objects of data layers onto a surface manager: traces, routs and arcs with their
// tools, pads with their shapes and custom apertures, polygons, step-and-repeat placements and the
// layer's clear objects. This is the object drawing of the graphical view, kept apart from the
// view so that the bitgraph, the command-line renderer and the tests use the same code.

#include "render/vxviewsurfmgr.h"

#include "vxdb/vxdrawref.h"

#include <cstdint>
#include <functional>
#include <vector>

class CVXStatusLine;
class CVXApertureOrDrillTool;

// A placement moved by a transform of the whole picture (the bottom-side mirror of the view). The
// copy is made without its layer: setting it up is no change of the layer.
CVXStepAndRepeatInfo VXPlacementThrough(const CVXStepAndRepeatInfo& placement, const CVXOrthoTransformAndOffset* xf);
// A world rectangle through such a transform, in order; unchanged without one.
CVXRect VXRectThrough(CVXRect rect, const CVXOrthoTransformAndOffset* xf);
// Whether the transform moves nothing.
bool VXIsIdentity(const CVXOrthoTransformAndOffset* xf);

class CVXLayerPainter {
public:
    explicit CVXLayerPainter(CVXViewSurfMgr* mgr) : m_mgr(mgr) {}

    // Filled shapes in the styles Normal and Mix Colors, outlines in the others.
    bool Filled() const
    {
        const int style = m_mgr->DrawInfo().drawStyle;
        return style == kVXDrawStyleNormal || style == kVXDrawStyleMixColors;
    }

    // The tool cache: looked up only when the object's tool changes (or for a part).
    void UpdateToolCache(const CVXDrawRef& ref);
    void ClearToolCache()
    {
        m_tool = nullptr;
        m_toolTable.clear();
    }

    // 0 when the tool is a custom shape (nothing drawn), else 1. polygon: polygon marks feed the
    // accumulator; simple: the tool counts as round (holes and routs).
    int DrawLineObject(CVXLineRef& ref, bool polygon, bool simple);
    int FlashPadObject(CVXPointRef& ref, bool simple);
    // Non-zero when anything was drawn.
    int DrawCustomAperture(CVXCustomToolIterator& it);

    // Draws every placement of the layer in the colour index (objects and placements flagged
    // deleted or hidden skipped). A layer with clear objects, or of negative polarity, is composed
    // in an image of its own first, so that it clears nothing but itself. board: the area a
    // negative layer darkens (world, as drawn). xf: a transform of the whole picture that every
    // placement goes through. Returns true when the user halted through the status line.
    bool DrawLayer(CVXDataLayer* layer, int colourIndex, CVXStatusLine* status, const CVXRect* board = nullptr,
                   const CVXOrthoTransformAndOffset* xf = nullptr);

    // Rasters (the bitgraph's and the job image's) draw holes as filled discs of the tool's width;
    // the view marks them with a circle and a cross.
    bool m_solidHoles = false;
    // A negative layer sets the board and clears with its objects straight on the surface (the
    // bitgraph's rule), instead of being composed in an image of its own.
    bool m_negativeInPlace = false;
    // The require mask of edit codes handed to the object references (0: every object).
    unsigned m_require = 0;

    // Draws only what can reach device rows top to bottom (a band of a picture drawn by a thread of
    // its own): objects are walked through the box filter of those rows, grown by a few pixels,
    // and a layer's own image covers only them. The pixels of the rows are the same as without it.
    // Call it once the manager's mapping is set.
    void LimitToDeviceRows(int top, int bottom);

    int64_t ObjectsDrawn() const { return m_objects; }
    // How many objects pass between two halt checks of a long layer.
    int m_haltInterval = 4096;
    // A further stop request, asked with the status line's (for callers without a status bar).
    std::function<bool()> m_haltRequested;

private:
    bool DrawObjects(CVXDataLayer* layer, const CVXStepAndRepeatInfo* placement, int dark, int clear,
                     CVXStatusLine* status);
    void DrawElementsMasked(CVXCustomToolIterator& it, const CVXRect& worldBox);
    bool CheckHalt(CVXStatusLine* status);
    // The device rectangle drawing can reach: the manager's, cut to the band's rows.
    CVXRect ReachableDeviceRect() const;

    CVXViewSurfMgr* m_mgr;
    // The tools of the layer met so far, by tool number and quarter turn.
    struct ToolEntry {
        const CVXTool* tool = nullptr;
        const CVXApertureOrDrillTool* aperture = nullptr;
        int width = 0, height = 0;
        bool roundEnds = true;
    };
    static constexpr int kToolTableSize = 4096;
    std::vector<ToolEntry> m_toolTable;
    const CVXTool* m_tool = nullptr;
    const CVXApertureOrDrillTool* m_aperture = nullptr;
    int m_toolNumber = -1;
    bool m_toolTurned = false;
    int m_toolWidth = 0;
    int m_toolHeight = 0;
    int64_t m_objects = 0;
    int m_sinceHalt = 0;
    bool m_halted = false;
    bool m_toolRoundEnds = true;
    bool m_inPolygon = false; // between a polygon's first and last edge
    bool m_maskMode = false; // clearing elements draw index 0, the others index 1
    bool m_banded = false;
    int m_bandTop = 0, m_bandBottom = 0;
    int64_t m_bandWorldBottom = 0, m_bandWorldTop = 0;
};
