#pragma once
// The docking bar "Navigation View" that holds the navigation overview. The overview is made
// once, with the bar, and keeps filling the bar's inside less a margin of 5 pixels; below 50 by
// 50 pixels inside it keeps its last size.

#include "vx/controlbar.h"

#include <cstdint>

class CVXNavView;

inline constexpr uint32_t ID_NAVIGATION_BAR = 118;
inline constexpr int kVXNavBarSpacing = 5;
inline constexpr int kVXNavMinInside = 50;

class CVXNavBar : public vx::ControlBar {
public:
    CVXNavBar(const QString& title, QWidget* parent);

    CVXNavView* GetNavView() const { return m_pNavView; }
    bool IsBarVisible() const { return IsVisible(); }

private:
    CVXNavView* m_pNavView = nullptr;
};
