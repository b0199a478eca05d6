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
    struct Layout {
        uint32_t captions[8]; // string ids
        int widths[8];        // listing fields
        int visibleImage;
    };

    int GetFixedColumnCount() const override { return 8; }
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
    CVXDrillToolNode();
    CVXDrillToolNode(CVXDrill* tool, bool unitsFromToolList);

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("DRILL_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    int GetNumTypes() const override { return 1; }
    int GetFirstDataColumn() const override { return 2; }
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
    CVXProbeToolNode();
    CVXProbeToolNode(CVXProbe* tool, bool unitsFromToolList);

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("PROBE_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    int GetNumTypes() const override { return 5; }
    int GetFirstDataColumn() const override { return 1; }
    QString GetTypeName(int index) const override;
    int GetCellKind(int column) const override;
    QString GetCellText(int column) const override;
    bool SetCellText(int column, const QString& text) override;
    int GetTypeIndex() const override;
    int GetBoolValue(int) const override { return -1; }

private:
    CVXProbe* Probe() const;
    // The probe's length shown in column (3 to 7).
    int32_t LengthOf(int column) const;
};
