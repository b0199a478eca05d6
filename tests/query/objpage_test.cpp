// The object property pages: the factory, tab texts, location panels, the location editor, the
// Net Point Type dialog, the part page, and (through a page that is not read-only) the apply
// paths.

#include "queryfixture.h"

#include "query/objpage.h"
#include "query/querydlg.h"

#include "vx/propertysheet.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxprompter.h"
#include "vxdb/vxrecordingdocument.h"
#include "vxgd/getdata.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using queryfixture::Job;

namespace {

// Opens the property page of a single stored object and checks what it shows and what applying it
// writes back. RefAt points a reference at the object, a page is made from that reference, and
// Host puts the page into a sheet so that it is initialized. The reference is declared before the
// host, so it outlives the page that uses it. Editing is tested through Editable, with
// ScriptedGetdata in the place of the location editor, and ends in an apply. The last test steps
// through the whole query dialog and compares the saved job byte for byte.
template <class R>
std::unique_ptr<R> RefAt(CVXDataLayer* layer, VXObjPos at, const CVXStepAndRepeatInfo* placement = nullptr)
{
    auto ref = std::make_unique<R>(layer, 0, VXPlacementArg(placement));
    // The object is picked by the chunk and slot that the Job helper returned when it stored it.
    ref->SetCurrent(at.chunk, at.slot);
    return ref;
}

// A page shown in a child sheet, as a query pane shows it; the host owns both.
struct Host {
    std::unique_ptr<vx::PropertyPage> page;
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    vx::PropertySheet* sheet = new vx::PropertySheet;
    explicit Host(vx::PropertyPage* shown) : page(shown)
    {
        // The page is added first, so it is there when the sheet is created and its tab text can
        // be read.
        sheet->AddPage(shown);
        sheet->Create(widget.get());
    }
    QString Tab() const { return sheet->findChild<QTabWidget*>()->tabText(0); }
};

// A scripted location editor: writes the values given into the fields in order, or cancels.
struct ScriptedGetdata {
    // Raw coordinates, matched by position: item i gets values[i]. With fewer values than items,
    // the rest keep what the page put in.
    std::vector<int32_t> values;
    // When set, the labels are still recorded but no field is written, and the editor returns -1.
    bool cancel = false;
    QStringList labels;
    VXObjPageGetdata previous;
    ScriptedGetdata()
    {
        // The callback holds this object's address, so it is good only while the object lives. The
        // destructor takes it out and puts the editor from before back.
        previous = VXSetObjPageGetdata([this](CVXJob*, int, GetdataItem* items, int count, const QString&) {
            labels.clear();
            // The labels are those of the latest call only, since the list was cleared above.
            for (int i = 0; i < count; ++i) {
                labels << items[i].label;
                if (!cancel && size_t(i) < values.size())
                    *static_cast<int32_t*>(items[i].value) = values[size_t(i)];
            }
            return cancel ? -1 : 1;
        });
    }
    ~ScriptedGetdata() { VXSetObjPageGetdata(std::move(previous)); }
};

class ObjPage : public testing::Test {
protected:
    void SetUp() override
    {
        // Both setters return what was installed before. It is kept so that TearDown can restore
        // it.
        m_previous = vx::SetResourceProvider(&m_resources);
        m_prompterBefore = VXSetPrompter(&m_prompter);
        m_job.job = std::make_unique<CVXJob>(&m_doc);
    }
    void TearDown() override
    {
        // The prompter and the resources are members of the fixture, so the global pointers to
        // them must be gone before it is destroyed.
        VXSetPrompter(m_prompterBefore);
        vx::SetResourceProvider(m_previous);
    }

    // Layers of an aperture list, a drill rack, the bill of materials and a probe table.
    std::array<CVXDataLayer*, 4> FourLayers()
    {
        CVXDataLayer* probes = m_job.job->GetNthDataLayer(3);
        m_job.job->GetProbeTable(0);
        // The setter has to accept the number, or the tests would go on with a probe layer that
        // lacks its list.
        EXPECT_TRUE(probes->SetToolListNum(256));
        // In slot order, which is the order in which the tests unpack pads, holes, parts and
        // probes.
        return {m_job.PadLayer(0), m_job.DrillLayer(1), m_job.PartLayer(2), probes};
    }

    // Declared before the job, which is given its address, so that it is destroyed after the job.
    VXRecordingDocument m_doc;
    Job m_job;
    VXScriptedPrompter m_prompter;
    IVXPrompter* m_prompterBefore = nullptr;
    vx::FolderResourceProvider m_resources{QStringLiteral(":/lumora")};
    vx::ResourceProvider* m_previous = nullptr;
};

// The editing paths, reachable only where a page is not read-only.
template <class Page>
class Editable : public Page {
public:
    using Page::Page;
    // This one answer opens the editing code that a read-only page keeps shut, such as Move on the
    // part page.
    bool IsReadOnly() const override { return false; }
    using Page::OnPageApply;
};

// Kept apart from Editable because a using-declaration for TakeChosenTool would not compile for a
// page class without that member.
template <class Page>
class EditableTool : public Editable<Page> {
public:
    using Editable<Page>::Editable;
    using Page::TakeChosenTool;
};

TEST_F(ObjPage, FactoryPicksThePageByTheLayersToolList)
{
    const auto [pads, holes, parts, probes] = FourLayers();
    const auto pad = RefAt<CVXPointRef>(pads, Job::Pad(pads, 0, 0));
    // The list has three apertures, so tool 99 is not in it.
    const auto undefined = RefAt<CVXPointRef>(pads, Job::Pad(pads, 0, 0, 99));
    const auto hole = RefAt<CVXPointRef>(holes, Job::Pad(holes, 0, 0));
    const auto part = RefAt<CVXPointRef>(parts, Job::Part(parts, 0, 0, QStringLiteral("R1")));
    const auto bomLine = RefAt<CVXLineRef>(parts, Job::Trace(parts, 0, 0, 1, 1));
    const auto probe = RefAt<CVXPointRef>(probes, Job::Pad(probes, 0, 0));

    // These captions are read before a page is initialized, which is why a pad also gives
    // "Trace/Rout". The text for the object itself comes once the page is in a sheet. A line on a
    // part layer and a probe point both get the base page.
    const struct {
        CVXDrawRef* ref;
        const std::type_info& page;
        QString caption;
    } cases[] = {
        {pad.get(), typeid(CVXPadTraceObjectPropPage), QStringLiteral("Trace/Rout")},
        {undefined.get(), typeid(CVXPadTraceObjectPropPage), QStringLiteral("Trace/Rout")},
        {hole.get(), typeid(CVXDrillRoutObjectPropPage), QStringLiteral("Trace/Rout")},
        {part.get(), typeid(CVXPartPropPage), QStringLiteral("Part")},
        {bomLine.get(), typeid(CVXDrawrefPropPage), QStringLiteral("Unknown")},
        {probe.get(), typeid(CVXDrawrefPropPage), QStringLiteral("Unknown")},
    };
    for (const auto& c : cases) {
        // This page never goes into a sheet, so the test has to delete it itself.
        std::unique_ptr<CVXDrawrefPropPage> page(CreateObjectPropPage(c.ref));
        ASSERT_TRUE(page);
        // typeid of the object gives its exact class. A cast to the base page would succeed for
        // the derived pages too.
        EXPECT_EQ(typeid(*page), c.page);
        EXPECT_EQ(page->Caption(), c.caption);
    }
    EXPECT_EQ(CreateObjectPropPage(nullptr), nullptr);

    // An undefined tool shows an empty tool text and applies nothing.
    auto* page = CreateObjectPropPage(undefined.get());
    Host host(page);
    EXPECT_EQ(static_cast<CVXToolObjectPropPage*>(page)->ToolText(), QString());
    // An apply answers 1 when it is accepted, even with nothing to write, and 0 when it refuses a
    // field.
    EXPECT_EQ(vx::SendMessage(page, vx::WM_PAGE_APPLY, 0, 0), 1);
    // Still the three from PadLayer: the unknown tool did not become a new one.
    EXPECT_EQ(pads->GetAperList()->GetNTools(), 3);
}

TEST_F(ObjPage, TabTextsFollowTheObjectAndItsList)
{
    const auto [pads, holes, parts, probes] = FourLayers();
    // The references stay in the vector until the end, so each outlives the page made from it.
    std::vector<std::pair<std::unique_ptr<CVXDrawRef>, QString>> cases;
    cases.emplace_back(RefAt<CVXLineRef>(pads, Job::Trace(pads, 0, 0, 100, 0)), "TRACE");
    // An arc is read through a line reference like a trace, and the page tells the two apart.
    cases.emplace_back(RefAt<CVXLineRef>(pads, Job::Arc(pads, 0, 0, 2000, 0, 1000, 0, true)), "ARC");
    cases.emplace_back(RefAt<CVXPointRef>(pads, Job::Pad(pads, 5, 5)), "PAD");
    cases.emplace_back(RefAt<CVXLineRef>(holes, Job::Trace(holes, 0, 0, 100, 0)), "ROUT");
    cases.emplace_back(RefAt<CVXLineRef>(holes, Job::Arc(holes, 0, 0, 2000, 0, 1000, 0, false)), "CURVED ROUT");
    cases.emplace_back(RefAt<CVXPointRef>(holes, Job::Pad(holes, 5, 5)), "HOLE");
    cases.emplace_back(RefAt<CVXPointRef>(parts, Job::Part(parts, 0, 0, QStringLiteral("U1"))), "PART INSTANCE");
    // A probe point has the plain base page, yet its tab reads the same as that of a drilled hole.
    cases.emplace_back(RefAt<CVXPointRef>(probes, Job::Pad(probes, 5, 5)), "HOLE");
    for (const auto& [ref, tab] : cases) {
        Host host(CreateObjectPropPage(ref.get()));
        EXPECT_EQ(host.Tab(), tab);
    }
}

TEST_F(ObjPage, LinePanelShowsEndsLengthAndArcSense)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    // 0 shows inches and 1 shows millimetres. Units are chosen before the page is made, because
    // the texts are formatted when it is initialized.
    m_job.job->SetDisplayUnits(0);
    // A coordinate unit is a millionth of a millimetre, so 25,400,000 of them are 25.4 mm or 1
    // inch.
    const auto trace = RefAt<CVXLineRef>(pads, Job::Trace(pads, 0, 0, 25'400'000, 0));
    {
        auto* page = CreateObjectPropPage(trace.get());
        Host host(page);
        EXPECT_EQ(page->LinePanel()->FromText(), "&From ( 0.00000,  0.00000) in");
        EXPECT_EQ(page->LinePanel()->ToText(), "&To ( 1.00000,  0.00000) in");
        EXPECT_EQ(page->LinePanel()->Descriptors(), "Len: 1.00000");
        // The host is never put on screen, so isVisible() would be false for both panels.
        // isVisibleTo asks whether the panel would show if the page did.
        EXPECT_TRUE(page->LinePanel()->isVisibleTo(page));
        EXPECT_FALSE(page->PointPanel()->isVisibleTo(page));
    }
    m_job.job->SetDisplayUnits(1);
    const auto diagonal = RefAt<CVXLineRef>(pads, Job::Trace(pads, 0, 0, 1'000'000, 1'000'000));
    // Half a circle from 0 to 2 mm about 1 mm: the radius is 1, so the length is 3.14159. The last
    // argument makes it clockwise.
    const auto arc = RefAt<CVXLineRef>(pads, Job::Arc(pads, 0, 0, 2'000'000, 0, 1'000'000, 0, true));
    {
        auto* page = CreateObjectPropPage(diagonal.get());
        Host host(page);
        // The square root of 1 + 1.
        EXPECT_EQ(page->LinePanel()->Descriptors(), "Len: 1.41421");
    }
    auto* page = CreateObjectPropPage(arc.get());
    Host host(page);
    EXPECT_TRUE(page->LinePanel()->Descriptors().startsWith("Dir: CW Len: 3.14159 Cen:( 1.00000,  0.00000)"))
        << page->LinePanel()->Descriptors().toStdString();
    // Lengths near the coordinate limit do not overflow.
    EXPECT_EQ(CVXDlgLineRefLocation::StraightLength({-kVXCoordLimit, 0}, {kVXCoordLimit, 0}),
              2 * int64_t(kVXCoordLimit));
}

TEST_F(ObjPage, PointPanelMarksAnEditedLocation)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    m_job.job->SetDisplayUnits(1);
    const auto pad = RefAt<CVXPointRef>(pads, Job::Pad(pads, 1'500'000, -250'000));
    auto* page = new Editable<CVXPadTraceObjectPropPage>(pad.get());
    Host host(page);
    EXPECT_EQ(page->PointPanel()->XYText(), "( 1.50000, -0.25000) mm");
    // The scripted editor has to be in place before OnMove, which calls it and returns with the
    // new values.
    ScriptedGetdata getdata;
    getdata.values = {2'000'000, 0};
    page->OnMove();
    EXPECT_EQ(getdata.labels, QStringList({"X", "Y"}));
    EXPECT_TRUE(page->IsLocationModified());
    // The "*)" in front marks a location that was edited but not yet applied.
    EXPECT_EQ(page->PointPanel()->XYText(), "*)( 2.00000,  0.00000) mm");
}

TEST_F(ObjPage, EditLocationMovesPointsLinesAndArcCentres)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    const auto trace = RefAt<CVXLineRef>(pads, Job::Trace(pads, 0, 0, 5000, 0));
    const auto arc = RefAt<CVXLineRef>(pads, Job::Arc(pads, 0, 0, 2000, 0, 1000, 0, true));
    ScriptedGetdata getdata;
    {
        CVXDrawrefPropPage* page = CreateObjectPropPage(trace.get());
        Host host(page);
        getdata.values = {10, 20, 30, 40};
        // Called directly, the edit works on a shipped page as well. It changes the ends held by
        // the page, not the stored trace.
        EXPECT_TRUE(page->EditLocation(true));
        EXPECT_EQ(getdata.labels, QStringList({"Start X", "Start Y", "End X", "End Y"}));
        EXPECT_EQ(page->Start(), (CVXPoint{10, 20}));
        EXPECT_EQ(page->End(), (CVXPoint{30, 40}));
        getdata.cancel = true;
        EXPECT_FALSE(page->EditLocation(true));
        // After the cancel the earlier edit still stands; the page does not go back to the stored
        // ends.
        EXPECT_EQ(page->Start(), (CVXPoint{10, 20}));
        getdata.cancel = false;
    }
    CVXDrawrefPropPage* page = CreateObjectPropPage(arc.get());
    Host host(page);
    // An arc is moved by its centre alone and keeps its shape. The centre goes from (1000, 0) to
    // (2000, -500), so both ends shift by (1000, -500): 0 becomes 1000 and 2000 becomes 3000.
    getdata.values = {2000, -500};
    EXPECT_TRUE(page->EditLocation(true));
    EXPECT_EQ(getdata.labels, QStringList({"Center X", "Center Y"}));
    EXPECT_EQ(page->Centre(), (CVXPoint{2000, -500}));
    EXPECT_EQ(page->Start(), (CVXPoint{1000, -500}));
    EXPECT_EQ(page->End(), (CVXPoint{3000, -500}));

    // A centre that would put an end beyond the coordinate limit is refused, naming the field.
    getdata.values = {kVXCoordLimit, 0};
    // With a radius of 1000 the far end would lie 1000 past the limit, although the centre itself
    // is still within it.
    EXPECT_FALSE(page->EditLocation(true));
    // The refused edit leaves the centre of the accepted one before it.
    EXPECT_EQ(page->Centre(), (CVXPoint{2000, -500}));
    ASSERT_EQ(m_prompter.Log().size(), 1);
    EXPECT_TRUE(m_prompter.Log()[0].text.startsWith("Center X")) << m_prompter.Log()[0].text.toStdString();
}

TEST_F(ObjPage, ToGoesToTheStoredEndAndASecondClickSendsNothing)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    const auto trace = RefAt<CVXLineRef>(pads, Job::Trace(pads, 1, 2, 3, 4));
    CVXDrawrefPropPage* page = CreateObjectPropPage(trace.get());
    Host host(page);
    ScriptedGetdata getdata;
    getdata.values = {10, 20, 30, 40};
    ASSERT_TRUE(page->EditLocation(true));
    page->LinePanel()->OnTo();
    // The edit above is pending with its end at (30, 40), but To goes to the end as stored in the
    // layer.
    EXPECT_EQ(m_job.job->GetCurrentLocation(), (CVXPoint{3, 4}));
    // Moving away first makes a second jump visible: if the click on the end already chosen sent
    // anything, the location would be (3, 4) again.
    m_job.job->SetCurrentLocation({0, 0});
    page->LinePanel()->OnTo();
    EXPECT_EQ(m_job.job->GetCurrentLocation(), (CVXPoint{0, 0}));
    page->LinePanel()->OnFrom();
    EXPECT_EQ(m_job.job->GetCurrentLocation(), (CVXPoint{1, 2}));
    EXPECT_TRUE(page->LinePanel()->IsFromChecked());

    // A pane tells the page which end to show; the page reports it back on apply.
    int from = -1;
    // The last argument, 1, asks for the far end, so From loses its check.
    vx::SendMessage(page, vx::WM_PAGE_GOTO_OBJECT, 0, 1);
    EXPECT_FALSE(page->LinePanel()->IsFromChecked());
    EXPECT_EQ(vx::SendMessage(page, vx::WM_PAGE_APPLY, 0, reinterpret_cast<intptr_t>(&from)), 1);
    // It started as -1, so 0 shows that the page wrote its answer through the pointer: not the
    // From end.
    EXPECT_EQ(from, 0);
}

TEST_F(ObjPage, NetPointTypeDialogMapsRolesAndIsReadOnly)
{
    const int roles[][2] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}};
    for (const auto& [role, choice] : roles) {
        // Roles 0 and 1 change places on the buttons, while 2 and 3 keep their number. The mapping
        // must run back to the same role.
        EXPECT_EQ(CVXNetPointTypeDlg::RoleToChoice(role), choice);
        EXPECT_EQ(CVXNetPointTypeDlg::ChoiceToRole(choice), role);
    }
    // A role outside the table falls to choice 0.
    EXPECT_EQ(CVXNetPointTypeDlg::RoleToChoice(7), 0);

    vx::test::ScriptedModalDriver driver;
    vx::ModalDriver* before = vx::SetModalDriver(&driver);
    // Starts false, so the check after DoModal fails if the dialog was never driven.
    bool disabled = false;
    driver.Expect(IDD_NET_POINT_TYPE, [&](QDialog& d) {
        auto& dialog = static_cast<CVXNetPointTypeDlg&>(d);
        disabled = true;
        for (int id : {1412, 1413, 1414, 1415, 1416, 1417})
            disabled = disabled && !dialog.GetDlgItem(id)->isEnabled();
        EXPECT_TRUE(static_cast<QRadioButton*>(dialog.GetDlgItem(1413))->isChecked()); // middle
        // The driver has to end the dialog itself, as DoModal waits for that to return.
        dialog.OnOK();
    });
    CVXNetPointTypeDlg dialog(true, 1, 0, 0);
    EXPECT_EQ(dialog.DoModal(), vx::IDOK);
    EXPECT_TRUE(disabled);
    // Role 0 was choice 1 while the dialog was up, and OK turned it back.
    EXPECT_EQ(dialog.m_roleChoice, 0); // the role again
    EXPECT_EQ(dialog.m_covered, 1);
    // The local driver is about to go away, so the one before is put back first.
    vx::SetModalDriver(before);
}

TEST_F(ObjPage, IsolatedPadWithoutNetIsShownAsMiddleAndNotRewritten)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    const VXObjPos at = Job::Pad(pads, 0, 0);
    const auto pad = RefAt<CVXPointRef>(pads, at);
    pad->SetNetPointType(2);
    // Copied once the role is stored, so it holds the state that the page must leave alone.
    CVXPointObj before = pad->GetRecord();
    // Remembered instead of expected to be false, because building the layer may have set it
    // already.
    const bool modified = pads->IsModified();
    auto* page = new Editable<CVXPadTraceObjectPropPage>(pad.get());
    Host host(page);
    EXPECT_EQ(page->NetRole(), 0);
    EXPECT_EQ(page->NetTypeText().endsWith("..."), true);
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    // The bytes are equal, so the stored role is still 2 although the page shows 0. Writing back
    // what is shown would change the pad.
    EXPECT_EQ(std::memcmp(&before, &pad->GetRecord(), sizeof before), 0);
    EXPECT_EQ(pads->IsModified(), modified);
    // The document got no update hint, so nothing was reported as changed.
    EXPECT_TRUE(m_doc.hints.empty());
}

TEST_F(ObjPage, PadApplyFindsAppendsOrChangesTheAperture)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    CVXAperList* list = pads->GetAperList();
    const auto pad = RefAt<CVXPointRef>(pads, Job::Pad(pads, 0, 0, 0));
    auto* page = new Editable<CVXPadTraceObjectPropPage>(pad.get());
    Host host(page);
    // Found: the list's second aperture.
    page->WorkAperture() = *list->GetTool(1);
    // An equal aperture is in the list, so the pad takes its index and the list does not grow.
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    EXPECT_EQ(pad->GetToolNumber(), 1);
    EXPECT_EQ(m_doc.hints, std::vector<int>{2});
    // Appended: a new width.
    page->OnInitDialog();
    // The page was just loaded again from the pad, now on aperture 1, so only the width differs.
    // No aperture matches, and the new one goes to the end with index 3.
    page->WorkAperture().SetWidth(777'000);
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    EXPECT_EQ(list->GetNTools(), 4);
    EXPECT_EQ(pad->GetToolNumber(), 3);
    // A custom aperture with Create New unchecked changes in place, keeping its D code.
    CVXAperture* custom = list->GetTool(2);
    custom->SetShape(kShapeCustom);
    // Read before the apply, for comparison with the code of the changed aperture.
    const int code = custom->GetToolSelectCode();
    const auto other = RefAt<CVXPointRef>(pads, Job::Pad(pads, 5, 5, 2));
    auto* customPage = new Editable<CVXPadTraceObjectPropPage>(other.get());
    Host customHost(customPage);
    EXPECT_TRUE(customPage->GetDlgItem(1203)->isVisibleTo(customPage));
    customPage->SetCreateNewTool(false);
    // False moves the page's values out to its controls, so that the choice just made is not lost
    // if the controls are read back.
    customPage->UpdateData(false);
    customPage->WorkAperture().SetWidth(123'000);
    customPage->WorkAperture().GetCustomToolDescription()->Create(18, *std::make_unique<CVXFormulaCustomParamSet>(), 0);
    EXPECT_EQ(customPage->OnPageApply(nullptr), 1);
    // No fifth aperture was added and the pad keeps index 2, so the change went into the aperture
    // it already used.
    EXPECT_EQ(list->GetNTools(), 4);
    EXPECT_EQ(other->GetToolNumber(), 2);
    EXPECT_EQ(list->GetTool(2)->GetToolSelectCode(), code);
    EXPECT_EQ(list->GetTool(2)->GetConstCustomToolDescription()->GetFormulaShape(), 18);
}

TEST_F(ObjPage, TraceRefusesAnUnsuitableAperture)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    CVXAperList* list = pads->GetAperList();
    // Aperture 2 becomes an oblong with a height of its own, which a trace is not allowed to use.
    list->GetTool(2)->SetShape(kShapeOblong);
    list->GetTool(2)->SetHeight(50'000);
    const auto trace = RefAt<CVXLineRef>(pads, Job::Trace(pads, 0, 0, 100, 0, 0));
    auto* page = new EditableTool<CVXPadTraceObjectPropPage>(trace.get());
    Host host(page);
    // The second argument is the index in the list. The refusal gives one message, and the work
    // aperture stays that of tool 0.
    page->TakeChosenTool(0, 2);
    ASSERT_EQ(m_prompter.Log().size(), 1);
    EXPECT_TRUE(m_prompter.Log()[0].text.contains("is not suitable for creating traces"));
    EXPECT_EQ(page->WorkAperture().GetShape(), list->GetTool(0)->GetShape());
    EXPECT_EQ(page->ShapeCombo()->count(), 9);
    // A refusal does not block the page: the next suitable aperture is taken.
    page->TakeChosenTool(0, 1);
    EXPECT_EQ(page->WorkAperture().GetWidth(), list->GetTool(1)->GetWidth());
}

TEST_F(ObjPage, HoleApplySearchesTheRackFromItsLastDrill)
{
    CVXDataLayer* holes = m_job.DrillLayer(0);
    CVXDrillRack* rack = holes->GetDrillRack();
    rack->GetTool(0)->SetPlated(1);
    rack->GetTool(1)->SetPlated(1);
    // This drill equals drill 1 in everything the search compares except the plating, which the
    // two lookups below rely on.
    CVXDrill* via = rack->AppendNewTool();
    via->SetWidth(300'000);
    via->SetPlated(2);
    const auto hole = RefAt<CVXPointRef>(holes, Job::Pad(holes, 0, 0, 0));
    auto* page = new Editable<CVXDrillRoutObjectPropPage>(hole.get());
    Host host(page);

    // Browsing writes nothing: the truncated feed speed is not taken back.
    rack->GetTool(0)->SetFeedSpeed(12'345);
    // Loads the feed speed just set; the field shows it shortened.
    page->OnInitDialog();
    // With no field touched the apply must see no change. Otherwise it would search with the
    // shortened speed and could add a drill.
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    EXPECT_EQ(rack->GetNTools(), 3);
    EXPECT_EQ(hole->GetToolNumber(), 0);

    // Plated 2 and 1 are the same for the change test but not for the search: a changed
    // spindle finds no drill and appends one.
    auto* spindle = static_cast<QLineEdit*>(page->GetDlgItem(1120));
    spindle->setText("1200");
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    // The changed drill is added with index 3 and the hole moves to it, while the one it had stays
    // in the rack.
    EXPECT_EQ(rack->GetNTools(), 4);
    EXPECT_EQ(hole->GetToolNumber(), 3);
    EXPECT_EQ(rack->GetTool(3)->GetSpindleCode(), 1200);
    // The new drill has the full feed speed, not the shortened one in the field.
    EXPECT_EQ(rack->GetTool(3)->GetFeedSpeed(), 12'345);

    // The search runs from the last drill: two equal drills give the later one.
    page->OnInitDialog();
    page->WorkDrill() = *rack->GetTool(1);
    // The hole is on drill 3 by now, so a work drill equal to drill 1 counts as a change.
    EXPECT_TRUE(page->IsToolChanged());
    EXPECT_EQ(page->FindOrAddTool(rack), 1);
    page->WorkDrill().SetPlated(2);
    EXPECT_EQ(page->FindOrAddTool(rack), 2);

    // A spindle above 16 bits and a feed speed that is no whole number are refused.
    page->OnInitDialog();
    // 70000 is more than the 65535 that 16 bits hold, and "fast" is no number. Both make the apply
    // return 0.
    for (const auto& [id, text] : {std::pair{1120, "70000"}, std::pair{1124, "fast"}}) {
        static_cast<QLineEdit*>(page->GetDlgItem(id))->setText(text);
        EXPECT_EQ(page->OnPageApply(nullptr), 0) << text;
        // Loads the fields again, so that the bad text of one case does not cause the refusal of
        // the next.
        page->OnInitDialog();
    }
    EXPECT_EQ(rack->GetNTools(), 4);
}

TEST_F(ObjPage, PartPageShowsThePartAndMovesIt)
{
    CVXDataLayer* parts = m_job.PartLayer(0);
    const auto r1 = RefAt<CVXPointRef>(parts, Job::Part(parts, 100, 200, QStringLiteral("R1"), 1));
    const auto r2 = RefAt<CVXPointRef>(parts, Job::Part(parts, 300, 400, QStringLiteral("R2"), 0));
    auto* page = new Editable<CVXPartPropPage>(r1.get());
    Host host(page);
    EXPECT_EQ(page->RefDesText(), "R1");
    // The last argument of Part counts from 0: 1 shows as C2 and 0 as C1.
    EXPECT_EQ(page->ComponentText(), "C2");
    EXPECT_EQ(page->LayerLongText(), parts->GetStrText());
    EXPECT_EQ(static_cast<QLineEdit*>(page->GetDlgItem(1344))->text(), "0");
    EXPECT_TRUE(page->GetDlgItem(1342)->isEnabled());
    // Applying an untouched page sends no hint.
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    EXPECT_TRUE(m_doc.hints.empty());

    ScriptedGetdata getdata;
    getdata.values = {1000, 2000};
    page->OnMove();
    EXPECT_EQ(page->OnPageApply(nullptr), 1);
    // Read through the test's own reference, so the move has reached the stored part and not just
    // the page.
    EXPECT_EQ(r1->GetX(), 1000);
    EXPECT_EQ(r1->GetY(), 2000);

    // The old address is only compared and never followed, since the page may have dropped what it
    // points to.
    const CVXPartRef* first = page->PartRef();
    page->SetDrawRef(r2.get());
    EXPECT_NE(page->PartRef(), first);
    // The same page takes another object, and its texts must follow without a new page being made.
    EXPECT_EQ(page->RefDesText(), "R2");
    EXPECT_EQ(page->ComponentText(), "C1");

    // The shipped page is read-only: Move is disabled.
    auto* shipped = CreateObjectPropPage(r2.get());
    Host shippedHost(shipped);
    EXPECT_FALSE(shipped->GetDlgItem(1342)->isEnabled());
}

// The shell that gives every object its real page, as the program's does.
class RealPageShell : public IVXDocumentShell {
public:
    // Installs itself when made and puts the shell from before back when destroyed, so a local
    // object sets how long it is in force.
    RealPageShell() : m_previous(VXSetDocumentShell(this)) {}
    ~RealPageShell() override { VXSetDocumentShell(m_previous); }
    // The leading :: picks the free factory function. Without it this method would call itself.
    vx::PropertyPage* CreateObjectPropPage(CVXDrawRef* ref) override { return ::CreateObjectPropPage(ref); }

private:
    IVXDocumentShell* m_previous;
};

// Saves the job and reads the file back raw. An empty result means that the file could not be
// read, so a caller has to rule that out before comparing two of them.
QByteArray Saved(CVXJob& job, const QString& path)
{
    job.SaveWorkfileAtomically(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ObjPage, SteppingThroughEveryRowThenOkLeavesTheJobUnchanged)
{
    CVXDataLayer* pads = m_job.PadLayer(0);
    CVXDataLayer* holes = m_job.DrillLayer(1);
    CVXDataLayer* parts = m_job.PartLayer(2);
    // This speed and the plating 2 below are values the page shows shortened or treats like
    // another one. Were the pages to write their fields back, the saved bytes would differ.
    m_job.job->GetDrillRack(0)->GetTool(0)->SetFeedSpeed(12'345);
    m_job.job->GetDrillRack(0)->GetTool(1)->SetPlated(2);
    for (int i = 0; i < 3; ++i) {
        const auto isolated = RefAt<CVXPointRef>(pads, Job::Pad(pads, i * 1000, 0, i));
        // Pads with role 2 and no net are shown as role 0, which makes them another trap for a
        // page that writes what it shows.
        isolated->SetNetPointType(2);
        Job::Trace(pads, 0, i * 1000, 5000, i * 1000, i, queryfixture::kMarked, i + 1);
        Job::Pad(holes, i * 1000, 500, i % 2);
        Job::Trace(holes, 0, i * 2000, 5000, i * 2000, i % 2);
        Job::Part(parts, i * 1000, 9000, QStringLiteral("U%1").arg(i), i % 2);
    }
    Job::Arc(pads, 0, 0, 2000, 0, 1000, 0, true);
    Job::Arc(holes, 0, 0, 2000, 0, 1000, 0, false);
    QTemporaryDir dir;
    const QByteArray before = Saved(*m_job.job, dir.filePath("before.vwk"));
    // Two empty results would compare equal at the end and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    // Building the layers has changed the job. The flag is cleared after the save, so that from
    // here it tells only of the dialog.
    m_job.job->ClearChangeFlag();

    // Must be installed before the dialog asks the shell for its pages.
    RealPageShell shell;
    vx::test::ScriptedModalDriver driver;
    vx::ModalDriver* previous = vx::SetModalDriver(&driver);
    int rows = 0;
    driver.Expect(IDD_QUERY, [&](QDialog& d) {
        auto& dialog = static_cast<CVXQueryDlg&>(d);
        for (int pane : {QUERYPANE_PARTS, QUERYPANE_PADS, QUERYPANE_TRACES}) {
            // The rows of a pane are read from that pane after it is switched to, and the outer
            // counter runs on over all three.
            dialog.SwitchPane(pane);
            CVXQueryPaneBase& p = dialog.Pane(pane);
            for (int row = 0; row < p.GetRowCount(); ++row, ++rows) {
                // Selecting a row as a user would makes the pane show the page for that object.
                p.List()->selectionModel()->setCurrentIndex(
                    p.List()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                // Proves that the row got a real object page, without which the comparison would
                // mean little.
                EXPECT_NE(dynamic_cast<CVXDrawrefPropPage*>(p.CurrentPage()), nullptr);
            }
        }
        // OK and not Cancel, because only OK gives the pages a chance to apply.
        dialog.OnOK();
    });
    CVXQueryDlg dialog(m_job.job.get());
    EXPECT_EQ(dialog.DoModal(), vx::IDOK);
    vx::SetModalDriver(previous);
    // 3 parts, 6 pads (3 on each of the two layers) and 8 traces (3 on each, plus the two arcs).
    EXPECT_EQ(rows, 17);
    EXPECT_FALSE(m_job.job->IsChanged());
    // The flag alone would miss a write that did not set it, so the bytes are compared as well.
    EXPECT_EQ(Saved(*m_job.job, dir.filePath("after.vwk")), before);
}

} // namespace
