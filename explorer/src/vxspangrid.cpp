/*
 * Draws and edits a scrollable grid in which each row is a vertical strip, numbered left to right,
 * and each column is a horizontal line, numbered top to bottom. A row holds at most one unbroken
 * span of columns, stored as one state code per cell in m_columns, indexed by column first. Mouse
 * positions are turned into content coordinates, then into a row and column, and end in a rewrite
 * of that row and a repaint of its strip. Layout derives the sizes that painting, hit testing and
 * scrolling share, so rows or columns added without a redraw need a later Refresh.
 */
#include "explorer/vxspangrid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Division rounding towards minus infinity: a point left of (or above) the grid is never taken
// for its first strip (or line).
int FloorDiv(int a, int b)
{
    // For a = -1 and b = 20 this gives -(20 / 20) = -1, where plain division would give 0. The
    // divisor must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

constexpr int kToolTipChars = 79;

} // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(14);
    // Asked for light, shown at the face's normal weight where the face has no light cut, as
    // Arial has none; a synthesised thin face loses its dots at 45 degrees.
    m_slantedFont = m_font;
    // Scroll bars that are not needed show disabled, so the grid does not jump when one appears.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Move events then arrive with no button held, which mouseMoveEvent uses to take the focus.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_autoScroll.setTimerType(Qt::PreciseTimer);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { OnAutoScroll(); });
    // Gives m_cell a nonzero value before any paint or hit test divides by it.
    Layout();
}

// Every column vector grows together with m_rowTexts; this equal length is what lets the other
// methods index cells after checking only the row and column counts.
void CGridCtrl::AddRow(const QString& text, int data, bool redraw)
{
    m_rowTexts << text;
    m_rowData.push_back(data);
    for (auto& column : m_columns)
        column.push_back(kNone);
    if (redraw)
        Refresh();
}

// The new column gets an empty cell for each existing row, so rows and columns may be added in any
// order. A row that ran through all columns no longer does, because its last cell is now empty.
void CGridCtrl::AddColumn(const QString& text, bool redraw)
{
    m_columnTexts << text;
    m_columns.emplace_back(m_rowTexts.size(), kNone);
    if (redraw)
        Refresh();
}

// Returns false both for an empty row and for one out of range, with first and last set to -1 in
// either case.
bool CGridCtrl::GetRowSpan(int row, int* first, int* last) const
{
    *first = *last = -1;
    if (row < 0 || row >= GetRowCount())
        return false;
    for (int k = 0; k < GetColumnCount(); ++k) {
        if (m_columns[size_t(k)][size_t(row)] != kNone) {
            if (*first < 0)
                *first = k;
            *last = k;
        }
    }
    return *first >= 0;
}

// Sets every cell of the row afresh, which keeps the span unbroken. With six columns, 1 to 3 gives
// none, first, inside, last, none, none; equal ends give a single cell, and a negative first
// clears the row. It neither checks the row nor repaints, so callers do both.
void CGridCtrl::RewriteRow(int row, int first, int last)
{
    for (int k = 0; k < GetColumnCount(); ++k) {
        uint8_t state = kNone;
        if (first >= 0 && k >= first && k <= last)
            state = first == last ? kSingle : k == first ? kFirst : k == last ? kLast : kInside;
        m_columns[size_t(k)][size_t(row)] = state;
    }
}

// Widens the span just enough to take in col: 2 to 3 with col 6 becomes 2 to 6. A col already
// inside leaves the span as it is, so this never shortens one.
void CGridCtrl::SetCell(int row, int col)
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return;
    int first, last;
    if (GetRowSpan(row, &first, &last))
        RewriteRow(row, std::min(first, col), std::max(last, col));
    else
        RewriteRow(row, col, col);
    InvalidateStrip(row);
}

// Replaces the old span. The ends may come in either order, as they do when a drag passes its
// anchor; an end out of range leaves the row untouched.
void CGridCtrl::SetRowSpan(int row, int col, int endCol)
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount() || endCol < 0 ||
        endCol >= GetColumnCount())
        return;
    RewriteRow(row, std::min(col, endCol), std::max(col, endCol));
    InvalidateStrip(row);
}

// The column is only checked, never used to choose cells. Passing 0, as the mouse handler does,
// also makes the call do nothing while there are no columns.
void CGridCtrl::ToggleRowThrough(int row, int col)
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return;
    if (IsRowThrough(row))
        RewriteRow(row, -1, -1);
    else
        RewriteRow(row, 0, GetColumnCount() - 1);
    InvalidateStrip(row);
}

int CGridCtrl::IsCellSet(int row, int col) const
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return kNone;
    return m_columns[size_t(col)][size_t(row)];
}

int CGridCtrl::GetRowData(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rowData[size_t(row)] : -1;
}

// Testing the two end cells is enough because RewriteRow leaves no gaps in a span.
bool CGridCtrl::IsRowThrough(int row) const
{
    const int columns = GetColumnCount();
    return columns > 0 && IsCellSet(row, 0) != kNone && IsCellSet(row, columns - 1) != kNone;
}

void CGridCtrl::Refresh()
{
    Layout();
    viewport()->update();
}

// Label texts 80 and 60 pixels wide for rows and columns, an average character of 8 and a text
// height of 17 give a label height of 88, a left margin of 76 and a cell of 22. Ten rows then need
// 220 + 76 + 88 = 384 pixels, the last 88 because the final slanted label leans that far past its
// strip.
void CGridCtrl::Layout()
{
    const QFontMetrics slanted(m_slantedFont);
    const QFontMetrics normal(m_font);
    int widestColumn = 0;
    for (const QString& text : m_columnTexts)
        widestColumn = std::max(widestColumn, normal.horizontalAdvance(text));
    int widestRow = 0;
    for (const QString& text : m_rowTexts)
        widestRow = std::max(widestRow, slanted.horizontalAdvance(text));
    const int average = slanted.averageCharWidth();
    m_labelHeight = average + widestRow;
    m_top = m_labelHeight + kBand;
    m_left = widestColumn + 2 * average;
    m_textHeight = normal.height();
    const int cell = m_textHeight + 5;
    // Pictures depend on the cell size, so they are redrawn only when it changes or when none
    // exist yet. m_cell must be stored before PreparePictures reads it.
    const bool newSize = cell != m_cell || m_throughOn.isNull();
    m_cell = cell;
    m_totalWidth = m_cell * GetRowCount() + m_left + m_labelHeight;
    m_totalHeight = m_cell * GetColumnCount() + m_top;
    if (newSize)
        PreparePictures();
    UpdateScrollBars();
}

void CGridCtrl::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    // Contents 384 wide in a 300 pixel viewport scroll from 0 to 84; contents that fit get the
    // range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_totalWidth - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setSingleStep(m_cell);
    verticalScrollBar()->setRange(0, std::max(0, m_totalHeight - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setSingleStep(m_cell);
}

void CGridCtrl::PreparePictures()
{
    // One pixel less than the cell, so that a picture drawn one pixel in from the grid line does
    // not cover the next line.
    const int size = m_cell - 1;
    const qreal centre = size / 2.0;
    const qreal radius = size * 0.3;
    const QColor ball(160, 0, 0);
    const QColor stick(40, 40, 40);
    auto picture = [&](bool up, bool down, bool withBall) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal half = std::max(2.0, size * 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(stick);
        // The stick is drawn before the ball, which then covers its end. Half sticks meet at the
        // cell edges, so pictures stacked along a span look like one bar with a ball at each end.
        if (up || down) {
            const qreal top = up ? 0 : centre;
            const qreal bottom = down ? size : centre;
            painter.drawRect(QRectF(centre - half / 2, top, half, bottom - top));
        }
        if (withBall) {
            painter.setBrush(ball);
            painter.drawEllipse(QPointF(centre, centre), radius, radius);
        }
        return pixmap;
    };
    // The array is indexed by state minus one, as in paintEvent; kNone has no picture.
    m_statePictures[kFirst - 1] = picture(false, true, true);
    m_statePictures[kLast - 1] = picture(true, false, true);
    m_statePictures[kInside - 1] = picture(true, true, false);
    m_statePictures[kSingle - 1] = picture(false, false, true);
    auto through = [&](const QColor& colour) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QFont font = m_font;
        font.setBold(true);
        font.setPixelSize(std::max(6, size * 3 / 5));
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("TH"));
        return pixmap;
    };
    m_throughOn = through(QColor(0, 0, 255));
    m_throughOff = through(QColor(128, 128, 128));
}

// Covers the band and the cells down to the bottom of the contents or of the viewport, whichever
// is lower, in viewport coordinates. The slanted label is left out because a change of state does
// not alter it. The extra pixel of width takes in the right grid line.
QRect CGridCtrl::StripRect(int row) const
{
    const QPoint origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int left = m_left + m_cell * row;
    const int top = m_top - kBand;
    return QRect(left, top, m_cell + 1, std::max(m_totalHeight, viewport()->height() + origin.y()) - top)
        .translated(-origin);
}

QPoint CGridCtrl::CellCenter(int row, int col) const
{
    const QPoint origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QPoint(m_left + m_cell * row + m_cell / 2, m_top + m_cell * col + m_cell / 2) - origin;
}

void CGridCtrl::InvalidateStrip(int row)
{
    // Only queues the repaint, so several changes made in one go can be painted together.
    viewport()->update(StripRect(row));
}

void CGridCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QColor background = palette().color(isEnabled() ? QPalette::Base : QPalette::Button);
    painter.fillRect(event->rect(), background);
    const QPoint origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // From here on everything is in content coordinates, matching the translated painter.
    const QRect visible = (event->rect() & viewport()->rect()).translated(origin);
    painter.translate(-origin);
    painter.setPen(palette().color(QPalette::Text));

    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    const int cellsRight = m_left + m_cell * rows;
    const int cellsBottom = m_top + m_cell * columns;
    // The strips and lines that meet the area to paint; a label reaches H to the right of its strip.
    const int firstRow = std::clamp(FloorDiv(visible.left() - m_left - m_labelHeight, m_cell), 0, rows);
    // The end is exclusive. With a left margin of 76, cells of 22 and a visible right edge at 150,
    // 74 / 22 gives 3, so strips up to index 3 are drawn and the end is 4.
    const int endRow = std::clamp(FloorDiv(visible.right() - m_left, m_cell) + 1, 0, rows);
    const int firstColumn = std::clamp(FloorDiv(visible.top() - m_top, m_cell), 0, columns);
    const int endColumn = std::clamp(FloorDiv(visible.bottom() - m_top, m_cell) + 1, 0, columns);

    if (visible.top() < m_labelHeight) {
        painter.setFont(m_slantedFont);
        const int descent = QFontMetrics(m_slantedFont).descent();
        for (int i = firstRow; i < endRow; ++i) {
            const int left = m_left + m_cell * i;
            painter.drawLine(left, m_labelHeight, left + m_labelHeight, 0);
            painter.save();
            // The origin moves to the strip's right edge before turning, so the text rests along
            // the slanted line on that side; raising it by the descent keeps letter tails off the
            // line. Without save and restore the turns would add up from label to label.
            painter.translate(left + m_cell + 1, m_labelHeight);
            painter.rotate(-45);
            painter.drawText(0, -descent, m_rowTexts[i]);
            painter.restore();
        }
        // Each strip draws only its left slanted line, so the last strip needs this one to close
        // it.
        if (endRow == rows && rows > 0) {
            const int left = m_left + m_cell * rows;
            painter.drawLine(left, m_labelHeight, left + m_labelHeight, 0);
        }
    }
    painter.setFont(m_font);
    const int ascent = QFontMetrics(m_font).ascent();
    // A strip's repaint during a drag leaves the column labels alone: text is the dear part.
    const bool labels = visible.left() < m_left;
    for (int k = firstColumn; k < endColumn; ++k) {
        const int top = m_top + m_cell * k;
        painter.drawLine(0, top, cellsRight, top);
        if (labels)
            painter.drawText(5, top + 5 + ascent - 2, m_columnTexts[k]);
    }
    if (columns > 0)
        painter.drawLine(0, cellsBottom, cellsRight, cellsBottom);
    // Runs one past the last strip to draw its right border: ten strips have eleven lines.
    for (int i = firstRow; i <= std::min(endRow, rows); ++i) {
        const int x = m_left + m_cell * i;
        painter.drawLine(x, m_top - kBand, x, cellsBottom);
    }
    for (int i = firstRow; i < endRow; ++i) {
        const int x = m_left + m_cell * i + 1;
        painter.drawPixmap(x, m_top - kBand + 1, IsRowThrough(i) ? m_throughOn : m_throughOff);
        for (int k = firstColumn; k < endColumn; ++k) {
            const uint8_t state = m_columns[size_t(k)][size_t(i)];
            if (state != kNone)
                painter.drawPixmap(x, m_top + m_cell * k + 1, m_statePictures[state - 1]);
        }
    }
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes only the scroll ranges; the cell and label sizes do not depend
    // on it.
    UpdateScrollBars();
}

void CGridCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // The background colour in paintEvent depends on whether the widget is enabled.
    if (event->type() == QEvent::EnabledChange)
        viewport()->update();
}

// Repaints everything instead of shifting pixels; paintEvent reads the new scroll position itself.
void CGridCtrl::scrollContentsBy(int, int)
{
    viewport()->update();
}

QPoint CGridCtrl::ToContent(QPoint viewportPoint) const
{
    return viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Gives -1 left of the first strip and right of the last one.
int CGridCtrl::RowAt(int contentX) const
{
    const int row = FloorDiv(contentX - m_left, m_cell);
    return row >= 0 && row < GetRowCount() ? row : -1;
}

// Clamps instead of failing, so a drag past the top or bottom stays on the first or last column.
// It returns 0 even when there are no columns, so callers must rule that case out.
int CGridCtrl::ColumnAt(int contentY) const
{
    return std::clamp(FloorDiv(contentY - m_top, m_cell), 0, std::max(0, GetColumnCount() - 1));
}

// On the slanted labels, a point moves right by one pixel for each pixel it lies above the band,
// so adding y and subtracting the label height follows the slant down to the strip. With a label
// height of 88, a left margin of 76 and cells of 22, the point (200, 58) maps to x 170 and so to
// row 4.
void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = ToContent(event->position().toPoint());
    m_lastMouse = event->position().toPoint();
    int row = RowAt(at.x());
    if (at.y() >= m_top) {
        // The cells: grabbing an end of the span moves that end; elsewhere a new span starts.
        if (row < 0 || GetColumnCount() == 0)
            return;
        const int col = ColumnAt(at.y());
        int first, last;
        m_anchor = col;
        // The anchor is the end that stays put. On a span from 2 to 6, pressing 6 anchors 2 and
        // moves the other end; pressing 4 anchors 4 and shrinks the span to that cell.
        if (GetRowSpan(row, &first, &last) && (col == first || col == last))
            m_anchor = col == first ? last : first;
        m_dragRow = row;
        m_lastColumn = col;
        m_dragging = true;
        SetRowSpan(row, m_anchor, col);
        return;
    }
    // Above the cells: the band toggles its strip; on the slanted labels the strip is found
    // along the slant.
    if (at.y() < m_top - kBand)
        row = RowAt(at.x() + at.y() - m_top + kBand);
    if (row >= 0)
        ToggleRowThrough(row, 0);
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    setFocus(Qt::MouseFocusReason);
    if (!m_dragging)
        return;
    const int height = viewport()->height();
    // Leaving the viewport at the top or bottom during a drag starts timed scrolling, and coming
    // back stops it. Each move resets the interval to the current distance.
    if (point.y() < 0 || point.y() >= height) {
        const int distance = point.y() < 0 ? -point.y() : point.y() - height;
        m_autoScroll.setInterval(AutoScrollInterval(distance));
        if (!m_autoScroll.isActive())
            m_autoScroll.start();
    } else {
        m_autoScroll.stop();
    }
    DragTo(ColumnAt(ToContent(point).y()));
}

void CGridCtrl::DragTo(int col)
{
    // Moves within one cell would otherwise rewrite and repaint the strip each time.
    if (col == m_lastColumn)
        return;
    m_lastColumn = col;
    SetRowSpan(m_dragRow, m_anchor, col);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_autoScroll.stop();
    m_anchor = m_lastColumn = m_dragRow = -1;
}

// Further out scrolls faster: 5 pixels give 85 ms and 20 give 40 ms, which is the shortest
// interval.
int CGridCtrl::AutoScrollInterval(int distance)
{
    return std::max(40, 100 - 3 * distance);
}

void CGridCtrl::OnAutoScroll()
{
    QScrollBar* bar = verticalScrollBar();
    // The timer runs only while the mouse is outside, so a position that is not below the viewport
    // must be above it. The scroll bar itself stops the value at either end of its range.
    bar->setValue(bar->value() + (m_lastMouse.y() >= viewport()->height() ? m_cell : -m_cell));
    viewport()->repaint();
}

void CGridCtrl::wheelEvent(QWheelEvent* event)
{
    // Exactly Ctrl scrolls sideways.
    QScrollBar* bar = event->modifiers() == Qt::ControlModifier ? horizontalScrollBar() : verticalScrollBar();
    // Falls back to the horizontal angle when the vertical one is zero. Only the sign counts, so
    // each event moves one cell however large its delta.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return;
    bar->setValue(bar->value() + (delta < 0 ? m_cell : -m_cell));
    event->accept();
}

// Empty when the point is outside the strips or there are no columns. Because ColumnAt clamps, a
// point on the labels names the first column and one below the cells the last.
QString CGridCtrl::ToolTipTextAt(QPoint point) const
{
    const QPoint at = ToContent(point);
    const int row = RowAt(at.x());
    if (row < 0 || GetColumnCount() == 0)
        return {};
    const QString text = m_columnTexts[ColumnAt(at.y())] + QStringLiteral(" --- ") + m_rowTexts[row];
    return text.left(kToolTipChars);
}

bool CGridCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipTextAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tip stays while the cursor is within 3 pixels of where it was asked for.
            QToolTip::showText(help->globalPos(), text, viewport(), QRect(help->pos() - QPoint(3, 3), QSize(7, 7)),
                               30000);
        }
        return true;
    }
    // Other events must reach the base class, which passes them on to the paint, mouse, wheel and
    // resize handlers above.
    return QAbstractScrollArea::viewportEvent(event);
}
