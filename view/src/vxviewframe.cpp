/*
 * Puts a window around one board view and turns its menu commands into calls on the active view,
 * the document shell or the shared crosshair setting. The command map ties ids to handlers; the
 * update handlers work out check marks and enabled states from the view, the job and the global
 * mode number. Which side of the board is shown is held in the menu mark, in m_iconId and in the
 * view itself, so OnBottomSideView moves all of them together. Mouse presses on the frame's own
 * border bracket a live resize of the view.
 */
#include "view/vxviewframe.h"

#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "foundation/stringcache.h"
#include "vx/message.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// The system menu reports its own items with the low four bits of the id cleared.
constexpr uintptr_t kSysCommandBottomSide = ID_BOTTOM_SIDE_VIEW & 0xFFF0;
constexpr uint32_t ID_FRAME_CANCEL = 5;

// A board seen from above (copper on the near side) or from below (the same board mirrored,
// drawn in the colours of its far side).
QPixmap PaintBoardIcon(bool bottom, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // At size 16 the margin is 2, the board covers pixels 2 to 13 and a pad is 3 wide. The near
    // pad then starts at 4 and the far one at 9, which leaves two pixels of board outside either
    // pad.
    const int m = size / 8;
    const QRect board(m, m, size - 2 * m, size - 2 * m);
    p.fillRect(board, bottom ? QColor(0x1f, 0x4e, 0x8c) : QColor(0x1e, 0x7a, 0x32));
    p.setPen(QPen(Qt::black, 1));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the outline
    // is shrunk by one to stay on the filled area.
    p.drawRect(board.adjusted(0, 0, -1, -1));
    const QColor copper = bottom ? QColor(0xc0, 0xc0, 0xc0) : QColor(0xd9, 0x9a, 0x2b);
    const int pad = qMax(2, size / 5);
    const int near = board.left() + m;
    const int far = board.right() - m - pad + 1;
    // The pads sit left on the top side and right on the bottom side, as a mirror shows them.
    p.fillRect(QRect(bottom ? far : near, board.top() + m, pad, pad), copper);
    p.fillRect(QRect(bottom ? far : near, board.bottom() - m - pad + 1, pad, pad), copper);
    p.fillRect(QRect(bottom ? near : far - pad / 2, board.center().y() - 1, pad, 2), copper);
    return pixmap;
}

// Null when there is no active document or it is of another type.
CLumoraDoc* LumoraDocOf(const vx::DocFrame& frame)
{
    return dynamic_cast<CLumoraDoc*>(frame.GetActiveDocument());
}

// The job belongs to the document, so the pointer is fetched again for each command and not kept.
CVXJob* JobOf(const vx::DocFrame& frame)
{
    CLumoraDoc* doc = LumoraDocOf(frame);
    return doc ? &doc->GetJob() : nullptr;
}

} // namespace

// Paints an icon at 16 and 32 pixels on the first request for its id and serves it from the map
// afterwards. An id other than IDI_VIEW_BOTTOM gets the picture of the top side.
QIcon VXViewFrameIcon(int id)
{
    static QMap<int, QIcon> icons;
    auto it = icons.find(id);
    if (it == icons.end()) {
        QIcon icon;
        for (int size : {16, 32})
            icon.addPixmap(PaintBoardIcon(id == IDI_VIEW_BOTTOM, size));
        it = icons.insert(id, icon);
    }
    return *it;
}

// Changes the global flag even when there is no view to act on. Turning it on first moves the
// document's current location to the mouse; turning it off sends hint 17 through the document.
// Setting the value it already has does neither.
void SetCarryCrosshair(bool carry)
{
    const bool was = g_bCarryCrosshair;
    IVXAppServices* app = VXGetProcessAppServices();
    auto* view = app ? dynamic_cast<CVXView*>(app->GetActiveView()) : nullptr;
    // Only the view the user works in (active and focused) gives the point under the mouse.
    if (!was && carry && view && static_cast<QObject*>(view) == static_cast<QObject*>(g_pFocusedView)) {
        CVXPoint point;
        auto* frameView = dynamic_cast<IVXFrameView*>(view);
        auto* doc = dynamic_cast<CLumoraDoc*>(view->GetDocument());
        if (frameView && doc && frameView->GetMouseWorldPoint(&point))
            doc->SetCurrentLocation(point);
    }
    // Written before the update goes out, so a view that reacts to the hint already reads the new
    // value.
    g_bCarryCrosshair = carry;
    if (was && !carry && view) {
        if (vx::Document* doc = view->GetDocument())
            doc->UpdateAllViews(view, 17);
    }
}

// Built on the first call and chained to the map of vx::DocFrame, so ids that are not listed here
// are still looked up in the base class.
const vx::CommandMap* CVXViewFrame::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXViewFrame>(vx::DocFrame::ThisCommandMap())
            .OnCommand(ID_BOTTOM_SIDE_VIEW, &CVXViewFrame::OnBottomSideView)
            .OnUpdate(ID_BOTTOM_SIDE_VIEW, &CVXViewFrame::OnUpdateBottomSideView)
            .OnUpdate(ID_EDIT_UNDO, &CVXViewFrame::OnUpdateEditUndo)
            .OnCommand(ID_CARRY_CROSSHAIR, &CVXViewFrame::OnCarryCrosshair)
            .OnUpdate(ID_CARRY_CROSSHAIR, &CVXViewFrame::OnUpdateCarryCrosshair)
            .OnCommand(ID_JUMP_TO_CROSSHAIR, &CVXViewFrame::OnJumpToCrosshair)
            .OnUpdate(ID_JUMP_TO_CROSSHAIR, &CVXViewFrame::OnUpdateJumpToCrosshair)
            .OnUpdate(ID_UNSELECT_ALL, &CVXViewFrame::OnUpdateUnselect)
            .OnUpdate(ID_UNSELECT_HERE, &CVXViewFrame::OnUpdateUnselect)
            .OnUpdate(ID_SELECT_ALL, &CVXViewFrame::OnUpdateOutsideMeasureMode)
            .OnUpdate(ID_SELECT_HERE, &CVXViewFrame::OnUpdateOutsideMeasureMode)
            .OnUpdate(ID_SELECT_MULTIPLE, &CVXViewFrame::OnUpdateOutsideMeasureMode)
            .OnCommandRange(ID_MODE_NORMAL, ID_MODE_MEASURE, &CVXViewFrame::OnSwitchMode)
            .OnUpdateRange(ID_MODE_NORMAL, ID_MODE_MEASURE, &CVXViewFrame::OnUpdateSwitchMode)
            .OnCommandRange(ID_MODE_STOP_FIRST, ID_MODE_STOP_LAST, &CVXViewFrame::OnStopCommand)
            .OnCommand(ID_FRAME_CANCEL, &CVXViewFrame::OnConsumed)
            .OnCommand(ID_FRAME_CHANGE_STYLE, &CVXViewFrame::OnConsumed)
            .Done();
    return &map;
}

CVXViewFrame::CVXViewFrame(QWidget* parent) : vx::DocFrame(parent)
{
    setWindowIcon(VXViewFrameIcon(IDI_VIEW_TOP));
    if (QMenu* menu = systemMenu()) {
        m_bottomSide = new QAction(LoadStr(IDS_BOTTOM_SIDE_VIEW), this);
        m_bottomSide->setCheckable(true);
        m_bottomSide->setStatusTip(LoadStr(ID_BOTTOM_SIDE_VIEW));
        const QList<QAction*> actions = menu->actions();
        // Inserting before a null action appends, so an empty menu works too; otherwise the entry
        // becomes the first one.
        menu->insertAction(actions.isEmpty() ? nullptr : actions.front(), m_bottomSide);
        // Qt has flipped the mark by the time triggered fires, so it is flipped back here.
        // OnBottomSideView negates the mark to find the new side: from unchecked it must still
        // read unchecked to arrive at bottom.
        QObject::connect(m_bottomSide, &QAction::triggered, this, [this] {
            // The mark changes with the command itself, which arrives as a posted system command.
            m_bottomSide->setChecked(!m_bottomSide->isChecked());
            vx::PostCommand(this, ID_BOTTOM_SIDE_VIEW, 1);
        });
    }
}

// Null without an active view, or when that view does not implement the interface; callers have to
// test it.
IVXFrameView* CVXViewFrame::FrameView() const
{
    return dynamic_cast<IVXFrameView*>(GetActiveView());
}

bool CVXViewFrame::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg == vx::WM_SYSCOMMAND && (message.wParam & 0xFFF0) == kSysCommandBottomSide) {
        // Posted, as from the menu action, so both routes end in OnBottomSideView through the
        // command map. Returning true keeps the base class from handling the message as well.
        vx::PostCommand(this, ID_BOTTOM_SIDE_VIEW, 1);
        result = 0;
        return true;
    }
    return vx::DocFrame::OnMessage(message, result);
}

void CVXViewFrame::OnEnterSizeMove()
{
    // The flag is set even without a view, because the mouse handlers use it to pair one begin
    // with one end.
    m_sizeMove = true;
    if (IVXFrameView* view = FrameView())
        view->BeginLiveResize();
}

void CVXViewFrame::OnExitSizeMove()
{
    m_sizeMove = false;
    if (IVXFrameView* view = FrameView())
        view->EndLiveResize();
}

void CVXViewFrame::mousePressEvent(QMouseEvent* event)
{
    // Presses the view did not take reach the frame too; only those on the frame itself count.
    const bool onFrame = !widget() || !widget()->geometry().contains(event->position().toPoint());
    // The hit test above comes first, so it uses the geometry as it was before the base class
    // handled the press.
    vx::DocFrame::mousePressEvent(event);
    if (onFrame && event->button() == Qt::LeftButton && !m_sizeMove)
        OnEnterSizeMove();
}

void CVXViewFrame::mouseReleaseEvent(QMouseEvent* event)
{
    vx::DocFrame::mouseReleaseEvent(event);
    // A release ends the resize only if a press on the frame began one.
    if (event->button() == Qt::LeftButton && m_sizeMove)
        OnExitSizeMove();
}

void CVXViewFrame::OnBottomSideView()
{
    // The menu mark decides when there is a system menu, and the icon stands in for it otherwise.
    // The view is toggled and not told a side, so the frame and the view must agree beforehand.
    const bool bottom = m_bottomSide ? !m_bottomSide->isChecked() : m_iconId != IDI_VIEW_BOTTOM;
    if (m_bottomSide)
        m_bottomSide->setChecked(bottom);
    m_iconId = bottom ? IDI_VIEW_BOTTOM : IDI_VIEW_TOP;
    setWindowIcon(VXViewFrameIcon(m_iconId));
    if (IVXFrameView* view = FrameView())
        view->ToggleBottomSideView();
}

void CVXViewFrame::OnUpdateBottomSideView(vx::CmdUI& ui)
{
    const IVXFrameView* view = FrameView();
    // The view's own answer wins over the icon; zero and negative results both count as the top
    // side.
    ui.SetCheck(view ? (view->IsBottomSideView() > 0 ? 1 : 0) : (m_iconId == IDI_VIEW_BOTTOM ? 1 : 0));
}

void CVXViewFrame::OnUpdateEditUndo(vx::CmdUI& ui)
{
    const CVXJob* job = JobOf(*this);
    ui.Enable(job && job->GetUndoWord() != 0);
}

void CVXViewFrame::OnCarryCrosshair()
{
    SetCarryCrosshair(!g_bCarryCrosshair);
}

void CVXViewFrame::OnUpdateCarryCrosshair(vx::CmdUI& ui)
{
    ui.SetCheck(g_bCarryCrosshair ? 1 : 0);
}

void CVXViewFrame::OnJumpToCrosshair()
{
    if (IVXFrameView* view = FrameView())
        view->GoToCurrentLocation(true);
}

void CVXViewFrame::OnUpdateJumpToCrosshair(vx::CmdUI& ui)
{
    ui.Enable(!g_bCarryCrosshair);
}

void CVXViewFrame::OnUpdateUnselect(vx::CmdUI& ui)
{
    const CVXJob* job = JobOf(*this);
    // One marked item in either count is enough: 0 and 1 enable the command, 0 and 0 do not. Mode
    // 2 disables it whatever is marked.
    ui.Enable(g_nInteractionMode != 2 && job && job->GetMarkedCount1() + job->GetMarkedCount2() >= 1);
}

void CVXViewFrame::OnUpdateOutsideMeasureMode(vx::CmdUI& ui)
{
    ui.Enable(g_nInteractionMode != 2);
}

void CVXViewFrame::OnSwitchMode(int id)
{
    // Mode numbers are offsets from ID_MODE_NORMAL, so the ids of the range must stay in the order
    // of the modes.
    VXDocumentShell().SwitchMode(id - int(ID_MODE_NORMAL));
}

void CVXViewFrame::OnUpdateSwitchMode(vx::CmdUI& ui)
{
    bool checked = false;
    // Mode 1 shows as normal too, so the mark does not move while a rubber band runs. Other ids in
    // the range are unchecked.
    if (ui.Id() == ID_MODE_NORMAL)
        checked = g_nInteractionMode == 0 || g_nInteractionMode == 1;
    else if (ui.Id() == ID_MODE_MEASURE)
        checked = g_nInteractionMode == 2;
    ui.SetCheck(checked ? 1 : 0);
}

void CVXViewFrame::OnStopCommand(int id)
{
    if (IVXFrameView* view = FrameView())
        view->OnModeCommand(uint32_t(id));
}
