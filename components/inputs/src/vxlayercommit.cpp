// The commit of a built layer into the job: its tool list, a data layer slot, the records, the
// import record and the layer's place in the stack. The building itself is vxlayerbuilder.cpp.
#include "vxlayerbuilder.h"

#include "vxip/vxinputs.h"

#include "vxdb/vxjob.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The layer's tool list: the file's own tools copied into a new table (or the one a reload
// emptied), or the job's table the file's codes select. False, with the error in r, when there is
// none to take; nothing is changed then.
bool TakeToolList(CVXJob* job, VXLayerBuilder& built, const VXCommitParams& p, VXCommitResult& r,
                  CVXToolList** out)
{
    CVXToolList* list = nullptr;
    if (built.OwnsTools()) {
        const CVXToolList* src = built.Tools();
        const bool drill = src->GetKind() == TOOLLIST_DRILL;
        int ok = 0;
        CVXToolList* emptied = p.reuseListSlot >= 0 ? job->GetToolList(p.reuseListSlot) : nullptr;
        if (emptied && emptied->GetKind() == src->GetKind() && emptied->GetNTools() == 0)
            list = emptied;
        else
            list = drill ? static_cast<CVXToolList*>(job->GetNewDrillRack(ok)) : static_cast<CVXToolList*>(job->GetNewAperList(ok));
        if (!list) {
            r.error = QStringLiteral("The database is full; no free %1 slot.")
                          .arg(drill ? QStringLiteral("drill table") : QStringLiteral("aperture table"));
            return false;
        }
        list->CopyFrom(*src);
        list->SetName(QFileInfo(p.path).completeBaseName());
        list->SetFileName(p.archivePath.isEmpty() ? p.path : p.archivePath);
        list->SetAttribute(list->GetAttribute() | 1u);
        r.createdList = true;
    } else {
        list = job->GetToolList(p.externalListSlot);
        // The tools of the codes the table lacked follow the tools it had when the file was read.
        if (!built.MissingCodes().empty() && (!list || list->GetNTools() != built.ExternalToolCount())) {
            r.error = QStringLiteral("%1: the tool table changed while the file was read; import it again.")
                          .arg(QFileInfo(p.path).fileName());
            return false;
        }
    }
    *out = list;
    return true;
}

// The data layer slot the file fills: the one a reload emptied, or a new one at the top. -1, with
// the error in r, when no slot is free; a table made for the file is emptied again then.
int TakeLayerSlot(CVXJob* job, const VXCommitParams& p, VXCommitResult& r, CVXToolList* list)
{
    int slot = p.reuseSlot;
    // A reload refills a slot in place; records of an older edit would no longer fit it.
    if (slot >= 0)
        job->GetUndoJournal().Clear();
    if (slot < 0) {
        if (!job->InsertEmptyDataLayerAboveNthDataLayer(0)) {
            if (r.createdList)
                list->Init();
            r.error = QStringLiteral("The database is full; no free %1 slot.").arg(QStringLiteral("data layer"));
            return -1;
        }
        slot = 0;
    }
    return slot;
}

// The codes the job's table lacked become its tools, undefined, for the user to size.
void AddMissingTools(CVXToolList* list, const std::vector<int32_t>& codes)
{
    for (int32_t code : codes) {
        CVXTool* t = list->AppendNewTool();
        if (!t)
            break; // room was counted when the file was read
        t->SetToolSelectCode(std::clamp(code, 0, 65534));
        t->SetUndefined(true);
    }
}

// The staged records in file order, their nets turned from the file's to the job's.
void AppendObjects(CVXJob* job, const VXLayerBuilder& built, CVXDataLayer* layer)
{
    // Nets of the file to the job's codes.
    std::vector<int> netMap(built.NetNames().size() + 1, 0);
    for (size_t i = 0; i < built.NetNames().size(); ++i)
        netMap[i + 1] = job->GetOrAddNet(built.NetNames()[i]);
    // Without nets every staged record holds net 0 already and goes in as it is.
    const bool mapNets = !built.NetNames().empty();
    auto mapNet = [&](CVXDrawObj& o) {
        const int local = o.GetNetCode();
        o.SetNetCodeRaw(local > 0 && size_t(local) < netMap.size() ? netMap[size_t(local)] : 0);
    };

    // The batch ends however the appends end (memory can run out on a large file).
    struct Batch {
        CVXDataLayer* layer;
        explicit Batch(CVXDataLayer* l) : layer(l) { layer->BeginAppendBatch(); }
        ~Batch() { layer->EndAppendBatch(); }
    };
    std::optional<Batch> batch(std::in_place, layer);
    std::vector<CVXLineObj> poly;
    const CVXPointObj* points = built.Points().data();
    const CVXLineObj* lines = built.Lines().data();
    const CVXLineObj* polyRecords = built.PolygonRecords().data();
    for (uint32_t e : built.Order()) {
        const uint32_t kind = e >> 30, idx = e & ((1u << 30) - 1);
        if (kind == 0) {
            CVXPointObj o = points[idx];
            if (mapNets)
                mapNet(o);
            layer->AppendPoint(o);
        } else if (kind == 1) {
            const CVXLineObj& head = lines[idx];
            if (head.IsArcHead()) {
                CVXLineObj arc[2] = {head, lines[idx + 1]};
                if (mapNets)
                    mapNet(arc[0]);
                layer->AppendArc(arc);
            } else {
                CVXLineObj l = head;
                if (mapNets)
                    mapNet(l);
                layer->AppendLine(l);
            }
        } else {
            const VXStagedPolygon& sp = built.Polygons()[idx];
            if (!mapNets) {
                layer->AppendPolygon(polyRecords + sp.first, sp.count);
                continue;
            }
            poly.assign(polyRecords + sp.first, polyRecords + sp.first + sp.count);
            for (CVXLineObj& l : poly)
                if (l.x0 != kVXMarkerArcContinuation)
                    mapNet(l);
            layer->AppendPolygon(poly);
        }
    }
    batch.reset();
}

// Where the layer came from, for a reload, and the reader's messages.
CVXImportRecord& RecordImport(CVXJob* job, VXLayerBuilder& built, const VXCommitParams& p, VXCommitResult& r,
                              CVXDataLayer* layer)
{
    r.loadContext = job->AllocateLoadContext();
    CVXImportRecord& rec = layer->ImportRecord();
    rec.path = p.archivePath.isEmpty() ? p.path : p.archivePath;
    rec.archiveMember = p.archivePath.isEmpty() ? QString() : p.archiveMember;
    rec.flavour = p.flavor;
    rec.loadParameters = p.loadParameters;
    rec.toolListSlot = r.toolListSlot;
    rec.importMark = true;
    rec.loadContext = r.loadContext;
    layer->SetLoadResults(built.TakeResults());
    return rec;
}

// A new layer's name, colour, view state and polarity. A reloaded layer keeps its own (the user
// may have inverted it).
void PresentNewLayer(const VXLayerBuilder& built, const VXCommitParams& p, int loadContext, CVXDataLayer* layer)
{
    layer->SetName(QFileInfo(p.path).fileName());
    const int colour = 1 + (loadContext % 15);
    layer->SetPointColor(colour);
    layer->SetLineColor(colour);
    layer->SetViewState(kVXViewEditable);
    layer->SetPolarity(built.Negative() ? kVXPolarityNegative : kVXPolarityPositive);
}

// What a file is in the layer stack: a physical layer's type and side, and a copper layer's number
// where the file gives one (-1 where unknown).
struct VXFileLayerKind {
    int type = -1, side = 3, number = -1;
};

// From the file's function attribute.
VXFileLayerKind KindFromFileFunction(const std::vector<QString>& ff)
{
    int type = -1, side = 3, number = -1;
    if (!ff.empty()) {
        const QString f = ff[0];
        if (f == "Copper" && ff.size() >= 2 && ff[1].startsWith('L')) {
            type = 2;
            number = ff[1].mid(1).toInt();
            if (ff.size() >= 3)
                side = ff[2] == "Top" ? 0 : ff[2] == "Bot" ? 1 : 2;
        } else if (f == "Soldermask" || f == "Legend" || f == "Paste") {
            type = f == "Soldermask" ? 3 : f == "Legend" ? 4 : 5;
            side = ff.size() >= 2 && ff[1] == "Bot" ? 1 : 0;
        } else if (f == "Profile") {
            type = 8;
            side = 3;
        }
    }
    return {type, side, number};
}

// From the file's extension, then common words in its name.
VXFileLayerKind KindFromFileName(const QString& path)
{
    int type = -1, side = 3;
    const QString name = QFileInfo(path).fileName().toLower();
    const QString ext = QFileInfo(path).suffix().toLower();
    struct E {
        const char* ext;
        int type, side;
    } const table[] = {{"gtl", 2, 0}, {"gbl", 2, 1}, {"gts", 3, 0}, {"gbs", 3, 1}, {"gto", 4, 0},
                       {"gbo", 4, 1}, {"gtp", 5, 0}, {"gbp", 5, 1}, {"gko", 8, 3}, {"gm1", 8, 3}};
    for (const E& e : table)
        if (ext == QLatin1String(e.ext))
            type = e.type, side = e.side;
    if (type < 0 && ext.size() >= 2 && ext[0] == 'g' && ext.mid(1).toInt() > 0) {
        type = 2, side = 2; // inner copper .G1, .G2, ...
    }
    if (type < 0) {
        const bool top = name.contains("top"), bot = name.contains("bot");
        if (name.contains("outline") || name.contains("edge"))
            type = 8, side = 3;
        else if (name.contains("mask"))
            type = 3, side = bot ? 1 : 0;
        else if (name.contains("silk") || name.contains("legend"))
            type = 4, side = bot ? 1 : 0;
        else if (name.contains("paste"))
            type = 5, side = bot ? 1 : 0;
        else if (name.contains("inner"))
            type = 2, side = 2;
        else if (top || bot || name.contains("copper"))
            type = 2, side = bot ? 1 : 0;
    }
    return {type, side, -1};
}

// The physical layer of that number, else the first of that type and side, else the next unused;
// -1 when the stack is full.
int FindPhysicalLayer(const CVXJob* job, const VXFileLayerKind& kind)
{
    const int type = kind.type, side = kind.side, number = kind.number;
    int target = -1;
    if (number >= 1 && number < kVXPhysicalLayerSlots) {
        target = number;
    } else if (type >= 0 && side != 2) {
        for (int n = 1; n < kVXPhysicalLayerSlots && target < 0; ++n) {
            const CVXPhysicalLayer* pl = job->GetNthPhysicalLayer(n);
            if (pl->GetType() == type && pl->GetSide() == side)
                target = n;
        }
    }
    if (target < 0) {
        const int next = job->GetLastUsedPhysicalLayer() + 1;
        if (next < kVXPhysicalLayerSlots)
            target = next;
    }
    return target;
}

// Placed by the library: the file's function, then common names, then a new layer. The physical
// layer the layer joined, or -1 (with a warning in its results) when none was free.
int PlaceByLibrary(CVXJob* job, const VXLayerBuilder& built, const VXCommitParams& p, CVXDataLayer* layer)
{
    VXFileLayerKind kind = KindFromFileFunction(built.FileFunction());
    if (kind.type < 0)
        kind = KindFromFileName(p.path);
    const int target = FindPhysicalLayer(job, kind);
    if (target >= 1) {
        CVXPhysicalLayer* pl = job->GetNthPhysicalLayer(target);
        if (pl->IsPlaceholder()) {
            pl->SetName(QFileInfo(p.path).completeBaseName());
            if (kind.type >= 0) {
                pl->SetType(kind.type);
                pl->SetSide(kind.side);
            }
        }
        layer->SetIsOnNthPhysicalLayer(target, true);
        job->UpdateLastUsed();
        return target;
    }
    auto w = std::make_unique<CVXResult>(QStringLiteral("No free physical layer; the layer stays unassigned"),
                                         layer->GetLoadResults(), 2);
    w->SetSeverity(1);
    if (layer->GetLoadResults())
        layer->GetLoadResults()->AppendChild(std::move(w));
    return -1;
}

// A new layer's membership by the destination the user chose: a hole or rout layer spans the
// layers its file function gives, else it goes through the board (physical layer 0). The physical
// layer it joined (the first of a span), or -1.
int JoinByDestination(CVXJob* job, const VXLayerBuilder& built, const VXCommitParams& p, CVXDataLayer* layer)
{
    int phys = -1;
    switch (p.destination) {
    case IMPDEST_HOLES_ROUTS: {
        int from = 0, to = 0;
        const auto& ff = built.FileFunction();
        if (ff.size() >= 3 && (ff[0] == "Plated" || ff[0] == "NonPlated")) {
            bool a = false, b = false;
            from = ff[1].toInt(&a);
            to = ff[2].toInt(&b);
            if (!a || !b || from < 1 || to > 127 || from > to)
                from = to = 0;
        }
        if (from > 0) {
            for (int n = from; n <= to; ++n)
                layer->SetIsOnNthPhysicalLayer(n, true);
            phys = from;
        } else {
            layer->SetIsOnNthPhysicalLayer(0, true);
            phys = 0;
        }
        break;
    }
    case IMPDEST_PHYSICAL_LAYER:
        if (p.physLayer >= 1 && p.physLayer < kVXPhysicalLayerSlots) {
            layer->SetIsOnNthPhysicalLayer(p.physLayer, true);
            phys = p.physLayer;
        }
        break;
    case IMPDEST_PHYSICAL_LAYERS:
        phys = PlaceByLibrary(job, built, p, layer);
        break;
    default:
        break;
    }
    return phys;
}

} // namespace

VXCommitResult VXCommitLayer(VXLayerBuilder& built, const VXCommitParams& p)
{
    VXCommitResult r;
    CVXJob* job = p.job;
    if (!job) {
        r.error = QStringLiteral("No job to import into.");
        return r;
    }
    // Check every slot first, so a refusal changes nothing.
    if (p.reuseSlot < 0 && !job->GetNthDataLayer(kVXDataLayerSlots - 1)->IsBlank()) {
        r.error = QStringLiteral("The database is full; no free %1 slot.").arg(QStringLiteral("data layer"));
        return r;
    }
    CVXToolList* list = nullptr;
    if (!TakeToolList(job, built, p, r, &list))
        return r;
    r.toolListSlot = list ? list->GetToolListNumber() : -1;
    const int slot = TakeLayerSlot(job, p, r, list);
    if (slot < 0)
        return r;

    CVXDataLayer* layer = job->GetNthDataLayer(slot);
    if (r.toolListSlot >= 0)
        layer->SetToolListNum(r.toolListSlot);
    AddMissingTools(list, built.MissingCodes());
    AppendObjects(job, built, layer);
    for (const CVXPoint& off : built.Placements())
        layer->AddStepAndRepeat(off, 0);
    layer->UpdateExtents(2);

    CVXImportRecord& rec = RecordImport(job, built, p, r, layer);
    if (p.reuseSlot < 0)
        PresentNewLayer(built, p, r.loadContext, layer);
    const int phys = p.reuseSlot < 0 ? JoinByDestination(job, built, p, layer) : layer->GetPhysicalLayerMembership();
    rec.physicalLayer = phys;
    r.physLayer = phys;
    r.layerSlot = slot;
    job->UpdateLastUsed();
    job->SetLoadState(3);
    job->SetRefreshPending(true);
    job->ChangeVersion();
    r.ok = true;
    return r;
}
