/*
 * Supplies the test side of the modal seams: answers and scripts queued by a test are taken from
 * the front as the code under test asks, and the requests are recorded. A request with an empty
 * queue adds a test failure that does not stop the test, and the caller gets a neutral answer. The
 * four seam objects are created together on first use, but only ResetSeams installs and clears
 * them. The other helpers send input straight to widgets, supply resources and a temporary
 * profile, and run events until a condition holds.
 */
#include "vx/test/testsupport.h"

#include "vx/application.h"
#include "vx/controlid.h"
#include "vx/message.h"
#include "vx/popupmenu.h"
#include "vx/profile.h"

#include <QFile>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QEvent>

#include <gtest/gtest.h>

namespace vx::test {

// Each round delivers what is queued now, and a further round follows only while messages are
// still pending.
void ProcessPostedMessages()
{
    // A handler may post again; stop after a bound so that a message loop cannot hang a test.
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (MessageEvent::Pending() == 0)
            break;
    }
}

void ProcessDeferredDeletes()
{
    // Naming the event type matters: a plain sendPostedEvents can hold back deletions queued at
    // the current event loop level.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int StrictPrompter::Ask(const VXPrompt& prompt)
{
    // The base class keeps the list of unscripted prompts, so growth during the call shows that
    // this prompt had no answer. The base's answer is still returned and the test goes on.
    const qsizetype before = Unscripted().size();
    const int answer = VXScriptedPrompter::Ask(prompt);
    if (Unscripted().size() != before)
        ADD_FAILURE() << "unscripted prompt: " << prompt.text.toStdString();
    return answer;
}

void ScriptedUi::Unscripted(const QString& kind, const QString& detail)
{
    m_unscripted << Call{kind, detail};
    ADD_FAILURE() << "unscripted " << kind.toStdString() << ": " << detail.toStdString();
}

// The request is logged before the queue is looked at, so unanswered requests appear in the log as
// well.
FileDialogResult ScriptedUi::FileDialog(const FileDialogRequest& request)
{
    m_log << Call{QStringLiteral("FileDialog"), request.title};
    m_fileRequests << request;
    if (m_files.empty()) {
        Unscripted(QStringLiteral("FileDialog"), request.title);
        return {};
    }
    FileDialogResult r = std::move(m_files.front());
    m_files.pop_front();
    return r;
}

QString ScriptedUi::ChooseFolder(const QString& title, const QString& start)
{
    m_log << Call{QStringLiteral("ChooseFolder"), title};
    if (m_folders.empty()) {
        Unscripted(QStringLiteral("ChooseFolder"), title);
        return {};
    }
    QString r = std::move(m_folders.front());
    m_folders.pop_front();
    return r;
}

// An empty queue is a failure, while a queued nullopt is a scripted cancel; both return false and
// leave range alone.
bool ScriptedUi::PrintDialog(QPrinter&, PrintRange& range)
{
    m_log << Call{QStringLiteral("PrintDialog"), {}};
    if (m_prints.empty()) {
        Unscripted(QStringLiteral("PrintDialog"), {});
        return false;
    }
    const std::optional<PrintRange> scripted = m_prints.front();
    m_prints.pop_front();
    if (!scripted)
        return false;
    const PrintRange answer = *scripted;
    // Only the choice and the page numbers are copied, so the caller's minPage, maxPage and option
    // flags survive.
    range.all = answer.all;
    range.selection = answer.selection;
    range.pageNumbers = answer.pageNumbers;
    range.fromPage = answer.fromPage;
    range.toPage = answer.toPage;
    return true;
}

bool ScriptedUi::PageSetup(QPrinter&)
{
    m_log << Call{QStringLiteral("PageSetup"), {}};
    if (m_pageSetups.empty()) {
        Unscripted(QStringLiteral("PageSetup"), {});
        return false;
    }
    const bool r = m_pageSetups.front();
    m_pageSetups.pop_front();
    return r;
}

// The item texts are recorded before an answer is taken. The scripted id is returned as it is,
// without a check that the menu holds it.
int ScriptedUi::TrackPopup(PopupMenu& menu, QPoint)
{
    QStringList items;
    for (int i = 0; i < menu.ItemCount(); ++i)
        items << menu.ItemText(i);
    m_popupItems << items;
    m_log << Call{QStringLiteral("TrackPopup"), items.join(u'|')};
    if (m_popups.empty()) {
        Unscripted(QStringLiteral("TrackPopup"), items.join(u'|'));
        return 0;
    }
    const int r = m_popups.front();
    m_popups.pop_front();
    return r;
}

// Answers left unused are dropped without a failure.
void ScriptedUi::Clear()
{
    m_files.clear();
    m_folders.clear();
    m_prints.clear();
    m_pageSetups.clear();
    m_popups.clear();
    m_log.clear();
    m_unscripted.clear();
    m_fileRequests.clear();
    m_popupItems.clear();
}

// Picks a script by template id first and by class second. Id 0 does not count as an id, and a
// used-up id queue falls through to the class. The class is the dialog's dynamic type, so a script
// expected for a base class is not found for a derived dialog.
void ScriptedModalDriver::Drive(QDialog& dialog, int templateId)
{
    std::deque<Script>* queue = nullptr;
    auto byId = m_byId.find(templateId);
    if (templateId != 0 && byId != m_byId.end() && !byId->second.empty())
        queue = &byId->second;
    if (!queue) {
        auto byClass = m_byClass.find(typeid(dialog).name());
        if (byClass != m_byClass.end() && !byClass->second.empty())
            queue = &byClass->second;
    }
    // Ended is assumed until NotEnded says otherwise; Finished then stores both flags with the
    // run.
    m_currentEnded = true;
    m_currentScripted = queue != nullptr;
    if (!queue) {
        ADD_FAILURE() << "unscripted modal dialog " << typeid(dialog).name() << " (template " << templateId << ")";
        return;
    }
    // The script leaves the queue before it runs, so nothing it sets off can take it a second
    // time.
    Script script = std::move(queue->front());
    queue->pop_front();
    script(dialog);
}

void ScriptedModalDriver::NotEnded(QDialog& dialog, int templateId)
{
    m_currentEnded = false;
    // An unscripted dialog has already been reported by Drive, so it gets no second failure here.
    if (m_currentScripted)
        ADD_FAILURE() << "the script of " << typeid(dialog).name() << " (template " << templateId
                      << ") did not end the dialog";
}

void ScriptedModalDriver::Finished(QDialog& dialog, int templateId, int result)
{
    m_runs << Run{templateId, QString::fromLatin1(typeid(dialog).name()), result, m_currentScripted, m_currentEnded};
    // Back to the initial state, so the flags of this run do not leak into the next.
    m_currentScripted = false;
    m_currentEnded = true;
}

// Used-up queues stay in the maps as empty entries, so the queues are checked and not the maps.
bool ScriptedModalDriver::AllScriptsUsed() const
{
    for (const auto& [id, q] : m_byId) {
        if (!q.empty())
            return false;
    }
    for (const auto& [name, q] : m_byClass) {
        if (!q.empty())
            return false;
    }
    return true;
}

void ScriptedModalDriver::Clear()
{
    m_byId.clear();
    m_byClass.clear();
    m_runs.clear();
}

void RecordingHelp::ShowControlHelp(QWidget* control, const QList<HelpPair>& pairs, bool asPopup)
{
    const int id = ControlId(control);
    // The help id is resolved at the time of the call and kept beside the pairs it came from.
    const uint32_t helpId = ControlHelpId(id, pairs);
    m_controls << ControlRequest{id, helpId, pairs, asPopup};
    m_ids << helpId;
}

void RecordingHelp::Clear()
{
    m_topics.clear();
    m_controls.clear();
    m_ids.clear();
    m_indexCount = 0;
}

void Click(QWidget& dialog, int id)
{
    QWidget* w = FindControl(&dialog, id);
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button) {
        ADD_FAILURE() << "no button " << id;
        return;
    }
    // click() does nothing on a disabled button, so such a button is accepted here without a
    // failure.
    button->click();
}

void Type(QWidget& dialog, int id, const QString& text)
{
    QWidget* w = FindControl(&dialog, id);
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) {
        ADD_FAILURE() << "no edit " << id;
        return;
    }
    edit->setFocus(Qt::OtherFocusReason);
    // Replaces the whole text. setText emits textChanged but not textEdited, so the latter is
    // emitted by hand and arrives second. Typing the text already there gives textEdited alone.
    edit->setText(text);
    emit edit->textEdited(text);
}

// Watches whether the press gets as far as the widget. The filter lets events pass, so the widget
// reacts as usual, and the release is sent in either case. The widget must survive both events.
bool PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    struct Seen : QObject {
        bool press = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            press = press || e->type() == QEvent::KeyPress;
            return false;
        }
    } seen;
    // Qt asks the newest filter first, so a press is noted even if an older filter on the widget
    // would swallow it.
    widget->installEventFilter(&seen);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
    widget->removeEventFilter(&seen);
    return !seen.press;
}

void Key(QWidget& dialog, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = FocusedControl(dialog);
    if (!target)
        target = &dialog;
    // The press may close the dialog and delete the target; the release is sent only if it still
    // exists.
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

QWidget* FocusedControl(QWidget& dialog)
{
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window does not count. The dialog's own record of its focus child also
    // works while the window is inactive, and may be null.
    if (focus && dialog.isAncestorOf(focus))
        return focus;
    return dialog.focusWidget();
}

namespace {
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // pos is in the widget's coordinates. The event goes to this widget whatever lies under the
    // real pointer.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}
} // namespace

void MousePress(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    // Qt reports the buttons as they are after the event, so a press includes its own button and a
    // release, with one button in use, reports none.
    SendMouse(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
}

void MouseRelease(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

void PressMoveRelease(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers moveModifiers,
                      Qt::KeyboardModifiers releaseModifiers, Qt::MouseButton button)
{
    // A handler may delete the widget at any step, which ends the sequence.
    QPointer<QWidget> guard(widget);
    MousePress(widget, from, moveModifiers, button);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps && guard; ++i)
        MouseMove(widget, from + (to - from) * i / kSteps, button, moveModifiers);
    if (guard)
        MouseRelease(widget, to, releaseModifiers, button);
}

FixtureResources::FixtureResources(std::initializer_list<std::pair<const uint32_t, QString>> strings)
{
    for (const auto& [id, text] : strings)
        m_strings.insert(id, text);
}

std::optional<QString> FixtureResources::String(uint32_t id) const
{
    // Counted before the lookup, so reads of unknown ids count too.
    ++m_reads[id];
    auto it = m_strings.constFind(id);
    if (it == m_strings.constEnd())
        return std::nullopt;
    return *it;
}

void FixtureResources::SetMenus(const QByteArray& text)
{
    MenuParse parse = ParseMenus(text);
    // Parse errors do not stop the call: the menus that were read are still added. A known id is
    // replaced, and menus from earlier calls stay.
    EXPECT_TRUE(parse.errors.isEmpty()) << parse.errors.join(u'\n').toStdString();
    for (auto it = parse.menus.begin(); it != parse.menus.end(); ++it)
        m_menus.insert(it.key(), std::move(it.value()));
}

void FixtureResources::SetAccelerators(const QByteArray& text)
{
    AcceleratorParse parse = ParseAccelerators(text);
    EXPECT_TRUE(parse.errors.isEmpty()) << parse.errors.join(u'\n').toStdString();
    for (auto it = parse.tables.begin(); it != parse.tables.end(); ++it)
        m_accelerators.insert(it.key(), std::move(it.value()));
}

// The pointer leads into the stored table, so it should not be held across a later
// SetAccelerators. An unknown id gives null.
const std::vector<Accel>* FixtureResources::Accelerators(uint32_t id) const
{
    auto it = m_accelerators.constFind(id);
    return it == m_accelerators.constEnd() ? nullptr : &*it;
}

const MenuResource* FixtureResources::Menu(uint32_t id) const
{
    auto it = m_menus.constFind(id);
    return it == m_menus.constEnd() ? nullptr : &*it;
}

std::optional<QString> FixtureResources::HelpTopic(uint32_t id) const
{
    auto it = m_topics.constFind(id);
    if (it == m_topics.constEnd())
        return std::nullopt;
    return *it;
}

RecordingCommandTarget::RecordingCommandTarget(QString name, QWidget* parent)
    : QWidget(parent), m_name(std::move(name))
{
}

// Claims each message as handled, with m_result as its result. OnCommand differs: it records the
// id and then lets CommandTarget decide. Targets sharing one journal show the order in which they
// were reached.
bool RecordingCommandTarget::OnMessage(const Message& message, intptr_t& result)
{
    m_messages << message;
    if (m_journal)
        m_journal->append(m_name);
    result = m_result;
    return true;
}

bool RecordingCommandTarget::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    m_commands << wParam;
    if (m_journal)
        m_journal->append(m_name);
    return CommandTarget::OnCommand(wParam, lParam);
}

TempProfile::TempProfile(const QByteArray& text)
{
    m_path = m_dir.filePath(QStringLiteral("profile.ini"));
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    file.close();
    // The old name has to be read before UseFile replaces it, and the file is written and closed
    // before the profile is pointed at it.
    m_previous = AppProfile().FileName();
    AppProfile().UseFile(m_path);
}

TempProfile::~TempProfile()
{
    // Runs before the members are destroyed, so the profile has left the temporary directory by
    // the time m_dir removes it.
    AppProfile().UseFile(m_previous);
}

QByteArray TempProfile::Text() const
{
    // Flushing first brings values the profile has not yet written into the file. A file that
    // cannot be opened reads as empty.
    AppProfile().Flush();
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {
StrictPrompter* g_prompter = nullptr;
ScriptedUi* g_ui = nullptr;
ScriptedModalDriver* g_driver = nullptr;
RecordingHelp* g_help = nullptr;

void Create()
{
    // Reachable for the life of the process, never destroyed: no seam outlives its users.
    if (!g_prompter) {
        g_prompter = new StrictPrompter;
        g_ui = new ScriptedUi;
        g_driver = new ScriptedModalDriver;
        g_help = new RecordingHelp;
    }
}
} // namespace

StrictPrompter& Prompter()
{
    Create();
    return *g_prompter;
}

ScriptedUi& ScriptedUiSeam()
{
    Create();
    return *g_ui;
}

ScriptedModalDriver& ModalDriverSeam()
{
    Create();
    return *g_driver;
}

RecordingHelp& HelpSeam()
{
    Create();
    return *g_help;
}

void RunIdleNow()
{
    // Does nothing when there is no application object.
    if (Application* app = AppPtr())
        app->RunIdleNow();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested first, so one that already holds succeeds even with a timeout of 0,
    // and one met in the last pass still counts. The short sleep gives other threads time to run.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void ResetSeams()
{
    Create();
    g_prompter->Clear();
    g_ui->Clear();
    g_driver->Clear();
    g_help->Clear();
    // Installed anew each time, since a test may have put its own objects in place. The null
    // provider removes any resource provider a test left behind.
    VXSetPrompter(g_prompter);
    SetUi(g_ui);
    SetModalDriver(g_driver);
    SetHelpService(g_help);
    SetResourceProvider(nullptr);
}

} // namespace vx::test
