/*
 * Builds jobs in memory and stands in for the document shell, so that query rows and panes can run
 * without a real document. A test asks Job for a layer in a slot, which first fills the tool list
 * the layer will refer to, then hands that layer to the static append helpers; these return the
 * chunk and slot from which a row is made. PageShell has to exist before the pane that is to show
 * pages, because pages are made through its CreateObjectPropPage. A TestPage then counts the calls
 * it gets and answers them from its refuse and fromEnd switches.
 */
#pragma once
// Small jobs for the query tests: layers of an aperture list, a drill rack or the bill of
// materials in chosen slots, with pads, holes, traces, arcs, test points and parts appended one
// by one with their edit codes, and a test page that records what a pane asks of it.

#include "query/querypane.h"

#include "document/docshell.h"
#include "vx/privatemessages.h"
#include "vx/propertysheet.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace queryfixture {

inline constexpr unsigned kMarked = 0x10;

// Owns the job that the returned layer pointers lead into, so a Job has to outlive the layers and
// rows taken from it.
struct Job {
    std::unique_ptr<CVXJob> job = std::make_unique<CVXJob>();

    // Aperture list k (slot k) with tools D10, D11, ...
    CVXAperList* Apertures(int k, int tools = 3)
    {
        CVXAperList* list = job->GetAperList(k);
        while (list->GetNTools() < tools) {
            CVXAperture* a = list->AppendNewTool();
            // The count already includes the new tool, so the first gets size 100'000 and number
            // 10, the second 200'000 and 11.
            a->ReInit(0, 100'000 * (list->GetNTools()), 0, 9 + list->GetNTools());
        }
        return list;
    }
    CVXDataLayer* PadLayer(int slot, int list = 0)
    {
        Apertures(list);
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        layer->SetAperListNum(list);
        return layer;
    }
    CVXDataLayer* DrillLayer(int slot, int rack = 0)
    {
        CVXDrillRack* r = job->GetDrillRack(rack);
        // A second call for the same rack finds its two drills and adds none, so several layers
        // can share one rack.
        while (r->GetNTools() < 2) {
            CVXDrill* d = r->AppendNewTool();
            d->SetWidth(300'000);
            d->SetToolSelectCode(r->GetNTools());
        }
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        layer->SetDrillRackNum(rack);
        return layer;
    }
    CVXDataLayer* PartLayer(int slot)
    {
        CVXBOM* bom = job->GetBOM();
        // Tool indices count from 0 but these names from 1: a part with component 1 shows C2 and
        // PN-2.
        while (bom->GetNTools() < 2) {
            CVXComponent* c = bom->AppendNewTool();
            c->componentId = QStringLiteral("C%1").arg(bom->GetNTools());
            c->partNumber = QStringLiteral("PN-%1").arg(bom->GetNTools());
        }
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        layer->SetToolListNum(kVXBOMSlot);
        return layer;
    }

    static VXObjPos Pad(CVXDataLayer* layer, int32_t x, int32_t y, int tool = 0, unsigned code = kMarked, int net = 0)
    {
        CVXPointObj o = CVXPointObj::Make(x, y, tool);
        o.SetEditCodeRaw(code);
        o.SetNetCodeRaw(net);
        return Done(layer, layer->AppendPoint(o));
    }
    static VXObjPos Part(CVXDataLayer* layer, int32_t x, int32_t y, const QString& refDes, int component = 0,
                         unsigned code = kMarked)
    {
        CVXPointObj o = CVXPointObj::Make(x, y, component);
        o.SetIsPart(true);
        o.SetEditCodeRaw(code);
        o.partText = layer->AddPartText(refDes);
        return Done(layer, layer->AppendPoint(o));
    }
    static VXObjPos Trace(CVXDataLayer* layer, int32_t xs, int32_t ys, int32_t xe, int32_t ye, int tool = 0,
                          unsigned code = kMarked, int net = 0)
    {
        CVXLineObj o = CVXLineObj::MakeSegment(xs, ys, xe, ye, tool);
        o.SetEditCodeRaw(code);
        o.SetNetCodeRaw(net);
        return Done(layer, layer->AppendLine(o));
    }
    static VXObjPos Arc(CVXDataLayer* layer, int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t xc, int32_t yc,
                        bool clockwise, unsigned code = kMarked)
    {
        CVXLineObj arc[2];
        // MakeArc fills a pair of records and AppendArc takes both; the edit code goes on the
        // first.
        CVXLineObj::MakeArc(xs, ys, xe, ye, xc, yc, clockwise, 0, arc);
        arc[0].SetEditCodeRaw(code);
        return Done(layer, layer->AppendArc(arc));
    }
    static VXObjPos TestPoint(CVXDataLayer* layer, int32_t x, int32_t y, unsigned code = kMarked)
    {
        CVXLineObj o = CVXLineObj::MakeTestPoint(x, y, 0);
        o.SetEditCodeRaw(code);
        return Done(layer, layer->AppendTestPoint(o));
    }

private:
    // Brings the job up to date after an append: the layer is noted as possibly in use and the
    // marked objects are counted again. The append helpers end here so that tests need not do it
    // themselves.
    static VXObjPos Done(CVXDataLayer* layer, VXObjPos at)
    {
        layer->GetJob()->NoteDataLayerMayBeUsed(layer->GetLayerNum());
        layer->GetJob()->RecountMarked();
        return at;
    }
};

// A page that records the pane's messages; refuses its values while refuse is set, and reports
// the From end as fromEnd says.
class TestPage : public vx::PropertyPage, public IVXDrawRefPage {
public:
    // Takes the first reference directly instead of through SetDrawRef, so setDrawRefs counts
    // later changes of object alone.
    explicit TestPage(CVXDrawRef* ref) : vx::PropertyPage(777) { SetCaption(QStringLiteral("TEST")); Take(ref); }

    void BuildControls() override
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
    }
    bool OnInitDialog() override
    {
        ++inits;
        return true;
    }
    void SetDrawRef(CVXDrawRef* ref) override
    {
        ++setDrawRefs;
        Take(ref);
    }
    bool OnMessage(const vx::Message& message, intptr_t& result) override
    {
        if (message.msg == vx::WM_PAGE_APPLY) {
            ++applies;
            // The sender may pass the address of an int for the end report; it stays untouched
            // when the page refuses or no address came.
            if (message.lParam && !refuse)
                *reinterpret_cast<int*>(message.lParam) = fromEnd ? 1 : 0;
            result = refuse ? 0 : 1;
            return true;
        }
        if (message.msg == vx::WM_PAGE_GOTO_OBJECT) {
            gotoFlags.push_back(int(message.wParam));
            result = 1;
            return true;
        }
        return vx::PropertyPage::OnMessage(message, result);
    }

    QLineEdit* field = nullptr;
    std::unique_ptr<CVXDrawRef> ref; // a copy: the pane may let its own go
    int inits = 0;
    int setDrawRefs = 0;
    int applies = 0;
    std::vector<int> gotoFlags;
    bool refuse = false;
    bool fromEnd = true;

private:
    void Take(CVXDrawRef* r) { ref = r ? r->Clone() : nullptr; }
};

// The shell that gives every drawn object a test page; copies get none.
class PageShell : public IVXDocumentShell {
public:
    // Construction installs this shell and destruction puts the former one back, so nested shells
    // must end in reverse order of their making.
    PageShell() : m_previous(VXSetDocumentShell(this)) {}
    ~PageShell() override { VXSetDocumentShell(m_previous); }
    vx::PropertyPage* CreateObjectPropPage(CVXDrawRef* ref) override
    {
        ++made;
        return new TestPage(ref);
    }
    int made = 0;

private:
    IVXDocumentShell* m_previous;
};

} // namespace queryfixture
