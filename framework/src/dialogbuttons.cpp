/*
 * Builds an OK and Cancel row whose clicks reach the dialog as IDOK and IDCANCEL; the dialog's
 * widget owns the buttons, and the caller must place the returned layout.
 */
#include "vx/dialogbuttons.h"

#include "vx/controlid.h"
#include "vx/dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vx {

QHBoxLayout* OkCancelButtons(DialogCore& dialog)
{
    QWidget* parent = dialog.Widget();
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), parent);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    dialog.BindControl(ok, IDOK);
    dialog.BindControl(cancel, IDCANCEL);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace vx
