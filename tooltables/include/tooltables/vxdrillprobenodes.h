#pragma once
// The rows of drill tables and probe tables: eight columns in every tool row, no formula
// parameters, no dimension captions; every edit goes into the tool at once.

#include "tooltables/vxtoolnode.h"

class CVXDrill;
class CVXProbe;

class CVXDrillToolNode : public CVXBaseToolNode {
public:
    CVXDrillToolNode();
    CVXDrillToolNode(CVXDrill* tool, bool unitsFromToolList);

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("DRILL_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    int GetFixedColumnCount() const override { return 8; }
    int GetNumTypes() const override { return 1; }
    int GetFirstDataColumn() const override { return 2; }
    QString GetHeaderLine() const override;
    QString GetRowLine() const override;
    int GetImageIndex() const override;
    QString GetColumnHeader(int column) const override;
    QString GetTypeName(int index) const override;
    int GetCellKind(int column) const override;
    bool CanLoadCustom() const override { return false; }
    QString GetCellText(int column) const override;
    bool SetCellText(int column, const QString& text) override;
    QStringList GetTypeNames() const override;
    int GetTypeIndex() const override { return 0; }
    int GetBoolValue(int column) const override;

    // The drill's own check of a typed cell.
    bool CheckCellText(int column, const QString& text) const;

private:
    CVXDrill* Drill() const;
};

class CVXProbeToolNode : public CVXBaseToolNode {
public:
    CVXProbeToolNode();
    CVXProbeToolNode(CVXProbe* tool, bool unitsFromToolList);

    static SortHistory& ClassHistory();

    QString GetName() const override { return QStringLiteral("PROBE_TABLE"); }
    int Compare(int column, const CVXSortNode& other) const override;

    int GetFixedColumnCount() const override { return 8; }
    int GetNumTypes() const override { return 5; }
    int GetFirstDataColumn() const override { return 1; }
    QString GetHeaderLine() const override;
    QString GetRowLine() const override;
    int GetImageIndex() const override;
    QString GetColumnHeader(int column) const override;
    QString GetTypeName(int index) const override;
    int GetCellKind(int column) const override;
    bool CanLoadCustom() const override { return false; }
    QString GetCellText(int column) const override;
    bool SetCellText(int column, const QString& text) override;
    QStringList GetTypeNames() const override;
    int GetTypeIndex() const override;
    int GetBoolValue(int) const override { return -1; }

private:
    CVXProbe* Probe() const;
    // The probe's length shown in column (3 to 7).
    int32_t LengthOf(int column) const;
};
