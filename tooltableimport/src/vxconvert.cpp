// Tool building and report conversion: report lines become apertures or drills in a temporary
// list, which is written as a native tool-list file.

#include "vxai/vxtoollistparser.h"

#include "vxai/vxaistrings.h"
#include "vxaitext.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <climits>
#include <cmath>
#include <limits>
#include <typeinfo>

using namespace vxai;

namespace {

// D codes of apertures numbered 1, 2, 3 ... by the report: by position in the list.
int PositionalDCode(int p)
{
    // The ranges fit together without gap or repeat: positions 0 to 9 give 10 to 19, 10 and 11
    // give 70 and 71, 12 to 21 give 20 to 29, 22 and 23 give 72 and 73, 24 to 63 give 30 to 69,
    // and 64 onward gives 74 upward. Changing one offset alone can make two positions share a
    // code.
    if (p <= 9)
        return p + 10;
    if (p <= 11)
        return p + 60;
    if (p <= 21)
        return p + 8;
    if (p <= 23)
        return p + 50;
    if (p <= 63)
        return p + 6;
    return p + 10;
}

// Truncation toward zero that saturates at the 32-bit limits; NaN gives 0.
int32_t SaturatingTruncate(double v)
{
    // NaN is tested first because it fails both comparisons below and would reach the cast.
    // Casting a NaN or an out-of-range double to an integer is undefined in C++. In range the
    // fraction is dropped: 85.9 gives 85, -85.9 gives -85.
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The value missing from a size pair: never a valid dimension.
constexpr int64_t kMissingSize = 4'294'967'295;

// A conversion's temporary lists belong to no slot; their changes are no changes of the job.
class JobChangeGuard {
public:
    explicit JobChangeGuard(CVXJob* job) : m_job(job), m_was(job->IsChanged()) {}
    // A flag that was already set on entry is left set, so changes pending before the conversion
    // are not forgotten.
    ~JobChangeGuard()
    {
        if (!m_was)
            m_job->ClearChangeFlag();
    }

private:
    CVXJob* m_job;
    bool m_was;
};

} // namespace

// ---- values of a line ----------------------------------------------------------------------

CVXJob* CVXALAListNode::ConversionJob() const
{
    // The node's own job comes first, then the parser's. With neither, it throws instead of
    // returning null, so callers use the result unchecked.
    if (m_job)
        return m_job;
    if (CVXJob* job = GetParser()->GetJob())
        return job;
    throw std::bad_cast();
}

// Hands back the plain number of a field, without scale or units. On failure the caller's variable
// keeps its value.
bool CVXALAListNode::NumberValue(int kind, double& value) const
{
    CVXFormulaCustomParameter p;
    QString errors;
    if (!GetFieldValue(kind, p, errors))
        return false;
    value = p.value;
    return true;
}

bool CVXALAListNode::LengthValue(int kind, int units, int64_t& nm) const
{
    double value = 0;
    if (!NumberValue(kind, value))
        return false;
    // The scale is applied before the unit conversion: a field of 50 with scale 0.001 is converted
    // as 0.05 of the given unit. nm is untouched when the field has no value.
    nm = ConversionJob()->UserPositiveScalarToNM(value * GetParser()->GetScale(), units);
    return true;
}

// ---- tools ---------------------------------------------------------------------------------------

bool CVXALAListNode::HasToolCode(int kind) const
{
    CVXFormulaCustomParameter value;
    QString errors;
    // Kinds other than the two tool codes give false whatever the line holds. BuildToolList uses
    // this test to tell tool lines from the rest.
    return (kind == FK_DCODE || kind == FK_TCODE) && GetFieldValue(kind, value, errors);
}

// Returns whether a shape was built, but sets the code in either case once the line has one. The
// numbering flag belongs to the caller and carries over from line to line of one report.
bool CVXALAListNode::BuildApertureFromNode(CVXAperture& aperture, bool& numbering) const
{
    const CVXToolListParser* parser = GetParser();
    CVXFormulaCustomParameter value;
    QString errors;
    if (!GetFieldValue(FK_DCODE, value, errors))
        return false;
    int dcode = int(value.value);
    // The decision is made on the first tool alone: if its code is 1, the report is taken to count
    // its apertures. From then on the codes read from the lines are replaced by ones derived from
    // the position in the list.
    const CVXToolList* list = aperture.GetToolList();
    if (list && list->GetNTools() == 1 && dcode == 1)
        numbering = true;
    if (numbering)
        dcode = PositionalDCode(aperture.GetIndex());
    // A line whose shape word is not known still gives its tool its code: a tool without the
    // defined flag, never one of code 0.
    int err = 0;
    bool shaped = false;
    // The shape column counts from 1 and the fields from 0, hence n - 1; a column of 0 means no
    // shape is read. Codes up to 14 are built by BuildStandardShape, higher ones from a formula.
    const int n = parser->GetShapeColumn();
    int code = -1;
    if (n >= 1 && n - 1 < GetFieldCount() && parser->GetShapeCodeForKeyword(GetField(n - 1), code) && code >= 0)
        shaped = code <= 14 ? BuildStandardShape(aperture, code, &err) : BuildFormulaShape(aperture, code, &err);
    aperture.SetToolSelectCode(dcode, &err, true);
    if (shaped)
        aperture.SetDefined(true);
    return shaped;
}

// Returns false when the line lacks what the shape needs, which leaves the aperture undefined.
// Sizes that are present but refused still return true, with the aperture marked as of unknown
// shape.
bool CVXALAListNode::BuildStandardShape(CVXAperture& aperture, int code, int* err) const
{
    aperture.SetShape(code, err, true);
    const CVXToolList* list = aperture.GetToolList();
    const int units = list ? list->GetDisplayUnits() : ConversionJob()->GetDisplayUnits();
    double rotation = 0;
    const auto rotate = [&] {
        if (NumberValue(FK_ROTATION, rotation) && rotation != 0)
            aperture.RotateDegrees(rotation);
    };
    // Refused dimensions are not stored and the rotation is skipped. The height is set just for
    // shapes with a size pair; for the others w is passed twice so that the validity check has two
    // values.
    const auto sized = [&](int64_t w, int64_t h, bool pair) {
        if (!aperture.IsValidDimensions(w, h)) {
            aperture.SetUnknownShape(true);
            aperture.ChangeVersion(true);
            return;
        }
        aperture.SetWidth(w);
        if (pair)
            aperture.SetHeight(h);
        rotate();
    };
    switch (code) {
    case kShapeDraw:
    case kShapeRound:
    case kShapeOctagon:
    case kShapeSquare:
    case kShapeCircle: {
        int64_t w = 0;
        if (!LengthValue(FK_X, units, w))
            return false;
        sized(w, w, false);
        return true;
    }
    case kShapeRectangle:
    case kShapeOblong:
    case kShapeTarget:
    case kShapeDonut:
    case kShapeSquareDonut: {
        // Donuts use the same pair as rectangles: the outer diameter goes in as width and the
        // inner one as height.
        const bool donut = code == kShapeDonut || code == kShapeSquareDonut;
        // A missing half of the pair does not end the build. It becomes kMissingSize, which the
        // check in the sized lambda refuses, so a rectangle with X but no Y ends as an unknown
        // shape, whereas a round without X returns false.
        int64_t w = kMissingSize, h = kMissingSize;
        if (!LengthValue(donut ? FK_OUTERDIAM : FK_X, units, w))
            w = kMissingSize;
        if (!LengthValue(donut ? FK_INNERDIAM : FK_Y, units, h))
            h = kMissingSize;
        sized(w, h, true);
        return true;
    }
    case kShapeCustom:
    case kShapeCustomPart: {
        CVXFormulaCustomParameter value;
        QString errors;
        if (!GetFieldValue(FK_CUSTFILENAME, value, errors))
            return false;
        // A field holding nothing but blanks is treated as no name: the shape is marked unknown
        // and the aperture stays undefined.
        const QString name = Trim(value.strValue);
        if (name.isEmpty()) {
            aperture.SetUnknownShape(true);
            aperture.ChangeVersion(true);
            return false;
        }
        aperture.GetCustomToolDescription()->SetName(name, false, false, 1);
        aperture.SetUnknownShape(false);
        aperture.ChangeVersion(true);
        return true;
    }
    default:
        return false;
    }
}

// Builds a custom shape from numbered parameters: Create() prepares the set for the code, the
// line's fields overwrite single entries, and SetParamSet() hands the set back. It returns true
// even if the data model refuses, so the caller still marks the tool defined, with an unknown
// shape.
bool CVXALAListNode::BuildFormulaShape(CVXAperture& aperture, int code, int* err) const
{
    aperture.SetShape(kShapeCustom, err, true);
    const CVXToolList* list = aperture.GetToolList();
    const int units = list ? list->GetDisplayUnits() : ConversionJob()->GetDisplayUnits();
    CVXCustomToolDescription* description = aperture.GetCustomToolDescription();
    CVXFormulaCustomParamSet set;
    bool made = description->Create(code, set, units);
    struct Assign {
        int kind;
        int index;
    };
    std::vector<Assign> lengths, numbers;
    int gaps = -1;
    // Each pair ties a field kind to an index in that code's parameter set. Indices not listed,
    // such as 5 for codes 16 and 17 or 3 to 6 for codes 18 and 19, keep what Create() put there,
    // so the tables must follow the order of the formulas.
    switch (code) {
    case 15: lengths = {{FK_X, 0}, {FK_Y, 1}}, numbers = {{FK_ROTATION, 2}}; break;
    case 16:
    case 17:
        gaps = 0;
        lengths = {{FK_OUTERDIAM, 1}, {FK_INNERDIAM, 2}, {FK_GAPWIDTH, 3}};
        numbers = {{FK_GAPANGLE, 4}, {FK_ROTATION, 6}};
        break;
    // The rounded and the chamfered rectangle keep their corner at the same index.
    case 18:
    case 19: lengths = {{FK_X, 0}, {FK_Y, 1}, {FK_CORNERRADIUS, 2}}, numbers = {{FK_ROTATION, 7}}; break;
    case 20: lengths = {{FK_X, 0}, {FK_Y, 1}}, numbers = {{FK_ROTATION, 3}}; break;
    default: break;
    }
    if (made) {
        for (const Assign& a : lengths) {
            int64_t nm = 0;
            // The parameter takes 32 bits, so the length is clamped first; the top, 2,147,483,647
            // nm, is a little under 2.15 m. An index the set lacks, or a field without a value, is
            // passed over.
            if (CVXFormulaCustomParameter* p = set.GetAt(a.index); p && LengthValue(a.kind, units, nm))
                p->SetNMValue(int32_t(std::clamp<int64_t>(nm, 0, std::numeric_limits<int32_t>::max())));
        }
        // Angles are taken as they stand: the report's scale applies to lengths, not to these.
        for (const Assign& a : numbers) {
            double v = 0;
            if (CVXFormulaCustomParameter* p = set.GetAt(a.index); p && NumberValue(a.kind, v))
                p->SetValue(v);
        }
        // The number of gaps is passed on as text, not as a number, so it needs a step of its own.
        // The initial -1 means the shape has no such parameter, since 0 is a valid index.
        if (gaps >= 0) {
            CVXFormulaCustomParameter value;
            QString errors;
            if (CVXFormulaCustomParameter* p = set.GetAt(gaps); p && GetFieldValue(FK_NUMGAPS, value, errors))
                p->SetStrValue(value.strValue);
        }
        made = description->SetParamSet(set, units) != 0;
    }
    if (!made) {
        // Refused by the data model: a custom shape without a name, of unknown shape.
        *description = CVXCustomToolDescription();
        // The assignment above replaced the whole description, including its tie to the aperture,
        // so the tie is made again before the shape is set.
        description->UpdateToolRef(&aperture);
        aperture.SetShape(kShapeCustom, err, true);
        aperture.SetUnknownShape(true);
        aperture.ChangeVersion(true);
    }
    return true;
}

// A missing field does not stop the build: the remaining ones are still stored, and the result
// tells whether all five were usable. Just then does the drill get its defined flag.
bool CVXALAListNode::BuildDrillFromNode(CVXDrill& drill) const
{
    const CVXToolListParser* parser = GetParser();
    const CVXToolList* list = drill.GetToolList();
    const int units = list ? list->GetDisplayUnits() : ConversionJob()->GetDisplayUnits();
    bool result = true;
    int64_t width = 0;
    if (LengthValue(FK_DIAMETER, units, width))
        drill.SetWidth(width);
    else
        result = false;
    double feed = 0;
    if (NumberValue(FK_FEEDRATE, feed))
        drill.SetFeedSpeed(SaturatingTruncate(feed * parser->GetScale()));
    else
        result = false;
    // A speed that does not fit the 16-bit spindle code is missing, never wrapped.
    double speed = 0;
    if (NumberValue(FK_DRILLSPEED, speed) && speed * parser->GetScale() < 65536.0)
        drill.SetSpindleCode(SaturatingTruncate(speed * parser->GetScale()));
    else
        result = false;
    CVXFormulaCustomParameter value;
    QString errors;
    if (GetFieldValue(FK_PLATED, value, errors)) {
        QString keyword;
        parser->GetPlatedKeyword(keyword);
        const bool equal = Trim(value.strValue).compare(keyword, Qt::CaseInsensitive) == 0;
        // The keyword may stand for plated or for unplated, as ImpliesPlated() says. If it means
        // plated, a match gives 1 and other text 0; if it means unplated, a match gives 0 and
        // other text 1.
        drill.SetPlated(parser->ImpliesPlated() == equal ? 1 : 0);
    } else {
        result = false;
    }
    // The tool code comes last because the defined flag set here depends on the outcome of the
    // fields above.
    if (GetFieldValue(FK_TCODE, value, errors)) {
        int err = 0;
        drill.SetToolSelectCode(int(value.value), &err, true);
        if (result)
            drill.SetDefined(true);
    } else {
        result = false;
    }
    return result;
}

// ---- conversion -----------------------------------------------------------------------------

bool CVXToolListParser::WriteToolListFile(CVXJob* job, CVXToolList& list, const QString& outputPath,
                                          QString& error) const
{
    if (list.GetKind() != TOOLLIST_APERTURE && list.GetKind() != TOOLLIST_DRILL && list.GetKind() != TOOLLIST_PROBE) {
        error = FormatAssistantStr(IDS_ALA_CANNOT_WRITE_TYPE, list.GetKind());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
    // leaves an earlier output file as it was.
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(outputPath, file.errorString());
        return false;
    }
    try {
        // The archive is local to the try block, so it is destroyed before commit() is reached and
        // has finished with the file by then.
        CVXArchive ar(&file, CVXArchive::store, outputPath);
        list.Serialize(ar, job);
    } catch (const CVXException& e) {
        file.cancelWriting();
        error = e.message();
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("%1: %2").arg(outputPath, file.errorString());
        return false;
    }
    return true;
}

// Turns the report into a list that the caller owns, or returns null with the reason in
// m_convertError. The two output counts are set on success alone, while m_counts is reset on entry
// and describes the latest run for GetConversionNotes().
std::unique_ptr<CVXToolList> CVXToolListParser::BuildToolList(CVXJob* job, const QString& reportPath,
                                                            unsigned& unknownShapes, unsigned& tools)
{
    m_counts = ConversionCounts();
    // Probe tables have no conversion: nothing is written rather than an empty file.
    if (m_listType != 12 && m_listType != 13) {
        m_convertError = FormatAssistantStr(IDS_ALA_CANNOT_WRITE_TYPE, m_listType);
        return nullptr;
    }
    QStringList report;
    if (!ReadLatin1Lines(reportPath, report, &m_convertError))
        return nullptr;
    // The start row counts from 1, and values below that are read as 1. With 100 lines, start row
    // 3 and 2 trailing rows, first is 2 and count is 98 - 2 = 96. Both std::min calls keep a short
    // report from giving a negative range.
    const qsizetype first = std::min<qsizetype>(std::max(m_startRow, 1) - 1, report.size());
    qsizetype count = report.size() - first;
    count -= std::min<qsizetype>(count, std::max(m_trailingRows, 0));

    std::unique_ptr<CVXToolList> list;
    if (m_listType == 12)
        list = std::make_unique<CVXAperList>();
    else
        list = std::make_unique<CVXDrillRack>();
    list->SetJob(job);
    list->SetDisplayUnits(IsValidUnits(m_layout.units) ? m_layout.units : kUnitsInch);
    m_maxFieldCount = 0;
    bool numbering = false;
    const int codeKind = m_listType == 12 ? FK_DCODE : FK_TCODE;
    QSet<int> codes, repeated;
    // One node serves for the whole report; SetLine() and Split() must both run before its fields
    // are read.
    CVXALAListNode node(job, QString(), this);
    for (qsizetype k = 0; k < count; ++k) {
        node.SetLine(report[first + k]);
        node.Split();
        // Banners, repeated headings and comments between sections of tools make no tool.
        if (!node.HasToolCode(codeKind)) {
            ++m_counts.skipped;
            continue;
        }
        // This test follows the one for a tool code, so that banners after the last accepted tool
        // count as skipped and not as tools beyond the limit.
        if (list->GetNTools() >= kVXMaxTools) {
            ++m_counts.beyondLimit;
            continue;
        }
        CVXTool* tool = nullptr;
        if (m_listType == 12) {
            CVXAperture* a = static_cast<CVXAperList&>(*list).AppendNewTool();
            // The flag is cleared up front so that it ends up set only if the build routine found
            // the line complete.
            a->SetDefined(false);
            node.BuildApertureFromNode(*a, numbering);
            tool = a;
        } else {
            CVXDrill* d = static_cast<CVXDrillRack&>(*list).AppendNewTool();
            d->SetDefined(false);
            node.BuildDrillFromNode(*d);
            tool = d;
        }
        // The code is read back from the tool, not from the line, because positional numbering may
        // have replaced it. Tools with a repeated code stay in the list; the code is noted once,
        // however often it recurs.
        const int code = tool->GetToolSelectCode();
        if (codes.contains(code)) {
            if (!repeated.contains(code)) {
                repeated.insert(code);
                m_counts.repeatedCodes.push_back(code);
            }
        } else {
            codes.insert(code);
        }
    }
    m_counts.tools = unsigned(list->GetNTools());
    if (m_counts.tools == 0) {
        m_convertError = FormatAssistantStr(IDS_ALA_NO_TOOL, reportPath, int(std::min<qsizetype>(count, INT_MAX)));
        return nullptr;
    }
    unknownShapes = 0;
    for (int i = 0; i < list->GetNTools(); ++i)
        if (list->GetToolAt(i)->IsUnknownShape())
            ++unknownShapes;
    tools = m_counts.tools;
    return list;
}

bool CVXToolListParser::ConvertReportFile(const QString& reportPath, const QString& outputPath,
                                          unsigned& unknownShapes, unsigned& tools)
{
    CVXJob* job = RequireJob();
    m_convertError.clear();
    // Declared before the list, the guard is destroyed after it, so changes made while the list is
    // torn down are covered too. Keep this order.
    JobChangeGuard guard(job);
    const std::unique_ptr<CVXToolList> list = BuildToolList(job, reportPath, unknownShapes, tools);
    return list && WriteToolListFile(job, *list, outputPath, m_convertError);
}

// A trial run: the same build as ConvertReportFile(), with the list dropped instead of written.
// The error text and the counts are left behind for the caller to show.
bool CVXToolListParser::CheckReportFile(const QString& reportPath)
{
    CVXJob* job = RequireJob();
    m_convertError.clear();
    JobChangeGuard guard(job);
    unsigned unknown = 0, tools = 0;
    return BuildToolList(job, reportPath, unknown, tools) != nullptr;
}

QString CVXToolListParser::GetConversionNotes() const
{
    QStringList notes;
    if (m_counts.skipped == 1)
        notes << LoadAssistantStr(IDS_ALA_LINE_SKIPPED);
    else if (m_counts.skipped > 1)
        notes << FormatAssistantStr(IDS_ALA_LINES_SKIPPED, int(m_counts.skipped));
    if (m_counts.beyondLimit > 0)
        notes << FormatAssistantStr(IDS_ALA_LINES_BEYOND_LIMIT, int(kVXMaxTools), int(m_counts.beyondLimit));
    if (!m_counts.repeatedCodes.empty()) {
        const QChar prefix = m_listType == 12 ? u'D' : u'T';
        QStringList codes;
        for (int code : m_counts.repeatedCodes)
            codes << prefix + QString::number(code);
        notes << FormatAssistantStr(IDS_ALA_CODES_REPEATED, codes.join(QStringLiteral(", ")));
    }
    return notes.join(u'\n');
}

bool CVXToolListParser::ConvertMatchingFiles(CVXJob* job, const QString& pattern, const QString& outputPath)
{
    // A job passed in is adopted only if the parser has none yet; otherwise the parser's own stays
    // in use.
    if (job && !m_job)
        m_job = job;
    job = RequireJob();
    m_convertError.clear();
    // The folder part is used as given; the name part matches whatever the case.
    const qsizetype slash = pattern.lastIndexOf(u'/');
    // Without a slash the index is -1, so the folder is empty and the name is the whole pattern;
    // the search then runs in the current directory. The slash stays on the folder, which lets
    // folder + match below form a path.
    const QString folder = pattern.left(slash + 1);
    const QString name = pattern.mid(slash + 1);
    QStringList matches;
    if (!name.isEmpty())
        matches = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                      .entryList(QStringList{name}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (matches.isEmpty()) {
        m_convertError = FormatAssistantStr(IDS_ALA_NO_MATCHING_FILE, pattern);
        return false;
    }
    // Every match goes into the same output, so only the last one written stays: the output is
    // written once, with the last report's tools, or with the last good one's when a later
    // report fails.
    JobChangeGuard guard(job);
    std::unique_ptr<CVXToolList> last;
    for (const QString& match : matches) {
        unsigned unknown = 0, lines = 0;
        std::unique_ptr<CVXToolList> list = BuildToolList(job, folder + match, unknown, lines);
        if (!list) {
            if (last) {
                // The write error goes to a throwaway string so that m_convertError keeps the
                // reason the later report failed. The result is false even though a file may have
                // been written.
                QString ignored;
                WriteToolListFile(job, *last, outputPath, ignored);
            }
            return false;
        }
        last = std::move(list);
    }
    return WriteToolListFile(job, *last, outputPath, m_convertError);
}
