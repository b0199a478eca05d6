/*
 * Hosts the explorer tree in a control bar and answers its messages. Double click or Return opens
 * the explorer dialog on the active job, and focus rebuilds the tree when the job has moved on
 * since the last population.
 */
#include "explorer/vxexplorerbar.h"

#include "explorer/vxexplorerdlg.h"

#include "vx/controlid.h"
#include "vx/privatemessages.h"
#include "vxdb/vxappservices.h"

namespace {
constexpr uint32_t kExplorerTreeHelpId = 0x80B60421;
}

CVXExplorerBar::CVXExplorerBar(uint32_t id, const QString& title, QWidget* parent) : vx::ControlBar(id, title, parent)
{
    m_tree = new CVXExplorerTreeCtrl(false);
    vx::SetControlId(m_tree, IDC_EXPLORER_TREE);
    vx::SetHelpId(m_tree, kExplorerTreeHelpId);
    SetHosted(m_tree);
}

bool CVXExplorerBar::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg == vx::WM_EXPLORER_EDIT) {
        // The tree goes on with an edit only on a non-zero reply, so the bar agrees to each one.
        result = 1;
        return true;
    }
    if (message.msg != vx::WM_NOTIFY || !message.lParam)
        return vx::ControlBar::OnMessage(message, result);
    const auto* header = reinterpret_cast<const vx::NotifyHeader*>(message.lParam);
    if (header->from != m_tree)
        return vx::ControlBar::OnMessage(message, result);
    result = 0;
    switch (header->code) {
    case vx::NM_DBLCLK:
    case vx::NM_RETURN:
        OnOpenExplorer();
        result = 1;
        return true;
    case vx::NM_EXPLORER_SETFOCUS:
        OnTreeSetFocus();
        return true;
    case TVN_SELCHANGED:
        // Selection changes raised while the items are being rebuilt are not the user's and are
        // not stored.
        if (!m_tree->IsPopulating())
            m_tree->StoreSelectionInNodes();
        return true;
    default:
        return true;
    }
}

void CVXExplorerBar::OnOpenExplorer()
{
    IVXAppServices* services = VXGetProcessAppServices();
    CVXJob* job = services ? services->GetActiveJob() : nullptr;
    if (!job)
        return;
    {
        // The inner scope destroys the dialog before the tree is rebuilt and takes the focus.
        CVXExplorer dialog(job);
        dialog.DoModal();
    }
    // Whatever the dialog did is shown, even after Cancel.
    m_tree->Populate();
    m_tree->setFocus(Qt::OtherFocusReason);
}

void CVXExplorerBar::OnTreeSetFocus()
{
    IVXAppServices* services = VXGetProcessAppServices();
    CVXJob* job = services ? services->GetActiveJob() : nullptr;
    if (!job)
        return;
    // Bringing the version up to date first turns a pending change flag into a version step;
    // comparing without it would miss that change. Equal versions keep the items as they are.
    if (CVXTreeCtrl::BringVersionUpToDate(job) != m_tree->GetSeenVersion())
        m_tree->Populate();
}
