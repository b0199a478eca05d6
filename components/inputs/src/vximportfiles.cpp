#include "vxip/vximportfiles.h"

#include "vxip/vxinputs.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The reader's message names the line as "line N: reason" or "FILE:N: reason"; both become
// FILE:LINE: reason.
QString InputError(const QString& path, const QString& error)
{
    QString e = error;
    // The reader names the file first ("NAME: ..." or "PATH: ..."); the path leads here instead.
    for (const QString& prefix : {path + QStringLiteral(": "), QFileInfo(path).fileName() + QStringLiteral(": ")})
        if (e.startsWith(prefix)) {
            e = e.mid(prefix.size());
            break;
        }
    static const QRegularExpression line(QStringLiteral("^[Ll]ine (\\d+)[:,] *(.*)$"));
    const QRegularExpressionMatch m = line.match(e);
    if (m.hasMatch())
        return QStringLiteral("%1:%2: %3").arg(path, m.captured(1), m.captured(2));
    return QStringLiteral("%1:0: %2").arg(path, e);
}

} // namespace

namespace {

// A layer file whose reading depends on nothing an earlier file of the batch can bring (an
// aperture or drill table assigned from the job) can be read at the same time as its neighbours.
bool ReadsOnItsOwn(const CVXImportListNode& node)
{
    return !node.GetNeedsTools() && !node.IsToolTableType();
}

// Reads the layer files paths[first, last) into the job: recognised in order, read and parsed
// on threads of their own (those that read on their own), committed in order. Returns the index
// of the first file that failed, or -1; the job then holds the files before it, as when they are
// read one after the other.
int ImportLayerFiles(CVXJob& job, const QStringList& paths, int first, int last, QString* error)
{
    const int n = last - first;
    std::vector<std::unique_ptr<CVXImportListNode>> nodes;
    nodes.reserve(size_t(n));
    int recognised = n; // files from here on were not recognised or not looked at
    for (int i = 0; i < n; ++i) {
        nodes.push_back(std::make_unique<CVXImportListNode>(&job, paths[first + i]));
        if (!nodes.back()->Recognize()) {
            recognised = i;
            break;
        }
    }
    std::vector<int> parallel;
    for (int i = 0; i < recognised; ++i)
        if (ReadsOnItsOwn(*nodes[size_t(i)]))
            parallel.push_back(i);
    // Workers take the files in order; this thread commits each as soon as it is read, so that a
    // read file's buffer is freed early and committing overlaps the reading of later files.
    enum : char { kWaiting, kReading, kRead };
    std::vector<char> state(size_t(n), kWaiting);
    std::vector<char> parsedOk(size_t(n), 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    if (parallel.size() > 1) {
        auto work = [&] {
            for (size_t k = next++; k < parallel.size(); k = next++) {
                const auto i = size_t(parallel[k]);
                {
                    std::lock_guard lock(mutex);
                    if (stop)
                        return;
                    state[i] = kReading;
                }
                // A file that cannot be read stops the others: the import ends there anyway.
                const bool ok = nodes[i]->ParseForImport(false, &stop) == 1;
                std::lock_guard lock(mutex);
                if (!ok)
                    stop = true;
                parsedOk[i] = ok;
                state[i] = kRead;
                changed.notify_all();
            }
        };
        const size_t threads = std::min<size_t>(parallel.size(), std::max(1u, std::thread::hardware_concurrency()));
        for (size_t t = 0; t < threads; ++t)
            workers.emplace_back(work);
    }
    auto finish = [&](int failed) {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        for (std::thread& t : workers)
            t.join();
        return failed;
    };
    for (int i = 0; i < n; ++i) {
        CVXImportListNode& node = *nodes[size_t(i)];
        const QString& path = paths[first + i];
        if (i >= recognised) {
            *error = InputError(path, node.GetImportErrorStr().isEmpty()
                                          ? QStringLiteral("the file type was not recognised")
                                          : node.GetImportErrorStr());
            return finish(first + i);
        }
        bool read = false;
        if (!workers.empty() && ReadsOnItsOwn(node)) {
            // Read by a worker, or (after a stop) by nobody: then it is read here.
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return state[size_t(i)] == kRead || (stop && state[size_t(i)] == kWaiting); });
            // A failed read is read again here: it may only have been stopped because a later
            // file failed, and one after the other it would have been imported.
            read = state[size_t(i)] == kRead && parsedOk[size_t(i)];
        }
        const int dest = node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED;
        const bool ok = read ? node.CommitParsed(dest, 0) == 1 : node.ImportLyrTypeFile(dest, 0) == 1;
        if (!ok) {
            *error = InputError(path, node.GetImportErrorStr());
            return finish(first + i);
        }
    }
    finish(-1);
    return -1;
}

} // namespace

bool VXImportFilesIntoJob(CVXJob& job, const QStringList& paths, QString* error)
{
    int i = 0;
    while (i < paths.size()) {
        const QString& path = paths[i];
        if (CVXJob::FileIsJobFile(path) == 1) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("%1:0: %2").arg(path, f.errorString());
                return false;
            }
            try {
                CVXArchive ar(&f, CVXArchive::load, path);
                job.Serialize(ar);
            } catch (const CVXException& e) {
                *error = QStringLiteral("%1:0: %2").arg(path, e.message());
                return false;
            }
            ++i;
            continue;
        }
        // The run of layer files up to the next workfile.
        int end = i + 1;
        while (end < paths.size() && CVXJob::FileIsJobFile(paths[end]) != 1)
            ++end;
        if (ImportLayerFiles(job, paths, i, end, error) >= 0)
            return false;
        i = end;
    }
    return true;
}
