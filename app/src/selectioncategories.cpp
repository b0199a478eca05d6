#include "selectioncategories.h"

namespace {
IVXSelectionCategories* g_categories = nullptr;
} // namespace

bool CVXSelectionCategoriesStandIn::SetIsSelectable(int category, bool selectable)
{
    if (category != 1 && category != 2)
        return false;
    const int bit = category == 1 ? 1 : 2;
    const int mask = selectable ? (m_mask | bit) : (m_mask & ~bit);
    // With the mask at 2, turning category 2 off gives 0 and is refused.
    if (mask == 0)
        return false;
    m_mask = mask;
    return true;
}

IVXSelectionCategories* VXSetSelectionCategories(IVXSelectionCategories* categories)
{
    IVXSelectionCategories* previous = g_categories;
    g_categories = categories;
    return previous;
}

IVXSelectionCategories& VXSelectionCategories()
{
    static CVXSelectionCategoriesStandIn standIn;
    return g_categories ? *g_categories : standIn;
}
