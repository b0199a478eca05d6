// Archives named on the command line (or in a demo folder) are unpacked as the explorer's import
// unpacks them: each member a layer, or listed with its reason; nothing unpacked is left behind.

#include "vxip/vximportfiles.h"
#include "vxuz/vxcompress.h"
#include "../compress/archivemaker.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new CompressCacheEnvironment);


std::string Gerber(int size)
{
    return "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0." + std::to_string(size) + "*%\nD10*\nX0Y0D02*\nX" +
           std::to_string(1000 * size) + "Y0D01*\nX500Y500D03*\nM02*\n";
}

// Files left in the cache folder's unpacking area.
int UnpackedFiles()
{
    int n = 0;
    QDirIterator it(VXCompressPrivateFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileName() != QLatin1String("pid");
    }
    return n;
}

} // namespace

TEST(ArchiveImport, EveryArchiveKindGivesALayerPerMemberOrListsIt)
{
    QTemporaryDir dir;
    const std::vector<ArchiveMember> board = {
        {"gerber/top.gtl", Gerber(1)}, {"gerber/notes.txt", "no layer here\n"}, {"bot.gbl", Gerber(2)},
        {"gerber/link.gtl", "", AE_IFLNK, "top.gtl"}};
    struct Case {
        const char* name;
        ArchiveKind kind;
        std::vector<ArchiveMember> members;
        QStringList layers;      // the members read
        QStringList leftOut;     // failures' paths, after the archive's own path
    };
    const Case cases[] = {
        {"board.tar", ArchiveKind::Tar, board, {"top.gtl", "bot.gbl"}, {"/notes.txt", ""}},
        {"board.tgz", ArchiveKind::TarGz, board, {"top.gtl", "bot.gbl"}, {"/notes.txt", ""}},
        {"board.zip", ArchiveKind::Zip, {board[0], board[1], board[2]}, {"top.gtl", "bot.gbl"}, {"/notes.txt"}},
        {"top.gtl.gz", ArchiveKind::Gz, {{"top.gtl", Gerber(3)}}, {"top.gtl"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeArchive(dir, QString::fromLatin1(c.name), c.kind, c.members);
        CVXJob job;
        QList<VXImportFailure> failures;
        EXPECT_EQ(VXImportReadableFilesIntoJob(job, {path}, &failures), c.layers.size());
        QStringList read;
        for (int i = 0; i < kVXDataLayerSlots; ++i)
            if (const CVXDataLayer* l = job.GetNthDataLayer(i); l && l->HasObjects()) {
                EXPECT_EQ(l->GetImportRecord().path, path);
                read << l->GetImportRecord().archiveMember;
            }
        read.sort();
        QStringList layers = c.layers;
        layers.sort();
        EXPECT_EQ(read, layers);
        QStringList leftOut;
        for (const VXImportFailure& f : failures) {
            leftOut << f.path.mid(path.size());
            EXPECT_FALSE(f.reason.isEmpty());
        }
        EXPECT_EQ(leftOut, c.leftOut);
        // The link member is named with why it was left out.
        if (c.leftOut.contains(""))
            EXPECT_TRUE(failures.back().reason.contains("gerber/link.gtl")) << failures.back().reason.toStdString();
        // The strict road reads the same layers, and stops at what it cannot read.
        CVXJob strict;
        QString error;
        EXPECT_EQ(VXImportFilesIntoJob(strict, {path}, &error), c.leftOut.isEmpty()) << error.toStdString();
        if (!c.leftOut.isEmpty())
            EXPECT_TRUE(error.startsWith(path + c.leftOut.front() + ':')) << error.toStdString();
        EXPECT_EQ(UnpackedFiles(), 0);
    }
}

// A member that unpacks to a flood stops the unpacking early, says so, and leaves nothing.
TEST(ArchiveImport, AnArchiveThatUnpacksToAFloodStopsAndSaysSo)
{
    QTemporaryDir dir;
    const std::string zeros(64 << 20, '0');
    for (ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::Gz}) {
        const QString path = MakeArchive(dir, kind == ArchiveKind::Zip ? "flood.zip" : "flood.gtl.gz", kind, {{"flood.gtl", zeros}});
        CVXJob job;
        QString error;
        EXPECT_FALSE(VXImportFilesIntoJob(job, {path}, &error));
        EXPECT_TRUE(error.startsWith(path + ':')) << error.toStdString();
        EXPECT_TRUE(error.contains("beyond the limit")) << error.toStdString();
        EXPECT_EQ(UnpackedFiles(), 0);
    }
}
