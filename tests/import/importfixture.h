#pragma once
// A job with a recording document, the program's strings, the test environment's scripted
// seams, and files made in a temporary folder.

#include "vxip/vxinputs.h"

#include "foundation/stringcache.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxrecordingdocument.h"
#include "vxdb/vxtool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline QString TestData(const QString& relative)
{
    return QStringLiteral(LUMORA_TEST_DATA "/") + relative;
}

class ImportTest : public testing::Test {
protected:
    // A file of the temporary folder with the bytes given.
    QString MakeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A copy of a file of the test data.
    QString CopyData(const QString& relative, const QString& name)
    {
        QFile in(TestData(relative));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << relative.toStdString();
        return MakeFile(name, in.readAll());
    }
    // A node as a session makes it: recognised, included when recognised.
    CVXImportListNode Node(const QString& path)
    {
        CVXImportListNode n(&job, path);
        n.Recognize();
        return n;
    }

    // The texts of the warnings and questions shown so far.
    static QStringList Prompts()
    {
        QStringList texts;
        for (const VXPrompt& p : vx::test::Prompter().Log())
            texts << p.text;
        return texts;
    }

    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    QTemporaryDir dir;
    VXRecordingDocument doc;
    CVXJob job{&doc};
};
