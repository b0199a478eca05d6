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
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The import and the print fill about 100 MB of fresh memory, and on a virtual machine a fault
// for each 4 KB page of it costs more than much of the work. So: one heap for all threads (set
// before any starts), where what the import's reading threads free is reused by the job and the
// print; every buffer below 32 MB comes from it, and it is never trimmed. Its first 240 MB are
// laid out at once (only their bookkeeping is touched) and advised to come in huge pages where
// the system has them: a fault per 2 MB.
void ReserveHeap()
{
    constexpr size_t kMB = size_t(1) << 20;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(32 * kMB));
    mallopt(M_TRIM_THRESHOLD, int(512 * kMB));
    mallopt(M_TOP_PAD, int(4 * kMB));
    void* blocks[8];
    for (void*& block : blocks)
        block = std::malloc(30 * kMB);
    const auto low = reinterpret_cast<std::uintptr_t>(blocks[0]);
    for (void* block : blocks)
        std::free(block);
    const auto high = reinterpret_cast<std::uintptr_t>(sbrk(0));
    constexpr std::uintptr_t kHugePage = 2 * kMB;
    const std::uintptr_t first = (low + kHugePage - 1) & ~(kHugePage - 1), last = high & ~(kHugePage - 1);
    if (low != 0 && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

int main(int argc, char** argv)
{
    ReserveHeap();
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
