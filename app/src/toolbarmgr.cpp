#include "toolbarmgr.h"

#include "commandtable.h"
#include "loadtoolbarsdlg.h"
#include "toolbaricons.h"

#include "foundation/stringcache.h"
#include "vx/commandtarget.h"
#include "vx/controlid.h"
#include "vx/frame.h"
#include "vx/message.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/toolbar.h"
#include "vxui/vxunitstext.h"

#include <QAction>
#include <QComboBox>
#include <QHash>

#include <algorithm>

namespace {

constexpr int kStateVersion = 1;
// More saved toolbars than any layout holds means a damaged profile.
constexpr int kMaxSavedToolBars = 256;

QString BarKey(int index, const char* key)
{
    return QStringLiteral("Bar%1\\%2").arg(index).arg(QLatin1String(key));
}

// The buttons "57600,0,57601"; nothing when an id is not a command id.
std::optional<QList<uint32_t>> ParseButtons(const QString& text)
{
    QList<uint32_t> ids;
    if (text.isEmpty())
        return ids;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const uint id = part.toUInt(&ok);
        if (!ok || id > 0xFFFF)
            return std::nullopt;
        ids << id;
    }
    return ids;
}

QString JoinButtons(const QList<uint32_t>& ids)
{
    QStringList parts;
    for (uint32_t id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// Text buttons: the short texts the commands of the styles, modes and selection categories show.
const QHash<uint32_t, QString>& TextButtonLabels()
{
    static const QHash<uint32_t, QString> labels = {
        {32829, QStringLiteral("Panel Layout")}, {32828, QStringLiteral("Normal")},
        {32827, QStringLiteral("Transparent")},  {32824, QStringLiteral("Ball+Stick")},
        {32825, QStringLiteral("Mix Colors")},   {32826, QStringLiteral("Directional")},
        {32850, QStringLiteral("Normal")},       {32851, QStringLiteral("Box Select")},
        {32852, QStringLiteral("Measure")},      {32853, QStringLiteral("Points")},
        {32854, QStringLiteral("Lines")},
    };
    return labels;
}

} // namespace

QString ToolBarSection()
{
    return QStringLiteral("Toolbars\\tb");
}

CVXToolBarMgr::CVXToolBarMgr(vx::MDIFrameWnd* frame) : m_frame(frame)
{
    m_tbarPath = vx::AppProfile().GetProfileString(ToolBarSection(), QStringLiteral("TbarPath"));
}

CVXToolBarMgr::~CVXToolBarMgr() = default;

void CVXToolBarMgr::DefineToolBars()
{
    if (!m_definitions.empty())
        return;
    const Qt::ToolBarAreas any = Qt::AllToolBarAreas;
    DefineToolBar(LoadStr(20050), {57600, 57601, 57603, 0, 57635, 57634, 57637, 57643, 0, 57609, 57607, 57664, 57669},
                  any);
    DefineToolBar(LoadStr(20318), {33525, 33526, 33527}, any);
    DefineToolBar(LoadStr(20056), {32853, 32854}, any);
    DefineToolBar(MenuTextToName(LoadStr(20321)), {ID_VIEW_UNITS}, Qt::TopToolBarArea | Qt::BottomToolBarArea);
    DefineToolBar(LoadStr(20054), {32850, 32852}, any);
    DefineToolBar(LoadStr(20298), {32906, 33134, 33136, 33140, 33781}, any);
    DefineToolBar(LoadStr(20301), {33125, 33123, 33124, 33126}, any);
    DefineToolBar(LoadStr(20051), {33118, 33472, 33148, 32780, 32779, 33130, 33112, 32998, 33163, 33534, 33793}, any);
    DefineToolBar(LoadStr(20299), {33141, 33142, 33143, 33149, 33148, 33145, 33146, 33144}, any);
    DefineToolBar(LoadStr(20319), {33131, 33132, 33520, 33133, 33166}, any);
    DefineToolBar(LoadStr(20297), {32842, 32844, 32845, 32900, 32892, 33150, 33472, 33007, 33118}, any);
    DefineToolBar(LoadStr(20300), {32976, 32781, 32782, 32838, 32837, 32828, 32827, 32824, 32825, 32826, 32829}, any);
    ArrangeRows();
}

QList<vx::ToolBar*> CVXToolBarMgr::TopToolBarsInOrder() const
{
    QList<vx::ToolBar*> bars;
    for (vx::ToolBar* bar : ToolBars()) {
        if (m_frame->toolBarArea(bar) == Qt::TopToolBarArea && !bar->isFloating())
            bars << bar;
    }
    // Rows top to bottom, each left to right; bars not laid out yet keep the order they were made.
    std::stable_sort(bars.begin(), bars.end(), [](const vx::ToolBar* a, const vx::ToolBar* b) {
        const QPoint pa = a->geometry().topLeft(), pb = b->geometry().topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return bars;
}

void CVXToolBarMgr::ArrangeRows()
{
    // The top toolbars wrap into rows as wide as the window, as a dock row of toolbars does: a
    // toolbar squeezed into what is left of a row hides its buttons behind its extension button,
    // so a row takes only the toolbars that fit whole. The rows take at most a quarter of the
    // window's height, so that a small window keeps room for its work; only then does the last
    // row take the rest.
    const int width = std::max(m_frame->width(), 1);
    const int budget = m_frame->height() / 4;
    int used = 0;
    int rowHeight = 0;
    int rowsHeight = 0; // of the rows above the current one
    for (vx::ToolBar* bar : TopToolBarsInOrder()) {
        // A hidden toolbar's break would still start a row.
        m_frame->removeToolBarBreak(bar);
        if (bar->isHidden())
            continue;
        const QSize needed = bar->sizeHint();
        if (used > 0 && used + needed.width() > width && rowsHeight + rowHeight + needed.height() <= budget) {
            m_frame->insertToolBarBreak(bar);
            rowsHeight += rowHeight;
            used = 0;
            rowHeight = 0;
        }
        used += needed.width();
        rowHeight = std::max(rowHeight, needed.height());
    }
    m_arranged = true;
    m_rowsSize = m_frame->size();
}

void CVXToolBarMgr::OnFrameResized()
{
    if (m_frame->size() == m_rowsSize)
        return;
    m_rowsSize = m_frame->size();
    // Our own layout follows the window's size; a restored one is kept while every toolbar in it
    // still shows all its buttons.
    const QList<vx::ToolBar*> bars = TopToolBarsInOrder();
    const bool squeezed = std::any_of(bars.begin(), bars.end(), [](const vx::ToolBar* bar) {
        return bar->isVisible() && bar->width() < bar->sizeHint().width();
    });
    if (m_arranged || squeezed)
        ArrangeRows();
}

uint32_t CVXToolBarMgr::DefineToolBar(const QString& name, const QList<uint32_t>& buttons, Qt::ToolBarAreas allowed)
{
    const uint32_t id = m_nextId;
    m_definitions.push_back(Definition{id, name, buttons});
    vx::ToolBar* bar = MakeToolBar(id, name, allowed);
    bar->SetButtons(buttons);
    m_previousId = id;
    m_nextId = id == kFirstToolBarId ? 0xE805 : id + 1;
    return id;
}

QList<uint32_t> CVXToolBarMgr::DefaultButtons(uint32_t id) const
{
    for (const Definition& d : m_definitions) {
        if (d.id == id)
            return d.buttons;
    }
    return {};
}

vx::ToolBar* CVXToolBarMgr::MakeToolBar(uint32_t id, const QString& name, Qt::ToolBarAreas allowed)
{
    auto* bar = new vx::ToolBar(id, name, m_frame, m_frame->Commands());
    bar->setAllowedAreas(allowed);
    bar->SetCoolLook(m_coolLook);
    // Every button passes the factory, so buttons dropped on the toolbar later get their text
    // and icon too.
    bar->SetControlFactory([this](uint32_t button, QWidget* parent) { return MakeControl(button, parent); });
    m_frame->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

QWidget* CVXToolBarMgr::MakeControl(uint32_t id, QWidget* parent)
{
    PrepareButtonActions({id});
    if (id != ID_VIEW_UNITS)
        return nullptr;
    // The units combo: the three units' abbreviations; a choice goes to the frame.
    auto* combo = new QComboBox(parent);
    vx::SetControlId(combo, IDC_UNITS_COMBO);
    for (int units = 0; units <= 2; ++units)
        combo->addItem(GetStrUnitsAbbrev(units));
    combo->setMinimumWidth(60);
    combo->setToolTip(m_frame->Commands().Action(ID_VIEW_UNITS)->text().remove(u'&').section(u'\t', 0, 0));
    vx::MDIFrameWnd* frame = m_frame;
    QObject::connect(combo, &QComboBox::activated, combo, [frame, combo] {
        vx::GuardedDispatch(true, [&] {
            frame->OnCommand(uintptr_t(IDC_UNITS_COMBO) | (uintptr_t(vx::CBN_SELCHANGE) << 16),
                             reinterpret_cast<intptr_t>(combo));
        });
    });
    return combo;
}

void CVXToolBarMgr::PrepareButtonActions(const QList<uint32_t>& ids)
{
    for (uint32_t id : ids) {
        if (id == 0)
            continue;
        QAction* action = m_frame->Commands().Action(id);
        if (action->text().isEmpty()) {
            // The menu's text, as the menus would give it; else the tool tip of the string.
            if (!m_menuCommands)
                m_menuCommands.emplace(true);
            if (const CommandEntry* entry = m_menuCommands->Find(id))
                action->setText(entry->name.section(u':', -1));
            else if (!action->toolTip().isEmpty())
                action->setText(action->toolTip());
            else
                action->setText(QStringLiteral("Command %1").arg(id));
        }
        if (action->icon().isNull() && VXHasToolBarIcon(id))
            action->setIcon(VXToolBarIcon(id));
        // A button shows the command's name without its mnemonic and key column, unless it has a
        // short text of its own; the tool tip is the string table's, else that name.
        const QString name = ButtonName(id, MenuTextToName(action->text()));
        const auto label = TextButtonLabels().constFind(id);
        action->setIconText(label != TextButtonLabels().constEnd() ? *label : name);
        if (!vx::Resources().String(id).value_or(QString()).contains(u'\n'))
            action->setToolTip(name);
    }
}

QString CVXToolBarMgr::ButtonName(uint32_t id, const QString& name)
{
    // Commands of different submenus can share their last menu level ("Jump to...:Offset...",
    // "Move to...:Offset..."); such a button names its submenu too, so that no two read alike.
    if (!m_menuCommands)
        m_menuCommands.emplace(true);
    const CommandEntry* entry = m_menuCommands->Find(id);
    if (!entry || entry->name.count(u':') < 2)
        return name;
    int same = 0;
    for (int i = 0; i < m_menuCommands->Count(); ++i)
        same += MenuTextToName(m_menuCommands->RecordAt(i).name.section(u':', -1)) == name ? 1 : 0;
    return same > 1 ? MenuTextToName(entry->name.section(u':', -2, -2)) + u' ' + name : name;
}

void CVXToolBarMgr::ApplyDefaultLayout()
{
    for (vx::ToolBar* bar : ToolBars()) {
        m_frame->addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
    ArrangeRows();
}

void CVXToolBarMgr::LoadToolBarState()
{
    vx::Profile& profile = vx::AppProfile();
    const QString section = ToolBarSection();
    SetShowTooltips(profile.GetProfileInt(section, QStringLiteral("ToolTips"), 1) != 0);
    SetCoolLook(profile.GetProfileInt(section, QStringLiteral("CoolLook"), 1) != 0);
    const int count = std::min(profile.GetProfileInt(section, QStringLiteral("Bars"), 0), kMaxSavedToolBars);
    for (int i = 0; i < count; ++i) {
        const int id = profile.GetProfileInt(section, BarKey(i, "Id"), -1);
        const QString title = profile.GetProfileString(section, BarKey(i, "Title"));
        const std::optional<QList<uint32_t>> buttons = ParseButtons(profile.GetProfileString(section, BarKey(i, "Buttons")));
        if (id < 0 || title.isEmpty() || !buttons)
            continue;
        vx::ToolBar* bar = vx::GetToolBar(m_frame, uint32_t(id));
        if (bar && uint32_t(id) < kFirstUserToolBarId) {
            bar->setWindowTitle(title);
        } else if (!bar && uint32_t(id) >= kFirstUserToolBarId && uint32_t(id) <= kLastUserToolBarId) {
            bar = MakeToolBar(uint32_t(id), title, Qt::AllToolBarAreas);
        } else {
            continue; // an id no toolbar may have, or a second entry of one
        }
        PrepareButtonActions(*buttons);
        bar->SetButtons(*buttons);
    }
    const std::optional<QByteArray> state = profile.GetProfileBinary(section, QStringLiteral("State"));
    if (state && !m_frame->restoreState(*state, kStateVersion))
        ApplyDefaultLayout();
    else if (state)
        m_arranged = false; // the user's rows, kept as they were

}

void CVXToolBarMgr::SaveToolBarState()
{
    vx::Profile& profile = vx::AppProfile();
    const QString section = ToolBarSection();
    // Entries of toolbars that are gone must not come back.
    profile.WriteProfileString(section, QString(), QString());
    if (!m_tbarPath.isEmpty())
        profile.WriteProfileString(section, QStringLiteral("TbarPath"), m_tbarPath);
    profile.WriteProfileInt(section, QStringLiteral("ToolTips"), m_showTooltips ? 1 : 0);
    profile.WriteProfileInt(section, QStringLiteral("CoolLook"), m_coolLook ? 1 : 0);
    const QList<vx::ToolBar*> bars = ToolBars();
    profile.WriteProfileInt(section, QStringLiteral("Bars"), int(bars.size()));
    for (int i = 0; i < bars.size(); ++i) {
        profile.WriteProfileInt(section, BarKey(i, "Id"), int(bars[i]->GetDlgCtrlID()));
        profile.WriteProfileString(section, BarKey(i, "Title"), bars[i]->windowTitle());
        profile.WriteProfileString(section, BarKey(i, "Buttons"), JoinButtons(bars[i]->ButtonIds()));
    }
    profile.WriteProfileBinary(section, QStringLiteral("State"), m_frame->saveState(kStateVersion));
    profile.Flush();
}

void CVXToolBarMgr::SetTbarPath(const QString& path)
{
    m_tbarPath = path;
    vx::Profile& profile = vx::AppProfile();
    profile.WriteProfileString(ToolBarSection(), QStringLiteral("TbarPath"), path);
    profile.Flush();
}

QList<vx::ToolBar*> CVXToolBarMgr::ToolBars() const
{
    return vx::ToolBars(m_frame);
}

bool CVXToolBarMgr::IsCommandOnToolBar(uint32_t id) const
{
    for (auto it = m_definitions.rbegin(); it != m_definitions.rend(); ++it) {
        if (it->buttons.contains(id))
            return true;
    }
    const QList<vx::ToolBar*> bars = ToolBars();
    return std::any_of(bars.begin(), bars.end(), [id](vx::ToolBar* bar) { return bar->ButtonIds().contains(id); });
}

bool CVXToolBarMgr::IsToolBarCommand(uint32_t id)
{
    if (IsCommandOnToolBar(id) || CommandTable().Find(id))
        return true;
    // The menus' commands, which the Commands page offers, even before the table is built.
    if (!m_menuCommands)
        m_menuCommands.emplace(true);
    return m_menuCommands->Find(id) != nullptr;
}

bool CVXToolBarMgr::ToolBarNameExists(const QString& name) const
{
    return FindToolBarByName(name) != nullptr;
}

vx::ToolBar* CVXToolBarMgr::FindToolBarByName(const QString& name) const
{
    for (vx::ToolBar* bar : ToolBars()) {
        if (bar->GetDlgCtrlID() != kMenuBarId && bar->windowTitle() == name)
            return bar;
    }
    return nullptr;
}

int CVXToolBarMgr::ToggleToolBar(const QString& name)
{
    vx::ToolBar* bar = FindToolBarByName(name);
    if (!bar)
        return -1;
    const bool show = bar->isHidden();
    bar->setVisible(show);
    return show ? 1 : 0;
}

bool CVXToolBarMgr::IsToolBarVisible(const QString& name) const
{
    const vx::ToolBar* bar = FindToolBarByName(name);
    return bar && !bar->isHidden();
}

void CVXToolBarMgr::ResetAllToolBars()
{
    for (vx::ToolBar* bar : ToolBars()) {
        if (bar->GetDlgCtrlID() < kFirstUserToolBarId && !DefaultButtons(bar->GetDlgCtrlID()).isEmpty())
            bar->SetButtons(DefaultButtons(bar->GetDlgCtrlID()));
    }
}

void CVXToolBarMgr::ResetToolBar(vx::ToolBar* bar)
{
    if (!bar)
        return;
    const uint32_t id = bar->GetDlgCtrlID();
    if (id == kMenuBarId)
        return; // the menu bar is not a toolbar here
    if (id >= kFirstUserToolBarId) {
        DestroyToolBar(bar);
        return;
    }
    const QList<uint32_t> defaults = DefaultButtons(id);
    if (!defaults.isEmpty())
        bar->SetButtons(defaults);
}

uint32_t CVXToolBarMgr::NextUserId() const
{
    uint32_t next = kFirstUserToolBarId;
    for (vx::ToolBar* bar : ToolBars()) {
        if (bar->GetDlgCtrlID() >= next && bar->GetDlgCtrlID() <= kLastUserToolBarId)
            next = bar->GetDlgCtrlID() + 1;
    }
    return next;
}

vx::ToolBar* CVXToolBarMgr::CreateUserToolBar(const QString& name)
{
    const uint32_t id = NextUserId();
    if (name.isEmpty() || id > kLastUserToolBarId)
        return nullptr;
    vx::ToolBar* bar = MakeToolBar(id, name, Qt::AllToolBarAreas);
    FloatToolBar(bar);
    return bar;
}

void CVXToolBarMgr::FloatToolBar(vx::ToolBar* bar)
{
    // Qt floats a toolbar only when the user drags it; a new one gets a row of its own under the
    // top toolbars instead.
    m_frame->addToolBarBreak(Qt::TopToolBarArea);
    m_frame->addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
}

void CVXToolBarMgr::DestroyToolBar(vx::ToolBar* bar)
{
    if (!bar)
        return;
    m_frame->removeToolBar(bar);
    bar->setParent(nullptr);
    bar->deleteLater();
}

QList<CVXToolBarMgr::ButtonGroup> CVXToolBarMgr::DefineButtonGroups()
{
    QList<ButtonGroup> groups;
    const CVXCommandList list(true);
    for (int i = 0; i < list.Count(); ++i) {
        const CommandEntry entry = list.RecordAt(i);
        if (list.IsExcluded(entry.id))
            continue;
        QString name = entry.name;
        while (name.startsWith(u' '))
            name.remove(0, 1);
        const QString group = name.section(u':', 0, 0);
        if (name.isEmpty() || group.isEmpty())
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const ButtonGroup& g) { return g.name == group; });
        if (it == groups.end()) {
            groups.append(ButtonGroup{group, {}});
            it = groups.end() - 1;
        }
        it->ids.append(entry.id);
    }
    for (const ButtonGroup& group : groups)
        PrepareButtonActions(group.ids);
    return groups;
}

void CVXToolBarMgr::ShowSaveDialog(QWidget* parent)
{
    CVXDlgLoadToolbars dialog(CVXDlgLoadToolbars::kSave, parent);
    dialog.SetToolBarManager(this);
    dialog.DoModal();
}

void CVXToolBarMgr::ShowLoadDialog(QWidget* parent)
{
    CVXDlgLoadToolbars dialog(CVXDlgLoadToolbars::kLoad, parent);
    dialog.SetToolBarManager(this);
    dialog.DoModal();
}

void CVXToolBarMgr::SetShowTooltips(bool on)
{
    m_showTooltips = on;
    vx::ToolBar::SetShowTooltips(on);
}

void CVXToolBarMgr::SetCoolLook(bool on)
{
    m_coolLook = on;
    for (vx::ToolBar* bar : ToolBars())
        bar->SetCoolLook(on);
}
