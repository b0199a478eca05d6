/*
 * Moves a distance between a line edit and a double and checks it before it is stored. The same
 * functions serve loading and saving, and SaveAndValidate tells the two apart. Each exchange or
 * check returns false at once when an earlier one has failed, so the first failure is the one
 * reported. A check works on the number already parsed, so it belongs after the exchange of its
 * field.
 */
#include "vxui/vxdistance.h"

#include <QLineEdit>

#include <cmath>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxunitstext.h"

namespace {

// The job shows the text itself, so the exchange then fails without one and the user is not told
// twice.
void Report(VXDataExchange& dx, CVXJob* job, const QString& text)
{
    if (job) {
        job->Warn(text, nullptr, 2);
        dx.Fail();
    } else {
        dx.Fail(text);
    }
}

} // namespace

double VXMaxUserDistance(int u)
{
    return IsValidUnits(u) ? double(kVXCoordLimit) / NanometresPerUnit[u] : 0;
}

QString VXDistanceRangeText(int u)
{
    if (!IsValidUnits(u))
        return {};
    const double max = VXMaxUserDistance(u);
    return QString::asprintf("Value too large for internal storage.  Please enter a number between %f and %f.", -max,
                             max);
}

QString VXPositiveDistanceRangeText(int u)
{
    if (!IsValidUnits(u))
        return {};
    return QString::asprintf("This field allows only positive values.  Please enter a number between 0 and %f.",
                             VXMaxUserDistance(u));
}

bool DDX_VXUserDistance(VXDataExchange& dx, QLineEdit* edit, double& value, int u)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(edit);
    if (!edit)
        return false;
    if (!dx.SaveAndValidate()) {
        edit->setText(FormatVXUserDistance(value, u));
        return true;
    }
    double v = 0;
    // Parsing into a local keeps the caller's value intact when the text is not a number.
    if (!VXParseUserNumber(edit->text(), &v)) {
        dx.Fail(vx::DDXText::ParseReal(), edit);
        return false;
    }
    value = v;
    return true;
}

bool DDX_VXUserDistance(VXDataExchange& dx, int id, double& value, int u)
{
    if (dx.Failed())
        return false;
    // A control that is not a line edit becomes null in the cast, and the other overload answers
    // that with false.
    return DDX_VXUserDistance(dx, qobject_cast<QLineEdit*>(dx.PrepareCtrl(id)), value, u);
}

bool DDV_VXUserDistance(VXDataExchange& dx, double v, CVXJob* job, int u)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate())
        return true;
    // The units are tested first because u indexes the table. The finite test is needed for NaN,
    // which would pass the limit since comparisons with it are false.
    if (!IsValidUnits(u) || !std::isfinite(v) || std::fabs(v) * NanometresPerUnit[u] > double(kVXCoordLimit)) {
        Report(dx, job, IsValidUnits(u) ? VXDistanceRangeText(u) : vx::DDXText::ParseReal());
        return false;
    }
    return true;
}

bool DDV_VXPositiveUserDistance(VXDataExchange& dx, double v, CVXJob* job, int u)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate())
        return true;
    // The sign is tested first so that -5 gets the message about positive values; units out of
    // range fall through to the range check.
    if (v < 0 && IsValidUnits(u)) {
        Report(dx, job, VXPositiveDistanceRangeText(u));
        return false;
    }
    return DDV_VXUserDistance(dx, v, job, u);
}

bool DDV_VXMinDouble(VXDataExchange& dx, double v, double min, CVXJob* job)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate())
        return true;
    // The negated form also refuses NaN, for which v >= min is false.
    if (!(v >= min)) {
        Report(dx, job, QString::asprintf("Please enter a number of at least %f.", min));
        return false;
    }
    return true;
}

bool VXUpdateDataNoRecurs(vx::DialogCore& dialog, bool save)
{
    if (dialog.InUpdateData())
        return false;
    return dialog.UpdateData(save);
}
