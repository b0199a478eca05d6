#pragma once
// The table operations of the job explorer that the tool-table grid calls: add a tool, remove
// one, scale one. Until the explorer's own operations and the Scale dialog are installed, the
// default does the plain data-model step (Scale answers as a cancelled dialog); tests install
// a fake.

#include <QString>

class CVXTool;
class CVXToolList;

class IVXToolTableOps {
public:
    virtual ~IVXToolTableOps();
    // Appends a tool to the list: defined, changed. False with error 20254 when the list is
    // full.
    virtual bool AddNewTool(CVXToolList* list, QString& error);
    // Removes the tool from its list. False with error 20253 when the list refuses (the tool is
    // used by objects).
    virtual bool RemoveTool(CVXTool* tool, QString& error);
    // The Scale dialog for one aperture or drill, applied to it. Any other tool: false with
    // "This feature not enabled".
    virtual bool ScaleOneTool(CVXTool* tool, QString& error);
};

// The process-wide operations (not owned); null restores the default. Returns the previous
// ones.
IVXToolTableOps* VXSetToolTableOps(IVXToolTableOps* ops);
IVXToolTableOps& VXGetToolTableOps();
