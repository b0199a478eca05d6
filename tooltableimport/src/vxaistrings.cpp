/*
 * Supplies the assistant's texts by numeric id through one cache for the whole library. A request
 * goes from LoadAssistantStr to the cache, whose loader looks the id up in the table; an id the
 * table lacks yields no value, which is not the same as an empty text. The table and the cache are
 * each built at first use, so no start-up order has to be kept. FreeAssistantStringCache acts on
 * the cache alone and leaves the table as it is.
 */
#include "vxai/vxaistrings.h"

#include <QHash>

namespace {

// The assistant's string table. Ids 1-80 are the texts the pages and entry points share; 100 and
// up are messages of this port.
const QHash<uint32_t, QString>& Table()
{
    // Some texts are data, not wording: IDS_ALA_NOT_SAVED is the marker the entry points put into
    // path arguments and compare against, IDS_ALA_CNV_EXTENSION is joined to a name to find a
    // converter file, and IDS_ALA_FORMAT_FILE_NAME names a file on disk. Changing one of these
    // changes behaviour. The %s and %d marks are filled in order, so a reworded text must keep
    // their kinds and sequence; IDS_ALA_CANNOT_READ_CONVERTER, for one, gets the converter's name
    // first and the reason second. An id listed twice would keep only its later text.
    static const QHash<uint32_t, QString> table = {
        {IDS_ALA_COMPONENT_NAME, QStringLiteral("Tool Table Import Assistant")},
        {IDS_ALA_SAVE_PATH_TOO_LONG, QStringLiteral("Error:  Can't save path longer than %d characters.")},
        {IDS_ALA_SAVEAS_FAILED, QStringLiteral("Error: File SaveAs failed.")},
        {IDS_ALA_CNV_EXTENSION, QStringLiteral(".CNV")},
        {IDS_ALA_ALL_FILES_FILTER, QStringLiteral("All Files (*.*)|*.*|")},
        {IDS_ALA_CREATE_FORMAT_FILE, QStringLiteral("Cannot find %s file.  Create it??")},
        {IDS_ALA_OPEN_PATH_TOO_LONG, QStringLiteral("Error:  Can't open path longer than %d characters.")},
        {IDS_ALA_OPEN_FAILED, QStringLiteral("Error: File Open failed.")},
        {IDS_ALA_APR_FILTER, QStringLiteral(".APR Files (*.apr)|*.apr|")},
        {IDS_ALA_OPEN_REPORT_TITLE, QStringLiteral("%s - Open user aperture list file")},
        {IDS_ALA_ASSISTANT_NAME, QStringLiteral("Aperture List Assistant")},
        {IDS_ALA_UNITS_MIL, QStringLiteral("mil")},
        {IDS_ALA_UNITS_MM, QStringLiteral("mm")},
        {IDS_ALA_UNITS_INCH, QStringLiteral("inch")},
        {IDS_ALA_DCODE_SHAPE_UNIQUE, QStringLiteral("DCode and Shape must have a unique Field number.")},
        {IDS_ALA_SHAPE_FIELD_INVALID, QStringLiteral("Shape must have valid field number.")},
        {IDS_ALA_DCODE_FIELD_INVALID, QStringLiteral("DCode must have valid field number.")},
        {IDS_ALA_CNV_FILTER, QStringLiteral("Converter Files (*.cnv)|*.cnv|")},
        {IDS_ALA_ERROR_READING, QStringLiteral("Error reading file %s.")},
        {IDS_ALA_REPLACE_CONVERTER,
         QStringLiteral("The converter file %s already exists do you want to replace it? ")},
        {IDS_ALA_NOT_SAVED, QStringLiteral("not saved")},
        {IDS_ALA_ERROR_SAVING, QStringLiteral("Error saving aperture file %s.")},
        {IDS_ALA_RCK_FILTER, QStringLiteral(".RCK Files (*.rck)|*.rck|")},
        {IDS_ALA_PRB_FILTER, QStringLiteral(".PRB Files (*.prb)|*.prb|")},
        {IDS_ALA_APR_EXTENSION, QStringLiteral(".apr")},
        {IDS_ALA_RCK_EXTENSION, QStringLiteral(".rck")},
        {IDS_ALA_PRB_EXTENSION, QStringLiteral(".prb")},
        {IDS_ALA_SAVE_NOW, QStringLiteral("Tool list changes have not been saved.\nSave Now?")},
        {IDS_ALA_SHEET_CAPTION, QStringLiteral("ALA")},
        {IDS_ALA_ROWS_BEYOND_FILE, QStringLiteral("Start Row and End Row must be less than number of file lines.")},
        {IDS_ALA_START_AFTER_END, QStringLiteral("Start Row must be less, or equal to the End Row.")},
        {IDS_ALA_TCODE_FIELD_INVALID, QStringLiteral("TCode must have valid field number.")},
        {IDS_ALA_DIAMETER_FIELD_INVALID, QStringLiteral("Diameter must have valid field number.")},
        {IDS_ALA_TCODE_UNIQUE, QStringLiteral("TCode must have unique field number.")},
        {IDS_ALA_FORMAT_FILE_NAME, QStringLiteral("fmtmatch.cfg")},
        {IDS_ALA_NOT_A_CONVERTER, QStringLiteral("%s is not a converter file.")},
        {IDS_ALA_BAD_INTEGER,
         QStringLiteral("%s, line %d: %s must be a whole number of at most 10 digits; the line was ignored.")},
        {IDS_ALA_BAD_SCALE, QStringLiteral("%s, line %d: SCALE must be a positive number; the line was ignored.")},
        {IDS_ALA_BAD_ENTRY_TEXT,
         QStringLiteral("Keywords and format names cannot contain double quotes or line breaks.")},
        {IDS_ALA_CANNOT_WRITE_TYPE, QStringLiteral("Tool lists of type %d cannot be written by the assistant.")},
        {IDS_ALA_NO_MATCHING_FILE, QStringLiteral("No file matches %s.")},
        {IDS_ALA_REPLACE_ENTRY,
         QStringLiteral("Replace conversion format %s matched to keywords \"%s\" with format %s and keywords \"%s\"?")},
        {IDS_ALA_BAD_CAST, QStringLiteral("Bad Cast")},
        {IDS_ALA_SCALE_NOT_POSITIVE, QStringLiteral("Scale must be a number greater than 0.")},
        {IDS_ALA_DIAMETER_UNIQUE, QStringLiteral("Diameter must have unique field number.")},
        {IDS_ALA_DELIMITER_NOT_8BIT,
         QStringLiteral("\"%s\" cannot be a delimiter: reports are read as 8-bit text, which never holds it.")},
        {IDS_ALA_HASH_NOT_STORED,
         QStringLiteral("A '#' delimiter cannot be stored in a converter file; the format is memorised without it.")},
        {IDS_ALA_NO_FORMAT_NAME, QStringLiteral("Please enter a format name.")},
        {IDS_ALA_LINE_SKIPPED, QStringLiteral("1 line made no tool: its tool code does not read.")},
        {IDS_ALA_LINES_SKIPPED, QStringLiteral("%d lines made no tool: their tool code does not read.")},
        {IDS_ALA_LINES_BEYOND_LIMIT,
         QStringLiteral("Lines that made no tool because a tool list holds at most %d tools: %d.")},
        {IDS_ALA_CODES_REPEATED, QStringLiteral("Given by more than one line (each line made a tool): %s.")},
        {IDS_ALA_NO_TOOL, QStringLiteral("%s gives no tool: no line in its row range has a tool code that reads "
                                         "(lines in the range: %d).")},
        {IDS_ALA_CANNOT_READ_CONVERTER, QStringLiteral("Cannot read converter file '%s': %s")},
        {IDS_ALA_TOOLS_CONVERTED, QStringLiteral("Tools converted: %d")},
    };
    return table;
}

} // namespace

namespace vxai_detail {

// The function-local static is built once, at the first call, even when several threads arrive
// together. The loader captures nothing and finds the table through Table(), so it depends on no
// other object's lifetime.
vx::StringCache& AssistantStringCache()
{
    // Released when the library is unloaded or the process ends.
    static vx::StringCache cache([](uint32_t id) -> std::optional<QString> {
        const auto& table = Table();
        // constFind tells an unknown id from a known one whose text is empty; value() would give
        // an empty string for both.
        const auto it = table.constFind(id);
        if (it == table.constEnd())
            return std::nullopt;
        // The QString handed back shares the literal's characters, so no text is copied here.
        return *it;
    });
    return cache;
}

} // namespace vxai_detail

// The result is a reference, so a caller that needs the text beyond a FreeAssistantStringCache
// call keeps a QString of its own, as the entry points do when they assign it to their path
// arguments.
const QString& LoadAssistantStr(uint32_t id)
{
    return vxai_detail::AssistantStringCache().Load(id);
}

// The cache object itself lives on after this call, and its loader can still reach the table.
void FreeAssistantStringCache()
{
    vxai_detail::AssistantStringCache().Free();
}
