#pragma once
// What a pick or a band selects: the ten positional arguments the callers pass, and the area the
// marking changed.

#include "vxdb/vxgeometry.h"

class CVXSelectionCriteria {
public:
    // rect: world rectangle; touching: objects that touch it (1) or lie wholly inside (0);
    // ballStick: test centre lines, not drawn shapes; includeHidden: also objects of hidden
    // tools; single: stop at the topmost; editableOnly: editable layers, else shown ones;
    // collectChanged: gather the changed extents; pointPick: the rectangle surrounds a point;
    // tolerance: the pick tolerance in world units; the last argument is reserved.
    CVXSelectionCriteria(const CVXRect& rect, int touching, int ballStick, int includeHidden, int single,
                         int editableOnly, int collectChanged, int pointPick, int tolerance, int reserved = 0);

    const CVXRect& GetRect() const { return m_rect; }
    bool IsTouching() const { return m_touching; }
    bool IsBallStick() const { return m_ballStick; }
    bool IncludesHidden() const { return m_includeHidden; }
    bool IsSingle() const { return m_single; }
    bool IsEditableOnly() const { return m_editableOnly; }
    bool CollectsChanged() const { return m_collectChanged; }
    bool IsPointPick() const { return m_pointPick; }
    int GetTolerance() const { return m_tolerance; }
    // The pick point: the rectangle's centre.
    CVXPoint GetPoint() const { return m_rect.CenterPoint(); }

    // The union of the extents the last marking changed (collected when asked for); empty
    // when nothing changed.
    CVXRect GetChangedExtents() const { return m_changed; }
    void IncludeChanged(const CVXRect& r);
    void ClearChanged() { m_changed = CVXRect::Empty(); }

    // Categories the user may select: bit 0 points, bit 1 lines.
    static unsigned m_nSelectionMask;
    // category 1 points, 2 lines. False (and nothing changed) when no category would remain
    // selectable.
    static bool SetIsSelectable(int category, bool selectable);
    static bool GetIsSelectable(int category);

private:
    CVXRect m_rect;
    bool m_touching;
    bool m_ballStick;
    bool m_includeHidden;
    bool m_single;
    bool m_editableOnly;
    bool m_collectChanged;
    bool m_pointPick;
    int m_tolerance;
    CVXRect m_changed = CVXRect::Empty();
};
