/*
 * Unpacks compressed files with libarchive in two separate readings of the same path. The factory
 * opens the file and reads one header to decide whether it is accepted; extraction opens it again
 * from the start and streams each regular member, block by block, into a new file in a numbered
 * folder of its own. Those folders sit in one folder per process, whose path and counter are
 * shared by all objects and guarded by one mutex. Limits and the halt check take effect only if
 * set before extraction begins. A failed extraction removes its own files; successful output stays
 * until shutdown removes the process folder.
 */
#include "vxuz/vxcompress.h"

#include "vxdb/vxcomponent.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBlock = 64 * 1024;

// Process-wide state: `path` stays empty until the folder exists, and `next` is the last member
// folder number handed out. Both are read and changed only with `lock` held.
struct PrivateFolder {
    std::mutex lock;
    QString path;
    int next = 0;
};

PrivateFolder& Folder()
{
    static PrivateFolder f;
    return f;
}

// The parent folder shared by all processes of this user; each process makes its own folder below
// it.
QString BaseFolder()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    return cache + "/lumora-extract";
}

// Signal 0 delivers nothing and only tests whether the process exists. EPERM means it exists but
// belongs to another user, so it counts as alive.
bool ProcessAlive(long pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Folders left by processes that are gone: each holds a "pid" file naming its owner.
void RemoveStaleFolders(const QString& base)
{
    QDir dir(base);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        QFile pidFile(fi.absoluteFilePath() + "/pid");
        // A pid file that is absent, unreadable or not a number leaves 0, which ProcessAlive
        // reports as gone, so such a folder is removed too.
        long pid = 0;
        if (pidFile.open(QIODevice::ReadOnly)) {
            bool ok = false;
            pid = QString::fromLatin1(pidFile.read(32)).trimmed().toLong(&ok);
            if (!ok)
                pid = 0;
        }
        if (!ProcessAlive(pid) && pid != ::getpid())
            QDir(fi.absoluteFilePath()).removeRecursively();
    }
}

// The caller must hold `f.lock`. After a failure `f.path` is still empty, so the next call tries
// again from the start.
QString MakeFolderLocked(PrivateFolder& f)
{
    if (!f.path.isEmpty())
        return f.path;
    const QString base = BaseFolder();
    const QByteArray baseBytes = QFile::encodeName(base);
    // The base is ours alone as well; a path that exists as anything but our own folder is refused.
    QDir().mkpath(QFileInfo(base).path());
    if (::mkdir(baseBytes.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat does not follow a symbolic link, so a link placed at this path fails the directory
    // test even when it points to a directory.
    struct stat st {};
    if (::lstat(baseBytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    ::chmod(baseBytes.constData(), 0700);
    // The sweep must come before mkdtemp: the new folder has no pid file at first and would be
    // taken for a stale one.
    RemoveStaleFolders(base);
    // mkdtemp replaces the six X characters in this buffer, so afterwards `tmpl` holds the real
    // folder path.
    QByteArray tmpl = baseBytes + "/XXXXXX";
    if (!::mkdtemp(tmpl.data()))
        return {};
    // This file is what keeps the sweep of another process from deleting the folder while this
    // process runs.
    const int fd = ::open((tmpl + "/pid").constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const QByteArray pid = QByteArray::number(static_cast<qlonglong>(::getpid()));
        [[maybe_unused]] ssize_t n = ::write(fd, pid.constData(), static_cast<size_t>(pid.size()));
        ::close(fd);
    }
    f.path = QFile::decodeName(tmpl);
    return f.path;
}

struct ArchiveCloser {
    void operator()(archive* a) const
    {
        if (a)
            archive_read_free(a);
    }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// Only filters that work in-process: the "all" set would also run external programs.
ArchivePtr OpenReader(const QString& path)
{
    ArchivePtr a(archive_read_new());
    if (!a)
        return nullptr;
    // Filters undo the compression and formats read the container, so a compressed tar needs one
    // of each. Raw presents any stream as a single member and bids lowest, so zip and tar win
    // where they match.
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_format_raw(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), kBlock) != ARCHIVE_OK)
        return nullptr;
    return a;
}

// Meaningful only after the first header has been read, because libarchive settles the format
// then.
bool IsRaw(archive* a) { return archive_format(a) == ARCHIVE_FORMAT_RAW; }

// Removes one extension at most: "top.gbr.gz" gives "top.gbr", while a file named just ".gz" keeps
// its name, since nothing would be left.
QString StripCompressionExt(const QString& name)
{
    for (const char* ext : {".gz", ".bz2", ".xz", ".tgz"}) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive) && name.size() > static_cast<int>(std::strlen(ext)))
            return name.left(name.size() - static_cast<int>(std::strlen(ext)));
    }
    return name;
}

// One decimal below 10 MB, none from there on: 1572864 bytes give "1.5", 10485760 give "10".
QString Megabytes(int64_t bytes) { return QString::number(double(bytes) / (1 << 20), 'f', bytes < (10 << 20) ? 1 : 0); }

} // namespace

QString VXCleanMemberName(const QString& memberPath)
{
    QString base = memberPath;
    // Both separators count, whichever comes last; lastIndexOf gives -1 when one is absent.
    // "a/b\\c d.gbr" becomes "c_d.gbr", and "dir/" leaves nothing and becomes "member".
    const int cut = std::max(base.lastIndexOf('/'), base.lastIndexOf('\\'));
    if (cut >= 0)
        base = base.mid(cut + 1);
    QString out;
    out.reserve(base.size());
    for (QChar c : base) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' ||
                        u == '_' || u == '+' || u == '-';
        out.append(ok ? c : QChar('_'));
    }
    out.truncate(100);
    if (out.isEmpty() || out == "." || out == "..")
        out = "member";
    return out;
}

QString VXCompressPrivateFolder()
{
    PrivateFolder& f = Folder();
    std::lock_guard<std::mutex> g(f.lock);
    return MakeFolderLocked(f);
}

void Compress_component_init(appinfo_struct* info, int)
{
    if (!info)
        return;
    info->name = QStringLiteral("Compression");
    info->version = QStringLiteral("1.0.6");
    info->build = 2000092217;
}

void Compress_component_shutdown()
{
    // Clearing the path as well lets a later request make a fresh folder, with numbering from 1
    // again.
    PrivateFolder& f = Folder();
    std::lock_guard<std::mutex> g(f.lock);
    if (!f.path.isEmpty())
        QDir(f.path).removeRecursively();
    f.path.clear();
    f.next = 0;
}

CVXBaseCompressFile::CVXBaseCompressFile(const QString& path, bool raw) : m_path(path), m_raw(raw) {}

CVXBaseCompressFile::~CVXBaseCompressFile() = default;

std::unique_ptr<CVXBaseCompressFile> CVXBaseCompressFile::Create(const QString& path, int flags)
{
    (void)flags;
    ArchivePtr a = OpenReader(path);
    if (!a)
        return nullptr;
    archive_entry* e = nullptr;
    // An archive without members ends here with EOF and is still accepted; Extract then reports
    // that it has no files inside.
    const int r = archive_read_next_header(a.get(), &e);
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN && r != ARCHIVE_EOF)
        return nullptr;
    // The raw format takes any file; only a compression filter in front of it makes it ours.
    const bool raw = IsRaw(a.get());
    if (raw && archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_NONE)
        return nullptr;
    if (r == ARCHIVE_EOF && raw)
        return nullptr;
    return std::unique_ptr<CVXBaseCompressFile>(new CVXBaseCompressFile(path, raw));
}

bool CVXBaseCompressFile::Extract(QStringList& tempFiles)
{
    m_error.clear();
    QStringList written;
    QStringList folders;
    QStringList skipped;
    // Files go before folders, because rmdir removes only empty ones. `tempFiles` has not been
    // touched at this point, so the caller's list stays as it was.
    auto fail = [&](const QString& why) {
        for (const QString& f : written)
            QFile::remove(f);
        for (const QString& d : folders)
            QDir().rmdir(d);
        m_error = QStringLiteral("%1: %2").arg(QFileInfo(m_path).fileName(), why);
        return false;
    };

    // Says how far the unpacking went, and which limit stopped it.
    auto TooMuch = [&](int64_t bytes) {
        return QStringLiteral("stopped at %1 MB unpacked: beyond the limit (%2 times the packed size, at most %3 MB)")
            .arg(Megabytes(bytes), QString::number(m_limits.maxRatio), Megabytes(m_limits.maxTotalBytes));
    };
    ArchivePtr a = OpenReader(m_path);
    if (!a)
        return fail(QStringLiteral("cannot be opened as an archive"));
    // At least 1, so that the ratio limit never becomes zero for a size reported as 0.
    const int64_t archiveSize = std::max<int64_t>(QFileInfo(m_path).size(), 1);
    int64_t total = 0;
    int members = 0;
    std::vector<char> buf(kBlock);

    PrivateFolder& pf = Folder();
    for (;;) {
        archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return fail(QString::fromUtf8(archive_error_string(a.get()) ? archive_error_string(a.get()) : "damaged archive"));
        // Counts every header, including folders and members that are skipped later.
        if (++members > m_limits.maxMembers)
            return fail(QStringLiteral("more than %1 members").arg(m_limits.maxMembers));
        const char* rawName = archive_entry_pathname(e);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        // A hard link in a tar can carry the regular file type, so the link fields are tested as
        // well.
        const bool regular = archive_entry_filetype(e) == AE_IFREG && !archive_entry_hardlink(e) &&
                             !archive_entry_symlink(e);
        if (!regular) {
            // Folders are passed over silently, other kinds are named in the message.
            if (archive_entry_filetype(e) != AE_IFDIR)
                skipped << name;
            continue;
        }
        if (archive_entry_is_encrypted(e)) {
            skipped << name;
            continue;
        }
        // A member whose stated size is already beyond a limit is refused before anything of it
        // is written.
        if (archive_entry_size_is_set(e)) {
            const int64_t stated = archive_entry_size(e);
            if (stated > m_limits.maxMemberBytes)
                return fail(QStringLiteral("member %1 is larger than the limit (%2 MB)")
                                .arg(name, Megabytes(m_limits.maxMemberBytes)));
            // Compares with what remains of each limit instead of adding first, so a huge stated
            // size cannot overflow the sum.
            if (stated > m_limits.maxTotalBytes - total || stated > m_limits.maxRatio * archiveSize - total)
                return fail(TooMuch(total + stated));
        }
        // The raw format knows no useful member name, so the name comes from the compressed file
        // itself.
        QString base = m_raw ? VXCleanMemberName(StripCompressionExt(QFileInfo(m_path).fileName()))
                             : VXCleanMemberName(name);
        QString dir;
        {
            // Held only while a folder is chosen, so extractions on other threads can unpack
            // meanwhile. MakeFolderLocked is called directly because VXCompressPrivateFolder would
            // lock the same mutex again.
            std::lock_guard<std::mutex> g(pf.lock);
            const QString root = MakeFolderLocked(pf);
            if (root.isEmpty())
                return fail(QStringLiteral("no private folder for unpacked files"));
            // A folder of its own for every member: two members may share a name.
            for (int tries = 0; tries < 1000 && dir.isEmpty(); ++tries) {
                const QString cand = root + '/' + QString::number(++pf.next);
                if (::mkdir(QFile::encodeName(cand).constData(), 0700) == 0)
                    dir = cand;
                else if (errno != EEXIST)
                    break;
            }
        }
        if (dir.isEmpty())
            return fail(QStringLiteral("no private folder for unpacked files"));
        // Recorded before the file is opened, so a failed open still removes the folder.
        folders << dir;
        const QString out = dir + '/' + base;
        const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail(QStringLiteral("cannot write %1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno))));
        written << out;
        int64_t memberBytes = 0;
        for (;;) {
            if (m_halt && m_halt()) {
                ::close(fd);
                return fail(QStringLiteral("stopped"));
            }
            const la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n == 0)
                break;
            if (n < 0) {
                ::close(fd);
                return fail(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(archive_error_string(a.get()) ? archive_error_string(a.get()) : "read error")));
            }
            // Counted and checked before the block is written, so the block that crosses a limit
            // never reaches the disk. This also covers members whose stated size is missing or too
            // low.
            memberBytes += n;
            total += n;
            if (memberBytes > m_limits.maxMemberBytes) {
                ::close(fd);
                return fail(QStringLiteral("member %1 is larger than the limit").arg(name));
            }
            // Measured against what was read of the archive so far as well as its whole size, so
            // that a small run of packed bytes that unpacks to a flood stops within the first
            // few blocks, not after the limit's worth of the whole archive was written.
            const int64_t readSoFar = std::max<int64_t>(archive_filter_bytes(a.get(), -1), int64_t(kBlock));
            // With a ratio of 200 the 64 KiB floor allows 13107200 bytes (12.5 MB) before the
            // read-so-far test can stop anything; an archive of 1000 bytes is already stopped
            // beyond 200000 by its whole size.
            if (total > m_limits.maxTotalBytes || total > m_limits.maxRatio * archiveSize ||
                total > m_limits.maxRatio * readSoFar) {
                ::close(fd);
                return fail(TooMuch(total));
            }
            const char* p = buf.data();
            la_ssize_t left = n;
            while (left > 0) {
                // write may take fewer bytes than asked, so the loop advances by what was written
                // and repeats after an interrupting signal.
                const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    ::close(fd);
                    return fail(QStringLiteral("cannot write %1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno))));
                }
                p += w;
                left -= w;
            }
        }
        // Some file systems report a failed write only at close, so the result decides whether the
        // member counts as written.
        if (::close(fd) != 0)
            return fail(QStringLiteral("cannot write %1").arg(base));
    }
    // Set even when the call goes on to return true: a message after success lists the skipped
    // members.
    if (!skipped.isEmpty())
        m_error = QStringLiteral("%1: skipped (not regular files, or encrypted): %2")
                      .arg(QFileInfo(m_path).fileName(), skipped.join(QStringLiteral(", ")));
    if (written.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: no files inside").arg(QFileInfo(m_path).fileName());
        for (const QString& d : folders)
            QDir().rmdir(d);
        return false;
    }
    // Appends, so paths from earlier archives in the same list are kept.
    tempFiles << written;
    return true;
}
