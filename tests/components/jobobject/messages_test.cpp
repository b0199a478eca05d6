/*
 * Checks what a CVXObject, here a CVXJob, sends to the user: questions, warnings, beeps, status
 * text and progress. Questions and warnings go to the prompter installed through VXSetPrompter, so
 * the tests swap in a VXScriptedPrompter that logs them and plays back answers. Status text and
 * progress go to the services object given to the job, where RecordingServices counts the calls.
 * CVXStatusLine objects work as nested scopes on those services.
 */
#include <gtest/gtest.h>

#include "vxdb/vxjob.h"
#include "vxdb/vxstatusline.h"

namespace {
// Installs its own prompter and puts the earlier one back in the destructor, so a failed ASSERT
// can't leave the installed pointer on a dead object. The destructor body runs before the member
// prompter is destroyed.
class PrompterScope {
public:
    PrompterScope() { m_previous = VXSetPrompter(&prompter); }
    ~PrompterScope() { VXSetPrompter(m_previous); }
    VXScriptedPrompter prompter;

private:
    IVXPrompter* m_previous;
};
} // namespace

TEST(Messages, AnswersMapToTheCodesCallersCompare)
{
    struct Case {
        const char* name;
        int scripted; // 0: not scripted, the default button answers
        std::function<int(const CVXObject&)> ask;
        int expected;
        VXPrompt::Kind kind;
    };
    // The number for a button depends on the method: Cancel is 7 from OKOrCancel, 2 from
    // YesNoCancel, and 0 or -1 from the legacy forms.
    const std::vector<Case> cases = {
        {"OK answers 6", kVXAnswerOk, [](const CVXObject& o) { return o.OKOrCancel("q").answer; }, 6, VXPrompt::OkCancel},
        {"Cancel answers 7", kVXAnswerCancel, [](const CVXObject& o) { return o.OKOrCancel("q").answer; }, 7,
         VXPrompt::OkCancel},
        {"default second button", 0, [](const CVXObject& o) { return o.OKOrCancel("q", nullptr, 0, 0, 2).answer; }, 7,
         VXPrompt::OkCancel},
        {"yes", kVXAnswerYes, [](const CVXObject& o) { return o.YesNoCancel("q").answer; }, 6, VXPrompt::YesNoCancel},
        {"no", kVXAnswerNo, [](const CVXObject& o) { return o.YesNoCancel("q").answer; }, 7, VXPrompt::YesNoCancel},
        {"cancel", kVXAnswerCancel, [](const CVXObject& o) { return o.YesNoCancel("q").answer; }, 2,
         VXPrompt::YesNoCancel},
        {"legacy OK", kVXAnswerOk, [](const CVXObject& o) { return o.LegacyOKOrCancel("q"); }, 1, VXPrompt::OkCancel},
        {"legacy cancel", kVXAnswerCancel, [](const CVXObject& o) { return o.LegacyOKOrCancel("q"); }, 0,
         VXPrompt::OkCancel},
        {"legacy yes", kVXAnswerYes, [](const CVXObject& o) { return o.LegacyYesNoCancel("q"); }, 1,
         VXPrompt::YesNoCancel},
        {"legacy no", kVXAnswerNo, [](const CVXObject& o) { return o.LegacyYesNoCancel("q"); }, 0,
         VXPrompt::YesNoCancel},
        {"legacy cancel 3", kVXAnswerCancel, [](const CVXObject& o) { return o.LegacyYesNoCancel("q"); }, -1,
         VXPrompt::YesNoCancel},
    };
    CVXJob job;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrompterScope scope;
        if (c.scripted)
            scope.prompter.Answer(c.scripted);
        EXPECT_EQ(c.ask(job), c.expected);
        ASSERT_EQ(scope.prompter.Log().size(), 1);
        EXPECT_EQ(scope.prompter.Log()[0].kind, c.kind);
        // With nothing scripted the question is also listed as unscripted, which is how a test can
        // spot a prompt it did not expect.
        EXPECT_EQ(scope.prompter.Unscripted().size(), c.scripted ? 0 : 1);
    }
}

TEST(Messages, WarningsCarryLevelHelpAndText)
{
    PrompterScope scope;
    CVXJob job;
    int err = 0;
    job.Warn("w", &err, 0, 77);
    EXPECT_EQ(err, 1);
    job.StopWarn("s");
    job.WarnInternalError("broken");
    job.WarnSystErrInVXContext(2, "Opening x");
    job.WarnOpenFail("a.gbr", nullptr, 2, 0, 2);
    const auto& log = scope.prompter.Log();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0].level, 0);
    EXPECT_EQ(log[0].helpId, 77);
    EXPECT_EQ(log[1].level, 3);
    EXPECT_EQ(log[2].text, "Internal error: broken");
    EXPECT_EQ(log[2].level, 3);
    // The system's own wording of error 2 in the middle is left unchecked; only the context in
    // front and the code at the end are fixed.
    EXPECT_TRUE(log[3].text.startsWith("Opening x: ")) << log[3].text.toStdString();
    EXPECT_TRUE(log[3].text.endsWith(" (2)"));
    EXPECT_EQ(log[4].text, "Cannot open file a.gbr: No such file or directory.");
}

TEST(Messages, BeepFollowsOption14)
{
    PrompterScope scope;
    CVXJob job;
    job.beep();
    job.SetOption(14, 0);
    job.beep();
    EXPECT_EQ(scope.prompter.Beeps(), 1);
}

namespace {
// Counts calls, then passes them to the default services so that status text and progress keep
// working. CheckHalt is the exception: it returns haltAnswer and doesn't ask the base class.
class RecordingServices : public VXDefaultAppServices {
public:
    bool CheckHalt() override
    {
        ++halts;
        return haltAnswer;
    }
    void BeginProgress(const QString& text, bool cancelable) override
    {
        ++begins;
        VXDefaultAppServices::BeginProgress(text, cancelable);
    }
    void EndProgress() override
    {
        ++ends;
        VXDefaultAppServices::EndProgress();
    }
    void SetProgressPos(int p) override
    {
        positions.push_back(p);
        VXDefaultAppServices::SetProgressPos(p);
    }
    int halts = 0, begins = 0, ends = 0;
    bool haltAnswer = false;
    std::vector<int> positions;
};
} // namespace

TEST(StatusLine, OutermostLineOwnsProgressAndTextIsRestored)
{
    RecordingServices services;
    services.SetStatusText("Ready");
    CVXJob job(nullptr, &services);
    {
        CVXStatusLine outer(&job, "Loading");
        EXPECT_EQ(services.GetStatusText(), "Loading");
        outer.InitShowProgress("Reading layers", 0);
        {
            CVXStatusLine inner(&job);
            inner.InitShowProgress("Layer 1", 0);
            EXPECT_EQ(services.GetStatusText(), "Layer 1");
            // The inner line changes the text but doesn't start a second progress display, and its
            // end doesn't close the outer one's.
            EXPECT_EQ(services.begins, 1);
        }
        EXPECT_EQ(services.ends, 0);
        outer.ShowProgress(1, 3);
        outer.ShowProgress(1, 3);
        outer.ShowProgress(3, 3);
        outer.ShowProgress(9, 3);
        // 1 of 3 is sent as 33 percent; the repeat is dropped, 3 of 3 gives 100, and 9 of 3 is
        // held at 100, so it is dropped as a repeat too.
        EXPECT_EQ(services.positions, (std::vector<int>{33, 100}));
    }
    EXPECT_EQ(services.ends, 1);
    EXPECT_EQ(services.GetStatusText(), "Ready");
}

TEST(StatusLine, CheckHaltAsksOnceThenSeldomAndLatches)
{
    RecordingServices services;
    CVXJob job(nullptr, &services);
    CVXStatusLine line(&job);
    EXPECT_EQ(line.CheckHalt(), 0);
    for (int i = 0; i < 1000; ++i)
        line.CheckHalt();
    EXPECT_LE(services.halts, 5); // the first call, then only after 50 ms every 256th
    services.haltAnswer = true;
    // A new line is needed because the first call on a line asks the services at once. After a
    // halt answer the line keeps it, even when the services say no again.
    CVXStatusLine second(&job);
    EXPECT_NE(second.CheckHalt(), 0);
    services.haltAnswer = false;
    EXPECT_NE(second.CheckHalt(), 0);
    CVXStatusLine orphan; // no process services
    EXPECT_EQ(orphan.CheckHalt(), 0);
}
