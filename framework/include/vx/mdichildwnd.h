#pragma once
// The child frame of the MDI area that hosts one view of a document. Commands go to its view
// (view, document, template), then to itself, then to the application.

#include "vx/commandtarget.h"
#include "vx/view.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace vx {

class Document;
class View;

// The application's command target at the end of a child frame's route; null (tests) ends it.
void SetAppCommandTarget(CommandTarget* app);
CommandTarget* AppCommandTarget();

class DocFrame : public QMdiSubWindow, public CommandTarget {
public:
    explicit DocFrame(QWidget* parent = nullptr);
    ~DocFrame() override;

    void SetView(View* view);
    View* GetActiveView() const { return m_view; }
    Document* GetActiveDocument() const;

    // The document's title, plus ":n" when the document has several frames.
    void OnUpdateFrameTitle();
    // Other frames show the document: this frame goes. The last frame: SaveModified must agree,
    // then the document closes. False when refused.
    virtual bool OnClose();
    // Leaves the document and the MDI area at once, hidden, and is deleted later.
    void DestroyWindow();
    bool IsDestroying() const { return m_destroying; }

    bool OnCmdMsg(uint32_t id, int code, CmdUI* ui = nullptr, HandlerProbe* probe = nullptr) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<View> m_view;
    bool m_destroying = false;
};

} // namespace vx
