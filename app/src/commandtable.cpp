/*
 * Menu trees are flattened into a list of commands, each with its id, its colon-separated menu
 * path and its prompt, and display names are derived from those paths. The first occurrence of an
 * id wins, so the order in which menus are added decides which path a command keeps.
 * BuildCommandTable fills the one shared table, which must happen before GetCommandName can find
 * names in it.
 */
#include "commandtable.h"

#include "foundation/stringcache.h"
#include "vx/messagebox.h"
#include "vxdb/vxappservices.h"

#include <cerrno>

CVXCommandList::CVXCommandList(bool fill)
{
    if (!fill)
        return;
    for (uint32_t id : {128u, 129u, 235u}) {
        if (const vx::MenuResource* menu = vx::Resources().Menu(id))
            AddMenu(*menu);
    }
    // Removed after the menus are added, because AddItems does not test for excluded ids; a list
    // filled through AddMenu alone keeps them.
    std::erase_if(m_entries, [this](const CommandEntry& e) { return IsExcluded(e.id); });
}

void CVXCommandList::AddItems(const std::vector<vx::MenuItem>& items, const QString& path)
{
    for (const vx::MenuItem& item : items) {
        // The path grows with each level: Open inside File becomes "File:Open", with any & and
        // shortcut text still in place.
        const QString name = path.isEmpty() ? item.text : path + u':' + item.text;
        if (item.kind == vx::MenuItem::Popup) {
            AddItems(item.items, name);
        } else if (item.kind == vx::MenuItem::Command && !Find(item.id)) {
            QString prompt = vx::Resources().String(item.id).value_or(QString());
            // Only the first line of the string is the prompt. Without a line break indexOf gives
            // -1, and left(-1) returns the whole string.
            prompt = prompt.left(prompt.indexOf(u'\n'));
            m_entries.push_back(CommandEntry{item.id, name, prompt});
        }
    }
}

void CVXCommandList::AddMenu(const vx::MenuResource& menu, const QString& prefix)
{
    AddItems(menu.items, prefix);
}

bool CVXCommandList::IsExcluded(uint32_t id) const
{
    return id >= 20009 && id <= 20024;
}

void CVXCommandList::CopyFrom(const CVXCommandList& other)
{
    m_entries = other.m_entries;
}

const CommandEntry* CVXCommandList::Find(uint32_t id) const
{
    for (const CommandEntry& e : m_entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

const std::vector<uint32_t>& CommandTableMenuIds()
{
    static const std::vector<uint32_t> ids = {114, 124, 128, 129, 141, 154, 157, 160, 161, 162, 164, 197, 200, 214,
                                              216, 217, 218, 219, 220, 221, 224, 225, 233, 234, 235, 287, 296};
    return ids;
}

CVXCommandList& CommandTable()
{
    static CVXCommandList table;
    return table;
}

bool BuildCommandTable(const vx::ResourceProvider& resources, IVXAppServices* app)
{
    const QList<uint32_t> ids = resources.MenuIds();
    if (ids.isEmpty()) {
        // The program carries no menus at all: its resources are broken.
        const int code = ENOENT;
        if (app)
            app->ReportSystemError(code, QStringLiteral("Cannot enumerate menu resources. "));
        else
            MessageBoxText(FormatStr(20089, code), vx::MB_OK | vx::MB_ICONSTOP);
        return false;
    }
    const std::vector<uint32_t>& wanted = CommandTableMenuIds();
    // Menus are added in the order the provider lists them, not in the order of the wanted ids. A
    // second call adds no duplicates, as known ids are skipped.
    for (uint32_t id : ids) {
        if (std::find(wanted.begin(), wanted.end(), id) == wanted.end())
            continue;
        if (const vx::MenuResource* menu = resources.Menu(id))
            CommandTable().AddMenu(*menu);
    }
    return CommandTable().Count() > 0;
}

QString MenuTextToName(const QString& text)
{
    QString name = text;
    // "Save &As...\tF12" becomes "Save As...\tF12" here and "Save As" after the first cut.
    name.remove(u'&');
    for (const QString& cut : {QStringLiteral("..."), QStringLiteral("\t"), QStringLiteral("\n")}) {
        const qsizetype at = name.indexOf(cut);
        // A cut at position 0 is ignored, so a text is never reduced to nothing.
        if (at > 0)
            name.truncate(at);
    }
    return name;
}

void GetCommandName(QString* out, int commandId)
{
    const CommandEntry* entry = CommandTable().Find(uint32_t(commandId));
    const QString name = entry ? entry->name : QString();
    const qsizetype last = name.lastIndexOf(u':');
    // An unknown id, or a command with no menu above it, has no colon and gives an empty name.
    if (last < 0) {
        *out = QString();
        return;
    }
    QString result = name.mid(last);
    // The name is built from the last two levels: "&View:&Zoom:&In" gives "Zoom In". With only one
    // colon, the top menu is left out: "&File:&Open..." gives "Open". The test for last > 0
    // matters because a start of -1 would make lastIndexOf search from the end again.
    const qsizetype secondLast = last > 0 ? name.lastIndexOf(u':', last - 1) : -1;
    if (secondLast >= 0)
        result = name.mid(secondLast, last - secondLast) + result;
    result.replace(u':', u' ');
    while (result.startsWith(u' '))
        result.remove(0, 1);
    *out = MenuTextToName(result);
}

QString GetCommandName(int commandId)
{
    QString name;
    GetCommandName(&name, commandId);
    return name;
}
