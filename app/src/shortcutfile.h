#pragma once
// The bytes of a keyboard-shortcut file, which the profile keeps too: the record count in the
// archive count encoding (16 bits; from 65,535 on, 0xFFFF and then 32 bits), then the records,
// 6 bytes each: flags, a zero byte, the key code and the command id, little-endian.

#include "vx/accelerator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

QByteArray WriteShortcutRecords(const std::vector<vx::Accel>& records);
// The records of data; nothing, with the reason in problem, when data is damaged: shorter than
// its count says, or a record with flag bits outside 0x1F.
std::optional<std::vector<vx::Accel>> ReadShortcutRecords(QByteArrayView data, QString* problem = nullptr);
