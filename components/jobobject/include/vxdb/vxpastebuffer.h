#pragma once
// The job's paste buffer: what Copy took (drawn objects with their layers and tools, or
// step-and-repeat copies) and the point of it that lands on the paste position. Held in memory
// only; a workfile never holds it.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxgeometry.h"
#include "vxdb/vxtool.h"

// The objects taken from one data layer.
struct VXPasteLayer {
    int layer = -1;     // source data-layer slot
    int layerKind = -1; // CVXDataLayer::GetKind(): 0 pads and traces, 1 holes and routs, 2 probes, 3 parts
    int toolList = -1;  // source tool-list slot
    std::vector<CVXPointObj> points;
    // Arcs as their two slots; polygons whole, their marks kept.
    std::vector<CVXLineObj> lines;
    // Parts' reference designators: a part record's text index points here.
    std::vector<QString> partTexts;
    // Copies of the tools the objects use, by tool number.
    std::map<int, std::unique_ptr<CVXTool>> tools;

    int64_t ObjectCount() const;
};

// A step-and-repeat copy taken in the panel edit mode.
struct VXPasteCopy {
    int layer = -1;
    CVXPoint offset;
    CVXOrthoTransformMatrix matrix;
};

class CVXPasteBuffer {
public:
    void Clear();
    bool IsEmpty() const { return m_layers.empty() && m_copies.empty(); }
    // Objects (an arc counts once, a polygon edge once) and copies held.
    int64_t GetObjectCount() const;
    int64_t GetCopyCount() const { return int64_t(m_copies.size()); }
    CVXPoint GetReferencePoint() const { return m_reference; }
    void SetReferencePoint(CVXPoint p) { m_reference = p; }
    // The extents, tools included, that what is held had where it was taken.
    CVXRect GetExtents() const { return m_extents; }
    void SetExtents(const CVXRect& r) { m_extents = r; }

    std::vector<VXPasteLayer>& Layers() { return m_layers; }
    const std::vector<VXPasteLayer>& Layers() const { return m_layers; }
    std::vector<VXPasteCopy>& Copies() { return m_copies; }
    const std::vector<VXPasteCopy>& Copies() const { return m_copies; }

private:
    std::vector<VXPasteLayer> m_layers;
    std::vector<VXPasteCopy> m_copies;
    CVXPoint m_reference;
    CVXRect m_extents = CVXRect::Empty();
};
