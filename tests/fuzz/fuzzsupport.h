#pragma once
// What the fuzz targets share: their input as a file, and the checks beyond "no crash". A finding
// aborts with its reason, so that libFuzzer keeps the input that caused it.

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void VXFuzzFinding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

// The input written to a file of that name in a folder of this process; empty when it cannot be.
inline QString VXFuzzInputFile(const uint8_t* data, size_t size, const QString& name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return {};
    return path;
}

inline QByteArray VXFuzzSave(CVXJob& job)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CVXArchive ar(&out, CVXArchive::store, "fuzz.vwk");
    job.Serialize(ar);
    return out.data();
}

// Every job the program holds saves, and what it saved reads back as the same job: otherwise a
// user's saved work is lost.
inline void VXFuzzCheckSavesAndReadsBack(CVXJob& job)
{
    QByteArray saved;
    try {
        saved = VXFuzzSave(job);
    } catch (const CVXException& e) {
        VXFuzzFinding("a job does not save", e.message());
    }
    CVXJob loaded;
    try {
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        CVXArchive ar(&in, CVXArchive::load, "fuzz.vwk");
        loaded.Serialize(ar);
    } catch (const CVXException& e) {
        VXFuzzFinding("a saved job does not read back", e.message());
    }
    if (VXFuzzSave(loaded) != saved)
        VXFuzzFinding("a saved job reads back changed", QString());
}
