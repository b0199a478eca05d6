#include "vxwizardpages.h"

namespace vxai {

std::unique_ptr<WizardPages> AddWizardPages(CVXALAPropertySheet&, CVXJob*, CVXToolListParser&, const QString&)
{
    return nullptr;
}

} // namespace vxai
