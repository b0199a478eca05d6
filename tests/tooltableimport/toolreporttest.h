/*
 * Reads and writes whole test files, locates test data, loads saved tool lists and turns inches
 * and mils into whole nanometres. The file helpers and the loader report trouble as test failures,
 * except that a plain read answers empty bytes for a file it can't open. The loader hands
 * ownership to its caller, who must check for null.
 */
#pragma once
// Small helpers of the assistant's tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The assertion leaves only this function. The calling test goes on after a failed open.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString ReportData(const char* name)
{
    return QStringLiteral(LUMORA_TEST_DATA "/toolreports/") + QString::fromLatin1(name);
}

#include "vxdb/vxarchive.h"
#include "vxdb/vxtool.h"

#include <cmath>
#include <memory>

// A native tool-list file read back; null (with a test failure) when it cannot be read.
template <class List>
std::unique_ptr<List> ReadToolList(const QString& path, CVXJob* job = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return nullptr;
    }
    auto list = std::make_unique<List>();
    try {
        // A list that throws while it is loading is discarded, so a half-read one is never
        // returned.
        CVXArchive ar(&f, CVXArchive::load, path);
        list->SerializeNonInteractive(ar, job);
    } catch (const CVXException& e) {
        ADD_FAILURE() << e.message().toStdString();
        return nullptr;
    }
    return list;
}

// Rounded, not truncated: 0.1 inch gives 2,540,000. Beyond about 84.5 inches the result no longer
// fits 32 bits.
inline int32_t Inch(double v)
{
    return int32_t(std::lround(v * 25'400'000.0));
}
inline int32_t Mil(double v)
{
    return int32_t(std::lround(v * 25'400.0));
}
