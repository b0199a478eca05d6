#pragma once
// Scripted seams for tests: every modal point answers from a script and records what was
// asked. An unscripted modal (a prompt, a platform dialog, a popup or a dialog's DoModal) adds a
// test failure naming it.

#include "vx/commandtarget.h"
#include "vx/help.h"
#include "vx/resources.h"
#include "vx/timerthread.h"
#include "vx/ui.h"
#include "vxdb/vxprompter.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>

namespace vx::test {

// Delivers every posted message, including those posted while delivering (bounded).
void ProcessPostedMessages();
// Runs the deletions that deleteLater queued.
void ProcessDeferredDeletes();

// A prompter that fails the test on a prompt it has no answer for.
class StrictPrompter : public VXScriptedPrompter {
public:
    int Ask(const VXPrompt& prompt) override;
};

class ScriptedUi : public Ui {
public:
    struct Call {
        QString kind; // "FileDialog", "ChooseFolder", "PrintDialog", "PageSetup", "TrackPopup"
        QString detail;
    };

    void AnswerFileDialog(FileDialogResult result) { m_files.push_back(std::move(result)); }
    void AnswerFolder(QString folder) { m_folders.push_back(std::move(folder)); }
    // Accepts the print dialog with the range given.
    void AnswerPrint(PrintRange range) { m_prints.push_back(range); }
    // Cancels the next print dialog.
    void CancelPrint() { m_prints.push_back(std::nullopt); }
    void AnswerPageSetup(bool accepted) { m_pageSetups.push_back(accepted); }
    void AnswerPopup(int id) { m_popups.push_back(id); }

    FileDialogResult FileDialog(const FileDialogRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& start) override;
    bool PrintDialog(QPrinter& printer, PrintRange& range) override;
    bool PageSetup(QPrinter& printer) override;
    int TrackPopup(PopupMenu& menu, QPoint screenPoint) override;

    const QList<Call>& Log() const { return m_log; }
    const QList<Call>& Unscripted() const { return m_unscripted; }
    const QList<FileDialogRequest>& FileRequests() const { return m_fileRequests; }
    // Texts of the items of each popup tracked.
    const QList<QStringList>& Popups() const { return m_popupItems; }
    void Clear();

private:
    void Unscripted(const QString& kind, const QString& detail);

    std::deque<FileDialogResult> m_files;
    std::deque<QString> m_folders;
    std::deque<std::optional<PrintRange>> m_prints;
    std::deque<bool> m_pageSetups;
    std::deque<int> m_popups;
    QList<Call> m_log;
    QList<Call> m_unscripted;
    QList<FileDialogRequest> m_fileRequests;
    QList<QStringList> m_popupItems;
};

class ScriptedModalDriver : public ModalDriver {
public:
    using Script = std::function<void(QDialog&)>;
    struct Run {
        int templateId;
        QString className;
        int result;
        bool scripted;
        bool ended; // the script ended the dialog itself
    };

    // Scripts by template id, or by the dialog's class, each used once, in order.
    void Expect(int templateId, Script script) { m_byId[templateId].push_back(std::move(script)); }
    template <class D> void Expect(std::function<void(D&)> script)
    {
        m_byClass[typeid(D).name()].push_back(
            [script = std::move(script)](QDialog& d) { script(dynamic_cast<D&>(d)); });
    }

    void Drive(QDialog& dialog, int templateId) override;
    void NotEnded(QDialog& dialog, int templateId) override;
    void Finished(QDialog& dialog, int templateId, int result) override;

    const QList<Run>& Runs() const { return m_runs; }
    bool AllScriptsUsed() const;
    void Clear();

private:
    std::map<int, std::deque<Script>> m_byId;
    std::map<std::string, std::deque<Script>> m_byClass;
    QList<Run> m_runs;
    bool m_currentScripted = false;
    bool m_currentEnded = true;
};

class RecordingHelp : public HelpService {
public:
    struct ControlRequest {
        int controlId;
        uint32_t helpId; // what the pairs give for the control
        QList<HelpPair> pairs;
        bool asPopup;
    };
    void ShowTopic(uint32_t id) override { m_topics << id; }
    void ShowIndex() override { ++m_indexCount; }
    void ShowControlHelp(QWidget* control, const QList<HelpPair>& pairs, bool asPopup) override;

    const QList<uint32_t>& Topics() const { return m_topics; }
    const QList<ControlRequest>& ControlRequests() const { return m_controls; }
    // Every id asked for: topics and the resolved ids of control help, in order.
    const QList<uint32_t>& IdsAsked() const { return m_ids; }
    int IndexCount() const { return m_indexCount; }
    void Clear();

private:
    QList<uint32_t> m_topics;
    QList<ControlRequest> m_controls;
    QList<uint32_t> m_ids;
    int m_indexCount = 0;
};

// What a modal script does, through the normal paths: a click on the control with the id, or
// text typed into it (textEdited and textChanged follow).
void Click(QWidget& dialog, int id);
void Type(QWidget& dialog, int id, const QString& text);
// A key press and release sent to the focused control of the dialog (or the dialog).
void Key(QWidget& dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key pressed on a widget as the application delivers it (the shortcut override first); true
// when the press was taken before the widget saw it.
bool PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
// The control of the dialog that has (or gets, when the window becomes active) the focus.
QWidget* FocusedControl(QWidget& dialog);

// Mouse input sent straight to widget (an item view's viewport, usually), each event carrying
// the keyboard modifiers given; QTest's moves carry none. The button state follows the press
// and the release, as a real mouse reports it.
void MousePress(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                Qt::MouseButton button = Qt::LeftButton);
void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MouseRelease(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton);
// A press at from, moves in steps to `to` with the button held, and the release there: the
// press and the moves carry moveModifiers, the release releaseModifiers.
void PressMoveRelease(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers moveModifiers = Qt::NoModifier,
                      Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);

// Strings and help topics given by the test.
class FixtureResources : public ResourceProvider {
public:
    FixtureResources() = default;
    FixtureResources(std::initializer_list<std::pair<const uint32_t, QString>> strings);
    void SetString(uint32_t id, QString text) { m_strings.insert(id, std::move(text)); }
    void SetTopic(uint32_t id, QString text) { m_topics.insert(id, std::move(text)); }
    // Menus in the text form of ParseMenus; a menu with an error fails the test.
    void SetMenus(const QByteArray& text);
    std::optional<QString> String(uint32_t id) const override;
    std::optional<QString> HelpTopic(uint32_t id) const override;
    const MenuResource* Menu(uint32_t id) const override;
    QList<uint32_t> MenuIds() const override { return m_menus.keys(); }
    // Accelerator tables in the text form of ParseAccelerators; an error fails the test.
    void SetAccelerators(const QByteArray& text);
    const std::vector<Accel>* Accelerators(uint32_t id) const override;
    // How often each string id was read.
    int Reads(uint32_t id) const { return m_reads.value(id); }

private:
    QHash<uint32_t, QString> m_strings;
    QHash<uint32_t, QString> m_topics;
    QMap<uint32_t, MenuResource> m_menus;
    QMap<uint32_t, std::vector<Accel>> m_accelerators;
    mutable QHash<uint32_t, int> m_reads;
};

// Installs a provider for the scope and restores the previous one.
class ScopedResources {
public:
    explicit ScopedResources(ResourceProvider& provider) : m_previous(SetResourceProvider(&provider)) {}
    ~ScopedResources() { SetResourceProvider(m_previous); }

private:
    ResourceProvider* m_previous;
};

// A QObject command target that records the messages and commands it gets.
class RecordingCommandTarget : public QWidget, public CommandTarget {
public:
    explicit RecordingCommandTarget(QString name = {}, QWidget* parent = nullptr);
    bool OnMessage(const Message& message, intptr_t& result) override;
    bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

    QString m_name;
    QList<Message> m_messages;
    QList<uintptr_t> m_commands;
    // Where every recording target appends its name when it gets a message.
    QStringList* m_journal = nullptr;
    intptr_t m_result = 1;
};

// Points the application's profile at a temporary file holding text for the scope.
class TempProfile {
public:
    explicit TempProfile(const QByteArray& text = {});
    ~TempProfile();
    QString Path() const { return m_path; }
    // The file's text now (after a Flush).
    QByteArray Text() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_previous;
};

// A tick source the test advances by hand.
class ManualTickSource : public TickSource {
public:
    uint32_t Now() const override { return m_now; }
    void Advance(uint32_t ticks = 1) { m_now += ticks; }

private:
    uint32_t m_now = 0;
};

// One whole idle period of the application object, at once.
void RunIdleNow();

// Processes events until done() or the timeout; false on the timeout.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// The seams the test environment installs; each test starts with them empty.
StrictPrompter& Prompter();
ScriptedUi& ScriptedUiSeam();
ScriptedModalDriver& ModalDriverSeam();
RecordingHelp& HelpSeam();
// Puts the environment's seams back in place and clears them (the listener does this before
// every test).
void ResetSeams();

} // namespace vx::test
