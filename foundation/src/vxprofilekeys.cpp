/*
 * Stores window rectangles and indexed integers in the application profile, all in the section
 * SettingsSection() names. Each value gets its own key, made of the caller's name, a backslash and
 * an edge name or index.
 */
#include "foundation/vxprofilekeys.h"

#include "vx/profile.h"

namespace {

QString Composed(const QString& name, const QString& part)
{
    return name + QLatin1Char('\\') + part;
}

} // namespace

void SaveWindowRect(const QString& name, const QRect& rect)
{
    vx::Profile& profile = vx::AppProfile();
    profile.WriteProfileInt(SettingsSection(), Composed(name, QStringLiteral("LEFT")), rect.left());
    profile.WriteProfileInt(SettingsSection(), Composed(name, QStringLiteral("TOP")), rect.top());
    // RIGHT and BOTTOM are stored as exclusive edges: left 10 and width 100 give 110.
    // LoadWindowRect subtracts 1 because QRect's corner is inclusive, which restores the width of
    // 100.
    profile.WriteProfileInt(SettingsSection(), Composed(name, QStringLiteral("RIGHT")), rect.left() + rect.width());
    profile.WriteProfileInt(SettingsSection(), Composed(name, QStringLiteral("BOTTOM")), rect.top() + rect.height());
}

// Missing keys read as 0, so a name never saved gives an empty rectangle.
QRect LoadWindowRect(const QString& name)
{
    const vx::Profile& profile = vx::AppProfile();
    const int left = profile.GetProfileInt(SettingsSection(), Composed(name, QStringLiteral("LEFT")), 0);
    const int top = profile.GetProfileInt(SettingsSection(), Composed(name, QStringLiteral("TOP")), 0);
    const int right = profile.GetProfileInt(SettingsSection(), Composed(name, QStringLiteral("RIGHT")), 0);
    const int bottom = profile.GetProfileInt(SettingsSection(), Composed(name, QStringLiteral("BOTTOM")), 0);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void SaveProfileIndexedInt(const QString& name, int index, int value)
{
    vx::AppProfile().WriteProfileInt(SettingsSection(), Composed(name, QString::number(index)), value);
}

// Returns -1 when nothing is stored under this index.
int LoadProfileIndexedInt(const QString& name, int index)
{
    return vx::AppProfile().GetProfileInt(SettingsSection(), Composed(name, QString::number(index)), -1);
}
