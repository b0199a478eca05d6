#pragma once
// Tools (apertures, drills, probes, components, packages), their custom descriptions, and the
// tool lists that hold them. Tools are held by unique_ptr, so a tool's address stays valid
// while its list grows.

#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxobject.h"

class CVXArchive;
class CVXJob;
class CVXToolList;
class CVXTool;
class CVXAperList;
class CVXDrillRack;

inline constexpr int TOOLLIST_APERTURE = 0;
inline constexpr int TOOLLIST_DRILL = 1;
inline constexpr int TOOLLIST_PROBE = 2;
inline constexpr int TOOLLIST_BOM = 3;
inline constexpr int TOOLLIST_PACKAGE = 4;

inline constexpr int kVXMaxTools = 16'384;
inline constexpr int kVXHardToolCap = 65'536;

// Shape codes of apertures and drills.
enum VXShape : int {
    kShapeDraw = 0,
    kShapeRound = 1,
    kShapeOctagon = 2,
    kShapeSquare = 3,
    kShapeRectangle = 4,
    kShapeOblong = 5,
    kShapeDonut = 6,
    kShapeSquareDonut = 7,
    kShapeTarget = 8,
    kShapeCustom = 9,
    kShapeCircle = 10,
    kShapeCustomPart = 11,
    kShapeNull = 12,
    kShapeUnknown = 13,
    kShapeCount = 14,
};

// One element of a custom shape. Kinds: 3 line, 4 rectangle, 5 circle, 6 clockwise arc,
// 7 counter-clockwise arc, 14 pin; polygon edges are lines or arcs with the polygon marks.
// The longest pin text a workfile keeps (UTF-8 bytes).
inline constexpr int kVXMaxElementTextBytes = 4096;

struct VXElement {
    int kind = 3;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line/arc start and end; rectangle corners
    int32_t xc = 0, yc = 0;                 // arc or circle centre
    int32_t r = 0;                          // circle radius
    int32_t width = 0;
    int lineType = 9;   // 9 round, 11 square, 0 polygon edge
    bool negative = false;
    unsigned polygonMarks = 0;
    QString text; // pin text
    friend bool operator==(const VXElement&, const VXElement&) = default;
};

class CVXFormulaCustomParameter {
public:
    enum Kind { Number = 0, Length = 1, Text = 2 };
    int kind = Number;
    QString name;
    int32_t nmValue = 0;
    double value = 0;
    QString strValue;
    std::vector<QString> choices;

    const QString& GetNthChoice(int n) const;
    void SetNMValue(int32_t nm) { nmValue = nm; }
    void SetValue(double v) { value = v; }
    void SetStrValue(const QString& s) { strValue = s; }
    friend bool operator==(const CVXFormulaCustomParameter&, const CVXFormulaCustomParameter&) = default;
};

class CVXFormulaCustomParamSet {
public:
    std::vector<CVXFormulaCustomParameter> params;
    int GetCount() const { return int(params.size()); }
    CVXFormulaCustomParameter* GetAt(int i) { return i >= 0 && i < GetCount() ? &params[size_t(i)] : nullptr; }
};

// Names and help ids of the formula shapes 15-21 (and 14, the plain custom shape).
class CVXFormulaCustom {
public:
    static QString GetShapeName(int formulaShape);
    static int GetHelpIDForShape(int formulaShape) { return int(0x81580000u + unsigned(formulaShape)); }
    static bool IsFormulaShape(int code) { return code >= 15 && code <= 21; }
    // The default parameters of a formula shape; empty for any other code.
    static CVXFormulaCustomParamSet DefaultParams(int formulaShape);
    // Checks a parameter set against the shape's rules; the elements it draws when valid.
    static bool Generate(int formulaShape, const std::vector<CVXFormulaCustomParameter>& params,
                         std::vector<VXElement>* elements);
};

// The description of a custom or formula shape: 14 plain (elements from a file or an
// importer), 15-21 formula shapes.
class CVXCustomToolDescription {
public:
    int GetFormulaShape() const { return m_formulaShape; }
    void SetFormulaShape(int shape);
    const QString& GetName() const { return m_name; }
    // With loadNow, a name that is a file path is read as a .CAP file at once.
    void SetName(const QString& name, bool loadNow = false, bool reportErrors = false, int units = 1);
    // Reads a .CAP file's elements; false (and the description empty) on any error, with the
    // reason in *error.
    bool LoadCapFile(const QString& path, QString* error = nullptr);
    static bool ParseCapText(const QByteArray& text, std::vector<VXElement>* elements, QString* error);
    QString GetShapeName() const;
    const std::vector<CVXFormulaCustomParameter>& GetParams() const { return m_params; }
    // Makes the description the formula shape with its default parameters, filling set.
    bool Create(int formulaShape, CVXFormulaCustomParamSet& set, int units);
    int GetParamSet(CVXFormulaCustomParamSet& set, int units) const;
    // 1 accepted, 0 refused (nothing changed).
    int SetParamSet(const CVXFormulaCustomParamSet& set, int units);
    // A .CAP file named without loadNow is read here, on first use.
    const std::vector<VXElement>& GetElements() const
    {
        LoadIfPending();
        return *m_elements;
    }
    // An immutable snapshot that stays valid whatever happens to the description.
    std::shared_ptr<const std::vector<VXElement>> GetElementsSnapshot() const
    {
        LoadIfPending();
        return m_elements;
    }
    void SetElements(std::vector<VXElement> elements);
    bool IsEmpty() const { return m_formulaShape == 0 && m_name.isEmpty() && m_elements->empty(); }
    // 0 when equal (canonical bytes).
    int Compare(const CVXCustomToolDescription& other, int = 0, int = 0, int = 1) const;
    void UpdateToolRef(CVXTool* tool) { m_tool = tool; }
    CVXTool* GetTool() const { return m_tool; }
    // Any element with negative polarity.
    bool CheckForNegativeData() const;

    void Serialize(CVXArchive& ar);
    friend bool operator==(const CVXCustomToolDescription& a, const CVXCustomToolDescription& b)
    {
        return a.m_formulaShape == b.m_formulaShape && a.m_name == b.m_name && a.m_params == b.m_params &&
               *a.m_elements == *b.m_elements;
    }

private:
    int m_formulaShape = 0;
    QString m_name;
    std::vector<CVXFormulaCustomParameter> m_params;
    void LoadIfPending() const;
    // Filled on first use when a .CAP file was named without loading it.
    mutable std::shared_ptr<const std::vector<VXElement>> m_elements = std::make_shared<const std::vector<VXElement>>();
    mutable bool m_pendingLoad = false;
    CVXTool* m_tool = nullptr;
};

// A number after a short code ("D10", "L3", "12" with an empty code), as the lists and the
// query's files show it; made without a format string, since a file of a million rows makes
// several per row.
QString VXCodeText(const char* code, int number);

class CVXTool : public CVXObject {
public:
    CVXTool() = default;
    CVXTool(const CVXTool& other);
    CVXTool& operator=(const CVXTool& other);
    ~CVXTool() override = default;

    virtual int GetKind() const = 0;

    CVXToolList* GetToolList() const { return m_list; }
    CVXJob* GetJob() const;
    int GetIndex() const { return m_index; }

    int GetToolSelectCode() const { return m_selectCode; }
    // 0-65,534; other values refused with *err = 1.
    bool SetToolSelectCode(int code, int* err = nullptr, bool notify = true);
    uint16_t GetStatusWord() const { return m_status; }
    void SetStatusWord(uint16_t w) { m_status = w; }
    uint32_t GetFilterCodes() const { return m_filterCodes; }
    void SetFilterCodes(uint32_t c) { m_filterCodes = c; }
    void SetFilterCodeBits(uint32_t bits) { m_filterCodes |= bits; }
    void ClearFilterCodeBits(uint32_t bits) { m_filterCodes &= ~bits; }
    bool IsUndefined() const { return m_undefined; }
    void SetUndefined(bool on);
    bool IsInvisible() const { return m_invisible; }
    void SetInvisibility(int on);
    bool IsUnknownShape() const { return m_unknownShape; }
    void SetUnknownShape(bool on) { m_unknownShape = on; }
    bool IsDefined() const { return m_defined; }
    void SetDefined(bool on) { m_defined = on; }
    uint32_t GetVersion() const { return m_version; }
    int GetR90Index() const { return m_r90; }
    int GetMirrorXIndex() const { return m_mirrorX; }
    int GetMirrorYIndex() const { return m_mirrorY; }
    void SetR90Index(int i) { m_r90 = i; }
    void SetMirrorXIndex(int i) { m_mirrorX = i; }
    void SetMirrorYIndex(int i) { m_mirrorY = i; }

    virtual QString GetStrShortText() const;
    virtual QString GetStrText(int style = 0) const;
    QString GetTextIdentifier() const { return GetStrShortText(); }
    // Compress's merge rule: this tool equals an earlier one.
    virtual bool MergeEqual(const CVXTool& earlier) const { (void)earlier; return false; }
    // Plated flag for the reference filters (drills only).
    virtual bool IsPlated() const { return false; }
    virtual bool IsCircular() const { return true; }
    // Bound rectangle about the tool's centre.
    virtual CVXRect GetBoundRect() const { return {0, 0, 0, 0}; }

    void ChangeVersion(bool changed = true) override;
    // Kind-specific fields after the common ones.
    virtual void Serialize(CVXArchive& ar);

protected:
    friend class CVXToolList;
    template <class, class> friend class AperlistOrDrillrackOrProbetableOrBOMOrPackageList;
    void Attach(CVXToolList* list, int index) { m_list = list; m_index = index; }
    void NotifyChanged();

    CVXToolList* m_list = nullptr;
    // The job of a tool in no list (an orphan), for its messages.
    CVXJob* m_ownJob = nullptr;
    int m_index = -1;
    int m_selectCode = 0;
    uint16_t m_status = 0;
    uint32_t m_filterCodes = 0;
    bool m_undefined = false;
    bool m_invisible = false;
    bool m_unknownShape = false;
    bool m_defined = true;
    uint32_t m_version = 0;
    int m_r90 = -1;
    int m_mirrorX = -1;
    int m_mirrorY = -1;
};

class CVXApertureOrDrillTool : public CVXTool {
public:
    int GetShape() const { return m_shape; }
    bool SetShape(int shape, int* err = nullptr, bool notify = true);
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool SetWidth(int64_t w, int* err = nullptr);
    bool SetHeight(int64_t h, int* err = nullptr);
    int GetTransCode() const { return m_trans; }
    void SetTransCode(int c) { m_trans = c; NotifyChanged(); }
    bool IsValidDimensions(int64_t w, int64_t h) const;
    static bool IsValidDimensions(int shape, int64_t w, int64_t h);
    CVXRect GetBoundRect() const override;
    bool IsCircular() const override;
    QString GetStrShape() const { return GetStrFromShape(m_shape); }
    static QString GetStrFromShape(int shape);
    static QString GetStrDim1PromptFromShape(int shape);
    static QString GetStrDim2PromptFromShape(int shape);
    static bool IsCircularShape(int shape);
    static bool IsRectangularShape(int shape);
    static bool Is2ParamShape(int shape) { return shape >= 4 && shape <= 8; }
    static bool IsCustomShape(int shape) { return shape == kShapeCustom || shape == kShapeCustomPart; }
    static bool IsUnaffectedByR90(int shape);
    bool MergeEqual(const CVXTool& earlier) const override;
    // The tool's own predicates on its shape.
    bool ShapeIsCircular() const { return IsCircularShape(m_shape); }
    bool ShapeIsRectangular() const { return IsRectangularShape(m_shape); }
    bool ShapeIsUnaffectedByR90() const { return IsUnaffectedByR90(m_shape); }
    // Scales the size (circular shapes scale both dimensions by fx); roundTo > 0 rounds to
    // multiples of it. False (nothing changed) when a result is out of range.
    bool AdjustSize(double fx, double fy, int roundTo = 0, int* err = nullptr);
    // Grows (or shrinks) the copper by `by` nm all round: sizes change by twice that (a donut's
    // hole shrinks); roundTo > 0 rounds to multiples of it. False (nothing changed) when a
    // result would be negative or out of range.
    bool AdjustRadius(int by, int roundTo = 0);
    // Turns the tool. Quarter turns swap the size of shapes they change; other angles turn a
    // rectangle, square, oblong or octagon into a custom shape carrying the rotation, and turn
    // a custom shape's elements. False when the shape cannot carry that angle.
    bool RotateDegrees(double degrees);
    // 0 the short text; 1 with the shape; 2 with the dimensions; 3 with the units.
    QString GetStrText(int style = 0) const override;

    virtual int GetCustomDescriptionCount() const = 0;
    CVXCustomToolDescription* GetCustomToolDescription(int i = 0);
    const CVXCustomToolDescription* GetConstCustomToolDescription(int i = 0) const;

    void Serialize(CVXArchive& ar) override;

protected:
    virtual CVXCustomToolDescription* Description(int i) = 0;
    int m_shape = kShapeRound;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_trans = 0;
};

class CVXAperture : public CVXApertureOrDrillTool {
public:
    CVXAperture() = default;
    CVXAperture(const CVXAperture& other);
    CVXAperture& operator=(const CVXAperture& other);
    int GetKind() const override { return TOOLLIST_APERTURE; }
    int GetDrillCode() const { return m_drillCode; }
    void SetDrillCode(int code) { m_drillCode = code; NotifyChanged(); }
    void ReInit(int shape, int32_t w, int32_t h, int dcode, const QString& customText = {}, int = 0, int = 0,
                int = 0, int = 0);
    QString GetStrShortText() const override;
    int GetCustomDescriptionCount() const override { return 1; }
    void Serialize(CVXArchive& ar) override;

protected:
    CVXCustomToolDescription* Description(int i) override { return i == 0 ? &m_desc : nullptr; }

private:
    int m_drillCode = 0;
    CVXCustomToolDescription m_desc;
};

class CVXDrill : public CVXApertureOrDrillTool {
public:
    CVXDrill() = default;
    CVXDrill(const CVXDrill& other);
    CVXDrill& operator=(const CVXDrill& other);
    int GetKind() const override { return TOOLLIST_DRILL; }
    // 0 unplated, 1 plated, 2 via.
    int GetPlated() const { return m_plated; }
    void SetPlated(int p) { m_plated = uint8_t(p < 0 || p > 2 ? 1 : p); NotifyChanged(); }
    bool IsPlated() const override { return m_plated != 0; }
    int GetSpindleCode() const { return m_spindle; }
    bool SetSpindleCode(int code, int* err = nullptr);
    int32_t GetFeedSpeed() const { return m_feed; }
    void SetFeedSpeed(int32_t nmps) { m_feed = nmps; NotifyChanged(); }
    QString GetStrShortText() const override;
    int GetCustomDescriptionCount() const override { return 2; }
    void Serialize(CVXArchive& ar) override;

protected:
    CVXCustomToolDescription* Description(int i) override
    {
        return i >= 0 && i < 2 ? &m_desc[i] : nullptr;
    }

private:
    uint8_t m_plated = 1;
    int m_spindle = 0;
    int32_t m_feed = 0;
    CVXCustomToolDescription m_desc[2];
};

// Free-standing tools: in no list, edited by a dialog and copied into a table only on OK. They
// know their job for their messages.
class CVXOrphanAperture : public CVXAperture {
public:
    explicit CVXOrphanAperture(CVXJob* job = nullptr) { m_ownJob = job; }
    CVXOrphanAperture(const CVXAperture& tool, CVXJob* job) : CVXAperture(tool) { m_ownJob = job; }
    CVXOrphanAperture& operator=(const CVXAperture& other)
    {
        CVXAperture::operator=(other);
        return *this;
    }
    void SetJob(CVXJob* job) { m_ownJob = job; }
};

class CVXOrphanDrill : public CVXDrill {
public:
    explicit CVXOrphanDrill(CVXJob* job = nullptr) { m_ownJob = job; }
    CVXOrphanDrill(const CVXDrill& tool, CVXJob* job) : CVXDrill(tool) { m_ownJob = job; }
    CVXOrphanDrill& operator=(const CVXDrill& other)
    {
        CVXDrill::operator=(other);
        return *this;
    }
    void SetJob(CVXJob* job) { m_ownJob = job; }
};

class CVXProbe : public CVXTool {
public:
    int GetKind() const override { return TOOLLIST_PROBE; }
    // 0-4.
    int GetType() const { return m_type; }
    bool SetType(int t);
    QString GetTypeStr() const { return GetTypeStr(m_type); }
    static QString GetTypeStr(int type);
    int32_t pinLength = 0, shaft = 0, head = 0, foot = 0, maxDeflection = 0;
    void UpdateBoundRect();
    CVXRect GetBoundRect() const override { return m_bound; }
    QString GetStrShortText() const override;
    void Serialize(CVXArchive& ar) override;

private:
    int m_type = 0;
    CVXRect m_bound{0, 0, 0, 0};
};

class CVXPackage : public CVXTool {
public:
    int GetKind() const override { return TOOLLIST_PACKAGE; }
    QString name;
    CVXCustomToolDescription outline; // shape 11: pins as elements of kind 14
    QString GetStrText(int units) const override;
    QString GetStrShortText() const override { return name; }
    void Serialize(CVXArchive& ar) override;
};

class CVXComponent : public CVXTool {
public:
    int GetKind() const override { return TOOLLIST_BOM; }
    QString componentId;
    QString partNumber;
    QString description;
    int packageIndex = -1;
    const QString& GetPartNumber() const { return partNumber; }
    CVXPackage* GetPackage() const;
    QString GetStrShortText() const override { return componentId; }
    void Serialize(CVXArchive& ar) override;
};

// What the reference filters, extents and drawing read per tool, kept dense beside the tools.
struct VXToolSummary {
    bool hidden = false;
    bool plated = false;
    bool circular = true;
    bool undefined = false;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
};

// A list of codes such as "10-20,31" as inclusive ranges; false (and nothing filled) when a
// part is not a number or a range runs backwards. An empty text is an empty list.
bool VXParseCodeRanges(const QString& text, std::vector<std::pair<int, int>>* ranges);

class CVXToolList : public CVXObject {
public:
    explicit CVXToolList(int kind) : m_kind(kind) {}
    ~CVXToolList() override = default;
    CVXToolList(const CVXToolList&) = delete;
    CVXToolList& operator=(const CVXToolList&) = delete;

    // 0 aperture, 1 drill, 2 probe, 3 BOM, 4 package list.
    int GetKind() const { return m_kind; }
    CVXJob* GetJob() const { return m_job; }
    void SetJob(CVXJob* job) { m_job = job; }
    int GetToolListNumber() const { return m_slot; }
    void SetToolListNumber(int slot) { m_slot = slot; }
    uint32_t GetAttribute() const { return m_attribute; }
    void SetAttribute(uint32_t a) { m_attribute = a; }
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; ChangeVersion(); }
    const QString& GetFileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; ChangeVersion(); }
    int GetDisplayUnits() const { return m_units; }
    bool SetDisplayUnits(int units, int* err = nullptr);
    uint32_t GetFilterCodes() const { return m_filterCodes; }

    virtual QString GetStrShortText() const;
    QString GetStrText() const;
    QString GetIDcxx() const { return GetStrText(); }
    bool IsEmpty() const { return GetNTools() == 0 && m_name.isEmpty() && m_fileName.isEmpty(); }
    // The tool-table editor's backup copy of a table: while it is one, no list of tables offers
    // it. Not stored.
    bool IsEditorBackup() const { return m_editorBackup; }
    void SetEditorBackup(bool on) { m_editorBackup = on; }

    virtual int GetNTools() const = 0;
    // Grows with a warning for count <= i < 16,384; null beyond.
    virtual CVXTool* GetNthTool(int i) = 0;
    // No growth, no warning: null when i is not below the count.
    virtual CVXTool* GetToolAt(int i) const = 0;
    virtual CVXTool* AppendNewTool(bool ignoreLimit = false) = 0;
    // Appends default tools up to n, then numbers the tools that have no select code.
    virtual bool GrowToNTools(int n) = 0;
    // Empties the list and grows it to n; answers the number of tools.
    virtual int ResetToNTools(int n) = 0;
    virtual void TruncateTools(int n) = 0;
    virtual bool RemoveToolAt(int i) = 0;
    // Removes tool i and renumbers the references of the later tools on the layers drawing with
    // the list. Refused (*err = 1) when i is out of range or objects still use the tool.
    bool RemoveNthTool(int i, int code = 0, int* err = nullptr);
    // Whether an object of a layer drawing with the list refers to tool i.
    bool IsToolInUse(int i) const;
    // With ask, goes on only when the user answers Yes.
    bool RemoveAllTools(bool ask = false);
    void ClearFilterCodeBits(uint32_t mask);
    // Sets filter bit `bit` on the tools that objects of the layers drawing with this list use.
    void TagToolsInUse(int bit, int placements = 1, int deleted = 0, int hiddenLayers = 1, int clearFirst = 1);
    // Highest index whose tool shares a filter bit other than bit 0 with mask; -1 when none.
    int FindLastToolWithFilterBits(uint32_t mask) const;
    // Drops unused tools, with merge also tools equal to an earlier one; layers renumbered.
    virtual void Compress(bool merge) = 0;
    // Tools whose select code is 0 get the next free code.
    void InitToolSelectCodes();
    // The lowest code no tool has, from 10 for apertures and from 1 for drills; 0 for the other
    // kinds and when every code up to 65,534 is taken.
    int NextFreeToolSelectCode() const;
    // A tool the user adds to a table: a default tool with the table's next free code; null when
    // the table is full.
    CVXTool* AppendNewToolWithFreeCode();
    // Each tool's index of its quarter-turned and mirrored forms in this list (-1: none).
    void SetupR90Codes();
    void SetupMirrorCodes();
    // Numbers the layers drawing with this list use; the slot numbers in *layers.
    std::vector<int> UsingLayers(bool withObjectsOnly = true) const;
    void Init();
    // Settings only.
    void Copy(const CVXToolList& other);
    // Settings and tools (same kind).
    virtual void CopyFrom(const CVXToolList& other) = 0;
    // Removes the tools; name and file name kept.
    void DeleteContents() override { ResetToNTools(0); }
    void ChangeVersion(bool changed = true) override;

    const std::vector<VXToolSummary>& GetSummaries() const { return m_summaries; }
    // Raised whenever a summary changes, so layers know their extents are stale.
    uint32_t GetSummaryVersion() const { return m_summaryVersion; }
    // Called by a tool when it changed.
    void ToolChanged(int index);
    void RebuildSummaries();

    // The explorer's state of the table's tree item (shown, selected); kept while the program
    // runs, never saved.
    int explorerShown = 0;
    int explorerSelected = 0;

    // The list's fields and tools (a TLST section's item body).
    void SerializeContents(CVXArchive& ar);
    // Native tool-list files (.apr, .rck, .prb). Loading replaces the contents only when the
    // whole file read; a file of the other aperture/drill kind is converted, after asking.
    void Serialize(CVXArchive& ar, CVXJob* job);
    void SerializeNonInteractive(CVXArchive& ar, CVXJob* job);
    // Exchanges fields and tools with a list of the same kind (job and slot stay).
    virtual void SwapContents(CVXToolList& other);

protected:
    virtual std::unique_ptr<CVXTool> MakeTool() const = 0;
    virtual void AdoptTools(std::vector<std::unique_ptr<CVXTool>> tools) = 0;
    void HandleExceededMaxNToolsError(int i);
    // Renumbers every using layer's tool references through map (index = old number).
    void MapLayers(const std::vector<uint32_t>& map);

    int m_kind;
    CVXJob* m_job = nullptr;
    int m_slot = -1;
    uint32_t m_attribute = 0;
    QString m_name;
    QString m_fileName;
    int m_units = 1;
    uint32_t m_filterCodes = 0;
    std::vector<VXToolSummary> m_summaries;
    uint32_t m_summaryVersion = 0;
    bool m_editorBackup = false;
};

class CVXAperListOrDrillRackBase : public CVXToolList {
public:
    using CVXToolList::CVXToolList;
    // Stable sort by tool select code; the layers' references follow. *ok false only when a
    // layer holds a tool number not below the count (damaged data).
    void SafeSortToolCodes(int renumber = 1, int descending = 0, bool* ok = nullptr);
    // which: "all" or a code list such as "10-20,31".
    bool AdjustSize(const QString& which, double fx, double fy, int roundTo = 0, int* err = nullptr);

protected:
    virtual void ReorderTools(const std::vector<int>& order) = 0;
};

template <class T, class Base>
class AperlistOrDrillrackOrProbetableOrBOMOrPackageList : public Base {
public:
    explicit AperlistOrDrillrackOrProbetableOrBOMOrPackageList(int kind) : Base(kind) {}

    int GetNTools() const override { return int(m_tools.size()); }
    T* GetTool(int i) const { return i >= 0 && i < GetNTools() ? m_tools[size_t(i)].get() : nullptr; }
    CVXTool* GetToolAt(int i) const override { return GetTool(i); }
    CVXTool* GetNthTool(int i) override
    {
        if (i < 0)
            return nullptr;
        if (i >= GetNTools()) {
            this->HandleExceededMaxNToolsError(i);
            if (i >= kVXMaxTools)
                return nullptr;
            GrowToNTools(i + 1);
        }
        return m_tools[size_t(i)].get();
    }
    // A default tool (code 0): importers and converters give it its code themselves.
    T* AppendNewTool(bool ignoreLimit = false) override
    {
        const int n = GetNTools();
        if (n >= (ignoreLimit ? kVXHardToolCap : kVXMaxTools))
            return nullptr;
        auto tool = std::make_unique<T>();
        Push(std::move(tool));
        return m_tools.back().get();
    }
    // Appends a copy of tool.
    T* AppendTool(const T& tool)
    {
        if (GetNTools() >= kVXMaxTools)
            return nullptr;
        Push(std::make_unique<T>(tool));
        return m_tools.back().get();
    }
    bool GrowToNTools(int n) override
    {
        if (n > kVXHardToolCap)
            return false;
        while (GetNTools() < n)
            Push(std::make_unique<T>());
        this->InitToolSelectCodes();
        return true;
    }
    int ResetToNTools(int n) override
    {
        m_tools.clear();
        this->m_summaries.clear();
        GrowToNTools(n);
        this->ChangeVersion();
        return GetNTools();
    }
    void TruncateTools(int n) override
    {
        if (n >= 0 && n < GetNTools()) {
            m_tools.resize(size_t(n));
            this->m_summaries.resize(size_t(n));
            this->ChangeVersion();
        }
    }
    bool RemoveToolAt(int i) override
    {
        if (i < 0 || i >= GetNTools())
            return false;
        m_tools.erase(m_tools.begin() + i);
        Reindex();
        this->ChangeVersion();
        return true;
    }
    // A list without a job takes the source's, so that a free-standing copy still converts units
    // and reports through the job.
    void CopyFrom(const CVXToolList& other) override
    {
        if (!this->m_job)
            this->m_job = other.GetJob();
        this->Copy(other);
        m_tools.clear();
        if (other.GetKind() == this->GetKind()) {
            for (int i = 0; i < other.GetNTools(); ++i)
                m_tools.push_back(std::make_unique<T>(static_cast<const T&>(*other.GetToolAt(i))));
        }
        Reindex();
        this->ChangeVersion();
    }

    // Empties and re-initialises the list, takes the source's job when it has none and its
    // display units (not its names), and appends a copy of each of its tools in order. A source
    // of another kind leaves the list empty.
    void CopyToolsOf(const CVXToolList& source)
    {
        m_tools.clear();
        this->Init();
        if (!this->m_job)
            this->m_job = source.GetJob();
        this->m_units = source.GetDisplayUnits();
        if (source.GetKind() == this->GetKind()) {
            m_tools.reserve(size_t(source.GetNTools()));
            for (int i = 0; i < source.GetNTools(); ++i)
                m_tools.push_back(std::make_unique<T>(static_cast<const T&>(*source.GetToolAt(i))));
        }
        Reindex();
        this->ChangeVersion();
    }

    void Compress(bool merge) override
    {
        const int n = GetNTools();
        if (this->GetKind() == TOOLLIST_PACKAGE || n == 0)
            return;
        constexpr uint32_t kTag = 1u << 2;
        this->TagToolsInUse(2, 1, 0, 1, 1);
        std::vector<uint32_t> map(size_t(n), 0);
        std::vector<int> kept;
        for (int i = 0; i < n; ++i) {
            T& t = *m_tools[size_t(i)];
            if (!(t.GetFilterCodes() & kTag))
                continue;
            int equal = -1;
            if (merge)
                for (int k : kept)
                    if (t.MergeEqual(*m_tools[size_t(k)])) {
                        equal = k;
                        break;
                    }
            if (equal >= 0) {
                map[size_t(i)] = map[size_t(equal)];
                t.ClearFilterCodeBits(kTag);
            } else {
                map[size_t(i)] = uint32_t(kept.size());
                kept.push_back(i);
            }
        }
        this->MapLayers(map);
        // Never below one tool.
        if (kept.empty())
            kept.push_back(0);
        std::vector<std::unique_ptr<T>> tools;
        for (int k : kept)
            tools.push_back(std::move(m_tools[size_t(k)]));
        m_tools = std::move(tools);
        for (auto& t : m_tools) {
            const auto remap = [&](int v) { return v >= 0 && v < n ? int(map[size_t(v)]) : v; };
            t->SetR90Index(remap(t->GetR90Index()));
            t->SetMirrorXIndex(remap(t->GetMirrorXIndex()));
            t->SetMirrorYIndex(remap(t->GetMirrorYIndex()));
        }
        Reindex();
        this->ClearFilterCodeBits(kTag);
        this->ChangeVersion();
    }
    // Moves the tools into the order of `order` (order[k] = old index of the new tool k).
    void Reorder(const std::vector<int>& order)
    {
        std::vector<std::unique_ptr<T>> tools;
        for (int i : order)
            tools.push_back(std::move(m_tools[size_t(i)]));
        m_tools = std::move(tools);
        Reindex();
        this->ChangeVersion();
    }

    void SwapContents(CVXToolList& other) override
    {
        Base::SwapContents(other);
        auto& o = static_cast<AperlistOrDrillrackOrProbetableOrBOMOrPackageList&>(other);
        m_tools.swap(o.m_tools);
        Reindex();
        o.Reindex();
    }

protected:
    std::unique_ptr<CVXTool> MakeTool() const override { return std::make_unique<T>(); }
    void AdoptTools(std::vector<std::unique_ptr<CVXTool>> tools) override
    {
        m_tools.clear();
        for (auto& t : tools)
            m_tools.push_back(std::unique_ptr<T>(static_cast<T*>(t.release())));
        Reindex();
    }
    void Push(std::unique_ptr<T> tool)
    {
        tool->Attach(this, GetNTools());
        m_tools.push_back(std::move(tool));
        this->m_summaries.emplace_back();
        this->ToolChanged(GetNTools() - 1);
    }
    void Reindex()
    {
        for (size_t i = 0; i < m_tools.size(); ++i)
            m_tools[i]->Attach(this, int(i));
        this->RebuildSummaries();
    }

    std::vector<std::unique_ptr<T>> m_tools;
};

template <class T>
class AperlistOrDrillrack : public AperlistOrDrillrackOrProbetableOrBOMOrPackageList<T, CVXAperListOrDrillRackBase> {
protected:
    void ReorderTools(const std::vector<int>& order) override { this->Reorder(order); }

public:
    CVXApertureOrDrillTool* GetNthApertureOrDrillTool(int i) { return static_cast<T*>(this->GetNthTool(i)); }
    // Equal tool (Compress's rule, for drills also plating, spindle and feed) or a new copy at
    // the end; *index receives its position. Null when the list is full.
    T* FindOrAddToolAtEnd(const T& tool, int* index = nullptr, int = 0)
    {
        for (int i = 0; i < this->GetNTools(); ++i) {
            T* t = this->GetTool(i);
            if (tool.MergeEqual(*t) && t->GetToolSelectCode() == tool.GetToolSelectCode() && SameExtras(tool, *t)) {
                if (index)
                    *index = i;
                return t;
            }
        }
        T* added = this->AppendTool(tool);
        if (index)
            *index = added ? this->GetNTools() - 1 : -1;
        return added;
    }

    using AperlistOrDrillrackOrProbetableOrBOMOrPackageList<T, CVXAperListOrDrillRackBase>::
        AperlistOrDrillrackOrProbetableOrBOMOrPackageList;
    // Index of the added or found tool in *index.
    T* AddToolAtEnd(int shape, int32_t width, int32_t height, int = 0)
    {
        T* t = this->AppendNewTool();
        if (t) {
            t->SetShape(shape);
            t->SetWidth(width);
            t->SetHeight(height);
        }
        return t;
    }

private:
    static bool SameExtras(const T& a, const T& b)
    {
        if constexpr (std::is_same_v<T, CVXDrill>)
            return a.GetPlated() == b.GetPlated() && a.GetSpindleCode() == b.GetSpindleCode() &&
                   a.GetFeedSpeed() == b.GetFeedSpeed();
        else
            return true;
    }
};

class CVXAperList : public AperlistOrDrillrack<CVXAperture> {
public:
    CVXAperList() : AperlistOrDrillrack<CVXAperture>(TOOLLIST_APERTURE) {}
    int GetAperListNum() const { return m_slot; }
    void CopyApertureList(const CVXAperList& source) { CopyToolsOf(source); }
    QString GetStrShortText() const override;
    // Drills become round apertures of the same width and code.
    void CopyFromRack(const CVXDrillRack& rack, int = 0);
};

class CVXDrillRack : public AperlistOrDrillrack<CVXDrill> {
public:
    CVXDrillRack() : AperlistOrDrillrack<CVXDrill>(TOOLLIST_DRILL) {}
    int GetDrillRackNum() const { return m_slot - 128; }
    void CopyDrillRack(const CVXDrillRack& source) { CopyToolsOf(source); }
    QString GetStrShortText() const override;
    // Apertures become plated drills of their width.
    void CopyFromAperList(const CVXAperList& list, int = 0);
};

class CVXProbeTable : public AperlistOrDrillrackOrProbetableOrBOMOrPackageList<CVXProbe, CVXToolList> {
public:
    CVXProbeTable() : AperlistOrDrillrackOrProbetableOrBOMOrPackageList(TOOLLIST_PROBE) {}
    void CopyProbeTable(const CVXProbeTable& source) { CopyToolsOf(source); }
    QString GetStrShortText() const override;
};

class CVXPackageList : public AperlistOrDrillrackOrProbetableOrBOMOrPackageList<CVXPackage, CVXToolList> {
public:
    CVXPackageList() : AperlistOrDrillrackOrProbetableOrBOMOrPackageList(TOOLLIST_PACKAGE) {}
};

class CVXBOM : public AperlistOrDrillrackOrProbetableOrBOMOrPackageList<CVXComponent, CVXToolList> {
public:
    CVXBOM() : AperlistOrDrillrackOrProbetableOrBOMOrPackageList(TOOLLIST_BOM) {}
    QString GetStrShortText() const override { return QStringLiteral("BOM"); }
    CVXPackageList& GetPackageList() { return m_packages; }
    const CVXPackageList& GetPackageList() const { return m_packages; }
    void CopyFrom(const CVXToolList& other) override;
    void DeleteContents() override;
    void SwapContents(CVXToolList& other) override;

private:
    CVXPackageList m_packages;
};

// Native tool-list files: whether a file starts with their magic, and the whole list read from
// one, of the kind it holds (a CVXArchiveException when any of it is wrong).
bool VXHasNativeToolListMagic(const char* data, size_t size);
std::unique_ptr<CVXToolList> VXReadNativeToolList(CVXArchive& ar);
