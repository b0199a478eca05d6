/*
 * Sends messages and questions to the current prompter and translates its answers into the forms
 * callers expect. Every method ends in Ask, which fills in one prompt record; the failure reports
 * first build their text and then go through Warn. Questions fold OK and Yes into one answer, so
 * callers need not know which buttons were shown.
 */
#include "vxdb/vxobject.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {
// Levels outside 0 to 3 are clamped, so 7 is asked as 3.
int Ask(VXPrompt::Kind kind, int level, const QString& text, int helpId, int defaultButton)
{
    VXPrompt p;
    p.kind = kind;
    p.level = level < 0 ? 0 : (level > 3 ? 3 : level);
    p.text = text;
    p.helpId = helpId;
    p.defaultButton = defaultButton;
    return VXGetPrompter().Ask(p);
}

// Zero means the current errno, which later library calls may overwrite, so a caller doing other
// work after the failure should pass the saved value.
QString ErrnoText(int errnoValue)
{
    const int e = errnoValue != 0 ? errnoValue : errno;
    return QString::fromStdString(std::generic_category().message(e));
}
} // namespace

// err is only ever set to 1 here, never cleared, so one flag can collect failures over several
// calls.
void CVXObject::Warn(const QString& text, int* err, int level, int helpId) const
{
    Ask(VXPrompt::Message, level, text, helpId, 1);
    if (err)
        *err = 1;
}

void CVXObject::StopWarn(const QString& text, int helpId) const { Ask(VXPrompt::Message, 3, text, helpId, 1); }

void CVXObject::LegacyWarn(const QString& text) const { Ask(VXPrompt::Message, 2, text, 0, 1); }

// Any answer other than OK or Yes comes back as No. Unlike Warn, this sets err to 0.
CVXYesNoResponse CVXObject::OKOrCancel(const QString& text, int* err, int, int helpId, int defaultButton) const
{
    const int a = Ask(VXPrompt::OkCancel, 1, text, helpId, defaultButton);
    // OK answers 6, like Yes, because callers compare with 6.
    const bool ok = a == kVXAnswerOk || a == kVXAnswerYes;
    if (err)
        *err = 0;
    return CVXYesNoResponse(ok ? kVXAnswerYes : kVXAnswerNo);
}

CVXYNCResponse CVXObject::YesNoCancel(const QString& text, int* err, int, int helpId, int defaultButton) const
{
    const int a = Ask(VXPrompt::YesNoCancel, 1, text, helpId, defaultButton);
    if (err)
        *err = 0;
    // An answer that is neither agreement nor No counts as Cancel.
    if (a == kVXAnswerYes || a == kVXAnswerOk)
        return CVXYNCResponse(kVXAnswerYes);
    if (a == kVXAnswerNo)
        return CVXYNCResponse(kVXAnswerNo);
    return CVXYNCResponse(kVXAnswerCancel);
}

int CVXObject::LegacyOKOrCancel(const QString& text) const
{
    const int a = Ask(VXPrompt::OkCancel, 1, text, 0, 1);
    return (a == kVXAnswerOk || a == kVXAnswerYes) ? 1 : 0;
}

// Returns 1 for yes, 0 for no and -1 for cancel, so a plain truth test would take cancel for yes.
int CVXObject::LegacyYesNoCancel(const QString& text) const
{
    const int a = Ask(VXPrompt::YesNoCancel, 1, text, 0, 1);
    if (a == kVXAnswerYes || a == kVXAnswerOk)
        return 1;
    return a == kVXAnswerNo ? 0 : -1;
}

void CVXObject::WarnSystErrInVXContext(int code, const QString& context, int* err, int level, int helpId) const
{
    // These are operating system codes, which on Windows differ from errno values, hence the
    // system category here and the generic one in ErrnoText.
    const QString message = QString::fromStdString(std::system_category().message(code));
    Warn(QStringLiteral("%1: %2 (%3)").arg(context, message).arg(code), err, level, helpId);
}

void CVXObject::WarnInternalError(const QString& text) const
{
    Ask(VXPrompt::Message, 3, QStringLiteral("Internal error: ") + text, 0, 1);
}

void CVXObject::WarnOpenFail(const QString& file, int* err, int level, int helpId, int errnoValue) const
{
    Warn(QStringLiteral("Cannot open file %1: %2.").arg(file, ErrnoText(errnoValue)), err, level, helpId);
}

void CVXObject::WarnReadFail(const QString& file, int* err, int level, int helpId, int errnoValue) const
{
    Warn(QStringLiteral("Cannot read file %1: %2.").arg(file, ErrnoText(errnoValue)), err, level, helpId);
}

void CVXObject::WarnWriteFail(const QString& file, int* err, int level, int helpId, int errnoValue) const
{
    Warn(QStringLiteral("Cannot write file %1: %2.").arg(file, ErrnoText(errnoValue)), err, level, helpId);
}
