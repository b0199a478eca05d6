// vxapp: builds the QApplication and the application object, then runs start-up, the event loop
// and exit. `vxapp --demo=FOLDER` opens a job made of the folder's layer files.

#include "demojob.h"
#include "lumoraapp.h"

#include "vx/services.h"

#include <QApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

    // The demo job is made before the application exists, so nothing asks the user to stop.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    std::unique_ptr<QTemporaryDir> demoDir;
    if (!arguments.isEmpty() && arguments.front().startsWith(QLatin1String("--demo="))) {
        demoDir = std::make_unique<QTemporaryDir>();
        QString error = demoDir->errorString();
        const QString workfile =
            demoDir->isValid() ? VXMakeDemoWorkfile(arguments.front().mid(7), demoDir->path(), &error) : QString();
        if (workfile.isEmpty()) {
            std::fprintf(stderr, "vxapp: the demo job could not be made: %s\n", qPrintable(error));
            return 1;
        }
        arguments.front() = workfile;
    }
    CLumoraApp app;
    if (demoDir)
        app.SetArguments(arguments);
    return vx::RunApplication(app);
}
