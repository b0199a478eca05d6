#pragma once
// The command table: every command of the program's menus with its name made of the menu
// levels joined by ':', from which progress texts and titles take a command's plain name; and
// the command list the customisation pages show.

#include "vx/resources.h"

#include <QString>

#include <cstdint>
#include <vector>

class IVXAppServices;

struct CommandEntry {
    uint32_t id = 0;
    QString name;        // "&File:Save &As..."
    QString description; // the command's status prompt
};

class CVXCommandList {
public:
    // fill: the entries of the program's main menus and its menu of commands without a menu.
    explicit CVXCommandList(bool fill = false);
    virtual ~CVXCommandList() = default;

    // Adds the commands of a menu resource, each named by prefix and its menu path; an id
    // already listed keeps its first entry.
    void AddMenu(const vx::MenuResource& menu, const QString& prefix = {});
    // The recent-script-file commands never appear.
    virtual bool IsExcluded(uint32_t id) const;
    void CopyFrom(const CVXCommandList& other);
    CommandEntry RecordAt(int index) const { return m_entries.at(size_t(index)); }
    int Count() const { return int(m_entries.size()); }
    const CommandEntry* Find(uint32_t id) const;
    void Clear() { m_entries.clear(); }

private:
    void AddItems(const std::vector<vx::MenuItem>& items, const QString& path);
    std::vector<CommandEntry> m_entries;
};

// The menus whose commands make up the command table.
const std::vector<uint32_t>& CommandTableMenuIds();

// Fills the command table from the menus of resources; true when it holds a command. A failure
// is reported through app (or, without one, in a message box).
bool BuildCommandTable(const vx::ResourceProvider& resources, IVXAppServices* app);
CVXCommandList& CommandTable();
// The plain name of a command: its last menu level, or its last two joined by a blank.
void GetCommandName(QString* out, int commandId);
QString GetCommandName(int commandId);
QString MenuTextToName(const QString& text);
