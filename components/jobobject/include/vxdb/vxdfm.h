#pragma once
// DFM results kept with a job. The program makes none itself; they come from workfiles.

#include <QString>

#include <vector>

#include "vxdb/vxgeometry.h"

class CVXArchive;

class CVXDFMResult {
public:
    CVXPoint point1, point2;
    // Whether point 1 and point 2 are the location to show.
    bool flag1 = false, flag2 = false;
    // -1 marks the empty result.
    int categoryId = -1;
    double value = 0;
    int layer = -1;
    QString text;

    void Clear() { *this = CVXDFMResult(); }
    bool IsEmpty() const { return categoryId == -1; }
    friend bool operator==(const CVXDFMResult&, const CVXDFMResult&) = default;
};

struct CVXDFMCategory {
    int id = 0;
    QString name;
    QString unitText;
    friend bool operator==(const CVXDFMCategory&, const CVXDFMCategory&) = default;
};

class CVXDFMReport {
public:
    std::vector<CVXDFMCategory> categories;
    std::vector<CVXDFMResult> results;

    bool IsEmpty() const { return categories.empty() && results.empty(); }
    void Clear()
    {
        categories.clear();
        results.clear();
    }
    const CVXDFMCategory* FindCategory(int id) const;
    // The optional workfile section's payload.
    void Serialize(CVXArchive& ar);
    friend bool operator==(const CVXDFMReport&, const CVXDFMReport&) = default;
};
