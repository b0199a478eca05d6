#pragma once
// Test doubles shared by the view tests: a document that records the hints it sends to its
// views, and app services whose active view and document the test sets.

#include "view/vxview.h"

#include "document/lumoradoc.h"
#include "vxdb/vxappservices.h"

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
