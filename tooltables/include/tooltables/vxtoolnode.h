#pragma once
// The rows of a tool table's grid: one row object per tool and a blank row at the end, through
// which a new tool is typed in. The row is the only place that knows the table's columns: their
// captions, cell texts and kinds, combo entries, how an edited text is checked and stored, how
// rows compare, the row's image and its lines of the text listing. The grid is generic over them.

#include "foundation/vxsortnode.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class CVXTool;
class CVXToolList;
class CVXJob;

// What a cell's editor is.
enum VXToolCellKind : int {
    TOOLCELL_TEXT = 0,     // in-place edit with the cell's text
    TOOLCELL_TYPE = 1,     // drop-down of GetTypeNames, preselected at GetTypeIndex
    TOOLCELL_BOOL = 2,     // drop-down of GetBoolChoices, preselected at GetBoolValue
    TOOLCELL_READONLY = 3, // no editor; the row is only selected
    TOOLCELL_CHOICE = 4,   // drop-down of GetChoices, preselected at the entry the text begins
    TOOLCELL_INTEGER = 5,  // in-place edit; Copy leaves these cells alone
    TOOLCELL_LENGTH = 6,   // in-place edit with the value written without trailing zeros
};

// Images of the rows, as indexes of the grid's image list.
enum VXToolRowImage : int {
    TOOLIMAGE_BLANK = 0,
    TOOLIMAGE_UNDEFINED = 1,
    TOOLIMAGE_HIDDEN = 2,
    TOOLIMAGE_DRILL = 3,
    TOOLIMAGE_PROBE = 4,
    TOOLIMAGE_FIRST_SHAPE = 5, // 5 to 18: the aperture shapes
    TOOLIMAGE_COUNT = 19,
};

// String ids of the rows' texts.
namespace toolstr {
inline constexpr uint32_t kShortName = 61450, kDCode = 61451, kVisible = 61452, kDrill = 61453, kTrans = 61454,
                          kDimension1 = 61455, kShape = 61460, kDiameter = 61461, kTCode = 61462,
                          kPlated = 61463, kSpindle = 61464, kFeedSpeed = 61465, kBlankCaption = 61466,
                          kType = 61467, kPinLength = 61468, kShaftDiameter = 61469, kHeadDiameter = 61470,
                          kFootDiameter = 61471, kMaxDeflection = 61472, kIntegerRange = 61478,
                          kNotANumber = 61479, kNotAPositiveInteger = 61480, kTooLarge = 61481,
                          kNotPositive = 61482, kDimension5 = 61483, kFileName = 61494, kInvalidParams = 61496,
                          kUndefined = 61497, kRemoveError = 20253, kTableFull = 20254, kDuplicateCode = 20353;
}

// The largest length the checks let through, in nanometres.
inline constexpr double kVXToolLengthLimit = 2147473647.0;

class CVXBaseToolNode : public CVXSortNode {
public:
    // Every row's first column: the row mark, with the tool's image.
    static constexpr int kMarkColumn = 0;

    CVXBaseToolNode(SortHistory& history, CVXTool* tool, bool unitsFromToolList, int columnCount);
    ~CVXBaseToolNode() override;

    // "TRUE", "FALSE": position 0 is TRUE.
    virtual QStringList GetBoolChoices() const;
    virtual QStringList GetChoices(int column) const;
    // Three caption texts the grid reports for the selected row.
    virtual QStringList GetDimensionCaptions() const;
    virtual bool SetName(CVXTool* tool, const QString& name);
    // Checks and applies what the row keeps until its commit; false (the row has said why)
    // when it refuses.
    virtual bool CommitChanges();
    virtual int GetFixedColumnCount() const = 0;
    virtual int GetNumTypes() const = 0;
    // The columns that mean something in this row; 0 for the blank row.
    int GetColumnCount() const { return m_columnCount; }
    // column, or the first data column when column is 0 or beyond the row.
    int ClampColumn(int column) const;
    virtual int GetFirstDataColumn() const = 0;
    bool IsToolDefined() const;
    CVXTool* GetTool() const { return m_tool; }
    void SetColumnCount(int count) { m_columnCount = count; }
    // Lines of the text listing, each ending in CR LF; empty for the blank row.
    virtual QString GetHeaderLine() const;
    virtual QString GetRowLine() const;
    virtual int GetImageIndex() const;
    virtual QString GetCellPrompt(int column) const;
    virtual QString GetColumnHeader(int column) const = 0;
    virtual QString GetTypeName(int index) const = 0;
    virtual int GetCellKind(int column) const = 0;
    virtual bool CanLoadCustom() const = 0;
    virtual QString GetCellText(int column) const = 0;
    // A value chosen in a drop-down comes as its position ("0", "1", ...). False when a check
    // refused the text; it has shown why and nothing was stored.
    virtual bool SetCellText(int column, const QString& text) = 0;
    // The type list's entries: GetTypeName of each position.
    virtual QStringList GetTypeNames() const;
    virtual int GetTypeIndex() const = 0;
    // The position to preselect in a boolean cell's list; -1 for other columns.
    virtual int GetBoolValue(int column) const = 0;

    // Units index of the lengths: the tool list's display units, or with several tables the
    // job's; 0 without a tool.
    int GetDisplayUnits() const;

    // The input checks of the cells. Each trims the text and, on refusal, shows why through the
    // tool's job and answers false.
    bool CheckInteger(const QString& text) const;
    bool CheckNumber(const QString& text) const;
    bool CheckPositiveDistance(const QString& text) const;
    // The number and range check of a distance; negative values pass with allowNegative.
    bool CheckDistance(const QString& text, bool allowNegative) const;
    // Asks before a second tool of the list gets the code; false when the user declines.
    bool CheckDuplicateCode(const QString& text, QChar letter) const;

    // A length in nanometres as shown: rounded to the job's precision, with or without the
    // trailing zeros, a plain decimal number.
    QString LengthText(int64_t nm, bool removeTrailingZeros) const;

    // While a sort runs, a row may keep the keys it compares by.
    virtual void BeginSort() {}
    virtual void EndSort() {}

    // C-locale readings of a checked text, as atoi and atof would give them (saturated, 0 for
    // an empty text).
    static int TextToInt(const QString& text);
    static double TextToDouble(const QString& text);

protected:
    CVXJob* GetJob() const;
    void Warn(const QString& text) const;
    // The blank, undefined or hidden image as the tool is, else visibleImage.
    int StateImage(int visibleImage) const;
    // A length typed in the row's units, in nanometres.
    int ToNanometres(double value) const;
    // The texts of the columns [first, last] right-aligned in their fields, ending in CR LF.
    QString ListingLine(int first, int last, const int* widths, bool captions) const;

    CVXTool* m_tool;
    bool m_unitsFromToolList;
    int m_columnCount;
};

// A row for the tool by the kind of its list: apertures, drills and probes; null for any other
// kind (the bill of materials).
std::unique_ptr<CVXBaseToolNode> CreateNodeForTool(CVXTool* tool, bool unitsFromToolList);
// The blank row of the list's kind; null for any other kind.
std::unique_ptr<CVXBaseToolNode> CreateBlankNode(CVXToolList* list);

// Two texts in character order, case counting, as strcmp orders them: -1, 0 or 1.
int VXCompareBytes(const QString& a, const QString& b);

class CVXApertureOrDrillTool;
// A tool marked undefined (a new one) becomes defined once its size is valid for its shape; an
// edit never marks a tool undefined.
void VXDefineWhenValid(CVXApertureOrDrillTool* tool);
