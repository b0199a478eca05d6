#pragma once
// The layer files of a board folder for the benchmarks: its Gerber (*.G*) and drill (*.TXT)
// files by name. The folder comes from the environment variable when that is set, else from
// the path below the source tree.

#include <QDir>
#include <QString>
#include <QStringList>

inline QStringList VXBoardLayerFiles(const char* environmentVariable, const char* belowSourceTree)
{
    QString dir = qEnvironmentVariable(environmentVariable);
#ifdef LUMORA_SOURCE_DIR
    if (dir.isEmpty())
        dir = QStringLiteral(LUMORA_SOURCE_DIR "/") + QLatin1String(belowSourceTree);
#else
    (void)belowSourceTree;
#endif
    const QDir d(dir);
    QStringList files;
    for (const QString& name : d.entryList({"*.G*", "*.TXT"}, QDir::Files, QDir::Name))
        files << d.filePath(name);
    return files;
}
