#pragma once
// The wizard's four pages, made for one run of the entry point. The pages go before the sheet.

#include "vxai/vxfilelayoutpage.h"
#include "vxai/vxpagedelimiters.h"
#include "vxai/vxttaresultspage.h"
#include "vxai/vxttashapespage.h"

#include <memory>

class CVXALAPropertySheet;
class CVXJob;
class CVXToolListParser;

namespace vxai {

struct WizardPages {
    WizardPages(CVXJob* job, CVXToolListParser& parser);

    CVXPageDelimiters formatSetup;
    CVXFileLayoutPage fileLayout;
    CVXTTAShapesPage shapeKeywords;
    CVXTTAResultsPage results;
};

// Makes the pages, switches the sheet to wizard mode and adds them in wizard order.
std::unique_ptr<WizardPages> AddWizardPages(CVXALAPropertySheet& sheet, CVXJob* job, CVXToolListParser& parser);

} // namespace vxai
