#pragma once
// A view of a document inside a child frame: paint through OnPrepareDC and OnDraw, updates
// through OnUpdate, commands to itself and then its document.

#include "vx/commandtarget.h"
#include "vxdb/vxappservices.h"

#include <QAbstractScrollArea>

class QPainter;

namespace vx {

class Document;
class DocFrame;
class PrintInfo;

class View : public QAbstractScrollArea, public CommandTarget {
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const { return m_document; }
    // The child frame that holds the view, or null.
    DocFrame* GetParentFrame() const;

    // The template calls these: the view joins the document before its window shows.
    void AttachDocument(Document* document);
    // Leaves the document without closing it (the frame is going).
    void DetachDocument();

    // Once, before the frame shows; the base sends OnUpdate(nullptr, 0).
    virtual void OnInitialUpdate();
    // The base repaints the viewport.
    virtual void OnUpdate(View* sender, int hint, const VXHintObject& object);
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);
    // The base does nothing.
    virtual void OnDraw(QPainter& painter);
    // The base translates by the negative scroll position; when printing it decides whether
    // printing continues: the maximum page is known, or this is page 1.
    virtual void OnPrepareDC(QPainter& painter, PrintInfo* printInfo);

    // Printing (vx/print.h runs them). The base OnPreparePrinting is DoPreparePrinting: a print
    // shows the print dialog on the program's printer (Cancel: false); a direct print or a
    // preview uses the printer as set up. OnPrint draws with OnDraw.
    virtual bool OnPreparePrinting(PrintInfo& info);
    bool DoPreparePrinting(PrintInfo& info);
    virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info);
    virtual void OnEndPrinting(QPainter& painter, PrintInfo& info);
    virtual void OnPrint(QPainter& painter, PrintInfo& info);
    // Print (57607), direct print (57608) and print preview (57609); a view class that prints
    // maps them.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // Itself, then its document.
    bool OnCmdMsg(uint32_t id, int code, CmdUI* ui = nullptr, HandlerProbe* probe = nullptr) override;

    // Scrolling, one logical unit per pixel. A zero page is a tenth of the total, a zero line a
    // tenth of the page.
    void SetScrollSizes(QSize total, QSize page = {}, QSize line = {});
    QSize GetTotalSize() const { return m_total; }
    QPoint GetScrollPosition() const;
    // Clamped to the scrollable range.
    void ScrollToPosition(QPoint position);
    // Scrolls so that the logical point lies in the middle of the client area, as far as it can.
    void CenterOnPoint(QPoint center);
    QPoint DeviceToLogical(QPoint device) const { return device + GetScrollPosition(); }
    QPoint LogicalToDevice(QPoint logical) const { return logical - GetScrollPosition(); }
    // Every scroll-bar action comes here with the distance it asks for; the base scrolls as
    // far as the range allows (doScroll) and answers whether anything moved.
    virtual bool OnScrollBy(QSize distance, bool doScroll = true);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class Document;
    void UpdateScrollBars();
    void OnScrollBarAction(bool horizontal);

    Document* m_document = nullptr;
    QSize m_total;
    QSize m_page;
    QSize m_line;
};

} // namespace vx
