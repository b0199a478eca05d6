/*
 * Routes commands by id through chained handler tables and lets update handlers set the state of
 * menu entries. OnCommand unpacks the id and code, and OnCmdMsg then finds the entry in the
 * object's map and runs it. CmdUI carries the id to an update handler and records what the handler
 * set, which OnCommand also uses to refuse disabled commands. Timers are kept here too, one QTimer
 * per id.
 */
#include "vx/commandtarget.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace vx {

void CmdUI::Enable(bool on)
{
    // Records that a handler made a decision, which DoUpdate and OnCommand must tell apart from no
    // answer at all.
    m_enableCalled = true;
    m_enabled = on;
    if (m_subMenu)
        m_subMenu->menuAction()->setEnabled(on);
    else if (m_action)
        m_action->setEnabled(on);
}

void CmdUI::SetCheck(int check)
{
    m_check = check;
    m_radio = false;
    if (m_action) {
        // An action becomes checkable at its first nonzero check and stays so. Clearing a check
        // does not make a plain action checkable.
        m_action->setCheckable(check != 0 || m_action->isCheckable());
        m_action->setChecked(check != 0);
    }
}

void CmdUI::SetRadio(bool on)
{
    SetCheck(on ? 1 : 0);
    // This has to follow SetCheck, which clears m_radio.
    m_radio = true;
}

void CmdUI::SetText(const QString& text)
{
    m_text = text;
    m_textSet = true;
    if (m_action)
        m_action->setText(text);
}

void CmdUI::DoUpdate(CommandTarget* target, bool disableIfNoHandler)
{
    m_enableCalled = false;
    if (!target)
        return;
    target->OnCmdMsg(m_id, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!m_enableCalled && disableIfNoHandler) {
        // The probe asks whether a command handler exists without running it. This also applies if
        // an update handler ran but never called Enable, for instance because it only set a check
        // mark.
        HandlerProbe probe;
        Enable(target->OnCmdMsg(m_id, CN_COMMAND, nullptr, &probe));
    }
}

// Searches this map and then its bases, and the first match wins, so a derived class's entry hides
// the base's. Ranges include both ends, and code matters for Control entries only.
const CommandMap::Entry* CommandMap::Find(Kind kind, uint32_t id, int code) const
{
    for (const CommandMap* map = this; map; map = map->m_base) {
        for (const Entry& e : map->m_entries) {
            if (e.kind == kind && id >= e.first && id <= e.last && (kind != Kind::Control || e.code == code))
                return &e;
        }
    }
    return nullptr;
}

const CommandMap::Entry* CommandMap::FindCommand(uint32_t id) const
{
    for (const CommandMap* map = this; map; map = map->m_base) {
        for (const Entry& e : map->m_entries) {
            if (id < e.first || id > e.last)
                continue;
            // A button's click entry also serves as a command, so a menu or key with the same id
            // reaches the same handler.
            if (e.kind == Kind::Command || e.kind == Kind::CommandEx
                || (e.kind == Kind::Control && e.code == BN_CLICKED))
                return &e;
        }
    }
    return nullptr;
}

CommandTarget::~CommandTarget() = default;

const CommandMap* CommandTarget::ThisCommandMap()
{
    static const CommandMap map(nullptr);
    return &map;
}

bool CommandTarget::DispatchOwnMap(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    const CommandMap* map = GetCommandMap();
    if (!map)
        return false;
    const CommandMap::Entry* entry = nullptr;
    if (code == CN_UPDATE_COMMAND_UI)
        entry = map->Find(CommandMap::Kind::Update, id);
    else if (code == CN_COMMAND)
        entry = map->FindCommand(id);
    else
        entry = map->Find(CommandMap::Kind::Control, id, code);
    if (!entry)
        return false;
    // A probe has to return before the handler call below, as it must have no side effects.
    if (probe) {
        probe->target = this;
        return true;
    }
    if (code == CN_UPDATE_COMMAND_UI && !ui)
        return false;
    return entry->handler(*this, id, ui);
}

bool CommandTarget::OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    return DispatchOwnMap(id, code, ui, probe);
}

bool CommandTarget::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    // The low 16 bits are the id and the next 16 the code: 0x00010065 gives id 0x65 and code 1.
    const uint32_t id = uint32_t(wParam & 0xFFFF);
    const int code = int((wParam >> 16) & 0xFFFF);
    if (lParam == 0) {
        // Menus, keys and posted commands: a command its update handler disables does nothing.
        CmdUI test(id);
        test.DoUpdate(this, false);
        // Only an explicit disable stops the command, and true reports it as dealt with. With no
        // update handler EnableCalled stays false and the command runs.
        if (test.EnableCalled() && !test.Enabled())
            return true;
        return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

bool CommandTarget::OnMessage(const Message&, intptr_t&)
{
    return false;
}

bool CommandTarget::PreTranslateMessage(const QKeyEvent&)
{
    return false;
}

void CommandTarget::OnInitMenuPopup(PopupMenu&)
{
}

void CommandTarget::OnTimer(int)
{
}

void CommandTarget::SetTimer(int id, int ms)
{
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Connected only when the timer is created; connecting on each call would run OnTimer
        // several times per timeout. Calling SetTimer again just restarts it with the new
        // interval.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] { OnTimer(id); });
    }
    timer->start(ms);
}

bool CommandTarget::KillTimer(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    const bool running = it->second->isActive();
    // The timer is stopped but stays in the map, so OnTimer can kill its own timer without
    // destroying the object that is emitting the signal.
    it->second->stop();
    return running;
}

bool CommandTarget::IsTimerRunning(int id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int CommandTarget::OnHelpHitTest(QPoint)
{
    return 0;
}

CommandTarget* AsCommandTarget(QObject* object)
{
    return dynamic_cast<CommandTarget*>(object);
}

} // namespace vx
