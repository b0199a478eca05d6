#pragma once
// The graphical editor view of a job. The job is drawn through the view's screen surface
// manager into its 8-bit back buffer outside the paint event (a deferred redraw, never
// re-entered, with progress and the halt request of the status line); the paint event only
// shows the converted back buffer and draws the exclusive-or overlays over it.

#include "view/vxviewframe.h"
#include "view/vxviewhints.h"
#include "view/vxviewmapping.h"
#include "view/vxviewmode.h"
#include "vx/accelerator.h"

#include "vx/view.h"
#include "vxgdi/indexedimage.h"
#include "vxgdi/screensink.h"

#include <QElapsedTimer>
#include <QLine>
#include <QTimer>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CVXDataLayer;
class CVXDrawRef;
class CVXJob;
class CVXLayerGroup;
class CVXLayerPainter;
class CVXOrthoTransformAndOffset;
class CVXPointRef;
class CVXPrintInfo;
class CVXPrintRun;
class CVXStatusLine;
class CVXStepAndRepeatInfo;
class CVXViewCache;
class CVXViewSurfMgr;

class VXBandControl;

// Menus shown while the view draws: the popup between labelled layers and the popup of
// single-step drawing.
inline constexpr int IDR_LABEL_POPUP = 141;
inline constexpr uint32_t ID_CONTINUE_LABEL = 32839;
inline constexpr int IDR_SINGLE_STEP_POPUP = 197;
inline constexpr uint32_t ID_SINGLE_STEP_PHYSICAL = 32932;
inline constexpr uint32_t ID_SINGLE_STEP_DATA = 32933;
inline constexpr uint32_t ID_SINGLE_STEP_FINISH = 32934;
inline constexpr uint32_t ID_DRAW_WAIT = 32936;
inline constexpr int IDCANCEL_COMMAND = 5;

class CVXView;
// The view that last received the keyboard focus; null after it lost it.
extern CVXView* g_pFocusedView;
// Set by the explorer after it changed the job; the next view that gets the focus clears it and
// redraws every view of its document.
extern bool g_bRedrawOnFocus;
// The last single-step choice: 1 by physical layer, 2 by data layer (2 at start).
extern int g_nSingleStepChoice;
// Exit clean-up of the view family's globals.
void FreeViewGlobals();

// What the layer drawing hands the drawing of one data layer about the pass.
struct VXLayerPass {
    bool negative = false;          // the layer's physical layer is composed on the negative surface
    bool clipInsideExtents = false; // the world clip lies inside the bed extents E
    bool clipMeetsExtents = false;  // the world clip meets E
    CVXRect extents{0, 0, 0, 0};
    CVXRect extentsClip{0, 0, 0, 0}; // the world clip cut to E
    CVXRect worldClip{0, 0, 0, 0};
    CVXRect deviceClip{0, 0, 0, 0};
    // The run's settings when printing (all black, selected only); null on the screen.
    const CVXPrintInfo* print = nullptr;
};

// View commands.
inline constexpr uint32_t ID_CONTEXT_KEY = 32833;
inline constexpr uint32_t ID_SELECT_ALL_AT_CURSOR = 32905;
inline constexpr uint32_t ID_JUMP_HERE = 32897;
inline constexpr uint32_t ID_JUMP_NEAREST = 32898;
inline constexpr uint32_t ID_JUMP_GRID = 32899;
inline constexpr uint32_t ID_JUMP_OFFSET = 32900;
inline constexpr uint32_t ID_JUMP_ANGLE = 32901;
inline constexpr uint32_t ID_JUMP_COORDINATE = 32902;
// Timer of the held-back right-button release.
inline constexpr int VX_RBUTTONUP_TIMER = 517;
// The distance the mouse moves, on either axis, before a press becomes a drag.
inline constexpr int VX_DRAG_CX = 4;
inline constexpr int VX_DRAG_CY = 4;
// The time a right release waits for a double-click, and the hover time.
inline constexpr int VX_DOUBLE_CLICK_MS = 500;
inline constexpr int VX_HOVER_MS = 400;
// Jumps and key moves keep world coordinates within this range.
inline constexpr int32_t VX_WORLD_LIMIT = 2147473647;
inline constexpr uint32_t ID_VIEW_ZOOM_IN = 32783;
inline constexpr uint32_t ID_VIEW_ZOOM_OUT = 32784;
inline constexpr uint32_t ID_VIEW_ZOOM_EXTENTS = 32785;
inline constexpr uint32_t ID_VIEW_ZOOM_PREVIOUS = 32807;
inline constexpr uint32_t ID_VIEW_REDRAW_WINDOW = 32786;
// Pan one screen (the View > Zoom > Pan items) and the Ctrl+arrow scrolls.
inline constexpr uint32_t ID_PAN_DOWN = 32919;
inline constexpr uint32_t ID_PAN_UP = 32920;
inline constexpr uint32_t ID_PAN_LEFT = 32921;
inline constexpr uint32_t ID_PAN_RIGHT = 32922;
inline constexpr uint32_t ID_PAN_UP_LEFT = 32923;
inline constexpr uint32_t ID_PAN_UP_RIGHT = 32924;
inline constexpr uint32_t ID_PAN_DOWN_LEFT = 32925;
inline constexpr uint32_t ID_PAN_DOWN_RIGHT = 32926;
inline constexpr uint32_t ID_PAN_FIRST = ID_PAN_DOWN;
inline constexpr uint32_t ID_PAN_LAST = ID_PAN_DOWN_RIGHT;
inline constexpr uint32_t ID_SCROLL_RIGHT = 32801;
inline constexpr uint32_t ID_SCROLL_LEFT = 32802;
inline constexpr uint32_t ID_SCROLL_UP = 32803;
inline constexpr uint32_t ID_SCROLL_DOWN = 32860;
inline constexpr uint32_t ID_SCROLL_FIRST = ID_SCROLL_RIGHT;
inline constexpr uint32_t ID_SCROLL_LAST = ID_SCROLL_UP;

// The screens a pan or scroll command moves by (x right, y up); false for another id.
bool VXPanDirection(uint32_t id, int* dx, int* dy);
// The visible world rectangle moved by nine tenths of its size per screen, saturating.
CVXRect VXPanRect(const CVXRect& visible, int dx, int dy);

// The measure line's arrowhead: tip p, base centred one arrow length inside the line.
void DrawArrowHead(QImage& image, QPoint p, int a, int b);

class CVXView : public vx::View, public IVXFrameView {
    VX_DECLARE_COMMAND_MAP()
public:
    explicit CVXView(QWidget* parent = nullptr);
    ~CVXView() override;

    // The document's job, or null without a document.
    CVXJob* GetJob() const;

    void OnInitialUpdate() override;
    void OnUpdate(vx::View* sender, int hint, const VXHintObject& object) override;

    void OnZoomIn();
    void OnZoomOut();
    void OnZoomExtents();
    void OnZoomPrevious();
    void OnUpdateZoomPrevious(vx::CmdUI& ui);
    void OnRedrawCurrentWindow();
    // False for an id that is no pan or scroll command.
    bool OnPan(uint32_t id);

    // Asks for the job to be drawn again soon (from the event loop); a running draw stops and
    // starts again.
    void Redraw();
    // Asks for the device rectangle of the picture shown to be drawn again soon.
    void RedrawRect(const QRect& device);
    // Draws the job into the back buffer now unless a draw is already running (then the running
    // one starts again when it ends). False when nothing was drawn or the draw was stopped.
    bool DrawNow();
    bool IsDrawing() const { return m_drawing; }
    // Number of finished draws, for those who wait for one.
    int DrawCount() const { return m_drawCount; }

    const CVXViewMapping& Mapping() const { return m_mapping; }
    // The back buffer of the screen surface manager (null pixels before the first update).
    IndexedPixels BackBuffer() const;
    CVXViewSurfMgr* GetSurfMgr() const { return m_pSurfMgr.get(); }
    // False before the first update or without a job.
    bool GetVisibleRect(CVXRect* out) const;
    // A second window on the document showing the world rectangle (on the same side); false
    // without a job or when no window could be made.
    bool OpenViewOnRect(const CVXRect* world);
    // The next centring (hint 4) keeps the view it leaves for Zoom Previous, as a zoom does (the
    // query and the navigation view set it before they move the view); that drawing clears it.
    bool m_bCacheNextDraw = false;
    void SetCacheNextDraw(bool on) { m_bCacheNextDraw = on; }
    bool GetCacheNextDraw() const { return m_bCacheNextDraw; }
    // Clears the whole back buffer to colour index 0.
    void ClearBackBuffer();

    // ---- drawing ----
    // Draws the job's layers into the manager for the device clip (pixels, edges included), in
    // their order, with progress, delays and halt; the screen overlays are the paint's. With a
    // print run's settings it draws one page: the run's world rectangle and layer iterator, one
    // physical layer when the run prints a layer per page.
    void DrawJobLayers(CVXJob* job, CVXViewSurfMgr* mgr, CVXRect deviceClip, const CVXOrthoTransformAndOffset* xf,
                       CVXStatusLine* status, CVXPrintInfo* print = nullptr);
    // The objects of one data layer, in every placement; true when the user halted.
    virtual bool DrawDataLayer(CVXViewSurfMgr* mgr, CVXDataLayer* layer, unsigned filter,
                               const CVXOrthoTransformAndOffset* xf, const VXLayerPass& pass, CVXStatusLine* status);
    // Tool names (kind 2) or net numbers (kind 1) over the visible objects of the shown layers.
    virtual void DrawLabels(CVXJob* job, CVXViewSurfMgr* mgr, int kind, const CVXOrthoTransformAndOffset* xf);
    // Quick pictures of a step-and-repeat placement: a box with an F glyph that shows how the
    // placement is turned, and a box with both diagonals.
    virtual void DrawOrientedPanelOutline(CVXViewSurfMgr* mgr, const CVXStepAndRepeatInfo& placement, CVXRect extents);
    virtual void DrawPanelOutline(CVXViewSurfMgr* mgr, const CVXStepAndRepeatInfo& placement, CVXRect extents);
    // One changed object drawn at once (marked: in the marked colour); true when it drew.
    bool DrawChangedObject(const CVXDrawRef& ref, bool marked);
    // One data layer drawn at once over the picture.
    void DrawDataLayerNow(int index, unsigned filter);
    // The overlays over the shown picture (the screen image), never part of the back buffer:
    // the measure line with its arrowheads (on a direct manager through the manager), and in
    // exclusive-or the highlight-set markers and the grid dots.
    bool DrawMeasureOverlay(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf);
    // under: when given (of the screen's size and format), each row of the screen is first
    // copied from it, just before its markers go on.
    bool DrawHighlightSet(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf,
                          const QImage* under = nullptr);
    bool IsGridDrawable(CVXViewSurfMgr* mgr) const;
    bool DrawGrid(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf);
    // The part id and reference designator over a part, and its pin texts.
    void DrawPartLabels(CVXViewSurfMgr* mgr, const CVXPointRef& ref);

    // 1 when the board is shown from the bottom.
    int IsBottomSideView() const override { return m_bBottomSide ? 1 : 0; }
    // Shows the board from the other side (this view only) and draws it again.
    void ToggleBottomSideView() override;

    // While the user moves or sizes the frame nothing is drawn; size changes are only noted and
    // the end draws once.
    void BeginLiveResize() override;
    void EndLiveResize() override;
    bool IsLiveResizing() const { return m_bSizing; }
    // Brings the job's current location into view (centred when it lies outside); movePointer
    // also puts the mouse pointer on it.
    void GoToCurrentLocation(bool movePointer) override;
    // Hands the command to the active interaction mode.
    void OnModeCommand(uint32_t id) override;
    bool DispatchModeCommand(uint32_t id);
    // Move and copy commands go to the arrow mode, which is switched to for them when another
    // mode is active.
    bool OnCopyMoveCommand(uint32_t id);
    // Copy to and Move to act on the marked data (or on what is being dragged): grey without it.
    void OnUpdateCopyMove(vx::CmdUI& ui);
    // The world point under the last mouse position in the view; false before the mouse moved
    // over it.
    bool GetMouseWorldPoint(CVXPoint* point) const override;

    // Single-step drawing: the next draw waits between physical (1) or data layers (2).
    void OnSingleStepPhysicalLayer();
    void OnSingleStepDataLayer();
    void OnDrawWait();
    void OnUpdateSingleStepPhysicalLayer(vx::CmdUI& ui);
    void OnUpdateSingleStepDataLayer(vx::CmdUI& ui);
    int SingleStep() const { return m_nSingleStep; }
    // The popup between single steps; false stops the draw. The choice may change the step mode.
    bool RunSingleStepPopup(const QString& text, int& stepMode);
    // The image of the whole board, kept while the view follows the board; Zoom Extents shows it
    // again while nothing it depends on has changed (an edit of a shown layer steps the layer's
    // change count, which the cache compares).
    CVXViewCache* BoardCache() const { return m_pBoardCache.get(); }
    int PendingLabels() const { return m_nPendingLabels; }
    const CVXLayerGroup* LayerFilter() const { return m_pLayerFilter.get(); }
    // The popups the drawing shows between layers: the menu id, the status text and the screen
    // point; returns the command chosen, 0 for none. Null restores the menu on the screen.
    using PopupRunner = std::function<uint32_t(int menu, const QString& text, QPoint screen)>;
    static void SetPopupRunner(PopupRunner runner);
    QSize sizeHint() const override;
    bool OnScrollBy(QSize distance, bool doScroll = true) override;

    // ---- input: the gestures every mode shares, then the active mode ----
    void OnMouseMove(unsigned flags, QPoint point);
    void OnLButtonDown(unsigned flags, QPoint point);
    void OnLButtonUp(unsigned flags, QPoint point);
    void OnLButtonDblClk(unsigned flags, QPoint point);
    void OnRButtonDown(unsigned flags, QPoint point);
    void OnRButtonUp(unsigned flags, QPoint point);
    void OnRButtonDblClk(unsigned flags, QPoint point);
    void OnMButtonDown(unsigned flags, QPoint point);
    void OnMButtonDblClk(unsigned flags, QPoint point);
    void OnMouseHover();
    void OnMouseLeave();
    void OnTimer(int id) override;
    // The held-back right release reaches the mode.
    void DeliverRButtonUp();
    // The context key: a right click at the pointer.
    void OnContextKey();
    // Escape posts the mode command 33211, then goes on as a key.
    bool PreTranslateMessage(const QKeyEvent& event) override;
    void OnKeyDown(int key);
    // Starts a band in the box mode, which returns to the present mode when it ends.
    void BeginRubberBand(unsigned flags, QPoint point);
    // Ends the gesture: no drag, both drag points cleared, the mouse released.
    void ResetDrag();
    int DragState() const { return m_nDragState; }
    bool LeftButtonDown() const { return m_bLeftButtonDown; }
    bool RightButtonDown() const { return m_bRightButtonDown; }
    unsigned CtrlAtButtonUp() const { return m_nCtrlAtButtonUp; }
    QPoint DragStart() const { return m_ptDragStart; }
    QPoint DragLast() const { return m_ptDragLast; }
    void SetDragLast(QPoint p) { m_ptDragLast = p; }
    QPoint MousePoint() const { return m_ptMouse; }
    bool RButtonUpPending() const { return m_bRButtonUpPending; }
    CVXViewMode* GetMode() const { return m_pMode; }
    CVXViewModeArrow* ArrowMode() const { return m_pArrowMode.get(); }
    CVXViewModeBox* BoxMode() const { return m_pBoxMode.get(); }
    // SwitchMode's side: the mode object, without activation.
    void SetModeObject(CVXViewMode* mode) { m_pMode = mode; }
    int GetInteractionMode() const;
    // The two-button pan: the pan cursor at its start, the view moved by the drag at its end.
    void ShowPanCursor();
    void EndDragPan();
    // The band's device rectangle fills the view (one previous view kept); a new window on it.
    void ZoomToDeviceRect(const CVXRect& band);
    // A new window on the job showing the band; false when none opened.
    bool OpenViewOnDeviceRect(const CVXRect& band);
    // The band's world rectangle, normalised; false when it has no area or the view no job.
    bool DeviceRectToWorld(const CVXRect& band, CVXRect* world) const;

    // ---- crosshair at the current location (an overlay in exclusive-or) ----
    // The crosshair moves to the current location; one outside clip (grown by the size when
    // grow is set) is not drawn.
    void DrawCrosshair(const CVXRect& clip, bool grow, const int* size = nullptr);
    void EraseCrosshair();
    // The device point of the crosshair shown, or one of the two values that say none is.
    QPoint CrosshairPoint() const { return m_ptCrosshair; }
    static constexpr QPoint kCrosshairOutside{-2147483647 - 1, -2147483647 - 1};
    static constexpr QPoint kCrosshairErased{1073741823, 1073741823};

    // ---- current location and jumps ----
    // Arrow keys move the detached location by the grid step; false for other keys or while
    // the location follows the mouse.
    bool MoveLocationByKey(int key);
    void JumpToPoint(CVXPoint p);
    void OnJumpHere();
    void OnJumpNearest();
    void OnJumpGrid();
    void OnJumpOffset();
    void OnJumpAngle();
    void OnJumpCoordinate();

    // ---- world and device on the side shown ----
    CVXPoint DeviceToWorldPoint(QPoint device) const;
    QPoint WorldToDevicePoint(CVXPoint world) const;
    // The world length of one pixel (at least 1).
    int GetPixelWorldSize() const;

    // ---- marking at the mouse ----
    // action 0 toggles, 1 marks, 2 unmarks; multiple: every object the pick touches. The
    // number changed; changed receives the changed world area.
    int SelectAtCursor(int action, bool multiple, CVXRect* changed);
    // select: unmark everything, then toggle at the cursor; else unmark at the cursor.
    int SelectOnlyAtCursor(bool select, bool multiple, CVXRect* changed);
    void OnSelectHere();
    void OnUnselectHere();
    void OnSelectMultiple();
    void OnSelectAllAtCursor();
    void OnSelectAll();
    void OnUnselectAll();
    void OnEditUndo();
    // The caches hold no picture with the old marks; the views redraw the changed area.
    void MarksChanged(const CVXRect& changed);

    // ---- overlays in exclusive-or (never in the back buffer) ----
    void SetBandOverlay(const CVXRect& band, bool shown);
    void SetDragOverlay(std::vector<QLine> lines);
    const std::vector<QLine>& DragOverlay() const { return m_dragOverlay; }
    bool BandOverlayShown() const { return m_bandShown; }
    // ---- printing and print preview (vxviewprint.cpp): the run's page logic is CVXPrintRun ----
    bool OnPreparePrinting(vx::PrintInfo& info) override;
    void OnBeginPrinting(QPainter& painter, vx::PrintInfo& info) override;
    void OnPrepareDC(QPainter& painter, vx::PrintInfo* info) override;
    void OnPrint(QPainter& painter, vx::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, vx::PrintInfo& info) override;
    // The run while one is open (from OnPreparePrinting to OnEndPrinting), else null.
    CVXPrintRun* PrintRun() const { return m_pPrintRun.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CVXRect BoardExtents() const;
    // The navigation overview follows the visible rectangle; after a scroll only while its bar
    // shows.
    void UpdateNavView(bool scrolled);
    // Fits the board (when it has extents) and redraws.
    void FitBoard();
    // The scroll bars follow the mapping; the job is drawn again.
    void MappingChanged(bool newScrollWorld = true, bool redraw = true);
    // The window's size changed: drawn again from the event loop unless the size and the mapping
    // are back to those of the picture shown. A running draw goes on at its own size: drawing
    // shows progress in the main window's status bar, which may resize a maximised window, and
    // stopping for that would start the same draw for ever.
    void RedrawForSize();
    void PostRedraw();
    bool ShowsCurrentPicture() const;
    // steps zoom steps by factor, the first about the point; one previous view for them all.
    void OnBarEnd(bool horizontal, int action);
    void ZoomStep(double factor, const QPointF* about, int steps = 1);
    const QPointF* ZoomInPoint(QPointF* storage) const;

    class SurfaceWindow;
    class CacheView;
    friend class CacheView;
    // Shows a cache's image at the cache's rectangle without drawing.
    void ShowCache(CVXViewCache* cache);
    std::unique_ptr<CVXViewCache> MakeBoardCache();
    // The surface manager follows the mapping; made at the first need.
    CVXViewSurfMgr* PrepareSurfMgr();
    // The shown picture with the overlays over it; false when there are none.
    bool ComposeOverlays(QImage* image);
    bool HaltRequested(CVXStatusLine* status);
    // The steps of DrawJobLayers and what they share.
    struct JobLayersPass;
    // The world clip and the bed extents; false when nothing is to be drawn.
    bool ClipJobLayers(JobLayersPass& p, CVXRect deviceClip);
    // Bands on threads of their own, or 1 for a draw on this thread.
    int JobLayersBandCount(const JobLayersPass& p, int stepMode) const;
    // The back buffer rows of a partial redraw's rectangle: the first, and the one past the last.
    std::pair<int, int> BandedRows(const JobLayersPass& p, int height) const;
    // Puts back, from m_kept, every pixel outside the device rectangle (right and bottom excluded).
    void KeepOutside(const IndexedPixels& back, const CVXRect& part);
    // The layers, in bands or in their order; true when the draw was stopped (or the view went).
    bool DrawLayersInBands(JobLayersPass& p, int bands);
    bool DrawLayersInOrder(JobLayersPass& p, int stepMode);
    // The flush, the stored board picture, and the partial picture of a stopped draw.
    void FinishJobLayers(JobLayersPass& p, bool stopped);
    // The steps of DrawDataLayer and what they share.
    struct DataLayerDraw;
    // The end of the layer: the back buffer update closed, a last halt check; true when stopped.
    bool EndDataLayer(DataLayerDraw& d, bool stopped);
    // A layer with clearances, or negative as true film, composed in an image of its own.
    bool DrawLayerComposedApart(DataLayerDraw& d);
    void ChooseNetColours(DataLayerDraw& d);
    // The clip cut to the bed extents in the layer's colour, for its objects to clear.
    void DarkenNegativeArea(DataLayerDraw& d);
    // Which objects are walked; false when none can reach the band.
    bool ChooseObjectWalk(DataLayerDraw& d);
    // The delays and clusters between objects, and the halt checks; true when stopped.
    bool PaceDataLayer(DataLayerDraw& d);
    int ObjectCode(const DataLayerDraw& d, const CVXDrawRef& ref, int base, bool placementMarked) const;
    // The placements in order: the objects of each, or a quick picture; true when stopped.
    bool DrawPlacements(DataLayerDraw& d);
    void DrawPlacementPicture(DataLayerDraw& d, const CVXStepAndRepeatInfo& placement, bool isFirst, bool marked,
                              const CVXRect& layerExtents);
    bool DrawPlacementObjects(DataLayerDraw& d, const CVXStepAndRepeatInfo& placement, bool marked, bool labels);
    uint32_t RunPopup(int menu, const QString& text, int stepMode = 0);
    // The bottom-side mirror about the visible centre, null for the top side.
    const CVXOrthoTransformAndOffset* BottomTransform(CVXOrthoTransformAndOffset* storage) const;

    // Device point of a world point, and back, on the side shown.
    QPointF ShownDevicePoint(CVXPoint world) const;

    // Draws the overlays of the gestures over the shown picture in exclusive-or.
    void PaintGestureOverlays(QImage& image, QPoint origin);
    // The pixels the overlays shown can change.
    QRegion GestureOverlayRegion() const;
    // Repaints what the overlays covered before a change and cover now.
    void UpdateGestureOverlays(const QRegion& before);
    bool HasGestureOverlays() const;
    // The jump's end: detached, the jump point becomes the location, the mode is told, the
    // location comes into view.
    void JumpTail();
    void JumpByEditor(int kind, uint32_t id);

    std::unique_ptr<CVXViewModeArrow> m_pArrowMode;
    std::unique_ptr<CVXViewModeBox> m_pBoxMode;
    CVXViewMode* m_pMode = nullptr;
    int m_nDragState = 0;
    bool m_bLeftButtonDown = false;
    bool m_bRightButtonDown = false;
    unsigned m_nCtrlAtButtonUp = 0;
    QPoint m_ptDragStart;
    QPoint m_ptDragLast;
    bool m_bRButtonUpPending = false;
    QPoint m_ptRButtonUp;
    unsigned m_nRButtonUpFlags = 0;
    QTimer m_hoverTimer;
    // The view's own keys (Enter and Shift+Enter), loaded at the first key.
    std::optional<vx::AcceleratorTable> m_accelerators;
    bool m_hoverArmed = true;
    bool m_panning = false;
    CVXRect m_band = CVXRect(0, 0, 0, 0);
    bool m_bandShown = false;
    std::vector<QLine> m_dragOverlay;
    // The device area a partial redraw covers; empty for the whole view.
    QRect m_redrawClip;
    QPoint m_ptCrosshair = kCrosshairOutside;

    CVXViewMapping m_mapping;
    QPoint m_ptMouse;
    bool m_bMouseSeen = false;
    bool m_bSizing = false;
    bool m_bSizedWhileSizing = false;
    QSize m_sizingClient;
    CVXRect m_boardExtents = CVXRect::Empty();
    ScreenSink m_sink;
    std::unique_ptr<SurfaceWindow> m_surfaceWindow;
    std::unique_ptr<CVXViewSurfMgr> m_pSurfMgr;
    std::unique_ptr<CVXLayerPainter> m_painter;
    std::unique_ptr<CVXLayerGroup> m_pLayerFilter;
    std::unique_ptr<CacheView> m_cacheView;
    std::unique_ptr<CVXViewCache> m_pBoardCache;
    // Set while the view lives; a draw that let events through looks at it before going on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_nPendingLabels = 0;
    bool m_bBottomSide = false;
    int m_nSingleStep = 0;
    bool m_bQuietDraw = false;
    int m_layerTotal = 0;
    bool m_halted = false;
    // The banded draw running, which the view's end stops and waits for.
    VXBandControl* m_bandControl = nullptr;
    bool m_screenHeld = false;
    QElapsedTimer m_drawClock;
    bool m_drawing = false;
    bool m_redrawPending = false;
    bool m_sizeRedrawPending = false;
    // What the back buffer shows completely: the client size and the mapping of the last draw that
    // finished (or of the cache image shown); none while a draw runs or after a stopped one.
    struct ShownPicture {
        QSize client;
        CVXViewMapping::State state;
        bool bottom = false;
    };
    std::optional<ShownPicture> m_shown;
    // The shown picture with the overlays over it, its buffer reused by the paints, and what it
    // was composed of (0: nothing).
    QImage m_composed;
    // The back buffer as it was before a partial redraw.
    std::vector<uint8_t> m_kept;
    uint64_t m_composedKey = 0;
    bool m_redrawPosted = false;
    bool m_fitOnShow = true;
    bool m_settingScroll = false;
    bool m_scrollByCalled = false;
    bool m_scrollByMoved = false;
    int m_drawCount = 0;
    std::unique_ptr<CVXPrintRun> m_pPrintRun;
};
