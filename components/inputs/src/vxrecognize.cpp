/*
 * Guesses what kind of file an import has from the first bytes of its content, and from the
 * extension when the content settles nothing. VXRecognizeContent runs its tests in a fixed order
 * and returns at the first that fits, so a looser test sees just what the stricter ones before it
 * let through. Signatures and keywords come first, then the netlist and drill rack checks, then
 * judgements on the line statistics that Scan gathers. The line-based checks all get their trimmed
 * lines from ForEachLine. A head that looks like Excellon is run through the real parser to learn
 * its format.
 */
#include "vxip/vxrecognize.h"

#include "vxdb/vxtool.h"
#include "vxip/vxexcellonparser.h"
#include "vxip/vxnumber.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

namespace {

bool Contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

std::string_view Extension(std::string_view name)
{
    // Directories go first, so that a dot in a folder name is not taken for the start of an
    // extension: "a.b/file" has none.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool ExtIs(std::string_view ext, std::string_view want)
{
    if (ext.size() != want.size())
        return false;
    // Only ext is folded to lower case, so want must be given in lower case.
    for (size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != want[i])
            return false;
    return true;
}

// The format of a %FS...*% statement, if there is one.
bool ReadGerberFormat(std::string_view s, VXNumberFormat* f)
{
    const size_t fs = s.find("%FS");
    if (fs == std::string_view::npos)
        return false;
    bool haveX = false;
    // The walk ends with the statement, at '*' or '%', so letters of later commands cannot change
    // the format.
    for (size_t p = fs + 3; p < s.size() && s[p] != '*' && s[p] != '%'; ++p) {
        switch (s[p]) {
        case 'L': f->zeroSuppression = 1; break;
        case 'T': f->zeroSuppression = 2; break;
        case 'D': f->zeroSuppression = 0; break;
        case 'A': f->incremental = false; break;
        case 'I': f->incremental = true; break;
        case 'X':
            // "X24" means 2 integer and 4 decimal digits. The Y digits are passed over, so the X
            // pair stands for both axes.
            if (p + 2 < s.size() && s[p + 1] >= '0' && s[p + 1] <= '7' && s[p + 2] >= '0' && s[p + 2] <= '7') {
                f->intDigits = s[p + 1] - '0';
                f->decDigits = s[p + 2] - '0';
                haveX = true;
            }
            break;
        default:
            break;
        }
    }
    if (Contains(s, "%MOMM") || Contains(s, "G71"))
        f->units = kVXFileMm;
    // Without a valid X pair the answer is false, although the zero suppression, mode or units may
    // already have been set in f.
    return haveX;
}

struct LineStats {
    // Lines starting with ';' are left out of this and the other counts, but not out of the binary
    // check.
    int lines = 0;
    int starLines = 0;        // lines with a '*'-terminated block
    int dCodeBlocks = 0;      // blocks with X/Y and a D code
    int xyLinesNoStar = 0;
    int toolDefs = 0;         // T<n>C<d>
    int excellonWords = 0;    // M48, G05, M30, M15 ...
    int drillLike = 0;        // lines made only of Excellon words
    int routWords = 0;
    // The longest run of digits right after an X or Y and its sign.
    int maxDigits = 0;
    // Set by a coordinate of two or more digits starting with 0; a plain "X0" says nothing about
    // zero suppression.
    bool leadingZero = false;
    bool binary = false;
};

// Calls f(line) for the lines of s without their blanks at either end, empty ones left out.
template <class F>
void ForEachLine(std::string_view s, F f)
{
    size_t i = 0;
    while (i < s.size()) {
        size_t e = i;
        while (e < s.size() && s[e] != '\n' && s[e] != '\r')
            ++e;
        std::string_view l = s.substr(i, e - i);
        // Steps over one line-end character. A CR LF pair therefore yields an empty line in
        // between, which is dropped below.
        i = e + 1;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t'))
            l.remove_suffix(1);
        if (!l.empty())
            f(l);
    }
}

LineStats Scan(std::string_view s)
{
    LineStats st;
    ForEachLine(s, [&st](std::string_view l) {
        // Control characters other than codes 9 to 13 mark the head as binary. Bytes of 128 and up
        // do not, so accented text in comments passes.
        for (char c : l)
            if (static_cast<unsigned char>(c) < 9 || (static_cast<unsigned char>(c) > 13 && static_cast<unsigned char>(c) < 32))
                st.binary = true;
        if (l[0] == ';')
            return;
        ++st.lines;
        const bool star = l.back() == '*';
        st.starLines += star;
        const bool xy = l[0] == 'X' || l[0] == 'Y' || Contains(l, "X") || Contains(l, "Y");
        if (star && xy && Contains(l, "D"))
            ++st.dCodeBlocks;
        if (!star && (l[0] == 'X' || l[0] == 'Y'))
            ++st.xyLinesNoStar;
        {
            // Letters followed by numbers, and the header's own words: nothing else.
            bool words = true;
            static constexpr std::string_view kHeaderWords[] = {"INCH", "METRIC", "FMAT", "ICI", "VER", "%", "M48",
                                                                "M95", "DETECT", "ATC", "R,"};
            bool header = false;
            // A match at the start of the line is enough; whatever follows the header word is not
            // checked.
            for (std::string_view w : kHeaderWords)
                header = header || l.substr(0, w.size()) == w;
            for (size_t p = 0; p < l.size() && words && !header; ++p) {
                const char c = l[p];
                words = std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == ' ' ||
                        (c >= 'A' && c <= 'Z' && std::string_view("XYTGMRCFSIJABHZN").find(c) != std::string_view::npos);
            }
            // "X0100Y0200" and "INCH,LZ" both count. A line with lower-case letters does not,
            // unless it starts with a header word.
            st.drillLike += header || words;
        }
        if (l[0] == 'T' && l.size() > 2 && std::isdigit(static_cast<unsigned char>(l[1])) && Contains(l, "C") && !star)
            ++st.toolDefs;
        if (l == "M48" || l == "G05" || l == "M30" || l == "M95" || l.substr(0, 4) == "INCH" || l.substr(0, 6) == "METRIC")
            ++st.excellonWords;
        if (!star && (l.substr(0, 3) == "G00" || l == "M15" || l.substr(0, 3) == "G01" || Contains(l, "G85")))
            ++st.routWords;
        // Digit counts of coordinates, for guessing an RS-274-D format.
        for (size_t p = 0; p < l.size(); ++p) {
            if (l[p] != 'X' && l[p] != 'Y')
                continue;
            size_t q = p + 1;
            if (q < l.size() && (l[q] == '-' || l[q] == '+'))
                ++q;
            // For "X-0125" the sign is skipped and b lands on the 0: four digits with a leading
            // zero. A decimal point ends the run.
            const size_t b = q;
            while (q < l.size() && std::isdigit(static_cast<unsigned char>(l[q])))
                ++q;
            st.maxDigits = std::max(st.maxDigits, static_cast<int>(q - b));
            if (q - b > 1 && l[b] == '0')
                st.leadingZero = true;
        }
    });
    return st;
}


bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An IPC-D-356 netlist: "C" comment and "P" parameter lines, then test records that start with
// their three-digit operation code (317, 327, 367, 378, 389, 099, 999 ...). Its shape and size
// words would otherwise pass it for a free-text aperture report.
bool IsIpcNetlist(std::string_view head)
{
    int lines = 0, fitting = 0, parameters = 0, records = 0;
    ForEachLine(head, [&](std::string_view l) {
        ++lines;
        // A bare "C" or "P" is accepted because ForEachLine has already trimmed the blank that
        // followed it.
        if ((l[0] == 'C' || l[0] == 'P') && (l.size() == 1 || l[1] == ' ')) {
            ++fitting;
            parameters += l[0] == 'P';
        } else if (l.size() >= 3 && IsDigit(l[0]) && IsDigit(l[1]) && IsDigit(l[2]) &&
                   std::string_view("039").find(l[0]) != std::string_view::npos) {
            ++fitting;
            ++records;
        }
    });
    // The head may end inside a line.
    return parameters > 0 && records > 0 && fitting * 10 >= lines * 9;
}

// A drill rack written as text, one tool a line: "T01  0.81mm", "T2 0.035 in", "T3 32mil".
bool IsTextDrillRack(std::string_view head)
{
    int lines = 0, tools = 0;
    // A line that returns early is counted in lines but not in tools, and a single such line makes
    // the whole test fail.
    ForEachLine(head, [&](std::string_view l) {
        ++lines;
        size_t p = 0;
        if (l[p] != 'T' && l[p] != 't')
            return;
        ++p;
        const size_t digits = p;
        while (p < l.size() && IsDigit(l[p]))
            ++p;
        // The blank after the tool number is required; it keeps Excellon definitions such as
        // "T01C0.031" out.
        if (p == digits || p == l.size() || (l[p] != ' ' && l[p] != '\t'))
            return;
        while (p < l.size() && (l[p] == ' ' || l[p] == '\t'))
            ++p;
        const size_t number = p;
        bool digit = false;
        for (; p < l.size() && (IsDigit(l[p]) || l[p] == '.'); ++p)
            digit = digit || IsDigit(l[p]);
        if (!digit || p == number)
            return;
        while (p < l.size() && (l[p] == ' ' || l[p] == '\t'))
            ++p;
        std::string unit(l.substr(p));
        for (char& c : unit)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The empty entry admits a size without a unit. Trailing blanks were trimmed with the
        // line, so the rest can be compared as it is.
        static constexpr std::string_view kUnits[] = {"", "mm", "mil", "mils", "in", "inch", "\""};
        if (std::find(std::begin(kUnits), std::end(kUnits), unit) != std::end(kUnits))
            ++tools;
    });
    return tools > 0 && tools == lines;
}

} // namespace

VXRecognition VXRecognizeContent(std::string_view head, std::string_view fileName)
{
    VXRecognition r;
    if (head.size() > kVXRecognizeBytes)
        head = head.substr(0, kVXRecognizeBytes);
    const std::string_view ext = Extension(fileName);

    if (VXHasNativeToolListMagic(head.data(), head.size())) {
        // The kind of the first list section: file header, section header, slot, kind.
        constexpr size_t kKindOffset = 16 + 16 + 4;
        // Stays 0 when the head is too short to hold the field, which then selects
        // LF_APERTURE_LIST below. The copy avoids an unaligned read.
        int32_t kind = 0;
        if (head.size() >= kKindOffset + 4)
            std::memcpy(&kind, head.data() + kKindOffset, 4);
        r.flavor = kind == 1 ? LF_DRILL_RACK : kind == 2 ? LF_PROBE_LIST : kind == 3 ? LF_BOM : LF_APERTURE_LIST;
        r.confident = true;
        return r;
    }
    if (head.substr(0, 4) == "AC10") {
        r.flavor = LF_DWG;
        return r;
    }
    if (Contains(head, "%FS") || Contains(head, "%MO") || Contains(head, "%AD") || Contains(head, "%AM") ||
        Contains(head, "%TF")) {
        r.flavor = LF_GERBER;
        // The keywords alone settle the flavor; the format and the confidence depend on finding
        // the X digits of a %FS statement.
        r.haveFormat = r.confident = ReadGerberFormat(head, &r.format);
        return r;
    }
    {
        // DXF: group code 0 followed by SECTION.
        size_t p = head.find("SECTION");
        // The word has to appear within the first 512 bytes and follow a 0, so a "SECTION" in
        // ordinary text falls through to the later tests.
        if (p != std::string_view::npos && p < 512) {
            std::string_view before = head.substr(0, p);
            while (!before.empty() && (before.back() == '\n' || before.back() == '\r' || before.back() == ' '))
                before.remove_suffix(1);
            if (!before.empty() && before.back() == '0') {
                r.flavor = LF_DXF;
                return r;
            }
        }
    }
    if (IsIpcNetlist(head)) {
        // Reported through its own flag; the flavor keeps its default.
        r.netlist = true;
        return r;
    }
    if (IsTextDrillRack(head)) {
        r.flavor = LF_DRILL_RACK;
        return r;
    }
    const LineStats st = Scan(head);
    if (!st.binary) {
        // "IN;" at the very start is enough. Further in, it also needs a pen command and the
        // absence of Gerber-like or Excellon-like lines.
        if (head.substr(0, 3) == "IN;" || (Contains(head, "IN;") && (Contains(head, "PU") || Contains(head, "PD")) &&
                                            st.starLines == 0 && st.xyLinesNoStar == 0)) {
            r.flavor = LF_HPGL;
            return r;
        }
        // Asks for at least one positive sign of Excellon and for nine lines in ten to consist of
        // its words: with 20 lines, 18 must fit.
        const bool excellon = (st.excellonWords > 0 || st.toolDefs > 0 || st.xyLinesNoStar > 0) &&
                              st.drillLike * 10 >= st.lines * 9;
        // Tested before excellon is used, since coordinate lines with D codes can also count as
        // drill-like. They must be at least as many as the X/Y lines without a star.
        if (st.dCodeBlocks > 0 && st.dCodeBlocks >= st.xyLinesNoStar) {
            r.flavor = LF_FLAVOR_9;
            // Never sure: guess the decimals from the longest coordinate.
            r.haveFormat = true;
            r.format.units = kVXFileInch;
            r.format.intDigits = 2;
            // Two digits are taken as the integer part: a longest coordinate of 6 digits gives 4
            // decimals, and one of 4 digits is raised to 3.
            r.format.decDigits = std::clamp(st.maxDigits - 2, 3, 6);
            // Written leading zeros mean that they were not suppressed, hence 2, the value
            // ReadGerberFormat sets for 'T'; otherwise 1, as for 'L'.
            r.format.zeroSuppression = st.leadingZero ? 2 : 1;
            return r;
        }
        if (excellon) {
            // The parse is a trial for the sake of its result; the sink merely counts the tools
            // reported.
            struct NullSink : IVXLayerSink {
                int tools = 0;
                void OnTool(const VXDrillTool&) override { ++tools; }
            } sink;
            VXExcellonParser parser(sink, std::string(fileName));
            const VXParseResult res = parser.Parse(head);
            // Either the parser or the line statistics can make it a rout file.
            r.flavor = (res.rout || st.routWords > 0) ? LF_NCROUT : LF_NCDRILL;
            r.haveFormat = true;
            r.format = res.format;
            // Sure only when the file itself declares its format; the format is handed on in
            // either case.
            r.confident = res.formatDeclared;
            r.toolSizes = sink.tools > 0;
            return r;
        }
    }
    // Reached by binary heads and by text that fitted no test. The extension sets the flavor
    // alone, without format or confidence, and an unknown one leaves the defaults.
    if (ExtIs(ext, "bom"))
        r.flavor = LF_BOM;
    else if (ExtIs(ext, "dpf"))
        r.flavor = LF_DPF;
    else if (ExtIs(ext, "qst"))
        r.flavor = LF_QUEST;
    else if (ExtIs(ext, "nf"))
        r.flavor = LF_MENTOR;
    else if (ExtIs(ext, "dwg"))
        r.flavor = LF_DWG;
    return r;
}
