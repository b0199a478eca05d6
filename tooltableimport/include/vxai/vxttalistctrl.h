#pragma once
// The wizard's lists: report lines shown raw or split into fields, in a fixed-pitch font, a row
// per line and no item per cell. The column view of a fixed-width report also draws its column
// starts as markers on the character cells.

#include "vxai/vxaiexport.h"
#include "vxai/vxtoollistparser.h"

#include "vx/message.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>

#include <cstdint>
#include <vector>

// Posted to a list's page after the list scrolled vertically; wParam the list's control id.
VX_PRIVATE_MESSAGE(WM_TTA_LIST_SCROLLED, 0x801B);

// Rows of report lines: lines first to last (exclusive) of a set the caller keeps alive.
class VXAI_EXPORT CVXALALinesModel : public QAbstractTableModel {
public:
    enum class Kind {
        Numbered, // the line number, then the raw line
        Raw,      // the raw line
        Fields,   // field k of the line in column k, without blanks at either end
    };
    // The widest text of a column in characters, asked as header data (horizontal).
    static constexpr int WidestTextRole = Qt::UserRole + 1;

    explicit CVXALALinesModel(QObject* parent = nullptr);

    // fieldCount: the columns of Kind::Fields. heading: the heading of the raw column.
    void Show(const std::vector<CVXALAListNode>* lines, int first, int last, Kind kind, int fieldCount = 0,
              const QString& heading = {});
    void Clear();
    int FirstLine() const { return m_first; }
    Kind GetKind() const { return m_kind; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const CVXALAListNode& Node(int row) const { return (*m_lines)[size_t(m_first + row)]; }

    const std::vector<CVXALAListNode>* m_lines = nullptr;
    int m_first = 0;
    int m_count = 0;
    Kind m_kind = Kind::Raw;
    int m_fieldCount = 0;
    QString m_heading;
    std::vector<int> m_widest; // characters, per column
};

// A list of the wizard: fixed-pitch font, grid lines, whole rows selected, and a posted
// WM_TTA_LIST_SCROLLED to its page after every vertical scroll.
class VXAI_EXPORT CVXTTAListCtrl : public QTableView {
public:
    explicit CVXTTAListCtrl(QWidget* parent = nullptr);

    // The platform's fixed-pitch font at the list's size, for the list and its header.
    void SetFixedFont();
    // The width of one character cell of the list's font.
    double Pitch() const;
    // The viewport x at which the text of a cell of column begins.
    int TextLeft(int column) const;
    // Every column as wide as its widest text and its heading (the model's WidestTextRole).
    void FitColumns();
    int TopRow() const;
    // Makes row the top row without reporting the scroll to the page.
    void SetTopRow(int row);
    int RowsPerPage() const;

private:
    void ReportScroll();
    bool m_quiet = false;
};

// The column view of the Tool File Layout page: in fixed-width mode the column starts are drawn
// as a red line down each starting character cell and a marker in the heading above it.
class VXAI_EXPORT CVXTTAColumnListCtrl : public CVXTTAListCtrl {
public:
    explicit CVXTTAColumnListCtrl(QWidget* parent = nullptr);

    // Ignored below 1; kept ascending without duplicates.
    void AddColumnStart(int pos);
    // Removes every entry equal to pos.
    void RemoveColumnStart(int pos);
    void ClearColumnStarts();
    const std::vector<int>& GetColumnStarts() const { return m_columnStarts; }
    // Viewport x of the left edge of character position pos (from 1) of column 0. Positions come
    // from converter files, so the product is taken in 64 bits.
    int64_t MarkerX(int pos) const;
    // The visible markers' x values, left to right: those left of the viewport's right edge.
    std::vector<int> VisibleMarkers() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> m_columnStarts;
};
