// The layout of the in-memory templates, in dialog units.

#include "gdtest.h"

namespace {

using namespace gdtest;
using namespace vxgd;

using TemplateTest = GetdataTest;

// A lone dialog's template over the run's fields, as the run lays it out.
std::unique_ptr<CVXDlgTemplate> Layout(CVXGetdata& run)
{
    // The setup items have to exist before the templates are laid out from them. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(run.BuildSetupItems());
    // The template is moved out of the temporary that BuildTemplates returns, so it outlives that
    // temporary. The run keeps its setup items, and tests can still read control ids from them
    // afterwards.
    return std::move(run.BuildTemplates(-1).front().templ);
}

// An id that is not in the template gives a null rectangle, so a lost control shows up as a failed
// comparison and not as a null dereference.
QRect RectOf(const CVXDlgTemplate& t, int id)
{
    const CDlgTempl::CDlgItemTempl* e = t.FindById(id);
    return e ? e->Rect() : QRect();
}

TEST_F(TemplateTest, ATextFieldNamedNameMakesTheDialogOfFourButtons)
{
    QString text;
    GetdataItem item = Item(&text, GD_TEXT, 40, "Name");
    CVXGetdata run(nullptr, 0, &item, 1);
    auto t = Layout(run);
    EXPECT_EQ(RectOf(*t, 100), QRect(4, 4, 28, 14)) << "the label, counted without its '&'";
    EXPECT_EQ(t->FindById(100)->title, "&Name");
    EXPECT_EQ(RectOf(*t, 101), QRect(42, 4, 80, 14)) << "the field, at most 80 wide";
    // The first label is not empty, so Print joins OK, Cancel and Help: 4 x 54 + 4.
    EXPECT_EQ(t->Width(), 220);
    // The only row ends at 4 + 14 = 18 and the buttons start 12 below it, at 30. With their height
    // of 15 and a margin of 4 the dialog is 49 high.
    EXPECT_EQ(t->ButtonRowY(), 30);
    EXPECT_EQ(t->Height(), 49);
    const int ids[] = {1, 2, ID_HELP_BUTTON, ID_PRINT};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RectOf(*t, ids[i]), QRect(2 + 54 * i, 30, 50, 15)) << ids[i];
    EXPECT_EQ(t->Frame(), QRect(0, 0, 220, 49));
    EXPECT_EQ(t->Style(), 0x80C80880u);
}

TEST_F(TemplateTest, ControlSizesByClass)
{
    // Thirty empty strings, so the list's width of 22 contains no text.
    const QString choices30[30];
    const QString ten[10] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa"};
    const QString yesNo[2] = {"Yes", "No"};
    const QString noYes[2] = {"no", "yes"};
    int i32 = 0;
    double d = 0;
    QString s;
    char list[30] = {};
    int16_t toggle = 0;
    struct Case {
        GetdataItem item;
        QSize size;
    };
    // An item gets just the start of its choices. The count comes from the item's own parameter
    // (2, 10 or 30 below), which must match the length of the array.
    auto withChoices = [](GetdataItem i, const QString* c) {
        i.choices = c;
        return i;
    };
    // Order and wording of two choices matter: with Yes and No the width follows the longer
    // choice, 4 x 4 + 20 = 36, but with no and yes it follows the label, 4 x 5 + 32 = 52. With ten
    // choices the longest one counts, "Epsilon": 4 x 7 + 20 = 48.
    Case cases[] = {
        {Item(&i32, GD_ULONG, 6, "I"), {40, 14}},
        {Item(&d, GD_DOUBLE, 36, "F"), {52, 14}},
        {Item(&i32, GD_DISTANCE, 148, "D"), {64, 14}},
        {Item(&s, GD_INFILE, GetdataParam(nullptr), "N"), {160, 14}},
        {Item(&s, GD_TEXT, 10, "T"), {52, 14}},
        {Item(&s, GD_DATE, 0, "When"), {68, 14}},
        {withChoices(Item(&toggle, GD_SHORT_TOGGLE, 2, "R"), yesNo), {4 * 4 + 20, 14}}, // "&Yes"
        {withChoices(Item(&toggle, GD_SHORT_TOGGLE, 2, "Check"), noYes), {4 * 5 + 32, 14}}, // c and h are Cancel's and Help's
        {withChoices(Item(list, GD_LIST_TOGGLE, 30, "L"), choices30), {22, 160}},
        {withChoices(Item(&toggle, GD_SHORT_TOGGLE, 10, "C"), ten), {4 * 7 + 20, 80}},
    };
    for (Case& c : cases) {
        // Each case has a run of its own, so its item is setup item 0 and no other item shares the
        // dialog.
        CVXGetdata run(nullptr, 0, &c.item, 1);
        ASSERT_TRUE(run.BuildSetupItems());
        EXPECT_EQ(CVXDlgTemplate::GetControlRect(run.SetupItems()[0]), c.size) << c.item.label.toStdString();
    }
}

TEST_F(TemplateTest, AComboIsLaidOutHighButAdvancesTheRowsByFourteen)
{
    const QString ten[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    int16_t toggle = 0;
    int v = 0;
    GetdataItem items[] = {Item(&toggle, GD_SHORT_TOGGLE, 10, "C"), Item(&v, GD_ULONG, 4, "Next")};
    items[0].choices = ten;
    CVXGetdata run(nullptr, 0, items, 2);
    auto t = Layout(run);
    EXPECT_EQ(RectOf(*t, run.SetupItems()[0].controlId).height(), 80);
    // The next row starts at 4 + 14 = 18. Had the combo's full height of 80 been counted, it would
    // start at 84.
    EXPECT_EQ(RectOf(*t, run.SetupItems()[1].controlId).y(), 18);
}

TEST_F(TemplateTest, RadioButtonsStandSideBySide)
{
    const QString sides[3] = {"Left", "Right", "Center"};
    int16_t side = 0;
    GetdataItem item = Item(&side, GD_SHORT_TOGGLE, 3, "Side");
    item.choices = sides;
    CVXGetdata run(nullptr, 0, &item, 1);
    auto t = Layout(run);
    const int first = run.SetupItems()[0].controlId;
    // "&Left", "Ri&ght", "Cente&r" (Print holds an i): 4 x 5 + 20, then 4 apart.
    EXPECT_EQ(RectOf(*t, first), QRect(42, 4, 40, 14));
    // Each button starts where the one before it ends, plus 4: 42 + 40 + 4 = 86, then 86 + 44 + 4
    // = 134. The choices of one field take consecutive control ids, beginning with the field's
    // own.
    EXPECT_EQ(RectOf(*t, first + 1), QRect(86, 4, 44, 14));
    EXPECT_EQ(RectOf(*t, first + 2), QRect(134, 4, 48, 14));
    EXPECT_EQ(t->FindById(first)->style, 0x50030009u);
    EXPECT_EQ(t->FindById(first + 1)->style, 0x50010009u);
    // The last choice ends at 134 + 48 = 182, so the row of four buttons still decides the width.
    EXPECT_EQ(t->Width(), 220);
    EXPECT_EQ(run.SetupItems()[0].choices, (QStringList{"&Left", "Ri&ght", "Cente&r"}));
}

TEST_F(TemplateTest, SmallButtonsFollowTheirFields)
{
    QString file;
    int32_t distance = 0;
    GetdataItem items[] = {Item(&file, GD_INFILE, GetdataParam(nullptr), "File"),
                           Item(&distance, GD_DISTANCE, 36, "Size")};
    // The function's presence gives the field its ">" button; the file field gets its "..." button
    // without one.
    items[1].auxFunc = [](CVXJob*, GetdataItem*, void*) { return 0; };
    CVXGetdata run(nullptr, 0, items, 2);
    auto t = Layout(run);
    const QRect field = RectOf(*t, run.SetupItems()[0].controlId);
    // A small button has the id after its field's, so the next field cannot use that id.
    const CDlgTempl::CDlgItemTempl* browse = t->FindById(run.SetupItems()[0].controlId + 1);
    ASSERT_TRUE(browse);
    EXPECT_TRUE(browse->isAux);
    EXPECT_EQ(browse->title, "...");
    // The button touches the field. The sum uses width() because QRect's right() is one less than
    // x plus width.
    EXPECT_EQ(browse->Rect(), QRect(field.x() + field.width(), field.y(), 25, 14));
    const QRect edit = RectOf(*t, run.SetupItems()[1].controlId);
    const CDlgTempl::CDlgItemTempl* aux = t->FindById(run.SetupItems()[1].controlId + 1);
    ASSERT_TRUE(aux);
    EXPECT_EQ(aux->title, ">");
    // After the unit tag's room: 4 x ("inches" + 4).
    EXPECT_EQ(aux->Rect(), QRect(edit.x() + edit.width() + 40, edit.y(), 14, 14));
    // The small button counts towards the dialog's width; otherwise it could be cut off at the
    // right edge.
    EXPECT_GE(t->Width(), aux->x + 14);
}

TEST_F(TemplateTest, UnitsInitAndTheCallersButtonMakeSixButtons)
{
    int32_t distance = 0;
    GetdataItem item = Item(&distance, GD_DISTANCE, 36, "D");
    item.initFunc = [](CVXJob*, GetdataItem*, void*) { return 0; };
    CVXGetdata run(nullptr, 0, &item, 1);
    // The caller's button must be set before the layout, which decides then which buttons to
    // place.
    run.SetCallerButton([](void*) {}, nullptr, "Mine");
    auto t = Layout(run);
    EXPECT_FALSE(t->FindById(ID_PRINT)) << "the caller's button takes Print's place";
    // The distance field brings Units, its init function brings Init, and the caller's button is
    // the sixth.
    for (int id : {1, 2, ID_HELP_BUTTON, ID_UNITS, ID_INIT, ID_CALLER_BUTTON})
        EXPECT_TRUE(t->FindById(id)) << id;
    EXPECT_EQ(t->FindById(ID_CALLER_BUTTON)->title, "Mine");
    // Six buttons need 6 x 54 + 4 = 328; wider contents may stretch the dialog further.
    EXPECT_GE(t->Width(), 328);
}

TEST_F(TemplateTest, TheHeaderBlockComesFirstAndPagesHaveNoButtons)
{
    int v = 0;
    GetdataItem item = Item(&v, GD_ULONG, 4, "V");
    CVXGetdata run(nullptr, 0, &item, 1);
    ASSERT_TRUE(run.BuildSetupItems());
    // The run's buttons are passed in even for a page, yet none is placed: control 1 is absent
    // below.
    CVXDlgTemplate t(run.Buttons(), true, "Page");
    t.SetLabelWidth(1);
    // The header goes in before the fields because rows are stacked in the order they are added.
    // It takes 4 to 36, and the first field starts right there.
    t.AddHeaderBlock(3, 120);
    t.AddField(run.SetupItems()[0], true);
    t.Finish();
    EXPECT_EQ(RectOf(t, ID_HEADER), QRect(4, 4, 120, 32));
    EXPECT_EQ(RectOf(t, run.SetupItems()[0].controlId).y(), 36);
    // Without a button row the height ends with the field, 36 + 14 = 50. The width is the header's
    // 120 with 4 on both sides.
    EXPECT_EQ(t.Height(), 50);
    EXPECT_EQ(t.Width(), 128);
    EXPECT_FALSE(t.FindById(1));
    EXPECT_EQ(t.FocusId(), run.SetupItems()[0].controlId);
}

TEST_F(TemplateTest, OnlyTheSixWindowClassesAreAccepted)
{
    CDlgTempl t;
    // The two refused classes lie just outside the range 0x80 to 0x85, one on either side. A
    // refusal must also add nothing, hence the count of 0.
    EXPECT_FALSE(t.AddControl(0, 0, 10, 10, 100, 0, 0x86, "x"));
    EXPECT_FALSE(t.AddControl(0, 0, 10, 10, 100, 0, 0x7F, "x"));
    EXPECT_EQ(t.Count(), 0);
    EXPECT_TRUE(t.AddControl(0, 0, 10, 10, 100, 0, kAtomComboBox, "x"));
    EXPECT_EQ(t.Count(), 1);
}

} // namespace
