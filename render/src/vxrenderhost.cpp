/*
 * Passes busy count and extents calls on to the job; without one it answers with zero, false or an
 * empty rectangle and ignores a rectangle to be stored.
 */
#include "render/vxrenderhost.h"

#include "vxdb/vxjob.h"

int VXJobExtentsSource::GetBusyCount() const
{
    return m_job ? m_job->GetBusyCount() : 0;
}

bool VXJobExtentsSource::GetVisibleExtents(CVXRect* out, int flag)
{
    if (!m_job) {
        *out = CVXRect(0, 0, 0, 0);
        return false;
    }
    return m_job->GetVisibleExtents(out, flag);
}

CVXRect VXJobExtentsSource::GetStoredBoardExtents() const
{
    return m_job ? m_job->GetStoredBoardExtents() : CVXRect(0, 0, 0, 0);
}

void VXJobExtentsSource::SetStoredBoardExtents(const CVXRect& r)
{
    if (m_job)
        m_job->SetStoredBoardExtents(r);
}
