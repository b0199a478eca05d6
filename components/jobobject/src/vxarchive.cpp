/*
 * Writes and reads a little-endian binary stream: a 20-byte checksummed file header, then sections
 * made of a 16-byte header, a body and a CRC-32 over both. When storing, BeginSection gathers the
 * body in memory until EndSection knows its length, while BeginStreamedSection sends the body
 * straight to the device and must be told the length first. When loading, NextSection, the Read
 * calls and EndSection follow in that order and share the running CRC and the count of section
 * bytes left. Items nest inside a section with their own length, so a reader can step over fields
 * it does not know. Problems leave through Fail as exceptions.
 */
#include "vxdb/vxarchive.h"

#include <QIODevice>
#include <QStringDecoder>

#include <bit>
#include <cstring>
#include <utility>
#include <zlib.h>

namespace {
constexpr qint64 kBlock = 64 * 1024;

uint32_t Crc(uint32_t crc, const void* data, size_t size)
{
    return uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

// Reverses the bytes through a copy, so it works for any trivially copyable type: 0x1234 becomes
// 0x3412.
template <class T>
T ByteSwap(T v)
{
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (size_t i = 0; i < sizeof v / 2; ++i)
        std::swap(b[i], b[sizeof v - 1 - i]);
    std::memcpy(&v, b, sizeof v);
    return v;
}

template <class T>
T FromLittle(const uint8_t* p)
{
    T v;
    // The source may lie at any offset in a byte array, so it is copied; a cast pointer could be
    // misaligned.
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = ByteSwap(v);
    return v;
}

template <class T>
void ToLittle(T v, uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::big)
        v = ByteSwap(v);
    std::memcpy(p, &v, sizeof v);
}
} // namespace

// m_utf8 is built from m_message, since message has been moved from by then. This needs m_message
// to be declared before m_utf8 in the class.
CVXException::CVXException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

CVXArchiveException::CVXArchiveException(Cause cause, QString message, QString file)
    : CVXException(std::move(message)), m_cause(cause), m_file(std::move(file))
{
}

CVXFileException::CVXFileException(int errnoValue, QString path, QString message)
    : CVXException(std::move(message)), m_errno(errnoValue), m_path(std::move(path))
{
}

// Takes the lowest byte first, which is the order the tag's bytes have in the file: 0x20424144
// gives "DAB " and, trimmed, "DAB". Bytes that are not printable ASCII become '?', so a damaged
// tag can still go into a message.
QString VXTagText(uint32_t tag)
{
    QString s;
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xFF);
        s += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar('?');
    }
    return s.trimmed();
}

CVXArchive::CVXArchive(QIODevice* device, Mode mode, QString fileName)
    : m_device(device), m_mode(mode), m_fileName(std::move(fileName))
{
    // The count starts at the device's current position, not at its beginning. For a sequential
    // device, whose size says nothing about its end, it is not set here, and the checks on it
    // apply only while it is not negative.
    if (m_mode == load && m_device && !m_device->isSequential())
        m_deviceBytesLeft = m_device->size() - m_device->pos();
}

// Nothing is written on destruction: a buffered section reaches the device only through
// EndSection.
CVXArchive::~CVXArchive() = default;

QString CVXArchive::FileText() const
{
    return QStringLiteral("The file '%1'").arg(FileNameText());
}

QString CVXArchive::FileNameText() const
{
    return m_fileName.isEmpty() ? QStringLiteral("(unnamed)") : m_fileName;
}

// Throws on every path, so callers rely on it not to return. Causes without a case of their own
// are worded as damage, and inside a section the text also names the tag from m_section, which
// therefore has to be set before m_inSection is.
void CVXArchive::Fail(CVXArchiveException::Cause cause, const QString& problem) const
{
    QString text;
    switch (cause) {
    case CVXArchiveException::badMagic:
    case CVXArchiveException::unsupportedFormat:
    case CVXArchiveException::newerVersion:
    case CVXArchiveException::generic:
        text = FileText() + QLatin1Char(' ') + problem;
        break;
    case CVXArchiveException::writeError:
        text = QStringLiteral("Cannot save '%1': %2").arg(FileNameText(), problem);
        break;
    default:
        if (m_inSection)
            text = QStringLiteral("%1 is damaged (%2 in section %3).")
                       .arg(FileText(), problem, VXTagText(m_section.tag));
        else
            text = QStringLiteral("%1 is damaged (%2).").arg(FileText(), problem);
        break;
    }
    throw CVXArchiveException(cause, text, m_fileName);
}

// ---- store ----

void CVXArchive::DeviceWrite(const char* data, qint64 size)
{
    if (!m_device)
        Fail(CVXArchiveException::writeError, QStringLiteral("no device"));
    // A disk that fills up takes part of a block without an error; the write of the rest then
    // fails with the system's reason.
    while (size > 0) {
        const qint64 written = m_device->write(data, size);
        // Zero counts as a failure too; otherwise a device that accepts nothing would keep this
        // loop running forever.
        if (written <= 0)
            Fail(CVXArchiveException::writeError, m_device->errorString());
        data += written;
        size -= written;
    }
}

// The single way out for all Write calls. In a buffered section the bytes only join
// m_sectionBuffer and their CRC waits for EndSection; in a streamed one they are summed and
// counted here. Outside a section they go to the device without a checksum.
void CVXArchive::Put(const void* data, size_t size)
{
    if (m_mode != store)
        Fail(CVXArchiveException::generic, QStringLiteral("is open for reading, not writing."));
    if (m_inSection && !m_streamed) {
        m_sectionBuffer.append(static_cast<const char*>(data), qsizetype(size));
        return;
    }
    if (m_inSection) {
        m_crc = Crc(m_crc, data, size);
        m_streamedWritten += size;
    }
    DeviceWrite(static_cast<const char*>(data), qint64(size));
}

// The layout is 8 bytes of magic, two of major, two of minor, four of flags (zero) and four of CRC
// over the 16 bytes before it. It goes directly to the device, past the section buffer.
void CVXArchive::WriteFileHeader(const std::array<char, 8>& magic, uint16_t major, uint16_t minor)
{
    uint8_t h[20];
    std::memcpy(h, magic.data(), 8);
    ToLittle<uint16_t>(major, h + 8);
    ToLittle<uint16_t>(minor, h + 10);
    ToLittle<uint32_t>(0, h + 12);
    ToLittle<uint32_t>(Crc(0, h, 16), h + 16);
    DeviceWrite(reinterpret_cast<const char*>(h), 20);
}

// Nothing reaches the device yet. The length stays 0 until EndSection takes it from the size of
// the buffer.
void CVXArchive::BeginSection(uint32_t tag, uint16_t version, uint16_t flags)
{
    m_inSection = true;
    m_streamed = false;
    m_section = {tag, version, flags, 0};
    m_sectionBuffer.clear();
    m_itemStarts.clear();
}

static void PackHeader(const VXSectionHeader& s, uint8_t h[16])
{
    ToLittle<uint32_t>(s.tag, h);
    ToLittle<uint16_t>(s.version, h + 4);
    ToLittle<uint16_t>(s.flags, h + 6);
    ToLittle<uint64_t>(s.length, h + 8);
}

// The header goes out before the body and is not patched later, so exactLength must be the number
// of bytes that will follow; EndSection throws if the count differs. This suits bodies too large
// to hold in memory.
void CVXArchive::BeginStreamedSection(uint32_t tag, uint16_t version, uint16_t flags, uint64_t exactLength)
{
    m_section = {tag, version, flags, exactLength};
    uint8_t h[16];
    PackHeader(m_section, h);
    DeviceWrite(reinterpret_cast<const char*>(h), 16);
    // The CRC starts with the header, so that Put can carry it on over the body and the result
    // equals that of a buffered section with the same content.
    m_crc = Crc(0, h, 16);
    m_inSection = true;
    m_streamed = true;
    m_streamedWritten = 0;
}

// When storing, four zero bytes hold the place of the length, which EndItem fills in; that is only
// possible while the body is still in memory. When loading, the length is read and turned into the
// value m_sectionLeft will have at the item's end: with 96 bytes left after a length of 20, that
// is 76. Both lists work as stacks, so each BeginItem needs its EndItem.
void CVXArchive::BeginItem()
{
    if (m_mode == store) {
        if (!m_inSection || m_streamed)
            Fail(CVXArchiveException::writeError, QStringLiteral("an item outside a buffered section"));
        m_itemStarts.push_back(m_sectionBuffer.size());
        WriteU32(0);
        return;
    }
    const uint32_t length = ReadU32();
    CheckAvailable(length);
    m_itemLeft.push_back(m_sectionLeft - length);
}

void CVXArchive::EndItem()
{
    if (m_mode == store) {
        const qsizetype start = m_itemStarts.back();
        m_itemStarts.pop_back();
        // The 4 bytes of the length field do not count: an item started at offset 10 in a buffer
        // now 34 bytes long has a length of 20. Inner items are included with their own length
        // fields.
        const uint64_t length = uint64_t(m_sectionBuffer.size() - start - 4);
        if (length > 0xFFFFFFFFu)
            Fail(CVXArchiveException::writeError, QStringLiteral("an item is larger than 4 GiB"));
        ToLittle<uint32_t>(uint32_t(length), reinterpret_cast<uint8_t*>(m_sectionBuffer.data() + start));
        return;
    }
    const uint64_t end = m_itemLeft.back();
    // Skip the fields a newer version appended to the item.
    uint8_t skip[256];
    while (m_sectionLeft > end) {
        const size_t n = size_t(std::min<uint64_t>(sizeof skip, m_sectionLeft - end));
        // Skipped bytes still pass through RawRead, because the section's CRC covers them.
        RawRead(skip, n);
    }
    m_itemLeft.pop_back();
}

void CVXArchive::WriteU8(uint8_t v) { Put(&v, 1); }
void CVXArchive::WriteU16(uint16_t v)
{
    uint8_t b[2];
    ToLittle(v, b);
    Put(b, 2);
}
void CVXArchive::WriteU32(uint32_t v)
{
    uint8_t b[4];
    ToLittle(v, b);
    Put(b, 4);
}
void CVXArchive::WriteU64(uint64_t v)
{
    uint8_t b[8];
    ToLittle(v, b);
    Put(b, 8);
}
void CVXArchive::WriteDouble(double v) { WriteU64(std::bit_cast<uint64_t>(v)); }
void CVXArchive::WriteString(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // The limit applies to the UTF-8 bytes, not to the characters, and matches the one ReadString
    // enforces.
    if (uint64_t(utf8.size()) > kMaxString)
        Fail(CVXArchiveException::writeError, QStringLiteral("a text is longer than 1 MiB"));
    WriteU32(uint32_t(utf8.size()));
    Put(utf8.constData(), size_t(utf8.size()));
}
void CVXArchive::WriteBytes(std::span<const uint8_t> bytes) { Put(bytes.data(), bytes.size()); }

// ---- load ----

void CVXArchive::FillBuffer()
{
    if (m_readPos > 0) {
        m_readBuffer.remove(0, m_readPos);
        m_readPos = 0;
    }
    if (!m_device)
        return;
    const qsizetype have = m_readBuffer.size();
    m_readBuffer.resize(have + kBlock);
    const qint64 got = m_device->read(m_readBuffer.data() + have, kBlock);
    if (got < 0) {
        // The buffer is cut back before the throw, so that the uninitialised tail is never taken
        // for data.
        m_readBuffer.resize(have);
        Fail(CVXArchiveException::readError, m_device->errorString());
    }
    m_readBuffer.resize(have + qsizetype(got));
}

// Copies across as many buffer refills as the size needs. It touches neither CRC nor section
// count, so it also serves for headers and checksums, which lie outside the body.
void CVXArchive::Get(void* data, size_t size)
{
    auto* out = static_cast<uint8_t*>(data);
    while (size > 0) {
        qsizetype avail = m_readBuffer.size() - m_readPos;
        if (avail == 0) {
            FillBuffer();
            avail = m_readBuffer.size() - m_readPos;
            if (avail == 0)
                Fail(CVXArchiveException::endOfFile, QStringLiteral("it ends too early"));
        }
        const size_t n = std::min<size_t>(size, size_t(avail));
        std::memcpy(out, m_readBuffer.constData() + m_readPos, n);
        m_readPos += qsizetype(n);
        out += n;
        size -= n;
        // Counts bytes consumed, not bytes fetched: what still waits in the buffer remains part of
        // what is left.
        if (m_deviceBytesLeft >= 0)
            m_deviceBytesLeft -= qint64(n);
    }
}

// The limit is the end of the innermost open item, or of the section when no item is open. With 96
// bytes left and an item ending at 76, a read of 21 bytes fails although the section holds more.
// Outside a section nothing is limited.
void CVXArchive::CheckAvailable(uint64_t size)
{
    if (!m_inSection)
        return;
    const uint64_t floor = m_itemLeft.empty() ? 0 : m_itemLeft.back();
    if (size > m_sectionLeft - floor)
        Fail(CVXArchiveException::badValue, QStringLiteral("data runs past the end of its record"));
}

// Does not check the limit itself: a caller must use CheckAvailable first or bound the size by
// m_sectionLeft, or the subtraction would wrap round.
void CVXArchive::RawRead(void* data, size_t size)
{
    if (m_mode != load)
        Fail(CVXArchiveException::generic, QStringLiteral("is open for writing, not reading."));
    Get(data, size);
    if (m_inSection) {
        m_crc = Crc(m_crc, data, size);
        m_sectionLeft -= size;
    }
}

uint64_t CVXArchive::SectionBytesLeft() const
{
    const uint64_t floor = m_itemLeft.empty() ? 0 : m_itemLeft.back();
    return m_sectionLeft - floor;
}

uint16_t CVXArchive::ReadFileHeader(const std::array<char, 8>& magic, uint16_t maxMajor)
{
    uint8_t h[20];
    const qsizetype before = m_readBuffer.size() - m_readPos;
    (void)before;
    // The magic is read on its own, so that a file shorter than 8 bytes is reported as a foreign
    // file and not as a damaged one.
    try {
        Get(h, 8);
    } catch (const CVXArchiveException&) {
        Fail(CVXArchiveException::badMagic, QStringLiteral("is not a workfile."));
    }
    if (std::memcmp(h, magic.data(), 8) != 0)
        Fail(CVXArchiveException::badMagic, QStringLiteral("is not a workfile."));
    Get(h + 8, 12);
    // The sum is compared before the version is looked at, so that a damaged version field is not
    // mistaken for a newer program. The minor version is not judged here but returned to the
    // caller.
    if (FromLittle<uint32_t>(h + 16) != Crc(0, h, 16))
        Fail(CVXArchiveException::badChecksum, QStringLiteral("checksum error in the file header"));
    const uint16_t major = FromLittle<uint16_t>(h + 8);
    const uint16_t minor = FromLittle<uint16_t>(h + 10);
    const uint32_t flags = FromLittle<uint32_t>(h + 12);
    if (major > maxMajor || flags != 0)
        Fail(CVXArchiveException::newerVersion,
             QStringLiteral("was written by a newer version of the program and cannot be read."));
    if (major == 0)
        Fail(CVXArchiveException::badValue, QStringLiteral("version 0 in the file header"));
    return minor;
}

// Reads the 16-byte header and opens the section. The previous one must have been closed by
// EndSection, since the next header lies behind its checksum.
VXSectionHeader CVXArchive::NextSection()
{
    if (m_inSection)
        Fail(CVXArchiveException::generic, QStringLiteral("section not ended"));
    uint8_t h[16];
    try {
        Get(h, 16);
    } catch (const CVXArchiveException& e) {
        if (e.cause() == CVXArchiveException::endOfFile)
            Fail(CVXArchiveException::endOfFile, QStringLiteral("it ends before its end marker"));
        throw;
    }
    VXSectionHeader s;
    s.tag = FromLittle<uint32_t>(h);
    s.version = FromLittle<uint16_t>(h + 4);
    s.flags = FromLittle<uint16_t>(h + 6);
    s.length = FromLittle<uint64_t>(h + 8);
    m_section = s;
    // A claimed length is compared with the rest of the device before anyone relies on it; 4 bytes
    // are set aside for the checksum. With 100 bytes left, the longest body accepted is 96.
    if (m_deviceBytesLeft >= 0 && (m_deviceBytesLeft < 4 || s.length > uint64_t(m_deviceBytesLeft - 4))) {
        // Set early so that the message names the section.
        m_inSection = true;
        Fail(CVXArchiveException::endOfFile,
             QStringLiteral("it ends too early: the section claims %1 bytes").arg(s.length));
    }
    m_crc = Crc(0, h, 16);
    m_sectionLeft = s.length;
    m_itemLeft.clear();
    m_inSection = true;
    return s;
}

void CVXArchive::EndSection()
{
    if (!m_inSection)
        Fail(CVXArchiveException::generic, QStringLiteral("no section to end"));
    if (m_mode == store) {
        if (m_streamed) {
            if (m_streamedWritten != m_section.length)
                Fail(CVXArchiveException::writeError, QStringLiteral("section length mismatch"));
        } else {
            // The length has to be in place before the header is packed, as the CRC covers the
            // header as well as the body.
            m_section.length = uint64_t(m_sectionBuffer.size());
            uint8_t h[16];
            PackHeader(m_section, h);
            m_crc = Crc(Crc(0, h, 16), m_sectionBuffer.constData(), size_t(m_sectionBuffer.size()));
            DeviceWrite(reinterpret_cast<const char*>(h), 16);
            DeviceWrite(m_sectionBuffer.constData(), m_sectionBuffer.size());
            m_sectionBuffer.clear();
        }
        uint8_t t[4];
        ToLittle<uint32_t>(m_crc, t);
        m_inSection = false;
        DeviceWrite(reinterpret_cast<const char*>(t), 4);
        return;
    }
    // Items left open no longer matter here: the rest of the section is read whatever it belongs
    // to, which brings the CRC up to date and the device to the stored checksum.
    m_itemLeft.clear();
    uint8_t skip[4096];
    while (m_sectionLeft > 0) {
        const size_t n = size_t(std::min<uint64_t>(sizeof skip, m_sectionLeft));
        RawRead(skip, n);
    }
    uint8_t t[4];
    Get(t, 4);
    if (FromLittle<uint32_t>(t) != m_crc)
        Fail(CVXArchiveException::badChecksum, QStringLiteral("checksum error"));
    // Cleared only after the comparison, so that a checksum failure still names its section.
    m_inSection = false;
}

uint8_t CVXArchive::ReadU8()
{
    CheckAvailable(1);
    uint8_t v;
    RawRead(&v, 1);
    return v;
}
uint16_t CVXArchive::ReadU16()
{
    CheckAvailable(2);
    uint8_t b[2];
    RawRead(b, 2);
    return FromLittle<uint16_t>(b);
}
uint32_t CVXArchive::ReadU32()
{
    CheckAvailable(4);
    uint8_t b[4];
    RawRead(b, 4);
    return FromLittle<uint32_t>(b);
}
uint64_t CVXArchive::ReadU64()
{
    CheckAvailable(8);
    uint8_t b[8];
    RawRead(b, 8);
    return FromLittle<uint64_t>(b);
}
double CVXArchive::ReadDouble() { return std::bit_cast<double>(ReadU64()); }
bool CVXArchive::ReadBool()
{
    const uint8_t v = ReadU8();
    if (v > 1)
        Fail(CVXArchiveException::badValue, QStringLiteral("a switch holds %1").arg(v));
    return v == 1;
}

QString CVXArchive::ReadString(uint32_t maxBytes)
{
    const uint32_t length = ReadU32();
    // Both limits and the bytes left are checked before the allocation, so a damaged length cannot
    // ask for a huge block.
    if (length > maxBytes || length > kMaxString)
        Fail(CVXArchiveException::tooLarge, QStringLiteral("a text of %1 bytes").arg(length));
    CheckAvailable(length);
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    RawRead(bytes.data(), length);
    // Stateless makes a character cut off at the end an error; otherwise the decoder would hold it
    // back for a next call. The decoding runs when the result is turned into a QString, so
    // hasError has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        Fail(CVXArchiveException::badValue, QStringLiteral("a text is not valid UTF-8"));
    return text;
}

void CVXArchive::ReadBytes(std::span<uint8_t> out)
{
    CheckAvailable(out.size());
    RawRead(out.data(), out.size());
}

int32_t CVXArchive::ReadI32In(int32_t lo, int32_t hi, const char* what)
{
    const int32_t v = ReadI32();
    if (v < lo || v > hi)
        Fail(CVXArchiveException::badValue,
             QStringLiteral("%1 %2 outside %3 to %4").arg(QLatin1String(what)).arg(v).arg(lo).arg(hi));
    return v;
}

// Checks a count before the caller reserves room for it. minBytesPerItem is the least an entry can
// take: with 100 bytes left and 8 per entry, 12 pass and 13 fail. Dividing instead of multiplying
// avoids overflow, and 0 turns this test off.
uint32_t CVXArchive::ReadCount(uint32_t maxCount, uint32_t minBytesPerItem, const char* what)
{
    const uint32_t n = ReadU32();
    if (n > maxCount)
        Fail(CVXArchiveException::tooLarge,
             QStringLiteral("%1 %2 above the limit of %3").arg(QLatin1String(what)).arg(n).arg(maxCount));
    if (minBytesPerItem > 0 && n > SectionBytesLeft() / minBytesPerItem)
        Fail(CVXArchiveException::tooLarge,
             QStringLiteral("%1 %2 more than the data holds").arg(QLatin1String(what)).arg(n));
    return n;
}

int32_t CVXArchive::ReadEnum(std::initializer_list<int32_t> allowed, const char* what)
{
    const int32_t v = ReadI32();
    for (int32_t a : allowed)
        if (a == v)
            return v;
    Fail(CVXArchiveException::badValue, QStringLiteral("%1 %2 is not allowed").arg(QLatin1String(what)).arg(v));
}

// An empty buffer alone does not prove the end, so one more block is requested before the answer.
bool CVXArchive::AtEndOfFile()
{
    if (m_readBuffer.size() > m_readPos)
        return false;
    FillBuffer();
    return m_readBuffer.size() == m_readPos;
}
