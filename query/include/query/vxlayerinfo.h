#pragma once
// The statistics of one data layer for the Layer Information sheet and its report: how often
// each tool of the layer's list is flashed and drawn, the totals, the objects in nets, and the
// step-and-repeat copies with their rotation and mirroring texts. The counts are taken once, when
// the object is made; the extents and tool-list texts are read from the live layer each time.
//
// Counts are 64-bit: a panel count is a count times up to 65,535 copies.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CVXDataLayer;
class CVXJob;
class CVXToolList;
struct CVXRect;

// What a layer holds, by the slot of its tool list.
enum class VXLayerKind {
    None,       // no tool list, or a slot outside 0-384
    PadsTraces, // aperture tables, slots 0-127
    Drills,     // drill racks, slots 128-255: drills and routs
    Testpoints, // probe tables, slots 256-383; test points are line objects
    Parts,      // the bill of materials, slot 384
};
VXLayerKind VXLayerKindOfSlot(int toolListSlot);

// The grand totals of a set of layers, each layer counted once by its kind.
struct CVXLayerInfoTotals {
    int64_t parts = 0, pads = 0, traces = 0, drills = 0, routs = 0, testpoints = 0;
};

// A number in display units with at most 10 significant digits, no trailing zeros and no
// exponent unless the value needs one (as "%.10g" writes it), in every locale.
QString VXLayerInfoNumber(double value);

class CVXLayerInfo {
public:
    struct Tools {
        int64_t flashes = 0;
        int64_t draws = 0;
    };
    struct Panel {
        int32_t xOffset = 0;
        int32_t yOffset = 0;
        QString rotation;
        QString mirroring;
    };

    explicit CVXLayerInfo(CVXDataLayer* layer);
    CVXLayerInfo(const CVXLayerInfo&) = delete;
    CVXLayerInfo& operator=(const CVXLayerInfo&) = delete;

    CVXDataLayer* GetLayer() const { return m_layer; }
    VXLayerKind GetKind() const { return m_kind; }
    int GetToolCount() const { return int(m_tools.size()); }
    int GetCopyCount() const { return int(m_panels.size()); }

    int64_t GetFlashCount() const { return m_flashes; }
    int64_t GetDrawCount() const { return m_draws; }
    int64_t GetNetCount() const { return m_nets; }
    int64_t GetActiveNetCount() const { return m_activeNets; }
    int GetXCopies() const { return m_xCopies; }
    int GetYCopies() const { return m_yCopies; }
    // The copies fill the rectangle of copy 0's row and column.
    bool IsGrid() const { return GetCopyCount() == int64_t(m_xCopies) * m_yCopies; }

    // Copy i, 0 <= i < GetCopyCount(); tool i, 0 <= i < GetToolCount(). Unchecked.
    int32_t GetPanelXOffset(int i) const { return m_panels[size_t(i)].xOffset; }
    int32_t GetPanelYOffset(int i) const { return m_panels[size_t(i)].yOffset; }
    QString GetPanelRotation(int i) const { return m_panels[size_t(i)].rotation; }
    QString GetPanelMirroring(int i) const { return m_panels[size_t(i)].mirroring; }
    int64_t GetToolFlashes(int i) const { return m_tools[size_t(i)].flashes; }
    int64_t GetToolDraws(int i) const { return m_tools[size_t(i)].draws; }

    // The counts the pages and the report show as count 1 and count 2 for the layer's kind:
    // flashes and draws, or only draws (testpoints) or only flashes (parts); 0 where the kind
    // has no such count.
    int64_t GetCount1() const;
    int64_t GetCount2() const;
    bool HasCount2() const { return m_kind == VXLayerKind::PadsTraces || m_kind == VXLayerKind::Drills; }
    // Adds this layer's counts to the totals of its kind.
    void AddToTotals(CVXLayerInfoTotals& totals) const;

    // Texts from the live layer in the job's display units, each ending with a blank and the
    // units abbreviation: "left , top to right , bottom mm". An empty rectangle gives "".
    QString GetAbsoluteExtentsText() const;
    QString GetUserExtentsText() const;
    QString GetPanelAbsoluteExtentsText() const;
    QString GetPanelUserExtentsText() const;
    // "Using": the tool list's short text, then its name in double quotes when it has one.
    QString GetToolListText() const;
    // A length in display units rounded to the decimals the job shows, as the copy offsets are
    // written.
    QString GetShownLengthText(int32_t nm) const;

    // The rotation and mirroring of a copy from its description: the rotation runs from after
    // the first 'R' to the first 'M', or to the first '(' without an 'M' ("0" without an 'R'); the
    // mirroring is the one character after the first 'M' ("" without one).
    static void ParseCopyText(const QString& description, QString* rotation, QString* mirroring);

private:
    void CollectPanels();
    void CountLayerPoints();
    void CountLayerLines();
    CVXJob* Job() const;
    QString ExtentsText(const CVXRect& r, bool user) const;
    // Layer extents moved by copy 0's offsets.
    CVXRect OffsetLayerExtents() const;

    CVXDataLayer* m_layer;
    CVXToolList* m_toolList;
    VXLayerKind m_kind;
    int m_xCopies = 0;
    int m_yCopies = 0;
    std::vector<Tools> m_tools;
    std::vector<Panel> m_panels;
    int64_t m_flashes = 0;
    int64_t m_draws = 0;
    int64_t m_nets = 0;
    int64_t m_activeNets = 0;
};
