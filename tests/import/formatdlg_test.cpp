#include "import/vxformatdlg.h"

#include "importfixture.h"

namespace {

class FormatDialog : public ImportTest {};

TEST_F(FormatDialog, DigitCountsOutsideOneToSevenAreRefused)
{
    CVXImportDialogs dialogs;
    CVXImportListNode node(&job, dir.filePath(QStringLiteral("holes.drl")));
    node.m_nLoadFlavor = LF_NCDRILL;
    vx::test::ModalDriverSeam().Expect<CVXImportFormatDlg>([](CVXImportFormatDlg& d) {
        vx::test::Type(d, CVXImportFormatDlg::IDC_INT_DIGITS, QStringLiteral("9"));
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

} // namespace
