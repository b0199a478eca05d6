#pragma once
// The print setup sheet: General (format, layers, options), Banner Page and Header/Footers, and
// how the user's choices become the last print settings.

#include "view/vxprintinfo.h"

#include "foundation/vxdlg.h"

#include <QString>

#include <cstdint>

class CVXJob;
class QListWidget;

inline constexpr int IDD_PRINT_GENERAL = 106;
inline constexpr int IDD_PRINT_BANNER = 109;
inline constexpr int IDD_PRINT_HEADER_FOOTER = 112;

// General page.
inline constexpr int IDC_PRINT_SNAPSHOT = 1008; // to 1011: the four formats
inline constexpr int IDC_PRINT_FIT = 1009;
inline constexpr int IDC_PRINT_BOARD = 1010;
inline constexpr int IDC_PRINT_BED = 1011;
inline constexpr int IDC_PRINT_SELECTED_ONLY = 1013;
inline constexpr int IDC_PRINT_BOTTOM_VIEW = 1014;
inline constexpr int IDC_PRINT_LAYERS_LABEL = 1016;
inline constexpr int IDC_PRINT_LAYERS = 1030;
inline constexpr int IDC_PRINT_PANELS_FULL = 1047;
inline constexpr int IDC_PRINT_PANELS_QUICK = 1048;
inline constexpr int IDC_PRINT_PANELS_LABEL = 1049;
inline constexpr int IDC_PRINT_FIRST_PANEL = 1075;
inline constexpr int IDC_PRINT_LAYER_PER_PAGE = 1076;
inline constexpr int IDC_PRINT_BEST_FIT = 1107;
inline constexpr int IDC_PRINT_FORMAT_LABEL = 1386;
inline constexpr int IDC_PRINT_OPTIONS = 1387;
inline constexpr int IDC_PRINT_CHOOSE_LAYERS = 1407;
inline constexpr int IDC_PRINT_ALL_BLACK = 1483;
// Banner Page.
inline constexpr int IDC_PRINT_BANNER = 1035;
inline constexpr int IDC_PRINT_BANNER_TEXT = 1037;
inline constexpr int IDC_PRINT_PRODUCT_ID = 1038;
inline constexpr int IDC_PRINT_NAV_PICTURE = 1039;
inline constexpr int IDC_PRINT_BANNER_LABEL = 1109;
// Header/Footers.
inline constexpr int IDC_PRINT_HEADERS = 1041;
inline constexpr int IDC_PRINT_HEADER_LABEL = 1042;
inline constexpr int IDC_PRINT_HEADER = 1043;
inline constexpr int IDC_PRINT_ITEMS = 1044;
inline constexpr int IDC_PRINT_ITEMS_LABEL = 1045;

// Texts.
inline constexpr uint32_t IDS_ITEM_DATE = 20199;
inline constexpr uint32_t IDS_LAYERS_TO_PRINT = 20352;

class CVXPrintGeneralDlg : public CVXPropPage {
public:
    // bottomSide: the active view shows the board from below.
    explicit CVXPrintGeneralDlg(CVXJob* job, bool bottomSide = false);

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool IsAllBlack() const { return m_bAllBlack != 0; }

    void OnFormat();
    void OnLayerPerPage();
    void OnFirstPanelOnly();
    void OnChooseLayers();
    void OnLayersKillFocus();

    int m_bLayerPerPage = 0;
    int m_bBottomView = 0;
    int m_bSelectedOnly = 0;
    int m_bFirstPanelOnly = 0;
    int m_nFormat = kPrintSnapshot;
    int m_nDrawPanels = 1; // 0 Full, 1 Quick
    QString m_strLayers = QStringLiteral("VISIBLE");
    int m_bBestFit = 1;
    int m_bAllBlack = 0;
    CVXJob* m_pJob;

    VX_DECLARE_COMMAND_MAP()

private:
    // The enabling of the panel radios, all black, selected only and best fit by the values.
    void UpdateEnabling();
    bool HasMarkedData() const;
};

class CVXPrintBannerDlg : public CVXPropPage {
public:
    CVXPrintBannerDlg();

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    QString GetBannerText() const { return m_strBannerText; }
    void OnBanner();

    int m_bBanner = 1;
    QString m_strBannerText;
    int m_bProductId = 1;
    int m_bNavPicture = 1;

    VX_DECLARE_COMMAND_MAP()

private:
    void UpdateEnabling();
};

class CVXHeaderFooterDlg : public CVXPropPage {
public:
    // The header text and the item mask come from the profile ("Printing").
    CVXHeaderFooterDlg();

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    // The mask of the selected items goes to the profile with the header text.
    void OnOK() override;
    QString GetHeaderText() const { return m_strHeader; }
    void OnHeaders();

    unsigned m_nElements = kPrintItemsAll;
    QListWidget* m_listItems = nullptr;
    int m_bHeaders = 1;
    QString m_strHeader;

    VX_DECLARE_COMMAND_MAP()

private:
    void UpdateEnabling();
};

class CVXPrintDlg : public CVXPropSheet {
public:
    CVXPrintDlg(const QString& title, bool preview, QWidget* parent = nullptr, int firstPage = 0);
    bool IsPreview() const { return m_bPreview; }

protected:
    bool event(QEvent* event) override;

private:
    bool m_bPreview;
};

// The pages' values into the settings record (after OK).
void ApplyPrintSheet(CVXPrintInfo& info, const CVXPrintGeneralDlg& general, const CVXPrintBannerDlg& banner,
                     const CVXHeaderFooterDlg& headers);
