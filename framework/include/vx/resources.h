#pragma once
// The program's resources as data: the string table and the help topics, read through one
// provider. The program installs the provider built from the compiled-in resource folder;
// tests install a small fixture.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace vx {

class ResourceProvider {
public:
    virtual ~ResourceProvider();
    // The text of a string id; nothing when the table lacks it.
    virtual std::optional<QString> String(uint32_t id) const = 0;
    // The help topic of a help id, as HTML or plain text; nothing when there is none.
    virtual std::optional<QString> HelpTopic(uint32_t id) const;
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

// Reads a resource folder: <root>/strings.txt and <root>/help/<id> (the id in decimal or as
// 0x-hex with eight digits). The root is usually the compiled-in ":/lumora".
class FolderResourceProvider : public ResourceProvider {
public:
    explicit FolderResourceProvider(QString root);
    std::optional<QString> String(uint32_t id) const override;
    std::optional<QString> HelpTopic(uint32_t id) const override;
    const QStringList& Errors() const { return m_errors; }
    int StringCount() const { return int(m_strings.size()); }

private:
    QString m_root;
    QHash<uint32_t, QString> m_strings;
    QStringList m_errors;
};

} // namespace vx
