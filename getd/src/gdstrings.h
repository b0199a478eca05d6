#pragma once
// The library's own texts: its string table, compiled into the library, read through a cache of
// its own. Never the program's table: the ids overlap.

#include "vx/stringcache.h"

#include <QString>

#include <cstdint>

namespace vxgd {

inline constexpr uint32_t IDS_GENERAL = 401;
inline constexpr uint32_t IDS_ON = 402;
inline constexpr uint32_t IDS_OFF = 403;
inline constexpr uint32_t IDS_YES = 404;
inline constexpr uint32_t IDS_NO = 405;
inline constexpr uint32_t IDS_INCHES = 406; // 407 mm, 408 mils follow by units index
inline constexpr uint32_t IDS_OK = 409;
inline constexpr uint32_t IDS_CANCEL = 410;
inline constexpr uint32_t IDS_FILES = 411;
inline constexpr uint32_t IDS_ALL_FILES = 412;
inline constexpr uint32_t IDS_PRINT = 413;
inline constexpr uint32_t IDS_UNITS = 414;
inline constexpr uint32_t IDS_HELP = 415;
inline constexpr uint32_t IDS_INIT = 416;
inline constexpr uint32_t IDS_SETUP = 418;
inline constexpr uint32_t IDS_PAGE = 419;
inline constexpr uint32_t IDS_INVALID = 420;
inline constexpr uint32_t IDS_APPEND_QUESTION = 421;
inline constexpr uint32_t IDS_NOT_READABLE = 422;
inline constexpr uint32_t IDS_NOT_WRITABLE = 423;
inline constexpr uint32_t IDS_OVERWRITE_QUESTION = 424;
inline constexpr uint32_t IDS_WORKFILES = 425;
inline constexpr uint32_t IDS_COMPONENT_NAME = 426;

vx::StringCache& GetdataStringCache();

// A text of the library's table; empty when the id has none.
const QString& LoadStringCached(uint32_t id);
template <class... A>
QString FormatStringCached(uint32_t id, const A&... args)
{
    return GetdataStringCache().Format(id, args...);
}
// The framework's message box (through the prompter).
int MessageBoxText(const QString& text, unsigned type = 0, uint32_t helpId = 0, const QString& caption = {});
void FreeGetdataStringCache();

// The unit name of a units index ("inches", "mm", "mils"); empty outside 0 to 2.
const QString& UnitName(int units);

} // namespace vxgd
