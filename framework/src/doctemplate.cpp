/*
 * Creates a document with its frame and view from three factories, owns the documents and opens,
 * saves and closes them. Opening runs in a fixed order: document, hidden frame with the view
 * attached, loading or a fresh start, then the first view update and showing. A failure on the way
 * removes what was built and returns null. The templates can share one workspace, whose activation
 * changes are passed on to the views.
 */
#include "vx/doctemplate.h"

#include "vx/docmanager.h"
#include "vx/document.h"
#include "vx/mdichildwnd.h"
#include "vx/messagebox.h"
#include "vx/resources.h"
#include "vx/view.h"
#include "vx/waitcursor.h"

#include <QEvent>
#include <QMdiArea>
#include <QPointer>

#include <memory>

namespace vx {

namespace {

// A frame shown while its workspace is hidden (start-up opens the first document before the
// main window shows, and the window maximises only after it shows) takes its size from a
// workspace that is not yet laid out. Until anything else sizes it, it grows with the workspace
// to the size a frame opened later gets; maximised, it waits to be restored. It never shrinks:
// the workspace loses and regains a few pixels whenever the status bar shows progress, and a
// frame that followed would redraw its view each time.
class FollowWorkspaceSize : public QObject {
public:
    FollowWorkspaceSize(DocFrame* frame, QMdiArea* area) : QObject(frame), m_frame(frame), m_area(area)
    {
        area->viewport()->installEventFilter(this);
        // Leaving the maximised state for the normal one catches up on resizes that Follow skipped
        // meanwhile.
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
            if ((was & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                Follow();
        });
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Follow();
        return false;
    }

private:
    void Follow()
    {
        if (!m_frame || !m_area || m_frame->isMaximized() || m_frame->isMinimized())
            return;
        // A size other than the one set here last means something else has sized the frame, and
        // following ends for good.
        if (m_sized && m_frame->size() != m_size) {
            deleteLater(); // sized by the user or by an arrangement
            return;
        }
        // The hint is capped by the workspace but not below the minimum: a hint of 800x600 in a
        // 640x480 viewport gives 640x480, and 800x600 once the viewport is 1000x700.
        QSize size = m_frame->sizeHint().boundedTo(m_area->viewport()->size()).expandedTo(m_frame->minimumSizeHint());
        if (m_sized)
            size = size.expandedTo(m_size);
        if (size != m_frame->size())
            m_frame->resize(size);
        // Read back and not copied from size, since the frame may adjust a resize and the test
        // above would take that for a foreign change.
        m_size = m_frame->size();
        m_sized = true;
    }

    QPointer<DocFrame> m_frame;
    QPointer<QMdiArea> m_area;
    QSize m_size;
    bool m_sized = false;
};

} // namespace

DocTemplate::DocTemplate(int resourceId, DocumentFactory documentFactory, FrameFactory frameFactory,
                         ViewFactory viewFactory, QString defaultDocString)
    : m_resourceId(resourceId), m_documentFactory(std::move(documentFactory)), m_frameFactory(std::move(frameFactory)),
      m_viewFactory(std::move(viewFactory))
{
    const std::optional<QString> text = Resources().String(uint32_t(resourceId));
    // The given default also replaces an empty resource string.
    m_docString = text && !text->isEmpty() ? *text : defaultDocString;
}

DocTemplate::~DocTemplate()
{
    // Frames still open go now, without closing their documents a second time.
    for (auto& doc : m_documents) {
        // Keeps the document from deleting itself as its views go, because m_documents still owns
        // it.
        doc->SetAutoDelete(false);
        for (DocFrame* frame : doc->Frames()) {
            // Detached before the frame is deleted, so the dying view no longer refers to the
            // document.
            if (frame->GetActiveView())
                frame->GetActiveView()->DetachDocument();
            delete frame;
        }
        for (View* view : doc->Views())
            view->DetachDocument();
    }
    m_documents.clear();
}

void DocTemplate::SetMdiArea(QMdiArea* area)
{
    m_mdiArea = area;
    static const char* const kHooked = "vxViewActivationHooked";
    // The mark sits on the area, so templates sharing it connect only once; a second connection
    // would report each change twice.
    if (!area || area->property(kHooked).toBool())
        return;
    area->setProperty(kHooked, true);
    // The state lives with the connection, so it outlives no template and no view.
    auto last = std::make_shared<QPointer<View>>();
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [last](QMdiSubWindow* window) {
        auto* frame = dynamic_cast<DocFrame*>(window);
        View* activated = frame ? frame->GetActiveView() : nullptr;
        // Null if that view has been deleted since, and then no deactivation is sent.
        View* deactivated = last->data();
        if (activated == deactivated)
            return;
        if (deactivated)
            deactivated->OnActivateView(false, activated, deactivated);
        if (activated)
            activated->OnActivateView(true, activated, deactivated);
        *last = activated;
    });
}

// The string is a newline-separated list picked by position: index 1 of A, B, C gives B. An index
// beyond the end gives an empty string.
QString DocTemplate::GetDocString(int index) const
{
    const QStringList parts = m_docString.split(QLatin1Char('\n'));
    return parts.value(index);
}

Document* DocTemplate::CreateNewDocument()
{
    std::unique_ptr<Document> doc = m_documentFactory ? m_documentFactory() : nullptr;
    if (!doc)
        return nullptr;
    Document* raw = doc.get();
    AddDocument(std::move(doc));
    return raw;
}

void DocTemplate::AddDocument(std::unique_ptr<Document> document)
{
    document->SetDocTemplate(this);
    m_documents.push_back(std::move(document));
}

// Hands the ownership to the caller, so ignoring the result destroys the document. An unknown
// document gives null.
std::unique_ptr<Document> DocTemplate::RemoveDocument(Document* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() == document) {
            std::unique_ptr<Document> doc = std::move(*it);
            m_documents.erase(it);
            return doc;
        }
    }
    return nullptr;
}

// Builds the frame around a new view and attaches the document before the title is set, as the
// title may depend on it. Without a view the frame is deleted again.
DocFrame* DocTemplate::CreateNewFrame(Document* document, DocFrame*)
{
    DocFrame* frame = m_frameFactory ? m_frameFactory() : new DocFrame;
    if (!frame)
        return nullptr;
    View* view = m_viewFactory ? m_viewFactory() : nullptr;
    if (!view) {
        delete frame;
        return nullptr;
    }
    frame->SetView(view);
    if (document)
        view->AttachDocument(document);
    if (m_mdiArea)
        m_mdiArea->addSubWindow(frame);
    // Stays hidden until InitialUpdateFrame, so an unloaded document is never shown.
    frame->hide();
    frame->OnUpdateFrameTitle();
    return frame;
}

void DocTemplate::InitialUpdateFrame(DocFrame* frame, Document* document, bool visible)
{
    // Runs before show(), so the view is set up when it first appears.
    if (View* view = frame->GetActiveView())
        view->OnInitialUpdate();
    if (visible) {
        // Needed only while the workspace is hidden and its size is not final; the frame owns the
        // helper.
        if (m_mdiArea && !m_mdiArea->isVisible())
            new FollowWorkspaceSize(frame, m_mdiArea);
        frame->show();
        if (m_mdiArea)
            m_mdiArea->setActiveSubWindow(frame);
    }
    if (document)
        document->UpdateFrameCounts();
}

void DocTemplate::SetDefaultTitle(Document* document)
{
    // The counter goes up only after OnNewDocument succeeds, so a failed attempt does not use up a
    // number: with Doc and a count of 0 the title is Doc1.
    document->SetTitle(GetDocString(docName) + QString::number(m_nUntitledCount + 1));
}

Document* DocTemplate::OpenDocumentFile(const QString& path, bool visible)
{
    Document* doc = CreateNewDocument();
    if (!doc) {
        MessageBox(DocText::FailedToCreate(), MB_ICONEXCLAMATION);
        return nullptr;
    }
    const bool autoDelete = doc->IsAutoDelete();
    // A failing CreateNewFrame may destroy a view; with auto-delete on, the document could go too
    // while doc is still used below.
    doc->SetAutoDelete(false);
    DocFrame* frame = CreateNewFrame(doc, nullptr);
    doc->SetAutoDelete(autoDelete);
    if (!frame) {
        MessageBox(DocText::FailedToCreate(), MB_ICONEXCLAMATION);
        // The returned pointer is dropped, which destroys the document.
        RemoveDocument(doc);
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!visible)
            doc->SetEmbedded(true);
        if (!doc->OnNewDocument()) {
            doc->OnCloseDocument(); // the frame goes with it
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        bool opened;
        {
            // The inner scope restores the cursor before a failed document is closed.
            WaitCursor wait;
            opened = doc->OnOpenDocument(path);
        }
        if (!opened) {
            doc->OnCloseDocument();
            return nullptr;
        }
        // Set only after loading has succeeded, so a failed file never becomes the document's
        // path.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, visible);
    return doc;
}

bool DocTemplate::SaveAllModified()
{
    // Loops over a copy, because a document removed while it is being saved would invalidate
    // iterators into m_documents.
    std::vector<Document*> docs;
    for (auto& d : m_documents)
        docs.push_back(d.get());
    for (Document* doc : docs) {
        if (!doc->SaveModified())
            return false;
    }
    return true;
}

void DocTemplate::CloseAllDocuments(bool)
{
    // Copied for the same reason: RemoveDocument erases from the vector, which closing may bring
    // about.
    std::vector<Document*> docs;
    for (auto& d : m_documents)
        docs.push_back(d.get());
    for (Document* doc : docs)
        doc->OnCloseDocument();
}

} // namespace vx
