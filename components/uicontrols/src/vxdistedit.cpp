/*
 * Holds a length as whole nanometres and treats the text as a view of it until the user types.
 * From then on m_edited makes the text count, until SetNM or a successful parse in SetUnits clears
 * the flag. Unedited lengths thus survive changes of units without rounding.
 */
#include "vxui/vxdistedit.h"

#include <QLabel>

#include <cmath>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxdistance.h"
#include "vxui/vxunitstext.h"

CVXDistEditCtrl::CVXDistEditCtrl(QWidget* parent) : QLineEdit(parent)
{
    // Qt emits textEdited for the user's typing but not for setText, so Show does not mark the
    // field as edited.
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void CVXDistEditCtrl::InitInclUnits(CVXJob* job, int units, int nm)
{
    m_job = job;
    m_units = IsValidUnits(units) ? units : kUnitsMillimetre;
    SetNM(nm);
}

void CVXDistEditCtrl::SetNM(int nm)
{
    m_nm = nm;
    m_edited = false;
    Show();
}

void CVXDistEditCtrl::SetUnits(int units)
{
    if (!IsValidUnits(units))
        return;
    int nm = 0;
    // Has to run before m_units changes, since the text is in the old units: 1 typed as inches
    // becomes 25400000 nm and then shows as 25.4 in millimetres.
    if (m_edited && ParseText(&nm, false)) {
        m_nm = nm;
        m_edited = false;
    }
    m_units = units;
    if (!m_edited)
        Show();
    else if (m_unitsLabel)
        m_unitsLabel->setText(GetStrUnitsAbbrev(m_units));
}

void CVXDistEditCtrl::SetUnitsLabel(QLabel* label)
{
    m_unitsLabel = label;
    if (label)
        label->setText(GetStrUnitsAbbrev(m_units));
}

bool CVXDistEditCtrl::GetNM(int* out) const
{
    if (!m_edited) {
        // A length given by the program may be negative too, and it never passes through
        // ParseText.
        if (m_positiveOnly && m_nm < 0) {
            if (m_job)
                m_job->Warn(VXPositiveDistanceRangeText(m_units), nullptr, 2);
            return false;
        }
        *out = m_nm;
        return true;
    }
    return ParseText(out, true);
}

void CVXDistEditCtrl::Show()
{
    setText(FormatVXUserDistRemoveTrailingZeros(double(m_nm) / NanometresPerUnit[m_units], m_units));
    if (m_unitsLabel)
        m_unitsLabel->setText(GetStrUnitsAbbrev(m_units));
}

bool CVXDistEditCtrl::ParseText(int* out, bool warn) const
{
    double v = 0;
    const auto fail = [&](const QString& text) {
        if (warn && m_job)
            m_job->Warn(text, nullptr, 2);
        return false;
    };
    if (!VXParseUserNumber(text(), &v))
        return fail(vx::DDXText::ParseReal());
    if (m_positiveOnly && v < 0)
        return fail(VXPositiveDistanceRangeText(m_units));
    const double nm = std::round(v * NanometresPerUnit[m_units]);
    // Tested before the conversion, because a double beyond the range of int has no defined result
    // there.
    if (std::fabs(nm) > double(kVXCoordLimit))
        return fail(m_positiveOnly ? VXPositiveDistanceRangeText(m_units) : VXDistanceRangeText(m_units));
    *out = int(nm);
    return true;
}
