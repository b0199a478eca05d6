/*
 * Orders list rows by several columns and draws the header that shows the current sort. A sort
 * node keeps a history of chosen columns, newest first, and compares rows by going through it
 * until one column differs. The header learns the sort column and direction from a WM_SETSORTARROW
 * message and then paints that section itself. Column widths go to the profile under the node's
 * name.
 */
#include "foundation/vxsortnode.h"

#include "foundation/vxprofilekeys.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cstdlib>

// Moves the column to the front of the history and returns its new direction. A new column starts
// ascending, a known one flips. Choosing 2, 3, 2 gives [2 up], [3 up, 2 up], [2 down, 3 up], so
// the earlier choice remains as tie-breaker. Erasing first keeps each column in the history once.
bool CVXSortNode::SetSortColumn(int column)
{
    bool descending = false;
    const auto found = std::find_if(m_history->begin(), m_history->end(),
                                    [column](const SortHistoryEntry& e) { return e.column == column; });
    if (found != m_history->end()) {
        descending = !found->descending;
        m_history->erase(found);
    }
    m_history->insert(m_history->begin(), SortHistoryEntry{column, descending});
    return descending;
}

// Clearing first makes column 1 count as new, so the result is always ascending.
bool CVXSortNode::ResetSort()
{
    ClearSortHistory();
    return SetSortColumn(1);
}

void CVXSortNode::ClearSortHistory()
{
    m_history->clear();
}

// The first column that differs decides, and a descending entry reverses its answer. Rows equal in
// every column give false here and in IsGreater, as a strict ordering for sorting requires.
bool CVXSortNode::IsLess(const CVXSortNode& other) const
{
    for (const SortHistoryEntry& entry : *m_history) {
        const int r = Compare(entry.column, other);
        if (r < 0)
            return !entry.descending;
        if (r > 0)
            return entry.descending;
    }
    return false;
}

bool CVXSortNode::IsGreater(const CVXSortNode& other) const
{
    for (const SortHistoryEntry& entry : *m_history) {
        const int r = Compare(entry.column, other);
        if (r > 0)
            return !entry.descending;
        if (r < 0)
            return entry.descending;
    }
    return false;
}

void CVXSortNode::SaveColumnWidth(int column, int width) const
{
    SaveProfileIndexedInt(GetName(), column, width);
}

// Gives -1 when no width was saved for the column.
int CVXSortNode::LoadColumnWidth(int column) const
{
    return LoadProfileIndexedInt(GetName(), column);
}

CVXQueryHeaderCtrl::CVXQueryHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

bool CVXQueryHeaderCtrl::IsOwnerDrawn(int column) const
{
    return m_ownerDrawn.contains(column);
}

bool CVXQueryHeaderCtrl::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg != WM_SETSORTARROW)
        return vx::CommandTarget::OnMessage(message, result);
    // The sign of lParam is dropped, so 3 and -3 both mean column 3. wParam holds the direction,
    // where 0 draws the upward arrow.
    m_sortColumn = int(std::abs(message.lParam));
    m_direction = int(message.wParam);
    // Columns are added once and stay owner-drawn after the sort moves elsewhere; they are then
    // painted without an arrow.
    if (!m_ownerDrawn.contains(m_sortColumn))
        m_ownerDrawn.append(m_sortColumn);
    viewport()->update();
    result = 1;
    return true;
}

void CVXQueryHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!IsOwnerDrawn(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The frame without text; the text and the arrow are drawn here.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                 : QString();
    const QVariant alignData = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)
                                       : QVariant();
    // Only the horizontal part of the model's alignment is used, because the text is always
    // centred vertically.
    const Qt::Alignment horizontal =
        alignData.isValid() ? Qt::Alignment(alignData.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    const bool isSortColumn = logicalIndex == m_sortColumn;
    const int arrow = 8;
    // The sort column gives up 18 pixels on the right. In a section from x 0 to 99 the text ends
    // at 81 and the arrow spans 85 to 93, so they cannot overlap.
    QRect textRect = rect.adjusted(4, 0, isSortColumn ? -(arrow + 10) : -4, 0);
    const QPoint pos = mapFromGlobal(QCursor::pos());
    // While the left button is held over the section, the text moves one pixel right and down to
    // look pressed.
    if (QApplication::mouseButtons() & Qt::LeftButton && rect.contains(pos))
        textRect.translate(1, 1);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    // The arrow changes the pen, so the painter's state is saved here and restored at the end for
    // whatever is painted next.
    painter->save();
    painter->drawText(textRect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    if (isSortColumn) {
        // A small triangle in the highlight and shadow colours: up for ascending, down for
        // descending.
        const int x = rect.right() - arrow - 6;
        const int cy = rect.center().y();
        const QPoint top(x + arrow / 2, cy - arrow / 2), left(x, cy + arrow / 2), right(x + arrow, cy + arrow / 2);
        const QPoint bottom(x + arrow / 2, cy + arrow / 2), tl(x, cy - arrow / 2), tr(x + arrow, cy - arrow / 2);
        const QPen light(palette().color(QPalette::Light)), shadow(palette().color(QPalette::Dark));
        // With cy at 10, the tip lies at y 6 and the base at y 14; the other branch swaps them.
        if (m_direction == 0) {
            painter->setPen(shadow);
            painter->drawLine(left, top);
            painter->setPen(light);
            painter->drawLine(top, right);
            painter->drawLine(right, left);
        } else {
            painter->setPen(shadow);
            painter->drawLine(tl, tr);
            painter->drawLine(tl, bottom);
            painter->setPen(light);
            painter->drawLine(bottom, tr);
        }
    }
    painter->restore();
}
