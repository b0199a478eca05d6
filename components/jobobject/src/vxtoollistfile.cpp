// Native tool-list files: the workfile's archive format with its own magic and one tool-list
// section.

#include <QFileInfo>

#include <cstring>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

namespace {
// Store writes these bytes and Read expects them, as does VXHasNativeToolListMagic, so a change
// here makes tool-list files already written unreadable.
const std::array<char, 8> kToolListMagic = {'\x89', 'V', 'T', 'L', '\r', '\n', '\x1a', '\n'};
constexpr uint32_t kTagToolList = VXTag("TLST");
constexpr uint32_t kTagEnd = VXTag("END ");

QString KindName(int kind)
{
    switch (kind) {
    case TOOLLIST_APERTURE: return QStringLiteral("an aperture table");
    case TOOLLIST_DRILL: return QStringLiteral("a drill table");
    case TOOLLIST_PROBE: return QStringLiteral("a probe table");
    default: return QStringLiteral("a bill of materials");
    }
}

// Anything but the three named kinds becomes a bill of materials, so the kind must be checked
// beforehand; Read gets its value through ReadEnum.
std::unique_ptr<CVXToolList> MakeList(int kind)
{
    switch (kind) {
    case TOOLLIST_APERTURE: return std::make_unique<CVXAperList>();
    case TOOLLIST_DRILL: return std::make_unique<CVXDrillRack>();
    case TOOLLIST_PROBE: return std::make_unique<CVXProbeTable>();
    default: return std::make_unique<CVXBOM>();
    }
}

// Read consumes the fields in the order written here. The kind has to precede the contents,
// because Read must build the matching class before it can call SerializeContents.
void Store(CVXToolList& list, CVXArchive& ar)
{
    ar.WriteFileHeader(kToolListMagic, 1, 0);
    ar.BeginSection(kTagToolList, 1, 1);
    ar.WriteI32(-1);
    ar.WriteI32(list.GetKind());
    list.SerializeContents(ar);
    ar.EndSection();
    ar.BeginSection(kTagEnd, 1, 1);
    // The number of sections before the end marker, here the one tool-list section; Read compares
    // it with its own tally.
    ar.WriteU32(1);
    ar.WriteU32(0);
    ar.EndSection();
}

// The list read from the file, of the kind the file holds.
std::unique_ptr<CVXToolList> Read(CVXArchive& ar)
{
    ar.ReadFileHeader(kToolListMagic, 1);
    std::unique_ptr<CVXToolList> list;
    uint32_t sections = 0;
    for (;;) {
        const VXSectionHeader s = ar.NextSection();
        if (s.tag == kTagEnd) {
            if (!list)
                ar.Fail(CVXArchiveException::badValue, QStringLiteral("no tool list"));
            // Skipped sections are tallied too, so a file with one tool list and two skipped
            // sections must say 3. The end marker does not count itself.
            if (ar.ReadU32() != sections)
                ar.Fail(CVXArchiveException::badValue, QStringLiteral("the end marker's count"));
            ar.EndSection();
            break;
        }
        // A second tool list is handled like an unknown section. Flag bit 0 marks a section the
        // reader has to understand: if set, the file is refused; if clear, the section is skipped.
        if (s.tag != kTagToolList || list) {
            if (s.flags & 1)
                ar.Fail(CVXArchiveException::newerVersion,
                        QStringLiteral("was written by a newer version of the program and cannot be read."));
            ar.SkipSection();
            ++sections;
            continue;
        }
        // Store puts -1 here; the value is read to move past it and then dropped.
        ar.ReadI32();
        const int kind = ar.ReadEnum({TOOLLIST_APERTURE, TOOLLIST_DRILL, TOOLLIST_PROBE, TOOLLIST_BOM}, "list kind");
        list = MakeList(kind);
        list->SerializeContents(ar);
        ar.EndSection();
        ++sections;
    }
    if (!ar.AtEndOfFile())
        ar.Fail(CVXArchiveException::badValue, QStringLiteral("data after the end marker"));
    return list;
}

// Reads into a separate list and swaps at the end, so a bad file, a refused conversion or a
// cancelled question leaves the target's contents as they were. The interactive flag decides
// whether a conversion is asked about, not whether it is allowed.
void Load(CVXToolList& target, CVXArchive& ar, CVXJob* job, bool interactive)
{
    std::unique_ptr<CVXToolList> read = Read(ar);
    if (read->GetKind() != target.GetKind()) {
        // The kinds already differ, so this holds just for aperture to drill or drill to aperture.
        // The static casts in the conversion below rely on that.
        const bool convertible = (read->GetKind() == TOOLLIST_APERTURE || read->GetKind() == TOOLLIST_DRILL) &&
                                 (target.GetKind() == TOOLLIST_APERTURE || target.GetKind() == TOOLLIST_DRILL);
        if (!convertible)
            throw CVXArchiveException(CVXArchiveException::badValue,
                                      QStringLiteral("The file '%1' holds %2, not %3.")
                                          .arg(QFileInfo(ar.GetFileName()).fileName(), KindName(read->GetKind()),
                                               KindName(target.GetKind())),
                                      ar.GetFileName());
        if (interactive) {
            const QString question = QStringLiteral("File %1 holds %2. Convert it to %3?")
                                         .arg(ar.GetFileName(), KindName(read->GetKind()), KindName(target.GetKind()));
            const CVXObject& asker = job ? static_cast<const CVXObject&>(*job) : target;
            if (asker.OKOrCancel(question).answer != kVXAnswerYes)
                throw CVXArchiveException(CVXArchiveException::generic,
                                          QStringLiteral("Reading %1 was cancelled.").arg(ar.GetFileName()),
                                          ar.GetFileName());
        }
        std::unique_ptr<CVXToolList> converted = MakeList(target.GetKind());
        if (auto* apers = dynamic_cast<CVXAperList*>(converted.get()))
            apers->CopyFromRack(static_cast<const CVXDrillRack&>(*read));
        else
            static_cast<CVXDrillRack&>(*converted).CopyFromAperList(static_cast<const CVXAperList&>(*read));
        read = std::move(converted);
    }
    target.SwapContents(*read);
    if (job && !target.GetJob())
        target.SetJob(job);
    target.ChangeVersion();
}
} // namespace

void CVXToolList::Serialize(CVXArchive& ar, CVXJob* job)
{
    if (ar.IsStoring())
        Store(*this, ar);
    else
        Load(*this, ar, job, true);
}

void CVXToolList::SerializeNonInteractive(CVXArchive& ar, CVXJob* job)
{
    if (ar.IsStoring())
        Store(*this, ar);
    else
        Load(*this, ar, job, false);
}

// The size test comes first, so a buffer shorter than the magic gives false without being read.
bool VXHasNativeToolListMagic(const char* data, size_t size)
{
    return size >= kToolListMagic.size() && std::memcmp(data, kToolListMagic.data(), kToolListMagic.size()) == 0;
}

// The result keeps the kind found in the file: there is no target to convert for, and no job is
// set on it.
std::unique_ptr<CVXToolList> VXReadNativeToolList(CVXArchive& ar)
{
    return Read(ar);
}
