#pragma once
// The multiple-document template: makes documents, child frames and views, owns its documents,
// and runs the new and open steps.

#include "vx/commandtarget.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMdiArea;

namespace vx {

class DocManager;
class Document;
class DocFrame;
class View;

class DocTemplate : public CommandTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<DocFrame*()>;
    using ViewFactory = std::function<View*()>;

    // The document strings come from string resourceId, or from defaultDocString when the table
    // has no such string.
    DocTemplate(int resourceId, DocumentFactory documentFactory, FrameFactory frameFactory, ViewFactory viewFactory,
                QString defaultDocString = {});
    ~DocTemplate() override;
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    int GetResourceId() const { return m_resourceId; }
    // The part of the document string at index (split at '\n'); empty when absent.
    QString GetDocString(int index) const;

    // Where child frames go; without an area they are top-level windows (tests). The views of
    // the area's frames hear of activation changes through OnActivateView.
    void SetMdiArea(QMdiArea* area);
    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    DocManager* GetDocManager() const { return m_manager; }
    void SetDocManager(DocManager* manager) { m_manager = manager; }

    const std::vector<std::unique_ptr<Document>>& Documents() const { return m_documents; }
    Document* GetFirstDocument() const { return m_documents.empty() ? nullptr : m_documents.front().get(); }
    // Made by the factory and owned by the template; null when that fails.
    Document* CreateNewDocument();
    void AddDocument(std::unique_ptr<Document> document);
    std::unique_ptr<Document> RemoveDocument(Document* document);

    // A child frame with its view on the document, not shown; null when that fails.
    DocFrame* CreateNewFrame(Document* document, DocFrame* other = nullptr);
    // The view becomes active, gets OnInitialUpdate; the frame shows (when visible).
    void InitialUpdateFrame(DocFrame* frame, Document* document, bool visible = true);
    // The document name followed by the untitled count + 1 ("VWK1").
    void SetDefaultTitle(Document* document);

    // New (empty path) or open: a new document and frame each time.
    virtual Document* OpenDocumentFile(const QString& path, bool visible = true);
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

    int m_nUntitledCount = 0;

protected:
    int m_resourceId;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    QString m_docString;
    QMdiArea* m_mdiArea = nullptr;
    DocManager* m_manager = nullptr;
    std::vector<std::unique_ptr<Document>> m_documents;
};

} // namespace vx
