#include "vxip/vximportfiles.h"

#include "vxip/vxinputs.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxuz/vxcompress.h"

#include <QDir>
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

// The reader's message names the file first ("NAME: ..." or "PATH: ...") and the line as
// "line N: reason"; the failure keeps the path, the line and the reason apart.
VXImportFailure InputError(const QString& path, const QString& error)
{
    QString e = error;
    for (const QString& prefix : {path + QStringLiteral(": "), QFileInfo(path).fileName() + QStringLiteral(": ")})
        if (e.startsWith(prefix)) {
            e = e.mid(prefix.size());
            break;
        }
    static const QRegularExpression line(QStringLiteral("^[Ll]ine (\\d+)[:,] *(.*)$"));
    const QRegularExpressionMatch m = line.match(e);
    if (m.hasMatch())
        return {path, m.captured(1).toInt(), m.captured(2)};
    return {path, 0, e};
}

} // namespace

QString VXImportFailure::Text() const
{
    return QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(reason);
}

namespace {

// A drill or rout file whose number format is guessed: the artwork of the other files tells a
// right guess from a wrong one, so it is read after them.
bool GuessesFromArtwork(const CVXImportListNode& node)
{
    return node.IsDrillOrRout() && !node.GetIsConfidentInLoadParamsGuess();
}

// A layer file whose reading depends on nothing an earlier file of the batch can bring (an
// aperture or drill table assigned from the job) can be read at the same time as its neighbours.
bool ReadsOnItsOwn(const CVXImportListNode& node)
{
    return !node.GetNeedsTools() && !node.IsToolTableType() && !GuessesFromArtwork(node);
}

// One file to import: a file named on the command line, or a member unpacked from an archive
// there (then path is the unpacked copy, deleted when the import is done), or an archive that
// could not be unpacked (then failure says why).
struct ImportEntry {
    QString path;
    bool jobFile = false; // a workfile, or a job of another system
    QString archive;
    QString member;
    QString failure;

    // The name the user knows the file by.
    QString Shown() const { return archive.isEmpty() ? path : archive + QLatin1Char('/') + member; }
};

VXImportFailure EntryError(const ImportEntry& entry, const QString& error)
{
    VXImportFailure f = InputError(entry.path, error);
    f.path = entry.Shown();
    return f;
}

// Reads the layer files paths[first, last) into the job: recognised in order, read and parsed
// on threads of their own (those that read on their own), committed in order. A file that fails
// is added to failures; without keepGoing the import ends there, and the job then holds the files
// before it, as when they are read one after the other. Returns how many files were imported.
int ImportLayerFiles(CVXJob& job, const std::vector<ImportEntry>& paths, int first, int last, bool keepGoing,
                     QList<VXImportFailure>& failures)
{
    const int n = last - first;
    std::vector<std::unique_ptr<CVXImportListNode>> nodes;
    nodes.reserve(size_t(n));
    std::vector<char> known(size_t(n), 0);
    int looked = n; // files from here on were not looked at
    for (int i = 0; i < n; ++i) {
        const ImportEntry& entry = paths[size_t(first + i)];
        nodes.push_back(std::make_unique<CVXImportListNode>(&job, entry.path));
        if (!entry.archive.isEmpty())
            nodes.back()->SetArchiveSource(entry.archive, entry.member);
        known[size_t(i)] = entry.failure.isEmpty() && nodes.back()->Recognize();
        if (!known[size_t(i)] && !keepGoing) {
            looked = i + 1;
            break;
        }
    }
    std::vector<int> parallel;
    for (int i = 0; i < looked; ++i)
        if (known[size_t(i)] && ReadsOnItsOwn(*nodes[size_t(i)]))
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
                // Without keepGoing a file that cannot be read stops the others: the import ends
                // there anyway.
                const bool ok = nodes[i]->ParseForImport(false, &stop) == 1;
                std::lock_guard lock(mutex);
                if (!ok && !keepGoing)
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
    int imported = 0;
    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        for (std::thread& t : workers)
            t.join();
        return imported;
    };
    // Committed in order, except the drill files that guess from the artwork: they come last.
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < looked; ++i)
            if ((known[size_t(i)] && GuessesFromArtwork(*nodes[size_t(i)])) == (pass == 1))
                order.push_back(i);
    for (int i : order) {
        CVXImportListNode& node = *nodes[size_t(i)];
        const ImportEntry& entry = paths[size_t(first + i)];
        if (!known[size_t(i)]) {
            failures << EntryError(entry, !entry.failure.isEmpty()              ? entry.failure
                                          : node.GetImportErrorStr().isEmpty() ? QStringLiteral("the file type was not recognised")
                                                                               : node.GetImportErrorStr());
            if (!keepGoing)
                return finish();
            continue;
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
            failures << EntryError(entry, node.GetImportErrorStr());
            if (!keepGoing)
                return finish();
            continue;
        }
        ++imported;
    }
    return finish();
}

// A workfile replaces what the job holds; one that cannot be read leaves the job as it was.
bool ReadWorkfile(CVXJob& job, const ImportEntry& entry, QList<VXImportFailure>& failures)
{
    QFile f(entry.path);
    if (!f.open(QIODevice::ReadOnly)) {
        failures << VXImportFailure{entry.Shown(), 0, f.errorString()};
        return false;
    }
    try {
        CVXArchive ar(&f, CVXArchive::load, entry.path);
        job.Serialize(ar);
    } catch (const CVXException& e) {
        failures << VXImportFailure{entry.Shown(), 0, e.message()};
        return false;
    }
    return true;
}

// Archives and compressed files are unpacked as the explorer's import unpacks them: each member
// becomes a file of its own, in the archive's place. An archive that cannot be unpacked, or
// members left out (links, encrypted ones), are listed in that place too.
std::vector<ImportEntry> UnpackArchives(const QStringList& paths)
{
    std::vector<ImportEntry> entries;
    for (const QString& path : paths) {
        // A job of another system (an ODB++ tar) is not unpacked: the workfile reader says what it is.
        std::unique_ptr<CVXBaseCompressFile> archive;
        if (CVXJob::FileIsJobFile(path) == 0)
            archive = CVXBaseCompressFile::Create(path, 0);
        if (!archive) {
            entries.push_back({path, CVXJob::FileIsJobFile(path) != 0, {}, {}, {}});
            continue;
        }
        QStringList extracted;
        const bool ok = archive->Extract(extracted);
        for (const QString& temp : extracted)
            entries.push_back({temp, CVXJob::FileIsJobFile(temp) == 1, path, QFileInfo(temp).fileName(), {}});
        if (!ok || !archive->GetError().isEmpty())
            entries.push_back({path, false, {}, {}, archive->GetError()});
    }
    return entries;
}

// Whatever follows an import (fitting the view, drawing, the layer figures) first needs the
// extents of every layer; they are brought up to date here on threads, the largest layers first,
// in place of one layer after the other on the first use. Each thread touches its own layers only.
void UpdateLayerExtents(CVXJob& job)
{
    std::vector<CVXDataLayer*> layers;
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        if (CVXDataLayer* l = job.GetNthDataLayer(i); l && l->HasObjects())
            layers.push_back(l);
    const auto size = [](const CVXDataLayer* l) { return l->Lines().GetChunkCount() + l->Points().GetChunkCount(); };
    std::stable_sort(layers.begin(), layers.end(),
                     [&](const CVXDataLayer* a, const CVXDataLayer* b) { return size(a) > size(b); });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < layers.size(); k = next++)
            layers[k]->UpdateExtents(2);
    };
    const size_t threads = std::min<size_t>(layers.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& t : workers)
        t.join();
}

int ImportFiles(CVXJob& job, const QStringList& files, bool keepGoing, QList<VXImportFailure>& failures)
{
    const std::vector<ImportEntry> paths = UnpackArchives(files);
    // The unpacked copies go when the import is done, read or not, each with its own folder.
    struct Unpacked {
        const std::vector<ImportEntry>& entries;
        ~Unpacked()
        {
            for (const ImportEntry& e : entries)
                if (!e.archive.isEmpty()) {
                    QFile::remove(e.path);
                    QDir().rmdir(QFileInfo(e.path).path());
                }
        }
    } unpacked{paths};
    const int count = int(paths.size());
    int imported = 0;
    int i = 0;
    while (i < count) {
        if (paths[size_t(i)].jobFile) {
            if (ReadWorkfile(job, paths[size_t(i)], failures))
                ++imported;
            else if (!keepGoing)
                break;
            ++i;
            continue;
        }
        // The run of layer files up to the next workfile.
        int end = i + 1;
        while (end < count && !paths[size_t(end)].jobFile)
            ++end;
        imported += ImportLayerFiles(job, paths, i, end, keepGoing, failures);
        if (!failures.isEmpty() && !keepGoing)
            break;
        i = end;
    }
    if (imported > 0)
        UpdateLayerExtents(job);
    return imported;
}

} // namespace

bool VXImportFilesIntoJob(CVXJob& job, const QStringList& paths, QString* error)
{
    QList<VXImportFailure> failures;
    ImportFiles(job, paths, false, failures);
    if (failures.isEmpty())
        return true;
    *error = failures.front().Text();
    return false;
}

int VXImportReadableFilesIntoJob(CVXJob& job, const QStringList& paths, QList<VXImportFailure>* failures)
{
    QList<VXImportFailure> found;
    const int imported = ImportFiles(job, paths, true, found);
    if (failures)
        *failures = found;
    return imported;
}
