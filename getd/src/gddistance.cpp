/*
 * Implements an edit field for a distance or area that the caller holds as a 32-bit integer, while
 * the user sees and types a double in the run's display units. CopyFromCaller converts the integer
 * for display. On a save, ClassExchange reads the text and writes the integer back, then Validate
 * checks the range and either puts back the last good integer or runs the item's callback.
 * Conversions take the units from the run, so value, text and unit tag agree only while they are
 * refreshed together.
 */
#include "gdfields.h"

#include "gdstrings.h"

#include "vx/messagebox.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxdistance.h"
#include "vxui/vxunitstext.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace vxgd {

namespace {

// Truncation toward zero into 32 bits, saturating at the ends; NaN is 0.
int32_t TruncateSaturated(double v)
{
    // NaN compares false with both bounds, so without this test it would reach the cast, which is
    // undefined for values outside the integer's range.
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// An area in square micrometres fits the caller's 32-bit integer.
bool CheckArea(vx::DataExchange& dx, double v, CVXJob* job, int units)
{
    // The test is made on the double, before any conversion: DistanceFromUnits saturates, so a too
    // large area would look valid once it is an integer.
    const double limit = double(std::numeric_limits<int32_t>::max());
    if (std::isfinite(v) && std::fabs(v) * SquareMicronsPerUnit[units] <= limit)
        return true;
    // The limit is shown in the units the user types. If one unit were 4 square micrometres, it
    // would be 2147483647 / 4 = 536870911.75.
    const double max = limit / SquareMicronsPerUnit[units];
    const QString text = QString::asprintf(
        "Value too large for internal storage.  Please enter a number between %f and %f.", -max, max);
    if (job) {
        // The job shows the text itself, so the exchange then fails without one; with no job the
        // text travels with the failure.
        job->Warn(text, nullptr, 2);
        dx.Fail();
    } else {
        dx.Fail(text);
    }
    return false;
}

} // namespace

int32_t DistanceFromUnits(double v, int units, bool area)
{
    // The fraction is dropped, not rounded: a product of 1499.9 is stored as 1499.
    return TruncateSaturated(v * (area ? SquareMicronsPerUnit[units] : NanometresPerUnit[units]));
}

double DistanceToUnits(int32_t v, int units, bool area)
{
    return v * (area ? UnitsPerSquareMicron[units] : UnitsPerNanometre[units]);
}

QLabel* CreateUnitTag(QWidget* edit, int width)
{
    auto* tag = new QLabel(edit->parentWidget());
    tag->setFont(edit->font());
    // The gap of 2 pixels comes out of the tag's width. An edit at x 10, 60 wide, with width 20
    // gets a tag at 72, 18 wide, ending at 90.
    tag->setGeometry(edit->x() + edit->width() + 2, edit->y(), width - 2, edit->height());
    tag->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Qt doesn't show a child added to a parent that is already visible, hence the explicit call.
    tag->show();
    return tag;
}

CVXDistanceCtrl::CVXDistanceCtrl(CVXDialog* dialog) : CVXEditCtrl<double>(dialog) {}

void CVXDistanceCtrl::AttachControl()
{
    // Kept for CopyToCaller(true), which hands back exactly this integer.
    m_callerAtAttach = Caller();
    Run()->SetDisplayUnits(m_item->ItemUnits());
    m_tag = CreateUnitTag(this, m_dialog->PixelsX(CVXDlgTemplate::UnitTagWidth()));
    if (!m_tag)
        InternalError(QStringLiteral("Init: Cannot create Tag control"));
}

void CVXDistanceCtrl::Update()
{
    CVXEditCtrl<double>::Update();
    if (m_tag) {
        m_tag->setText(UnitName(Run()->DisplayUnits()));
        m_tag->setEnabled(isEnabled());
    }
}

void CVXDistanceCtrl::CopyFromCaller()
{
    m_lastGood = Caller();
    m_value = DistanceToUnits(Caller(), Run()->DisplayUnits(), IsArea());
}

void CVXDistanceCtrl::CopyToCaller(bool restore)
{
    // Cancel puts back the integer itself, not one converted through the display units.
    Caller() = restore ? m_callerAtAttach : DistanceFromUnits(m_value, Run()->DisplayUnits(), IsArea());
}

void CVXDistanceCtrl::ClassExchange(vx::DataExchange& dx, double& value)
{
    const int units = Run()->DisplayUnits();
    if (!dx.SaveAndValidate()) {
        DDX_VXUserDistance(dx, this, value, units);
        if (hasFocus())
            selectAll();
        return;
    }
    dx.PrepareCtrl(this);
    // An untouched field keeps its exact value: the text shows it rounded to the units'
    // decimals, and reading that back would move it.
    if (!m_modified)
        return;
    // Read into a copy, so text that can't be parsed leaves the value and the caller's integer as
    // they were.
    double v = value;
    if (!DDX_VXUserDistance(dx, this, v, units))
        return;
    if (v != value) {
        value = v;
        CopyToCaller(false);
    }
}

void CVXDistanceCtrl::Validate(vx::DataExchange& dx, double& value)
{
    const int units = Run()->DisplayUnits();
    CVXJob* job = Run()->Job();
    const bool ok = IsArea() ? CheckArea(dx, value, job, units) : DDV_VXUserDistance(dx, value, job, units);
    // ClassExchange may already have stored the rejected number, saturated, in the caller's
    // variable, so both the integer and the double are reset here.
    if (!ok) {
        // The variable keeps its last good value.
        Caller() = m_lastGood;
        value = DistanceToUnits(m_lastGood, units, IsArea());
        return;
    }
    m_lastGood = Caller();
    int answer = GD_NO_REFRESH;
    if (m_item->item->callback) {
        // The caller's variable is brought up to date before the callback runs, and the integer as
        // truncated becomes the value a later failure returns to.
        CopyToCaller(false);
        m_lastGood = Caller();
        if (!m_item->item->callback.CallDistance(&answer, job, m_item->items, &value, units))
            InternalError(QStringLiteral("GetDataDDV: Invalid type for Distance control"));
    }
    Answer(answer);
}

void CVXDistanceCtrl::focusInEvent(QFocusEvent* event)
{
    // Noted first, since the base handler may change the selection and setText drops it.
    const bool wholeBefore = !text().isEmpty() && selectedText() == text();
    CVXEditCtrl<double>::focusInEvent(event);
    const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!m_modified)
        setText(FormatVXUserDistRemoveTrailingZeros(m_value, Run()->DisplayUnits()));
    if (wholeBefore || tabbed || m_isFocus || event->reason() == Qt::OtherFocusReason) {
        selectAll();
        m_selectOnRelease = false;
    } else {
        // Entered with the mouse: the click places the caret, its release selects.
        m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
    }
}

void CVXDistanceCtrl::focusOutEvent(QFocusEvent* event)
{
    m_selectOnRelease = false;
    CVXEditCtrl<double>::focusOutEvent(event);
    // The base handler may leave the focus here; the editing form without trailing zeros then
    // stays.
    if (!hasFocus() && !m_modified)
        setText(FormatVXUserDistance(m_value, Run()->DisplayUnits()));
}

void CVXDistanceCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // QLineEdit goes first, as its own handling of the release could otherwise disturb the full
    // selection.
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease)
        selectAll();
}

QString CVXDistanceCtrl::PrintText()
{
    const int units = Run()->DisplayUnits();
    const QString text =
        m_item->label + QStringLiteral(" : ") + FormatVXUserDistance(m_value, units) + u' ' + UnitName(units);
    return m_item->printBreak ? u'\n' + text : text;
}

void CVXDistanceCtrl::OnInitFunc()
{
    RunInitFunc();
}

void CVXDistanceCtrl::OnAuxFunc()
{
    // The variable itself, the integer: no display units here.
    RunAuxFunc(false);
}

} // namespace vxgd
