#pragma once
// The bases of the program's dialogs, property pages and property sheets: context help by
// control id on a right click and on F1, and the Help button of a dialog.

#include "vx/dialog.h"
#include "vx/help.h"
#include "vx/propertysheet.h"

#include <QList>

// The pairs added after a control's own pair, and the list a help request hands on:
// {control, its help id}, the fixed pairs, then the zero pair.
const QList<vx::HelpPair>& VXFixedHelpPairs();
QList<vx::HelpPair> VXHelpPairsFor(int controlId, uint32_t helpId);
QList<vx::HelpPair> VXSheetHelpPairs();

namespace foundation_detail {
// The shared steps; core is the dialog or page.
bool ContextMenuHelp(vx::DialogCore& core, QWidget* clicked);
bool HelpInfoHelp(vx::DialogCore& core, const vx::HelpInfo& info);
bool SheetHelpInfoHelp(const vx::HelpInfo& info);
} // namespace foundation_detail

template <class TBase>
class CVXDlgClassTempl : public TBase {
public:
    using TBase::TBase;

    static const vx::CommandMap* ThisCommandMap()
    {
        static const vx::CommandMap map = vx::CommandMapOf<CVXDlgClassTempl>(TBase::ThisCommandMap())
                                              .OnCommand(vx::IDHELP, &CVXDlgClassTempl::OnHelpButton)
                                              .Done();
        return &map;
    }
    const vx::CommandMap* GetCommandMap() const override { return ThisCommandMap(); }

protected:
    bool OnContextMenu(QWidget* clicked, QPoint) override
    {
        return foundation_detail::ContextMenuHelp(*this, clicked);
    }
    bool OnHelpInfo(const vx::HelpInfo& info) override { return foundation_detail::HelpInfoHelp(*this, info); }
    // The Help button opens the dialog's topic.
    void OnHelpButton() { this->OnCommandHelp(); }
};

template <class TBase>
class CVXPropPageClassTempl : public TBase {
public:
    using TBase::TBase;

protected:
    bool OnContextMenu(QWidget* clicked, QPoint) override
    {
        return foundation_detail::ContextMenuHelp(*this, clicked);
    }
    bool OnHelpInfo(const vx::HelpInfo& info) override { return foundation_detail::HelpInfoHelp(*this, info); }
};

template <class TBase>
class CVXPropSheetClassTempl : public TBase {
public:
    using TBase::TBase;

protected:
    bool OnHelpInfo(const vx::HelpInfo& info) override { return foundation_detail::SheetHelpInfoHelp(info); }
};

class CVXDlg : public CVXDlgClassTempl<vx::Dialog> {
public:
    CVXDlg() : CVXDlgClassTempl<vx::Dialog>(0, nullptr) {}
    explicit CVXDlg(int templateId, QWidget* parent = nullptr) : CVXDlgClassTempl<vx::Dialog>(templateId, parent) {}
};

class CVXPropPage : public CVXPropPageClassTempl<vx::PropertyPage> {
public:
    // A caption id of 0 keeps the template's caption.
    explicit CVXPropPage(int templateId = 0, int captionId = 0)
        : CVXPropPageClassTempl<vx::PropertyPage>(templateId, captionId)
    {
    }
};

class CVXPropSheet : public CVXPropSheetClassTempl<vx::PropertySheet> {
public:
    explicit CVXPropSheet(const QString& caption = {}, QWidget* parent = nullptr, int firstPage = 0)
        : CVXPropSheetClassTempl<vx::PropertySheet>(caption, parent, firstPage)
    {
    }
};
