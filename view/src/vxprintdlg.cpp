/*
 * Builds the three pages of the print sheet and gathers their answers into one CVXPrintInfo. Each
 * page's constructor starts from defaults, takes over choices from g_pLastPrintInfo if there is
 * one, and keeps them in members that DoDataExchange moves to and from the controls. Handlers read
 * the controls first and then enable or disable those that depend on them. ApplyPrintSheet reads
 * the members and not the controls, so the pages must have been saved before it is called; the
 * header page's item list is saved in its OnOK.
 */
#include "view/vxprintdlg.h"

#include "document/docshell.h"
#include "foundation/stringcache.h"
#include "vx/profile.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString& PrintingSection()
{
    static const QString section = QStringLiteral("Printing");
    return section;
}

// Radio buttons with consecutive ids, exclusive among themselves.
void AddRadios(vx::DialogCore& page, QWidget* parent, QBoxLayout* layout, int firstId,
               std::initializer_list<QString> texts)
{
    // The button group makes the choices exclusive by itself, whatever other radio buttons share
    // the parent.
    auto* group = new QButtonGroup(parent);
    int id = firstId;
    for (const QString& text : texts) {
        auto* radio = new QRadioButton(text, parent);
        group->addButton(radio);
        // The texts must stand in the order of the ids. DDX_Radio is given just the first id and
        // exchanges an index, so for the formats 0 is Snapshot and 3 is Bed 1:1.
        page.BindControl(radio, id++);
        layout->addWidget(radio);
    }
}

QCheckBox* AddCheck(vx::DialogCore& page, QWidget* parent, QBoxLayout* layout, int id, const QString& text)
{
    auto* check = new QCheckBox(text, parent);
    page.BindControl(check, id);
    layout->addWidget(check);
    return check;
}

// An id without a control is passed over.
void Enable(vx::DialogCore& page, int id, bool on)
{
    if (QWidget* w = page.GetDlgItem(id))
        w->setEnabled(on);
}

} // namespace

// ---- General ----

const vx::CommandMap* CVXPrintGeneralDlg::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXPrintGeneralDlg>(CVXPropPage::ThisCommandMap())
            .OnControl(vx::BN_CLICKED, IDC_PRINT_SNAPSHOT, &CVXPrintGeneralDlg::OnFormat)
            .OnControl(vx::BN_CLICKED, IDC_PRINT_FIT, &CVXPrintGeneralDlg::OnFormat)
            .OnControl(vx::BN_CLICKED, IDC_PRINT_BOARD, &CVXPrintGeneralDlg::OnFormat)
            .OnControl(vx::BN_CLICKED, IDC_PRINT_BED, &CVXPrintGeneralDlg::OnFormat)
            .OnControl(vx::BN_CLICKED, IDC_PRINT_LAYER_PER_PAGE, &CVXPrintGeneralDlg::OnLayerPerPage)
            .OnControl(vx::BN_CLICKED, IDC_PRINT_FIRST_PANEL, &CVXPrintGeneralDlg::OnFirstPanelOnly)
            .OnControl(vx::BN_CLICKED, IDC_PRINT_CHOOSE_LAYERS, &CVXPrintGeneralDlg::OnChooseLayers)
            .OnControl(vx::EN_KILLFOCUS, IDC_PRINT_LAYERS, &CVXPrintGeneralDlg::OnLayersKillFocus)
            .Done();
    return &map;
}

CVXPrintGeneralDlg::CVXPrintGeneralDlg(CVXJob* job, bool bottomSide) : CVXPropPage(IDD_PRINT_GENERAL), m_pJob(job)
{
    SetCaption(QStringLiteral("General"));
    const CVXViewInfo& options = VXViewInfo();
    // An index into the two panel radio buttons: 0 is Full and 1 is Quick.
    m_nDrawPanels = options.panelDrawing == 0 ? 1 : 0;
    m_bBottomView = bottomSide ? 1 : 0;
    // The last print wins over the view options and over the side passed in.
    if (const CVXPrintInfo* last = g_pLastPrintInfo) {
        m_bLayerPerPage = last->m_bLayerPerPage;
        m_bBottomView = last->m_bBottomView;
        m_bSelectedOnly = last->m_bSelectedOnly;
        m_bFirstPanelOnly = last->m_bFirstPanelOnly;
        m_nFormat = last->m_nFormat;
        m_nDrawPanels = last->m_bQuickPanels ? 1 : 0;
        m_strLayers = last->m_strLayers;
        m_bBestFit = last->m_bBestFit;
        m_bAllBlack = last->m_bAllBlack;
    }
    // Layers mixed on one page do not show true film correctly.
    if (options.negativeMode == 0)
        m_bLayerPerPage = 1;
}

void CVXPrintGeneralDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* formatLabel = new QLabel(QStringLiteral("Format:"), this);
    vx::SetControlId(formatLabel, IDC_PRINT_FORMAT_LABEL);
    layout->addWidget(formatLabel);
    auto* formats = new QHBoxLayout;
    AddRadios(*this, this, formats, IDC_PRINT_SNAPSHOT,
              {QStringLiteral("S&napshot"), QStringLiteral("&Fit to Page"), QStringLiteral("&Board 1:1"),
               QStringLiteral("Be&d 1:1")});
    layout->addLayout(formats);

    auto* layersRow = new QHBoxLayout;
    auto* layersLabel = new QLabel(QStringLiteral("Layers to Print:"), this);
    vx::SetControlId(layersLabel, IDC_PRINT_LAYERS_LABEL);
    auto* layers = new QLineEdit(this);
    BindControl(layers, IDC_PRINT_LAYERS);
    layersLabel->setBuddy(layers);
    auto* choose = new QPushButton(this);
    choose->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    choose->setToolTip(LoadStr(IDS_LAYERS_TO_PRINT));
    // Keeps Enter in the dialog from pressing this button in place of the default one.
    choose->setAutoDefault(false);
    BindControl(choose, IDC_PRINT_CHOOSE_LAYERS);
    // The template has the edit and its label disabled.
    layersLabel->setEnabled(false);
    layers->setEnabled(false);
    layersRow->addWidget(layersLabel);
    layersRow->addWidget(layers, 1);
    layersRow->addWidget(choose);
    layout->addLayout(layersRow);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    vx::SetControlId(options, IDC_PRINT_OPTIONS);
    auto* opt = new QVBoxLayout(options);
    AddCheck(*this, options, opt, IDC_PRINT_BOTTOM_VIEW, QStringLiteral("Print as a &Bottom View"));
    AddCheck(*this, options, opt, IDC_PRINT_LAYER_PER_PAGE, QStringLiteral("Print one layer per &page"));
    AddCheck(*this, options, opt, IDC_PRINT_ALL_BLACK, QStringLiteral("Print all data in black"));
    AddCheck(*this, options, opt, IDC_PRINT_FIRST_PANEL, QStringLiteral("Print &only first panel of any panelization"));
    auto* panels = new QHBoxLayout;
    auto* panelsLabel = new QLabel(QStringLiteral("Draw Panels:"), options);
    vx::SetControlId(panelsLabel, IDC_PRINT_PANELS_LABEL);
    panels->addWidget(panelsLabel);
    AddRadios(*this, options, panels, IDC_PRINT_PANELS_FULL, {QStringLiteral("Fu&ll"), QStringLiteral("&Quick")});
    panels->addStretch();
    opt->addLayout(panels);
    AddCheck(*this, options, opt, IDC_PRINT_SELECTED_ONLY, QStringLiteral("Print only &selected data"));
    AddCheck(*this, options, opt, IDC_PRINT_BEST_FIT, QStringLiteral("&Rotate graphics for best-fit"));
    layout->addWidget(options);
    layout->addStretch();
}

// The selected-only choice may come from an earlier print, so it is cleared if nothing is marked
// now. That must happen before UpdateData(false), or the box would show a tick while
// UpdateEnabling disables it.
bool CVXPrintGeneralDlg::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    Enable(*this, IDC_PRINT_LAYERS, true);
    Enable(*this, IDC_PRINT_LAYERS_LABEL, true);
    if (!HasMarkedData())
        m_bSelectedOnly = 0;
    UpdateData(false);
    UpdateEnabling();
    return true;
}

bool CVXPrintGeneralDlg::HasMarkedData() const
{
    // Without a job nothing counts as marked.
    if (!m_pJob)
        return false;
    // As the selection summary counts: copies alone while panelizing, else pads and drills plus
    // routs and traces.
    if (m_pJob->GetEditMode() == 3)
        return m_pJob->GetMarkedCount1() != 0;
    return m_pJob->GetMarkedCount1() + m_pJob->GetMarkedCount2() != 0;
}

// Works from the members, apart from the marked data, so callers save the controls first. Full or
// Quick has no effect when only the first panel is printed, black needs one layer per page, and
// rotation applies to the two formats that fill a single sheet.
void CVXPrintGeneralDlg::UpdateEnabling()
{
    const bool panels = m_bFirstPanelOnly == 0;
    for (int id : {IDC_PRINT_PANELS_LABEL, IDC_PRINT_PANELS_FULL, IDC_PRINT_PANELS_QUICK})
        Enable(*this, id, panels);
    Enable(*this, IDC_PRINT_ALL_BLACK, m_bLayerPerPage != 0);
    Enable(*this, IDC_PRINT_SELECTED_ONLY, HasMarkedData());
    Enable(*this, IDC_PRINT_BEST_FIT, m_nFormat == kPrintSnapshot || m_nFormat == kPrintFitToPage);
}

// Moves the fields in both directions, then checks the layer text when saving. The other fields
// are exchanged before that check, so a bad layer text still leaves their members current, and
// handlers that ignore UpdateData's result can enable controls correctly.
void CVXPrintGeneralDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXPropPage::DoDataExchange(dx);
    vx::DDX_Radio(dx, IDC_PRINT_SNAPSHOT, m_nFormat);
    vx::DDX_Check(dx, IDC_PRINT_BOTTOM_VIEW, m_bBottomView);
    vx::DDX_Check(dx, IDC_PRINT_LAYER_PER_PAGE, m_bLayerPerPage);
    vx::DDX_Check(dx, IDC_PRINT_ALL_BLACK, m_bAllBlack);
    vx::DDX_Check(dx, IDC_PRINT_FIRST_PANEL, m_bFirstPanelOnly);
    vx::DDX_Radio(dx, IDC_PRINT_PANELS_FULL, m_nDrawPanels);
    vx::DDX_Check(dx, IDC_PRINT_SELECTED_ONLY, m_bSelectedOnly);
    vx::DDX_Check(dx, IDC_PRINT_BEST_FIT, m_bBestFit);
    vx::DDX_Text(dx, IDC_PRINT_LAYERS, m_strLayers);
    // When filling the controls, or after an earlier failure, the layer text is not parsed and the
    // OK button keeps its state.
    if (dx.Failed() || !dx.SaveAndValidate())
        return;
    // The layer text must name layers of the job; the parser says what is wrong with it.
    const CVXLayerGroup group(m_strLayers, 2, 4);
    CVXLayerSet set;
    CVXLayerGroupParser parser(m_pJob, group, group.GetFlags());
    const int status = parser.Evaluate(set);
    // Text that parses but names no layer gives 0: OK is disabled, yet the exchange itself does
    // not fail. A later save with a usable text enables OK again.
    const int result = status == 1 ? set.GetCount() : 0;
    if (vx::PropertySheet* sheet = GetParentSheet())
        if (QPushButton* ok = sheet->Button(vx::IDOK))
            ok->setEnabled(result != 0);
    if (status != 1)
        dx.Fail(GetDlgItem(IDC_PRINT_LAYERS));
}

// Serves all four format buttons, since the format decides whether the best-fit box is available.
void CVXPrintGeneralDlg::OnFormat()
{
    UpdateData(true);
    UpdateEnabling();
}

void CVXPrintGeneralDlg::OnLayerPerPage()
{
    UpdateData(true);
    // Black printing depends on one layer per page, so it is cleared along with it. The closing
    // UpdateData(false) shows this in the box, which would otherwise stay ticked while disabled.
    if (m_bLayerPerPage == 0)
        m_bAllBlack = 0;
    UpdateEnabling();
    UpdateData(false);
}

void CVXPrintGeneralDlg::OnFirstPanelOnly()
{
    UpdateData(true);
    UpdateEnabling();
}

// The save is made for its check: leaving the edit parses the layer text and renews the state of
// the OK button.
void CVXPrintGeneralDlg::OnLayersKillFocus()
{
    UpdateData(true);
}

void CVXPrintGeneralDlg::OnChooseLayers()
{
    QWidget* edit = GetDlgItem(IDC_PRINT_LAYERS);
    // Starts from the text now in the edit and not from m_strLayers, which may be older than what
    // the user has typed.
    CVXLayerGroup group(GetDlgItemText(IDC_PRINT_LAYERS), 2, 0);
    IVXAppServices* app = VXGetProcessAppServices();
    // The edit is rewritten just when the choice was accepted and gives a different text, so a
    // cancelled or unchanged choice leaves the user's wording.
    if (app && app->SelectLayers(m_pJob, &group, LoadStr(IDS_LAYERS_TO_PRINT)) &&
        group.GetText() != GetDlgItemText(IDC_PRINT_LAYERS)) {
        m_strLayers = group.GetText();
        SetDlgItemText(IDC_PRINT_LAYERS, m_strLayers);
    }
    // Focus returns to the edit, so leaving it later has OnLayersKillFocus check the new text.
    if (edit)
        edit->setFocus(Qt::OtherFocusReason);
}

// ---- Banner Page ----

const vx::CommandMap* CVXPrintBannerDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXPrintBannerDlg>(CVXPropPage::ThisCommandMap())
                                          .OnControl(vx::BN_CLICKED, IDC_PRINT_BANNER, &CVXPrintBannerDlg::OnBanner)
                                          .Done();
    return &map;
}

// Without an earlier print the members keep their initial values.
CVXPrintBannerDlg::CVXPrintBannerDlg() : CVXPropPage(IDD_PRINT_BANNER)
{
    SetCaption(QStringLiteral("Banner Page"));
    if (const CVXPrintInfo* last = g_pLastPrintInfo) {
        m_bBanner = last->m_bBanner;
        m_strBannerText = last->m_strBannerText;
        m_bProductId = last->m_bBannerProductId;
        m_bNavPicture = last->m_bBannerNavPicture;
    }
}

void CVXPrintBannerDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddCheck(*this, this, layout, IDC_PRINT_BANNER, QStringLiteral("&Include a Banner Page"));
    auto* label = new QLabel(QStringLiteral("Enter Text to be included on printed banner page:"), this);
    vx::SetControlId(label, IDC_PRINT_BANNER_LABEL);
    layout->addWidget(label);
    auto* text = new QPlainTextEdit(this);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control and is not entered into the text.
    text->setTabChangesFocus(true);
    BindControl(text, IDC_PRINT_BANNER_TEXT);
    label->setBuddy(text);
    layout->addWidget(text, 1);
    AddCheck(*this, this, layout, IDC_PRINT_PRODUCT_ID, QStringLiteral("Include &Product Identification"));
    AddCheck(*this, this, layout, IDC_PRINT_NAV_PICTURE,
             QStringLiteral("Include navigation view graphic for snapshot banners"));
}

bool CVXPrintBannerDlg::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // UpdateEnabling looks at the check box, so it runs after the base class has set the page up.
    UpdateEnabling();
    return true;
}

void CVXPrintBannerDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXPropPage::DoDataExchange(dx);
    vx::DDX_Check(dx, IDC_PRINT_BANNER, m_bBanner);
    vx::DDX_Text(dx, IDC_PRINT_BANNER_TEXT, m_strBannerText);
    vx::DDX_Check(dx, IDC_PRINT_PRODUCT_ID, m_bProductId);
    vx::DDX_Check(dx, IDC_PRINT_NAV_PICTURE, m_bNavPicture);
}

// Reads the box directly and not m_bBanner, so a click takes effect without a save of the whole
// page.
void CVXPrintBannerDlg::UpdateEnabling()
{
    const bool on = IsDlgButtonChecked(IDC_PRINT_BANNER) != 0;
    for (int id : {IDC_PRINT_BANNER_LABEL, IDC_PRINT_BANNER_TEXT, IDC_PRINT_PRODUCT_ID, IDC_PRINT_NAV_PICTURE})
        Enable(*this, id, on);
}

void CVXPrintBannerDlg::OnBanner()
{
    UpdateEnabling();
}

// ---- Header/Footers ----

const vx::CommandMap* CVXHeaderFooterDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXHeaderFooterDlg>(CVXPropPage::ThisCommandMap())
                                          .OnControl(vx::BN_CLICKED, IDC_PRINT_HEADERS, &CVXHeaderFooterDlg::OnHeaders)
                                          .Done();
    return &map;
}

// Takes the header text and the item mask from the profile, then lets the last print replace the
// mask and the on/off choice. The header text itself is not taken from the last print; it comes
// back through the profile, where OnOK writes it.
CVXHeaderFooterDlg::CVXHeaderFooterDlg() : CVXPropPage(IDD_PRINT_HEADER_FOOTER)
{
    SetCaption(QStringLiteral("Header/Footers"));
    const vx::Profile& profile = vx::AppProfile();
    // What the profile holds beyond the four items or the header's length is left out.
    m_strHeader = profile.GetProfileString(PrintingSection(), QStringLiteral("Page Header"), QStringLiteral("Confidential"))
                      .left(kPrintHeaderMaxChars);
    // The mask drops bits that stand for none of the listed items; without a stored value all
    // items are chosen.
    m_nElements =
        unsigned(profile.GetProfileInt(PrintingSection(), QStringLiteral("Page Elements"), int(kPrintItemsAll))) &
        kPrintItemsAll;
    if (const CVXPrintInfo* last = g_pLastPrintInfo) {
        m_bHeaders = last->m_bHeaders;
        m_nElements = last->m_nElements;
    }
}

void CVXHeaderFooterDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddCheck(*this, this, layout, IDC_PRINT_HEADERS, QStringLiteral("&Include Headers and Footers"));
    auto* headerLabel = new QLabel(QStringLiteral("Header Text Line:"), this);
    vx::SetControlId(headerLabel, IDC_PRINT_HEADER_LABEL);
    layout->addWidget(headerLabel);
    auto* header = new QLineEdit(this);
    BindControl(header, IDC_PRINT_HEADER);
    headerLabel->setBuddy(header);
    layout->addWidget(header);
    auto* itemsLabel = new QLabel(QStringLiteral("Items to be included in the header and footer areas:"), this);
    vx::SetControlId(itemsLabel, IDC_PRINT_ITEMS_LABEL);
    layout->addWidget(itemsLabel);
    m_listItems = new QListWidget(this);
    // In this mode each click switches one item on or off and leaves the others as they are.
    m_listItems->setSelectionMode(QAbstractItemView::MultiSelection);
    // The list orders itself by text, so a row number says nothing about which item it holds.
    m_listItems->setSortingEnabled(true);
    BindControl(m_listItems, IDC_PRINT_ITEMS);
    itemsLabel->setBuddy(m_listItems);
    layout->addWidget(m_listItems, 1);
}

// Fills the list from four consecutive string ids and selects the items whose bits are set in
// m_nElements.
bool CVXHeaderFooterDlg::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    const std::pair<uint32_t, unsigned> items[] = {{IDS_ITEM_DATE, kPrintItemDate},
                                                   {IDS_ITEM_DATE + 1, kPrintItemFileName},
                                                   {IDS_ITEM_DATE + 2, kPrintItemPageNumbers},
                                                   {IDS_ITEM_DATE + 3, kPrintItemProductInfo}};
    m_listItems->clear();
    for (const auto& [text, bit] : items) {
        auto* item = new QListWidgetItem(LoadStr(text));
        // The bit travels with the item, so OnOK can build the mask in whatever order the rows
        // were sorted.
        item->setData(Qt::UserRole, bit);
        m_listItems->addItem(item);
        // Selection belongs to the list, so the item must be added first; on an item without a
        // list the call does nothing.
        item->setSelected((m_nElements & bit) != 0);
    }
    UpdateEnabling();
    return true;
}

// Exchanges the box and the header text. The item list is not part of it, so m_nElements keeps its
// old value until OnOK.
void CVXHeaderFooterDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXPropPage::DoDataExchange(dx);
    vx::DDX_Check(dx, IDC_PRINT_HEADERS, m_bHeaders);
    vx::DDX_Text(dx, IDC_PRINT_HEADER, m_strHeader);
    // Checks the text that the line above has just exchanged, so the two must stay in this order.
    vx::DDV_MaxChars(dx, m_strHeader, kPrintHeaderMaxChars);
}

void CVXHeaderFooterDlg::UpdateEnabling()
{
    const bool on = IsDlgButtonChecked(IDC_PRINT_HEADERS) != 0;
    for (int id : {IDC_PRINT_HEADER_LABEL, IDC_PRINT_HEADER, IDC_PRINT_ITEMS_LABEL, IDC_PRINT_ITEMS})
        Enable(*this, id, on);
}

void CVXHeaderFooterDlg::OnHeaders()
{
    UpdateEnabling();
}

// Rebuilds the mask from the selected rows and stores it with the header text in the profile for
// later sheets. With the date and page number rows selected the mask is kPrintItemDate |
// kPrintItemPageNumbers, and with none it is 0. m_strHeader is written as last exchanged, since
// the edit is not read here.
void CVXHeaderFooterDlg::OnOK()
{
    unsigned mask = 0;
    for (int i = 0; i < m_listItems->count(); ++i)
        if (m_listItems->item(i)->isSelected())
            mask |= m_listItems->item(i)->data(Qt::UserRole).toUInt();
    m_nElements = mask;
    vx::Profile& profile = vx::AppProfile();
    profile.WriteProfileInt(PrintingSection(), QStringLiteral("Page Elements"), int(m_nElements));
    profile.WriteProfileString(PrintingSection(), QStringLiteral("Page Header"), m_strHeader);
}

// ---- the sheet ----

CVXPrintDlg::CVXPrintDlg(const QString& title, bool preview, QWidget* parent, int firstPage)
    : CVXPropSheet(title, parent, firstPage), m_bPreview(preview)
{
}

// Gives the OK button its print label when the sheet is shown and again whenever it is activated,
// which restores the label if something has reset it meanwhile. A preview sheet keeps its usual
// text. The event goes on to the base class in every case.
bool CVXPrintDlg::event(QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && !m_bPreview && !isMinimized())
        if (QPushButton* ok = Button(vx::IDOK))
            ok->setText(QStringLiteral("Print..."));
    return CVXPropSheet::event(event);
}

// Copies the pages' answers into info and settles combinations that make no sense, because a
// disabled control can still hold a set value. Board 1:1 with the best-fit box ticked, for
// example, gives m_bBestFit = false.
void ApplyPrintSheet(CVXPrintInfo& info, const CVXPrintGeneralDlg& general, const CVXPrintBannerDlg& banner,
                     const CVXHeaderFooterDlg& headers)
{
    info.m_nFormat = general.m_nFormat;
    const bool oneSheet = info.m_nFormat == kPrintSnapshot || info.m_nFormat == kPrintFitToPage;
    info.m_bBestFit = oneSheet && general.m_bBestFit != 0;
    info.m_bBottomView = general.m_bBottomView != 0;
    info.m_bHeaders = headers.m_bHeaders != 0;
    info.m_bFirstPanelOnly = general.m_bFirstPanelOnly != 0;
    info.m_bLayerPerPage = general.m_bLayerPerPage != 0;
    info.m_bSelectedOnly = general.m_bSelectedOnly != 0;
    info.m_strLayers = general.m_strLayers;
    // Quick needs index 1 and more than the first panel to draw; otherwise panels are not marked
    // as quick.
    info.m_bQuickPanels = general.m_bFirstPanelOnly == 0 && general.m_nDrawPanels == 1;
    info.m_bAllBlack = general.m_bLayerPerPage != 0 && general.m_bAllBlack != 0;
    // With headers off, m_strHeader keeps what info already held, while the item mask is still
    // set.
    if (info.m_bHeaders) {
        info.m_strHeader = headers.m_strHeader;
        info.m_nElements = headers.m_nElements;
    } else {
        // The 1:1 formats keep their page numbers: a tile must say where it belongs.
        info.m_nElements = oneSheet ? 0 : kPrintItemPageNumbers;
    }
    info.m_bBanner = banner.m_bBanner != 0;
    // Without a banner page its picture, text and product fields keep their former values in info,
    // so m_bBanner has to be tested before they are used.
    if (info.m_bBanner) {
        info.m_bBannerNavPicture = banner.m_bNavPicture != 0;
        info.m_strBannerText = banner.m_strBannerText;
        info.m_bBannerProductId = banner.m_bProductId != 0;
    }
}
