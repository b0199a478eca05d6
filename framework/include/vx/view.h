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
    // The base translates by the negative scroll position.
    virtual void OnPrepareDC(QPainter& painter, void* printInfo);

    // Itself, then its document.
    bool OnCmdMsg(uint32_t id, int code, CmdUI* ui = nullptr, HandlerProbe* probe = nullptr) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class Document;
    Document* m_document = nullptr;
};

} // namespace vx
