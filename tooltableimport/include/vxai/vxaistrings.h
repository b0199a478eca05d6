#pragma once
// The assistant's own texts by string id. The library keeps its own table and cache, apart from
// the program's (it is loaded by programs that have no string table of ours), so the names differ
// from the program's LoadStr and FormatStr.

#include "vxai/vxaiexport.h"
#include "vx/stringcache.h"

#include <QString>

#include <cstdint>

namespace vxai_detail {
VXAI_EXPORT vx::StringCache& AssistantStringCache();
}

// The text of id; empty when the table has none.
VXAI_EXPORT const QString& LoadAssistantStr(uint32_t id);

// The text of id used as a printf-style template.
template <class... A>
QString FormatAssistantStr(uint32_t id, const A&... args)
{
    return vxai_detail::AssistantStringCache().Format(id, args...);
}

VXAI_EXPORT void FreeAssistantStringCache();

// Ids of the texts this library uses.
enum VXAssistantString : uint32_t {
    IDS_ALA_COMPONENT_NAME = 1,
    IDS_ALA_SAVE_PATH_TOO_LONG = 11,
    IDS_ALA_SAVEAS_FAILED = 12,
    IDS_ALA_CNV_EXTENSION = 15,
    IDS_ALA_ALL_FILES_FILTER = 19,
    IDS_ALA_CREATE_FORMAT_FILE = 20,
    IDS_ALA_OPEN_PATH_TOO_LONG = 21,
    IDS_ALA_OPEN_FAILED = 22,
    IDS_ALA_APR_FILTER = 27,
    IDS_ALA_OPEN_REPORT_TITLE = 31,
    IDS_ALA_ASSISTANT_NAME = 38,
    IDS_ALA_UNITS_MIL = 42,
    IDS_ALA_UNITS_MM = 43,
    IDS_ALA_UNITS_INCH = 44,
    IDS_ALA_DCODE_SHAPE_UNIQUE = 45,
    IDS_ALA_SHAPE_FIELD_INVALID = 46,
    IDS_ALA_DCODE_FIELD_INVALID = 47,
    IDS_ALA_CNV_FILTER = 49,
    IDS_ALA_ERROR_READING = 51,
    IDS_ALA_REPLACE_CONVERTER = 52,
    IDS_ALA_NOT_SAVED = 53,
    IDS_ALA_ERROR_SAVING = 54,
    IDS_ALA_RCK_FILTER = 55,
    IDS_ALA_PRB_FILTER = 56,
    IDS_ALA_APR_EXTENSION = 57,
    IDS_ALA_RCK_EXTENSION = 58,
    IDS_ALA_PRB_EXTENSION = 59,
    IDS_ALA_SAVE_NOW = 69,
    IDS_ALA_SHEET_CAPTION = 71,
    IDS_ALA_ROWS_BEYOND_FILE = 72,
    IDS_ALA_START_AFTER_END = 73,
    IDS_ALA_TCODE_FIELD_INVALID = 74,
    IDS_ALA_DIAMETER_FIELD_INVALID = 75,
    IDS_ALA_TCODE_UNIQUE = 76,
    IDS_ALA_FORMAT_FILE_NAME = 80,
    // Texts of this port.
    IDS_ALA_NOT_A_CONVERTER = 100,
    IDS_ALA_BAD_INTEGER = 101,
    IDS_ALA_BAD_SCALE = 102,
    IDS_ALA_BAD_ENTRY_TEXT = 103,
    IDS_ALA_CANNOT_WRITE_TYPE = 104,
    IDS_ALA_NO_MATCHING_FILE = 105,
    IDS_ALA_REPLACE_ENTRY = 106,
    IDS_ALA_BAD_CAST = 107,
    IDS_ALA_SCALE_NOT_POSITIVE = 108,
    IDS_ALA_DIAMETER_UNIQUE = 109,
    IDS_ALA_DELIMITER_NOT_8BIT = 110,
    IDS_ALA_HASH_NOT_STORED = 111,
    IDS_ALA_NO_FORMAT_NAME = 112,
    IDS_ALA_LINE_SKIPPED = 113,
    IDS_ALA_LINES_SKIPPED = 114,
    IDS_ALA_LINES_BEYOND_LIMIT = 115,
    IDS_ALA_CODES_REPEATED = 116,
    IDS_ALA_NO_TOOL = 117,
    IDS_ALA_CANNOT_READ_CONVERTER = 118,
    IDS_ALA_TOOLS_CONVERTED = 119,
};
