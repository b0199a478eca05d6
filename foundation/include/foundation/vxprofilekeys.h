#pragma once
// Values of the "Settings" section stored under composed keys: a window rectangle N as the four
// sides N\LEFT, N\TOP, N\RIGHT, N\BOTTOM, and an indexed integer N as N\i.

#include <QRect>
#include <QString>

inline const QString& SettingsSection()
{
    static const QString section = QStringLiteral("Settings");
    return section;
}

// The rectangle's sides as left, top, right and bottom with right and bottom exclusive; a side
// never saved reads 0.
void SaveWindowRect(const QString& name, const QRect& rect);
QRect LoadWindowRect(const QString& name);

// -1 when the value was never saved.
void SaveProfileIndexedInt(const QString& name, int index, int value);
int LoadProfileIndexedInt(const QString& name, int index);
