/*
 * Builds lists that pair control ids with help ids and answers the two kinds of dialog help
 * request: a context menu click and a help event. Both work out which control is meant, build its
 * list and pass it to vx::Help(). Property sheets use only the fixed button pairs.
 */
#include "foundation/vxdlg.h"

const QList<vx::HelpPair>& VXFixedHelpPairs()
{
    static const QList<vx::HelpPair> pairs = {
        {1, 0x81500001},    // OK
        {2, 0x81500002},    // Cancel
        {9, 0x81500009},    // Help
        {1485, 0x81570665},
        {1484, 0x81570664},
        {1617, 0x815706FB},
    };
    return pairs;
}

// The control's own pair comes first, then the fixed buttons, then {0, 0} as the end mark. Adding
// anything after that mark would break the layout that VXSheetHelpPairs also keeps.
QList<vx::HelpPair> VXHelpPairsFor(int controlId, uint32_t helpId)
{
    QList<vx::HelpPair> pairs{{controlId, helpId}};
    pairs += VXFixedHelpPairs();
    pairs += vx::HelpPair{0, 0};
    return pairs;
}

QList<vx::HelpPair> VXSheetHelpPairs()
{
    QList<vx::HelpPair> pairs = VXFixedHelpPairs();
    pairs += vx::HelpPair{0, 0};
    return pairs;
}

namespace foundation_detail {

namespace {
bool IsStatic(int id)
{
    return id == -1 || id == vx::IDC_STATIC;
}
} // namespace

// Returns false only when there is no control to explain, so the caller can tell that no help was
// shown.
bool ContextMenuHelp(vx::DialogCore& core, QWidget* clicked)
{
    if (!clicked)
        return false;
    QWidget* control = clicked;
    // A label stands for the control that follows it.
    if (IsStatic(vx::ControlId(control)))
        control = core.NextTabItem(control);
    if (!control)
        return false;
    vx::Help().ShowControlHelp(control, VXHelpPairsFor(vx::ControlId(control), vx::HelpIdOf(control)), true);
    return true;
}

bool HelpInfoHelp(vx::DialogCore& core, const vx::HelpInfo& info)
{
    // Help for a menu item is not ours to give; the request counts as handled.
    if (info.contextType != vx::HelpInfo::HELPINFO_WINDOW)
        return true;
    QWidget* control = info.item;
    QList<vx::HelpPair> pairs;
    if (!IsStatic(info.ctrlId)) {
        pairs = VXHelpPairsFor(info.ctrlId, info.contextId);
    } else {
        control = core.NextTabItem(info.item);
        pairs = VXHelpPairsFor(vx::ControlId(control), vx::HelpIdOf(control));
    }
    vx::Help().ShowControlHelp(control ? control : info.item, pairs, false);
    return true;
}

bool SheetHelpInfoHelp(const vx::HelpInfo& info)
{
    if (info.contextType != vx::HelpInfo::HELPINFO_WINDOW)
        return true;
    vx::Help().ShowControlHelp(info.item, VXSheetHelpPairs(), false);
    return true;
}

} // namespace foundation_detail
