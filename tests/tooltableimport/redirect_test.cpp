// The command runner and its output window, against a helper program that prints, reads and
// starts a child as told.

#include "vxai/vxredirect.h"

#include "vx/test/testsupport.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Receives the runner's text as a window would.
class TextSink : public QObject, public vx::CommandTarget {
public:
    // One entry per message, so a test can count the messages as well as join their text.
    QStringList pieces;
    // Runs inside the delivery, after the piece is stored, so it sees the newest text and can call
    // back into a runner that is still busy.
    std::function<void()> onText;
    bool OnMessage(const vx::Message& m, intptr_t& result) override
    {
        if (m.msg != vx::WM_REDIRECT_TEXT)
            return false;
        // The text must be UTF-8 ending in a zero byte. It is copied here, so the pointer need not
        // outlive the call.
        pieces << QString::fromUtf8(reinterpret_cast<const char*>(m.lParam));
        result = 0;
        if (onText)
            onText();
        return true;
    }
    QString All() const { return pieces.join(QString()); }
};

// The quotes keep a step with spaces in one argument. A step must not hold a double quote itself,
// since nothing here escapes it.
QString Helper(const QStringList& steps)
{
    QStringList quoted;
    for (const QString& s : steps)
        quoted << '"' + s + '"';
    // Both values go into a single arg call, so a "%1" inside a step is left as it is instead of
    // being replaced again.
    return QStringLiteral("\"%1\" %2").arg(QStringLiteral(VXAI_REDIRECT_HELPER), quoted.join(u' '));
}

// Whether a process is gone (or only a zombie waiting to be reaped).
bool Gone(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold spaces or a ")", so the last one is searched for. In
    // "12 (a) b) Z 1" the state letter stands two characters after it. With no ")" at all, as in
    // an empty read, the process counts as gone.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

TEST(CommandRunner, CleansItsText)
{
    EXPECT_EQ(CVXRedirect::CleanText("a\bb\b"), "a b ");
    // The cut takes the prompt and what follows it, here " more", but leaves the blank in front of
    // it.
    EXPECT_EQ(CVXRedirect::CleanText("done. Press any key to continue . . . more"), "done. ");
    EXPECT_EQ(CVXRedirect::CleanText("plain\n"), "plain\n");
}

TEST(CommandRunner, WhatTheCommandPrints)
{
    struct Case {
        const char* name;
        QStringList steps;
        QString text;
    };
    // The backslashes are doubled so that the helper receives "\b" as two characters and makes the
    // backspace itself. The "last words" case ends without a newline, so text still waiting when
    // the process exits must be delivered too.
    const Case cases[] = {
        {"backspaces become blanks", {"print:a\\bb\\n"}, "a b\n"},
        {"the prompt is cut", {"print:ok Press any key to continue . . .\\n"}, "ok "},
        {"the last words before the end", {"sleep:20", "print:last words"}, "last words"},
        // Its input is empty: a command that reads it ends instead of reading its own output.
        {"standard input", {"print:x\\n", "stdin"}, "x\nread 0 bytes\n"},
        {"nothing", {"sleep:5"}, ""},
    };
    // A new sink and runner for each case. Run returns only after the text has been delivered, so
    // the comparison needs no wait.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSink sink;
        CVXRedirect runner;
        EXPECT_EQ(runner.Run(Helper(c.steps), &sink), 0);
        EXPECT_EQ(sink.All(), c.text);
        EXPECT_FALSE(runner.IsRunning());
    }
}

TEST(CommandRunner, ACommandThatCannotStart)
{
    // A path that does not exist and a null command must fail alike: result 1 and a single
    // message.
    for (const QString& command : {QStringLiteral("/no/such/program -x"), QString()}) {
        TextSink sink;
        CVXRedirect runner;
        EXPECT_EQ(runner.Run(command, &sink), 1);
        ASSERT_EQ(sink.pieces.size(), 1);
        EXPECT_TRUE(sink.pieces[0].startsWith("Error creating process\n\n")) << sink.pieces[0].toStdString();
        // The heading with its two newlines is 24 characters long, so a longer text proves that a
        // reason follows it.
        EXPECT_GT(sink.pieces[0].size(), 24);
    }
    // Without a window nothing is sent, and a command still runs to its end.
    CVXRedirect silent;
    EXPECT_EQ(silent.Run(Helper({"print:unseen"}), nullptr), 0);
}

TEST(CommandRunner, StopEndsTheCommandAndWhatItStarted)
{
    TextSink sink;
    CVXRedirect runner;
    int grandchild = 0;
    // The whole text is searched again on each message, so a line split over two messages is still
    // read.
    sink.onText = [&] {
        for (const QString& line : sink.All().split(u'\n'))
            if (line.startsWith("child "))
                grandchild = line.mid(6).toInt();
        // The child and the ticking parent write independently, so either may come first. Stopping
        // waits for both, or there would be no process id to check.
        if (grandchild > 0 && sink.All().contains("tick"))
            runner.Stop();
    };
    // The loop never ends by itself, so Run returning at all is the work of Stop. A cancelled
    // command still answers 0.
    EXPECT_EQ(runner.Run(Helper({"child:100000", "loop"}), &sink), 0);
    EXPECT_TRUE(sink.All().endsWith("\nCancelled.\n\nProcess terminated successfully.\n"));
    EXPECT_EQ(sink.All().count("Cancelled."), 1); // the window asked again while it heard it
    ASSERT_GT(grandchild, 0);
    // The grandchild is not a child of the test and cannot be waited for directly, so its state is
    // polled.
    EXPECT_TRUE(vx::test::WaitFor([&] { return Gone(grandchild); }));
}

TEST(CommandRunner, ARunnerRunsOneCommandAtATime)
{
    TextSink sink;
    CVXRedirect runner;
    int nested = -1;
    // The -1 lets the second command be tried once and also shows whether it was tried at all. Its
    // refusal is the 1, and none of its text reaches the sink.
    sink.onText = [&] {
        if (nested < 0)
            nested = runner.Run(Helper({"print:inner"}), &sink);
    };
    EXPECT_EQ(runner.Run(Helper({"print:outer"}), &sink), 0);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(sink.All(), "outer");
}

TEST(CommandRunner, AWindowThatGoesMidwayGetsNothingMore)
{
    QPointer<TextSink> sink = new TextSink;
    CVXRedirect runner;
    // The sink is still inside its own callback here, so it can't be deleted at once. The deletion
    // waits for the event loop that runs within Run.
    sink->onText = [&] { sink->deleteLater(); };
    // The pauses leave time for the deletion between the pieces. The command still runs to its end
    // and answers 0 although nobody is listening.
    EXPECT_EQ(runner.Run(Helper({"print:one\\n", "sleep:50", "print:two\\n", "sleep:50", "print:three"}), sink), 0);
    EXPECT_TRUE(sink.isNull());
}

TEST(CommandWindow, EchoesTheCommandAndShowsTheLines)
{
    CVXRedirectDlg dialog;
    EXPECT_TRUE(dialog.isVisible());
    const QString command = Helper({"print:one\\ntwo\\bx\\n"});
    EXPECT_EQ(dialog.RunSystemCommand(command), 0);
    EXPECT_EQ(dialog.windowTitle(), "Lumora");
    EXPECT_EQ(dialog.TextBox()->toPlainText(), command + "\none\ntwo x\n");
    // The echo, "one", "two x" and the empty block after the last newline.
    EXPECT_EQ(dialog.TextBox()->blockCount(), 4);
    EXPECT_TRUE(dialog.TextBox()->isReadOnly());
    EXPECT_EQ(vx::ControlId(dialog.TextBox()), IDC_REDIRECT_TEXT);
    EXPECT_EQ(CVXRedirectDlg::DoSystemCall(Helper({"print:x"})), 0);
}

TEST(CommandWindow, EscapeAndTheCloseBoxOnlyStopTheCommand)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        CVXRedirectDlg dialog;
        int changes = 0;
        // Testing for exactly 2 sends the key or the close once. The cancel text changes the box
        // again and must not repeat it.
        QObject::connect(dialog.TextBox(), &QPlainTextEdit::textChanged, &dialog, [&] {
            // The first change is the echo, the second the command's first tick.
            if (++changes != 2)
                return;
            if (escape)
                vx::test::Key(dialog, Qt::Key_Escape);
            else
                dialog.close();
        });
        EXPECT_EQ(dialog.RunSystemCommand(Helper({"loop"})), 0);
        EXPECT_TRUE(dialog.TextBox()->toPlainText().contains("Cancelled."));
        EXPECT_TRUE(dialog.isVisible());
        // With the command already ended, OK must not close the window either.
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
    }
}

} // namespace
