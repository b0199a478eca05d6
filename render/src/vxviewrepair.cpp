/*
 * Holds the highlight points, two nets, four display parameters and a dimming amount for the whole
 * process. The values live in a function-local static rather than in the object, so every
 * CVXViewRepair reads and writes the same state. Freeing the object and getting a new one keeps
 * the values; ResetState restores the defaults. Access isn't locked, so threads must take turns.
 */
#include "render/vxviewrepair.h"

#include <array>
#include <memory>

namespace {

struct RepairState {
    std::vector<CVXPoint> points;
    CVXViewRepair::Net nets[2];
    std::array<int, 4> params{1, 0, 1, 1};
    std::vector<std::array<int, 4>> saved;
    double dimming = 0.25;
};

RepairState& State()
{
    static RepairState state;
    return state;
}

std::unique_ptr<CVXViewRepair>& Global()
{
    static std::unique_ptr<CVXViewRepair> repair;
    return repair;
}

} // namespace

CVXViewRepair::CVXViewRepair() = default;

const std::vector<CVXPoint>& CVXViewRepair::GetHighlightSet() const { return State().points; }
int CVXViewRepair::GetHighlightPointCount() const { return int(State().points.size()); }
void CVXViewRepair::SetHighlightSet(std::vector<CVXPoint> points) { State().points = std::move(points); }

// Either pointer may be null. The result counts nets with a nonzero code, not filled leading
// slots: if only the second is set, it is 1.
int CVXViewRepair::GetHighlightNets(Net* first, Net* second) const
{
    const RepairState& s = State();
    if (first)
        *first = s.nets[0];
    if (second)
        *second = s.nets[1];
    return (s.nets[0].netCode != 0) + (s.nets[1].netCode != 0);
}

void CVXViewRepair::SetHighlightNets(const Net& first, const Net& second)
{
    State().nets[0] = first;
    State().nets[1] = second;
}

int CVXViewRepair::GetDisplayParam1() const { return State().params[0]; }
int CVXViewRepair::GetDisplayParam2() const { return State().params[1]; }
int CVXViewRepair::GetDisplayParam3() const { return State().params[2]; }
int CVXViewRepair::GetDisplayParam4() const { return State().params[3]; }
void CVXViewRepair::SetDisplayParams(int p1, int p2, int p3, int p4) { State().params = {p1, p2, p3, p4}; }
void CVXViewRepair::PushDisplayParams() { State().saved.push_back(State().params); }

void CVXViewRepair::PopDisplayParams()
{
    RepairState& s = State();
    // A pop without a matching push leaves the current parameters alone.
    if (s.saved.empty())
        return;
    s.params = s.saved.back();
    s.saved.pop_back();
}

double CVXViewRepair::GetDimmingAmount() const { return State().dimming; }
void CVXViewRepair::SetDimmingAmount(double amount) { State().dimming = amount; }

// This also empties the stack of saved parameters, so a pop still outstanding then does nothing.
void CVXViewRepair::ResetState() { State() = RepairState(); }

CVXViewRepair* GetViewRepair()
{
    std::unique_ptr<CVXViewRepair>& g = Global();
    if (!g)
        g = std::make_unique<CVXViewRepair>();
    return g.get();
}

// Pointers from GetViewRepair dangle after this; the next call there creates a new object.
void FreeViewRepair() { Global().reset(); }
