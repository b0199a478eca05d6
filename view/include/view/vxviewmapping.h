#pragma once
// The mapping of the editor view: a world centre (nanometres, y up) and a scale (pixels per
// nanometre) on a client area, with fit, zoom steps, the previous view and the scroll world
// that the scroll bars move through.

#include "render/vxjobraster.h"

#include "vxdb/vxgeometry.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

class CVXViewSurfMgr;

class CVXViewMapping {
public:
    // Zoom in and out multiply or divide the scale by this.
    static constexpr double kZoomStep = 2.0;
    // Closest zoom: one pixel per nanometre.
    static constexpr double kMaxScale = 1.0;
    // Farthest zoom: the client's longer side spans about 4.29 metres of world.
    static constexpr double kMaxVisibleWorld = 4294967294.0;

    struct State {
        QPointF centre;
        double scale = 0;
        bool fitToBoard = true;
        friend bool operator==(const State&, const State&) = default;
    };

    void SetClientSize(QSize size) { m_client = size; }
    QSize ClientSize() const { return m_client; }

    // Fits the board to the client: the axis where the board is relatively taller or wider gets
    // 10 pixels to spare, and the board's centre becomes the centre. False for an empty board or
    // a client of no size (the mapping stays as it was).
    bool Fit(const CVXRect& board);
    // Multiplies the scale by factor about the world point (the visible centre when null); false
    // (and nothing changes) when the step would pass the closest or farthest zoom.
    bool ZoomBy(double factor, const QPointF* about = nullptr);
    // Shows the rectangle as large as it fits, centred; false for a rectangle without area.
    bool ZoomToRect(const CVXRect& world);
    void CenterOn(QPointF world) { m_state.centre = world; }

    double Scale() const { return m_state.scale; }
    QPointF Centre() const { return m_state.centre; }
    bool FitToBoard() const { return m_state.fitToBoard; }
    void SetFitToBoard(bool fit) { m_state.fitToBoard = fit; }
    State GetState() const { return m_state; }
    void SetState(const State& state) { m_state = state; }

    // Remembers the current view as the one Zoom Previous goes back to.
    void PushPrevious() { m_previous = m_state; m_havePrevious = true; }
    bool HasPrevious() const { return m_havePrevious; }
    // Swaps the current and the previous view; false when there is none.
    bool SwapPrevious();

    // World rectangle of the client (top holds the smaller y).
    CVXRect VisibleRect() const;
    QPointF DeviceToWorld(QPointF device) const;
    QPointF WorldToDevice(QPointF world) const;
    VXJobRasterMapping RasterMapping() const;
    // Hands the mapping to the view's surface manager, whose per-pixel mapping the drawing uses:
    // the client as its device rectangle (pixel (0, 0) at the top-left, the back buffers of the
    // client's size) and the visible rectangle, so that a world point lands in the same pixel as
    // in the raster mapping above.
    void ApplyTo(CVXViewSurfMgr& mgr) const;

    // The scroll world is the board and the visible rectangle together; it is fixed at each fit,
    // zoom or centring so that scrolling inside it stays put.
    void UpdateScrollWorld(const CVXRect& board);
    // The scroll world in pixels; an empty size when it fits the client (no scroll bars).
    QSize ScrollTotal() const;
    QPoint ScrollPosition() const;
    // Moves the centre so that the client's top-left lies at this pixel of the scroll world.
    void SetScrollPosition(QPoint position);

private:
    QSize m_client;
    State m_state;
    State m_previous;
    bool m_havePrevious = false;
    // left, bottom (smaller y), right, top (larger y) in world units
    double m_scrollLeft = 0, m_scrollBottom = 0, m_scrollRight = 0, m_scrollTop = 0;
};
