#pragma once
// The rows of the Query dialog's panes: one marked pad or hole, trace or rout, part, or
// step-and-repeat copy each. A row keeps only where its object lies and the values Cancel
// writes back. Cell texts are read from the object at each call; a draw reference (a large
// object) is made only for the object's page and for writes.

#include "foundation/vxsortnode.h"

#include "vxdb/vxgeometry.h"
#include "vxdb/vxtool.h"

#include <QString>

#include <cstdint>
#include <iterator>
#include <memory>

class CVXDataLayer;
class CVXDrawRef;
class CVXJob;
class CVXStepAndRepeatInfo;
class CVXView;
struct CVXDrawObj;
struct CVXLineObj;
struct CVXPointObj;

// Where a pad, hole, trace, rout or part lies: its layer, the chunk and slot of its record,
// and the placement it is shown through (null: layer coordinates).
struct VXQueryObject {
    CVXDataLayer* layer = nullptr;
    const CVXStepAndRepeatInfo* placement = nullptr;
    int32_t chunk = -1;
    int32_t slot = -1;

    // The record, or null when the position holds none.
    const CVXPointObj* Point() const;
    const CVXLineObj* Line() const;
    // A layer point as the placement shows it.
    void Show(int32_t& x, int32_t& y) const;
    // The start (false) or end (true) of a line record, shown.
    CVXPoint LineEnd(bool end) const;
    // A point record's position, shown.
    CVXPoint Position() const;
    CVXJob* GetJob() const;
    // Whether ref stands on this object.
    bool IsObjectOf(const CVXDrawRef& ref) const;
    friend bool operator==(const VXQueryObject&, const VXQueryObject&) = default;
};

// One cell's value as its column compares it.
struct VXQueryKey {
    enum Kind : uint8_t {
        Number,    // signed 64-bit
        LayerText, // the layer's short text, compared as text
        Text,      // compared without regard to ASCII case
        RefDes,    // reference-designator order
    };
    Kind kind = Number;
    int64_t number = 0;
    const CVXDataLayer* layer = nullptr;
    QString text;
};
int VXCompareQueryKeys(const VXQueryKey& a, const VXQueryKey& b);
// Byte order with ASCII letters folded to lower case.
int VXCompareNoCase(const QString& a, const QString& b);
// Letters that match step on together, numbers compare by value, the rest byte by byte:
// R2 before R10, C5 before R2, U1 equal to U01, R1 before r1.
int VXCompareRefDes(const QString& a, const QString& b);

// "R0", "R90", "R180", "R270", "MX", "MY", "R90+MX", "R90+MY" for orientation codes 0-7.
QString VXQueryOrientationText(int code);
// The rotation column's order: the mirrored codes sort with R0 (4, 5) and R90 (6, 7).
int VXQueryRotationKey(int code);
// A distance in nanometres in a units index, as "%8.5f" shows it (C locale).
QString VXFormatQueryDistance(int32_t nm, int units);

// The job's active graphical view (the active MDI child's CVXView), or null.
CVXView* VXQueryActiveView(CVXJob* job);

class CVXQuerySortNode : public CVXSortNode {
public:
    // Through GetSortKey of both rows.
    int Compare(int column, const CVXSortNode& other) const override;

    virtual VXQueryKey GetSortKey(int column) const = 0;
    // Empty for column 0, else the string table's title.
    virtual QString GetColumnTitle(int column) const = 0;
    virtual QString GetCellText(int column) const = 0;
    // Takes the object's values as the saved ones; always true.
    virtual bool Commit() = 0;
    // Writes back the saved values that differ from the object's; always true.
    virtual bool Restore() = 0;
    virtual CVXJob* GetJob() const = 0;
    // The row's point, shown: a pad or part's position, a trace's start, a copy's centre.
    virtual CVXPoint GetPoint() const = 0;
    // A reference row's object and a reference standing on it (for its page and for writes);
    // null for a copy row.
    virtual const VXQueryObject* GetObject() const { return nullptr; }
    virtual std::unique_ptr<CVXDrawRef> MakeRef() const;
    // A copy row's copy; null for a reference row.
    virtual CVXStepAndRepeatInfo* GetCopy() const { return nullptr; }

    // The active view centred on the row's point, its next picture kept in its caches.
    void CenterView() const;
    // The job's current location moves to the row's point and the active view follows.
    void GoToLocation() const;

    int GetColumnCount() const { return m_columnCount; }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    bool IsRefRow() const { return m_refRow; }
    bool IsCopyRow() const { return !m_refRow; }
    // Whether the page shows the From end of a line object (true at first).
    bool GetLocationFlag() const { return m_locationFlag; }
    void SetLocationFlag(bool from) { m_locationFlag = from; }

protected:
    CVXQuerySortNode(SortHistory& history, int columns, bool refRow)
        : CVXSortNode(history), m_columnCount(columns), m_refRow(refRow)
    {
    }
    // The gather index key and text of column 0.
    VXQueryKey IndexKey() const
    {
        VXQueryKey key;
        key.number = m_index;
        return key;
    }
    QString IndexText() const { return VXCodeText("", m_index + 1); }
    // The columns that every row over a drawn object starts with: 0 the gather index, 1 the
    // layer, 2 the aperture. Any column of a row whose record is gone reads as column 0.
    VXQueryKey LeadingKey(int column, const VXQueryObject& object, const CVXDrawObj* record) const;
    QString LeadingText(int column, const VXQueryObject& object, const CVXDrawObj* record) const;

private:
    int m_columnCount;
    int m_index = 0;
    bool m_refRow;
    bool m_locationFlag = true;
};

// The string ids of the column titles.
inline constexpr uint32_t IDS_QUERY_LAYER = 20258;
inline constexpr uint32_t IDS_QUERY_APERTURE = 20259;
inline constexpr uint32_t IDS_QUERY_NET = 20260;
inline constexpr uint32_t IDS_QUERY_X = 20261;
inline constexpr uint32_t IDS_QUERY_Y = 20262;
inline constexpr uint32_t IDS_QUERY_REF_DES = 20263;
inline constexpr uint32_t IDS_QUERY_PART_NUMBER = 20264;
inline constexpr uint32_t IDS_QUERY_FIDUCIAL = 20265;
inline constexpr uint32_t IDS_QUERY_ROTATION = 20266;
inline constexpr uint32_t IDS_QUERY_PATH = 20280;
inline constexpr uint32_t IDS_QUERY_X_END1 = 20287;
inline constexpr uint32_t IDS_QUERY_Y_END1 = 20288;
inline constexpr uint32_t IDS_QUERY_X_END2 = 20289;
inline constexpr uint32_t IDS_QUERY_Y_END2 = 20290;
inline constexpr uint32_t IDS_QUERY_X_OFFSET = 20314;
inline constexpr uint32_t IDS_QUERY_Y_OFFSET = 20315;
inline constexpr uint32_t IDS_QUERY_FILENAME = 20316;
inline constexpr uint32_t IDS_QUERY_COMPENSATION = 20317;
inline constexpr uint32_t IDS_QUERY_NET_END = 20325;

// The title of a column from the string table; column 0 has none.
QString VXQueryColumnTitle(const uint32_t* titles, int count, int column);

// What a row class has once: its sort history, its name (which heads the profile keys of its
// column widths) and its column titles.
template <class Row>
class VXQueryRowClass : public CVXQuerySortNode {
public:
    static SortHistory& ClassHistory()
    {
        static SortHistory history;
        return history;
    }
    QString GetName() const override { return QLatin1String(Row::kName); }
    QString GetColumnTitle(int column) const override
    {
        return VXQueryColumnTitle(Row::kTitles, int(std::size(Row::kTitles)), column);
    }

protected:
    explicit VXQueryRowClass(bool refRow) : CVXQuerySortNode(ClassHistory(), int(std::size(Row::kTitles)), refRow) {}
};

// A row over a drawn object: a pad or hole, a trace or rout, or a part.
template <class Row>
class VXQueryObjectRow : public VXQueryRowClass<Row> {
public:
    CVXJob* GetJob() const override { return m_object.GetJob(); }
    const VXQueryObject* GetObject() const override { return &m_object; }

protected:
    explicit VXQueryObjectRow(const VXQueryObject& object) : VXQueryRowClass<Row>(true), m_object(object) {}

    VXQueryObject m_object;
};

// What Cancel writes back of a pad's or trace's tool and net, and the net's name.
struct VXQuerySavedToolNet {
    int32_t tool = -1;
    uint32_t net = 0;
    QString netName;
    void Save(const CVXDrawObj& record, const CVXJob* job);
    // Writes what differs from the record through the row's reference (made at the first write).
    void Restore(const CVXDrawObj& record, std::unique_ptr<CVXDrawRef>& ref, const CVXQuerySortNode& row) const;
};

// A pad, or a hole of a drill layer.
class CVXQueryPadNode final : public VXQueryObjectRow<CVXQueryPadNode> {
public:
    static constexpr const char* kName = "QUERY_PAD";
    static constexpr uint32_t kTitles[] = {0, IDS_QUERY_LAYER, IDS_QUERY_APERTURE, IDS_QUERY_NET_END, IDS_QUERY_NET,
                                           IDS_QUERY_X, IDS_QUERY_Y};
    enum Kind : uint8_t { Pad, Hole };
    CVXQueryPadNode(const VXQueryObject& object, Kind kind);

    VXQueryKey GetSortKey(int column) const override;
    QString GetCellText(int column) const override;
    bool Commit() override;
    bool Restore() override;
    CVXPoint GetPoint() const override { return m_object.Position(); }
    std::unique_ptr<CVXDrawRef> MakeRef() const override;
    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
    int32_t m_savedX = 0;
    int32_t m_savedY = 0;
    VXQuerySavedToolNet m_savedToolNet;
};

// A trace, a rout of a drill layer, or any line object picked through a line iterator.
class CVXQueryTraceNode final : public VXQueryObjectRow<CVXQueryTraceNode> {
public:
    static constexpr const char* kName = "QUERY_TRACE";
    static constexpr uint32_t kTitles[] = {0,
                                           IDS_QUERY_LAYER,
                                           IDS_QUERY_APERTURE,
                                           IDS_QUERY_NET,
                                           IDS_QUERY_COMPENSATION,
                                           IDS_QUERY_X_END1,
                                           IDS_QUERY_Y_END1,
                                           IDS_QUERY_PATH,
                                           IDS_QUERY_X_END2,
                                           IDS_QUERY_Y_END2};
    enum Kind : uint8_t { Trace, Rout, Line };
    CVXQueryTraceNode(const VXQueryObject& object, Kind kind);

    VXQueryKey GetSortKey(int column) const override;
    QString GetCellText(int column) const override;
    bool Commit() override;
    bool Restore() override;
    CVXPoint GetPoint() const override { return m_object.LineEnd(false); }
    std::unique_ptr<CVXDrawRef> MakeRef() const override;
    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
    uint8_t m_savedComp = 0;
    int32_t m_savedStartX = 0;
    int32_t m_savedEndX = 0;
    int32_t m_savedStartY = 0;
    int32_t m_savedEndY = 0;
    VXQuerySavedToolNet m_savedToolNet;
};

// A part. It keeps no values: edits of a part are not undone by Cancel.
class CVXQueryPartNode final : public VXQueryObjectRow<CVXQueryPartNode> {
public:
    static constexpr const char* kName = "QUERY_PART";
    static constexpr uint32_t kTitles[] = {0,           IDS_QUERY_LAYER,    IDS_QUERY_APERTURE,
                                           IDS_QUERY_X, IDS_QUERY_Y,        IDS_QUERY_REF_DES,
                                           IDS_QUERY_ROTATION, IDS_QUERY_PART_NUMBER, IDS_QUERY_FIDUCIAL};
    explicit CVXQueryPartNode(const VXQueryObject& object) : VXQueryObjectRow(object) {}

    VXQueryKey GetSortKey(int column) const override;
    QString GetCellText(int column) const override;
    bool Commit() override { return true; }
    bool Restore() override { return true; }
    CVXPoint GetPoint() const override { return m_object.Position(); }
    std::unique_ptr<CVXDrawRef> MakeRef() const override;
};

// A step-and-repeat copy of a data layer; the copy belongs to its layer.
class CVXQueryPanelNode final : public VXQueryRowClass<CVXQueryPanelNode> {
public:
    static constexpr const char* kName = "QUERY_PANEL";
    static constexpr uint32_t kTitles[] = {0, IDS_QUERY_LAYER, IDS_QUERY_X_OFFSET, IDS_QUERY_Y_OFFSET,
                                           IDS_QUERY_ROTATION, IDS_QUERY_FILENAME};
    explicit CVXQueryPanelNode(CVXStepAndRepeatInfo* copy);

    VXQueryKey GetSortKey(int column) const override;
    QString GetCellText(int column) const override;
    bool Commit() override;
    bool Restore() override;
    CVXJob* GetJob() const override;
    CVXPoint GetPoint() const override;
    CVXStepAndRepeatInfo* GetCopy() const override { return m_copy; }

private:
    CVXStepAndRepeatInfo* m_copy;
    int32_t m_savedX = 0;
    int32_t m_savedY = 0;
    int m_savedOrientation = 0;
};
