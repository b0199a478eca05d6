/*
 * Runs a modal query over a job's marked objects: rows are gathered into four panes for parts,
 * pads, traces and panels, and a stacked widget shows one pane at a time under a row of radio
 * buttons. Opening fills the panes first, then creates them, selects the object the dialog was
 * opened for and chooses the pane to show. After that the dialog drives the panes by messages, and
 * a zero answer to accept, apply or restore blocks the step that asked. In chooser mode the rows
 * come from the caller's line iterator instead, and the line accepted with OK is kept so that
 * SeekToChosen can find it again.
 */
#include "query/querydlg.h"

#include "foundation/vxlayeriter.h"
#include "foundation/vxprofilekeys.h"
#include "view/vxview.h"
#include "vx/application.h"
#include "vx/frame.h"
#include "vx/privatemessages.h"
#include "vx/waitcursor.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The one key under which PlaceWindow loads the window rectangle and OnOK and OnCancel save it;
// they must agree or the position is not restored.
const QString& QueryRectName()
{
    static const QString name = QStringLiteral("QUERY");
    return name;
}

// Size used when the saved rectangle is empty or too large.
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 470;
// A saved side beyond this (a damaged profile) gives the default size.
constexpr int kMaxSide = 16384;

// Holds the installed units dialog. A function-local static is built on first use, so a setter
// called during the start-up of another source file still finds it constructed.
VXQueryUnitsDialog& UnitsDialog()
{
    static VXQueryUnitsDialog dialog;
    return dialog;
}

// The radio button of each pane, by pane index.
constexpr int kPaneRadio[] = {IDC_QUERY_PARTS, IDC_QUERY_PADS, IDC_QUERY_TRACES, IDC_QUERY_PANELS};

// Marked, neither deleted nor superseded.
constexpr unsigned kMarked = 0x10;
// A mask of two bits: an object is left out when either one is set, so 0x11 and 0x12 are both
// rejected while 0x10 passes.
constexpr unsigned kDeletedOrSuperseded = 0x3;

} // namespace

// Installs a units dialog and hands back the one it replaces, so a caller can put the previous one
// back later. An empty one uninstalls it.
VXQueryUnitsDialog VXSetQueryUnitsDialog(VXQueryUnitsDialog dialog)
{
    VXQueryUnitsDialog previous = std::move(UnitsDialog());
    UnitsDialog() = std::move(dialog);
    return previous;
}

// With no dialog installed the current units come back unchanged, so the caller needs no special
// case.
int VXQueryGetUnits(int current, int count)
{
    return UnitsDialog() ? UnitsDialog()(current, count) : current;
}

// Extends the base dialog's map, so commands not listed here are still looked up there. Each radio
// entry ties a button to its pane, and these pairs must agree with kPaneRadio.
const vx::CommandMap* CVXQueryDlg::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXQueryDlg>(CVXDlg::ThisCommandMap())
            .OnCommand(IDC_QUERY_APPLY, &CVXQueryDlg::OnApply)
            .OnCommand(IDC_QUERY_CENTER, &CVXQueryDlg::OnCenterDisplay)
            .OnCommand(IDC_QUERY_SUPPRESS_REDRAW, &CVXQueryDlg::OnSuppressRedraw)
            .OnCommand(IDC_QUERY_SAVE, &CVXQueryDlg::OnSave)
            .OnCommand(IDC_QUERY_PADS, [](CVXQueryDlg& d) { d.OnRadio(IDC_QUERY_PADS, QUERYPANE_PADS); })
            .OnCommand(IDC_QUERY_PARTS, [](CVXQueryDlg& d) { d.OnRadio(IDC_QUERY_PARTS, QUERYPANE_PARTS); })
            .OnCommand(IDC_QUERY_TRACES, [](CVXQueryDlg& d) { d.OnRadio(IDC_QUERY_TRACES, QUERYPANE_TRACES); })
            .OnCommand(IDC_QUERY_PANELS, [](CVXQueryDlg& d) { d.OnRadio(IDC_QUERY_PANELS, QUERYPANE_PANELS); })
            .OnCommand(IDC_QUERY_UNDO_SORT, &CVXQueryDlg::OnUndoSort)
            .OnCommand(IDC_QUERY_UNITS, &CVXQueryDlg::OnUnits)
            .OnCommand(IDC_QUERY_ZOOM_IN, &CVXQueryDlg::OnZoomIn)
            .OnCommand(IDC_QUERY_ZOOM_OUT, &CVXQueryDlg::OnZoomOut)
            .Done();
    return &map;
}

CVXQueryDlg::CVXQueryDlg(CVXJob* job) : CVXDlg(IDD_QUERY), m_job(job) {}

// Opens on the panels pane with this copy selected; the pointer is kept, so the copy must outlive
// the dialog's opening.
CVXQueryDlg::CVXQueryDlg(CVXJob* job, CVXStepAndRepeatInfo* copy) : CVXDlg(IDD_QUERY), m_job(job), m_copy(copy) {}

CVXQueryDlg::CVXQueryDlg(CVXJob* job, CVXDrawRef* ref) : CVXDlg(IDD_QUERY), m_job(job)
{
    // An object that is not marked is not in the lists: the dialog opens as a plain query.
    if (ref && ref->HasCurrent() && (ref->GetEditCode() & kMarked))
        m_ref = ref;
}

// Chooser mode: OnInitDialog steps through the iterator itself to fill the traces pane, so the
// caller's position in it is not preserved.
CVXQueryDlg::CVXQueryDlg(CVXJob* job, const QString& caption, CVXDrawRef* iterator)
    : CVXDlg(IDD_QUERY), m_job(job), m_ref(iterator), m_chooser(true), m_caption(caption)
{
}

CVXQueryDlg::~CVXQueryDlg() = default;

// Anything outside the first three values gives the panels pane, QUERYPANE_NONE included, so
// callers test for that value before they send a message.
CVXQueryPaneBase& CVXQueryDlg::Pane(int pane)
{
    switch (pane) {
    case QUERYPANE_PARTS:
        return m_parts;
    case QUERYPANE_PADS:
        return m_pads;
    case QUERYPANE_TRACES:
        return m_traces;
    default:
        return m_panels;
    }
}

// Builds the frame around the panes and binds each control to its command id, which is how the
// command map and GetDlgItem reach it. The stack stays empty here; OnInitDialog adds the panes to
// it.
void CVXQueryDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Query"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 3);

    auto* topRow = new QHBoxLayout;
    topRow->addStretch(1);
    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    BindControl(display, IDC_QUERY_DISPLAY);
    auto* radios = new QHBoxLayout(display);
    radios->setContentsMargins(6, 2, 6, 2);
    const struct {
        int id;
        const char* text;
    } radioTexts[] = {{IDC_QUERY_PADS, "Pads/Holes"},
                      {IDC_QUERY_TRACES, "Traces/Routs"},
                      {IDC_QUERY_PARTS, "Parts"},
                      {IDC_QUERY_PANELS, "Panels"}};
    for (const auto& r : radioTexts) {
        auto* radio = new QRadioButton(QString::fromLatin1(r.text), display);
        BindControl(radio, r.id);
        radios->addWidget(radio);
    }
    topRow->addWidget(display);
    layout->addLayout(topRow);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    auto* bottomRow = new QHBoxLayout;
    auto* suppress = new QCheckBox(QStringLiteral("Suppress Redraw"), this);
    BindControl(suppress, IDC_QUERY_SUPPRESS_REDRAW);
    bottomRow->addWidget(suppress, 0, Qt::AlignBottom);
    bottomRow->addStretch(1);
    // Auto-default is turned off because a focused auto-default button would take the Enter key
    // from OK, which is made the default explicitly.
    const auto button = [this](QWidget* parent, QLayout* row, int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setAutoDefault(false);
        BindControl(b, id);
        row->addWidget(b);
        return b;
    };
    button(this, bottomRow, IDC_QUERY_UNDO_SORT, "Undo Sort");
    button(this, bottomRow, IDC_QUERY_SAVE, "Save...");
    button(this, bottomRow, IDC_QUERY_UNITS, "&Units...");
    auto* navigation = new QGroupBox(QStringLiteral("Navigation"), this);
    BindControl(navigation, IDC_QUERY_NAVIGATION);
    auto* navRow = new QHBoxLayout(navigation);
    navRow->setContentsMargins(6, 2, 6, 2);
    button(navigation, navRow, IDC_QUERY_ZOOM_OUT, "Zoom &Out");
    button(navigation, navRow, IDC_QUERY_ZOOM_IN, "Zoom &In");
    button(navigation, navRow, IDC_QUERY_CENTER, "&Center Display");
    bottomRow->addWidget(navigation);
    button(this, bottomRow, IDC_QUERY_APPLY, "Apply");
    button(this, bottomRow, vx::IDOK, "OK")->setDefault(true);
    button(this, bottomRow, vx::IDCANCEL, "Cancel");
    layout->addLayout(bottomRow);
}

// Sorts the job's marked objects into the panes layer by layer. Points become parts or pads, lines
// become traces, and marked copies become panels.
void CVXQueryDlg::GatherRows()
{
    if (!m_job)
        return;
    CVXDataLayerIterator layers(m_job, true, 3, true, -1, nullptr);
    while (layers.Next()) {
        CVXDataLayer* layer = layers.GetCurrentLayer();
        // The layer's first placement goes into each point and line row, so an object gives one
        // row however many copies its layer has.
        const CVXStepAndRepeatInfo* own = layer->GetNthStepAndRepeat(0);
        // On a layer of kind 1, points that are not parts are listed as holes and lines as routs.
        const bool drill = layer->GetKind() == 1;
        // Marked objects that are neither deleted nor superseded, of tools that are shown.
        CVXPointRef points(layer, kMarked, 1, kDeletedOrSuperseded, 0, 0);
        while (points.Next(0)) {
            const VXQueryObject object{layer, own, points.GetCurrentChunk(), points.GetCurrentSlot()};
            if (points.GetRecord().GetIsPart())
                m_parts.AddRow(CVXQueryPartNode(object));
            else
                m_pads.AddRow(CVXQueryPadNode(object, drill ? CVXQueryPadNode::Hole : CVXQueryPadNode::Pad));
        }
        CVXLineRef lines(layer, kMarked, 1, kDeletedOrSuperseded, 0, 0);
        while (lines.Next(0)) {
            const VXQueryObject object{layer, own, lines.GetCurrentChunk(), lines.GetCurrentSlot()};
            m_traces.AddRow(CVXQueryTraceNode(object, drill ? CVXQueryTraceNode::Rout : CVXQueryTraceNode::Trace));
        }
        // Starts at 0, so the layer's own placement is listed too when it is marked.
        for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
            CVXStepAndRepeatInfo* copy = layer->GetNthStepAndRepeat(i);
            const unsigned flags = copy->GetEditCode();
            if ((flags & kMarked) && !(flags & kDeletedOrSuperseded))
                m_panels.AddRow(CVXQueryPanelNode(copy));
        }
    }
}

// The order matters: rows are gathered and the starting row selected before the panes are created,
// and the radio buttons are disabled by the row counts after that.
bool CVXQueryDlg::OnInitDialog()
{
    vx::WaitCursor wait;
    if (!m_chooser) {
        GatherRows();
    } else if (auto* lines = dynamic_cast<CVXLineRef*>(m_ref)) {
        // The caller's line objects, as its iterator yields them.
        while (lines->Next(0)) {
            const VXQueryObject object{lines->GetLayer(), lines->GetPlacement(), lines->GetCurrentChunk(),
                                       lines->GetCurrentSlot()};
            m_traces.AddRow(CVXQueryTraceNode(object, CVXQueryTraceNode::Line));
        }
    }
    CVXDlg::OnInitDialog();
    // Comes after the base initialisation so that the caller's caption replaces the plain title.
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    PlaceWindow();

    if (m_copy)
        m_panels.SelectRowByCopy(m_copy);
    else if (m_ref && m_ref->GetIsPart())
        m_parts.SelectRowByRef(m_ref);
    else if (m_ref && m_ref->IsLine())
        m_traces.SelectRowByRef(m_ref);
    else if (m_ref)
        m_pads.SelectRowByRef(m_ref);

    // The pane index also picks the button in kPaneRadio, so that table must keep the order of the
    // pane constants. A pane without rows is still created, as messages go to all four, but its
    // button is disabled.
    for (int pane = QUERYPANE_PARTS; pane <= QUERYPANE_PANELS; ++pane) {
        CVXQueryPaneBase& p = Pane(pane);
        p.Create(m_stack);
        m_stack->addWidget(&p);
        if (p.GetRowCount() == 0)
            GetDlgItem(kPaneRadio[pane])->setEnabled(false);
    }

    // Panels is the fallback, also when no pane has rows.
    int shown = QUERYPANE_PANELS;
    if (m_copy) {
        shown = QUERYPANE_PANELS;
    } else if (m_ref) {
        shown = m_ref->GetIsPart() ? QUERYPANE_PARTS : (m_ref->IsLine() ? QUERYPANE_TRACES : QUERYPANE_PADS);
    } else {
        // The first pane with rows wins: with 0 pads, 12 traces and 3 parts the dialog opens on
        // traces.
        for (int pane : {QUERYPANE_PADS, QUERYPANE_TRACES, QUERYPANE_PARTS}) {
            if (Pane(pane).GetRowCount() > 0) {
                shown = pane;
                break;
            }
        }
    }
    // Set directly and not through SwitchPane, which would first ask a shown pane to apply its
    // page, and none is shown yet.
    m_stack->setCurrentWidget(&Pane(shown));
    m_currentPane = shown;
    CheckPaneRadio(shown);
    return true;
}

void CVXQueryDlg::PlaceWindow()
{
    const QRect saved = LoadWindowRect(QueryRectName());
    // A missing or damaged rectangle fails here: a width of 0 or 20000 gives the default 1000 by
    // 470.
    const bool sane = saved.width() > 0 && saved.height() > 0 && saved.width() <= kMaxSide && saved.height() <= kMaxSide;
    if (!sane) {
        resize(kDefaultWidth, kDefaultHeight);
        return;
    }
    // A rectangle on a screen that is gone would open the dialog out of sight: then only its size.
    bool onScreen = false;
    // Overlap with one screen is enough, so a window partly off the edge keeps its place.
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(saved);
    if (onScreen)
        setGeometry(saved);
    else
        resize(saved.size());
}

void CVXQueryDlg::CheckPaneRadio(int pane)
{
    if (pane < QUERYPANE_PARTS || pane > QUERYPANE_PANELS)
        return;
    CheckDlgButton(kPaneRadio[pane], 1);
}

// Sends one message to the four panes and tells whether all of them answered non-zero. The send
// stands before the test of the earlier result, so a refusal by one pane does not keep the message
// from the rest.
bool CVXQueryDlg::SendToPanes(uint32_t msg, intptr_t lParam)
{
    bool all = true;
    for (int pane = QUERYPANE_PARTS; pane <= QUERYPANE_PANELS; ++pane)
        all = vx::SendMessage(&Pane(pane), msg, 0, lParam) != 0 && all;
    return all;
}

// Changes pane only when the shown one accepts WM_PAGE_APPLY. The clicked radio button is already
// checked by then, so a refusal must move the check back to match the stack.
void CVXQueryDlg::SwitchPane(int n)
{
    if (n == m_currentPane || n < QUERYPANE_PARTS || n > QUERYPANE_PANELS)
        return;
    if (m_currentPane != QUERYPANE_NONE && vx::SendMessage(&Pane(m_currentPane), vx::WM_PAGE_APPLY) != 0) {
        m_stack->setCurrentWidget(&Pane(n));
        m_currentPane = n;
        CheckPaneRadio(n);
        return;
    }
    // The shown pane's page kept its values: its button is checked again.
    CheckPaneRadio(m_currentPane);
}

// Acts only for a button that is now checked, so a notice from one being cleared does not switch
// panes.
void CVXQueryDlg::OnRadio(int id, int pane)
{
    if (IsDlgButtonChecked(id))
        SwitchPane(pane);
}

// Asks just the shown pane to accept; a zero answer leaves the dialog open and the rectangle
// unsaved.
void CVXQueryDlg::OnOK()
{
    if (m_currentPane == QUERYPANE_NONE)
        return;
    if (vx::SendMessage(&Pane(m_currentPane), WM_QUERY_ACCEPT) == 0)
        return;
    SaveWindowRect(QueryRectName(), geometry());
    if (m_currentPane == QUERYPANE_TRACES) {
        // The chosen line is copied into the dialog before it ends, so SeekToChosen can be called
        // after the panes have finished their work.
        bool toEnd = false;
        if (const VXQueryObject* line = m_traces.GetChosenLineRef(&toEnd)) {
            m_keptLine = *line;
            m_keptToEnd = toEnd;
        }
    }
    EndDialog(vx::IDOK);
}

// All panes are asked to restore, as Apply may have changed objects in several of them. One
// refusal keeps the dialog open.
void CVXQueryDlg::OnCancel()
{
    if (!SendToPanes(WM_QUERY_RESTORE))
        return;
    SaveWindowRect(QueryRectName(), geometry());
    EndDialog(vx::IDCANCEL);
}

// Rewinds the iterator and leaves it on the line kept by OnOK, or run to its end when none was
// kept or none matches. The result is 1 when the line's end was chosen, else 0, and does not tell
// whether the line was found.
int CVXQueryDlg::SeekToChosen(CVXDrawRef* iterator) const
{
    if (!iterator)
        return 0;
    iterator->GoBeforeFirst();
    while (iterator->Next(0)) {
        if (m_keptLine && m_keptLine->IsObjectOf(*iterator))
            break;
    }
    return m_keptToEnd ? 1 : 0;
}

// Redraws after all panes have accepted. When one refuses, nothing is redrawn, though the others
// have already handled the accept message.
void CVXQueryDlg::OnApply()
{
    if (SendToPanes(WM_QUERY_ACCEPT))
        SendToPanes(WM_QUERY_REDRAW);
}

void CVXQueryDlg::OnCenterDisplay()
{
    if (m_currentPane != QUERYPANE_NONE)
        vx::SendMessage(&Pane(m_currentPane), WM_QUERY_CENTER);
}

// Goes to all panes, not just the shown one, so the setting holds after a switch.
void CVXQueryDlg::OnSuppressRedraw()
{
    SendToPanes(WM_QUERY_SUPPRESS_REDRAW, IsDlgButtonChecked(IDC_QUERY_SUPPRESS_REDRAW) == 1 ? 1 : 0);
}

void CVXQueryDlg::OnSave()
{
    if (m_currentPane != QUERYPANE_NONE)
        vx::SendMessage(&Pane(m_currentPane), WM_QUERY_EXPORT, 0, 1);
}

void CVXQueryDlg::OnUndoSort()
{
    if (m_currentPane != QUERYPANE_NONE)
        vx::SendMessage(&Pane(m_currentPane), WM_QUERY_UNDO_SORT);
}

// The job holds the units, so all panes are redrawn to show their values in them, even when the
// choice did not change.
void CVXQueryDlg::OnUnits()
{
    if (!m_job)
        return;
    m_job->SetDisplayUnits(VXQueryGetUnits(m_job->GetDisplayUnits(), 3));
    SendToPanes(WM_QUERY_REDRAW);
}

// Zooming is left to the main window's own command; without a main window nothing happens.
void CVXQueryDlg::OnZoomIn()
{
    if (QObject* frame = vx::MainWnd())
        vx::SendCommand(frame, ID_VIEW_ZOOM_IN);
}

void CVXQueryDlg::OnZoomOut()
{
    if (QObject* frame = vx::MainWnd())
        vx::SendCommand(frame, ID_VIEW_ZOOM_OUT);
}
