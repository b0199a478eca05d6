#pragma once
// What the explorer's tests share: small jobs built layer by layer, a parent window for a tree
// that records what the tree tells it and answers as the test says, and the program's resources.

#include "explorer/vxexplorercommands.h"
#include "explorer/vxexplorerdlg.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"
#include "explorer/vxtreectrl.h"

#include "vx/accelerator.h"
#include "vx/message.h"
#include "vx/privatemessages.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxdrawobj.h"
#include "vxdb/vxrecordingdocument.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxprompter.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace explorertest {

// The program's services with an active job the test sets.
class JobServices : public VXDefaultAppServices {
public:
    CVXJob* GetActiveJob() override { return job; }
    CVXJob* job = nullptr;
};

struct LayerSpec {
    int slot = 0;
    int toolList = 0;      // 0-127 apertures, 128-255 drills, 256-383 probes, 384 parts, -1 none
    std::vector<int> phys = {}; // 0 through, 1-127 explicit
    int points = 1;
    int lines = 0;
    int pointColor = 1;
    int lineColor = 1;
    int viewState = 2;
    QString name = {};
};

inline CVXDataLayer* AddLayer(CVXJob& job, const LayerSpec& s)
{
    CVXDataLayer* layer = job.GetNthDataLayer(s.slot);
    if (s.toolList >= 0) {
        CVXToolList* list = job.GetToolList(s.toolList);
        if (list->GetNTools() == 0)
            list->AppendNewTool();
        layer->SetToolListNum(s.toolList);
    }
    for (int p : s.phys)
        layer->SetIsOnNthPhysicalLayer(p, true);
    for (int i = 0; i < s.points; ++i)
        layer->AppendPoint(CVXPointObj::Make(i * 1000, 0, 0));
    for (int i = 0; i < s.lines; ++i)
        layer->AppendLine(CVXLineObj::MakeSegment(0, i * 1000, 5000, i * 1000, 0));
    layer->SetPointColor(s.pointColor);
    layer->SetLineColor(s.lineColor);
    layer->SetViewState(s.viewState);
    if (!s.name.isEmpty())
        layer->SetName(s.name);
    job.NoteDataLayerChanged(s.slot);
    job.UpdateLastUsed();
    return layer;
}

inline CVXPhysicalLayer* NamePhysical(CVXJob& job, int n, const QString& name, int type = 2)
{
    CVXPhysicalLayer* layer = job.GetNthPhysicalLayer(n);
    layer->SetName(name);
    layer->SetType(type);
    job.UpdateLastUsed();
    return layer;
}

// A job with something in every folder:
//   physical layers 1 "Top" and 2 "Bottom" (signal), 3 an empty placeholder, 4 "Mask";
//   data layers 0 (Top, apertures 0), 1 (Bottom, apertures 0), 2 (holes, drills 128, through),
//   3 "Scratch" (unassigned), 4 (probes 256, on Top);
//   tables: apertures 0, drills 128, probes 256 with tools, apertures 5 named "Spare".
inline std::unique_ptr<CVXJob> MakeStandardJob(IVXDocument* document = nullptr)
{
    auto job = std::make_unique<CVXJob>(document);
    NamePhysical(*job, 1, QStringLiteral("Top"));
    NamePhysical(*job, 2, QStringLiteral("Bottom"));
    NamePhysical(*job, 4, QStringLiteral("Mask"), 3);
    AddLayer(*job, {.slot = 0, .toolList = 0, .phys = {1}, .name = QStringLiteral("top.gbr")});
    AddLayer(*job, {.slot = 1, .toolList = 0, .phys = {2}, .name = QStringLiteral("bottom.gbr")});
    AddLayer(*job, {.slot = 2, .toolList = 128, .phys = {0}, .name = QStringLiteral("drill.xln")});
    AddLayer(*job, {.slot = 3, .toolList = 0, .phys = {}, .name = QStringLiteral("Scratch")});
    AddLayer(*job, {.slot = 4, .toolList = 256, .phys = {1}, .name = QStringLiteral("probes")});
    job->GetToolList(5)->SetName(QStringLiteral("Spare"));
    return job;
}

// The data layer named name; null when none.
inline CVXDataLayer* LayerNamed(const CVXJob& job, const char* name)
{
    for (int i = 0; i < 256; ++i)
        if (job.GetNthDataLayer(i)->GetName() == QLatin1String(name))
            return job.GetNthDataLayer(i);
    return nullptr;
}

// The warnings (message prompts) among the prompts asked.
inline int WarningsIn(const VXScriptedPrompter& prompter)
{
    int n = 0;
    for (const VXPrompt& p : prompter.Log())
        n += p.kind == VXPrompt::Message ? 1 : 0;
    return n;
}

// The texts of the tree's items, depth first, children indented by two blanks.
inline QStringList TreeTexts(const QTreeWidget& tree)
{
    QStringList texts;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        texts << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return texts;
}

// The item whose text starts with text (depth first), or null.
inline QTreeWidgetItem* FindItem(const QTreeWidget& tree, const QString& text)
{
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree));
    for (; *it; ++it) {
        if ((*it)->text(0).startsWith(text))
            return *it;
    }
    return nullptr;
}

// The parent window of a tree: records the edit bracket and the notifications, and answers the
// edit bracket and the selection veto as the test sets.
class TreeHost : public QWidget, public vx::CommandTarget {
public:
    TreeHost()
    {
        new QVBoxLayout(this);
        resize(320, 480);
    }
    void Hold(QWidget* tree) { layout()->addWidget(tree); }

    bool OnMessage(const vx::Message& message, intptr_t& result) override
    {
        if (message.msg == vx::WM_EXPLORER_EDIT) {
            edits.push_back(int(message.wParam));
            result = editReply;
            return true;
        }
        if (message.msg == vx::WM_NOTIFY) {
            const auto* header = reinterpret_cast<const vx::NotifyHeader*>(message.lParam);
            notifications.push_back(header->code);
            result = header->code == TVN_SELCHANGING ? selChangingReply : 0;
            if (onNotify)
                onNotify(header->code);
            return true;
        }
        return false;
    }
    int Count(int code) const { return int(std::count(notifications.begin(), notifications.end(), code)); }

    std::vector<int> edits;
    std::vector<int> notifications;
    intptr_t editReply = 1;
    intptr_t selChangingReply = 0;
    std::function<void(int)> onNotify;
};

// An explorer tree that records the context menus it would show, the commands that run on it and
// the drops it is asked for; it accepts drops on items whose text starts with dropPrefix.
class RecordingTree : public CVXExplorerTreeCtrl {
public:
    using CVXExplorerTreeCtrl::CVXExplorerTreeCtrl;
    void ShowContextMenu(QPoint screenPoint) override
    {
        menuPoints.push_back(screenPoint);
        if (showMenus)
            CVXExplorerTreeCtrl::ShowContextMenu(screenPoint);
    }
    bool OnCmdMsg(uint32_t id, int code, vx::CmdUI* ui, vx::HandlerProbe* probe) override
    {
        if (code == vx::CN_COMMAND && !ui && !probe) {
            commands.push_back(id);
            // The explorer's own commands are only recorded unless the test wants them run.
            if (!runCommands && FindExplorerCommand(id))
                return true;
        }
        return CVXExplorerTreeCtrl::OnCmdMsg(id, code, ui, probe);
    }
    bool CanDropExplorerItems(QTreeWidgetItem* target) override
    {
        return !dropPrefix.isEmpty() && target->text(0).startsWith(dropPrefix);
    }
    void DropExplorerItems(QTreeWidgetItem* target, bool copy) override
    {
        drops.push_back({target->text(0), copy});
    }

    bool showMenus = false;
    bool runCommands = false;
    std::vector<QPoint> menuPoints;
    std::vector<uint32_t> commands;
    QString dropPrefix;
    std::vector<std::pair<QString, bool>> drops;
};

// Selects the items whose texts start with texts as clicks do: the first alone, the others
// with Ctrl. Every folder is opened first.
inline void ClickItems(CVXTreeCtrl& tree, std::initializer_list<const char*> texts)
{
    tree.expandAll();
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const char* text : texts) {
        QTreeWidgetItem* item = FindItem(tree, QString::fromLatin1(text));
        ASSERT_TRUE(item) << text;
        const QPoint at = tree.visualItemRect(item).center();
        vx::test::MousePress(tree.viewport(), at, modifiers);
        vx::test::MouseRelease(tree.viewport(), at, modifiers);
        modifiers = Qt::ControlModifier;
    }
}

// The ids of the commands posted to target while action runs (taken ahead of the filter that
// would deliver them).
inline std::vector<int> CommandsPostedBy(QObject* target, const std::function<void()>& action)
{
    class Recorder : public QObject {
    public:
        explicit Recorder(QObject* target) : m_target(target) { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Recorded, not run: what the commands do is tested on their own.
            if (watched == m_target && event->type() == vx::MessageEvent::CommandType()) {
                ids.push_back(int(static_cast<vx::MessageEvent*>(event)->message().wParam & 0xFFFF));
                return true;
            }
            return false;
        }
        std::vector<int> ids;

    private:
        QObject* m_target;
    } recorder(target);
    action();
    vx::test::ProcessPostedMessages();
    return recorder.ids;
}

// The program's resources for the test; the folders' flags as at the program's start.
class ExplorerTest : public testing::Test {
protected:
    void SetUp() override
    {
        VXSelectExplorerFolders(false);
        // Keys reach the trees' tables as in the program, whose main frame installs this.
        vx::InstallPreTranslateFilter();
    }
    void TearDown() override { VXSelectExplorerFolders(false); }

    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
};

// The explorer dialog on the standard job of a recording document, run by a script; P is the
// page class the tests look at.
template <class P>
class ExplorerPageTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeStandardJob(&document);
    }
    void TearDown() override
    {
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
        ExplorerTest::TearDown();
    }
    void Run(std::function<void(CVXExplorer&)> script)
    {
        vx::test::ModalDriverSeam().Expect<CVXExplorer>(std::move(script));
        CVXExplorer dialog(job.get());
        dialog.DoModal();
    }
    static P& Page(CVXExplorer& dialog)
    {
        auto* page = dynamic_cast<P*>(dialog.Sheet().GetShownPage());
        EXPECT_TRUE(page);
        return *page;
    }

    VXRecordingDocument document;
    std::unique_ptr<CVXJob> job;
};

// An explorer tree on the standard job, with questions and warnings scripted and the job's
// document recording its modified flag: the frame of the tests of the explorer's edits. A
// test's SetUp may add to the job before calling ShowTree.
class ExplorerEditTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        previousPrompter = VXSetPrompter(&prompter);
        job = MakeStandardJob(&document);
    }
    void TearDown() override
    {
        VXSetPrompter(previousPrompter);
        ExplorerTest::TearDown();
    }
    void ShowTree()
    {
        host.Hold(&tree);
        host.resize(360, 640);
        host.show();
        tree.OnSetJob(job.get());
        tree.expandAll();
    }
    int Warnings() const { return WarningsIn(prompter); }
    CVXDataLayer* Named(const char* name) const { return LayerNamed(*job, name); }

    VXScriptedPrompter prompter;
    IVXPrompter* previousPrompter = nullptr;
    VXRecordingDocument document;
    std::unique_ptr<CVXJob> job;
    TreeHost host;
    CVXExplorerTreeCtrl tree{false};
};

} // namespace explorertest
