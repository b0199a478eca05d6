// Every fixture file through recognition and import as the import dialog does it: each one is
// imported, or refused with a message that names the file (and the line, for a file that reads
// wrong), and a refused file leaves the job empty. Archives are unpacked first and their members
// swept the same way.
#include "testfiles.h"
#include "vxip/vxinputs.h"
#include "vxuz/vxcompress.h"

#include "vxdb/vxjob.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Fixtures made to be refused, relative to tests/data.
const std::set<std::string> kBadOnPurpose = {"gerber/test_syntax_error.gbr", "excellon/test_syntax_error.exc"};

bool IsNotes(const std::string& name)
{
    return name.starts_with("README") || name.starts_with("LICENSE");
}

struct Tally {
    int imported = 0;
    int refused = 0;
};

void ImportOrRefuse(const QString& path, const std::string& rel, Tally& tally)
{
    SCOPED_TRACE(rel);
    const std::string name = QFileInfo(path).fileName().toStdString();
    const QString qname = QString::fromStdString(name);
    CVXJob job;
    CVXImportListNode node(&job, path);
    const bool recognized = node.Recognize() && node.IsLyrImportFileType();
    if (IsNotes(name)) {
        EXPECT_FALSE(recognized);
        EXPECT_EQ(node.GetImportErrorStr(), qname + ": the file type was not recognised");
        EXPECT_TRUE(job.IsEmpty());
        ++tally.refused;
        return;
    }
    ASSERT_TRUE(recognized) << node.GetImportErrorStr().toStdString();
    const int r = node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0);
    if (kBadOnPurpose.count(rel)) {
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(node.IsLoadFailure());
        const QRegularExpression form("^" + QRegularExpression::escape(qname) + ": line [0-9]+: \\S.*$");
        EXPECT_TRUE(form.match(node.GetImportErrorStr()).hasMatch()) << node.GetImportErrorStr().toStdString();
        EXPECT_TRUE(job.IsEmpty());
        ++tally.refused;
    } else {
        EXPECT_EQ(r, 1) << node.GetImportErrorStr().toStdString();
        EXPECT_NE(job.GetNthDataLayer(0), nullptr);
        ++tally.imported;
    }
}

TEST(FixtureSweep, EveryFileImportsOrIsRefusedWithAMessage)
{
    Tally tally;
    int members = 0;
    for (const char* folder : {"gerber", "excellon", "archives"}) {
        const std::filesystem::path dir = TestDataPath(folder);
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file())
                continue;
            const std::string rel = std::filesystem::relative(e.path(), TestDataPath("")).generic_string();
            const QString path = QString::fromStdString(e.path().string());
            if (std::unique_ptr<CVXBaseCompressFile> archive = CVXBaseCompressFile::Create(path, 0)) {
                QStringList unpacked;
                ASSERT_TRUE(archive->Extract(unpacked)) << rel << ": " << archive->GetError().toStdString();
                for (const QString& member : unpacked) {
                    ImportOrRefuse(member, rel + "/" + QFileInfo(member).fileName().toStdString(), tally);
                    ++members;
                }
                continue;
            }
            ImportOrRefuse(path, rel, tally);
        }
    }
    Compress_component_shutdown();
    // The folders are all there: a wrong path must not pass as an empty sweep.
    EXPECT_GE(tally.imported, 50);
    EXPECT_GE(tally.refused, 8);
    EXPECT_EQ(members, 5); // two drill files and three Gerber files
}

} // namespace
