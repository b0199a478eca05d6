/*
 * Keeps an application's settings as section and key pairs in an INI file through QSettings. Reads
 * and writes turn their section and key into one slash-separated path with SettingsKey, so old
 * registry-style sections and plain ones reach the same entry. The store is opened on
 * construction, can be swapped with UseFile, and is written out on request with Flush. AppProfile
 * hands out one shared instance.
 */
#include "vx/profile.h"

#include <QSettings>
#include <QStringList>

#include <charconv>

namespace vx {

namespace {
std::unique_ptr<QSettings> DefaultSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, Profile::Organisation(),
                                       Profile::ApplicationName());
}

QString Normalise(QString path)
{
    // Example: "\A\\B\" becomes "/A//B/", then "/A/B/", and ends as "A/B".
    path.replace(u'\\', u'/');
    // One pass is not enough: three slashes in a row shrink to two, so the replacement repeats
    // until no pair is left.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}
} // namespace

Profile::Profile() : m_settings(DefaultSettings()) {}

Profile::~Profile() = default;

QString Profile::RegistryKeyPath()
{
    return QStringLiteral("Software\\") + Organisation() + u'\\' + ApplicationName();
}

void Profile::UseFile(const QString& path)
{
    // Pending writes go to the old file before its object is replaced.
    if (m_settings)
        m_settings->sync();
    if (path.isEmpty())
        m_settings = DefaultSettings();
    else
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString Profile::FileName() const
{
    return m_settings->fileName();
}

QString Profile::SettingsKey(const QString& section, const QString& key)
{
    QString s = section;
    const QString root = RegistryKeyPath();
    // A section may be given as the full registry path. With the root cut off, root + "\Recent"
    // and "Recent" name the same group; the backslash in the second test keeps a longer name that
    // merely begins like the root from matching.
    if (s.compare(root, Qt::CaseInsensitive) == 0)
        s.clear();
    else if (s.startsWith(root + u'\\', Qt::CaseInsensitive))
        s = s.mid(root.size() + 1);
    s = Normalise(s);
    const QString k = Normalise(key);
    // Without a key the result is the group itself, which WriteProfileString uses to remove a
    // whole section.
    if (k.isEmpty())
        return s;
    return s.isEmpty() ? k : s + u'/' + k;
}

namespace {
// QSettings reads an unquoted value with commas as a list; the profile only has strings.
QString AsString(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}
} // namespace

int Profile::GetProfileInt(const QString& section, const QString& key, int defaultValue) const
{
    const QVariant v = m_settings->value(SettingsKey(section, key));
    if (!v.isValid())
        return defaultValue;
    const QByteArray text = AsString(v).toUtf8().trimmed();
    if (text.isEmpty())
        return defaultValue;
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand.
    if (*begin == '+')
        ++begin;
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, 10);
    // The whole text has to be a number in int range: "+42" gives 42, while "12abc", "+" and
    // "99999999999" give the default.
    if (ec != std::errc() || ptr != end)
        return defaultValue;
    return value;
}

QString Profile::GetProfileString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant v = m_settings->value(SettingsKey(section, key));
    if (!v.isValid())
        return defaultValue;
    return AsString(v);
}

std::optional<QByteArray> Profile::GetProfileBinary(const QString& section, const QString& key) const
{
    const QVariant v = m_settings->value(SettingsKey(section, key));
    if (!v.isValid())
        return std::nullopt;
    return v.toByteArray();
}

bool Profile::WriteProfileInt(const QString& section, const QString& key, int value)
{
    // Stored as decimal text, so GetProfileString can read it as well.
    m_settings->setValue(SettingsKey(section, key), QString::number(value));
    return true;
}

bool Profile::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    // Null and empty differ here: a null value removes the entry, an empty one is stored as an
    // empty string.
    if (key.isNull())
        m_settings->remove(SettingsKey(section, QString())); // the whole section
    else if (value.isNull())
        m_settings->remove(SettingsKey(section, key));
    else
        m_settings->setValue(SettingsKey(section, key), value);
    return true;
}

bool Profile::WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value)
{
    m_settings->setValue(SettingsKey(section, key), value);
    return true;
}

void Profile::Flush()
{
    m_settings->sync();
}

Profile& AppProfile()
{
    static Profile profile;
    return profile;
}

} // namespace vx
