#pragma once
// A file of tests/data for the benchmarks: beside this source tree, unless LUMORA_TEST_DATA
// names another folder.

#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString VXBenchTestData(const QString& relative)
{
    QString dir = qEnvironmentVariable("LUMORA_TEST_DATA");
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/data");
    return QDir(dir).filePath(relative);
}
