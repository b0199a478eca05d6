/*
 * Asks a question with two captioned choices and a Cancel button. The constructor only stores the
 * texts, BuildControls makes blank controls and binds their ids, and OnInitDialog then fills in
 * the texts through those ids, so the controls must exist by then.
 */
#include "twobuttondlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Only the two choices are mapped here; Cancel is left to the base map it is chained to.
const vx::CommandMap* CVXDlgB1B2Cancel::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgB1B2Cancel>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_B1B2_FIRST, &CVXDlgB1B2Cancel::OnFirst)
                                          .OnCommand(IDC_B1B2_SECOND, &CVXDlgB1B2Cancel::OnSecond)
                                          .Done();
    return &map;
}

CVXDlgB1B2Cancel::CVXDlgB1B2Cancel(const QString& caption, const QString& message, const QString& first,
                                   const QString& second, QWidget* parent)
    : CVXDlg(IDD_B1B2CANCEL, parent), m_message(message), m_first(first), m_second(second), m_caption(caption)
{
}

void CVXDlgB1B2Cancel::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    text->setWordWrap(true);
    BindControl(text, IDC_B1B2_MESSAGE);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    auto* first = new QPushButton(this);
    auto* second = new QPushButton(this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BindControl(first, IDC_B1B2_FIRST);
    BindControl(second, IDC_B1B2_SECOND);
    BindControl(cancel, vx::IDCANCEL);
    // Enter picks the first choice unless another button has the focus, so callers should pass the
    // expected answer first.
    first->setDefault(true);
    row->addStretch();
    row->addWidget(first);
    row->addWidget(second);
    row->addWidget(cancel);
    layout->addLayout(row);
}

bool CVXDlgB1B2Cancel::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    SetDlgItemText(IDC_B1B2_MESSAGE, m_message);
    SetDlgItemText(IDC_B1B2_FIRST, m_first);
    SetDlgItemText(IDC_B1B2_SECOND, m_second);
    setWindowTitle(m_caption);
    return true;
}
