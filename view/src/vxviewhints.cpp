/*
 * Translates an update hint into the action a view has to take, without touching any state. The
 * two flags matter for a new document and for the redraw hints; the other hints map to a fixed
 * action.
 */
#include "view/vxviewhints.h"

VXHintAction VXViewHintAction(int hint, bool fitToBoard, bool extentsChanged)
{
    switch (hint) {
    case VIEWHINT_NEW_DOCUMENT:
        return fitToBoard ? VXHintAction::Fit : VXHintAction::Redraw;
    case VIEWHINT_REPAINT:
        return VXHintAction::Redraw;
    case VIEWHINT_REDRAW:
    case VIEWHINT_REDRAW_QUIET:
        // Refits only if the extents changed and the view is fitted to the board; changed extents
        // alone give a plain redraw, which keeps the user's zoom.
        return extentsChanged && fitToBoard ? VXHintAction::Fit : VXHintAction::Redraw;
    case VIEWHINT_ZOOM_AT_POINT:
        return VXHintAction::ZoomAtPoint;
    case VIEWHINT_CENTER_ON_POINT:
        return VXHintAction::CenterOnPoint;
    case VIEWHINT_SHOW_RECT:
        return VXHintAction::ShowRect;
    case VIEWHINT_ZOOM_TO_RECT:
        return VXHintAction::ZoomToRect;
    case VIEWHINT_DOCUMENT_LOADED:
    case VIEWHINT_DOCUMENT_OPENED:
        return VXHintAction::Fit;
    case VIEWHINT_OBJECT_CHANGED:
    case VIEWHINT_MARKED_OBJECT_CHANGED:
        return VXHintAction::ChangedObject;
    case VIEWHINT_TOOL_LABELS:
    case VIEWHINT_NET_LABELS:
        return VXHintAction::Labels;
    case VIEWHINT_DRAW_LAYER:
    case VIEWHINT_DRAW_LAYER_FILTERED:
        return VXHintAction::DrawLayer;
    case VIEWHINT_SET_LAYER_FILTER:
        return VXHintAction::SetLayerFilter;
    case VIEWHINT_CLEAR_LAYER_FILTER:
        return VXHintAction::ClearLayerFilter;
    case VIEWHINT_LOCATION_CHANGED:
    case VIEWHINT_CROSSHAIR_SIZE:
        return VXHintAction::Overlay;
    case VIEWHINT_NOP:
    case VIEWHINT_ZOOM_TO_CACHE_RECT:
        return VXHintAction::None;
    // Kept apart from None, so a caller can tell a hint it may ignore from one that is not in the
    // list.
    default:
        return VXHintAction::Unknown;
    }
}
