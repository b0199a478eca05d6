// The pages the explorer dialog's sheet shows for layers and tables.

#include "explorer/vxexplorerdlg.h"
#include "explorer/vxlayerpages.h"
#include "explorer/vxphyslayerpage.h"
#include "explorer/vxtablepages.h"

// Builds new page objects on each call and passes their ownership to the caller through the
// unique_ptrs. The push order is the order of the returned vector, so code that relies on page
// positions depends on it.
std::vector<std::unique_ptr<CVXExplorerPropPage>> VXCreateExplorerPages()
{
    std::vector<std::unique_ptr<CVXExplorerPropPage>> pages;
    pages.push_back(std::make_unique<CVXDataLayerPropPage>());
    pages.push_back(std::make_unique<CVXDrillLayerPropPage>());
    pages.push_back(std::make_unique<CVXPhysLayerPropPage>());
    pages.push_back(std::make_unique<CVXAperListPropPage>());
    pages.push_back(std::make_unique<CVXDrillRackPropPage>());
    pages.push_back(std::make_unique<CVXProbeListPropPage>());
    return pages;
}
