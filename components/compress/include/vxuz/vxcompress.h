#pragma once
// Compressed input: zip, tar and single gzip, bzip2 or xz files, unpacked into a private
// folder of this process. Member names never choose where anything is written.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

struct appinfo_struct;

class CVXBaseCompressFile {
public:
    // Null when the file is not an archive or compressed file this library reads.
    static std::unique_ptr<CVXBaseCompressFile> Create(const QString& path, int flags);
    virtual ~CVXBaseCompressFile();

    // Unpacks every regular member; tempFiles receives the full paths. False when nothing could
    // be unpacked or a limit was reached; everything written for this archive is then removed.
    virtual bool Extract(QStringList& tempFiles);
    // Why Extract failed, or which members it skipped.
    QString GetError() const { return m_error; }

    // Asked between blocks; true stops the extraction (a status line's halt check).
    void SetHaltCheck(std::function<bool()> halt) { m_halt = std::move(halt); }

    struct Limits {
        int maxMembers = 1000;
        int64_t maxMemberBytes = int64_t(2) << 30;
        int64_t maxTotalBytes = int64_t(4) << 30;
        int64_t maxRatio = 200;   // unpacked bytes per byte of archive
    };
    void SetLimits(const Limits& l) { m_limits = l; }

protected:
    explicit CVXBaseCompressFile(const QString& path, bool raw);

private:
    QString m_path;
    bool m_raw = false;
    QString m_error;
    Limits m_limits;
    std::function<bool()> m_halt;
};

void Compress_component_init(appinfo_struct* info, int);
// Removes this process's private folder with everything in it (called at exit).
void Compress_component_shutdown();
// The private folder of this process (mode 0700), made at first use; empty when it cannot be
// made. Other libraries put their temporary files here too.
QString VXCompressPrivateFolder();
// The cleaned name a member is written under: its last path component, characters outside
// [A-Za-z0-9._+-] replaced by '_', at most 100 characters, "member" when nothing is left.
QString VXCleanMemberName(const QString& memberPath);
