#pragma once
// Status text and progress for a long operation, made on the stack; its destructor ends the
// progress it began and restores the text it found.

#include <QString>

#include <chrono>
#include <cstdint>

class CVXJob;
class IVXAppServices;

class CVXStatusLine {
public:
    CVXStatusLine();
    explicit CVXStatusLine(const QString& text);
    // Through the job's application services.
    explicit CVXStatusLine(CVXJob* job, const QString& text = {});
    ~CVXStatusLine();
    CVXStatusLine(const CVXStatusLine&) = delete;
    CVXStatusLine& operator=(const CVXStatusLine&) = delete;

    void SetText(const QString& text);
    QString GetText() const;
    // mode 0 progress, 1 activity.
    void InitShowProgress(const QString& text, int mode = 0);
    void ShowProgress(int64_t done, int64_t total);
    void ShowActivity();
    // Non-zero: the user asked to stop. Cheap per element.
    int CheckHalt();
    void Warn(const QString& text, int level = 2, int helpId = 0);

private:
    void Init(IVXAppServices* services, const QString& text);
    IVXAppServices* m_services = nullptr;
    QString m_savedText;
    bool m_ownsProgress = false;
    bool m_inProgress = false;
    int m_lastPercent = -1;
    bool m_halted = false;
    bool m_askedOnce = false;
    uint32_t m_calls = 0;
    std::chrono::steady_clock::time_point m_lastAsk;
};
