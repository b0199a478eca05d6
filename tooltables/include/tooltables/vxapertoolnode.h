#pragma once
// The row of an aperture table. An aperture has a standard shape (codes 0-13, a width and for
// some codes a height), a custom shape read from a custom aperture file (the file's name is its
// only dimension), or a formula shape whose parameters fill the dimension columns. Parameter
// edits go into a working copy that the commit writes back; everything else goes into the tool
// at once.

#include "tooltables/vxtoolnode.h"

#include "vxdb/vxtool.h"

#include <array>
#include <optional>
#include <variant>

class CVXAperture;
class CVXFormulaCustomParamSet;

class CVXAperToolNode : public CVXBaseToolNode {
public:
    // The columns. The dimension columns hold a standard shape's width and height, a custom
    // shape's file name, or a formula shape's parameters in their order.
    enum Column : int {
        COL_MARK = kMarkColumn,
        COL_SHORT_TEXT,
        COL_SHAPE,
        COL_TOOL_SELECT,   // the tool select code
        COL_VISIBLE,
        COL_DRILL_CODE,
        COL_TRANS_CODE,
        COL_DIM1,          // the width, the file name, or the first parameter
        COL_DIM2,          // the height, or the second parameter
        COL_LAST_DIM = 14, // the eighth parameter
        COL_COUNT,
    };

    // The blank row.
    CVXAperToolNode();
    CVXAperToolNode(CVXAperture* tool, bool unitsFromToolList);
    ~CVXAperToolNode() override;

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("APER_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    QStringList GetChoices(int column) const override;
    QStringList GetDimensionCaptions() const override;
    bool SetName(CVXTool* tool, const QString& name) override;
    bool CommitChanges() override;
    int GetFixedColumnCount() const override { return COL_COUNT; }
    int GetNumTypes() const override { return 21; }
    int GetFirstDataColumn() const override { return COL_SHAPE; }
    QString GetHeaderLine() const override;
    QString GetRowLine() const override;
    int GetImageIndex() const override;
    QString GetCellPrompt(int column) const override;
    QString GetColumnHeader(int column) const override;
    QString GetTypeName(int index) const override;
    int GetCellKind(int column) const override;
    bool CanLoadCustom() const override { return true; }
    QString GetCellText(int column) const override;
    bool SetCellText(int column, const QString& text) override;
    int GetTypeIndex() const override;
    int GetBoolValue(int column) const override;

    QString GetParamText(int column) const;
    bool SetParamText(int column, const QString& text);

    // The shape code of a type-combo position: p for 0-13, p + 1 for the formula shapes at
    // 14-20 (the custom file shape 14 is not offered), 9 for anything else.
    static int ShapeFromTypeIndex(int index);
    // The meaningful columns of an aperture of the shape (a formula shape: the codes 15-21,
    // with its parameter count).
    static int ColumnCountForShape(int shape, bool customShape, int parameterCount);

    bool IsFormulaShaped() const;
    bool IsCustom() const;
    const CVXFormulaCustomParamSet* GetParamSetCopy() const { return m_paramSet.get(); }

    void BeginSort() override;
    void EndSort() override;

private:
    CVXAperture* Aperture() const { return static_cast<CVXAperture*>(m_tool); }
    // What a dimension column sorts by: a number, or a text (which sorts first).
    using DimensionKey = std::variant<QString, double>;
    // The key, kept for the rest of a sort; outside one, made in scratch.
    const DimensionKey& KeyOf(int column, DimensionKey& scratch) const;
    DimensionKey MakeKey(int column) const;
    const QString& ShapeText(QString& scratch) const;
    bool Undefined() const { return m_sorting ? m_sortUndefined : m_tool && m_tool->IsUndefined(); }
    void ResetColumnCount();

    std::unique_ptr<CVXFormulaCustomParamSet> m_paramSet;
    bool m_sorting = false;
    bool m_sortUndefined = false;
    mutable std::array<std::optional<DimensionKey>, COL_COUNT - COL_DIM1> m_sortKeys;
    mutable std::optional<QString> m_sortShape;
};
