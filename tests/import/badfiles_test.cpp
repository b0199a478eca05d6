// Chosen files that cannot be imported: each shows the red cross, is refused with a message that
// names it, and leaves the job as it was.
#include "import/vximportcommon.h"
#include "import/vxverifytypes.h"

#include "importfixture.h"

#include "vxdb/vxarchive.h"

#include <QBuffer>

namespace {

class BadImportFiles : public ImportTest {
protected:
    QByteArray Data(const QString& relative)
    {
        QFile f(TestData(relative));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        return f.readAll();
    }
    // A native aperture table one tool beyond what a table holds.
    static QByteArray TooManyTools()
    {
        // The bound is inclusive, so kVXMaxTools + 1 tools are written, each with its own select
        // code. Serialize writes the bytes itself, which leaves the count as the reason for
        // refusal.
        CVXAperList list;
        for (int i = 0; i <= kVXMaxTools; ++i)
            list.AppendNewTool(true)->SetToolSelectCode(10 + i);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CVXArchive ar(&buffer, CVXArchive::store, QStringLiteral("huge.apr"));
        list.Serialize(ar, nullptr);
        return bytes;
    }
};

TEST_F(BadImportFiles, AreRefusedNamingTheFileAndImportNothing)
{
    QByteArray spoiled = Data(QStringLiteral("import/toollists/board.apr"));
    // XOR with a nonzero value is certain to change the byte, while the length stays the same.
    // That sets this case apart from the truncated file.
    spoiled[0x90] = char(spoiled[0x90] ^ 0x5a);
    const QList<QPair<QString, QByteArray>> cases = {
        {QStringLiteral("empty.gbr"), QByteArray()},
        {QStringLiteral("SE_SG_IF_V2.DRL"), Data(QStringLiteral("import/protel-pnp/SE_SG_IF_V2.DRL"))},
        {QStringLiteral("cut.apr"), Data(QStringLiteral("import/toollists/board.apr.truncated"))},
        {QStringLiteral("spoiled.apr"), spoiled},
        {QStringLiteral("huge.apr"), TooManyTools()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        // Prompts pile up over the cases, so each case counts from here.
        const qsizetype before = Prompts().size();
        CVXImportNodeArray files{Node(MakeFile(name, bytes))};
        // A reference into the array that the dialog works on, so the checks after the dialog see
        // the same node.
        CVXImportListNode& node = files.front();
        node.m_bInclude = true; // ticked by the user
        EXPECT_EQ(VXVerifyTypesIcon(node), VXICON_FAILED);
        CVXImportVerifyTypesDlg dialog(&files);
        vx::test::Prompter().Answer(kVXAnswerOk);
        // OnOK must leave the dialog open after the refusal. The script then has to end it with
        // Cancel, or DoModal would not return.
        vx::test::ModalDriverSeam().Expect<CVXImportVerifyTypesDlg>([](CVXImportVerifyTypesDlg& d) {
            d.OnOK();
            EXPECT_FALSE(d.IsEnded());
            d.EndDialog(vx::IDCANCEL);
        });
        dialog.DoModal();
        ASSERT_EQ(Prompts().size(), before + 1);
        // The message starts with the bare file name, not with its path.
        EXPECT_TRUE(Prompts().back().startsWith(name + QStringLiteral(": Cannot import"))) << Prompts().back().toStdString();
        // Nor does the import library take it when asked.
        const bool imported =
            node.IsToolTableType() ? node.ImportToolTableFile() : node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0) != 0;
        EXPECT_FALSE(imported);
        // The job is shared by all the cases, so anything an earlier one left behind would fail
        // here as well.
        EXPECT_TRUE(job.IsEmpty());
    }
}

TEST_F(BadImportFiles, AFileGoneAfterVerifyTypesIsRefusedNamingIt)
{
    CVXImportListNode node = Node(CopyData(QStringLiteral("gerber/example_flash_circle.gbr"), QStringLiteral("top.gbr")));
    // The file has to pass as importable while it exists; only then does the failure below come
    // from its removal.
    ASSERT_TRUE(node.OkForImport());
    ASSERT_TRUE(QFile::remove(node.GetFullFilename()));
    // The import reports 0 layers and leaves the reason on the node, where the caller can read it.
    EXPECT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 0);
    EXPECT_TRUE(node.IsLoadFailure());
    EXPECT_TRUE(node.GetImportErrorStr().contains(QStringLiteral("top.gbr")));
    EXPECT_TRUE(job.IsEmpty());
}

} // namespace
