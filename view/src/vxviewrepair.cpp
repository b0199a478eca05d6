/*
 * Holds the DFM result, the highlighted nets and points, the display parameters and the two
 * interface objects in one process-wide state. State() creates it on first use, and the CVXViewDFM
 * and CVXViewRepair methods here read and write through it. Showing a result or highlighting a net
 * also updates the document's views; the parameter setters only store. FreeViewRepairState
 * destroys all of it, so pointers from GetViewRepair, GetViewDFM and ColorTable end there, and a
 * later call starts again from the defaults.
 */
#include "view/vxviewrepair.h"

#include "view/vxview.h"

#include "render/vxcolor.h"

#include "document/docshell.h"
#include "vx/document.h"
#include "vxdb/vxjob.h"

#include <QColor>

#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr std::array<int, 4> kDefaultParams{1, 0, 1, 1};

// Everything the view family keeps for the DFM and repair marks, in one place.
struct VXViewRepairState {
    CVXDFMResult dfmResult;
    VXHighlightNet nets[2]; // highlighted net 1 and net 2
    std::vector<CVXPoint> highlightSet;
    std::array<int, 4> params = kDefaultParams;
    // Starts equal to params, so a pop without an earlier push yields 1, 0, 1, 1.
    std::array<int, 4> savedParams = kDefaultParams;
    double dimFraction = 0.25;
    std::unique_ptr<CVXColor> colorTable;
    std::unique_ptr<CVXViewRepair> viewRepair;
    std::unique_ptr<CVXViewDFM> viewDFM;
};

// Hands out the owning pointer itself, so the freeing functions can test for a state without
// creating one.
std::unique_ptr<VXViewRepairState>& StateSlot()
{
    static std::unique_ptr<VXViewRepairState> state;
    return state;
}

VXViewRepairState& State()
{
    std::unique_ptr<VXViewRepairState>& s = StateSlot();
    if (!s)
        s = std::make_unique<VXViewRepairState>();
    return *s;
}

// The graphical view that is active in the main window, if any.
CVXView* ActiveView()
{
    IVXAppServices* services = VXGetProcessAppServices();
    // The cast gives null when the active view is of another kind, so callers must test the
    // result.
    return services ? dynamic_cast<CVXView*>(services->GetActiveView()) : nullptr;
}

} // namespace

// ---- DFM result ----

void CVXViewDFM::ShowDFMResult(bool clearFirst, CVXJob* job, const CVXDFMResult* result)
{
    VXViewRepairState& s = State();
    if (clearFirst)
        s.dfmResult.Clear();
    // A null result ends here: with clearFirst the call has just cleared, without it the stored
    // result stays.
    if (!result)
        return;
    s.dfmResult = *result;
    const CVXDFMResult& r = s.dfmResult;
    // The markers always follow the result, so that a repaint never shows the points of an
    // earlier one.
    CVXViewInfo& info = VXViewInfo();
    // With one flag set both markers hold that flag's point: flag2 alone puts point2 in both. With
    // both set they hold point1 and point2.
    info.markers[0] = r.flag1 ? r.point1 : r.point2;
    info.markers[1] = r.flag2 ? r.point2 : r.point1;
    if (!r.flag1 && !r.flag2)
        return;
    IVXDocument* doc = job ? job->GetDocument() : nullptr;
    if (!doc)
        return;
    CVXPoint location = r.flag1 ? r.point1 : r.point2;
    // Two flagged points send the view to the middle between them.
    if (r.flag1 && r.flag2)
        location = CVXRect(r.point1.x, r.point1.y, r.point2.x, r.point2.y).CenterPoint();
    // The location must be set before GoToCurrentLocation, which takes the view to it.
    job->SetCurrentLocation(location);
    if (CVXView* view = ActiveView())
        view->GoToCurrentLocation(false);
    doc->UpdateAllViews(nullptr, VIEWHINT_REPAINT, {});
}

void CVXViewDFM::ClearDFMResult(CVXJob*)
{
    if (IsResultShown())
        State().dfmResult.Clear();
}

bool CVXViewDFM::IsResultShown() const
{
    return !State().dfmResult.IsEmpty();
}

const CVXDFMResult& CVXViewDFM::Result() const
{
    return State().dfmResult;
}

// ---- repair interface ----

CVXViewRepair::CVXViewRepair()
{
    VXViewRepairState& s = State();
    if (!s.colorTable)
        s.colorTable = std::make_unique<CVXColor>(COLORREF(0));
}

std::vector<CVXPoint>& CVXViewRepair::GetHighlightSet()
{
    return State().highlightSet;
}

void CVXViewRepair::SetHighlightNet(int net, unsigned int rgb, bool second)
{
    VXViewRepairState& s = State();
    int index = 0;
    if (net != 0) {
        // FreeColorTable may have dropped the table since the constructor made it, so it is
        // rebuilt on demand.
        if (!s.colorTable)
            s.colorTable = std::make_unique<CVXColor>(COLORREF(0));
        // The colour is kept as a table index, not as RGB: 0xFF8000 is split into 255, 128, 0 and
        // matched to the nearest entry. Net 0 stands for no highlight and skips the search.
        index = s.colorTable->NearestTableColor(MakeColorRef(qRed(rgb), qGreen(rgb), qBlue(rgb)));
    }
    s.nets[second ? 1 : 0] = {net, index};
    if (CVXView* view = ActiveView()) {
        if (vx::Document* doc = view->GetDocument())
            doc->UpdateAllViews(nullptr, VIEWHINT_REDRAW, {});
    }
}

int CVXViewRepair::GetHighlightNetCount()
{
    const VXViewRepairState& s = State();
    return (s.nets[0].netCode != 0) + (s.nets[1].netCode != 0);
}

int CVXViewRepair::GetHighlightPointCount()
{
    return int(State().highlightSet.size());
}

int CVXViewRepair::GetDisplayParam1() { return State().params[0]; }
void CVXViewRepair::SetDisplayParam1(int v) { State().params[0] = v; }
int CVXViewRepair::GetDisplayParam2() { return State().params[1]; }
void CVXViewRepair::SetDisplayParam2(int v) { State().params[1] = v; }
int CVXViewRepair::GetDisplayParam3() { return State().params[2]; }
void CVXViewRepair::SetDisplayParam3(int v) { State().params[2] = v; }
int CVXViewRepair::GetDisplayParam4() { return State().params[3]; }
void CVXViewRepair::SetDisplayParam4(int v) { State().params[3] = v; }
double CVXViewRepair::GetDimFraction() { return State().dimFraction; }
void CVXViewRepair::SetDimFraction(double v) { State().dimFraction = v; }

void CVXViewRepair::PushDisplayParams(int p1, int p2, int p3, int p4)
{
    VXViewRepairState& s = State();
    // There is one saved set, not a stack: after Push(0,0,0,0) and Push(2,2,2,2), a pop gives
    // 0,0,0,0, and so does a second pop.
    s.savedParams = s.params;
    s.params = {p1, p2, p3, p4};
}

void CVXViewRepair::PopDisplayParams()
{
    VXViewRepairState& s = State();
    s.params = s.savedParams;
}

int CVXViewRepair::GetHighlightNets(Net* first, Net* second)
{
    const VXViewRepairState& s = State();
    if (first)
        *first = s.nets[1];
    if (second)
        *second = s.nets[0];
    return GetHighlightNetCount();
}

const CVXColor* CVXViewRepair::ColorTable()
{
    // The state keeps ownership; the result is null while no table exists.
    return State().colorTable.get();
}

void CVXViewRepair::FreeColorTable()
{
    // Tests the slot rather than calling State(), which would create a state just to free its
    // table.
    if (StateSlot())
        StateSlot()->colorTable.reset();
}

CVXViewRepair* GetViewRepair()
{
    VXViewRepairState& s = State();
    // One object serves all callers until the state is freed; they must not delete it.
    if (!s.viewRepair)
        s.viewRepair = std::make_unique<CVXViewRepair>();
    return s.viewRepair.get();
}

CVXViewDFM* GetViewDFM()
{
    VXViewRepairState& s = State();
    if (!s.viewDFM)
        s.viewDFM = std::make_unique<CVXViewDFM>();
    return s.viewDFM.get();
}

double VXDimKeep(double fraction)
{
    // The negated test also catches NaN, for which each comparison is false. In between, 0.25
    // keeps 0.75 of the colour.
    if (!(fraction > 0))
        return 1.0; // 0, below 0 and NaN: nothing dimmed
    return fraction >= 1 ? 0.0 : 1.0 - fraction;
}

void FreeViewRepairState()
{
    CVXViewRepair::FreeColorTable();
    StateSlot().reset();
}
