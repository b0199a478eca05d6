// The repair-station panel drives the view-repair interface it gets from the program: each
// control makes its call, and Apply asks the program to redraw.

#include "vxrs/vxrepairstation.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records every call as a line of text; the panel owns it, the test keeps the log.
class FakeRepair : public IVXViewRepair {
public:
    explicit FakeRepair(QStringList* log) : m_log(log) {}
    // Hands out the live vector, so points the panel adds or removes show up in points directly
    // and leave no line in the log.
    std::vector<CVXPoint>& GetHighlightSet() override { return points; }
    // The mask drops anything above 24 bits, and the colour is padded to six hex digits: blue,
    // 0x0000FF, is logged as 0000ff. The bool prints as 0 for net A and 1 for net B.
    void SetHighlightNet(int net, unsigned int rgb, bool second) override
    {
        *m_log << QStringLiteral("net %1 %2 %3").arg(net).arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(second);
    }
    int GetHighlightNetCount() override { return 0; }
    int GetHighlightPointCount() override { return int(points.size()); }
    // Of the four parameters only the second starts at 0, which lets the first test notice check
    // boxes that are wired to the wrong getter.
    int GetDisplayParam1() override { return 1; }
    void SetDisplayParam1(int v) override { *m_log << QStringLiteral("p1 %1").arg(v); }
    int GetDisplayParam2() override { return 0; }
    void SetDisplayParam2(int v) override { *m_log << QStringLiteral("p2 %1").arg(v); }
    int GetDisplayParam3() override { return 1; }
    void SetDisplayParam3(int v) override { *m_log << QStringLiteral("p3 %1").arg(v); }
    int GetDisplayParam4() override { return 1; }
    void SetDisplayParam4(int v) override { *m_log << QStringLiteral("p4 %1").arg(v); }
    double GetDimFraction() override { return 0.25; }
    void SetDimFraction(double v) override { *m_log << QStringLiteral("dim %1").arg(v); }
    void PushDisplayParams(int, int, int, int) override {}
    void PopDisplayParams() override {}
    // Either pointer may be null and is then skipped. Net A is left at 0, meaning none, and net B
    // starts as net 7.
    int GetHighlightNets(VXHighlightNet* first, VXHighlightNet* second) override
    {
        if (first)
            *first = {7, 3}; // net B
        if (second)
            *second = {0, 0};
        return 1;
    }
    std::vector<CVXPoint> points{{1, 2}};

private:
    QStringList* m_log;
};

// Owns the log and the job that the fake and the panel use, so it must outlive the panel.
class RepairServices : public VXDefaultAppServices {
public:
    IVXViewRepair* CreateViewRepair() override { return new FakeRepair(&log); }
    CVXJob* GetActiveJob() override { return &job; }
    QStringList log;
    CVXJob job;
};

// Request is a plain function with no context argument, so its counter has to be global; SetUp
// sets it back to 0 for each test.
int g_requests = 0;
// Any code but 1 is answered with 0, so a panel that passes the answer on gives 1 from Apply only
// when it asked with code 1.
int Request(int code)
{
    ++g_requests;
    return code == 1 ? 1 : 0;
}

class RepairStationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The services must be in place before the panel exists, because the panel gets its repair
        // interface from them.
        previous = VXSetProcessAppServices(&services);
        g_requests = 0;
        panel = std::make_unique<CVXRepairStationDlg>(&Request, nullptr);
        ASSERT_TRUE(panel->Create(nullptr));
    }
    void TearDown() override
    {
        // The panel goes first: the fake it owns still points into services.log.
        panel.reset();
        VXSetProcessAppServices(previous);
    }
    template <class T> QList<T*> All() const { return panel->findChildren<T*>(); }
    QPushButton* Button(const char* name) const { return panel->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // The cast is unchecked and holds because CreateViewRepair above makes nothing but FakeRepair
    // objects.
    FakeRepair* Repair() const { return static_cast<FakeRepair*>(panel->ViewRepair()); }

    RepairServices services;
    IVXAppServices* previous = nullptr;
    std::unique_ptr<CVXRepairStationDlg> panel;
};

// The controls start from the interface's state without calling a setter.
TEST_F(RepairStationTest, ControlsShowTheStateTheyGot)
{
    ASSERT_TRUE(Repair());
    const QList<QSpinBox*> spins = All<QSpinBox>();
    ASSERT_EQ(spins.size(), 3);
    EXPECT_EQ(spins[0]->value(), 0); // net A
    EXPECT_EQ(spins[1]->value(), 7); // net B
    EXPECT_EQ(spins[2]->value(), 25); // dimming %
    const QList<QCheckBox*> checks = All<QCheckBox>();
    ASSERT_EQ(checks.size(), 4);
    EXPECT_EQ((QList<bool>{checks[0]->isChecked(), checks[1]->isChecked(), checks[2]->isChecked(),
                           checks[3]->isChecked()}),
              (QList<bool>{true, false, true, true}));
    EXPECT_EQ(All<QListWidget>().front()->count(), 1);
    // A QSpinBox also emits valueChanged when code sets its value, so a panel that passed on its
    // own initial filling would leave lines here.
    EXPECT_TRUE(services.log.isEmpty());
}

TEST_F(RepairStationTest, EachControlMakesItsCall)
{
    const QList<QSpinBox*> spins = All<QSpinBox>();
    // Net A starts at 0, so 12 is a real change; a QSpinBox emits nothing when it is set to the
    // value it already has.
    spins[0]->setValue(12);
    panel->ChooseColour(false, 2); // yellow for net A, which is set: set again
    panel->ChooseColour(true, 5);  // blue for net B
    // Removal is an ordinary call with net 0 that still carries the blue chosen before, hence the
    // line "net 0 0000ff 1".
    spins[1]->setValue(0);         // net B removed
    spins[2]->setValue(40);
    All<QCheckBox>()[1]->setChecked(true);
    All<QCheckBox>()[3]->setChecked(false);
    EXPECT_EQ(services.log, (QStringList{"net 12 ff0000 0", "net 12 ffff00 0", "net 7 0000ff 1", "net 0 0000ff 1",
                                         "dim 0.4", "p2 1", "p4 0"}));

    // Coordinates are whole nanometres: 500'000 reads as 0.5000 mm in the list.
    services.job.SetCurrentLocation({500'000, -600'000});
    Button("addpoint")->click();
    EXPECT_EQ(Repair()->points, (std::vector<CVXPoint>{{1, 2}, {500'000, -600'000}}));
    QListWidget* list = All<QListWidget>().front();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "0.5000, -0.6000 mm"); // in the job's display units
    // Selecting the first row shows that removal follows the selection: {1, 2} goes and the point
    // just added stays.
    list->setCurrentRow(0);
    Button("removepoint")->click();
    EXPECT_EQ(Repair()->points, (std::vector<CVXPoint>{{500'000, -600'000}}));
    Button("clearpoints")->click();
    EXPECT_TRUE(Repair()->points.empty());
    EXPECT_EQ(list->count(), 0);

    EXPECT_EQ(panel->Apply(), 1);
    EXPECT_EQ(g_requests, 1);
}

// Without the program's interface the panel is there but does nothing.
TEST(RepairStationAlone, WithoutServicesTheControlsAreDisabled)
{
    IVXAppServices* previous = VXSetProcessAppServices(nullptr);
    CVXRepairStationDlg panel(nullptr, nullptr);
    ASSERT_TRUE(panel.Create(nullptr));
    EXPECT_FALSE(panel.ViewRepair());
    EXPECT_FALSE(panel.findChildren<QSpinBox*>().front()->isEnabled());
    EXPECT_EQ(panel.Apply(), 0);
    VXSetProcessAppServices(previous);
}

} // namespace
