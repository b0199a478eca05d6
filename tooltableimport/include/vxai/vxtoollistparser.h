#pragma once
// The conversion engine of the tool-table import assistant. A tool report is a text file that
// another program printed, one tool per line between header and footer lines; the engine holds
// the report's format (which lines count, how a line falls apart into fields, which field holds
// which value, units, scale and the words that name shapes), splits lines, reads and writes
// converter files, keeps the memorised formats and turns a report into a tool-list file.
//
// An operation that needs a job or an engine and finds none throws std::bad_cast; every entry
// point of the library catches it.

#include "vxai/vxaiexport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CVXJob;
class CVXFormulaCustomParameter;
class CVXToolList;
class CVXAperture;
class CVXDrill;

// Field kinds: the values of a format, named by the converter-file keys.
enum ToolFieldKind : int {
    FK_DCODE = 0,
    FK_X = 1,
    FK_Y = 2,
    FK_SHAPE = 3,
    FK_CORNERRADIUS = 4,
    FK_CUSTFILENAME = 5,
    FK_OUTERDIAM = 6,
    FK_ROTATION = 7,
    FK_INNERDIAM = 8,
    FK_NUMGAPS = 9,
    FK_GAPWIDTH = 10,
    FK_GAPANGLE = 11,
    FK_TCODE = 12,
    FK_DIAMETER = 13,
    FK_DRILLSPEED = 14,
    FK_FEEDRATE = 15,
    FK_PLATED = 16,
    FK_IMPLIES_PLATED = 17,
    FK_PLATED_KEYWORD = 18,
    FK_OUTPUT = 19,
    FK_HEADER = 20,
    FK_ENDROW = 21,
    FK_UNITS = 22,
    FK_SCALE = 23,
    FK_COUNT = 24,
    FK_FIELD_COUNT = 17, // kinds 0-16 name a field
};

// Units, scale and field numbers, exchanged whole with the Tool File Layout page. A field number
// counts from 1 (0: no such field); in fixed-width mode the field members hold the character
// positions (from 1) at which the fields start.
struct ToolFieldLayout {
    int units = 0; // 0 inch, 1 mm, 2 mil
    double scale = 1.0;
    int dcode = 0;
    int shape = 0;
    int x = 0;
    int y = 0;
    int custFileName = 0;
    int cornerRadius = 0;
    int rotation = 0;
    int outerDiam = 0;
    int innerDiam = 0;
    int numGaps = 0;
    int gapWidth = 0;
    int gapAngle = 0;
    int tcode = 0;
    int diameter = 0;
    int drillSpeed = 0;
    int feedRate = 0;
    int plated = 0;
    int impliesPlated = 1;
    QString platedKeyword;

    // The stored number of a field kind (0-16).
    int& Field(int kind);
    int Field(int kind) const;
    friend bool operator==(const ToolFieldLayout&, const ToolFieldLayout&) = default;
};

class VXAI_EXPORT CVXToolListParser {
public:
    // The job may be null for an engine that only splits lines; interactive is 1 for the wizard.
    CVXToolListParser(CVXJob* job, const QString& configDirectory, int interactive);
    virtual ~CVXToolListParser();
    CVXToolListParser(const CVXToolListParser&) = delete;
    CVXToolListParser& operator=(const CVXToolListParser&) = delete;

    CVXJob* GetJob() const { return m_job; }
    int GetInteractive() const { return m_interactive; }

    // ---- format state
    bool IsFixedWidth() const { return m_fixedWidth; }
    void SetFixedWidth(bool on) { m_fixedWidth = on; }
    int GetStartRow() const { return m_startRow; }
    void SetStartRow(int row) { m_startRow = row; }
    int GetTrailingRows() const { return m_trailingRows; }
    void SetTrailingRows(int rows) { m_trailingRows = rows; }
    int GetListType() const { return m_listType; }
    // 12, 13 or 14; false (nothing changed) for any other value.
    bool SetListType(int type);
    int GetUnits() const { return m_layout.units; }
    double GetScale() const { return m_layout.scale; }
    ToolFieldLayout& GetLayout() { return m_layout; }
    const ToolFieldLayout& GetLayout() const { return m_layout; }
    void SetLayout(const ToolFieldLayout& layout) { m_layout = layout; }
    bool IsFormatLoaded() const { return m_formatLoaded; }
    // The switches the delimiter page sets directly.
    bool& SplitsCharToDigit() { return m_c2d; }
    bool& SplitsDigitToChar() { return m_d2c; }
    bool SplitsCharToDigit() const { return m_c2d; }
    bool SplitsDigitToChar() const { return m_d2c; }
    // ".apr", ".rck" or ".prb" by the list type; false (ext unchanged) for another type.
    bool GetOutputExtension(QString& ext) const;

    // ---- delimiters, in the order they were added
    void AddDelimiter(QChar c);
    void RemoveDelimiter(QChar c);
    bool GetDelimiters(QString& out) const;
    // Each delimiter in double quotes, separated by commas.
    bool GetQuotedDelimiters(QString& out) const;

    // ---- fixed-width column starts (ascending, each 1 or more)
    void AddColumnStart(int c);
    void RemoveColumnStart(int c);
    int IndexOfColumnStart(int c) const;
    const std::vector<int>& GetColumnStarts() const { return m_columnStarts; }

    // ---- field values
    // The kind's key name and value; false for a kind outside 0-23. In fixed-width mode the
    // value of a field kind is the 1-based index of its position among the column starts.
    bool SetFieldAttributes(int kind, CVXFormulaCustomParameter& out) const;
    int GetFieldNumber(int kind) const;
    int GetDCodeColumn() const { return GetFieldNumber(FK_DCODE); }
    int GetShapeColumn() const { return GetFieldNumber(FK_SHAPE); }
    bool ImpliesPlated() const { return m_layout.impliesPlated == 1; }
    void GetPlatedKeyword(QString& out) const { out = m_layout.platedKeyword; }
    static QString GetKeyName(int kind);
    const QStringList& GetKeyNames() const { return m_keyNames; }
    static bool IsValidToolCode(const QString& text);
    // Appends a reason to errors when the text is no acceptable value of the kind.
    bool ValidateNumber(const QString& text, int kind, QString& errors) const;
    // The same for a trimmed text, with its value.
    bool ParseNumber(QStringView text, int kind, double& value, QString& errors) const;

    // ---- shape words
    void SetShapeNames(const QStringList& names);
    const QStringList& GetShapeNames() const { return m_shapeNames; }
    void SetShapeKeyword(const QString& shape, const QString& keyword);
    // How many entries went.
    int RemoveShapeKeyword(const QString& keyword);
    bool FindShapeForKeyword(const QString& keyword, QString& shape) const;
    // True whenever the keyword is filed; code is left as it was when its shape has no code.
    bool GetShapeCodeForKeyword(const QString& keyword, int& code) const;
    // The keywords filed under a shape, in the order they were filed.
    QStringList GetShapeKeywords(const QString& shape) const;
    // Every (shape, keyword) entry in filing order.
    const std::vector<std::pair<QString, QString>>& GetKeywordTable() const { return m_keywords; }
    // Whether any keyword occurs in the line as a whole word, case ignored.
    bool ContainsShapeKeyword(const QString& line) const;

    // ---- splitting
    void SplitLine(const QString& line, QStringList& fields) const;
    // The field count of the widest line of the set split last; the set's owner resets it before
    // splitting a set, and every split raises it.
    int GetMaxFieldCount() const { return m_maxFieldCount; }
    void SetMaxFieldCount(int count) { m_maxFieldCount = count; }
    void RaiseMaxFieldCount(int count)
    {
        if (count > m_maxFieldCount)
            m_maxFieldCount = count;
    }

    // ---- converter files and memorised formats
    bool ReadConverterFile(const QString& path);
    bool WriteConverterFile(const QString& path);
    const QString& GetConverterFile() const { return m_converterFile; }
    QString GetFormatFileName() const { return m_formatFileName; }
    const QString& GetFormatFilePath() const { return m_formatFilePath; }
    const QString& GetConfigDirectory() const { return m_configDirectory; }
    bool ConfirmFormatFile();
    // On success formatName becomes the converter file's full path. Throws CVXFileException when
    // the memorised-format file cannot be opened.
    bool SaveMemorizedFormat(const QString& unused, const QString& keywords, QString& formatName);
    bool RemoveMatchingFormatEntries(const QString& keywords, const QString& formatName);
    void AppendFormatEntry(const QString& keywords, const QString& formatName);
    bool ParseFormatEntry(const QString& keywords, const QString& formatName, const QString& line,
                          QString& oldName, QString& oldKeywords) const;
    static void SplitKeywordsSorted(const QString& text, QStringList& words);
    // The path a format name stands for: itself when it names a folder, else in the
    // configuration folder.
    QString FormatPath(const QString& formatName) const;

    // ---- conversion
    // What the last conversion made of the lines of its row range. A line whose tool code does not
    // read (a banner, a repeated heading, a comment) makes no tool.
    struct ConversionCounts {
        unsigned tools = 0;
        unsigned skipped = 0;        // lines whose tool code does not read
        unsigned beyondLimit = 0;    // lines with a code after the list was full
        std::vector<int> repeatedCodes; // codes that more than one line gives, in report order
    };
    // False, writing nothing, when the report cannot be read or gives no tool; tools is the number
    // of tools made.
    bool ConvertReportFile(const QString& reportPath, const QString& outputPath, unsigned& unknownShapes,
                           unsigned& tools);
    // The conversion without the file: the counts, or why it fails.
    bool CheckReportFile(const QString& reportPath);
    const ConversionCounts& GetConversionCounts() const { return m_counts; }
    // The counts in words, a sentence a line; empty when every line made a tool of its own code.
    QString GetConversionNotes() const;
    bool WriteToolListFile(CVXJob* job, CVXToolList& list, const QString& outputPath, QString& error) const;
    bool ConvertMatchingFiles(CVXJob* job, const QString& pattern, const QString& outputPath);
    // Why the last conversion failed.
    const QString& GetConvertError() const { return m_convertError; }

private:
    static QString QuoteDelimiters(const QString& delimiters);
    // A report's tools in a new list of the list type; null (with the reason) when it cannot be
    // read or the type has no conversion.
    std::unique_ptr<CVXToolList> BuildToolList(CVXJob* job, const QString& reportPath, unsigned& unknownShapes,
                                               unsigned& tools);
    CVXJob* RequireJob() const;
    void Warn(const QString& text) const;
    void FileKeywordUnder(const QString& shape, const QString& keyword);
    // The first entry of the keyword, case ignored; -1 when none.
    int KeywordEntry(const QString& keyword) const;

    int m_interactive = 0;
    int m_listType = 12;
    CVXJob* m_job = nullptr;
    QString m_converterFile;
    QString m_formatFilePath;
    QString m_configDirectory;
    QString m_formatFileName;
    int m_trailingRows = 0;
    bool m_fixedWidth = false;
    int m_startRow = 0;
    bool m_formatLoaded = false;
    ToolFieldLayout m_layout;
    bool m_c2d = false;
    bool m_d2c = false;
    QString m_delimiters;
    std::array<bool, 256> m_isDelimiter{}; // the 8-bit delimiters, for splitting
    std::vector<int> m_columnStarts;
    QStringList m_shapeNames;
    std::vector<std::pair<QString, QString>> m_keywords;
    // Case-folded keyword to the index of its first entry; rebuilt after the table changed.
    mutable QHash<QString, int> m_keywordIndex;
    mutable bool m_keywordIndexValid = false;
    mutable QString m_foldBuffer;
    QStringList m_keyNames;
    int m_maxFieldCount = 0;
    QString m_convertError;
    ConversionCounts m_counts;
};

// One report line and its fields.
class VXAI_EXPORT CVXALAListNode {
public:
    CVXALAListNode() = default;
    CVXALAListNode(const QString& line, CVXToolListParser* parser);
    CVXALAListNode(CVXJob* job, const QString& line, CVXToolListParser* parser);
    CVXALAListNode(const CVXALAListNode&) = default;
    CVXALAListNode& operator=(const CVXALAListNode&) = default;
    virtual ~CVXALAListNode();

    const QString& GetLine() const { return m_line; }
    void SetLine(const QString& line) { m_line = line; }
    int GetFieldCount() const { return int(m_fields.size()); }
    // Field i without blanks at either end; empty when out of range.
    QString GetField(int i) const;
    // The same as a view into the node, for the lists that show many fields.
    QStringView GetFieldView(int i) const;
    // The column caption "Field %d" of field i.
    static QString GetFieldName(int i);
    // Splits the line through the engine and raises its widest-line count.
    void Split();
    CVXToolListParser* GetParser() const;
    CVXJob* GetJob() const { return m_job; }

    // False when the value is missing or fails its check.
    bool GetFieldValue(int kind, CVXFormulaCustomParameter& out, QString& errors) const;
    // Whether the tool code of the kind (FK_DCODE, FK_TCODE) reads.
    bool HasToolCode(int kind) const;

    // Tool building: see the conversion.
    bool BuildApertureFromNode(CVXAperture& aperture, bool& numbering) const;
    bool BuildStandardShape(CVXAperture& aperture, int code, int* err) const;
    bool BuildFormulaShape(CVXAperture& aperture, int code, int* err) const;
    bool BuildDrillFromNode(CVXDrill& drill) const;

private:
    CVXJob* ConversionJob() const;
    bool LengthValue(int kind, int units, int64_t& nm) const;
    bool NumberValue(int kind, double& value) const;

    QString m_line;
    QStringList m_fields;
    CVXToolListParser* m_parser = nullptr;
    CVXJob* m_job = nullptr;
};
