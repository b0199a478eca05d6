// The fields: each kind from the caller's value to the text and back with its messages, float
// formats, distances and areas, layer groups, toggles and the auxiliary functions.

#include "gdtest.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"
#include "vxdb/vxunits.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <variant>

namespace {

using namespace gdtest;
using namespace vxgd;

using FieldTest = GetdataTest;

// Every variable a case may need.
struct Store {
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int16_t i16 = 0;
    int8_t i8 = 0;
    float f = 0;
    double d = 0;
    // Shared by distances and areas: nanometres for the first, square micrometres for the second.
    int32_t nm = 0;
    QString text;
};

using Value = std::variant<long long, double, QString>;

// Picks the member whose width fits the kind, because the dialog writes through this untyped
// pointer and a wrong width would damage the neighbours. Kinds not listed count as text. The
// pointer leads into the given store, which has to outlive the dialog, and the mapping has to stay
// the same as in Set and Get.
void* Slot(Store& s, int kind)
{
    switch (kind) {
    case GD_UCHAR: return &s.u8;
    case GD_USHORT: return &s.u16;
    case GD_ULONG: return &s.u32;
    case GD_SHORT: return &s.i16;
    case GD_CHAR: return &s.i8;
    case GD_FLOAT: return &s.f;
    case GD_DOUBLE: return &s.d;
    case GD_DISTANCE:
    case GD_AREA: return &s.nm;
    default: return &s.text;
    }
}

// The variant has to hold the type that belongs to the kind, or std::get throws; hence the 7LL and
// QString values in the table. The casts narrow without a word, so a starting value has to fit its
// variable.
void Set(Store& s, int kind, const Value& v)
{
    switch (kind) {
    case GD_UCHAR: s.u8 = uint8_t(std::get<long long>(v)); break;
    case GD_USHORT: s.u16 = uint16_t(std::get<long long>(v)); break;
    case GD_ULONG: s.u32 = uint32_t(std::get<long long>(v)); break;
    case GD_SHORT: s.i16 = int16_t(std::get<long long>(v)); break;
    case GD_CHAR: s.i8 = int8_t(std::get<long long>(v)); break;
    case GD_FLOAT: s.f = float(std::get<double>(v)); break;
    case GD_DOUBLE: s.d = std::get<double>(v); break;
    case GD_DISTANCE:
    case GD_AREA: s.nm = int32_t(std::get<long long>(v)); break;
    default: s.text = std::get<QString>(v); break;
    }
}

// Widens the member back to one of the three variant types, so that whatever the dialog wrote can
// be set against the table whatever its width.
Value Get(const Store& s, int kind)
{
    switch (kind) {
    case GD_UCHAR: return (long long)s.u8;
    case GD_USHORT: return (long long)s.u16;
    case GD_ULONG: return (long long)s.u32;
    case GD_SHORT: return (long long)s.i16;
    case GD_CHAR: return (long long)s.i8;
    case GD_FLOAT: return double(s.f);
    case GD_DOUBLE: return s.d;
    case GD_DISTANCE:
    case GD_AREA: return (long long)s.nm;
    default: return s.text;
    }
}

// Gives both sides of a comparison as text that reads well in a failure. It is coarser than the
// values: a double is rounded to six decimals, and a text counts by its first 40 characters alone.
std::string Describe(const Value& v)
{
    if (auto* i = std::get_if<long long>(&v))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v))
        return std::to_string(*d);
    return std::get<QString>(v).left(40).toStdString();
}

// Each row opens a dialog with the field under test and a second number that is there to take the
// focus, since a typed value is checked and stored when the focus leaves its field. Every row ends
// in Cancel, which has to bring back the starting value.
TEST_F(FieldTest, EachKindFromTheVariableToTheTextAndBack)
{
    struct Case {
        int kind;
        int param;
        Value before;
        const char* shown;
        QString typed;
        Value after;       // the variable once the focus left the field
        const char* message; // empty: accepted
    };
    // Describe compares 40 of these characters. That is still more than the 20 passed as the
    // parameter of the text row, so the row shows that this number does not cut the text.
    const QString longText(10000, u'x');
    // For distances and areas, 36 means inches with five decimals, 136 millimetres with four and
    // 236 mils with two, both for showing and for reading: 0.0005 typed under 136 is 500
    // nanometres. An area of 3.3 square inches is 2,129,028,000 square micrometres and fits 32
    // bits, while 3.4 would need 2,193,544,000 and is refused.
    const Case cases[] = {
        {GD_UCHAR, 3, 7LL, "7", "255", 255LL, ""},
        {GD_UCHAR, 3, 7LL, "7", "300", 7LL, "Please enter an integer between 0 and 255."},
        {GD_UCHAR, 3, 7LL, "7", "abc", 7LL, "Please enter an integer."},
        // Checked before the variable sees it: 70000 leaves no low bytes behind.
        {GD_USHORT, 5, 9LL, "9", "70000", 9LL, "Please enter an integer between 0 and 65535."},
        {GD_USHORT, 5, 9LL, "9", "65535", 65535LL, ""},
        {GD_USHORT, 5, 9LL, "9", " 655 ", 655LL, ""},
        {GD_ULONG, 10, 4294967295LL, "4294967295", "-1", 4294967295LL, "Please enter a positive integer."},
        {GD_ULONG, 10, 1LL, "1", "99999999999", 1LL, "Please enter a positive integer."},
        {GD_SHORT, 5, 1LL, "1", "-1234", -1234LL, ""},
        {GD_SHORT, 5, 1LL, "1", "40000", 1LL, "Please enter an integer between -32768 and 32767."},
        {GD_CHAR, 3, 1LL, "1", "-128", -128LL, ""},
        {GD_CHAR, 3, 1LL, "1", "200", 1LL, "Please enter an integer between -128 and 127."},
        {GD_DOUBLE, 36, 2.5, "2.500000", "3.25", 3.25, ""},
        {GD_DOUBLE, 36, 2.5, "2.500000", "2,5", 2.5, "Please enter a number."},
        {GD_DOUBLE, 36, 2.5, "2.500000", "nan", 2.5, "Please enter a number."},
        // A float takes no more than a float holds.
        {GD_FLOAT, 36, 1.0, "1.000000", "1e39", 1.0, "Please enter a number."},
        {GD_FLOAT, 36, 1.0, "1.000000", "-3.5e38", 1.0, "Please enter a number."},
        {GD_FLOAT, 36, 1.0, "1.000000", "0.5", 0.5, ""},
        {GD_TEXT, 20, QString("old"), "old", longText, longText, ""},
        {GD_DISTANCE, 136, 0LL, "0.0000", "0.0005", 500LL, ""},
        // Truncated toward zero: 0.29 inch is 7,365,999.999... nanometres.
        {GD_DISTANCE, 36, 0LL, "0.00000", "0.29", 7365999LL, ""},
        {GD_DISTANCE, 136, 5LL, "0.0000", "3000", 5LL,
         "Value too large for internal storage.  Please enter a number between -2147.473647 and 2147.473647."},
        // Areas: their own limit, the square micrometres of a 32-bit integer.
        {GD_AREA, 136, 1000000LL, "1.0000", "2147", 2147000000LL, ""},
        {GD_AREA, 36, 0LL, "0.00000", "3.3", 2129028000LL, ""},
        {GD_AREA, 36, 7LL, "0.00000", "3.4", 7LL,
         "Value too large for internal storage.  Please enter a number between -3.328606 and 3.328606."},
        {GD_AREA, 236, 0LL, "0.00", "100000", 64516000LL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.typed.left(20).toStdString());
        // The prompts are compared as a whole further down, so nothing from the row before may
        // remain in the log.
        Prompter().Clear();
        if (*c.message)
            Prompter().Answer(vx::IDOK);
        Store s;
        Set(s, c.kind, c.before);
        uint32_t other = 0;
        GetdataItem items[] = {Item(Slot(s, c.kind), c.kind, c.param, "Value"), Item(&other, GD_ULONG, 4, "Other")};
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            QWidget* field = FieldWidget(page, 0);
            // Leaves the field before its text is read, because a distance that has the focus
            // shows a shorter form without trailing zeros.
            Focus(FieldWidget(page, 1));
            EXPECT_EQ(qobject_cast<QLineEdit*>(field)->text(), c.shown);
            TypeInto(field, c.typed);
            Focus(FieldWidget(page, 1));
            EXPECT_EQ(Describe(Get(s, c.kind)), Describe(c.after));
            EXPECT_EQ(PromptTexts(), *c.message ? QStringList{c.message} : QStringList{});
            if (*c.message)
                EXPECT_EQ(host.focusWidget(), field) << "the focus stays";
            host.reject();
        });
        GetdataDoModal(nullptr, 0, items, 2, 0, "Kinds");
        // In the accepted rows the variable already held the new value while the dialog was open,
        // so this checks a real restore and not just an absent write.
        EXPECT_EQ(Describe(Get(s, c.kind)), Describe(c.before)) << "Cancel";
    }
}

TEST_F(FieldTest, NumbersReadAndWriteTheSameUnderADecimalCommaLocale)
{
    // A default constructed QLocale is a copy of the current default, kept here to be put back at
    // the end.
    const QLocale previous;
    // Qt and the C library have separate locale settings, and either one could bring a comma into
    // a number, so both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where installed; the texts must not care
    double d = 2.5;
    int32_t nm = 2'540'000;
    uint32_t other = 0;
    GetdataItem items[] = {Item(&d, GD_DOUBLE, 36, "D"), Item(&nm, GD_DISTANCE, 136, "L"), Item(&other, GD_ULONG, 4, "O")};
    Prompter().Answer(vx::IDOK);
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "2.500000");
        EXPECT_EQ(Field<QLineEdit>(page, 1)->text(), "2.5400");
        TypeInto(FieldWidget(page, 0), "2,75");
        Focus(FieldWidget(page, 2));
        EXPECT_EQ(PromptTexts(), QStringList{"Please enter a number."});
        // The focus is still in the field after the refusal. Typing the number with a point has to
        // be enough to leave it.
        TypeInto(FieldWidget(page, 0), "2.75");
        Focus(FieldWidget(page, 2));
        host.accept();
    });
    GetdataDoModal(nullptr, 0, items, 3, 0, "Locale");
    // Both settings belong to the whole process and would otherwise reach the tests that run after
    // this one.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
    EXPECT_EQ(d, 2.75);
    EXPECT_EQ(nm, 2'540'000);
}

TEST_F(FieldTest, FloatsShowTheirFormatCode)
{
    struct Case {
        int code;
        double value;
        const char* text;
    };
    // Code 52 pads 2.50 with a blank in front, and code 0 drops the decimals, where 2.5 comes out
    // as 2 and not as 3.
    const Case cases[] = {
        {36, M_PI, "3.141593"}, {36, 2.5, "2.500000"}, {52, 2.5, " 2.50"}, {0, 2.5, "2"}, {103, -1.25, "-1.250"},
    };
    for (const Case& c : cases) {
        double v = c.value;
        GetdataItem item = Item(&v, GD_DOUBLE, c.code, "F");
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), c.text) << c.code;
            host.accept();
        });
        GetdataDoModal(nullptr, 0, &item, 1, -1, "Floats");
        // The text 3.141593 holds fewer digits than the variable. Were OK to read every text back,
        // pi would lose its tail although nobody had touched the field.
        EXPECT_EQ(v, c.value) << "an untouched float keeps every digit";
    }
}

TEST_F(FieldTest, DistancesInTheThreeUnits)
{
    struct Case {
        int32_t value;
        int units;
        bool area;
        double inUnits;
    };
    // An inch is 25,400,000 nanometres and a square inch 645,160,000 square micrometres. A square
    // mil is a millionth of that, 645.16, so 645,160 make a thousand of them.
    const Case cases[] = {
        {25'400'000, kUnitsInch, false, 1.0},  {25'400'000, kUnitsMillimetre, false, 25.4},
        {25'400'000, kUnitsMil, false, 1000.0}, {1'000'000, kUnitsMillimetre, true, 1.0},
        {645'160'000, kUnitsInch, true, 1.0},   {645'160, kUnitsMil, true, 1000.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DistanceToUnits(c.value, c.units, c.area), c.inUnits) << c.value << " " << c.units;
    // Back to the integer: truncated toward zero, saturated at the ends, NaN is 0.
    EXPECT_EQ(DistanceFromUnits(0.29, kUnitsInch, false), 7'365'999);
    // Rounding down would give -7,366,000 here. Cutting toward zero makes the negative result the
    // mirror image of the positive one.
    EXPECT_EQ(DistanceFromUnits(-0.29, kUnitsInch, false), -7'365'999);
    // Ten thousand million inches are about 2.5e17 nanometres. Converting a double that does not
    // fit the integer type is undefined in C++, so the limit has to be applied before the cast.
    EXPECT_EQ(DistanceFromUnits(1e10, kUnitsInch, false), INT32_MAX);
    EXPECT_EQ(DistanceFromUnits(-1e10, kUnitsMil, false), INT32_MIN);
    EXPECT_EQ(DistanceFromUnits(NAN, kUnitsMillimetre, true), 0);
    EXPECT_EQ(DistanceFromUnits(1e6, kUnitsInch, true), INT32_MAX);

    // The text and its unit tag, and the print line.
    int32_t nm = 25'400'000;
    GetdataItem item = Item(&nm, GD_DISTANCE, 236, "Length");
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        auto* field = Field<CVXDistanceCtrl>(page, 0);
        EXPECT_EQ(field->Tag()->text(), "mils");
        // The print line joins the label, with its mnemonic mark, to the text and the unit:
        // 25,400,000 nanometres are 1000 mils.
        EXPECT_EQ(field->PrintText(), "&Length : 1000.00 mils");
        host.accept();
    });
    GetdataDoModal(nullptr, 0, &item, 1, -1, "Tags");
}

TEST_F(FieldTest, ADistanceShowsItsShortFormWhileEdited)
{
    int32_t a = 25'400'000, b = 0;
    GetdataItem items[] = {Item(&a, GD_DISTANCE, 136, "A"), Item(&b, GD_DISTANCE, 136, "B")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        auto* field = Field<QLineEdit>(page, 0);
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(field->text(), "25.4000");
        // The trailing zeros go when the field is entered and come back when it is left. The
        // reason for the focus change is given because the selection is checked for entry by Tab.
        Focus(field, Qt::TabFocusReason);
        EXPECT_EQ(field->text(), "25.4");
        EXPECT_EQ(field->selectedText(), "25.4") << "entered with Tab: all selected";
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(field->text(), "25.4000");
        host.reject();
    });
    GetdataDoModal(nullptr, 0, items, 2, 1, "Short");
}

// The starting value shows as 1.2346, and reading that back would give 1,234,600. Cancel therefore
// cannot rely on the text and has to restore the integer as it was.
TEST_F(FieldTest, CancelRestoresTheExactIntegerAfterAConfirmedEdit)
{
    int32_t nm = 1'234'567;
    uint32_t other = 0;
    GetdataItem items[] = {Item(&nm, GD_DISTANCE, 136, "D"), Item(&other, GD_ULONG, 4, "O")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        TypeInto(FieldWidget(page, 0), "2");
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(nm, 2'000'000);
        vx::test::Click(host, vx::IDCANCEL);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 2, 0, "Exact"), -1);
    EXPECT_EQ(nm, 1'234'567);
}

TEST_F(FieldTest, DistanceCallbacksHearTheValueInDisplayUnits)
{
    // Static, because the callback has no captures, and therefore cleared at the start of each
    // run.
    static QList<std::pair<double, int>> heard;
    heard.clear();
    CVXJob job;
    job.SetDisplayUnits(kUnitsMil);
    int32_t nm = 25'400;
    uint32_t other = 0;
    // The item is set up for millimetres and the job for mils, so the two calls can be told apart
    // by their units. The start value is 0.0254 mm or 1 mil, and the typed 2 is read as 2 mils,
    // which are 50,800 nanometres.
    GetdataItem items[] = {Item(&nm, GD_DISTANCE, 136, "D"), Item(&other, GD_ULONG, 4, "O")};
    // A distance callback takes a double and its units in place of a pointer to the stored
    // integer.
    items[0].callback = [](CVXJob*, GetdataItem*, double* v, int units) {
        heard << std::pair{*v, units};
        return GD_NO_REFRESH;
    };
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        TypeInto(FieldWidget(page, 0), "2");
        Focus(FieldWidget(page, 1));
        host.accept();
    });
    GetdataDoModal(&job, 0, items, 2, 0, "Callback");
    // Fatal, because the entries are read by index next. It asks for at least two, as the check
    // made by OK may call the callback again.
    ASSERT_GE(heard.size(), 2);
    // Once while the dialog is built, in the item's units; then in the job's.
    EXPECT_EQ(heard[0], (std::pair{0.0254, kUnitsMillimetre}));
    EXPECT_EQ(heard[1], (std::pair{2.0, kUnitsMil}));
    EXPECT_EQ(nm, 50'800);
}

TEST_F(FieldTest, LayerGroupsAreCheckedAndLayerSetsBecomeText)
{
    auto job = VXMakeSyntheticJob(VXSynthRecipe::Small());
    CVXLayerGroup group;
    group.SetStyle(3);
    group.GetLayerSet().Add(0);
    group.GetLayerSet().Add(1);
    const QString asText = CVXReverseLayerGroupParser::FabricateText(job.get(), group.GetLayerSet(), 1);
    // Opening the dialog already changes the group, so the state that Cancel has to bring back is
    // copied first.
    const CVXLayerGroup before = group;
    uint32_t other = 0;
    GetdataItem items[] = {Item(&group, GD_LAYERGROUP, 30, "Layers"), Item(&other, GD_ULONG, 4, "O")};
    // The bad text is refused twice, once on leaving the field and once on OK, and each refusal
    // needs its own answer.
    Prompter().Answer(vx::IDOK);
    Prompter().Answer(vx::IDOK);
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        auto* field = Field<QLineEdit>(page, 0);
        EXPECT_EQ(field->text(), asText);
        // The style moves from 3 to 2 as soon as the field exists: the caller's variable now holds
        // the layers as text, before anything was typed.
        EXPECT_EQ(group.GetStyle(), 2);
        TypeInto(field, "L1-");
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(host.focusWidget(), field) << "a syntax error blocks leaving the field";
        vx::test::Click(host, vx::IDOK);
        EXPECT_FALSE(host.IsEnded()) << "and OK";
        // The refused text stays in the field and does not reach the variable.
        EXPECT_EQ(group.GetText(), asText);
        TypeInto(field, "L1, L2");
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(group.GetText(), "L1, L2");
        host.reject();
    });
    GetdataDoModal(job.get(), 0, items, 2, 0, "Layers");
    EXPECT_EQ(Prompter().Log().size(), 2);
    EXPECT_TRUE(Prompter().Log()[0].text.startsWith("Syntax error in layer group"));
    // By now the group was turned into text and then edited, so both the style and the set have to
    // come back, not the text alone.
    EXPECT_EQ(group.GetStyle(), before.GetStyle()) << "Cancel gives back the layer set";
    EXPECT_EQ(group.GetLayerSet(), before.GetLayerSet());
}

TEST_F(FieldTest, ACombosChoiceRunsItsCallbackAtOnce)
{
    const QString choices[] = {"Zero", "One", "Two", "Three", "Four"};
    int16_t v = 0;
    GetdataItem item = Item(&v, GD_SHORT_TOGGLE, 5, "Pick");
    item.choices = choices;
    static bool armed;
    armed = false;
    // The callback moves one further and asks for the field to show it.
    item.callback = [](CVXJob*, GetdataItem*, void* value) {
        if (!armed)
            return 0;
        *static_cast<int16_t*>(value) += 1;
        return GD_REFRESH_ITEM;
    };
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        armed = true;
        auto* combo = Field<QComboBox>(page, 0);
        combo->setCurrentIndex(2);
        // Activating the combo stores 2 and runs the callback, which makes it 3. The callback's
        // answer then reloads this field, and the combo moves on to Three.
        emit combo->activated(2);
        EXPECT_EQ(v, 3);
        EXPECT_EQ(combo->currentIndex(), 3);
        EXPECT_EQ(Field<CVXCombobox>(page, 0)->PrintText(), "Pick : Three");
        host.accept();
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Combo"), 1);
    // A callback that changes its own value has to allow for this: the 3 goes through the check on
    // OK and becomes 4.
    EXPECT_EQ(v, 4) << "OK's check calls it once more";
}

TEST_F(FieldTest, RadioGroupsCheckBoxesAndLists)
{
    const QString sides[] = {"Left", "Right", "Center"};
    const QString onOff[] = {"off", "on"};
    const QString four[] = {"A", "B", "C", "D"};
    int16_t side = 0, side2 = 1;
    int8_t flag = 0;
    // A list toggle has one char per choice, 1 for selected and 0 for not, so the array has to be
    // as long as the number of choices.
    char list[4] = {1, 0, 0, 1};
    // The control follows from the kind and the number of choices. In these tests a short toggle
    // with two or three choices becomes radio buttons, with four or five a combo, while the char
    // toggle with off and on becomes a check box.
    GetdataItem items[] = {Item(&side, GD_SHORT_TOGGLE, 3, "Side"), Item(&side2, GD_SHORT_TOGGLE, 3, "Other"),
                           Item(&flag, GD_CHAR_TOGGLE, 2, "Mirror"), Item(list, GD_LIST_TOGGLE, 4, "Layers")};
    items[0].choices = items[1].choices = sides;
    items[2].choices = onOff;
    items[3].choices = four;
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        // The buttons of a group have consecutive ids in the order of the choices, so the first id
        // plus 2 is Center and stores the index 2.
        const int first = page.Run()->SetupItems()[0].controlId;
        vx::test::Click(page, first + 2);
        EXPECT_EQ(side, 2) << "the third button";
        EXPECT_EQ(side2, 1) << "each group is a group of its own";
        EXPECT_TRUE(static_cast<QAbstractButton*>(page.GetDlgItem(page.Run()->SetupItems()[1].controlId + 1))->isChecked());
        EXPECT_EQ(Field<CVXRadioButton>(page, 0)->PrintText(), "Side : " + page.Run()->SetupItems()[0].choices[2]);
        vx::test::Click(page, page.Run()->SetupItems()[2].controlId);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(Field<CVXCheckbox>(page, 2)->PrintText(), "&Mirror : [YES]");
        auto* l = Field<QListWidget>(page, 3);
        EXPECT_TRUE(l->item(0)->isSelected());
        EXPECT_TRUE(l->item(3)->isSelected());
        l->item(1)->setSelected(true);
        l->item(0)->setSelected(false);
        // The array is looked at only after this save, while the clicks on the radio button and
        // the check box are checked right away.
        page.SaveAndValidate();
        // The length is given explicitly because the zero bytes would otherwise end the string at
        // once.
        EXPECT_EQ(QByteArray(list, 4), QByteArray("\0\1\0\1", 4));
        EXPECT_EQ(Field<CVXListbox>(page, 3)->PrintText(), "&Layers : B D");
        host.reject();
    });
    GetdataDoModal(nullptr, 0, items, 4, 0, "Toggles");
    // Cancel has to bring back the whole array and not just its first byte.
    EXPECT_EQ(QByteArray(list, 4), QByteArray("\1\0\0\1", 4));
    EXPECT_EQ(side, 0);
    EXPECT_EQ(flag, 0);
}

TEST_F(FieldTest, AnInvalidRadioIndexPrintsAsInvalid)
{
    const QString sides[] = {"Left", "Right"};
    int16_t side = 0;
    GetdataItem item = Item(&side, GD_SHORT_TOGGLE, 2, "Side");
    item.choices = sides;
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        side = 5; // a callback breaking its promise
        page.UpdateAllCtrls();
        // With two choices the index 5 lies past the end of the array. The print text has to
        // notice this and show a marker, since reading the choice would go out of bounds.
        EXPECT_EQ(Field<CVXRadioButton>(page, 0)->PrintText(), "Side : ***INVALID***");
        host.reject();
    });
    GetdataDoModal(nullptr, 0, &item, 1, 0, "Invalid");
}

// The functions differ in what they take: the text field passes value, label and parameter, the
// number value and label, the distance only its value. The float has a function as well, but
// neither its button nor anything else here runs it.
TEST_F(FieldTest, AuxiliaryFunctionsGetWhatTheirFieldGives)
{
    static QStringList calls;
    calls.clear();
    QString text = "t";
    uint32_t count = 1;
    int32_t nm = 5;
    double d = 1;
    GetdataItem items[] = {Item(&text, GD_TEXT, 10, "Text"), Item(&count, GD_ULONG, 4, "Count"),
                           Item(&nm, GD_DISTANCE, 136, "Size"), Item(&d, GD_DOUBLE, 36, "Float")};
    items[0].param = 10;
    items[0].auxFunc = [](CVXJob*, GetdataItem*, void* v, const QString& label, GetdataParam param) {
        calls << QString("text %1 %2 %3").arg(*static_cast<QString*>(v), label).arg(param.Number());
        *static_cast<QString*>(v) = "aux";
        return 0;
    };
    items[1].auxFunc = [](CVXJob*, GetdataItem*, void* v, const QString& label) {
        calls << QString("count %1 %2").arg(*static_cast<uint32_t*>(v)).arg(label);
        return 0;
    };
    items[2].auxFunc = [](CVXJob*, GetdataItem*, void* v) {
        calls << QString("size %1").arg(*static_cast<int32_t*>(v));
        return 0;
    };
    items[3].auxFunc = [](CVXJob*, GetdataItem*, void*) {
        calls << "float";
        return 0;
    };
    // Copied out while the dialog is open, because the labels are needed after the run has ended.
    QString textLabel, countLabel;
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        textLabel = page.Run()->SetupItems()[0].label;
        countLabel = page.Run()->SetupItems()[1].label;
        for (int i = 0; i < 4; ++i) {
            // The button of a field has the id that follows the field's own. The float field gets
            // one too.
            auto* button = dynamic_cast<CVXAuxButtonCtrl*>(page.GetDlgItem(page.Run()->SetupItems()[size_t(i)].controlId + 1));
            ASSERT_TRUE(button) << i;
            button->click();
            EXPECT_EQ(host.focusWidget(), FieldWidget(page, i)) << "back to its field";
        }
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "aux") << "reloaded after it";
        Focus(FieldWidget(page, 1));
        // F12 on a field does the same as its button, so the count is logged a second time.
        Press(FieldWidget(page, 1), Qt::Key_F12);
        host.reject();
    });
    GetdataDoModal(nullptr, 0, items, 4, 0, "Aux");
    // The label as the field shows it, with its mnemonic.
    EXPECT_TRUE(textLabel.contains(u'&'));
    // Four clicks give three entries, as the one on the float does nothing, and F12 adds the
    // fourth. The text entry shows the old t because the function logs the value before it writes
    // the new one.
    EXPECT_EQ(calls, (QStringList{"text t " + textLabel + " 10", "count 1 " + countLabel, "size 5", "count 1 " + countLabel}))
        << "float fields have no auxiliary action";
}

TEST_F(FieldTest, ReadOnlyFieldsAndTheirLabelsAreDisabled)
{
    uint32_t a = 1;
    int32_t nm = 0;
    // The read-only flag is combined with the kind by a bitwise or, so the kind still decides
    // which control is made.
    GetdataItem items[] = {Item(&a, GD_ULONG | GD_READONLY, 4, "A"), Item(&nm, GD_DISTANCE | GD_READONLY, 36, "D")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_FALSE(FieldWidget(page, 0)->isEnabled());
        EXPECT_FALSE(page.GetDlgItem(page.Run()->SetupItems()[0].labelId)->isEnabled());
        // A distance has a third widget, the tag with its unit, and that has to be disabled along
        // with the field and its label.
        EXPECT_FALSE(Field<CVXDistanceCtrl>(page, 1)->Tag()->isEnabled());
        host.accept();
    });
    GetdataDoModal(nullptr, 0, items, 2, 0, "Read only");
}

TEST_F(FieldTest, F12OnADateFieldSetsTheTime)
{
    QString date = "01/01/01 00:00";
    GetdataItem item = Item(&date, GD_DATE, 0, "When");
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        Focus(FieldWidget(page, 0));
        Press(FieldWidget(page, 0), Qt::Key_F12);
        // An exact text can be expected only because the time comes from a fixed clock and not
        // from that of the machine.
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "14/12/26 21:05");
        host.accept();
    });
    GetdataDoModal(nullptr, 0, &item, 1, 0, "Date");
    EXPECT_EQ(date, "14/12/26 21:05");
}

} // namespace
