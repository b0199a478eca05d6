#pragma once
// What the document asks of the program's window: command names from the command table, the
// coordinates bar's texts, the navigation view's document, the Grid Setup and Units dialogs.
// The view's modes and the explorer's pages join it as they arrive.

#include "document/docshell.h"

class CLumoraApp;

class CLumoraDocShell : public IVXDocumentShell {
public:
    explicit CLumoraDocShell(CLumoraApp* app) : m_app(app) {}

    QString GetCommandName(int commandId) override;
    void UpdateCoordinateText(CVXJob* job) override;
    void ClearCoordinateText() override;
    void SetNavViewDocument(CLumoraDoc* doc) override;
    void RunGridSetupDialog(CVXJob* job) override;
    // The dynamic-dialog library's Units dialog.
    int GetUnits(int current, int count) override;

private:
    CLumoraApp* m_app;
};
