// lumora-render [--stats] [--save-workfile=PATH] [--export=png --output=PATH [--window=WxH]
//               [--dpi=N --origin=XxY] [--repeat=N]] FILE...
//
// Imports each file as one layer of a new job (drill and rout files on hole and rout layers), or
// opens a workfile, prints per-layer counts and the job's extents, and draws the job into a PNG
// image. Exit codes: 0 success, 1 input error (FILE:LINE: reason on stderr), 2 usage error.
// The last line of an export gives the times and the number of objects drawn.

#include "drawmodule.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxip/vximportfiles.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

void OnInterrupt(int)
{
    g_stop = true;
}

constexpr double kNmPerInch = 25'400'000.0;

struct Options {
    bool stats = false;
    QString saveWorkfile;
    bool exportPng = false;
    QString output;
    int width = 1920, height = 1080;
    double dpi = 0;
    bool haveOrigin = false;
    double originX = 0, originY = 0; // inches
    int repeat = 1;
    QStringList files;
};

int Usage(const QString& why)
{
    std::fprintf(stderr, "lumora-render: %s\n", qPrintable(why));
    std::fprintf(stderr, "usage: lumora-render [--stats] [--save-workfile=PATH] [--export=png --output=PATH "
                         "[--window=WxH] [--dpi=N --origin=XxY] [--repeat=N]] FILE...\n");
    return 2;
}

bool ParsePair(const QString& v, double* a, double* b)
{
    const QStringList parts = v.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    *a = parts[0].toDouble(&ok1);
    *b = parts[1].toDouble(&ok2);
    return ok1 && ok2 && std::isfinite(*a) && std::isfinite(*b);
}

struct LayerCounts {
    int64_t flashes = 0, draws = 0, arcs = 0, regions = 0, holes = 0, routs = 0;
};

LayerCounts Count(CVXDataLayer* layer)
{
    LayerCounts n;
    const bool holes = layer->IsHoleOrRoutLayer();
    CVXPointRef points(layer, 0, nullptr, 3);
    while (points.Next())
        ++(holes ? n.holes : n.flashes);
    CVXLineRef lines(layer, 0, nullptr, 3);
    bool inRegion = false;
    while (lines.Next()) {
        if (holes) {
            ++n.routs;
            continue;
        }
        const unsigned marks = lines.GetPolygonMarks();
        if (marks & 1) {
            ++n.regions;
            inRegion = true;
        }
        if (inRegion) {
            if (marks & 4)
                inRegion = false;
            continue;
        }
        ++(lines.IsArc() ? n.arcs : n.draws);
    }
    return n;
}

bool Stopped()
{
    return g_stop.load();
}

// The drawing module, loaded on a thread of its own while the files are read: Qt Gui and the
// thirty libraries it brings are not needed before the job is complete.
class DrawModuleLoader {
public:
    DrawModuleLoader() : m_thread([this] { Load(); }) {}
    ~DrawModuleLoader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Waits for the module; null (and why in error) when it could not be loaded.
    const LumoraDrawModule* Module(QString* error)
    {
        if (m_thread.joinable())
            m_thread.join();
        if (!m_module)
            *error = m_error;
        return m_module;
    }

private:
    void Load()
    {
        // Beside the program.
        std::string path(4096, '\0');
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
        path.resize(n > 0 ? size_t(n) : 0);
        path = path.substr(0, path.rfind('/') + 1) + "lumora-render-draw.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto entry =
            handle ? reinterpret_cast<LumoraRenderDrawModuleFn>(dlsym(handle, "LumoraRenderDrawModule")) : nullptr;
        if (!entry) {
            const char* why = dlerror();
            m_error = QString::fromLocal8Bit(why ? why : path.c_str());
            return;
        }
        m_module = entry();
    }

    const LumoraDrawModule* m_module = nullptr;
    QString m_error;
    std::thread m_thread;
};

int Run(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = a.section(QLatin1Char('='), 1);
        if (a == QLatin1String("--stats")) {
            o.stats = true;
        } else if (a.startsWith(QLatin1String("--save-workfile="))) {
            o.saveWorkfile = value;
        } else if (a.startsWith(QLatin1String("--export="))) {
            if (value != QLatin1String("png"))
                return Usage(QStringLiteral("only --export=png is supported"));
            o.exportPng = true;
        } else if (a.startsWith(QLatin1String("--output="))) {
            o.output = value;
        } else if (a.startsWith(QLatin1String("--window="))) {
            double w = 0, h = 0;
            if (!ParsePair(value, &w, &h) || w < 1 || h < 1 || w > 32767 || h > 32767 || w != std::floor(w) ||
                h != std::floor(h))
                return Usage(QStringLiteral("--window needs WxH in whole pixels, 1 to 32767"));
            o.width = int(w), o.height = int(h);
        } else if (a.startsWith(QLatin1String("--dpi="))) {
            bool ok = false;
            o.dpi = value.toDouble(&ok);
            if (!ok || !(o.dpi > 0) || o.dpi > 1e6)
                return Usage(QStringLiteral("--dpi needs a positive number"));
        } else if (a.startsWith(QLatin1String("--origin="))) {
            if (!ParsePair(value, &o.originX, &o.originY))
                return Usage(QStringLiteral("--origin needs XxY in inches"));
            o.haveOrigin = true;
        } else if (a.startsWith(QLatin1String("--repeat="))) {
            bool ok = false;
            o.repeat = value.toInt(&ok);
            if (!ok || o.repeat < 1)
                return Usage(QStringLiteral("--repeat needs a positive whole number"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option %1").arg(a));
        } else {
            o.files << a;
        }
    }
    if (o.files.isEmpty())
        return Usage(QStringLiteral("no input file"));
    if (o.exportPng && o.output.isEmpty())
        return Usage(QStringLiteral("--export=png needs --output=PATH"));
    if (!o.exportPng && (!o.output.isEmpty() || o.dpi > 0 || o.haveOrigin))
        return Usage(QStringLiteral("image options need --export=png"));
    if ((o.dpi > 0) != o.haveOrigin)
        return Usage(QStringLiteral("--dpi and --origin go together"));

    std::signal(SIGINT, OnInterrupt);
    std::unique_ptr<DrawModuleLoader> loader;
    if (o.exportPng)
        loader = std::make_unique<DrawModuleLoader>();
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    // Never freed: the process ends when the picture is written, and handing back the whole job
    // first would only keep the user waiting.
    CVXJob& job = *new CVXJob;
    QString importError;
    if (!VXImportFilesIntoJob(job, o.files, &importError)) {
        std::fprintf(stderr, "%s\n", qPrintable(importError));
        return 1;
    }
    const auto t1 = Clock::now();

    std::vector<CVXDataLayer*> layers;
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXDataLayer* l = job.GetNthDataLayer(i);
        if (l && l->HasObjects())
            layers.push_back(l);
    }
    CVXRect ext;
    const bool haveExtents = job.GetVisibleExtents(&ext, 1);
    if (o.stats) {
        for (CVXDataLayer* l : layers) {
            const LayerCounts n = Count(l);
            std::printf("layer %d %s: flashes=%lld draws=%lld arcs=%lld regions=%lld holes=%lld routs=%lld\n",
                        l->GetLayerNum(), qPrintable(l->GetName()), (long long)n.flashes, (long long)n.draws,
                        (long long)n.arcs, (long long)n.regions, (long long)n.holes, (long long)n.routs);
        }
        if (haveExtents)
            std::printf("extents_in=%.6f,%.6f,%.6f,%.6f\n", ext.left / kNmPerInch, ext.top / kNmPerInch,
                        ext.right / kNmPerInch, ext.bottom / kNmPerInch);
        else
            std::printf("extents_in=none\n");
    }
    if (!o.saveWorkfile.isEmpty()) {
        try {
            job.SaveWorkfileAtomically(o.saveWorkfile);
        } catch (const CVXException& e) {
            std::fprintf(stderr, "%s:0: %s\n", qPrintable(o.saveWorkfile), qPrintable(e.message()));
            return 1;
        }
    }
    if (!o.exportPng)
        return 0;

    QString loadError;
    const LumoraDrawModule* module = loader->Module(&loadError);
    if (!module) {
        std::fprintf(stderr, "lumora-render: the drawing module could not be loaded: %s\n", qPrintable(loadError));
        return 1;
    }
    LumoraDrawOptions draw;
    draw.width = o.width, draw.height = o.height;
    draw.dpi = o.dpi, draw.originX = o.originX, draw.originY = o.originY;
    draw.repeat = o.repeat;
    draw.output = &o.output;
    draw.stop = Stopped;
    LumoraDrawResult result;
    module->draw(job, draw, &result);
    if (result.stopped) {
        std::fprintf(stderr, "lumora-render: stopped by the user\n");
        return 1;
    }
    if (!result.written) {
        std::fprintf(stderr, "%s:0: the image could not be written\n", qPrintable(o.output));
        return 1;
    }
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("import_ms=%.3f render_ms=%.3f write_ms=%.3f objects=%lld\n", ms(t1 - t0), result.renderMs,
                result.writeMs, (long long)result.objects);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // One heap for all threads, before any thread starts: what the reading threads free (their load
    // buffers and parsed objects) is reused by the commit and the drawing instead of staying in
    // arenas of their own while the job takes fresh pages, which kept the peak memory and the page
    // faults high. Only the largest buffers (above 1 MB) come from the system and go back to it;
    // the heap is not trimmed (every byte is needed again soon) and grows in steps of 4 MB.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
    const int code = Run(argc, argv);
    // Everything the program wrote is in closed files or on the standard streams: flushed, the
    // process ends without running the destructors of the job and the libraries.
    std::fflush(nullptr);
    std::_Exit(code);
}
