// Printing in the program with the platform's own print dialog (no scripted one, no installed
// printer): the dialog offers Print to File (PDF), which writes the pages the setup sheet set up,
// and Print Preview opens with its pages whole in the window.

#include "userboard.h"

#include "mainframe.h"

#include "view/vxprintdlg.h"
#include "view/vxview.h"
#include "vx/print.h"
#include "vx/test/testsupport.h"
#include "vx/ui.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace {

using vx::test::ModalDriverSeam;

// The platform's file, print and page dialogs for as long as it lives.
class PlatformDialogs {
public:
    PlatformDialogs() : m_previous(vx::SetUi(nullptr)) {}
    ~PlatformDialogs() { vx::SetUi(m_previous); }

private:
    vx::Ui* m_previous;
};

// Acts on the next print dialog once it shows, from its own event loop, as a user would.
class OnPrintDialog : public QObject {
public:
    explicit OnPrintDialog(std::function<void(QPrintDialog&)> act) : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~OnPrintDialog() override { qApp->removeEventFilter(this); }
    bool Seen() const { return m_seen; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QPrintDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && !m_seen) {
            m_seen = true;
            QPointer<QPrintDialog> guard(dialog);
            QTimer::singleShot(0, this, [this, guard] {
                if (guard)
                    m_act(*guard);
            });
        }
        return false;
    }

private:
    std::function<void(QPrintDialog&)> m_act;
    bool m_seen = false;
};

int PdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// The sheet: Fit to Page, a page per layer and the banner page: two pages, as the board's two
// layers lie on no physical layer and so share a page.
void ExpectSheet()
{
    ModalDriverSeam().Expect<CVXPrintDlg>([](CVXPrintDlg& sheet) {
        auto* general = dynamic_cast<CVXPrintGeneralDlg*>(sheet.GetPage(0));
        auto* banner = dynamic_cast<CVXPrintBannerDlg*>(sheet.GetPage(1));
        ASSERT_TRUE(general && banner);
        sheet.SetActivePage(general);
        vx::test::Click(*general, IDC_PRINT_FIT);
        if (general->IsDlgButtonChecked(IDC_PRINT_LAYER_PER_PAGE) == 0)
            vx::test::Click(*general, IDC_PRINT_LAYER_PER_PAGE);
        sheet.SetActivePage(banner);
        if (banner->IsDlgButtonChecked(IDC_PRINT_BANNER) == 0)
            vx::test::Click(*banner, IDC_PRINT_BANNER);
        sheet.PressButton(vx::PSBTN_OK);
    });
}

class UserPrint : public BoardShell {
protected:
    // A menu item as the user picks it: the menu's update pass, then the item.
    void PickMenuItem(uint32_t id)
    {
        const QList<QMenu*> menus = Frame()->Menus(Frame()->ShownMenus());
        ASSERT_FALSE(menus.isEmpty());
        emit menus.front()->aboutToShow();
        QAction* action = Frame()->Commands().Find(id);
        ASSERT_TRUE(action && action->isEnabled()) << id;
        action->trigger();
    }
    void StartBoard()
    {
        ASSERT_TRUE(Start());
        FocusOn(View());
    }
};

TEST_F(UserPrint, ThePrintDialogOffersPrintToFileWhichWritesTheSheetsPages)
{
    StartBoard();
    PlatformDialogs platform;
    const QString pdf = Scratch(QStringLiteral("board.pdf"));
    const QString toFile = QStringLiteral("Print to File (PDF)");
    ExpectSheet();
    QStringList offered;
    OnPrintDialog chooser([&](QPrintDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        for (int i = 0; printers && i < printers->count(); ++i)
            offered << printers->itemText(i);
        if (!printers || !fileName || printers->findText(toFile) < 0) {
            dialog.reject();
            return;
        }
        printers->setCurrentIndex(printers->findText(toFile));
        fileName->setText(pdf);
        dialog.accept();
    });
    Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(chooser.Seen()) << "no print dialog";
    EXPECT_TRUE(offered.contains(toFile)) << offered.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 2);
}

TEST_F(UserPrint, PrintPreviewOpensWithItsPagesWholeInTheWindow)
{
    StartBoard();
    ExpectSheet();
    QPrintPreviewWidget::ZoomMode mode = QPrintPreviewWidget::CustomZoom;
    QSizeF shown, room;
    ModalDriverSeam().Expect<vx::PrintPreviewDialog>([&](vx::PrintPreviewDialog& preview) {
        preview.show();
        QPrintPreviewWidget* widget = preview.PreviewWidget();
        ASSERT_TRUE(WaitUntil([widget] { return widget->isVisible() && widget->pageCount() == 2; }));
        mode = widget->zoomMode();
        // A zoom factor of 1 shows the paper at its own size on the screen.
        const QSizeF paper = vx::AppPrinter().pageLayout().fullRect(QPageLayout::Inch).size();
        shown = QSizeF(2 * paper.width() * widget->logicalDpiX(), paper.height() * widget->logicalDpiY()) *
                widget->zoomFactor();
        room = widget->size();
        vx::test::Click(preview, vx::PrintPreviewDialog::IDC_PREVIEW_CLOSE);
    });
    PickMenuItem(vx::ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
    EXPECT_EQ(mode, QPrintPreviewWidget::FitInView);
    // Both pages whole, side by side, and filling the window one way.
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
    EXPECT_TRUE(shown.width() > room.width() / 2 || shown.height() > room.height() / 2)
        << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
}

} // namespace
