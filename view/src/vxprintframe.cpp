// The frame of a printed drawing page (header, corner marks, footer), the banner page with its
// legend and logo, and the fonts and texts they use.

#include "view/vxnavview.h"
#include "view/vxprintlogo.h"
#include "view/vxprintrun.h"
#include "view/vxview.h"

#include "foundation/stringcache.h"
#include "vx/document.h"
#include "vx/mdichildwnd.h"
#include "vx/print.h"
#include "vx/profile.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#ifndef LUMORA_VERSION
#define LUMORA_VERSION ""
#endif

namespace {

// Lengths of the frame in device units: the corner marks' arms and the gap after the file name.
constexpr int kMark = 50;
constexpr int kFileGap = 50;
constexpr int kFramePen = 10;

QRect ToQRect(const VXPageRect& r)
{
    return r.ToQRect();
}

// Pixels are points times dots per inch over 72, so 9 points at 600 dpi give 75. The floor of 1 is
// needed because Qt rejects a pixel size of zero.
QFont PointFont(const QFont& face, int points, int dpiY)
{
    QFont font = face;
    font.setPixelSize(std::max(1, points * dpiY / 72));
    return font;
}

} // namespace

// Pure arithmetic: text sizes come in through m, and rectangles go out with a flag for each
// optional item, which PrintPageFrame then draws. Header lines take space from the top edge down,
// footer lines from the bottom edge up, and what is left between the corner marks becomes
// out.drawing.
VXPageFrameLayout VXLayoutPageFrame(const QRect& printable, int dpiX, int dpiY, bool headers, unsigned elements,
                                    bool titled, const VXFrameMetrics& m)
{
    VXPageFrameLayout out;
    // Half an inch comes off each side. The far edges are left plus width and top plus height,
    // since QRect::right() is one less. At 600 dpi a 4800 x 6600 area gives 300, 300, 4500, 6300.
    VXPageRect frame{printable.left() + dpiX / 2, printable.top() + dpiY / 2, printable.left() + printable.width() - dpiX / 2,
                     printable.top() + printable.height() - dpiY / 2};
    out.frame = frame;
    int h = 0;
    if (headers) {
        if (elements & kPrintItemDate) {
            out.date = frame;
            out.datePrinted = true;
            h = m.lineHeight;
        }
        if (elements & kPrintItemFileName) {
            out.file = frame;
            // Date and file name share one line, so the name gives up the date's width and a gap,
            // and frame.top moves only once for both.
            out.file.right -= (out.datePrinted ? m.dateWidth : 0) + kFileGap;
            out.filePrinted = true;
            h = m.lineHeight;
        }
        if (out.datePrinted || out.filePrinted)
            frame.top += h;
        // The header text line is printed even when it is empty.
        out.header = frame;
        h = m.lineHeight;
        frame.top += h;
    }
    // With headers, h still holds a line height, which leaves an empty line under the header text.
    // With the 600 dpi area, a line height of 100 and the date printed, frame.top is 500 and the
    // marks sit at 500 + 100 + 50 = 650; without headers, at 350.
    out.topMarksY = frame.top + h + kMark;
    QPoint position(frame.left, frame.bottom - kMark);
    if (headers) {
        const int lineHeight = h != 0 ? h : m.creatorHeight;
        // Only the footer's top edge moves as items stack up; its bottom stays at frame.bottom.
        // The item rectangles therefore overlap, and each text must be drawn from the top of its
        // own.
        VXPageRect footer{frame.left, frame.bottom - lineHeight, frame.right, frame.bottom};
        int p = 0;
        if (elements & kPrintItemPageNumbers) {
            out.pageNumber = footer;
            out.pageNumberPrinted = true;
            p = m.lineHeight;
        }
        if (titled) {
            out.title = footer;
            out.titlePrinted = true;
            p = std::max(p, m.lineHeight);
            // Page number and title share a line, so p is one line height, not a sum. A titled
            // page moves the footer up by p here and again below: from 6200 to 6000 in the
            // example, against 6100 with a page number alone.
            footer.top -= p;
        }
        if (out.pageNumberPrinted || out.titlePrinted)
            footer.top -= p;
        if (elements & kPrintItemProductInfo) {
            out.creator = footer;
            out.creatorPrinted = true;
            footer.top -= m.creatorHeight;
        }
        position = QPoint(footer.left, footer.top);
    }
    out.bottomMarks = position;
    out.drawing = VXPageRect{frame.left + kMark, out.topMarksY, frame.right - kMark, position.y() - kMark};
    return out;
}

// Shortens in the middle: the last component stays whole and the front loses characters until the
// text fits, as in "/home/bo.../main.brd". If even "..." and the last component are too wide, they
// are returned anyway, so the result can exceed width.
QString VXPathEllipsis(const QString& path, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(path) <= width)
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A text without a slash, such as a window title, gets one. Its head is empty, so the loop is
    // skipped and the last return answers.
    const QString last = slash >= 0 ? path.mid(slash) : QStringLiteral("/") + path;
    const QString head = slash >= 0 ? path.left(slash) : QString();
    // As much of the front as fits before "..." and the last component.
    for (int keep = int(head.size()) - 1; keep >= 0; --keep) {
        const QString candidate = head.left(keep) + QStringLiteral("...") + last;
        if (fm.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return QStringLiteral("...") + last;
}

// *out is written only on success. An empty face takes the first family listed; a named one must
// match a family apart from case, and nothing is substituted.
bool FindPrinterFont(const QString& face, int dpiY, QFont* out)
{
    const QStringList families = QFontDatabase::families();
    QString found;
    if (face.isEmpty()) {
        if (!families.isEmpty())
            found = families.front();
    } else {
        // The face name as the platform took it: at most 31 characters.
        const QString name = face.left(31);
        for (const QString& family : families)
            if (family.compare(name, Qt::CaseInsensitive) == 0) {
                found = family;
                break;
            }
    }
    if (found.isEmpty())
        return false;
    QFont font(found);
    font.setPixelSize(std::max(1, 12 * dpiY / 72));
    font.setItalic(false);
    font.setStretch(QFont::AnyStretch);
    // The same outlines at every resolution, so that a page measures alike on paper and on screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    *out = font;
    return true;
}

// ---- drawing ----

QString CVXPrintRun::FileName() const
{
    // The path wins, then the parent frame's title; the document's own title serves only when
    // there is no frame. A null document is allowed for throughout.
    const vx::Document* doc = m_view.GetDocument();
    if (doc && !doc->GetPathName().isEmpty())
        return doc->GetPathName();
    if (const vx::DocFrame* frame = m_view.GetParentFrame())
        return frame->windowTitle();
    return doc ? doc->GetTitle() : QString();
}

QString CVXPrintRun::CreatorLine() const
{
    return FormatStr(IDS_PRINT_CREATOR, QCoreApplication::applicationName(), QStringLiteral(LUMORA_VERSION));
}

// Returns the font's height, not the text's, so an empty string still advances the caller by a
// line. The font stays set on the painter, which matters to methods that read painter.font() as
// the regular face.
int CVXPrintRun::DrawLine(QPainter& painter, const QFont& font, const VXPageRect& r, int align, const QString& text) const
{
    painter.setFont(font);
    painter.drawText(ToQRect(r), align | Qt::TextSingleLine | Qt::TextDontClip, text);
    return QFontMetrics(font).height();
}

int CVXPrintRun::PrintLabelAndValue(QPainter& painter, const QFont& bold, const VXPageRect& r, const QString& label,
                                    const QString& value, int* width) const
{
    // The regular face is whatever the painter holds on entry, so callers must set it first. The
    // label changes it; drawing the value last puts it back.
    const QFont regular = painter.font();
    const int lw = QFontMetrics(bold).horizontalAdvance(label);
    const int h = DrawLine(painter, bold, r, Qt::AlignLeft | Qt::AlignTop, label);
    VXPageRect v = r;
    v.left += lw;
    DrawLine(painter, regular, v, Qt::AlignLeft | Qt::AlignTop, value);
    if (width)
        *width = lw + QFontMetrics(regular).horizontalAdvance(value);
    return h;
}

// Draws one page's frame, then narrows info.m_rectDraw to the area between the marks for the
// drawing that follows. Only the size of the incoming rectangle counts, so a second call without
// resetting it would inset the narrowed area again. A non-null title reserves its line even when
// the string is empty.
void CVXPrintRun::PrintPageFrame(QPainter& painter, vx::PrintInfo& info, const QString* title)
{
    const CVXPrintInfo& s = Settings();
    const int dpi = info.m_nResolution;
    VXFrameMetrics metrics;
    const QFontMetrics fm(s.m_logFont);
    const QFont small = PointFont(s.m_logFont, 9, dpi);
    metrics.lineHeight = fm.height();
    metrics.dateWidth = fm.horizontalAdvance(s.m_strDate);
    metrics.creatorHeight = QFontMetrics(small).height();
    // The print loop hands every page the printable area as its drawing rectangle.
    const QRect printable(QPoint(0, 0), info.m_rectDraw.size());
    const VXPageFrameLayout f =
        VXLayoutPageFrame(printable, dpi, dpi, s.m_bHeaders, s.m_nElements, title != nullptr, metrics);

    painter.save();
    // Frame lines are 10 units wide on paper; the preview draws them with the plain pen.
    painter.setPen(info.m_bPreview ? QPen(Qt::black, 0) : QPen(Qt::black, kFramePen, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPen linePen = painter.pen();
    painter.setFont(s.m_logFont);
    if (s.m_bHeaders) {
        if (f.datePrinted)
            DrawLine(painter, s.m_logFont, f.date, Qt::AlignRight | Qt::AlignTop, s.m_strDate);
        if (f.filePrinted)
            DrawLine(painter, s.m_logFont, f.file, Qt::AlignLeft | Qt::AlignTop,
                     VXPathEllipsis(FileName(), s.m_logFont, std::max(0, f.file.Width())));
        DrawLine(painter, s.m_logFont, f.header, Qt::AlignHCenter | Qt::AlignTop, s.m_strHeader);
    }
    painter.setPen(linePen);
    // Each upper mark runs inward from the frame's side, then up, away from the drawing: with left
    // 300 and y 650, through 300,650 and 350,650 to 350,600.
    const int y = f.topMarksY;
    painter.drawPolyline(QPolygon({QPoint(f.frame.left, y), QPoint(f.frame.left + kMark, y),
                                   QPoint(f.frame.left + kMark, y - kMark)}));
    painter.drawPolyline(QPolygon({QPoint(f.frame.right, y), QPoint(f.frame.right - kMark, y),
                                   QPoint(f.frame.right - kMark, y - kMark)}));
    if (s.m_bHeaders) {
        if (f.pageNumberPrinted) {
            const bool tiled = s.m_nFormat == kPrintBoard || s.m_nFormat == kPrintBed;
            const QString text = tiled ? FormatStr(IDS_PRINT_FRAME_PAGE_OF, s.m_nColumn, s.m_nRow, info.m_nCurPage,
                                                   qlonglong(s.m_nTotalPages))
                                       : FormatStr(IDS_PRINT_PAGE_OF, info.m_nCurPage, qlonglong(s.m_nTotalPages));
            DrawLine(painter, s.m_logFont, f.pageNumber, Qt::AlignRight | Qt::AlignTop, text);
        }
        if (f.titlePrinted && title)
            DrawLine(painter, s.m_logFont, f.title, Qt::AlignLeft | Qt::AlignTop, *title);
        if (f.creatorPrinted)
            DrawLine(painter, small, f.creator, Qt::AlignHCenter | Qt::AlignTop, CreatorLine());
    }
    painter.setPen(linePen);
    const QPoint b = f.bottomMarks;
    painter.drawPolyline(
        QPolygon({QPoint(b.x(), b.y() - kMark), QPoint(b.x() + kMark, b.y() - kMark), QPoint(b.x() + kMark, b.y())}));
    painter.drawPolyline(QPolygon({QPoint(f.frame.right, b.y() - kMark), QPoint(f.frame.right - kMark, b.y() - kMark),
                                   QPoint(f.frame.right - kMark, b.y())}));
    painter.restore();
    info.m_rectDraw = f.drawing.ToQRect();
}

// r is a cursor: r.top moves down past each block and r.bottom up past the creator line, and the
// format helpers take r by reference to move it too. The notes get what remains, so the order of
// the blocks decides the layout.
void CVXPrintRun::PrintTitleBlock(QPainter& painter, vx::PrintInfo& info)
{
    const CVXPrintInfo& s = Settings();
    const int dpi = info.m_nResolution;
    const QFont regular = s.m_logFont;
    VXPageRect r{dpi / 2, dpi / 2, info.m_rectDraw.width() - dpi / 2, info.m_rectDraw.height() - dpi / 2};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setFont(regular);
    // Nothing of the banner reaches past the frame.
    painter.setClipRect(ToQRect(r));

    const int fileHeight = DrawLine(painter, regular, r, Qt::AlignHCenter | Qt::AlignTop,
                                    VXPathEllipsis(FileName(), regular, std::max(0, r.Width())));
    r.top += int(std::lround(1.5 * fileHeight));

    QFont bold = regular;
    // Relies on a weight scale that ends at 1000: 400 becomes 800, while 600 would give 1200 and
    // is held at 1000.
    bold.setWeight(QFont::Weight(std::min(1000, 2 * int(regular.weight()))));
    bold.setStretch(QFont::AnyStretch);

    // Kept before r.top moves on, because the logo shares this band of three line heights with the
    // date, starting half an inch to the right of it.
    const int top = r.top;
    int w = 0;
    const int h = PrintLabelAndValue(painter, bold, r, LoadStr(IDS_PRINT_PRINTED), s.m_strDate, &w);
    r.top += 3 * h;
    if (s.m_bBannerProductId) {
        PrintLogo(painter, VXPageRect{r.left + dpi / 2 + w, top, r.right, r.top});
        const QFont small = PointFont(regular, 9, dpi);
        const int ch = DrawLine(painter, small, r, Qt::AlignHCenter | Qt::AlignBottom, CreatorLine());
        // DrawLine left the small font on the painter, and PrintLabelAndValue would take it for
        // the regular face. Raising r.bottom then keeps the page number off the creator line.
        painter.setFont(regular);
        r.bottom -= ch;
    }

    static constexpr uint32_t formatWords[] = {IDS_PRINT_SNAPSHOT, IDS_PRINT_FIT, IDS_PRINT_BOARD, IDS_PRINT_BED};
    // The table must keep the order of the format values; a value outside 0 to 3 is pulled to the
    // nearest entry.
    QString format = LoadStr(formatWords[std::clamp(s.m_nFormat, 0, 3)]);
    const std::pair<bool, uint32_t> words[] = {{s.m_bLayerPerPage, IDS_PRINT_PAGE_PER_LAYER},
                                               {s.m_bBottomView, IDS_PRINT_BOTTOM_VIEW},
                                               {s.m_bBestFit, IDS_PRINT_BEST_FIT},
                                               {s.m_bAllBlack, IDS_PRINT_BLACK_AND_WHITE}};
    for (const auto& [on, id] : words)
        if (on)
            format += QStringLiteral(", ") + LoadStr(id);
    r.top += 2 * PrintLabelAndValue(painter, bold, r, LoadStr(IDS_PRINT_FORMAT), format, nullptr);

    // The banner numbers itself 1, whatever info.m_nCurPage holds.
    if (s.m_nElements & kPrintItemPageNumbers)
        DrawLine(painter, regular, r, Qt::AlignRight | Qt::AlignBottom,
                 FormatStr(IDS_PRINT_PAGE_OF, 1, qlonglong(s.m_nTotalPages)));

    if (s.m_nFormat == kPrintSnapshot)
        PrintSnapshotExtents(painter, s, r, bold);
    else if (s.m_nFormat == kPrintFitToPage)
        PrintFitToPageInfo(painter, s, r, bold);
    else
        PrintFrameLayout(painter, s, r, bold);

    r.top += 2 * DrawLine(painter, bold, r, Qt::AlignLeft | Qt::AlignTop, LoadStr(IDS_PRINT_NOTES));
    painter.setFont(regular);
    const QRect notes = ToQRect(r);
    // On a short page the blocks above may have used up the height; the notes are then left out.
    if (notes.height() > 0) {
        const QRect used = painter.boundingRect(notes, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s.m_strBannerText);
        painter.drawText(notes, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s.m_strBannerText);
        r.top += used.height();
    }
    painter.restore();
}

void CVXPrintRun::PrintSnapshotExtents(QPainter& painter, const CVXPrintInfo& s, VXPageRect& r, const QFont& bold)
{
    const QFont regular = painter.font();
    const QFontMetrics fm(regular);
    const int top = r.top;
    r.top += DrawLine(painter, bold, r, Qt::AlignLeft | Qt::AlignTop, LoadStr(IDS_PRINT_SNAPSHOT_EXTENTS));
    const QString labels[] = {LoadStr(IDS_PRINT_TOP), LoadStr(IDS_PRINT_BOTTOM), LoadStr(IDS_PRINT_LEFT),
                              LoadStr(IDS_PRINT_RIGHT)};
    int labelWidth = 0;
    for (const QString& l : labels)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(l));
    const CVXRect& e = s.m_rectExtents;
    // Without a job the unit is 1, printed as mm, which agrees with the nm / 1e6 used in that
    // case: 25400000 nm gives 25.400 mm.
    const int units = m_pJob ? m_pJob->GetDisplayUnits() : 1;
    const QString unit = units == 0 ? QStringLiteral("\"") : units == 2 ? QStringLiteral("mils") : QStringLiteral("mm");
    const auto value = [&](int nm) {
        return QString::asprintf("%8.3f %s", m_pJob ? m_pJob->nm_to_user(nm) : nm / 1e6, qUtf8Printable(unit));
    };
    // Must stay in step with labels: Top shows e.bottom, and Bottom shows e.top.
    const QString values[] = {value(e.bottom), value(e.top), value(e.left), value(e.right)};
    const int valuesLeft = r.left + labelWidth + 10;
    int valueWidth = 0;
    int y = r.top;
    int lineHeight = fm.height();
    // Labels end at a common right edge and values start 10 units further on. The widest value is
    // remembered to place the picture beside the table.
    for (int i = 0; i < 4; ++i) {
        DrawLine(painter, regular, VXPageRect{r.left, y, r.left + labelWidth, r.bottom}, Qt::AlignRight | Qt::AlignTop,
                 labels[i]);
        lineHeight = DrawLine(painter, regular, VXPageRect{valuesLeft, y, r.right, r.bottom},
                              Qt::AlignLeft | Qt::AlignTop, values[i]);
        valueWidth = std::max(valueWidth, fm.horizontalAdvance(values[i]));
        y += lineHeight;
    }
    if (s.m_bBannerNavPicture)
        PrintNavigationPicture(painter, VXPageRect{valuesLeft + valueWidth + 10, top, r.right, y}, s.m_rectExtents);
    // One empty line follows.
    r.top = y + lineHeight;
}

void CVXPrintRun::PrintFrameLayout(QPainter& painter, const CVXPrintInfo& s, VXPageRect& r, const QFont& bold)
{
    // Widened before multiplying: 50000 x 50000 frames make 2500000000, past the 32-bit limit.
    r.top += PrintLabelAndValue(painter, bold, r, LoadStr(IDS_PRINT_FRAME_COUNT),
                                QString::number(int64_t(s.m_nColumns) * s.m_nRows), nullptr);
    r.top += 2 * PrintLabelAndValue(painter, bold, r, LoadStr(IDS_PRINT_FRAME_LAYOUT),
                                    QStringLiteral("%1 x %2").arg(s.m_nColumns).arg(s.m_nRows), nullptr);
}

void CVXPrintRun::PrintFitToPageInfo(QPainter&, const CVXPrintInfo&, VXPageRect&, const QFont&) {}

// A file that cannot be loaded costs the banner its logo; of the loader's exceptions only
// std::bad_alloc is passed on.
void CVXPrintRun::PrintLogo(QPainter& painter, const VXPageRect& r)
{
    const QString section = QStringLiteral("Printing");
    const QString key = QStringLiteral("Logo File");
    // The profile holds a path only where the user named one: the default path written there would
    // look named at the next run.
    const QString fallback = prependDirPath(LoadStr(IDS_PRINT_LOGO_FILE));
    const QString named = vx::AppProfile().GetProfileString(section, key);
    const QString path = named.isEmpty() ? fallback : named;
    QImage image;
    try {
        image = VXLoadLogoImage(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        image = QImage();
    }
    if (image.isNull()) {
        // No file in the default place is no logo, not a fault; a file the user named or put there
        // that cannot be used is worth a word.
        if (path == fallback && !QFileInfo::exists(path))
            return;
        const QString text = FormatStr(IDS_PRINT_LOGO_FAILED, path);
        if (m_pJob)
            m_pJob->LegacyWarn(text);
        else
            MessageBoxText(text);
        return;
    }
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // The logo keeps its proportions, at the top of the area and against its right edge.
    int w = 0, h = 0;
    // The side that fills first sets the scale. In a 1200 x 300 area a 400 x 200 image compares
    // 0.5 with 0.25, so h = 300 and w = 300 * 400 / 200 = 600; an 800 x 100 image gets w = 1200
    // and h = 150. The null check above keeps both divisors from being zero.
    if (double(image.height()) / image.width() > double(r.Height()) / r.Width()) {
        h = r.Height();
        w = int(int64_t(r.Height()) * image.width() / image.height());
    } else {
        w = r.Width();
        h = int(int64_t(r.Width()) * image.height() / image.width());
    }
    painter.drawImage(QRect(r.right - w, r.top, w, h), image);
}

void CVXPrintRun::PrintNavigationPicture(QPainter& painter, const VXPageRect& r, const CVXRect& world)
{
    if (!m_pJob || r.Width() <= 0 || r.Height() <= 0)
        return;
    // The navigation window's picture, inside its margin of 15 screen pixels at the page's
    // resolution, so it keeps its size on paper.
    const int margin = m_dpi * 15 / 96;
    // At 600 dpi the margin is 600 * 15 / 96 = 93 units, so an area 186 units wide or high, or
    // less, has nothing left and is skipped.
    const QRect area = ToQRect(r).adjusted(margin, margin, -margin, -margin);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    painter.save();
    VXPaintNavigationPicture(painter, area, world, *m_pJob);
    painter.restore();
}
