#pragma once
// The navigation overview: the area of the job's visible data filled green and, framed in it,
// the area the focused graphical view shows, both fitted into the window with a margin of 15
// pixels. A click centres the view on the point, dragging the frame moves the view, dragging a
// new rectangle zooms the view to it, and with Ctrl a new window opens on the rectangle; a right
// click offers the zoom commands. The same picture is painted on the printed banner page.
//
// World rectangles are job nanometres (top the smaller y); pixel rectangles are client pixels
// with right and bottom on the pixel after the last.

#include "vxdb/vxgeometry.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class CLumoraDoc;
class CVXJob;
class CVXView;
class QPainter;

inline constexpr int IDR_NAV_POPUP = 124;
// A press becomes a drag once the mouse is more than this many pixels away along either axis.
inline constexpr int kVXDragThreshold = 4;
// The picture keeps this many pixels free on every side of the window.
inline constexpr int kVXNavMargin = 15;

// Where the overview's rectangles lie in a drawing area: the union of the job's and the view's
// rectangles fitted into it at one scale and centred.
struct VXNavLayout {
    // False when the area or the fitted picture has no width or height (a bar narrower than the
    // margins, an empty world): then nothing is drawn and the gestures apply nothing.
    bool valid = false;
    CVXRect worldPix{0, 0, 0, 0};
    CVXRect jobPix{0, 0, 0, 0};
    // At least 3 by 3 pixels where drawn as a frame (its right and bottom included).
    CVXRect viewPix{0, 0, 0, 0};
    double worldPerPixelX = 0;
    double worldPerPixelY = 0;
};
VXNavLayout VXComputeNavLayout(const CVXRect& area, const CVXRect& world, const CVXRect& job, const CVXRect& view);
// The world point of a pixel of a layout over the job rectangle, saturating.
CVXPoint VXNavClientToWorld(const VXNavLayout& layout, const CVXRect& job, QPoint pixel);
// Paints the picture: the job rectangle filled green, the view rectangle framed in black.
void VXPaintNavPicture(QPainter& painter, const VXNavLayout& layout);

// The banner page's picture: the job's visible data and the world rectangle, fitted into area
// of the painter's device. False (nothing painted) when the job has no visible data.
bool VXPaintNavigationPicture(QPainter& painter, const QRect& area, const CVXRect& world, const CVXJob& job);

class CVXNavView : public QWidget {
public:
    explicit CVXNavView(QWidget* parent = nullptr);
    ~CVXNavView() override;

    // The view's visible world rectangle becomes the frame; only from the focused view, and not
    // while the job is busy (the next update catches up).
    virtual void UpdateFromView(CVXView* view, const CVXRect* visible);
    // The document shown (null: none); answers the previous one.
    virtual CLumoraDoc* SetDocument(CLumoraDoc* doc);
    CLumoraDoc* GetDocument() const;
    CVXView* SourceView() const;
    // Whether the bar that holds the overview shows (true outside a bar).
    bool IsBarVisible() const;

    const CVXRect& ViewRect() const { return m_rcView; }
    const CVXRect& JobRect() const { return m_rcJob; }
    const CVXRect& WorldRect() const { return m_rcWorld; }
    // The layout of the picture shown; not valid while there is none.
    const VXNavLayout& Layout() const { return m_layout; }
    bool HasPicture() const { return m_hasPicture; }
    CVXPoint ClientToWorld(QPoint pixel) const { return VXNavClientToWorld(m_layout, m_rcJob, pixel); }
    // The rectangle dragged (pixels) while a drag runs.
    bool IsTracking() const { return m_nDragButtons != 0; }
    const CVXRect& TrackRect() const { return m_rcTrack; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Fits the picture to the window again.
    void BuildPicture();
    void ButtonDown(QMouseEvent* event, Qt::MouseButton other);
    // The end of a gesture: the click or the drag applied, the state reset.
    void EndGesture(QPoint point, Qt::MouseButton other);
    void ApplyToView();
    void ShowTrackPopup(QPoint point);
    void SetStatusText(const QString& text);
    CVXJob* Job() const;

    QPointer<CLumoraDoc> m_pDoc;
    QPointer<CVXView> m_pSourceView;
    CVXRect m_rcView{0, 0, 0, 0};
    CVXRect m_rcJob{0, 0, 0, 0};
    CVXRect m_rcWorld{0, 0, 0, 0};
    VXNavLayout m_layout;
    bool m_hasPicture = false;
    QPoint m_ptButtonDown{-1, -1};
    CVXRect m_rcTrack{0, 0, 0, 0};
    int m_nDragButtons = 0; // 1 left, 2 right, 3 both
    int m_nDragKind = 0;    // 1 redefine, 2 shift, +4 Ctrl at the start
};
