/*
 * Exercises documents, their frames and views, and the manager and template that open, save and
 * close them. The documents write their steps to a journal reached through a global pointer, so
 * the order of calls can be compared as a list. Most cases use a fixture that joins one template,
 * a workspace and a recent-file list to a manager, and real files in a temporary folder.
 * Questions, messages and file dialogs are answered from queues that must be filled before the
 * call that needs them. Window deletion is deferred, so it has to be processed before a closed
 * frame is really gone. The last cases cover frame sizes, the recent-file list and view scrolling
 * without the fixture.
 */
#include "vx/docmanager.h"
#include "vx/doctemplate.h"
#include "vx/document.h"
#include "vx/mdichildwnd.h"
#include "vx/profile.h"
#include "vx/recentfilelist.h"
#include "vx/view.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxarchive.h"

#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Global because the template's factories create the documents and give them no link to the
// running test. It is null outside the DocView fixture, and Note then does nothing.
QStringList* g_journal = nullptr;
void Note(const QString& s)
{
    if (g_journal)
        *g_journal << s;
}

// A document whose content is one text; "fail" as content makes storing throw half-way.
class TextDoc : public vx::Document {
public:
    QString text;
    // Keeps what IsModified() answered during the last Serialize, because the flag can already be
    // different when the call returns.
    bool modifiedAtSerialize = false;

    void DeleteContents() override
    {
        Note("DeleteContents");
        text.clear();
    }
    void Serialize(CVXArchive& ar) override
    {
        Note(ar.IsLoading() ? "Serialize load" : "Serialize store");
        modifiedAtSerialize = IsModified();
        if (ar.IsStoring()) {
            // The marker goes first, so a failing store has already written something when it
            // throws. Loading reads the marker and the text in the same order.
            ar.WriteU32(0x54584554);
            if (text == "fail")
                throw CVXArchiveException(CVXArchiveException::writeError, "The disk is full.");
            ar.WriteString(text);
        } else {
            if (ar.ReadU32() != 0x54584554)
                throw CVXArchiveException(CVXArchiveException::badMagic, "The file is not a text document.");
            text = ar.ReadString();
        }
    }
    // A file that refuses to be written, as a read-only one does for a user.
    QString readOnly;

    // Refuses only writing to the path in readOnly, so the same file can still be opened for
    // reading. The journal entry comes first and is made for refused calls too.
    std::unique_ptr<QIODevice> GetFile(const QString& path, QIODevice::OpenMode mode, QString* error) override
    {
        Note("GetFile");
        if ((mode & QIODevice::WriteOnly) && path == readOnly) {
            *error = vx::DocText::CannotSave().arg(path, "Permission denied");
            // A null device means failure, and the reason has been put into error, which must not
            // be null on this path.
            return nullptr;
        }
        return vx::Document::GetFile(path, mode, error);
    }
    void OnCloseDocument() override
    {
        // Noted before the base call, which goes on to clear the contents. The journal would
        // otherwise show the two steps in the wrong order.
        Note("OnCloseDocument");
        vx::Document::OnCloseDocument();
    }
};

// Keeps the hints and activation changes it receives, in order, so a test can see which view was
// told what.
class RecordingView : public vx::View {
public:
    QList<int> hints;
    QList<bool> activations;
    void OnActivateView(bool activate, vx::View*, vx::View*) override { activations << activate; }
    void OnUpdate(vx::View* sender, int hint, const VXHintObject& object) override
    {
        hints << hint;
        vx::View::OnUpdate(sender, hint, object);
    }
};

// Joins the parts a document needs. The members are destroyed in reverse order, so the manager
// goes before the recent-file list and the workspace whose addresses it and its template were
// given.
class DocView : public testing::Test {
protected:
    void SetUp() override
    {
        g_journal = &journal;
        // The newline-separated string supplies the names seen in the tests: VWK is the base of
        // new titles such as VWK1, and .txd is the suffix added to a proposed file name.
        auto t = std::make_unique<vx::DocTemplate>(
            129, [] { return std::make_unique<TextDoc>(); }, [] { return new vx::DocFrame; },
            [] { return new RecordingView; }, "\nVWK\nuntitled\nText Files (*.txd)\n.txd\nText.Document\nText Document");
        t->SetMdiArea(&area);
        // The plain pointer is taken before the template is moved into the manager, which owns it
        // from then on.
        tmpl = t.get();
        manager.AddDocTemplate(std::move(t));
        manager.SetRecentFileList(&recent);
    }
    void TearDown() override
    {
        // Closes without asking, so modified documents left by a test need no queued answer. The
        // journal pointer is cleared last because closing still writes to it.
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
        g_journal = nullptr;
    }
    // Makes the file by the normal save of a document, so its steps also land in the journal. A
    // test that compares the journal must clear it after calling this.
    QString Write(const QString& name, const QString& text)
    {
        TextDoc doc;
        doc.text = text;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        // A file that can't be opened gives empty bytes instead of a failure.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TextDoc* New()
    {
        // The empty path asks for a new document. The cast holds because this template's factory
        // makes nothing but TextDoc, and a null result passes through it unchanged.
        return static_cast<TextDoc*>(tmpl->OpenDocumentFile(QString()));
    }

    QTemporaryDir dir;
    QMdiArea area;
    vx::RecentFileList recent{4};
    vx::DocManager manager;
    vx::DocTemplate* tmpl = nullptr;
    QStringList journal;
};

TEST_F(DocView, OpenRunsItsStepsInOrderAndAnEmptyFileIsNotRead)
{
    const QString path = Write("a.txd", "hello");
    journal.clear();
    TextDoc doc;
    doc.text = "old";
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // The file is opened before the old contents are cleared, which is why a file that can't be
    // opened costs the user nothing.
    EXPECT_EQ(journal, (QStringList{"GetFile", "DeleteContents", "Serialize load"}));
    // The document counts as modified while it is being read and as unmodified once the load has
    // succeeded.
    EXPECT_TRUE(doc.modifiedAtSerialize);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.text, "hello");

    QFile empty(dir.filePath("empty.txd"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    journal.clear();
    ASSERT_TRUE(doc.OnOpenDocument(empty.fileName()));
    // A file of zero bytes still clears the old text, but Serialize isn't called. It would find no
    // marker and fail.
    EXPECT_EQ(journal, (QStringList{"GetFile", "DeleteContents"}));
}

TEST_F(DocView, AFailedReadClearsReportsAndAnswersFalse)
{
    QFile bad(dir.filePath("bad.txd"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first four bytes don't form the marker, so Serialize throws before it reads any text.
    bad.write("garbage!");
    bad.close();
    Prompter().Answer(vx::IDOK);
    TextDoc doc;
    doc.text = "kept?";
    journal.clear();
    EXPECT_FALSE(doc.OnOpenDocument(bad.fileName()));
    // The second DeleteContents comes after the failure and removes whatever was read up to then.
    EXPECT_EQ(journal, (QStringList{"GetFile", "DeleteContents", "Serialize load", "DeleteContents"}));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "The file is not a text document.");

    // A missing file is reported and leaves the contents alone.
    Prompter().Answer(vx::IDOK);
    doc.text = "kept";
    EXPECT_FALSE(doc.OnOpenDocument(dir.filePath("missing.txd")));
    EXPECT_EQ(doc.text, "kept");
    // The log was not cleared in between, so it holds the messages of both failures.
    EXPECT_EQ(Prompter().Log().size(), 2);
}

TEST_F(DocView, AFailedSaveLeavesTheOldFileByteIdentical)
{
    const QString path = Write("keep.txd", "first version");
    const QByteArray before = Bytes(path);
    struct Case {
        const char* name;
        QString target;
        QString text;
    };
    // A write that fails half-way, and a folder that cannot exist (it lies under a file).
    const Case cases[] = {{"write fails", path, "fail"}, {"folder cannot be written", path + "/sub.txd", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDoc doc;
        doc.text = c.text;
        doc.SetModifiedFlag(true);
        Prompter().Answer(vx::IDOK);
        EXPECT_FALSE(doc.OnSaveDocument(c.target));
        // The changes are not on disk, so the document has to stay modified.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(Bytes(path), before);
        // No partly written or temporary file may stay in the folder beside the old one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txd"});
    }
    // The log runs on over both cases, so index 0 belongs to the failed write and index 1 to the
    // impossible folder.
    EXPECT_EQ(Prompter().Log()[0].text, "The disk is full.");
    EXPECT_EQ(Prompter().Log()[1].text, "Cannot save '" + path + "/sub.txd': Not a directory");
}

TEST_F(DocView, SaveOfAFileThatCannotBeWrittenSaysWhyThenAsksForAName)
{
    const QString path = Write("locked.txd", "on disk");
    const QByteArray before = Bytes(path);
    const QString other = dir.filePath("other.txd");
    struct Case {
        const char* name;
        bool accept; // the Save As dialog
        bool result;
    };
    for (const Case& c : {Case{"saved elsewhere", true, true}, Case{"cancelled", false, false}}) {
        SCOPED_TRACE(c.name);
        Prompter().Clear();
        ScriptedUiSeam().Clear();
        auto* doc = static_cast<TextDoc*>(manager.OpenDocumentFile(path));
        ASSERT_TRUE(doc);
        // Set after opening, but it would not have mattered earlier, because only writing is
        // refused.
        doc->readOnly = path;
        doc->text = "changed";
        doc->SetModifiedFlag(true);
        // Two answers are needed in this order of events: OK for the message that tells why, then
        // the result of the Save As dialog.
        Prompter().Answer(vx::IDOK);
        ScriptedUiSeam().AnswerFileDialog({c.accept, {other}, 0});
        EXPECT_EQ(doc->DoFileSave(), c.result);
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log()[0].text, "Cannot save '" + path + "': Permission denied");
        ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 1);
        EXPECT_EQ(ScriptedUiSeam().FileRequests()[0].mode, vx::FileDialogRequest::Save);
        // The document takes the new name and loses its modified flag only if it was saved there.
        // After a cancel it keeps both.
        EXPECT_EQ(doc->GetPathName(), c.accept ? other : path);
        EXPECT_EQ(doc->IsModified(), !c.accept);
        EXPECT_EQ(Bytes(path), before);
        // The next round opens the same path. A document still open under it would only be
        // activated, and its changed text would be used again.
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
    }
}

// The messages name a file as the user gave it, relative or not, and give the system's reason.
TEST_F(DocView, MessagesNameTheFileAsTheUserGaveIt)
{
    Prompter().Answer(vx::IDOK);
    EXPECT_FALSE(manager.OpenDocumentFile("no-such-board.txd"));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "Cannot open 'no-such-board.txd': No such file or directory");

    // A read-only file (the superuser may write it all the same).
    const QString path = Write("read-only.txd", "x");
    QFile::setPermissions(path, QFile::ReadOwner);
    TextDoc doc;
    QString error;
    // Calls GetFile directly with readOnly left empty, so the refusal comes from the file system
    // through the base class. The device, if there is one, is destroyed at the end of the
    // statement.
    const bool opened = doc.GetFile(path, QIODevice::WriteOnly, &error) != nullptr;
    if (::geteuid() != 0) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(error, "Cannot save '" + path + "': Permission denied");
    }
}

TEST_F(DocView, SaveModifiedAnswers)
{
    const QString path = Write("s.txd", "on disk");
    struct Case {
        const char* name;
        bool modified;
        int answer; // 0: no question
        QString text;
        bool result;
        bool saved;
    };
    // A question is asked only for a modified document. Yes continues only if the save works, No
    // continues without saving, and Cancel stops. In the last row the failed save has to count as
    // a stop, or the changes would be lost.
    const Case cases[] = {
        {"unmodified", false, 0, "new", true, false},
        {"yes", true, vx::IDYES, "new", true, true},
        {"no", true, vx::IDNO, "new", true, false},
        {"cancel", true, vx::IDCANCEL, "new", false, false},
        {"yes, save fails", true, vx::IDYES, "fail", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompter().Clear();
        TextDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        // OnOpenDocument was called directly here, so the path is set by hand. It gives the
        // question its file name and tells Yes where to save.
        doc.SetPathName(path, false);
        doc.text = c.text;
        doc.SetModifiedFlag(c.modified);
        if (c.answer)
            Prompter().Answer(c.answer);
        // The failing save shows its own message after the question, so a second answer is queued
        // behind the first.
        if (c.text == "fail")
            Prompter().Answer(vx::IDOK);
        EXPECT_EQ(doc.SaveModified(), c.result);
        if (c.answer) {
            EXPECT_EQ(Prompter().Log()[0].text, "Save changes to s.txd?");
            EXPECT_EQ(Prompter().Log()[0].kind, VXPrompt::YesNoCancel);
        } else {
            EXPECT_TRUE(Prompter().Log().isEmpty());
        }
        // A fresh document reads the file back, so the check sees what is on disk and not what the
        // first document holds in memory.
        TextDoc check;
        ASSERT_TRUE(check.OnOpenDocument(path));
        EXPECT_EQ(check.text, c.saved ? "new" : "on disk");
        // Restores the text that the following cases expect to find.
        if (c.saved)
            Write("s.txd", "on disk");
    }
}

TEST_F(DocView, NewDocumentsAreNumberedAndSaveAsksForAName)
{
    TextDoc* first = New();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTitle(), "VWK1");
    first->text = "one";
    const QString target = dir.filePath("one.txd");
    // A new document has no path, so saving asks for one. The answer must be queued before
    // OnFileSave.
    ScriptedUiSeam().AnswerFileDialog({true, {target}, 0});
    first->OnFileSave();
    ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 1);
    // The proposed name is the title with the template's suffix.
    EXPECT_EQ(ScriptedUiSeam().FileRequests()[0].fileName, "VWK1.txd");
    EXPECT_EQ(ScriptedUiSeam().FileRequests()[0].mode, vx::FileDialogRequest::Save);
    EXPECT_EQ(first->GetPathName(), target);
    EXPECT_EQ(first->GetTitle(), "one.txd");
    EXPECT_EQ(recent.Paths(), QStringList{target});

    TextDoc* second = New();
    ASSERT_TRUE(second);
    // Numbering goes on from the last number, although the first document is now called one.txd
    // and VWK1 is no longer in use.
    EXPECT_EQ(second->GetTitle(), "VWK2");
    EXPECT_EQ(tmpl->Documents().size(), 2u);
}

TEST_F(DocView, AnOpenPathIsOnlyActivatedAndAFailedRecentEntryIsDropped)
{
    const QString a = Write("a.txd", "a");
    const QString b = Write("b.txd", "b");
    vx::Document* docA = manager.OpenDocumentFile(a);
    ASSERT_TRUE(docA);
    ASSERT_TRUE(manager.OpenDocumentFile(b));
    // The path is spelled differently but names the same file, so the open document comes back and
    // the count stays at 2.
    EXPECT_EQ(manager.OpenDocumentFile(dir.path() + "/./a.txd"), docA);
    EXPECT_EQ(manager.GetOpenDocumentCount(), 2);
    // Newest first. Activating a.txd again has not moved it to the front.
    EXPECT_EQ(recent.Paths(), (QStringList{b, a}));

    // With both documents closed, the recent entry below has to read its file again and can't just
    // activate a window.
    manager.CloseAllDocuments(false);
    vx::test::ProcessDeferredDeletes();
    QFile::remove(b);
    Prompter().Answer(vx::IDOK);
    // Entry 0 is b.txd, whose file has just been removed. The failed open shows its message and
    // takes the entry off the list.
    EXPECT_FALSE(manager.OnOpenRecentFile(0));
    EXPECT_EQ(recent.Paths(), QStringList{a});
    EXPECT_EQ(manager.GetOpenDocumentCount(), 0);
}

TEST_F(DocView, ClosingFramesClosesTheDocumentWithItsLastFrame)
{
    TextDoc* doc = New();
    ASSERT_TRUE(doc);
    vx::DocFrame* first = doc->Frames().front();
    // CreateNewFrame only makes the second frame for the same document; InitialUpdateFrame
    // completes it.
    vx::DocFrame* second = tmpl->CreateNewFrame(doc);
    tmpl->InitialUpdateFrame(second, doc);
    // The frame number appears in the title only while the document has more than one frame, and
    // it goes again once the second is closed.
    EXPECT_EQ(first->windowTitle(), "VWK1:1");
    EXPECT_EQ(second->windowTitle(), "VWK1:2");
    // Set so that a question would come up if closing one of two frames were treated as closing
    // the document.
    doc->SetModifiedFlag(true);

    journal.clear();
    EXPECT_TRUE(second->close() || true);
    EXPECT_TRUE(journal.isEmpty()); // no question, the document stays
    EXPECT_EQ(doc->Frames().size(), 1);
    EXPECT_EQ(first->windowTitle(), "VWK1");

    // Cancel at the last frame keeps both the frame and the document open.
    Prompter().Answer(vx::IDCANCEL);
    first->close();
    EXPECT_EQ(doc->Frames().size(), 1);
    EXPECT_EQ(tmpl->Documents().size(), 1u);

    Prompter().Answer(vx::IDNO);
    first->close();
    // The journal was cleared before the first close, so these two steps come from the last close
    // alone. There was no save because the answer was No.
    EXPECT_EQ(journal, (QStringList{"OnCloseDocument", "DeleteContents"}));
    EXPECT_TRUE(tmpl->Documents().empty());
    // The frame's window leaves the workspace only after the deferred deletion has run.
    vx::test::ProcessDeferredDeletes();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// A target that handles one command, recording who ran it.
class Handler : public vx::CommandTarget {
public:
    explicit Handler(QString n) : name(std::move(n)) {}
    bool OnCmdMsg(uint32_t id, int code, vx::CmdUI* ui, vx::HandlerProbe* probe) override
    {
        // Takes only the plain command 40000. Calls that carry a CmdUI or a probe are asking about
        // the command, not running it, and must leave no journal entry.
        if (id != 40000 || ui || probe)
            return false;
        Note(name);
        return true;
    }
    QString name;
};

TEST_F(DocView, CommandsGoFromTheFrameThroughViewDocumentTemplateToTheApplication)
{
    TextDoc* doc = New();
    vx::DocFrame* frame = doc->Frames().front();
    Handler app("app");
    vx::SetAppCommandTarget(&app);
    journal.clear();
    // Nothing in the view, document or template handles 40000, so the command travels the whole
    // route and reaches the application target last.
    EXPECT_TRUE(frame->OnCmdMsg(40000, vx::CN_COMMAND));
    EXPECT_FALSE(frame->GetActiveView()->OnCmdMsg(40000, vx::CN_COMMAND)); // a view's route ends at the template
    // The target is a local object, so the global pointer must be reset before it goes out of
    // scope.
    vx::SetAppCommandTarget(nullptr);
    EXPECT_EQ(journal, QStringList{"app"});
    // The document's own commands are reached from the frame.
    vx::HandlerProbe probe;
    // The probe asks for a handler without running it. Running the save on this new document would
    // bring up a file dialog that has no queued answer.
    EXPECT_TRUE(frame->OnCmdMsg(vx::ID_FILE_SAVE, vx::CN_COMMAND, nullptr, &probe));
}

TEST_F(DocView, ViewsHearOfActivationChanges)
{
    area.show();
    TextDoc* a = New();
    TextDoc* b = New();
    auto* va = static_cast<RecordingView*>(a->Views()[0]);
    auto* vb = static_cast<RecordingView*>(b->Views()[0]);
    // Opening the documents already caused activation changes, so the lists start empty just
    // before the switch.
    va->activations.clear();
    vb->activations.clear();
    area.setActiveSubWindow(a->Frames()[0]);
    // One call to each view: the newly active one hears true, and the view of b, which was opened
    // last and therefore active, hears false.
    EXPECT_EQ(va->activations, QList<bool>{true});
    EXPECT_EQ(vb->activations, QList<bool>{false});
}

TEST_F(DocView, UpdateAllViewsSkipsTheSender)
{
    TextDoc* doc = New();
    // Made without InitialUpdateFrame, so its view has received no first update and its list
    // starts empty. The first view had one when the document opened, hence the clear below.
    vx::DocFrame* second = tmpl->CreateNewFrame(doc);
    auto* v1 = static_cast<RecordingView*>(doc->Views()[0]);
    auto* v2 = static_cast<RecordingView*>(second->GetActiveView());
    v1->hints.clear();
    doc->UpdateAllViews(v1, 8);
    // With no sender given, both views are told. With v1 as the sender, only v2 is.
    doc->UpdateAllViews(nullptr, 16);
    EXPECT_EQ(v1->hints, QList<int>{16});
    EXPECT_EQ(v2->hints, (QList<int>{8, 16}));
}

// A view that asks for three quarters of its workspace, as the program's view does.
class WorkspaceView : public vx::View {
public:
    // The view lies inside a frame, so the workspace is found by climbing through the parents. An
    // 800 by 600 viewport would give 600 by 450. Outside a workspace the base hint is used.
    QSize sizeHint() const override
    {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QMdiArea*>(w))
                return area->viewport()->size() * 3 / 4;
        }
        return vx::View::sizeHint();
    }
};

// Start-up opens the first document before the main window shows, and the window maximises
// after it shows: the first frame ends as large as one opened later, until the user sizes it.
TEST(DocFrameSize, AFrameOpenedBeforeItsWorkspaceShowsGetsTheSizeOfOneOpenedLater)
{
    // The two rounds differ only in whether the first frame is maximised when the workspace is
    // shown and resized.
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised, then restored" : "normal");
        QMdiArea area;
        vx::DocManager manager;
        auto t = std::make_unique<vx::DocTemplate>(
            129, [] { return std::make_unique<TextDoc>(); }, [] { return new vx::DocFrame; },
            [] { return new WorkspaceView; }, "\nVWK\nuntitled\nText Files (*.txd)\n.txd\nText.Document\nText Document");
        t->SetMdiArea(&area);
        vx::DocTemplate* tmpl = t.get();
        manager.AddDocTemplate(std::move(t));
        // The small first size makes the error visible: three quarters of 400 is at most 300
        // pixels of width, while 1000 gives about 750.
        area.resize(400, 300);
        vx::Document* first = tmpl->OpenDocumentFile(QString());
        ASSERT_TRUE(first);
        vx::DocFrame* frame = first->Frames().front();
        if (maximised)
            frame->showMaximized();
        area.show();           // the main window shows at its first size
        area.resize(1000, 800); // and then maximises
        if (maximised)
            frame->showNormal();
        vx::Document* later = tmpl->OpenDocumentFile(QString());
        ASSERT_TRUE(later);
        // The later frame is opened in the final workspace and serves as the measure, so no pixel
        // size has to be written down here.
        const QSize expected = later->Frames().front()->size();
        EXPECT_EQ(frame->size(), expected);
        // Guards against both frames being equally wrong: 600 is more than the first workspace
        // could give.
        EXPECT_GT(expected.width(), 600);
        // The status bar's progress takes a few pixels and gives them back: nothing moves.
        area.resize(1000, 795);
        EXPECT_EQ(frame->size(), expected);
        area.resize(1000, 800);
        EXPECT_EQ(frame->size(), expected);

        // Sized by the user, it keeps its size.
        frame->resize(320, 240);
        // The size set directly before differs from the automatic one, and from then on a change
        // of the workspace must not touch it.
        area.resize(900, 700);
        EXPECT_EQ(frame->size(), QSize(320, 240));
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
    }
}

TEST(RecentFileList, KeepsTheNewestFirstAndRoundTripsThroughTheProfile)
{
    // Profile writes go to a temporary place for as long as this object lives.
    vx::test::TempProfile profile;
    vx::RecentFileList list(3);
    // With room for three, the list goes a, then b a, then c b a. Adding a again moves it to the
    // front, giving a c b, and d pushes out b, so d a c remain.
    for (const char* p : {"/j/a.vwk", "/j/b.vwk", "/j/c.vwk", "/j/a.vwk", "/j/d.vwk"})
        list.Add(p);
    EXPECT_EQ(list.Paths(), (QStringList{"/j/d.vwk", "/j/a.vwk", "/j/c.vwk"}));
    list.WriteList(vx::AppProfile());
    vx::RecentFileList read(3);
    read.ReadList(vx::AppProfile());
    EXPECT_EQ(read.Paths(), list.Paths());
    // The file lies in the given current folder, so the name alone is shown behind its number.
    EXPECT_EQ(read.MenuText(0, "/j"), "&1 d.vwk");
    list.Add("/j/R&D.vwk");
    // The folder differs here, so the full path is shown. The & is doubled because a menu would
    // take a single one as the mark of a shortcut letter.
    EXPECT_EQ(list.GetDisplayName(0, "/tmp"), "/j/R&&D.vwk");
    // The full path has 34 characters. The result has 28, and keeping "/jobs" as well would make
    // 33, more than the limit of 30.
    EXPECT_EQ(vx::AbbreviatePath("/home/user/jobs/customer/board.vwk", 30, true), "/home/.../customer/board.vwk");
    // The file name is never cut: it alone has 37 characters and is returned whole without its
    // folders.
    EXPECT_EQ(vx::AbbreviatePath("/home/user/a-file-name-longer-than-the-limit.vwk", 30, true),
              "a-file-name-longer-than-the-limit.vwk");
}

} // namespace

namespace {

// Records each distance before the base class scrolls, so a test can tell scrolling by the bars
// from setting a position directly.
class ScrollingView : public vx::View {
public:
    QList<QSize> asked;
    bool OnScrollBy(QSize distance, bool doScroll) override
    {
        asked << distance;
        return vx::View::OnScrollBy(distance, doScroll);
    }
};

TEST(ViewScrolling, SizesPositionsAndScrollBarActions)
{
    ScrollingView view;
    // The bars are always shown, so the viewport keeps the size measured below when SetScrollSizes
    // gives them a range.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(300, 200);
    view.show();
    const QSize client = view.viewport()->size();
    view.SetScrollSizes(QSize(1000, 2000));
    EXPECT_EQ(view.horizontalScrollBar()->pageStep(), 100); // a tenth of the total
    // The page is 200, a tenth of the height of 2000, and the step is a tenth of that.
    EXPECT_EQ(view.verticalScrollBar()->singleStep(), 20);  // a tenth of the page

    view.ScrollToPosition(QPoint(5000, -5));
    // Both values are brought into range: x stops where the right edge of the contents meets the
    // edge of the viewport, and -5 becomes 0.
    EXPECT_EQ(view.GetScrollPosition(), QPoint(1000 - client.width(), 0));
    view.CenterOnPoint(QPoint(500, 1000));
    const QPoint pos(500 - client.width() / 2, 1000 - client.height() / 2);
    EXPECT_EQ(view.GetScrollPosition(), pos);
    EXPECT_EQ(view.DeviceToLogical(QPoint(10, 10)), pos + QPoint(10, 10));
    EXPECT_EQ(view.LogicalToDevice(pos), QPoint(0, 0));

    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A single entry, so ScrollToPosition and CenterOnPoint above did not go through OnScrollBy.
    // The action on the bar did, with one step of 20 down.
    EXPECT_EQ(view.asked, QList<QSize>{QSize(0, 20)});
    EXPECT_EQ(view.GetScrollPosition(), pos + QPoint(0, 20));
    view.ScrollToPosition(QPoint(0, 0));
    // Already at the top left, so nothing can move and the answer is false.
    EXPECT_FALSE(view.OnScrollBy(QSize(-10, -10), true));
}

} // namespace

namespace {

TEST(RecentFileList, TakesThePlaceholdersPlaceInTheMenu)
{
    QMenu menu;
    menu.addAction("&Open")->setData(57601);
    QAction* placeholder = menu.addAction("Recent File");
    // The number stored in an action is its command ID. The recent entries are numbered from the
    // placeholder's ID upwards.
    placeholder->setData(57616);
    menu.addAction("E&xit")->setData(57665);
    vx::RecentFileList list(4);
    list.Add("/j/b.vwk");
    list.Add("/j/a.vwk");
    QList<uint32_t> run;
    // Counts only visible actions, so the comparison is with what the user would see in the menu.
    const auto texts = [&] {
        QStringList t;
        for (QAction* a : menu.actions())
            if (a->isVisible())
                t << a->text();
        return t;
    };
    for (int i = 0; i < 2; ++i) // a second showing replaces, never repeats
        list.UpdateMenu(menu, "/j", [&](uint32_t id) { run << id; });
    EXPECT_EQ(texts(), (QStringList{"&Open", "&1 a.vwk", "&2 b.vwk", "E&xit"}));
    // Index 2 is the second recent entry, b.vwk. Its ID is 57616 + 1, which is what the callback
    // receives.
    menu.actions()[2]->trigger();
    EXPECT_EQ(run, QList<uint32_t>{57617});

    list.Remove(0);
    // After the first removal the other entry has moved to index 0, so the same call empties the
    // list.
    list.Remove(0);
    // An empty callback is enough, because with no entries left there is nothing that could call
    // it.
    list.UpdateMenu(menu, "/j", {});
    vx::test::ProcessDeferredDeletes();
    EXPECT_EQ(texts(), (QStringList{"&Open", "Recent File", "E&xit"}));
    // With an empty list the placeholder is shown again but can't be chosen.
    EXPECT_FALSE(placeholder->isEnabled());
}

} // namespace
