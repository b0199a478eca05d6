#pragma once
// Runs a command line as a child process and shows what it prints: CVXRedirect runs it and sends
// its output piece by piece to a window; CVXRedirectDlg is a modeless "Command" window that shows
// the pieces and lets the user stop the command.

#include "vxai/vxaiexport.h"

#include "vx/dialog.h"
#include "vx/message.h"

#include <QPointer>
#include <QString>
#include <QStringDecoder>

class QPlainTextEdit;
class QProcess;

namespace vx {
// Sent (never posted) to the output window; lParam: a NUL-terminated UTF-8 text, valid only
// during the send.
VX_PRIVATE_MESSAGE(WM_REDIRECT_TEXT, 0x801F);
} // namespace vx

inline constexpr int IDD_REDIRECT = 1525;
inline constexpr int IDC_REDIRECT_TEXT = 2195;

class VXAI_EXPORT CVXRedirect {
public:
    CVXRedirect();
    CVXRedirect(const CVXRedirect& other);
    CVXRedirect& operator=(const CVXRedirect& other);
    virtual ~CVXRedirect();

    // Runs the command to its end or until stopped; 0 on success, 1 when the command cannot be
    // started (or this runner is already running one). The command line is split into a program
    // and its arguments by quoting rules only; no shell sees it.
    int Run(const QString& commandLine, QObject* outputWindow);
    // Ends the running command and every process it started.
    void Stop();
    bool IsRunning() const { return m_process != nullptr; }

    // Backspaces become blanks; the text is cut where a "Press any key" prompt begins.
    static QString CleanText(const QString& text);

protected:
    void ShowLastError(const QString& what, const QString& systemText);
    void PeekAndPump();
    void AppendText(const QString& text);
    void SetSleepInterval(unsigned long milliseconds) { m_sleepInterval = milliseconds; }

private:
    void ReadOutput(QProcess& process, QStringDecoder& decoder);

    bool m_stopRequested = false;
    unsigned long m_sleepInterval = 100;
    QPointer<QObject> m_outputWindow;
    QProcess* m_process = nullptr;
    bool m_terminating = false;
};

class VXAI_EXPORT CVXRedirectDlg : public vx::Dialog {
public:
    // Made and shown at once, modeless.
    explicit CVXRedirectDlg(QWidget* parent = nullptr);
    ~CVXRedirectDlg() override;

    // Runs a command in a window of its own, which goes when the command has ended.
    static int DoSystemCall(const QString& commandLine);
    // Runs a command in this window.
    int RunSystemCommand(const QString& commandLine);

    intptr_t OnRedirectMessage(uintptr_t wParam, intptr_t lParam);
    bool OnMessage(const vx::Message& message, intptr_t& result) override;
    void BuildControls() override;
    void OnOK() override;
    void OnCancel() override;

    QPlainTextEdit* TextBox() const { return m_text; }
    CVXRedirect& Runner() { return m_runner; }

protected:
    // The close box only stops a running command; the window stays.
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* m_text = nullptr;
    CVXRedirect m_runner;
};
