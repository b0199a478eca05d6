#pragma once
// The document manager with the workfile filters and those of the other systems' job files, and
// the template that keeps exactly one document and reuses it for every new or opened job.

#include "vx/docmanager.h"
#include "vx/doctemplate.h"

#include <QStringList>

class CLumoraDoc;

// The file-dialog filters: for each offered filter its Qt text and the file format it stands for.
struct VXFileFilters {
    QStringList filters;
    QList<int> formats; // -1 for the All Files filter
};
VXFileFilters VXMakeFileFilters(bool open);

class CLumoraDocManager : public vx::DocManager {
public:
    bool DoPromptFileName(QString& name, int titleId, unsigned flags, bool open, vx::DocTemplate* docTemplate) override;
    void OnFileOpen() override;

    // The template's document, made by File > New when there is none.
    CLumoraDoc* CurrentDocument();
};

class VXSingleDocTemplate : public vx::DocTemplate {
public:
    // Without factories the frame is a plain child frame and the view a plain view.
    explicit VXSingleDocTemplate(FrameFactory frameFactory = {}, ViewFactory viewFactory = {});

    vx::Document* OpenDocumentFile(const QString& path, bool visible = true) override;
};
