#pragma once
// The user's settings: QSettings in INI format, ~/.config/Lumora/Lumora.ini. A section is a
// group; a '\' in a section or key separates groups ("Toolbars\tb", "N\LEFT").

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace vx {

class Profile {
public:
    Profile();
    ~Profile();

    // Organisation and application of the default file, and the registry-style root path
    // that a section may start with.
    static QString Organisation() { return QStringLiteral("Lumora"); }
    static QString ApplicationName() { return QStringLiteral("Lumora"); }
    static QString RegistryKeyPath(); // "Software\Lumora\Lumora"

    // Points the profile at another file (tests); an empty path restores the default file.
    void UseFile(const QString& path);
    QString FileName() const;

    // A value that is not a whole decimal number gives the default.
    int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    std::optional<QByteArray> GetProfileBinary(const QString& section, const QString& key) const;
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    // A null value removes the key; a null key removes the section.
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value);
    void Flush();

    // The QSettings key of a section and key.
    static QString SettingsKey(const QString& section, const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};

// The application's profile.
Profile& AppProfile();

} // namespace vx
