/*
 * Runs a property sheet that shows one layer at a time on three pages and saves a report on all of
 * its layers. InitForLayers has to come first: it builds one info per layer, adds the pages, shows
 * the first layer and sets up the buttons. From then on m_current, counted from 1, says which
 * layer is shown, and each change of layer or units goes through ShowCurrentLayer. The pages are
 * given pointers to infos that m_layerInfos owns.
 */
#include "query/vxlayerinfosheet.h"

#include "query/vxlayerinforeport.h"

#include "foundation/stringcache.h"
#include "foundation/vxlayeriter.h"
#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxlayergroup.h"
#include "vxgd/getdata.h"

#include <QPushButton>

CVXLyrInfoPropSheet::CVXLyrInfoPropSheet(const QString& caption, QWidget* parent, int firstPage)
    : CVXPropSheet(caption, parent, firstPage)
{
    SetNoApplyButton();
    SetHasHelp();
}

CVXLyrInfoPropSheet::~CVXLyrInfoPropSheet()
{
    // The pages are members and are destroyed before the base class destructor runs, so the sheet
    // must let go of them here. This also runs when InitForLayers failed and no page was ever
    // added.
    RemovePage(&m_summaryPage);
    RemovePage(&m_detailPage);
    RemovePage(&m_panelPage);
}

const vx::CommandMap* CVXLyrInfoPropSheet::ThisCommandMap()
{
    // OK is "&Save..": the sheet's own handler writes the report and never closes the sheet.
    static const vx::CommandMap map = vx::CommandMapOf<CVXLyrInfoPropSheet>(CVXPropSheet::ThisCommandMap())
                                          .OnCommand(ID_NEXT, &CVXLyrInfoPropSheet::OnNext)
                                          .OnCommand(ID_PREV, &CVXLyrInfoPropSheet::OnPrev)
                                          .OnCommand(ID_UNITS, &CVXLyrInfoPropSheet::OnUnits)
                                          .OnCommand(vx::IDOK, &CVXLyrInfoPropSheet::OnSave)
                                          .Done();
    return &map;
}

void CVXLyrInfoPropSheet::BuildLayerInfos(const QString& text, CVXJob* job)
{
    // Clearing the list destroys the infos that the pages may still point to, so ShowCurrentLayer
    // has to follow before the pages are used again.
    m_totals = {};
    m_layerInfos.clear();
    IVXAppServices* app = VXGetProcessAppServices();
    // A job passed in wins over the active one. With neither, the list stays empty and
    // InitForLayers returns false.
    m_job = job ? job : app ? app->GetActiveJob() : nullptr;
    if (!m_job)
        return;
    const CVXLayerGroup group(text, 2, 0);
    CVXDataLayerIterator layers(m_job, false, 0, true, -1);
    // The iterator gets the address of the group, which is declared first and so outlives it.
    layers.SetLayerList(&group);
    while (layers.Next())
        m_layerInfos.push_back(std::make_unique<CVXLayerInfo>(layers.GetCurrentLayer()));
    for (const auto& info : m_layerInfos)
        info->AddToTotals(m_totals);
    m_summaryPage.SetGrandTotals(m_totals);
}

bool CVXLyrInfoPropSheet::InitForLayers(const QString& text, CVXJob* job)
{
    BuildLayerInfos(text, job);
    // False means that there is nothing to show; no page has been added by then.
    if (m_layerInfos.empty())
        return false;
    m_current = 1;
    AddPage(&m_summaryPage);
    AddPage(&m_detailPage);
    AddPage(&m_panelPage);
    // Comes after the pages are added, because it asks the sheet which one is active.
    ShowCurrentLayer();
    LayoutButtons();
    return true;
}

void CVXLyrInfoPropSheet::LayoutButtons()
{
    // Keeps a second call from adding the three buttons again.
    if (m_buttonsLaidOut)
        return;
    m_buttonsLaidOut = true;
    // One row: &Next, &Prev, &Units, then OK, Cancel and Help under their new names. As on
    // the platform the sheet comes from, Enter presses the button that has the focus.
    QPushButton* next = AddButton(ID_NEXT, QStringLiteral("&Next"), 0);
    QPushButton* prev = AddButton(ID_PREV, QStringLiteral("&Prev"), 1);
    QPushButton* units = AddButton(ID_UNITS, QStringLiteral("&Units"), 2);
    QPushButton* save = Button(vx::IDOK);
    QPushButton* close = Button(vx::IDCANCEL);
    save->setText(QStringLiteral("&Save.."));
    close->setText(QStringLiteral("&Close"));
    Button(vx::IDHELP)->setText(QStringLiteral("&Help"));
    for (QPushButton* b : {next, prev, units, save, close})
        b->setAutoDefault(true);
    // The sheet starts on layer 1, so Prev is off, and Next is on only if there is a second layer.
    // Focus goes to a button that is enabled.
    next->setEnabled(GetLayerCount() > 1);
    prev->setEnabled(false);
    (GetLayerCount() > 1 ? next : close)->setFocus(Qt::OtherFocusReason);
}

void CVXLyrInfoPropSheet::ShowCurrentLayer()
{
    // m_current must lie between 1 and the layer count, as the info is used below without a null
    // check.
    const CVXLayerInfo* info = GetLayerInfo(m_current);
    m_summaryPage.SetLayerInfo(info);
    m_detailPage.SetLayerInfo(info);
    m_panelPage.SetLayerInfo(info);
    // The other pages refresh when they are shown.
    switch (GetActiveIndex()) {
    case 0:
        m_summaryPage.UpdatePage();
        break;
    case 1:
        m_detailPage.UpdatePage();
        break;
    case 2:
        m_panelPage.UpdatePage();
        break;
    default:
        break;
    }
    const CVXDataLayer* layer = info->GetLayer();
    QString title = layer->GetStrShortText();
    if (!layer->GetName().isEmpty())
        title += QLatin1Char(' ') + layer->GetName();
    SetTitle(title);
}

void CVXLyrInfoPropSheet::OnNext()
{
    if (m_current >= GetLayerCount())
        return;
    ++m_current;
    // With 3 layers, the step from 2 to 3 turns Next off, and Prev is turned on below. OnPrev
    // mirrors this at layer 1.
    if (m_current == GetLayerCount())
        Button(ID_NEXT)->setEnabled(false);
    ShowCurrentLayer();
    Button(ID_PREV)->setEnabled(true);
}

void CVXLyrInfoPropSheet::OnPrev()
{
    if (m_current <= 1)
        return;
    --m_current;
    if (m_current == 1)
        Button(ID_PREV)->setEnabled(false);
    ShowCurrentLayer();
    Button(ID_NEXT)->setEnabled(true);
}

void CVXLyrInfoPropSheet::OnUnits()
{
    if (!m_job)
        return;
    // The job's own setting: every later display of lengths uses the new units.
    m_job->SetDisplayUnits(GetdataGetUnits(m_job->GetDisplayUnits(), 3));
    // Refreshes the active page at once, so its lengths appear in the units just chosen.
    ShowCurrentLayer();
}

QByteArray CVXLyrInfoPropSheet::WriteLayerReport() const
{
    // The report borrows plain pointers and is gone by the end of the return statement, while the
    // infos stay with the sheet.
    std::vector<const CVXLayerInfo*> infos;
    infos.reserve(m_layerInfos.size());
    for (const auto& info : m_layerInfos)
        infos.push_back(info.get());
    return CVXLayerReport(std::move(infos), m_totals).WriteLayerReport();
}

void CVXLyrInfoPropSheet::OnSave()
{
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.filters = vx::QtFileFilters(QStringLiteral("Text File (*.txt)|*.txt||"));
    request.defaultSuffix = QStringLiteral("txt");
    request.mustExist = false;
    request.overwritePrompt = true;
    const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
    // A cancelled dialog or an empty path ends here, before any report is built.
    if (!result.accepted || result.paths.isEmpty() || result.paths.front().isEmpty())
        return;
    const QString error = VXSaveLayerReport(result.paths.front(), WriteLayerReport());
    // Only a failure is announced; the sheet stays open, so the user can try another path.
    if (!error.isEmpty())
        MessageBoxText(error, vx::MB_OK);
}
