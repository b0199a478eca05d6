/*
 * Stores numeric control and help ids as dynamic properties, so a plain QWidget can carry them
 * without a subclass, and finds a child widget by its control id.
 */
#include "vx/controlid.h"

#include <QVariant>
#include <QWidget>

namespace vx {

namespace {
constexpr char kIdProperty[] = "vxControlId";
constexpr char kHelpProperty[] = "vxHelpId";
} // namespace

void SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control)
{
    if (!control)
        return -1;
    const QVariant v = control->property(kIdProperty);
    // An unset id reads as -1, which keeps 0 usable as a real id.
    return v.isValid() ? v.toInt() : -1;
}

void SetHelpId(QWidget* control, uint32_t helpId)
{
    if (control)
        control->setProperty(kHelpProperty, helpId);
}

uint32_t HelpIdOf(const QWidget* control)
{
    if (!control)
        return 0;
    const QVariant v = control->property(kHelpProperty);
    return v.isValid() ? v.toUInt() : 0;
}

QWidget* FindControl(const QWidget* root, int id)
{
    if (!root)
        return nullptr;
    // The search covers all descendants but not root itself. Looking for -1 finds the first one
    // without an id.
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (ControlId(w) == id)
            return w;
    }
    return nullptr;
}

} // namespace vx
