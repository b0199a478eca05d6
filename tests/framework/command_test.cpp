/*
 * Checks how a command ID finds its handler and what surrounds the call. Two targets, one derived
 * from the other, write the handlers they run to a shared journal, and their chained command maps
 * decide which handler is found. Commands are sent directly through OnCmdMsg, through OnCommand as
 * a menu or a control would, and by posting, where nothing runs until ProcessPostedMessages. The
 * update pass is driven through CmdUI with a real QAction, and exceptions thrown by handlers are
 * followed to the prompts they end in.
 */
#include "vx/commandtarget.h"
#include "vx/message.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxarchive.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vx::test::ProcessPostedMessages;
using vx::test::Prompter;

constexpr uint32_t ID_GO = 32800;
constexpr uint32_t ID_STOP = 32801;
constexpr uint32_t ID_RANGE_FIRST = 32810;
constexpr uint32_t ID_RANGE_LAST = 32815;
constexpr uint32_t ID_PASS = 32820;
constexpr uint32_t ID_THROW = 32830;

// Supplies the inherited handlers. The journal is used by the derived class too, so the order and
// origin of the calls can be read from one list.
class BaseTarget : public QWidget, public vx::CommandTarget {
    VX_DECLARE_COMMAND_MAP()
public:
    void OnGo() { journal << "base go"; }
    void OnStop() { journal << "base stop"; }
    QStringList journal;
};

const vx::CommandMap* BaseTarget::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<BaseTarget>(vx::CommandTarget::ThisCommandMap())
                                          .OnCommand(ID_GO, &BaseTarget::OnGo)
                                          .OnCommand(ID_STOP, &BaseTarget::OnStop)
                                          .Done();
    return &map;
}

class DerivedTarget : public BaseTarget {
    VX_DECLARE_COMMAND_MAP()
public:
    void OnGoDerived() { journal << "derived go"; }
    void OnRange(int id) { journal << QString("range %1").arg(id); }
    // Returning false says the command is not finished here, so OnCmdMsg answers false although
    // the handler has run.
    bool OnPass(int) { journal << "pass"; return false; }
    void OnUpdateGo(vx::CmdUI& ui) { ui.Enable(goEnabled); ui.SetCheck(goChecked); }
    void OnThrow() { throw std::runtime_error("boom"); }
    void OnThrowData() { throw CVXException("The file is damaged."); }
    // Throws for one message number to reach the dispatch point from a plain message instead of a
    // command. The other messages go on to the base class, which must see them for posted commands
    // to work.
    bool OnMessage(const vx::Message& m, intptr_t& result) override
    {
        if (m.msg == 0x8100)
            throw std::runtime_error("boom");
        return BaseTarget::OnMessage(m, result);
    }
    bool goEnabled = true;
    int goChecked = 0;
};

const vx::CommandMap* DerivedTarget::ThisCommandMap()
{
    // Binds ID_GO again, which hides the base entry, and leaves ID_STOP to the base map it is
    // chained to.
    static const vx::CommandMap map = vx::CommandMapOf<DerivedTarget>(BaseTarget::ThisCommandMap())
                                          .OnCommand(ID_GO, &DerivedTarget::OnGoDerived)
                                          .OnCommandRange(ID_RANGE_FIRST, ID_RANGE_LAST, &DerivedTarget::OnRange)
                                          .OnCommandEx(ID_PASS, ID_PASS, &DerivedTarget::OnPass)
                                          .OnUpdate(ID_GO, &DerivedTarget::OnUpdateGo)
                                          .OnCommand(ID_THROW, &DerivedTarget::OnThrow)
                                          .OnCommand(ID_THROW + 1, &DerivedTarget::OnThrowData)
                                          .Done();
    return &map;
}

TEST(CommandMap, MostDerivedEntriesWinAndBaseEntriesStillServe)
{
    DerivedTarget t;
    struct Case {
        uint32_t id;
        bool handled;
        QStringList journal;
    };
    const Case cases[] = {
        {ID_GO, true, {"derived go"}},
        {ID_STOP, true, {"base stop"}},
        {ID_RANGE_FIRST + 2, true, {"range 32812"}},
        {ID_PASS, false, {"pass"}},
        {40000, false, {}},
    };
    for (const Case& c : cases) {
        // The target is used for all cases, so entries of the previous one must go first.
        t.journal.clear();
        EXPECT_EQ(t.OnCmdMsg(c.id, vx::CN_COMMAND), c.handled) << c.id;
        EXPECT_EQ(t.journal, c.journal) << c.id;
    }
}

TEST(CommandMap, UpdatePassSetsTheActionAndDisablesWithoutHandler)
{
    DerivedTarget t;
    QAction action;
    struct Case {
        uint32_t id;
        bool goEnabled;
        bool disableIfNoHandler;
        bool expectEnabled;
    };
    const Case cases[] = {
        {ID_GO, false, true, false},  // the handler decides
        {ID_GO, true, true, true},
        {ID_STOP, true, true, true},  // no update handler, a command handler: enabled
        {40000, true, true, false},   // no handler at all: disabled
        {40000, true, false, true},   // unless the pass leaves such items alone
    };
    for (const Case& c : cases) {
        // Starts from an enabled action, so a disabled result can only come from DoUpdate. In the
        // last case the action stays enabled because the pass doesn't touch it.
        action.setEnabled(true);
        t.goEnabled = c.goEnabled;
        vx::CmdUI ui(c.id);
        ui.m_action = &action;
        ui.DoUpdate(&t, c.disableIfNoHandler);
        EXPECT_EQ(action.isEnabled(), c.expectEnabled) << c.id;
    }
    // The action has not been made checkable by the test, and a QAction ignores setChecked until
    // it is, so SetCheck has to do both.
    t.goChecked = 1;
    vx::CmdUI ui(ID_GO);
    ui.m_action = &action;
    ui.DoUpdate(&t, true);
    EXPECT_TRUE(action.isCheckable());
    EXPECT_TRUE(action.isChecked());
}

TEST(Commands, ADisabledCommandDoesNotRunFromAPostOrAMenuButANotificationIsNotTested)
{
    DerivedTarget t;
    t.goEnabled = false;
    // The disabled state comes from the update handler OnUpdateGo, which is asked before the
    // command runs, whether it was posted or sent.
    vx::PostCommand(&t, ID_GO);
    ProcessPostedMessages();
    t.OnCommand(ID_GO, 0);
    EXPECT_TRUE(t.journal.isEmpty());
    // The low 16 bits hold the ID and the bits above them the notification code. The second
    // argument is not zero here, and the handler runs although goEnabled is still false.
    t.OnCommand(ID_GO | (vx::BN_CLICKED << 16), reinterpret_cast<intptr_t>(&t));
    EXPECT_EQ(t.journal, QStringList{"derived go"});
    t.goEnabled = true;
    t.journal.clear();
    vx::PostCommand(&t, ID_GO, 1); // an accelerator's code 1 is still a command
    // Posting only queues the command, so nothing has run yet.
    EXPECT_TRUE(t.journal.isEmpty());
    ProcessPostedMessages();
    EXPECT_EQ(t.journal, QStringList{"derived go"});
}

TEST(Commands, ExceptionsStopAtTheDispatchPointWithTheFrameworksTexts)
{
    DerivedTarget t;
    // One answer for each of the three expected prompts, because a prompt without a scripted
    // answer fails the test.
    for (int i = 0; i < 3; ++i)
        Prompter().Answer(vx::IDOK);
    // The log is read by index below, so the order of these three posts fixes which text is
    // expected where. The "boom" of a std::runtime_error never reaches the user, while the text of
    // a CVXException is shown as it is.
    vx::PostCommand(&t, ID_THROW);
    vx::PostMessage(&t, 0x8100);
    vx::PostCommand(&t, ID_THROW + 1);
    ProcessPostedMessages();
    ASSERT_EQ(Prompter().Log().size(), 3);
    EXPECT_EQ(Prompter().Log()[0].text, "Command failed.");
    EXPECT_EQ(Prompter().Log()[1].text, "Internal application error.");
    EXPECT_EQ(Prompter().Log()[2].text, "The file is damaged.");
    for (const VXPrompt& p : Prompter().Log())
        EXPECT_EQ(p.level, 2);
}

} // namespace
