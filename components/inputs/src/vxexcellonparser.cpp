/*
 * Reads drill and rout files in two passes over the same text, because the number format may have
 * to be guessed from many coordinates before the first can be decoded. With emitting false, the
 * first pass collects stated units, digits and zero handling plus samples of coordinate words.
 * ChooseFormat settles fmt from these, trying candidate readings against the bed and the artwork
 * of other layers where needed. The second pass decodes the words and sends tools, attributes,
 * objects and messages to the sink. State carries everything between the passes; Reset clears the
 * reading state but leaves what was learned.
 */
#include "vxip/vxexcellonparser.h"
#include "vxip/vxnumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace {

constexpr int kMaxErrors = 1000;
constexpr int kMaxTool = 16383;
constexpr int64_t kMaxSpindle = 65535;
// Bounds the coordinate samples and, separately, the recorded points of the first pass. Words
// beyond it have no influence on a guessed format.
constexpr size_t kMaxSamples = 20000;
constexpr int64_t kMaxRepeat = 100000;
constexpr size_t kMaxPattern = 1000000;
constexpr int kMaxObjects = 50'000'000;
// Bytes between two calls of the progress callback.
constexpr size_t kProgressStep = 1 << 16;

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Changes ASCII letters alone, whatever the locale, and keeps the length, so positions in the
// result match those in the source.
std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

bool IsNumChar(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// First decimal number in s at or after pos; its end in *end.
bool FindNumber(std::string_view s, size_t pos, double* v, size_t* end)
{
    // Finds unsigned numbers: a sign in front is passed over. A run of digits and points that does
    // not parse is skipped as a whole, so that its tail is not taken for a number.
    while (pos < s.size()) {
        if ((s[pos] >= '0' && s[pos] <= '9') || (s[pos] == '.' && pos + 1 < s.size() && s[pos + 1] >= '0' && s[pos + 1] <= '9')) {
            size_t q = pos;
            while (q < s.size() && ((s[q] >= '0' && s[q] <= '9') || s[q] == '.'))
                ++q;
            if (VXParseDecimal(s.substr(pos, q - pos), v)) {
                *end = q;
                return true;
            }
            pos = q;
        } else {
            ++pos;
        }
    }
    return false;
}

} // namespace

struct VXExcellonParser::State {
    // Held by reference, so the sink has to outlive the parser.
    IVXLayerSink& sink;
    std::string file;
    VXExcellonOptions opt;
    VXParseResult res;

    // What the file declares (gathered by the first pass).
    bool unitsStated = false;
    bool zerosStated = false;
    bool digitsStated = false;
    bool formatFromComment = false;
    VXNumberFormat declared;
    std::vector<std::string> samples;  // coordinate words without a decimal point (copies: lines are reused)
    // Entry k belongs to samples[k]; Coord appends to both together.
    std::vector<char> sampleAxis;      // 'X', 'Y', or 0 for I and J
    // Hits and rout points of the first pass: the samples of their X and Y (-1: none yet, read
    // as 0; -2: written with a point or not kept).
    struct PointSample {
        int x, y;
        bool rout;
    };
    // Holds indices into samples and not values, because a point is decoded anew under each
    // candidate format.
    std::vector<PointSample> points;
    // Carried from line to line as the axes themselves are: a line with Y alone keeps the X of the
    // line before.
    int lastX = -1, lastY = -1;
    std::vector<std::pair<int, int>> commentDigits;  // distinct digit counts stated by comments

    // Reading state.
    bool emitting = false;
    bool fatal = false;
    bool ended = false;
    bool inHeader = false;
    VXNumberFormat fmt;
    bool formatKnown = false;
    int line = 0;
    std::string lineText;
    int64_t curX = 0, curY = 0;    // e7 in fmt.units
    int64_t offX = 0, offY = 0;    // G93 zero set, e7
    int tool = -1;
    // Tools known with a size. A tool taken over from a comment is added here when it is first
    // selected.
    std::map<int, VXDrillTool> tools;  // defined with sizes in the file
    std::map<int, VXDrillTool> commentTools;
    bool sizesInFile = false;      // a T..C.. definition occurred
    bool toolsUsedWithoutSize = false;
    // Plating from the last TYPE= comment or .FileFunction attribute: 1 plated, 0 not plated, -1
    // unknown. It stays in force until another one replaces it.
    int platedNext = -1;
    // Same values as platedNext, but used up by the next tool defined with a size.
    int aperFunctionPlated = -1;
    // Rout mode.
    bool routMode = false;
    bool toolDown = false;
    // Stays set between lines, so a bare X..Y.. line in rout mode repeats the last kind of move.
    int routG = 1;                 // 1 linear, 2 cw, 3 ccw
    // Pattern repeat.
    bool recording = false;
    // Objects as emitted since M25, already in nanometres and with their tool, so M02 can repeat
    // them without decoding anything again.
    std::vector<VXObject> pattern;
    std::vector<std::string_view> attrValues;

    State(IVXLayerSink& s, std::string f, VXExcellonOptions o) : sink(s), file(std::move(f)), opt(std::move(o)) {}

    // Run at the start of both passes. It leaves the declarations, samples, points and fmt alone,
    // since the second pass depends on them, but replaces res, so counts from the first pass do
    // not add to those of the second.
    void Reset()
    {
        fatal = ended = inHeader = false;
        line = 0;
        curX = curY = offX = offY = 0;
        tool = -1;
        tools.clear();
        commentTools.clear();
        toolsUsedWithoutSize = false;
        sizesInFile = false;
        platedNext = aperFunctionPlated = -1;
        routMode = toolDown = false;
        routG = 1;
        recording = false;
        pattern.clear();
        res = VXParseResult();
    }

    // ----- messages -----
    void Message(int severity, const std::string& text)
    {
        // The first pass stays silent; otherwise a line at fault would be reported twice.
        if (!emitting)
            return;
        VXParseMessage m;
        m.severity = severity;
        m.line = line;
        m.block = line;
        m.blockText = lineText.substr(0, 80);
        m.text = "Line " + std::to_string(line) + ": " + text;
        sink.OnMessage(m);
    }
    void Info(const std::string& t) { Message(0, t); }
    void Warn(const std::string& t)
    {
        ++res.warnings;
        Message(1, t);
    }
    // An error costs the line or object concerned and reading goes on, until the limit turns the
    // next one into the end of the run.
    void Error(const std::string& t)
    {
        ++res.errors;
        Message(2, t);
        if (res.errors >= kMaxErrors)
            Fatal("too many errors");
    }
    void Fatal(const std::string& t)
    {
        // The first fatal cause is the one kept in res.error. RunPass tests the flag before each
        // line, so callers simply return after calling this.
        if (fatal)
            return;
        fatal = true;
        ++res.errors;
        Message(2, t);
        res.ok = false;
        res.error = file + ": line " + std::to_string(line) + ": " + t;
    }

    // ----- units -----
    void SetUnits(int u, bool stated)
    {
        // Noted in the first pass alone; if a file states units more than once, the last statement
        // decides the format that the second pass starts with.
        if (stated && !emitting) {
            unitsStated = true;
            declared.units = u;
        }
        if (u == fmt.units)
            return;
        // Position and zero offset are kept in file units, so they are carried over by way of
        // nanometres. One inch, 10,000,000 in e7, becomes 25,400,000 nm and then 254,000,000,
        // which is 25.4 mm. Without this an incremental move after the change would start from the
        // wrong place.
        curX = VXNmToE7(VXE7ToNm(curX, fmt.units), u);
        curY = VXNmToE7(VXE7ToNm(curY, fmt.units), u);
        offX = VXNmToE7(VXE7ToNm(offX, fmt.units), u);
        offY = VXNmToE7(VXE7ToNm(offY, fmt.units), u);
        fmt.units = u;
        // New units bring their usual digits, 3.3 for millimetres and 2.4 for inches, unless the
        // file or the caller has fixed the digits.
        if (!digitsStated && !opt.haveFormat) {
            fmt.intDigits = u == kVXFileMm ? 3 : 2;
            fmt.decDigits = u == kVXFileMm ? 3 : 4;
        }
    }

    // ----- comments -----
    void NoteCommentDigits(int a, int b)
    {
        // Erasing before appending keeps the pairs distinct and ordered by last mention: 2:4, 3:3,
        // 2:4 leaves 3:3 and then 2:4. More than one pair left over means that the comments
        // contradict each other.
        std::erase(commentDigits, std::pair<int, int>(a, b));
        commentDigits.emplace_back(a, b);   // the last statement last
    }

    void Comment(std::string_view c)
    {
        // Keywords are matched in the upper-case copy, while attributes further down are cut from
        // c itself, because their names and values depend on case.
        const std::string u = Upper(Trim(c));
        if (StartsWith(u, "TYPE=PLATED")) {
            platedNext = 1;
            return;
        }
        if (StartsWith(u, "TYPE=NON_PLATED")) {
            platedNext = 0;
            return;
        }
        if (StartsWith(u, "FILE_FORMAT=")) {
            // The 12 is the length of "FILE_FORMAT=". For FILE_FORMAT=2:4 the colon is at 13, so a
            // is 2 and b is 4. Values above 7 are refused, since seven decimals are all that an e7
            // value can hold.
            const size_t colon = u.find(':');
            int64_t a = 0, b = 0;
            if (colon != std::string::npos && VXParseUInt(Trim(std::string_view(u).substr(12, colon - 12)), &a) &&
                VXParseUInt(Trim(std::string_view(u).substr(colon + 1)), &b) && a <= 7 && b <= 7 && a + b > 0) {
                if (!emitting) {
                    digitsStated = formatFromComment = true;
                    declared.intDigits = static_cast<int>(a);
                    declared.decDigits = static_cast<int>(b);
                    NoteCommentDigits(declared.intDigits, declared.decDigits);
                }
            } else {
                Warn("unreadable number format comment");
            }
            return;
        }
        if (StartsWith(u, "FORMAT={")) {
            // FORMAT={3:3/ absolute / metric / suppress trailing zeros}, or -:- / ... / decimal
            if (!emitting) {
                const size_t colon = u.find(':');
                int64_t a = 0, b = 0;
                if (colon != std::string::npos && VXParseUInt(Trim(std::string_view(u).substr(8, colon - 8)), &a) &&
                    VXParseUInt(Trim(std::string_view(u).substr(colon + 1, u.find('/') - colon - 1)), &b) && a <= 7 && b <= 7) {
                    digitsStated = true;
                    declared.intDigits = static_cast<int>(a);
                    declared.decDigits = static_cast<int>(b);
                    NoteCommentDigits(declared.intDigits, declared.decDigits);
                }
                // Set even if the digits are given as -:-, so that such a comment still counts as
                // a declared format in ChooseFormat.
                formatFromComment = true;
                if (u.find("METRIC") != std::string::npos)
                    unitsStated = true, declared.units = kVXFileMm;
                else if (u.find("INCH") != std::string::npos)
                    unitsStated = true, declared.units = kVXFileInch;
                // Mode 2 means that trailing zeros are left out and numbers are read from the
                // left; mode 1 means that leading zeros are left out and numbers are read from the
                // right. DECIMAL takes mode 1, as numbers with a point do not depend on it.
                if (u.find("SUPPRESS TRAILING") != std::string::npos)
                    zerosStated = true, declared.zeroSuppression = 2;
                else if (u.find("SUPPRESS LEADING") != std::string::npos)
                    zerosStated = true, declared.zeroSuppression = 1;
                else if (u.find("KEEP ZEROS") != std::string::npos || u.find("DECIMAL") != std::string::npos)
                    zerosStated = true, declared.zeroSuppression = u.find("DECIMAL") != std::string::npos ? 1 : 0;
            }
            return;
        }
        // The marker introduces an attribute hidden in a comment: after it come T, the kind letter
        // and then the name and values. The sink sees it in the second pass, but the plating is
        // followed in both, as tools are defined in both.
        const size_t x2 = c.find("#@!");
        if (x2 != std::string_view::npos) {
            std::string_view a = Trim(c.substr(x2 + 3));
            if (a.size() > 2 && a[0] == 'T' && (a[1] == 'F' || a[1] == 'A' || a[1] == 'O' || a[1] == 'D')) {
                const char kind = a[1];
                std::string_view rest = a.substr(2);
                std::string_view name;
                VXSplitAttribute(rest, &name, &attrValues);
                if (emitting)
                    sink.OnAttribute(kind, name, attrValues);
                if (!attrValues.empty() && (name == ".AperFunction" || name == ".FileFunction")) {
                    if (attrValues[0] == "Plated")
                        (name == ".AperFunction" ? aperFunctionPlated : platedNext) = 1;
                    else if (attrValues[0] == "NonPlated")
                        (name == ".AperFunction" ? aperFunctionPlated : platedNext) = 0;
                }
            }
            return;
        }
        // Sizes of tools that only comments define: ";T01 0.800mm ...",
        // ";Holesize 1. = 32.000000 Tolerance = ... PLATED MILS Quantity = 6", or both:
        // ";T01 Holesize 1. = 12.000000 ...", where the size is the value after the '='.
        int64_t number = -1;
        size_t after = 0;
        size_t holesize = std::string::npos;
        // A digit has to follow the T and a blank has to follow the number, so that ordinary words
        // beginning with T are not read as tools.
        if (u.size() > 1 && u[0] == 'T' && u[1] >= '0' && u[1] <= '9') {
            size_t q = 1;
            while (q < u.size() && u[q] >= '0' && u[q] <= '9')
                ++q;
            if (q < u.size() && u[q] != ' ' && u[q] != '\t')
                return;
            VXParseUInt(std::string_view(u).substr(1, q - 1), &number);
            after = q;
            const size_t h = u.find_first_not_of(" \t", q);
            if (h != std::string::npos && StartsWith(std::string_view(u).substr(h), "HOLESIZE"))
                holesize = h;
        } else if (StartsWith(u, "HOLESIZE")) {
            double n = 0;
            size_t q = 0;
            if (!FindNumber(u, 8, &n, &q) || n != std::floor(n))
                return;
            number = static_cast<int64_t>(n);
            holesize = 0;
        } else {
            return;
        }
        // Behind HOLESIZE the first number is an index, so the search for the size starts at the
        // '='. Without an '=' the comment defines nothing.
        if (holesize != std::string::npos) {
            after = u.find('=', holesize);
            if (after == std::string::npos)
                return;
        }
        double v = 0;
        size_t end = 0;
        if (number < 1 || number > kMaxTool || !FindNumber(u, after, &v, &end))
            return;
        // A size without a unit is taken in the units in force at this line. For "32.000000
        // Tolerance = ... PLATED MILS" the tail holds " MIL", so the factor 0.001 applies: 0.032
        // inch, or 812,800 nm.
        int units = fmt.units;
        double factor = 1;
        const std::string_view tail = std::string_view(u).substr(end);
        if (StartsWith(Trim(tail), "MM") || tail.find(" MM") != std::string_view::npos)
            units = kVXFileMm;
        else if (StartsWith(Trim(tail), "MIL") || tail.find(" MIL") != std::string_view::npos)
            units = kVXFileInch, factor = 0.001;
        else if (StartsWith(Trim(tail), "IN") || tail.find(" INCH") != std::string_view::npos)
            units = kVXFileInch;
        VXDrillTool t;
        t.number = static_cast<int>(number);
        t.diameter = VXUnitsToNm(v * factor, units);
        t.fromComment = true;
        t.line = line;
        // The negative forms have to be tested first, because both of them contain PLATED.
        t.plated = u.find("NON_PLATED") != std::string::npos || u.find("NON-PLATED") != std::string::npos ? 0
                   : u.find("PLATED") != std::string::npos ? 1 : platedNext;
        // A comment without a usable size leaves any earlier entry alone. The entry is a fallback
        // that SelectTool consults if the file has no real definitions.
        if (t.diameter > 0)
            commentTools[t.number] = t;
    }

    // ----- tools -----
    void DefineTool(std::string_view w)
    {
        // T<n> followed by C, F, S, B, H, Z parameters in any order.
        size_t p = 1;
        while (p < w.size() && w[p] >= '0' && w[p] <= '9')
            ++p;
        int64_t n = 0;
        if (!VXParseUInt(w.substr(1, p - 1), &n) || n > kMaxTool) {
            Error("bad tool number");
            return;
        }
        VXDrillTool t;
        t.number = static_cast<int>(n);
        t.line = line;
        bool haveC = false;
        while (p < w.size()) {
            const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(w[p++])));
            size_t q = p;
            while (q < w.size() && IsNumChar(w[q]))
                ++q;
            double v = 0;
            // A bad parameter drops the whole definition: the tool is stored at the very end, once
            // everything has been read.
            if (q == p || !VXParseDecimal(w.substr(p, q - p), &v)) {
                Error(std::string("bad tool parameter ") + k);
                return;
            }
            p = q;
            switch (k) {
            case 'C':
                if (v < 0) {
                    Error("negative tool size");
                    return;
                }
                // Converted with the units in force now, so a units line has to come before the
                // tools it applies to.
                t.diameter = VXUnitsToNm(v, fmt.units);
                haveC = true;
                break;
            // With METRIC, F60 is 60 mm per minute, which gives 1,000,000 nm per second.
            case 'F':
                // inches or millimetres per minute
                t.feedNmPerSec = std::llround(v * (fmt.units == kVXFileMm ? 1e6 : 25.4e6) / 60.0);
                break;
            case 'S':
                // A bad speed costs the speed alone; the size matters more, so the tool is still
                // defined.
                if (v < 0 || v > kMaxSpindle) {
                    Warn("spindle speed " + std::to_string(static_cast<int64_t>(v)) + " out of range; not kept");
                } else {
                    t.spindle = static_cast<int64_t>(v);
                }
                break;
            case 'B': case 'H': case 'Z':
                break;
            default:
                Error(std::string("unknown tool parameter ") + k);
                return;
            }
        }
        if (!haveC) {
            if (inHeader)
                Warn("tool T" + std::to_string(n) + " without a size");
            return;
        }
        // The attribute for this one tool takes precedence over the plating stated for the file,
        // and is cleared so that it does not reach the next tool.
        t.plated = aperFunctionPlated >= 0 ? aperFunctionPlated : platedNext;
        aperFunctionPlated = -1;
        if (tools.count(t.number))
            Warn("tool T" + std::to_string(n) + " defined again; the new size is used");
        tools[t.number] = t;
        // From here on the file is held to its own definitions: SelectTool treats a tool without
        // one as fatal and no longer looks at the comments.
        sizesInFile = true;
        if (emitting)
            sink.OnTool(t);
    }

    void SelectTool(int n)
    {
        tool = n;
        // With tool 0 in force and not defined, Emit refuses objects until another tool is
        // selected.
        if (n == 0 && !tools.count(0))
            return; // unloads the tool
        if (!tools.count(n)) {
            // Guessing a size would be worse than stopping here, since holes would come out with
            // the wrong diameter.
            if (sizesInFile) {
                Fatal("tool T" + std::to_string(n) + " is used but not defined");
                return;
            }
            auto it = commentTools.find(n);
            if (it != commentTools.end()) {
                VXDrillTool t = it->second;
                if (platedNext >= 0 && t.plated < 0)
                    t.plated = platedNext;
                // Entered into tools so that a later selection finds it there and does not
                // announce it again.
                tools[n] = t;
                if (emitting)
                    sink.OnTool(t);
            } else {
                // Ends up as needsTools in the result, telling the caller that sizes must come
                // from elsewhere.
                toolsUsedWithoutSize = true;
            }
        } else if (platedNext >= 0 && tools[n].plated < 0) {
            // A plating comment before a selection (older composite files).
            tools[n].plated = platedNext;
            if (emitting)
                sink.OnTool(tools[n]);
        }
    }

    // ----- coordinates -----
    bool Coord(std::string_view text, int64_t* e7, char axis)
    {
        // Decoding is not possible yet, so the word is filed as a sample and 0 is returned. A
        // number with a point reads the same in each digit format and therefore says nothing; it
        // gets -2, which later keeps its point out of the landing test.
        if (!emitting) {
            int index = -2;
            if (text.find('.') == std::string_view::npos && samples.size() < kMaxSamples) {
                index = static_cast<int>(samples.size());
                samples.emplace_back(text);
                sampleAxis.push_back(axis);
            }
            if (axis == 'X')
                lastX = index;
            else if (axis == 'Y')
                lastY = index;
            *e7 = 0;
            return true;
        }
        if (!VXDecodeCoord(text, fmt, e7)) {
            Error("bad coordinate \"" + std::string(text) + "\"");
            return false;
        }
        return true;
    }

    VXPoint64 Nm(int64_t x, int64_t y) const
    {
        // The G93 offset is added while both values are still in e7, so there is a single rounding
        // to nanometres.
        return {VXE7ToNm(VXAddE7(x, offX), fmt.units), VXE7ToNm(VXAddE7(y, offY), fmt.units)};
    }

    bool InRange(VXPoint64 p) const
    {
        return p.x >= -kVXCoordLimitNm && p.x <= kVXCoordLimitNm && p.y >= -kVXCoordLimitNm && p.y <= kVXCoordLimitNm;
    }

    void Emit(VXObject& o)
    {
        if (!emitting)
            return;
        // Refuses objects before the first selection and after the tool was unloaded.
        if (tool < 0 || (tool == 0 && !tools.count(0))) {
            Error("no tool selected; object skipped");
            return;
        }
        // Callers fill in the geometry alone; tool and line are stamped here, which is why M02
        // switches the current tool for each object it repeats.
        o.code = tool;
        o.line = line;
        // The limit lies just inside what a signed 32-bit number can hold.
        if (!InRange(o.end) || !InRange(o.start) || (o.kind == VXObjKind::Arc && !InRange(o.center))) {
            Error("coordinate outside the drawing area; object skipped");
            return;
        }
        // Comes after the checks, so a pattern holds accepted objects only. Beyond the limit,
        // objects are still drawn but no longer recorded.
        if (recording && pattern.size() < kMaxPattern)
            pattern.push_back(o);
        if (++res.objects > kMaxObjects) {
            Fatal("more than 50 million objects");
            return;
        }
        sink.OnObject(o);
    }

    void Hit(VXPoint64 p)
    {
        VXObject o;
        o.kind = VXObjKind::Flash;
        o.start = o.end = p;
        Emit(o);
    }

    void Segment(VXPoint64 s, VXPoint64 e)
    {
        res.rout = true;
        VXObject o;
        o.kind = VXObjKind::Line;
        o.start = s;
        o.end = e;
        Emit(o);
    }

    // ----- one line -----
    struct Words {
        bool haveX = false, haveY = false, haveI = false, haveJ = false, haveA = false;
        int64_t x = 0, y = 0, i = 0, j = 0;
        double a = 0;
    };

    // Reads X, Y, I, J and A words from s; false on a bad word.
    bool ReadWords(std::string_view s, Words* w)
    {
        size_t p = 0;
        while (p < s.size()) {
            // A word is a letter and the number characters behind it, in any order; if a letter
            // occurs twice, the last one counts.
            const char k = s[p++];
            size_t q = p;
            while (q < s.size() && IsNumChar(s[q]))
                ++q;
            const std::string_view v = s.substr(p, q - p);
            p = q;
            int64_t e7 = 0;
            switch (k) {
            case 'X':
                if (!Coord(v, &e7, 'X'))
                    return false;
                w->x = e7, w->haveX = true;
                break;
            case 'Y':
                if (!Coord(v, &e7, 'Y'))
                    return false;
                w->y = e7, w->haveY = true;
                break;
            case 'I':
                if (!Coord(v, &e7, 0))
                    return false;
                w->i = e7, w->haveI = true;
                break;
            case 'J':
                if (!Coord(v, &e7, 0))
                    return false;
                w->j = e7, w->haveJ = true;
                break;
            case 'M':
                // "X001Y03M30": the end written on the last coordinate line.
                if (v == "30" || v == "00") {
                    // Stops RunPass after this line. The words already read are still returned, so
                    // the last coordinate is not lost.
                    ended = true;
                    break;
                }
                Error("unexpected word M" + std::string(v));
                return false;
            case 'A': {
                double d = 0;
                if (!VXParseDecimal(v, &d)) {
                    Error("bad radius");
                    return false;
                }
                // A radius follows the coordinate format when written without a point.
                int64_t r7 = 0;
                // With inch 2.4 and trailing zeros kept, A15000 decodes to 15,000,000 in e7, so
                // the radius is 1.5 and not 15,000.
                if (v.find('.') == std::string_view::npos && emitting && VXDecodeCoord(v, fmt, &r7))
                    d = static_cast<double>(r7) / 1e7;
                w->a = d, w->haveA = true;
                break;
            }
            default:
                Error(std::string("unexpected word ") + k);
                return false;
            }
        }
        return true;
    }

    void Target(const Words& w, int64_t* tx, int64_t* ty) const
    {
        *tx = curX, *ty = curY;
        // An axis that is not given keeps its position. In incremental mode a value is a step from
        // the current one.
        if (w.haveX)
            *tx = fmt.incremental ? VXAddE7(curX, w.x) : w.x;
        if (w.haveY)
            *ty = fmt.incremental ? VXAddE7(curY, w.y) : w.y;
    }

    void Move(const Words& w, int g)
    {
        int64_t tx, ty;
        // The position is updated before the cases part, so a move with the tool up, or one that
        // draws nothing, still sets the start of the next one. g is 0 for a rapid move, 1 to 3 for
        // a cut and -1 while drilling.
        Target(w, &tx, &ty);
        const VXPoint64 s = Nm(curX, curY), e = Nm(tx, ty);
        curX = tx, curY = ty;
        if (!emitting) {
            // A point is kept if its axes come from samples or have not been given yet. routMode
            // decides whether Land compares it with pads or with lines.
            if (points.size() < kMaxSamples && lastX != -2 && lastY != -2)
                points.push_back({lastX, lastY, routMode});
            return;
        }
        if (!routMode || g == 0) {
            if (!routMode)
                Hit(e);
            return;
        }
        // In rout mode with the tool raised, the move changes the position and cuts nothing.
        if (!toolDown)
            return;
        res.rout = true;
        if (g == 1) {
            Segment(s, e);
            return;
        }
        VXObject o;
        o.kind = VXObjKind::Arc;
        o.start = s;
        o.end = e;
        o.clockwise = g == 2;
        if (w.haveA) {
            const double r = static_cast<double>(VXUnitsToNm(w.a, fmt.units));
            const double vx = double(e.x - s.x), vy = double(e.y - s.y);
            const double chord = std::hypot(vx, vy);
            // With start and end in one place a radius does not fix a centre, so no arc can be
            // built.
            if (chord == 0 || r <= 0) {
                Segment(s, e);
                return;
            }
            // The centre lies on the perpendicular through the middle of the chord, at distance d
            // from it. Counter-clockwise from (0, 0) to (6, 0) with radius 5, h is 3 and d is 4,
            // so the centre is (3, 4); clockwise it is (3, -4). A radius that is too short gives d
            // = 0 and puts the centre on the chord.
            const double h = chord / 2;
            const double d = r > h ? std::sqrt(r * r - h * h) : 0;
            if (r < h)
                Warn("arc radius shorter than half its chord");
            // The centre of the shorter arc lies left of the chord for counter-clockwise arcs.
            const double nx = -vy / chord, ny = vx / chord, side = o.clockwise ? -1 : 1;
            o.center = {std::llround((s.x + e.x) / 2.0 + side * nx * d), std::llround((s.y + e.y) / 2.0 + side * ny * d)};
        } else if (w.haveI || w.haveJ) {
            o.center = {s.x + VXE7ToNm(w.i, fmt.units), s.y + VXE7ToNm(w.j, fmt.units)};
        } else {
            Error("arc without a centre or radius; drawn straight");
            Segment(s, e);
            return;
        }
        if (s == e) {
            o.fullCircle = true;
        }
        Emit(o);
    }

    void HeaderLine(std::string_view s)
    {
        const std::string u = Upper(s);
        // The units line carries options after commas, for example METRIC,LZ,000.000. Units are
        // applied at once; zero handling and digits go to the declarations of the first pass.
        if (StartsWith(u, "INCH") || StartsWith(u, "METRIC")) {
            SetUnits(StartsWith(u, "INCH") ? kVXFileInch : kVXFileMm, true);
            size_t p = u.find(',');
            while (p != std::string::npos) {
                const size_t q = u.find(',', p + 1);
                const std::string_view f = Trim(std::string_view(u).substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1));
                if (f == "LZ" || f == "TZ") {
                    if (!emitting) {
                        zerosStated = true;
                        // The option names the zeros that are present: LZ keeps leading zeros and
                        // omits trailing ones, which is mode 2, and TZ is the opposite.
                        declared.zeroSuppression = f == "LZ" ? 2 : 1;
                    }
                } else if (!f.empty() && f.find_first_not_of("0.") == std::string_view::npos) {
                    // The mask shows the digits by its shape: in 000.000 the point is at 3 and
                    // three characters follow, so the format is 3.3.
                    const size_t dot = f.find('.');
                    if (dot != std::string_view::npos && !emitting && dot <= 7 && f.size() - dot - 1 <= 7) {
                        digitsStated = true;
                        declared.intDigits = static_cast<int>(dot);
                        declared.decDigits = static_cast<int>(f.size() - dot - 1);
                    }
                } else if (!f.empty()) {
                    Warn("unknown units option \"" + std::string(f) + "\"");
                }
                p = q;
            }
            return;
        }
        if (u == "M71" || u == "M72") {
            SetUnits(u == "M71" ? kVXFileMm : kVXFileInch, true);
            return;
        }
        if (StartsWith(u, "ICI")) {
            fmt.incremental = u.find("ON") != std::string::npos;
            return;
        }
        // Without a C there is no size, so the line falls through to the test below and counts as
        // a tool selection that ends the header.
        if (u[0] == 'T' && u.size() > 1 && u[1] >= '0' && u[1] <= '9' && u.find('C') != std::string::npos) {
            DefineTool(s);
            return;
        }
        // Body words in a header that was never closed end it.
        if (u[0] == 'T' || u[0] == 'X' || u[0] == 'Y' || StartsWith(u, "G0") || StartsWith(u, "M30")) {
            // inHeader has to be cleared first, so that the lines after this one go to BodyLine
            // directly.
            inHeader = false;
            BodyLine(s);
            return;
        }
        if (StartsWith(u, "FMAT") || StartsWith(u, "VER") || StartsWith(u, "DETECT") || StartsWith(u, "ATC") ||
            StartsWith(u, "G90") || StartsWith(u, "G91") || StartsWith(u, "R,"))
            return;
        Info("header word \"" + std::string(s.substr(0, 40)) + "\" ignored");
    }

    void BodyLine(std::string_view s)
    {
        // Leading G and M words.
        if (s[0] == 'T') {
            // A size given at a selection defines the tool before it is selected, so that
            // SelectTool finds it.
            size_t p = 1;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                ++p;
            int64_t n = 0;
            if (p == 1 || !VXParseUInt(s.substr(1, p - 1), &n) || n > kMaxTool) {
                Error("bad tool selection");
                return;
            }
            // Feeds and speeds given at a selection change nothing we keep.
            if (p < s.size() && s.find('C', p) != std::string_view::npos)
                DefineTool(s);
            SelectTool(static_cast<int>(n));
            return;
        }
        if (s[0] == 'R') {
            size_t p = 1;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                ++p;
            int64_t n = 0;
            if (!VXParseUInt(s.substr(1, p - 1), &n) || n > kMaxRepeat) {
                Error("bad repeat count");
                return;
            }
            Words w;
            if (!ReadWords(s.substr(p), &w))
                return;
            // The words are a step and not a target, in absolute mode too. From X1, R3X0.5 drills
            // at 1.5, 2.0 and 2.5 and leaves the position at the last hole.
            for (int64_t k = 0; k < n && !fatal; ++k) {
                curX = VXAddE7(curX, w.x), curY = VXAddE7(curY, w.y);
                if (emitting)
                    Hit(Nm(curX, curY));
            }
            return;
        }
        if (s[0] == 'G' || s[0] == 'M') {
            size_t p = 1;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                ++p;
            int64_t code = -1;
            // Without digits the code stays -1 and ends in the default branch as unknown.
            VXParseUInt(s.substr(1, p - 1), &code);
            const std::string_view rest = s.substr(p);
            if (s[0] == 'M') {
                switch (code) {
                case 30: case 0: ended = true; return;
                case 15: toolDown = true; routMode = true; return;
                case 16: case 17: toolDown = false; return;
                case 71: SetUnits(kVXFileMm, true); return;
                case 72: SetUnits(kVXFileInch, true); return;
                case 25: recording = true; pattern.clear(); return;
                case 1: recording = false; return;
                case 8: pattern.clear(); return;
                case 2: {
                    // Repeat the recorded pattern at an offset.
                    Words w;
                    if (!ReadWords(rest, &w))
                        return;
                    // Recording stops before the copies are emitted; otherwise Emit would add them
                    // to the pattern being repeated.
                    recording = false;
                    if (!emitting)
                        return;
                    // The offset is converted to nanometres because the recorded objects are
                    // stored that way. The current position is not moved by the repeat.
                    const VXPoint64 d{VXE7ToNm(w.x, fmt.units), VXE7ToNm(w.y, fmt.units)};
                    const std::vector<VXObject> copy = pattern;
                    for (VXObject o : copy) {
                        if (fatal)
                            break;
                        o.start.x += d.x, o.start.y += d.y, o.end.x += d.x, o.end.y += d.y;
                        o.center.x += d.x, o.center.y += d.y;
                        // Emit stamps the current tool on an object, so the recorded one is put in
                        // place for the call and the selection is restored afterwards.
                        const int saved = tool;
                        tool = o.code;
                        Emit(o);
                        tool = saved;
                    }
                    return;
                }
                case 47: case 48: case 95: case 97: case 98: case 6: case 9:
                    if (code == 97 || code == 98)
                        Warn("canned text ignored");
                    return;
                default:
                    Warn("unknown code M" + std::to_string(code) + " ignored");
                    return;
                }
            }
            switch (code) {
            case 90: fmt.incremental = false; return;
            case 91: fmt.incremental = true; return;
            // Returns to drilling, where a coordinate line makes a hole; the tool is raised so
            // that a later rout path starts without cutting.
            case 5: case 81: routMode = false; toolDown = false; return;
            case 93: {
                Words w;
                // An axis that is not named gets offset 0. The offset comes into play in Nm, so
                // curX and curY stay as the file writes them.
                if (ReadWords(rest, &w))
                    offX = w.x, offY = w.y;
                return;
            }
            case 0: {
                // A rapid move both enters rout mode and raises the tool, so cutting waits for the
                // next M15.
                routMode = true;
                toolDown = false;
                Words w;
                if (ReadWords(rest, &w))
                    Move(w, 0);
                return;
            }
            case 1: case 2: case 3: {
                // Remembered even without coordinates, so a G01 on a line of its own sets the mode
                // for the lines after it.
                routG = static_cast<int>(code);
                Words w;
                if (ReadWords(rest, &w) && (w.haveX || w.haveY))
                    Move(w, routG);
                return;
            }
            case 85:
                break; // handled with the coordinates below
            default:
                Warn("unknown code G" + std::to_string(code) + " ignored");
                return;
            }
        }
        // X..Y.. [G85 X..Y..]
        const size_t g85 = s.find("G85");
        // Split before reading words, as ReadWords would reject the G. If the line begins with G85
        // the first half is empty and the slot starts at the current position.
        if (g85 != std::string_view::npos) {
            Words a, b;
            if (!ReadWords(s.substr(0, g85), &a) || !ReadWords(s.substr(g85 + 3), &b))
                return;
            int64_t ax, ay, bx, by;
            Target(a, &ax, &ay);
            // The start has to become the current position before the end is worked out, since in
            // incremental mode the end is a step from the start.
            curX = ax, curY = ay;
            Target(b, &bx, &by);
            curX = bx, curY = by;
            if (emitting)
                Segment(Nm(ax, ay), Nm(bx, by));
            return;
        }
        if (s[0] == 'X' || s[0] == 'Y') {
            Words w;
            if (ReadWords(s, &w))
                Move(w, routMode ? routG : -1);
            return;
        }
        Error("unexpected \"" + std::string(s.substr(0, 20)) + "\"");
    }

    void RunPass(std::string_view d)
    {
        Reset();
        size_t i = 0;
        const size_t n = d.size();
        size_t nextReport = kProgressStep;
        // Text after the end code is not read.
        while (i < n && !fatal && !ended) {
            if (emitting && i >= nextReport && opt.progress) {
                nextReport = i + kProgressStep;
                // The callback stops the run by returning false, which is treated as a fatal error
                // so that the result is not taken for complete.
                if (!opt.progress(int64_t(i), int64_t(n))) {
                    Fatal("stopped");
                    return;
                }
            }
            // Lines end at LF, CR LF, or a lone CR (older controllers).
            size_t end = i;
            while (end < n && d[end] != '\n' && d[end] != '\r')
                ++end;
            std::string_view raw = d.substr(i, end - i);
            i = end + 1;
            if (end < n && d[end] == '\r' && i < n && d[i] == '\n')
                ++i;
            // Empty lines and comments are counted too, so the number matches the one a text
            // editor shows.
            ++line;
            raw = Trim(raw);
            if (raw.empty())
                continue;
            // Handled before blanks are removed and letters raised, since the text of a comment
            // would be damaged by both.
            if (raw[0] == ';') {
                Comment(raw.substr(1));
                continue;
            }
            // Blanks inside a line carry no meaning.
            lineText.clear();
            // The buffer is reused for the next line, so whatever outlives the line has to copy
            // its text, as Coord does for its samples.
            for (char c : raw)
                if (c != ' ' && c != '\t')
                    lineText.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
            const std::string_view s = lineText;
            if (s == "M48") {
                inHeader = true;
                continue;
            }
            if (inHeader && (s == "%" || s == "M95")) {
                inHeader = false;
                continue;
            }
            if (s == "%")
                continue;
            if (inHeader)
                HeaderLine(s);
            else
                BodyLine(s);
        }
        if (inHeader && emitting)
            Warn("header not ended");
        if (!ended && !fatal && emitting)
            Warn("end of file without M30; everything read is kept");
        // Also set after a fatal stop ahead of the end code, because ended is then still false.
        res.cutShort = inHeader || !ended;
    }

    // Picks the number format from the declarations of the first pass, guessing what is missing.
    void ChooseFormat()
    {
        fmt = VXNumberFormat();
        fmt.zeroSuppression = 2;
        // A format from the caller overrides whatever the file says, and nothing is guessed.
        if (opt.haveFormat) {
            fmt = opt.format;
            formatKnown = true;
            res.formatDeclared = true;
            return;
        }
        fmt.units = unitsStated ? declared.units : kVXFileInch;
        fmt.intDigits = digitsStated ? declared.intDigits : fmt.units == kVXFileMm ? 3 : 2;
        fmt.decDigits = digitsStated ? declared.decDigits : fmt.units == kVXFileMm ? 3 : 4;
        bool zeros = zerosStated;
        bool leadingZerosSeen = false;
        if (zerosStated) {
            fmt.zeroSuppression = declared.zeroSuppression;
        } else {
            // Numbers of several digits written with a leading 0 keep their leading zeros.
            int lead = 0, total = 0;
            for (std::string_view t : samples) {
                if (!t.empty() && (t[0] == '-' || t[0] == '+'))
                    t.remove_prefix(1);
                // A zero says nothing about which zeros are left out.
                if (t.size() < 2 || t.find_first_not_of('0') == std::string_view::npos)
                    continue;
                ++total;
                // "0150" shows that leading zeros are written, while "15000" proves nothing. One
                // such number is enough, because a file that leaves out leading zeros would not
                // contain it.
                lead += t[0] == '0';
            }
            fmt.zeroSuppression = lead > 0 ? 2 : 1;
            zeros = total == 0; // nothing to guess from: every number has a point
            leadingZerosSeen = lead > 0;
        }
        // Digits are not needed for a declared format: units together with zero handling are
        // enough, and the usual digits of the units fill in.
        res.formatDeclared = (unitsStated && zeros) || formatFromComment;
        const bool disagree = commentDigits.size() > 1;
        // Units that are missing or digits that contradict each other open up several readings,
        // which need testing. If zero handling alone is missing, the choice made above stands and
        // just a warning is prepared.
        if ((!unitsStated || disagree) && !samples.empty()) {
            GuessFormat(disagree, leadingZerosSeen);
            res.formatDeclared = false;
        } else if (!res.formatDeclared && !samples.empty()) {
            guessText = std::string("Zero suppression not stated; read with ") +
                        (fmt.zeroSuppression == 2 ? "leading zeros kept." : "trailing zeros kept.");
        }
    }

    struct Cand {
        int units, i, d, zeros;
    };

    // How well a reading fits: whether every sample decodes inside the bed, the share of the
    // samples on the artwork (grown by a tenth of its size), and the spread of the holes.
    struct Fit {
        bool inBed = true;
        double onArtwork = 0;
        int64_t spread = 0;
    };
    // Takes over the remaining fields of f unchanged, so a candidate varies in nothing but units,
    // digits and zero mode.
    static VXNumberFormat Reading(VXNumberFormat f, const Cand& c)
    {
        f.units = c.units, f.intDigits = c.i, f.decDigits = c.d, f.zeroSuppression = c.zeros;
        return f;
    }
    Fit Try(const Cand& c) const
    {
        const VXNumberFormat f = Reading(fmt, c);
        Fit fit;
        // A tenth of the larger side plus 1 mm: artwork 100 mm wide is extended by 11 mm on each
        // side, which leaves room for tooling holes near the edge.
        const int64_t grow = std::max(opt.artMaxX - opt.artMinX, opt.artMaxY - opt.artMinY) / 10 + 1000000;
        int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {INT64_MIN, INT64_MIN};
        size_t on = 0, counted = 0;
        for (size_t k = 0; k < samples.size(); ++k) {
            int64_t e7 = 0;
            // A number that does not fit the format rules the whole reading out.
            if (!VXDecodeCoord(samples[k], f, &e7))
                return {false, 0, 0};
            const int64_t nm = VXE7ToNm(e7, c.units);
            // Axes of the bed's larger side: the samples of I and J have no axis.
            if (nm < std::min(opt.bedMinX, opt.bedMinY) || nm > std::max(opt.bedMaxX, opt.bedMaxY))
                fit.inBed = false;
            const char axis = sampleAxis[k];
            // Arc centres and the like count for the bed test above but not for the share on the
            // artwork, as there is no axis to compare them with.
            if (!axis)
                continue;
            const int a = axis == 'X' ? 0 : 1;
            lo[a] = std::min(lo[a], nm), hi[a] = std::max(hi[a], nm);
            const int64_t amin = a == 0 ? opt.artMinX : opt.artMinY, amax = a == 0 ? opt.artMaxX : opt.artMaxY;
            ++counted;
            on += nm >= amin - grow && nm <= amax + grow;
        }
        fit.onArtwork = counted ? double(on) / double(counted) : 0;
        // An axis without samples still has lo above hi and is passed over, which also avoids an
        // overflowing difference.
        for (int a = 0; a < 2; ++a)
            if (lo[a] <= hi[a])
                fit.spread = std::max(fit.spread, hi[a] - lo[a]);
        return fit;
    }

    // Items of the artwork sorted by the grid cells they touch, for the landing test.
    struct Grid {
        int64_t cell = 1;
        std::vector<std::pair<uint64_t, uint32_t>> entries;
        // Rounds downwards for negative values too: -1 falls into cell -1. Plain division would
        // give 0 and make the cell at the origin twice as wide.
        static int64_t Cell(int64_t v, int64_t cell) { return v >= 0 ? v / cell : -((-v + cell - 1) / cell); }
        static uint64_t Key(int64_t cx, int64_t cy)
        {
            // Puts both cell numbers into one sortable key. They fit into 32 bits because nothing
            // beyond kArtLimit is entered or looked up.
            return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint32_t(int32_t(cy));
        }
        // Enters the item in the cells its bounding box touches, so a lookup near any part of it
        // finds it.
        void Add(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t item)
        {
            for (int64_t cx = Cell(std::min(x0, x1), cell); cx <= Cell(std::max(x0, x1), cell); ++cx)
                for (int64_t cy = Cell(std::min(y0, y1), cell); cy <= Cell(std::max(y0, y1), cell); ++cy)
                    entries.emplace_back(Key(cx, cy), item);
        }
        void Finish()
        {
            // Has to run before Any, whose binary search needs sorted entries. Duplicates arise
            // where neighbouring pieces of one line share a cell.
            std::sort(entries.begin(), entries.end());
            entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        }
        // Calls near(item) for the items in the cells within tol of p, until it answers true.
        template <class F>
        bool Any(VXPoint64 p, int64_t tol, F near) const
        {
            for (int64_t cx = Cell(p.x - tol, cell); cx <= Cell(p.x + tol, cell); ++cx)
                for (int64_t cy = Cell(p.y - tol, cell); cy <= Cell(p.y + tol, cell); ++cy) {
                    const uint64_t k = Key(cx, cy);
                    // Item 0 gives the smallest possible entry for this key, so the search lands
                    // on the first item of the cell.
                    auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<uint64_t, uint32_t>(k, 0));
                    for (; it != entries.end() && it->first == k; ++it)
                        if (near(it->second))
                            return true;
                }
            return false;
        }
    };
    static constexpr int64_t kHoleTolerance = 100000;     // a hole on a pad's centre, nm
    static constexpr int64_t kRoutTolerance = 1500000;    // a rout point beside a line: the cutter's radius
    static constexpr int64_t kArtLimit = 4000000000000;   // nm beyond which nothing is looked up
    static constexpr size_t kMaxGridEntries = 16000000;
    Grid flashGrid, lineGrid;
    bool gridsBuilt = false;

    void BuildGrids()
    {
        gridsBuilt = true;
        const auto inside = [](VXPoint64 p) { return p.x > -kArtLimit && p.x < kArtLimit && p.y > -kArtLimit && p.y < kArtLimit; };
        // Cells of 0.5 mm against a tolerance of 0.1 mm: a lookup visits four cells at most.
        flashGrid.cell = 500000;
        for (size_t k = 0; k < opt.artFlashes.size() && flashGrid.entries.size() < kMaxGridEntries; ++k)
            if (inside(opt.artFlashes[k]))
                flashGrid.Add(opt.artFlashes[k].x, opt.artFlashes[k].y, opt.artFlashes[k].x, opt.artFlashes[k].y, uint32_t(k));
        flashGrid.Finish();
        // Without rout points Land does not query the line grid, so the work is saved.
        if (std::none_of(points.begin(), points.end(), [](const PointSample& p) { return p.rout; }))
            return;
        // A line goes into the cells of pieces no longer than a cell, so that a long outline
        // edge does not fill the cells of its whole bounding box.
        lineGrid.cell = 2000000;
        for (size_t k = 0; k < opt.artLines.size() && lineGrid.entries.size() < kMaxGridEntries; ++k) {
            const auto& [a, b] = opt.artLines[k];
            if (!inside(a) || !inside(b))
                continue;
            const double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
            // A line of 10 mm gives ceil(5) + 1 = 6 pieces of about 1.7 mm, each shorter than the
            // 2 mm cell.
            const int pieces = static_cast<int>(std::min(1e6, std::ceil(len / double(lineGrid.cell)))) + 1;
            VXPoint64 from = a;
            for (int s = 1; s <= pieces; ++s) {
                // Worked out from a each time and not from the previous piece, so rounding does
                // not add up and the last piece ends at b.
                const VXPoint64 to{a.x + std::llround(double(b.x - a.x) * s / pieces), a.y + std::llround(double(b.y - a.y) * s / pieces)};
                lineGrid.Add(from.x, from.y, to.x, to.y, uint32_t(k));
                from = to;
            }
        }
        lineGrid.Finish();
    }

    static double DistToSegment(VXPoint64 p, VXPoint64 a, VXPoint64 b)
    {
        const double vx = double(b.x - a.x), vy = double(b.y - a.y), wx = double(p.x - a.x), wy = double(p.y - a.y);
        const double l2 = vx * vx + vy * vy;
        // t is the place along the segment closest to p, held between its ends. With a segment
        // from (0, 0) to (10, 0), the point (3, 4) gives t = 0.3 and distance 4, while (13, 4)
        // gives t = 1 and distance 5. A segment of no length is treated as a point.
        const double t = l2 > 0 ? std::clamp((wx * vx + wy * vy) / l2, 0.0, 1.0) : 0.0;
        return std::hypot(wx - t * vx, wy - t * vy);
    }

    // How many of the hits land on a pad of the artwork and how many rout points on one of its lines.
    struct Landing {
        size_t holes = 0, holesOn = 0, rout = 0, routOn = 0;
        double Share() const { return holes + rout ? double(holesOn + routOn) / double(holes + rout) : 0; }
    };
    Landing Land(const Cand& c) const
    {
        const VXNumberFormat f = Reading(fmt, c);
        Landing l;
        // A few thousand points, spread over the file, decide as well as all of them.
        constexpr size_t kMaxLanding = 4000;
        // Rounded up so that the limit holds: 10,000 points give a step of 3 and 3,334 points
        // tested.
        const size_t step = (points.size() + kMaxLanding - 1) / kMaxLanding;
        for (size_t k = 0; k < points.size(); k += std::max<size_t>(step, 1)) {
            const PointSample& s = points[k];
            int64_t x7 = 0, y7 = 0;
            // A negative index means that the axis has not been given yet and reads as 0. A point
            // that does not decode is left out of both counts.
            if ((s.x >= 0 && !VXDecodeCoord(samples[size_t(s.x)], f, &x7)) || (s.y >= 0 && !VXDecodeCoord(samples[size_t(s.y)], f, &y7)))
                continue;
            const VXPoint64 p{VXE7ToNm(x7, c.units), VXE7ToNm(y7, c.units)};
            // A point too far away still counts as a miss, but is not looked up, which keeps the
            // cell numbers within the key.
            const bool near = p.x > -kArtLimit && p.x < kArtLimit && p.y > -kArtLimit && p.y < kArtLimit;
            if (s.rout) {
                ++l.rout;
                // The grid narrows the choice to lines nearby; the exact distance decides.
                l.routOn += near && lineGrid.Any(p, kRoutTolerance, [&](uint32_t i) {
                    return DistToSegment(p, opt.artLines[i].first, opt.artLines[i].second) <= double(kRoutTolerance);
                });
            } else {
                ++l.holes;
                l.holesOn += near && flashGrid.Any(p, kHoleTolerance, [&](uint32_t i) {
                    const VXPoint64 q = opt.artFlashes[i];
                    return std::llabs(q.x - p.x) <= kHoleTolerance && std::llabs(q.y - p.y) <= kHoleTolerance;
                });
            }
        }
        return l;
    }

    // The readings to try, in the order of preference: the formats CAD systems write, of widths
    // that hold the longest number; with leading zeros kept, the widths that fit the numbers
    // exactly first (such files pad every number). Zero modes the numbers rule out are left out.
    std::vector<Cand> Candidates(bool disagree, bool leadingZerosSeen, size_t longest) const
    {
        std::vector<Cand> cands;
        const int unitList[2] = {unitsStated ? declared.units : kVXFileInch, kVXFileMm};
        const int unitCount = unitsStated ? 1 : 2;
        const int zs = fmt.zeroSuppression;
        if (disagree || digitsStated) {
            // Stated digits, the last statement first; units as stated, else inch first.
            for (int u = 0; u < unitCount; ++u)
                for (auto it = commentDigits.rbegin(); it != commentDigits.rend(); ++it)
                    cands.push_back({unitList[u], it->first, it->second, zs});
            // Empty if the digits came from the units line in the header, which is not noted among
            // the comment digits.
            if (cands.empty())
                for (int u = 0; u < unitCount; ++u)
                    cands.push_back({unitList[u], declared.intDigits, declared.decDigits, zs});
            return cands;
        }
        // The formats tried before the others first.
        static constexpr std::pair<int, std::pair<int, int>> kFormats[] = {
            {kVXFileInch, {2, 4}}, {kVXFileInch, {2, 3}}, {kVXFileMm, {3, 3}}, {kVXFileMm, {4, 2}}, {kVXFileMm, {3, 2}},
            {kVXFileInch, {2, 5}}, {kVXFileInch, {3, 5}}, {kVXFileInch, {3, 3}}, {kVXFileMm, {4, 3}}, {kVXFileMm, {3, 4}}};
        // Reached only when neither units nor digits are stated, so formats in both units are in
        // the running.
        std::vector<Cand> all;
        for (const auto& [u, digits] : kFormats)
            all.push_back({u, digits.first, digits.second, zs});
        // A format has to hold the longest number: with six digits, 2.3 and 3.2 drop out. If none
        // is wide enough, all of them stay.
        std::vector<Cand> fitting;
        for (const Cand& c : all)
            if (size_t(c.i + c.d) >= longest)
                fitting.push_back(c);
        if (fitting.empty())
            fitting = all;
        // A stable partition, so the order of preference survives within both groups.
        if (zs == 2 && leadingZerosSeen)
            std::stable_partition(fitting.begin(), fitting.end(), [&](const Cand& c) { return size_t(c.i + c.d) == longest; });
        for (const Cand& c : fitting)
            cands.push_back(c);
        // Without leading zeros in the samples the zero mode is still open, so each format is
        // tried again with trailing zeros omitted, after the more likely mode.
        if (!zerosStated && !leadingZerosSeen)
            for (const Cand& c : fitting)
                cands.push_back({c.units, c.i, c.d, 2});
        return cands;
    }

    // Picks among the readings the file leaves open: the first that puts every hole on the bed,
    // or, with the artwork of other layers known, the one that lands the most holes on its pads
    // (rout points on its lines), else the one that puts the holes inside its extents.
    void GuessFormat(bool disagree, bool leadingZerosSeen)
    {
        size_t longest = 0;
        for (std::string_view t : samples) {
            if (!t.empty() && (t[0] == '-' || t[0] == '+'))
                t.remove_prefix(1);
            // Measured without the sign, which takes up no digit of the format.
            longest = std::max(longest, t.size());
        }
        const std::vector<Cand> cands = Candidates(disagree, leadingZerosSeen, longest);
        // The plain guess: the first reading, in the zero mode the numbers suggest, on the bed.
        size_t chosen = 0;
        // If no reading fits the bed, chosen stays 0, the first in the order of preference.
        for (size_t k = 0; k < cands.size(); ++k)
            if (cands[k].zeros == fmt.zeroSuppression && Try(cands[k]).inBed) {
                chosen = k;
                break;
            }
        std::string landed;
        bool byArtwork = false;
        const bool artwork = opt.haveArtwork && !fmt.incremental;
        if (artwork && !points.empty() && (!opt.artFlashes.empty() || !opt.artLines.empty())) {
            if (!gridsBuilt)
                BuildGrids();
            double bestShare = 0;
            Landing best;
            size_t bestK = 0;
            // Landing on the artwork outweighs the bed: a rout path runs just outside the board.
            for (size_t k = 0; k < cands.size(); ++k) {
                const Landing l = Land(cands[k]);
                // A strict comparison, so at equal shares the earlier and preferred reading stays.
                if (l.Share() > bestShare) {
                    bestShare = l.Share(), best = l, bestK = k;
                }
            }
            // Most of the holes on pads: by chance that happens at no wrong scale.
            if (bestShare >= 0.5) {
                chosen = bestK;
                byArtwork = true;
                std::string what;
                if (best.holes)
                    what = std::to_string(best.holesOn) + " of " + std::to_string(best.holes) + " holes on pads";
                if (best.rout)
                    what += (what.empty() ? "" : " and ") + std::to_string(best.routOn) + " of " + std::to_string(best.rout) +
                            " rout points on lines";
                landed = " That puts " + what + " of the other layers.";
            }
        }
        if (artwork && !byArtwork) {
            bool found = false;
            Fit best;
            size_t bestK = 0;
            for (size_t k = 0; k < cands.size(); ++k) {
                const Fit f = Try(cands[k]);
                if (!f.inBed)
                    continue;
                // At equal shares the larger spread wins, since a reading ten times too small
                // crowds all holes into one spot that may well lie on the artwork.
                if (!found || f.onArtwork > best.onArtwork + 1e-9 ||
                    (std::fabs(f.onArtwork - best.onArtwork) <= 1e-9 && f.spread > best.spread)) {
                    best = f;
                    bestK = k;
                    found = true;
                }
            }
            // Nothing inside the artwork: the plain guess stays.
            if (found && best.onArtwork >= 0.9) {
                chosen = bestK;
                byArtwork = true;
                landed = " That puts the holes on the artwork of the other layers.";
            }
        }
        const Cand& c = cands[chosen];
        fmt.units = c.units, fmt.intDigits = c.i, fmt.decDigits = c.d, fmt.zeroSuppression = c.zeros;
        const char* why = disagree ? "Number format comments disagree" : digitsStated ? "Units not stated" : "Number format not stated";
        // Gives, for example, "Number format not stated; read as INCH 2.4, trailing zeros kept."
        guessText = std::string(why) + "; read as " + (c.units == kVXFileMm ? "METRIC " : "INCH ") + std::to_string(c.i) + "." +
                    std::to_string(c.d) + ", " + (fmt.zeroSuppression == 2 ? "leading zeros kept." : "trailing zeros kept.");
        if (byArtwork)
            guessText += landed;
    }
    std::string guessText;

    void Run(std::string_view d)
    {
        emitting = false;
        RunPass(d);
        ChooseFormat();
        // Saved here because the second pass starts with Reset, which replaces res; start is saved
        // because a units or incremental code in the file may change fmt while reading.
        const bool declaredFmt = res.formatDeclared;
        const VXNumberFormat start = fmt;
        emitting = true;
        fmt = start;
        RunPass(d);
        res.formatDeclared = declaredFmt;
        if (!guessText.empty() && !fatal) {
            const int saved = line;
            line = 1;
            Warn(guessText);
            line = saved;
        }
        res.format = start;
        res.needsTools = toolsUsedWithoutSize;
        // The sink learns the format after the objects and not before them, and does not learn it
        // at all after a fatal error.
        if (!fatal)
            sink.OnFormat(start, declaredFmt);
    }
};

VXExcellonParser::VXExcellonParser(IVXLayerSink& sink, std::string fileName, VXExcellonOptions options)
    : m_state(std::make_unique<State>(sink, std::move(fileName), std::move(options)))
{
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete State.
VXExcellonParser::~VXExcellonParser() = default;

// Goes through data twice, so the text has to stay valid and unchanged until the call returns.
// Reset does not clear the declarations and samples, so one parser object serves one file.
VXParseResult VXExcellonParser::Parse(std::string_view data)
{
    m_state->Run(data);
    return m_state->res;
}
