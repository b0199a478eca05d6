#pragma once
// The child frame of every graphical view window. Besides framing the view it carries the
// system-menu item "&Bottom Side View", tells the view when the user starts and ends moving or
// sizing the window, and answers a few commands for the view: the bottom-side switch, the
// crosshair attachment and jump, the undo and unselect update rules, the mode switch and the
// modes' Stop commands.

#include "vx/mdichildwnd.h"
#include "vxdb/vxgeometry.h"

#include <QIcon>

#include <cstdint>

class QAction;

inline constexpr uint32_t ID_BOTTOM_SIDE_VIEW = 32835;
inline constexpr uint32_t IDS_BOTTOM_SIDE_VIEW = 32836;
inline constexpr uint32_t ID_SELECT_ALL = 32815;
inline constexpr uint32_t ID_UNSELECT_ALL = 32816;
inline constexpr uint32_t ID_SELECT_HERE = 32819;
inline constexpr uint32_t ID_UNSELECT_HERE = 32849;
inline constexpr uint32_t ID_MODE_NORMAL = 32850;
inline constexpr uint32_t ID_MODE_BOX = 32851;
inline constexpr uint32_t ID_MODE_MEASURE = 32852;
inline constexpr uint32_t ID_SELECT_MULTIPLE = 32903;
inline constexpr uint32_t ID_CARRY_CROSSHAIR = 32904;
inline constexpr uint32_t ID_JUMP_TO_CROSSHAIR = 32908;
inline constexpr uint32_t ID_MODE_STOP_FIRST = 33248;
inline constexpr uint32_t ID_MODE_STOP_LAST = 33255;
inline constexpr uint32_t ID_FRAME_CHANGE_STYLE = 33598;
inline constexpr uint32_t ID_EDIT_UNDO = 57643;
// The frame's small icons: the board seen from the top and from the bottom.
inline constexpr int IDI_VIEW_TOP = 129;
inline constexpr int IDI_VIEW_BOTTOM = 131;

// What the frame's commands ask of the view it holds. A view without it leaves those commands
// to the frame's own part (the check mark and the icon).
class IVXFrameView {
public:
    virtual ~IVXFrameView() = default;
    // Above 0 while the board is shown from the bottom.
    virtual int IsBottomSideView() const = 0;
    // Shows the other side and redraws.
    virtual void ToggleBottomSideView() = 0;
    // The user starts and ends moving or sizing the frame.
    virtual void BeginLiveResize() = 0;
    virtual void EndLiveResize() = 0;
    // Shows the job's current location; movePointer also puts the mouse pointer there.
    virtual void GoToCurrentLocation(bool movePointer) = 0;
    // A command of the interaction modes (the Stop items of the creation popups).
    virtual void OnModeCommand(uint32_t id) = 0;
    // While the view has the keyboard focus: the world point under the last mouse position.
    virtual bool GetMouseWorldPoint(CVXPoint* point) const = 0;
};

// The current location follows the mouse (carry) or stays where it is. Taking it up moves the
// location to the point under the mouse of the focused view; putting it down lets the other
// views of the document show the crosshair at the current location (hint 17).
void SetCarryCrosshair(bool carry);

// The frame's icons, made once, so that one id always gives the same icon.
QIcon VXViewFrameIcon(int id);

class CVXViewFrame : public vx::DocFrame {
    VX_DECLARE_COMMAND_MAP()
public:
    // The system menu gets "&Bottom Side View" first.
    explicit CVXViewFrame(QWidget* parent = nullptr);

    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    void OnEnterSizeMove();
    void OnExitSizeMove();
    bool InSizeMove() const { return m_sizeMove; }

    void OnBottomSideView();
    void OnUpdateBottomSideView(vx::CmdUI& ui);
    void OnUpdateEditUndo(vx::CmdUI& ui);
    void OnCarryCrosshair();
    void OnUpdateCarryCrosshair(vx::CmdUI& ui);
    void OnJumpToCrosshair();
    void OnUpdateJumpToCrosshair(vx::CmdUI& ui);
    void OnUpdateUnselect(vx::CmdUI& ui);
    void OnUpdateOutsideMeasureMode(vx::CmdUI& ui);
    void OnSwitchMode(int id);
    void OnUpdateSwitchMode(vx::CmdUI& ui);
    void OnStopCommand(int id);
    void OnConsumed() {}

    QAction* BottomSideAction() const { return m_bottomSide; }
    // The icon shown now (IDI_VIEW_TOP or IDI_VIEW_BOTTOM).
    int IconId() const { return m_iconId; }

protected:
    // Moving and sizing are the frame's own mouse gestures on its border and title bar.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IVXFrameView* FrameView() const;

    QAction* m_bottomSide = nullptr;
    int m_iconId = IDI_VIEW_TOP;
    bool m_sizeMove = false;
};
