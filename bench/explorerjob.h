#pragma once
// The explorer's large job for the benchmarks: 256 non-blank data layers (the generator's 120
// signal layers, then hole/rout and unassigned layers), 127 physical layers and 384 listed tables,
// every item shown and selected. Arg(10) has ten times the objects of Arg(1).

#include "vx/resources.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxsynth.h"
#include "vxdb/vxtool.h"

#include <QApplication>

#include <map>
#include <memory>

namespace explorerbench {


inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "lumora-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The program's own folder texts and menus.
inline vx::ResourceProvider& Resources()
{
    static vx::FolderResourceProvider resources(QStringLiteral(":/lumora"));
    vx::SetResourceProvider(&resources);
    return resources;
}

inline std::unique_ptr<CVXJob> MakeJob(int scale)
{
    VXSynthRecipe recipe = VXSynthRecipe::Board();
    recipe.signalLayers = 120;
    recipe.pads = 4'000 * scale;
    recipe.traces = 4'000 * scale;
    recipe.arcs = 0;
    recipe.polygons = 0;
    recipe.holes = 20'000 * scale;
    recipe.routs = 0;
    recipe.testPoints = 0;
    recipe.parts = 0;
    std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(recipe);
    // The rest of the slots: hole/rout layers on the physical layers, then unassigned layers.
    int drill = 0;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        if (!layer->IsBlank())
            continue;
        if (drill < 60) {
            layer->SetToolListNum(128 + (drill % 128));
            layer->SetIsOnNthPhysicalLayer(1 + drill % 126, true);
            layer->SetName(QStringLiteral("Blind %1").arg(drill++));
        } else {
            layer->SetToolListNum(slot % 128);
            layer->SetName(QStringLiteral("Scratch %1").arg(slot));
        }
        layer->AppendPoint(CVXPointObj::Make(slot * 1000, 0, 0));
        job->NoteDataLayerChanged(slot);
    }
    for (int n = 1; n < kVXPhysicalLayerSlots; ++n) {
        CVXPhysicalLayer* physical = job->GetNthPhysicalLayer(n);
        if (physical->GetName().isEmpty())
            physical->SetName(QStringLiteral("Layer %1").arg(n));
        if (physical->GetType() == 1)
            physical->SetType(2);
    }
    for (int slot = 0; slot < kVXBOMSlot; ++slot) {
        CVXToolList* list = job->GetToolList(slot);
        if (list->IsEmpty())
            list->SetName(QStringLiteral("Table %1").arg(slot));
    }
    job->UpdateLastUsed();
    // Everything shown and selected.
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot)
        job->GetNthDataLayer(slot)->explorerShown = job->GetNthDataLayer(slot)->explorerSelected = 1;
    for (int n = 0; n < kVXPhysicalLayerSlots; ++n)
        job->GetNthPhysicalLayer(n)->explorerShown = job->GetNthPhysicalLayer(n)->explorerSelected = 1;
    for (int slot = 0; slot < kVXBOMSlot; ++slot)
        job->GetToolList(slot)->explorerShown = job->GetToolList(slot)->explorerSelected = 1;
    return job;
}

inline CVXJob& Job(int scale)
{
    static std::map<int, std::unique_ptr<CVXJob>> jobs;
    std::unique_ptr<CVXJob>& job = jobs[scale];
    if (!job)
        job = MakeJob(scale);
    return *job;
}

} // namespace explorerbench
