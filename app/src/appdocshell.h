#pragma once
// What the document asks of the program's window: command names from the command table, the
// coordinates bar's texts, the navigation view's document and the Grid Setup dialog. The view's
// modes and the explorer's pages join it as they arrive.

#include "document/docshell.h"

class CLumoraApp;

class CLumoraDocShell : public IVXDocumentShell {
public:
    explicit CLumoraDocShell(CLumoraApp* app) : m_app(app) {}

    QString GetCommandName(int commandId) override;
    void UpdateCoordinateText(CVXJob* job) override;
    void ClearCoordinateText() override;
    void SetNavViewDocument(CLumoraDoc* doc) override;
    int RunGridSetupDialog(CVXJob* job) override;

private:
    CLumoraApp* m_app;
};
