/*
 * Exercises unpacking from end to end: each archive is written to a temporary folder, opened with
 * CVXBaseCompressFile::Create and extracted, and the resulting names, contents, permissions and
 * error text are checked. Extracted files land below the folder VXCompressPrivateFolder gives,
 * which the tests share until Compress_component_shutdown removes it. Tests for leftovers
 * therefore compare with a count taken beforehand instead of expecting an empty folder. The halt
 * check serves both to stop an extraction and to look at the disk while one is running.
 */
#include "archivemaker.h"
#include "vxuz/vxcompress.h"
#include "vxdb/vxcomponent.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

namespace {

// The initialiser registers the environment before main runs, so the cache location is redirected
// before the first test asks for the private folder. GoogleTest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new CompressCacheEnvironment);


// A file that cannot be opened gives an empty array, so a comparison with expected content fails
// instead of the helper.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Compress, PlainFilesAreNotArchives)
{
    QTemporaryDir dir;
    const QString gbr = dir.path() + "/top.gbr";
    QFile f(gbr);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%FSLAX24Y24*%\n%MOIN*%\nM02*\n");
    // Create reads the file by its path, so the buffered text has to be on disk first.
    f.close();
    EXPECT_EQ(CVXBaseCompressFile::Create(gbr, 0), nullptr);
    // A missing file gives null as well, whatever its suffix promises.
    EXPECT_EQ(CVXBaseCompressFile::Create(dir.path() + "/missing.zip", 0), nullptr);
}

TEST(Compress, MemberNamesNeverFormAPath)
{
    QTemporaryDir dir;
    // Only the last part of each name is kept: the first three all become x, and the backslashes
    // count as separators, leaving y.gbr. Nothing usable remains of "..", which becomes "member".
    // The space, the asterisk and the question mark of the last name each turn into an underscore.
    const QString zip = MakeArchive(dir, "evil.zip", ArchiveKind::Zip,
                                    {{"../x", "one"}, {"/abs/x", "two"}, {"a/../../x", "three"}, {"C:\\dos\\y.gbr", "four"},
                                     {"..", "five"}, {"we ird*name?.gtl", "six"}});
    auto c = CVXBaseCompressFile::Create(zip, 0);
    ASSERT_NE(c, nullptr);
    QStringList files;
    ASSERT_TRUE(c->Extract(files)) << c->GetError().toStdString();
    ASSERT_EQ(files.size(), 6);
    const QString root = VXCompressPrivateFolder();
    QStringList names;
    QSet<QString> parents;
    for (const QString& f : files) {
        EXPECT_TRUE(f.startsWith(root + "/")) << f.toStdString();
        // canonicalFilePath resolves links and dots and is empty for a missing file, so equality
        // shows that the file exists exactly where its path says.
        EXPECT_EQ(QFileInfo(f).canonicalFilePath(), f);
        names << QFileInfo(f).fileName();
        parents << QFileInfo(f).path();
    }
    EXPECT_EQ(names, (QStringList{"x", "x", "x", "y.gbr", "member", "we_ird_name_.gtl"}));
    EXPECT_EQ(parents.size(), 6); // a folder of its own for every member
    // Three members are called x; separate folders keep the later ones from overwriting the first.
    EXPECT_EQ(ReadAll(files[2]), "three");
    // Nothing landed beside the archive or above the private folder.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).path() + "/x"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the folder is open to its
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(files[0]).constData(), &st), 0);
    // MakeArchive stores 0644 for each member, so 0600 shows that the archive's permissions are
    // not taken over.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Compress, SingleGzipKeepsTheDesignersName)
{
    QTemporaryDir dir;
    const QString gz = MakeArchive(dir, "board.gtl.gz", ArchiveKind::Gz, {{"data", "%FSLAX24Y24*%\nM02*\n"}});
    auto c = CVXBaseCompressFile::Create(gz, 0);
    ASSERT_NE(c, nullptr);
    QStringList files;
    ASSERT_TRUE(c->Extract(files));
    ASSERT_EQ(files.size(), 1);
    // The member was written as "data"; the name comes from the archive's own, board.gtl.gz
    // without its .gz.
    EXPECT_EQ(QFileInfo(files[0]).fileName(), "board.gtl");
    EXPECT_EQ(ReadAll(files[0]), "%FSLAX24Y24*%\nM02*\n");
}

TEST(Compress, TarGzWithLinksAndFolders)
{
    QTemporaryDir dir;
    const QString tgz = MakeArchive(dir, "job.tar.gz", ArchiveKind::TarGz,
                                    {{"gerber/", "", AE_IFDIR},
                                     {"gerber/top.gtl", "T"},
                                     {"gerber/bot.gbl", "B"},
                                     {"drill.drl", "D"},
                                     {"gerber/link.gtl", "", AE_IFLNK, "/etc/passwd"}});
    auto c = CVXBaseCompressFile::Create(tgz, 0);
    ASSERT_NE(c, nullptr);
    QStringList files;
    ASSERT_TRUE(c->Extract(files));
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    // The folder and the link are left out, and the files come in archive order.
    EXPECT_EQ(names, (QStringList{"top.gtl", "bot.gbl", "drill.drl"}));
    // A skipped link does not make Extract fail, so the error text can be filled although the
    // result was true.
    EXPECT_TRUE(c->GetError().contains("gerber/link.gtl")) << c->GetError().toStdString();
}

TEST(Compress, LimitsFailAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    // Too many members.
    std::vector<ArchiveMember> many;
    // One more than the 1000 members the error text names.
    for (int i = 0; i < 1001; ++i)
        many.push_back({"f" + std::to_string(i), "x"});
    const QString zip = MakeArchive(dir, "many.zip", ArchiveKind::Zip, many);
    auto c = CVXBaseCompressFile::Create(zip, 0);
    ASSERT_NE(c, nullptr);
    const QString root = VXCompressPrivateFolder();
    const auto countFiles = [&] {
        int n = 0;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // The pid file belongs to the private folder itself and is not an extracted member.
            n += it.fileName() != "pid";
        }
        return n;
    };
    // Counted after Create and before Extract, so a difference later can only come from the
    // extraction.
    const int before = countFiles();
    QStringList files;
    EXPECT_FALSE(c->Extract(files));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(c->GetError().contains("more than 1000 members"));
    EXPECT_EQ(countFiles(), before);
    // A member that unpacks to far more than the archive's size.
    const QString bomb = MakeArchive(dir, "bomb.gtl.gz", ArchiveKind::Gz, {{"data", std::string(4 << 20, '0')}});
    // 4 << 20 is 4 MiB of one repeated character, which gzip packs into a few KiB.
    auto b = CVXBaseCompressFile::Create(bomb, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->Extract(files));
    EXPECT_TRUE(b->GetError().contains("beyond the limit"));
    EXPECT_EQ(countFiles(), before);
    // A halt from the status line stops and cleans up likewise.
    const QString ok = MakeArchive(dir, "ok.zip", ArchiveKind::Zip, {{"a.gbr", "a"}});
    auto h = CVXBaseCompressFile::Create(ok, 0);
    // The archive is tiny and valid, so only the halt can make this extraction fail.
    h->SetHaltCheck([] { return true; });
    EXPECT_FALSE(h->Extract(files));
    EXPECT_EQ(countFiles(), before);
}

// A flood hidden in a large archive stops within its first packed blocks, not after the ratio
// limit's worth of the whole archive was written; a member whose stated size is beyond the limit
// is refused before anything of it is written.
TEST(Compress, AFloodStopsEarlyAndSaysHowFarItGot)
{
    QTemporaryDir dir;
    // 64 gzip members of 16 MiB of zeros each, one after the other: 1 GiB from about 1 MiB.
    const QString one = MakeArchive(dir, "one.gz", ArchiveKind::Gz, {{"data", std::string(16 << 20, '0')}});
    // Gzip members may simply follow one another and unpack as one stream, so repeating these
    // packed bytes 64 times multiplies the output without building 1 GiB in memory.
    const QByteArray member = ReadAll(one);
    const QString flood = dir.path() + "/flood.gtl.gz";
    {
        // The inner block closes the file, and so flushes it, before Create opens it.
        QFile f(flood);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 64; ++i)
            f.write(member);
    }
    const QString root = VXCompressPrivateFolder();
    int64_t most = 0;
    // A halt check used as a probe: it returns false to let the extraction go on and keeps the
    // largest total size seen. A look afterwards would come too late, since a failed extraction
    // removes its files.
    const auto written = [&] {
        int64_t n = 0;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            n += QFileInfo(it.next()).size();
        most = std::max(most, n);
        return false;
    };
    auto c = CVXBaseCompressFile::Create(flood, 0);
    ASSERT_NE(c, nullptr);
    c->SetHaltCheck(written);
    QStringList files;
    EXPECT_FALSE(c->Extract(files));
    EXPECT_TRUE(c->GetError().contains("stopped at")) << c->GetError().toStdString();
    EXPECT_TRUE(c->GetError().contains("beyond the limit")) << c->GetError().toStdString();
    // 32 MiB equals two of the 64 members, far below the 1 GiB of the whole stream.
    EXPECT_LT(most, int64_t(32) << 20);
    // Stated in a zip's header: refused before a byte is written.
    const QString zip = MakeArchive(dir, "flood.zip", ArchiveKind::Zip, {{"flood.gtl", std::string(64 << 20, '0')}});
    auto z = CVXBaseCompressFile::Create(zip, 0);
    ASSERT_NE(z, nullptr);
    most = 0;
    z->SetHaltCheck(written);
    EXPECT_FALSE(z->Extract(files));
    EXPECT_TRUE(z->GetError().contains("beyond the limit")) << z->GetError().toStdString();
    // most was reset before this run, so 0 means that no halt check saw a byte on disk before the
    // refusal.
    EXPECT_EQ(most, 0);
}

TEST(Compress, EncryptedMembersAreSkipped)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/locked.zip";
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // MakeArchive cannot encrypt, so this archive is written by hand. The encryption and
    // passphrase are set before the file is opened for writing.
    ASSERT_EQ(archive_write_set_options(a, "zip:encryption=zipcrypt"), ARCHIVE_OK);
    archive_write_set_passphrase(a, "secret");
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "top.gtl");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, 3);
    archive_write_header(a, e);
    archive_write_data(a, "abc", 3);
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    auto c = CVXBaseCompressFile::Create(path, 0);
    ASSERT_NE(c, nullptr);
    QStringList files;
    // The locked member was the only one, so nothing is extracted and the call fails; in the tar
    // test a skipped link left other files and the call succeeded.
    EXPECT_FALSE(c->Extract(files));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(c->GetError().contains("top.gtl")) << c->GetError().toStdString();
}

TEST(Compress, FoldersOfEndedProcessesAreRemoved)
{
    const QString root = VXCompressPrivateFolder();
    ASSERT_FALSE(root.isEmpty());
    const QString base = QFileInfo(root).path();
    // A folder whose owner is gone, and one whose pid file names this process.
    const QString stale = base + "/stale1";
    // The subfolder makes the stale folder non-empty, so removing it has to be recursive.
    ASSERT_TRUE(QDir().mkpath(stale + "/1"));
    QFile pid(stale + "/pid");
    ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
    // Far above the highest process number Linux hands out, so no running process can own the
    // folder.
    pid.write("2147483000");
    pid.close();
    // Drops this process's own folder, so that the next request has to create one anew; the stale
    // neighbour must be gone by the time that request returns.
    Compress_component_shutdown();
    EXPECT_FALSE(QFileInfo::exists(root));
    const QString again = VXCompressPrivateFolder();
    EXPECT_FALSE(again.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(again + "/pid"));
}

TEST(Compress, ComponentRecord)
{
    appinfo_struct info;
    // The caller owns the record and init fills it in. The values are pinned literally below, so a
    // change to them has to be made here too.
    Compress_component_init(&info, 12);
    EXPECT_EQ(info.name, "Compression");
    EXPECT_EQ(info.version, "1.0.6");
    EXPECT_EQ(info.build, 2000092217);
}

} // namespace
