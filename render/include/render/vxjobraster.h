#pragma once
// A whole job drawn into an 8-bit image at an exact mapping: the layers in their colours on
// background index 0, pads and traces first (from the highest slot down), then holes and routs.
// Used by the command-line renderer and the benchmarks.

#include "vxdb/vxgeometry.h"

#include <cstdint>
#include <functional>

class CVXJob;
class IndexedImage;
struct IndexedPixels;

struct VXJobRasterMapping {
    double left = 0, bottom = 0; // world nanometres of the image's lower-left pixel corner
    double pixelsPerUnit = 1;
};

// The job's visible extents fitted to the image as the view fits the board (10 pixels to spare
// on the tighter side), centred; false (and a unit mapping) for a job without extents.
bool VXFitJobToImage(CVXJob& job, int width, int height, VXJobRasterMapping* mapping);

// Draws the job into the image (cleared first). Returns false when the halt check asked to stop;
// objects counts the objects drawn (an object that reaches several bands counts in each).
// bands: how many horizontal bands the picture is drawn in, by as many threads as there are
// processors (0: one per processor, at most 16, none below 64 rows; 1: drawn on the calling
// thread alone; the bands hold about the same number of objects each); the pixels are the same whatever the count. The halt check is asked on
// the calling thread only, and the job must not change while the draw runs. rowsDrawn, when
// given, is called with the first row of each band and the row after its last as soon as the
// band's rows of the image are final, on the band's own thread (the rows may be read there while
// other bands still draw); not for a draw that was halted.
bool VXDrawJobRaster(CVXJob& job, IndexedImage& image, const VXJobRasterMapping& mapping,
                     const std::function<bool()>& halt = {}, int64_t* objects = nullptr, int bands = 0,
                     const std::function<void(int, int)>& rowsDrawn = {});
// The same into pixels the caller owns (their stride a whole number of 4-byte words).
bool VXDrawJobRaster(CVXJob& job, const IndexedPixels& pixels, const VXJobRasterMapping& mapping,
                     const std::function<bool()>& halt = {}, int64_t* objects = nullptr, int bands = 0,
                     const std::function<void(int, int)>& rowsDrawn = {});
// The same into a raster of width x height that is handed to `use` (when the drawing finished)
// and freed afterwards, for callers that need no copy of their own.
bool VXDrawJobRaster(CVXJob& job, int width, int height, const VXJobRasterMapping& mapping,
                     const std::function<void(const IndexedPixels&)>& use, const std::function<bool()>& halt = {},
                     int64_t* objects = nullptr, int bands = 0);
