#pragma once
// The program's resources as data: the string table and the help topics, read through one
// provider. The program installs the provider built from the compiled-in resource folder;
// tests install a small fixture.

#include "vx/accelerator.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QList>
#include <QMap>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

// One entry of a menu resource: a command, a separator or a popup with entries of its own.
struct MenuItem {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    uint32_t id = 0; // the command id; 0 for separators and popups
    QString text;
    std::vector<MenuItem> items; // a popup's entries
};

struct MenuResource {
    uint32_t id = 0;
    std::vector<MenuItem> items;
};

// Menu resources as text:
//     MENU <id>
//       POPUP "<text>" ... END
//       ITEM <command id> "<text>"
//       SEPARATOR
//     END
// Texts take the escapes \t, \" and \\. Blank lines and lines starting with '#' are comments;
// CRLF and LF both end a line. A menu with an error is left out whole.
struct MenuParse {
    QMap<uint32_t, MenuResource> menus;
    QStringList errors; // "line N: problem"
};
MenuParse ParseMenus(const QByteArray& text);

class ResourceProvider {
public:
    virtual ~ResourceProvider();
    // The text of a string id; nothing when the table lacks it.
    virtual std::optional<QString> String(uint32_t id) const = 0;
    // The help topic of a help id, as HTML or plain text; nothing when there is none.
    virtual std::optional<QString> HelpTopic(uint32_t id) const;
    // A menu resource; null when there is none.
    virtual const MenuResource* Menu(uint32_t id) const;
    // The ids of all menu resources, ascending.
    virtual QList<uint32_t> MenuIds() const;
    // An accelerator table; null when there is none.
    virtual const std::vector<Accel>* Accelerators(uint32_t id) const;
};

// Installs the process-wide provider (not owned); null restores the empty one. Returns the
// previous one.
ResourceProvider* SetResourceProvider(ResourceProvider* provider);
ResourceProvider& Resources();

// A string-table text: one "id<TAB>text" per line, UTF-8. The id is decimal or 0x-hex; the text
// takes the escapes \n \t \\. Blank lines and lines starting with '#' are comments. CRLF and LF
// both end a line.
struct StringTableParse {
    QHash<uint32_t, QString> strings;
    QStringList errors; // "line N: problem"
};
StringTableParse ParseStringTable(const QByteArray& text);

// Reads a resource folder: <root>/strings.txt, <root>/menus.txt, <root>/accelerators.txt and <root>/help/<id> (the id in decimal or as
// 0x-hex with eight digits). The root is usually the compiled-in ":/lumora".
class FolderResourceProvider : public ResourceProvider {
public:
    explicit FolderResourceProvider(QString root);
    std::optional<QString> String(uint32_t id) const override;
    std::optional<QString> HelpTopic(uint32_t id) const override;
    const MenuResource* Menu(uint32_t id) const override;
    QList<uint32_t> MenuIds() const override;
    const std::vector<Accel>* Accelerators(uint32_t id) const override;
    const QStringList& Errors() const { return m_errors; }
    int StringCount() const { return int(m_strings.size()); }

private:
    QString m_root;
    QHash<uint32_t, QString> m_strings;
    QMap<uint32_t, MenuResource> m_menus;
    QMap<uint32_t, std::vector<Accel>> m_accelerators;
    QStringList m_errors;
};

} // namespace vx
