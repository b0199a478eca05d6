#pragma once
// Marks the graphical views show for others: the DFM result picked in the DFM results view, up
// to two highlighted nets in colours of their own, a set of highlighted world points, and the
// display parameters with which the repair station brings hidden layers out and dims bottom
// layers. The state is process-wide and lives in one object, made on first use and freed by
// FreeViewGlobals; CVXViewDFM and every CVXViewRepair are accessors of it.

#include "vxdb/vxappservices.h"
#include "vxdb/vxdfm.h"
#include "vxdb/vxgeometry.h"

#include <vector>

class CVXColor;
class CVXJob;

class CVXViewDFM {
public:
    // Keeps the result (cleared first when clearFirst), puts the markers on its points and,
    // when a flag says which point is the location, moves the job's current location there
    // (the middle for both), brings it into the active view and repaints the job's views.
    void ShowDFMResult(bool clearFirst, CVXJob* job, const CVXDFMResult* result);
    // Forgets a shown result; the views are not repainted.
    void ClearDFMResult(CVXJob* job);
    bool IsResultShown() const;
    const CVXDFMResult& Result() const;
};

class CVXViewRepair : public IVXViewRepair {
public:
    using Net = VXHighlightNet;

    // The first one builds the colour table the net colours are matched in.
    CVXViewRepair();

    std::vector<CVXPoint>& GetHighlightSet() override;
    // Net 0 removes that net. The colour is matched to the nearest table colour; the views of
    // the active document are drawn again.
    void SetHighlightNet(int net, unsigned int rgb, bool second) override;
    int GetHighlightNetCount() override;
    int GetHighlightPointCount() override;
    int GetDisplayParam1() override;
    void SetDisplayParam1(int v) override;
    int GetDisplayParam2() override;
    void SetDisplayParam2(int v) override;
    int GetDisplayParam3() override;
    void SetDisplayParam3(int v) override;
    int GetDisplayParam4() override;
    void SetDisplayParam4(int v) override;
    // Kept as given; the drawing clamps it (VXDimKeep).
    double GetDimFraction() override;
    void SetDimFraction(double v) override;
    void PushDisplayParams(int p1, int p2, int p3, int p4) override;
    void PopDisplayParams() override;
    int GetHighlightNets(Net* first, Net* second) override;

    // The colour table of the net colours; null before the first CVXViewRepair.
    static const CVXColor* ColorTable();
    static void FreeColorTable();
};

// The drawing code's accessors, made on first use.
CVXViewRepair* GetViewRepair();
CVXViewDFM* GetViewDFM();
// The share of its brightness a dimmed colour keeps: 1 - fraction, the fraction taken within
// 0..1 (NaN as 0), so that scaled colour components always stay within 0..255.
double VXDimKeep(double fraction);
// Frees the whole state; the next use starts from the defaults.
void FreeViewRepairState();
