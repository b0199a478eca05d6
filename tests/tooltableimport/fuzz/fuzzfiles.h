#pragma once
// Files of the assistant's fuzz targets.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline QByteArray Slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// A path in the target's scratch folder.
inline QString ScratchPath(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

// The fuzz input written to a scratch file of that name; its path.
inline QString InputFile(const char* name, const uint8_t* data, size_t size)
{
    const QString path = ScratchPath(name);
    Put(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return path;
}
