// The workfile: a header and tagged sections, each with its own CRC, read into a scratch job
// that replaces the job's contents only when the whole file checked out.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <type_traits>
#include <zlib.h>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

namespace {
// RefuseNonWorkfile and FileIsJobFile both compare all eight bytes, so changing any one of them
// makes every existing workfile unrecognisable.
const std::array<char, 8> kMagic = {'\x89', 'V', 'W', 'K', '\r', '\n', '\x1a', '\n'};
constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 0;
// The section flag that decides what happens to a section the reader cannot take: with it the file
// is refused, without it the section is left out with a warning. Nets and DFM data are written
// without it.
constexpr uint16_t kRequired = 1;
// SkipUnreadable tests this for equality, not for an upper bound. Raising it makes sections of
// older files unreadable as well, unless the reader is taught to accept both.
constexpr uint16_t kSectionVersion = 1;

constexpr uint32_t kTagJob = VXTag("JOB ");
constexpr uint32_t kTagPhys = VXTag("PHYS");
constexpr uint32_t kTagToolList = VXTag("TLST");
constexpr uint32_t kTagLayer = VXTag("DLAY");
constexpr uint32_t kTagPoints = VXTag("OBJP");
constexpr uint32_t kTagLines = VXTag("OBJL");
constexpr uint32_t kTagNets = VXTag("NETS");
constexpr uint32_t kTagDfm = VXTag("DFMR");
constexpr uint32_t kTagEnd = VXTag("END ");

// The size in memory of a point or line object, asserted in WriteRecords. The loaders copy this
// many bytes from each record, while the file states its own record size, which may be larger.
constexpr int kRecordSize = 24;
// The root counts as depth 1. WriteResult cuts the tree at the same depth at which ReadResult
// refuses children, so a deep tree loses its lowest levels on saving rather than giving a file
// that cannot be loaded.
constexpr int kMaxResultDepth = 8;
// The limit holds for one layer's tree, not for the file: ReadDataLayer starts a new budget for
// each layer.
constexpr int kMaxResultNodes = 100'000;
constexpr uint32_t kMaxPartTexts = 16'000'000;
// Counted in records, not bytes: with 24-byte records one block is 24576 bytes, and with the
// largest accepted record size of 4096 it is 4 MiB.
constexpr int kReadBlock = 1024;

void WritePoint(CVXArchive& ar, CVXPoint p)
{
    ar.WriteI32(p.x);
    ar.WriteI32(p.y);
}

// The two reads stand in separate statements so that x is taken from the stream before y, the
// order in which WritePoint puts them.
CVXPoint ReadPoint(CVXArchive& ar)
{
    CVXPoint p;
    p.x = ar.ReadI32In(-kVXCoordLimit, kVXCoordLimit, "coordinate");
    p.y = ar.ReadI32In(-kVXCoordLimit, kVXCoordLimit, "coordinate");
    return p;
}

void WriteRect(CVXArchive& ar, const CVXRect& r)
{
    for (int32_t v : {r.left, r.top, r.right, r.bottom})
        ar.WriteI32(v);
}

CVXRect ReadRect(CVXArchive& ar)
{
    CVXRect r;
    // The edges must come in the order WriteRect uses. Each is checked against the coordinate
    // limit on its own; how they lie to each other is not checked.
    for (int32_t* v : {&r.left, &r.top, &r.right, &r.bottom})
        *v = ar.ReadI32In(-kVXCoordLimit, kVXCoordLimit, "coordinate");
    return r;
}

// Whether a slot goes into the file: deleted and superseded objects and purged slots do not;
// an arc's continuation goes with its head.
template <class Obj>
bool IsWritten(const VXChunk<Obj>& chunk, int32_t s)
{
    const Obj& o = chunk[s];
    if (o.IsPurged())
        return false;
    // The edit code of a continuation cannot be tested, because those bits hold part of the arc's
    // radius. The answer is taken from the slot before it, which must itself be written and be an
    // arc or test point; slot 0 has no such neighbour, so a continuation there is dropped.
    if (o.x0 == kVXMarkerArcContinuation)
        return s > 0 && IsWritten(chunk, s - 1) && chunk[s - 1].IsArcOrTestPoint();
    return (o.GetEditCode() & (kVXEditDeleted | kVXEditSuperseded)) == 0;
}

// Points have no two-slot objects, so any marker slot is dropped here without looking at its
// neighbour.
template <>
bool IsWritten<CVXPointObj>(const VXChunk<CVXPointObj>& chunk, int32_t s)
{
    const CVXPointObj& o = chunk[s];
    return !o.IsMarkerSlot() && (o.GetEditCode() & (kVXEditDeleted | kVXEditSuperseded)) == 0;
}

// The records of one line chunk as they are written: polygons whose edges were partly deleted
// get their marks moved onto the surviving edges, so every written file reads back.
void WrittenLineRecords(const VXChunk<CVXLineObj>& chunk, std::vector<CVXLineObj>& out)
{
    // Example with marks 1 (first), 0, 4 (last): if the first edge was deleted, the remaining two
    // are written with 1 and 4. If only one edge survives, it gets both, 5. A polygon with no
    // surviving edge writes nothing.
    out.clear();
    const int32_t n = chunk.GetCount();
    int32_t s = 0;
    while (s < n) {
        const CVXLineObj& o = chunk[s];
        // Mark bits are read from real edges only. A marker slot keeps other data in those fields,
        // and a radius could look like a polygon mark.
        const bool head = !o.IsMarkerSlot();
        if (head && (o.GetPolygonMarks() & kVXPolyFirst)) {
            // Find the polygon's last edge.
            int32_t end = s;
            while (end < n && (chunk[end].IsMarkerSlot() || !(chunk[end].GetPolygonMarks() & kVXPolyLast)))
                ++end;
            // With no closing mark in the chunk, the rest of the chunk is taken as the polygon.
            // Its last surviving edge is then given the closing mark below, so the file still
            // holds a closed polygon.
            if (end >= n)
                end = n - 1;
            // Surviving edges are gathered by contour first, since which edge opens or closes a
            // contour is known only once the deleted ones are gone.
            std::vector<std::vector<CVXLineObj>> contours;
            bool startContour = true;
            for (int32_t k = s; k <= end; ++k) {
                const CVXLineObj& e = chunk[k];
                if (e.IsMarkerSlot())
                    continue;
                const unsigned m = e.GetPolygonMarks();
                // A contour starts at its own opening mark, and also after the previous contour's
                // closing mark. Deleted edges take part in this test although they are not copied,
                // so contours stay apart even when the edge between them is gone.
                if (startContour || (m & (kVXPolyFirst | kVXPolyContourFirst))) {
                    contours.emplace_back();
                    startContour = false;
                }
                if (IsWritten(chunk, k)) {
                    CVXLineObj w = e;
                    // The old marks are wiped on the copy, so an edge that moves to another
                    // position in its contour does not keep a mark that no longer fits. The chunk
                    // itself is not changed.
                    w.SetPolygonMarks(0);
                    contours.back().push_back(w);
                    // For an arc that closes the polygon, k equals end and its continuation lies
                    // just outside. It is not lost: the outer loop resumes at that slot and
                    // IsWritten accepts it, so it follows directly behind its head in the output.
                    if (e.IsArcHead() && k + 1 <= end)
                        contours.back().push_back(chunk[k + 1]);
                }
                if (m & kVXPolyContourLast)
                    startContour = true;
            }
            // Contours whose edges were all deleted must go before marks are set: front() needs an
            // edge, and the first contour left has to be the one that opens the polygon. If the
            // outer contour of marks 1, 0, 16, 8, 0, 4 is deleted, the other is written as 1, 0,
            // 4.
            contours.erase(std::remove_if(contours.begin(), contours.end(), [](const auto& c) { return c.empty(); }),
                           contours.end());
            for (size_t c = 0; c < contours.size(); ++c) {
                auto& edges = contours[c];
                CVXLineObj& first = edges.front();
                // The marks are added to what is there, not assigned, so a contour of a single
                // edge can carry an opening and a closing mark together.
                first.SetPolygonMarks(first.GetPolygonMarks() | (c == 0 ? kVXPolyFirst : kVXPolyContourFirst));
                // The last edge is the last head (an arc's continuation is no edge).
                size_t last = edges.size() - 1;
                // A continuation must not receive a mark, because the bits would change the stored
                // radius. Its head, one record earlier, takes it.
                if (edges[last].x0 == kVXMarkerArcContinuation && last > 0)
                    --last;
                edges[last].SetPolygonMarks(edges[last].GetPolygonMarks() |
                                            (c + 1 == contours.size() ? kVXPolyLast : kVXPolyContourLast));
                out.insert(out.end(), edges.begin(), edges.end());
            }
            s = end + 1;
            continue;
        }
        if (IsWritten(chunk, s))
            out.push_back(o);
        ++s;
    }
}

void WrittenPointRecords(const VXChunk<CVXPointObj>& chunk, std::vector<CVXPointObj>& out)
{
    out.clear();
    for (int32_t s = 0; s < chunk.GetCount(); ++s)
        if (IsWritten(chunk, s))
            out.push_back(chunk[s]);
}

// Writes a chunk's collected records (a scratch copy, changed in place) in one block: one
// checksum pass and one device write per chunk instead of per record.
template <class Obj>
void WriteRecords(CVXArchive& ar, std::vector<Obj>& records)
{
    // The records go to the file as their image in memory, so the field order and layout of the
    // object types are part of the file format. The assertion catches a change of size, but not
    // two fields changing places.
    static_assert(sizeof(Obj) == kRecordSize && std::is_trivially_copyable_v<Obj>);
    for (Obj& o : records) {
        // Transient edit bits stay out of the file; a continuation slot holds the radius there.
        if (o.x0 != kVXMarkerArcContinuation)
            o.SetEditCodeRaw(o.GetEditCode() & ~(kVXEditDeleted | kVXEditSuperseded | kVXEditChanged));
    }
    ar.WriteBytes({reinterpret_cast<const uint8_t*>(records.data()), records.size() * sizeof(Obj)});
}

// Written positions of the run starts: in-memory ordinals to ordinals among written records.
template <class Obj>
std::vector<int64_t> WrittenOrdinals(const VXChunkList<Obj>& list, const std::vector<int64_t>& starts)
{
    // The starts must be in ascending order, as one pass over the slots serves them all. With five
    // slots of which slot 1 is deleted, starts 0, 2 and 5 become 0, 1 and 4. A start beyond the
    // last slot gets the number of written records.
    std::vector<int64_t> result(starts.size(), 0);
    int64_t ordinal = 0, written = 0;
    size_t next = 0;
    for (int32_t c = 0; c < list.GetChunkCount() && next < starts.size(); ++c) {
        const auto& chunk = *list.GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s, ++ordinal) {
            // This comes before the slot itself is counted: a run starting at a deleted slot then
            // points to the next record written. The inner loop handles several runs that share
            // one start.
            while (next < starts.size() && starts[next] <= ordinal)
                result[next++] = written;
            // This must be the same test the record collectors use; if the two ever disagree, the
            // run starts point to the wrong records after loading.
            if (IsWritten(chunk, s))
                ++written;
        }
    }
    while (next < starts.size())
        result[next++] = written;
    return result;
}

void WriteResult(CVXArchive& ar, const CVXResult& r, int depth)
{
    ar.BeginItem();
    ar.WriteI32(r.GetResultTypeID());
    ar.WriteI32(r.GetSeverity());
    ar.WriteString(r.GetStrText());
    ar.WriteI32(r.GetLineNumber());
    ar.WriteString(r.GetDataText());
    // At depth 8 a child count of 0 is written and the children are left out, so the count always
    // agrees with the items that follow.
    const int n = depth >= kMaxResultDepth ? 0 : r.GetChildCount();
    ar.WriteU32(uint32_t(n));
    for (int i = 0; i < n; ++i)
        WriteResult(ar, *r.GetChild(i), depth + 1);
    ar.EndItem();
}

std::unique_ptr<CVXResult> ReadResult(CVXArchive& ar, int depth, int* nodesLeft)
{
    // The budget is shared by the whole recursion and is taken before anything is read, so it
    // bounds the tree in breadth as well as depth; the result numbered 100,001 fails.
    if (--*nodesLeft < 0)
        ar.Fail(CVXArchiveException::tooLarge, QStringLiteral("more than %1 load results").arg(kMaxResultNodes));
    ar.BeginItem();
    auto r = std::make_unique<CVXResult>();
    r->SetResultTypeID(ar.ReadI32In(0, 255, "result type"));
    r->SetSeverity(ar.ReadI32In(0, 255, "severity"));
    r->SetText(ar.ReadString());
    r->SetLineNumber(ar.ReadI32());
    r->SetDataText(ar.ReadString());
    const uint32_t n = ar.ReadCount(uint32_t(kMaxResultNodes), 4, "result count");
    // A result at the deepest level may exist but must have no children, which is what WriteResult
    // produces.
    if (n > 0 && depth >= kMaxResultDepth)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("load results nested deeper than %1").arg(kMaxResultDepth));
    for (uint32_t i = 0; i < n; ++i)
        r->AppendChild(ReadResult(ar, depth + 1, nodesLeft));
    ar.EndItem();
    return r;
}

// ---- recognition of other job formats ----

constexpr qsizetype kEdifHeadBytes = 4096;

bool LooksLikeEdif(const QByteArray& head)
{
    // Leading white space is ignored and the case does not matter, so a file starting with blank
    // lines and "(EDIF" is recognised. White space between the bracket and the word is not allowed
    // for.
    const QByteArray t = head.left(kEdifHeadBytes).trimmed();
    return t.size() >= 5 && t.left(5).toLower() == "(edif";
}

QByteArray Gunzip(const QByteArray& in, qsizetype limit)
{
    QByteArray out;
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        return out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    // The output buffer has a fixed size, so a file that inflates to far more than the limit costs
    // no more memory than this.
    out.resize(limit);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(limit);
    int rc;
    do {
        // The loop ends at the end of the stream, on an error, when the buffer is full or when the
        // input is used up. The input is usually just the first part of a file, so running out is
        // normal.
        rc = inflate(&zs, Z_NO_FLUSH);
    } while (rc == Z_OK && zs.avail_out > 0 && zs.avail_in > 0);
    // Whatever was inflated is kept, even after an error or a cut-off input; the caller needs only
    // the leading tar headers.
    out.resize(qsizetype(zs.total_out));
    inflateEnd(&zs);
    return out;
}

uint64_t TarOctal(const char* p, int n)
{
    // Spaces are skipped, and a zero byte or any other character ends the number. "00001750" gives
    // 1000.
    uint64_t v = 0;
    for (int i = 0; i < n && p[i]; ++i) {
        if (p[i] == ' ')
            continue;
        if (p[i] < '0' || p[i] > '7')
            break;
        v = v * 8 + uint64_t(p[i] - '0');
        // Stopping above 2^40 keeps the value from overflowing. The result is still huge, so
        // TarHasOdbMatrix ends its walk there.
        if (v > (uint64_t(1) << 40))
            break;
    }
    return v;
}

bool TarHasOdbMatrix(const QByteArray& data)
{
    // The walk goes from header to header without looking at the file contents between them. The
    // data may be only the start of an archive, so reaching its end means that no matrix entry was
    // seen in that part.
    qsizetype pos = 0;
    while (pos + 512 <= data.size()) {
        const char* h = data.constData() + pos;
        if (std::memcmp(h + 257, "ustar", 5) != 0)
            return false;
        // A name that fills all 100 bytes has no terminating zero, so the length is bounded; the
        // same holds for the 155-byte prefix.
        const QByteArray name = QByteArray(h, int(strnlen(h, 100)));
        const QByteArray prefix = QByteArray(h + 345, int(strnlen(h + 345, 155)));
        const QByteArray path = prefix.isEmpty() ? name : prefix + '/' + name;
        if (path.endsWith("matrix/matrix"))
            return true;
        const uint64_t size = TarOctal(h + 124, 12);
        // One header block plus the contents rounded up to full blocks: a size of 1000 gives 512 +
        // 1024 = 1536. The step is at least 512, so the walk always moves on.
        const uint64_t step = 512 + (size + 511) / 512 * 512;
        // A step longer than the data leads past its end in any case. Leaving here also keeps the
        // conversion to a signed position in range.
        if (step > uint64_t(data.size()))
            return false;
        pos += qsizetype(step);
    }
    return false;
}

// The mark occupies bytes 257 to 261, hence the minimum of 262 bytes.
bool IsTar(const QByteArray& d) { return d.size() >= 262 && std::memcmp(d.constData() + 257, "ustar", 5) == 0; }
bool IsGzip(const QByteArray& d) { return d.size() >= 2 && uint8_t(d[0]) == 0x1F && uint8_t(d[1]) == 0x8B; }

// 1 EDIF, 2 ODB++, 0 neither, from the first bytes of a file.
int OtherJobContent(const QByteArray& head)
{
    // The cheapest test comes first, and inflating comes last, only for data that starts as gzip
    // does.
    if (LooksLikeEdif(head))
        return 1;
    if (IsTar(head) && TarHasOdbMatrix(head))
        return 2;
    if (IsGzip(head)) {
        // At most 1 MiB is inflated, so an archive whose matrix entry comes later than that is
        // reported as neither kind.
        const QByteArray tar = Gunzip(head, 1 << 20);
        if (IsTar(tar) && TarHasOdbMatrix(tar))
            return 2;
    }
    return 0;
}

constexpr qint64 kRecognitionBytes = 1 << 20;
} // namespace

// ---- storing ----

// The steps of storing, one per kind of section, in the order the file holds them; each counts
// the sections it writes for the end marker.
struct CVXJob::WorkfileWriter {
    CVXArchive& ar;
    CVXJob& job;
    // The end section is not included: StoreEnd writes the count as it stands, and ReadEnd
    // compares before its own section is counted.
    uint32_t sections = 0;
    // Scratch records of one chunk, kept across layers so each chunk reuses their memory.
    std::vector<CVXPointObj> points;
    std::vector<CVXLineObj> lines;

    WorkfileWriter(CVXArchive& a, CVXJob& j) : ar(a), job(j) {}

    void StoreJob();
    void StorePhysicalLayers();
    void StoreToolLists();
    void StoreDataLayers();
    void StoreDataLayer(int i, const CVXDataLayer& d);
    void StorePlacements(const CVXDataLayer& d);
    void StoreRuns(const CVXDataLayer& d);
    template <class Obj, class Collect>
    void StoreObjects(uint32_t tag, int i, const VXChunkList<Obj>& list, std::vector<Obj>& buffer, Collect collect);
    void StoreNets();
    void StoreDfm();
    void StoreEnd();
};

// The fields carry no names or tags, so order and widths must match ReadJob exactly. This section
// has to be the first in the file, or ReadSections refuses it.
void CVXJob::WorkfileWriter::StoreJob()
{
    ar.BeginSection(kTagJob, kSectionVersion, kRequired);
    ar.WriteI32(job.m_units);
    for (int d : job.precdigits)
        ar.WriteI32(d);
    WritePoint(ar, job.m_location);
    WritePoint(ar, job.m_userOrigin);
    WritePoint(ar, job.m_relativeRef);
    ar.WriteI32(job.m_gridStep);
    ar.WriteBool(job.m_gridVisible);
    ar.WriteBool(job.m_cursorToGrid);
    ar.WriteBool(job.m_showRefDes);
    ar.WriteBool(job.m_showPartNumbers);
    ar.WriteBool(job.m_showPinNumbers);
    ar.WriteI32(job.m_editMode);
    ar.WriteI8(job.drawStyle);
    ar.WriteU8(job.trueFilm);
    ar.WriteU8(job.fullPanels);
    ar.WriteI8(job.fillFactor);
    WriteRect(ar, job.m_boardExtents);
    WriteRect(ar, job.m_bedExtents);
    ar.WriteI32(job.m_pickTolerance);
    ar.WriteI32(job.m_arcTolerance);
    ar.WriteBool(job.m_beep);
    ar.WriteI32(job.m_nextLoadContext);
    ar.EndSection();
    ++sections;
}

void CVXJob::WorkfileWriter::StorePhysicalLayers()
{
    for (int i = 1; i < kVXPhysicalLayerSlots; ++i) {
        const CVXPhysicalLayer& p = *job.m_physLayers[size_t(i)];
        // Placeholder slots leave no trace in the file. After loading they hold what a newly made
        // job has there.
        if (p.IsPlaceholder())
            continue;
        ar.BeginSection(kTagPhys, kSectionVersion, kRequired);
        ar.WriteI32(i);
        ar.WriteString(p.m_name);
        ar.WriteI32(p.m_type);
        ar.WriteI32(p.m_side);
        ar.WriteI32(p.m_signal);
        ar.WriteU8(p.m_facesDown);
        ar.WriteU16(p.m_spare);
        ar.WriteI32(p.explorerShown);
        ar.WriteI32(p.explorerSelected);
        ar.EndSection();
        ++sections;
    }
}

void CVXJob::WorkfileWriter::StoreToolLists()
{
    for (int i = 0; i < kVXToolListSlots; ++i) {
        CVXToolList& l = *job.m_toolLists[size_t(i)];
        // A BOM list with no entries of its own may still have packages, and skipping it as empty
        // would lose them.
        const bool bomPackages = i == kVXBOMSlot && job.GetBOM()->GetPackageList().GetNTools() > 0;
        if (l.IsEmpty() && !bomPackages)
            continue;
        ar.BeginSection(kTagToolList, kSectionVersion, kRequired);
        ar.WriteI32(i);
        // The kind is written although the slot decides it, so that ReadToolList can check it
        // before it interprets the contents.
        ar.WriteI32(l.GetKind());
        l.SerializeContents(ar);
        ar.EndSection();
        ++sections;
    }
}

// Each data layer's section, then its objects' sections.
void CVXJob::WorkfileWriter::StoreDataLayers()
{
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer& d = *job.m_dataLayers[size_t(i)];
        if (d.IsBlank())
            continue;
        // The layer's own section must precede its objects: ReadObjects refuses them otherwise,
        // and the part text numbers of the points are checked against the table stored in it.
        StoreDataLayer(i, d);
        StoreObjects(kTagPoints, i, d.m_points, points, WrittenPointRecords);
        StoreObjects(kTagLines, i, d.m_lines, lines, WrittenLineRecords);
    }
}

void CVXJob::WorkfileWriter::StoreDataLayer(int i, const CVXDataLayer& d)
{
    ar.BeginSection(kTagLayer, kSectionVersion, kRequired);
    ar.WriteI32(i);
    ar.WriteString(d.m_name);
    ar.WriteString(d.m_import.path);
    ar.WriteU32(d.m_import.flavour);
    ar.WriteString(d.m_import.loadParameters);
    ar.WriteI32(d.m_import.toolListSlot);
    ar.WriteBool(d.m_import.importMark);
    ar.WriteI32(d.m_import.loadContext);
    ar.WriteI32(d.m_import.physicalLayer);
    ar.WriteI32(d.m_viewState);
    ar.WriteI32(d.m_polarity);
    ar.WriteI32(d.m_pointColor);
    ar.WriteI32(d.m_lineColor);
    ar.WriteI32(d.m_toolList);
    // Bit b goes to byte b / 8 with the value 1 << (b % 8), so bit 10 is the 4 in byte 1. Packing
    // by hand keeps the file independent of how the bit set is laid out in memory.
    uint8_t membership[16] = {};
    for (int b = 0; b < 128; ++b)
        if (d.m_membership.test(size_t(b)))
            membership[b / 8] |= uint8_t(1u << (b % 8));
    ar.WriteBytes(membership);
    ar.WriteI32(d.explorerShown);
    ar.WriteI32(d.explorerSelected);
    StorePlacements(d);
    // The table is written whole, whether or not a text is still used, because the point records
    // refer to texts by position.
    ar.WriteU32(uint32_t(d.m_partTexts.size()));
    for (const QString& t : d.m_partTexts)
        ar.WriteString(t);
    StoreRuns(d);
    // This flag tells the reader whether a result tree follows, so a layer without results and one
    // with an empty result stay distinct.
    ar.WriteBool(d.m_results != nullptr);
    if (d.m_results)
        WriteResult(ar, *d.m_results, 1);
    // Appended, so a reader that does not know it skips it; a plain file's layer writes nothing.
    if (!d.m_import.archiveMember.isEmpty())
        ar.WriteString(d.m_import.archiveMember);
    ar.EndSection();
    ++sections;
}

void CVXJob::WorkfileWriter::StorePlacements(const CVXDataLayer& d)
{
    // A copy deleted by an edit is kept in memory for undo only, as deleted objects are.
    const auto written = [&d](size_t i) { return i == 0 || !(d.m_placements[i]->GetEditCode() & 0x2); };
    // The count has to be written before the placements, hence a first pass with the same test.
    // Placement 0 passes whatever its edit code, since the reader refuses a layer with none and
    // takes the first one as the original.
    uint32_t placements = 0;
    for (size_t i = 0; i < d.m_placements.size(); ++i)
        placements += written(i);
    ar.WriteU32(placements);
    for (size_t i = 0; i < d.m_placements.size(); ++i) {
        if (!written(i))
            continue;
        const auto& p = d.m_placements[i];
        ar.BeginItem();
        ar.WriteI32(p->GetXOffset());
        ar.WriteI32(p->GetYOffset());
        ar.WriteI32(p->GetTransformMatrix().GetOrientation());
        ar.WriteU32(p->GetEditCode());
        ar.EndItem();
    }
}

// The polarity runs, their starts counted among the written records.
void CVXJob::WorkfileWriter::StoreRuns(const CVXDataLayer& d)
{
    std::vector<int64_t> pointStarts, lineStarts;
    // Points and lines are counted separately, so each run has two starts, one in either list.
    for (const VXPolarityRun& r : d.m_runs) {
        pointStarts.push_back(r.pointStart);
        lineStarts.push_back(r.lineStart);
    }
    const auto wp = WrittenOrdinals(d.m_points, pointStarts);
    const auto wl = WrittenOrdinals(d.m_lines, lineStarts);
    ar.WriteU32(uint32_t(d.m_runs.size()));
    // A run whose objects were all deleted is still written, with the same starts as the run after
    // it. Dropping it would put two runs of equal polarity side by side, which ReadRuns refuses.
    for (size_t r = 0; r < d.m_runs.size(); ++r) {
        ar.WriteU64(uint64_t(wp[r]));
        ar.WriteU64(uint64_t(wl[r]));
        ar.WriteBool(d.m_runs[r].clear);
    }
}

// Object sections: counted first, then streamed.
template <class Obj, class Collect>
void CVXJob::WorkfileWriter::StoreObjects(uint32_t tag, int i, const VXChunkList<Obj>& list, std::vector<Obj>& buffer,
                                          Collect collect)
{
    // The collector runs twice over each chunk, because the section's length goes out before its
    // data. The list must not change between the passes, or the announced length would be wrong.
    uint64_t count = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        collect(*list.GetChunk(c), buffer);
        count += buffer.size();
    }
    // A missing section stands for an empty list; the reader does not demand one for each layer.
    if (count == 0)
        return;
    // The slot number, record size and count take 4 + 2 + 8 bytes: ten records make a section of
    // 14 + 240 = 254 bytes. ReadObjects checks the same sum, so a new field in front of the
    // records must be added here too.
    ar.BeginStreamedSection(tag, kSectionVersion, kRequired, 4 + 2 + 8 + count * kRecordSize);
    ar.WriteI32(i);
    ar.WriteU16(kRecordSize);
    ar.WriteU64(count);
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        collect(*list.GetChunk(c), buffer);
        WriteRecords(ar, buffer);
    }
    ar.EndSection();
    ++sections;
}

void CVXJob::WorkfileWriter::StoreNets()
{
    const auto& names = job.m_nets.Names();
    if (job.m_nets.HasNames()) {
        // The flags are 0, so a reader that does not know this version of the section can still
        // load the job without its net names.
        ar.BeginSection(kTagNets, kSectionVersion, 0);
        uint32_t n = 0;
        for (const QString& s : names)
            n += !s.isEmpty();
        ar.WriteU32(n);
        for (size_t code = 1; code < names.size(); ++code) {
            if (names[code].isEmpty())
                continue;
            ar.BeginItem();
            // Unnamed codes are skipped, so the position in the list says nothing and each item
            // carries its own code. Names at codes 1 and 4 give two items.
            ar.WriteI32(int32_t(code));
            ar.WriteString(names[code]);
            ar.EndItem();
        }
        ar.EndSection();
        ++sections;
    }
}

void CVXJob::WorkfileWriter::StoreDfm()
{
    if (!job.m_dfm.IsEmpty()) {
        // This section is optional as the net names are, so it is left out rather than blocking
        // the file when it cannot be read.
        ar.BeginSection(kTagDfm, kSectionVersion, 0);
        job.m_dfm.Serialize(ar);
        ar.EndSection();
        ++sections;
    }
}

void CVXJob::WorkfileWriter::StoreEnd()
{
    ar.BeginSection(kTagEnd, kSectionVersion, kRequired);
    ar.WriteU32(sections);
    // ReadEnd takes only the count and does not read this second word.
    ar.WriteU32(0);
    ar.EndSection();
}

void CVXJob::StoreWorkfile(CVXArchive& ar)
{
    WorkfileWriter w(ar, *this);
    // The header comes first because the loader checks it before any section. Of the steps below,
    // the job section must stay first and the end marker last.
    ar.WriteFileHeader(kMagic, kMajor, kMinor);
    w.StoreJob();
    w.StorePhysicalLayers();
    w.StoreToolLists();
    w.StoreDataLayers();
    w.StoreNets();
    w.StoreDfm();
    w.StoreEnd();
}

// ---- loading ----

namespace {
// What was read of one data layer slot so far: which of its sections have appeared, and its run
// table. The two run vectors have one entry per run and grow together; each pair holds the point
// start, then the line start.
struct LayerReadState {
    bool layer = false;
    bool points = false;
    bool lines = false;
    std::vector<std::pair<int64_t, int64_t>> runStarts;
    std::vector<bool> runClear;
};

// The loaders rely on Fail leaving by an exception, as they go straight on to use the value they
// checked. Layer numbers in messages start at 1, so slot 0 is L1, while record numbers start at 0.
void CheckCoord(CVXArchive& ar, int64_t v, int layer, uint64_t record)
{
    if (!VXIsStorableCoord(v))
        ar.Fail(CVXArchiveException::badValue,
                QStringLiteral("layer L%1, record %2: coordinate %3 out of range").arg(layer + 1).arg(record).arg(v));
}

void ReadPointObjects(CVXArchive& ar, CVXDataLayer& layer, uint64_t count, uint32_t recordSize)
{
    const int slot = layer.GetLayerNum();
    std::vector<uint8_t> raw(size_t(recordSize) * kReadBlock);
    uint64_t done = 0;
    while (done < count) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kReadBlock, count - done));
        ar.ReadBytes(std::span<uint8_t>(raw.data(), size_t(n) * recordSize));
        for (uint32_t k = 0; k < n; ++k, ++done) {
            CVXPointObj o;
            // Just the first 24 bytes are used, so longer records load with their extra fields
            // ignored. Copying instead of casting also copes with record sizes that leave the
            // records unaligned.
            std::memcpy(&o, raw.data() + size_t(k) * recordSize, kRecordSize);
            if (o.IsMarkerSlot())
                ar.Fail(CVXArchiveException::badValue,
                        QStringLiteral("layer L%1, record %2: a marker where a pad belongs").arg(slot + 1).arg(done));
            CheckCoord(ar, o.x0, slot, done);
            CheckCoord(ar, o.y, slot, done);
            // The rotation must lie between 0 and 359999, so a full turn has to be stored as 0.
            if (o.GetRotationMilliDegrees() >= 360000)
                ar.Fail(CVXArchiveException::badValue,
                        QStringLiteral("layer L%1, record %2: rotation out of range").arg(slot + 1).arg(done));
            // Text 0 stands for no text and passes even with an empty table; any other number must
            // be an existing entry.
            if (o.partText != 0 && o.partText >= layer.GetPartTexts().size())
                ar.Fail(CVXArchiveException::badValue,
                        QStringLiteral("layer L%1, record %2: no part text %3").arg(slot + 1).arg(done).arg(o.partText));
            // The writer clears these bits too. Clearing them again means that no object enters
            // the job as deleted, superseded or changed, whatever the file says.
            o.SetEditCodeRaw(o.GetEditCode() & ~(kVXEditDeleted | kVXEditSuperseded | kVXEditChanged));
            layer.AppendPoint(o);
        }
    }
}

void ReadLineObjects(CVXArchive& ar, CVXDataLayer& layer, uint64_t count, uint32_t recordSize)
{
    const int slot = layer.GetLayerNum();
    const auto bad = [&](uint64_t rec, const QString& what) {
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("layer L%1, record %2: %3").arg(slot + 1).arg(rec).arg(what));
    };
    std::vector<uint8_t> raw(size_t(recordSize) * kReadBlock);
    std::vector<CVXLineObj> polygon;
    std::vector<int> contourStarts;
    // This state outlives the blocks, since an arc's two records or a polygon's edges can lie on
    // both sides of a 1024-record boundary.
    bool inPolygon = false, contourOpen = false;
    bool pendingArc = false;
    CVXLineObj arc[2];
    uint64_t done = 0;
    while (done < count) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kReadBlock, count - done));
        ar.ReadBytes(std::span<uint8_t>(raw.data(), size_t(n) * recordSize));
        for (uint32_t k = 0; k < n; ++k, ++done) {
            CVXLineObj o;
            std::memcpy(&o, raw.data() + size_t(k) * recordSize, kRecordSize);
            // The record after an arc head is always taken as its continuation, whatever it holds,
            // and gets none of the checks for ordinary lines.
            if (pendingArc) {
                if (o.x0 != kVXMarkerArcContinuation)
                    bad(done, QStringLiteral("an arc without its second record"));
                for (int64_t v : {int64_t(o.ContXEnd()), int64_t(o.y0), int64_t(o.x1), int64_t(o.y1)})
                    CheckCoord(ar, v, slot, done);
                // The stored radius is not trusted.
                const double r = std::hypot(double(arc[0].GetXStart()) - o.ContXCenter(),
                                            double(arc[0].GetYStart()) - o.ContYCenter());
                if (r > double(kVXCoordLimit))
                    bad(done, QStringLiteral("arc radius out of range"));
                const uint32_t radius = uint32_t(std::llround(r));
                // The radius recomputed from start point and centre is split into two 16-bit
                // halves: 70000 becomes 4464 in w0 and 1 in w1.
                o.w0 = uint16_t(radius & 0xFFFF);
                o.w1 = uint16_t(radius >> 16);
                arc[1] = o;
                pendingArc = false;
                if (inPolygon) {
                    // An arc takes two entries in the polygon, and the contour starts are
                    // positions in this list, so they count both.
                    polygon.push_back(arc[0]);
                    polygon.push_back(arc[1]);
                } else {
                    layer.AppendArc(arc);
                }
                if (!inPolygon)
                    continue;
                // The closing mark is read from the head, as the continuation has no marks. The
                // contour was already closed when the head was read; only handing over the polygon
                // had to wait for the second record.
                if ((arc[0].GetPolygonMarks() & kVXPolyLast)) {
                    layer.AppendPolygon(polygon, contourStarts);
                    polygon.clear();
                    contourStarts.clear();
                    inPolygon = false;
                }
                continue;
            }
            // A continuation is legal only directly after its head, and that case was dealt with
            // above.
            if (o.x0 == kVXMarkerPurged || o.x0 == kVXMarkerArcContinuation)
                bad(done, QStringLiteral("a marker where a line belongs"));
            o.SetEditCodeRaw(o.GetEditCode() & ~(kVXEditDeleted | kVXEditSuperseded | kVXEditChanged));
            CheckCoord(ar, o.x0, slot, done);
            CheckCoord(ar, o.x1, slot, done);
            const bool arcHead = o.IsArcHead();
            // For arcs and test points y1 is a form number, not a coordinate, so it must be 1 or 2
            // and the range check does not apply.
            if (o.IsArcOrTestPoint()) {
                if (o.y1 != 1 && o.y1 != 2)
                    bad(done, QStringLiteral("unknown form %1").arg(o.y1));
            } else {
                CheckCoord(ar, o.y0, slot, done);
                CheckCoord(ar, o.y1, slot, done);
            }
            // Polygon marks must nest: 1 opens, 8 opens a further contour, 16 closes a
            // contour, 4 closes the polygon.
            const unsigned m = o.GetPolygonMarks();
            if ((m & kVXPolyFirst) && (m & kVXPolyContourFirst))
                bad(done, QStringLiteral("polygon marks 1 and 8 together"));
            if ((m & kVXPolyLast) && (m & kVXPolyContourLast))
                bad(done, QStringLiteral("polygon marks 4 and 16 together"));
            if (m & kVXPolyFirst) {
                if (inPolygon)
                    bad(done, QStringLiteral("a polygon starts inside a polygon"));
                // Opening the polygon also opens its first contour, which therefore needs no mark
                // of its own.
                inPolygon = contourOpen = true;
            }
            if (m & kVXPolyContourFirst) {
                if (!inPolygon || contourOpen)
                    bad(done, QStringLiteral("a contour starts outside a polygon"));
                contourOpen = true;
                // Only contours after the first are listed, each by the position of its first
                // edge. A triangle with a triangular hole, marks 1, 0, 16, 8, 0, 4, gives the
                // single start 3.
                contourStarts.push_back(int(polygon.size()));
            }
            // After mark 16 the next edge must carry 8. This test has to follow the one for 8,
            // which reopens the contour.
            if (inPolygon && !contourOpen)
                bad(done, QStringLiteral("an edge between two contours"));
            if (inPolygon && o.IsTestPoint())
                bad(done, QStringLiteral("a test point inside a polygon"));
            // Closing is handled after opening, so one edge may open and close a contour at once.
            if (m & kVXPolyContourLast) {
                contourOpen = false;
            }
            const bool closes = (m & kVXPolyLast) != 0;
            if (closes)
                contourOpen = false;
            if (arcHead) {
                arc[0] = o;
                pendingArc = true;
                continue; // the polygon closes after the continuation
            }
            if (inPolygon) {
                polygon.push_back(o);
                if (closes) {
                    layer.AppendPolygon(polygon, contourStarts);
                    polygon.clear();
                    contourStarts.clear();
                    inPolygon = false;
                }
            } else {
                layer.AppendLine(o);
            }
        }
    }
    // Both checks belong after the loop: only when all records are used up is it certain that no
    // second record or last edge will follow.
    if (pendingArc)
        bad(done, QStringLiteral("an arc without its second record"));
    if (inPolygon)
        bad(done, QStringLiteral("a polygon without its last edge"));
}

// Throws unless the file starts as a workfile does, naming the kind of job file it is when it
// is one.
void RefuseNonWorkfile(CVXArchive& ar)
{
    // Peeking leaves the device where it is, so ReadFileHeader can read the same eight bytes
    // again. A missing device counts as an empty file and is refused.
    QIODevice* dev = ar.GetDevice();
    const QByteArray head = dev ? dev->peek(8) : QByteArray();
    if (head.size() < 8 || std::memcmp(head.constData(), kMagic.data(), 8) != 0) {
        // Another system's job file, or no job file at all.
        const QByteArray content = dev ? dev->peek(kRecognitionBytes) : QByteArray();
        const QString name = ar.FileNameText();
        const QString suffix = QFileInfo(ar.GetFileName()).suffix().toLower();
        // The contents decide before the name does: an EDIF file that ends in .job is reported as
        // EDIF. The suffix is looked at only when the contents say nothing.
        const int kind = OtherJobContent(content);
        if (kind == 1)
            throw CVXArchiveException(
                CVXArchiveException::unsupportedFormat,
                QStringLiteral("The file '%1' is an EDIF file. Reading EDIF job files is not supported.").arg(name),
                ar.GetFileName());
        if (kind == 2)
            throw CVXArchiveException(
                CVXArchiveException::unsupportedFormat,
                QStringLiteral("The file '%1' is an ODB++ archive. Reading ODB++ jobs is not supported.").arg(name),
                ar.GetFileName());
        if (suffix == QLatin1String("obu"))
            throw CVXArchiveException(
                CVXArchiveException::unsupportedFormat,
                QStringLiteral("The file '%1' is an Orbotech backup file. Reading it is not supported.").arg(name),
                ar.GetFileName());
        if (suffix == QLatin1String("job"))
            throw CVXArchiveException(
                CVXArchiveException::unsupportedFormat,
                QStringLiteral("The file '%1' is a job file of another CAM system. Reading it is not supported.").arg(name),
                ar.GetFileName());
        ar.Fail(CVXArchiveException::badMagic, QStringLiteral("is not a workfile."));
    }
}
} // namespace

// The steps of loading into the scratch job, one per kind of section; what holds across
// sections (each slot once, objects after their layer, the section count) is kept here.
struct CVXJob::WorkfileReader {
    CVXArchive& ar;
    // This is the scratch job of LoadWorkfile, so a step that fails halfway may leave it
    // incomplete.
    CVXJob& job;
    std::vector<LayerReadState> layers = std::vector<LayerReadState>(kVXDataLayerSlots);
    std::vector<bool> physSeen = std::vector<bool>(kVXPhysicalLayerSlots, false);
    std::vector<bool> listSeen = std::vector<bool>(kVXToolListSlots, false);
    bool netsSeen = false;
    bool dfmSeen = false;
    // The descriptions of optional sections that were left out; LoadWorkfile puts them into one
    // warning.
    QStringList skipped;
    uint32_t sections = 0;

    WorkfileReader(CVXArchive& a, CVXJob& j) : ar(a), job(j) {}

    void ReadSections();
    bool SkipUnreadable(const VXSectionHeader& s);
    void ReadJob();
    void ReadPhysicalLayer();
    void ReadToolList();
    void ReadDataLayer();
    void ReadPlacements(CVXDataLayer& d, int slot);
    void ReadRuns(LayerReadState& st);
    void ReadObjects(uint32_t tag);
    void ReadNets();
    void ReadDfm();
    void ReadEnd();
    void SetRuns();
};

// Every section up to the end marker, in the file's order.
void CVXJob::WorkfileReader::ReadSections()
{
    bool ended = false;
    while (!ended) {
        const VXSectionHeader s = ar.NextSection();
        if (SkipUnreadable(s)) {
            // A skipped section counts as well, because the end marker counts all sections the
            // writing program stored.
            ++sections;
            continue;
        }
        // Since skipped sections are counted, not even an optional one may stand before the job
        // section.
        if (sections == 0 && s.tag != kTagJob)
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("the job section is not first"));
        if (sections > 0 && s.tag == kTagJob)
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("a second job section"));

        if (s.tag == kTagJob) {
            ReadJob();
        } else if (s.tag == kTagPhys) {
            ReadPhysicalLayer();
        } else if (s.tag == kTagToolList) {
            ReadToolList();
        } else if (s.tag == kTagLayer) {
            ReadDataLayer();
        } else if (s.tag == kTagPoints || s.tag == kTagLines) {
            ReadObjects(s.tag);
        } else if (s.tag == kTagNets) {
            ReadNets();
        } else if (s.tag == kTagDfm) {
            ReadDfm();
        } else if (s.tag == kTagEnd) {
            ReadEnd();
            ended = true;
        }
        ar.EndSection();
        // Counting comes after the section is handled, so ReadEnd sees the number of sections
        // before the end marker.
        ++sections;
    }
}

// Only the sections this program writes are read: in any other (a later version's fields or
// encoding) objects could go missing unseen. Such a section refuses the file unless it is
// marked optional; then it is left out, and the user is told.
bool CVXJob::WorkfileReader::SkipUnreadable(const VXSectionHeader& s)
{
    const bool known = s.tag == kTagJob || s.tag == kTagPhys || s.tag == kTagToolList || s.tag == kTagLayer ||
                       s.tag == kTagPoints || s.tag == kTagLines || s.tag == kTagNets || s.tag == kTagDfm || s.tag == kTagEnd;
    // Unknown flag bits make a section unreadable just as an unknown tag or another version does.
    // Net names in version 2 with flags 0 are left out; the same section with the required flag
    // refuses the file.
    if (!known || (s.flags & ~kRequired) || s.version != kSectionVersion) {
        const QString what = known && !(s.flags & ~kRequired)
                                 ? QStringLiteral("section %1, version %2").arg(VXTagText(s.tag)).arg(s.version)
                             : known ? QStringLiteral("section %1, flags %2").arg(VXTagText(s.tag)).arg(s.flags)
                                     : QStringLiteral("section %1").arg(VXTagText(s.tag));
        if (s.flags & kRequired) {
            // No program writes version 0, so this is reported as a bad value and not as a newer
            // file.
            if (known && s.version == 0)
                ar.Fail(CVXArchiveException::badValue, QStringLiteral("version 0"));
            ar.Fail(CVXArchiveException::newerVersion,
                    QStringLiteral("was written by a newer version of the program and cannot be read (%1).").arg(what));
        }
        skipped << what;
        ar.SkipSection();
        return true;
    }
    return false;
}

void CVXJob::WorkfileReader::ReadJob()
{
    // The reads mirror StoreJob field by field; a field added there must be read here at the same
    // place.
    job.m_units = ar.ReadI32In(0, 2, "units");
    for (int& d : job.precdigits)
        d = ar.ReadI32In(0, 9, "precision");
    job.m_location = ReadPoint(ar);
    job.m_userOrigin = ReadPoint(ar);
    job.m_relativeRef = ReadPoint(ar);
    job.m_gridStep = ar.ReadI32In(1, kVXCoordLimit, "grid step");
    job.m_gridVisible = ar.ReadBool();
    job.m_cursorToGrid = ar.ReadBool();
    job.m_showRefDes = ar.ReadBool();
    job.m_showPartNumbers = ar.ReadBool();
    job.m_showPinNumbers = ar.ReadBool();
    job.SetEditMode(ar.ReadI32In(0, 3, "edit mode"));
    // A damaged file must not feed the view bad drawing values: a style or fill factor
    // without meaning loads as the default, as the drawing options do.
    const int style = ar.ReadI8();
    job.drawStyle = int8_t(style >= 0 && style <= 4 ? style : 0);
    // Any nonzero value becomes 1, so the two switches hold only 0 or 1.
    job.trueFilm = uint8_t(std::min<int>(ar.ReadU8(), 1));
    job.fullPanels = uint8_t(std::min<int>(ar.ReadU8(), 1));
    const int fill = ar.ReadI8();
    job.fillFactor = int8_t(fill >= 0 && fill <= 9 ? fill : 0);
    job.m_boardExtents = ReadRect(ar);
    job.m_bedExtents = ReadRect(ar);
    job.m_pickTolerance = ar.ReadI32In(0, kVXCoordLimit, "pick tolerance");
    job.m_arcTolerance = ar.ReadI32In(0, kVXCoordLimit, "arc tolerance");
    job.m_beep = ar.ReadBool();
    job.m_nextLoadContext = ar.ReadI32In(1, 65535, "load context");
}

void CVXJob::WorkfileReader::ReadPhysicalLayer()
{
    // Slot 0 is refused, as StorePhysicalLayers never writes it.
    const int slot = ar.ReadI32In(1, kVXPhysicalLayerSlots - 1, "physical layer");
    if (physSeen[size_t(slot)])
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("physical layer P%1 twice").arg(slot));
    physSeen[size_t(slot)] = true;
    CVXPhysicalLayer& p = *job.m_physLayers[size_t(slot)];
    p.m_name = ar.ReadString();
    p.m_type = ar.ReadI32In(0, 19, "layer type");
    p.m_side = ar.ReadI32In(0, 3, "side");
    p.m_signal = ar.ReadI32In(0, 2, "signal type");
    p.m_facesDown = ar.ReadU8();
    p.m_spare = ar.ReadU16();
    p.explorerShown = ar.ReadI32();
    p.explorerSelected = ar.ReadI32();
}

void CVXJob::WorkfileReader::ReadToolList()
{
    const int slot = ar.ReadI32In(0, kVXToolListSlots - 1, "tool list");
    if (listSeen[size_t(slot)])
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("tool list %1 twice").arg(slot));
    listSeen[size_t(slot)] = true;
    CVXToolList& l = *job.m_toolLists[size_t(slot)];
    // Just one value is allowed, the kind this slot has in a new job. The contents are read by the
    // list already in the slot, so data of another kind would be misread.
    ar.ReadEnum({l.GetKind()}, "tool list kind");
    l.SerializeContents(ar);
}

// A data layer's settings, placements, part texts and run table; its objects follow in their
// own sections.
void CVXJob::WorkfileReader::ReadDataLayer()
{
    const int slot = ar.ReadI32In(0, kVXDataLayerSlots - 1, "data layer");
    // The layer is marked as seen before its fields are read; ReadObjects uses that mark to accept
    // the object sections.
    LayerReadState& st = layers[size_t(slot)];
    if (st.layer)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("data layer L%1 twice").arg(slot + 1));
    st.layer = true;
    CVXDataLayer& d = *job.m_dataLayers[size_t(slot)];
    d.m_name = ar.ReadString();
    d.m_import.path = ar.ReadString();
    d.m_import.flavour = ar.ReadU32();
    d.m_import.loadParameters = ar.ReadString();
    d.m_import.toolListSlot = ar.ReadI32In(-4, kVXToolListSlots - 1, "tool list");
    d.m_import.importMark = ar.ReadBool();
    d.m_import.loadContext = ar.ReadI32In(0, 65535, "load context");
    d.m_import.physicalLayer = ar.ReadI32In(-1, kVXPhysicalLayerSlots - 1, "physical layer");
    d.m_viewState = ar.ReadI32In(kVXViewHidden, kVXViewEditable, "view state");
    d.m_polarity = ar.ReadI32In(kVXPolarityPositive, kVXPolarityComposite, "polarity");
    d.m_pointColor = ar.ReadI32();
    d.m_lineColor = ar.ReadI32();
    d.m_toolList = ar.ReadI32In(-1, kVXToolListSlots - 1, "tool list");
    uint8_t membership[16];
    ar.ReadBytes(membership);
    d.m_membership.reset();
    for (int b = 0; b < 128; ++b)
        if (membership[b / 8] & (1u << (b % 8)))
            d.m_membership.set(size_t(b));
    d.explorerShown = ar.ReadI32();
    d.explorerSelected = ar.ReadI32();
    ReadPlacements(d, slot);
    const uint32_t nt = ar.ReadCount(kMaxPartTexts, 4, "part text count");
    d.m_partTexts.reserve(nt);
    for (uint32_t k = 0; k < nt; ++k)
        d.m_partTexts.push_back(ar.ReadString());
    ReadRuns(st);
    if (ar.ReadBool()) {
        // The budget is fresh for each layer, and the root starts at depth 1 as in WriteResult.
        int nodesLeft = kMaxResultNodes;
        d.m_results = ReadResult(ar, 1, &nodesLeft);
    }
    // The member of the archive at the import path the layer was read from; only ever
    // compared with the names of extracted members, never used as a path.
    if (ar.SectionBytesLeft() > 0)
        d.m_import.archiveMember = ar.ReadString();
}

void CVXJob::WorkfileReader::ReadPlacements(CVXDataLayer& d, int slot)
{
    const uint32_t np = ar.ReadCount(kVXMaxPlacements, 4 + 16, "placement count");
    if (np < 1)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("data layer L%1 has no placement").arg(slot + 1));
    // The new layer's own placements are dropped, so placement k of the file becomes entry k of
    // the layer.
    d.m_placements.clear();
    for (uint32_t k = 0; k < np; ++k) {
        ar.BeginItem();
        auto p = std::make_unique<CVXStepAndRepeatInfo>(&d);
        p->m_offset = ReadPoint(ar);
        const int code = ar.ReadI32In(0, 7, "orientation");
        // Entry 0 is the original, which the layer's objects are stored for, so it must have
        // orientation 0. The copies may have any of the eight.
        if (k == 0 && code != 0)
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("the original placement is turned"));
        p->m_matrix = CVXOrthoTransformMatrix(code);
        p->m_flags = ar.ReadU32() & kVXEditCodeMask;
        p->UpdateText();
        d.m_placements.push_back(std::move(p));
        ar.EndItem();
    }
}

// The run table is kept aside until the objects are read, to be checked against them.
void CVXJob::WorkfileReader::ReadRuns(LayerReadState& st)
{
    // The 17 bytes are the two 8-byte starts and the flag of one run, and must follow StoreRuns if
    // its fields change.
    const uint32_t nr = ar.ReadCount(UINT32_MAX, 17, "run count");
    for (uint32_t k = 0; k < nr; ++k) {
        const uint64_t ps = ar.ReadU64();
        const uint64_t ls = ar.ReadU64();
        const bool clear = ar.ReadBool();
        // The starts are stored unsigned but kept signed, and a larger value would turn negative
        // in the conversion.
        if (ps > uint64_t(INT64_MAX) || ls > uint64_t(INT64_MAX))
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("a run starts out of range"));
        // Starts may repeat but not go back, and the polarity must alternate. After a run at (5,
        // 2), one at (5, 9) of the other polarity is accepted, while (4, 9) is refused.
        if (!st.runStarts.empty() &&
            (int64_t(ps) < st.runStarts.back().first || int64_t(ls) < st.runStarts.back().second ||
             clear == st.runClear.back()))
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("polarity runs out of order"));
        st.runStarts.emplace_back(int64_t(ps), int64_t(ls));
        st.runClear.push_back(clear);
    }
}

// A layer's pads or lines, once each and after the layer's own section.
void CVXJob::WorkfileReader::ReadObjects(uint32_t tag)
{
    const int slot = ar.ReadI32In(0, kVXDataLayerSlots - 1, "data layer");
    LayerReadState& st = layers[size_t(slot)];
    bool& seen = tag == kTagPoints ? st.points : st.lines;
    if (!st.layer)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("objects before their layer L%1").arg(slot + 1));
    if (seen)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("objects of layer L%1 twice").arg(slot + 1));
    seen = true;
    const uint16_t recordSize = ar.ReadU16();
    // A smaller record would lack fields that are copied from it, while a larger one is accepted
    // up to 4096 bytes, which bounds the read buffer.
    if (recordSize < kRecordSize || recordSize > 4096)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("record size %1").arg(recordSize));
    // The check that follows divides before it multiplies, since a product of 64-bit numbers can
    // wrap: 2^61 records of 24 bytes would come out as 0. The records must then fill the rest of
    // the section exactly.
    const uint64_t count = ar.ReadU64();
    // Checked against the section before anything is allocated.
    if (count > ar.SectionBytesLeft() / recordSize || count * recordSize != ar.SectionBytesLeft())
        ar.Fail(CVXArchiveException::tooLarge,
                QStringLiteral("%1 records do not match the section's length").arg(count));
    CVXDataLayer& d = *job.m_dataLayers[size_t(slot)];
    if (tag == kTagPoints)
        ReadPointObjects(ar, d, count, recordSize);
    else
        ReadLineObjects(ar, d, count, recordSize);
}

void CVXJob::WorkfileReader::ReadNets()
{
    if (netsSeen)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("a second net section"));
    netsSeen = true;
    const uint32_t n = ar.ReadCount(uint32_t(kVXMaxNetCode), 12, "net count");
    for (uint32_t k = 0; k < n; ++k) {
        ar.BeginItem();
        const int code = ar.ReadI32In(1, kVXMaxNetCode, "net code");
        job.m_nets.SetName(code, ar.ReadString());
        ar.EndItem();
    }
}

void CVXJob::WorkfileReader::ReadDfm()
{
    if (dfmSeen)
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("a second DFM section"));
    dfmSeen = true;
    job.m_dfm.Serialize(ar);
}

void CVXJob::WorkfileReader::ReadEnd()
{
    const uint32_t count = ar.ReadU32();
    // A file with a job section, two layers and one point section must say 4 here. A section lost
    // or added as a whole passes its own checksum and is caught by this count.
    if (count != sections)
        ar.Fail(CVXArchiveException::badValue,
                QStringLiteral("the end marker counts %1 sections, the file holds %2").arg(count).arg(sections));
}

// Cross-checks: run tables against the objects read.
void CVXJob::WorkfileReader::SetRuns()
{
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXDataLayer& d = *job.m_dataLayers[size_t(i)];
        const LayerReadState& st = layers[size_t(i)];
        d.m_runs.clear();
        d.m_hasClear = false;
        for (size_t r = 0; r < st.runStarts.size(); ++r) {
            // A start equal to the number of slots is allowed: it belongs to a last run with no
            // objects, such as one whose objects were deleted before saving.
            if (st.runStarts[r].first > d.m_points.GetSlotCount() || st.runStarts[r].second > d.m_lines.GetSlotCount())
                ar.Fail(CVXArchiveException::badValue,
                        QStringLiteral("layer L%1: a polarity run starts beyond its objects").arg(i + 1));
            d.m_runs.push_back({st.runStarts[r].first, st.runStarts[r].second, bool(st.runClear[r])});
            // The flag is gathered over all runs, so it is set as soon as one of them is clear.
            d.m_hasClear = d.m_hasClear || st.runClear[r];
        }
        d.m_modified = false;
    }
}

void CVXJob::LoadWorkfile(CVXArchive& ar)
{
    RefuseNonWorkfile(ar);
    ar.ReadFileHeader(kMagic, kMajor);
    // Everything up to the swap works on this job. An exception on the way destroys it and leaves
    // the current contents and the undo steps as they were.
    auto scratch = std::make_unique<CVXJob>();
    CVXJob& job = *scratch;
    job.m_loadState = 1;
    WorkfileReader reader(ar, job);
    reader.ReadSections();
    if (!ar.AtEndOfFile())
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("data after the end marker"));
    // This waits until all sections are read, because it compares run starts with the number of
    // objects loaded.
    reader.SetRuns();
    job.UpdateLastUsed();
    job.RecountMarked();
    job.m_loadState = 3;
    // The undo steps belong to the contents about to be replaced, so they go only now, when
    // nothing in the file can be refused any more.
    m_undo.Clear();
    // The former contents move into the scratch job and are freed with it when this method
    // returns.
    SwapContents(job);
    m_loadState = 3;
    m_changed = false;
    if (!reader.skipped.isEmpty())
        Warn(QStringLiteral("The file '%1' holds parts this version of the program does not read; they were left "
                            "out: %2.")
                 .arg(ar.FileNameText(), reader.skipped.join(QStringLiteral("; "))),
             nullptr, 1);
}

void CVXJob::Serialize(CVXArchive& ar)
{
    if (ar.IsStoring())
        StoreWorkfile(ar);
    else
        LoadWorkfile(ar);
}

int CVXJob::FileIsJobFile(const QString& path)
{
    // The result is 1 for a workfile, 2 for another system's job file and 0 for anything else,
    // including a file that cannot be opened. A 1 rests on the first eight bytes alone; loading
    // can still fail.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The first bytes tell a workfile and an EDIF file; only an archive is read further (every
    // file of an import is looked at here, and most are layer files).
    QByteArray head = f.read(kEdifHeadBytes);
    if (head.size() >= 8 && std::memcmp(head.constData(), kMagic.data(), 8) == 0)
        return 1;
    // The bytes already read count towards the limit, so after a full first read of 4096 at most
    // 1044480 more follow.
    if (IsTar(head) || IsGzip(head))
        head += f.read(kRecognitionBytes - head.size());
    if (OtherJobContent(head) != 0)
        return 2;
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("obu") || suffix == QLatin1String("job") ? 2 : 0;
}

void CVXJob::SaveWorkfileAtomically(const QString& path)
{
    // The data goes to a temporary file, and the existing file stays untouched until commit()
    // succeeds.
    QSaveFile file(path);
    if (!file.open(kVXSaveFileMode))
        throw CVXFileException(errno, path,
                               QStringLiteral("Cannot create a file beside '%1': %2").arg(path, file.errorString()));
    {
        CVXArchive ar(&file, CVXArchive::store, path);
        Serialize(ar); // an exception discards the temporary file with the QSaveFile
    }
    // The archive is gone by now, so nothing more is written. flush() passes Qt's buffer to the
    // system and fsync() puts it on the disk; both must come before the rename, or a power failure
    // could leave the new name on incomplete data.
    if (!file.flush() || ::fsync(file.handle()) != 0)
        throw CVXFileException(errno, path, QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    if (!file.commit())
        throw CVXFileException(errno, path, QStringLiteral("Cannot save '%1': %2").arg(path, file.errorString()));
    // Make the new name durable.
    const QString dir = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    // The rename is an entry in the directory, so the directory has to be synced as well. The
    // canonical path leads to the real one when the file is reached through a link. A failure here
    // is ignored, because the file itself is already in place.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
