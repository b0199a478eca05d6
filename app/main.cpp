#include <QApplication>
#include <QMainWindow>

#include <clocale>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // Without the GLib dispatcher, "about to block" is only emitted when no posted event is
    // pending, which is what idle processing relies on.
    setenv("QT_NO_GLIB", "1", 1);
    QApplication app(argc, argv);
    // QApplication takes the number format from the environment; files and dialogs use C.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Lumora");
    QApplication::setApplicationName("Lumora");

    QMainWindow window;
    window.setWindowTitle("Lumora");
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
