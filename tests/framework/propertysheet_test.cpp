/*
 * Runs property sheets and wizards without a user and checks which page calls they make, in what
 * order. Each JournalPage appends "name:call" to a list shared by the pages of one test and
 * returns whatever answer the test has set. The Sheet and Wizard fixtures hand a script to the
 * modal driver and then call DoModal(), so the script presses buttons while the sheet is up. The
 * test then compares the journal and the result of DoModal(). A script has to end its sheet,
 * mostly by Cancel, for DoModal() to return.
 */
#include "vx/propertysheet.h"
#include "vx/test/testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using vx::test::ModalDriverSeam;

// A page that journals its calls and answers as told.
class JournalPage : public vx::PropertyPage {
public:
    // The page keeps a reference to the journal, so the list must be constructed before the page
    // and outlive it.
    JournalPage(QString name, QStringList& journal, int templateId = 200)
        : vx::PropertyPage(templateId), m_name(std::move(name)), m_journal(journal)
    {
        SetCaption(m_name);
    }
    void BuildControls() override
    {
        auto* edit = new QLineEdit(this);
        BindControl(edit, 1001);
    }
    bool OnInitDialog() override
    {
        Log("init");
        return vx::PropertyPage::OnInitDialog();
    }
    bool OnSetActive() override
    {
        Log("set");
        // Zero means that the test asks for no buttons. The request is made from here because the
        // page belongs to a sheet by the time it is activated, so GetParentSheet() can be used.
        if (wizardButtons != 0)
            GetParentSheet()->SetWizardButtons(wizardButtons);
        // The call is logged before the answer is given, so a page that refuses still shows "set"
        // in the journal.
        return vx::PropertyPage::OnSetActive() && setAnswer;
    }
    int OnWizardNext() override
    {
        Log("next");
        return nextAnswer;
    }
    int OnWizardBack() override
    {
        Log("back");
        return backAnswer;
    }
    bool OnWizardFinish() override
    {
        Log("finish");
        return finishAnswer;
    }
    bool OnKillActive() override
    {
        Log("kill");
        return killAnswer;
    }
    bool OnApply() override
    {
        Log("apply");
        return applyAnswer;
    }
    void OnReset() override { Log("reset"); }
    bool OnQueryCancel() override
    {
        Log("query");
        return queryAnswer;
    }

    bool killAnswer = true;
    bool applyAnswer = true;
    bool queryAnswer = true;
    bool setAnswer = true;
    // Zero goes to the neighbouring page, -1 stays, and another value names the template id of the
    // page to go to.
    int nextAnswer = 0;
    int backAnswer = 0;
    bool finishAnswer = true;
    // PSWIZB_ bits to request on activation; zero requests nothing.
    int wizardButtons = 0;

private:
    void Log(const char* what) { m_journal << m_name + ":" + what; }
    QString m_name;
    QStringList& m_journal;
};

// Member order matters: journal comes first because the pages bind a reference to it, and sheet
// comes last so that it is destroyed before the pages it points to.
struct Sheet {
    QStringList journal;
    JournalPage a{"A", journal};
    JournalPage b{"B", journal};
    JournalPage c{"C", journal};
    vx::PropertySheet sheet{"Options"};
    Sheet()
    {
        sheet.AddPage(&a);
        sheet.AddPage(&b);
        sheet.AddPage(&c);
    }
    int Run(std::function<void(vx::PropertySheet&)> script)
    {
        // The script is registered first because DoModal() does not return until the sheet has
        // ended, so nothing after that call could press a button.
        ModalDriverSeam().Expect<vx::PropertySheet>(std::move(script));
        return sheet.DoModal();
    }
};

TEST(PropertySheet, OkWithARefusingKillActiveStaysOpen)
{
    Sheet s;
    const int result = s.Run([&](vx::PropertySheet& sheet) {
        s.a.killAnswer = false;
        sheet.PressButton(vx::PSBTN_OK);
        EXPECT_FALSE(sheet.IsEnded());
        s.a.killAnswer = true;
        sheet.PressButton(vx::PSBTN_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(result, vx::IDOK);
    // The first OK stops at the refused kill, so no apply follows it. The second OK passes kill
    // and goes on to apply. B and C were never shown and leave no entries.
    EXPECT_EQ(s.journal, (QStringList{"A:init", "A:set", "A:kill", "A:kill", "A:apply"}));
}

TEST(PropertySheet, ApplyFalseOnTheSecondPageKeepsTheSheetOnTheCurrentPage)
{
    Sheet s;
    s.b.applyAnswer = false;
    const int result = s.Run([&](vx::PropertySheet& sheet) {
        // Visiting B and coming back creates its window, which is what makes it take part in the
        // apply below while A is the active page.
        sheet.SetActivePage(1);
        sheet.SetActivePage(0);
        // Drops the entries from the page changes, so that the comparison covers just the two
        // button presses.
        s.journal.clear();
        sheet.PressButton(vx::PSBTN_OK);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(result, vx::IDCANCEL);
    // OK asks the active page for kill, then applies A and B in page order, and B's refusal keeps
    // the sheet open. Cancel queries only the active page A, then resets both pages that have been
    // shown. C appears nowhere.
    EXPECT_EQ(s.journal, (QStringList{"A:kill", "A:apply", "B:apply", "A:query", "A:reset", "B:reset"}));
}

TEST(PropertySheet, PagesNeverShownGetNoApplyOrReset)
{
    struct Case {
        int button;
        int result;
        QStringList journal;
    };
    // The expected journals leave out A:kill, B:init and B:set, which the page change produces and
    // the script strips before it presses the button.
    const Case cases[] = {
        {vx::PSBTN_OK, vx::IDOK, {"A:init", "A:set", "B:kill", "A:apply", "B:apply"}},
        {vx::PSBTN_CANCEL, vx::IDCANCEL, {"A:init", "A:set", "B:query", "A:reset", "B:reset"}},
    };
    for (const Case& c : cases) {
        Sheet s;
        const int result = s.Run([&](vx::PropertySheet& sheet) {
            sheet.SetActivePage(1);
            // A page gets its window when it is first activated, so after the move to B there is
            // one for B and still none for C.
            EXPECT_TRUE(s.b.HasWindow());
            EXPECT_FALSE(s.c.HasWindow());
            s.journal.removeAll("A:kill");
            s.journal.removeAll("B:init");
            s.journal.removeAll("B:set");
            sheet.PressButton(c.button);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.journal, c.journal);
    }
}

TEST(PropertySheet, ApplyIsEnabledWhileAPageIsModifiedAndAppliesWithoutClosing)
{
    Sheet s;
    s.Run([&](vx::PropertySheet& sheet) {
        QPushButton* apply = sheet.Button(vx::ID_APPLY_NOW);
        ASSERT_NE(apply, nullptr);
        EXPECT_FALSE(apply->isEnabled());
        s.a.SetModified();
        EXPECT_TRUE(apply->isEnabled());
        // SetModified() may be followed by a clean journal here, so the list compared below
        // belongs to the Apply press alone.
        s.journal.clear();
        sheet.PressButton(vx::PSBTN_APPLYNOW);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_FALSE(s.a.IsModified());
        EXPECT_EQ(s.journal, (QStringList{"A:kill", "A:apply"}));
        // A refused apply leaves the page modified.
        s.a.SetModified();
        s.a.applyAnswer = false;
        sheet.PressButton(vx::PSBTN_APPLYNOW);
        EXPECT_TRUE(apply->isEnabled());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST(PropertySheet, NoApplyButtonAndPageChangesByTab)
{
    Sheet s;
    s.sheet.SetNoApplyButton();
    s.Run([&](vx::PropertySheet& sheet) {
        EXPECT_EQ(sheet.Button(vx::ID_APPLY_NOW), nullptr);
        // Changing the tab widget's index stands for a click on a tab, so the sheet has to notice
        // the change itself and put the old tab back if the page refuses to be left.
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        s.a.killAnswer = false;
        tabs->setCurrentIndex(2); // refused: stays on A
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(tabs->currentIndex(), 0);
        s.a.killAnswer = true;
        tabs->setCurrentIndex(2);
        EXPECT_EQ(sheet.GetActivePage(), &s.c);
        EXPECT_TRUE(s.c.HasWindow());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

// A sheet whose own map takes OK.
class OwnOkSheet : public vx::PropertySheet {
    VX_DECLARE_COMMAND_MAP()
public:
    void OnOwnOk() { ++ownOk; EndDialog(77); }
    int ownOk = 0;
};

const vx::CommandMap* OwnOkSheet::ThisCommandMap()
{
    // Built once, on the first call, and chained to the base map, so commands not listed here are
    // still looked up in PropertySheet. An entry here is found before the base one for the same
    // id.
    static const vx::CommandMap map = vx::CommandMapOf<OwnOkSheet>(vx::PropertySheet::ThisCommandMap())
                                          .OnCommand(vx::IDOK, &OwnOkSheet::OnOwnOk)
                                          .Done();
    return &map;
}

TEST(PropertySheet, AHandlerInTheSheetsMapReplacesTheStandardStep)
{
    QStringList journal;
    JournalPage a("A", journal);
    OwnOkSheet sheet;
    sheet.AddPage(&a);
    ModalDriverSeam().Expect<OwnOkSheet>([](OwnOkSheet& sh) { sh.PressButton(vx::PSBTN_OK); });
    EXPECT_EQ(sheet.DoModal(), 77);
    EXPECT_EQ(sheet.ownOk, 1);
    // The standard OK step would have applied page A, so the missing entry shows that it did not
    // run as well.
    EXPECT_FALSE(journal.contains("A:apply"));
}

TEST(PropertySheet, PagesOutliveTheSheetAndRemovedPagesAreCreatedAgain)
{
    // The pages live outside the inner block, so they are still there to be checked after the
    // sheet has been destroyed.
    QStringList journal;
    JournalPage a("A", journal);
    JournalPage b("B", journal);
    {
        vx::PropertySheet sheet;
        sheet.AddPage(&a);
        sheet.AddPage(&b);
        ModalDriverSeam().Expect<vx::PropertySheet>([&](vx::PropertySheet& sh) {
            sh.SetActivePage(1);
            // Removing the page destroys its window but not the page object. After it is added and
            // activated again, the controls are built afresh, which gives the second B:init
            // counted below.
            sh.RemovePage(&b);
            EXPECT_FALSE(b.HasWindow());
            EXPECT_EQ(sh.GetPageCount(), 1);
            sh.AddPage(&b);
            sh.SetActivePage(1);
            EXPECT_TRUE(b.HasWindow());
            sh.PressButton(vx::PSBTN_CANCEL);
        });
        sheet.DoModal();
    }
    EXPECT_EQ(journal.count("B:init"), 2);
    // The page is a local variable. If the sheet's windows still owned it as a Qt child, it would
    // be deleted once by its parent and again at the end of the test.
    EXPECT_EQ(a.parent(), nullptr);
}

// The pages have distinct template ids, 201 to 203, so that an answer from OnWizardNext() can name
// one of them.
struct Wizard {
    QStringList journal;
    JournalPage a{"A", journal, 201};
    JournalPage b{"B", journal, 202};
    JournalPage c{"C", journal, 203};
    vx::PropertySheet sheet{"Wizard"};
    Wizard()
    {
        sheet.SetWizardMode();
        for (JournalPage* p : {&a, &b, &c})
            sheet.AddPage(p);
    }
    int Run(std::function<void(vx::PropertySheet&)> script)
    {
        ModalDriverSeam().Expect<vx::PropertySheet>(std::move(script));
        return sheet.DoModal();
    }
};

// A page that refuses to be shown is passed over whichever way the user goes (the assistant's
// shape page for drill tables).
TEST(Wizard, ARefusingPageIsPassedOverInBothDirections)
{
    Wizard w;
    // B refuses each time it is activated, so Next from A has to end on C and Back from C has to
    // end on A.
    w.b.setAnswer = false;
    const int result = w.Run([&](vx::PropertySheet& sheet) {
        EXPECT_EQ(sheet.findChild<QTabWidget*>(), nullptr);
        EXPECT_EQ(sheet.Button(vx::IDOK), nullptr);
        EXPECT_EQ(sheet.Button(vx::ID_APPLY_NOW), nullptr);
        sheet.PressButton(vx::PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActivePage(), &w.c);
        EXPECT_EQ(sheet.windowTitle(), "C");
        sheet.PressButton(vx::PSBTN_BACK);
        EXPECT_EQ(sheet.GetActivePage(), &w.a);
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(result, vx::IDCANCEL);
    // B is created and asked on the way forward, and asked again without a second init on the way
    // back. It is never killed, since it never became the page being left. It does have a window,
    // so Cancel resets it together with A and C.
    EXPECT_EQ(w.journal, (QStringList{"A:init", "A:set", "A:next", "A:kill", "B:init", "B:set", "C:init", "C:set",
                                      "C:back", "C:kill", "B:set", "A:set", "A:query", "A:reset", "B:reset",
                                      "C:reset"}));
}

TEST(Wizard, NextAndBackAnswerStayTheNeighbourOrATemplate)
{
    struct Case {
        int answer;
        int kills;
    };
    // The second number is how often A is asked to let go. An answer that leaves the wizard on A,
    // -1 or an unknown template, must not reach kill at all.
    const Case cases[] = {
        {-1, 0},
        {0, 1},
        {203, 1},
        {999, 0}, // no page has that template: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Wizard w;
        w.a.nextAnswer = c.answer;
        w.Run([&](vx::PropertySheet& sheet) {
            sheet.PressButton(vx::PSBTN_NEXT);
            EXPECT_EQ(w.journal.count("A:kill"), c.kills);
            // With 0 the neighbour B is shown, with 203 the wizard jumps over B to C, and both
            // other answers leave A in place.
            vx::PropertyPage* expected = c.answer == 0 ? &w.b : c.answer == 203 ? &w.c : &w.a;
            EXPECT_EQ(sheet.GetActivePage(), expected);
            sheet.PressButton(vx::PSBTN_CANCEL);
        });
    }
    // A page that refuses to be left keeps the wizard where it is.
    Wizard w;
    // Next itself is allowed here, as nextAnswer is 0; it is the kill step that refuses, and it
    // does so before B gets a window.
    w.a.killAnswer = false;
    w.Run([&](vx::PropertySheet& sheet) {
        sheet.PressButton(vx::PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActivePage(), &w.a);
        EXPECT_FALSE(w.b.HasWindow());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST(Wizard, TheButtonsChangeWhenThePostedRequestArrivesAndFinishEndsWith12325)
{
    Wizard w;
    w.a.wizardButtons = vx::PSWIZB_FINISH;
    const int result = w.Run([&](vx::PropertySheet& sheet) {
        QPushButton* back = sheet.Button(vx::ID_WIZBACK);
        QPushButton* next = sheet.Button(vx::ID_WIZNEXT);
        QPushButton* finish = sheet.Button(vx::ID_WIZFINISH);
        ASSERT_TRUE(back && next && finish);
        // The request made in A's OnSetActive() is still waiting in the queue, so the buttons are
        // in their initial state until posted messages are processed.
        EXPECT_TRUE(back->isEnabled());
        EXPECT_TRUE(finish->isHidden());
        vx::test::ProcessPostedMessages();
        // Only the FINISH bit was requested. Without the BACK bit the Back button is disabled, and
        // Finish takes the place of Next.
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(next->isHidden());
        EXPECT_FALSE(finish->isHidden());
        EXPECT_TRUE(finish->isEnabled());
        // Finish stands in Next's place: Next cannot be pressed.
        sheet.PressButton(vx::PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActivePage(), &w.a);
        w.a.finishAnswer = false;
        sheet.PressButton(vx::PSBTN_FINISH);
        EXPECT_FALSE(sheet.IsEnded());
        w.a.finishAnswer = true;
        sheet.PressButton(vx::PSBTN_FINISH);
        EXPECT_TRUE(sheet.IsEnded());
    });
    // Finish ends the wizard through OnWizardFinish() alone: two presses give two finish entries,
    // the first refused, and neither kill nor apply is called.
    EXPECT_EQ(result, vx::ID_WIZFINISH);
    EXPECT_FALSE(w.journal.contains("A:apply"));
    EXPECT_FALSE(w.journal.contains("A:kill"));
    EXPECT_EQ(w.journal.count("A:finish"), 2);

    Wizard disabled;
    disabled.a.wizardButtons = vx::PSWIZB_BACK | vx::PSWIZB_DISABLEDFINISH;
    disabled.Run([&](vx::PropertySheet& sheet) {
        vx::test::ProcessPostedMessages();
        EXPECT_FALSE(sheet.Button(vx::ID_WIZFINISH)->isHidden());
        EXPECT_FALSE(sheet.Button(vx::ID_WIZFINISH)->isEnabled());
        // A disabled Finish is visible but pressing it does nothing, so the sheet has to be ended
        // with Cancel.
        sheet.PressButton(vx::PSBTN_FINISH);
        EXPECT_FALSE(sheet.IsEnded());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

} // namespace
