/*
 * Carries one chosen file into the job. Recognize looks at the head of the file and sets its type
 * and format, DoFormat lets the user settle what was not certain, and Import then takes one of two
 * roads: ImportToolTableFile for tool tables, or ParseForImport followed by CommitParsed for
 * layers. Parsing fills a builder apart from the job, so several nodes can parse at once while
 * commits stay in order. For a reload, Unload with flag 1 sets the old layers aside; Fail gives
 * them back, and a successful commit keeps them until they are accepted or restored. Copies of a
 * node share its temporary files and set-aside layers.
 */
#include "vxip/vxinputs.h"

#include "vxip/vxexcellonparser.h"
#include "vxip/vxgerberparser.h"
#include "vxip/vxrecognize.h"
#include "vxlayerbuilder.h"
#include "vxstaging.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxstatusline.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <set>

namespace {

// Not owned, and may be null: DoFormat then answers false for layer files and the node keeps the
// format it has.
IVXImportDialogs* g_dialogs = nullptr;

// Built on first use rather than at load time, so a node made while other statics are still being
// set up finds the lock ready. It guards TempSet, which nodes on different threads may change.
std::mutex& TempLock()
{
    static std::mutex m;
    return m;
}
// Paths of temporary files that live nodes still hold. Take TempLock before touching it.
std::set<QString>& TempSet()
{
    static std::set<QString> s;
    return s;
}

// The whole native tool list of a file, or null with the reason (the file named).
std::unique_ptr<CVXToolList> ReadNativeList(const QString& path, QString* err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *err = QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    // Damage met while reading comes as a CVXException. It ends here as text in *err, so callers
    // test for a null list and need no try block of their own.
    try {
        CVXArchive ar(&file, CVXArchive::load, path);
        std::unique_ptr<CVXToolList> list = VXReadNativeToolList(ar);
        // The file format counts further than a table of the job holds.
        if (list && list->GetKind() != TOOLLIST_BOM && list->GetNTools() > kVXMaxTools) {
            *err = QStringLiteral("%1: holds %2 tools; a table holds at most %3.")
                       .arg(QFileInfo(path).fileName())
                       .arg(list->GetNTools())
                       .arg(kVXMaxTools);
            return nullptr;
        }
        // A TOOLLIST_BOM list gets here whatever its count, since the limit is tested for the
        // other kinds only.
        return list;
    } catch (const CVXException& e) {
        *err = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message());
    }
    return nullptr;
}

// The flavours ParseForImport has a parser for: the two Gerber ones go to VXGerberParser, drill
// and rout to VXExcellonParser. OkForImport refuses the rest unless they are tool tables in native
// form, so a new flavour needs a branch there as well as an entry here.
bool HasReader(LoadFlavor f) { return f == LF_GERBER || f == LF_FLAVOR_9 || f == LF_NCDRILL || f == LF_NCROUT; }

} // namespace

void VXSetImportDialogs(IVXImportDialogs* dialogs) { g_dialogs = dialogs; }

namespace {
// Not owned. Without an assistant, Recognize skips the tool report checks and DoFormat answers
// false for tool tables.
IVXToolReportAssistant* g_assistant = nullptr;
}
void VXSetToolReportAssistant(IVXToolReportAssistant* assistant) { g_assistant = assistant; }
IVXToolReportAssistant* VXGetToolReportAssistant() { return g_assistant; }

// ---------------------------------------------------------------- load parameters

QString CVXDataLayerLoadParams::ToText() const
{
    if (!m_havePdf)
        return {};
    // Four words separated by blanks, which FromText must be able to read back: units 0, digits 2
    // and 4, zeroSuppression 1 and not incremental give "in 2.4 leading-zero absolute".
    // CommitParsed stores this text with the layer, so a change of wording here must keep the
    // older words readable there.
    const CVXProgrammableDataFormat& f = m_pdf;
    const char* zeros = f.zeroSuppression == 1 ? "leading-zero" : f.zeroSuppression == 2 ? "trailing-zero" : "no-zero";
    return QStringLiteral("%1 %2.%3 %4 %5")
        .arg(f.units == 1 ? "mm" : "in")
        .arg(f.intDigits)
        .arg(f.decDigits)
        .arg(QLatin1String(zeros))
        .arg(f.incremental ? "incremental" : "absolute");
}

// Strict about the shape and the digits, lenient about the words: a first word other than "mm"
// reads as inches, and an unknown zero word as no suppression. "mm 4.3 trailing-zero absolute"
// gives units 1, digits 4 and 3, zeroSuppression 2. Text that is refused returns parameters with
// no format set, which callers see through HasLoadPDF.
CVXDataLayerLoadParams CVXDataLayerLoadParams::FromText(const QString& text)
{
    CVXDataLayerLoadParams p;
    const QStringList w = text.split(' ', Qt::SkipEmptyParts);
    if (w.size() != 4)
        return p;
    CVXProgrammableDataFormat f;
    f.units = w[0] == "mm" ? 1 : 0;
    // Exactly one point is wanted: "2.4" splits into two parts, "24" into one and "2.4.1" into
    // three, and the last two are refused.
    const QStringList d = w[1].split('.');
    bool a = false, b = false;
    if (d.size() != 2)
        return p;
    f.intDigits = d[0].toInt(&a);
    f.decDigits = d[1].toInt(&b);
    if (!a || !b || f.intDigits < 0 || f.intDigits > 7 || f.decDigits < 0 || f.decDigits > 7)
        return p;
    f.zeroSuppression = w[2] == "leading-zero" ? 1 : w[2] == "trailing-zero" ? 2 : 0;
    f.incremental = w[3] == "incremental";
    p.SetLoadPDF(f);
    return p;
}

// ---------------------------------------------------------------- temporary files

struct CVXImportListNode::TempFile {
    // Nodes hold this through shared pointers, so the file stays on disk until the last copy of
    // the node that extracted it is gone.
    QString path;
    explicit TempFile(QString p) : path(std::move(p))
    {
        std::lock_guard<std::mutex> g(TempLock());
        TempSet().insert(path);
    }
    ~TempFile()
    {
        // DeleteTempFiles may have been here first. Removing a missing file merely returns false
        // and erasing an absent path does nothing, so either order of the two works.
        QFile::remove(path);
        std::lock_guard<std::mutex> g(TempLock());
        TempSet().erase(path);
    }
};

// What a reload's Unload(…, 1) set aside: the layers as they were, and a tool list the import made.
struct CVXImportListNode::Retained {
    // One layer as it was before the reload, with the slot it must go back to. The copy stands
    // outside the job's slots, being made with slot number -1.
    struct Layer {
        int slot = -1;
        std::unique_ptr<CVXDataLayer> copy;
    };
    // In rising slot order, as Unload collects them. CommitParsed offers the first one's slot to
    // the new load.
    std::vector<Layer> layers;
    // Stays -1, with a null list, when the import made no tool table of its own; an assigned table
    // is not set aside.
    int listSlot = -1;
    std::unique_ptr<CVXToolList> list;
};

// Takes the whole set under the lock and deletes the files after letting go of it, so slow disk
// work does not hold up threads that register new ones. It does not ask whether a node still uses
// a file: a node alive at this point loses its extracted copy.
void CVXInputs::DeleteTempFiles()
{
    std::set<QString> paths;
    {
        std::lock_guard<std::mutex> g(TempLock());
        paths.swap(TempSet());
    }
    for (const QString& p : paths)
        QFile::remove(p);
}

QString CVXInputs::GetInputFlavorStrFrFlavor(unsigned flavor)
{
    // Indexed by the flavour's number, so the order must follow LoadFlavor. Too many names would
    // not compile, but too few would leave null entries that show as empty text.
    static const char* const names[kVXLoadFlavorCount] = {
        "Automatic", "Gerber RS-274X", "DPF",     "NC Drill", "NC Rout",       "HPGL",        "Emma/Quest",  "DXF",
        "Mentor Neutral", "Gerber RS-274-D", "Reserved", "DWG", "Aperture List", "Drill Rack", "Probe Table", "BOM"};
    return flavor < kVXLoadFlavorCount ? QString::fromLatin1(names[flavor]) : QString();
}

void inputs_component_init(appinfo_struct* info, int)
{
    if (!info)
        return;
    info->name = QStringLiteral("Input Filters");
    info->version = QStringLiteral("1.0.6");
    info->build = 2000092217;
}

// ---------------------------------------------------------------- node

CVXImportListNode::CVXImportListNode(CVXJob* job, const QString& path) : m_job(job), m_path(path) {}

// Rebuilds a node from the import record of a layer already in the job, so that the file can be
// unloaded or read again with the settings it had.
CVXImportListNode::CVXImportListNode(CVXDataLayer* layer)
{
    if (!layer)
        return;
    m_job = layer->GetJob();
    const CVXImportRecord& rec = layer->GetImportRecord();
    m_path = rec.path;
    // For an archive member the record's path is the archive itself, so m_path names the archive,
    // not a readable layer file, until SetExtractedFile puts the unpacked copy in its place.
    if (!rec.archiveMember.isEmpty()) {
        // Read again from the archive: the caller extracts the member (SetExtractedFile).
        m_archivePath = rec.path;
        m_archiveMember = rec.archiveMember;
    }
    m_nLoadFlavor = rec.flavour;
    m_params = CVXDataLayerLoadParams::FromText(rec.loadParameters);
    m_nToolTableNum = rec.toolListSlot;
    m_nLoadContext = rec.loadContext;
    // A negative recorded layer falls back on the layer's present membership. A membership above
    // zero wins over both further down, so a layer moved since its import stays where it was moved
    // to.
    m_nPhysLayer = rec.physicalLayer >= 0 ? rec.physicalLayer : layer->GetPhysicalLayerMembership();
    m_bInclude = true;
    m_bImported = rec.importMark;
    m_bLayerFileConfident = true;
    // A table this import made carries the file's path; any other was assigned to it.
    const CVXToolList* list = m_job->GetToolList(rec.toolListSlot);
    // Decides whether Unload may empty the table along with the layers. An assigned table can
    // serve other layers, so it must not be taken for one this import made.
    m_createdList = list && !rec.path.isEmpty() && list->GetFileName() == rec.path;
    // A file that made its own table is taken to state its tool sizes, so GetNeedsTools asks for
    // no assigned table when a drill file is read again.
    m_toolSizes = m_createdList;
    m_strStatus = QStringLiteral("Imported");
    const int member = layer->GetPhysicalLayerMembership();
    // Hole and rout layers are tested first: one that also belongs to a physical layer still goes
    // back to IMPDEST_HOLES_ROUTS.
    m_destination = layer->IsHoleOrRoutLayer() ? IMPDEST_HOLES_ROUTS
                    : member > 0              ? IMPDEST_PHYSICAL_LAYER
                                              : IMPDEST_UNASSIGNED;
    if (member > 0)
        m_nPhysLayer = member;
}

// Copying member by member shares the TempFile, Parsed and Retained objects instead of duplicating
// them. What is given back through one copy is therefore gone for the others, which RestoreAll
// relies on.
CVXImportListNode::CVXImportListNode(const CVXImportListNode& o) = default;
CVXImportListNode& CVXImportListNode::operator=(const CVXImportListNode& o) = default;
CVXImportListNode::CVXImportListNode(CVXImportListNode&&) noexcept = default;
CVXImportListNode& CVXImportListNode::operator=(CVXImportListNode&&) noexcept = default;
CVXImportListNode::~CVXImportListNode() = default;

// Only notes where the file came from, for the import record. Reading still goes through m_path,
// and deleting the unpacked copy stays with the caller.
void CVXImportListNode::SetArchiveSource(const QString& archivePath, const QString& member)
{
    m_archivePath = archivePath;
    m_archiveMember = member;
}

// Unlike SetArchiveSource this hands the file over: it is deleted with the last copy of this node.
// A file set earlier stays in m_temps until then too.
void CVXImportListNode::SetExtractedFile(const QString& path)
{
    m_path = path;
    AddTempFileToDelete(path);
}

bool CVXImportListNode::ReadFile(VXFileText* text, QString* err) const
{
    QFile f(m_path);
    // Straight into the text's own room: no copy through the device's buffer.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *err = QStringLiteral("%1: %2").arg(m_path, f.errorString());
        return false;
    }
    // Room for the whole file and a byte more, so the read that finds the end needs no more; a
    // file that grows meanwhile is read to its end all the same.
    size_t size = 0;
    try {
        text->Reserve(size_t(std::max<qint64>(f.size(), 0)) + 1);
        for (;;) {
            text->SetSize(size);
            // Reached when the file proves longer than its stated size. The room doubles, and
            // grows by at least 65536 bytes: a full buffer of 1001 bytes asks for 66537, one of
            // 1000000 for 2000000, so a growing file does not cause a new allocation at each read.
            if (size == text->Capacity())
                text->Reserve(size + std::max<size_t>(size, size_t(1) << 16));
            const qint64 got = f.read(text->Data() + size, qint64(text->Capacity() - size));
            if (got < 0) {
                *err = QStringLiteral("%1: %2").arg(m_path, f.errorString());
                return false;
            }
            // A read of zero bytes is the only normal way out of the loop; a short read just goes
            // round again.
            if (got == 0)
                break;
            size += size_t(got);
        }
    } catch (const std::bad_alloc&) {
        *err = QStringLiteral("%1: the file is too large to read into memory").arg(m_path);
        return false;
    }
    text->SetSize(size);
    return true;
}

bool CVXImportListNode::Recognize()
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(m_path, f.errorString());
        return false;
    }
    // Only the head is read, since this runs for each file before any is imported. The name goes
    // along as a second hint for the recogniser.
    const QByteArray head = f.read(qint64(kVXRecognizeBytes));
    const QByteArray name = QFile::encodeName(m_path);
    const VXRecognition r = VXRecognizeContent(std::string_view(head.constData(), size_t(head.size())),
                                               std::string_view(name.constData(), size_t(name.size())));
    m_nLoadFlavor = r.flavor;
    // What an earlier look or an edit left behind is dropped before the new result is taken over,
    // so recognising the same node twice does not mix two answers.
    m_params.Reset();
    m_userFormat = false;
    // The difference matters later: a guessed format never counts as the user's choice in
    // ParseForImport, and for a drill file low confidence brings in the artwork comparison.
    if (r.haveFormat) {
        if (r.confident)
            m_params.SetLoadPDF(CVXProgrammableDataFormat::From(r.format));
        else
            m_params.SetGuessedPDF(CVXProgrammableDataFormat::From(r.format));
    }
    m_bLayerFileConfident = r.confident;
    m_toolSizes = r.toolSizes;
    // A conversion belongs to the earlier look at the file. Left standing, it would let
    // OkForImport pass a report that has not been converted this time.
    m_converter.clear();
    m_convertedFile.clear();
    m_native = false;
    if (r.netlist) {
        m_error = QStringLiteral("%1: the file type was not recognised (an IPC-D-356 netlist)").arg(GetFilenameText());
        return false;
    }
    if ((r.flavor == LF_AUTOMATIC || r.flavor == LF_DRILL_RACK) && g_assistant) {
        // A free-text tool report: a memorised format names its converter; a report that only
        // names shapes waits for the wizard (DoFormat), and so does a drill rack of plain lines.
        unsigned flavor = 0;
        const QString converter = g_assistant->MatchMemorisedFormat(head, &flavor);
        // A memorised format counts only with a flavour it can convert to. The second branch sets
        // a flavour but no converter, so such a report fails OkForImport until DoFormat has
        // converted it.
        if (!converter.isEmpty() && (flavor == LF_APERTURE_LIST || flavor == LF_DRILL_RACK)) {
            m_nLoadFlavor = flavor;
            m_converter = converter;
            m_bLayerFileConfident = true;
        } else if (r.flavor == LF_AUTOMATIC && g_assistant->FileContainsShapeNames(m_path, m_job) == 1) {
            m_nLoadFlavor = LF_APERTURE_LIST;
        }
    }
    if (m_nLoadFlavor == LF_AUTOMATIC) {
        m_error = QStringLiteral("%1: the file type was not recognised").arg(GetFilenameText());
        return false;
    }
    // Tested last, so that the kind stored in a native list overrides the flavour found from the
    // content or by the assistant. A file still LF_AUTOMATIC has already been refused above.
    if (VXHasNativeToolListMagic(head.constData(), size_t(head.size()))) {
        // The whole list is read now: the counts are shown before the import, and a damaged
        // file is refused here.
        std::unique_ptr<CVXToolList> list = ReadNativeList(m_path, &m_error);
        if (!list)
            return false;
        m_nLoadFlavor = list->GetKind() == TOOLLIST_DRILL   ? LF_DRILL_RACK
                        : list->GetKind() == TOOLLIST_PROBE ? LF_PROBE_LIST
                        : list->GetKind() == TOOLLIST_BOM   ? LF_BOM
                                                            : LF_APERTURE_LIST;
        m_nToolsRead = list->GetNTools();
        m_nToolsDefined = 0;
        for (int i = 0; i < list->GetNTools(); ++i)
            m_nToolsDefined += list->GetToolAt(i)->IsDefined() ? 1 : 0;
        // Lets OkForImport pass the file without a conversion.
        m_native = true;
    }
    m_bInclude = true;
    return true;
}

// The check made before an import reads anything; on false the reason is in m_error. Tool tables
// pass when they are native or the wizard has converted them; everything else needs a parser.
bool CVXImportListNode::OkForImport()
{
    if (m_nLoadFlavor == LF_AUTOMATIC) {
        m_error = QStringLiteral("%1: the file type was not recognised").arg(GetFilenameText());
        return false;
    }
    if (IsToolTableType() && (m_native || !m_convertedFile.isEmpty()))
        return true;
    if (!HasReader(m_nLoadFlavor)) {
        m_error = QStringLiteral("Reading %1 files is not supported by this version.").arg(GetFiletypeText());
        return false;
    }
    return true;
}

// True means that a table from the job is wanted, not that the import fails without one:
// ParseForImport insists on it for LF_FLAVOR_9 but reads a drill file without. The batch import
// also uses this to keep such files off its worker threads.
bool CVXImportListNode::GetNeedsTools() const
{
    if (m_nLoadFlavor == LF_FLAVOR_9)
        return true;
    return IsDrillOrRout() && !m_toolSizes;
}

QString CVXImportListNode::GetFilenameText() const { return QFileInfo(m_path).fileName(); }

QString CVXImportListNode::GetFiletypeText() const { return CVXInputs::GetInputFlavorStrFrFlavor(m_nLoadFlavor); }

QString CVXImportListNode::GetFileparamsText() const
{
    if (IsToolTableType())
        return m_converter;
    return m_params.ToText();
}

// Tool tables go to the assistant's wizard, layer files to the format dialog. False means that
// nothing was settled, either because there is no one to ask or because the user backed out.
bool CVXImportListNode::DoFormat()
{
    if (IsToolTableType()) {
        if (!g_assistant || !m_job)
            return false;
        QString out, converter = m_converter;
        unsigned tools = 0, unknown = 0, flavor = m_nLoadFlavor;
        // The wizard writes into locals, and the node takes them over only after this one answer.
        // With any other, the node's own converter, flavour and counts are as before.
        if (g_assistant->GetFormatForLoad(m_job, m_path, &out, &converter, &tools, &unknown, &flavor) != 12325)
            return false;
        m_converter = QStringLiteral("ALA");
        m_convertedFile = out;
        m_nToolsRead = int(tools);
        // Both counts are unsigned, so the subtraction is held at zero: 3 tools with 5 unknown
        // gives 0 defined instead of a huge number.
        m_nToolsDefined = int(tools - std::min(tools, unknown));
        // Relies on the tool table flavours being numbered in one run from LF_APERTURE_LIST to
        // LF_PROBE_LIST.
        if (flavor >= LF_APERTURE_LIST && flavor <= LF_PROBE_LIST)
            m_nLoadFlavor = flavor;
        return true;
    }
    if (!g_dialogs)
        return false;
    if (!g_dialogs->EditFormat(*this))
        return false;
    // Sure now, and the reader takes the choice over a guess or the file's own statements.
    m_bLayerFileConfident = true;
    m_userFormat = true;
    return true;
}

void CVXImportListNode::SetLoadFlavor(unsigned flavor)
{
    // The type it already has (an edit closed with Escape, or the same entry picked again) keeps
    // the format recognised or chosen for it.
    if (flavor == m_nLoadFlavor)
        return;
    // m_native and m_convertedFile survive the change on purpose of the type check: a native
    // aperture list switched to LF_DRILL_RACK still passes OkForImport, and ImportToolTableFile
    // converts it.
    m_nLoadFlavor = flavor;
    m_params.Reset();
    m_bLayerFileConfident = false;
    m_userFormat = false;
}

QString CVXImportListNode::GetToolListName() const
{
    // The three NEW_DEFAULT values stand for tables that have no slot yet, so they must be caught
    // before the number is used to look up a list in the job.
    switch (m_nToolTableNum) {
    case NEW_DEFAULT_APERTURE_TABLE:
        return QStringLiteral("New Default Aperture Table");
    case NEW_DEFAULT_DRILL_TABLE:
        return QStringLiteral("New Default Drill Table");
    case NEW_DEFAULT_PROBE_TABLE:
        return QStringLiteral("New Default Probe Table");
    default:
        break;
    }
    const CVXToolList* l = m_job ? m_job->GetToolList(m_nToolTableNum) : nullptr;
    return l ? l->GetStrText() : QString();
}

// Reads the whole list, converts it if the user asked for the other kind, and only then takes a
// slot in the job. A file that is damaged or of the wrong kind thus costs no slot.
bool CVXImportListNode::ImportToolTableFile()
{
    m_loadFailed = false;
    m_error.clear();
    const auto fail = [this](const QString& why) {
        m_loadFailed = true;
        m_error = why;
        m_strStatus = QStringLiteral("Not imported");
        return false;
    };
    if (!m_job)
        return fail(QStringLiteral("No job to import into."));
    if (!OkForImport())
        return fail(m_error);
    // A report the assistant's wizard converted is read from its native output.
    const QString source = m_convertedFile.isEmpty() ? m_path : m_convertedFile;
    QString err;
    std::unique_ptr<CVXToolList> read = ReadNativeList(source, &err);
    if (!read)
        return fail(err);
    const int wanted = m_nLoadFlavor == LF_DRILL_RACK ? TOOLLIST_DRILL
                       : m_nLoadFlavor == LF_PROBE_LIST ? TOOLLIST_PROBE
                                                        : TOOLLIST_APERTURE;
    // Only apertures and drills change into each other. The conversion goes into a list of its
    // own, which then replaces the one read; the casts hold because the kind was tested just
    // before.
    if (read->GetKind() != wanted) {
        // The user chose the other kind in Verify Types: apertures and drills convert.
        std::unique_ptr<CVXToolList> converted;
        if (wanted == TOOLLIST_APERTURE && read->GetKind() == TOOLLIST_DRILL) {
            auto a = std::make_unique<CVXAperList>();
            a->CopyFromRack(static_cast<const CVXDrillRack&>(*read));
            converted = std::move(a);
        } else if (wanted == TOOLLIST_DRILL && read->GetKind() == TOOLLIST_APERTURE) {
            auto d = std::make_unique<CVXDrillRack>();
            d->CopyFromAperList(static_cast<const CVXAperList&>(*read));
            converted = std::move(d);
        } else {
            return fail(QStringLiteral("%1 does not hold a %2.").arg(GetFilenameText(), GetFiletypeText()));
        }
        read = std::move(converted);
    }
    int ok = 0;
    CVXToolList* list = wanted == TOOLLIST_DRILL   ? static_cast<CVXToolList*>(m_job->GetNewDrillRack(ok))
                        : wanted == TOOLLIST_PROBE ? static_cast<CVXToolList*>(m_job->GetNewProbeTable(ok))
                                                   : static_cast<CVXToolList*>(m_job->GetNewAperList(ok));
    if (!ok || !list) {
        const QString kind = wanted == TOOLLIST_DRILL   ? QStringLiteral("drill table")
                             : wanted == TOOLLIST_PROBE ? QStringLiteral("probe table")
                                                        : QStringLiteral("aperture table");
        return fail(QStringLiteral("The database is full; no free %1 slot.").arg(kind));
    }
    // The name and path are set after the copy, so that they describe the file the user chose and
    // not whatever the list read from it carried, nor the wizard's output file.
    list->CopyFrom(*read);
    list->SetName(QFileInfo(m_path).completeBaseName());
    list->SetFileName(m_path);
    list->SetAttribute(list->GetAttribute() | 1u);
    m_nToolTableNum = list->GetToolListNumber();
    m_createdList = true;
    m_bImported = true;
    m_strStatus = QStringLiteral("Imported");
    m_job->SetRefreshPending(true);
    return true;
}

// A file read and parsed, waiting to be committed to the job.
struct CVXImportListNode::Parsed {
    // With addMissingTools the builder may extend the external table. ParseForImport passes true
    // only when that table is the one in m_madeTableSlot, so a table the user assigned is not
    // added to.
    Parsed(LoadFlavor flavor, const QString& path, const CVXToolList* external, bool addMissingTools)
        : builder(flavor, path, external, addMissingTools)
    {
    }
    VXLayerBuilder builder;
    // The job slot of the table the file was read with, or -1 for none. CommitParsed hands it on,
    // so that the layer is tied to the table its tools came from even if m_nToolTableNum changes
    // in between.
    int externalSlot = -1;
    // Why the file was not read whole (cut short, or errors); empty when it was.
    QString shortfall;
};

// Both halves in one go on the calling thread, with a progress line. A batch calls ParseForImport
// on a worker instead and CommitParsed afterwards.
int CVXImportListNode::ImportLyrTypeFile(int destination, int physLayer)
{
    if (!ParseForImport(true))
        return 0;
    return CommitParsed(destination, physLayer);
}

// The common way out for a failed parse or commit. It returns 0 so that callers can return its
// result directly. On a worker thread it touches the job only if a backup holds set-aside layers.
int CVXImportListNode::Fail(const QString& why)
{
    m_parsed.reset();
    m_loadFailed = true;
    m_error = why;
    m_strStatus = QStringLiteral("Not imported");
    // A reload that cannot read the file gives the layers their objects back.
    Retained* retained = m_backup ? m_backup->m_retained.get() : nullptr;
    if (retained && m_job) {
        RestoreAll(*retained);
        m_job->SetRefreshPending(true);
        // Let go of at once, so that a second failure on this node does not swap the layers again.
        m_backup->m_retained.reset();
    }
    return 0;
}

// Shared by a failed reload and by a cancelled one. The swap leaves whatever the slots held in the
// set-aside copies, and clearing those afterwards frees it.
void CVXImportListNode::RestoreAll(Retained& retained)
{
    // The set-aside layers change places with their slots: objects are not copied. The slot's
    // own explorer state stays.
    for (Retained::Layer& l : retained.layers) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(l.slot);
        if (!layer || !l.copy)
            continue;
        const int shown = layer->explorerShown, selected = layer->explorerSelected;
        layer->SwapContents(*l.copy);
        layer->explorerShown = shown;
        layer->explorerSelected = selected;
        layer->UpdateExtents(2);
    }
    retained.layers.clear();
    CVXToolList* list = retained.list ? m_job->GetToolList(retained.listSlot) : nullptr;
    // The slot may hold another kind of table by now, or none; contents are exchanged only between
    // lists of the same kind.
    if (list && list->GetKind() == retained.list->GetKind()) {
        list->SwapContents(*retained.list);
        list->ChangeVersion();
    }
    // Nothing left to give back twice (copies of the node share what was set aside).
    retained.list.reset();
}

namespace {

// The pad centres and straight segments of a layer that a guessed drill format is judged by;
// deleted and superseded records are no longer there.
void CollectArtwork(const CVXDataLayer& layer, std::vector<VXPoint64>* flashes,
                    std::vector<std::pair<VXPoint64, VXPoint64>>* lines)
{
    // Tested before each chunk, not for each object, so the last chunk is taken whole and the
    // total can pass the limit by up to one chunk. The vectors are added to across layers, so the
    // limit holds for all the artwork together.
    constexpr size_t kMaxItems = 4000000;
    constexpr unsigned kGone = kVXEditDeleted | kVXEditSuperseded;
    const auto& points = layer.Points();
    for (int32_t c = 0; c < points.GetChunkCount() && flashes->size() < kMaxItems; ++c) {
        const auto* chunk = points.GetChunkUnchecked(c);
        for (int32_t k = 0; k < chunk->GetCount(); ++k) {
            const CVXPointObj& o = (*chunk)[k];
            if (!o.IsMarkerSlot() && !(o.GetEditCode() & kGone))
                flashes->push_back({o.GetX(), o.GetY()});
        }
    }
    const auto& segs = layer.Lines();
    for (int32_t c = 0; c < segs.GetChunkCount() && lines->size() < kMaxItems; ++c) {
        const auto* chunk = segs.GetChunkUnchecked(c);
        for (int32_t k = 0; k < chunk->GetCount(); ++k) {
            const CVXLineObj& o = (*chunk)[k];
            // Only straight segments are useful here, because an entry is just two end points and
            // would turn an arc into its chord.
            if (!o.IsMarkerSlot() && !o.IsArcOrTestPoint() && !(o.GetEditCode() & kGone))
                lines->push_back({{o.GetXStart(), o.GetYStart()}, {o.GetSegmentXEnd(), o.GetSegmentYEnd()}});
        }
    }
}

} // namespace

// Reads and parses the file into m_parsed and returns 1, or 0 through Fail. The job is only
// consulted here, for tables, bed and artwork; the layer itself is made by CommitParsed. The stop
// flag is heeded only when showProgress is false.
int CVXImportListNode::ParseForImport(bool showProgress, const std::atomic<bool>* stop)
{
    m_loadFailed = false;
    m_error.clear();
    m_parsed.reset();
    auto fail = [&](const QString& why) { return Fail(why); };
    if (!m_job)
        return fail(QStringLiteral("No job to import into."));
    if (!OkForImport())
        return fail(m_error);
    VXFileText data;
    QString err;
    if (!ReadFile(&data, &err))
        return fail(err);
    // An empty file reads as a layer without objects; it is a file that did not arrive.
    if (data.Size() == 0)
        return fail(QStringLiteral("%1: the file is empty").arg(GetFilenameText()));

    const CVXToolList* external = nullptr;
    int externalSlot = -1;
    // LF_FLAVOR_9 cannot be read without an aperture table. A drill file goes on without one, and
    // a table of the wrong kind is passed over as if none were assigned.
    if (m_nLoadFlavor == LF_FLAVOR_9) {
        const CVXToolList* l = m_job->GetToolList(m_nToolTableNum);
        if (!l || l->GetKind() != TOOLLIST_APERTURE)
            return fail(QStringLiteral("%1: no aperture table assigned").arg(GetFilenameText()));
        external = l;
        externalSlot = m_nToolTableNum;
    } else if (IsDrillOrRout() && !m_toolSizes) {
        const CVXToolList* l = m_job->GetToolList(m_nToolTableNum);
        if (l && l->GetKind() == TOOLLIST_DRILL) {
            external = l;
            externalSlot = m_nToolTableNum;
        }
    }

    // Declared outside the block because the progress function keeps a reference to it and is
    // called until the parser returns. Without showProgress no status line is made, so worker
    // threads stay away from it.
    std::optional<CVXStatusLine> status;
    VXProgressFn progress;
    if (showProgress) {
        status.emplace(m_job, QStringLiteral("Importing %1").arg(GetFilenameText()));
        status->InitShowProgress(QStringLiteral("Importing %1").arg(GetFilenameText()));
        progress = [&status](int64_t done, int64_t total) {
            status->ShowProgress(done, total);
            return status->CheckHalt() == 0;
        };
    } else if (stop) {
        // Relaxed order is enough: the flag only says stop and no other data is read on the
        // strength of it.
        progress = [stop](int64_t, int64_t) { return !stop->load(std::memory_order_relaxed); };
    }
    auto parsed = std::make_shared<Parsed>(m_nLoadFlavor, m_path, external,
                                           externalSlot >= 0 && externalSlot == m_madeTableSlot);
    parsed->externalSlot = externalSlot;
    VXLayerBuilder& builder = parsed->builder;
    if (!IsDrillOrRout())
        builder.ReserveFor(data.Size());
    const std::string fileName = GetFilenameText().toStdString();
    const std::string_view text = data.View();
    VXParseResult res;
    // True when the format must override the file's own statements: chosen in DoFormat, or set
    // after a change of type left the node unsure. A format that Recognize was confident of gives
    // false, and so does a guess, since the reader can then work from the file itself.
    const bool userFormat = m_params.HasLoadPDF() && !m_params.IsGuessedPDF() && (m_userFormat || !m_bLayerFileConfident);
    if (IsDrillOrRout()) {
        VXExcellonOptions opt;
        opt.progress = progress;
        const CVXRect bed = m_job->GetBedExtents();
        opt.bedMinX = bed.left, opt.bedMaxX = bed.right;
        // The bed's top may be the larger or the smaller number, so the two are put in order
        // before they serve as limits.
        opt.bedMinY = std::min(bed.top, bed.bottom), opt.bedMaxY = std::max(bed.top, bed.bottom);
        // The artwork already loaded tells a guessed number format from a wrong one. (A file
        // whose format is guessed is read on the committing thread, after the artwork.)
        CVXRect art = CVXRect::Empty();
        // The condition on confidence stands in the loop header: for a sure or chosen format the
        // loop ends before its first layer and no artwork is collected. Hole layers are left out,
        // as they are not artwork to judge holes against.
        for (int i = 0; i < kVXDataLayerSlots && !m_bLayerFileConfident && !userFormat; ++i) {
            const CVXDataLayer* l = m_job->GetNthDataLayer(i);
            if (l && !l->IsBlank() && !l->IsHoleOrRoutLayer() && !l->GetExtents().IsEmpty()) {
                art.Include(l->GetExtents());
                CollectArtwork(*l, &opt.artFlashes, &opt.artLines);
            }
        }
        if (!art.IsEmpty()) {
            opt.haveArtwork = true;
            opt.artMinX = art.left, opt.artMaxX = art.right, opt.artMinY = art.top, opt.artMaxY = art.bottom;
        }
        if (userFormat) {
            opt.haveFormat = true;
            opt.format = m_params.GetLoadPDF().ToNumberFormat();
        }
        VXExcellonParser parser(builder, fileName, std::move(opt));
        res = parser.Parse(text);
    } else {
        VXGerberOptions opt;
        opt.progress = progress;
        opt.externalApertures = m_nLoadFlavor == LF_FLAVOR_9;
        // For LF_FLAVOR_9 whatever format the node holds is passed on, chosen or not; for the
        // other Gerber flavour only the user's choice is.
        if (m_params.HasLoadPDF() && (userFormat || m_nLoadFlavor == LF_FLAVOR_9)) {
            opt.haveFormat = true;
            opt.format = m_params.GetLoadPDF().ToNumberFormat();
        }
        VXGerberParser parser(builder, fileName, opt);
        res = parser.Parse(text);
    }
    if (!res.ok)
        return fail(QString::fromStdString(res.error));
    // Finishing and sorting are done here rather than at the commit, so that on a worker thread
    // they run beside the reading of other files.
    builder.Finish(res);
    builder.SortSpatially();
    // Notes the format the parser really used, so that the record CommitParsed writes can be read
    // back for a reload.
    if (!userFormat)
        m_params.SetLoadPDF(CVXProgrammableDataFormat::From(res.format));
    // Errors alone do not refuse a file: if some objects were read the layer is kept and the
    // shortfall noted. No objects and no errors passes as an empty layer.
    if (builder.ObjectCount() == 0 && builder.Errors() > 0)
        return fail(QStringLiteral("%1: nothing could be read").arg(GetFilenameText()));
    if (res.cutShort)
        parsed->shortfall = QStringLiteral("the file is cut short");
    // Both reasons can apply, giving for example "the file is cut short, 3 error(s)".
    if (builder.Errors() > 0)
        parsed->shortfall += QStringLiteral("%1%2 error(s)").arg(parsed->shortfall.isEmpty() ? "" : ", ").arg(builder.Errors());
    m_parsed = std::move(parsed);
    return 1;
}

// Puts what ParseForImport read into the job. It changes layers and tables and may ask the user a
// question, so it belongs on the thread that owns the job, not on a worker.
int CVXImportListNode::CommitParsed(int destination, int physLayer)
{
    if (!m_parsed)
        return m_loadFailed ? 0 : Fail(QStringLiteral("%1: nothing was read").arg(GetFilenameText()));
    // Moved out of the node, so the builder is freed when this returns and a second call finds
    // nothing to commit.
    const std::shared_ptr<Parsed> parsed = std::move(m_parsed);
    // Found through the backup, so m_backup must carry what Unload set aside, for instance because
    // SaveBackupNode copied the node after the Unload.
    Retained* retained = m_backup ? m_backup->m_retained.get() : nullptr;
    VXCommitParams p;
    p.job = m_job;
    p.path = m_path;
    p.archivePath = m_archivePath;
    p.archiveMember = m_archiveMember;
    p.flavor = m_nLoadFlavor;
    p.loadParameters = m_params.ToText();
    p.externalListSlot = parsed->externalSlot;
    p.destination = destination;
    p.physLayer = physLayer;
    if (retained && !retained->layers.empty())
        p.reuseSlot = retained->layers.front().slot;
    // The table the reload emptied takes the new tools: a copy of the layer shares it.
    if (retained && retained->list)
        p.reuseListSlot = retained->listSlot;
    // A reload that read less than the whole file replaces the layer only when the user says so.
    if (retained && !retained->layers.empty() && !parsed->shortfall.isEmpty()) {
        const QString question =
            QStringLiteral("%1 was not read completely (%2).\n\nReplace the layer with the part that was read?")
                .arg(GetFilenameText(), parsed->shortfall);
        // OK answers 6; Cancel, the default, keeps the layer.
        if (m_job->OKOrCancel(question, nullptr, 0, 0, 2) != kVXAnswerYes)
            return Fail(QStringLiteral("%1: not reloaded, the file was not read completely (%2); the layer is as it was")
                            .arg(GetFilenameText(), parsed->shortfall));
    }
    const VXCommitResult r = VXCommitLayer(parsed->builder, p);
    if (!r.ok)
        return Fail(r.error);
    m_destination = destination;
    m_nLoadContext = r.loadContext;
    m_nPhysLayer = r.physLayer;
    // A negative slot means that the commit named no table; the number the node had then stays.
    if (r.toolListSlot >= 0)
        m_nToolTableNum = r.toolListSlot;
    m_createdList = r.createdList;
    m_bImported = true;
    m_strStatus = QStringLiteral("Imported");
    // The layers as they were before the first reload stay aside until the results are accepted
    // (KeepReloadedLayers) or cancelled (RestoreLayersBeforeReload).
    if (m_backup && m_backup->m_retained) {
        // Only the first reload's layers are kept. After two reloads in a row a cancel goes back
        // to the state before the first, and what the second set aside is dropped below.
        if (!m_beforeReload)
            m_beforeReload = std::move(m_backup->m_retained);
        m_backup->m_retained.reset();
    }
    return 1;
}

// Undoes all reloads since the last acceptance. False means there was nothing to give back, which
// is also the answer when another copy of this node has already restored the shared layers.
bool CVXImportListNode::RestoreLayersBeforeReload()
{
    const std::shared_ptr<Retained> kept = std::move(m_beforeReload);
    m_beforeReload.reset();
    if (!kept || !m_job || (kept->layers.empty() && !kept->list))
        return false;
    RestoreAll(*kept);
    m_job->SetRefreshPending(true);
    return true;
}

// Accepts the reload. Letting go of the set-aside layers frees their objects once no copy of the
// node holds them, and a later RestoreLayersBeforeReload on this node returns false.
void CVXImportListNode::KeepReloadedLayers()
{
    m_beforeReload.reset();
}

bool CVXImportListNode::Import()
{
    if (IsToolTableType())
        return ImportToolTableFile();
    return ImportLyrTypeFile(m_destination, m_nPhysLayer) != 0;
}

void CVXImportListNode::SetIsImported(bool on)
{
    m_bImported = on;
    m_strStatus = on ? QStringLiteral("Imported") : QStringLiteral("Not imported");
}

// Empties what the file brought into the job. Flag 1 prepares a reload by setting the contents
// aside; other values discard them. The flag and contextsOut do not combine: the list is filled
// for tool tables only, which ignore the flag. False means there was nothing to unload.
bool CVXImportListNode::Unload(QList<int>* contextsOut, int flag)
{
    if (!m_job)
        return false;
    if (IsToolTableType()) {
        CVXToolList* list = m_job->GetToolList(m_nToolTableNum);
        if (!list || list->IsEmpty())
            return false;
        // Gathers the load contexts of the layers that draw with this table, each once, so the
        // caller can tell which loads are affected by emptying it.
        for (int i = 0; i < kVXDataLayerSlots; ++i) {
            const CVXDataLayer* l = m_job->GetNthDataLayer(i);
            if (!l->IsBlank() && l->GetToolListNum() == m_nToolTableNum && contextsOut &&
                l->GetLoadResultsContextNum() > 0 && !contextsOut->contains(l->GetLoadResultsContextNum()))
                contextsOut->append(l->GetLoadResultsContextNum());
        }
        list->Init();
        m_bImported = false;
        m_strStatus = QStringLiteral("Unloaded");
        m_job->SetRefreshPending(true);
        return true;
    }
    if (m_nLoadContext <= 0)
        return false;
    std::vector<int> layerSlots;
    // One file can fill several layers; they share its load context number. The import mark is
    // required as well, so a layer without it is left alone even if it carries the same number.
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer* l = m_job->GetNthDataLayer(i);
        if (!l->IsBlank() && l->GetImportMark() && l->GetLoadResultsContextNum() == m_nLoadContext)
            layerSlots.push_back(i);
    }
    if (layerSlots.empty())
        return false;
    // Null unless this import made the table, so an assigned one keeps its tools.
    CVXToolList* made = m_createdList ? m_job->GetToolList(m_nToolTableNum) : nullptr;
    if (flag == 1) {
        // Before a reload: keep the layerSlots and their settings, and the objects aside until the
        // new load has succeeded. Undo records would no longer fit the emptied slots.
        m_job->GetUndoJournal().Clear();
        m_retained = std::make_shared<Retained>();
        for (int s : layerSlots) {
            CVXDataLayer* layer = m_job->GetNthDataLayer(s);
            Retained::Layer kept;
            kept.slot = s;
            // The layer with its objects, record and results moves aside whole; the slot keeps
            // its settings.
            kept.copy = std::make_unique<CVXDataLayer>(m_job, -1);
            // The order matters: the swap takes everything out of the slot, settings included, and
            // the copy that follows brings the settings back from the set-aside layer.
            kept.copy->SwapContents(*layer);
            layer->Copy(*kept.copy, 0);
            // The layer's place in the explorer (its branch open, its selection) is its own.
            layer->explorerShown = kept.copy->explorerShown;
            layer->explorerSelected = kept.copy->explorerSelected;
            // Runs backwards so that removing an entry does not shift those still to be removed.
            // Entry 0 stays.
            for (int k = layer->GetStepAndRepeatCount() - 1; k >= 1; --k)
                layer->RemoveStepAndRepeat(k);
            // The emptied slot must not go on claiming the old file and its results while the new
            // load is under way; both stay with the set-aside copy.
            layer->ClearImportRecord();
            layer->SetLoadResults(nullptr);
            m_retained->layers.push_back(std::move(kept));
        }
        if (made) {
            // The table's tools move aside as the layers do, without a copy.
            m_retained->listSlot = m_nToolTableNum;
            m_retained->list = made->GetKind() == TOOLLIST_DRILL ? std::unique_ptr<CVXToolList>(std::make_unique<CVXDrillRack>())
                                                                 : std::unique_ptr<CVXToolList>(std::make_unique<CVXAperList>());
            // The new list must be of the table's own kind before the swap, as RestoreAll later
            // compares kinds before it swaps back.
            m_retained->list->SwapContents(*made);
            const int shown = made->explorerShown, selected = made->explorerSelected;
            made->Init();
            made->explorerShown = shown;
            made->explorerSelected = selected;
        }
    } else {
        for (int s : layerSlots)
            m_job->GetNthDataLayer(s)->DeleteContents();
        if (made)
            made->Init();
        m_job->UpdateLastUsed();
    }
    m_bImported = false;
    m_strStatus = QStringLiteral("Unloaded");
    m_job->SetRefreshPending(true);
    return true;
}

// The backup shares this node's set-aside layers, which is how Fail and CommitParsed reach them.
// Its own m_backup is cleared so that repeated saves do not build a chain of ever older nodes.
void CVXImportListNode::SaveBackupNode()
{
    auto b = std::make_shared<CVXImportListNode>(*this);
    b->m_backup.reset();
    m_backup = std::move(b);
}

void CVXImportListNode::AddTempFileToDelete(const QString& path) { m_temps.push_back(std::make_shared<TempFile>(path)); }
