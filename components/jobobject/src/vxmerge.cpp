#include "vxdb/vxjob.h"

bool CVXJob::Merge(CVXJob&, int, int, QString*) { return false; }
