// lumora-toolreport: drives the tool-report assistant's library as an outside caller does.
//   lumora-toolreport convert PATTERN OUT [--converter=CNV] [--no-job]
//   lumora-toolreport run "COMMAND" [--screenshot=PNG]
//   lumora-toolreport wizard REPORT [--converter=CNV] [--out=FILE] [--config=DIR]
// See README.md.

#include "vxai/vxapimp.h"
#include "vxai/vxredirect.h"

#include "vx/messagebox.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxprompter.h"
#include "vxdb/vxtool.h"
#include "vxip/vxinputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

// Returns 2 so that a caller can end with return Usage(): a wrong command line is then told apart
// from a conversion or wizard that failed, which ends with 1. The text goes to standard error and
// leaves standard output to the result line.
int Usage()
{
    std::fprintf(stderr, "usage: lumora-toolreport convert PATTERN OUT [--converter=CNV] [--no-job]\n"
                         "       lumora-toolreport run \"COMMAND\" [--screenshot=PNG]\n"
                         "       lumora-toolreport wizard REPORT [--converter=CNV] [--out=FILE] [--config=DIR]\n");
    return 2;
}

// The application as the library reaches it: its active job.
class Services : public VXDefaultAppServices {
public:
    // Borrowed, not owned. Null plays an application with no open job, the --no-job case.
    CVXJob* job = nullptr;
    CVXJob* GetActiveJob() override { return job; }
};

using PlainBatch = int (*)(const char*, const char*, const char*, int);

// What the library says while converting (lines that made no tool, why nothing was converted)
// goes to standard error, a line each.
class StderrPrompter final : public IVXPrompter {
public:
    // Never waits for a user: the text is printed and the prompt's default answer returned, so a
    // conversion runs through unattended.
    int Ask(const VXPrompt& prompt) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(prompt.text));
        return VXDefaultAnswer(prompt);
    }
    void Beep() override {}
};

// Counts of the written tool list: tools, defined ones, ones of unknown shape.
bool CountTools(const QString& path, int flavor, int counts[3])
{
    // The counts are set only after the whole list has been read; on failure they stay as the
    // caller left them.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    std::unique_ptr<CVXToolList> list;
    // The file is read back by the list class that matches its flavour; whatever is not a drill
    // rack is read as an aperture list.
    if (flavor == LF_DRILL_RACK)
        list = std::make_unique<CVXDrillRack>();
    else
        list = std::make_unique<CVXAperList>();
    // Reading reports failure by exception; it ends here as a message and false.
    try {
        CVXArchive ar(&f, CVXArchive::load, path);
        list->SerializeNonInteractive(ar, nullptr);
    } catch (const CVXException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return false;
    }
    counts[0] = list->GetNTools();
    // Two independent tests per tool, so these counts need not add up to the number of tools.
    counts[1] = counts[2] = 0;
    for (int i = 0; i < list->GetNTools(); ++i) {
        counts[1] += list->GetToolAt(i)->IsDefined() ? 1 : 0;
        counts[2] += list->GetToolAt(i)->IsUnknownShape() ? 1 : 0;
    }
    return true;
}

// The flavour returned by the library serves twice: 0 means nothing was converted, another value
// selects how OUT is read back for the counts.
int Convert(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    QByteArray converter;
    bool withJob = true;
    for (int i = 4; i < argc; ++i) {
        // 12 is the length of the option with its equals sign: --converter=a.cnv leaves a.cnv.
        if (std::strncmp(argv[i], "--converter=", 12) == 0)
            converter = argv[i] + 12;
        else if (std::strcmp(argv[i], "--no-job") == 0)
            withJob = false;
        else
            return Usage();
    }
    // As an outside program finds it: the plain entry by its bare name.
    void* library = dlopen("libvxai45d.so", RTLD_NOW);
    // The cast is unchecked by the compiler, so PlainBatch must be kept equal to the entry's real
    // signature. A missing library and a missing symbol both give null here.
    auto batch = library ? reinterpret_cast<PlainBatch>(dlsym(library, "ApimpCmdLineNonInteractive")) : nullptr;
    if (!batch) {
        std::fprintf(stderr, "ApimpCmdLineNonInteractive not found: %s\n", dlerror());
        return 1;
    }
    CVXJob job;
    Services services;
    services.job = withJob ? &job : nullptr;
    VXSetProcessAppServices(&services);
    StderrPrompter prompter;
    IVXPrompter* previous = VXSetPrompter(&prompter);
    // Started after the library is loaded and stopped before OUT is read back, so ms covers the
    // batch call alone.
    QElapsedTimer timer;
    timer.start();
    const int flavor = batch(converter.constData(), argv[2], argv[3], 0);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The prompter and the services are locals of this function, so both are unregistered before
    // they go out of scope.
    VXSetPrompter(previous);
    VXSetProcessAppServices(nullptr);
    int counts[3] = {0, 0, 0};
    // An unreadable OUT ends with 1 and no summary line. For flavour 0 the file is not opened and
    // the counts stay zero.
    if (flavor != 0 && !CountTools(QFile::decodeName(argv[3]), flavor, counts))
        return 1;
    std::printf("flavour=%d tools=%d defined=%d unknown_shape=%d ms=%.3f\n", flavor, counts[0], counts[1], counts[2],
                ms);
    if (flavor == 0)
        std::fprintf(stderr, withJob ? "nothing was converted\n" : "no active job: nothing was converted\n");
    // Turns the library's meaning round: its 0 is a failure, while a process reports success with
    // 0.
    return flavor == 0 ? 1 : 0;
}

int Run(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    QString screenshot;
    for (int i = 3; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            screenshot = QString::fromLocal8Bit(argv[i] + 13);
        else
            return Usage();
    }
    // Created after the options are checked, so a usage error needs no display.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora-toolreport"));
    vx::QtPrompter prompter;
    VXSetPrompter(&prompter);
    const QString command = QString::fromLocal8Bit(argv[2]);
    int result = 0;
    if (screenshot.isEmpty()) {
        result = CVXRedirectDlg::DoSystemCall(command);
    } else {
        // The picture needs the dialog itself after the command has ended, so it is held here
        // instead of using the static call.
        CVXRedirectDlg dialog;
        result = dialog.RunSystemCommand(command);
        // Delivers the events still queued, so that pending updates of the dialog are in the
        // picture.
        QApplication::processEvents();
        if (!dialog.grab().save(screenshot))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
    }
    std::printf("result=%d\n", result);
    // The command's own result becomes the exit code; a screenshot that could not be saved only
    // prints a message.
    return result;
}

// The wizard road as an outside caller takes it: the report, an optional converter, the default
// output file (created empty, as the import library does) and the folder of the memorised formats.
int Wizard(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    QString converter = QStringLiteral("not saved"), output, config;
    for (int i = 3; i < argc; ++i) {
        if (std::strncmp(argv[i], "--converter=", 12) == 0)
            converter = QString::fromLocal8Bit(argv[i] + 12);
        else if (std::strncmp(argv[i], "--out=", 6) == 0)
            output = QString::fromLocal8Bit(argv[i] + 6);
        else if (std::strncmp(argv[i], "--config=", 9) == 0)
            config = QString::fromLocal8Bit(argv[i] + 9);
        else
            return Usage();
    }
    QApplication app(argc, argv);
    // Must follow the QApplication, whose constructor on Unix takes the locale from the
    // environment. With a decimal comma, C functions such as strtod would read 1.5 as 1.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("lumora-toolreport"));
    vx::QtPrompter prompter;
    VXSetPrompter(&prompter);
    if (config.isEmpty())
        config = ApimpConfigFolder();
    // An existing file keeps its content. The new one is closed at the end of this block, before
    // the library is called.
    if (!output.isEmpty() && !QFile::exists(output)) {
        QFile empty(output);
        if (!empty.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(output));
            return 1;
        }
    }
    CVXJob job;
    QString result;
    // Filled in by the call below; they start at zero so the result line has defined values.
    unsigned tools = 0, unknown = 0, flavor = 0;
    const int ended = ApimpGetFormatForLoad(&job, QString::fromLocal8Bit(argv[2]), result, converter, output, config,
                                            QString(), tools, unknown, flavor);
    std::printf("result=%d output=%s converter=%s tools=%u unknown_shape=%u flavour=%u\n", ended, qPrintable(result),
                qPrintable(converter), tools, unknown, flavor);
    // Only a finished wizard counts as success; another ending gives 1, after the result line has
    // been printed.
    return ended == kApimpFinished ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps the comparisons below from reading a missing argument.
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "convert") == 0)
        return Convert(argc, argv);
    if (std::strcmp(argv[1], "run") == 0)
        return Run(argc, argv);
    if (std::strcmp(argv[1], "wizard") == 0)
        return Wizard(argc, argv);
    return Usage();
}
