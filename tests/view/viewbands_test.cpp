// The view's plain full draw in horizontal bands on threads: the same pixels as the draw on the
// GUI thread alone, on small pictures cut into many thin bands and on the demo job, and a view
// closed by a halt check while its bands draw.

#include "view/vxview.h"
#include "view/vxviewbands.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxgdi/indexedimage.h"
#include "vxip/vxinputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// These tests draw one document first in a single band and then in several, and compare the view's
// back buffer byte by byte. The fixture installs its own status services, then builds the document
// on them. A test imports layers from Gerber text or demo files, shows a frameless view and
// usually zooms to a fixed window before drawing. The global view settings, the band count and the
// services outlive a test, so teardown and the scope object put them back. Through the services a
// test can act inside a running draw: run a callback at a halt check, ask for a halt, or read the
// progress reported.
class CheckServices : public VXDefaultAppServices {
public:
    bool CheckHalt() override
    {
        // The exchange empties the member before the callback runs, so it runs once even if the
        // callback leads to another halt check. The callable itself lives in a temporary until the
        // call has ended.
        if (onCheck)
            std::exchange(onCheck, nullptr)();
        return halt;
    }
    void SetProgressPos(int percent) override
    {
        VXDefaultAppServices::SetProgressPos(percent);
        positions.push_back(percent);
    }
    std::function<void()> onCheck;
    bool halt = false;
    std::vector<int> positions;
};

struct ServicesScope {
    // Installing returns the services that were there before; the destructor puts those back, so
    // scopes must end in reverse order of their making.
    explicit ServicesScope(IVXAppServices* s) : previous(VXSetProcessAppServices(s)) {}
    ~ServicesScope() { VXSetProcessAppServices(previous); }
    IVXAppServices* previous;
};

class ViewBands : public testing::Test {
protected:
    void SetUp() override
    {
        VXViewInfo() = CVXViewInfo();
        // The document is a member of the fixture, not a heap object, so it must not delete itself
        // when its last view goes.
        doc.SetAutoDelete(false);
    }
    void TearDown() override
    {
        // The view is null here if the test closed it during a draw. Otherwise it is detached
        // first, so the document does not keep a pointer to a destroyed view.
        if (view)
            doc.RemoveView(view.get());
        view.reset();
        VXViewInfo() = CVXViewInfo();
        VXSetViewBandCount(0);
    }

    // Returns false as soon as the file is not recognised or its import does not return 1. Colour
    // 0 leaves the layer's colours as the import set them; colour 2, for example, sets points and
    // lines to 0x102.
    bool ImportFile(const QString& path, int colour = 0)
    {
        CVXImportListNode node(&doc.GetJob(), path);
        if (!node.Recognize())
            return false;
        if (node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0) != 1)
            return false;
        doc.GetJob().UpdateLastUsed();
        if (colour != 0)
            for (int i = 0; i < kVXDataLayerSlots; ++i)
                if (CVXDataLayer* l = doc.GetJob().GetNthDataLayer(i); l->HasObjects() && l->GetSourceFileName() == path) {
                    l->SetPointColor(0x100 + colour);
                    l->SetLineColor(0x100 + colour);
                }
        return true;
    }
    CVXDataLayer* Import(const QByteArray& text, int colour)
    {
        // The counter gives f0.gbr, f1.gbr and so on; a repeated name would make the search by
        // file name below ambiguous.
        const QString path = dir.filePath(QStringLiteral("f%1.gbr").arg(files++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_TRUE(ImportFile(path, colour));
        for (int i = 0; i < kVXDataLayerSlots; ++i)
            if (CVXDataLayer* l = doc.GetJob().GetNthDataLayer(i); l->HasObjects() && l->GetSourceFileName() == path)
                return l;
        ADD_FAILURE() << "no layer of " << path.toStdString();
        // The failure is already recorded, but the test goes on, so callers must check for null
        // before using the layer.
        return nullptr;
    }

    void Show(QSize size)
    {
        view = std::make_unique<CVXView>();
        // Without a frame and scroll bars the viewport has the full widget size, which the
        // assertion below confirms. The row and pixel numbers of the tests depend on it.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(size);
        doc.AddView(view.get());
        view->show();
        view->OnInitialUpdate();
        ASSERT_EQ(view->viewport()->size(), size);
    }

    // The back buffer after a draw in the given number of bands, one string per row.
    std::vector<std::string> Draw(int bands)
    {
        // The rows are copied out because the next draw writes over the back buffer. Their length
        // is passed explicitly, so zero bytes, the background, do not end a string early.
        VXSetViewBandCount(bands);
        EXPECT_TRUE(view->DrawNow());
        const IndexedPixels back = view->BackBuffer();
        std::vector<std::string> rows;
        for (int y = 0; y < back.height; ++y)
            rows.emplace_back(reinterpret_cast<const char*>(back.Row(y)), size_t(back.width));
        return rows;
    }
    // Every band count draws what one band draws; the picture is not empty.
    void ExpectBandsEqualSerial(const std::vector<int>& counts, const std::string& what)
    {
        // The one-band picture is the reference. Counting its non-zero pixels keeps two blank
        // pictures from passing as equal.
        const std::vector<std::string> serial = Draw(1);
        size_t drawn = 0;
        for (const std::string& row : serial)
            for (char c : row)
                drawn += c != 0;
        EXPECT_GT(drawn, 0u) << what;
        for (int n : counts) {
            const std::vector<std::string> banded = Draw(n);
            // Rows are indexed by the reference's height below, so a different height must end the
            // comparison here.
            ASSERT_EQ(banded.size(), serial.size());
            int wrong = 0;
            // At most three differing rows are reported for a band count, which keeps a wholly
            // wrong picture from flooding the log.
            for (size_t y = 0; y < serial.size() && wrong < 3; ++y)
                if (banded[y] != serial[y]) {
                    ++wrong;
                    ADD_FAILURE() << what << ", " << n << " bands: row " << y << " differs";
                }
        }
    }

    // Pads, a trace, an arc and a region; a layer with a clear pad; a negative data layer of a
    // physical layer; a second placement of the first layer.
    void ImportSmallPicture()
    {
        // Coordinates have six decimals in millimetres, so X2000000 is 2 mm. In the 40 x 30 view a
        // pixel is 0.1 mm: the 0.5 mm pad at (2, 2) is centred on row 20 and spans about five
        // rows, so one-row bands cut through it.
        CVXDataLayer* mixed = Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\n%ADD11C,0.2*%\n%ADD13R,0.6X0.3*%\n"
                                     "D10*\nX2000000Y2000000D03*\nD13*\nX1400000Y1300000D03*\n"
                                     "D11*\nX1500000Y3500000D02*\nX4500000Y2500000D01*\n"
                                     "G75*\nX2500000Y3000000D02*\nG03X3500000Y3000000I500000J0D01*\n"
                                     "G01*\nG36*\nX3200000Y1200000D02*\nX4200000Y1200000D01*\nX3700000Y2000000D01*\n"
                                     "X3200000Y1200000D01*\nG37*\nM02*\n",
                                     2);
        // Both pads share a centre, so clearing 0.4 mm out of 1.0 mm leaves a ring 0.3 mm wide.
        Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,1.0*%\n%ADD11C,0.4*%\nD10*\nX3000000Y2600000D03*\n"
               "%LPC*%\nD11*\nX3000000Y2600000D03*\nM02*\n",
               3);
        CVXDataLayer* positive = Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.7*%\nD10*\nX4300000Y1500000D03*\nM02*\n", 4);
        CVXDataLayer* negative = Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.6*%\nD10*\nX4000000Y3200000D03*\nM02*\n", 5);
        ASSERT_TRUE(mixed && positive && negative);
        std::bitset<128> onFirst;
        // The same bit puts both layers on one physical layer, where the negative one can act on
        // what the positive one drew.
        onFirst.set(1);
        positive->SetMembership(onFirst);
        negative->SetMembership(onFirst);
        ASSERT_TRUE(negative->SetPolarity(1));
        // The copy lies 1.5 mm right and 0.7 mm up: the pad at (2, 2) appears again at (3.5, 2.7),
        // column 25 and row 13.
        ASSERT_TRUE(mixed->AddStepAndRepeat({1'500'000, 700'000}, 0));
        doc.GetJob().UpdateLastUsed();
    }

    QTemporaryDir dir;
    int files = 0;
    CheckServices services;
    ServicesScope scope{&services};
    CLumoraDoc doc;
    std::unique_ptr<CVXView> view;
};

// The small picture: thirty bands of a 30-row view are one row each.
TEST_F(ViewBands, SmallPicturesInThinBandsEqualTheSerialDraw)
{
    ImportSmallPicture();
    Show(QSize(40, 30));
    view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(1'000'000, 1'000'000, 5'000'000, 4'000'000));
    struct Case {
        int drawStyle, negativeMode, panelDrawing;
        bool bottom;
    };
    const Case cases[] = {{0, 0, 0, false}, {0, 1, 1, false}, {3, 0, 1, false}, {1, 0, 0, false}, {0, 0, 1, true}};
    for (const Case& c : cases) {
        VXViewInfo().drawStyle = c.drawStyle;
        VXViewInfo().negativeMode = c.negativeMode;
        VXViewInfo().panelDrawing = c.panelDrawing;
        // The side is switched by a toggle and carries over from the previous case, so it is
        // flipped just when it differs from the one wanted.
        if (c.bottom != (view->IsBottomSideView() != 0))
            view->ToggleBottomSideView();
        // Two and three bands divide 30 rows evenly; seven do not, which leaves bands of unequal
        // height.
        ExpectBandsEqualSerial({2, 3, 7, 30},
                               "style " + std::to_string(c.drawStyle) + " negative " + std::to_string(c.negativeMode) +
                                   " panels " + std::to_string(c.panelDrawing) + (c.bottom ? " bottom" : " top"));
    }
}

// A redraw of a rectangle, on this thread or in bands across its rows, draws inside it what a
// whole draw does and changes no pixel outside it, though objects reach across its edges.
TEST_F(ViewBands, PartialRedrawEqualsTheWholeDrawInsideItsRectangleAndKeepsTheRest)
{
    ImportSmallPicture();
    Show(QSize(40, 30));
    view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(1'000'000, 1'000'000, 5'000'000, 4'000'000));
    const std::vector<std::string> whole = Draw(1);
    // The first rectangle covers columns 8 to 12 and rows 18 to 22, while the pad at (10, 20)
    // reaches half a pixel past it on every side. The last one ends exactly at the view's right
    // and bottom edges.
    const QRect rects[] = {QRect(8, 18, 5, 5), QRect(0, 0, 40, 7), QRect(15, 5, 10, 20), QRect(33, 22, 7, 8)};
    for (const QRect& r : rects) {
        // Thirty bands are more than any of these rectangles has rows.
        for (int bands : {1, 3, 30}) {
            VXSetViewBandCount(bands);
            const IndexedPixels back = view->BackBuffer();
            for (int y = 0; y < back.height; ++y)
                std::memset(back.Row(y), 0x77, size_t(back.width));
            view->RedrawRect(r);
            ASSERT_TRUE(view->DrawNow());
            int wrong = 0;
            for (int y = 0; y < back.height && wrong < 3; ++y)
                for (int x = 0; x < back.width && wrong < 3; ++x) {
                    const uint8_t want = r.contains(x, y) ? uint8_t(whole[size_t(y)][size_t(x)]) : 0x77;
                    if (*back.PixelAddress(x, y) != want) {
                        ++wrong;
                        ADD_FAILURE() << "rectangle " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                      << ", " << bands << " bands: pixel " << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(ViewBands, DemoJobInBandsEqualsTheSerialDrawZoomedInAndOut)
{
    const QDir demo(QStringLiteral(LUMORA_DEMO_DIR));
    int layers = 0;
    for (const QString& name : demo.entryList({"*.G*", "*.TXT"}, QDir::Files, QDir::Name)) {
        ASSERT_TRUE(ImportFile(demo.filePath(name))) << name.toStdString();
        ++layers;
    }
    // An empty or wrong demo directory would skip the loop without a failure, so the number of
    // imports is checked.
    ASSERT_GT(layers, 2);
    Show(QSize(480, 320));
    // The steps run in order on one view, so the last goes back to the extents before zooming out;
    // otherwise it would start from the two zooms in.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"fitted", [] {}},
        {"zoomed in twice", [&] { view->OnZoomIn(); view->OnZoomIn(); }},
        {"zoomed out", [&] { view->OnZoomExtents(); view->OnZoomOut(); view->OnZoomOut(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        ExpectBandsEqualSerial({0, 3}, name);
    }
    VXViewInfo().drawStyle = 3;
    ExpectBandsEqualSerial({4}, "mixed colours");
}

TEST_F(ViewBands, ViewClosedByAHaltCheckWhileItsBandsDrawStopsThemFirst)
{
    // Enough pads that the bands are still drawing when the GUI thread first asks.
    QByteArray text = "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.05*%\nD10*\n";
    // The pads form 400 columns and 150 rows inside the zoom window: i = 401 gives X1010000
    // Y1020000, and the last pad lies at 4.99 mm, 3.98 mm.
    for (int i = 0; i < 60000; ++i)
        text += "X" + QByteArray::number(1'000'000 + (i % 400) * 10'000) + "Y" +
                QByteArray::number(1'000'000 + (i / 400) * 20'000) + "D03*\n";
    text += "M02*\n";
    ASSERT_TRUE(Import(text, 2));
    Show(QSize(400, 300));
    view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(1'000'000, 1'000'000, 5'000'000, 4'000'000));
    VXSetViewBandCount(4);
    bool closed = false;
    // This runs inside DrawNow and destroys the view whose method is still on the stack. The draw
    // must therefore end its bands before the check and touch no member of the view afterwards.
    services.onCheck = [&] {
        doc.RemoveView(view.get());
        view.reset();
        closed = true;
    };
    // The callback empties the owning pointer during the call, so the call goes through a plain
    // pointer. It dangles once DrawNow returns and must not be used again.
    CVXView* raw = view.get();
    EXPECT_FALSE(raw->DrawNow());
    EXPECT_TRUE(closed);
}

TEST_F(ViewBands, BandedDrawShowsProgressAndAHaltCountsAsStopped)
{
    ASSERT_TRUE(Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX2000000Y2000000D03*\nM02*\n", 2));
    Show(QSize(40, 30));
    view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(1'000'000, 1'000'000, 5'000'000, 4'000'000));
    VXSetViewBandCount(3);
    // The progress bar follows the bands' layers to the end.
    services.positions.clear();
    ASSERT_TRUE(view->DrawNow());
    ASSERT_FALSE(services.positions.empty());
    EXPECT_EQ(services.positions.back(), 100);
    // The count steps for a completed draw: it stays the same after the halted one and rises by
    // one after the next, which also shows that a halt does not stick.
    const int draws = view->DrawCount();
    services.halt = true;
    EXPECT_FALSE(view->DrawNow());
    EXPECT_EQ(view->DrawCount(), draws);
    EXPECT_FALSE(view->IsDrawing());
    services.halt = false;
    EXPECT_TRUE(view->DrawNow());
    EXPECT_EQ(view->DrawCount(), draws + 1);
}

} // namespace
