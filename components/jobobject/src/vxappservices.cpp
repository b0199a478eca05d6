/*
 * Keeps one process-wide services pointer and a default implementation that records progress in
 * members and forwards option access to the active job.
 */
#include "vxdb/vxappservices.h"

#include "vxdb/vxjob.h"

namespace {
IVXAppServices* g_services = nullptr;
}

// Hands back the replaced pointer without deleting it, so the caller can reinstall it later.
IVXAppServices* VXSetProcessAppServices(IVXAppServices* services)
{
    IVXAppServices* previous = g_services;
    g_services = services;
    return previous;
}

IVXAppServices* VXGetProcessAppServices() { return g_services; }

void VXDefaultAppServices::BeginProgress(const QString& text, bool cancelable)
{
    m_statusText = text;
    m_cancelable = cancelable;
    m_progressShown = true;
    m_progressPos = 0;
}

bool VXDefaultAppServices::GetOption(int index, int* value)
{
    CVXJob* job = GetActiveJob();
    return job && job->GetOption(index, value);
}

// Without an active job the result is false and *status stays unwritten.
bool VXDefaultAppServices::SetOption(int index, int value, int* status)
{
    CVXJob* job = GetActiveJob();
    return job && job->SetOption(index, value, status);
}
