#pragma once
// Taking the marked data into a paste buffer and inserting a buffer into the job: Copy, Paste,
// the array copy and the copies that Mirror and Rotate make.

#include <cstdint>

#include "editcore.h"
#include "vxdb/vxpastebuffer.h"

namespace vxje {

// Fills buffer with the marked objects of the editable layers (world coordinates, their tools
// and part texts), or the marked copies in the panel edit mode. The reference point is the
// centre of the extents. False when nothing is marked (the buffer is then empty).
bool FillBuffer(CVXJob* job, CVXPasteBuffer& buffer);
// Inserts the buffer moved by (dx, dy): each object into its source layer when that still
// holds objects of the same kind and is editable, else into the first editable layer of that
// kind; tools by number in the same list, else found or added by value. With mark the inserted
// data becomes the marked data. Answers the objects or copies inserted; -1 when a result would
// leave the storable range (refused with a message; the scope must then be taken back).
int64_t InsertFromBuffer(EditScope& scope, const CVXPasteBuffer& buffer, int64_t dx, int64_t dy, bool mark);
// A copy of the marked data in place, which becomes the marked data. False when refused.
bool InsertMarkedCopy(EditScope& scope);
// The marked objects draw with copies of their tools scaled by factor (found or added in their
// lists). Records must be kept already.
bool ScaleMarkedTools(EditScope& scope, double factor);

} // namespace vxje
