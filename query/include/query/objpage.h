#pragma once
// The property pages of one drawn object: what a pad, trace, arc, hole, rout or part is and
// where it lies. One factory picks the page by the object's tool list; every page shows the
// object's location in a small panel at its top left. Pages are read-only in this program
// (IsReadOnly); their editing paths stay behind that virtual.

#include "foundation/vxdlg.h"
#include "foundation/vxtyperefs.h"
#include "query/querypane.h"

#include "vxdb/vxgeometry.h"
#include "vxdb/vxtool.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CVXDrawRef;
class CVXJob;
class CVXLineRef;

class CVXPointRef;
class CVXView;
struct GetdataItem;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

inline constexpr int IDD_OBJPROP_GENERIC = 243;
inline constexpr int IDD_OBJPROP_PADTRACE = 245;
inline constexpr int IDD_OBJPROP_PART = 247;
inline constexpr int IDD_NET_POINT_TYPE = 282;
inline constexpr int IDD_OBJPROP_DRILLROUT = 309;
inline constexpr int IDD_LINE_LOCATION = 344;
inline constexpr int IDD_POINT_LOCATION = 345;

inline constexpr int IDC_LOC_PLACEHOLDER = 1693;
inline constexpr int IDC_LOC_FROM = 1694;
inline constexpr int IDC_LOC_TO = 1695;
inline constexpr int IDC_LOC_LINE_DESCR = 1696;
inline constexpr int IDC_LOC_POINT_XY = 1697;
inline constexpr int IDC_LOC_POINT_DESCR = 1698;

inline constexpr int IDS_OBJPROP_UNKNOWN = 20126;
inline constexpr int IDS_OBJPROP_PADTRACE = 20285;
inline constexpr int IDS_OBJPROP_PART = 20284;

// The location editor's dynamic dialog: GetdataDoModal by default; tests script it. Answers 1
// after OK, -1 after Cancel.
using VXObjPageGetdata =
    std::function<int(CVXJob* job, int helpId, GetdataItem* items, int count, const QString& caption)>;
VXObjPageGetdata VXSetObjPageGetdata(VXObjPageGetdata getdata);

// What a page asks of the tool-dimension dialogs, shown read-only in the area the page names.
// The program installs the tool tables' dimension panels; without a factory the default answers
// "nothing": no dialog, every tool saved as it is.
class IVXObjPageToolDims {
public:
    virtual ~IVXObjPageToolDims() = default;
    virtual void Create(QWidget* area, CVXJob* job, int units) = 0;
    virtual void ShowForTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) = 0;
    // False when the dialog refused its values (it has told the user).
    virtual bool SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units) = 0;
    virtual void ApplyReadOnly(bool readOnly) = 0;
};
using VXObjPageToolDimsFactory = std::function<std::unique_ptr<IVXObjPageToolDims>()>;
VXObjPageToolDimsFactory VXSetObjPageToolDims(VXObjPageToolDimsFactory factory);

std::unique_ptr<IVXObjPageToolDims> VXMakeObjPageToolDims();

// A field of an object page, bound to its id.
QLineEdit* VXObjPageEdit(vx::DialogCore& page, QWidget* parent, int id, bool readOnly);

// The job's active graphical view (the active window's CVXView), or null.
CVXView* GetActiveEditorView(CVXJob* job);

class CVXDrawrefPropPage;

// The ends of a trace, rout or arc as From and To buttons, with its length (and an arc's sense
// and centre).
class CVXDlgLineRefLocation : public CVXDlg {
public:
    CVXDlgLineRefLocation();

    VX_DECLARE_COMMAND_MAP()

public:
    void ShowLocation(const CVXLineRef& ref, CVXPoint start, CVXPoint end, CVXPoint centre, bool modified);
    void SetCheckedEnd(bool start);
    bool IsFromChecked() const;
    void SetPage(CVXDrawrefPropPage* page) { m_page = page; }

    QString FromText() const;
    QString ToText() const;
    QString Descriptors() const { return m_descriptors; }

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnFrom();
    void OnTo();

    // The length of a straight line as the panel shows it (nanometres, truncated), in 64 bits.
    static int64_t StraightLength(CVXPoint start, CVXPoint end);

private:
    QString m_descriptors;
    QPointer<QRadioButton> m_from;
    QPointer<QRadioButton> m_to;
    // The buttons check only through the handlers (a click does not toggle them by itself).
    bool m_fromOn = false;
    bool m_toOn = false;
    CVXDrawrefPropPage* m_page = nullptr;
};

// The position of a pad, hole or part.
class CVXDlgPointRefLocation : public CVXDlg {
public:
    CVXDlgPointRefLocation();

    void ShowLocation(const CVXPointRef& ref, CVXPoint point, bool modified);
    QString XYText() const { return m_xyText; }

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;

private:
    QString m_descriptors;
    QString m_xyText;
};

// The page of any drawn object, and the base of the pad/trace, hole/rout and part pages.
class CVXDrawrefPropPage : public CVXPropPage, public IVXDrawRefPage {
public:
    CVXDrawrefPropPage(CVXDrawRef* ref, int dialogId, int captionId);
    ~CVXDrawrefPropPage() override;

    VX_DECLARE_COMMAND_MAP()

public:
    void SetDrawRef(CVXDrawRef* ref) override;
    virtual bool LoadTool() { return true; }
    virtual bool ReservedCheck() { return true; }
    virtual bool IsReadOnly() const { return true; }
    // The location editor; false when cancelled or refused (the points keep their values).
    virtual bool EditLocation(bool isLine);
    CVXDrawRef* GetDrawRef() const { return m_ref; }
    virtual CVXPointRef* GetPointRef() const;

    void UpdateLocationPanel(CVXPoint start, CVXPoint end, CVXPoint centre);

    CVXPoint Start() const { return m_start; }
    CVXPoint End() const { return m_end; }
    CVXPoint Centre() const { return m_centre; }
    bool IsLocationModified() const { return m_locationModified; }
    QString TabText() const { return m_tabText; }
    QString LayerText() const { return m_layerText; }
    QString SerialText() const { return m_serialText; }
    QString ToolText() const { return m_toolText; }
    CVXDlgLineRefLocation* LinePanel() const { return m_linePanel; }
    CVXDlgPointRefLocation* PointPanel() const { return m_pointPanel; }

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

protected:
    // The location panels' placeholder, the layer, tool and serial fields of the generic page.
    virtual void BuildPageControls();
    // WM_PAGE_APPLY: nonzero when the page's values were taken over.
    virtual intptr_t OnPageApply(int* fromChecked);
    intptr_t OnGotoObject(uintptr_t wParam, intptr_t lParam);
    // Whether the page's points differ from the stored object's.
    bool LocationDiffers() const;
    // Writes the page's points to the object through the reference (point or line setters, an
    // arc's centre after its ends).
    void WriteLocation();
    // The stored object's points in shown coordinates.
    void ReadStoredPoints(CVXPoint* start, CVXPoint* end, CVXPoint* centre) const;
    // Runs change and asks the views to redraw the object's boxes before and after it.
    void RedrawAround(const std::function<void()>& change);
    // Builds the placeholder frame in layout's first cell and the two panels over it.
    QWidget* MakePlaceholder(QWidget* parent);

    QString m_layerText;
    QString m_serialText;
    QString m_toolText;
    QPointer<CVXDlgPointRefLocation> m_pointPanel;
    QPointer<CVXDlgLineRefLocation> m_linePanel;
    CVXPoint m_centre;
    CVXPoint m_end;
    CVXPoint m_start;
    bool m_locationModified = false;
    CVXDrawRef* m_ref;
    QString m_tabText;
    // The fields of the layer text and serial number (their ids differ by page).
    int m_layerId = 1313;
    int m_serialId = 1315;
};

// The aperture or drill and net of an object on an aperture list or drill rack; shared by the
// pad/trace and hole/rout pages.
class CVXToolObjectPropPage : public CVXDrawrefPropPage {
public:
    CVXToolObjectPropPage(CVXDrawRef* ref, int dialogId, int captionId);
    ~CVXToolObjectPropPage() override;

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnApply() override;

    virtual int FindOrAddTool(CVXToolList* list) = 0;
    virtual bool IsToolChanged() = 0;
    virtual void ShowTool() = 0;

    void OnMove();
    void OnNetPointType();
    void OnNetNameChange();
    void OnSelectFromTables();

    int Covered() const { return m_covered; }
    int TestPoint() const { return m_testPoint; }
    int NetRole() const { return m_netRole; }
    unsigned NetCode() const { return m_netCode; }
    QString NetName() const { return m_netName; }
    QString NetTypeText() const;

protected:
    virtual CVXApertureOrDrillTool& WorkTool() = 0;
    // The tool the object uses (null for an undefined tool).
    CVXApertureOrDrillTool* ObjectTool() const;
    // The display units of the object's tool list.
    int ToolUnits() const;
    // Net point type of a pad or hole: read from the object (the display rule applied).
    void ReadNetPoint();
    // The common apply after the page's own checks: tool, net point bits, location, redraw.
    intptr_t ApplyObject(int* fromChecked);
    // Chosen through the application's table chooser: a drill page takes any tool, a trace
    // page refuses some shapes.
    virtual void TakeChosenTool(int table, int index) = 0;
    void MakeToolDims(QWidget* area);

    QPointer<QPushButton> m_netTypeButton;
    QPointer<QLabel> m_netTypeLabel;
    QPointer<QLineEdit> m_netNameEdit;
    unsigned m_netCode = 0;
    QString m_toolShortText;
    QString m_netName;
    int m_covered = 0;
    int m_testPoint = 0;
    int m_netRole = 0;
    // What initialisation showed, so that only what the user changed is written.
    int m_readCovered = 0;
    int m_readTestPoint = 0;
    int m_readRole = 0;
    bool m_dimsCreated = false;
    QString m_chooserName;
    bool m_isLine = false;
    std::unique_ptr<IVXObjPageToolDims> m_dims;
    QPointer<QWidget> m_dimsArea;
    int m_moveId = 0;
    int m_selectId = 0;
};

class CVXPadTraceObjectPropPage : public CVXToolObjectPropPage {
public:
    explicit CVXPadTraceObjectPropPage(CVXDrawRef* ref);

    VX_DECLARE_COMMAND_MAP()

public:
    bool OnInitDialog() override;
    bool LoadTool() override;
    int FindOrAddTool(CVXToolList* list) override;
    bool IsToolChanged() override;
    void ShowTool() override;
    void OnShapeChange();

    CVXOrphanAperture& WorkAperture() { return m_workAperture; }
    bool CreateNewTool() const { return m_createNewTool != 0; }
    void SetCreateNewTool(bool on) { m_createNewTool = on ? 1 : 0; }
    unsigned DCode() const { return m_dCode; }
    QComboBox* ShapeCombo() const { return m_shapeCombo; }

    void DoDataExchange(vx::DataExchange& dx) override;

protected:
    void BuildPageControls() override;
    intptr_t OnPageApply(int* fromChecked) override;
    CVXApertureOrDrillTool& WorkTool() override { return m_workAperture; }
    void TakeChosenTool(int table, int index) override;

private:
    QPointer<QComboBox> m_shapeCombo;
    int m_createNewTool = 1;
    unsigned m_dCode = 0;
    CVXOrphanAperture m_workAperture;
};

class CVXDrillRoutObjectPropPage : public CVXToolObjectPropPage {
public:
    explicit CVXDrillRoutObjectPropPage(CVXDrawRef* ref);

    VX_DECLARE_COMMAND_MAP()

public:
    bool OnInitDialog() override;
    bool LoadTool() override;
    int FindOrAddTool(CVXToolList* list) override;
    bool IsToolChanged() override;
    void ShowTool() override;

    CVXOrphanDrill& WorkDrill() { return m_workDrill; }
    unsigned FeedSpeed() const { return m_feedSpeed; }
    unsigned Spindle() const { return m_spindle; }
    unsigned TCode() const { return m_tCode; }
    QString FeedUnitsText() const { return m_feedUnitsText; }

    void DoDataExchange(vx::DataExchange& dx) override;

protected:
    void BuildPageControls() override;
    intptr_t OnPageApply(int* fromChecked) override;
    CVXApertureOrDrillTool& WorkTool() override { return m_workDrill; }
    void TakeChosenTool(int table, int index) override;

private:
    unsigned m_feedSpeed = 0;
    unsigned m_spindle = 0;
    QString m_feedUnitsText;
    unsigned m_tCode = 0;
    int m_plated = 0;
    // The field texts as ShowTool wrote them: only edited texts go into the working drill.
    QString m_shownFeed;
    QString m_shownSpindle;
    CVXOrphanDrill m_workDrill;
};

class CVXPartPropPage : public CVXDrawrefPropPage {
public:
    explicit CVXPartPropPage(CVXDrawRef* ref);
    ~CVXPartPropPage() override;

    VX_DECLARE_COMMAND_MAP()

public:
    bool OnInitDialog() override;
    void OnOK() override;
    CVXPointRef* GetPointRef() const override;
    void OnMove();

    QString PartIdText() const { return m_partIdText; }
    QString RefDesText() const { return m_refDesText; }
    double Rotation() const { return m_rotation; }
    QString ComponentText() const { return m_componentText; }
    QString LayerLongText() const { return m_layerLongText; }
    QString PackageText() const { return m_packageText; }
    const CVXPartRef* PartRef() const { return m_partRef.get(); }

    void DoDataExchange(vx::DataExchange& dx) override;

protected:
    void BuildPageControls() override;
    intptr_t OnPageApply(int* fromChecked) override;

private:
    void ReadPart();

    QString m_partIdText;
    QString m_refDesText;
    double m_rotation = 0;
    QString m_componentText;
    QString m_layerLongText;
    QString m_packageText;
    std::unique_ptr<CVXPartRef> m_partRef;
};

// The testing role and net role of a pad or hole.
class CVXNetPointTypeDlg : public CVXDlg {
public:
    CVXNetPointTypeDlg(bool readOnly, int covered, int testPoint, int netRole, QWidget* parent = nullptr);

    // The radio index of a net role, and back (middle and end point swap places).
    static int RoleToChoice(int role);
    static int ChoiceToRole(int choice);

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;

    int m_roleChoice = 0;
    int m_covered = 0;
    int m_testPoint = 0;
    bool m_readOnly = false;
};

// The page of the object ref stands on, by its layer's tool list: null when none fits. The
// caller owns the page; ref must outlive it.
CVXDrawrefPropPage* CreateObjectPropPage(CVXDrawRef* ref);
