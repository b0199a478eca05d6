#include "vxgdi/qpaintergdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <numbers>

QPainterGdi::QPainterGdi(QPainter* painter, const IndexedColourTable& colours, bool printing)
    : m_painter(painter), m_colours(colours), m_printing(printing)
{
    m_painter->setRenderHint(QPainter::Antialiasing, false);
}

QColor QPainterGdi::Colour(int index) const
{
    return QColor::fromRgb(m_colours[uint8_t(index)] | 0xFF000000u);
}

int QPainterGdi::SetROP2(int rop)
{
    const int old = m_state.rop;
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_state.rop = rop;
    return old;
}

void QPainterGdi::ApplyRop()
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (!m_printing) {
        if (m_state.rop == R2_MERGEPEN)
            mode = QPainter::RasterOp_SourceOrDestination;
        else if (m_state.rop == R2_XORPEN)
            mode = QPainter::RasterOp_SourceXorDestination;
        else if (m_state.rop == R2_MASKPEN)
            mode = QPainter::RasterOp_SourceAndDestination;
    }
    m_painter->setCompositionMode(mode);
}

void QPainterGdi::ApplyPen()
{
    if (m_state.penStyle == PS_NULL) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    Qt::PenStyle style = Qt::SolidLine;
    if (m_state.penStyle == PS_DASH)
        style = Qt::DashLine;
    else if (m_state.penStyle == PS_DOT)
        style = Qt::DotLine;
    else if (m_state.penStyle == PS_DASHDOT)
        style = Qt::DashDotLine;
    else if (m_state.penStyle == PS_DASHDOTDOT)
        style = Qt::DashDotDotLine;
    QPen pen(Colour(m_state.penIndex), m_state.penWidth <= 1 ? 0 : m_state.penWidth, style, Qt::RoundCap,
             Qt::RoundJoin);
    m_painter->setPen(pen);
}

void QPainterGdi::ApplyBrush()
{
    if (m_state.brushIndex < 0)
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(Colour(m_state.brushIndex));
}

void QPainterGdi::SelectPen(int style, int width, int index)
{
    m_state.penStyle = style;
    m_state.penWidth = std::max(width, 0);
    m_state.penIndex = index;
}

void QPainterGdi::SetOrigin(QPoint origin)
{
    m_painter->translate(m_state.origin - origin);
    m_state.origin = origin;
}

void QPainterGdi::SetClipRect(const QRect& rect)
{
    m_painter->setClipRect(rect.normalized());
}

void QPainterGdi::ClearClip()
{
    m_painter->setClipping(false);
}

void QPainterGdi::SaveDC()
{
    m_painter->save();
    m_saved.push_back(m_state);
}

void QPainterGdi::RestoreDC()
{
    if (m_saved.empty())
        return;
    m_painter->restore();
    m_state = m_saved.back();
    m_saved.pop_back();
}

void QPainterGdi::LineTo(int x, int y)
{
    const QPoint from = m_state.position;
    m_state.position = {x, y};
    if (m_state.penStyle == PS_NULL)
        return;
    ApplyRop();
    ApplyPen();
    m_painter->drawLine(from, QPoint(x, y));
}

void QPainterGdi::Polyline(const QPoint* points, int count)
{
    if (count < 2 || m_state.penStyle == PS_NULL)
        return;
    ApplyRop();
    ApplyPen();
    m_painter->drawPolyline(points, count);
}

void QPainterGdi::Polygon(const QPoint* points, int count)
{
    PolyPolygon(points, &count, 1);
}

void QPainterGdi::PolyPolygon(const QPoint* points, const int* counts, int polygons)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QPoint* p = points;
    for (int k = 0; k < polygons; ++k) {
        const int n = counts[k];
        if (n >= 2) {
            path.moveTo(p[0]);
            for (int i = 1; i < n; ++i)
                path.lineTo(p[i]);
            path.closeSubpath();
        }
        p += std::max(n, 0);
    }
    ApplyRop();
    ApplyPen();
    ApplyBrush();
    m_painter->drawPath(path);
}

void QPainterGdi::Rectangle(int left, int top, int right, int bottom)
{
    ApplyRop();
    ApplyPen();
    ApplyBrush();
    const QRect r = QRect(QPoint(left, top), QPoint(right, bottom)).normalized();
    m_painter->drawRect(QRect(r.left(), r.top(), r.width() - 2, r.height() - 2));
}

void QPainterGdi::Ellipse(int left, int top, int right, int bottom)
{
    ApplyRop();
    ApplyPen();
    ApplyBrush();
    m_painter->drawEllipse(QRectF(left, top, right - left, bottom - top).normalized());
}

void QPainterGdi::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    if (m_state.penStyle == PS_NULL)
        return;
    const double cx = (double(left) + right) / 2.0, cy = (double(top) + bottom) / 2.0;
    const double a0 = std::atan2(-(ys - cy), xs - cx);
    const double a1 = std::atan2(-(ye - cy), xe - cx);
    constexpr double twoPi = 2.0 * std::numbers::pi;
    double sweep = std::fmod(a1 - a0 + 2.0 * twoPi, twoPi);
    if (sweep == 0.0)
        sweep = twoPi;
    ApplyRop();
    ApplyPen();
    const double toDeg16 = 16.0 * 180.0 / std::numbers::pi;
    m_painter->drawArc(QRectF(left, top, right - left, bottom - top).normalized(), int(std::lround(a0 * toDeg16)),
                       int(std::lround(sweep * toDeg16)));
}

void QPainterGdi::SetPixel(int x, int y, int index)
{
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(QRect(x, y, 1, 1), Colour(index));
}

void QPainterGdi::PatBlt(int x, int y, int width, int height, uint32_t rop)
{
    const QRect r = QRect(x, y, width, height).normalized();
    switch (rop) {
    case PATCOPY:
        if (m_state.brushIndex >= 0) {
            m_painter->setCompositionMode(QPainter::CompositionMode_Source);
            m_painter->fillRect(r, Colour(m_state.brushIndex));
        }
        break;
    case BLACKNESS:
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        m_painter->fillRect(r, Qt::black);
        break;
    case WHITENESS:
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        m_painter->fillRect(r, Qt::white);
        break;
    case PATINVERT:
        if (m_state.brushIndex >= 0 && !m_printing) {
            m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            m_painter->fillRect(r, Colour(m_state.brushIndex));
        }
        break;
    default:
        break;
    }
}

namespace {
QFont PrintFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}
} // namespace

QSize QPainterGdi::TextExtent(const QString& text)
{
    const QFontMetrics fm(PrintFont(), m_painter->device());
    return {fm.horizontalAdvance(text), fm.height()};
}

void QPainterGdi::DrawText(const QString& text, const QRect& rect, int flags)
{
    const QSize extent = TextExtent(text);
    const int x = (flags & DT_CENTER) ? rect.left() + (rect.width() - extent.width()) / 2 : rect.left();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_state.bkMode != TRANSPARENT && m_state.bkIndex >= 0)
        m_painter->fillRect(QRect(QPoint(x, rect.top()), extent), Colour(m_state.bkIndex));
    m_painter->setFont(PrintFont());
    m_painter->setPen(Colour(m_state.textIndex));
    m_painter->drawText(x, rect.top() + QFontMetrics(PrintFont(), m_painter->device()).ascent(), text);
}
