#pragma once
// A document for tests of the data model and the component libraries: it records the redraws
// asked of it (hint and rectangle) and keeps the modified flag.

#include <vector>

#include "vxdb/vxappservices.h"

class VXRecordingDocument : public IVXDocument {
public:
    void UpdateAllViews(QObject*, int hint, const VXHintObject& object) override
    {
        hints.push_back(hint);
        if (const CVXRect* r = std::get_if<CVXRect>(&object))
            areas.push_back(*r);
    }
    void SetModifiedFlag(bool m) override { modified = m; }
    bool IsModified() override { return modified; }
    QIODevice* GetAutosaveFile() override { return nullptr; }
    int PickObjectWithQuery(CVXDrawRef*, QObject*) override { return -1; }
    void ShowObjectProperties(CVXDrawRef*) override {}
    void ShowStepAndRepeatProperties(CVXStepAndRepeatInfo*) override {}
    int GetFileFormat() override { return 0; }

    std::vector<int> hints;
    std::vector<CVXRect> areas;
    bool modified = false;
};
