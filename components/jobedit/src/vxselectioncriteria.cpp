/*
 * Holds the normalized rectangle and options of one selection and collects the area it changed,
 * while the mask of selectable categories is static and so shared by all instances.
 */
#include "vxje/vxselectioncriteria.h"

unsigned CVXSelectionCriteria::m_nSelectionMask = 0x3;

CVXSelectionCriteria::CVXSelectionCriteria(const CVXRect& rect, int touching, int ballStick, int includeHidden,
                                           int single, int editableOnly, int collectChanged, int pointPick,
                                           int tolerance, int)
    : m_rect(rect), m_touching(touching != 0), m_ballStick(ballStick != 0), m_includeHidden(includeHidden != 0),
      m_single(single != 0), m_editableOnly(editableOnly != 0), m_collectChanged(collectChanged != 0),
      m_pointPick(pointPick != 0), m_tolerance(tolerance > 0 ? tolerance : 0)
{
    m_rect.Normalize();
}

void CVXSelectionCriteria::IncludeChanged(const CVXRect& r)
{
    // Skipping empty rectangles keeps m_changed to areas that really changed.
    if (!r.IsEmpty())
        m_changed.Include(r);
}

// At least one category stays selectable: with the mask at 0x1, switching category 1 off would
// give 0, so the call returns false and the mask keeps its value.
bool CVXSelectionCriteria::SetIsSelectable(int category, bool selectable)
{
    if (category != 1 && category != 2)
        return false;
    const unsigned bit = category == 1 ? 0x1u : 0x2u;
    const unsigned mask = selectable ? (m_nSelectionMask | bit) : (m_nSelectionMask & ~bit);
    if ((mask & 0x3) == 0)
        return false;
    m_nSelectionMask = mask;
    return true;
}

bool CVXSelectionCriteria::GetIsSelectable(int category)
{
    return (category == 1 && (m_nSelectionMask & 0x1)) || (category == 2 && (m_nSelectionMask & 0x2));
}
