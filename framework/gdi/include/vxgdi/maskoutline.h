#pragma once
// The set pixels of an 8-bit picture as polygons, for devices that take vectors (printers, PDF
// files): runs of pixels that continue from row to row become one polygon each, whose edges
// are straightened within a tolerance. A picture of a few shapes becomes a few polygons instead
// of a rectangle per run of pixels.

#include "vxgdi/indexedimage.h"

#include <QPoint>
#include <QPolygonF>

#include <functional>

// Calls sink with each polygon (device coordinates: the picture's pixel (0, 0) covers origin to
// origin + (1, 1)). The polygons do not overlap; together they cover the set pixels, every
// edge within tolerance pixels of the pixels' own boundary (0: exactly the pixels' staircase).
void VXTraceMask(const IndexedPixels& mask, QPoint origin, double tolerance,
                 const std::function<void(const QPolygonF&)>& sink);
