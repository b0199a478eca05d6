#pragma once
// Where the wizard's pages join the sheet. The pages own nothing of the sheet's and go before it.

#include <QString>

#include <memory>

class CVXALAPropertySheet;
class CVXJob;
class CVXToolListParser;

namespace vxai {

class WizardPages {
public:
    virtual ~WizardPages() = default;
};

// Makes the pages and adds them to the sheet in wizard order. The pages do not exist yet: the
// sheet then runs without them.
std::unique_ptr<WizardPages> AddWizardPages(CVXALAPropertySheet& sheet, CVXJob* job, CVXToolListParser& parser,
                                            const QString& reportFile);

} // namespace vxai
