// A run: the setup items built from the caller's records, pages and groups, the result, and
// the library's outward face (component record, help, toggles).

#include "gdtest.h"

#include "vxdb/vxcomponent.h"

namespace {

using namespace gdtest;
using namespace vxgd;

using RunTest = GetdataTest;

// Exercises a run from the caller's records to its result: how a kind selects a control, how
// values are clamped and restored, how labels and page names divide the items into pages, and what
// the public functions return. Some tests build only the setup items, others call the pure helpers
// directly, and the rest run a dialog or sheet driven by a script queued beforehand. Scripts look
// at the caller's variables while the dialog is open, which shows changes that a cancel later
// undoes. The fixture supplies a fixed clock and collects internal errors instead of ending the
// program.
TEST_F(RunTest, EachKindGetsItsControlClassAndValueSize)
{
    struct Case {
        int kind;
        int param;
        int controlClass;
        int valueSize;
    };
    // For text and layer groups the size is the param itself. Every file kind has 255 whatever its
    // param, and a date has 14, the length of "14/12/26 21:05". Numbers have the size of their
    // variable in bytes.
    const Case cases[] = {
        {GD_TEXT, 40, CC_TEXT, 40},          {GD_UCHAR, 3, CC_INTEGER, 1},      {GD_USHORT, 5, CC_INTEGER, 2},
        {GD_ULONG, 10, CC_INTEGER, 4},       {GD_FLOAT, 36, CC_FLOAT, 4},       {GD_DOUBLE, 36, CC_FLOAT, 8},
        {GD_INFILE, 0, CC_FILENAME, 255},    {GD_OUTFILE, 0, CC_FILENAME, 255}, {GD_APPENDFILE, 0, CC_FILENAME, 255},
        {GD_DISTANCE, 136, CC_DISTANCE, 4},  {GD_DATE, 0, CC_TEXT, 14},         {GD_FILENAME, 0, CC_FILENAME, 255},
        {GD_SHORT, 5, CC_INTEGER, 2},        {GD_APPENDFILE_NO, 0, CC_FILENAME, 255}, {GD_CHAR, 3, CC_INTEGER, 1},
        {GD_AREA, 36, CC_DISTANCE, 4},       {GD_OPT_INFILE, 0, CC_FILENAME, 255}, {GD_LAYERGROUP, 30, CC_TEXT, 30},
    };
    for (const Case& c : cases) {
        // Storage large enough and of the right kind for every case.
        QString text;
        CVXLayerGroup group;
        double number = 0;
        // The eight zero bytes of the double serve every plain number kind. Text, date and file
        // kinds need a real QString behind the pointer, and the layer group its own class.
        void* value = c.kind == GD_LAYERGROUP ? static_cast<void*>(&group)
                      : (c.kind == GD_TEXT || c.kind == GD_DATE || IsFileKind(c.kind)) ? static_cast<void*>(&text)
                                                                                         : static_cast<void*>(&number);
        GetdataItem item = Item(value, c.kind, c.param, "A");
        CVXGetdata run(nullptr, 0, &item, 1);
        ASSERT_TRUE(run.BuildSetupItems()) << c.kind;
        EXPECT_EQ(run.SetupItems()[0].controlClass, c.controlClass) << c.kind;
        EXPECT_EQ(run.SetupItems()[0].valueSize, c.valueSize) << c.kind;
        // Only distance and area bring units into a run.
        EXPECT_EQ(run.HasUnits(), c.controlClass == CC_DISTANCE) << c.kind;
    }
}

TEST_F(RunTest, TogglesBecomeRadioGroupsCheckBoxesCombosOrLists)
{
    // The odd case and the trailing blank are deliberate: the pair must still be recognised as no
    // and yes. The reversed pair further down must not, because a ticked box stands for index 1.
    const QString noYes[] = {"No ", "YES"};
    const QString offOn[] = {"off", "On"};
    const QString yesNo[] = {"Yes", "No"};
    const QString three[] = {"Left", "Right", "Center"};
    const QString four[] = {"A", "B", "C", "D"};
    struct Case {
        int kind;
        int n;
        const QString* choices;
        bool aux;
        int controlClass;
    };
    // Two or three choices give radio buttons unless the pair reads as no/yes or off/on. An
    // auxiliary function turns the three choices into a combo box, and so does a fourth choice.
    // The list kind gives a list box.
    const Case cases[] = {
        {GD_SHORT_TOGGLE, 2, noYes, false, CC_CHECKBOX},  {GD_CHAR_TOGGLE, 2, offOn, false, CC_CHECKBOX},
        {GD_SHORT_TOGGLE, 2, yesNo, false, CC_RADIO},     {GD_SHORT_TOGGLE, 3, three, false, CC_RADIO},
        {GD_SHORT_TOGGLE, 3, three, true, CC_COMBOBOX},   {GD_SHORT_TOGGLE, 4, four, false, CC_COMBOBOX},
        {GD_SHORT_TOGGLE, 0, nullptr, false, CC_COMBOBOX}, {GD_LIST_TOGGLE, 4, four, false, CC_LISTBOX},
    };
    for (const Case& c : cases) {
        // A list toggle keeps one byte per choice, so four choices need four bytes; the other
        // kinds use only the first one or two.
        char value[4] = {0, 0, 0, 0};
        GetdataItem item = Item(value, c.kind, c.n, "Pick");
        item.choices = c.choices;
        if (c.aux)
            item.auxFunc = [](CVXJob*, GetdataItem*, void*, const QString&) { return 0; };
        CVXGetdata run(nullptr, 0, &item, 1);
        ASSERT_TRUE(run.BuildSetupItems());
        EXPECT_EQ(run.SetupItems()[0].controlClass, c.controlClass) << c.n << " " << c.aux;
    }
}

TEST_F(RunTest, AToggleWithoutChoicesIsAnEmptyComboThatRefusesNothing)
{
    // With no choices there is no range to clamp into, so the 4 must come through OK unchanged and
    // without a message.
    int16_t v = 4;
    GetdataItem item = Item(&v, GD_SHORT_TOGGLE, 0, "Nothing");
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_EQ(Field<QComboBox>(page, 0)->count(), 0);
        vx::test::Click(host, vx::IDOK);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Empty"), 1);
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(Prompter().Log().isEmpty());
}

TEST_F(RunTest, TogglesAreClampedIntoTheirChoicesAndCancelRestoresWhatWasThere)
{
    const QString choices[] = {"A", "B", "C"};
    struct Case {
        int16_t before;
        int16_t clamped;
    };
    // Three choices allow 0 to 2, so 7 becomes 2, -4 becomes 0 and 1 stays.
    for (const Case& c : {Case{7, 2}, Case{-4, 0}, Case{1, 1}}) {
        int16_t value = c.before;
        GetdataItem item = Item(&value, GD_SHORT_TOGGLE, 3, "Side");
        item.choices = choices;
        // No case expects -99, so a script that never ran cannot pass the comparison.
        int16_t seen = -99;
        ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
            // Reads the caller's variable during the run: the clamped value is already stored
            // there before the user does anything.
            seen = value;
            host.reject();
        });
        EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Clamp"), -1);
        EXPECT_EQ(seen, c.clamped) << c.before;
        EXPECT_EQ(value, c.before) << "Cancel leaves the variable as before the run";
    }
}

TEST_F(RunTest, ADateWithoutTextGetsTheTimeAndTheLibrarysOwnAuxiliaryFunction)
{
    QString date;
    QString kept = "01/02/03 04:05";
    GetdataItem items[] = {Item(&date, GD_DATE, 0, "Date"), Item(&kept, GD_DATE, 0, "Kept")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        // The fixture's clock stands at 14 December 2026, 21:05, which is written day first. The
        // text is put into the variable itself and not just shown, while a date that already has
        // text is left alone.
        EXPECT_EQ(date, "14/12/26 21:05");
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "14/12/26 21:05");
        EXPECT_EQ(kept, "01/02/03 04:05");
        host.accept();
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 2, 0, "Dates"), 1);
    EXPECT_EQ(items[0].auxFunc, GetdataFunc(&CurrentTimeAux)) << "the caller's record carries it afterwards";
    EXPECT_EQ(date, "14/12/26 21:05");

    // Cancel gives back the empty text the caller had.
    QString again;
    GetdataItem item = Item(&again, GD_DATE, 0, "Date");
    ExpectDialog([](CVXDialogHost& host, CVXDialog&) { host.reject(); });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Dates"), -1);
    EXPECT_TRUE(again.isEmpty());
}

TEST_F(RunTest, ResultsMapToOneMinusOneAndZero)
{
    // Each pair is a dialog result and what the caller gets. Only 1 and 6 count as accepted, 2 and
    // 3 as cancelled, and the other values tried give 0.
    const std::pair<int, int> cases[] = {{1, 1}, {6, 1}, {2, -1}, {3, -1}, {4, 0}, {5, 0}, {7, 0}, {0, 0}};
    for (auto [result, mapped] : cases)
        EXPECT_EQ(CVXGetdata::MapResult(result), mapped) << result;
}

TEST_F(RunTest, NoItemsMeanNoDialogAndResultZero)
{
    EXPECT_EQ(GetdataDoModal(nullptr, 0, nullptr, 0, 0, "Nothing"), 0);
    GetdataItem item;
    // A valid record with a count of zero behaves like no record at all: the count decides.
    EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 0, 0, "Nothing"), 0);
    EXPECT_TRUE(ModalDriverSeam().Runs().isEmpty());
}

TEST_F(RunTest, AnUnknownKindIsAnInternalErrorAndNoDialogRuns)
{
    for (int kind : {12, 19, 20, 24, 63}) {
        // Both logs are cleared for every kind, because each round expects exactly one entry in
        // each.
        m_internalErrors.clear();
        Prompter().Clear();
        Prompter().Answer(vx::IDOK);
        int value = 0;
        GetdataItem item = Item(&value, kind, 0, "Odd");
        EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Odd"), 0) << kind;
        // The fixture's hook records the error and returns, so the call carries on to its result
        // of 0 and no dialog is started.
        EXPECT_EQ(m_internalErrors, QStringList{"CVXSetupItem Constructor: Unknown m_nItemType"}) << kind;
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log()[0].text,
                  "CVXSetupItem Constructor: Unknown m_nItemType\nPlease report the circumstances of this "
                  "error\nto Tarvelon Customer Support");
        EXPECT_EQ(Prompter().Log()[0].level, 2);
    }
    EXPECT_TRUE(ModalDriverSeam().Runs().isEmpty());
}

TEST_F(RunTest, RepeatingLabelsFindTheirGroup)
{
    struct Case {
        QStringList labels;
        int start;
        int period;
    };
    // A group must be repeated in full at least once: A B A falls short, and A B A C breaks the
    // pattern. An incomplete repeat at the end is accepted once that holds, as in Q A B A B A.
    // Labels before the group only move the start, and four equal labels give a period of 2, not
    // 1. No group is reported as start -1 with period 0.
    const Case cases[] = {
        {{"X", "Y", "X", "Y"}, 0, 2},
        {{"A", "A", "A", "A"}, 0, 2},
        {{"Name", "A", "B", "A", "B", "A", "B"}, 1, 2},
        {{"A", "B", "C", "A", "B", "C"}, 0, 3},
        {{"A", "B", "A", "C"}, -1, 0},
        {{"A", "B", "A"}, -1, 0},
        {{"X", "Y", "Z"}, -1, 0},
        // The first repeat of a label fixes the period: A B A B A ... after Q.
        {{"Q", "A", "B", "A", "B", "A"}, 1, 2},
        {{}, -1, 0},
    };
    for (const Case& c : cases) {
        const RepeatingGroup g = FindRepeatingGroup(c.labels);
        EXPECT_EQ(g.start, c.start) << c.labels.join(',').toStdString();
        EXPECT_EQ(g.period, c.period) << c.labels.join(',').toStdString();
    }
}

TEST_F(RunTest, GroupsSplitIntoPagesOfFivePeriods)
{
    struct Case {
        QStringList labels;
        QStringList pagesIn; // empty: all "General"
        QStringList pagesOut;
    };
    auto alternating = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << (i % 2 ? "Y" : "X");
        return l;
    };
    // Two labels per period and five periods per page make ten fields, so of twelve alternating
    // labels the last two go to Page 2.
    const QStringList p1 = QStringList(10, "Page 1");
    const Case cases[] = {
        {alternating(10), {}, p1},
        {alternating(12), {}, p1 + QStringList{"Page 2", "Page 2"}},
        {{"Name", "A", "B", "A", "B", "A", "B"}, {}, {"Setup", "Page 1", "Page 1", "Page 1", "Page 1", "Page 1", "Page 1"}},
        // Pages given by the caller end the renaming.
        {{"Name", "A", "B", "A", "B"}, {"Own", "General", "General", "Mine", "General"},
         {"Own", "Page 1", "Page 1", "Mine", "General"}},
    };
    for (const Case& c : cases) {
        // The function rewrites the names in place, so it works on a copy. The last case shows the
        // limits: Own is not the default name and stays, two fields move to Page 1, and from Mine
        // on nothing is renamed, not even the General behind it.
        QStringList pages = c.pagesIn.isEmpty() ? QStringList(c.labels.size(), "General") : c.pagesIn;
        EXPECT_TRUE(SplitRepeatingGroups(c.labels, pages, "General", "Setup", "Page"));
        EXPECT_EQ(pages, c.pagesOut) << c.labels.join(',').toStdString();
    }
}

TEST_F(RunTest, PagesAreRunsOfEqualNamesAndTheFocusPicksTheStartPage)
{
    // Three fields on General given explicitly: one dialog.
    {
        int v[3] = {};
        GetdataItem items[3];
        for (int i = 0; i < 3; ++i) {
            items[i] = Item(&v[i], GD_ULONG, 4, QString("F%1").arg(i));
            // General is the default name, so giving it explicitly must not turn the dialog into a
            // sheet.
            items[i].page = "General";
        }
        ExpectDialog([](CVXDialogHost& host, CVXDialog&) { host.accept(); });
        EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 3, -1, "One"), 1);
    }
    // One item on a page named Options: a sheet with one page.
    {
        int v = 0;
        GetdataItem item = Item(&v, GD_ULONG, 4, "F");
        item.page = "Options";
        ExpectSheet([](CVXPropertySheet& sheet) {
            // One page is enough for a sheet as soon as its name is not the default.
            ASSERT_EQ(sheet.GetPageCount(), 1);
            EXPECT_EQ(sheet.Page(0)->Caption(), "Options");
            sheet.PressButton(vx::PSBTN_OK);
        });
        EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, -1, "Sheet"), 1);
    }
    // Pages A, B, A: three pages; the focus item on the second A makes it the start page.
    {
        int v[3] = {};
        // Only neighbours with equal names share a page, so the second A opens a third page
        // instead of joining the first.
        const char* names[] = {"A", "B", "A"};
        GetdataItem items[3];
        for (int i = 0; i < 3; ++i) {
            items[i] = Item(&v[i], GD_ULONG, 4, QString("F%1").arg(i));
            items[i].page = names[i];
        }
        ExpectSheet([](CVXPropertySheet& sheet) {
            ASSERT_EQ(sheet.GetPageCount(), 3);
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            // FieldWidget takes the index within the whole run, not within the page. Item 2 is the
            // only field on page 2.
            EXPECT_EQ(sheet.focusWidget(), FieldWidget(*sheet.Page(2), 2));
            sheet.PressButton(vx::PSBTN_CANCEL);
        });
        EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 3, 2, "Sheet"), -1);
    }
}

TEST_F(RunTest, FocusOutsideTheItemsGoesToTheFirstFieldOfALoneDialog)
{
    int a = 1, b = 2;
    GetdataItem items[] = {Item(&a, GD_ULONG, 4, "A"), Item(&b, GD_ULONG, 4, "B")};
    // With two items -1 and 5 are both out of range and fall back to the first field, while 1
    // selects the second. Each round is rejected, so the same records can be used again.
    for (int focus : {-1, 5, 1}) {
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            EXPECT_EQ(host.focusWidget(), FieldWidget(page, focus == 1 ? 1 : 0)) << focus;
            host.reject();
        });
        GetdataDoModal(nullptr, 0, items, 2, focus, "Focus");
    }
}

TEST_F(RunTest, CaptionsTakeArgumentsOfAnyLengthAndPercentSigns)
{
    int v = 0;
    GetdataItem item = Item(&v, GD_ULONG, 4, "V");
    // Long enough to show a caption that was cut at a fixed length.
    const QString longName(500, u'L');
    QString seen;
    ExpectDialog([&](CVXDialogHost& host, CVXDialog&) {
        seen = host.windowTitle();
        host.reject();
    });
    // The doubled %% comes out as one percent sign. The "%s" inside the last argument must appear
    // as it is, which shows that inserted text is not scanned again for placeholders.
    GetdataDoModal(nullptr, 0, &item, 1, 0, "Move %s by %d%% (%s)", longName, 50, "100%s");
    EXPECT_EQ(seen, "Move " + longName + " by 50% (100%s)");
}

TEST_F(RunTest, TheComponentRecordAndHelp)
{
    appinfo_struct info;
    getdata_component_init(&info, 12);
    EXPECT_EQ(info.name, "GETDATA Dialog Generator");
    EXPECT_EQ(info.version, "1.0.6");
    EXPECT_EQ(info.build, 2000092217);

    // The help function is a lambda without captures, so the list it fills has to be static. Being
    // static it also outlives the test, hence the clearing before use.
    static QList<int> helped;
    helped.clear();
    int v = 0;
    GetdataItem item = Item(&v, GD_ULONG, 4, "V");
    // Without a help function: the message.
    Prompter().Answer(vx::IDOK);
    ExpectDialog([](CVXDialogHost& host, CVXDialog&) {
        vx::test::Click(host, ID_HELP_BUTTON);
        host.reject();
    });
    // The 77 is the run's help id. It plays no part while no help function is installed, and is
    // the number handed over once there is one.
    GetdataDoModal(nullptr, 77, &item, 1, 0, "Help");
    EXPECT_EQ(PromptTexts(), QStringList{"Online help is not available."});
    EXPECT_EQ(Prompter().Log()[0].level, 0);
    // With one: the run's help id.
    EXPECT_EQ(GetdataHelpInit([](int id) { helped << id; }), 1);
    ExpectDialog([](CVXDialogHost& host, CVXDialog&) {
        vx::test::Click(host, ID_HELP_BUTTON);
        host.reject();
    });
    GetdataDoModal(nullptr, 77, &item, 1, 0, "Help");
    EXPECT_EQ(helped, QList<int>{77});
}

TEST_F(RunTest, ToggleFunctionsAnswerTheChoiceOrMinusOne)
{
    const QString choices[] = {"One", "Two", "Three", "Four"};
    // The caption goes in by address and no arguments follow it, so its %s has to reach the title
    // untouched.
    const char* caption = "Pick %s";
    // Current 9 of 4 starts at 3; the caption is taken literally.
    ExpectDialog([](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_EQ(host.windowTitle(), "Pick %s");
        EXPECT_EQ(Field<QComboBox>(page, 0)->currentIndex(), 3);
        EXPECT_FALSE(page.GetDlgItem(ID_PRINT)) << "no label, no Print";
        Field<QComboBox>(page, 0)->setCurrentIndex(1);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it to make the new index count.
        emit Field<QComboBox>(page, 0)->activated(1);
        host.accept();
    });
    // The 9 is pulled back to 3, the last of four choices, and the answer is the index picked in
    // the script, not the starting one.
    EXPECT_EQ(get_toggle(nullptr, 0, &caption, "prompt", 4, 9, choices), 1);
    ExpectDialog([](CVXDialogHost& host, CVXDialog& page) {
        // A choice is made and then cancelled: the function must answer -1, not 2.
        emit Field<QComboBox>(page, 0)->activated(2);
        host.reject();
    });
    EXPECT_EQ(prompted_get_toggle(nullptr, 0, &caption, "prompt", 4, 0, choices, "Number"), -1);

    // One byte per choice, nonzero meaning selected; the same array receives the answer.
    char selected[4] = {1, 0, 0, 1};
    ExpectDialog([](CVXDialogHost& host, CVXDialog& page) {
        auto* list = Field<QListWidget>(page, 0);
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_FALSE(list->item(1)->isSelected());
        EXPECT_TRUE(list->item(3)->isSelected());
        list->item(1)->setSelected(true);
        host.accept();
    });
    EXPECT_EQ(get_toggle_list(nullptr, 0, &caption, "prompt", 4, selected, choices), 1);
    // The length is given because the expected bytes contain a zero, where a plain C string would
    // end.
    EXPECT_EQ(QByteArray(selected, 4), QByteArray("\1\1\0\1", 4));
}

} // namespace
