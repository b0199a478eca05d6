// The print preview dialog: the run's pages in a QPrintPreviewWidget, which asks for all pages at
// once and keeps them; the toolbar of the class library's preview.

#include "vx/print.h"

#include "vx/view.h"

#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

const CommandMap* PrintPreviewDialog::ThisCommandMap()
{
    static const CommandMap map = CommandMapOf<PrintPreviewDialog>(Dialog::ThisCommandMap())
                                      .OnCommand(IDC_PREVIEW_PRINT, &PrintPreviewDialog::OnPrint)
                                      .OnCommand(IDC_PREVIEW_NEXT, &PrintPreviewDialog::OnNextPage)
                                      .OnCommand(IDC_PREVIEW_PREV, &PrintPreviewDialog::OnPrevPage)
                                      .OnCommand(IDC_PREVIEW_NUMPAGE, &PrintPreviewDialog::OnNumPage)
                                      .OnCommand(IDC_PREVIEW_ZOOMIN, &PrintPreviewDialog::OnZoomIn)
                                      .OnCommand(IDC_PREVIEW_ZOOMOUT, &PrintPreviewDialog::OnZoomOut)
                                      .OnCommand(IDC_PREVIEW_CLOSE, &PrintPreviewDialog::OnCancel)
                                      .Done();
    return &map;
}

PrintPreviewDialog::PrintPreviewDialog(View& view, PrintInfo& info, QWidget* parent)
    : Dialog(kTemplateId, parent), m_view(view), m_info(info)
{
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

void PrintPreviewDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } buttons[] = {
        {IDC_PREVIEW_PRINT, "&Print..."},   {IDC_PREVIEW_NEXT, "&Next Page"},  {IDC_PREVIEW_PREV, "Pre&v Page"},
        {IDC_PREVIEW_NUMPAGE, "&Two Page"}, {IDC_PREVIEW_ZOOMIN, "Zoom &In"}, {IDC_PREVIEW_ZOOMOUT, "Zoom &Out"},
        {IDC_PREVIEW_CLOSE, "&Close"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setAutoDefault(false);
        BindControl(button, b.id);
        bar->addWidget(button);
    }
    bar->addStretch();
    layout->addLayout(bar);
    QPrinter* printer = m_info.Printer() ? m_info.Printer() : &AppPrinter();
    m_widget = new QPrintPreviewWidget(printer, this);
    connect(m_widget, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { Paint(p); });
    connect(m_widget, &QPrintPreviewWidget::previewChanged, this, [this] {
        const int page = m_widget->currentPage(), count = m_widget->pageCount();
        if (QWidget* next = GetDlgItem(IDC_PREVIEW_NEXT))
            next->setEnabled(page + (m_twoPages ? 1 : 0) < count);
        if (QWidget* prev = GetDlgItem(IDC_PREVIEW_PREV))
            prev->setEnabled(page > 1);
    });
    layout->addWidget(m_widget, 1);
    resize(900, 1000);
}

bool PrintPreviewDialog::OnInitDialog()
{
    Dialog::OnInitDialog();
    SetTwoPages(m_info.m_nNumPreviewPages == 2);
    return true;
}

void PrintPreviewDialog::Paint(QPrinter* printer)
{
    if (printer)
        PaintPreviewPages(m_view, m_info, *printer, &m_begun);
}

void PrintPreviewDialog::SetTwoPages(bool two)
{
    m_twoPages = two;
    // Qt's facing-pages view puts the first page alone on the right, as a book's cover; the pages
    // side by side from page 1 on are its grid of all pages.
    m_widget->setViewMode(two ? QPrintPreviewWidget::AllPagesView : QPrintPreviewWidget::SinglePageView);
    // The page or pages whole in the window, and kept so as it is resized, until the user zooms.
    m_widget->fitInView();
    SetDlgItemText(IDC_PREVIEW_NUMPAGE, two ? QStringLiteral("&One Page") : QStringLiteral("&Two Page"));
}

void PrintPreviewDialog::OnPrint()
{
    m_print = true;
    EndDialog(IDOK);
}

void PrintPreviewDialog::OnNextPage()
{
    m_widget->setCurrentPage(m_widget->currentPage() + (m_twoPages ? 2 : 1));
}

void PrintPreviewDialog::OnPrevPage()
{
    m_widget->setCurrentPage(m_widget->currentPage() - (m_twoPages ? 2 : 1));
}

void PrintPreviewDialog::OnNumPage()
{
    SetTwoPages(!m_twoPages);
}

void PrintPreviewDialog::OnZoomIn()
{
    m_widget->zoomIn();
}

void PrintPreviewDialog::OnZoomOut()
{
    m_widget->zoomOut();
}

} // namespace vx
