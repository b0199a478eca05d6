/*
 * Checks how custom pad shapes come about, from a numbered formula with parameters or from the
 * text of a .CAP file, along with the strokes of the built-in font. The formula tests share one
 * path: Create fills a parameter set with defaults, a test may alter the set, and SetParamSet then
 * either takes it and returns 1 or refuses it and returns 0. The file tests call the parser
 * directly, then reach it through SetName on an aperture's description, with a scripted prompter
 * recording the warnings.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "vxdb/vxfont.h"
#include "vxdb/vxjob.h"

namespace {
// Counts polygons by bit 1, which sits on the first edge of a polygon's outer contour. A further
// contour of the same polygon starts with 8 instead, as ParseTable shows, so holes do not add to
// the count.
int Polygons(const std::vector<VXElement>& e)
{
    int n = 0;
    for (const auto& x : e)
        n += (x.polygonMarks & 1) != 0;
    return n;
}
} // namespace

TEST(FormulaShapes, DefaultsMakeValidShapes)
{
    struct Case {
        int code;
        const char* name;
        int params;
        int polygons; // -1: not polygons (strokes)
    };
    const std::vector<Case> cases = {
        {15, "Diamond", 3, 1},         {16, "Round Thermal", 7, 4}, {17, "Square Thermal", 7, 4},
        {18, "Rounded Rectangle", 8, 1}, {19, "Chamfered Rectangle", 8, 1}, {20, "Bullet", 4, 1},
        {21, "Text", 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no elements or parameters carry over from the shape before.
        CVXCustomToolDescription d;
        CVXFormulaCustomParamSet set;
        ASSERT_TRUE(d.Create(c.code, set, 1));
        EXPECT_EQ(d.GetShapeName(), c.name);
        EXPECT_EQ(set.GetCount(), c.params);
        EXPECT_FALSE(d.GetElements().empty());
        // The text shape is drawn with strokes, so counting polygon starts says nothing about it;
        // -1 skips both polygon checks.
        if (c.polygons >= 0) {
            EXPECT_EQ(Polygons(d.GetElements()), c.polygons);
        }
        // Every polygon closes on its start.
        if (c.polygons > 0) {
            const auto& e = d.GetElements();
            size_t first = 0;
            for (size_t i = 0; i < e.size(); ++i) {
                // Remembers the latest polygon start. A thermal has four polygons in one element
                // list, so each end mark has to be compared with its own start and not with
                // element 0.
                if (e[i].polygonMarks & 1)
                    first = i;
                if (e[i].polygonMarks & 4) {
                    EXPECT_EQ(e[i].x2, e[first].x1);
                    EXPECT_EQ(e[i].y2, e[first].y1);
                }
            }
        }
        // Parameters read back from the description must be accepted again unchanged; otherwise
        // merely opening and confirming a shape would fail.
        CVXFormulaCustomParamSet back;
        EXPECT_EQ(d.GetParamSet(back, 1), c.params);
        EXPECT_EQ(d.SetParamSet(back, 1), 1);
    }
    // The literal is larger than the biggest int, so the cast turns it into the negative int that
    // the comparison needs.
    EXPECT_EQ(CVXFormulaCustom::GetHelpIDForShape(16), int(0x81580010u));
}

TEST(FormulaShapes, RefusedSetsChangeNothing)
{
    struct Case {
        const char* name;
        int code;
        // Breaks one rule in a set that was valid a moment before, so a refusal can only come from
        // that one change.
        std::function<void(CVXFormulaCustomParamSet&)> spoil;
    };
    // The limits are strict where the case sits right on them: an inner size equal to the outer
    // one is already refused, and so is a text of 65 characters.
    const std::vector<Case> cases = {
        {"wrong length", 15, [](auto& s) { s.params.pop_back(); }},
        {"wrong kind", 15, [](auto& s) { s.params[0].kind = 0; }},
        {"zero width", 15, [](auto& s) { s.params[1].nmValue = 0; }},
        {"rotation beyond a turn", 15, [](auto& s) { s.params[2].value = 400; }},
        {"inner not below outer", 16, [](auto& s) { s.params[2].nmValue = s.params[1].nmValue; }},
        {"gaps wider than the ring", 16, [](auto& s) { s.params[3].nmValue = 1'200'000; }},
        {"spokes not a choice", 16, [](auto& s) { s.params[0].strValue = "5"; }},
        {"corner too large", 18, [](auto& s) { s.params[2].nmValue = 600'000; }},
        {"bullet shorter than wide", 20, [](auto& s) { s.params[0].nmValue = 500'000; }},
        {"empty text", 21, [](auto& s) { s.params[0].strValue.clear(); }},
        {"text not printable", 21, [](auto& s) { s.params[0].strValue = QStringLiteral("a\tb"); }},
        {"text too long", 21, [](auto& s) { s.params[0].strValue = QString(65, 'x'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXCustomToolDescription d;
        CVXFormulaCustomParamSet set;
        ASSERT_TRUE(d.Create(c.code, set, 1));
        // The copy is taken after Create and before the refused call, so the comparison below
        // covers the whole description. A SetParamSet that stored some values before finding the
        // bad one would fail here.
        const CVXCustomToolDescription before = d;
        c.spoil(set);
        EXPECT_EQ(d.SetParamSet(set, 1), 0);
        EXPECT_TRUE(d == before);
    }
}

TEST(FormulaShapes, ChangedParametersRedrawTheToolsExtents)
{
    CVXJob job;
    int ok = 0;
    CVXAperture* a = job.GetNewAperList(ok)->AppendNewTool();
    a->SetShape(kShapeCustom);
    CVXFormulaCustomParamSet set;
    a->GetCustomToolDescription()->Create(15, set, 1);
    // Create has filled the set with the defaults, so this call hands back the same values and
    // leaves the default diamond in place.
    a->GetCustomToolDescription()->SetParamSet(set, 1);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    // Asking for the extents before the change matters: a box remembered from this call would show
    // up as a stale answer after it.
    EXPECT_EQ(layer->GetExtents(), CVXRect(-635'000, -317'500, 635'000, 317'500));
    // Parameter 0 is the full extent along x, centred on the pad, so 4,000,000 puts the right edge
    // at 2,000,000.
    set.params[0].SetNMValue(4'000'000);
    ASSERT_EQ(a->GetCustomToolDescription()->SetParamSet(set, 1), 1);
    EXPECT_EQ(layer->GetExtents().right, 2'000'000);
}

TEST(StrokeFont, EveryGlyphStaysInItsCell)
{
    // Covers the printable ASCII codes 32 to 126. Each stroke must lie in a cell 4 wide and 6
    // high, both limits included; std::min and std::max are used because a stroke may run in
    // either direction.
    for (int c = 32; c < 127; ++c) {
        for (const auto& s : CVXFont::Glyph(char(c))) {
            EXPECT_GE(std::min(s.x1, s.x2), 0) << c;
            EXPECT_LE(std::max(s.x1, s.x2), 4) << c;
            EXPECT_GE(std::min(s.y1, s.y2), 0) << c;
            EXPECT_LE(std::max(s.y1, s.y2), 6) << c;
        }
        if (c != ' ') {
            EXPECT_FALSE(CVXFont::Glyph(char(c)).empty()) << c;
        }
    }
    // Only the number of strokes is compared, not their coordinates.
    EXPECT_EQ(CVXFont::Glyph('a').size(), CVXFont::Glyph('A').size());
    // Cleanup must not be final: a glyph asked for afterwards has to be available again.
    CVXFont::Cleanup();
    EXPECT_FALSE(CVXFont::Glyph('Z').empty());
}

TEST(CapFile, ParseTable)
{
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        size_t elements;
    };
    // A workfile keeps pin texts of up to 4096 bytes.
    const std::string longestPin = "CAP 1\nUNITS MM\nPIN \"" + std::string(4096, 'A') + "\" 0 0 1 1\n";
    // One byte over the limit, to pin the boundary from the other side. Both strings are named
    // variables because the table keeps only their c_str() pointers.
    const std::string tooLongPin = "CAP 1\nUNITS MM\nPIN \"" + std::string(4097, 'A') + "\" 0 0 1 1\n";
    // Two refusals depend on the nanometre range of a 32-bit int, about 84.5 inches: 100 inches is
    // 2,540,000,000. In the pin case each number fits by itself, but a pin 60 wide centred at -84
    // reaches -114 inches, so the sum has to be checked too.
    const std::vector<Case> cases = {
        {"all kinds", "# a pad\r\nCAP 1\nUNITS MM\nLINE 0 0 1 0 0.1 ROUND\nRECT -1 -1 1 1\nCLEAR CIRCLE 0 0 0.2\n"
                      "ARC CW 1 0 0 1 0 0 0.05\nPIN \"1\" 0 0 0.5 0.5\n", true, 5},
        {"polygon with a hole", "CAP 1\nUNITS INCH\nPOLY\nV 0 0\nV 1 0\nA CCW 1 1 1 0.5\nCONTOUR\nV 0.2 0.2\nV 0.4 0.2\nV 0.4 0.4\nEND\n",
         true, 3 + 3},
        {"no header", "UNITS MM\nLINE 0 0 1 1 0.1\n", false, 0},
        {"no units", "CAP 1\nLINE 0 0 1 1 0.1\n", false, 0},
        {"bad number", "CAP 1\nUNITS MM\nCIRCLE 0 0 1e3\n", false, 0},
        {"too far", "CAP 1\nUNITS INCH\nRECT 0 0 100 1\n", false, 0},
        {"open polygon", "CAP 1\nUNITS MM\nPOLY\nV 0 0\nV 1 0\n", false, 0},
        {"arc first", "CAP 1\nUNITS MM\nPOLY\nA CW 1 1 0 0\nEND\n", false, 0},
        {"unknown", "CAP 1\nUNITS MM\nBLOB 1\n", false, 0},
        {"extra text", "CAP 1\nUNITS MM\nRECT 0 0 1 1 9\n", false, 0},
        {"pin reaching beyond the range", "CAP 1\nUNITS INCH\nPIN \"1\" -84 0 60 1\n", false, 0},
        {"longest pin text", longestPin.c_str(), true, 1},
        {"pin text too long", tooLongPin.c_str(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VXElement> e;
        QString err;
        EXPECT_EQ(CVXCustomToolDescription::ParseCapText(c.text, &e, &err), c.ok) << err.toStdString();
        // The refused cases expect 0, so a failed parse must not leave the elements read before
        // the bad line.
        EXPECT_EQ(e.size(), c.elements);
        if (!c.ok) {
            EXPECT_TRUE(err.startsWith("line ")) << err.toStdString();
        }
    }
    std::vector<VXElement> e;
    QString err;
    // Parses the polygon with a hole again to look at the marks. Each contour has three vertices
    // and gives three edges, the last one leading back to its start, so the hole begins at element
    // 3.
    ASSERT_TRUE(CVXCustomToolDescription::ParseCapText(cases[1].text, &e, &err));
    EXPECT_EQ(e[0].polygonMarks, 1u);
    EXPECT_EQ(e[2].polygonMarks, 16u); // the closing edge of the first contour
    EXPECT_EQ(e[3].polygonMarks, 8u);
    EXPECT_EQ(e.back().polygonMarks, 4u);
    // Element 1 is the arc, whose end lies at x = 1 inch.
    EXPECT_EQ(e[1].x2, 25'400'000);
}

TEST(CapFile, AnUnreadableFileLeavesTheToolUndefinedAndWarns)
{
    VXScriptedPrompter prompter;
    // The setter hands back the prompter that was active, which the end of the test puts back
    // because this one is a local.
    IVXPrompter* previous = VXSetPrompter(&prompter);
    CVXJob job;
    int ok = 0;
    CVXAperture* a = job.GetNewAperList(ok)->AppendNewTool();
    a->SetShape(kShapeCustom);
    QTemporaryDir dir;
    a->GetCustomToolDescription()->SetName(dir.filePath("missing.cap"), true, true);
    EXPECT_TRUE(a->IsUndefined());
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].level, 3);
    QFile f(dir.filePath("pad.cap"));
    f.open(QIODevice::WriteOnly);
    f.write("CAP 1\nUNITS MM\nCIRCLE 0 0 0.5\n");
    // Closing flushes the buffered text to disk; the load below would otherwise find an empty or
    // partial file.
    f.close();
    a->GetCustomToolDescription()->SetName(f.fileName(), true, true);
    EXPECT_FALSE(a->IsUndefined());
    // The third number of CIRCLE is a radius: 0.5 mm gives 500,000 nm to each side.
    EXPECT_EQ(a->GetBoundRect(), CVXRect(-500'000, -500'000, 500'000, 500'000));
    // Named without loading: read on first use.
    CVXCustomToolDescription later;
    later.SetName(f.fileName());
    EXPECT_EQ(later.GetElements().size(), 1u);
    EXPECT_EQ(later.GetFormulaShape(), 14);
    VXSetPrompter(previous);
}
