#pragma once
// The foot of the assistant's small dialogs: OK (the default button) and Cancel.

#include "vx/dialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

namespace vxai {

inline void AddOkCancel(vx::DialogCore& dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(layout->parentWidget());
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ok->setDefault(true);
    dialog.BindControl(ok, vx::IDOK);
    dialog.BindControl(cancel, vx::IDCANCEL);
    layout->addWidget(buttons);
}

} // namespace vxai
