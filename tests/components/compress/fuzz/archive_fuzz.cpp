// Any bytes opened as an archive and unpacked: never a crash, every file lands in the private
// folder, and nothing is left there once the files are deleted or the unpacking failed.
#include "fuzzsupport.h"

#include "vxuz/vxcompress.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = [] {
        const QString made = QFileInfo(VXCompressPrivateFolder()).canonicalFilePath();
        // Registered after the library's folder record exists, so it runs before that goes.
        std::atexit(Compress_component_shutdown);
        return made;
    }();
    // A compressed name, so that a single compressed file is unpacked under the name inside.
    const QString path = VXFuzzInputFile(data, size, QStringLiteral("board.gtl.gz"));
    if (path.isEmpty())
        return 0;
    std::unique_ptr<CVXBaseCompressFile> archive = CVXBaseCompressFile::Create(path, 0);
    if (!archive)
        return 0;
    // Small limits keep a run quick; the checks are the same.
    CVXBaseCompressFile::Limits limits;
    limits.maxMembers = 64;
    limits.maxMemberBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    archive->SetLimits(limits);
    QStringList files;
    if (archive->Extract(files)) {
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (info.isSymLink() || !info.isFile() || QFileInfo(info.path()).canonicalPath() != folder)
                VXFuzzFinding("an unpacked file outside the private folder", file);
            QFile::remove(file);
            QDir().rmdir(info.path());
        }
    }
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left != QStringList{QStringLiteral("pid")})
        VXFuzzFinding("the private folder keeps files of an unpacking", left.join(' '));
    return 0;
}
