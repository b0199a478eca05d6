#pragma once
// The platform dialogs behind one process-wide interface: the program uses the Qt one, tests a
// scripted one that answers and records.

#include <QPoint>
#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;

namespace vx {

class PopupMenu;

struct FileDialogRequest {
    enum Mode { Open, Save, OpenMany };
    Mode mode = Open;
    QString title;
    QStringList filters;  // "text (patterns)"; each pattern is offered in both cases
    int selectedFilter = 0;
    QString defaultSuffix; // without the dot
    QString folder;
    QString fileName;
    bool mustExist = true;
    bool overwritePrompt = true;
    // An optional check box below the file list (empty: none) and its first state.
    QString checkBoxText;
    bool checkBoxChecked = false;
    // The accept button's label (empty: the platform's "Open" or "Save") and a hint line shown
    // below the file list (empty: none).
    QString acceptLabel;
    QString hint;

    // An absolute path proposes its folder and file name; anything else is only a name, so the
    // folder set before stays.
    void ProposePath(const QString& name);
};

struct FileDialogResult {
    bool accepted = false;
    QStringList paths;
    int filterIndex = 0;
    bool checkBoxChecked = false; // the request's check box as the user left it
};

struct PrintRange {
    int fromPage = 1;
    int toPage = 0xFFFF;
    int minPage = 1;
    int maxPage = 0xFFFF;
    bool all = true;
    bool selection = false;
    bool pageNumbers = false;
    bool selectionEnabled = false;
    bool hidePageRange = false; // the dialog offers no page range
};

class Ui {
public:
    virtual ~Ui();
    virtual FileDialogResult FileDialog(const FileDialogRequest& request) = 0;
    // The chosen folder; empty after Cancel.
    virtual QString ChooseFolder(const QString& title, const QString& start) = 0;
    // False after Cancel; range holds the choice.
    virtual bool PrintDialog(QPrinter& printer, PrintRange& range) = 0;
    virtual bool PageSetup(QPrinter& printer) = 0;
    // The chosen item's id; 0 when dismissed.
    virtual int TrackPopup(PopupMenu& menu, QPoint screenPoint) = 0;
};

// The process-wide Ui (not owned); null restores the Qt one. Returns the previous one.
Ui* SetUi(Ui* ui);
Ui& GetUi();

// Filter text with each pattern in lower and upper case ("Gerber (*.gbr)" offers *.gbr *.GBR).
QString CaseInsensitiveFilter(const QString& filter);
// The filters of a resource's filter text, pair by pair: "Text (*.a;*.b)|*.a;*.b|All|*.*||" gives
// "Text (*.a *.b)" and "All (*)". A text's own pattern list in parentheses is replaced by the
// pair's patterns; "*.*" becomes "*", which matches names without a dot too.
QStringList QtFileFilters(const QString& resourceFilter);

class QtUi : public Ui {
public:
    FileDialogResult FileDialog(const FileDialogRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& start) override;
    bool PrintDialog(QPrinter& printer, PrintRange& range) override;
    bool PageSetup(QPrinter& printer) override;
    int TrackPopup(PopupMenu& menu, QPoint screenPoint) override;
};

// Tests only: runs modal dialogs without an event loop. With a driver installed, DoModal builds
// and initialises the window offscreen and calls Drive, which must end the dialog.
class ModalDriver {
public:
    virtual ~ModalDriver();
    virtual void Drive(QDialog& dialog, int templateId) = 0;
    // Called when Drive returned without ending the dialog; it has been ended with Cancel.
    virtual void NotEnded(QDialog& dialog, int templateId) = 0;
    // Every run, after it ended.
    virtual void Finished(QDialog& dialog, int templateId, int result) = 0;
};

ModalDriver* SetModalDriver(ModalDriver* driver);
ModalDriver* GetModalDriver();

} // namespace vx
