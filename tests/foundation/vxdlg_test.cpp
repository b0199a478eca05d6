/*
 * Checks which help a dialog, a property page or a property sheet asks for on F1, on a right click
 * and on the Help button. Small windows are built with known control ids, a driver acts on them
 * while they run modally, and the help seam records the requests instead of showing anything. F1
 * and right clicks lead to control requests with a list of id pairs, while the Help button leads
 * to a topic derived from the dialog's number.
 */
#include "foundation/vxdlg.h"
#include "vx/test/testsupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using vx::test::HelpSeam;
using vx::test::ModalDriverSeam;

constexpr int IDC_EDIT = 1001;
// Differs from the control id, so a mix-up of the two would show.
constexpr uint32_t HID_EDIT = 0x80B60421;

// A label, an edit with its own help id, and OK, Cancel and Help buttons.
template <class Base>
void BuildHelpControls(Base& w, QWidget* parent, bool buttons)
{
    auto* layout = new QVBoxLayout(parent);
    auto* label = new QLabel(QStringLiteral("&Name:"), parent);
    // The label gets no control id, so the tests look it up by this name. It stands just before
    // the edit, whose help a right click on the label must bring up.
    label->setObjectName("label");
    layout->addWidget(label);
    auto* edit = new QLineEdit(parent);
    w.BindControl(edit, IDC_EDIT);
    vx::SetHelpId(edit, HID_EDIT);
    layout->addWidget(edit);
    if (!buttons)
        return;
    for (auto [id, text] : {std::pair{vx::IDOK, "OK"}, {vx::IDCANCEL, "Cancel"}, {vx::IDHELP, "Help"}}) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        w.BindControl(b, id);
        layout->addWidget(b);
    }
}

class HelpDialog : public CVXDlg {
public:
    HelpDialog() : CVXDlg(236) {}
    void BuildControls() override { BuildHelpControls(*this, this, true); }
};

class HelpPage : public CVXPropPage {
public:
    HelpPage() : CVXPropPage(250) {}
    void BuildControls() override
    {
        BuildHelpControls(*this, this, false);
        // Reuses the id of OK for an ordinary button, to show that the fixed help goes by the id
        // and not by the button's role.
        auto* one = new QPushButton(QStringLiteral("One"), this);
        BindControl(one, vx::IDOK);
        layout()->addWidget(one);
    }
};

// Sends the key straight to the control and returns once it has been handled, so the request is
// already recorded when the driver closes the window. sendEvent does not take ownership, which
// allows an event on the stack.
void PressF1(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(control, &f1);
}

void RightClick(QWidget* control)
{
    const QPoint local = control->rect().center();
    // Needs the point twice, relative to the control and relative to the screen.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, local, control->mapToGlobal(local));
    QApplication::sendEvent(control, &ev);
}

struct HelpCase {
    const char* what;
    std::function<void(QWidget& window)> act;
    uint32_t expectedId;
    bool asPopup;
};

void ExpectControlHelp(const HelpCase& c)
{
    // Stops here if there is not exactly one request, since the lines below read the first one. It
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(HelpSeam().ControlRequests().size(), 1) << c.what;
    const auto& request = HelpSeam().ControlRequests()[0];
    EXPECT_EQ(request.helpId, c.expectedId) << c.what;
    EXPECT_EQ(request.asPopup, c.asPopup) << c.what;
    EXPECT_EQ(request.pairs.back(), (vx::HelpPair{0, 0})) << "the list ends with the zero pair";
}

QWidget* Find(QWidget& w, int id)
{
    return vx::FindControl(&w, id);
}

TEST(ContextHelp, DialogAsksTheHelpOfTheControl)
{
    // OK, Cancel and Help have the ids 1, 2 and 9, and their help ids are 0x81500000 plus that
    // number. F1 asks for normal help and a right click for a popup.
    const HelpCase cases[] = {
        {"F1 on OK", [](QWidget& w) { PressF1(Find(w, vx::IDOK)); }, 0x81500001, false},
        {"F1 on Cancel", [](QWidget& w) { PressF1(Find(w, vx::IDCANCEL)); }, 0x81500002, false},
        {"F1 on the edit", [](QWidget& w) { PressF1(Find(w, IDC_EDIT)); }, HID_EDIT, false},
        {"right click on the label", [](QWidget& w) { RightClick(w.findChild<QLabel*>("label")); }, HID_EDIT, true},
        {"right click on Help", [](QWidget& w) { RightClick(Find(w, vx::IDHELP)); }, 0x81500009, true},
    };
    for (const HelpCase& c : cases) {
        // The seam collects requests, and a case expects to find exactly one.
        HelpSeam().Clear();
        HelpDialog d;
        ModalDriverSeam().Expect(236, [&](QDialog& dlg) {
            c.act(dlg);
            // Ends the modal loop; without it DoModal would not return.
            d.EndDialog(vx::IDCANCEL);
        });
        d.DoModal();
        ExpectControlHelp(c);
    }
}

TEST(ContextHelp, PageAsksTheHelpOfItsControlsAndSheetTheFixedPairs)
{
    const HelpCase cases[] = {
        {"F1 on a page control with id 1", [](QWidget& w) { PressF1(Find(w, vx::IDOK)); }, 0x81500001, false},
        {"right click on the page's label", [](QWidget& w) { RightClick(w.findChild<QLabel*>("label")); }, HID_EDIT, true},
        {"F1 on the page's edit", [](QWidget& w) { PressF1(Find(w, IDC_EDIT)); }, HID_EDIT, false},
    };
    for (const HelpCase& c : cases) {
        HelpSeam().Clear();
        HelpPage page;
        CVXPropSheet sheet("Settings");
        sheet.AddPage(&page);
        ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& sh) {
            c.act(page);
            sh.PressButton(vx::PSBTN_CANCEL);
        });
        sheet.DoModal();
        ExpectControlHelp(c);
    }
    // F1 on the sheet's own OK button.
    HelpSeam().Clear();
    HelpPage page;
    CVXPropSheet sheet("Settings");
    sheet.AddPage(&page);
    ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& sh) {
        PressF1(sh.Button(vx::IDOK));
        sh.PressButton(vx::PSBTN_CANCEL);
    });
    sheet.DoModal();
    // The action is left empty because F1 was already sent by the driver; only the expected values
    // are used.
    ExpectControlHelp({"F1 on the sheet's OK", {}, 0x81500001, false});
    // For its own buttons the sheet passes the fixed list as it is, without a pair for the control
    // in front.
    EXPECT_EQ(HelpSeam().ControlRequests()[0].pairs, VXSheetHelpPairs());
}

TEST(ContextHelp, TheHelpButtonOpensTheDialogsTopic)
{
    HelpDialog d;
    ModalDriverSeam().Expect(236, [&](QDialog& dlg) {
        vx::test::Click(dlg, vx::IDHELP);
        // Help must not end the dialog as OK and Cancel do, so the driver closes it afterwards.
        EXPECT_FALSE(d.IsEnded());
        d.EndDialog(vx::IDOK);
    });
    d.DoModal();
    // The topic is 0x20000 plus the dialog number: 236 gives 0x200EC.
    EXPECT_EQ(HelpSeam().Topics(), (QList<uint32_t>{0x20000 + 236}));
    EXPECT_TRUE(HelpSeam().ControlRequests().isEmpty());
}

TEST(ContextHelp, AHelpRequestForAMenuDoesNothingAndCountsAsHandled)
{
    // The using line makes the handler callable from the test, so no window has to be shown.
    struct Probe : HelpDialog {
        using HelpDialog::OnHelpInfo;
    } d;
    vx::HelpInfo info;
    info.contextType = vx::HelpInfo::HELPINFO_MENUITEM;
    info.ctrlId = 57600;
    // Returning true reports the request as handled although nothing was asked for, as the two
    // empty lists show.
    EXPECT_TRUE(d.OnHelpInfo(info));
    EXPECT_TRUE(HelpSeam().ControlRequests().isEmpty());
    EXPECT_TRUE(HelpSeam().Topics().isEmpty());
}

TEST(ContextHelp, FixedPairsComeAfterTheControlsPair)
{
    // The control's own pair comes first, then the fixed ones, and the zero pair closes the list.
    const QList<vx::HelpPair> expected = {{1001, 5},          {1, 0x81500001},    {2, 0x81500002},
                                          {9, 0x81500009},    {1485, 0x81570665}, {1484, 0x81570664},
                                          {1617, 0x815706FB}, {0, 0}};
    EXPECT_EQ(VXHelpPairsFor(1001, 5), expected);
}

} // namespace
