#pragma once
// Base of every job object: the user messages. All of them go through the process prompter
// (vxprompter.h), so tests script the answers and headless runs never block.

#include <QString>

#include "vxdb/vxprompter.h"

// The answer of OKOrCancel: 6 for OK, 7 for Cancel. Default-constructed: 0.
struct CVXYesNoResponse {
    int answer = 0;
    CVXYesNoResponse() = default;
    explicit CVXYesNoResponse(int a) : answer(a) {}
    operator int() const { return answer; }
};

// The answer of YesNoCancel: 6 Yes, 7 No, 2 Cancel.
struct CVXYNCResponse {
    int answer = 0;
    CVXYNCResponse() = default;
    explicit CVXYNCResponse(int a) : answer(a) {}
    operator int() const { return answer; }
};

class CVXObject {
public:
    virtual ~CVXObject() = default;

    // Levels: 0 information, 1 note, 2 warning, 3 error.
    void Warn(const QString& text, int* err = nullptr, int level = 2, int helpId = 0) const;
    void StopWarn(const QString& text, int helpId = 0) const;
    void LegacyWarn(const QString& text) const;
    CVXYesNoResponse OKOrCancel(const QString& text, int* err = nullptr, int flags = 0, int helpId = 0,
                                int defaultButton = 1) const;
    CVXYNCResponse YesNoCancel(const QString& text, int* err = nullptr, int flags = 0, int helpId = 0,
                               int defaultButton = 1) const;
    // 1 OK, 0 Cancel.
    int LegacyOKOrCancel(const QString& text) const;
    // 1 Yes, 0 No, -1 Cancel.
    int LegacyYesNoCancel(const QString& text) const;
    // "context: system message (error code)".
    void WarnSystErrInVXContext(int code, const QString& context, int* err = nullptr, int level = 2,
                                int helpId = 0) const;
    void WarnInternalError(const QString& text) const;
    // errno text from the last failing call when errnoValue is 0.
    void WarnOpenFail(const QString& file, int* err = nullptr, int level = 2, int helpId = 0,
                      int errnoValue = 0) const;
    void WarnReadFail(const QString& file, int* err = nullptr, int level = 2, int helpId = 0,
                      int errnoValue = 0) const;
    void WarnWriteFail(const QString& file, int* err = nullptr, int level = 2, int helpId = 0,
                       int errnoValue = 0) const;

    // Marks the object changed and raises the owning job's change flag.
    virtual void ChangeVersion(bool changed = true) { (void)changed; }
    virtual void DeleteContents() {}
};
