#pragma once
// Texts by string id, loaded once and kept, and printf-style templates formatted with checked
// arguments. Each module that has a string table keeps one cache over its own table.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace vx {

// One argument of a printf-style template, tagged by kind. Conversions take what they can from
// any kind: a template that does not fit its arguments gives a wrong text, never a crash.
struct PrintfArg {
    enum Kind { Int, UInt, Double, String, Pointer };
    Kind kind = Int;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    QString s;
    const void* p = nullptr;

    PrintfArg(bool v) : kind(Int), i(v) {}
    PrintfArg(char v) : kind(Int), i(v) {}
    PrintfArg(QChar v) : kind(Int), i(v.unicode()) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    PrintfArg(T v) : kind(Int), i(v)
    {
    }
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    PrintfArg(T v) : kind(UInt), u(v)
    {
    }
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    PrintfArg(T v) : kind(Int), i(static_cast<long long>(v))
    {
    }
    PrintfArg(double v) : kind(Double), d(v) {}
    PrintfArg(float v) : kind(Double), d(v) {}
    PrintfArg(const QString& v) : kind(String), s(v) {}
    PrintfArg(const char* v) : kind(v ? String : Pointer), s(v ? QString::fromUtf8(v) : QString()) {}
    PrintfArg(const std::string& v) : kind(String), s(QString::fromStdString(v)) {}
    PrintfArg(std::string_view v) : kind(String), s(QString::fromUtf8(v.data(), qsizetype(v.size()))) {}
    PrintfArg(std::nullptr_t) : kind(Pointer) {}
    template <class T>
    PrintfArg(const T* v) : kind(Pointer), p(v)
    {
    }
};

// Formats a template with the conversions %d %i %u %x %X %o %c %s %f %e %g %E %G %p %%, with
// flags, width, precision ('*' too) and length modifiers (32-bit integers unless "ll" or
// "I64"). A missing argument gives an empty field; %n writes nothing.
QString FormatPrintf(const QString& format, const PrintfArg* args, std::size_t count);

template <class... A>
QString FormatPrintf(const QString& format, const A&... args)
{
    const std::array<PrintfArg, sizeof...(A)> list{PrintfArg(args)...};
    return FormatPrintf(format, list.data(), list.size());
}

// The cache over one string table. A text, once cached, keeps its address until Free; an id
// without a text (absent or empty) gives an empty text and is not cached, so it is looked up
// again next time.
class StringCache {
public:
    using Loader = std::function<std::optional<QString>(uint32_t id)>;
    explicit StringCache(Loader loader);
    ~StringCache();

    const QString& Load(uint32_t id);
    template <class... A> QString Format(uint32_t id, const A&... args)
    {
        const QString& format = Load(id);
        if (format.isEmpty())
            return {};
        return FormatPrintf(format, args...);
    }
    void Free();
    std::size_t Size() const { return m_texts.size(); }

private:
    Loader m_loader;
    std::unordered_map<uint32_t, std::unique_ptr<const QString>> m_texts;
};

} // namespace vx
