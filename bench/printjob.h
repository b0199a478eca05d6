#pragma once
// The print the printing benchmarks measure: the job of a document printed through its view as
// File > Print would, with no dialog, Fit to Page, every visible layer on one page, no banner, to
// a PDF file at 600 dots per inch on A4.

#include "view/vxprintinfo.h"
#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vx/print.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

inline bool VXPrintDocumentToPdf(CLumoraDoc& doc, const QString& path)
{
    CVXViewInfo& options = VXViewInfo();
    // Every layer on one page: negative data in colour (true film prints a page per layer).
    options.negativeMode = 1;
    CVXPrintInfo& settings = LastPrintInfo();
    settings.m_nFormat = kPrintFitToPage;
    settings.m_strLayers = QStringLiteral("VISIBLE");
    settings.m_bBanner = false;
    settings.m_bLayerPerPage = false;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrinter* previous = vx::SetAppPrinter(&printer);

    CVXView view;
    view.resize(800, 600);
    doc.AddView(&view);
    vx::PrintInfo info;
    info.m_bDirect = true;
    info.SetPrinter(&printer);
    bool printed = false;
    if (view.OnPreparePrinting(info)) {
        vx::PrinterTarget target(printer);
        vx::RunPrintLoop(view, info, target, doc.GetTitle());
        printed = !info.IsAborted();
    }
    doc.RemoveView(&view);
    vx::SetAppPrinter(previous);
    return printed;
}
