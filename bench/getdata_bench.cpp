// The dynamic dialogs: building a large run, showing a sheet's first page, mnemonics for a
// crowded page, one Tab through a page of 100 fields, a list of 256 layers, a layer-group field.

#include "gddialog.h"
#include "gdfields.h"
#include "gdmnemonics.h"
#include "gdrun.h"

#include "vx/ui.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxsynth.h"
#include "vxgd/getdata.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <clocale>
#include <memory>
#include <vector>

namespace {

// Times the dialog code at three depths: paging and mnemonics called with no window at all, whole
// modal calls, and single fields on a page kept open. The modal benchmarks hold a ScopedDriver,
// whose driver rejects each dialog so that the call returns. The field benchmarks build a Page
// once outside the timed loop and then send it edits, so window creation is not in their figures.
// Those that open windows call App first, because Qt needs its application object before a widget
// is made.
QApplication& App()
{
    // QApplication keeps references to argc and argv for its whole life, so these are static
    // rather than locals.
    static int argc = 1;
    static char name[] = "lumora-bench";
    static char* argv[] = {name, nullptr};
    // Read when the application is constructed, so it must be set before that; a platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return existing;
        auto* a = new QApplication(argc, argv);
        // On Unix, constructing the application adopts the environment's locale. Setting this
        // afterwards keeps the point as the C library's decimal separator.
        std::setlocale(LC_NUMERIC, "C");
        return a;
    }();
    return *app;
}

// Ends every dialog at once, as a user pressing Escape the moment it shows.
class EndAtOnce : public vx::ModalDriver {
public:
    void Drive(QDialog& dialog, int) override { dialog.reject(); }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}
};

struct ScopedDriver {
    EndAtOnce driver;
    // Declared after driver, so the address installed is that of a constructed object. The
    // destructor puts the previous driver back before this one goes away.
    vx::ModalDriver* previous = vx::SetModalDriver(&driver);
    ~ScopedDriver() { vx::SetModalDriver(previous); }
};

// X and Y of 256 objects: 512 distance items.
struct Objects {
    // Sized once and never grown, because each item holds a pointer into it. Copying an Objects
    // would leave the copy's items pointing at the source's values.
    std::vector<int32_t> values = std::vector<int32_t>(512, 1'000'000);
    std::vector<GetdataItem> items;
    Objects()
    {
        for (int i = 0; i < 512; ++i) {
            GetdataItem item;
            item.value = &values[size_t(i)];
            item.kind = GD_DISTANCE;
            item.param = 136;
            item.label = i % 2 ? QStringLiteral("Y") : QStringLiteral("X");
            items.push_back(item);
        }
    }
};

void BM_GetdataSetupItemsPagesAndTemplates(benchmark::State& state)
{
    Objects o;
    for (auto _ : state) {
        vxgd::CVXGetdata run(nullptr, 0, o.items.data(), int(o.items.size()));
        run.BuildSetupItems();
        auto templates = run.BuildTemplates(0);
        // 512 items over 52 pages is just under ten a page. A change in paging thus shows up as an
        // error, not as a different time.
        if (templates.size() != 52)
            state.SkipWithError("not 52 pages");
        benchmark::DoNotOptimize(templates);
    }
}
BENCHMARK(BM_GetdataSetupItemsPagesAndTemplates)->Unit(benchmark::kMillisecond);

void BM_GetdataSheetShowsItsFirstPage(benchmark::State& state)
{
    App();
    ScopedDriver driver;
    Objects o;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetdataDoModal(nullptr, 0, o.items.data(), int(o.items.size()), 0, "Objects"));
}
BENCHMARK(BM_GetdataSheetShowsItsFirstPage)->Unit(benchmark::kMillisecond);

void BM_GetdataMnemonics256Labels(benchmark::State& state)
{
    std::vector<vxgd::MnemonicEntry> labels;
    for (const char* b : {"&OK", "&Cancel", "&Help", "&Print...", "&Units..."})
        labels.push_back({QString::fromLatin1(b), -1});
    const char* words[] = {"Width", "Height", "Offset", "Angle", "Layer", "Origin", "Pitch", "Count"};
    // Eight words over 256 labels means each word comes 32 times, so with the five buttons far
    // more labels compete than there are letters.
    for (int i = 0; i < 256; ++i)
        labels.push_back({QStringLiteral("%1 of object %2").arg(QLatin1String(words[i % 8])).arg(i), -1});
    for (auto _ : state) {
        // AssignMnemonics works on the vector it is given, so each pass starts from a new copy;
        // the copying is part of the time.
        std::vector<vxgd::MnemonicEntry> entries = labels;
        vxgd::AssignMnemonics(entries);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_GetdataMnemonics256Labels)->Unit(benchmark::kMillisecond);

// A lone page of items, created and initialised, its window active.
struct Page {
    // Declared before page so that it is destroyed after it: the page was initialised with a
    // pointer to this run.
    std::unique_ptr<vxgd::CVXGetdata> run;
    std::unique_ptr<vxgd::CVXDialog> page;
    explicit Page(CVXJob* job, std::vector<GetdataItem>& items)
    {
        run = std::make_unique<vxgd::CVXGetdata>(job, 0, items.data(), int(items.size()));
        run->BuildSetupItems();
        // Only the first page's template is kept, so the items passed in should fit on one page
        // for Edit to find their fields.
        auto t = std::move(run->BuildTemplates(0).front().templ);
        page = std::make_unique<vxgd::CVXDialog>();
        page->Initialise(run.get(), std::move(t), -1);
        page->EnsureWindow();
        page->show();
        // Qt delivers focus events only within the active window; without this, setFocus would not
        // trigger the work measured below.
        QApplication::setActiveWindow(page.get());
    }
    // Maps an item's index to its control through the run's setup items. The index is not
    // range-checked, and the result is null when the control is not a line edit.
    QLineEdit* Edit(int item) const
    {
        return qobject_cast<QLineEdit*>(page->GetDlgItem(run->SetupItems()[size_t(item)].controlId));
    }
};

int g_callbacks = 0;

void BM_GetdataTabThroughAHundredFields(benchmark::State& state)
{
    App();
    std::vector<uint32_t> values(100, 7);
    std::vector<GetdataItem> items;
    for (int i = 0; i < 100; ++i) {
        GetdataItem item;
        item.value = &values[size_t(i)];
        item.kind = GD_ULONG;
        item.param = 8;
        item.label = QStringLiteral("Value %1").arg(i);
        item.callback = [](CVXJob*, GetdataItem*, void*) {
            ++g_callbacks;
            return GD_REFRESH_ALL;
        };
        items.push_back(item);
    }
    Page p(nullptr, items);
    // Reset after the page is built, so calls made while it was set up are not counted.
    g_callbacks = 0;
    QLineEdit* first = p.Edit(0);
    QLineEdit* second = p.Edit(1);
    int n = 0;
    for (auto _ : state) {
        first->setFocus(Qt::TabFocusReason);
        // A new number each pass makes every Tab carry a real change: the third pass types 3, and
        // values[0] must end equal to the last n.
        const QString text = QString::number(++n);
        first->setText(text);
        // setText does not emit textEdited, which Qt reserves for typing, so it is emitted by
        // hand.
        emit first->textEdited(text);
        // The Tab: the first field loses the focus, every field is saved and checked, one
        // refresh follows.
        second->setFocus(Qt::TabFocusReason);
    }
    if (values[0] != uint32_t(n))
        state.SkipWithError("the value did not arrive");
    // Every field's callback on every Tab.
    state.counters["callbacks per Tab"] = double(g_callbacks) / double(std::max(n, 1));
}
BENCHMARK(BM_GetdataTabThroughAHundredFields)->Unit(benchmark::kMillisecond);

QStringList LayerNames()
{
    QStringList names;
    for (int i = 0; i < 256; ++i)
        names << QStringLiteral("L%1 signal layer %2 (top copper)").arg(i + 1).arg(i + 1);
    return names;
}

void BM_GetdataToggleListOf256Layers(benchmark::State& state)
{
    App();
    ScopedDriver driver;
    const QStringList names = LayerNames();
    // One flag for each name; the count of 256 passed below must match both arrays.
    std::vector<char> selected(256, 0);
    const char* caption = "Layers";
    for (auto _ : state)
        benchmark::DoNotOptimize(get_toggle_list(nullptr, 0, &caption, QStringLiteral("Choose the layers"), 256,
                                                 selected.data(), names.constData()));
}
BENCHMARK(BM_GetdataToggleListOf256Layers)->Unit(benchmark::kMillisecond);

void BM_GetdataLayerGroupValidatesAndInits(benchmark::State& state)
{
    App();
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    recipe.signalLayers = 100;
    // No objects are generated, since only the 100 layers matter to the field.
    recipe.pads = recipe.traces = recipe.arcs = recipe.polygons = 0;
    auto job = VXMakeSyntheticJob(recipe);
    CVXLayerGroup group(QStringLiteral("L1-L50, P3, !L7, \"signal 9\""));
    std::vector<GetdataItem> items(1);
    items[0].value = &group;
    items[0].kind = GD_LAYERGROUP;
    items[0].param = 40;
    items[0].label = QStringLiteral("Layers");
    items[0].initFunc = [](CVXJob*, GetdataItem*, void*) { return GD_REFRESH_ITEM; };
    Page p(job.get(), items);
    auto* field = dynamic_cast<vxgd::CVXFieldCtrl*>(p.Edit(0));
    const QString texts[] = {QStringLiteral("L1-L60, P3"), QStringLiteral("L1-L50, P3, !L7")};
    int n = 0;
    for (auto _ : state) {
        // The texts alternate, starting with the second, so each pass sets a text different from
        // the one before.
        const QString& text = texts[++n % 2];
        p.Edit(0)->setText(text);
        emit p.Edit(0)->textEdited(text);
        vx::DataExchange dx(p.page.get(), true);
        // Called directly on this one field, so no focus change or page-wide pass enters the time.
        field->Exchange(dx);
        field->OnInitFunc();
    }
}
BENCHMARK(BM_GetdataLayerGroupValidatesAndInits)->Unit(benchmark::kMicrosecond);

} // namespace
