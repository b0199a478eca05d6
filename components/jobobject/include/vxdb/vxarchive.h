#pragma once
// The archive every serialiser uses: little-endian primitives inside sections that carry a
// tag, a version, a length and a CRC32, with every read checked against the bytes left.

#include <QByteArray>
#include <QIODeviceBase>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <vector>

class QIODevice;

// How every QSaveFile is opened. Unbuffered: QSaveFile::commit() does not notice a write that
// fails while it empties its buffer, and would put a truncated file in place of the old one;
// without the buffer each write reaches the disk at once, and a failure is seen where it happens.
inline constexpr QIODeviceBase::OpenMode kVXSaveFileMode =
    QIODeviceBase::OpenMode(QIODeviceBase::WriteOnly) | QIODeviceBase::Unbuffered;

class CVXException : public std::exception {
public:
    explicit CVXException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

class CVXArchiveException : public CVXException {
public:
    enum Cause {
        generic,
        badMagic,
        unsupportedFormat,
        newerVersion,
        endOfFile,
        badChecksum,
        badValue,
        tooLarge,
        writeError,
        readError,
    };
    CVXArchiveException(Cause cause, QString message, QString file = {});
    Cause cause() const { return m_cause; }
    const QString& file() const { return m_file; }

private:
    Cause m_cause;
    QString m_file;
};

class CVXFileException : public CVXException {
public:
    CVXFileException(int errnoValue, QString path, QString message);
    int error() const { return m_errno; }
    const QString& path() const { return m_path; }

private:
    int m_errno;
    QString m_path;
};

// A four-character section tag, first character in the low byte.
constexpr uint32_t VXTag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}
QString VXTagText(uint32_t tag);

struct VXSectionHeader {
    uint32_t tag = 0;
    uint16_t version = 0;
    uint16_t flags = 0; // bit 0: required
    uint64_t length = 0;
};

class CVXArchive {
public:
    enum Mode { load, store };
    static constexpr int kHeaderSize = 16;
    static constexpr int kSectionHeaderSize = 16;
    static constexpr uint32_t kMaxString = 1u << 20;

    CVXArchive(QIODevice* device, Mode mode, QString fileName = {});
    ~CVXArchive();
    CVXArchive(const CVXArchive&) = delete;
    CVXArchive& operator=(const CVXArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    const QString& GetFileName() const { return m_fileName; }
    QIODevice* GetDevice() const { return m_device; }

    // File header: magic, u16 major, u16 minor, u32 flags, u32 crc of the first 16 bytes.
    void WriteFileHeader(const std::array<char, 8>& magic, uint16_t major, uint16_t minor);
    // Throws badMagic (magic differs), badChecksum, newerVersion (major above maxMajor or
    // any flag set). Answers the minor version.
    uint16_t ReadFileHeader(const std::array<char, 8>& magic, uint16_t maxMajor);

    // Store.
    void BeginSection(uint32_t tag, uint16_t version, uint16_t flags);
    void BeginStreamedSection(uint32_t tag, uint16_t version, uint16_t flags, uint64_t exactLength);
    // Load: the next section's header (the length checked against the bytes left).
    VXSectionHeader NextSection();
    // Store: writes the trailer. Load: skips the unread rest through the CRC and checks it.
    void EndSection();
    void SkipSection() { EndSection(); }
    bool InSection() const { return m_inSection; }
    uint64_t SectionBytesLeft() const;
    const VXSectionHeader& CurrentSection() const { return m_section; }

    // A length-prefixed item inside a section: a reader skips what it does not know.
    void BeginItem();
    void EndItem();

    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteU64(uint64_t v);
    void WriteI8(int8_t v) { WriteU8(uint8_t(v)); }
    void WriteI32(int32_t v) { WriteU32(uint32_t(v)); }
    void WriteI64(int64_t v) { WriteU64(uint64_t(v)); }
    void WriteDouble(double v);
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteString(const QString& s);
    void WriteBytes(std::span<const uint8_t> bytes);

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    int8_t ReadI8() { return int8_t(ReadU8()); }
    int32_t ReadI32() { return int32_t(ReadU32()); }
    int64_t ReadI64() { return int64_t(ReadU64()); }
    double ReadDouble();
    bool ReadBool();
    QString ReadString(uint32_t maxBytes = kMaxString);
    void ReadBytes(std::span<uint8_t> out);

    // Load, outside a section: nothing left on the device.
    bool AtEndOfFile();

    // Range-checked reads: badValue naming `what` when outside.
    int32_t ReadI32In(int32_t lo, int32_t hi, const char* what = "value");
    // A u32 count; refused (tooLarge) above maxCount or when count items of minBytesPerItem
    // could not fit in what is left of the section, before anything is allocated.
    uint32_t ReadCount(uint32_t maxCount, uint32_t minBytesPerItem, const char* what = "count");
    int32_t ReadEnum(std::initializer_list<int32_t> allowed, const char* what = "value");

    // Throws a CVXArchiveException whose message names the file and the current section.
    [[noreturn]] void Fail(CVXArchiveException::Cause cause, const QString& problem) const;
    // "The file 'x' ..." with the file's path as the archive was given it.
    QString FileText() const;
    QString FileNameText() const;

private:
    void Put(const void* data, size_t size);
    void Get(void* data, size_t size);
    void DeviceWrite(const char* data, qint64 size);
    void FillBuffer();
    void RawRead(void* data, size_t size); // through the CRC when in a section
    void CheckAvailable(uint64_t size);

    QIODevice* m_device;
    Mode m_mode;
    QString m_fileName;

    bool m_inSection = false;
    VXSectionHeader m_section;
    uint32_t m_crc = 0;

    // Store.
    bool m_streamed = false;
    QByteArray m_sectionBuffer;
    uint64_t m_streamedWritten = 0;
    std::vector<qsizetype> m_itemStarts;

    // Load.
    QByteArray m_readBuffer;
    qsizetype m_readPos = 0;
    uint64_t m_sectionLeft = 0;
    std::vector<uint64_t> m_itemLeft; // bytes of the section left at each item's end
    qint64 m_deviceBytesLeft = -1;    // -1 when the device size is unknown
};
