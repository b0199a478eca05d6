#pragma once
// A small job for the editing tests: one aperture list (a round, a square and a rectangular
// tool), a top layer with pads, traces, an arc and a square polygon, a bottom layer with pads,
// and the scripted dialogs and prompter installed for each test.

#include <gtest/gtest.h>

#include <QByteArray>

#include <memory>

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxprompter.h"
#include "vxje/vxjobeditor.h"

inline constexpr int32_t kMm = 1'000'000;

// Workfile bytes of the job.
QByteArray SaveBytes(CVXJob& job);

// Layer 0 (physical layer 1, top): round pads at (10,10) and (20,10) mm (tool 0), a square
// pad at (30,10) (tool 1), a trace (0,0)-(10,0) (tool 0), an arc from (40,0) to (30,10) about
// (30,0) counter-clockwise, and a square polygon (50,0)-(60,10). Layer 1 (physical layer 2,
// bottom): a round pad at (10,10). Tools: 0 round 1 mm, 1 square 2 mm, 2 rectangle 2 x 1 mm.
std::unique_ptr<CVXJob> MakeEditJob(IVXDocument* doc = nullptr);

// Marks every object of the job (not an edit).
void MarkAll(CVXJob& job);

class EditTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VXScriptedEditDialogs dialogs;
    VXScriptedPrompter prompter;
    IVXEditDialogs* previousDialogs = nullptr;
    IVXPrompter* previousPrompter = nullptr;
};

// The records of a layer's live objects, for comparing effects: points as (x, y, flags),
// lines as their end points.
struct PadAt {
    int32_t x, y;
    unsigned orient;
    friend bool operator==(const PadAt&, const PadAt&) = default;
};
std::vector<PadAt> LivePads(CVXDataLayer* layer);
