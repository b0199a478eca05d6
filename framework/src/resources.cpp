/*
 * Looks up strings, menus, accelerators and help topics by numeric id through one replaceable
 * provider. Resources returns the installed provider, or an empty one that finds nothing, so
 * callers always get a valid reference. FolderResourceProvider reads its text files once in the
 * constructor and collects parse errors with file and line while keeping every entry that was
 * good. Help topics are the exception and are read from disk on request.
 */
#include "vx/resources.h"

#include <QFile>

#include <charconv>

namespace vx {

ResourceProvider::~ResourceProvider() = default;

// The lookups in this base class find nothing, so a provider overrides just the kinds it has.
std::optional<QString> ResourceProvider::HelpTopic(uint32_t) const
{
    return std::nullopt;
}

const MenuResource* ResourceProvider::Menu(uint32_t) const
{
    return nullptr;
}

QList<uint32_t> ResourceProvider::MenuIds() const
{
    return {};
}

const std::vector<Accel>* ResourceProvider::Accelerators(uint32_t) const
{
    return nullptr;
}

namespace {

class EmptyProvider final : public ResourceProvider {
public:
    std::optional<QString> String(uint32_t) const override { return std::nullopt; }
};

EmptyProvider g_empty;
// Not owned: the installer keeps the provider alive until another one, or null, is set.
ResourceProvider* g_provider = nullptr;

std::optional<uint32_t> ParseId(QByteArray text)
{
    text = text.trimmed();
    int base = 10;
    // std::from_chars does not accept the 0x prefix, so it is cut off and base 16 chosen: "0x1F4"
    // gives 500.
    if (text.startsWith("0x") || text.startsWith("0X")) {
        base = 16;
        text = text.mid(2);
    }
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // Refuses empty text, a bare "0x", signs, trailing characters and values beyond 32 bits.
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
        // A backslash at the very end has nothing to escape and is kept as it is.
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
            // An unknown escape keeps its backslash, so \q stays \q. QuotedText differs and drops
            // it.
            out += c;
            out += n;
        }
    }
    return out;
}

} // namespace

ResourceProvider* SetResourceProvider(ResourceProvider* provider)
{
    // The old provider is returned so that a caller can put it back later.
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
        // Splitting at the line feed leaves a carriage return behind in files with Windows line
        // ends.
        if (line.endsWith('\r'))
            line.chop(1);
        // A comment needs its # in the first column; the line is tested untrimmed because spaces
        // in the text are part of the string.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        // A line without a tab gets no id and falls into the same error as one with a bad id.
        const std::optional<uint32_t> id = tab < 0 ? std::nullopt : ParseId(line.left(tab));
        if (!id) {
            result.errors << QStringLiteral("line %1: expected a string id, a tab and the text").arg(n + 1);
            continue;
        }
        // The first text for an id wins; the repeat is reported and dropped.
        if (result.strings.contains(*id)) {
            result.errors << QStringLiteral("line %1: string id %2 appears twice").arg(n + 1).arg(*id);
            continue;
        }
        result.strings.insert(*id, Unescape(QString::fromUtf8(line.mid(tab + 1))));
    }
    return result;
}

namespace {

// The quoted text at the start of rest, unescaped; nothing when it is not a well-formed quote.
std::optional<QString> QuotedText(const QString& rest, qsizetype& end)
{
    if (!rest.startsWith(u'"'))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == u'"') {
            // One past the closing quote, so "Save" with its quotes gives 6. Callers compare it
            // with the full length to refuse text after the quote. On failure end is left
            // unchanged.
            end = i + 1;
            return out;
        }
        if (c == u'\\' && i + 1 < rest.size()) {
            const QChar n = rest[++i];
            // Besides \t and \n, the escaped character stands for itself, which is how a quote or
            // a backslash gets into the text.
            out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

} // namespace

MenuParse ParseMenus(const QByteArray& text)
{
    MenuParse result;
    const QList<QByteArray> lines = text.split('\n');
    // The menu being read; empty between an END and the next MENU.
    std::optional<MenuResource> menu;
    // A popup is built here by value and moved into its parent at its END, so no pointer into a
    // growing vector has to be kept.
    std::vector<MenuItem> popupStack;         // popups not yet closed
    // After an error the rest of the menu is still parsed, to report further errors, but the menu
    // is not stored.
    bool broken = false;
    auto fail = [&](qsizetype n, const QString& why) {
        result.errors << QStringLiteral("line %1: %2").arg(n + 1).arg(why);
        broken = true;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = QString::fromUtf8(lines[n]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype space = line.indexOf(u' ');
        const QString word = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        if (word == u"MENU") {
            if (menu) {
                fail(n, QStringLiteral("MENU inside a menu"));
                continue;
            }
            const std::optional<uint32_t> id = ParseId(rest.toUtf8());
            if (!id) {
                fail(n, QStringLiteral("expected a menu id"));
                continue;
            }
            menu = MenuResource{*id, {}};
            broken = false;
            popupStack.clear();
            continue;
        }
        if (!menu) {
            result.errors << QStringLiteral("line %1: expected MENU").arg(n + 1);
            continue;
        }
        // New items go to the innermost open popup, or to the menu itself when none is open. The
        // reference is taken afresh for each line, because opening or closing a popup changes the
        // stack.
        std::vector<MenuItem>& items = popupStack.empty() ? menu->items : popupStack.back().items;
        if (word == u"END") {
            // END closes the innermost popup first. With POPUP "A" and POPUP "B" open, the first
            // END puts B into A, the second puts A into the menu and a third ends the menu.
            if (!popupStack.empty()) {
                MenuItem done = std::move(popupStack.back());
                popupStack.pop_back();
                (popupStack.empty() ? menu->items : popupStack.back().items).push_back(std::move(done));
                continue;
            }
            if (!broken) {
                if (result.menus.contains(menu->id))
                    fail(n, QStringLiteral("menu %1 appears twice").arg(menu->id));
                else
                    result.menus.insert(menu->id, std::move(*menu));
            }
            menu.reset();
            continue;
        }
        if (word == u"SEPARATOR") {
            MenuItem item;
            item.kind = MenuItem::Separator;
            items.push_back(std::move(item));
            continue;
        }
        if (word == u"POPUP") {
            qsizetype end = 0;
            std::optional<QString> t = QuotedText(rest, end);
            if (!t || end != rest.size()) {
                fail(n, QStringLiteral("expected a quoted popup text"));
                // A popup with bad text is still opened, so that its END does not close the
                // enclosing popup or menu by mistake.
                t = QString();
            }
            MenuItem item;
            item.kind = MenuItem::Popup;
            item.text = *t;
            popupStack.push_back(std::move(item));
            continue;
        }
        if (word == u"ITEM") {
            const qsizetype gap = rest.indexOf(u' ');
            const std::optional<uint32_t> id = gap < 0 ? std::nullopt : ParseId(rest.left(gap).toUtf8());
            qsizetype end = 0;
            const QString quoted = gap < 0 ? QString() : rest.mid(gap + 1).trimmed();
            const std::optional<QString> t = QuotedText(quoted, end);
            // Command id 0 is refused, and nothing may follow the closing quote.
            if (!id || *id == 0 || !t || end != quoted.size()) {
                fail(n, QStringLiteral("expected a command id and a quoted text"));
                continue;
            }
            MenuItem item;
            item.id = *id;
            item.text = *t;
            items.push_back(std::move(item));
            continue;
        }
        fail(n, QStringLiteral("unknown keyword %1").arg(word));
    }
    // A menu still open at the end of the text is reported and not stored.
    if (menu)
        result.errors << QStringLiteral("menu %1 has no END").arg(menu->id);
    return result;
}

FolderResourceProvider::FolderResourceProvider(QString root) : m_root(std::move(root))
{
    QFile file(m_root + QStringLiteral("/strings.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file is noted and the next one is still tried, so the other resources
        // remain usable.
        m_errors << QStringLiteral("%1: cannot be read").arg(file.fileName());
    } else {
        StringTableParse parse = ParseStringTable(file.readAll());
        m_strings = std::move(parse.strings);
        for (const QString& e : parse.errors)
            m_errors << file.fileName() + QStringLiteral(", ") + e;
    }
    QFile menus(m_root + QStringLiteral("/menus.txt"));
    if (!menus.open(QIODevice::ReadOnly)) {
        m_errors << QStringLiteral("%1: cannot be read").arg(menus.fileName());
    } else {
        MenuParse parse = ParseMenus(menus.readAll());
        m_menus = std::move(parse.menus);
        for (const QString& e : parse.errors)
            m_errors << menus.fileName() + QStringLiteral(", ") + e;
    }
    QFile accelerators(m_root + QStringLiteral("/accelerators.txt"));
    if (!accelerators.open(QIODevice::ReadOnly)) {
        m_errors << QStringLiteral("%1: cannot be read").arg(accelerators.fileName());
        return;
    }
    AcceleratorParse parse = ParseAccelerators(accelerators.readAll());
    m_accelerators = std::move(parse.tables);
    for (const QString& e : parse.errors)
        m_errors << accelerators.fileName() + QStringLiteral(", ") + e;
}

const std::vector<Accel>* FolderResourceProvider::Accelerators(uint32_t id) const
{
    // The result points into the provider's own table, so it must not be used after the provider
    // is gone. Menu works the same way.
    auto it = m_accelerators.constFind(id);
    return it == m_accelerators.constEnd() ? nullptr : &*it;
}

const MenuResource* FolderResourceProvider::Menu(uint32_t id) const
{
    auto it = m_menus.constFind(id);
    return it == m_menus.constEnd() ? nullptr : &*it;
}

QList<uint32_t> FolderResourceProvider::MenuIds() const
{
    return m_menus.keys();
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
    // Two file names are tried in turn, decimal and then eight-digit hex: for id 255 these are
    // "255" and "0x000000ff".
    const QString names[] = {QString::number(id), QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0'))};
    for (const QString& name : names) {
        QFile file(m_root + QStringLiteral("/help/") + name);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return std::nullopt;
}

} // namespace vx
