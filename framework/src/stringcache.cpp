/*
 * Formats printf-style templates from typed arguments, and caches strings by id. The parser walks
 * the template once, fills a directive for each conversion and takes arguments in order, including
 * those for star widths. A formatter then converts the argument to the family the conversion
 * letter asks for and cuts it to the requested size. Numbers are written by the C library, while
 * text is padded here. The cache asks its loader only for ids it does not hold and keeps the
 * results until it is freed.
 */
#include "vx/stringcache.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace vx {

namespace {

// Width and precision beyond this come only from a broken template.
constexpr int kMaxField = 1024;

// A width or precision of -1 means the template gave none; 0 is a real precision.
struct Directive {
    QString flags; // of "-+ #0"
    int width = -1;
    int precision = -1;
    enum Length { None, Short, Char, Long, LongLong } length = None;
    QChar conversion;
};

// Numbers are written the same in every locale.
class CNumericLocale {
public:
    CNumericLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        // uselocale affects the calling thread alone, so other threads keep their locale. A null
        // result from newlocale leaves the current one in place.
        m_previous = c ? uselocale(c) : locale_t(nullptr);
    }
    ~CNumericLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }

private:
    locale_t m_previous = nullptr;
};

QString Snprintf(const std::string& format, auto value)
{
    CNumericLocale c;
    // The first call only measures. A length of 0 is valid output, as for the integer 0 with
    // precision 0, and gives an empty string like a failure does.
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    if (n <= 0)
        return {};
    std::vector<char> buffer(size_t(n) + 1);
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), value);
    return QString::fromUtf8(buffer.data(), n);
}

// Leaves out the length modifier, because the integer formatters widen to long long and append ll
// themselves. Flag "-", width 8 and precision 3 give "%-8.3".
std::string PrefixOf(const Directive& directive)
{
    std::string f = "%" + directive.flags.toStdString();
    if (directive.width >= 0)
        f += std::to_string(directive.width);
    if (directive.precision >= 0)
        f += "." + std::to_string(directive.precision);
    return f;
}

QString Pad(QString text, const Directive& directive)
{
    if (directive.width > text.size()) {
        const QString fill(directive.width - text.size(), u' ');
        text = directive.flags.contains(u'-') ? text + fill : fill + text;
    }
    return text;
}

long long AsSigned(const PrintfArg& a)
{
    switch (a.kind) {
    case PrintfArg::Int: return a.i;
    case PrintfArg::UInt: return static_cast<long long>(a.u);
    case PrintfArg::Double:
        // The bound lies just under 2 to the 63rd, about 9.22e18, beyond which the cast is
        // undefined. Larger values, infinities and NaN give 0, and 3.9 gives 3.
        return std::isfinite(a.d) && std::fabs(a.d) < 9.2e18 ? static_cast<long long>(a.d) : 0;
    case PrintfArg::Pointer: return static_cast<long long>(reinterpret_cast<uintptr_t>(a.p));
    case PrintfArg::String: return 0;
    }
    return 0;
}

unsigned long long AsUnsigned(const PrintfArg& a)
{
    return a.kind == PrintfArg::UInt ? a.u : static_cast<unsigned long long>(AsSigned(a));
}

double AsDouble(const PrintfArg& a)
{
    switch (a.kind) {
    case PrintfArg::Double: return a.d;
    case PrintfArg::Int: return double(a.i);
    case PrintfArg::UInt: return double(a.u);
    default: return 0;
    }
}

QString FormatSigned(const Directive& directive, const PrintfArg& a)
{
    // The length modifier cuts the value as a C argument of that size would be: 300 with hh prints
    // 44, and 4294967297 without a modifier prints 1.
    long long v = AsSigned(a);
    switch (directive.length) {
    case Directive::Char: v = static_cast<signed char>(v); break;
    case Directive::Short: v = static_cast<short>(v); break;
    case Directive::LongLong: break;
    default: v = static_cast<int32_t>(v); break; // int and long were 32 bits
    }
    return Snprintf(PrefixOf(directive) + "lld", v);
}

QString FormatUnsigned(const Directive& directive, const PrintfArg& a)
{
    // A signed -1 first becomes 64 set bits, then is cut: %u prints 4294967295 and %hx prints
    // ffff.
    unsigned long long v = AsUnsigned(a);
    switch (directive.length) {
    case Directive::Char: v = static_cast<unsigned char>(v); break;
    case Directive::Short: v = static_cast<unsigned short>(v); break;
    case Directive::LongLong: break;
    default: v = static_cast<uint32_t>(v); break;
    }
    return Snprintf(PrefixOf(directive) + "ll" + char(directive.conversion.toLatin1()), v);
}

QString FormatString(const Directive& directive, const PrintfArg& a)
{
    QString text;
    switch (a.kind) {
    case PrintfArg::String: text = a.s; break;
    case PrintfArg::Int: text = QString::number(a.i); break;
    case PrintfArg::UInt: text = QString::number(a.u); break;
    case PrintfArg::Double: text = Snprintf("%g", a.d); break;
    case PrintfArg::Pointer: text = a.p ? Snprintf("%p", a.p) : QStringLiteral("(null)"); break;
    }
    // Cut before padding, so "abcdef" under %-5.3s becomes "abc" and two spaces.
    if (directive.precision >= 0 && text.size() > directive.precision)
        text.truncate(directive.precision);
    return Pad(text, directive);
}

QString FormatOne(const Directive& directive, const PrintfArg* a)
{
    if (!a)
        return {};
    const char c = directive.conversion.toLatin1();
    // An argument of another family shows as itself rather than as reinterpreted bits.
    if (a->kind == PrintfArg::String && c != 's' && c != 'S')
        return FormatString(Directive{directive.flags, directive.width, -1, Directive::None, u's'}, *a);
    switch (c) {
    case 'd':
    case 'i': return FormatSigned(directive, *a);
    case 'u':
    case 'x':
    case 'X':
    case 'o': return FormatUnsigned(directive, *a);
    case 'c': {
        // Zero, surrogates and values past the Unicode range show as a question mark.
        const unsigned long long code = AsUnsigned(*a);
        char32_t ch = code > 0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000) ? char32_t(code) : U'?';
        return Pad(QString::fromUcs4(&ch, 1), directive);
    }
    case 's':
    case 'S': return FormatString(directive, *a);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': return Snprintf(PrefixOf(directive) + c, AsDouble(*a));
    case 'p': {
        // Written as at least eight uppercase hex digits, so 0x1234 prints 00001234.
        const auto v = static_cast<unsigned long long>(a->kind == PrintfArg::Pointer
                                                            ? reinterpret_cast<uintptr_t>(a->p)
                                                            : AsUnsigned(*a));
        return Pad(Snprintf("%08llX", v), directive);
    }
    default: return {};
    }
}

} // namespace

QString FormatPrintf(const QString& format, const PrintfArg* args, std::size_t count)
{
    QString out;
    std::size_t next = 0;
    // Running out of arguments yields null, which FormatOne turns into empty text: "%d items"
    // without arguments gives " items".
    auto take = [&]() -> const PrintfArg* { return next < count ? &args[next++] : nullptr; };
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format[i];
        if (ch != u'%') {
            out += ch;
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < n && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Directive directive;
        while (i < n && QStringView(u"-+ #0").contains(format[i]))
            directive.flags += format[i++];
        auto number = [&](int& value) {
            if (i < n && format[i] == u'*') {
                ++i;
                const PrintfArg* a = take();
                long long v = a ? std::clamp<long long>(AsSigned(*a), -kMaxField, kMaxField) : 0;
                // A negative star width means left alignment, so -8 becomes the "-" flag and width
                // 8.
                if (&value == &directive.width && v < 0) {
                    directive.flags += u'-';
                    v = -v;
                }
                value = v < 0 ? -1 : int(qMin<long long>(v, kMaxField));
                return;
            }
            long long v = -1;
            while (i < n && format[i].isDigit()) {
                v = (v < 0 ? 0 : v) * 10 + format[i++].digitValue();
                // Capping after each digit keeps long digit runs from overflowing; 99999 ends as
                // 1024.
                v = qMin<long long>(v, kMaxField);
            }
            if (v >= 0)
                value = int(v);
        };
        number(directive.width);
        if (i < n && format[i] == u'.') {
            ++i;
            // A dot without digits means precision 0, so "%.f" prints 2.7 as 3.
            directive.precision = 0;
            number(directive.precision);
            if (directive.precision < 0)
                directive.precision = 0;
        }
        // Length modifiers.
        if (format.mid(i, 3) == u"I64") {
            directive.length = Directive::LongLong;
            i += 3;
        } else if (format.mid(i, 3) == u"I32") {
            i += 3;
        } else if (format.mid(i, 2) == u"ll" || format.mid(i, 2) == u"hh") {
            directive.length = format[i] == u'l' ? Directive::LongLong : Directive::Char;
            i += 2;
        } else if (i < n && QStringView(u"hlLqjztw").contains(format[i])) {
            const QChar m = format[i++];
            directive.length = m == u'h' ? Directive::Short : (m == u'q' || m == u'j') ? Directive::LongLong : Directive::Long;
        }
        if (i >= n) {
            out += format.mid(start); // an unfinished conversion stays as written
            break;
        }
        directive.conversion = format[i++];
        const char c = directive.conversion.toLatin1();
        // The argument is still consumed, so the conversions after it stay matched to theirs.
        if (c == 'n') {
            take(); // never written through
            continue;
        }
        // An unknown conversion such as "%5y" is copied as written and takes no value.
        if (!QByteArrayView("diuxXocsSfFeEgGaAp").contains(c) || c == 0) {
            out += format.mid(start, i - start);
            continue;
        }
        out += FormatOne(directive, take());
    }
    return out;
}

StringCache::StringCache(Loader loader) : m_loader(std::move(loader)) {}

StringCache::~StringCache() = default;

// The returned reference stays valid while other ids are loaded, because each text has its own
// heap allocation that the map does not move. Missing and empty texts are not stored, so the
// loader is asked again next time.
const QString& StringCache::Load(uint32_t id)
{
    static const QString empty;
    auto it = m_texts.find(id);
    if (it != m_texts.end())
        return *it->second;
    std::optional<QString> text = m_loader ? m_loader(id) : std::nullopt;
    if (!text || text->isEmpty())
        return empty;
    auto [inserted, ok] = m_texts.emplace(id, std::make_unique<const QString>(std::move(*text)));
    return *inserted->second;
}

// Ends the life of every reference Load returned to a stored text.
void StringCache::Free()
{
    m_texts.clear();
}

} // namespace vx
