#pragma once
// Rows of report lists sorted by header clicks. Each row class keeps one history of the columns
// clicked, most recent first; rows compare key by key through it, so earlier sort columns stay
// in force as secondary keys. CVXQueryHeaderCtrl is the header that shows the sort arrow.

#include "vx/commandtarget.h"
#include "vx/message.h"

#include <QHeaderView>
#include <QString>

#include <vector>

struct SortHistoryEntry {
    int column = 0;
    bool descending = false;
    bool operator==(const SortHistoryEntry&) const = default;
};

// Shared by every row of one class; a column is listed at most once.
using SortHistory = std::vector<SortHistoryEntry>;

class CVXSortNode {
public:
    explicit CVXSortNode(SortHistory& history) : m_history(&history) {}
    virtual ~CVXSortNode() = default;

    // The row class's name: the prefix of its column-width keys.
    virtual QString GetName() const = 0;
    // Below 0, 0 or above 0 as this row's value in column is below, equal to or above other's.
    virtual int Compare(int column, const CVXSortNode& other) const = 0;
    // A click on column: ascending the first time, then the opposite of its last direction.
    // True when the column now sorts descending.
    virtual bool SetSortColumn(int column);

    bool ResetSort();
    void ClearSortHistory();
    const SortHistory& History() const { return *m_history; }

    bool IsLess(const CVXSortNode& other) const;
    bool IsGreater(const CVXSortNode& other) const;

    void SaveColumnWidth(int column, int width) const;
    // -1 when the width was never saved.
    int LoadColumnWidth(int column) const;

private:
    SortHistory* m_history;
};

VX_PRIVATE_MESSAGE(WM_SETSORTARROW, 0x8011); // wParam: 1 descending; lParam: the column (sign ignored)

class CVXQueryHeaderCtrl : public QHeaderView, public vx::CommandTarget {
public:
    explicit CVXQueryHeaderCtrl(QWidget* parent = nullptr);

    int SortColumn() const { return m_sortColumn; }
    int SortDirection() const { return m_direction; }
    bool IsOwnerDrawn(int column) const;

    bool OnMessage(const vx::Message& message, intptr_t& result) override;

protected:
    // The item's text, and on the sort column the arrow at its right end.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_sortColumn = 1;
    int m_direction = 0;
    QList<int> m_ownerDrawn;
};
