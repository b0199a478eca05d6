#pragma once
// The rows of drill tables and probe tables: eight columns in every tool row, no formula
// parameters, no dimension captions; every edit goes into the tool at once.

#include "tooltables/vxtoolnode.h"

class CVXDrill;
class CVXProbe;

// What both share: eight columns, their captions and listing field widths, and the image of a
// visible tool.
class CVXEightColumnToolNode : public CVXBaseToolNode {
public:
    static constexpr int kColumnCount = 8;
    struct Layout {
        uint32_t captions[kColumnCount]; // string ids
        int widths[kColumnCount];        // listing fields
        int visibleImage;
    };

    int GetFixedColumnCount() const override { return kColumnCount; }
    bool CanLoadCustom() const override { return false; }
    QString GetHeaderLine() const override;
    QString GetRowLine() const override;
    int GetImageIndex() const override;
    QString GetColumnHeader(int column) const override;

protected:
    CVXEightColumnToolNode(SortHistory& history, CVXTool* tool, bool unitsFromToolList, const Layout& layout);

private:
    const Layout& m_layout;
};

class CVXDrillToolNode : public CVXEightColumnToolNode {
public:
    enum Column : int {
        COL_MARK = kMarkColumn,
        COL_SHORT_TEXT,
        COL_DIAMETER,
        COL_TOOL_SELECT, // the tool select (T) code
        COL_VISIBLE,
        COL_PLATED,
        COL_SPINDLE,
        COL_FEED_SPEED,
    };
    static_assert(COL_FEED_SPEED + 1 == kColumnCount);

    CVXDrillToolNode();
    CVXDrillToolNode(CVXDrill* tool, bool unitsFromToolList);

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("DRILL_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    int GetNumTypes() const override { return 1; }
    int GetFirstDataColumn() const override { return COL_DIAMETER; }
    QString GetTypeName(int index) const override;
    int GetCellKind(int column) const override;
    QString GetCellText(int column) const override;
    bool SetCellText(int column, const QString& text) override;
    int GetTypeIndex() const override { return 0; }
    int GetBoolValue(int column) const override;

    // The drill's own check of a typed cell.
    bool CheckCellText(int column, const QString& text) const;

private:
    CVXDrill* Drill() const;
};

class CVXProbeToolNode : public CVXEightColumnToolNode {
public:
    enum Column : int {
        COL_MARK = kMarkColumn,
        COL_SHORT_TEXT,
        COL_TYPE,
        // The lengths, from the pin length to the maximum deflection.
        COL_PIN_LENGTH,
        COL_SHAFT_DIAMETER,
        COL_HEAD_DIAMETER,
        COL_FOOT_DIAMETER,
        COL_MAX_DEFLECTION,
    };
    static_assert(COL_MAX_DEFLECTION + 1 == kColumnCount);

    CVXProbeToolNode();
    CVXProbeToolNode(CVXProbe* tool, bool unitsFromToolList);

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("PROBE_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    int GetNumTypes() const override { return 5; }
    int GetFirstDataColumn() const override { return COL_SHORT_TEXT; }
    QString GetTypeName(int index) const override;
    int GetCellKind(int column) const override;
    QString GetCellText(int column) const override;
    bool SetCellText(int column, const QString& text) override;
    int GetTypeIndex() const override;
    int GetBoolValue(int) const override { return -1; }

private:
    CVXProbe* Probe() const;
    // The probe's length shown in column (COL_PIN_LENGTH to COL_MAX_DEFLECTION).
    int32_t LengthOf(int column) const;
};
