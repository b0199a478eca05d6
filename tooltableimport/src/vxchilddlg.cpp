#include "vxai/vxchilddlg.h"

#include <QKeyEvent>

void CVXChildDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Not the dialog's own: it would end (and hide) itself.
        event->ignore();
        return;
    default:
        vx::Dialog::keyPressEvent(event);
    }
}
