#pragma once
// Printing and print preview of a view: the information a print run carries from page to page,
// the print loop that calls the view's print virtuals page by page, the preview dialog on
// QPrintPreviewWidget, and the printer shared by every print of the program.
//
// A run goes: OnPreparePrinting once, OnBeginPrinting once, then for every page OnPrepareDC and
// OnPrint, and OnEndPrinting at the end. Pages are drawn straight onto the printer (or a page
// target of the caller's, such as images in a test).

#include "vx/dialog.h"
#include "vx/ui.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;

namespace vx {

class View;

// Commands of the print loop.
inline constexpr uint32_t ID_FILE_PRINT = 57607;
inline constexpr uint32_t ID_FILE_PRINT_DIRECT = 57608;
inline constexpr uint32_t ID_FILE_PRINT_PREVIEW = 57609;

// An open-ended page number: printing goes on until the view stops it.
inline constexpr int kPrintOpenEnded = 0xFFFF;

class PrintInfo {
public:
    // The print dialog's page range.
    PrintRange m_range;
    void SetMinPage(int page) { m_range.minPage = page; }
    void SetMaxPage(int page) { m_range.maxPage = page; }
    int GetMinPage() const { return m_range.minPage; }
    int GetMaxPage() const { return m_range.maxPage; }
    int GetFromPage() const { return m_range.fromPage; }
    int GetToPage() const { return m_range.toPage; }

    bool m_bPreview = false;
    bool m_bDirect = false;
    bool m_bContinuePrinting = true;
    int m_nCurPage = 1;
    int m_nNumPreviewPages = 1; // 1 or 2
    void* m_lpUserData = nullptr;
    // Device units of the printable area, origin at its top-left.
    QRect m_rectDraw;
    // Device units per inch of the pages.
    int m_nResolution = 600;

    // Stops the run after the page being printed; nothing of it remains.
    void Abort() { m_aborted = true; }
    bool IsAborted() const { return m_aborted; }
    QPrinter* Printer() const { return m_printer; }
    void SetPrinter(QPrinter* printer) { m_printer = printer; }

private:
    bool m_aborted = false;
    QPrinter* m_printer = nullptr;
};

// Where the pages of a run go: a printer, or pages of a caller's own.
class PageTarget {
public:
    virtual ~PageTarget();
    // Starts the document with the painter on the first page; false when it cannot be started.
    virtual bool Begin(QPainter& painter) = 0;
    virtual void NewPage(QPainter& painter) = 0;
    // Ends the document; after an abort nothing of it may remain.
    virtual void End(QPainter& painter, bool aborted) = 0;
    // The printable area in device units, origin at its top-left.
    virtual QRect PrintableRect() const = 0;
    // Device units per inch.
    virtual int Resolution() const = 0;
    // Why Begin failed, for the user; empty when there is nothing to add.
    virtual QString FailureReason() const { return {}; }
};

// A printer as page target. After an abort a file it was writing is removed.
class PrinterTarget : public PageTarget {
public:
    explicit PrinterTarget(QPrinter& printer) : m_printer(printer) {}
    bool Begin(QPainter& painter) override;
    void NewPage(QPainter& painter) override;
    void End(QPainter& painter, bool aborted) override;
    QRect PrintableRect() const override;
    int Resolution() const override;
    QString FailureReason() const override;

private:
    QPrinter& m_printer;
};

// The program's printer, shared by Print Setup, print and preview; made at 600 dots per inch on
// first use. SetAppPrinter puts another one in its place (not owned; null restores the program's
// own) and returns the previous one.
QPrinter& AppPrinter();
QPrinter* SetAppPrinter(QPrinter* printer);

// Runs the pages of a prepared run onto the target: OnBeginPrinting, the pages from the range's
// "from" page up to its "to" page (open-ended for 0xFFFF) while the view continues, and
// OnEndPrinting. A status window with the document title, the page number and Cancel is pumped
// between pages. "Could not start print job." with the target's reason when it does not start.
void RunPrintLoop(View& view, PrintInfo& info, PageTarget& target, const QString& documentTitle = {});

// The preview's page routine: every page from 1 to the maximum, or until the view stops, painted
// on the printer, each page positioned at random (m_nCurPage set for each). OnBeginPrinting runs
// on the first call only (begun tells).
void PaintPreviewPages(View& view, PrintInfo& info, QPrinter& printer, bool* begun);

// The status window of a running print: the document, the page being printed and Cancel.
class PrintStatusWindow : public QWidget {
public:
    explicit PrintStatusWindow(const QString& documentTitle, QWidget* parent = nullptr);
    void SetPage(int page);
    bool Cancelled() const { return m_cancelled; }
    void Cancel() { m_cancelled = true; }

private:
    QLabel* m_page = nullptr;
    bool m_cancelled = false;
};

// The print preview: the pages of the run in a QPrintPreviewWidget with Print..., Next Page,
// Prev Page, One/Two Page, Zoom In, Zoom Out and Close. Closing ends the run (OnEndPrinting);
// Print... closes it and then asks the view to print.
class PrintPreviewDialog : public Dialog {
    VX_DECLARE_COMMAND_MAP()
public:
    inline static constexpr int kTemplateId = 0x7802;
    // Control ids of the toolbar's buttons.
    inline static constexpr int IDC_PREVIEW_PRINT = 0xE102;
    inline static constexpr int IDC_PREVIEW_NEXT = 0xE103;
    inline static constexpr int IDC_PREVIEW_PREV = 0xE104;
    inline static constexpr int IDC_PREVIEW_NUMPAGE = 0xE105;
    inline static constexpr int IDC_PREVIEW_ZOOMIN = 0xE106;
    inline static constexpr int IDC_PREVIEW_ZOOMOUT = 0xE107;
    inline static constexpr int IDC_PREVIEW_CLOSE = 0xE108;

    PrintPreviewDialog(View& view, PrintInfo& info, QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    void BuildControls() override;
    bool OnInitDialog() override;
    void OnPrint();
    void OnNextPage();
    void OnPrevPage();
    void OnNumPage();
    void OnZoomIn();
    void OnZoomOut();

    QPrintPreviewWidget* PreviewWidget() const { return m_widget; }
    // Whether Print... closed it.
    bool PrintRequested() const { return m_print; }
    // Pages currently shown side by side (1 or 2).
    int ShownPages() const { return m_twoPages ? 2 : 1; }

private:
    void Paint(QPrinter* printer);
    void SetTwoPages(bool two);

    View& m_view;
    PrintInfo& m_info;
    QPrintPreviewWidget* m_widget = nullptr;
    bool m_begun = false;
    bool m_twoPages = false;
    bool m_print = false;
};

} // namespace vx
