// The view's print overrides: each hands its step of the run to CVXPrintRun.

#include "view/vxprintrun.h"
#include "view/vxview.h"

#include "vx/print.h"

bool CVXView::OnPreparePrinting(vx::PrintInfo& info)
{
    // The run stays in this local until Prepare succeeds, so a refused preparation destroys it and
    // leaves m_pPrintRun untouched.
    auto run = std::make_unique<CVXPrintRun>(*this);
    if (!run->Prepare(info))
        return false;
    m_pPrintRun = std::move(run);
    return true;
}

void CVXView::OnBeginPrinting(QPainter& painter, vx::PrintInfo& info)
{
    if (m_pPrintRun)
        m_pPrintRun->Begin(painter, info);
}

void CVXView::OnPrepareDC(QPainter& painter, vx::PrintInfo* info)
{
    vx::View::OnPrepareDC(painter, info);
    // Without a PrintInfo only the base class set-up applies, since PreparePage needs one.
    if (info && m_pPrintRun)
        m_pPrintRun->PreparePage(*info);
}

void CVXView::OnPrint(QPainter& painter, vx::PrintInfo& info)
{
    if (m_pPrintRun)
        m_pPrintRun->PrintPage(painter, info);
}

void CVXView::OnEndPrinting(QPainter&, vx::PrintInfo& info)
{
    if (m_pPrintRun)
        m_pPrintRun->End(info);
    // Destroyed only after End has used it; from here the other overrides find null and skip their
    // step.
    m_pPrintRun.reset();
}
