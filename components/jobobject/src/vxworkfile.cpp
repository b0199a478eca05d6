#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

void CVXJob::Serialize(CVXArchive& ar)
{
    if (ar.IsStoring())
        StoreWorkfile(ar);
    else
        LoadWorkfile(ar);
}

void CVXJob::StoreWorkfile(CVXArchive& ar) { ar.Fail(CVXArchiveException::writeError, QStringLiteral("not yet")); }
void CVXJob::LoadWorkfile(CVXArchive& ar) { ar.Fail(CVXArchiveException::unsupportedFormat, QStringLiteral("not yet")); }
int CVXJob::FileIsJobFile(const QString&) { return 0; }
void CVXJob::SaveWorkfileAtomically(const QString&) {}
bool CVXJob::Merge(CVXJob&, int, int, QString*) { return false; }
