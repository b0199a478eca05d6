#pragma once
// One print or preview run of the graphical view: the setup sheet and the settings, the layout of
// the pages (frame, tiles, layer pages), the positioning on a page and the drawing of it, straight
// onto the page's painter. The view's print overrides hand their steps to it.

#include "view/vxprintinfo.h"

#include "vxdb/vxgeometry.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class CVXJob;
class CVXLayerGroup;
class CVXView;
class CVXViewSurfMgr;
class QPainter;
namespace vx {
class PrintInfo;
}

// Texts of the printouts.
inline constexpr uint32_t IDS_PRINT_CREATOR = 20026;
inline constexpr uint32_t IDS_PRINT_PHYSICAL_LAYER = 20028;
inline constexpr uint32_t IDS_PRINT_SNAPSHOT = 20029;
inline constexpr uint32_t IDS_PRINT_BOARD = 20030;
inline constexpr uint32_t IDS_PRINT_BED = 20031;
inline constexpr uint32_t IDS_PRINT_FIT = 20032;
inline constexpr uint32_t IDS_PRINT_PAGE_PER_LAYER = 20033;
inline constexpr uint32_t IDS_PRINT_LEFT = 20034;
inline constexpr uint32_t IDS_PRINT_RIGHT = 20035;
inline constexpr uint32_t IDS_PRINT_TOP = 20036;
inline constexpr uint32_t IDS_PRINT_BOTTOM = 20037;
inline constexpr uint32_t IDS_PRINT_NOTES = 20038;
inline constexpr uint32_t IDS_PRINT_FORMAT = 20040;
inline constexpr uint32_t IDS_PRINT_PRINTED = 20041;
inline constexpr uint32_t IDS_PRINT_FRAME_COUNT = 20042;
inline constexpr uint32_t IDS_PRINT_FRAME_LAYOUT = 20043;
inline constexpr uint32_t IDS_PRINT_PAGE_OF = 20044;
inline constexpr uint32_t IDS_PRINT_FRAME_PAGE_OF = 20045;
inline constexpr uint32_t IDS_PRINT_FONT = 20046;
inline constexpr uint32_t IDS_PRINT_LOGO_FILE = 20047;
inline constexpr uint32_t IDS_PRINT_BOTTOM_VIEW = 20048;
inline constexpr uint32_t IDS_PRINT_BEST_FIT = 20049;
inline constexpr uint32_t IDS_PRINT_LOGO_FAILED = 20058;
inline constexpr uint32_t IDS_PRINTING_ERROR = 20059;
inline constexpr uint32_t IDS_PRINT_TRUE_FILM = 20062;
inline constexpr uint32_t IDS_PRINT_SNAPSHOT_EXTENTS = 20213;
inline constexpr uint32_t IDS_PRINT_NO_FONTS = 20214;
inline constexpr uint32_t IDS_PRINT_BLACK_AND_WHITE = 20360;

// A page rectangle in device units with the platform's edges: right and bottom are the first
// units outside.
struct VXPageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // The same area as a QRect.
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    friend bool operator==(const VXPageRect&, const VXPageRect&) = default;
};

// What the frame of a drawing page measures of its texts.
struct VXFrameMetrics {
    int lineHeight = 0;    // one line of the header font
    int dateWidth = 0;     // the date and time text
    int creatorHeight = 0; // one line of the creator font (9 points)
};

// Where the frame of a drawing page puts everything (device units of the page).
struct VXPageFrameLayout {
    VXPageRect frame;   // the printable area less half an inch on every side
    VXPageRect date;    // the rectangles the header texts are aligned in
    VXPageRect file;
    VXPageRect header;
    int topMarksY = 0;  // the horizontal arms of the top corner marks
    VXPageRect pageNumber; // the footer texts
    VXPageRect title;
    VXPageRect creator;
    QPoint bottomMarks; // the point the bottom corner marks start from
    VXPageRect drawing; // the area inside the corner marks
    bool datePrinted = false, filePrinted = false, pageNumberPrinted = false, titlePrinted = false,
         creatorPrinted = false;
};

// The frame of a drawing page: header, corner marks and footer within the printable area.
// titled: a page title is printed in the footer.
VXPageFrameLayout VXLayoutPageFrame(const QRect& printable, int dpiX, int dpiY, bool headers, unsigned elements,
                                    bool titled, const VXFrameMetrics& metrics);

// The path shortened for width: the last component stays and the middle gives way to "...".
QString VXPathEllipsis(const QString& path, const QFont& font, int width);

// A 12-point font of the face (the first family of the system for an empty face) at the
// resolution; false when there is none.
bool FindPrinterFont(const QString& face, int dpiY, QFont* out);

// The extents of the marked data of a layer group (world, nanometres), as the editing library
// filters them; false when there is none. The library is not linked yet: the built-in one
// collects the marked objects of the group's layers from the data model.
using VXFilteredExtentsFn = std::function<bool(CVXJob& job, CVXRect* out, int filter, const CVXLayerGroup& group,
                                               bool ballStick, bool firstPanelOnly)>;
VXFilteredExtentsFn VXSetFilteredExtentsFn(VXFilteredExtentsFn fn);
bool VXMarkedExtentsFromModel(CVXJob& job, CVXRect* out, int filter, const CVXLayerGroup& group, bool ballStick,
                              bool firstPanelOnly);

class CVXPrintRun {
public:
    explicit CVXPrintRun(CVXView& view);
    virtual ~CVXPrintRun();
    CVXPrintRun(const CVXPrintRun&) = delete;
    CVXPrintRun& operator=(const CVXPrintRun&) = delete;

    // The setup sheet (unless the print is direct), the settings, the layer pages, the extents
    // and the page range. A run that would print nothing sensible is refused with a message
    // before the print dialog. False cancels the print or preview.
    bool Prepare(vx::PrintInfo& info);
    // The font, the page layout, the tiles, the printer surface manager and the orientation.
    void Begin(QPainter& painter, vx::PrintInfo& info);
    // Positions the settings on the page and decides whether printing continues.
    void PreparePage(vx::PrintInfo& info);
    // Prints the page: the banner, or the frame and the drawing.
    void PrintPage(QPainter& painter, vx::PrintInfo& info);
    // Releases what the run made; the settings stay as the last print settings.
    void End(vx::PrintInfo& info);

    // The frame of a drawing page (title null: none); sets the print information's drawing
    // rectangle to the area inside the corner marks.
    void PrintPageFrame(QPainter& painter, vx::PrintInfo& info, const QString* title);
    // The banner page.
    virtual void PrintTitleBlock(QPainter& painter, vx::PrintInfo& info);
    // The format blocks of the banner, drawn from the top of r, whose top they move down.
    virtual void PrintSnapshotExtents(QPainter& painter, const CVXPrintInfo& settings, VXPageRect& r, const QFont& bold);
    virtual void PrintFrameLayout(QPainter& painter, const CVXPrintInfo& settings, VXPageRect& r, const QFont& bold);
    virtual void PrintFitToPageInfo(QPainter& painter, const CVXPrintInfo& settings, VXPageRect& r, const QFont& bold);
    // The logo fitted into r, at its top, aligned right; a logo that cannot be used is warned
    // about (once per call) and left out.
    void PrintLogo(QPainter& painter, const VXPageRect& r);
    void PrintNavigationPicture(QPainter& painter, const VXPageRect& r, const CVXRect& world);

    // The title of the layer page the run stands on (a run of a page per layer): the physical
    // layer's name, else "Physical Layer %d"; empty for the layers on no physical layer. False
    // when the run has no layer pages or has passed its last.
    bool PageTitle(QString* title) const;

    CVXPrintInfo& Settings() const;
    CVXViewSurfMgr* PrinterSurfMgr() const { return m_pPrintSurfMgr.get(); }
    // Whether a run of any view is open (from Prepare to End).
    static bool InProgress();
    // The tile size (nanometres) and the tile counts of a 1:1 print of the extents on a drawing
    // rectangle; false when a tile has no size.
    static bool TileLayout(const CVXRect& extents, const QRect& drawing, int dpiX, int dpiY, int* tileCx, int* tileCy,
                           int64_t* columns, int64_t* rows);
    // The file name the pages carry: the document's path, else its window's title.
    QString FileName() const;

private:
    // The texts and fonts of a frame measured (before the run has chosen its font, the font it
    // will choose).
    static VXFrameMetrics FrameMetrics(const CVXPrintInfo& settings, const vx::PrintInfo& info);
    // Refuses a run that would print nothing sensible; the message has been shown.
    bool CheckLayout(const CVXPrintInfo& settings, const vx::PrintInfo& info, int layerPages);
    // The world rectangle the settings print, normalised; all 0 when there is none.
    CVXRect PrintExtents(const CVXPrintInfo& settings) const;
    // The drawing of the job into the page's drawing rectangle: straight, or through an image.
    void DrawPicture(QPainter& painter, vx::PrintInfo& info);
    bool DrawPictureThroughImage(QPainter& painter, vx::PrintInfo& info, double scale);
    void Warn(const QString& text, int level) const;
    // One line of text aligned in r (Qt alignment flags); answers the line height.
    int DrawLine(QPainter& painter, const QFont& font, const VXPageRect& r, int align, const QString& text) const;
    int PrintLabelAndValue(QPainter& painter, const QFont& bold, const VXPageRect& r, const QString& label,
                           const QString& value, int* width) const;
    QString CreatorLine() const;

    CVXView& m_view;
    CVXJob* m_pJob = nullptr;
    std::unique_ptr<CVXViewSurfMgr> m_pPrintSurfMgr;
    std::unique_ptr<CVXLayerGroup> m_group;
    int m_dpi = 600;
    bool m_open = false;
};
