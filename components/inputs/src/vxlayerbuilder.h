#pragma once
// The load buffer: what a reader emits, turned into the data model's records and tools without
// touching the job, and committed into the job in one step.

#include "vxip/vxinputsink.h"
#include "vxip/vxloadflavor.h"

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <QString>

#include <map>
#include <tuple>
#include <memory>
#include <unordered_map>
#include <vector>

class CVXJob;

struct VXStagedPolygon {
    uint32_t first = 0;
    uint32_t count = 0;
};

class VXLayerBuilder : public IVXLayerSink {
public:
    // externalList: the job's list whose tools the file's codes select (RS-274-D, drill files
    // without sizes); null when the file brings its own tools. With addMissingTools (a table made
    // for this file) a code the list lacks becomes a tool the commit adds to it, undefined.
    VXLayerBuilder(LoadFlavor flavor, const QString& fileName, const CVXToolList* externalList,
                   bool addMissingTools = false);
    // The staging vectors are kept, emptied, for the next import (vxstaging.h).
    ~VXLayerBuilder() override;
    VXLayerBuilder(const VXLayerBuilder&) = delete;
    VXLayerBuilder& operator=(const VXLayerBuilder&) = delete;

    void OnFormat(const VXNumberFormat& fmt, bool declared) override;
    void OnAperture(const VXAperture& ap) override;
    void OnTool(const VXDrillTool& tool) override;
    void OnObject(const VXObject& obj) override;
    void OnRegion(const VXContour& contour, bool clear, int32_t line) override;
    void OnStepRepeat(const VXStepRepeat& sr) override;
    void OnImage(const VXImageInfo& info) override;
    void OnKnockoutStart() override;
    void OnKnockout(const VXContour& area, bool clear, int32_t line) override;
    void OnAttribute(char kind, std::string_view name, std::span<const std::string_view> values) override;
    void OnMessage(const VXParseMessage& msg) override;

    // Room for the objects a text of this many bytes can hold at most (a data block is rarely
    // shorter than 16 bytes), so a large file is staged without repeated growth.
    void ReserveFor(size_t textBytes);
    // After the parse: step and repeat, negative images, the results summary.
    void Finish(const VXParseResult& res);
    // After Finish, for artwork (not drill or rout programs, whose order is the machine's path):
    // objects in Hilbert order of their centres within each run of one polarity, so the layer's
    // chunks cover small areas. Clear objects keep their place between the dark ones they clear;
    // arcs, regions and chains of traces joined end to start move whole.
    void SortSpatially();

    bool OwnsTools() const { return m_external == nullptr; }
    // The codes the external list lacked, in the order their tools follow its tools, and how many
    // tools it had then.
    const std::vector<int32_t>& MissingCodes() const { return m_missingCodes; }
    int ExternalToolCount() const { return m_externalCount; }
    const CVXToolList* Tools() const;
    int64_t ObjectCount() const { return int64_t(m_order.size()); }
    int Errors() const { return m_errors; }
    std::unique_ptr<CVXResult> TakeResults() { return std::move(m_results); }
    bool Negative() const { return m_negativeLayer; }
    const std::vector<CVXPointObj>& Points() const { return m_points; }
    const std::vector<CVXLineObj>& Lines() const { return m_lines; }
    const std::vector<VXStagedPolygon>& Polygons() const { return m_polys; }
    const std::vector<CVXLineObj>& PolygonRecords() const { return m_polyRecords; }
    // Objects in file order: kind in the top two bits (0 point, 1 line or arc, 2 polygon).
    const std::vector<uint32_t>& Order() const { return m_order; }
    const std::vector<QString>& NetNames() const { return m_netNames; }
    // Placements (offsets) when the whole image is one step-and-repeat block.
    const std::vector<CVXPoint>& Placements() const { return m_placements; }
    // X2 file function values, for placing the layer.
    const std::vector<QString>& FileFunction() const { return m_fileFunction; }
    const QString& ImageName() const { return m_imageName; }

private:
    struct Key {
        int32_t tool;
        bool mirror;
        int64_t rotMilli;
        int64_t scaleMicro;
        friend bool operator<(const Key& a, const Key& b)
        {
            return std::tie(a.tool, a.mirror, a.rotMilli, a.scaleMicro) < std::tie(b.tool, b.mirror, b.rotMilli, b.scaleMicro);
        }
    };

    void Message(int severity, int line, const QString& text);
    int ToolForCode(int32_t code, int line);
    int DrawTool();
    int DerivedTool(int tool, const VXApTransform& xf, unsigned* flags, unsigned* milli);
    void AddPoint(int tool, VXPoint64 p, bool clear, unsigned flags, unsigned milli, int line);
    void AddLine(int tool, const VXObject& o, bool clear);
    void AddPolygon(const VXContour& c, bool clear, int line);
    void PlaceBlock(const VXAperture& block, const VXObject& flash, int depth);
    // Objects a flash of the block places, nested blocks expanded; past the import's limit it
    // answers one more than the limit.
    int64_t BlockObjectCount(const VXAperture& block, int depth,
                             std::map<std::pair<const VXAperture*, int>, int64_t>* counted) const;
    // 0 all dark, 1 all clear, 2 mixed or empty.
    int BlockPolarity(const VXAperture& block, int depth) const;
    bool BlockElements(const VXAperture& block, const VXApTransform& xf, VXPoint64 at, int depth,
                       std::vector<VXElement>* out) const;
    int BlockTool(const VXAperture& block, const VXApTransform& xf);
    void OnObjectPlaced(const VXObject& obj);
    // Moves every object (image justification).
    void ShiftImage(VXPoint64 d);
    void NoteNet(uint32_t& w2);
    struct Staging;
    void SwapStaging(Staging& s);
    bool Storable(VXPoint64 p) const { return VXIsStorableCoord(p.x) && VXIsStorableCoord(p.y); }

    LoadFlavor m_flavor;
    QString m_fileName;
    const CVXToolList* m_external;
    bool m_addMissing = false;
    int m_externalCount = 0;
    std::vector<int32_t> m_missingCodes;
    std::unique_ptr<CVXAperList> m_apers;
    std::unique_ptr<CVXDrillRack> m_drills;
    std::unordered_map<int32_t, int> m_codeToTool;
    std::unordered_map<int32_t, VXAperture> m_blocks;
    std::unordered_map<int32_t, VXAperture> m_apDefs;   // standard and macro apertures, for blocks
    std::map<Key, int> m_blockTools;
    std::map<Key, std::pair<int, unsigned>> m_derived;
    std::unordered_map<int32_t, bool> m_reportedCodes;
    int m_drawTool = -1;

    std::vector<CVXPointObj> m_points;
    std::vector<CVXLineObj> m_lines;
    std::vector<VXStagedPolygon> m_polys;
    std::vector<CVXLineObj> m_polyRecords;
    std::vector<uint32_t> m_order;
    // The spatial sort's working room.
    std::vector<uint32_t> m_orderSpare;
    std::vector<uint64_t> m_keys;
    std::vector<uint64_t> m_keySpare;

    // Step and repeat blocks: [first, end) of m_order, counts and steps.
    struct SRBlock {
        size_t first = 0, end = 0;
        VXStepRepeat sr;
    };
    std::vector<SRBlock> m_srBlocks;
    bool m_srOpen = false;
    std::vector<CVXPoint> m_placements;

    bool m_imageNegative = false;          // IP NEG
    bool m_filePolarityNegative = false;   // the X2 file attribute; image statements leave it
    VXPoint64 m_imageShift;
    size_t m_knockoutAt = 0;
    bool m_negativeLayer = false;
    bool m_anyClear = false;
    QString m_imageName;
    std::vector<QString> m_fileFunction;
    std::vector<QString> m_netNames;      // local net index - 1
    std::unordered_map<std::string, int> m_netIndex;
    int m_curNet = 0;

    std::unique_ptr<CVXResult> m_results;
    int m_resultChildren = 0;
    int m_errors = 0;
    int m_warnings = 0;
    int64_t m_maxAperture = 0;
};

// Commits a built layer into the job: its own tool list (when it brought tools), one data layer
// at the top or in `reuseSlot`, the records, placements, nets and results. Nothing is changed
// when it fails.
struct VXCommitParams {
    CVXJob* job = nullptr;
    QString path;
    // A file extracted from an archive: the archive and the member's name, for a reload.
    QString archivePath;
    QString archiveMember;
    LoadFlavor flavor = LF_AUTOMATIC;
    QString loadParameters;
    int externalListSlot = -1;
    int destination = 1;
    int physLayer = 0;
    int reuseSlot = -1;     // a layer emptied for a reload
    int reuseListSlot = -1; // the table that reload emptied
};
struct VXCommitResult {
    bool ok = false;
    QString error;
    int layerSlot = -1;
    int toolListSlot = -1;
    bool createdList = false;
    int loadContext = 0;
    int physLayer = -1;
};
VXCommitResult VXCommitLayer(VXLayerBuilder& built, const VXCommitParams& params);
