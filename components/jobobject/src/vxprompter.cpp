/*
 * Decides who answers a prompt and what the answer is when nobody does. The process has one
 * current prompter, replaced by a built-in null prompter while none is set. The scripted prompter
 * answers from a queue and falls back on the default answer once that runs dry.
 */
#include "vxdb/vxprompter.h"

// Buttons count from 1 in the order shown, and a number without a button of its own selects the
// first: OkCancel with 3 gives OK.
int VXDefaultAnswer(const VXPrompt& prompt)
{
    const int def = prompt.defaultButton;
    switch (prompt.kind) {
    case VXPrompt::Message:
        return kVXAnswerOk;
    case VXPrompt::OkCancel:
        return def == 2 ? kVXAnswerCancel : kVXAnswerOk;
    case VXPrompt::YesNo:
        return def == 2 ? kVXAnswerNo : kVXAnswerYes;
    case VXPrompt::YesNoCancel:
        return def == 2 ? kVXAnswerNo : (def == 3 ? kVXAnswerCancel : kVXAnswerYes);
    }
    return kVXAnswerOk;
}

// Every prompt uses up one queued answer, plain messages included, so a script needs an entry for
// those too. Prompts met with an empty queue are also kept in m_unscripted.
int VXScriptedPrompter::Ask(const VXPrompt& prompt)
{
    m_log.push_back(prompt);
    if (m_answers.empty()) {
        m_unscripted.push_back(prompt);
        return VXDefaultAnswer(prompt);
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void VXScriptedPrompter::Clear()
{
    m_answers.clear();
    m_log.clear();
    m_unscripted.clear();
    m_beeps = 0;
}

namespace {
VXNullPrompter g_nullPrompter;
IVXPrompter* g_prompter = nullptr;
} // namespace

// Returns the previous pointer, possibly null, so a caller can put it back later. Ownership is not
// taken, so the prompter must stay alive while it is set.
IVXPrompter* VXSetPrompter(IVXPrompter* prompter)
{
    IVXPrompter* previous = g_prompter;
    g_prompter = prompter;
    return previous;
}

IVXPrompter& VXGetPrompter()
{
    return g_prompter ? *g_prompter : g_nullPrompter;
}
