// lumora-print: imports Gerber and Excellon files into a new job and prints it to a PDF file as
// the printing benchmark does (Fit to Page, every layer on one A4 page, no banner, 600 dpi).
//   lumora-print --output=FILE.pdf FILE...
// Exit codes: 0 printed, 1 an input could not be read or the print failed, 2 usage error.

#include "../printjob.h"

#include "vx/resources.h"
#include "vxip/vximportfiles.h"

#include <QApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The program's texts: the page frame's words and the font it asks for.
    vx::FolderResourceProvider resources(QStringLiteral(":/lumora"));
    vx::SetResourceProvider(&resources);
    QString output;
    QStringList files;
    for (const QString& arg : QApplication::arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--output=")))
            output = arg.mid(9);
        else
            files << arg;
    }
    if (output.isEmpty() || files.isEmpty()) {
        std::fprintf(stderr, "usage: lumora-print --output=FILE.pdf FILE...\n");
        return 2;
    }
    CLumoraDoc doc;
    doc.SetAutoDelete(false);
    QString error;
    if (!VXImportFilesIntoJob(doc.GetJob(), files, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    doc.GetJob().UpdateLastUsed();
    return VXPrintDocumentToPdf(doc, output) ? 0 : 1;
}
