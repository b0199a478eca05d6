// The wizard's lists and the column view's markers.

#include "vxai/vxttalistctrl.h"

#include "vx/commandtarget.h"
#include "vx/controlid.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cmath>

namespace {

// Control characters (a tab above all) take one blank cell each, so that every character of a
// raw line stands in its own cell under the ruler and the markers.
QString CellText(const QString& line)
{
    // Only this copy is changed: the node's own line keeps its tabs, and the length stays the
    // same.
    QString text = line;
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return text;
}

} // namespace

// ---- CVXALALinesModel ------------------------------------------------------------------------

CVXALALinesModel::CVXALALinesModel(QObject* parent) : QAbstractTableModel(parent) {}

// Shows the half-open range from first to last of lines. The model stores the pointer and reads
// the nodes whenever a cell is asked for, so the vector must stay alive and unchanged until the
// next Show() or Clear().
void CVXALALinesModel::Show(const std::vector<CVXALAListNode>* lines, int first, int last, Kind kind, int fieldCount,
                            const QString& heading)
{
    beginResetModel();
    m_lines = lines;
    const int n = lines ? int(lines->size()) : 0;
    // Both ends are brought into the list, and last never falls below first. With 10 lines, first
    // 8 and last 5 give m_first 8 and a count of 0 rather than -3.
    m_first = std::clamp(first, 0, n);
    m_count = std::clamp(last, m_first, n) - m_first;
    m_kind = kind;
    // The kind and the field count must be set before m_widest is sized below, because
    // columnCount() reads them.
    m_fieldCount = kind == Kind::Fields ? std::max(fieldCount, 0) : 0;
    m_heading = heading;
    // The widest texts, once per refill: the lists size their columns by them.
    m_widest.assign(size_t(columnCount()), 0);
    for (int row = 0; row < m_count; ++row) {
        const CVXALAListNode& node = Node(row);
        switch (kind) {
        case Kind::Numbered:
            m_widest[1] = std::max(m_widest[1], int(node.GetLine().size()));
            break;
        case Kind::Raw:
            m_widest[0] = std::max(m_widest[0], int(node.GetLine().size()));
            break;
        case Kind::Fields:
            // A line may hold fewer fields than there are columns, or more; only those that have
            // both a field and a column are measured.
            for (int k = 0; k < std::min(m_fieldCount, node.GetFieldCount()); ++k)
                m_widest[size_t(k)] = std::max(m_widest[size_t(k)], int(node.GetFieldView(k).size()));
            break;
        }
    }
    // The last row carries the largest number, so its digits decide the width. With m_first 95 and
    // 10 rows that is 105, three characters.
    if (kind == Kind::Numbered)
        m_widest[0] = int(QString::number(m_first + m_count).size());
    endResetModel();
}

// Lets go of the lines before their owner drops or rebuilds them. Kind, field count and heading
// are passed on as they are, so the columns stay and only the rows go.
void CVXALALinesModel::Clear()
{
    Show(nullptr, 0, 0, m_kind, m_fieldCount, m_heading);
}

int CVXALALinesModel::rowCount(const QModelIndex& parent) const
{
    // In a table model a cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_count;
}

int CVXALALinesModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    switch (m_kind) {
    case Kind::Numbered: return 2;
    case Kind::Raw: return 1;
    case Kind::Fields: return m_fieldCount;
    }
    return 0;
}

QVariant CVXALALinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == Qt::TextAlignmentRole)
        return m_kind == Kind::Numbered && index.column() == 0 ? int(Qt::AlignCenter)
                                                               : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const CVXALAListNode& node = Node(index.row());
    switch (m_kind) {
    case Kind::Numbered:
        // The number counts in the whole list, not in the shown range: with m_first 4 the top row
        // reads 5.
        return index.column() == 0 ? QString::number(m_first + index.row() + 1) : CellText(node.GetLine());
    case Kind::Raw:
        return CellText(node.GetLine());
    case Kind::Fields:
        return node.GetField(index.column());
    }
    return {};
}

QVariant CVXALALinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Show() gives m_widest one entry for each column, so this test also bounds the index below.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    // FitColumns() asks for the width in characters through this role, and so needs nothing but
    // the general model interface.
    if (role == WidestTextRole)
        return m_widest[size_t(section)];
    if (role != Qt::DisplayRole)
        return {};
    switch (m_kind) {
    case Kind::Numbered: return QString();
    case Kind::Raw: return m_heading;
    case Kind::Fields: return CVXALAListNode::GetFieldName(section);
    }
    return {};
}

// ---- CVXTTAListCtrl --------------------------------------------------------------------------

CVXTTAListCtrl::CVXTTAListCtrl(QWidget* parent) : QTableView(parent)
{
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // A text too long for its column is cut off at the edge. An ellipsis would take the place of
    // characters and upset the count of cells.
    setTextElideMode(Qt::ElideNone);
    // Scrolling by item makes the bar's value a row number, which TopRow() and SetTopRow() rely
    // on. Sideways the list moves by pixels, so TextLeft() can take on any offset.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // The signal comes for the user's scrolling and for setValue() alike; m_quiet tells the two
    // apart.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ReportScroll(); });
}

void CVXTTAListCtrl::SetFixedFont()
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A QFont holds its size either in points or in pixels and answers -1 for the other. Only the
    // family changes here; the size the widget had is kept.
    if (font().pointSizeF() > 0)
        fixed.setPointSizeF(font().pointSizeF());
    else if (font().pixelSize() > 0)
        fixed.setPixelSize(font().pixelSize());
    setFont(fixed);
    // The heading needs the same font as the cells, or the ruler's characters would drift away
    // from those below.
    horizontalHeader()->setFont(fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
}

double CVXTTAListCtrl::Pitch() const
{
    // Measured over many cells: a fractional advance adds up along a long line.
    constexpr int kCells = 64;
    return QFontMetricsF(font()).horizontalAdvance(QString(kCells, u' ')) / kCells;
}

// The column's position already includes the horizontal scrolling, so the result turns negative
// once the start of the column is scrolled out on the left.
int CVXTTAListCtrl::TextLeft(int column) const
{
    // Where the item views of the styles start a cell's text: the focus frame's margin and one.
    return columnViewportPosition(column) + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

// Sets each column to its widest text or its heading, whichever needs more. Call it after Show()
// and SetFixedFont(), as widths do not follow later changes by themselves. With 20 characters, a
// pitch of 7.5 and a focus margin of 2, the width is 150 + 8 = 158 pixels.
void CVXTTAListCtrl::FitColumns()
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const double pitch = Pitch();
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    // The heading is measured in the header's own font, which need not be that of the cells.
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    const int columns = m->columnCount();
    for (int c = 0; c < columns; ++c) {
        const int chars = m->headerData(c, Qt::Horizontal, CVXALALinesModel::WidestTextRole).toInt();
        const QString heading = m->headerData(c, Qt::Horizontal).toString();
        int width = int(std::ceil(chars * pitch)) + cellMargin;
        if (!heading.isEmpty())
            width = std::max(width, headerMetrics.horizontalAdvance(heading) + headerMargin);
        // A single column fills the list at least.
        if (columns == 1)
            width = std::max(width, viewport()->width());
        setColumnWidth(c, width);
    }
}

int CVXTTAListCtrl::TopRow() const
{
    return verticalScrollBar()->value();
}

// setValue() emits valueChanged before it returns, so raising the flag around this one call is
// enough to keep ReportScroll() silent. Without it two lists that follow each other would keep
// answering.
void CVXTTAListCtrl::SetTopRow(int row)
{
    m_quiet = true;
    verticalScrollBar()->setValue(row);
    m_quiet = false;
}

int CVXTTAListCtrl::RowsPerPage() const
{
    const int height = verticalHeader()->defaultSectionSize();
    // Counts whole rows only: 205 pixels at 20 a row give 10. The result is at least 1, even in a
    // list lower than one row.
    return height > 0 ? std::max(1, viewport()->height() / height) : 1;
}

// Sends the list's control id along, by which the page tells its lists apart. If no parent is a
// command target, nothing is reported.
void CVXTTAListCtrl::ReportScroll()
{
    if (m_quiet)
        return;
    // The page is the nearest enclosing command target.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (vx::AsCommandTarget(w)) {
            vx::PostMessage(w, WM_TTA_LIST_SCROLLED, uintptr_t(vx::ControlId(this)), 0);
            return;
        }
    }
}

// ---- CVXTTAColumnListCtrl --------------------------------------------------------------------

namespace {

// The heading of the column view: the ruler's characters in the cells' own places, and a marker
// above every column start.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(CVXTTAColumnListCtrl* list) : QHeaderView(Qt::Horizontal, list), m_list(list) {}

    // The markers stand in a strip of their own below the ruler, so that no digit is hidden.
    static constexpr int kMarkerStrip = 7;

    QSize sizeHint() const override
    {
        // The extra height is what paintSection() leaves free below the text and paintEvent()
        // fills with the markers.
        QSize size = QHeaderView::sizeHint();
        size.rheight() += kMarkerStrip;
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // With the text removed the style paints only the background and frame. The ruler is drawn
        // below at the cells' own text position, which the style would not keep to.
        option.text.clear();
        // The style leaves its own clip behind.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
        const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        if (text.isEmpty())
            return;
        painter->save();
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        // Subtracting the column's position leaves only the text margin inside a cell. The
        // scrolling is already in rect.left() and must not count twice.
        const int left = rect.left() + m_list->TextLeft(logicalIndex) - m_list->columnViewportPosition(logicalIndex);
        painter->drawText(QRect(left, rect.top(), rect.right() - left, rect.height() - kMarkerStrip),
                          Qt::AlignLeft | Qt::AlignVCenter, text);

        painter->restore();
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The sections are painted first, since they would otherwise cover the markers.
        QHeaderView::paintEvent(event);
        const std::vector<int> xs = m_list->VisibleMarkers();
        if (xs.empty())
            return;
        QPainter painter(viewport());
        painter.setPen(Qt::red);
        painter.setBrush(Qt::red);
        const int half = std::max(1, int(m_list->Pitch() / 2));
        // Keeps the triangle inside the strip. At a height of 30 the ruler's text ends above 23,
        // and the marker reaches from 24 to 28.
        const int bottom = viewport()->height() - 2;
        for (int x : xs) {
            // Pointing down at the starting character's cell.
            const int c = x + half;
            painter.drawPolygon(QPolygon({QPoint(c - 3, bottom - 4), QPoint(c + 3, bottom - 4), QPoint(c, bottom)}));
        }
    }

private:
    CVXTTAColumnListCtrl* m_list;
};

} // namespace

CVXTTAColumnListCtrl::CVXTTAColumnListCtrl(QWidget* parent) : CVXTTAListCtrl(parent)
{
    // The new header replaces the one the base constructor set up, so alignment and highlighting
    // have to be set again here.
    auto* header = new ColumnHeader(this);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    setHorizontalHeader(header);
}

// Positions count from 1, and smaller ones are ignored. The list stays sorted and without
// duplicates: adding 5 to 1 and 10 gives 1, 5, 10, and adding 5 again changes nothing.
void CVXTTAColumnListCtrl::AddColumnStart(int pos)
{
    if (pos < 1)
        return;
    m_columnStarts.push_back(pos);
    std::sort(m_columnStarts.begin(), m_columnStarts.end());
    m_columnStarts.erase(std::unique(m_columnStarts.begin(), m_columnStarts.end()), m_columnStarts.end());
}

void CVXTTAColumnListCtrl::RemoveColumnStart(int pos)
{
    m_columnStarts.erase(std::remove(m_columnStarts.begin(), m_columnStarts.end(), pos), m_columnStarts.end());
}

void CVXTTAColumnListCtrl::ClearColumnStarts()
{
    m_columnStarts.clear();
}

// Rounds after multiplying, so the error does not grow along the line. With a pitch of 7.8,
// position 101 lies 780 pixels in; a pitch rounded to 8 would give 800. The 64-bit result holds
// positions far beyond the int range.
int64_t CVXTTAColumnListCtrl::MarkerX(int pos) const
{
    return int64_t(TextLeft(0)) + std::llround(double(int64_t(pos) - 1) * Pitch());
}

std::vector<int> CVXTTAColumnListCtrl::VisibleMarkers() const
{
    std::vector<int> xs;
    // Without a model there is no column 0 to measure from.
    if (!model())
        return xs;
    const int right = viewport()->width();
    for (int pos : m_columnStarts) {
        const int64_t x = MarkerX(pos);
        // The starts are sorted, so all that follow lie beyond the right edge too. Those scrolled
        // out on the left are skipped one by one, and what remains fits an int.
        if (x >= right)
            break;
        if (x >= 0)
            xs.push_back(int(x));
    }
    return xs;
}

void CVXTTAColumnListCtrl::paintEvent(QPaintEvent* event)
{
    // The cells go first so that the lines lie on top of them. Header and body both take their
    // places from VisibleMarkers(), which keeps each triangle with its line.
    CVXTTAListCtrl::paintEvent(event);
    const std::vector<int> xs = VisibleMarkers();
    if (xs.empty())
        return;
    QPainter painter(viewport());
    // A pen of width 0 is cosmetic: one pixel wide whatever the painter's scaling.
    painter.setPen(QPen(Qt::red, 0));
    const int bottom = viewport()->height();
    for (int x : xs)
        painter.drawLine(x, 0, x, bottom);
}
