#pragma once
// The "Query" dialog: the job's marked pads and holes, traces and routs, parts and panel copies
// in four panes, each a sortable list beside the chosen object's page. The user steps through
// them, centres or zooms the view, saves a pane as CSV, and keeps the edits (OK, Apply) or
// writes every row's saved values back (Cancel). In chooser mode the rows are the line objects
// of a caller's iterator, which is moved to the chosen one after OK.

#include "query/querypane.h"

#include "foundation/vxdlg.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class CVXDrawRef;
class CVXJob;
class CVXStepAndRepeatInfo;
class QButtonGroup;
class QStackedWidget;

inline constexpr int IDD_QUERY = 308;
inline constexpr int IDC_QUERY_DISPLAY = 1210;
inline constexpr int IDC_QUERY_NAVIGATION = 1211;
inline constexpr int IDC_QUERY_PADS = 1212;
inline constexpr int IDC_QUERY_TRACES = 1213;
inline constexpr int IDC_QUERY_PARTS = 1214;
inline constexpr int IDC_QUERY_UNDO_SORT = 1215;
inline constexpr int IDC_QUERY_SUPPRESS_REDRAW = 1216;
inline constexpr int IDC_QUERY_APPLY = 1217;
inline constexpr int IDC_QUERY_CENTER = 1218;
inline constexpr int IDC_QUERY_ZOOM_IN = 1219;
inline constexpr int IDC_QUERY_ZOOM_OUT = 1220;
inline constexpr int IDC_QUERY_UNITS = 1221;
inline constexpr int IDC_QUERY_SAVE = 1222;
inline constexpr int IDC_QUERY_PANELS = 1235;

inline constexpr int QUERYPANE_PARTS = 0;
inline constexpr int QUERYPANE_PADS = 1;
inline constexpr int QUERYPANE_TRACES = 2;
inline constexpr int QUERYPANE_PANELS = 3;
inline constexpr int QUERYPANE_NONE = 4;

// The Units dialog of the dynamic-dialog library: the units index chosen, the current one after
// Cancel. Until that library is connected the current units stay. Returns the previous one;
// null restores that default.
using VXQueryUnitsDialog = std::function<int(int current, int count)>;
VXQueryUnitsDialog VXSetQueryUnitsDialog(VXQueryUnitsDialog dialog);
int VXQueryGetUnits(int current, int count);

class CVXQueryDlg : public CVXDlg {
    VX_DECLARE_COMMAND_MAP()
public:
    // The whole job.
    explicit CVXQueryDlg(CVXJob* job);
    // Opened on a step-and-repeat copy (the Panels pane).
    CVXQueryDlg(CVXJob* job, CVXStepAndRepeatInfo* copy);
    // Opened on the reference's object when it is marked; otherwise as the whole job.
    CVXQueryDlg(CVXJob* job, CVXDrawRef* ref);
    // Chooser mode over the line objects of iterator; a caption replaces "Query".
    CVXQueryDlg(CVXJob* job, const QString& caption, CVXDrawRef* iterator);
    ~CVXQueryDlg() override;

    // After OK in chooser mode: the iterator on the chosen line; 1 when it was chosen at its To
    // end. Without a chosen line the iterator ends after its last object and the answer is 0.
    int SeekToChosen(CVXDrawRef* iterator) const;

    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The rows of the marked objects, layers from the last to the first (done by OnInitDialog).
    void GatherRows();
    CVXQueryPaneBase& Pane(int pane);
    int GetCurrentPane() const { return m_currentPane; }
    // Shows pane n once the shown pane's page took its values; otherwise its radio button is
    // checked again.
    void SwitchPane(int n);

    void OnApply();
    void OnCenterDisplay();
    void OnSuppressRedraw();
    void OnSave();
    void OnUndoSort();
    void OnUnits();
    void OnZoomIn();
    void OnZoomOut();

private:
    void OnRadio(int id, int pane);
    // The dialog at its saved rectangle, else at 1000 by 470 where it is.
    void PlaceWindow();
    // Sends msg to the four panes in the order Parts, Pads/Holes, Traces/Routs, Panels; true
    // when every pane answered nonzero.
    bool SendToPanes(uint32_t msg, intptr_t lParam = 0);
    void CheckPaneRadio(int pane);

    CVXQueryListPropsFrame<CVXQueryTraceNode> m_traces;
    CVXQueryListPropsFrame<CVXQueryPartNode> m_parts;
    CVXQueryListPropsFrame<CVXQueryPadNode> m_pads;
    CVXQueryListPropsFrame<CVXQueryPanelNode> m_panels;
    QStackedWidget* m_stack = nullptr;
    int m_currentPane = QUERYPANE_NONE;
    CVXJob* m_job;
    CVXStepAndRepeatInfo* m_copy = nullptr;
    CVXDrawRef* m_ref = nullptr;
    bool m_chooser = false;
    std::optional<VXQueryObject> m_keptLine;
    bool m_keptToEnd = false;
    QString m_caption;
};
