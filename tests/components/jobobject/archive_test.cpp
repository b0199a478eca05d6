/*
 * Tests the archive layer at three levels: values written to a section and read back, malformed
 * data that must be refused with a particular cause, and saves that fail part way. Write and Read
 * wrap a caller's function in the same header and section, so a test supplies just the section's
 * content. CauseOf turns a thrown archive exception into a value that can be compared. The save
 * tests use real files, a read-only buffer and a device with limited room to see which error and
 * message reach the caller.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

namespace {
const std::array<char, 8> kMagic = {'\x89', 'T', 'S', 'T', '\r', '\n', '\x1a', '\n'};

// One section written by `write`, read back by `read`.
QByteArray Write(const std::function<void(CVXArchive&)>& write)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "t.bin");
    ar.WriteFileHeader(kMagic, 1, 0);
    ar.BeginSection(VXTag("TEST"), 1, 1);
    write(ar);
    ar.EndSection();
    return buf.data();
}

// An exception from read leaves this function at once, skipping EndSection, and reaches the
// caller; the table of refused reads depends on that.
void Read(const QByteArray& bytes, const std::function<void(CVXArchive&)>& read)
{
    // QBuffer needs a modifiable array to point at, and bytes is const.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    CVXArchive ar(&buf, CVXArchive::load, "t.bin");
    ar.ReadFileHeader(kMagic, 1);
    ar.NextSection();
    read(ar);
    ar.EndSection();
}

// A disk with room bytes left: the write that reaches the end takes what fits, the next one
// fails with the system's reason, as write(2) does.
class FullDisk : public QIODevice {
public:
    explicit FullDisk(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        // With room for 7, a write of 20 bytes returns 7 and leaves 0; the next write then lands
        // here and fails. The short count alone sets no error text, so a writer has to try again
        // to learn the reason.
        if (m_room == 0) {
            setErrorString(QString::fromStdString(std::generic_category().message(ENOSPC)));
            return -1;
        }
        const qint64 n = std::min(len, m_room);
        m_room -= n;
        return n;
    }

private:
    qint64 m_room;
};

// Gives generic when f throws nothing, so a test that expects another cause also fails if the bad
// input was accepted. Exceptions of other types pass through.
CVXArchiveException::Cause CauseOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CVXArchiveException& e) {
        return e.cause();
    }
    return CVXArchiveException::generic;
}
} // namespace

TEST(Archive, PrimitivesRoundTrip)
{
    // The values include one beyond 32 bits, a negative number, a fraction that binary stores
    // exactly, so plain equality holds, and text whose UTF-8 form is longer than its character
    // count. The reads must follow the same order as the writes.
    const QByteArray bytes = Write([](CVXArchive& ar) {
        ar.WriteU8(0xAB);
        ar.WriteU16(0xBEEF);
        ar.WriteI32(-5);
        ar.WriteU64(uint64_t(1) << 40);
        ar.WriteDouble(-0.25);
        ar.WriteBool(true);
        ar.WriteString(QStringLiteral("Grüße"));
    });
    Read(bytes, [](CVXArchive& ar) {
        EXPECT_EQ(ar.ReadU8(), 0xAB);
        EXPECT_EQ(ar.ReadU16(), 0xBEEF);
        EXPECT_EQ(ar.ReadI32In(-10, 10), -5);
        EXPECT_EQ(ar.ReadU64(), uint64_t(1) << 40);
        EXPECT_EQ(ar.ReadDouble(), -0.25);
        EXPECT_TRUE(ar.ReadBool());
        EXPECT_EQ(ar.ReadString(), QStringLiteral("Grüße"));
        EXPECT_EQ(ar.SectionBytesLeft(), 0u);
    });
}

TEST(Archive, ItemsSkipFieldsANewerWriterAppended)
{
    const QByteArray bytes = Write([](CVXArchive& ar) {
        ar.BeginItem();
        ar.WriteI32(1);
        ar.WriteString("later field");
        ar.EndItem();
        ar.WriteI32(2);
    });
    Read(bytes, [](CVXArchive& ar) {
        ar.BeginItem();
        EXPECT_EQ(ar.ReadI32(), 1);
        // The string is still unread here; EndItem moves past it, so the next read finds the 2 and
        // not the string's length.
        ar.EndItem();
        EXPECT_EQ(ar.ReadI32(), 2);
    });
}

TEST(Archive, RefusedReadsTable)
{
    struct Case {
        const char* name;
        std::function<void(CVXArchive&)> write;
        std::function<void(CVXArchive&)> read;
        CVXArchiveException::Cause cause;
    };
    // Each case writes content that is valid to write but must be refused on reading. In the
    // first, 2 bytes are stored and 4 are read. A count of 1000 is under the limit of a million,
    // yet at 8 bytes each it needs 8000 bytes that are not there. The next case passes an element
    // size of 0, leaving the limit of 100 to refuse the count.
    const std::vector<Case> cases = {
        {"past the section", [](CVXArchive& ar) { ar.WriteU16(1); }, [](CVXArchive& ar) { ar.ReadU32(); },
         CVXArchiveException::badValue},
        {"past the item",
         [](CVXArchive& ar) {
             ar.BeginItem();
             ar.WriteU8(1);
             ar.EndItem();
             // With these 4 bytes the section holds enough for a 32-bit read, so only the item's
             // own end, after 1 byte, can refuse it.
             ar.WriteU32(0);
         },
         [](CVXArchive& ar) {
             ar.BeginItem();
             ar.ReadU32();
         },
         CVXArchiveException::badValue},
        {"count beyond the data", [](CVXArchive& ar) { ar.WriteU32(1000); },
         [](CVXArchive& ar) { ar.ReadCount(1'000'000, 8); }, CVXArchiveException::tooLarge},
        {"count beyond the limit", [](CVXArchive& ar) { ar.WriteU32(0xFFFFFFFF); },
         [](CVXArchive& ar) { ar.ReadCount(100, 0); }, CVXArchiveException::tooLarge},
        {"string length", [](CVXArchive& ar) { ar.WriteU32(2u << 20); }, [](CVXArchive& ar) { ar.ReadString(); },
         CVXArchiveException::tooLarge},
        {"bad utf-8",
         [](CVXArchive& ar) {
             ar.WriteU32(2);
             // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
             const uint8_t b[2] = {0xC3, 0x28};
             ar.WriteBytes(b);
         },
         [](CVXArchive& ar) { ar.ReadString(); }, CVXArchiveException::badValue},
        {"switch of 2", [](CVXArchive& ar) { ar.WriteU8(2); }, [](CVXArchive& ar) { ar.ReadBool(); },
         CVXArchiveException::badValue},
        {"out of range", [](CVXArchive& ar) { ar.WriteI32(11); }, [](CVXArchive& ar) { ar.ReadI32In(0, 10); },
         CVXArchiveException::badValue},
        {"not in the set", [](CVXArchive& ar) { ar.WriteI32(3); }, [](CVXArchive& ar) { ar.ReadEnum({1, 2}); },
         CVXArchiveException::badValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing stays outside CauseOf, so a failure while preparing the data is not mistaken for
        // the refusal under test.
        const QByteArray bytes = Write(c.write);
        EXPECT_EQ(CauseOf([&] { Read(bytes, c.read); }), c.cause);
    }
}

TEST(Archive, WriteErrorsAndAFailedSaveKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.vwk");
    {
        // The inner scope closes the file, so its content is on disk before the save starts.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("the old workfile");
    }
    CVXJob job;
    job.GetNthDataLayer(0)->SetName(QString((1 << 20) + 1, 'x')); // too long for the file
    try {
        job.SaveWorkfileAtomically(path);
        ADD_FAILURE() << "saved";
    } catch (const CVXArchiveException& e) {
        EXPECT_EQ(e.cause(), CVXArchiveException::writeError);
        EXPECT_TRUE(e.message().contains("job.vwk")) << e.message().toStdString();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("the old workfile"));
    // Hidden files are listed too, so a temporary file left behind by the failed save would raise
    // the count above 1.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A device that refuses to write.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    CVXArchive ar(&readOnly, CVXArchive::store, "x.vwk");
    EXPECT_EQ(CauseOf([&] { CVXJob().Serialize(ar); }), CVXArchiveException::writeError);
}

TEST(Archive, ADiskThatFillsUpGivesTheSystemsReason)
{
    // Room 0 fails on the first write, while the other sizes run out part way through; each must
    // end in the same message.
    for (const qint64 room : {0, 7, 20, 50}) {
        SCOPED_TRACE(room);
        FullDisk disk(room);
        CVXArchive ar(&disk, CVXArchive::store, "boards/job.vwk");
        try {
            CVXJob().Serialize(ar);
            ADD_FAILURE() << "saved";
        } catch (const CVXArchiveException& e) {
            EXPECT_EQ(e.cause(), CVXArchiveException::writeError);
            // The whole text is compared: the path as given to the archive, folder included, and
            // then the reason the device set.
            EXPECT_EQ(e.message().toStdString(), "Cannot save 'boards/job.vwk': No space left on device");
        }
    }
}
