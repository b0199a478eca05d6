#include "vx/services.h"

#include "vx/message.h"
#include "vx/messagebox.h"
#include "vx/resources.h"

namespace vx {

void InstallProgramServices(const QString& resourceRoot)
{
    InstallMessageFilter();
    // Both live for the whole run; the services are used until the process ends.
    static QtPrompter* prompter = new QtPrompter;
    VXSetPrompter(prompter);
    static FolderResourceProvider* resources = new FolderResourceProvider(resourceRoot);
    SetResourceProvider(resources);
}

} // namespace vx
