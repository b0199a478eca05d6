#pragma once
// What the document asks of the program's window: command names from the command table, the
// coordinates bar's texts, the navigation view's document, the Grid Setup and Units dialogs, the
// Layer Information sheet and the Query dialog. The view's modes and the explorer's pages join it
// as they arrive.

#include "document/docshell.h"

class CLumoraApp;

class CLumoraDocShell : public IVXDocumentShell {
public:
    // The Query dialog's Units... button asks the dynamic dialogs' Units dialog while the shell
    // is installed, when that library is part of the build.
    explicit CLumoraDocShell(CLumoraApp* app);
    ~CLumoraDocShell() override;

    QString GetCommandName(int commandId) override;
    void UpdateCoordinateText(CVXJob* job) override;
    void SwitchMode(int mode) override;
    int GetUnits(int current, int count) override;
    void RunLayerInfoSheet(CVXJob* job, const QString& layers, const QString& title) override;
    // The Query dialog: picking a line object of ref (null ref: the whole job, nothing picked),
    // opened on a copy, or opened on an object.
    int RunQueryDialog(CVXJob* job, CVXDrawRef* ref, QObject* parent) override;
    int RunQueryDialogOnCopy(CVXJob* job, CVXStepAndRepeatInfo* copy, QObject* parent) override;
    int RunQueryDialogOnObject(CVXJob* job, CVXDrawRef* ref, QObject* parent) override;
    void ClearCoordinateText() override;
    // The active graphical view: its side, its pick tolerance (the world size of one of its
    // pixels) and itself as the dialogs' parent.
    bool GetActiveViewPick(VXViewPick* pick) override;
    void SetNavViewDocument(CLumoraDoc* doc) override;
    void RunGridSetupDialog(CVXJob* job) override;
    // The property page of one drawn object (Properties, and the Query dialog's panes).
    vx::PropertyPage* CreateObjectPropPage(CVXDrawRef* ref) override;
    void RunShowHideLayersDialog() override;
    // File > Import and View > View All, Hide All, Edit All: the explorer's.
    bool ImportFilesIntoJob(CVXJob* job, QString* error) override;
    bool SetAllLayersMode(CVXJob* job, int mode, QString* error) override;
    vx::PropertyPage* CreateStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy) override;

private:
    CLumoraApp* m_app;
};
