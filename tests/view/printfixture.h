#pragma once
// A document with a graphical view for the printing tests: jobs made of small Gerber texts or of
// the demo board's files, the program's strings, and runs through the setup sheet (scripted) onto
// a recording page sink or a PDF printer.

#include "view/vxprintdlg.h"
#include "view/vxprintinfo.h"
#include "view/vxprintrun.h"
#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vx/print.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/test/printsupport.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"
#include "vxip/vxinputs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class PrintServices : public VXDefaultAppServices {
public:
    QObject* GetActiveView() override { return view; }
    CVXJob* GetActiveJob() override { return job; }
    bool SelectLayers(CVXJob*, CVXLayerGroup* group, const QString& title) override
    {
        chooserTitle = title;
        if (chosen.isEmpty())
            return false;
        group->SetText(chosen);
        return true;
    }
    QObject* view = nullptr;
    CVXJob* job = nullptr;
    QString chosen;
    QString chooserTitle;
};

class PrintFixture : public testing::Test {
protected:
    void SetUp() override
    {
        VXViewInfo() = CVXViewInfo();
        // Negative data in colour: true film would force a page per layer.
        VXViewInfo().negativeMode = 1;
        FreeLastPrintInfo();
        previousServices = VXSetProcessAppServices(&services);
        doc = std::make_unique<CLumoraDoc>();
        doc->SetAutoDelete(false);
        services.job = &doc->GetJob();
        // The program's printer is a PDF file here; a test that prints to it says where.
        printer = vx::test::PdfPrinter(dir.filePath(QStringLiteral("program.pdf")));
        vx::SetAppPrinter(printer.get());
        // A logo for the banner pages.
        QImage logo(60, 20, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 160));
        const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
        logo.save(logoPath);
        vx::AppProfile().WriteProfileString(QStringLiteral("Printing"), QStringLiteral("Logo File"), logoPath);
    }
    void TearDown() override
    {
        vx::SetAppPrinter(nullptr);
        if (view)
            doc->RemoveView(view.get());
        view.reset();
        doc.reset();
        VXSetProcessAppServices(previousServices);
        FreeLastPrintInfo();
        VXViewInfo() = CVXViewInfo();
    }

    bool ImportFile(const QString& path)
    {
        CVXImportListNode node(&doc->GetJob(), path);
        if (!node.Recognize())
            return false;
        if (node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0) != 1)
            return false;
        doc->GetJob().UpdateLastUsed();
        return true;
    }
    // A layer of the Gerber text; its slot.
    CVXDataLayer* Import(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.gbr").arg(files++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_TRUE(ImportFile(path));
        for (int i = 0; i < kVXDataLayerSlots; ++i)
            if (CVXDataLayer* l = doc->GetJob().GetNthDataLayer(i); l->HasObjects() && l->GetSourceFileName() == path)
                return l;
        ADD_FAILURE() << "no layer of " << path.toStdString();
        return nullptr;
    }
    void ImportDemo()
    {
        const QDir demo(QStringLiteral(LUMORA_DEMO_DIR));
        for (const QString& name : demo.entryList({"*.G*", "*.TXT"}, QDir::Files, QDir::Name))
            ASSERT_TRUE(ImportFile(demo.filePath(name))) << name.toStdString();
    }
    void Show(QSize size = {400, 300})
    {
        view = std::make_unique<CVXView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(size);
        doc->AddView(view.get());
        view->show();
        view->OnInitialUpdate();
        view->DrawNow();
        services.view = view.get();
    }

    // The setup sheet answers OK after the script has set its pages.
    using SheetScript = std::function<void(CVXPrintGeneralDlg&, CVXPrintBannerDlg&, CVXHeaderFooterDlg&)>;
    void ExpectSheet(SheetScript script = {})
    {
        vx::test::ModalDriverSeam().Expect<CVXPrintDlg>([script](CVXPrintDlg& sheet) {
            auto* general = dynamic_cast<CVXPrintGeneralDlg*>(sheet.GetPage(0));
            auto* banner = dynamic_cast<CVXPrintBannerDlg*>(sheet.GetPage(1));
            auto* headers = dynamic_cast<CVXHeaderFooterDlg*>(sheet.GetPage(2));
            if (script)
                script(*general, *banner, *headers);
            sheet.PressButton(vx::PSBTN_OK);
        });
    }
    // Settings of the General page through its controls (the page is shown first).
    static void SetGeneral(CVXPrintGeneralDlg& page, int format, bool layerPerPage, const QString& layers = {})
    {
        page.GetParentSheet()->SetActivePage(&page);
        vx::test::Click(page, IDC_PRINT_SNAPSHOT + format);
        if ((page.IsDlgButtonChecked(IDC_PRINT_LAYER_PER_PAGE) != 0) != layerPerPage)
            vx::test::Click(page, IDC_PRINT_LAYER_PER_PAGE);
        if (!layers.isEmpty())
            page.SetDlgItemText(IDC_PRINT_LAYERS, layers);
    }
    static void SetBanner(CVXPrintBannerDlg& page, bool on)
    {
        page.GetParentSheet()->SetActivePage(&page);
        if ((page.IsDlgButtonChecked(IDC_PRINT_BANNER) != 0) != on)
            vx::test::Click(page, IDC_PRINT_BANNER);
    }
    static void SetHeaders(CVXHeaderFooterDlg& page, bool on)
    {
        page.GetParentSheet()->SetActivePage(&page);
        if ((page.IsDlgButtonChecked(IDC_PRINT_HEADERS) != 0) != on)
            vx::test::Click(page, IDC_PRINT_HEADERS);
    }

    // A print of the view onto the sink, through the sheet (scripted by the caller) and the print
    // dialog (the whole range, or the range given); false when it did not start.
    bool PrintToSink(vx::test::RecordingPageSink& sink, vx::PrintRange range = {})
    {
        vx::test::ScriptedUiSeam().AnswerPrint(range);
        vx::PrintInfo info;
        info.m_nResolution = sink.Resolution();
        info.m_rectDraw = sink.PrintableRect();
        if (!view->OnPreparePrinting(info))
            return false;
        vx::RunPrintLoop(*view, info, sink, doc->GetTitle());
        return true;
    }

    PrintServices services;
    IVXAppServices* previousServices = nullptr;
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    QTemporaryDir dir;
    std::unique_ptr<QPrinter> printer;
    int files = 0;
    std::unique_ptr<CLumoraDoc> doc;
    std::unique_ptr<CVXView> view;
};
