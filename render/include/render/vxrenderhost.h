#pragma once
// What the surface managers need of the world around them, kept narrow until the view, the
// document and the job exist: the window (client area, scroll position, invalidation, beep and
// the screen image), the document's extents, and the view's drawing options.

#include "vxdb/vxgeometry.h"

#include <QPoint>
#include <QRect>
#include <QString>

class CVXJob;
class ScreenSink;

// The drawing styles of the view's options (their order in the Control Draw list). Normal and
// Mix Colors fill shapes; the others draw outlines.
inline constexpr int kVXDrawStyleNormal = 0;
inline constexpr int kVXDrawStyleTransparent = 1;
inline constexpr int kVXDrawStyleBallAndStick = 2;
inline constexpr int kVXDrawStyleMixColors = 3;
inline constexpr int kVXDrawStyleDirectional = 4;

// The view's drawing options that the engine reads.
struct VXViewDrawInfo {
    int drawStyle = kVXDrawStyleNormal;
    bool mixColors = false; // colour indices are ORed into what is there
    bool trueFilm = false;
    bool fullPanels = false;
    int fillFactor = 0;
};

// The window a screen or direct manager belongs to.
class IVXSurfaceWindow {
public:
    virtual ~IVXSurfaceWindow() = default;
    // The client area in the window's own pixels (left and top 0).
    virtual QRect ClientRect() const = 0;
    // The logical position of the client area's top-left pixel (the scroll position).
    virtual QPoint ScrollPosition() const { return {}; }
    // Whether the window is the graphical view; only the view's job beeps.
    virtual bool IsView() const { return true; }
    virtual void Beep() {}
    // Asks for a full repaint (with erase).
    virtual void Invalidate() {}
    // The "Visible" surface: the screen image the back buffer is copied to; null when none.
    virtual ScreenSink* Screen() { return nullptr; }
};

// What the board-extents calculation reads of the document and its job.
class IVXExtentsSource {
public:
    virtual ~IVXExtentsSource() = default;
    virtual int GetBusyCount() const = 0;
    // World rectangles use the data model's convention: top holds the smaller y.
    virtual bool GetVisibleExtents(CVXRect* out, int flag) = 0;
    virtual CVXRect GetStoredBoardExtents() const = 0;
    virtual void SetStoredBoardExtents(const CVXRect& r) = 0;
};

// The extents source of a job: its visible extents, busy counter and stored board extents.
class VXJobExtentsSource final : public IVXExtentsSource {
public:
    explicit VXJobExtentsSource(CVXJob* job) : m_job(job) {}
    int GetBusyCount() const override;
    bool GetVisibleExtents(CVXRect* out, int flag) override;
    CVXRect GetStoredBoardExtents() const override;
    void SetStoredBoardExtents(const CVXRect& r) override;

private:
    CVXJob* m_job;
};
