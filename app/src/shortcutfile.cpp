/*
 * Turns accelerator records into bytes and back. The writer puts out the count and then the
 * records; the reader checks the count against the data size first and gives either all the
 * records or none.
 */
#include "shortcutfile.h"

namespace {

constexpr qsizetype kRecordSize = 6;
constexpr uint32_t kEscapedCount = 0xFFFF;

void PutU16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Reads from the highest byte down: 2C 01 gives 1, then 1 * 256 + 0x2C = 300. The caller makes
// sure that the bytes exist.
uint32_t GetLE(QByteArrayView data, qsizetype at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(data[at + i]);
    return v;
}

} // namespace

QByteArray WriteShortcutRecords(const std::vector<vx::Accel>& records)
{
    QByteArray out;
    const size_t count = records.size();
    // 65,535 itself needs the long form, as its short form would be the escape mark: it is written
    // as FF FF FF FF 00 00.
    if (count < kEscapedCount) {
        PutU16(out, uint16_t(count));
    } else {
        PutU16(out, uint16_t(kEscapedCount));
        PutU16(out, uint16_t(count & 0xFFFF));
        PutU16(out, uint16_t(count >> 16));
    }
    out.reserve(out.size() + qsizetype(count) * kRecordSize);
    for (const vx::Accel& r : records) {
        out.append(char(r.fVirt));
        out.append('\0');
        PutU16(out, r.key);
        PutU16(out, r.cmd);
    }
    return out;
}

std::optional<std::vector<vx::Accel>> ReadShortcutRecords(QByteArrayView data, QString* problem)
{
    auto fail = [&](const QString& why) -> std::optional<std::vector<vx::Accel>> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (data.size() < 2)
        return fail(QStringLiteral("it is too short to hold a record count"));
    qsizetype at = 2;
    uint64_t count = GetLE(data, 0, 2);
    if (count == kEscapedCount) {
        if (data.size() < 6)
            return fail(QStringLiteral("it is too short to hold a record count"));
        count = GetLE(data, 2, 4);
        at = 6;
    }
    // The count is checked against the bytes there before anything is allocated.
    if (count * kRecordSize > uint64_t(data.size() - at))
        return fail(QStringLiteral("it holds fewer records than its count of %1").arg(count));
    std::vector<vx::Accel> records;
    records.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i, at += kRecordSize) {
        const uint8_t flags = uint8_t(data[at]);
        // One bad record rejects the whole data; the message counts records from 1.
        if (flags & ~vx::kAccelFlagMask)
            return fail(QStringLiteral("record %1 has unknown flags 0x%2").arg(i + 1).arg(flags, 2, 16, QLatin1Char('0')));
        records.push_back(vx::Accel{flags, uint16_t(GetLE(data, at + 2, 2)), uint16_t(GetLE(data, at + 4, 2))});
    }
    return records;
}
