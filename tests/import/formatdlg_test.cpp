/*
 * Drives the number format dialog and checks what it leaves in an import node's load parameters
 * and how the reader then scales coordinates. The script for the dialog is registered with Expect
 * before the call that opens it. One test calls the dialogs object directly; the other installs it
 * globally so that the node's DoFormat reaches it, and then imports the file.
 */
#include "import/vxformatdlg.h"

#include "importfixture.h"

#include <QComboBox>

namespace {

class FormatDialog : public ImportTest {};

TEST_F(FormatDialog, DigitCountsOutsideOneToSevenAreRefused)
{
    CVXImportDialogs dialogs;
    CVXImportListNode node(&job, dir.filePath(QStringLiteral("holes.drl")));
    node.m_nLoadFlavor = LF_NCDRILL;
    vx::test::ModalDriverSeam().Expect<CVXImportFormatDlg>([](CVXImportFormatDlg& d) {
        vx::test::Type(d, CVXImportFormatDlg::IDC_INT_DIGITS, QStringLiteral("9"));
        // OnOK raises the warning about the 9 at once, so the answer must be waiting. The dialog
        // then stays open and the same session goes on with valid digits.
        vx::test::Prompter().Answer(kVXAnswerOk);
        d.OnOK();
        EXPECT_FALSE(d.IsEnded());
        vx::test::Type(d, CVXImportFormatDlg::IDC_INT_DIGITS, QStringLiteral("3"));
        vx::test::Type(d, CVXImportFormatDlg::IDC_DEC_DIGITS, QStringLiteral("5"));
        d.OnOK();
    });
    ASSERT_TRUE(dialogs.EditFormat(node));
    EXPECT_EQ(node.m_params.GetLoadPDF().intDigits, 3);
    EXPECT_EQ(node.m_params.GetLoadPDF().decDigits, 5);
    EXPECT_FALSE(node.m_params.IsGuessedPDF());
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("Please enter an integer between 1 and 7.")});
}

TEST_F(FormatDialog, TheReaderTakesTheFormatChosenForAFile)
{
    // The file states no number format: without a choice it is read as the guess says.
    const QString path = MakeFile(QStringLiteral("holes.drl"), "M48\nT1C0.8\n%\nT1\nX012500Y005000\nM30\n");
    CVXImportDialogs dialogs;
    // The global hook now points at a local object. It is reset right after DoFormat, ahead of the
    // ASSERT, because a failing ASSERT returns from the test and would leave the pointer dangling.
    VXSetImportDialogs(&dialogs);
    CVXImportListNode node = Node(path);
    ASSERT_EQ(node.m_nLoadFlavor, LF_NCDRILL);
    vx::test::ModalDriverSeam().Expect<CVXImportFormatDlg>([](CVXImportFormatDlg& d) {
        qobject_cast<QComboBox*>(d.GetDlgItem(CVXImportFormatDlg::IDC_UNITS))->setCurrentIndex(1);
        vx::test::Type(d, CVXImportFormatDlg::IDC_INT_DIGITS, QStringLiteral("4"));
        vx::test::Type(d, CVXImportFormatDlg::IDC_DEC_DIGITS, QStringLiteral("2"));
        qobject_cast<QComboBox*>(d.GetDlgItem(CVXImportFormatDlg::IDC_ZEROS))->setCurrentIndex(0);
        d.OnOK();
    });
    const bool chosen = node.DoFormat();
    VXSetImportDialogs(nullptr);
    ASSERT_TRUE(chosen);
    const CVXProgrammableDataFormat format = node.m_params.GetLoadPDF();
    EXPECT_TRUE(node.GetIsConfidentInLoadParamsGuess());
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* holes = job.GetNthDataLayer(0);
    ASSERT_EQ(holes->CountPoints(), 1);
    // 0125.00 mm, 0050.00 mm as chosen.
    EXPECT_EQ((*holes->Points().GetChunk(0))[0].GetX(), 125'000'000);
    // Y005000 with four integer and two decimal digits is 0050.00 mm; at 1,000,000 units to the
    // millimetre that gives 50,000,000.
    EXPECT_EQ((*holes->Points().GetChunk(0))[0].GetY(), 50'000'000);
    // The import itself must not replace the chosen format with a guess.
    EXPECT_EQ(node.m_params.GetLoadPDF(), format);
}

} // namespace
