// File-name fields: the checks of each kind against real files, the questions and their
// answers, the default extension, the remembered folder and browsing.

#include "gdtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace gdtest;
using namespace vxgd;

// Each test gets its own temporary folder, removed with the fixture, and holding three obstacles:
// a readable file, a folder whose name looks like a file's, and an extensionless file that paths
// can wrongly run through. Tests script the prompt answers and a dialog callback first, then call
// GetdataDoModal, which runs the callback while the dialog is up, so locals captured by reference
// are still alive.
class FileNameTest : public GetdataTest {
protected:
    void SetUp() override
    {
        GetdataTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        Write(Path("exists.txt"), "kept");
        QDir(m_dir.path()).mkdir("folder.txt");
        Write(Path("plain"), "a file where a folder should be");
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Opening with WriteOnly truncates, so a repeated call resets the content. The function must
    // return void for ASSERT_TRUE to compile, and a failure there leaves only this helper, not its
    // caller.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
};

// The outcome is read from the focus: a refused name keeps it in the file field, an accepted one
// lets it move on.
enum Outcome { Accepted, Refused };

TEST_F(FileNameTest, EachKindChecksWhatItNeeds)
{
    struct Case {
        int kind;
        const char* name; // in the temporary folder; empty: nothing typed
        int answer;       // the question's scripted answer; 0: no question
        Outcome outcome;
        uint32_t message; // 0: no message
    };
    // The same name gets different verdicts by kind. "plain/sub.txt" runs through an ordinary
    // file, so GD_OUTFILE refuses it, while GD_FILENAME accepts it without a message. An empty
    // name is refused for GD_INFILE but accepted for GD_OPT_INFILE and GD_OUTFILE.
    const Case cases[] = {
        {GD_INFILE, "exists.txt", 0, Accepted, 0},
        {GD_INFILE, "missing.txt", 0, Refused, IDS_NOT_READABLE},
        {GD_INFILE, "folder.txt", 0, Refused, IDS_NOT_READABLE},
        {GD_INFILE, "\"exists.txt\"", 0, Refused, IDS_NOT_READABLE},
        {GD_INFILE, "", 0, Refused, IDS_NOT_READABLE},
        {GD_OPT_INFILE, "", 0, Accepted, 0},
        {GD_OPT_INFILE, "missing.txt", 0, Refused, IDS_NOT_READABLE},
        {GD_FILENAME, "plain/sub.txt", 0, Accepted, 0},
        {GD_OUTFILE, "new.txt", 0, Accepted, 0},
        {GD_OUTFILE, "exists.txt", vx::IDNO, Refused, IDS_OVERWRITE_QUESTION},
        {GD_OUTFILE, "exists.txt", vx::IDYES, Accepted, IDS_OVERWRITE_QUESTION},
        {GD_OUTFILE, "folder.txt", 0, Refused, IDS_NOT_WRITABLE},
        {GD_OUTFILE, "plain/sub.txt", 0, Refused, IDS_NOT_WRITABLE},
        {GD_OUTFILE, "nowhere/new.txt", 0, Refused, IDS_NOT_WRITABLE},
        {GD_OUTFILE, "", 0, Accepted, 0},
        {GD_APPENDFILE, "exists.txt", vx::IDYES, Accepted, IDS_APPEND_QUESTION},
        {GD_APPENDFILE_NO, "plain/sub.txt", 0, Refused, IDS_NOT_WRITABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
        Prompter().Clear();
        // A plain notice has answer 0 in the table and is dismissed with IDOK. Nothing is queued
        // where no message is expected.
        if (c.message)
            Prompter().Answer(c.answer ? c.answer : vx::IDOK);
        QString file;
        uint32_t other = 0;
        // The second field is there to receive the focus, since leaving the file field is what
        // sets off the check.
        GetdataItem items[] = {Item(&file, c.kind, GetdataParam(nullptr), "Output"), Item(&other, GD_ULONG, 4, "Other")};
        // A leading quote has to stand before the folder, not before the file name: "exists.txt"
        // in quotes becomes a quote, the full path, then the closing quote. An empty name stays
        // empty, because joining it to the folder would yield a path.
        const QString typed = *c.name ? (c.name[0] == '"' ? '"' + Path(QString(c.name).mid(1)) : Path(c.name)) : QString();
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            TypeInto(FieldWidget(page, 0), typed);
            Focus(FieldWidget(page, 1));
            EXPECT_EQ(host.focusWidget() == FieldWidget(page, 0), c.outcome == Refused);
            host.reject();
        });
        GetdataDoModal(nullptr, 0, items, 2, 0, "Files");
        if (c.message) {
            // This must be fatal, because the next line reads entry 0 of the log.
            ASSERT_EQ(Prompter().Log().size(), 1);
            const VXPrompt& p = Prompter().Log()[0];
            EXPECT_EQ(p.text, FormatStringCached(c.message, typed));
            EXPECT_EQ(p.caption, "Files  [Output]");
        } else {
            EXPECT_TRUE(Prompter().Log().isEmpty());
        }
        EXPECT_FALSE(QFile::exists(Path("new.txt"))) << "the writability test leaves nothing behind";
    }
    // By now the table has answered Yes to both overwriting and appending for this file, so the
    // check shows that agreeing does not itself truncate it.
    QFile kept(Path("exists.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept") << "checking an existing file changes nothing in it";
}

TEST_F(FileNameTest, TheQuestionsDefaultsAndOKsSecondLook)
{
    // Here OK is pressed, so the answer takes effect: closes tells whether the dialog ends,
    // deletedAfterOk whether the existing file is gone afterwards.
    struct Case {
        int kind;
        int answer;
        int defaultButton;
        int level;
        bool closes;
        bool deletedAfterOk;
    };
    // No means different things: for GD_OUTFILE it keeps both the dialog and the file, for the
    // append kinds it closes the dialog and removes the old file. The two append kinds differ in
    // the default button, 1 against 2.
    const Case cases[] = {
        {GD_OUTFILE, vx::IDNO, 2, 2, false, false},
        {GD_OUTFILE, vx::IDYES, 2, 2, true, false},
        {GD_APPENDFILE, vx::IDNO, 1, 1, true, true},
        {GD_APPENDFILE, vx::IDYES, 1, 1, true, false},
        {GD_APPENDFILE_NO, vx::IDNO, 2, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.answer));
        // Written anew for each case, because an earlier No to appending deletes it.
        Write(Path("target.txt"), "old");
        Prompter().Clear();
        Prompter().Answer(c.answer);
        QString file;
        GetdataItem item = Item(&file, c.kind, GetdataParam(nullptr), "Target");
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            TypeInto(FieldWidget(page, 0), Path("target.txt"));
            vx::test::Click(host, vx::IDOK);
            EXPECT_EQ(host.IsEnded(), c.closes);
            // A refused OK leaves the dialog open with the focus back in the field, so the
            // callback has to end it itself.
            if (!c.closes) {
                EXPECT_EQ(host.focusWidget(), FieldWidget(page, 0));
                host.reject();
            }
        });
        GetdataDoModal(nullptr, 0, &item, 1, 0, "Question");
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log()[0].kind, VXPrompt::YesNo);
        EXPECT_EQ(Prompter().Log()[0].defaultButton, c.defaultButton);
        EXPECT_EQ(Prompter().Log()[0].level, c.level);
        EXPECT_EQ(QFile::exists(Path("target.txt")), !c.deletedAfterOk);
    }
}

TEST_F(FileNameTest, OKAsksAgainAfterTheFocusLossCheck)
{
    QString file;
    uint32_t other = 0;
    GetdataItem items[] = {Item(&file, GD_OUTFILE, GetdataParam(nullptr), "Out"), Item(&other, GD_ULONG, 4, "O")};
    // Two answers are queued because the same name is questioned twice, once on leaving the field
    // and once on OK. A Yes given at the first is not carried over to the second.
    Prompter().Answer(vx::IDYES);
    Prompter().Answer(vx::IDYES);
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        TypeInto(FieldWidget(page, 0), Path("exists.txt"));
        Focus(FieldWidget(page, 1));
        vx::test::Click(host, vx::IDOK);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 2, 0, "Twice"), 1);
    EXPECT_EQ(Prompter().Log().size(), 2);
    EXPECT_EQ(file, Path("exists.txt"));
}

TEST_F(FileNameTest, TheDefaultExtensionJoinsABareName)
{
    struct Case {
        const char* typed;
        const char* checked;
    };
    // The folder name contains a dot while the file in it has no extension. That path must come
    // through unchanged, whereas "report", which exists only as "report.txt", gains the extension.
    QDir(m_dir.path()).mkdir("my.dir");
    Write(Path("my.dir/report"), "");
    Write(Path("report.txt"), "");
    const Case cases[] = {{"report", "report.txt"}, {"my.dir/report", "my.dir/report"}};
    for (const Case& c : cases) {
        QString file;
        uint32_t other = 0;
        // Only the extension of the parameter is used, and in lower case: "default.TXT" turns
        // "report" into "report.txt".
        GetdataItem items[] = {Item(&file, GD_INFILE, "default.TXT", "In"), Item(&other, GD_ULONG, 4, "O")};
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            TypeInto(FieldWidget(page, 0), Path(c.typed));
            Focus(FieldWidget(page, 1));
            // The completed name is already visible in the field once the focus has left, before
            // the dialog is accepted.
            EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), Path(c.checked));
            host.accept();
        });
        EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 2, 0, "Extension"), 1) << c.typed;
        EXPECT_EQ(file, Path(c.checked));
    }
}

TEST_F(FileNameTest, AFolderInTheVariableIsWhereABareNameGoes)
{
    // The variable starts out holding an existing folder instead of a file name.
    QString file = m_dir.path();
    uint32_t other = 0;
    GetdataItem items[] = {Item(&file, GD_FILENAME, GetdataParam(nullptr), "Name"), Item(&other, GD_ULONG, 4, "O")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        auto* field = Field<CVXFilenameCtrl>(page, 0);
        // The folder is not shown as text but kept aside with a trailing slash, ready to be put
        // before a bare name.
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(field->RememberedDirectory(), m_dir.path() + '/');
        TypeInto(field, "out.txt");
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(field->text(), Path("out.txt"));
        // The remembered folder is used up by the join, since the field now holds the full path.
        EXPECT_EQ(field->RememberedDirectory(), "");
        host.accept();
    });
    GetdataDoModal(nullptr, 0, items, 2, 0, "Folder");
    EXPECT_EQ(file, Path("out.txt"));
}

TEST_F(FileNameTest, BrowsingOffersTheKindsDialogAndTakesTheChoice)
{
    struct Case {
        int kind;
        const char* param;
        vx::FileDialogRequest::Mode mode;
        QStringList filters;
        bool mustExist;
        bool overwrite;
    };
    // The filters follow the parameter's extension: "out.TXT" gives a lower-case txt filter,
    // "job.vwk" a filter for three related extensions, and no parameter leaves only the catch-all.
    // Only GD_INFILE demands an existing file, and only GD_OUTFILE asks for the overwrite prompt.
    const Case cases[] = {
        {GD_INFILE, "job.vwk", vx::FileDialogRequest::Open,
         {"(Workfiles .vwk,.qwk,.kwk) (*.vwk *.qwk *.kwk)", "All Files (*)"}, true, false},
        {GD_OUTFILE, "out.TXT", vx::FileDialogRequest::Save, {"txt Files (*.txt)", "All Files (*)"}, false, true},
        {GD_APPENDFILE, nullptr, vx::FileDialogRequest::Save, {"All Files (*)"}, false, false},
        {GD_OPT_INFILE, "x.vwk", vx::FileDialogRequest::Open,
         {"(Workfiles .vwk,.qwk,.kwk) (*.vwk *.qwk *.kwk)", "All Files (*)"}, false, false},
    };
    for (const Case& c : cases) {
        ScriptedUiSeam().Clear();
        ScriptedUiSeam().AnswerFileDialog({true, {Path("chosen.txt")}, 0});
        // Despite its name this is a folder, so it becomes the remembered folder, and the request
        // below carries it as its folder with an empty file name.
        QString file = Path("folder.txt");
        GetdataItem item = Item(&file, c.kind, c.param, "Pick a file");
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            // The browse button's control id is one above that of its field.
            auto* browse = dynamic_cast<CVXAuxButtonCtrl*>(page.GetDlgItem(page.Run()->SetupItems()[0].controlId + 1));
            ASSERT_TRUE(browse);
            EXPECT_TRUE(browse->IsBrowse());
            browse->click();
            EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), Path("chosen.txt"));
            host.reject();
        });
        GetdataDoModal(nullptr, 0, &item, 1, 0, "Browse");
        ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 1);
        const vx::FileDialogRequest& r = ScriptedUiSeam().FileRequests()[0];
        EXPECT_EQ(r.mode, c.mode) << c.kind;
        EXPECT_EQ(r.title, "Pick a file");
        EXPECT_EQ(r.filters, c.filters) << c.kind;
        EXPECT_EQ(r.mustExist, c.mustExist) << c.kind;
        EXPECT_EQ(r.overwritePrompt, c.overwrite) << c.kind;
        EXPECT_EQ(r.folder, Path("folder.txt")) << "the remembered folder";
        EXPECT_EQ(r.fileName, "");
    }
}

TEST_F(FileNameTest, OnTheWayToItsBrowseButtonNothingIsChecked)
{
    QString file;
    GetdataItem item = Item(&file, GD_INFILE, GetdataParam(nullptr), "In");
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        TypeInto(FieldWidget(page, 0), Path("missing.txt"));
        // The missing file would be refused if the focus went to another field. Moving to the
        // field's own browse button must raise no prompt, or a wrong name could not be replaced by
        // browsing.
        Focus(page.GetDlgItem(page.Run()->SetupItems()[0].controlId + 1));
        EXPECT_TRUE(Prompter().Log().isEmpty());
        host.reject();
    });
    GetdataDoModal(nullptr, 0, &item, 1, 0, "Button");
}

} // namespace
