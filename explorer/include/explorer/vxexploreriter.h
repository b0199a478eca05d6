#pragma once
// Which layers the explorer shows, and under which folder. Every data layer that is not blank
// (it holds data, lies on a physical layer, or has a name or a source file) falls in exactly
// one folder: on no physical layer under "Unassigned Layers"; a hole/rout layer on a physical
// layer under "Hole/Rout Layers"; any other layer under its physical layers. Physical layers are
// shown when their type is not 1 and they hold a data layer or carry any setting or name.

#include "foundation/vxlayeriter.h"

// Every slot, forward, not limited to used layers; accepts the layers that are not blank.
class CVXExplorerBaseDataLayerIterator : public CVXDataLayerIterator {
public:
    // A physical-layer filter outside 0-127 means none.
    explicit CVXExplorerBaseDataLayerIterator(CVXJob* job, unsigned kindFlags = 0, int physicalLayer = -1);
    bool IsAccepted() const override;

protected:
    // The common tests of the base iterator (mask, kind, physical-layer filter).
    bool PassesCommonTests() const { return CVXDataLayerIterator::IsAccepted(); }
    // The current layer when it passes the common tests and is not blank; else null.
    const CVXDataLayer* AcceptedNonBlank() const;
};

// Layers on no physical layer.
class CVXExplorerUnassignedDataLayerIterator : public CVXExplorerBaseDataLayerIterator {
public:
    using CVXExplorerBaseDataLayerIterator::CVXExplorerBaseDataLayerIterator;
    bool IsAccepted() const override;
};

// Layers on a physical layer that are not hole/rout layers.
class CVXExplorerPhysLayersDataLayerIterator : public CVXExplorerBaseDataLayerIterator {
public:
    using CVXExplorerBaseDataLayerIterator::CVXExplorerBaseDataLayerIterator;
    bool IsAccepted() const override;
};

// Hole/rout layers (drill-table slots 128-255) on a physical layer.
class CVXExplorerHolesRoutsDataLayerIterator : public CVXExplorerBaseDataLayerIterator {
public:
    using CVXExplorerBaseDataLayerIterator::CVXExplorerBaseDataLayerIterator;
    bool IsAccepted() const override;
};

// The physical layers the explorer shows, forward, without group and without the pass over
// layers on no physical layer.
class CVXExplorerPhysLayersIterator : public CVXBasePhysicalLayerIterator<CVXExplorerPhysLayersDataLayerIterator> {
public:
    explicit CVXExplorerPhysLayersIterator(CVXJob* job);
    bool IsAccepted() override;

private:
    CVXExplorerPhysLayersDataLayerIterator m_dataLayers;
};
