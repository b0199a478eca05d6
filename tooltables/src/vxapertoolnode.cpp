/*
 * Presents one aperture of a tool table as a row of cells: texts, editor kinds, prompts, checked
 * edits, sort order and lines of a listing. The leading columns are the same for each shape; from
 * COL_DIM1 on, the shape decides how many there are and whether they hold sizes, a custom shape's
 * name or formula parameters. Edits go straight to the CVXAperture, except formula parameters,
 * which are changed in the working copy m_paramSet and reach the tool through CommitChanges. A
 * change of shape must therefore keep tool, parameter set and column count in step. Sorting
 * brackets its Compare calls with BeginSort and EndSort.
 */
#include "tooltables/vxapertoolnode.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxui/vxunitstext.h"

#include <cmath>

namespace {

// Indexed by column, so the order must follow the column constants. The last eight entries caption
// the dimension columns, which GetDimensionCaptions lists.
constexpr uint32_t kCaptions[CVXAperToolNode::COL_COUNT] = {toolstr::kBlankCaption, toolstr::kShortName, toolstr::kShape,
                                    toolstr::kDCode,        toolstr::kVisible,   toolstr::kDrill,
                                    toolstr::kTrans,        61455,               61456,
                                    61457,                  61458,               61483,
                                    61484,                  61485,               61486};

// Listing field widths by column.
constexpr int kWidths[CVXAperToolNode::COL_COUNT] = {0, 15, 20, 7, 8, 7, 7, 12, 12, 12, 12, 12, 12, 12, 12};

// The image of each standard shape: the bitmaps 177 + code sit at these places in the list.
constexpr int kShapeImages[kShapeCount] = {8, 14, 12, 16, 13, 11, 7, 18, 17, 5, 15, 6, 9, 10};

// These shapes are described by their width alone, so they get one dimension column and one
// prompt; the shapes of Is2ParamShape get two.
bool IsOneDimensionShape(int shape)
{
    return shape == kShapeDraw || shape == kShapeRound || shape == kShapeOctagon || shape == kShapeSquare ||
           shape == kShapeCircle;
}

// The text without its last character (the prompts end in a colon).
QString WithoutLast(QString text)
{
    text.chop(1);
    return text;
}

// Three-way comparison that needs only operator<. For flags, false sorts before true.
template <class T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// One history shared by the aperture rows. As a function-local static it is built on the first
// call, so it already exists when a constructor hands it to the base class.
SortHistory& CVXAperToolNode::ClassHistory()
{
    static SortHistory history;
    return history;
}

CVXAperToolNode::CVXAperToolNode() : CVXBaseToolNode(ClassHistory(), nullptr, true, 0) {}

// The base starts with no columns because the count depends on the shape. The parameter set must
// be loaded before ResetColumnCount, which counts its entries. With a null tool IsFormulaShaped is
// false, so the tool is not dereferenced and the count stays 0.
CVXAperToolNode::CVXAperToolNode(CVXAperture* tool, bool unitsFromToolList)
    : CVXBaseToolNode(ClassHistory(), tool, unitsFromToolList, 0)
{
    if (IsFormulaShaped()) {
        m_paramSet = std::make_unique<CVXFormulaCustomParamSet>();
        tool->GetConstCustomToolDescription()->GetParamSet(*m_paramSet, GetDisplayUnits());
    }
    ResetColumnCount();
}

CVXAperToolNode::~CVXAperToolNode() = default;

// A formula shape is stored as a custom shape whose description carries a formula code. The shape
// code alone cannot tell it from a custom shape known by name, so both tests are needed.
bool CVXAperToolNode::IsFormulaShaped() const
{
    const CVXAperture* a = Aperture();
    return a && CVXApertureOrDrillTool::IsCustomShape(a->GetShape()) &&
           CVXFormulaCustom::IsFormulaShape(a->GetConstCustomToolDescription()->GetFormulaShape());
}

// True for custom shapes identified by a name. Formula shapes are excluded, so IsCustom and
// IsFormulaShaped are never both true.
bool CVXAperToolNode::IsCustom() const
{
    const CVXAperture* a = Aperture();
    return a && CVXApertureOrDrillTool::IsCustomShape(a->GetShape()) && !IsFormulaShaped();
}

// The formula test comes first: SetCellText passes customShape as true with a formula code, which
// would otherwise end in the last line with a single dimension column. A formula with 3 parameters
// gives COL_DIM1 + 3, a two-parameter shape COL_DIM1 + 2, a custom shape one column for its name.
int CVXAperToolNode::ColumnCountForShape(int shape, bool customShape, int parameterCount)
{
    if (CVXFormulaCustom::IsFormulaShape(shape))
        return COL_DIM1 + parameterCount;
    if (IsOneDimensionShape(shape))
        return COL_DIM1 + 1;
    if (CVXApertureOrDrillTool::Is2ParamShape(shape))
        return COL_DIM2 + 1;
    return customShape ? COL_DIM1 + 1 : COL_DIM1;
}

void CVXAperToolNode::ResetColumnCount()
{
    const CVXAperture* a = Aperture();
    if (!a)
        return;
    // For a formula shape GetShape reports just the custom code, so the parameters have to be
    // counted here; ColumnCountForShape would see an ordinary custom shape and give it one column.
    if (IsFormulaShaped())
        SetColumnCount(COL_DIM1 + (m_paramSet ? m_paramSet->GetCount() : 0));
    else
        SetColumnCount(ColumnCountForShape(a->GetShape(), CVXApertureOrDrillTool::IsCustomShape(a->GetShape()), 0));
}

// Maps a position in the type list to a shape code. The list has no entry for code 14, so later
// positions shift by one: 13 stays 13, while 14 becomes 15 and 20 becomes 21. Keep it the inverse
// of GetTypeIndex.
int CVXAperToolNode::ShapeFromTypeIndex(int index)
{
    if (index >= 0 && index <= 13)
        return index;
    if (index >= 14 && index <= 20)
        return index + 1;
    return kShapeCustom;
}

QString CVXAperToolNode::GetColumnHeader(int column) const
{
    return column >= 0 && column < COL_COUNT ? LoadStr(kCaptions[column]) : QString();
}

QString CVXAperToolNode::GetTypeName(int index) const
{
    const int shape = ShapeFromTypeIndex(index);
    // ShapeFromTypeIndex turns a position outside the list into the custom shape, so the range has
    // to be tested here to give such a position no name.
    if (index < 0 || index > 20)
        return {};
    return shape < kShapeCount ? CVXApertureOrDrillTool::GetStrFromShape(shape) : CVXFormulaCustom::GetShapeName(shape);
}

// The way back from ShapeFromTypeIndex: formula code 15 is position 14 and code 21 is position 20.
// Codes 13 and 14, and those outside the known ranges, share the custom entry 13. Without a tool
// the result is -1.
int CVXAperToolNode::GetTypeIndex() const
{
    const CVXAperture* a = Aperture();
    if (!a)
        return -1;
    const int code = IsFormulaShaped() ? a->GetConstCustomToolDescription()->GetFormulaShape() : a->GetShape();
    if (code >= 0 && code <= 12)
        return code;
    if (code >= 15 && code <= 21)
        return code - 1;
    return 13;
}

// Gives the position in a TRUE/FALSE list, not the truth value: 0 is TRUE (visible) and 1 is
// FALSE. SetCellText reads the same positions back; -1 means no such cell.
int CVXAperToolNode::GetBoolValue(int column) const
{
    if (!m_tool || column != COL_VISIBLE)
        return -1;
    return m_tool->IsInvisible() ? 1 : 0;
}

int CVXAperToolNode::GetImageIndex() const
{
    const CVXAperture* a = Aperture();
    const int shape = a ? a->GetShape() : -1;
    return StateImage(shape >= 0 && shape < kShapeCount ? kShapeImages[shape] : TOOLIMAGE_BLANK);
}

// Reads the working copy, so it shows edits that CommitChanges has not yet handed to the tool.
// Lengths are kept in nanometres and converted for display; plain numbers get six decimals and no
// unit conversion.
QString CVXAperToolNode::GetParamText(int column) const
{
    const int i = column - COL_DIM1;
    if (!m_paramSet || i < 0 || i >= m_paramSet->GetCount())
        return {};
    const CVXFormulaCustomParameter& p = m_paramSet->params[size_t(i)];
    switch (p.kind) {
    case CVXFormulaCustomParameter::Number:
        return QString::number(p.value, 'f', 6);
    case CVXFormulaCustomParameter::Length:
        return LengthText(p.nmValue, true);
    case CVXFormulaCustomParameter::Text:
        return p.strValue;
    default:
        return {};
    }
}

// Changes only the working copy; the tool sees the value at CommitChanges. Rejected text returns
// false and leaves the old value, while a column without a parameter is ignored and counts as
// success.
bool CVXAperToolNode::SetParamText(int column, const QString& text)
{
    const int i = column - COL_DIM1;
    if (!m_paramSet || i < 0 || i >= m_paramSet->GetCount())
        return true;
    CVXFormulaCustomParameter& p = m_paramSet->params[size_t(i)];
    switch (p.kind) {
    case CVXFormulaCustomParameter::Number:
        if (!CheckNumber(text))
            return false;
        p.SetValue(TextToDouble(text));
        return true;
    case CVXFormulaCustomParameter::Length:
        if (!CheckPositiveDistance(text))
            return false;
        p.SetNMValue(ToNanometres(TextToDouble(text)));
        return true;
    default:
        // With choices the text is a position in the list from GetChoices, not the chosen words. A
        // position outside the list keeps the current value.
        if (!p.choices.empty()) {
            const int position = TextToInt(text);
            if (position >= 0 && position < int(p.choices.size()))
                p.SetStrValue(p.GetNthChoice(position));
        } else {
            p.SetStrValue(text);
        }
        return true;
    }
}

// Columns beyond the row's own count are empty, so a shape with one dimension shows nothing under
// the later captions.
QString CVXAperToolNode::GetCellText(int column) const
{
    CVXAperture* a = Aperture();
    if (!a || column < 0 || column >= GetColumnCount())
        return {};
    const bool undefined = a->IsUndefined();
    switch (column) {
    case COL_MARK:
        return {};
    case COL_SHORT_TEXT:
        return a->GetStrShortText();
    case COL_SHAPE:
        return IsFormulaShaped() ? a->GetConstCustomToolDescription()->GetShapeName() : a->GetStrShape();
    case COL_TOOL_SELECT:
        return QString::number(a->GetToolSelectCode());
    case COL_VISIBLE:
        return a->IsInvisible() ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    case COL_DRILL_CODE:
        return QString::number(a->GetDrillCode());
    case COL_TRANS_CODE:
        return QString::number(a->GetTransCode());
    case COL_DIM1:
        // An undefined tool says so once, in the first dimension column; its other dimension cells
        // stay blank.
        if (undefined)
            return LoadStr(toolstr::kUndefined);
        if (IsFormulaShaped())
            return GetParamText(COL_DIM1);
        if (IsCustom())
            return a->GetConstCustomToolDescription()->GetName();
        return LengthText(a->GetWidth(), true);
    case COL_DIM2:
        if (undefined)
            return {};
        if (IsFormulaShaped())
            return GetParamText(COL_DIM2);
        return LengthText(a->GetHeight(), true);
    default:
        if (undefined || !IsFormulaShaped())
            return {};
        return GetParamText(column);
    }
}

// Chooses the editor for a cell. Formula columns depend on the kind of parameter, so the same
// column can be a length in one row and a choice list in the next.
int CVXAperToolNode::GetCellKind(int column) const
{
    switch (column) {
    case COL_MARK:
    case COL_SHORT_TEXT:
        return TOOLCELL_READONLY;
    case COL_SHAPE:
        return TOOLCELL_TYPE;
    case COL_TOOL_SELECT:
        return TOOLCELL_INTEGER;
    case COL_VISIBLE:
        return TOOLCELL_BOOL;
    case COL_DRILL_CODE:
    case COL_TRANS_CODE:
        return TOOLCELL_TEXT;
    default:
        break;
    }
    if (column < 0 || column > COL_LAST_DIM)
        return TOOLCELL_READONLY;
    if (IsFormulaShaped()) {
        const int i = column - COL_DIM1;
        if (!m_paramSet || i >= m_paramSet->GetCount())
            return TOOLCELL_TEXT;
        const CVXFormulaCustomParameter& p = m_paramSet->params[size_t(i)];
        // Plain numbers use the length editor too. What separates them is the check and the
        // conversion in SetParamText.
        if (p.kind == CVXFormulaCustomParameter::Number || p.kind == CVXFormulaCustomParameter::Length)
            return TOOLCELL_LENGTH;
        return p.choices.empty() ? TOOLCELL_TEXT : TOOLCELL_CHOICE;
    }
    return IsCustom() ? TOOLCELL_TEXT : TOOLCELL_LENGTH;
}

QStringList CVXAperToolNode::GetChoices(int column) const
{
    QStringList entries;
    const int i = column - COL_DIM1;
    if (m_tool && m_paramSet && i >= 0 && i < m_paramSet->GetCount())
        for (const QString& choice : m_paramSet->params[size_t(i)].choices)
            entries << choice;
    return entries;
}

// False means the text was refused, or the column is negative, and the old value stands. True also
// covers edits that are ignored: no tool, a read-only column, or one past the row's count.
bool CVXAperToolNode::SetCellText(int column, const QString& text)
{
    if (column < 0)
        return false;
    CVXAperture* a = Aperture();
    if (!a || column >= GetColumnCount())
        return true;
    const int units = GetDisplayUnits();
    switch (column) {
    case COL_MARK:
    case COL_SHORT_TEXT:
        return true;
    case COL_SHAPE: {
        const int position = TextToInt(text);
        if (position < 0 || position > 20)
            return true;
        const int code = ShapeFromTypeIndex(position);
        if (CVXFormulaCustom::IsFormulaShape(code)) {
            // Choosing the formula shape the tool already has must not go on, since the code below
            // starts a new parameter set and the values entered so far would be lost.
            if (IsFormulaShaped() &&
                CVXFormulaCustom::GetShapeName(code) == a->GetConstCustomToolDescription()->GetShapeName())
                return true;
            // The tool first becomes a custom shape, as a formula lives in the custom description.
            // The column count comes last because it reads the number of parameters after Create.
            a->SetShape(kShapeCustom, nullptr, true);
            m_paramSet = std::make_unique<CVXFormulaCustomParamSet>();
            a->GetCustomToolDescription()->Create(code, *m_paramSet, units);
            SetColumnCount(ColumnCountForShape(code, true, m_paramSet->GetCount()));
        } else {
            a->SetShape(code, nullptr, true);
            // A custom shape without a name has nothing to draw yet, so it is marked undefined
            // until a name is entered in COL_DIM1.
            if (CVXApertureOrDrillTool::IsCustomShape(code) &&
                a->GetConstCustomToolDescription()->GetName().trimmed().isEmpty()) {
                a->SetUndefined(true);
                a->ChangeVersion(true);
            }
            VXDefineWhenValid(a);
            ResetColumnCount();
        }
        return true;
    }
    case COL_TOOL_SELECT: {
        if (!CheckInteger(text))
            return false;
        const int code = TextToInt(text);
        // Entering the current number again skips both the duplicate check and the write.
        if (code != a->GetToolSelectCode()) {
            if (!CheckDuplicateCode(text, QLatin1Char('T')))
                return false;
            a->SetToolSelectCode(code, nullptr, true);
        }
        return true;
    }
    case COL_VISIBLE: {
        // A list with nothing chosen sends -1, which changes nothing.
        const int position = TextToInt(text);
        if (position >= 0)
            a->SetInvisibility(position == 0 ? 0 : 1);
        return true;
    }
    case COL_DRILL_CODE:
        if (!CheckInteger(text))
            return false;
        a->SetDrillCode(TextToInt(text));
        return true;
    case COL_TRANS_CODE:
        if (!CheckInteger(text))
            return false;
        a->SetTransCode(TextToInt(text));
        return true;
    case COL_DIM1:
        if (IsFormulaShaped())
            return SetParamText(column, text);
        // The name is trimmed first, so blanks alone count as no name and make the tool undefined.
        // Either way the version changes.
        if (IsCustom()) {
            const QString name = text.trimmed();
            if (name.isEmpty()) {
                a->SetUndefined(true);
            } else {
                a->GetCustomToolDescription()->SetName(name, false, false, 1);
                a->SetUndefined(false);
            }
            a->ChangeVersion(true);
            return true;
        }
        // The check comes before the write, so refused text leaves the width alone. An accepted
        // width may complete the tool, hence the call to VXDefineWhenValid.
        if (!CheckPositiveDistance(text))
            return false;
        a->SetWidth(ToNanometres(TextToDouble(text)), nullptr);
        VXDefineWhenValid(a);
        return true;
    case COL_DIM2:
        if (IsFormulaShaped())
            return SetParamText(column, text);
        if (!CheckPositiveDistance(text))
            return false;
        a->SetHeight(ToNanometres(TextToDouble(text)), nullptr);
        VXDefineWhenValid(a);
        return true;
    default:
        return IsFormulaShaped() ? SetParamText(column, text) : true;
    }
}

// Has to run after the cell edits: it is the step that moves formula parameters from m_paramSet
// into the tool. For the other shapes the tool already holds the values and is only checked. False
// means that a warning was shown and the row is not acceptable as it stands.
bool CVXAperToolNode::CommitChanges()
{
    CVXAperture* a = Aperture();
    if (!a)
        return true;
    if (IsFormulaShaped() && m_paramSet) {
        if (!a->GetCustomToolDescription()->SetParamSet(*m_paramSet, GetDisplayUnits())) {
            Warn(LoadStr(toolstr::kInvalidParams));
            return false;
        }
        // Parameters the shape accepts define it.
        if (a->IsUndefined()) {
            a->SetUndefined(false);
            a->ChangeVersion(true);
        }
        return true;
    }
    if (IsCustom()) {
        // A missing name is no error here: the tool is kept as undefined and the commit succeeds.
        if (a->GetConstCustomToolDescription()->GetName().trimmed().isEmpty()) {
            a->SetUndefined(true);
            a->ChangeVersion(true);
        }
        return true;
    }
    // Width and height are judged together here, whereas SetCellText checks each text separately
    // as it is entered.
    if (!a->IsValidDimensions(a->GetWidth(), a->GetHeight())) {
        Warn(LoadStr(toolstr::kInvalidParams));
        return false;
    }
    return true;
}

// Works on the tool passed in and touches neither this row's parameter set nor its column count. A
// tool that is not an aperture is refused before anything changes.
bool CVXAperToolNode::SetName(CVXTool* tool, const QString& name)
{
    auto* a = dynamic_cast<CVXAperture*>(tool);
    if (!a)
        return false;
    a->SetShape(kShapeCustom, nullptr, true);
    CVXCustomToolDescription* description = a->GetCustomToolDescription();
    // A file's shape is a plain custom shape, also when the file cannot be read.
    if (CVXFormulaCustom::IsFormulaShape(description->GetFormulaShape()))
        description->SetFormulaShape(14);
    // The reader names the file and the line of a bad file.
    description->SetName(name, true, true, 1);
    return true;
}

// Names what a cell means for this shape. Fixed columns use their caption, formula columns the
// parameter's name; a custom shape asks for a file name, and the standard shapes use their dialog
// prompts without the colon.
QString CVXAperToolNode::GetCellPrompt(int column) const
{
    const CVXAperture* a = Aperture();
    if (!a || column < 0 || column >= GetColumnCount())
        return {};
    if (column == COL_SHAPE)
        return GetCellText(COL_SHAPE);
    if (column < COL_DIM1)
        return column == COL_MARK ? QString() : LoadStr(kCaptions[column]);
    if (IsFormulaShaped()) {
        const int i = column - COL_DIM1;
        return m_paramSet && i < m_paramSet->GetCount() ? m_paramSet->params[size_t(i)].name : QString();
    }
    if (IsCustom())
        return LoadStr(toolstr::kFileName);
    const int shape = a->GetShape();
    if (IsOneDimensionShape(shape))
        return WithoutLast(CVXApertureOrDrillTool::GetStrDim1PromptFromShape(shape));
    if (CVXApertureOrDrillTool::Is2ParamShape(shape))
        return WithoutLast(column == COL_DIM1 ? CVXApertureOrDrillTool::GetStrDim1PromptFromShape(shape)
                                       : CVXApertureOrDrillTool::GetStrDim2PromptFromShape(shape));
    return {};
}

QStringList CVXAperToolNode::GetDimensionCaptions() const
{
    // Slot 0 is unused, so that the indexes match the dimension numbers 1 to 8. Without a tool the
    // texts stay empty and the result is line breaks alone.
    QString labels[9], values[9];
    if (const CVXAperture* a = Aperture()) {
        for (int i = 1; i <= 8; ++i)
            labels[i] = GetColumnHeader(COL_DIM1 - 1 + i) + QStringLiteral(": ");
        if (IsFormulaShaped()) {
            if (m_paramSet)
                for (int i = 1; i <= 8 && i <= m_paramSet->GetCount(); ++i)
                    values[i] = m_paramSet->params[size_t(i - 1)].name;
        } else if (IsCustom() || IsOneDimensionShape(a->GetShape())) {
            values[1] = GetCellPrompt(COL_DIM1);
        } else if (CVXApertureOrDrillTool::Is2ParamShape(a->GetShape())) {
            values[1] = GetCellPrompt(COL_DIM1);
            values[2] = GetCellPrompt(COL_DIM2);
        }
    }
    const QString crlf = QStringLiteral("\r\n");
    const auto line = [&](int i) { return labels[i] + values[i]; };
    // Three blocks of lines: dimensions 1 to 3, 4 to 6, and 7 to 8.
    return {line(1) + crlf + line(2) + crlf + line(3), line(4) + crlf + line(5) + crlf + line(6),
            line(7) + crlf + line(8)};
}

// Builds the sort value of a dimension cell: a text for names and text parameters, otherwise a
// number. The row must have a tool, which Compare checks first.
CVXAperToolNode::DimensionKey CVXAperToolNode::MakeKey(int column) const
{
    const CVXAperture* a = Aperture();
    if (IsFormulaShaped()) {
        // The tool's own parameters, not the row's working copy.
        const std::vector<CVXFormulaCustomParameter>& params = a->GetConstCustomToolDescription()->GetParams();
        // The tool's parameter list can differ in length from the working copy that set the column
        // count, so the index is tested again; a missing parameter sorts as an empty text.
        const size_t i = size_t(column - COL_DIM1);
        if (i >= params.size())
            return QString();
        const CVXFormulaCustomParameter& p = params[i];
        if (p.kind == CVXFormulaCustomParameter::Text)
            return p.strValue;
        if (p.kind == CVXFormulaCustomParameter::Length)
            return double(p.nmValue);
        // Numbers are compared by their whole part within the 32-bit range: 2.2 and 2.9 both give
        // 2, and 5e9 gives 2147483647. Infinities and NaN become 0, so the order stays consistent.
        return std::isfinite(p.value) ? std::trunc(std::clamp(p.value, -2147483648.0, 2147483647.0)) : 0.0;
    }
    if (IsCustom())
        return a->GetConstCustomToolDescription()->GetName();
    return double(column == COL_DIM1 ? a->GetWidth() : a->GetHeight());
}

// The reference returned points into the cache during a sort and to the caller's scratch
// otherwise, so scratch must outlive its use. Column must lie between COL_DIM1 and COL_LAST_DIM,
// because it indexes m_sortKeys.
const CVXAperToolNode::DimensionKey& CVXAperToolNode::KeyOf(int column, DimensionKey& scratch) const
{
    if (!m_sorting)
        return scratch = MakeKey(column);
    std::optional<DimensionKey>& cached = m_sortKeys[size_t(column - COL_DIM1)];
    if (!cached)
        cached = MakeKey(column);
    return *cached;
}

// Cached like the dimension keys, as a sort asks for the same text many times. The lifetime rule
// for scratch is the same as in KeyOf.
const QString& CVXAperToolNode::ShapeText(QString& scratch) const
{
    if (!m_sorting)
        return scratch = GetCellText(COL_SHAPE);
    if (!m_sortShape)
        m_sortShape = GetCellText(COL_SHAPE);
    return *m_sortShape;
}

// Starts caching. The tool must not be edited until EndSort, or later comparisons would use keys
// made from the old values.
void CVXAperToolNode::BeginSort()
{
    m_sortUndefined = m_tool && m_tool->IsUndefined();
    m_sorting = true;
}

// Drops the cached values as well as the flag; otherwise the next sort would find keys from before
// an edit.
void CVXAperToolNode::EndSort()
{
    m_sorting = false;
    m_sortKeys = {};
    m_sortShape.reset();
}

int CVXAperToolNode::Compare(int column, const CVXSortNode& otherNode) const
{
    const auto& other = static_cast<const CVXAperToolNode&>(otherNode);
    const CVXAperture* a = Aperture();
    const CVXAperture* b = other.Aperture();
    if (!a || !b)
        return 0;
    // A row that lacks the column goes after one that has it: with 8 columns against 9 this is
    // Order(9, 8), which is 1. Two rows of equal count that both lack it are equal.
    if (column >= GetColumnCount() || column >= other.GetColumnCount())
        return Order(other.GetColumnCount(), GetColumnCount());
    switch (column) {
    case COL_MARK:
    case COL_SHAPE: {
        QString x, y;
        return VXCompareBytes(ShapeText(x), other.ShapeText(y));
    }
    case COL_SHORT_TEXT:
        return Order(a->GetIndex(), b->GetIndex());
    case COL_TOOL_SELECT:
        return Order(a->GetToolSelectCode(), b->GetToolSelectCode());
    case COL_VISIBLE:
        return Order(a->IsInvisible(), b->IsInvisible());
    case COL_DRILL_CODE:
        return Order(a->GetDrillCode(), b->GetDrillCode());
    case COL_TRANS_CODE:
        return Order(a->GetTransCode(), b->GetTransCode());
    default:
        break;
    }
    if (column < COL_DIM1 || column > COL_LAST_DIM)
        return 0;
    // Defined tools come before undefined ones, and two undefined tools are equal whatever sizes
    // they hold.
    if (Undefined() || other.Undefined())
        return Order(Undefined(), other.Undefined());
    // Two scratch values are needed because both references are in use at once; sharing one would
    // compare a key with itself.
    DimensionKey scratchX, scratchY;
    const DimensionKey& x = KeyOf(column, scratchX);
    const DimensionKey& y = other.KeyOf(column, scratchY);
    if (x.index() != y.index())
        return x.index() == 0 ? -1 : 1; // a text comes before a number
    if (x.index() == 0)
        return VXCompareBytes(std::get<QString>(x), std::get<QString>(y));
    return Order(std::get<double>(x), std::get<double>(y));
}

// The captions run over all dimension columns whatever this row's shape, since rows below may have
// more dimensions. A row's own line ends at its last column.
QString CVXAperToolNode::GetHeaderLine() const
{
    return ListingLine(COL_SHORT_TEXT, COL_LAST_DIM, kWidths, true);
}

QString CVXAperToolNode::GetRowLine() const
{
    if (!m_tool)
        return {};
    return ListingLine(COL_SHORT_TEXT, GetColumnCount() - 1, kWidths, false);
}
