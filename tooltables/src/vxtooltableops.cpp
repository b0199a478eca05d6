#include "tooltables/vxtooltableops.h"

#include "tooltables/vxtoolnode.h"

#include "foundation/stringcache.h"
#include "vxdb/vxtool.h"

IVXToolTableOps::~IVXToolTableOps() = default;

bool IVXToolTableOps::AddNewTool(CVXToolList* list, QString& error)
{
    CVXTool* tool = list ? list->AppendNewTool(false) : nullptr;
    if (!tool) {
        error = LoadStr(toolstr::kTableFull);
        return false;
    }
    tool->SetUndefined(false);
    tool->ChangeVersion(true);
    return true;
}

bool IVXToolTableOps::RemoveTool(CVXTool* tool, QString& error)
{
    CVXToolList* list = tool ? tool->GetToolList() : nullptr;
    if (!list || !list->RemoveNthTool(tool->GetIndex())) {
        error = LoadStr(toolstr::kRemoveError);
        return false;
    }
    return true;
}

bool IVXToolTableOps::ScaleOneTool(CVXTool* tool, QString& error)
{
    // Without the Scale dialog nothing is scaled, as after its Cancel.
    if (!dynamic_cast<CVXApertureOrDrillTool*>(tool)) {
        error = QStringLiteral("This feature not enabled");
        return false;
    }
    return true;
}

namespace {
IVXToolTableOps g_defaultOps;
IVXToolTableOps* g_ops = &g_defaultOps;
} // namespace

IVXToolTableOps* VXSetToolTableOps(IVXToolTableOps* ops)
{
    IVXToolTableOps* previous = g_ops;
    g_ops = ops ? ops : &g_defaultOps;
    return previous == &g_defaultOps ? nullptr : previous;
}

IVXToolTableOps& VXGetToolTableOps()
{
    return *g_ops;
}
