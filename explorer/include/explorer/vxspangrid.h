#pragma once
// A grid of spans: one vertical strip per row, one horizontal line per column, and per row one
// contiguous run of columns drawn as balls joined by a stick. Above each strip an indicator
// shows whether the run covers the first and the last column ("through"). The user drags a
// strip's ends, and clicks the indicator band or a slanted label to toggle through.

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <vector>

class CGridCtrl : public QAbstractScrollArea {
public:
    // Span states of a cell.
    enum : uint8_t { kNone = 0, kFirst = 1, kLast = 2, kInside = 3, kSingle = 4 };
    static constexpr int kBand = 28; // height of the through indicators' band
    static constexpr int kAutoScrollTimer = 1;

    explicit CGridCtrl(QWidget* parent = nullptr);

    void AddRow(const QString& text, int data, bool redraw = true);
    void AddColumn(const QString& text, bool redraw = true);
    // Grows the row's span to include col.
    void SetCell(int row, int col);
    // The row's span becomes the run between col and endCol (either order).
    void SetRowSpan(int row, int col, int endCol);
    // A through row is emptied; any other spans every column.
    void ToggleRowThrough(int row, int col = 0);
    int IsCellSet(int row, int col) const;
    int GetRowData(int row) const;
    bool IsRowThrough(int row) const;
    void Refresh();

    int GetRowCount() const { return int(m_rowTexts.size()); }
    int GetColumnCount() const { return int(m_columnTexts.size()); }
    // The first and last column of the row's span; false when it is empty.
    bool GetRowSpan(int row, int* first, int* last) const;

    // Geometry of the last layout: label height H, top of the cells T, left of the strips L and
    // the cell size C, in content pixels.
    int LabelHeight() const { return m_labelHeight; }
    int Top() const { return m_top; }
    int Left() const { return m_left; }
    int CellSize() const { return m_cell; }
    // The centre of a cell, and the contents rectangle of a row's strip, in viewport pixels.
    QPoint CellCenter(int row, int col) const;
    QRect StripRect(int row) const;

    // The tool-tip text at a viewport point: "column --- row", empty outside the rows.
    QString ToolTipTextAt(QPoint point) const;
    // The auto-scroll interval for a cursor distance beyond the edge: 100 - 3 * distance ms,
    // at least 40.
    static int AutoScrollInterval(int distance);
    const QTimer& AutoScrollTimer() const { return m_autoScroll; }
    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Layout();
    void UpdateScrollBars();
    void PreparePictures();
    void RewriteRow(int row, int first, int last);
    void InvalidateStrip(int row);
    // Row under a content x (floor division; -1 outside), column under a content y (clamped).
    int RowAt(int contentX) const;
    int ColumnAt(int contentY) const;
    QPoint ToContent(QPoint viewportPoint) const;
    void DragTo(int col);
    void OnAutoScroll();

    std::vector<int> m_rowData;
    QStringList m_rowTexts;
    QStringList m_columnTexts;
    // Per column, the span state of every row.
    std::vector<std::vector<uint8_t>> m_columns;

    QTimer m_autoScroll;
    int m_anchor = -1;
    int m_lastColumn = -1;
    int m_dragRow = -1;
    bool m_dragging = false;
    QPoint m_lastMouse;

    QFont m_font;
    QFont m_slantedFont;
    int m_labelHeight = 0;
    int m_left = 0;
    int m_top = kBand;
    int m_textHeight = 0;
    int m_cell = 1;
    int m_totalWidth = 0;
    int m_totalHeight = 0;
    // The pictures of the span states 1-4 and of the through indicators (on, off), drawn once
    // per cell size.
    std::array<QPixmap, 4> m_statePictures;
    QPixmap m_throughOn;
    QPixmap m_throughOff;
};
