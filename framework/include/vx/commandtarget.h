#pragma once
// Command targets and their per-class command maps. A class declares its map with
// VX_DECLARE_COMMAND_MAP() and defines ThisCommandMap() chained to its base's map; lookups search
// the most-derived entries first.

#include "vx/message.h"

#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;

namespace vx {

class CommandTarget;
class PopupMenu;

// Notification codes.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
inline constexpr int BN_CLICKED = 0;
inline constexpr int EN_SETFOCUS = 0x100;
inline constexpr int EN_KILLFOCUS = 0x200;
inline constexpr int EN_CHANGE = 0x300;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;

// Standard command and control ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;

// The state of one user-interface item during an update pass. The base records what the
// handler asked for; items (actions, menu entries, panes) apply it through the virtuals.
class CmdUI {
public:
    explicit CmdUI(uint32_t id = 0) : m_id(id) {}
    virtual ~CmdUI() = default;

    uint32_t Id() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }

    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1); // 0, 1, or 2 (looks checked)
    virtual void SetRadio(bool on = true);
    virtual void SetText(const QString& text);

    // Routes the update through target. When no handler called Enable and disableIfNoHandler
    // is set, the item is enabled exactly when a command handler exists on the route.
    void DoUpdate(CommandTarget* target, bool disableIfNoHandler);

    bool EnableCalled() const { return m_enableCalled; }
    bool Enabled() const { return m_enabled; }
    int Check() const { return m_check; }
    bool Radio() const { return m_radio; }
    const QString& Text() const { return m_text; }
    bool TextSet() const { return m_textSet; }

    // The item types the passes fill in; unused ones stay null.
    QAction* m_action = nullptr;
    QMenu* m_menu = nullptr;
    int m_index = -1;
    QMenu* m_subMenu = nullptr;

private:
    uint32_t m_id;
    bool m_enableCalled = false;
    bool m_enabled = true;
    int m_check = 0;
    bool m_radio = false;
    QString m_text;
    bool m_textSet = false;
};

// Asked instead of running: OnCmdMsg with a probe answers whether a handler exists.
struct HandlerProbe {
    CommandTarget* target = nullptr;
};

class CommandMap {
public:
    enum class Kind { Command, CommandEx, Update, Control };
    using Handler = std::function<bool(CommandTarget&, uint32_t id, CmdUI*)>;
    struct Entry {
        Kind kind;
        uint32_t first;
        uint32_t last;
        int code; // Control only
        Handler handler;
    };

    explicit CommandMap(const CommandMap* base = nullptr) : m_base(base) {}

    const CommandMap* Base() const { return m_base; }
    // The first entry for (kind, id, code), most-derived class first.
    const Entry* Find(Kind kind, uint32_t id, int code = 0) const;
    // A command handler (Command, CommandEx or a BN_CLICKED control entry) for id.
    const Entry* FindCommand(uint32_t id) const;

protected:
    std::vector<Entry> m_entries;
    const CommandMap* m_base;
};

// Builder of a class's map:
//   static const vx::CommandMap map = vx::CommandMapOf<MyDlg>(Base::ThisCommandMap())
//       .OnCommand(IDC_GO, &MyDlg::OnGo).OnUpdate(IDC_GO, &MyDlg::OnUpdateGo).Done();
template <class C>
class CommandMapOf : public CommandMap {
public:
    explicit CommandMapOf(const CommandMap* base) : CommandMap(base) {}

    template <class F> CommandMapOf& OnCommand(uint32_t id, F f)
    {
        return Add(Kind::Command, id, id, 0, [f](CommandTarget& t, uint32_t, CmdUI*) {
            std::invoke(f, static_cast<C&>(t));
            return true;
        });
    }
    template <class F> CommandMapOf& OnCommandRange(uint32_t first, uint32_t last, F f)
    {
        return Add(Kind::Command, first, last, 0, [f](CommandTarget& t, uint32_t id, CmdUI*) {
            std::invoke(f, static_cast<C&>(t), int(id));
            return true;
        });
    }
    // The handler answers false to let routing go on.
    template <class F> CommandMapOf& OnCommandEx(uint32_t first, uint32_t last, F f)
    {
        return Add(Kind::CommandEx, first, last, 0, [f](CommandTarget& t, uint32_t id, CmdUI*) {
            return bool(std::invoke(f, static_cast<C&>(t), int(id)));
        });
    }
    template <class F> CommandMapOf& OnUpdate(uint32_t id, F f) { return OnUpdateRange(id, id, f); }
    template <class F> CommandMapOf& OnUpdateRange(uint32_t first, uint32_t last, F f)
    {
        return Add(Kind::Update, first, last, 0, [f](CommandTarget& t, uint32_t, CmdUI* ui) {
            std::invoke(f, static_cast<C&>(t), *ui);
            return true;
        });
    }
    // Control notifications; BN_CLICKED (0) shares the entry of a command with the same id.
    template <class F> CommandMapOf& OnControl(int code, uint32_t id, F f)
    {
        return Add(Kind::Control, id, id, code, [f](CommandTarget& t, uint32_t, CmdUI*) {
            std::invoke(f, static_cast<C&>(t));
            return true;
        });
    }
    CommandMap Done() { return CommandMap(std::move(*this)); }

private:
    CommandMapOf& Add(Kind kind, uint32_t first, uint32_t last, int code, Handler h)
    {
        m_entries.push_back(Entry{kind, first, last, code, std::move(h)});
        return *this;
    }
};

#define VX_DECLARE_COMMAND_MAP()                                                                   \
public:                                                                                            \
    static const ::vx::CommandMap* ThisCommandMap();                                               \
    const ::vx::CommandMap* GetCommandMap() const override { return ThisCommandMap(); }           \
                                                                                                   \
private:

// A mixin (not a QObject) for everything that handles commands and messages.
class CommandTarget {
public:
    virtual ~CommandTarget();

    static const CommandMap* ThisCommandMap();
    virtual const CommandMap* GetCommandMap() const { return ThisCommandMap(); }

    // Runs (or, with a probe, finds) the handler of id for code. ui set: the update handler.
    // The default asks this target's own map only.
    virtual bool OnCmdMsg(uint32_t id, int code, CmdUI* ui = nullptr, HandlerProbe* probe = nullptr);
    // WM_COMMAND: wParam = id | code << 16; lParam 0 for menus, keys and posted commands (these
    // are first tested with an update pass and do nothing when disabled), else the control.
    virtual bool OnCommand(uintptr_t wParam, intptr_t lParam);
    virtual bool OnMessage(const Message& message, intptr_t& result);
    virtual bool PreTranslateMessage(const QKeyEvent& event);
    virtual void OnInitMenuPopup(PopupMenu& menu);
    virtual void OnTimer(int id);
    virtual int OnHelpHitTest(QPoint point);

    // A repeating timer that calls OnTimer(id) every ms milliseconds until it is killed; setting
    // an id again restarts it. KillTimer answers whether the id was running.
    void SetTimer(int id, int ms);
    bool KillTimer(int id);
    bool IsTimerRunning(int id) const;

protected:
    // This target's own map, without routing.
    bool DispatchOwnMap(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe);

private:
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

// The command target behind a QObject, if any.
CommandTarget* AsCommandTarget(QObject* object);

} // namespace vx
