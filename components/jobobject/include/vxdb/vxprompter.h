#pragma once
// The one seam through which the data model (and everything above it) asks the user.
// The program installs a widget prompter; tests install a scripted one; with none installed
// every question gets its default button, so headless runs never block.

#include <QList>
#include <QString>

#include <deque>

struct VXPrompt {
    enum Kind { Message, OkCancel, YesNo, YesNoCancel };
    Kind kind = Message;
    int level = 2;          // 0 information, 1 note, 2 warning, 3 error
    QString text;
    int helpId = 0;
    int defaultButton = 1;  // 1-based position among the kind's buttons
    QString caption;        // the box's title; empty: the application's
};

// Answer codes of the message box.
inline constexpr int kVXAnswerOk = 1;
inline constexpr int kVXAnswerCancel = 2;
inline constexpr int kVXAnswerYes = 6;
inline constexpr int kVXAnswerNo = 7;

// The answer a prompt's default button gives.
int VXDefaultAnswer(const VXPrompt& prompt);

class IVXPrompter {
public:
    virtual ~IVXPrompter() = default;
    virtual int Ask(const VXPrompt& prompt) = 0; // 1 OK, 2 Cancel, 6 Yes, 7 No
    virtual void Beep() = 0;
};

class VXNullPrompter final : public IVXPrompter {
public:
    int Ask(const VXPrompt& prompt) override { return VXDefaultAnswer(prompt); }
    void Beep() override {}
};

// Answers from a queue and records every prompt. A prompt asked with an empty queue gets its
// default button and is counted as unscripted, which tests assert against.
class VXScriptedPrompter : public IVXPrompter {
public:
    void Answer(int code) { m_answers.push_back(code); }
    int Ask(const VXPrompt& prompt) override;
    void Beep() override { ++m_beeps; }

    const QList<VXPrompt>& Log() const { return m_log; }
    QList<VXPrompt> Unscripted() const { return m_unscripted; }
    int Beeps() const { return m_beeps; }
    bool AllAnswersUsed() const { return m_answers.empty(); }
    void Clear();

private:
    std::deque<int> m_answers;
    QList<VXPrompt> m_log;
    QList<VXPrompt> m_unscripted;
    int m_beeps = 0;
};

// Process-wide prompter; null restores the null prompter. Returns the previous one.
IVXPrompter* VXSetPrompter(IVXPrompter* prompter);
IVXPrompter& VXGetPrompter();
