/*
 * Declares the abstract calls for dialogs, progress, options, views and off-screen drawing, so
 * that library code depends on these signatures and not on the user interface behind them.
 * IVXAppServices is the entry point: it hands out the document, the bitgraph and the view repair
 * object, each with an interface of its own. VXDefaultAppServices implements it without any
 * interface, keeping only status and progress values. Code without a job reaches the services
 * through a process-wide pointer, which can be null.
 */
#pragma once
// The interfaces through which the data model and the component libraries call the application.
// The application object implements IVXAppServices, the document IVXDocument.

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "vxdb/vxgeometry.h"

// Forward declarations are enough because this header uses these types only through pointers and
// references; code that looks inside one must include its own header.
class QIODevice;
class QObject;
class CVXJob;
class CVXDataLayer;
class CVXPhysicalLayer;
class CVXToolList;
class CVXLayerGroup;
class CVXDrawRef;
class CVXStepAndRepeatInfo;
class CVXStatusLine;
class CVXImportNodeArray;
class CVXDFMResult;
class IVXBitgraph;
class IVXViewRepair;
class IVXDocument;

// Every call except the destructor is pure, so a new one also needs a body in
// VXDefaultAppServices, or that class and those derived from it can no longer be instantiated.
class IVXAppServices {
public:
    virtual ~IVXAppServices() = default;

    virtual QString GetRegistryKeyPath() = 0;
    // Null is a valid answer, which the default implementation gives, so callers need a path for
    // having no active job.
    virtual CVXJob* GetActiveJob() = 0;
    // Views are passed as plain QObject pointers, which keeps widget headers out of here; a caller
    // needing the concrete class has to cast, for instance with qobject_cast, and check the
    // result.
    virtual QObject* GetActiveView() = 0;
    virtual QObject* GetFocusedView() = 0;
    virtual IVXDocument* GetActiveDocument() = 0;
    virtual bool IsExitRequested() = 0;
    virtual bool IsExiting() = 0;
    virtual bool IsNonInteractive() = 0;
    virtual bool RunScript(const QString& file, const QString& text) = 0;
    virtual QString GetDefaultDirectory(int kind) = 0;
    virtual void SetDefaultDirectory(int kind, const QString& dir) = 0;
    virtual void ShowImportResults(CVXJob* job, CVXImportNodeArray* nodes) = 0;
    virtual void ReportSystemError(int code, const QString& text) = 0;
    virtual void RequestExit() = 0;
    virtual void RefreshExplorer() = 0;
    virtual void SetExplorerJob(CVXJob* job) = 0;
    virtual void RefreshDFMViews(int mask) = 0;
    virtual void ClearDFMResult() = 0;
    virtual void ShowDFMResult(bool clearFirst, const CVXDFMResult* result) = 0;
    // This and the following selection calls deliver their choice through the pointer arguments.
    // The defaults return false and write nothing, so read the choice only after true.
    virtual bool SelectLayers(CVXJob* job, CVXLayerGroup* group, const QString& title) = 0;
    virtual bool SelectLayer(CVXJob* job, CVXLayerGroup* group, const QString& title) = 0;
    virtual bool PickLayer(CVXJob* job, uint16_t* layer, const QString& title) = 0;
    virtual bool SelectAperture(CVXJob* job, int* list, int* tool, const QString& title) = 0;
    virtual bool SelectDrill(CVXJob* job, int* list, int* tool, const QString& title) = 0;
    virtual bool SelectToolInList(CVXJob* job, int* tool, CVXToolList* list, const QString& title) = 0;
    virtual bool SelectDrillTable(CVXJob* job, int* table, const QString& title) = 0;
    virtual bool SelectApertureTable(CVXJob* job, int* table, const QString& title) = 0;

    // Status bar and progress (CVXStatusLine is the usual caller).
    virtual QString GetStatusText() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual int GetProgressPos() = 0;
    virtual void SetProgressPos(int percent) = 0;
    // True when the user asked to stop (and always without a main frame).
    virtual bool CheckHalt() = 0;
    virtual bool IsProgressCancelable() = 0;
    virtual void SetProgressCancelable(bool cancelable) = 0;
    virtual bool IsProgressShown() = 0;
    virtual void ShowActivity() = 0;
    // Pairs with EndProgress, which has to be reached on early returns as well, or IsProgressShown
    // goes on answering true in the default implementation.
    virtual void BeginProgress(const QString& text, bool cancelable) = 0;
    virtual void EndProgress() = 0;
    virtual QObject* GetStatusBarWidget() = 0;

    // Can return null, as the default does, so test the result before drawing. The object goes
    // back through DeleteBitgraph and not through a plain delete by the caller.
    virtual IVXBitgraph* CreateBitgraph(int param) = 0;
    virtual void DeleteBitgraph(IVXBitgraph* bitgraph) = 0;
    virtual bool IsBottomView() = 0;
    virtual QString GetVersionText() = 0;
    // 1593 first button, 1594 second, 2 cancelled.
    virtual int AskTwoButtons(const QString& caption, const QString& message, const QString& b1,
                              const QString& b2) = 0;
    virtual QObject* GetBar(int code) = 0;
    virtual bool GetOption(int index, int* value) = 0;
    virtual bool SetOption(int index, int value, int* status) = 0;
    virtual void UpdateCoordinates(CVXJob* job) = 0;
    virtual void UpdateUnitsCombo() = 0;
    // Can be null too, and unlike CreateBitgraph it has no matching delete call in this interface.
    virtual IVXViewRepair* CreateViewRepair() = 0;
    virtual int ShowFeatureNotEnabled() = 0;
    virtual void ShowHelp(int helpId) = 0;
};

// Does nothing and answers the neutral value everywhere; GetOption/SetOption delegate options
// 5, 6 and 14 to the active job. Tests and headless tools derive from it and override what
// they watch.
class VXDefaultAppServices : public IVXAppServices {
public:
    QString GetRegistryKeyPath() override { return {}; }
    CVXJob* GetActiveJob() override { return nullptr; }
    QObject* GetActiveView() override { return nullptr; }
    QObject* GetFocusedView() override { return nullptr; }
    IVXDocument* GetActiveDocument() override { return nullptr; }
    bool IsExitRequested() override { return false; }
    bool IsExiting() override { return false; }
    bool IsNonInteractive() override { return false; }
    bool RunScript(const QString&, const QString&) override { return false; }
    QString GetDefaultDirectory(int) override { return {}; }
    void SetDefaultDirectory(int, const QString&) override {}
    void ShowImportResults(CVXJob*, CVXImportNodeArray*) override {}
    void ReportSystemError(int, const QString&) override {}
    void RequestExit() override {}
    void RefreshExplorer() override {}
    void SetExplorerJob(CVXJob*) override {}
    void RefreshDFMViews(int) override {}
    void ClearDFMResult() override {}
    void ShowDFMResult(bool, const CVXDFMResult*) override {}
    bool SelectLayers(CVXJob*, CVXLayerGroup*, const QString&) override { return false; }
    bool SelectLayer(CVXJob*, CVXLayerGroup*, const QString&) override { return false; }
    // Leaves the layer argument untouched, so a caller that ignores the false result goes on with
    // whatever value it passed in.
    bool PickLayer(CVXJob*, uint16_t*, const QString&) override { return false; }
    bool SelectAperture(CVXJob*, int*, int*, const QString&) override { return false; }
    bool SelectDrill(CVXJob*, int*, int*, const QString&) override { return false; }
    bool SelectToolInList(CVXJob*, int*, CVXToolList*, const QString&) override { return false; }
    bool SelectDrillTable(CVXJob*, int*, const QString&) override { return false; }
    bool SelectApertureTable(CVXJob*, int*, const QString&) override { return false; }
    QString GetStatusText() override { return m_statusText; }
    // Status and progress setters store their value so that it can be read back, which lets a test
    // see what the code under test reported. Nothing is clamped: a position of 140 reads back as
    // 140.
    void SetStatusText(const QString& text) override { m_statusText = text; }
    int GetProgressPos() override { return m_progressPos; }
    void SetProgressPos(int percent) override { m_progressPos = percent; }
    // Unlike an application without a main frame, the default never asks for a halt, so long
    // operations run to their end unless a derived class overrides this.
    bool CheckHalt() override { return false; }
    bool IsProgressCancelable() override { return m_cancelable; }
    void SetProgressCancelable(bool cancelable) override { m_cancelable = cancelable; }
    bool IsProgressShown() override { return m_progressShown; }
    void ShowActivity() override {}
    void BeginProgress(const QString& text, bool cancelable) override;
    // Resets only the shown flag; the text, position and cancelable flag keep their last values
    // and can still be inspected afterwards.
    void EndProgress() override { m_progressShown = false; }
    QObject* GetStatusBarWidget() override { return nullptr; }
    IVXBitgraph* CreateBitgraph(int) override { return nullptr; }
    // Nothing to release, since CreateBitgraph above returns null; a class that overrides one
    // should override both.
    void DeleteBitgraph(IVXBitgraph*) override {}
    bool IsBottomView() override { return false; }
    QString GetVersionText() override { return {}; }
    // 2 is the cancelled answer, so unattended code takes the cancel path and neither button
    // counts as pressed.
    int AskTwoButtons(const QString&, const QString&, const QString&, const QString&) override { return 2; }
    QObject* GetBar(int) override { return nullptr; }
    bool GetOption(int index, int* value) override;
    bool SetOption(int index, int value, int* status) override;
    void UpdateCoordinates(CVXJob*) override {}
    void UpdateUnitsCombo() override {}
    IVXViewRepair* CreateViewRepair() override { return nullptr; }
    int ShowFeatureNotEnabled() override { return 0; }
    void ShowHelp(int) override {}

protected:
    // Protected, so a derived class can read or preset this state without going through the
    // virtual calls.
    QString m_statusText;
    int m_progressPos = 0;
    bool m_cancelable = false;
    bool m_progressShown = false;
};

using VXHintObject = std::variant<std::monostate, CVXRect, CVXPoint, int, const CVXDrawRef*,
                                  const CVXLayerGroup*, const void*>;

class IVXDocument {
public:
    virtual ~IVXDocument() = default;
    // The receiver must check which alternative the object holds before reading it; std::monostate
    // means no payload. Pointer alternatives are not owned by the variant, so what they point to
    // must stay alive while the views use it. A CVXDrawRef pointer selects its own alternative,
    // while a pointer to an unrelated type falls into const void* and loses its type.
    virtual void UpdateAllViews(QObject* sender, int hint, const VXHintObject& object) = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    virtual bool IsModified() = 0;
    virtual QIODevice* GetAutosaveFile() = 0;
    // -1 on cancel.
    virtual int PickObjectWithQuery(CVXDrawRef* ref, QObject* parent) = 0;
    virtual void ShowObjectProperties(CVXDrawRef* ref) = 0;
    virtual void ShowStepAndRepeatProperties(CVXStepAndRepeatInfo* info) = 0;
    // 0-6.
    virtual int GetFileFormat() = 0;
};

// The document's callbacks, kept by the job and handed back so a temporary job can get the
// same ones.
struct CVXAppFunctionPtrs {
    // Writes the name through `out` instead of returning it. Like the other members this one may
    // be empty, and calling an empty std::function throws std::bad_function_call, so test it
    // first. Copying the struct copies the callables, and anything they capture by pointer or
    // reference must outlive every copy.
    std::function<void(QString* out, int commandId)> commandName;
    std::function<void(CVXDrawRef&)> objectChanged;
    std::function<void(CVXDrawRef&)> objectChangedMarked;
    std::function<void()> jobChanged;
    std::function<int(QString)> textCommand;
};

// A highlighted net: its code (0 none) and the colour index it is drawn in.
struct VXHighlightNet {
    int netCode = 0;
    int colorIndex = 0;
    // Compares both fields, so the same net in another colour counts as different: {5, 1} is not
    // equal to {5, 2}.
    friend bool operator==(const VXHighlightNet&, const VXHighlightNet&) = default;
};

class IVXViewRepair {
public:
    virtual ~IVXViewRepair() = default;
    // A modifiable reference, so callers can add or clear points directly; growing the vector
    // invalidates iterators and pointers taken from it earlier.
    virtual std::vector<CVXPoint>& GetHighlightSet() = 0;
    // The colour goes in as a QRgb, 0xffff0000 being opaque red, whereas GetHighlightNets reports
    // it as a colour index, so the two values cannot be compared directly.
    virtual void SetHighlightNet(int net, unsigned int rgb, bool second) = 0; // QRgb
    virtual int GetHighlightNetCount() = 0;
    virtual int GetHighlightPointCount() = 0;
    // Parameters 1 to 4 are also saved and restored together by PushDisplayParams and
    // PopDisplayParams. With one save slot, pushing (2, 0, 0, 0) over (1, 0, 1, 1) and then (3, 0,
    // 0, 0) makes a pop return to (2, 0, 0, 0); the first set is lost.
    virtual int GetDisplayParam1() = 0;
    virtual void SetDisplayParam1(int v) = 0;
    virtual int GetDisplayParam2() = 0;
    virtual void SetDisplayParam2(int v) = 0;
    virtual int GetDisplayParam3() = 0;
    virtual void SetDisplayParam3(int v) = 0;
    virtual int GetDisplayParam4() = 0;
    virtual void SetDisplayParam4(int v) = 0;
    // Not among the values that PushDisplayParams saves, so code that changes it for a while must
    // restore it itself.
    virtual double GetDimFraction() = 0;
    virtual void SetDimFraction(double v) = 0;
    // Saves parameters 1-4 (one level: a second push overwrites the first), then sets them.
    virtual void PushDisplayParams(int p1, int p2, int p3, int p4) = 0;
    // Back to the saved parameters (1, 0, 1, 1 without a push).
    virtual void PopDisplayParams() = 0;
    // first: the second highlighted net, second: the first; answers how many are set (0-2).
    // Either pointer may be null.
    virtual int GetHighlightNets(VXHighlightNet* first, VXHighlightNet* second) = 0;
};

class IVXBitgraph {
public:
    virtual ~IVXBitgraph() = default;
    // Can fail, so check the result or IsCreated before drawing or reading pixels.
    virtual bool Create(QSize size) = 0;
    virtual void Clear() = 0;
    virtual bool IsCreated() = 0;
    virtual void DrawDataLayer(CVXDataLayer* layer, CVXRect world, unsigned filter, CVXStatusLine* status) = 0;
    virtual void DrawPhysicalLayers(CVXPhysicalLayer* layer, CVXRect world, bool includeDrill,
                                    unsigned filter) = 0;
    // An array parameter is really a pointer, so the compiler does not check the 256; the caller
    // must supply that many entries.
    virtual void DrawLayerList(const uint8_t layers[256], CVXRect world, unsigned filter,
                               CVXStatusLine* status) = 0;
    virtual bool IsPointSet(int x, int y, bool world) = 0;
    // 64 bits because a large bitmap can exceed an int: 50000 by 50000 pixels are 2500000000,
    // above 2147483647.
    virtual int64_t CountSetPixels() = 0;
};

// Process-wide services for code that has no job at hand; null clears. Returns the previous.
IVXAppServices* VXSetProcessAppServices(IVXAppServices* services);
// Answers null after the services were cleared, so callers must test the pointer. Whoever installs
// a temporary object should put back the pointer that the setter returned before destroying its
// own.
IVXAppServices* VXGetProcessAppServices();
