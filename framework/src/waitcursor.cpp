/*
 * Shows the wait cursor for an object's lifetime through Qt's override stack; Restore changes the
 * top entry without pushing.
 */
#include "vx/waitcursor.h"

#include <QApplication>
#include <QCursor>

namespace vx {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void WaitCursor::Restore()
{
    QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

} // namespace vx
