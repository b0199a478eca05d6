#pragma once
// The graphical editor view of a job. The job is drawn into an 8-bit back buffer outside the
// paint event (a deferred redraw, never re-entered, with progress and the halt request of the
// status line); the paint event only shows the converted back buffer.

#include "vxviewhints.h"
#include "vxviewmapping.h"

#include "vx/view.h"
#include "vxgdi/indexedimage.h"
#include "vxgdi/screensink.h"

#include <cstdint>

class CVXJob;

// View commands.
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

class CVXView : public vx::View {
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

    // Asks for the job to be drawn again soon (from the event loop).
    void Redraw();
    // Draws the job into the back buffer now unless a draw is already running (then the running
    // one starts again when it ends). False when nothing was drawn or the draw was stopped.
    bool DrawNow();
    bool IsDrawing() const { return m_drawing; }
    // Number of finished draws, for those who wait for one.
    int DrawCount() const { return m_drawCount; }

    const CVXViewMapping& Mapping() const { return m_mapping; }
    const IndexedImage& BackBuffer() const { return m_back; }
    QSize sizeHint() const override;
    bool OnScrollBy(QSize distance, bool doScroll = true) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CVXRect BoardExtents() const;
    // Fits the board (when it has extents) and redraws.
    void FitBoard();
    // The scroll bars follow the mapping; the job is drawn again.
    void MappingChanged(bool newScrollWorld = true);
    // steps zoom steps by factor, the first about the point; one previous view for them all.
    void OnBarEnd(bool horizontal, int action);
    void ZoomStep(double factor, const QPointF* about, int steps = 1);
    const QPointF* ZoomInPoint(QPointF* storage) const;

    CVXViewMapping m_mapping;
    CVXRect m_boardExtents = CVXRect::Empty();
    IndexedImage m_back;
    ScreenSink m_sink;
    bool m_drawing = false;
    bool m_redrawPending = false;
    bool m_redrawPosted = false;
    bool m_fitOnShow = true;
    bool m_settingScroll = false;
    bool m_scrollByCalled = false;
    bool m_scrollByMoved = false;
    int m_drawCount = 0;
};
