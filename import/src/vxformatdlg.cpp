/*
 * Lets the user edit the number format of one import file in a modal dialog. The dialog works on
 * its own copy of the format: UpdateData(false) fills the controls from that copy, and a
 * successful save writes the controls back to it. EditFormat hands the copy to the file's
 * parameters after OK, so Cancel leaves the file as it was.
 */
#include "import/vxformatdlg.h"
#include "import/vximportcommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CVXImportFormatDlg::CVXImportFormatDlg(const QString& fileName, const CVXProgrammableDataFormat& format, QWidget* parent)
    : CVXDlg(IDD, parent), m_fileName(fileName), m_format(format)
{
}

void CVXImportFormatDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Format - %1").arg(m_fileName));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* units = new QComboBox(this);
    // The item order is the stored value: index 0 goes into the units field as 0, index 1 as 1.
    // The other two combo boxes work the same way, so reordering items changes what is saved.
    units->addItems({QStringLiteral("Inch"), QStringLiteral("Millimeter")});
    BindControl(units, IDC_UNITS);
    auto* intDigits = new QLineEdit(this);
    BindControl(intDigits, IDC_INT_DIGITS);
    auto* decDigits = new QLineEdit(this);
    BindControl(decDigits, IDC_DEC_DIGITS);
    auto* zeros = new QComboBox(this);
    zeros->addItems({QStringLiteral("None"), QStringLiteral("Leading zeros omitted"), QStringLiteral("Trailing zeros omitted")});
    BindControl(zeros, IDC_ZEROS);
    auto* mode = new QComboBox(this);
    mode->addItems({QStringLiteral("Absolute"), QStringLiteral("Incremental")});
    BindControl(mode, IDC_INCREMENTAL);
    form->addRow(QStringLiteral("&Units:"), units);
    form->addRow(QStringLiteral("&Integer digits:"), intDigits);
    form->addRow(QStringLiteral("&Decimal digits:"), decDigits);
    form->addRow(QStringLiteral("&Zero suppression:"), zeros);
    form->addRow(QStringLiteral("&Coordinates:"), mode);
    top->addLayout(form);
    VXAddButtonRow(*this, top, {{vx::IDOK, "OK"}, {vx::IDCANCEL, "Cancel"}});
}

bool CVXImportFormatDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    UpdateData(false);
    return true;
}

void CVXImportFormatDlg::DoDataExchange(vx::DataExchange& dx)
{
    // The exchange runs on locals in both directions. m_format takes them over only on a save in
    // which no field failed, so a digit count of 9, outside 1 to 7, leaves the whole format
    // untouched.
    int units = m_format.units, zeros = m_format.zeroSuppression, incremental = m_format.incremental ? 1 : 0;
    int intDigits = m_format.intDigits, decDigits = m_format.decDigits;
    vx::DDX_CBIndex(dx, IDC_UNITS, units);
    vx::DDX_Text(dx, IDC_INT_DIGITS, intDigits);
    vx::DDV_MinMaxInt(dx, intDigits, 1, 7);
    vx::DDX_Text(dx, IDC_DEC_DIGITS, decDigits);
    vx::DDV_MinMaxInt(dx, decDigits, 1, 7);
    vx::DDX_CBIndex(dx, IDC_ZEROS, zeros);
    vx::DDX_CBIndex(dx, IDC_INCREMENTAL, incremental);
    if (dx.SaveAndValidate() && !dx.Failed()) {
        m_format.units = units;
        m_format.intDigits = intDigits;
        m_format.decDigits = decDigits;
        m_format.zeroSuppression = zeros;
        m_format.incremental = incremental != 0;
    }
}

bool CVXImportDialogs::EditFormat(CVXImportListNode& node)
{
    CVXImportFormatDlg dlg(node.GetFilenameText(), node.m_params.GetLoadPDF());
    if (dlg.DoModal() != vx::IDOK)
        return false;
    node.m_params.SetLoadPDF(dlg.Format());
    return true;
}
