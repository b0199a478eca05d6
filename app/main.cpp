// vxapp: builds the QApplication and the application object, then runs start-up, the event loop
// and exit. `vxapp --demo=FOLDER` starts with a new job made of the folder's layer files.

#include "lumoraapp.h"

#include "vx/services.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // Without the GLib dispatcher, "about to block" is only emitted when no posted event is
    // pending, which is what idle processing relies on.
    setenv("QT_NO_GLIB", "1", 1);
    QApplication qapp(argc, argv);
    // QApplication takes the number format from the environment; files and dialogs use C.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    vx::InstallProgramServices();
    CLumoraApp app;
    return vx::RunApplication(app);
}
