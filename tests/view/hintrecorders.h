#pragma once
// Test doubles and set-ups shared by the view tests: a document that records the hints it sends
// to its views, app services whose active view and document the test sets, a fixture with such
// a view, and a document template that opens views in an MDI area.

#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "document/lumoradocmanager.h"
#include "vx/recentfilelist.h"
#include "vxdb/vxappservices.h"

#include <QMdiArea>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

class HintDoc : public CLumoraDoc {
public:
    void UpdateAllViews(QObject* sender, int hint, const VXHintObject& object = {}) override
    {
        hints.push_back(hint);
        senders.push_back(sender);
        if (const int* value = std::get_if<int>(&object))
            hintValues.push_back(*value);
        CLumoraDoc::UpdateAllViews(sender, hint, object);
    }
    std::vector<int> hints;
    std::vector<QObject*> senders;
    std::vector<int> hintValues; // the hints that carried a number
};

class ActiveViewServices : public VXDefaultAppServices {
public:
    QObject* GetActiveView() override { return view; }
    CVXJob* GetActiveJob() override { return doc ? &doc->GetJob() : nullptr; }
    IVXDocument* GetActiveDocument() override { return doc; }
    CVXView* view = nullptr;
    HintDoc* doc = nullptr;
};

// A view on a recording document, the active view of the services installed for the test, with
// drawing options of the test's own.
class ActiveViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousInfo = VXSetViewInfo(&info);
        previousServices = VXSetProcessAppServices(&services);
        view = new CVXView;
        view->AttachDocument(&doc);
        services.view = view;
        services.doc = &doc;
    }
    void TearDown() override
    {
        view->DetachDocument();
        delete view;
        VXSetProcessAppServices(previousServices);
        VXSetViewInfo(previousInfo);
    }

    CVXViewInfo info;
    ActiveViewServices services;
    HintDoc doc;
    CVXView* view = nullptr;
    CVXViewInfo* previousInfo = nullptr;
    IVXAppServices* previousServices = nullptr;
};

// The manager's template makes the factory's views in child frames of the area, which shows.
inline VXSingleDocTemplate* AddViewTemplate(CLumoraDocManager& manager, QMdiArea& area, vx::RecentFileList& recent,
                                            VXSingleDocTemplate::ViewFactory factory)
{
    auto t = std::make_unique<VXSingleDocTemplate>(VXSingleDocTemplate::FrameFactory{}, std::move(factory));
    t->SetMdiArea(&area);
    VXSingleDocTemplate* added = t.get();
    manager.AddDocTemplate(std::move(t));
    manager.SetRecentFileList(&recent);
    area.resize(640, 480);
    area.show();
    return added;
}
