// .CAP custom aperture files: text, one element per line.

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>

#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

namespace {
// A file of exactly this size is still accepted.
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr size_t kMaxElements = 100'000;

// A cursor over one line, whose calls each take the next part and return false when it does not
// fit. It keeps a reference, so the line must outlive it and must not change meanwhile.
class LineReader {
public:
    explicit LineReader(const QByteArray& line) : m_line(line) {}
    // Words are split at blanks and tabs and turned into upper case, which makes the keywords
    // case-insensitive.
    bool Word(QByteArray* out)
    {
        Skip();
        if (m_pos >= m_line.size())
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t')
            ++m_pos;
        *out = m_line.mid(start, m_pos - start).toUpper();
        return true;
    }
    // Takes the text up to the next quote as it stands, with its case and blanks kept. There is no
    // escape, so such a text cannot contain a quote.
    bool Quoted(QString* out)
    {
        Skip();
        if (m_pos >= m_line.size() || m_line[m_pos] != '"')
            return false;
        const qsizetype close = m_line.indexOf('"', m_pos + 1);
        if (close < 0)
            return false;
        *out = QString::fromUtf8(m_line.mid(m_pos + 1, close - m_pos - 1));
        m_pos = close + 1;
        return true;
    }
    // Reads a number and scales it to the stored unit: 0.5 in MM gives 500000, 0.1 in INCH gives
    // 2540000.
    bool Number(double scale, int32_t* out)
    {
        QByteArray w;
        if (!Word(&w))
            return false;
        double v = 0;
        // The result does not depend on the locale, and exponents are not accepted. The whole word
        // has to be used up, so "1.5x" fails. The finite test is needed because from_chars also
        // understands "inf" and "nan".
        const auto r = std::from_chars(w.constData(), w.constData() + w.size(), v, std::chars_format::fixed);
        if (r.ec != std::errc() || r.ptr != w.constData() + w.size() || !std::isfinite(v))
            return false;
        const double nm = v * scale;
        // Tested before rounding, so that the value is known to be in range when it becomes an
        // integer.
        if (std::abs(nm) > double(kVXCoordLimit))
            return false;
        *out = RoundToInt(nm);
        return true;
    }
    bool AtEnd()
    {
        Skip();
        return m_pos >= m_line.size();
    }

private:
    void Skip()
    {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t'))
            ++m_pos;
    }
    const QByteArray& m_line;
    qsizetype m_pos = 0;
};

// A CAP text read line by line: what one line leaves for the next (the elements so far, the
// units, the polygon being read) is kept here.
struct CapParser {
    explicit CapParser(QString* err) : error(err) {}

    QString* error;
    std::vector<VXElement> out;
    // Zero means that the units have not been read yet.
    double scale = 0;
    bool header = false;
    bool inPoly = false;
    bool polyNegative = false;
    // Indexes into out of the first edge of the current contour and of the current polygon. When
    // out.size() equals contourFirst, the contour has no edge yet.
    size_t contourFirst = 0, polygonFirst = 0;
    // The first vertex of the contour, to which it closes, and the latest one, from which the next
    // edge starts.
    CVXPoint start, cur;
    bool haveVertex = false;
    int lineNo = 0;

    bool Fail(const QString& what);
    void CloseContour(bool polygonEnd);
    bool ParseLine(const QByteArray& raw);
    bool ParseHeading(LineReader& r, const QByteArray& word);
    bool ParsePolygonLine(LineReader& r, const QByteArray& word, VXElement& e);
    bool ParseElement(LineReader& r, const QByteArray& word, VXElement& e);
};

// Returns false in every case so that callers can return its result directly; error may be null.
bool CapParser::Fail(const QString& what)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(lineNo).arg(what);
    return false;
}

// Closes the open contour; its last edge gets 16, or 4 when the polygon ends.
void CapParser::CloseContour(bool polygonEnd)
{
    // A closing edge is added only when the last vertex differs from the first. A triangle given
    // by three vertices gets its third edge here, while one that repeats its first vertex gets
    // none.
    if (haveVertex && !(cur == start)) {
        VXElement e;
        e.kind = 3;
        e.lineType = 0;
        e.x1 = cur.x;
        e.y1 = cur.y;
        e.x2 = start.x;
        e.y2 = start.y;
        e.negative = out.empty() ? false : out.back().negative;
        out.push_back(e);
    }
    // The mark is added to those already there: a contour made of one full-circle arc carries both
    // its first and its last mark, so 1 and 4 give 5.
    if (out.size() > contourFirst)
        out.back().polygonMarks |= polygonEnd ? 4u : 16u;
    haveVertex = false;
}

// One line of the file; false, with the error set, when it does not read.
bool CapParser::ParseLine(const QByteArray& raw)
{
    ++lineNo;
    QByteArray line = raw;
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype hash = line.indexOf('#');
    // An odd number of quotes before the '#' means it stands inside a text: in PIN "A#1" one quote
    // comes before it, so the line is kept whole.
    if (hash >= 0 && line.left(hash).count('"') % 2 == 0)
        line.truncate(hash);
    LineReader r(line);
    QByteArray word;
    // Blank lines and pure comments are skipped but still counted, so that line numbers in
    // messages match the file.
    if (!r.Word(&word))
        return true;
    if (!header || scale == 0)
        return ParseHeading(r, word);
    bool negative = false;
    if (word == "CLEAR") {
        negative = true;
        if (!r.Word(&word))
            return Fail(QStringLiteral("CLEAR without an element"));
    }
    if (out.size() >= kMaxElements)
        return Fail(QStringLiteral("more than %1 elements").arg(kMaxElements));
    VXElement e;
    e.negative = negative;
    if (inPoly)
        return ParsePolygonLine(r, word, e);
    if (word == "POLY") {
        if (!r.AtEnd())
            return Fail(QStringLiteral("extra text"));
        inPoly = true;
        // The sign of the POLY line is kept for the edges on the lines that follow.
        polyNegative = negative;
        polygonFirst = contourFirst = out.size();
        haveVertex = false;
        return true;
    }
    if (!ParseElement(r, word, e))
        return false;
    // A single element joins the list only after the whole line has been read, so a bad line
    // leaves nothing behind. Polygon edges are added by ParsePolygonLine itself.
    if (!r.AtEnd())
        return Fail(QStringLiteral("extra text"));
    out.push_back(e);
    return true;
}

// The first two lines: "CAP 1", then the units.
bool CapParser::ParseHeading(LineReader& r, const QByteArray& word)
{
    if (!header) {
        QByteArray version;
        if (word != "CAP" || !r.Word(&version) || version != "1" || !r.AtEnd())
            return Fail(QStringLiteral("not a CAP 1 file"));
        header = true;
        return true;
    }
    QByteArray units;
    if (word != "UNITS" || !r.Word(&units) || !r.AtEnd() || (units != "MM" && units != "INCH"))
        return Fail(QStringLiteral("UNITS MM or UNITS INCH expected"));
    // The stored unit is a millionth of a millimetre, and an inch has 25.4 millimetres.
    scale = units == "MM" ? 1e6 : 25.4e6;
    return true;
}

// Inside POLY .. END: a vertex, an arc to the next vertex, or the end of a contour.
bool CapParser::ParsePolygonLine(LineReader& r, const QByteArray& word, VXElement& e)
{
    if (word == "V" || word == "A") {
        CVXPoint p;
        QByteArray sense;
        if (word == "A" && (!r.Word(&sense) || (sense != "CW" && sense != "CCW")))
            return Fail(QStringLiteral("A CW or A CCW expected"));
        if (!r.Number(scale, &p.x) || !r.Number(scale, &p.y))
            return Fail(QStringLiteral("bad vertex"));
        CVXPoint c;
        if (word == "A" && (!r.Number(scale, &c.x) || !r.Number(scale, &c.y)))
            return Fail(QStringLiteral("bad arc centre"));
        if (!r.AtEnd())
            return Fail(QStringLiteral("extra text"));
        // The first vertex of a contour only sets the starting point; an edge needs two. An arc
        // has no point to start from here and is refused.
        if (!haveVertex) {
            if (word == "A")
                return Fail(QStringLiteral("a contour starts with an arc"));
            start = cur = p;
            haveVertex = true;
            return true;
        }
        e.kind = word == "V" ? 3 : (sense == "CW" ? 6 : 7);
        e.lineType = 0;
        e.x1 = cur.x;
        e.y1 = cur.y;
        e.x2 = p.x;
        e.y2 = p.y;
        e.xc = c.x;
        e.yc = c.y;
        e.negative = polyNegative;
        // The first edge of the polygon gets 1 and the first edge of each later contour gets 8. A
        // polygon of two contours thus has 1 and 16 at the ends of the first, and 8 and 4 at the
        // ends of the second.
        if (out.size() == contourFirst)
            e.polygonMarks = out.size() == polygonFirst ? 1u : 8u;
        out.push_back(e);
        cur = p;
        return true;
    }
    if (word == "CONTOUR" || word == "END") {
        if (!r.AtEnd())
            return Fail(QStringLiteral("extra text"));
        // Refuses a lone vertex, and also an END directly after CONTOUR, since CONTOUR has already
        // closed the edges before it. CloseContour can therefore count on the last element
        // belonging to this contour.
        if (out.size() == contourFirst)
            return Fail(QStringLiteral("a contour without edges"));
        CloseContour(word == "END");
        contourFirst = out.size();
        if (word == "END")
            inPoly = false;
        return true;
    }
    return Fail(QStringLiteral("V, A, CONTOUR or END expected in a polygon"));
}

// A single element: LINE, RECT, CIRCLE, ARC or PIN, its values read into e.
bool CapParser::ParseElement(LineReader& r, const QByteArray& word, VXElement& e)
{
    if (word == "LINE") {
        e.kind = 3;
        if (!r.Number(scale, &e.x1) || !r.Number(scale, &e.y1) || !r.Number(scale, &e.x2) || !r.Number(scale, &e.y2) ||
            !r.Number(scale, &e.width) || e.width < 0)
            return Fail(QStringLiteral("bad LINE"));
        QByteArray ends;
        // The word for the line ends is optional; without it lineType keeps its default.
        if (r.Word(&ends)) {
            if (ends != "ROUND" && ends != "SQUARE")
                return Fail(QStringLiteral("ROUND or SQUARE expected"));
            e.lineType = ends == "ROUND" ? 9 : 11;
        }
    } else if (word == "RECT") {
        e.kind = 4;
        if (!r.Number(scale, &e.x1) || !r.Number(scale, &e.y1) || !r.Number(scale, &e.x2) || !r.Number(scale, &e.y2))
            return Fail(QStringLiteral("bad RECT"));
    } else if (word == "CIRCLE") {
        e.kind = 5;
        if (!r.Number(scale, &e.xc) || !r.Number(scale, &e.yc) || !r.Number(scale, &e.r) || e.r <= 0)
            return Fail(QStringLiteral("bad CIRCLE"));
    } else if (word == "ARC") {
        QByteArray sense;
        if (!r.Word(&sense) || (sense != "CW" && sense != "CCW"))
            return Fail(QStringLiteral("ARC CW or ARC CCW expected"));
        e.kind = sense == "CW" ? 6 : 7;
        // The order is start, end, centre, width.
        if (!r.Number(scale, &e.x1) || !r.Number(scale, &e.y1) || !r.Number(scale, &e.x2) || !r.Number(scale, &e.y2) ||
            !r.Number(scale, &e.xc) || !r.Number(scale, &e.yc) || !r.Number(scale, &e.width) || e.width < 0)
            return Fail(QStringLiteral("bad ARC"));
    } else if (word == "PIN") {
        e.kind = 14;
        int32_t x, y, w, h;
        if (!r.Quoted(&e.text) || !r.Number(scale, &x) || !r.Number(scale, &y) || !r.Number(scale, &w) ||
            !r.Number(scale, &h) || w < 0 || h < 0)
            return Fail(QStringLiteral("bad PIN"));
        // What a workfile cannot keep is refused here, or the saved job would not read back.
        if (e.text.toUtf8().size() > kVXMaxElementTextBytes)
            return Fail(QStringLiteral("a PIN text longer than %1 bytes").arg(kVXMaxElementTextBytes));
        // Turns centre and size into corners. An odd size puts the spare unit on the right and
        // top, so none is lost: x 0 with w 5 gives -2 to 3. The sums use 64 bits and are checked
        // again, because a centre and a size that are each in range can still reach beyond it.
        const int64_t box[4] = {int64_t(x) - w / 2, int64_t(y) - h / 2, int64_t(x) + (w - w / 2),
                                int64_t(y) + (h - h / 2)};
        for (int64_t v : box)
            if (v < -kVXCoordLimit || v > kVXCoordLimit)
                return Fail(QStringLiteral("a PIN reaching beyond the coordinate range"));
        e.x1 = int32_t(box[0]);
        e.y1 = int32_t(box[1]);
        e.x2 = int32_t(box[2]);
        e.y2 = int32_t(box[3]);
    } else {
        return Fail(QStringLiteral("unknown element %1").arg(QString::fromLatin1(word)));
    }
    return true;
}
} // namespace

// Stops at the first bad line and fills elements only on success, so a failed parse leaves the
// caller's list as it was. The empty piece after a final line break counts as a blank line.
bool CVXCustomToolDescription::ParseCapText(const QByteArray& text, std::vector<VXElement>* elements, QString* error)
{
    CapParser p(error);
    for (const QByteArray& raw : text.split('\n'))
        if (!p.ParseLine(raw))
            return false;
    if (!p.header || p.scale == 0)
        return p.Fail(QStringLiteral("the file ends before its units"));
    if (p.inPoly)
        return p.Fail(QStringLiteral("a polygon without END"));
    *elements = std::move(p.out);
    return true;
}

bool CVXCustomToolDescription::LoadCapFile(const QString& path, QString* error)
{
    QFile f(path);
    std::vector<VXElement> elements;
    QString why;
    bool ok = false;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
    } else if (f.size() > kMaxFileBytes) {
        why = QStringLiteral("larger than 1 MiB");
    } else {
        // Read into a local list, so m_elements changes only once the outcome is known.
        ok = ParseCapText(f.read(kMaxFileBytes + 1), &elements, &why);
    }
    if (!ok) {
        // A failed load does not keep the former shape: the list becomes empty and the tool is
        // marked undefined.
        m_elements = std::make_shared<const std::vector<VXElement>>();
        if (m_tool)
            m_tool->SetUndefined(true);
        if (error)
            *error = why;
        return false;
    }
    m_formulaShape = 14;
    // The list is const and is replaced as a whole, never edited, so anyone still holding the
    // earlier pointer can finish with the old elements.
    m_elements = std::make_shared<const std::vector<VXElement>>(std::move(elements));
    if (m_tool) {
        m_tool->SetUndefined(false);
        m_tool->ChangeVersion();
    }
    return true;
}
