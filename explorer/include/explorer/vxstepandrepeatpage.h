#pragma once
// "Layer Copy": one placement of a data layer (a step-and-repeat copy), turned by quarter turns,
// mirrored and moved. The panel views and the document's copy properties show it.

#include "foundation/vxdlg.h"

class CVXStepAndRepeatInfo;

inline constexpr int IDD_LAYER_COPY_PAGE = 310;
inline constexpr int IDC_COPY_ROTATION = 1227;
inline constexpr int IDC_COPY_MIRROR_NONE = 1236;
inline constexpr int IDC_COPY_MIRROR_X = 1237;
inline constexpr int IDC_COPY_MIRROR_Y = 1238;
inline constexpr int IDC_COPY_OFFSET = 1353;
inline constexpr int IDC_COPY_MOVE = 1354;
inline constexpr int IDC_COPY_LAYER = 1355;

// The rotation index (0-3) and mirror index (0 none, 1 X, 2 Y) of an orientation code; any
// other code gives {-1, 0}.
struct VXCopyOrientation {
    int rotation;
    int mirror;
    friend bool operator==(const VXCopyOrientation&, const VXCopyOrientation&) = default;
};
VXCopyOrientation VXCopyOrientationOf(int code);
// The code of a quarter-turn rotation followed by a mirror.
int VXCopyOrientationCode(int rotation, int mirror);

class CVXStepAndRepeatPropPage : public CVXPropPage {
public:
    explicit CVXStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy);

    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;

    // Writes the orientation and offset into the copy and redraws where it was and is; 0 when
    // a field does not read, else 1.
    int Apply();
    void OnMove();
    void ShowOffsetText(int x, int y);
    // The Move dialog over the offset; false when it was cancelled.
    virtual bool AskOffset();
    bool IsEditable() const;

    QString m_layerText;
    QString m_offsetText;
    int m_mirror = 0;
    int m_rotation = -1;
    int m_code = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_moved = false;

private:
    CVXStepAndRepeatInfo* m_copy;
};

// The page for a copy; null for none.
CVXStepAndRepeatPropPage* VXCreateStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy);
