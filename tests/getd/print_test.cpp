// The printout of a run: appended to a text file or drawn on a (PDF) printer, with the print
// destination and print file dialogs and what they remember.

#include "gdtest.h"

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace gdtest;
using namespace vxgd;

// Runs real dialogs whose user is a set of scripts queued beforehand: one for the destination
// dialog, one answer for the file or printer dialog, and one that presses Print in the dialog
// under test. The answers must be queued before the run starts, because the call returns only when
// the dialog has ended. Afterwards the tests read the file written, or the recorded requests and
// messages. Output goes to a temporary directory owned by the fixture, apart from one case that
// writes to a device.
class PrintTest : public GetdataTest {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // A file that cannot be opened reads as empty, so a printout that was never written shows up
    // as a failed comparison.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The destination dialog's answer: text file or printer, optionally "do not display again".
    static void ChooseDestination(bool textFile, bool suppress = false, bool expectTextFilePreselected = false)
    {
        // The script runs after this function has returned, so it captures its arguments by value.
        // Control 10008 selects the text file, 10007 the printer, and 10009 suppresses the dialog
        // in future. The preselection is checked before the first click changes it.
        ModalDriverSeam().Expect(CVXPrintDestDlg::IDD, [=](QDialog& d) {
            EXPECT_EQ(static_cast<QAbstractButton*>(vx::FindControl(&d, 10008))->isChecked(), expectTextFilePreselected);
            vx::test::Click(d, textFile ? 10008 : 10007);
            if (suppress)
                vx::test::Click(d, 10009);
            vx::test::Click(d, vx::IDOK);
        });
    }
    void PrintToPdf(const QString& path)
    {
        // The setup stays in force for every later print of the test, while the answer queued
        // below serves a single printer dialog.
        SetPrinterSetup([path](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
        });
        ScriptedUiSeam().AnswerPrint({});
    }

    QTemporaryDir m_dir;
};

TEST_F(PrintTest, ATextPrintoutAppendsTheFieldsWithoutMnemonics)
{
    QFile old(Path("out.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\n");
    // Closing flushes the old line to disk, so the library finds it there when it appends.
    old.close();
    QString name = "Board";
    uint32_t count = 3, extra = 5;
    GetdataItem items[] = {Item(&name, GD_TEXT, 10, "&Name"), Item(&count, GD_ULONG, 4, "Fish && Chips"),
                           Item(&extra, GD_ULONG | GD_PRINT_BREAK, 4, "&Extra")};
    ChooseDestination(true);
    ScriptedUiSeam().AnswerFileDialog({true, {Path("out.txt")}, 0});
    // Printing leaves the dialog open, so the script still has to end it.
    ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
        vx::test::Click(host, ID_PRINT);
        EXPECT_FALSE(host.IsEnded());
        host.accept();
    });
    // The header function is called for two lines, numbered from 0. The trailing 7 fills the
    // caption's %d, which gives "Print 7".
    GetdataDoModalWithHeaderLines(nullptr, 0, items, 3, 0, 2,
                                  [](CVXJob*, GetdataItem*, int line, QString* text, int) {
                                      *text = QString("Header %1").arg(line + 1);
                                      return 0;
                                  },
                                  "Print %d", 7);
    // The earlier line survives. In labels a marking '&' disappears and a doubled one prints once.
    // The empty line before Extra comes from its GD_PRINT_BREAK flag.
    EXPECT_EQ(Read(Path("out.txt")), "earlier\n"
                                     "\n        Print 7\n\n"
                                     "  \n"
                                     "Header 1\nHeader 2\n\n"
                                     "Name : Board\n"
                                     "Fish & Chips : 3\n"
                                     "\nExtra : 5\n");
    const vx::FileDialogRequest& r = ScriptedUiSeam().FileRequests()[0];
    EXPECT_EQ(r.mode, vx::FileDialogRequest::Save);
    EXPECT_EQ(r.fileName, "Print 7") << "the caption is the name offered";
    EXPECT_EQ(r.filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(r.defaultSuffix, "txt");
    EXPECT_EQ(r.checkBoxText, "&Retain file name for subsequent print-to-file operations");
    // The file is appended to, so there is nothing to ask about overwriting.
    EXPECT_FALSE(r.overwritePrompt);
}

TEST_F(PrintTest, ASheetWritesEveryPageUnderItsCaption)
{
    uint32_t a = 1, b = 2;
    GetdataItem items[] = {Item(&a, GD_ULONG, 4, "A"), Item(&b, GD_ULONG, 4, "B")};
    items[0].page = "First";
    items[1].page = "Second";
    ChooseDestination(true);
    ScriptedUiSeam().AnswerFileDialog({true, {Path("sheet.txt")}, 0});
    // Print is pressed with the sheet on its first page, yet both pages must come out. Cancel
    // afterwards does not take the printout back.
    ExpectSheet([](CVXPropertySheet& sheet) {
        sheet.Button(ID_PRINT)->click();
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    GetdataDoModal(nullptr, 0, items, 2, 0, "Sheet");
    EXPECT_EQ(Read(Path("sheet.txt")), "\n        Sheet\n\n"
                                       "\n[First]\n  \nA : 1\n"
                                       "\n[Second]\n  \nB : 2\n");
}

TEST_F(PrintTest, AFileThatCannotBeOpenedOrWrittenIsReportedAndTheDialogStays)
{
    struct Case {
        QString path;
        const char* message;
    };
    // The first path lies in a directory that does not exist and the second is itself a directory,
    // so both fail on opening. The Linux device /dev/full opens normally and fails only once data
    // is written.
    const Case cases[] = {
        {Path("missing/out.txt"), "Cannot open output file for print operation"},
        {m_dir.path(), "Cannot open output file for print operation"},
        // A full device: the printout does not pass for finished.
        {"/dev/full", "Cannot write output file for print operation"},
    };
    uint32_t a = 1;
    GetdataItem item = Item(&a, GD_ULONG, 4, "A");
    for (const Case& c : cases) {
        // Clearing first leaves just this case's message in the log for the comparison below.
        Prompter().Clear();
        Prompter().Answer(vx::IDOK);
        ChooseDestination(true);
        ScriptedUiSeam().AnswerFileDialog({true, {c.path}, 0});
        ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
            vx::test::Click(host, ID_PRINT);
            EXPECT_FALSE(host.IsEnded());
            host.reject();
        });
        GetdataDoModal(nullptr, 0, &item, 1, 0, "Fail");
        EXPECT_EQ(PromptTexts(), QStringList{c.message}) << c.path.toStdString();
    }
}

TEST_F(PrintTest, APrinterGetsTheCaptionAndTheFieldsPageAfterPage)
{
    // Sized once and never grown, so the addresses stored in the items stay valid.
    std::vector<uint32_t> values(120, 42);
    std::vector<GetdataItem> items;
    for (int i = 0; i < 120; ++i)
        items.push_back(Item(&values[size_t(i)], GD_ULONG, 4, QString("Value %1").arg(i)));
    for (GetdataItem& i : items)
        i.page = "All";
    ChooseDestination(false);
    PrintToPdf(Path("out.pdf"));
    ExpectSheet([](CVXPropertySheet& sheet) {
        sheet.Button(ID_PRINT)->click();
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    GetdataDoModal(nullptr, 0, items.data(), int(items.size()), 0, "Many");
    const QByteArray pdf = Read(Path("out.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // Counts page objects by the character after the name, so that "/Type /Pages", the page tree,
    // is not taken for a page.
    EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2)
        << "120 lines take more than one page";
    // However many pages come out, the printer dialog is asked once.
    EXPECT_EQ(ScriptedUiSeam().Log().size(), 1);
}

TEST_F(PrintTest, APrinterThatCannotStartIsReportedAndTheDialogStays)
{
    uint32_t a = 1;
    GetdataItem item = Item(&a, GD_ULONG, 4, "A");
    Prompter().Answer(vx::IDOK);
    ChooseDestination(false);
    PrintToPdf(Path("missing/out.pdf"));
    ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
        // F11 has the same effect as the Print button. The key goes to the focused widget, not
        // necessarily to the host.
        Press(&host, Qt::Key_F11);
        EXPECT_FALSE(host.IsEnded());
        host.accept();
    });
    // The failed print does not spoil the run: accepting the dialog still gives 1.
    EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Printer"), 1);
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "PrintDialog : No such file or directory");
}

TEST_F(PrintTest, ARetainedFileIsOfferedNextTimeAndASuppressedDialogStaysAway)
{
    uint32_t a = 1;
    GetdataItem item = Item(&a, GD_ULONG, 4, "A");
    vx::FileDialogResult retained{true, {Path("kept.txt")}, 0};
    // The ticked box is what makes the path come back in the second request.
    retained.checkBoxChecked = true;

    ChooseDestination(true);
    ScriptedUiSeam().AnswerFileDialog(retained);
    // The next Print: text file preselected, the same path offered, the box still ticked.
    ChooseDestination(true, false, true);
    ScriptedUiSeam().AnswerFileDialog({true, {Path("kept.txt")}, 0});
    ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
        vx::test::Click(host, ID_PRINT);
        vx::test::Click(host, ID_PRINT);
        host.reject();
    });
    GetdataDoModal(nullptr, 0, &item, 1, 0, "Retain");
    ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 2);
    const vx::FileDialogRequest& second = ScriptedUiSeam().FileRequests()[1];
    EXPECT_EQ(second.folder, m_dir.path());
    EXPECT_EQ(second.fileName, "kept.txt");
    EXPECT_TRUE(second.checkBoxChecked);
    // The caption is printed once per printout, so its count is the number of printouts in the
    // file.
    EXPECT_EQ(Read(Path("kept.txt")).count("Retain"), 2) << "appended twice";

    // Printer with "do not display again": later prints go straight to the printer dialog.
    ChooseDestination(false, true, false);
    ScriptedUiSeam().AnswerPrint({});
    ScriptedUiSeam().AnswerPrint({});
    PrintToPdf(Path("one.pdf"));
    // Drops the answers queued so far, including the one from PrintToPdf, and starts the log
    // afresh, so the final count covers this run alone. The printer setup is kept elsewhere and
    // stays.
    ScriptedUiSeam().Clear();
    ScriptedUiSeam().AnswerPrint({});
    ScriptedUiSeam().AnswerPrint({});
    ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
        vx::test::Click(host, ID_PRINT);
        vx::test::Click(host, ID_PRINT);
        host.reject();
    });
    GetdataDoModal(nullptr, 0, &item, 1, 0, "Suppressed");
    int destinations = 0;
    // The dialogs under test are recorded as runs too, so only those with the destination template
    // are counted.
    for (const auto& run : ModalDriverSeam().Runs())
        destinations += run.templateId == CVXPrintDestDlg::IDD ? 1 : 0;
    EXPECT_EQ(destinations, 3) << "two in the first run, one in the second";
    EXPECT_EQ(ScriptedUiSeam().Log().size(), 2);
}

} // namespace
