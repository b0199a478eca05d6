#pragma once
// The interaction modes of the graphical view. The view keeps the state every gesture shares
// (buttons, drag detection, the press point) and hands each mouse event and the modes' commands
// to its active mode: the arrow mode (number 0: clicks mark, a Ctrl-drag of marked data moves or
// copies it, any other drag becomes a band) or the box mode (number 1: a band and its popup).

#include "vxdb/vxgeometry.h"

#include <QCursor>
#include <QPoint>
#include <QLine>

#include <cstdint>
#include <vector>

class CVXDrawRef;
class CVXStepAndRepeatInfo;
class CVXView;

// Mouse-key flags of the handlers.
inline constexpr unsigned MK_LBUTTON = 0x01;
inline constexpr unsigned MK_RBUTTON = 0x02;
inline constexpr unsigned MK_SHIFT = 0x04;
inline constexpr unsigned MK_CONTROL = 0x08;
inline constexpr unsigned MK_MBUTTON = 0x10;

// Popup menus of the modes.
inline constexpr uint32_t IDR_BOX_POPUP = 114;
inline constexpr uint32_t IDR_COPY_POPUP = 160;
inline constexpr uint32_t IDR_MOVE_POPUP = 161;
inline constexpr uint32_t IDR_VIEW_POPUP = 164;

// The view's cursors: the pan hand and the drag cursors (copy with a plus sign, move).
inline constexpr int IDC_PAN_HAND = 107;
inline constexpr int IDC_DRAG_COPY = 165;
inline constexpr int IDC_DRAG_MOVE = 166;
// A cursor resource (drawn once, then shared); a standard shape stands in when it is missing.
QCursor VXViewCursor(int id);

// The view's accelerator table: Enter and Shift+Enter for the modes.
inline constexpr uint32_t IDR_VIEW_KEYS = 242;

// Commands of the modes.
inline constexpr uint32_t ID_BOX_ZOOM_IN = 32797;
inline constexpr uint32_t ID_BOX_ZOOM_WINDOW = 32804;
inline constexpr uint32_t ID_BOX_SELECT_INSIDE = 32817;
inline constexpr uint32_t ID_BOX_SELECT_TOUCHING = 32818;
inline constexpr uint32_t ID_BOX_UNSELECT_INSIDE = 32848;
inline constexpr uint32_t ID_BOX_UNSELECT_TOUCHING = 32847;
inline constexpr uint32_t ID_BOX_CLIP = 33105;
inline constexpr uint32_t ID_BOX_CONVERT_AREA = 33133;
inline constexpr uint32_t ID_POPUP_CANCEL = 5;
inline constexpr uint32_t ID_COPY_TO_HERE = 32882;
inline constexpr uint32_t ID_COPY_TO_NEAREST = 32883;
inline constexpr uint32_t ID_COPY_TO_GRID = 32884;
inline constexpr uint32_t ID_COPY_TO_OFFSET = 32885;
inline constexpr uint32_t ID_COPY_TO_ANGLE = 32886;
inline constexpr uint32_t ID_COPY_TO_COORDINATE = 32887;
inline constexpr uint32_t ID_COPY_TO_ROTATE = 32888;
inline constexpr uint32_t ID_MOVE_TO_HERE = 32890;
inline constexpr uint32_t ID_MOVE_TO_NEAREST = 32891;
inline constexpr uint32_t ID_MOVE_TO_OFFSET = 32892;
inline constexpr uint32_t ID_MOVE_TO_GRID = 32893;
inline constexpr uint32_t ID_MOVE_TO_ANGLE = 32894;
inline constexpr uint32_t ID_MOVE_TO_COORDINATE = 32895;
inline constexpr uint32_t ID_MOVE_CANCEL = 32917;
inline constexpr uint32_t ID_COPY_CANCEL = 32918;
inline constexpr uint32_t ID_AFTER_JUMP = 32952;
inline constexpr uint32_t ID_ESCAPE = 33211;

// The commands the view hands to its active mode.
inline constexpr uint32_t kVXModeCommands[] = {ID_BOX_ZOOM_IN, ID_BOX_ZOOM_WINDOW, ID_BOX_SELECT_INSIDE,
                                               ID_BOX_SELECT_TOUCHING, ID_BOX_UNSELECT_INSIDE, ID_BOX_UNSELECT_TOUCHING,
                                               ID_COPY_CANCEL, ID_MOVE_CANCEL, 32940, ID_AFTER_JUMP, 32955, ID_ESCAPE,
                                               33436, 33437};

// A device rectangle of the modes is empty when left >= right or top >= bottom.
inline bool VXIsEmptyDevice(const CVXRect& r) { return r.left >= r.right || r.top >= r.bottom; }

class CVXViewMode {
public:
    explicit CVXViewMode(CVXView* view) : m_pView(view) {}
    virtual ~CVXViewMode() = default;
    CVXViewMode(const CVXViewMode&) = delete;
    CVXViewMode& operator=(const CVXViewMode&) = delete;

    // Points are view client points; flags are the MK_ bits.
    virtual void OnMouseMove(unsigned flags, QPoint point, bool dragStart) = 0;
    virtual void OnLButtonDown(unsigned flags, QPoint point) = 0;
    virtual void OnLButtonUp(unsigned flags, QPoint point) = 0;
    virtual void OnLButtonDblClk(unsigned flags, QPoint point) = 0;
    virtual void OnRButtonDown(unsigned flags, QPoint point) = 0;
    virtual void OnRButtonUp(unsigned flags, QPoint point) = 0;
    virtual void OnRButtonDblClk(unsigned flags, QPoint point) = 0;
    virtual void OnMButtonDown(unsigned flags, QPoint point) = 0;
    virtual void OnMButtonUp(unsigned flags, QPoint point) = 0;
    virtual void OnMButtonDblClk(unsigned flags, QPoint point) = 0;
    // False lets the view zoom.
    virtual bool OnMouseWheel(unsigned flags, int delta, QPoint point) = 0;
    // False lets the command travel on.
    virtual bool OnModeCommand(uint32_t id) = 0;
    // True asks for the next hover.
    virtual bool OnMouseHover(QPoint point) = 0;
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;

    bool IsActive() const { return m_bActive; }
    CVXView* View() const { return m_pView; }

protected:
    CVXView* m_pView;
    bool m_bActive = false;
};

class CVXViewModeArrow : public CVXViewMode {
public:
    explicit CVXViewModeArrow(CVXView* view);
    ~CVXViewModeArrow() override;

    void OnMouseMove(unsigned flags, QPoint point, bool dragStart) override;
    void OnLButtonDown(unsigned flags, QPoint point) override;
    void OnLButtonUp(unsigned flags, QPoint point) override;
    void OnLButtonDblClk(unsigned, QPoint) override {}
    void OnRButtonDown(unsigned, QPoint) override {}
    void OnRButtonUp(unsigned flags, QPoint point) override;
    void OnRButtonDblClk(unsigned, QPoint) override {}
    void OnMButtonDown(unsigned, QPoint) override {}
    void OnMButtonUp(unsigned, QPoint) override {}
    void OnMButtonDblClk(unsigned, QPoint) override {}
    bool OnMouseWheel(unsigned, int, QPoint) override { return false; }
    bool OnModeCommand(uint32_t id) override;
    bool OnMouseHover(QPoint point) override;
    bool Activate() override;
    void Deactivate() override;

    // 0 nothing at the world point, 1 a marked element, 2 an unmarked one. With ref the
    // reference is handed over (the caller deletes it).
    int HitTestElement(CVXPoint world, CVXDrawRef** ref, bool retry);
    // The same for step-and-repeat copies (owned by the job).
    int HitTestPanel(CVXPoint world, CVXStepAndRepeatInfo** copy, bool retry);
    // Starts a drag of the element (owned by the mode from now) or only sets the press point.
    bool BeginElementDrag(bool move, const CVXPoint* start, CVXDrawRef* ref);
    bool BeginPanelDrag(bool move, const CVXPoint* start, CVXStepAndRepeatInfo* copy);

    // The drag state, for the view's overlay and for tests.
    bool IsDragging() const { return m_pDragElement || m_pDragPanel; }
    bool DragsLine() const { return m_bDragLine; }
    bool GrabsEnd() const { return m_bDragEnd; }
    QPoint PressDevice() const { return m_ptPressDev; }
    QPoint CurrentDevice() const { return m_ptCurDev; }
    CVXPoint PressWorld() const { return m_ptPress; }
    CVXPoint RefPoint() const { return m_ptRef; }
    // The outline's rectangles in device pixels, each (left, top, right, bottom); empty when
    // not shown.
    CVXRect DragBox() const { return m_rcDragBox; }
    CVXRect StartMark() const { return m_rcStartMark; }
    CVXRect EndMark() const { return m_rcEndMark; }
    CVXRect MarkedBox() const { return m_rcMarked; }
    // The outline at the present offset as line segments (x1, y1, x2, y2), saturating.
    void OutlineSegments(std::vector<QLine>* out) const;

private:
    void BeginDragCommon(bool move);
    void SetDragCursor(bool move);
    void DrawDragOutline();
    void EndDrag();
    QPoint m_ptPressDev;
    QPoint m_ptCurDev;
    CVXPoint m_ptRef{0, 0};
    CVXPoint m_ptPress{0, 0};
    CVXStepAndRepeatInfo* m_pDragPanel = nullptr;
    CVXDrawRef* m_pDragElement = nullptr;
    bool m_bDragLine = false;
    bool m_bDragEnd = false;
    int m_nDragCursor = 0; // the drag cursor set, 0 for none
    CVXRect m_rcDragBox = CVXRect(0, 0, 0, 0);
    CVXRect m_rcStartMark = CVXRect(0, 0, 0, 0);
    CVXRect m_rcEndMark = CVXRect(0, 0, 0, 0);
    CVXRect m_rcMarked = CVXRect(0, 0, 0, 0);
    bool m_bPopupShown = false;
};

class CVXViewModeBox : public CVXViewMode {
public:
    explicit CVXViewModeBox(CVXView* view);
    ~CVXViewModeBox() override;

    void OnMouseMove(unsigned flags, QPoint point, bool dragStart) override;
    void OnLButtonDown(unsigned, QPoint) override {}
    void OnLButtonUp(unsigned flags, QPoint point) override;
    void OnLButtonDblClk(unsigned flags, QPoint point) override { OnLButtonDown(flags, point); }
    void OnRButtonDown(unsigned, QPoint) override {}
    void OnRButtonUp(unsigned flags, QPoint point) override;
    void OnRButtonDblClk(unsigned flags, QPoint point) override { OnRButtonDown(flags, point); }
    void OnMButtonDown(unsigned, QPoint) override {}
    void OnMButtonUp(unsigned, QPoint) override {}
    void OnMButtonDblClk(unsigned, QPoint) override {}
    bool OnMouseWheel(unsigned, int, QPoint) override { return false; }
    bool OnModeCommand(uint32_t id) override;
    bool OnMouseHover(QPoint) override { return true; }
    bool Activate() override;
    void Deactivate() override;

    // A band handed over by another mode, which the mode returns to when the gesture ends.
    void BeginFromMode(unsigned flags, QPoint point, int returnMode);
    // Marks or unmarks by the band.
    void SelectInBox(bool mark, bool touching);

    int ReturnMode() const { return m_nReturnMode; }
    bool IsBoxPending() const { return m_bBoxPending; }
    bool IsBandShown() const { return m_bBandShown; }
    // The band: anchor (left, top), moving corner (right, bottom); normalised at the release.
    CVXRect Band() const { return m_rcBand; }
    // The band's world rectangle, normalised.
    CVXRect BandWorldRect() const;

private:
    // Back to the mode the band came from, unless the box mode was chosen.
    void Return();
    int m_nReturnMode = 1;
    bool m_bBoxPending = false;
    CVXRect m_rcBand = CVXRect(0, 0, 0, 0);
    bool m_bBandShown = false;
    bool m_bPopupShown = false;
};

// The point on the horizontal, the vertical or a 45-degree diagonal through the anchor nearest
// in direction to p.
void ConstrainDragPoint(QPoint* p, QPoint anchor);

// Switches the target view's mode (the focused view, else the active view of the main frame's
// active child); with no view the number is only recorded. Numbers other than 0 and 1 change
// nothing while a view is the target.
void SwitchMode(int mode);
