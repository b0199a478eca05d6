#pragma once
// The highlight state the repair station shows in the graphical views: a set of marked world
// points, up to two highlighted nets with their colours, and the display parameters that decide
// which hidden layers the highlight brings out and how bottom layers are dimmed. The state is
// process-wide; every CVXViewRepair is an accessor of it.

#include "vxdb/vxgeometry.h"

#include <vector>

class CVXViewRepair {
public:
    struct Net {
        int netCode = 0; // 0: none
        int colorIndex = 0;
    };

    CVXViewRepair();

    const std::vector<CVXPoint>& GetHighlightSet() const;
    int GetHighlightPointCount() const;
    void SetHighlightSet(std::vector<CVXPoint> points);

    // How many of the two nets are set (0 to 2); either pointer may be null.
    int GetHighlightNets(Net* first, Net* second) const;
    void SetHighlightNets(const Net& first, const Net& second);

    // 1: hidden layers show under a highlight; 2: plane layers among them too; 3: hidden layers
    // take no net colours; 4: bottom layers are dimmed. Defaults 1, 0, 1 and 1.
    int GetDisplayParam1() const;
    int GetDisplayParam2() const;
    int GetDisplayParam3() const;
    int GetDisplayParam4() const;
    void SetDisplayParams(int p1, int p2, int p3, int p4);
    void PushDisplayParams();
    void PopDisplayParams();

    // The fraction bottom layers lose of their brightness (0.25 unless set).
    double GetDimmingAmount() const;
    void SetDimmingAmount(double amount);

    // Back to no highlight and the default parameters.
    static void ResetState();
};

// The drawing code's accessor, made on first use.
CVXViewRepair* GetViewRepair();
// Exit clean-up of the drawing code's accessor.
void FreeViewRepair();
