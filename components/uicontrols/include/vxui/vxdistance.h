#pragma once
// Distances in dialogs: the data exchange of a distance edit and the checks a job's storage
// puts on a distance. A failing check reports through the job (or the framework's message box
// without one), fails the exchange and focuses the field, so UpdateData(true) writes nothing.

#include <QString>

#include "vx/dialog.h"

class CVXJob;
class QLineEdit;

using VXDataExchange = vx::DataExchange;

// Load: the edit shows FormatVXUserDistance(value, u). Save: the edit's text is parsed; a text
// that is not a number fails the exchange and leaves value as it was.
bool DDX_VXUserDistance(VXDataExchange& dx, int id, double& value, int u);
bool DDX_VXUserDistance(VXDataExchange& dx, QLineEdit* edit, double& value, int u);
// |v| in nanometres within the coordinate limit (checked only when saving).
bool DDV_VXUserDistance(VXDataExchange& dx, double v, CVXJob* job, int u);
// The same and v >= 0.
bool DDV_VXPositiveUserDistance(VXDataExchange& dx, double v, CVXJob* job, int u);
// v >= min.
bool DDV_VXMinDouble(VXDataExchange& dx, double v, double min, CVXJob* job);
// UpdateData unless the dialog is already exchanging: a nested call answers false and does
// nothing.
bool VXUpdateDataNoRecurs(vx::DialogCore& dialog, bool save);

// The checks' texts for units u ("" for units out of range).
QString VXDistanceRangeText(int u);
QString VXPositiveDistanceRangeText(int u);
// The largest distance the job stores, in units u (0 for units out of range).
double VXMaxUserDistance(int u);
