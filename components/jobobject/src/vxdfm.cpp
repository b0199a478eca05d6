/*
 * Saves and loads a report made of categories and of results that refer to a category by id, with
 * one Serialize working in both directions. The reading half mirrors the writing half field by
 * field, so a change in one needs the same change in the other. Loading fills a local report and
 * moves it into the object as the last step, so the object keeps its former contents until the
 * whole stream has been read.
 */
#include "vxdb/vxdfm.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawobj.h"

namespace {
constexpr uint32_t kMaxCategories = 10'000;
constexpr uint32_t kMaxResults = 10'000'000;
} // namespace

// Linear search in which the first match wins, or null when there is none. The pointer goes into
// the vector and goes stale once categories is changed or replaced by a load.
const CVXDFMCategory* CVXDFMReport::FindCategory(int id) const
{
    for (const auto& c : categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

void CVXDFMReport::Serialize(CVXArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteU32(uint32_t(categories.size()));
        for (const auto& c : categories) {
            ar.BeginItem();
            ar.WriteI32(c.id);
            ar.WriteString(c.name);
            ar.WriteString(c.unitText);
            ar.EndItem();
        }
        ar.WriteU32(uint32_t(results.size()));
        for (const auto& r : results) {
            ar.BeginItem();
            for (int32_t v : {r.point1.x, r.point1.y, r.point2.x, r.point2.y})
                ar.WriteI32(v);
            ar.WriteBool(r.flag1);
            ar.WriteBool(r.flag2);
            ar.WriteI32(r.categoryId);
            ar.WriteDouble(r.value);
            ar.WriteI32(r.layer);
            ar.WriteString(r.text);
            ar.EndItem();
        }
        return;
    }
    CVXDFMReport read;
    const uint32_t nc = ar.ReadCount(kMaxCategories, 4 + 12, "category count");
    for (uint32_t i = 0; i < nc; ++i) {
        ar.BeginItem();
        CVXDFMCategory c;
        c.id = ar.ReadI32In(0, INT32_MAX, "category");
        c.name = ar.ReadString();
        c.unitText = ar.ReadString();
        read.categories.push_back(std::move(c));
        ar.EndItem();
    }
    const uint32_t nr = ar.ReadCount(kMaxResults, 4 + 38, "result count");
    read.results.reserve(nr);
    for (uint32_t i = 0; i < nr; ++i) {
        ar.BeginItem();
        CVXDFMResult r;
        for (int32_t* v : {&r.point1.x, &r.point1.y, &r.point2.x, &r.point2.y})
            *v = ar.ReadI32In(-kVXCoordLimit, kVXCoordLimit, "coordinate");
        r.flag1 = ar.ReadBool();
        r.flag2 = ar.ReadBool();
        // Tests the range alone; whether a category with this id exists shows only when
        // FindCategory is asked.
        r.categoryId = ar.ReadI32In(0, INT32_MAX, "category");
        r.value = ar.ReadDouble();
        r.layer = ar.ReadI32In(-1, 255, "layer");
        r.text = ar.ReadString();
        read.results.push_back(std::move(r));
        ar.EndItem();
    }
    *this = std::move(read);
}
