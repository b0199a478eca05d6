/*
 * Runs a modal dialog in which the user changes the grid step of a job, kept in nanometres and
 * shown in display units. The constructor copies step and units from the job, OnInitDialog hands
 * them to the distance edit, and UpdateData(true) brings the edit's value back into m_nGridSize
 * through DoDataExchange. m_nUnits is the dialog's own copy, and the job's step is written in OnOK
 * alone, after the value has passed its checks.
 */
#include "view/vxgridsetupdlg.h"

#include "view/vxjobunits.h"

#include "document/docshell.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxdistedit.h"
#include "vxui/vxunitstext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const vx::CommandMap* CVXGridSetupDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXGridSetupDlg>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_GRID_UNITS, &CVXGridSetupDlg::OnUnits)
                                          .Done();
    return &map;
}

CVXGridSetupDlg::CVXGridSetupDlg(CVXJob* job, QWidget* parent) : CVXDlg(IDD_GRID_SETUP, parent), m_pJob(job)
{
    // Without a job the members keep their initial values. Units of the job that are not valid
    // become millimetres, so later lookups by unit get a valid index.
    if (job) {
        m_nUnits = IsValidUnits(job->GetDisplayUnits()) ? job->GetDisplayUnits() : kUnitsMillimetre;
        m_nGridSize = job->GetGridStep();
        m_dGridSize = VXJobRoundedUnits(*job, m_nGridSize, m_nUnits);
    }
    m_strUnits = GetStrUnitsAbbrev(m_nUnits);
}

void CVXGridSetupDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Grid Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* edit = new CVXPositiveDistEditCtrl(this);
    BindControl(edit, IDC_GRID_SIZE);
    auto* label = new QLabel(QStringLiteral("&Grid Size:"), this);
    label->setBuddy(edit);
    auto* units = new QLabel(this);
    BindControl(units, IDC_GRID_UNITS_TEXT);
    edit->SetUnitsLabel(units);
    row->addWidget(label);
    row->addWidget(edit, 1);
    row->addWidget(units);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        BindControl(b, id);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("&OK"), vx::IDOK)->setDefault(true);
    button(QStringLiteral("&Cancel"), vx::IDCANCEL);
    button(QStringLiteral("&Help"), vx::IDHELP);
    button(QStringLiteral("&Units..."), IDC_GRID_UNITS);
    layout->addLayout(buttons);
}

CVXPositiveDistEditCtrl* CVXGridSetupDlg::Edit() const
{
    return dynamic_cast<CVXPositiveDistEditCtrl*>(GetDlgItem(IDC_GRID_SIZE));
}

bool CVXGridSetupDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    if (CVXPositiveDistEditCtrl* edit = Edit()) {
        edit->InitInclUnits(m_pJob, m_nUnits, m_nGridSize);
        // Must follow InitInclUnits, because ShowSize reads the value back from the edit before it
        // rewrites the text.
        ShowSize();
        edit->setFocus();
        edit->selectAll();
    }
    return true;
}

// Rewrites the edit's text from its own value in the current units. An entry that still counts as
// edited is left as typed. m_nGridSize is not touched, since the rounded text may show fewer
// digits than the step has.
void CVXGridSetupDlg::ShowSize()
{
    CVXPositiveDistEditCtrl* edit = Edit();
    int nm = 0;
    if (!edit || !m_pJob || edit->IsEdited() || !edit->GetNM(&nm))
        return;
    m_strUnits = GetStrUnitsAbbrev(m_nUnits);
    m_dGridSize = VXJobRoundedUnits(*m_pJob, nm, m_nUnits);
    edit->setText(VXJobUnitsText(*m_pJob, nm, m_nUnits));
}

// Acts in the saving direction alone; ShowSize fills the edit. Text that cannot be read fails the
// exchange and leaves m_nGridSize at its last good value.
void CVXGridSetupDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXDlg::DoDataExchange(dx);
    CVXPositiveDistEditCtrl* edit = Edit();
    if (!dx.SaveAndValidate() || !edit)
        return;
    dx.PrepareCtrl(edit);
    int nm = 0;
    // The edit has said what is wrong with its text.
    if (!edit->GetNM(&nm)) {
        dx.Fail(edit);
        return;
    }
    m_nGridSize = nm;
}

void CVXGridSetupDlg::OnUnits()
{
    // Unreadable text stops the command here, before the units can change under it.
    if (!UpdateData(true))
        return;
    const int chosen = VXDocumentShell().GetUnits(m_nUnits, 3);
    if (!IsValidUnits(chosen) || chosen == m_nUnits)
        return;
    m_nUnits = chosen;
    if (CVXPositiveDistEditCtrl* edit = Edit()) {
        edit->SetUnits(chosen);
        ShowSize();
    }
}

void CVXGridSetupDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_nGridSize <= 0) {
        // A grid of no size would stop every snap; the user gets to correct it.
        if (m_pJob)
            m_pJob->Warn(QStringLiteral("The grid size must be greater than 0."), nullptr, 2);
        if (CVXPositiveDistEditCtrl* edit = Edit()) {
            edit->setFocus();
            edit->selectAll();
        }
        return;
    }
    // An unchanged step is not written, and the document is marked modified just when SetGridStep
    // reports success, so OK without a change leaves the document as it was.
    if (m_pJob && m_nGridSize != m_pJob->GetGridStep() && m_pJob->SetGridStep(m_nGridSize)) {
        if (IVXDocument* doc = m_pJob->GetDocument())
            doc->SetModifiedFlag(true);
    }
    EndDialog(vx::IDOK);
}

int RunGridSetupDialog(CVXJob* job)
{
    // A missing job gives the same result as a cancelled dialog.
    if (!job)
        return vx::IDCANCEL;
    CVXGridSetupDlg dlg(job);
    return dlg.DoModal();
}
