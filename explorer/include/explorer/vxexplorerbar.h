#pragma once
// The explorer bar: a docking bar of the main frame holding one explorer tree on the active job.
// A double click or Enter in the tree opens the explorer dialog; when the tree gets the focus it
// is rebuilt if the job changed meanwhile.

#include "explorer/vxexplorertree.h"

#include "vx/controlbar.h"

class CVXExplorerBar : public vx::ControlBar {
public:
    CVXExplorerBar(uint32_t id, const QString& title, QWidget* parent);

    CVXExplorerTreeCtrl* Tree() const { return m_tree; }
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    // Runs the explorer dialog on the active job; the tree is rebuilt and focused afterwards.
    void OnOpenExplorer();
    // The tree got the focus: rebuilt when the job's version moved on.
    void OnTreeSetFocus();

private:
    CVXExplorerTreeCtrl* m_tree = nullptr;
};
