// The text listing: Latin-1, one CR LF per line, written whole or not at all.
#include "tooltablefixture.h"

#include "tooltables/vxtooltablectrl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(ToolTableTest, ListingMatchesTheGoldenFile)
{
    AddAperture(kShapeRound, 1'270'000);
    AddAperture(kShapeRectangle, 2'000'000, 1'000'000)->SetInvisibility(1);
    AddFormula(20);
    CVXAperture* custom = AddAperture(kShapeCustom, 0);
    custom->GetCustomToolDescription()->SetName(QStringLiteral("pads/r\u00e9sist.cap"));
    custom->SetUndefined(false); // named only: the file is never read here
    CVXToolTableCtrl grid;
    grid.SetToolList(apers);
    // The listing keeps the tables' order whatever the grid shows.
    grid.OnColumnClick(7);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.txt"));
    ASSERT_TRUE(grid.WriteTextListing(path, QStringLiteral("A1 Top\nUnits: mm")));
    const QByteArray written = ReadAll(path);
    EXPECT_EQ(written, ReadAll(QStringLiteral(LUMORA_TEST_DATA "/tooltables/listing.txt")));
    EXPECT_FALSE(written.contains("\r\r"));
    EXPECT_TRUE(written.contains("r\xe9sist"));
}

TEST_F(ToolTableTest, ListingOfAnEmptyDrillTableHasNoCaptions)
{
    CVXToolTableCtrl grid;
    grid.SetToolList(drills);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drills.txt"));
    ASSERT_TRUE(grid.WriteTextListing(path, {}));
    EXPECT_EQ(ReadAll(path), "\r\n");
}

TEST_F(ToolTableTest, AListingThatCannotBeWrittenKeepsTheOldFile)
{
    AddDrill(1'000'000);
    CVXToolTableCtrl grid;
    grid.SetToolList(drills);
    QTemporaryDir dir;
    // What is there (here a folder of that name) stays as it was.
    const QString path = dir.filePath(QStringLiteral("drills.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("drills.txt")));
    QFile inside(path + QStringLiteral("/keep"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("old");
    inside.close();
    ExpectMessages();
    EXPECT_FALSE(grid.WriteTextListing(path, QStringLiteral("R1")));
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_FALSE(Prompts()[0].isEmpty());
    EXPECT_EQ(ReadAll(path + QStringLiteral("/keep")), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}
