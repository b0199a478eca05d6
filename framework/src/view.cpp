/*
 * Shows a document in a scrollable viewport and keeps the scroll bars in step with the sizes it
 * was given. Painting runs from paintEvent through OnPrepareDC, which shifts the painter, to
 * OnDraw; OnPrepareDC also serves printing when it gets a PrintInfo. Scroll-bar actions are turned
 * into distances for OnScrollBy. Joining and leaving a document goes through its AddView and
 * RemoveView, and m_document is only read here.
 */
#include "vx/view.h"

#include "vx/document.h"
#include "vx/mdichildwnd.h"
#include "vx/print.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vx {

View::View(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Scroll-bar actions go through OnScrollBy, which decides how far to move.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { OnScrollBarAction(true); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { OnScrollBarAction(false); });
}

// The derived part is already gone when RemoveView gets this pointer, so virtual calls made on it
// from there end in View's own versions.
View::~View()
{
    if (m_document)
        m_document->RemoveView(this);
}

// Climbs through all ancestors, since other widgets may sit between view and frame. Gives the
// nearest frame, or null.
DocFrame* View::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<DocFrame*>(w))
            return frame;
    }
    return nullptr;
}

// Leaves the old document before joining the new one; null only leaves. The old document's
// auto-delete setting stays in force here, unlike in DetachDocument.
void View::AttachDocument(Document* document)
{
    if (m_document == document)
        return;
    if (m_document)
        m_document->RemoveView(this);
    if (document)
        document->AddView(this);
}

void View::DetachDocument()
{
    if (!m_document)
        return;
    // The document is used again after RemoveView, so it must survive that call: auto-delete is
    // off during it and the earlier setting is put back afterwards. The local pointer keeps this
    // independent of m_document.
    Document* document = m_document;
    const bool autoDelete = document->IsAutoDelete();
    document->SetAutoDelete(false);
    document->RemoveView(this);
    document->SetAutoDelete(autoDelete);
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, {}); }

void View::OnUpdate(View*, int, const VXHintObject&) { viewport()->update(); }

void View::OnActivateView(bool, View*, View*) {}

void View::OnDraw(QPainter&) {}

void View::OnPrepareDC(QPainter& painter, PrintInfo* printInfo)
{
    if (!printInfo) {
        // Moves the origin by the scroll offset so that OnDraw can draw in unscrolled coordinates.
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        return;
    }
    // Without a known page count only page 1 is sure to exist.
    printInfo->m_bContinuePrinting = printInfo->GetMaxPage() != kPrintOpenEnded || printInfo->m_nCurPage == 1;
}

// The view's own handlers come first, then the document; without a document an unhandled command
// gives false.
bool View::OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    if (DispatchOwnMap(id, code, ui, probe))
        return true;
    return m_document && m_document->OnCmdMsg(id, code, ui, probe);
}

void View::SetScrollSizes(QSize total, QSize page, QSize line)
{
    // Negative totals become 0. A missing page size is a tenth of the total and a missing line
    // size a tenth of that page, so the page must be settled first: a width of 2000 gives 200 and
    // 20.
    m_total = total.expandedTo(QSize(0, 0));
    m_page = QSize(page.width() > 0 ? page.width() : m_total.width() / 10,
                   page.height() > 0 ? page.height() : m_total.height() / 10);
    m_line = QSize(line.width() > 0 ? line.width() : m_page.width() / 10,
                   line.height() > 0 ? line.height() : m_page.height() / 10);
    UpdateScrollBars();
}

void View::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The largest position shows the last part of the content: 2000 wide in a client of 600 gives
    // 0 to 1400. Content that fits gives 0 to 0.
    h->setRange(0, std::max(0, m_total.width() - client.width()));
    v->setRange(0, std::max(0, m_total.height() - client.height()));
    h->setPageStep(std::max(1, m_page.width()));
    v->setPageStep(std::max(1, m_page.height()));
    h->setSingleStep(std::max(1, m_line.width()));
    v->setSingleStep(std::max(1, m_line.height()));
}

QPoint View::GetScrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void View::ScrollToPosition(QPoint position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

// Near an edge the bars limit the position, so the point may end up off centre.
void View::CenterOnPoint(QPoint center)
{
    const QSize client = viewport()->size();
    ScrollToPosition(center - QPoint(client.width() / 2, client.height() / 2));
}

// Tells whether the distance would move anything after limiting it to the ranges; with doScroll
// false it only asks. With a maximum of 1400, 50 from 1390 goes to 1400 and gives true, while 50
// from 1400 gives false.
bool View::OnScrollBy(QSize distance, bool doScroll)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int x = std::clamp(h->value() + distance.width(), h->minimum(), h->maximum());
    const int y = std::clamp(v->value() + distance.height(), v->minimum(), v->maximum());
    if (x == h->value() && y == v->value())
        return false;
    if (doScroll) {
        h->setValue(x);
        v->setValue(y);
    }
    return true;
}

void View::OnScrollBarAction(bool horizontal)
{
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // When actionTriggered arrives the slider position has moved but the value has not, so their
    // difference is the intended step: 120 against 100 gives 20.
    const int delta = bar->sliderPosition() - bar->value();
    // Undo the bar's own move; OnScrollBy makes the one it decides on.
    bar->setSliderPosition(bar->value());
    OnScrollBy(horizontal ? QSize(delta, 0) : QSize(0, delta), true);
}

void View::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// The deltas are not needed, as the full repaint reads the new bar values in OnPrepareDC.
void View::scrollContentsBy(int, int) { viewport()->update(); }

void View::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    OnPrepareDC(painter, nullptr);
    OnDraw(painter);
}

} // namespace vx
