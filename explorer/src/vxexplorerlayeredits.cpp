/*
 * Edits the layer structure of a job: it inserts data and physical layers, moves or copies them,
 * converts tables between apertures and drills, and sets view states and polarity. The moves work
 * on layer numbers, not pointers: the numbers of the chosen layers go to the job, the same vector
 * comes back naming the layers as placed, and each is then looked up again to set its physical
 * layer. Whatever is needed from a target is therefore read before the placing. A full job gives
 * false with a text in err, while an empty selection or a declined question gives true with
 * nothing changed.
 */
#include "explorer/vxexploreredits.h"

#include "explorer/vxexploreriter.h"
#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

namespace {

const QString kDataLayersFull = QStringLiteral("The database is full.\nTry consolodating or removing data layers.");
const QString kPhysicalLayersFull =
    QStringLiteral("The database is full.\nTry consolodating or removing physical layers.");
// These texts serve operations over several items, where the job can run out of room partway, so
// they admit that part of the work may be done.
const QString kCopyFull = QStringLiteral("The database is full, however some of the items may have been copied.");
const QString kMoveFull = QStringLiteral("The database is full.\nIt is likely that the move operation partially completed.");
const QString kConvertFull =
    QStringLiteral("The database is full, however some of the items may have successfully been converted.");

// An empty table slot gets a fresh empty table with its default name.
void RepairEmptyTable(CVXToolList* list, uint32_t nameId)
{
    // A table that already holds tools is left as it is, name included, because layers may be
    // using it.
    if (list && list->IsEmpty()) {
        list->ResetToNTools(0);
        list->SetName(LoadStr(nameId));
    }
}

// A new data layer at position n, or null (err set) when no slot is free.
CVXDataLayer* InsertDataLayer(CVXJob* job, int n, QString& err)
{
    // The insertion has to succeed before the lookup, since only then does number n name the new
    // layer and not the one that stood there.
    if (!job || !job->InsertEmptyDataLayerAboveNthDataLayer(n)) {
        err = kDataLayersFull;
        return nullptr;
    }
    return job->GetNthDataLayer(n);
}

// The numbers are positions in the job and are valid only until the next insertion or move, so
// they are collected right before PlaceLayers.
std::vector<int> NumbersOf(const std::vector<CVXDataLayer*>& layers)
{
    std::vector<int> numbers;
    numbers.reserve(layers.size());
    for (const CVXDataLayer* layer : layers)
        numbers.push_back(layer->GetLayerNum());
    return numbers;
}

// The listed layers moved (or copied) above position; numbers then name the layers placed.
bool PlaceLayers(CVXJob* job, std::vector<int>& numbers, int position, bool copy, QString& err)
{
    if (copy ? job->CopyListedDataLayersAboveNthDataLayer(numbers, position)
             : job->MoveListedDataLayersAboveNthDataLayer(numbers, position))
        return true;
    // The callers return at once on this failure, so no membership is changed for layers that did
    // get placed.
    err = copy ? kCopyFull : kMoveFull;
    return false;
}

// The slot right behind the target: a target numbered 4 gives 5. Without a target the answer is 0,
// the front of the list.
int PositionAfter(const CVXDataLayer* target)
{
    return target ? target->GetLayerNum() + 1 : 0;
}

// The physical layer a target data layer lies on (0 through, -1 none).
int PhysicalOf(const CVXDataLayer* target)
{
    return target ? target->GetPhysicalLayerMembership() : -1;
}

// Only the answer 1 counts as consent. The callers ask before placing anything, so a refusal
// leaves the job as it was.
bool AskConversion(CVXJob* job, bool toApertures)
{
    const QString text = toApertures
                             ? QStringLiteral("About to change Drill Table(s) into Aperture Table(s) \n Are you sure?")
                             : QStringLiteral("About to change Aperture Table(s) into Drill Table(s) \n Are you sure?");
    return job->LegacyOKOrCancel(text) == 1;
}

// Each listed layer gets a new table of the other kind made from its own; false (err set) when
// the slots ran out, the remaining layers keeping their tables. fixUp runs per layer after its
// table change (with whether it succeeded).
template <class FixUp>
bool ConvertLayerTables(CVXJob* job, const std::vector<int>& numbers, bool toApertures, int code, FixUp fixUp,
                        QString& err)
{
    // Once a request for a table fails, found stays false and no further table is asked for, but
    // the loop runs on so that fixUp still sees each remaining layer, with changed false.
    bool found = true;
    for (int n : numbers) {
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        bool changed = false;
        if (found) {
            int ok = 0;
            if (toApertures) {
                CVXAperList* made = job->GetNewAperList(ok);
                CVXDrillRack* old = layer->GetDrillRack();
                found = ok && made;
                // A layer without a table of the old kind is not a failure: changed stays false
                // for it and the conversion goes on with the next layer.
                if (found && old) {
                    // The new table is filled and named before the layer is switched to it. The
                    // old table is not removed here, so other layers that use it are not affected
                    // by the switch.
                    made->CopyFromRack(*old, 0);
                    made->SetName(CopyOfName(old->GetName()));
                    changed = layer->SetAperListNum(made->GetAperListNum(), 0, code, nullptr);
                }
            } else {
                CVXDrillRack* made = job->GetNewDrillRack(ok);
                CVXAperList* old = layer->GetAperList();
                found = ok && made;
                // The same steps in the other direction, from the layer's aperture table to a new
                // drill rack.
                if (found && old) {
                    made->CopyFromAperList(*old, 0);
                    made->SetName(CopyOfName(old->GetName()));
                    changed = layer->SetDrillRackNum(made->GetDrillRackNum(), 0, code, nullptr);
                }
            }
        }
        // This runs after the table change because the callers decide by its outcome whether the
        // layer may go to its new physical layer.
        fixUp(layer, changed);
    }
    if (!found)
        err = kConvertFull;
    return found;
}

// The visitors passed in here only collect layers or set view states. Placing layers renumbers
// them, so that waits until the walk is over.
template <class Iterator, class Visit>
void ForEachIterated(Iterator& it, Visit visit)
{
    while (it.Next())
        visit(it.GetCurrentLayer());
}

} // namespace

// ---- new layers ---------------------------------------------------------------------------------

bool NewDataLayer(CVXJob* job, int polarity, QString& err)
{
    // The front position matters to NewDataLayerOnPhysical, which finds the new layer again as
    // number 0.
    CVXDataLayer* layer = InsertDataLayer(job, 0, err);
    if (!layer)
        return false;
    layer->SetName(LoadStr(IDS_NEW_DATA_LAYER));
    layer->SetAperListNum(0, 1, 1002, nullptr);
    // The layer was just given aperture table 0, so that table must exist in a usable form even in
    // a job that has no tables yet.
    RepairEmptyTable(job->GetToolList(0), IDS_NEW_APERTURE_TABLE);
    layer->SetPolarity(polarity);
    return true;
}

bool NewDataLayerOnPhysical(CVXPhysicalLayer* physical, int polarity, QString& err)
{
    if (!NewDataLayer(physical->GetJob(), polarity, err))
        return false;
    // Number 0 is the layer NewDataLayer has just inserted. Nothing may be inserted between the
    // two calls.
    physical->GetJob()->GetNthDataLayer(0)->SetIsOnNthPhysicalLayer(physical->GetPhysicalLayerNum(), true);
    return true;
}

bool NewDataLayerLike(CVXDataLayer* like, int polarity, QString& err)
{
    CVXJob* job = like->GetJob();
    // The new layer goes directly behind its model: a model numbered 3 gives position 4. The model
    // lies before the insertion point and so keeps its number for the Copy below.
    const int position = like->GetLayerNum() + 1;
    CVXDataLayer* layer = InsertDataLayer(job, position, err);
    if (!layer)
        return false;
    layer->Copy(*like, 0, 0);
    // Name and polarity are set after Copy so that the model's own values cannot overwrite them.
    layer->SetName(LoadStr(IDS_NEW_DATA_LAYER));
    layer->SetPolarity(polarity);
    layer->ClearImportRecord();
    return true;
}

bool NewHolesRoutsLayer(CVXJob* job, QString& err)
{
    CVXDataLayer* layer = InsertDataLayer(job, 0, err);
    if (!layer)
        return false;
    layer->SetName(LoadStr(IDS_NEW_HOLE_ROUT_LAYER));
    layer->SetDrillRackNum(0, 1, 1002, nullptr);
    // Drill racks start at slot 128 of the job's tool lists, so list 128 is the rack 0 chosen in
    // the line before.
    RepairEmptyTable(job->GetToolList(128), IDS_NEW_DRILL_RACK);
    layer->ClearImportRecord();
    // Physical number 0 stands for through, which is where hole and rout layers belong unless
    // placed elsewhere.
    layer->SetIsOnNthPhysicalLayer(0, true);
    return true;
}

bool NewPhysicalLayer(CVXJob* job, QString& err)
{
    // Position 1 and not 0, so that physical layer 0, the one for through layers, keeps its
    // number.
    if (!job || !job->InsertEmptyPhysicalLayerAboveNthPhysicalLayer(1)) {
        err = kPhysicalLayersFull;
        return false;
    }
    job->GetNthPhysicalLayer(1)->SetName(LoadStr(IDS_NEW_PHYSICAL_LAYER));
    return true;
}

bool NewPhysicalLayerBelow(CVXPhysicalLayer* above, QString& err)
{
    CVXJob* job = above->GetJob();
    const int number = above->GetPhysicalLayerNum() + 1;
    // The settings are read first: the insertion moves the slots.
    const int type = above->GetType(), side = above->GetSide(), signal = above->GetSignalType();
    const uint8_t facesDown = above->GetFacesDown();
    if (!job->InsertEmptyPhysicalLayerAboveNthPhysicalLayer(number)) {
        err = kPhysicalLayersFull;
        return false;
    }
    CVXPhysicalLayer* layer = job->GetNthPhysicalLayer(number);
    layer->SetName(LoadStr(IDS_NEW_PHYSICAL_LAYER));
    layer->SetSignalType(signal);
    layer->SetFacesDown(facesDown);
    // A layer of type 1 does not pass on its side; the new layer gets side 3 instead. Other types
    // hand their side over unchanged.
    layer->SetSide(type == 1 ? 3 : side);
    layer->SetType(type);
    return true;
}

// ---- moves and copies ---------------------------------------------------------------------------

bool MoveDataLayers(const std::vector<CVXDataLayer*>& layers, CVXPhysicalLayer* physical, bool copy, QString& err)
{
    if (layers.empty())
        return true;
    CVXJob* job = layers.front()->GetJob();
    std::vector<int> numbers = NumbersOf(layers);
    if (!PlaceLayers(job, numbers, 0, copy, err))
        return false;
    // The numbers now name the moved layers, or the copies when copying, so originals that were
    // copied keep their membership. Clearing first leaves each placed layer on the given physical
    // layer alone, or on none when physical is null.
    for (int n : numbers) {
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        layer->ClearPhysicalLayerMembership();
        if (physical)
            layer->SetIsOnNthPhysicalLayer(physical->GetPhysicalLayerNum(), true);
    }
    return true;
}

bool MoveLayersToLayer(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy, QString& err)
{
    if (layers.empty())
        return true;
    CVXJob* job = layers.front()->GetJob();
    // The target's physical layer, read before the move changes the slots.
    const bool targetIsHoleRout = target && target->IsHoleOrRoutLayer();
    const int physical = PhysicalOf(target);
    std::vector<int> numbers = NumbersOf(layers);
    if (!PlaceLayers(job, numbers, PositionAfter(target), copy, err))
        return false;
    for (int n : numbers) {
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        layer->ClearPhysicalLayerMembership();
        // Only a real, non-through physical layer is taken over. With no target (physical is -1),
        // a through target (0) or a hole or rout target, the placed layers stay unassigned.
        if (target && !targetIsHoleRout && physical > 0)
            layer->SetIsOnNthPhysicalLayer(physical, true);
    }
    return true;
}

bool MoveHolesRoutsLayers(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy, QString& err)
{
    if (layers.empty())
        return true;
    CVXJob* job = layers.front()->GetJob();
    // Read before the placing, which may change the layer that the target's slot holds.
    const bool targetUnassigned = target && !target->IsOnAnyPhysicalLayer();
    std::vector<int> numbers = NumbersOf(layers);
    if (!PlaceLayers(job, numbers, PositionAfter(target), copy, err))
        return false;
    for (int n : numbers) {
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        // An unassigned target makes the placed layers unassigned too. Otherwise a layer that
        // already lies on some physical layer keeps that, so a plain reordering does not lose it,
        // and only an unassigned one becomes through.
        if (targetUnassigned) {
            layer->ClearPhysicalLayerMembership();
        } else if (!layer->IsOnAnyPhysicalLayer()) {
            layer->ClearPhysicalLayerMembership();
            layer->SetIsOnNthPhysicalLayer(0, true);
        }
    }
    return true;
}

bool MoveHolesRoutsLayersToLayer(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy,
                                 QString& err)
{
    if (layers.empty())
        return true;
    CVXJob* job = layers.front()->GetJob();
    const int physical = PhysicalOf(target);
    // Conversion is needed only when the target lies on a physical layer; next to an unassigned
    // target, hole and rout layers can keep their drill tables.
    const bool converts = target && target->IsOnAnyPhysicalLayer();
    if (converts && !AskConversion(job, true))
        return true;
    std::vector<int> numbers = NumbersOf(layers);
    if (!PlaceLayers(job, numbers, PositionAfter(target), copy, err))
        return false;
    if (!converts) {
        for (int n : numbers)
            job->GetNthDataLayer(n)->ClearPhysicalLayerMembership();
        return true;
    }
    return ConvertLayerTables(
        job, numbers, true, 11,
        [physical](CVXDataLayer* layer, bool changed) {
            // A layer that got no aperture table keeps its old membership, although it already
            // stands at its new position.
            if (!changed)
                return;
            layer->ClearPhysicalLayerMembership();
            if (physical > 0)
                layer->SetIsOnNthPhysicalLayer(physical, true);
        },
        err);
}

bool MoveHolesRoutsLayersToPhysical(const std::vector<CVXDataLayer*>& layers, CVXPhysicalLayer* physical, bool copy,
                                    QString& err)
{
    if (layers.empty())
        return true;
    CVXJob* job = layers.front()->GetJob();
    if (!AskConversion(job, true))
        return true;
    std::vector<int> numbers = NumbersOf(layers);
    if (!PlaceLayers(job, numbers, 0, copy, err))
        return false;
    // A null physical gives -1, which leaves the layers unassigned. Number 0 is accepted here,
    // unlike in MoveHolesRoutsLayersToLayer, where only numbers above 0 are.
    const int number = physical ? physical->GetPhysicalLayerNum() : -1;
    return ConvertLayerTables(
        job, numbers, true, 1002,
        [number](CVXDataLayer* layer, bool) {
            // The membership changes for each placed layer, whether or not its table was
            // converted.
            layer->ClearPhysicalLayerMembership();
            if (number >= 0)
                layer->SetIsOnNthPhysicalLayer(number, true);
        },
        err);
}

bool MoveLayersToHolesRoutsLayer(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy,
                                 QString& err)
{
    if (layers.empty())
        return true;
    // An unassigned target needs no drill tables, so this becomes an ordinary move without
    // question or conversion.
    if (target && !target->IsOnAnyPhysicalLayer())
        return MoveLayersToLayer(layers, target, copy, err);
    CVXJob* job = layers.front()->GetJob();
    if (!AskConversion(job, false))
        return true;
    std::vector<int> numbers = NumbersOf(layers);
    if (!PlaceLayers(job, numbers, PositionAfter(target), copy, err))
        return false;
    return ConvertLayerTables(
        job, numbers, false, 11,
        [](CVXDataLayer* layer, bool changed) {
            if (!changed)
                return;
            // Only a layer that really received a drill rack becomes through; the others keep both
            // table and membership.
            layer->ClearPhysicalLayerMembership();
            layer->SetIsOnNthPhysicalLayer(0, true);
        },
        err);
}

bool UnassignPhysicalLayers(const std::vector<CVXPhysicalLayer*>& physicals, bool copy, QString& err)
{
    if (physicals.empty())
        return true;
    CVXJob* job = physicals.front()->GetJob();
    std::vector<int> numbers;
    for (const CVXPhysicalLayer* physical : physicals) {
        CVXExplorerPhysLayersDataLayerIterator it(job, 0, physical->GetPhysicalLayerNum());
        ForEachIterated(it, [&](CVXDataLayer* layer) {
            // A data layer can lie on several of the chosen physical layers. If layer 7 lies on
            // physical layers 2 and 3, it is met twice but listed once, so it is placed only once.
            if (std::find(numbers.begin(), numbers.end(), layer->GetLayerNum()) == numbers.end())
                numbers.push_back(layer->GetLayerNum());
        });
    }
    if (!numbers.empty()) {
        if (!PlaceLayers(job, numbers, 0, copy, err))
            return false;
        for (int n : numbers)
            job->GetNthDataLayer(n)->ClearPhysicalLayerMembership();
    }
    // The contents go last, after the data layers have been taken off, and only for a move. A
    // failed placing returns earlier and leaves the physical layers untouched.
    if (!copy)
        for (CVXPhysicalLayer* physical : physicals)
            physical->DeleteContents();
    return true;
}

bool MovePhysicalLayers(const std::vector<CVXPhysicalLayer*>& layers, CVXPhysicalLayer* target, bool copy,
                        QString& err)
{
    if (layers.empty())
        return true;
    CVXJob* job = layers.front()->GetJob();
    std::vector<int> numbers;
    for (const CVXPhysicalLayer* layer : layers)
        numbers.push_back(layer->GetPhysicalLayerNum());
    // Without a target the layers go to position 1, behind physical layer 0; behind a target
    // numbered 2 they go to position 3.
    const int position = target ? target->GetPhysicalLayerNum() + 1 : 1;
    if (copy ? job->CopyListedPhysicalLayersAboveNthPhysicalLayer(numbers, position)
             : job->MoveListedPhysicalLayersAboveNthPhysicalLayer(numbers, position))
        return true;
    err = copy ? kCopyFull : kMoveFull;
    return false;
}

// ---- view states ---------------------------------------------------------------------------------

bool SetDataLayerMode(CVXDataLayer* layer, int state)
{
    // Any state other than these two is treated as editable, and only these two also change the
    // edit codes.
    if (state == kVXViewHidden || state == kVXViewOnly) {
        layer->SetViewState(state);
        layer->ChangeEditCodes(2, 16, 0, 0);
    } else {
        layer->SetViewState(kVXViewEditable);
    }
    return true;
}

bool SetPhysicalLayerMode(CVXPhysicalLayer* physical, int state)
{
    // State 1 means view only and 0 hidden; every other value makes the layers editable.
    if (state == 1)
        physical->SetDataLayersViewOnly();
    else if (state == 0)
        physical->SetDataLayersHidden();
    else
        physical->SetDataLayersEditable();
    return true;
}

bool SetUnassignedLayersMode(CVXJob* job, int state, QString&)
{
    CVXExplorerUnassignedDataLayerIterator it(job);
    ForEachIterated(it, [state](CVXDataLayer* layer) { SetDataLayerMode(layer, state); });
    return true;
}

bool SetHolesRoutsLayersMode(CVXJob* job, int state, QString&)
{
    CVXExplorerHolesRoutsDataLayerIterator it(job);
    ForEachIterated(it, [state](CVXDataLayer* layer) { SetDataLayerMode(layer, state); });
    return true;
}

bool SetPhysicalLayersMode(CVXJob* job, int state, QString&)
{
    // The iterator yields numbers, so each physical layer is looked up again before its mode is
    // set.
    CVXExplorerPhysLayersIterator it(job);
    while (it.Next())
        if (!SetPhysicalLayerMode(job->GetNthPhysicalLayer(it.GetCurrentPhysicalLayer()), state))
            return false;
    return true;
}

bool SetAllLayersMode(CVXJob* job, int state, QString& err)
{
    // The groups are handled in this order, and a group that reports false stops those after it.
    return SetUnassignedLayersMode(job, state, err) && SetPhysicalLayersMode(job, state, err)
           && SetHolesRoutsLayersMode(job, state, err);
}

bool InvertPhysicalLayerPolarity(CVXPhysicalLayer* physical, QString& err)
{
    err.clear();
    // The layers are collected first because the loop below must know which one is last.
    std::vector<CVXDataLayer*> layers;
    CVXExplorerPhysLayersDataLayerIterator it(physical->GetJob(), 0, physical->GetPhysicalLayerNum());
    ForEachIterated(it, [&](CVXDataLayer* layer) { layers.push_back(layer); });
    for (size_t i = 0; i < layers.size(); ++i) {
        // Three positive layers become composite, composite and negative; a second call turns all
        // three back to positive. Any layer that is not positive becomes positive wherever it
        // stands, so a mixed set does not return to its start after two calls.
        if (layers[i]->GetPolarity() == kVXPolarityPositive)
            layers[i]->SetPolarity(i + 1 == layers.size() ? kVXPolarityNegative : kVXPolarityComposite);
        else
            layers[i]->SetPolarity(kVXPolarityPositive);
    }
    return true;
}
