/*
 * Draws toolbar icons with vector shapes instead of loading images. A table maps command ids to
 * drawing functions, which share a few helpers for pages, eyes, arrows and mirrored shapes.
 * VXToolBarIcon looks a command up, runs its function once on a scaled painter and keeps the
 * finished icon for later calls. Each drawing starts with a fresh painter, a thin dark pen and no
 * brush, so it may change these without restoring them.
 */
#include "toolbaricons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

// Each icon is drawn on a 16 x 16 grid and rendered at 32 pixels, so that it stays sharp on
// larger toolbars too.
constexpr int kGrid = 16;
constexpr int kPixels = 32;

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 90, 170);
const QColor kYellow(235, 195, 70);
const QColor kRed(190, 40, 40);
const QColor kGreen(40, 140, 60);

using Draw = std::function<void(QPainter&)>;

// Outlines a sheet whose top right corner is cut by 3 units, then draws the fold's two edges. It
// uses the caller's pen but leaves the brush white, so a page drawn over another shape hides what
// lies below.
void Page(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
    p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
}

void Eye(QPainter& p)
{
    QPainterPath eye;
    eye.moveTo(1.5, 8);
    // The control point only pulls the curve: with 1.5 as its height the lid peaks at 4.75, half
    // way from the corners' 8. The lower lid mirrors this at 11.25, which leaves room for the
    // pupil from 5.5 to 10.5.
    eye.quadTo(8, 1.5, 14.5, 8);
    eye.quadTo(8, 14.5, 1.5, 8);
    p.setBrush(kPaper);
    p.drawPath(eye);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
}

// Draws the shaft and a filled head in the current pen's colour, so the pen must be set first. The
// two points must differ, because their distance is a divisor. The brush stays changed afterwards.
void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    // d is the unit vector along the shaft and n the one across it. The head is 3 units long and 4
    // wide: from (5, 11) to (14, 2) its rear corners fall near (13.3, 5.5) and (10.5, 2.7).
    const QPointF n(-d.y(), d.x());
    QPolygonF head({to, to - 3 * d + 2 * n, to - 3 * d - 2 * n});
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
}

void Mirror(QPainter& p, bool aboutX)
{
    p.save();
    if (!aboutX) {
        // Together these send (x, y) to (16 - y, x), so the horizontal axis at y = 8 becomes the
        // vertical one at x = 8 and a single drawing serves both mirrors. The move must come
        // before the turn, or the shape would land outside the grid.
        p.translate(16, 0);
        p.rotate(90);
    }
    p.setPen(QPen(kRed, 1, Qt::DashLine));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(4, 6.5), QPointF(12, 6.5), QPointF(4, 1.5)}));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({QPointF(4, 9.5), QPointF(12, 9.5), QPointF(4, 14.5)}));
    p.restore();
}

const QHash<uint32_t, Draw>& Drawings()
{
    // Built on the first call and shared afterwards. The functions run only when an icon is made,
    // so building the table draws nothing.
    static const QHash<uint32_t, Draw> drawings = {
        {57600, [](QPainter& p) { Page(p, QRectF(3, 1.5, 10, 13)); }}, // New
        {57601,
         [](QPainter& p) { // Open: a folder
             p.setBrush(kYellow);
             p.drawPolygon(QPolygonF({QPointF(1.5, 4), QPointF(6, 4), QPointF(7.5, 5.5), QPointF(14.5, 5.5),
                                      QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
             p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
         }},
        {57603,
         [](QPainter& p) { // Save: a disk
             p.setBrush(kBlue);
             p.drawRect(QRectF(2, 2, 12, 12));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4.5, 2, 7, 4.5));
             p.drawRect(QRectF(4, 9, 8, 5));
         }},
        {57635,
         [](QPainter& p) { // Cut: scissors
             p.drawLine(QPointF(4, 1.5), QPointF(10.5, 10));
             p.drawLine(QPointF(12, 1.5), QPointF(5.5, 10));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
             p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
         }},
        {57634,
         [](QPainter& p) { // Copy: two pages
             Page(p, QRectF(1.5, 1.5, 8, 10));
             // Drawn second, so its white fill covers the overlapping part of the first page.
             Page(p, QRectF(6.5, 4.5, 8, 10));
         }},
        {57637,
         [](QPainter& p) { // Paste: a clipboard with a page
             p.setBrush(kYellow);
             p.drawRect(QRectF(2, 2.5, 9, 12));
             p.setBrush(kInk);
             p.drawRect(QRectF(4.5, 1.5, 4, 2));
             Page(p, QRectF(7, 6.5, 7.5, 8));
         }},
        {57643,
         [](QPainter& p) { // Undo: a bent arrow back
             p.setPen(QPen(kBlue, 1.5));
             QPainterPath bend;
             bend.moveTo(13, 13);
             // The curve ends inside the arrowhead drawn below, which hides its blunt end.
             bend.cubicTo(14, 5, 8, 4, 4, 6.5);
             p.setBrush(Qt::NoBrush);
             p.drawPath(bend);
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF({QPointF(2, 7.5), QPointF(6, 3.5), QPointF(6.5, 9)}));
         }},
        {57609,
         [](QPainter& p) { // Print Preview: a page under a lens
             Page(p, QRectF(1.5, 1.5, 9, 12));
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(QColor(200, 225, 255));
             p.drawEllipse(QPointF(9.5, 8.5), 3, 3);
             // The handle starts just outside the rim: (11.7, 10.7) is about 3.1 from the lens's
             // centre, whose radius is 3.
             p.drawLine(QPointF(11.7, 10.7), QPointF(14.5, 13.5));
         }},
        {57607,
         [](QPainter& p) { // Print: a printer
             Page(p, QRectF(4, 1.5, 8, 5));
             p.setBrush(QColor(190, 190, 190));
             p.drawRect(QRectF(1.5, 6.5, 13, 5));
             p.setBrush(kPaper);
             // The lower sheet overlaps the printer's body from 9.5 to 11.5, so it must follow the
             // body to look as if it came out of it.
             p.drawRect(QRectF(4, 9.5, 8, 5));
         }},
        {57664,
         [](QPainter& p) { // About: an "i" in a circle
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             p.setPen(QPen(kPaper, 2));
             p.drawLine(QPointF(8, 7), QPointF(8, 12));
             // A point takes the pen's width, so the 2-unit pen makes the dot of the "i".
             p.drawPoint(QPointF(8, 4.5));
         }},
        {57669,
         [](QPainter& p) { // Help: a pointer with a question mark
             p.setBrush(kPaper);
             p.drawPolygon(QPolygonF({QPointF(2, 1.5), QPointF(2, 12), QPointF(4.5, 9.5), QPointF(6.5, 14),
                                      QPointF(8, 13.3), QPointF(6, 9), QPointF(9.5, 9)}));
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(Qt::NoBrush);
             QPainterPath hook;
             hook.moveTo(9.5, 3.5);
             hook.cubicTo(9.5, 0.5, 14.5, 0.5, 14.5, 3.5);
             hook.cubicTo(14.5, 5.5, 12, 5.5, 12, 7.5);
             p.drawPath(hook);
             p.drawPoint(QPointF(12, 9.5));
         }},
        {33525, [](QPainter& p) { Eye(p); }}, // View All Layers
        {33526,
         [](QPainter& p) { // Hide All Layers: the eye struck through
             Eye(p);
             p.setPen(QPen(kRed, 1.5));
             p.drawLine(QPointF(2, 14), QPointF(14, 2));
         }},
        {33527,
         [](QPainter& p) { // Edit All Layers: a pencil
             p.setBrush(kYellow);
             p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(11, 3), QPointF(13, 5), QPointF(5, 13)}));
             p.setBrush(kInk);
             p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(5, 13), QPointF(1.5, 14.5)}));
         }},
        {32842,
         [](QPainter& p) { // Rotate: a turning arrow
             p.setPen(QPen(kGreen, 1.5));
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
             // The arc runs from 30 to 310 degrees and leaves a gap of 80, with the arrowhead at
             // its 30-degree end.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
             p.setPen(QPen(kGreen, 1));
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(10.5, 0.5), QPointF(14.5, 4.5), QPointF(9.5, 6)}));
         }},
        {32844, [](QPainter& p) { Mirror(p, true); }},  // Mirror about the X axis
        {32845, [](QPainter& p) { Mirror(p, false); }}, // Mirror about the Y axis
        {32892,
         [](QPainter& p) { // Move to Offset: a square and an arrow
             p.setBrush(kBlue);
             p.drawRect(QRectF(1.5, 9.5, 5, 5));
             p.setPen(QPen(kInk, 1.2));
             Arrow(p, QPointF(5, 11), QPointF(14, 2));
         }},
        {32900,
         [](QPainter& p) { // Jump to Offset: a crosshair and an arrow
             p.setPen(QPen(kRed, 1));
             p.drawLine(QPointF(1, 12), QPointF(7, 12));
             p.drawLine(QPointF(4, 9), QPointF(4, 15));
             // Back to the dark pen before Arrow, which would otherwise fill its head with the
             // crosshair's red.
             p.setPen(QPen(kInk, 1.2));
             Arrow(p, QPointF(5.5, 10.5), QPointF(14, 2));
         }},
    };
    return drawings;
}

} // namespace

// The cache has no lock and pixmaps belong to the GUI thread, so call this from there. A command
// without a drawing gets a null icon and is not cached.
QIcon VXToolBarIcon(uint32_t command)
{
    static QHash<uint32_t, QIcon> made;
    if (auto it = made.constFind(command); it != made.constEnd())
        return *it;
    const auto drawing = Drawings().constFind(command);
    // Both calls return the same static table, which makes the two iterators comparable.
    if (drawing == Drawings().constEnd())
        return {};
    QPixmap pixmap(kPixels, kPixels);
    // A new pixmap's contents are undefined, so it is cleared before the drawing, which need not
    // cover all of it.
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while it is still being painted.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // 32 / 16 doubles everything, pen widths included: the grid's centre (8, 8) lands on pixel
        // position (16, 16) and a 1-unit line is 2 pixels wide.
        painter.scale(double(kPixels) / kGrid, double(kPixels) / kGrid);
        painter.setPen(QPen(kInk, 1));
        (*drawing)(painter);
    }
    QIcon icon(pixmap);
    made.insert(command, icon);
    return icon;
}

bool VXHasToolBarIcon(uint32_t command)
{
    // Asks the table alone, so the test neither renders an icon nor fills the cache.
    return Drawings().contains(command);
}
