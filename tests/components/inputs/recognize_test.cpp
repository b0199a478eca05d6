/*
 * Feeds content and file names to VXRecognizeContent and compares the flavor, confidence, netlist
 * flag, number format and tool size flag it reports. The first test runs a table of short inline
 * contents whose names often point to another format. The second looks at the format details taken
 * from the data, and the third uses fixture files read through ReadTestFile. No job or import node
 * is involved, so a failure here lies in recognition or in the fixture itself.
 */
#include "testfiles.h"
#include "vxip/vxrecognize.h"

#include <gtest/gtest.h>

namespace {

// The file name is passed only as a string and nothing is opened, so a row can pair Gerber content
// with a name like "a.drl".
struct RecCase {
    const char* name;
    std::string content;
    const char* file;
    LoadFlavor flavor;
    // False does not mean unrecognised: Gerber without an FS statement is still expected as
    // LF_GERBER, only without confidence.
    bool confident;
};

TEST(Recognize, ContentDecidesBeforeTheName)
{
    // Neighbouring rows differ in one detail. A bare INCH with X1000Y1000 is not confident because
    // nothing says which zeros were dropped, while the slot row with the same bare INCH is
    // confident because X2.0Y0.6 carries decimal points.
    const RecCase cases[] = {
        {"gerber x", "G04 x*\n%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,1*%\nD10*\nX0Y0D03*\nM02*\n", "a.drl", LF_GERBER, true},
        {"gerber x without FS", "%MOIN*%\n%ADD10C,1*%\nD10*\nX0Y0D03*\nM02*\n", "a.gbr", LF_GERBER, false},
        {"gerber x2 only", "%TF.FileFunction,Copper,L1,Top*%\n", "a.txt", LF_GERBER, false},
        {"rs-274-d", "D012*\nX1776Y1024D02*\nX1524D01*\nY4906D01*\nM02*\n", "l1.off", LF_FLAVOR_9, false},
        {"drill with header", "M48\nINCH,TZ\nT1C0.02\n%\nT1\nX1000Y1000\nM30\n", "a.gbr", LF_NCDRILL, true},
        {"drill units without zeros", "M48\nINCH\nT1C0.02\n%\nT1\nX1000Y1000\nM30\n", "a.txt", LF_NCDRILL, false},
        {"drill format comment", "M48\n;FILE_FORMAT=2:3\nINCH,LZ\nT1C0.02\n%\nT1\nX01Y01\nM30\n", "x", LF_NCDRILL, true},
        {"headerless drill", "T1\nX012500Y005000\nM30\n", "a.nc", LF_NCDRILL, false},
        {"rout", "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nG00X0Y0\nM15\nG01X1000\nM16\nM30\n", "a.drl", LF_NCROUT, true},
        {"slot, points make zeros moot", "M48\nINCH\nT4C0.05\n%\nT4\nX2.0Y0.6G85X2.1Y0.6\nM30\n", "a.drl", LF_NCROUT, true},
        {"dxf", "  0\nSECTION\n  2\nHEADER\n", "a.dxf", LF_DXF, false},
        {"dwg", "AC1015\0\0\0", "a.bin", LF_DWG, false},
        {"hpgl", "IN;SP1;PU0,0;PD100,100;", "a.plt", LF_HPGL, false},
        {"bom by name", "part,qty\nR1,1\n", "board.BOM", LF_BOM, false},
        {"dpf by name", "whatever", "board.dpf", LF_DPF, false},
        {"nothing", "hello world\n", "readme.txt", LF_AUTOMATIC, false},
        {"ipc-d-356 netlist",
         "C  IPC-D-356 netlist\nP  JOB board\nP  UNITS CUST 0\n317GND     VIA  D  24PA00X  14900Y   1450X 396Y 396\n"
         "327VCC     C2   -+   A01X  13950Y   9677X1535Y 630R270\n999\n",
         "board.ipc", LF_AUTOMATIC, false},
        {"drill rack of lines", "T01  0.81mm\nT02  0.85mm\nT03 35mil\nT4 0.125 in\n", "board.drl", LF_DRILL_RACK, false},
        {"placement text", "Designator Footprint Mid X\nX100 MC1,5/3 314.96mil 3826.378mil T 270.00\nM30\n", "pp.txt",
         LF_AUTOMATIC, false},
    };
    for (const RecCase& c : cases) {
        const VXRecognition r = VXRecognizeContent(c.content, c.file);
        EXPECT_EQ(r.flavor, c.flavor) << c.name;
        EXPECT_EQ(r.confident, c.confident) << c.name;
        // The expected netlist flag comes from the row's label, so a new netlist row needs a label
        // starting with "ipc" and other rows must avoid that prefix.
        EXPECT_EQ(r.netlist, std::string_view(c.name).starts_with("ipc")) << c.name;
    }
}

TEST(Recognize, FormatsAreTakenFromTheFile)
{
    const VXRecognition g = VXRecognizeContent("%FSTAX25Y25*%%MOMM*%", "x.gbr");
    // X25Y25 in the FS statement gives 2 integer and 5 decimal digits, and MOMM gives the
    // millimetre unit.
    EXPECT_EQ(g.format, (VXNumberFormat{kVXFileMm, 2, 5, 2, false}));
    const VXRecognition d = VXRecognizeContent(ReadTestFile("excellon/boards/SE_SG_IF_V2.TXT"), "SE_SG_IF_V2.TXT");
    EXPECT_EQ(d.flavor, LF_NCDRILL);
    EXPECT_TRUE(d.confident);
    EXPECT_TRUE(d.toolSizes);
    EXPECT_EQ(d.format, (VXNumberFormat{kVXFileInch, 2, 3, 2, false}));
    const VXRecognition h = VXRecognizeContent("T1\nX1000Y1000\nM30\n", "x.nc");
    // This drill data selects T1 but has no header that gives it a diameter.
    EXPECT_FALSE(h.toolSizes);
}

TEST(Recognize, RealFiles)
{
    struct F {
        const char* file;
        LoadFlavor flavor;
    } files[] = {
        {"gerber/boards/LimeSDR-QPCIe_1v2.GTL", LF_GERBER},
        {"gerber/boards/SE_SG_IF_V2.GTL", LF_GERBER},
        {"excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT", LF_NCDRILL},
        {"excellon/boards/LimeSDR-QPCIe_1v2-SlotHoles.TXT", LF_NCROUT},
        {"excellon/test-drill-slot-drilled-g85.exc", LF_NCROUT},
        {"excellon/ncdrill.DRD", LF_NCDRILL},
    };
    for (const F& f : files)
        EXPECT_EQ(VXRecognizeContent(ReadTestFile(f.file), f.file).flavor, f.flavor) << f.file;
}

} // namespace
