/*
 * Runs the Units and Print Destination dialogs and the request for a print file name, all reached
 * through the single object that SmallDialogs() returns. Each request writes the caller's variable
 * only when it is accepted, so cancelling leaves that variable as it was. The print requests share
 * one set of remembered choices: a retained file steers the destination dialog's first selection,
 * and a ticked "do not display" box answers later requests without a window. The lookup behind the
 * dialogs' context help is here too.
 */
#include "gdsmalldlgs.h"

#include "gdrun.h"
#include "gdstrings.h"

#include "vx/controlid.h"
#include "vx/ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vxgd {

namespace {

// The help ids of OK, Cancel, Help and of the file dialog's name, type and folder controls.
const QList<vx::HelpPair>& FixedHelpPairs()
{
    static const QList<vx::HelpPair> pairs = {
        {1, 0x81500001}, {2, 0x81500002}, {9, 0x81500009}, {1485, 0x81570665}, {1484, 0x81570664}, {1617, 0x815706FB},
    };
    return pairs;
}

// A label with an id of its own, such as 10012 in Print Destination, does not count, so help is
// then looked up for the label itself.
bool IsStatic(int id)
{
    return id == -1 || id == vx::IDC_STATIC;
}

QPushButton* AddButton(vx::DialogCore& dlg, QWidget* parent, QHBoxLayout* row, int id, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    // Qt would otherwise let a focused button take over the Enter key; with this off, the default
    // stays the button on which the caller sets it.
    b->setAutoDefault(false);
    dlg.BindControl(b, id);
    row->addWidget(b);
    return b;
}

QRadioButton* AddRadio(vx::DialogCore& dlg, QWidget* parent, QLayout* layout, QButtonGroup* group, int id,
                       const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    dlg.BindControl(r, id);
    group->addButton(r);
    layout->addWidget(r);
    return r;
}

struct PrintChoices {
    bool suppressed = false;   // "Do not display this dialog again." ticked with OK
    int destination = 0;       // remembered with it
    bool retain = false;       // the retain check box as last left
    QString retainedPath;
};

// One copy for the whole process, built on first use, so the choices last from one request to the
// next until ResetPrintChoices.
PrintChoices& Choices()
{
    static PrintChoices choices;
    return choices;
}

class SmallDialogsImpl : public ISmallDialogs {
public:
    int Units(int& units, QWidget* parent) override
    {
        CVXUnitsDialog dialog(parent);
        dialog.m_units = units;
        const int result = dialog.DoModal();
        if (result == vx::IDOK)
            units = dialog.m_units;
        return result;
    }

    int PrintDestination(int& destination, QWidget* parent) override
    {
        PrintChoices& c = Choices();
        // Reports OK with the stored destination, so callers need not know that no dialog was
        // shown.
        if (c.suppressed) {
            destination = c.destination;
            return vx::IDOK;
        }
        CVXPrintDestDlg dialog(parent);
        // A retained print file preselects the text file button; the caller's incoming destination
        // plays no part.
        dialog.m_destination = c.retain && !c.retainedPath.isEmpty() ? 1 : 0;
        const int result = dialog.DoModal();
        if (result != vx::IDOK)
            return result;
        destination = dialog.m_destination;
        // Reached only after OK, so a box ticked before cancelling is not remembered.
        if (dialog.m_doNotShow) {
            c.suppressed = true;
            c.destination = destination;
        }
        return result;
    }

    int PrintFile(const QString& defaultName, QString& path, QWidget*) override
    {
        PrintChoices& c = Choices();
        vx::FileDialogRequest request;
        request.mode = vx::FileDialogRequest::Save;
        request.filters = vx::QtFileFilters(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
        request.defaultSuffix = QStringLiteral("txt");
        // The printout appends, so an existing file needs no question.
        request.mustExist = false;
        request.overwritePrompt = false;
        request.ProposePath(c.retain && !c.retainedPath.isEmpty() ? c.retainedPath : defaultName);
        request.checkBoxText = QStringLiteral("&Retain file name for subsequent print-to-file operations");
        request.checkBoxChecked = c.retain;
        const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
        if (!result.accepted || result.paths.isEmpty())
            return vx::IDCANCEL;
        path = QFileInfo(result.paths.front()).absoluteFilePath();
        // Unticking leaves the old path stored, but it is ignored while retain is false, and the
        // next request proposes defaultName again.
        c.retain = result.checkBoxChecked;
        if (c.retain)
            c.retainedPath = path;
        return vx::IDOK;
    }
};

} // namespace

bool ShowContextHelp(vx::DialogCore& core, QWidget* control, bool asPopup)
{
    if (!control)
        return false;
    // A label stands for the control that follows it.
    if (IsStatic(vx::ControlId(control)))
        control = core.NextTabItem(control);
    // The label may have had no control after it.
    if (!control)
        return false;
    // The control's own pair comes first and a pair of zeros ends the list, so new pairs belong
    // between the two.
    QList<vx::HelpPair> pairs{{vx::ControlId(control), vx::HelpIdOf(control)}};
    pairs += FixedHelpPairs();
    pairs += vx::HelpPair{0, 0};
    vx::Help().ShowControlHelp(control, pairs, asPopup);
    return true;
}

ISmallDialogs& SmallDialogs()
{
    static SmallDialogsImpl dialogs;
    return dialogs;
}

void ResetPrintChoices()
{
    Choices() = PrintChoices();
}

void CVXUnitsDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Units"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    // m_units counts the buttons in this order, 0 for inches to 2 for mils, although mils has the
    // lowest id; the index cannot be derived from the ids.
    AddRadio(*this, this, layout, group, 10010, QStringLiteral("&inches"));
    AddRadio(*this, this, layout, group, 10011, QStringLiteral("&millimeters"));
    AddRadio(*this, this, layout, group, 10005, QStringLiteral("mi&ls"));
    auto* row = new QHBoxLayout;
    AddButton(*this, this, row, vx::IDOK, QStringLiteral("OK"))->setDefault(true);
    AddButton(*this, this, row, vx::IDCANCEL, QStringLiteral("Cancel"));
    AddButton(*this, this, row, vx::IDHELP, QStringLiteral("&Help"));
    layout->addLayout(row);
}

void CVXUnitsDialog::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Radio(dx, 10010, m_units);
}

void CVXPrintDestDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Print Destination"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Print to "), this);
    vx::SetControlId(label, 10012);
    layout->addWidget(label);
    auto* group = new QButtonGroup(this);
    AddRadio(*this, this, layout, group, 10007, QStringLiteral("&Printer"));
    AddRadio(*this, this, layout, group, 10008, QStringLiteral("Text &File"));
    auto* check = new QCheckBox(QStringLiteral("Do &not display this dialog again."), this);
    BindControl(check, 10009);
    layout->addWidget(check);
    auto* row = new QHBoxLayout;
    AddButton(*this, this, row, vx::IDOK, QStringLiteral("&OK"))->setDefault(true);
    AddButton(*this, this, row, vx::IDCANCEL, QStringLiteral("&Cancel"));
    layout->addLayout(row);
}

void CVXPrintDestDlg::DoDataExchange(vx::DataExchange& dx)
{
    // Only the first button of the group is named; m_destination is the index from there, so 10008
    // gives 1.
    vx::DDX_Radio(dx, 10007, m_destination);
    vx::DDX_Check(dx, 10009, m_doNotShow);
}

} // namespace vxgd
