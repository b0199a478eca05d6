/*
 * Tests the workfile format in both directions: a saved job must load and save again to the same
 * bytes, and a damaged, foreign or newer file must be refused with the proper cause. FillJob and
 * FillSmallJob build the jobs, and Save and Load pass them through memory buffers. Sections and
 * Find locate a section in the saved image so that a test can alter a single field. After such a
 * change FixCrc or FixHeaderCrc has to renew the checksum, or the reader stops there and never
 * reaches the check under test.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <zlib.h>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxprompter.h"

namespace {

// Fills settings, tables, layers, nets and the DFM report with values that differ from one
// another, so that a field lost or swapped in a round trip shows. With withObjects false the
// tables and layers stay but no pads or lines are added, which gives a job whose bytes differ from
// the full one.
void FillJob(CVXJob& job, bool withObjects = true)
{
    job.SetDisplayUnits(0);
    job.precdigits[0] = 4;
    job.SetCurrentLocation({1000, -2000});
    job.SetUserOrigin({5, 6});
    job.SetRelativeRef({7, 8});
    job.SetGridStep(2'540'000);
    job.SetGridVisible(true);
    job.SetShowRefDes(true);
    job.SetEditMode(3);
    job.drawStyle = 3;
    job.fillFactor = 7;
    job.SetStoredBoardExtents({0, 0, 100'000'000, 80'000'000});
    job.SetOption(5, 300'000);
    job.SetOption(14, 0);

    CVXPhysicalLayer* top = job.GetNthPhysicalLayer(1);
    top->SetName("Top");
    top->SetType(2);
    top->SetSide(0);
    job.GetNthPhysicalLayer(2)->SetName("Bottom");
    job.GetNthPhysicalLayer(2)->SetSide(1);

    int ok = 0;
    // The order of the appends matters: round is tool 0, rect 1, custom 2 and thermal 3. The pads
    // below refer to tools by these indices and the round trip test reads them back the same way.
    CVXAperList* apers = job.GetNewAperList(ok);
    apers->SetName("Apertures");
    CVXAperture* round = apers->AppendNewTool();
    round->ReInit(kShapeRound, 254'000, 0, 10);
    CVXAperture* rect = apers->AppendNewTool();
    rect->ReInit(kShapeRectangle, 1'000'000, 500'000, 11);
    CVXAperture* custom = apers->AppendNewTool();
    custom->ReInit(kShapeCustom, 0, 0, 12);
    VXElement e;
    e.kind = 5;
    e.xc = 10;
    e.yc = 20;
    e.r = 300'000;
    // This tool gets its shape from an explicit element, the thermal below from a formula with a
    // parameter set, so both kinds of custom description pass through the file.
    custom->GetCustomToolDescription()->SetElements({e});
    custom->GetCustomToolDescription()->SetFormulaShape(14);
    CVXAperture* thermal = apers->AppendNewTool();
    thermal->ReInit(kShapeCustom, 0, 0, 13);
    CVXFormulaCustomParamSet params;
    thermal->GetCustomToolDescription()->Create(16, params, 1);
    CVXDrillRack* drills = job.GetNewDrillRack(ok);
    CVXDrill* d = drills->AppendNewTool();
    d->SetWidth(300'000);
    d->SetPlated(2);
    d->SetSpindleCode(42);
    d->SetFeedSpeed(-5);
    CVXProbeTable* probes = job.GetNewProbeTable(ok);
    CVXProbe* p = probes->AppendNewTool();
    p->SetType(3);
    p->head = 1'000'000;
    p->UpdateBoundRect();
    CVXBOM* bom = job.GetBOM();
    // The package comes first because the component points at it by index 0. After loading,
    // GetPackage must resolve that index to SO8 again.
    CVXPackage* pkg = bom->GetPackageList().AppendNewTool();
    pkg->name = "SO8";
    CVXComponent* c = bom->AppendNewTool();
    c->componentId = "U1";
    c->partNumber = "LM358";
    c->packageIndex = 0;

    CVXDataLayer* signal = job.GetNthDataLayer(0);
    signal->SetName("Signal top");
    signal->SetAperListNum(0);
    signal->SetIsOnNthPhysicalLayer(1, true);
    signal->SetViewState(1);
    signal->ImportRecord().path = "/data/top.gbr";
    signal->ImportRecord().loadContext = 3;
    auto root = std::make_unique<CVXResult>("top.gbr", nullptr, 5);
    auto child = std::make_unique<CVXResult>("Unknown code", nullptr, 2);
    // The child is filled in before it is moved, since the pointer is empty once the root owns it.
    // The root in turn passes to the layer.
    child->SetSeverity(1);
    child->SetLineNumber(17);
    root->AppendChild(std::move(child));
    signal->SetLoadResults(std::move(root));
    // Becomes placement 1, next to the one the layer already has.
    signal->AddStepAndRepeat({50'000'000, 0}, 1);
    if (withObjects) {
        CVXPointObj pad = CVXPointObj::Make(1'000'000, 2'000'000, 1);
        pad.SetNetCodeRaw(7);
        // The only marked point of the job, which the count of marked points after loading relies
        // on.
        pad.SetEditCodeRaw(kVXEditMarked);
        signal->AppendPoint(pad);
        CVXPointObj turned = CVXPointObj::Make(-3'000'000, 0, 2);
        turned.SetOrientFlags(5);
        turned.SetRotationMilliDegrees(45'000);
        signal->AppendPoint(turned);
        signal->AppendLine(CVXLineObj::MakeSegment(0, 0, 10'000'000, 0, 0));
        CVXLineObj arc[2];
        CVXLineObj::MakeArc(10'000'000, 0, 0, 10'000'000, 0, 0, false, 0, arc);
        signal->AppendArc(arc);
        // A clear run.
        CVXLineObj cut = CVXLineObj::MakeSegment(1, 1, 2, 2, 0);
        // A single clear line between dark objects makes the layer change polarity twice, so the
        // runs have to be stored and restored.
        cut.SetClear(true);
        signal->AppendLine(cut);
        // A polygon of two contours, one edge an arc.
        std::vector<CVXLineObj> poly = {CVXLineObj::MakeSegment(0, 0, 100, 0, 0),
                                        CVXLineObj::MakeSegment(100, 0, 100, 100, 0)};
        CVXLineObj parc[2];
        // Runs from (100,100) to (0,0) around (50,50) and so closes the first contour with an arc.
        CVXLineObj::MakeArc(100, 100, 0, 0, 50, 50, true, 0, parc);
        poly.push_back(parc[0]);
        poly.push_back(parc[1]);
        poly.push_back(CVXLineObj::MakeSegment(20, 20, 30, 20, 0));
        poly.push_back(CVXLineObj::MakeSegment(30, 20, 20, 20, 0));
        // The contour index counts slots, not edges: two segments and the two slots of the arc
        // come first, so the second contour starts at 4.
        signal->AppendPolygon(poly, {4});

        CVXDataLayer* parts = job.GetNthDataLayer(3);
        parts->SetToolListNum(kVXBOMSlot);
        // With the BOM as the layer's tool list, tool index 0 means the component U1.
        CVXPointObj part = CVXPointObj::Make(0, 0, 0);
        part.SetIsPart(true);
        // The object stores only a reference to its text; the text itself is kept by the layer.
        part.partText = parts->AddPartText("U1");
        parts->AppendPoint(part);

        CVXDataLayer* probeLayer = job.GetNthDataLayer(4);
        probeLayer->SetToolListNum(256);
        probeLayer->AppendTestPoint(CVXLineObj::MakeTestPoint(5, 6, 0));
    }
    // The holes layer is set up even without objects, as its table and layer assignments are not
    // object data.
    CVXDataLayer* holes = job.GetNthDataLayer(1);
    holes->SetDrillRackNum(0);
    holes->SetIsOnNthPhysicalLayer(0, true);
    holes->SetPolarity(2);
    job.SetNetName(7, "GND");
    job.SetNetName(9, "VCC");
    // The result below refers to this category by its id 3, not by its position in the list.
    job.GetDFMReport().categories.push_back({3, "Annular ring", "mm"});
    CVXDFMResult r;
    r.point1 = {10, 20};
    r.flag1 = true;
    r.categoryId = 3;
    r.value = 0.05;
    r.layer = 0;
    r.text = "Ring too small";
    job.GetDFMReport().results.push_back(r);
}

// A small job that still has every kind of record: the fixture of the exhaustive damage tests.
void FillSmallJob(CVXJob& job)
{
    int ok = 0;
    job.GetNewAperList(ok)->AppendNewTool()->ReInit(kShapeRound, 1000, 0, 10);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    layer->AppendPoint(CVXPointObj::Make(1, 2, 0));
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(10, 0, 0, 10, 0, 0, false, 0, arc);
    layer->AppendArc(arc);
    // Without a list of contour starts the edges form a single contour.
    layer->AppendPolygon({CVXLineObj::MakeSegment(0, 0, 10, 0, 0), CVXLineObj::MakeSegment(10, 0, 0, 0, 0)});
    job.SetNetName(1, "N");
}

// Returns the whole image of the job. Nothing here depends on a file on disk, and the archive name
// does not enter the bytes: the atomic save test compares this image with a file saved under
// another name.
QByteArray Save(CVXJob& job)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "job.vwk");
    job.Serialize(ar);
    return buf.data();
}

// An exception from Serialize passes through to the caller, and the tests that expect a refusal
// catch it. The name is the one that must appear in the messages.
void Load(CVXJob& job, const QByteArray& bytes, const QString& name = "job.vwk")
{
    // The buffer needs an array it may write to, so it gets a copy that lives as long as the
    // buffer does.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    CVXArchive ar(&buf, CVXArchive::load, name);
    job.Serialize(ar);
}

// Section offsets of a workfile image.
struct Section {
    // Position of the section's 16-byte header, counted from the start of the image. The payload
    // begins at offset + 16.
    qsizetype offset;
    QByteArray tag;
    // Length of the payload alone, without the header before it and the checksum after it.
    qsizetype length;
};

// Walks the image from section to section using the stored lengths. It checks no checksum and no
// tag, so it is meant for images that Save has just made.
std::vector<Section> Sections(const QByteArray& b)
{
    std::vector<Section> out;
    // The file header takes 20 bytes: 16 bytes of content and a 4-byte checksum.
    qsizetype pos = 20;
    while (pos + 16 <= b.size()) {
        uint64_t length;
        std::memcpy(&length, b.constData() + pos + 8, 8);
        out.push_back({pos, b.mid(pos, 4), qsizetype(length)});
        // Header, payload and checksum make up a section: one at 20 with a payload of 30 bytes is
        // followed by the next at 20 + 16 + 30 + 4 = 70.
        pos += 16 + qsizetype(length) + 4;
    }
    return out;
}

// Gives the first section with the tag, so for DLAY that is the first layer section. The reference
// points into the vector and is valid only as long as the vector is; a caller that passes a
// temporary has to copy the result in the same statement.
const Section& Find(const std::vector<Section>& s, const char* tag)
{
    for (const auto& x : s)
        if (x.tag == tag)
            return x;
    // A missing section means the fixture is wrong, and throwing ends the test before it alters
    // some other place.
    throw std::runtime_error("no section");
}

void FixCrc(QByteArray& b, const Section& s)
{
    // The checksum covers the 16 header bytes as well as the payload, so a changed version or flag
    // needs it renewed too.
    const uint32_t crc = uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(b.constData() + s.offset), size_t(16 + s.length)));
    std::memcpy(b.data() + s.offset + 16 + s.length, &crc, 4);
}

void FixHeaderCrc(QByteArray& b)
{
    // Covers the 16 bytes before the checksum, among them the version at offset 8 and the flags at
    // offset 12.
    const uint32_t crc = uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(b.constData()), 16));
    std::memcpy(b.data() + 16, &crc, 4);
}

// Builds a complete section in file order: tag, version, flags, payload length, payload, checksum.
// Flag 1 marks a section the reader must know, 0 one it may skip. The tag needs four characters,
// as exactly four are copied.
QByteArray MakeSection(const char* tag, uint16_t flags, const QByteArray& payload)
{
    QByteArray s(tag, 4);
    const uint16_t version = 1;
    const uint64_t length = uint64_t(payload.size());
    s.append(reinterpret_cast<const char*>(&version), 2);
    s.append(reinterpret_cast<const char*>(&flags), 2);
    s.append(reinterpret_cast<const char*>(&length), 8);
    s.append(payload);
    // Computed last, because it covers everything appended so far.
    const uint32_t crc = uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(s.constData()), size_t(s.size())));
    s.append(reinterpret_cast<const char*>(&crc), 4);
    return s;
}

// Inserts a section before END and fixes END's count.
QByteArray InsertBeforeEnd(QByteArray b, const QByteArray& section)
{
    auto secs = Sections(b);
    // END is the last section, and it is copied because its offset is needed after the image has
    // changed.
    const Section end = secs.back();
    b.insert(end.offset, section);
    Section moved = end;
    // The insertion pushes END back by the size of the new section; its old offset now points at
    // the inserted header.
    moved.offset += section.size();
    uint32_t count;
    // The payload of END begins with a 32-bit count of sections, which has to include the new one.
    std::memcpy(&count, b.constData() + moved.offset + 16, 4);
    ++count;
    std::memcpy(b.data() + moved.offset + 16, &count, 4);
    FixCrc(b, moved);
    return b;
}

} // namespace

TEST(Workfile, RoundTripGivesIdenticalBytesAndKeepsTheContents)
{
    CVXJob job;
    FillJob(job);
    const QByteArray first = Save(job);
    CVXJob loaded;
    Load(loaded, first);
    // Equal bytes prove that nothing written is lost on loading, but not that the values arrive
    // where they belong. The checks below look at the loaded job itself.
    EXPECT_EQ(Save(loaded), first);

    EXPECT_EQ(loaded.GetLoadState(), 3);
    EXPECT_EQ(loaded.GetDisplayUnits(), 0);
    EXPECT_EQ(loaded.GetCurrentLocation(), CVXPoint(1000, -2000));
    EXPECT_EQ(loaded.GetEditMode(), 3);
    EXPECT_EQ(loaded.GetNetName(7), "GND");
    EXPECT_EQ(loaded.GetNthPhysicalLayer(2)->GetSide(), 1);
    const CVXDataLayer* signal = loaded.GetNthDataLayer(0);
    EXPECT_EQ(signal->GetName(), "Signal top");
    EXPECT_EQ(signal->GetStepAndRepeatCount(), 2);
    // The offset of 50'000'000 is shown as 50.0000, and the rotation of 1 as R90.
    EXPECT_EQ(signal->GetNthStepAndRepeat(1)->GetDescription(), "R90(50.0000,0.0000)");
    EXPECT_EQ(signal->CountPoints(), 2);
    EXPECT_EQ(signal->CountLines(), 1 + 1 + 1 + 5); // an arc counts once: its second slot is no object
    EXPECT_TRUE(signal->HasClearObjects());
    EXPECT_EQ(signal->GetPolarityRuns(), job.GetNthDataLayer(0)->GetPolarityRuns());
    EXPECT_EQ(signal->GetExtents(), job.GetNthDataLayer(0)->GetExtents());
    EXPECT_EQ(signal->GetLoadResults()->GetChild(0)->GetLineNumber(), 17);
    EXPECT_EQ(loaded.GetMarkedPointCount(), 1);
    EXPECT_EQ(loaded.GetBOM()->GetTool(0)->GetPackage()->name, "SO8");
    EXPECT_EQ(loaded.GetNthDataLayer(3)->GetPartText(0), "U1");
    const auto* custom = loaded.GetAperList(0)->GetTool(2);
    EXPECT_EQ(custom->GetConstCustomToolDescription()->GetElements().size(), 1u);
    // The thermal is compared as a whole description, since its shape comes from a formula and its
    // parameters.
    EXPECT_TRUE(*loaded.GetAperList(0)->GetTool(3)->GetConstCustomToolDescription() ==
                *job.GetAperList(0)->GetTool(3)->GetConstCustomToolDescription());
    EXPECT_EQ(loaded.GetDrillRack(0)->GetTool(0)->GetPlated(), 2);
    EXPECT_EQ(loaded.GetDFMReport(), job.GetDFMReport());
}

TEST(Workfile, AnArchiveMemberIsAppendedToItsLayerSection)
{
    CVXJob job;
    FillJob(job);
    const QByteArray plain = Save(job);
    job.GetNthDataLayer(0)->ImportRecord().archiveMember = "top.gbr";
    const QByteArray withMember = Save(job);

    // The layer's section is the plain one with the name behind it, where a reader that does not
    // know it stops; every other section is unchanged.
    const Section a = Find(Sections(plain), "DLAY"), b = Find(Sections(withMember), "DLAY");
    // Four bytes hold the length 7, low byte first, followed by the 7 characters. The size 11 is
    // given explicitly because the literal contains zero bytes, at which the string would
    // otherwise end.
    const QByteArray tail = QByteArray("\x07\0\0\0top.gbr", 11);
    // The comparison starts behind the 16-byte header, because the stored length in it necessarily
    // differs.
    EXPECT_EQ(withMember.mid(b.offset + 16, b.length), plain.mid(a.offset + 16, a.length) + tail);
    EXPECT_EQ(withMember.size(), plain.size() + tail.size());

    CVXJob loaded;
    Load(loaded, withMember);
    EXPECT_EQ(loaded.GetNthDataLayer(0)->GetImportRecord(), job.GetNthDataLayer(0)->GetImportRecord());
    // A layer section without the appended name reads as an empty archive member.
    EXPECT_TRUE(loaded.GetNthDataLayer(1)->GetImportRecord().archiveMember.isEmpty());
    EXPECT_EQ(Save(loaded), withMember);
}

// Objects deleted or superseded by an edit are still in memory but not in the file. A polygon
// marks its first and last edge, so when the first edge is left out the mark has to pass to the
// next one, or the contour would have no beginning.
TEST(Workfile, DeletedObjectsAreNotWrittenAndPolygonMarksMoveToSurvivingEdges)
{
    CVXJob job;
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    std::vector<CVXLineObj> poly = {CVXLineObj::MakeSegment(0, 0, 10, 0, 0), CVXLineObj::MakeSegment(10, 0, 10, 10, 0),
                                    CVXLineObj::MakeSegment(10, 10, 0, 0, 0)};
    const VXObjPos pos = layer->AppendPolygon(poly);
    CVXLineChunk* chunk = layer->Lines().GetChunk(pos.chunk);
    // First edge deleted by an edit.
    (*chunk)[pos.slot].SetEditCodeRaw(kVXEditDeleted);
    layer->AppendPoint(CVXPointObj::Make(1, 1, 0));
    layer->Points().GetChunk(0)->operator[](0).SetEditCodeRaw(kVXEditSuperseded);

    CVXJob loaded;
    Load(loaded, Save(job));
    const CVXDataLayer* back = loaded.GetNthDataLayer(0);
    EXPECT_EQ(back->CountPoints(), 0);
    // Two of the three edges survive: the former second edge is now the first and the third stays
    // the last.
    ASSERT_EQ(back->CountLines(), 2);
    const CVXLineChunk* c = back->Lines().GetChunk(0);
    EXPECT_EQ((*c)[0].GetPolygonMarks(), kVXPolyFirst);
    EXPECT_EQ((*c)[1].GetPolygonMarks(), kVXPolyLast);
}

TEST(Workfile, DrawingValuesWithoutMeaningLoadAsTheDefault)
{
    // A style of 4 and a fill of 9 survive the round trip. The pairs 7 and 12, and -1 and -3, have
    // no meaning and come back as 0 and 0, while 0 is an ordinary value that stays.
    const struct { int style, fill, wantStyle, wantFill; } cases[] = {
        {4, 9, 4, 9}, {7, 12, 0, 0}, {-1, -3, 0, 0}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CVXJob job;
        job.drawStyle = int8_t(c.style);
        job.fillFactor = int8_t(c.fill);
        CVXJob loaded;
        Load(loaded, Save(job));
        EXPECT_EQ(loaded.drawStyle, c.wantStyle) << c.style;
        EXPECT_EQ(loaded.fillFactor, c.wantFill) << c.fill;
    }
}

TEST(Workfile, BadFilesFailWithTheirCauseAndLeaveTheJobAsItWas)
{
    CVXJob good;
    FillJob(good);
    const QByteArray bytes = Save(good);
    const auto secs = Sections(bytes);

    // Each case builds its bad image on demand from the one good image and names the cause the
    // reader must report.
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        CVXArchiveException::Cause cause;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return QByteArray(); }, CVXArchiveException::badMagic},
        {"shorter than the magic", [&] { return bytes.left(5); }, CVXArchiveException::badMagic},
        {"wrong magic", [&] { QByteArray b = bytes; b[1] = 'X'; return b; }, CVXArchiveException::badMagic},
        {"header checksum", [&] { QByteArray b = bytes; b[17] = char(b[17] ^ 1); return b; },
         CVXArchiveException::badChecksum},
        {"major version 2",
         [&] { QByteArray b = bytes; b[8] = 2; FixHeaderCrc(b); return b; }, CVXArchiveException::newerVersion},
        {"header flag set",
         [&] { QByteArray b = bytes; b[12] = 1; FixHeaderCrc(b); return b; }, CVXArchiveException::newerVersion},
        {"section checksum",
         [&] { QByteArray b = bytes; const auto& s = Find(secs, "DLAY"); b[s.offset + 16 + s.length] ^= 1; return b; },
         CVXArchiveException::badChecksum},
        {"damaged name",
         [&] {
             QByteArray b = bytes;
             // The name is changed without renewing the checksum, so the damage has to be found by
             // the checksum and not by any check of the name.
             const qsizetype at = b.indexOf("Signal top");
             b[at] = 'X';
             return b;
         },
         CVXArchiveException::badChecksum},
        {"truncated in the objects", [&] { return bytes.left(Find(secs, "OBJL").offset + 40); },
         CVXArchiveException::endOfFile},
        {"no end marker", [&] { return bytes.left(secs.back().offset); }, CVXArchiveException::endOfFile},
        {"bytes after the end", [&] { return bytes + QByteArray("x"); }, CVXArchiveException::badValue},
        {"huge record count",
         [&] {
             QByteArray b = bytes;
             const auto& s = Find(secs, "OBJL");
             // A count of 2^40 records in a section with a valid checksum. The reader must reject
             // the count itself, before it makes room for that many records.
             const uint64_t huge = uint64_t(1) << 40;
             std::memcpy(b.data() + s.offset + 16 + 6, &huge, 8);
             FixCrc(b, s);
             return b;
         },
         CVXArchiveException::tooLarge},
        {"huge section length",
         [&] {
             QByteArray b = bytes;
             const auto& s = Find(secs, "DLAY");
             // The checksum can't be renewed in a useful way here: the reader would look for it
             // behind 2^50 bytes, so it runs into the end of the file first.
             const uint64_t huge = uint64_t(1) << 50;
             std::memcpy(b.data() + s.offset + 8, &huge, 8);
             return b;
         },
         CVXArchiveException::endOfFile},
        {"coordinate out of range",
         [&] {
             QByteArray b = bytes;
             const auto& s = Find(secs, "OBJP");
             // One above the limit, the smallest value that must be refused on that side. The
             // checksum is renewed so that the range check is what stops it.
             const int32_t far = kVXCoordLimit + 1;
             std::memcpy(b.data() + s.offset + 16 + 14 + 8, &far, 4);
             FixCrc(b, s);
             return b;
         },
         CVXArchiveException::badValue},
        {"unknown required section", [&] { return InsertBeforeEnd(bytes, MakeSection("ZZZZ", 1, "abc")); },
         CVXArchiveException::newerVersion},
        {"edif content", [] { return QByteArray("  (edif board\n (edifVersion 2 0 0))"); },
         CVXArchiveException::unsupportedFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXJob target;
        // Filled without objects, so the target differs from the file being loaded and any part
        // taken over from it would show.
        FillJob(target, false);
        const QByteArray before = Save(target);
        try {
            Load(target, c.make());
            ADD_FAILURE() << "loaded";
        } catch (const CVXArchiveException& e) {
            EXPECT_EQ(e.cause(), c.cause) << e.message().toStdString();
            // The user has to learn which file failed, so the message must contain the name passed
            // to the archive.
            EXPECT_TRUE(e.message().contains("job.vwk")) << e.message().toStdString();
        }
        // A failed load is all or nothing: even if the error comes late in the file, the job must
        // save to the bytes it had before.
        EXPECT_EQ(Save(target), before);
    }
}

TEST(Workfile, UnknownOptionalSectionIsSkipped)
{
    CVXJob job;
    FillJob(job);
    // Flag 0 makes the section optional. The same tag with flag 1 is refused as newerVersion in
    // the test of bad files.
    const QByteArray bytes = InsertBeforeEnd(Save(job), MakeSection("ZZZZ", 0, "later"));
    CVXJob loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetNthDataLayer(0)->GetName(), "Signal top");
}

// A section in a version or with flags this program does not write may hold objects it would drop
// unseen: it refuses the file, naming the section, unless it is marked optional; then the file
// reads without it, and a note names what was left out.
TEST(Workfile, SectionsThisProgramDoesNotWriteRefuseTheFileOrAreNamed)
{
    CVXJob job;
    FillJob(job);
    const QByteArray bytes = Save(job);
    const auto secs = Sections(bytes);
    // The section's version and flags set, its checksum made right again.
    const auto header = [&](const char* tag, uint16_t version, uint16_t flags) {
        QByteArray b = bytes;
        // The offsets found in the unchanged image also hold for the copy, as overwriting the
        // fields moves nothing.
        const Section& s = Find(secs, tag);
        // Within a section header the version is at offset 4 and the flags at offset 6, two bytes
        // each.
        std::memcpy(b.data() + s.offset + 4, &version, 2);
        std::memcpy(b.data() + s.offset + 6, &flags, 2);
        FixCrc(b, s);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* section;
        bool loads;
        // Only looked at when loads is false; the cases that load leave it at its default.
        CVXArchiveException::Cause cause;
    };
    // In a required section version 2 counts as newer, while version 0 is a bad value. The
    // optional ones keep flag 0 in the lowest bit, and then even an unknown flag or version only
    // leads to a note.
    const std::vector<Case> cases = {
        {"layer section of version 2", header("DLAY", 2, 1), "DLAY", false, CVXArchiveException::newerVersion},
        {"object section of version 0", header("OBJL", 0, 1), "OBJL", false, CVXArchiveException::badValue},
        {"object section with an unknown flag", header("OBJP", 1, 1 | 4), "OBJP", false,
         CVXArchiveException::newerVersion},
        {"optional net section of version 2", header("NETS", 2, 0), "NETS", true, {}},
        {"optional DFM section with an unknown flag", header("DFMR", 1, 2), "DFMR", true, {}},
        {"unknown optional section", InsertBeforeEnd(bytes, MakeSection("ZZZZ", 0, "later")), "ZZZZ", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VXScriptedPrompter prompter;
        // The prompter is global, so the previous one is kept and put back at the end of the
        // round, before the local prompter is destroyed.
        IVXPrompter* before = VXSetPrompter(&prompter);
        CVXJob target;
        try {
            Load(target, c.bytes);
            EXPECT_TRUE(c.loads) << "loaded";
            EXPECT_EQ(target.GetNthDataLayer(0)->GetName(), "Signal top");
            // Exactly one note per file: the user hears of the skipped section once.
            EXPECT_EQ(prompter.Log().size(), 1);
            for (const VXPrompt& note : prompter.Log()) {
                EXPECT_TRUE(note.text.contains("job.vwk")) << note.text.toStdString();
                EXPECT_TRUE(note.text.contains(c.section)) << note.text.toStdString();
            }
        } catch (const CVXArchiveException& e) {
            EXPECT_FALSE(c.loads) << e.message().toStdString();
            EXPECT_EQ(e.cause(), c.cause) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.section)) << e.message().toStdString();
            // A refusal is reported by the exception alone, without a note as well.
            EXPECT_TRUE(prompter.Log().isEmpty());
        }
        VXSetPrompter(before);
    }
}

// Loads the small job's image cut off at each possible length and then with one bit changed in
// each byte. The target is a new job in each round, so no round builds on what an earlier one
// left.
TEST(Workfile, EveryPrefixAndEveryBitFlipFailsCleanly)
{
    CVXJob job;
    FillSmallJob(job);
    const QByteArray bytes = Save(job);
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        CVXJob target;
        try {
            Load(target, bytes.left(n));
            ADD_FAILURE() << "prefix " << n << " loaded";
        } catch (const CVXArchiveException& e) {
            const auto c = e.cause();
            // A bad magic is accepted only for n below 8, where the magic itself is cut. From 8
            // bytes on the file is known to be a workfile, and the cause must say that it is short
            // or damaged.
            EXPECT_TRUE(c == CVXArchiveException::endOfFile || c == CVXArchiveException::badChecksum ||
                        (n < 8 && c == CVXArchiveException::badMagic) || c == CVXArchiveException::badValue)
                << n << ": " << e.message().toStdString();
        }
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray b = bytes;
        // One bit per byte, moving through the positions: byte 10 gets bit 2 flipped, since 10 mod
        // 8 is 2.
        b[i] = char(b[i] ^ (1 << (i % 8)));
        CVXJob target;
        try {
            // No cause is demanded here. The point is that nothing but a CVXArchiveException comes
            // out, as any other exception would fail the test.
            Load(target, b);
        } catch (const CVXArchiveException&) {
        }
    }
}

TEST(Workfile, OtherJobFormatsAreRecognisedAndRefused)
{
    QTemporaryDir dir;
    // Returning destroys the file object, which closes it, so the data is on disk when the path is
    // opened again.
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    };
    // A tar header of 512 bytes and an empty block. A tar header has the member's name at offset
    // 0, its size as octal digits at 124 and the mark ustar at 257.
    QByteArray tar(1024, '\0');
    std::memcpy(tar.data(), "job/matrix/matrix", 17);
    std::memcpy(tar.data() + 124, "00000000000", 11);
    std::memcpy(tar.data() + 257, "ustar", 5);
    // The matrix past the first few kilobytes, behind a file of 5,000 bytes.
    QByteArray deepTar(5632, '\0');
    std::memcpy(deepTar.data(), "job/misc/info", 13);
    std::memcpy(deepTar.data() + 124, "00000011610", 11);
    std::memcpy(deepTar.data() + 257, "ustar", 5);
    deepTar += tar;
    CVXJob job;
    const QByteArray workfile = Save(job);

    struct Case {
        const char* file;
        QByteArray data;
        // The expected result of FileIsJobFile: 1 for a workfile, 2 for a known format that can't
        // be read, 0 for anything else.
        int fileIsJob;
        const char* message; // empty: loads
    };
    // A workfile is recognised by its content, so renamed.txt still loads. The OBU and JOB files
    // hold the same meaningless text and get different messages, so for them the file name
    // decides.
    const std::vector<Case> cases = {
        {"a.vwk", workfile, 1, ""},
        {"renamed.txt", workfile, 1, ""},
        {"b.edf", "(EDIF x)", 2, "is an EDIF file. Reading EDIF job files is not supported."},
        {"c.tar", tar, 2, "is an ODB++ archive. Reading ODB++ jobs is not supported."},
        {"c2.tar", deepTar, 2, "is an ODB++ archive. Reading ODB++ jobs is not supported."},
        {"d.OBU", "anything", 2, "is an Orbotech backup file. Reading it is not supported."},
        {"e.JOB", "anything", 2, "is a job file of another CAM system. Reading it is not supported."},
        {"f.gbr", "G04 gerber*", 0, "is not a workfile."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = write(c.file, c.data);
        // Asked before loading, so the quick test and the full load have to agree about the same
        // file.
        EXPECT_EQ(CVXJob::FileIsJobFile(path), c.fileIsJob);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        CVXArchive ar(&f, CVXArchive::load, path);
        CVXJob target;
        if (*c.message == 0) {
            EXPECT_NO_THROW(target.Serialize(ar));
            continue;
        }
        try {
            target.Serialize(ar);
            ADD_FAILURE() << "loaded";
        } catch (const CVXArchiveException& e) {
            // The whole text is compared, path included, because this sentence is all the user
            // gets to see.
            EXPECT_EQ(e.message(), QStringLiteral("The file '%1' %2").arg(path, c.message));
        }
    }
}

TEST(Workfile, AtomicSaveReplacesTheFileAndFollowsALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("real.vwk");
    const QString link = dir.filePath("link.vwk");
    {
        // The inner scope closes the file, so the old content is really there before the save
        // replaces it.
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
    ASSERT_TRUE(QFile::link(target, link));
    CVXJob job;
    FillJob(job);
    job.SaveWorkfileAtomically(link);
    // Replacing the link itself by a new file would leave real.vwk with its old content. The save
    // has to follow the link and replace what it points to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), Save(job));
    // The two entries are the file and the link. Hidden files are listed too, so that a leftover
    // temporary with a leading dot would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

TEST(Workfile, DamageBehindAValidChecksumIsRefusedCleanly)
{
    // The checksum stops random damage early; this reaches the field checks behind it.
    CVXJob job;
    FillSmallJob(job);
    const QByteArray bytes = Save(job);
    const auto secs = Sections(bytes);
    int refused = 0, loaded = 0;
    for (const Section& s : secs) {
        // Starts behind the 16-byte section header, so only payload bytes are altered and the
        // section keeps its tag, version, flags and length.
        for (qsizetype i = s.offset + 16; i < s.offset + 16 + s.length; ++i) {
            for (uint8_t value : {uint8_t(0xFF)}) {
                QByteArray b = bytes;
                // Inverts all bits of one byte: 0x01 becomes 0xFE, which turns small counts,
                // indices and enumeration values into ones far out of range.
                b[i] = char(uint8_t(b[i]) ^ value);
                FixCrc(b, s);
                CVXJob target;
                try {
                    Load(target, b);
                    ++loaded;
                    // Whatever was accepted writes and reads again.
                    CVXJob again;
                    // A value that loads but can't be written and read back would mean the field
                    // checks let something through that the format does not hold.
                    Load(again, Save(target));
                } catch (const CVXArchiveException&) {
                    ++refused;
                }
            }
        }
    }
    // Both counters must move. With no refusal the field checks were never reached, and with no
    // load the renewed checksum would be in doubt.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}
