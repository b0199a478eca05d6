/*
 * Checks which action a view takes for each hint number, and the arithmetic between world
 * coordinates and client pixels, with no window or job involved. A mapping is a client size plus a
 * state of centre and scale, the scale being pixels per world unit. The tests give the client size
 * first, because Fit fails without one, then fit a board or set the state directly and read back
 * what follows from it. The scroll values also depend on the board, so UpdateScrollWorld is called
 * again after the view is moved by other means than scrolling.
 */
#include "view/vxviewhints.h"
#include "view/vxviewmapping.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ViewHints, ActionOfEveryHint)
{
    using A = VXHintAction;
    struct Case {
        int hint;
        bool fit, changed;
        A action;
    };
    // Hints 2 and 15 fit only with both flags set and otherwise redraw, while hints 8 and 16 fit
    // even with the fit flag off. Unknown is the answer for 6, 23 and -1; None is a different one,
    // for the known hints 19 and 20 that ask for nothing.
    const Case cases[] = {
        {0, true, false, A::Fit},        {0, false, false, A::Redraw},   {1, false, false, A::Redraw},
        {2, true, true, A::Fit},         {2, false, true, A::Redraw},    {2, true, false, A::Redraw},
        {15, true, true, A::Fit},        {15, true, false, A::Redraw},   {3, true, false, A::ZoomAtPoint},
        {4, true, false, A::CenterOnPoint}, {5, false, false, A::ShowRect}, {6, false, false, A::Unknown},
        {7, false, false, A::ZoomToRect}, {8, false, false, A::Fit},     {16, false, true, A::Fit},
        {9, false, false, A::ChangedObject}, {10, false, false, A::ChangedObject}, {11, false, false, A::Labels},
        {12, false, false, A::Labels},   {13, false, false, A::DrawLayer}, {14, false, false, A::DrawLayer},
        {17, false, false, A::Overlay},  {18, false, false, A::Overlay}, {19, true, true, A::None},
        {20, false, false, A::None},     {21, false, false, A::SetLayerFilter}, {22, false, false, A::ClearLayerFilter},
        {23, false, false, A::Unknown},  {-1, false, false, A::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXViewHintAction(c.hint, c.fit, c.changed), c.action) << "hint " << c.hint;
}

TEST(ViewMapping, FitUsesTheTighterAxisWithTenPixelsToSpare)
{
    struct Case {
        CVXRect board;
        QSize client;
        double scale;
    };
    // Ten pixels come off each side length of the client before dividing: 210 by 110 leaves 200 by
    // 100. For the 1000 by 1000 board that allows 0.2 across and 0.1 down, and the smaller scale
    // wins.
    const Case cases[] = {
        {{0, 0, 1000, 1000}, {210, 110}, 100.0 / 1000},         // taller than the client: height
        {{0, 0, 2000, 100}, {210, 110}, 200.0 / 2000},          // wider: width
        {{-500, -500, 500, 500}, {110, 110}, 100.0 / 1000},     // square: width
        {{0, 0, 100'000'000, 50'000'000}, {1010, 1010}, 1e-5},  // 100 mm board
    };
    for (const Case& c : cases) {
        CVXViewMapping m;
        m.SetClientSize(c.client);
        ASSERT_TRUE(m.Fit(c.board));
        EXPECT_DOUBLE_EQ(m.Scale(), c.scale);
        // Converted before adding, so that the sum of two large coordinates cannot overflow.
        EXPECT_DOUBLE_EQ(m.Centre().x(), (double(c.board.left) + c.board.right) / 2);
        EXPECT_DOUBLE_EQ(m.Centre().y(), (double(c.board.top) + c.board.bottom) / 2);
        EXPECT_TRUE(m.FitToBoard());
        // The whole board is in view, so no scroll bars.
        m.UpdateScrollWorld(c.board);
        EXPECT_TRUE(m.ScrollTotal().isEmpty());
    }
    CVXViewMapping m;
    m.SetClientSize({100, 100});
    // A board or a client without width or height gives no usable scale, so Fit reports failure.
    EXPECT_FALSE(m.Fit(CVXRect::Empty()));
    EXPECT_FALSE(m.Fit({0, 0, 0, 100}));
    m.SetClientSize({0, 0});
    EXPECT_FALSE(m.Fit({0, 0, 100, 100}));
}

TEST(ViewMapping, ZoomStepsPreviousAndLimits)
{
    CVXViewMapping m;
    m.SetClientSize({200, 100});
    ASSERT_TRUE(m.Fit({0, 0, 1'000'000, 1'000'000}));
    const double fitted = m.Scale();
    const QPointF about(250'000, 750'000);
    // Stores the fitted view. The two zooms that follow do not replace it, which is why the swap
    // below returns to the fit and not to the step between.
    m.PushPrevious();
    ASSERT_TRUE(m.ZoomBy(CVXViewMapping::kZoomStep, &about));
    EXPECT_DOUBLE_EQ(m.Scale(), 2 * fitted);
    EXPECT_EQ(m.Centre(), about);
    EXPECT_FALSE(m.FitToBoard());
    ASSERT_TRUE(m.ZoomBy(1 / CVXViewMapping::kZoomStep));
    EXPECT_DOUBLE_EQ(m.Scale(), fitted);
    EXPECT_EQ(m.Centre(), about); // out about the visible centre
    // Previous flips between the two views.
    ASSERT_TRUE(m.SwapPrevious());
    EXPECT_TRUE(m.FitToBoard());
    EXPECT_EQ(m.Centre(), QPointF(500'000, 500'000));
    ASSERT_TRUE(m.SwapPrevious());
    EXPECT_EQ(m.Centre(), about);
    // Beyond the closest and the farthest zoom nothing changes.
    m.SetState({QPointF(0, 0), CVXViewMapping::kMaxScale, false});
    EXPECT_FALSE(m.ZoomBy(2));
    EXPECT_EQ(m.Scale(), CVXViewMapping::kMaxScale);
    // At this scale the 200 pixel client spans exactly the widest world allowed, so zooming out by
    // half would show twice that. The zoom is refused as a whole, not cut down to the limit.
    m.SetState({QPointF(0, 0), 200 / CVXViewMapping::kMaxVisibleWorld, false});
    EXPECT_FALSE(m.ZoomBy(0.5));
    EXPECT_FALSE(CVXViewMapping().HasPrevious());
}

TEST(ViewMapping, DeviceAndRasterMappingAgree)
{
    CVXViewMapping m;
    m.SetClientSize({200, 100});
    m.SetState({QPointF(1000, 2000), 0.5, false});
    // At half a pixel per unit the 200 by 100 client shows 400 by 200 units around the centre: x
    // from 800 to 1200, y from 1900 to 2100.
    EXPECT_EQ(m.WorldToDevice({1000, 2000}), QPointF(100, 50));
    EXPECT_EQ(m.WorldToDevice({1200, 2100}), QPointF(200, 0)); // y up in the world, down on screen
    EXPECT_EQ(m.DeviceToWorld({0, 100}), QPointF(800, 1900));
    const VXJobRasterMapping r = m.RasterMapping();
    EXPECT_DOUBLE_EQ(r.left, 800);
    EXPECT_DOUBLE_EQ(r.bottom, 1900);
    EXPECT_DOUBLE_EQ(r.pixelsPerUnit, 0.5);
    const CVXRect v = m.VisibleRect();
    EXPECT_EQ(v.left, 800);
    // In world rectangles top is the smaller y, although it is the lower edge on the screen.
    EXPECT_EQ(v.top, 1900);
    EXPECT_EQ(v.right, 1200);
    EXPECT_EQ(v.bottom, 2100);
}

TEST(ViewMapping, ScrollWorldHoldsBoardAndView)
{
    CVXViewMapping m;
    m.SetClientSize({100, 100});
    const CVXRect board{0, 0, 1000, 1000};
    m.SetState({QPointF(500, 500), 1.0, false});
    m.UpdateScrollWorld(board);
    EXPECT_EQ(m.ScrollTotal(), QSize(1000, 1000));
    // The client's top-left is at world (450, 550): 450 right of the left, 450 below the top.
    EXPECT_EQ(m.ScrollPosition(), QPoint(450, 450));
    struct Case {
        QPoint position;
        QPointF centre;
    };
    // At scale 1 the client covers 100 of the 1000 units, so positions run from 0 to 900.
    // Scrolling down lowers the centre's y, from 950 at the top to 50 at the end.
    const Case cases[] = {{{0, 0}, {50, 950}}, {{900, 900}, {950, 50}}, {{450, 0}, {500, 950}}};
    for (const Case& c : cases) {
        m.SetScrollPosition(c.position);
        EXPECT_EQ(m.Centre(), c.centre);
        EXPECT_EQ(m.ScrollPosition(), c.position);
    }
    // A view off the board widens the scroll world to hold both.
    m.CenterOn({-450, 500});
    m.UpdateScrollWorld(board);
    EXPECT_EQ(m.ScrollTotal(), QSize(1500, 1000));
    EXPECT_EQ(m.ScrollPosition(), QPoint(0, 450));
}
