#pragma once
// The update hints every job change reaches the graphical views with, and what each does to
// an editor view. The hints the view caches ask for (3, 7 and 20) are named by the caches.

#include "render/vxviewcache.h"

inline constexpr int VIEWHINT_NEW_DOCUMENT = 0;
inline constexpr int VIEWHINT_REPAINT = 1;
inline constexpr int VIEWHINT_REDRAW = 2;
inline constexpr int VIEWHINT_CENTER_ON_POINT = 4;
inline constexpr int VIEWHINT_SHOW_RECT = 5;
inline constexpr int VIEWHINT_DOCUMENT_LOADED = 8;
inline constexpr int VIEWHINT_OBJECT_CHANGED = 9;
inline constexpr int VIEWHINT_MARKED_OBJECT_CHANGED = 10;
inline constexpr int VIEWHINT_TOOL_LABELS = 11;
inline constexpr int VIEWHINT_NET_LABELS = 12;
inline constexpr int VIEWHINT_DRAW_LAYER = 13;
inline constexpr int VIEWHINT_DRAW_LAYER_FILTERED = 14;
inline constexpr int VIEWHINT_REDRAW_QUIET = 15;
inline constexpr int VIEWHINT_DOCUMENT_OPENED = 16;
inline constexpr int VIEWHINT_LOCATION_CHANGED = 17;
inline constexpr int VIEWHINT_CROSSHAIR_SIZE = 18;
inline constexpr int VIEWHINT_NOP = 19;
inline constexpr int VIEWHINT_SET_LAYER_FILTER = 21;
inline constexpr int VIEWHINT_CLEAR_LAYER_FILTER = 22;

enum class VXHintAction {
    None,          // nothing to do
    Overlay,       // the back buffer stays; only what is drawn over it changes
    Redraw,        // the same mapping, the job drawn again
    Fit,           // fit the board and draw
    ZoomAtPoint,   // refit when fitting the board, else keep the scale about the point
    CenterOnPoint, // centre on the world point
    ShowRect,      // centre on the rectangle's centre
    ZoomToRect,    // show the rectangle
    ChangedObject, // one object drawn at once (hints 9 and 10)
    Labels,        // the next draw ends with tool (hint 11) or net labels (hint 12)
    DrawLayer,     // one data layer drawn at once over the picture (hints 13 and 14)
    SetLayerFilter,   // the view shows only a layer group from now on, drawn again
    ClearLayerFilter, // all layers again, at the next draw
    Unknown,       // a message, then as Redraw
};

// fitToBoard: the view still shows the whole board; extentsChanged: the board extents differ
// from those of the last update.
VXHintAction VXViewHintAction(int hint, bool fitToBoard, bool extentsChanged);
