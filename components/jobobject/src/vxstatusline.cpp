/*
 * Shows status text and progress for as long as an object lives, then puts the former text back.
 * Construction saves the text, so nested status lines must end in reverse order to restore it
 * properly. A shared depth count lets one of them open and close the progress window, while the
 * others only change the text. Without application services the calls do nothing visible, apart
 * from Warn, which uses the prompter.
 */
#include "vxdb/vxstatusline.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

namespace {
// Only the outermost live status line owns the progress window.
int g_progressDepth = 0;
// The shortest time between two real halt queries after the first.
constexpr auto kAskInterval = std::chrono::milliseconds(50);
} // namespace

CVXStatusLine::CVXStatusLine() { Init(VXGetProcessAppServices(), {}); }

CVXStatusLine::CVXStatusLine(const QString& text) { Init(VXGetProcessAppServices(), text); }

// The job's own application services come first, with those of the process as the fallback.
CVXStatusLine::CVXStatusLine(CVXJob* job, const QString& text)
{
    IVXAppServices* s = job ? job->GetApp() : nullptr;
    Init(s ? s : VXGetProcessAppServices(), text);
}

void CVXStatusLine::Init(IVXAppServices* services, const QString& text)
{
    m_services = services;
    if (m_services) {
        m_savedText = m_services->GetStatusText();
        if (!text.isEmpty())
            m_services->SetStatusText(text);
    }
}

CVXStatusLine::~CVXStatusLine()
{
    // The depth is lowered even without services, because InitShowProgress raised it in that case
    // too.
    if (m_inProgress)
        --g_progressDepth;
    if (!m_services)
        return;
    if (m_ownsProgress)
        m_services->EndProgress();
    m_services->SetStatusText(m_savedText);
}

void CVXStatusLine::SetText(const QString& text)
{
    if (m_services)
        m_services->SetStatusText(text);
}

QString CVXStatusLine::GetText() const { return m_services ? m_services->GetStatusText() : QString(); }

void CVXStatusLine::InitShowProgress(const QString& text, int mode)
{
    (void)mode;
    // Only the first call can claim the window; later calls on the same object just change the
    // text.
    if (!m_inProgress) {
        m_inProgress = true;
        // Must be worked out before the depth goes up, or the outermost line would no longer see
        // 0.
        m_ownsProgress = g_progressDepth == 0 && m_services;
        ++g_progressDepth;
        if (m_ownsProgress) {
            m_services->BeginProgress(text, false);
            m_lastPercent = 0;
            return;
        }
    }
    SetText(text);
}

void CVXStatusLine::ShowProgress(int64_t done, int64_t total)
{
    if (!m_services || total <= 0)
        return;
    // The ends are clamped and fractions dropped, so 2 of 3 gives 66. The position is sent only
    // when the whole percent changes, which keeps calls from tight loops cheap.
    int64_t pct = done <= 0 ? 0 : (done >= total ? 100 : done * 100 / total);
    if (int(pct) != m_lastPercent) {
        m_lastPercent = int(pct);
        m_services->SetProgressPos(m_lastPercent);
    }
}

void CVXStatusLine::ShowActivity()
{
    if (m_services)
        m_services->ShowActivity();
}

// Once a halt is seen it sticks, and the services are not asked again.
int CVXStatusLine::CheckHalt()
{
    if (m_halted)
        return 1;
    if (!m_services)
        return 0;
    const auto ask = [this] {
        m_lastAsk = std::chrono::steady_clock::now();
        if (m_services->CheckHalt())
            m_halted = true;
    };
    // The first call always asks, so a halt already pending is noticed at once. After that only
    // every 256th call looks at the clock, and it asks only if the interval has passed.
    if (!m_askedOnce) {
        m_askedOnce = true;
        ask();
    } else if ((++m_calls & 0xFF) == 0 && std::chrono::steady_clock::now() - m_lastAsk >= kAskInterval) {
        ask();
    }
    return m_halted ? 1 : 0;
}

void CVXStatusLine::Warn(const QString& text, int level, int helpId)
{
    CVXObject().Warn(text, nullptr, level, helpId);
}
