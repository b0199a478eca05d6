/*
 * Sends file, folder, print, page setup and popup requests through one replaceable Ui pointer,
 * falling back to a Qt implementation when none is installed. That pointer and the modal driver
 * pointer are plain globals with no lock and no ownership, so whoever installs an object keeps it
 * alive until the returned previous one is put back. The filter helpers work on text alone: one
 * turns a '|' separated string into Qt name filters, the other adds case variants and is applied
 * by the Qt file dialog.
 */
#include "vx/ui.h"

#include "vx/popupmenu.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QGridLayout>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace vx {

// Only an absolute path is split: "/a/b.dxf" gives folder "/a" and fileName "b.dxf". A relative
// name stays whole in fileName, folders included, and an empty one clears fileName; both leave
// folder as it was.
void FileDialogRequest::ProposePath(const QString& name)
{
    const QFileInfo info(name);
    if (!name.isEmpty() && info.isAbsolute()) {
        folder = info.absolutePath();
        fileName = info.fileName();
    } else {
        fileName = name;
    }
}

Ui::~Ui() = default;
ModalDriver::~ModalDriver() = default;

namespace {
Ui* g_ui = nullptr;
ModalDriver* g_driver = nullptr;
} // namespace

Ui* SetUi(Ui* ui)
{
    Ui* previous = g_ui;
    g_ui = ui;
    return previous;
}

Ui& GetUi()
{
    if (g_ui)
        return *g_ui;
    // Built on the first call that finds no installed Ui, then kept, so SetUi(nullptr) brings the
    // same object back.
    static QtUi qtUi;
    return qtUi;
}

ModalDriver* SetModalDriver(ModalDriver* driver)
{
    ModalDriver* previous = g_driver;
    g_driver = driver;
    return previous;
}

ModalDriver* GetModalDriver()
{
    return g_driver;
}

// Rewrites the list between the last '(' and the last ')', so "Drawings (*.Dxf)" becomes "Drawings
// (*.Dxf *.dxf *.DXF)". A filter without such a pair comes back unchanged. Other mixtures, such as
// a file ending in ".dXF", get no pattern of their own.
QString CaseInsensitiveFilter(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open < 0 || close < open)
        return filter;
    const QStringList patterns = filter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
    QStringList both;
    for (const QString& p : patterns) {
        for (const QString& v : {p, p.toLower(), p.toUpper()}) {
            // A pattern without letters, such as "*", has three equal variants and must be listed
            // once.
            if (!both.contains(v))
                both << v;
        }
    }
    return filter.left(open + 1) + both.join(u' ') + filter.mid(close);
}

QStringList QtFileFilters(const QString& resourceFilter)
{
    QStringList result;
    const QStringList parts = resourceFilter.split(QLatin1Char('|'));
    // Text and patterns come in pairs, and an empty text ends the list: "DXF|*.dxf||" splits into
    // four parts and yields one filter, "DXF (*.dxf)". A last text without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        if (text.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed(); // "*.dxf; *.dwg"
            // Read as a plain wildcard, "*.*" demands a dot, which would hide files without an
            // extension.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // A text that is all in parentheses is a name, not a pattern list.
        const qsizetype paren = text.indexOf(QLatin1Char('('));
        if (paren > 0)
            text = text.left(paren).trimmed();
        result << text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

// Cancelling returns a default result, so the check box state reaches the caller only on
// acceptance.
FileDialogResult QtUi::FileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder);
    QCheckBox* check = nullptr;
    if (!request.checkBoxText.isEmpty() || !request.hint.isEmpty()) {
        // The platform's own dialog takes no extra controls.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The extra controls need the grid of Qt's own dialog, where each takes a new bottom row
        // across all columns. If the layout is no grid they are left out and check stays null.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            if (!request.hint.isEmpty()) {
                auto* hint = new QLabel(request.hint, &dialog);
                hint->setAlignment(Qt::AlignCenter);
                grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
            }
            if (!request.checkBoxText.isEmpty()) {
                check = new QCheckBox(request.checkBoxText, &dialog);
                check->setChecked(request.checkBoxChecked);
                grid->addWidget(check, grid->rowCount(), 0, 1, grid->columnCount());
            }
        }
    }
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    QStringList filters;
    for (const QString& f : request.filters)
        filters << CaseInsensitiveFilter(f);
    dialog.setNameFilters(filters);
    // An index outside the list leaves the dialog's own choice of filter.
    if (request.selectedFilter >= 0 && request.selectedFilter < filters.size())
        dialog.selectNameFilter(filters[request.selectedFilter]);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    switch (request.mode) {
    case FileDialogRequest::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case FileDialogRequest::OpenMany:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogRequest::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        break;
    }
    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.paths = dialog.selectedFiles();
    // Without a check box the caller gets back the value it passed in.
    result.checkBoxChecked = check ? check->isChecked() : request.checkBoxChecked;
    // The lookup uses the expanded texts, whose positions match request.filters. Two equal filters
    // both report the first one's index, and no match is reported as 0.
    result.filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    if (result.filterIndex < 0)
        result.filterIndex = 0;
    return result;
}

QString QtUi::ChooseFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
}

// Takes the limits and first proposal from range and writes the choice back only on acceptance, so
// a cancelled dialog leaves range untouched.
bool QtUi::PrintDialog(QPrinter& printer, PrintRange& range)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setMinMax(range.minPage, range.maxPage);
    // A toPage of 0xFFFF is shown as the last page: with maxPage 12, a range of 1 to 0xFFFF is
    // proposed as 1 to 12.
    dialog.setFromTo(range.fromPage, range.toPage == 0xFFFF ? range.maxPage : range.toPage);
    // Only the range choices follow the run; the dialog's other options stay, Print to File
    // among them, which is the one destination a machine without a printer has.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !range.hidePageRange);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, range.selectionEnabled);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    range.all = dialog.printRange() == QAbstractPrintDialog::AllPages;
    range.selection = dialog.printRange() == QAbstractPrintDialog::Selection;
    range.pageNumbers = dialog.printRange() == QAbstractPrintDialog::PageRange;
    // For the other choices fromPage and toPage keep the caller's values.
    if (range.pageNumbers) {
        range.fromPage = dialog.fromPage();
        range.toPage = dialog.toPage();
    }
    return true;
}

bool QtUi::PageSetup(QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

// Blocks until the menu closes. The result 0 stands for a dismissed menu, so an item whose data is
// 0 cannot be told apart from no choice.
int QtUi::TrackPopup(PopupMenu& menu, QPoint screenPoint)
{
    QAction* chosen = menu.Menu().exec(screenPoint);
    return chosen ? int(chosen->data().toUInt()) : 0;
}

} // namespace vx
