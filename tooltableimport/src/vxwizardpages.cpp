/*
 * Builds the four pages around one shared parser; the sheet gets only their addresses, while the
 * returned pointer owns them.
 */
#include "vxwizardpages.h"

#include "vxai/vxalasheet.h"

namespace vxai {

WizardPages::WizardPages(CVXJob* job, CVXToolListParser& parser)
    : formatSetup(&parser), fileLayout(&parser), results(job, &parser)
{
    fileLayout.SetParser(&parser);
    shapeKeywords.SetParser(&parser);
}

std::unique_ptr<WizardPages> AddWizardPages(CVXALAPropertySheet& sheet, CVXJob* job, CVXToolListParser& parser)
{
    auto pages = std::make_unique<WizardPages>(job, parser);
    sheet.SetWizardMode();
    // These addresses stay valid when the unique_ptr is moved to the caller.
    sheet.AddPage(&pages->formatSetup);
    sheet.AddPage(&pages->fileLayout);
    sheet.AddPage(&pages->shapeKeywords);
    sheet.AddPage(&pages->results);
    return pages;
}

} // namespace vxai
