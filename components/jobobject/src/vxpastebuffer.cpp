/*
 * Counts the objects held in a paste buffer's layers and resets the buffer to empty.
 */
#include "vxdb/vxpastebuffer.h"

int64_t VXPasteLayer::ObjectCount() const
{
    int64_t n = int64_t(points.size());
    // A continuation record adds 0, so 2 points and 3 line records with one continuation count as
    // 4.
    for (const CVXLineObj& o : lines)
        n += o.x0 != kVXMarkerArcContinuation;
    return n;
}

void CVXPasteBuffer::Clear()
{
    m_layers.clear();
    m_copies.clear();
    m_reference = {};
    m_extents = CVXRect::Empty();
}

int64_t CVXPasteBuffer::GetObjectCount() const
{
    int64_t n = 0;
    for (const VXPasteLayer& l : m_layers)
        n += l.ObjectCount();
    return n;
}
