#include "vx/resources.h"

#include <QFile>

#include <charconv>

namespace vx {

ResourceProvider::~ResourceProvider() = default;

std::optional<QString> ResourceProvider::HelpTopic(uint32_t) const
{
    return std::nullopt;
}

namespace {

class EmptyProvider final : public ResourceProvider {
public:
    std::optional<QString> String(uint32_t) const override { return std::nullopt; }
};

EmptyProvider g_empty;
ResourceProvider* g_provider = nullptr;

std::optional<uint32_t> ParseId(QByteArray text)
{
    text = text.trimmed();
    int base = 10;
    if (text.startsWith("0x") || text.startsWith("0X")) {
        base = 16;
        text = text.mid(2);
    }
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.isEmpty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

QString Unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'\\')
            out += u'\\';
        else {
            out += c;
            out += n;
        }
    }
    return out;
}

} // namespace

ResourceProvider* SetResourceProvider(ResourceProvider* provider)
{
    ResourceProvider* previous = g_provider;
    g_provider = provider;
    return previous;
}

ResourceProvider& Resources()
{
    return g_provider ? *g_provider : g_empty;
}

StringTableParse ParseStringTable(const QByteArray& text)
{
    StringTableParse result;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        const std::optional<uint32_t> id = tab < 0 ? std::nullopt : ParseId(line.left(tab));
        if (!id) {
            result.errors << QStringLiteral("line %1: expected a string id, a tab and the text").arg(n + 1);
            continue;
        }
        if (result.strings.contains(*id)) {
            result.errors << QStringLiteral("line %1: string id %2 appears twice").arg(n + 1).arg(*id);
            continue;
        }
        result.strings.insert(*id, Unescape(QString::fromUtf8(line.mid(tab + 1))));
    }
    return result;
}

FolderResourceProvider::FolderResourceProvider(QString root) : m_root(std::move(root))
{
    QFile file(m_root + QStringLiteral("/strings.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_errors << QStringLiteral("%1: cannot be read").arg(file.fileName());
        return;
    }
    StringTableParse parse = ParseStringTable(file.readAll());
    m_strings = std::move(parse.strings);
    for (const QString& e : parse.errors)
        m_errors << file.fileName() + QStringLiteral(", ") + e;
}

std::optional<QString> FolderResourceProvider::String(uint32_t id) const
{
    auto it = m_strings.constFind(id);
    if (it == m_strings.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> FolderResourceProvider::HelpTopic(uint32_t id) const
{
    const QString names[] = {QString::number(id), QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0'))};
    for (const QString& name : names) {
        QFile file(m_root + QStringLiteral("/help/") + name);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return std::nullopt;
}

} // namespace vx
