#include "explorer/vxexploreriter.h"

#include "vxdb/vxlayer.h"

CVXExplorerBaseDataLayerIterator::CVXExplorerBaseDataLayerIterator(CVXJob* job, unsigned kindFlags, int physicalLayer)
    : CVXDataLayerIterator(job, false, kindFlags, false, physicalLayer, nullptr)
{
}

const CVXDataLayer* CVXExplorerBaseDataLayerIterator::AcceptedNonBlank() const
{
    if (!PassesCommonTests())
        return nullptr;
    const CVXDataLayer* layer = GetCurrentLayer();
    return layer && !layer->IsBlank() ? layer : nullptr;
}

bool CVXExplorerBaseDataLayerIterator::IsAccepted() const
{
    return AcceptedNonBlank() != nullptr;
}

bool CVXExplorerUnassignedDataLayerIterator::IsAccepted() const
{
    const CVXDataLayer* layer = AcceptedNonBlank();
    return layer && !layer->IsOnAnyPhysicalLayer();
}

bool CVXExplorerPhysLayersDataLayerIterator::IsAccepted() const
{
    const CVXDataLayer* layer = AcceptedNonBlank();
    return layer && layer->IsOnAnyPhysicalLayer() && !vxlayeriter::HasDrillTools(layer);
}

bool CVXExplorerHolesRoutsDataLayerIterator::IsAccepted() const
{
    const CVXDataLayer* layer = AcceptedNonBlank();
    return layer && layer->IsOnAnyPhysicalLayer() && vxlayeriter::HasDrillTools(layer);
}

CVXExplorerPhysLayersIterator::CVXExplorerPhysLayersIterator(CVXJob* job)
    : CVXBasePhysicalLayerIterator<CVXExplorerPhysLayersDataLayerIterator>(job, false, 0, false, false, nullptr),
      m_dataLayers(job)
{
    SetDataLayerIterator(&m_dataLayers);
}

// The template has limited the inner iterator to the candidate and put it at its start; its
// phase word (m_pass) is 1 after every accepted physical layer.
bool CVXExplorerPhysLayersIterator::IsAccepted()
{
    const CVXPhysicalLayer* physical = m_job ? m_job->GetNthPhysicalLayer(m_visited) : nullptr;
    if (!physical || physical->GetType() == 1)
        return false;
    if (m_pass == 1) {
        if (m_inner->Next()) {
            m_inner->Restart();
            return true;
        }
        m_pass = 0;
        m_inner->Restart();
        if (NextDataLayer()) {
            m_inner->Restart();
            m_pass = 1;
            return true;
        }
    } else {
        // In this phase the inner walk only has to reach its end.
        while (m_inner->Next()) {
        }
    }
    // An empty placeholder carries nothing worth showing.
    return physical->ContainsAnyDataLayer() || !physical->IsPlaceholder();
}
