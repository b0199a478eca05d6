// The Units dialog that the whole program uses, and the context help of the small dialogs.

#include "gdtest.h"

#include <QContextMenuEvent>

namespace {

using namespace gdtest;
using namespace vxgd;

using UnitsTest = GetdataTest;

bool Checked(QDialog& d, int id)
{
    return static_cast<QAbstractButton*>(vx::FindControl(&d, id))->isChecked();
}

TEST_F(UnitsTest, GetUnitsPreselectsAndAnswersTheChoiceOrTheGivenUnits)
{
    struct Case {
        int current;
        int checkedId; // the button checked when the dialog opens
        int clicked;   // 0: Cancel
        int result;
    };
    const Case cases[] = {
        {2, 10005, 10011, 1}, // mils checked; millimetres and OK
        {5, 10010, 0, 5},     // outside the choices: inches checked; Cancel gives back 5
        {-1, 10010, 10005, 2},
        {1, 10011, 0, 1},
    };
    for (const Case& c : cases) {
        ModalDriverSeam().Expect(CVXUnitsDialog::IDD, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Units");
            EXPECT_TRUE(Checked(d, c.checkedId)) << c.current;
            if (c.clicked)
                vx::test::Click(d, c.clicked);
            vx::test::Click(d, c.clicked ? vx::IDOK : vx::IDCANCEL);
        });
        EXPECT_EQ(GetdataGetUnits(c.current, 3), c.result) << c.current;
    }
}

TEST_F(UnitsTest, TheSmallDialogsHaveContextHelp)
{
    ModalDriverSeam().Expect(CVXUnitsDialog::IDD, [](QDialog& d) {
        QWidget* mils = vx::FindControl(&d, 10005);
        const QPoint at = mils->geometry().center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, d.mapToGlobal(at));
        QApplication::sendEvent(&d, &menu);
        vx::test::Click(d, vx::IDHELP);
        vx::test::Click(d, vx::IDCANCEL);
    });
    GetdataGetUnits(0, 3);
    ASSERT_EQ(HelpSeam().ControlRequests().size(), 1);
    EXPECT_EQ(HelpSeam().ControlRequests()[0].controlId, 10005);
    EXPECT_TRUE(HelpSeam().ControlRequests()[0].asPopup);
    EXPECT_EQ(HelpSeam().ControlRequests()[0].pairs.value(1), (vx::HelpPair{1, 0x81500001}));
    EXPECT_EQ(HelpSeam().Topics(), QList<uint32_t>{0x20000 + CVXUnitsDialog::IDD});
}

} // namespace
