#pragma once
// Horizontal bands of one picture drawn by threads of their own: how many bands, where they
// start so that each holds about the same number of objects, the threads that draw them with one
// halt check for all, and a screen manager's band (the same mapping, drawing into some rows of
// the screen manager's back buffer).

#include "render/vxviewsurfmgr.h"

#include "vxdb/vxgeometry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CVXDataLayer;
class CVXStepAndRepeatInfo;

// Bands of fewer rows cost more in walking the objects again than they save.
inline constexpr int kVXMinBandRows = 64;
inline constexpr int kVXMaxBands = 16;

// requested > 0: that many bands (at most one per row); 0: one per processor, at most
// kVXMaxBands, none below kVXMinBandRows rows.
int VXBandCount(int height, int requested);

// The rows of a picture weighted by the objects that reach them, for bands of equal weight.
class VXBandWeights {
public:
    explicit VXBandWeights(int height);
    // count objects spread evenly over rows a to b (either order); the share of the rows outside
    // the picture counts nowhere.
    void Add(double a, double b, double count);
    // Every chunk of the layer's drawn placements (only those meeting within, when given): its
    // objects spread over the rows its extents cover; rowOf maps a world y to a (fractional)
    // device row.
    void AddLayer(CVXDataLayer* layer, const std::function<double(double worldY)>& rowOf,
                  const std::function<void(CVXStepAndRepeatInfo&)>& placed = {}, const CVXRect* within = nullptr);
    // The first row of each of n bands and the height at the end (n + 1 entries); every row
    // costs a little whatever it holds (clearing, composing, scanning).
    std::vector<int> Rows(int n) const;

private:
    int m_height;
    std::vector<double> m_diff; // a difference array: row r weighs the sum of entries 0 to r
};

// Reads the custom apertures of the layer's tools that are still to be read from their files
// (they are read on first use otherwise): bands that draw the layer then only read its tools.
void VXLoadPendingCustomTools(CVXDataLayer* layer);

// The stop flag of one banded draw, shared with whoever must be able to stop it and wait for
// its threads (the owner of the picture going away meanwhile).
class VXBandControl {
public:
    void Stop() { m_stop = true; }
    bool Stopped() const { return m_stop.load(std::memory_order_relaxed); }
    // Stops the bands and returns once no band thread draws any more.
    void StopAndWait();

private:
    friend bool VXDrawBands(int, const std::function<bool(int, const std::function<bool()>&)>&,
                            const std::function<bool()>&, bool, VXBandControl*);
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running = 0;
};

// Draws bands 0 to n - 1 with draw(band, stopped), which returns true when it was halted. The
// bands go to up to one thread per processor, one band at a time. callerDraws: the calling thread
// draws bands too (and asks halt between its objects through stopped); otherwise it only waits,
// asking halt about every 20 ms: a halt check that lets events through can then run code that
// must not meet a band half drawn on its own thread. Halt is asked once more when every band is
// done. Returns false when halted; a band's
// exception is thrown again once every thread ended.
bool VXDrawBands(int n, const std::function<bool(int band, const std::function<bool()>& stopped)>& draw,
                 const std::function<bool()>& halt, bool callerDraws, VXBandControl* control = nullptr);

// A band of a screen manager's picture: the screen manager's mapping and draw information,
// drawing into rows firstRow to firstRow + rowCount - 1 of its back buffer (which must outlive
// the band and keep its size), with a negative surface of the band's own when negative layers are
// to be composed. Nothing reaches the screen. The screen manager must not change while its bands
// draw.
class CVXBandSurfMgr : public CVXViewSurfMgr {
public:
    CVXBandSurfMgr(const CVXViewSurfMgr& screen, int firstRow, int rowCount, bool negativeLayers = true);
};
