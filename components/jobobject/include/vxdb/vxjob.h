#pragma once
// One board or panel: its data layers, physical layers, tool lists, nets and state. Every slot
// always holds an object (a blank one when unused), so pointers handed out stay valid until
// the job is destroyed.

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vxdb/vxappservices.h"
#include "vxdb/vxdfm.h"
#include "vxdb/vxgeometry.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxobject.h"
#include "vxdb/vxpastebuffer.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxundo.h"

class CVXArchive;
class CVXLayerGroup;
class CVXProbeTable;

// Named nets; codes in records are the truth, names are optional.
class CVXNetTable {
public:
    const QString& GetName(int code) const;
    bool SetName(int code, const QString& name);
    // The code of a named net, a new one when the name is new; 0 when full or the name empty.
    int GetOrAdd(const QString& name);
    int GetHighestCode() const { return int(m_names.size()) - 1; }
    bool HasNames() const;
    void Clear() { m_names.clear(); }
    const std::vector<QString>& Names() const { return m_names; }

private:
    std::vector<QString> m_names; // index = code; [0] unused
};

class CVXJob : public CVXObject {
public:
    CVXJob(IVXDocument* doc = nullptr, IVXAppServices* app = nullptr, const CVXAppFunctionPtrs& fns = {});
    ~CVXJob() override;
    CVXJob(const CVXJob&) = delete;
    CVXJob& operator=(const CVXJob&) = delete;

    IVXDocument* GetDocument() const { return m_doc; }
    IVXAppServices* GetApp() const { return m_app; }
    const CVXAppFunctionPtrs& GetFunctionPtrs() const { return m_fns; }
    void GetCommandName(QString* out, int commandId) const;

    // Slots; null out of range.
    CVXDataLayer* GetNthDataLayer(int n) const;
    CVXPhysicalLayer* GetNthPhysicalLayer(int n) const;
    CVXToolList* GetToolList(int slot) const;
    CVXAperList* GetAperList(int k) const;
    CVXDrillRack* GetDrillRack(int k) const;
    CVXProbeTable* GetProbeTable(int k) const;
    CVXBOM* GetBOM() const;
    int GetLastUsedDataLayer() const { return m_lastDataLayer; }
    void SetLastUsedDataLayer(int n) { m_lastDataLayer = n < -1 ? -1 : (n > 255 ? 255 : n); }
    int GetLastUsedPhysicalLayer() const { return m_lastPhysLayer; }
    void SetLastUsedPhysicalLayer(int n) { m_lastPhysLayer = n < 0 ? 0 : (n > 127 ? 127 : n); }
    // Recomputes both last used indices from the slots.
    void UpdateLastUsed();
    // Called by a layer whose settings or objects changed: keeps the last used indices tight.
    void NoteDataLayerChanged(int slot);
    void NotePhysicalLayerChanged(int slot);
    // Raises the last used data-layer index to slot (a bound the iterators lower as they walk).
    void NoteDataLayerMayBeUsed(int slot) { m_lastDataLayer = std::max(m_lastDataLayer, std::min(slot, 255)); }

    // File, lifetime, content.
    void Serialize(CVXArchive& ar);
    // 0 blank job, 1 the new-job defaults too.
    void DeleteContents(int newJob);
    void DeleteContents() override { DeleteContents(1); }
    bool Merge(CVXJob& other, int flags = 4, int mode = 0, QString* err = nullptr);
    bool IsEmpty() const;
    // 1 workfile, 2 another system's job file, 0 otherwise.
    static int FileIsJobFile(const QString& path);
    static bool CanWriteFormat(int code) { return code == 0 || code == 1; }
    void SaveWorkfileAtomically(const QString& path);
    // 0 empty, 1 reading, 2 importing, 3 complete.
    int GetLoadState() const { return m_loadState; }
    void SetLoadState(int s) { m_loadState = s; }

    // Units and conversion.
    int GetDisplayUnits() const { return m_units; }
    bool SetDisplayUnits(int units);
    int precdigits[3] = {5, 4, 2};
    double nm_to_user(int nm) const { return nm_to_user(nm, m_units); }
    double nm_to_user(int nm, int units) const;
    int UserPositiveScalarToNM(double v, int units, int* err = nullptr) const;
    double NMperSecToImperialOrMetricPerMin(int nmps, int units) const;
    int ImperialOrMetricPerMinToNMperSec(double v, int units, int* err = nullptr) const;
    int GridValRounder(int value, int axis = 0, int flags = 0) const;

    // Extents and location.
    bool GetVisibleExtents(CVXRect* out, int flag, const CVXLayerGroup* group = nullptr) const;
    bool GetNamedLayersExtents(CVXRect* out, const CVXLayerGroup& group, int ballStick, int firstPanelOnly) const;
    CVXRect GetStoredBoardExtents() const { return m_boardExtents; }
    void SetStoredBoardExtents(const CVXRect& r) { m_boardExtents = r; }
    CVXRect GetBedExtents() const { return m_bedExtents; }
    void SetBedExtents(const CVXRect& r) { m_bedExtents = r; }
    CVXPoint GetCurrentLocation() const { return m_location; }
    void SetCurrentLocation(CVXPoint p) { m_location = p; }
    CVXPoint GetUserOrigin() const { return m_userOrigin; }
    void SetUserOrigin(CVXPoint p) { m_userOrigin = p; }
    void SetRelativeRef() { m_relativeRef = m_location; }
    void SetRelativeRef(CVXPoint p) { m_relativeRef = p; }
    CVXPoint GetRelativeRef() const { return m_relativeRef; }
    CVXPoint GetJumpPoint() const { return m_jumpPoint; }
    void SetJumpPoint(CVXPoint p) { m_jumpPoint = p; }
    CVXPoint GetAngleBasePoint() const { return m_angleBase; }
    void SetAngleBasePoint(CVXPoint p) { m_angleBase = p; }
    CVXPoint GetPasteRefPoint() const { return m_pasteRef; }
    void SetPasteRefPoint(CVXPoint p) { m_pasteRef = p; }
    CVXPoint GetLastMoveOffset() const { return m_lastMove; }
    void SetLastMoveOffset(CVXPoint p) { m_lastMove = p; }
    CVXRect GetClipRect() const { return m_clipRect; }
    void SetClipRect(const CVXRect& r) { m_clipRect = r; }
    bool GetClipFlag() const { return m_clipFlag; }
    void SetClipFlag(bool on) { m_clipFlag = on; }
    bool GetSecondEditFlag() const { return m_secondEditFlag; }
    void SetSecondEditFlag(bool on) { m_secondEditFlag = on; }
    CVXRect GetMarkedExtents() const { return m_markedExtents; }
    void SetMarkedExtents(const CVXRect& r) { m_markedExtents = r; }
    CVXRect GetLastUserDragRect() const { return m_dragRect; }
    void SetLastUserDragRect(const CVXRect& r) { m_dragRect = r; }
    // Editing context.
    CVXPoint editRefPoint;
    int editValues[3] = {0, 0, 0};
    CVXPoint pastePoint;
    CVXRect editExtents = CVXRect::Empty();

    // Grid, labels, edit mode, drawing settings.
    int GetGridStep() const { return m_gridStep; }
    bool SetGridStep(int nm);
    bool GetGridVisible() const { return m_gridVisible; }
    void SetGridVisible(bool on) { m_gridVisible = on; }
    bool GetCursorToGrid() const { return m_cursorToGrid; }
    void SetCursorToGrid(bool on) { m_cursorToGrid = on; }
    bool GetShowRefDes() const { return m_showRefDes; }
    void SetShowRefDes(bool on) { m_showRefDes = on; }
    bool GetShowPartNumbers() const { return m_showPartNumbers; }
    void SetShowPartNumbers(bool on) { m_showPartNumbers = on; }
    bool GetShowPinNumbers() const { return m_showPinNumbers; }
    void SetShowPinNumbers(bool on) { m_showPinNumbers = on; }
    // 2 edit drawn data, 3 panel edit; 0 and 1 read as 2.
    int GetEditMode() const { return m_editMode; }
    void SetEditMode(int mode) { m_editMode = (mode == 3) ? 3 : 2; }
    int8_t drawStyle = 0;
    uint8_t trueFilm = 1;
    uint8_t fullPanels = 0;
    int8_t fillFactor = 0;

    // Options 5 pick tolerance, 6 arc chord tolerance, 14 beep.
    bool GetOption(int index, int* value) const;
    bool SetOption(int index, int value, int* status = nullptr);
    void beep() const;

    // Flags and counters.
    void SetDoNotUpdateViews(int on);
    void RaiseBusy() { ++m_busy; }
    void LowerBusy() { if (m_busy > 0) --m_busy; }
    int GetBusyCount() const { return m_busy; }
    void SetRefreshPending(bool on) { m_refreshPending = on; }
    bool IsRefreshPending() const { return m_refreshPending; }
    void ChangeVersion(bool changed = true) override { if (changed) m_changed = true; }
    uint32_t GetVersion() const { return m_version; }
    void StepVersion() { ++m_version; }
    bool IsChanged() const { return m_changed; }
    void ClearChangeFlag() { m_changed = false; }
    // Number of undoable edits (0: nothing to undo).
    uint16_t GetUndoWord() const { return uint16_t(m_undo.GetEditCount()); }
    CVXUndoJournal& GetUndoJournal() { return m_undo; }
    bool UndoLastEdit() { return m_undo.UndoLastEdit(); }
    // What Copy took; emptied with the job's contents, never saved.
    CVXPasteBuffer& GetPasteBuffer() { return m_pasteBuffer; }
    const CVXPasteBuffer& GetPasteBuffer() const { return m_pasteBuffer; }
    int GetMeasureObjectCount() const { return m_measureCount; }
    bool AddMeasurePoint(CVXPoint p);
    void ClearMeasureObjects() { m_measureCount = 0; }
    CVXPoint GetMeasurePoint(int i) const { return m_measure[i & 1]; }

    // Marked counts.
    int64_t GetMarkedPointCount() const { return m_markedPoints; }
    int64_t GetMarkedLineCount() const { return m_markedLines; }
    int64_t GetMarkedCopyCount() const { return m_markedCopies; }
    int64_t GetMarkedCount1() const { return m_editMode == 3 ? m_markedCopies : m_markedPoints; }
    int64_t GetMarkedCount2() const { return m_markedLines; }
    void AdjustMarkedCount(int kind, int64_t delta);
    void RecountMarked();

    // Layers (non-zero on success).
    int InsertEmptyDataLayerAboveNthDataLayer(int n);
    int MoveMthDataLayerAboveNthDataLayer(int m, int n);
    int MoveListedDataLayersAboveNthDataLayer(std::vector<int>& list, int pos);
    int CopyListedDataLayersAboveNthDataLayer(std::vector<int>& list, int pos);
    int InsertEmptyPhysicalLayerAboveNthPhysicalLayer(int n);
    // Physical layers 1-127 (the through position never moves); memberships follow.
    int MoveListedPhysicalLayersAboveNthPhysicalLayer(std::vector<int>& list, int pos);
    // Copies of the records only (no data layers).
    int CopyListedPhysicalLayersAboveNthPhysicalLayer(std::vector<int>& list, int pos);
    int DeleteNthPhysicalLayer(int n);
    int DeleteListedPhysicalLayers(std::vector<int>& list);
    void SetEditableLayersViewOnly();
    // Number of layers selected; -1 on a syntax error (mask all zero).
    int ParseLayerList(const CVXLayerGroup& group, uint8_t mask[256]);
    int GetDataLayerNumForLoadContext(int context) const;
    int GetPhysLayerNumForLoadContext(int context) const;
    int GetNextLoadContext() const { return m_nextLoadContext; }
    // A free load-context number (1-65,535, reused when free).
    int AllocateLoadContext();
    // First free data-layer slot after the last used one; -1 when full.
    int GetFreeDataLayerSlot() const;

    // Tool lists.
    CVXAperList* GetNewAperList(int& ok);
    CVXDrillRack* GetNewDrillRack(int& ok);
    CVXProbeTable* GetNewProbeTable(int& ok);
    bool HandleDeleteToolList(CVXToolList* list, QString& err, int* count = nullptr,
                              std::vector<int>* layersOut = nullptr);

    // Nets.
    QString GetNetName(int code, int* err = nullptr, int = 0) const;
    bool SetNetName(int code, const QString& name, int* err = nullptr);
    int GetOrAddNet(const QString& name) { return m_nets.GetOrAdd(name); }
    CVXNetTable& Nets() { return m_nets; }
    const CVXNetTable& Nets() const { return m_nets; }
    int GetHighestNetCode() const;

    CVXDFMReport& GetDFMReport() { return m_dfm; }
    const CVXDFMReport& GetDFMReport() const { return m_dfm; }

    // Moves everything of other into this job (slot objects kept, contents swapped).
    void SwapContents(CVXJob& other);

private:
    void LoadWorkfile(CVXArchive& ar);
    void StoreWorkfile(CVXArchive& ar);
    // A workfile's sections are written and read one step each (vxworkfile.cpp).
    struct WorkfileWriter;
    struct WorkfileReader;
    void ResetState(int newJob);
    template <class List>
    List* FirstEmptyList(int from, int to, int& ok);

    IVXDocument* m_doc;
    IVXAppServices* m_app;
    CVXAppFunctionPtrs m_fns;
    std::array<std::unique_ptr<CVXDataLayer>, kVXDataLayerSlots> m_dataLayers;
    std::array<std::unique_ptr<CVXPhysicalLayer>, kVXPhysicalLayerSlots> m_physLayers;
    std::array<std::unique_ptr<CVXToolList>, kVXToolListSlots> m_toolLists;
    int m_lastDataLayer = -1;
    int m_lastPhysLayer = 0;

    int m_units = 1;
    CVXPoint m_location, m_userOrigin, m_relativeRef, m_jumpPoint, m_angleBase, m_pasteRef, m_lastMove;
    CVXRect m_clipRect = CVXRect::Empty();
    bool m_clipFlag = false;
    bool m_secondEditFlag = false;
    CVXRect m_markedExtents = CVXRect::Empty();
    CVXRect m_dragRect = CVXRect::Empty();
    int m_gridStep = 1'270'000;
    bool m_gridVisible = false;
    bool m_cursorToGrid = false;
    bool m_showRefDes = false;
    bool m_showPartNumbers = false;
    bool m_showPinNumbers = false;
    int m_editMode = 2;
    CVXRect m_boardExtents{0, 0, 0, 0};
    CVXRect m_bedExtents{0, 0, 508'000'000, 609'600'000};
    int m_pickTolerance = 254'000;
    int m_arcTolerance = 2'540;
    bool m_beep = true;
    int m_busy = 0;
    bool m_refreshPending = false;
    bool m_changed = false;
    uint32_t m_version = 0;
    CVXUndoJournal m_undo{this};
    CVXPasteBuffer m_pasteBuffer;
    int64_t m_markedPoints = 0, m_markedLines = 0, m_markedCopies = 0;
    int m_measureCount = 0;
    CVXPoint m_measure[2];
    int m_loadState = 0;
    int m_nextLoadContext = 1;
    CVXNetTable m_nets;
    CVXDFMReport m_dfm;
};
