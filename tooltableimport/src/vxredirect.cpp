/*
 * Runs a command line as a child process and sends its output, errors included, to a window as
 * text messages. CVXRedirect::Run keeps an event loop turning until the process ends, so the
 * window can repaint and call Stop meanwhile. Stop kills the process group and leaves the tidying
 * to Run, which owns the process object. CVXRedirectDlg is such a window: it holds a runner,
 * passes itself as the target and appends the text it receives.
 */
#include "vxai/vxredirect.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
const QLatin1String kPressAnyKey("Press any key to continue . . .");
constexpr qint64 kReadChunk = 8191;
} // namespace

// ---- CVXRedirect -------------------------------------------------------------------------------

CVXRedirect::CVXRedirect() = default;

// The running process and the terminating mark are not taken over: m_process points to a local of
// the other object's Run and means nothing here.
CVXRedirect::CVXRedirect(const CVXRedirect& other)
    : m_stopRequested(other.m_stopRequested), m_sleepInterval(other.m_sleepInterval),
      m_outputWindow(other.m_outputWindow)
{
}

CVXRedirect& CVXRedirect::operator=(const CVXRedirect& other)
{
    m_stopRequested = other.m_stopRequested;
    m_sleepInterval = other.m_sleepInterval;
    m_outputWindow = other.m_outputWindow;
    return *this;
}

CVXRedirect::~CVXRedirect()
{
    m_outputWindow = nullptr;
}

// Backspaces become blanks, and the text is cut at the "press any key" prompt, including whatever
// follows the prompt.
QString CVXRedirect::CleanText(const QString& text)
{
    QString t = text;
    t.replace(u'\b', u' ');
    const qsizetype prompt = t.indexOf(kPressAnyKey);
    if (prompt >= 0)
        t.truncate(prompt);
    return t;
}

void CVXRedirect::AppendText(const QString& text)
{
    // The window may have gone while the command ran: its text is dropped then.
    if (!m_outputWindow)
        return;
    // The message carries a pointer into this local array, so the receiver must take the text
    // during the call and may not keep the pointer.
    const QByteArray utf8 = text.toUtf8();
    vx::SendMessage(m_outputWindow, vx::WM_REDIRECT_TEXT, 0, reinterpret_cast<intptr_t>(utf8.constData()));
}

void CVXRedirect::ShowLastError(const QString& what, const QString& systemText)
{
    AppendText(what + QStringLiteral("\n\n") +
               (systemText.isEmpty() ? QStringLiteral("No status because FormatMessage failed.\n") : systemText));
}

void CVXRedirect::PeekAndPump()
{
    QCoreApplication::processEvents();
}

void CVXRedirect::ReadOutput(QProcess& process, QStringDecoder& decoder)
{
    while (process.bytesAvailable() > 0) {
        const QByteArray bytes = process.read(kReadChunk);
        // An empty read despite waiting bytes means the read failed; without the break the loop
        // would not end.
        if (bytes.isEmpty())
            break;
        // What a stopped command wrote before it was killed would land after "Cancelled.".
        if (m_terminating)
            continue;
        // The decoder keeps its state between chunks, so a character whose bytes fall into two
        // reads still comes out whole.
        AppendText(CleanText(decoder.decode(bytes)));
    }
}

// Blocks until the command has ended. The answer is 0 once it was started, whatever its exit code,
// and 1 when it could not start or another run is active.
int CVXRedirect::Run(const QString& commandLine, QObject* outputWindow)
{
    // A second Run from a handler pumped by the first would share its process.
    if (m_process)
        return 1;
    m_outputWindow = outputWindow;
    m_stopRequested = false;
    m_terminating = false;

    // Splits at spaces and honours double quotes, but no shell is involved: pipes, redirections
    // and wildcards reach the program as plain arguments.
    QStringList arguments = QProcess::splitCommand(commandLine);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The command reads nothing: its own output would otherwise come back as its input.
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that Stop ends whatever the command started too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (!arguments.isEmpty()) {
        process.setProgram(arguments.takeFirst());
        process.setArguments(arguments);
        process.start();
    }
    // takeFirst leaves the list empty for a command of one word, so the program name has to be
    // tested as well.
    if (arguments.isEmpty() && process.program().isEmpty()) {
        ShowLastError(QStringLiteral("Error creating process"), QStringLiteral("No program to run.\n"));
        m_outputWindow = nullptr;
        return 1;
    }
    if (!process.waitForStarted(-1)) {
        ShowLastError(QStringLiteral("Error creating process"), process.errorString() + u'\n');
        m_outputWindow = nullptr;
        return 1;
    }
    m_process = &process;
    QStringDecoder decoder(QStringDecoder::System);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] { ReadOutput(process, decoder); });
    QObject::connect(&process, &QProcess::finished, &loop, [&] { loop.quit(); });
    // A stop requested before m_process was set had nothing to kill, so it is carried out now.
    if (m_stopRequested)
        Stop();
    // If the process has already ended, its finished signal may be past, and the loop would wait
    // for it forever.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // What the command printed just before it ended is still in the pipe.
    ReadOutput(process, decoder);
    // The process is a local of this function, so the pointer must be cleared before it goes out
    // of scope.
    m_process = nullptr;
    m_outputWindow = nullptr;
    return 0;
}

void CVXRedirect::Stop()
{
    m_stopRequested = true;
    // Once is enough: the window that hears the cancelled text may ask again.
    if (!m_process || m_process->state() == QProcess::NotRunning || m_terminating)
        return;
    // Set before any text is sent, because the receiver may call Stop again from its handler.
    m_terminating = true;
    const qint64 pid = m_process->processId();
    // A negative id addresses the whole process group that the child set up for itself. The test
    // for a positive id matters: with 0 the signal would go to this program's own group.
    if (pid > 0 && ::kill(-pid_t(pid), SIGKILL) == 0)
        AppendText(QStringLiteral("\nCancelled.\n\nProcess terminated successfully.\n"));
    else
        ShowLastError(QStringLiteral("Error terminating process."), QString::fromLocal8Bit(std::strerror(errno)));
}

// ---- CVXRedirectDlg ------------------------------------------------------------------------------

CVXRedirectDlg::CVXRedirectDlg(QWidget* parent) : vx::Dialog(IDD_REDIRECT, parent)
{
    setWindowTitle(QStringLiteral("Command"));
    Create(parent);
}

CVXRedirectDlg::~CVXRedirectDlg()
{
    // Ends a command that is still running, since its output window is about to disappear.
    m_runner.Stop();
}

void CVXRedirectDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFocusPolicy(Qt::StrongFocus);
    BindControl(m_text, IDC_REDIRECT_TEXT);
    layout->addWidget(m_text);
    resize(500, 300);
}

// Returns when the command has ended; the dialog, and the output in it, are gone by then.
int CVXRedirectDlg::DoSystemCall(const QString& commandLine)
{
    CVXRedirectDlg dialog;
    return dialog.RunSystemCommand(commandLine);
}

int CVXRedirectDlg::RunSystemCommand(const QString& commandLine)
{
    setWindowTitle(QCoreApplication::applicationName());
    // Shows the command line above its output. The temporary byte array lives until the call
    // returns, which is long enough because the text is copied into the edit control.
    OnRedirectMessage(0, reinterpret_cast<intptr_t>((commandLine + u'\n').toUtf8().constData()));
    return m_runner.Run(commandLine, this);
}

intptr_t CVXRedirectDlg::OnRedirectMessage(uintptr_t, intptr_t lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    if (!m_text || !text)
        return 0;
    QTextCursor cursor = m_text->textCursor();
    // The user may have clicked elsewhere in the text; output still belongs at the end.
    cursor.movePosition(QTextCursor::End);
    m_text->setTextCursor(cursor);
    m_text->insertPlainText(QString::fromUtf8(text));
    m_text->ensureCursorVisible();
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    return 0;
}

bool CVXRedirectDlg::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg == vx::WM_REDIRECT_TEXT) {
        result = OnRedirectMessage(message.wParam, message.lParam);
        return true;
    }
    return vx::Dialog::OnMessage(message, result);
}

// Left empty so that confirming the dialog neither closes it nor disturbs the command.
void CVXRedirectDlg::OnOK() {}

void CVXRedirectDlg::OnCancel()
{
    m_runner.Stop();
}

void CVXRedirectDlg::closeEvent(QCloseEvent* event)
{
    // Closing only stops the command. The window stays, because Run may still be sending text to
    // it.
    m_runner.Stop();
    event->ignore();
}
