#pragma once
// Stand-ins for the window and the document a surface manager works with, and managers set up
// with a simple mapping: device x = world x / 4, device y = -world y / 4.

#include "pixelart.h"

#include "render/vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/screensink.h"

#include <QList>

#include <memory>

class FakeWindow : public IVXSurfaceWindow {
public:
    explicit FakeWindow(QSize size = {40, 30}) : client(QPoint(0, 0), size) { sink.Resize(size); sink.repaint = [this](const QRect& r) { blits.append(r); }; }
    QRect ClientRect() const override { return client; }
    QPoint ScrollPosition() const override { return scroll; }
    void Beep() override { ++beeps; }
    void Invalidate() override { ++invalidations; }
    ScreenSink* Screen() override { return &sink; }

    QRect client;
    QPoint scroll{0, 0};
    int beeps = 0;
    int invalidations = 0;
    ScreenSink sink;
    QList<QRect> blits;
};

class FakeDocument : public IVXExtentsSource {
public:
    int GetBusyCount() const override { return busy; }
    bool GetVisibleExtents(CVXRect* out, int) override
    {
        *out = visible;
        return visible != CVXRect(0, 0, 0, 0);
    }
    CVXRect GetStoredBoardExtents() const override { return stored; }
    void SetStoredBoardExtents(const CVXRect& r) override { stored = r; }

    int busy = 0;
    CVXRect visible{0, 0, 0, 0};
    CVXRect stored{0, 0, 0, 0};
};

// Integer-reduction mode with R = 1: device = world / 4 rounded, y flipped; direct writes on.
inline void UseQuarterMapping(CVXViewSurfMgr& mgr)
{
    mgr.m_intReduction = true;
    mgr.m_reduction = 1;
    mgr.m_middleX = 0;
    mgr.m_yOrigin = 0;
    mgr.m_worldUnitsPerPixel = 4;
    mgr.SetVisibleWorldRect(-100000, -100000, 100000, 100000);
    mgr.m_clip = false;
    mgr.CurrentSurface()->m_penIndex = 5;
    mgr.CurrentSurface()->m_fillIndex = 5;
}

// The same mapping through the scales, for managers that draw through the device context.
inline void UseQuarterScale(CVXViewSurfMgr& mgr)
{
    mgr.m_intReduction = false;
    mgr.m_xScale = mgr.m_yScale = 0.25;
    mgr.m_boardOriginX = mgr.m_boardOriginY = 0;
    mgr.m_boardOriginXd = mgr.m_boardOriginYd = 0.0;
    mgr.m_devOffsetX = mgr.m_devOffsetY = 0;
    mgr.m_devOffsetXd = mgr.m_devOffsetYd = 0.0;
    mgr.m_yOrigin = 0;
    mgr.m_wholeWorld = false;
    mgr.m_worldUnitsPerPixel = 4;
    mgr.SetVisibleWorldRect(-100000, -100000, 100000, 100000);
    mgr.m_clip = false;
    mgr.CurrentSurface()->m_penIndex = 5;
    mgr.CurrentSurface()->m_fillIndex = 5;
}

// A screen manager on a small client area whose back buffer the tests read.
struct ScreenRig {
    FakeWindow window;
    FakeDocument document;
    std::unique_ptr<CVXViewSurfMgr> mgr;

    explicit ScreenRig(QSize size = {40, 30}) : window(size)
    {
        document.stored = CVXRect(0, 0, 100'000'000, 50'000'000);
        mgr = std::make_unique<CVXViewSurfMgr>(&window, &document, false, nullptr);
    }
    IndexedPixels Back() { return mgr->BackSurface()->BackBuffer()->Pixels(); }
    uint8_t At(int x, int y) { return *Back().PixelAddress(x, y); }
    int Count(uint8_t v)
    {
        int n = 0;
        const IndexedPixels p = Back();
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                n += *p.PixelAddress(x, y) == v;
        return n;
    }
};

// A direct manager drawing through an indexed device context (as the navigation view would).
struct DirectRig {
    IndexedImage image;
    IndexedGdi gdi;
    FakeWindow window;
    std::unique_ptr<CVXViewSurfMgr> mgr;

    explicit DirectRig(QSize size = {40, 30}) : image(size.width(), size.height()), gdi(image.Pixels()), window(size)
    {
        mgr = std::make_unique<CVXViewSurfMgr>(&window, nullptr, true, &gdi);
        mgr->SetDeviceRect({0, 0, size.width(), size.height()});
    }
};
