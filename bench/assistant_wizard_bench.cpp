// The tool-report wizard on a 10,000-line aperture report, offscreen:
//   BM_WizardOpens                  the entry point until the first page shows (target < 300 ms);
//   BM_WizardDelimiterClick         a delimiter box on Tool File Layout: the engine, the column
//                                   view refilled and repainted (target < 100 ms);
//   BM_WizardFirstResults           Next onto Results the first time: both lists filled and the
//                                   check conversion into the caller's file (target < 200 ms);
//   BM_WizardFillKeywords           the shape words of the report (target < 50 ms).

#include "toolreports.h"

#include "vxai/vxalasheet.h"
#include "vxai/vxapimp.h"
#include "vxai/vxdlgdelimiters.h"
#include "vxai/vxdlgfieldinfo.h"
#include "vxai/vxfilelayoutpage.h"
#include "vxai/vxttashapespage.h"

#include "vx/controlid.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <clocale>
#include <functional>

namespace {

void OffscreenApp()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does;
    // statics outlast this call.
    static int argc = 1;
    static char name[] = "lumora-bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    // On Unix the QApplication constructor sets the locale from the environment. This has to
    // follow it, so that C number parsing keeps the point as decimal sign.
    std::setlocale(LC_NUMERIC, "C");
}

// Runs the wizard's sheet through a script instead of a user.
class ScriptDriver : public vx::ModalDriver {
public:
    // Takes over the modal dialogs for its own lifetime and puts the previous driver back at the
    // end, so nested drivers must end in reverse order.
    explicit ScriptDriver(std::function<void(CVXALAPropertySheet&)> script) : m_script(std::move(script))
    {
        m_previous = vx::SetModalDriver(this);
    }
    ~ScriptDriver() override { vx::SetModalDriver(m_previous); }
    void Drive(QDialog& dialog, int) override
    {
        // A dialog that is not the wizard's sheet, such as a message box, gets no script and is
        // simply rejected below.
        if (auto* sheet = dynamic_cast<CVXALAPropertySheet*>(&dialog))
            m_script(*sheet);
        // A script may return early without closing the sheet; rejecting it here lets the modal
        // call come to its end.
        if (!dialog.isHidden())
            dialog.reject();
    }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}

private:
    std::function<void(CVXALAPropertySheet&)> m_script;
    vx::ModalDriver* m_previous;
};

// Delivers what is already posted without running an event loop, so timers and window system input
// are not processed.
void Deliver()
{
    QCoreApplication::sendPostedEvents();
}

// A missing control, or one that is not a button, is passed over silently; the benchmarks notice a
// wrong turn by checking the page they reach.
void Click(QWidget& page, int id)
{
    if (auto* b = qobject_cast<QAbstractButton*>(vx::FindControl(&page, id)))
        b->click();
}

void Type(QWidget& page, int id, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(vx::FindControl(&page, id)))
        e->setText(text);
}

void Next(CVXALAPropertySheet& sheet)
{
    sheet.PressButton(vx::PSBTN_NEXT);
    Deliver();
}

struct Fixture {
    // Must stay ahead of report and target: members are initialised in declaration order, and both
    // paths are made from dir.
    QTemporaryDir dir;
    CVXJob job;
    QString report = dir.filePath("report.rep");
    QString target = dir.filePath("target.apr");

    Fixture()
    {
        // Seven different words, with RND and rnd apart by case only; BM_WizardFillKeywords
        // expects one row for each of them.
        const QByteArray text = VXApertureReport(10'000, QLatin1StringView(", "),
                                                 {"ROUND", "RECT", "OBLONG", "OCTAGON", "SQUARE", "RND", "rnd"});
        QFile f(report);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        QFile empty(target);
        if (empty.open(QIODevice::WriteOnly))
            empty.close();
    }

    // The driver must be in place before the call, because the script runs inside it while the
    // sheet is open. The output values are fresh for each run and dropped afterwards, while the
    // files and the config path stay the same for the whole Fixture.
    int Run(std::function<void(CVXALAPropertySheet&)> script)
    {
        ScriptDriver driver(std::move(script));
        QString output, converter = QStringLiteral("not saved");
        unsigned tools = 0, unknown = 0, flavor = 12;
        return ApimpGetFormatForLoad(&job, report, output, converter, target, dir.filePath("config"), QString(), tools,
                                     unknown, flavor);
    }

    // Rows 3 on, commas between fields, the D code, shape, sizes and rotation.
    static CVXFileLayoutPage* ToLayout(CVXALAPropertySheet& sheet)
    {
        Deliver();
        Type(*sheet.GetActivePage(), 2157, QStringLiteral("3"));
        Next(sheet);
        // Null when the page reached is not the layout page, so that callers can give up instead
        // of timing the wrong page.
        auto* layout = dynamic_cast<CVXFileLayoutPage*>(sheet.GetActivePage());
        if (!layout)
            return nullptr;
        Click(*layout, CVXDlgDelimiters::IDC_COMMA);
        // Each pair is a field's control and the number of the report column it takes, counted
        // from 1.
        const std::pair<int, const char*> fields[] = {
            {CVXDlgApertureInfo::IDC_DCODE, "1"}, {CVXDlgApertureInfo::IDC_SHAPE, "2"}, {CVXDlgApertureInfo::IDC_X, "3"},
            {CVXDlgApertureInfo::IDC_Y, "4"},     {CVXDlgApertureInfo::IDC_ROTATION, "5"}};
        for (const auto& [id, text] : fields)
            Type(*layout, id, QString::fromLatin1(text));
        return layout;
    }
};

void BM_WizardOpens(benchmark::State& state)
{
    OffscreenApp();
    Fixture f;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        double seconds = 0;
        f.Run([&](CVXALAPropertySheet& sheet) {
            // Read first, so that closing the sheet and returning from the entry point are not
            // counted. The timer was started before Run, so all the work up to this script is.
            seconds = double(timer.nsecsElapsed()) / 1e9;
            sheet.reject();
        });
        state.SetIterationTime(seconds);
    }
}
// With manual time only the values given to SetIterationTime are reported, not the duration of the
// whole loop body.
BENCHMARK(BM_WizardOpens)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WizardDelimiterClick(benchmark::State& state)
{
    OffscreenApp();
    Fixture f;
    f.Run([&](CVXALAPropertySheet& sheet) {
        CVXFileLayoutPage* layout = Fixture::ToLayout(sheet);
        if (!layout) {
            state.SkipWithError("no layout page");
            return;
        }
        // The timed loop runs inside the script, with one sheet open throughout; opening it and
        // setting the layout happen before the timing starts.
        for (auto _ : state) {
            // Space in and out: the lines fall apart differently each time.
            Click(*layout, CVXDlgDelimiters::IDC_SPACE);
            // Draws at once, so the painting falls within the pass that caused it.
            layout->ColumnView()->viewport()->repaint();
        }
        sheet.reject();
    });
}
BENCHMARK(BM_WizardDelimiterClick)->Unit(benchmark::kMillisecond);

void BM_WizardFirstResults(benchmark::State& state)
{
    OffscreenApp();
    Fixture f;
    // Results must be filled for the first time in each pass, so every pass opens a new wizard.
    for (auto _ : state) {
        double seconds = 0;
        f.Run([&](CVXALAPropertySheet& sheet) {
            if (!Fixture::ToLayout(sheet))
                return;
            // This step, from the layout to the shapes page, stays outside the time; the next one
            // is measured together with its posted events.
            Next(sheet);
            QElapsedTimer timer;
            timer.start();
            Next(sheet);
            seconds = double(timer.nsecsElapsed()) / 1e9;
            // The index counts from 0, so 3 is the fourth page. The check comes after the time is
            // read and does not add to it.
            if (sheet.GetActiveIndex() != 3)
                state.SkipWithError("Results did not show");
            sheet.reject();
        });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WizardFirstResults)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WizardFillKeywords(benchmark::State& state)
{
    OffscreenApp();
    Fixture f;
    f.Run([&](CVXALAPropertySheet& sheet) {
        if (!Fixture::ToLayout(sheet))
            return;
        Next(sheet);
        auto* shapes = dynamic_cast<CVXTTAShapesPage*>(sheet.GetActivePage());
        // Guards against timing an empty or half-read list: the fixture's report has exactly seven
        // words.
        if (!shapes || shapes->List()->Rows().size() != 7) {
            state.SkipWithError("not the 7 shape words");
            return;
        }
        // Refills the same list without a repaint, so the time is that of the filling alone.
        for (auto _ : state)
            shapes->FillKeywords();
        sheet.reject();
    });
}
BENCHMARK(BM_WizardFillKeywords)->Unit(benchmark::kMillisecond);

} // namespace
