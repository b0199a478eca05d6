// The print setup sheet run by the modal driver: its pages' first values, their enabling, the
// layer text's check, the header's limit and what reaches the profile.

#include "printfixture.h"

#include "vx/profile.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;

// The sheet as the view makes it, with its three pages.
struct Sheet {
    // The pages take their first values as they are built, so last settings, view info and profile
    // entries must be in place before a Sheet is made. The preview flag picks the title and also
    // goes to the sheet; bottom goes to the General page only.
    explicit Sheet(CVXJob* job, bool preview = false, bool bottom = false)
        : sheet(preview ? QStringLiteral("Print Preview Setup") : QStringLiteral("Print Setup"), preview),
          general(job, bottom)
    {
        // The order matters: General comes first and is the page on view when the sheet starts, so
        // scripts can use its controls at once, while the other two must first be made active. The
        // fixture's ExpectSheet also finds the pages by these positions, 0 to 2.
        sheet.AddPage(&general);
        sheet.AddPage(&banner);
        sheet.AddPage(&headers);
        sheet.SetNoApplyButton();
        sheet.SetHasHelp();
    }
    // Declared before the pages, so it is built first and destroyed last; the pages it was given
    // by address live as long as this struct.
    CVXPrintDlg sheet;
    CVXPrintGeneralDlg general;
    CVXPrintBannerDlg banner;
    CVXHeaderFooterDlg headers;
};

// Every test starts with no stored header settings and a job holding a single layer with data.
// Tests make a Sheet, run it with a script and then check the page members or the profile.
class PrintSheetRun : public PrintFixture {
protected:
    // Runs the sheet with the script; its result.
    int Run(Sheet& s, std::function<void(CVXPrintDlg&)> script)
    {
        // The script is queued before DoModal and runs inside it, so locals it captures by
        // reference are still alive. It has to end by pressing a button that closes the sheet, or
        // DoModal would not return.
        ModalDriverSeam().Expect<CVXPrintDlg>(std::move(script));
        return s.sheet.DoModal();
    }
    QString Profile(const QString& key) const
    {
        // The default tells a missing entry from one stored as an empty text.
        return vx::AppProfile().GetProfileString(QStringLiteral("Printing"), key, QStringLiteral("<none>"));
    }
    void SetProfile(const QString& key, const QString& value)
    {
        vx::AppProfile().WriteProfileString(QStringLiteral("Printing"), key, value);
    }
    void SetUp() override
    {
        PrintFixture::SetUp();
        // A null string removes the entry, so later reads give the default. An empty but non-null
        // string is stored as a value, which the last case of the profile test relies on.
        SetProfile(QStringLiteral("Page Header"), QString());
        SetProfile(QStringLiteral("Page Elements"), QString());
        // One round flash of 0.5 mm. The format has six decimals, so X1000000 Y1000000 is the
        // point 1 mm, 1 mm. This is the data that makes L1 a layer that can be printed.
        Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX1000000Y1000000D03*\nM02*\n");
    }
};

TEST_F(PrintSheetRun, OkReadsPrintForAPrintOnly)
{
    for (const bool preview : {false, true}) {
        Sheet s(&doc->GetJob(), preview);
        QString ok;
        EXPECT_EQ(Run(s,
                      [&](CVXPrintDlg& sheet) {
                          ok = sheet.Button(vx::IDOK)->text();
                          sheet.PressButton(vx::PSBTN_OK);
                      }),
                  vx::IDOK);
        EXPECT_EQ(ok, preview ? QStringLiteral("OK") : QStringLiteral("Print..."));
        EXPECT_EQ(s.sheet.windowTitle(), preview ? QStringLiteral("Print Preview Setup") : QStringLiteral("Print Setup"));
    }
}

TEST_F(PrintSheetRun, FirstValuesFromDefaultsLastSettingsAndTrueFilm)
{
    // No last settings: the defaults, bottom view as the view shows the board, Quick panels.
    {
        // The sheet is not run in this test: the members are read straight after construction.
        Sheet s(&doc->GetJob(), false, true);
        EXPECT_EQ(s.general.m_strLayers, QStringLiteral("VISIBLE"));
        EXPECT_EQ(s.general.m_nFormat, kPrintSnapshot);
        EXPECT_EQ(s.general.m_bBottomView, 1);
        EXPECT_EQ(s.general.m_nDrawPanels, 1);
        EXPECT_EQ(s.general.m_bLayerPerPage, 0);
        EXPECT_EQ(s.banner.m_bNavPicture, 1);
        EXPECT_EQ(s.headers.m_nElements, kPrintItemsAll);
        EXPECT_EQ(s.headers.m_strHeader, QStringLiteral("Confidential"));
    }
    // Last settings replace them; true film forces a page per layer.
    CVXPrintInfo& last = LastPrintInfo();
    // LastPrintInfo gives a reference to the shared settings, so these writes are what the next
    // Sheet reads. They differ from the defaults checked above, for example the board format
    // instead of the snapshot.
    last.m_nFormat = kPrintBoard;
    last.m_strLayers = QStringLiteral("L1");
    last.m_bQuickPanels = false;
    last.m_bBannerNavPicture = false;
    last.m_bHeaders = false;
    last.m_nElements = kPrintItemPageNumbers;
    // The fixture sets 1 so that other tests are not forced to a page per layer; 0 has to be set
    // before the Sheet is built.
    VXViewInfo().negativeMode = 0;
    Sheet s(&doc->GetJob(), false, true);
    EXPECT_EQ(s.general.m_nFormat, kPrintBoard);
    EXPECT_EQ(s.general.m_strLayers, QStringLiteral("L1"));
    // Bottom was passed as true, but the last settings win over how the view shows the board.
    EXPECT_EQ(s.general.m_bBottomView, 0);
    EXPECT_EQ(s.general.m_nDrawPanels, 0);
    // Not set in the last settings above; it comes from the negative mode alone.
    EXPECT_EQ(s.general.m_bLayerPerPage, 1);
    EXPECT_EQ(s.banner.m_bNavPicture, 0);
    EXPECT_EQ(s.headers.m_bHeaders, 0);
    EXPECT_EQ(s.headers.m_nElements, kPrintItemPageNumbers);
}

TEST_F(PrintSheetRun, EnablingFollowsTheChoices)
{
    CVXPrintInfo& last = LastPrintInfo();
    // The dependent options all start ticked, so the test can see them being cleared and not just
    // greyed.
    last.m_strLayers = QStringLiteral("VISIBLE");
    last.m_bLayerPerPage = true;
    last.m_bAllBlack = true;
    last.m_bSelectedOnly = true;
    last.m_bFirstPanelOnly = true;
    Sheet s(&doc->GetJob());
    EXPECT_EQ(Run(s,
                  [&](CVXPrintDlg& sheet) {
                      CVXPrintGeneralDlg& g = s.general;
                      // Nothing is marked: selected only is cleared and disabled.
                      EXPECT_FALSE(g.GetDlgItem(IDC_PRINT_SELECTED_ONLY)->isEnabled());
                      EXPECT_EQ(g.IsDlgButtonChecked(IDC_PRINT_SELECTED_ONLY), 0);
                      // First panel only takes the panel choice away.
                      EXPECT_FALSE(g.GetDlgItem(IDC_PRINT_PANELS_QUICK)->isEnabled());
                      // Click toggles, and the box starts ticked from the last settings, so this
                      // unticks it.
                      vx::test::Click(g, IDC_PRINT_FIRST_PANEL);
                      EXPECT_TRUE(g.GetDlgItem(IDC_PRINT_PANELS_QUICK)->isEnabled());
                      // All black goes with a page per layer.
                      EXPECT_TRUE(g.GetDlgItem(IDC_PRINT_ALL_BLACK)->isEnabled());
                      vx::test::Click(g, IDC_PRINT_LAYER_PER_PAGE);
                      EXPECT_FALSE(g.GetDlgItem(IDC_PRINT_ALL_BLACK)->isEnabled());
                      EXPECT_EQ(g.IsDlgButtonChecked(IDC_PRINT_ALL_BLACK), 0);
                      // Best fit only for the formats that fit.
                      vx::test::Click(g, IDC_PRINT_BOARD);
                      EXPECT_FALSE(g.GetDlgItem(IDC_PRINT_BEST_FIT)->isEnabled());
                      vx::test::Click(g, IDC_PRINT_FIT);
                      EXPECT_TRUE(g.GetDlgItem(IDC_PRINT_BEST_FIT)->isEnabled());
                      // The banner's options go with the banner.
                      sheet.SetActivePage(&s.banner);
                      vx::test::Click(s.banner, IDC_PRINT_BANNER);
                      EXPECT_FALSE(s.banner.GetDlgItem(IDC_PRINT_BANNER_TEXT)->isEnabled());
                      sheet.PressButton(vx::PSBTN_OK);
                  }),
              vx::IDOK);
    // OK has moved the controls into the members, so the cleared box replaces the true taken from
    // the last settings.
    EXPECT_EQ(s.general.m_bAllBlack, 0);
    EXPECT_EQ(s.general.m_nFormat, kPrintFitToPage);
    EXPECT_EQ(s.banner.m_bBanner, 0);
}

TEST_F(PrintSheetRun, LayerTextTheParserRefusesKeepsTheSheetOnTheField)
{
    Sheet s(&doc->GetJob());
    Prompter().Answer(1); // the parser's own message
    bool okEnabled = true;
    QWidget* focused = nullptr;
    EXPECT_EQ(Run(s,
                  [&](CVXPrintDlg& sheet) {
                      // A range without an end, followed by a comma. OK is refused and the sheet
                      // keeps running, so the script can look at the button and the focus before
                      // it cancels.
                      vx::test::Type(s.general, IDC_PRINT_LAYERS, QStringLiteral("L1-,"));
                      sheet.PressButton(vx::PSBTN_OK);
                      okEnabled = sheet.Button(vx::IDOK)->isEnabled();
                      focused = vx::test::FocusedControl(s.general);
                      sheet.PressButton(vx::PSBTN_CANCEL);
                  }),
              vx::IDCANCEL);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(focused, s.general.GetDlgItem(IDC_PRINT_LAYERS));
    ASSERT_EQ(Prompter().Log().size(), 1);
    // A text the parser takes but that names no layer with data: OK stays disabled too.
    Sheet again(&doc->GetJob());
    EXPECT_EQ(Run(again,
                  [&](CVXPrintDlg& sheet) {
                      vx::test::Type(again.general, IDC_PRINT_LAYERS, QStringLiteral("L200"));
                      // Reads the controls into the page without pressing OK, so the text is
                      // checked while the sheet stays open.
                      again.general.UpdateData(true);
                      okEnabled = sheet.Button(vx::IDOK)->isEnabled();
                      sheet.PressButton(vx::PSBTN_CANCEL);
                  }),
              vx::IDCANCEL);
    EXPECT_FALSE(okEnabled);
}

TEST_F(PrintSheetRun, TheProfileIsWrittenOnlyWhenHeaderFootersWasShown)
{
    {
        Sheet s(&doc->GetJob());
        EXPECT_EQ(Run(s, [](CVXPrintDlg& sheet) { sheet.PressButton(vx::PSBTN_OK); }), vx::IDOK);
        EXPECT_EQ(Profile(QStringLiteral("Page Elements")), QStringLiteral("<none>"));
        EXPECT_EQ(Profile(QStringLiteral("Page Header")), QStringLiteral("<none>"));
    }
    Sheet s(&doc->GetJob());
    EXPECT_EQ(Run(s,
                  [&](CVXPrintDlg& sheet) {
                      sheet.SetActivePage(&s.headers);
                      s.headers.m_listItems->clearSelection();
                      // Typing stops at the header's 132 characters.
                      vx::test::Type(s.headers, IDC_PRINT_HEADER, QString(140, QLatin1Char('x')));
                      sheet.PressButton(vx::PSBTN_OK);
                  }),
              vx::IDOK);
    // No item selected is stored as 0, which differs from the missing entry after the first run.
    EXPECT_EQ(Profile(QStringLiteral("Page Elements")), QStringLiteral("0"));
    // Of the 140 characters typed, the last 8 are dropped.
    EXPECT_EQ(Profile(QStringLiteral("Page Header")), QString(132, QLatin1Char('x')));
}

TEST_F(PrintSheetRun, ProfileValuesOutsideTheItemsAreLeftOut)
{
    struct Case {
        QString elements, header;
        unsigned mask;
        int headerLength;
    };
    // 255 has bits beyond the items and is cut to all of them; abc is no number and gives the
    // default, all items; 18 is 16 + 2, the two items named. A header of 300 characters is cut to
    // 132, and a stored empty one stays empty instead of becoming the default text.
    const Case cases[] = {{QStringLiteral("255"), QStringLiteral("Top secret"), kPrintItemsAll, 10},
                          {QStringLiteral("abc"), QString(300, QLatin1Char('h')), kPrintItemsAll, 132},
                          {QStringLiteral("18"), QStringLiteral(""), kPrintItemFileName | kPrintItemPageNumbers, 0}};
    for (const Case& c : cases) {
        SetProfile(QStringLiteral("Page Elements"), c.elements);
        SetProfile(QStringLiteral("Page Header"), c.header);
        CVXHeaderFooterDlg page;
        EXPECT_EQ(page.m_nElements, c.mask) << c.elements.toStdString();
        EXPECT_EQ(page.m_strHeader.size(), c.headerLength);
    }
}

TEST_F(PrintSheetRun, TheLayerChooserReplacesTheTextOnlyWhenItChoseAnother)
{
    // An empty choice makes the fixture's SelectLayers return false, as if the chooser was
    // cancelled, so VISIBLE stays. The title is recorded in both cases.
    for (const QString& chosen : {QString(), QStringLiteral("L1")}) {
        services.chosen = chosen;
        Sheet s(&doc->GetJob());
        QString text;
        Run(s, [&](CVXPrintDlg& sheet) {
            vx::test::Click(s.general, IDC_PRINT_CHOOSE_LAYERS);
            text = s.general.GetDlgItemText(IDC_PRINT_LAYERS);
            sheet.PressButton(vx::PSBTN_CANCEL);
        });
        EXPECT_EQ(text, chosen.isEmpty() ? QStringLiteral("VISIBLE") : chosen);
        EXPECT_EQ(services.chooserTitle, QStringLiteral("Layers to Print"));
    }
}

} // namespace
