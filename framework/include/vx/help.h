#pragma once
// Help by id. Topics are resources named by help id; a command's topic is 0x10000 + id and a
// dialog's 0x20000 + template id. Right click and F1 in dialogs ask for a control's help
// through a list of (control id, help id) pairs.

#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>

class QTextBrowser;
class QWidget;

namespace vx {

inline constexpr uint32_t HID_BASE_COMMAND = 0x10000;
inline constexpr uint32_t HID_BASE_RESOURCE = 0x20000;
inline constexpr uint32_t ID_HELP_INDEX = 57667;

inline constexpr int HELP_CONTEXT = 0x0001;
inline constexpr int HELP_CONTEXTMENU = 0x000A;
inline constexpr int HELP_WM_HELP = 0x000C;

struct HelpPair {
    int controlId = 0;
    uint32_t helpId = 0;
    bool operator==(const HelpPair&) const = default;
};

// The text shown when an id has no topic.
QString NoHelpText();

class HelpService {
public:
    virtual ~HelpService();
    virtual void ShowTopic(uint32_t id) = 0;
    virtual void ShowIndex() = 0;
    // asPopup (HELP_CONTEXTMENU) offers a "What's This?" menu first; otherwise (HELP_WM_HELP)
    // the text shows at once.
    virtual void ShowControlHelp(QWidget* control, const QList<HelpPair>& pairs, bool asPopup) = 0;

    // The help id of a control: the first pair with its id and a non-zero help id, 0 if none.
    static uint32_t ControlHelpId(int controlId, const QList<HelpPair>& pairs);
};

// The process-wide service (not owned); null restores the Qt one. Returns the previous one.
HelpService* SetHelpService(HelpService* service);
HelpService& Help();

// The framework's WinHelp: HELP_CONTEXT shows the topic of id.
void WinHelp(uint32_t id, int command = HELP_CONTEXT);

// Topics in a help window, control help in a What's This popup.
class QtHelpService : public HelpService {
public:
    QtHelpService();
    ~QtHelpService() override;
    void ShowTopic(uint32_t id) override;
    void ShowIndex() override;
    void ShowControlHelp(QWidget* control, const QList<HelpPair>& pairs, bool asPopup) override;

    // The topic text of id, or the no-help text; what the window and popups show.
    static QString TopicText(uint32_t id);
    QTextBrowser* Window() const;

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace vx
