/*
 * Finds help texts by id and shows them in a browser window or as a small tip beside a control.
 * Callers reach the service through Help(), which prefers one installed with SetHelpService and
 * otherwise creates the Qt one on first use. A missing topic leads to a standard text instead of
 * an error.
 */
#include "vx/help.h"

#include "vx/controlid.h"
#include "vx/messagebox.h"
#include "vx/popupmenu.h"
#include "vx/resources.h"
#include "vx/ui.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTextBrowser>
#include <QWhatsThis>
#include <QWidget>

namespace vx {

QString NoHelpText()
{
    return QStringLiteral("No help is available for this item.");
}

HelpService::~HelpService() = default;

// The list ends at a pair of zeros or at its own end. A pair with help id 0 is passed over, so for
// control 5 the pairs (5,0), (5,40) give 40. The result 0 means no help.
uint32_t HelpService::ControlHelpId(int controlId, const QList<HelpPair>& pairs)
{
    for (const HelpPair& p : pairs) {
        if (p.controlId == 0 && p.helpId == 0)
            break;
        if (p.controlId == controlId && p.helpId != 0)
            return p.helpId;
    }
    return 0;
}

struct QtHelpService::Impl {
    // The window deletes itself when closed; the QPointer then turns null and ShowTopic creates a
    // new one.
    QPointer<QTextBrowser> window;
};

QtHelpService::QtHelpService() : m_impl(new Impl) {}

QtHelpService::~QtHelpService()
{
    if (m_impl->window)
        delete m_impl->window.data();
    delete m_impl;
}

QString QtHelpService::TopicText(uint32_t id)
{
    if (id == 0)
        return NoHelpText();
    return Resources().HelpTopic(id).value_or(NoHelpText());
}

QTextBrowser* QtHelpService::Window() const
{
    return m_impl->window;
}

void QtHelpService::ShowTopic(uint32_t id)
{
    const std::optional<QString> topic = Resources().HelpTopic(id);
    if (!topic) {
        MessageBox(NoHelpText(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_impl->window) {
        m_impl->window = new QTextBrowser;
        m_impl->window->setAttribute(Qt::WA_DeleteOnClose);
        m_impl->window->resize(520, 420);
    }
    const QString title = QApplication::applicationDisplayName();
    m_impl->window->setWindowTitle((title.isEmpty() ? QStringLiteral("Lumora") : title) + QStringLiteral(" Help"));
    if (Qt::mightBeRichText(*topic))
        m_impl->window->setHtml(*topic);
    else
        m_impl->window->setPlainText(*topic);
    m_impl->window->show();
    m_impl->window->raise();
}

void QtHelpService::ShowIndex()
{
    ShowTopic(ID_HELP_INDEX + HID_BASE_COMMAND);
}

void QtHelpService::ShowControlHelp(QWidget* control, const QList<HelpPair>& pairs, bool asPopup)
{
    if (!control)
        return;
    const int controlId = ControlId(control);
    const QString text = TopicText(ControlHelpId(controlId, pairs));
    QPoint at = control->mapToGlobal(control->rect().center());
    if (asPopup) {
        PopupMenu menu;
        menu.AppendItem(1, QStringLiteral("What's This?"));
        // Anything but the single item, such as dismissing the menu, shows nothing. The tip then
        // appears at the cursor instead of the control's centre.
        if (GetUi().TrackPopup(menu, QCursor::pos()) != 1)
            return;
        at = QCursor::pos();
    }
    // Escaped because the tip would otherwise render markup in the text.
    QWhatsThis::showText(at, text.toHtmlEscaped(), control);
}

namespace {
HelpService* g_help = nullptr;
} // namespace

// The service stays owned by the caller. The previous one is returned so that it can be put back;
// null restores the default.
HelpService* SetHelpService(HelpService* service)
{
    HelpService* previous = g_help;
    g_help = service;
    return previous;
}

HelpService& Help()
{
    if (g_help)
        return *g_help;
    // Never destroyed: its window must not outlive the application object at exit.
    static QtHelpService* qtHelp = new QtHelpService;
    return *qtHelp;
}

void WinHelp(uint32_t id, int command)
{
    // Commands other than HELP_CONTEXT are ignored.
    if (command == HELP_CONTEXT)
        Help().ShowTopic(id);
}

} // namespace vx
