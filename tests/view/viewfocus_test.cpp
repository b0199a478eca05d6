// A view that gets the keyboard focus after the explorer changed the job redraws every view of
// its document, once.

#include "hintrecorders.h"

#include "view/vxview.h"

#include "document/docshell.h"
#include "vx/test/testsupport.h"

#include <QApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

namespace {

// Two views share one recording document and get synthetic focus events sent straight to them, so
// the test does not depend on a shown window. The global redraw flag decides whether a focus sends
// a hint, and the focus that sends it also clears the flag.
TEST(ViewFocus, TheFirstFocusAfterAnExplorerEditRedrawsAllViewsOfTheDocument)
{
    ActiveViewServices services;
    IVXAppServices* previous = VXSetProcessAppServices(&services);
    {
        HintDoc doc;
        CVXView first;
        CVXView second;
        first.AttachDocument(&doc);
        second.AttachDocument(&doc);
        auto focus = [](CVXView& view) {
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QApplication::sendEvent(&view, &in);
        };
        focus(first);
        EXPECT_TRUE(doc.hints.empty());
        g_bRedrawOnFocus = true;
        focus(second);
        EXPECT_EQ(doc.hints, std::vector<int>{2});
        EXPECT_EQ(doc.senders, std::vector<QObject*>{nullptr});
        EXPECT_FALSE(g_bRedrawOnFocus);
        EXPECT_EQ(g_pFocusedView, &second);
        focus(first);
        EXPECT_EQ(doc.hints.size(), 1u);
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&first, &out);
    }
    // The flag is global, so it is put back even when the second focus failed to clear it, and
    // later tests start without a redraw due.
    g_bRedrawOnFocus = false;
    VXSetProcessAppServices(previous);
}

} // namespace
