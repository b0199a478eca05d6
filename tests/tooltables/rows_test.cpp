// The rows of aperture, drill and probe tables: cells, kinds, widths, images, the checks of typed
// texts, comparisons and listing lines.
#include "tooltablefixture.h"

#include <QRegularExpression>

namespace {

// The texts are compared whole, so a change of wording or of a limit in the checks has to be made
// here too. The limits are given to six decimals: 83.546207 is the rounded form of 83.5462065748,
// which the cases below expect to be accepted.
const QString kPositiveInteger = QStringLiteral("Please enter a positive integer");
const QString kIntegerRange = QStringLiteral("Please enter an integer between 0 and 65535");
const QString kNumber = QStringLiteral("Please enter a number");
const QString kInchTooLarge = QStringLiteral(
    "Value too large for internal storage.  Please enter a number between -83.546207 and 83.546207.");
const QString kInchNegative =
    QStringLiteral("This field allows only positive values.  Please enter a number between 0 and 83.546207.");
const QString kMmTooLarge = QStringLiteral(
    "Value too large for internal storage.  Please enter a number between -2146.473647 and 2146.473647.");

// The message field serves three checks: whether the text is accepted, how many prompts to expect
// and what the prompt says. units is the table's display unit, 0 for inches and 1 for millimetres,
// and decides which limits a distance message names.
struct CheckCase {
    const char* check; // "integer", "number" or "distance"
    int units;
    QString text;
    QString message; // empty: accepted
};

} // namespace

TEST_F(ToolTableTest, ChecksOfTypedTexts)
{
    CVXDrill* drill = AddDrill(1'000'000);
    CVXDrillToolNode row(drill, true);
    const QString thousandDigits(1000, QLatin1Char('1'));
    // The integer cases keep form apart from range: "12a" and "-1" are not positive integers,
    // while a thousand digits are one and fail only the range, so an overflow must not wrap into a
    // small number. 65534 is the last value accepted. The distance with 400 zeros before its 1 is
    // below the smallest double, so it may become 0, which is accepted as well. Blank text passes
    // both as an integer and as a number.
    const CheckCase cases[] = {
        {"integer", 1, "65534", {}},
        {"integer", 1, "+7", {}},
        {"integer", 1, " 12 ", {}},
        {"integer", 1, "   ", {}},
        {"integer", 1, "65535", kIntegerRange},
        {"integer", 1, thousandDigits, kIntegerRange},
        {"integer", 1, "-1", kPositiveInteger},
        {"integer", 1, "1.5", kPositiveInteger},
        {"integer", 1, "12a", kPositiveInteger},
        {"integer", 1, "+", kPositiveInteger},
        {"integer", 1, "1,5", kPositiveInteger},
        {"integer", 1, "0x10", kPositiveInteger},
        {"integer", 1, QStringLiteral("\uff11\uff12"), kPositiveInteger}, // full-width digits
        {"number", 1, "-0.5", {}},
        {"number", 1, ".5", {}},
        {"number", 1, "   ", {}},
        {"number", 1, "1.2.3", kNumber},
        {"number", 1, "1e3", kNumber},
        {"number", 1, "1,5", kNumber},
        {"number", 1, "nan", kNumber},
        {"number", 1, "inf", kNumber},
        {"number", 1, "0x10", kNumber},
        {"number", 1, "-", kNumber},
        {"number", 1, QStringLiteral("1\u00b75"), kNumber},
        {"distance", 0, "83.5462065748", {}},
        {"distance", 0, "0", {}},
        {"distance", 0, "83.5463", kInchTooLarge},
        {"distance", 0, "-0.001", kInchNegative},
        {"distance", 1, "2146.473647", {}},
        {"distance", 1, "2146.48", kMmTooLarge},
        {"distance", 1, thousandDigits, kMmTooLarge},
        {"distance", 1, "0." + QString(400, QLatin1Char('0')) + "1", {}},
        {"distance", 1, "nan", kNumber},
    };
    for (const CheckCase& c : cases) {
        // The log is emptied for each case so that value(0) below is this case's prompt, or an
        // empty string if there was none. The units are set on the table after the row was made,
        // so the row has to look them up when it checks and not keep them from its construction.
        vx::test::Prompter().Clear();
        ExpectMessages(c.message.isEmpty() ? 0 : 1);
        drills->SetDisplayUnits(c.units);
        const QString check = QString::fromLatin1(c.check);
        const bool accepted = check == "integer" ? row.CheckInteger(c.text)
                              : check == "number" ? row.CheckNumber(c.text)
                                                  : row.CheckPositiveDistance(c.text);
        const QString shown = Prompts().value(0);
        EXPECT_EQ(accepted, c.message.isEmpty()) << c.check << " " << c.text.left(20).toStdString();
        EXPECT_EQ(shown, c.message) << c.check << " " << c.text.left(20).toStdString();
        EXPECT_LE(Prompts().size(), 1);
    }
}

TEST_F(ToolTableTest, BlankRowsAndFactories)
{
    AddAperture(kShapeRound, 1'000'000);
    for (CVXToolList* list : std::initializer_list<CVXToolList*>{apers, drills, probes}) {
        std::unique_ptr<CVXBaseToolNode> blank = CreateBlankNode(list);
        ASSERT_TRUE(blank);
        // A blank row reports no columns of its own but still has its fixed ones, so a fixed cell
        // may be asked for and must give empty text. Edits and commits answer true, as there is no
        // tool to change.
        EXPECT_EQ(blank->GetColumnCount(), 0);
        EXPECT_EQ(blank->GetImageIndex(), TOOLIMAGE_BLANK);
        EXPECT_EQ(blank->GetDisplayUnits(), 0);
        EXPECT_TRUE(blank->CommitChanges());
        EXPECT_TRUE(blank->SetCellText(3, "12"));
        EXPECT_EQ(blank->GetRowLine(), QString());
        for (int c = 0; c < blank->GetFixedColumnCount(); ++c)
            EXPECT_EQ(blank->GetCellText(c), QString());
    }
    // The aperture blank row still gives the captions' line; drill and probe blank rows do not.
    EXPECT_TRUE(CreateBlankNode(apers)->GetHeaderLine().startsWith("     Short Name"));
    EXPECT_EQ(CreateBlankNode(drills)->GetHeaderLine(), QString());
    EXPECT_EQ(CreateBlankNode(probes)->GetHeaderLine(), QString());
    // The bill of materials has no rows.
    CVXBOM* bom = job.GetBOM();
    // A list without a row type gives a null pointer and not an empty row, so a caller has to
    // check before using the result.
    EXPECT_EQ(CreateBlankNode(bom), nullptr);
    EXPECT_EQ(CreateNodeForTool(bom->AppendNewTool(), true), nullptr);
    EXPECT_EQ(CreateNodeForTool(apers->GetTool(0), true)->GetName(), "APER_TABLE");
}

TEST_F(ToolTableTest, ApertureFormsCellsKindsAndImages)
{
    CVXAperture* round = AddAperture(kShapeRound, 1'270'000);
    CVXAperture* rect = AddAperture(kShapeRectangle, 2'000'000, 1'000'000);
    CVXAperture* thermal = AddFormula(16);
    CVXAperture* custom = AddCustom(QStringLiteral("ring.cap"));
    CVXAperture* undefined = AddAperture(kShapeRound, 0);
    undefined->SetUndefined(true);
    CVXAperture* hidden = AddAperture(kShapeSquare, 500'000);
    hidden->SetInvisibility(1);
    CVXAperture* null = AddAperture(kShapeNull, 0);

    struct Expect {
        CVXAperture* tool;
        int columns;
        int image;
        int typeIndex;
        QStringList cells; // columns 1 to columns - 1
        QList<int> kinds;  // columns 7 up
    };
    // Seven leading columns are followed by one for each dimension: the round has 7 + 1 = 8, the
    // rectangle 9, the thermal with its seven parameters 14, and the null aperture just 7. Being
    // undefined or hidden changes the image but not the type index, which still follows the shape.
    const Expect expects[] = {
        {round, 8, 14, 1, {"D10", "Round", "10", "TRUE", "0", "0", "1.27"}, {6}},
        {rect, 9, 13, 4, {"D11", "Rectangle", "11", "TRUE", "0", "0", "2", "1"}, {6, 6}},
        {thermal, 14, 5, 15,
         {"D12", "Round Thermal", "12", "TRUE", "0", "0", "4", "2", "1.5", "0.3", "45.000000", "Round", "0.000000"},
         {4, 6, 6, 6, 6, 4, 6}},
        {custom, 8, 5, 9, {"D13", "Custom", "13", "TRUE", "0", "0", files.filePath("ring.cap")}, {0}},
        {undefined, 8, 1, 1, {"D14", "Round", "14", "TRUE", "0", "0", "Undefined"}, {6}},
        {hidden, 8, 2, 3, {"D15", "Square", "15", "FALSE", "0", "0", "0.5"}, {6}},
        {null, 7, 9, 12, {"D16", "Null", "16", "TRUE", "0", "0"}, {}},
    };
    for (const Expect& e : expects) {
        CVXAperToolNode row(e.tool, true);
        SCOPED_TRACE(e.cells.value(1).toStdString());
        EXPECT_EQ(row.GetColumnCount(), e.columns);
        EXPECT_EQ(row.GetImageIndex(), e.image);
        EXPECT_EQ(row.GetTypeIndex(), e.typeIndex);
        QStringList cells;
        for (int c = 1; c < row.GetColumnCount(); ++c)
            cells << row.GetCellText(c);
        EXPECT_EQ(cells, e.cells);
        QList<int> kinds;
        for (int c = 7; c < row.GetColumnCount(); ++c)
            kinds << row.GetCellKind(c);
        EXPECT_EQ(kinds, e.kinds);
        EXPECT_EQ(row.GetCellText(row.GetColumnCount()), QString());
        // The value is a position in the TRUE/FALSE list, not the visibility itself: 0 stands for
        // TRUE, so a hidden aperture gives 1.
        EXPECT_EQ(row.GetBoolValue(4), e.tool->IsInvisible() ? 1 : 0);
    }
    const QList<int> fixedKinds = {3, 3, 1, 5, 2, 0, 0};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(CVXAperToolNode(round, true).GetCellKind(c), fixedKinds[c]);

    // Every shape code's image, and the type combo's positions.
    const int images[] = {8, 14, 12, 16, 13, 11, 7, 18, 17, 5, 15, 6, 9, 10};
    // The loop reads images[s] for each code below kShapeCount, so a new shape code needs an entry
    // in the array, or the read goes past its end. The aperture named round keeps the last shape
    // tried.
    for (int s = 0; s < kShapeCount; ++s) {
        round->SetShape(s);
        EXPECT_EQ(CVXAperToolNode(round, true).GetImageIndex(), images[s]) << s;
    }
    // Positions 0 to 13 come first, then formula shapes 15 to 21 at positions 14 to 20. A formula
    // shape thus sits one below its number, so position 14 gives shape 15. Position 21 is past the
    // end and falls back to 9, the place of Custom.
    CVXAperToolNode any(round, true);
    const QStringList names = any.GetTypeNames();
    ASSERT_EQ(names.size(), 21);
    EXPECT_EQ(names[13], "Unknown");
    EXPECT_EQ(names[14], "Diamond");
    EXPECT_EQ(names[20], "Text");
    EXPECT_EQ(CVXAperToolNode::ShapeFromTypeIndex(14), 15);
    EXPECT_EQ(CVXAperToolNode::ShapeFromTypeIndex(21), 9);
}

TEST_F(ToolTableTest, ApertureEdits)
{
    CVXAperture* a = AddAperture(kShapeRound, 1'000'000);
    CVXAperture* other = AddAperture(kShapeRound, 2'000'000);
    CVXAperToolNode row(a, true);

    // Shape code 1 has eight columns; the cells beyond are neither shown nor edited.
    EXPECT_EQ(row.GetColumnCount(), 8);
    EXPECT_TRUE(row.SetCellText(9, "5"));
    EXPECT_EQ(row.GetCellText(9), QString());

    // Lengths are stored as 1'000'000 to the millimetre, so 0.254 becomes 254'000. The edit
    // reaches the tool at once, without a commit, and a refused one leaves the old width.
    EXPECT_TRUE(row.SetCellText(7, "0.254"));
    EXPECT_EQ(a->GetWidth(), 254'000);
    ExpectMessages(2);
    EXPECT_FALSE(row.SetCellText(7, "-1"));
    EXPECT_EQ(a->GetWidth(), 254'000);
    // A list cell takes the position chosen, not the word: 1 is FALSE in the Visible column and so
    // hides the aperture.
    EXPECT_TRUE(row.SetCellText(4, "1"));
    EXPECT_TRUE(a->IsInvisible());
    EXPECT_TRUE(row.SetCellText(4, "-1")); // a list with nothing chosen changes nothing
    EXPECT_TRUE(a->IsInvisible());
    EXPECT_TRUE(row.SetCellText(5, "3"));
    EXPECT_EQ(a->GetDrillCode(), 3);
    EXPECT_FALSE(row.SetCellText(6, "x"));

    // A code another aperture has is asked about; declining keeps the old code.
    vx::test::Prompter().Answer(kVXAnswerNo);
    EXPECT_FALSE(row.SetCellText(3, QString::number(other->GetToolSelectCode())));
    EXPECT_EQ(a->GetToolSelectCode(), 10);
    vx::test::Prompter().Answer(kVXAnswerYes);
    EXPECT_TRUE(row.SetCellText(3, "11"));
    EXPECT_EQ(a->GetToolSelectCode(), 11);
    EXPECT_EQ(Prompts().last(), "A1 already contains TCode 11.  Create duplicate TCode?");
    EXPECT_EQ(vx::test::Prompter().Log().last().defaultButton, 2);

    // Shape position 14 is the first formula shape: its parameters start from its defaults.
    EXPECT_TRUE(row.SetCellText(2, "14"));
    EXPECT_TRUE(row.IsFormulaShaped());
    EXPECT_EQ(row.GetCellText(2), "Diamond");
    EXPECT_EQ(row.GetColumnCount(), 10);
    EXPECT_EQ(row.GetCellText(7), "1.27");
    // Parameter edits wait for the commit; choosing the same formula keeps them.
    EXPECT_TRUE(row.SetCellText(7, "3"));
    // The row holds the typed parameters while the tool keeps 1'270'000 until CommitChanges.
    // Choosing position 14 again must not load the defaults anew, or the typed 3 would fall back
    // to 1.27.
    EXPECT_TRUE(row.SetCellText(2, "14"));
    EXPECT_EQ(row.GetCellText(7), "3");
    EXPECT_EQ(a->GetConstCustomToolDescription()->GetParams()[0].nmValue, 1'270'000);
    EXPECT_TRUE(row.CommitChanges());
    EXPECT_EQ(a->GetConstCustomToolDescription()->GetParams()[0].nmValue, 3'000'000);
    // A set the formula refuses leaves the tool as it was.
    EXPECT_TRUE(row.SetCellText(8, "0"));
    vx::test::Prompter().Clear();
    ExpectMessages();
    // Zero passes as a distance, so the cell took it; it is the set as a whole that is refused,
    // and only at the commit.
    EXPECT_FALSE(row.CommitChanges());
    EXPECT_EQ(Prompts(), QStringList{"Invalid Set of Parameters."});
    EXPECT_EQ(a->GetConstCustomToolDescription()->GetParams()[1].nmValue, 635'000);

    // A standard shape whose size is not valid is refused on commit.
    EXPECT_TRUE(row.SetCellText(2, "4"));
    // The shape change goes straight to the tool, so a second row made from it already has the
    // rectangle's 7 + 2 columns. The height of 0 again passes the cell's check and is refused at
    // the commit.
    CVXAperToolNode standard(a, true);
    EXPECT_EQ(standard.GetColumnCount(), 9);
    EXPECT_TRUE(standard.SetCellText(8, "0"));
    ExpectMessages();
    EXPECT_FALSE(standard.CommitChanges());

    // A custom aperture whose name is cleared becomes undefined; its file name is typed.
    CVXAperture* c = AddCustom(QStringLiteral("a.cap"));
    CVXAperToolNode custom(c, true);
    EXPECT_EQ(custom.GetCellPrompt(7), "File Name");
    EXPECT_TRUE(custom.SetCellText(7, "  "));
    EXPECT_TRUE(c->IsUndefined());
    EXPECT_EQ(custom.GetCellText(7), "Undefined");
    EXPECT_EQ(custom.GetImageIndex(), TOOLIMAGE_UNDEFINED);
    EXPECT_TRUE(custom.SetCellText(7, files.filePath("a.cap")));
    EXPECT_FALSE(c->IsUndefined());
    EXPECT_TRUE(custom.CommitChanges());
}

TEST_F(ToolTableTest, ApertureCaptionsAndPrompts)
{
    CVXAperture* donut = AddAperture(kShapeDonut, 2'000'000, 1'000'000);
    CVXAperToolNode row(donut, true);
    EXPECT_EQ(row.GetCellPrompt(7), "Outer Diameter");
    EXPECT_EQ(row.GetCellPrompt(8), "Inner Diameter");
    EXPECT_EQ(row.GetCellPrompt(3), "D-Code");
    // The eight dimensions come as three texts of three, three and two lines. Unused ones keep
    // their line, so a caption stays in its place whatever the shape; a blank row gives just the
    // line breaks.
    EXPECT_EQ(row.GetDimensionCaptions(),
              QStringList({"Dimension 1: Outer Diameter\r\nDimension 2: Inner Diameter\r\nDimension 3: ",
                           "Dimension 4: \r\nDimension 5: \r\nDimension 6: ", "Dimension 7: \r\nDimension 8: "}));
    CVXAperToolNode text(AddFormula(21), true);
    EXPECT_EQ(text.GetDimensionCaptions()[2], "Dimension 7: Mirrored\r\nDimension 8: Drilled");
    EXPECT_EQ(text.GetCellKind(7), TOOLCELL_TEXT); // free text, no choices
    EXPECT_EQ(text.GetChoices(8), QStringList({"Stroke", "Block"}));
    EXPECT_EQ(CreateBlankNode(apers)->GetDimensionCaptions(), QStringList({"\r\n\r\n", "\r\n\r\n", "\r\n"}));
}

TEST_F(ToolTableTest, DrillAndProbeCellsAndEdits)
{
    CVXDrill* d = AddDrill(800'000, 3, 1'000'000);
    CVXDrill* other = AddDrill(900'000);
    CVXDrill* undefined = AddDrill(1'000'000);
    undefined->SetUndefined(true);
    CVXDrillToolNode row(d, true);
    QStringList cells;
    for (int c = 0; c < 8; ++c)
        cells << row.GetCellText(c);
    // The last column is a speed, not a length: the stored 1'000'000 reads 0.0600, whereas the
    // stored diameter of 800'000 reads 0.8000.
    EXPECT_EQ(cells, QStringList({"", "T1", "0.8000", "1", "TRUE", "TRUE", "3", "0.0600"}));
    EXPECT_EQ(row.GetImageIndex(), TOOLIMAGE_DRILL);
    EXPECT_EQ(CVXDrillToolNode(undefined, true).GetCellText(6), "Undefined");
    EXPECT_EQ(CVXDrillToolNode(undefined, true).GetCellText(7), QString());
    EXPECT_EQ(CVXDrillToolNode(undefined, true).GetImageIndex(), TOOLIMAGE_UNDEFINED);

    EXPECT_TRUE(row.SetCellText(2, "0"));
    ExpectMessages(2);
    EXPECT_FALSE(row.SetCellText(2, "-1"));
    EXPECT_EQ(Prompts().last(),
              "This field allows only positive values.  Please enter a number between 0 and 2146.473647.");
    EXPECT_TRUE(row.SetCellText(7, "-5")); // a negative feed speed goes to the data model
    EXPECT_LT(d->GetFeedSpeed(), 0);
    EXPECT_FALSE(row.SetCellText(6, "65535"));
    EXPECT_TRUE(row.SetCellText(6, "65534"));
    EXPECT_EQ(d->GetSpindleCode(), 65534);
    // Position 1 is FALSE, so this takes the plating off. The cell has two answers but the tool a
    // third state, 2, for a via; choosing TRUE must leave a 2 as it is, or the via would turn into
    // a plain plated hole.
    EXPECT_TRUE(row.SetCellText(5, "1"));
    EXPECT_FALSE(d->IsPlated());
    EXPECT_EQ(row.GetBoolValue(5), 1);
    d->SetPlated(2);
    EXPECT_TRUE(row.SetCellText(5, "0")); // a via stays a via
    EXPECT_EQ(d->GetPlated(), 2);
    vx::test::Prompter().Answer(kVXAnswerNo);
    EXPECT_FALSE(row.SetCellText(3, QString::number(other->GetToolSelectCode())));
    EXPECT_EQ(d->GetToolSelectCode(), 1);

    CVXProbe* p = AddProbe(1, 5'000'000, 1'000'000);
    p->SetUndefined(true);
    CVXProbeToolNode probe(p, true);
    EXPECT_EQ(probe.GetCellText(2), "Air Hole");
    EXPECT_EQ(probe.GetCellText(3), "Undefined");
    EXPECT_EQ(probe.GetImageIndex(), TOOLIMAGE_UNDEFINED);
    // Choosing a type clears the undefined mark: the image and the text change at once.
    EXPECT_TRUE(probe.SetCellText(2, "4"));
    EXPECT_EQ(probe.GetCellText(2), "Tooling Pin");
    EXPECT_EQ(probe.GetCellText(3), "5.0000");
    EXPECT_EQ(probe.GetImageIndex(), TOOLIMAGE_PROBE);
    EXPECT_TRUE(probe.SetCellText(5, "3"));
    // The rectangle is centred on 0, so the 3 mm typed put its right edge at half of that,
    // 1'500'000.
    EXPECT_EQ(p->GetBoundRect().right, 1'500'000);
    ExpectMessages();
    EXPECT_FALSE(probe.SetCellText(6, "-2"));
    EXPECT_EQ(probe.GetTypeNames(),
              QStringList({"Test Pin", "Air Hole", "Support Pin", "Mounting Pin", "Tooling Pin"}));
    EXPECT_EQ(probe.GetFirstDataColumn(), 1);
    // A column outside the row goes to the first data column, whichever side it lies on: 0 and 9
    // both become 1, not the nearest end, while 4 is kept.
    EXPECT_EQ(probe.ClampColumn(0), 1);
    EXPECT_EQ(probe.ClampColumn(9), 1);
    EXPECT_EQ(probe.ClampColumn(4), 4);
}

namespace {
// The rows sorted as the grid sorts them after the clicks: by IsLess, stable.
template <class Row>
QStringList SortedBy(std::vector<std::unique_ptr<Row>>& rows, std::initializer_list<int> clicks, int column)
{
    // The sort column is set through the first row only but serves them all, so the rows share it.
    // It also lasts from call to call: a second click on the same column turns the order round.
    for (int c : clicks)
        rows.front()->SetSortColumn(c);
    // BeginSort is called on all rows before the first comparison and EndSort after the last, so
    // IsLess runs only between the two. The sort reorders the caller's vector itself, and the next
    // call therefore starts from the order this one left.
    for (auto& r : rows)
        r->BeginSort();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->IsLess(*b); });
    for (auto& r : rows)
        r->EndSort();
    QStringList texts;
    for (const auto& r : rows)
        texts << r->GetCellText(column);
    return texts;
}
} // namespace

TEST_F(ToolTableTest, CompareMatrix)
{
    // Dimension 1: a custom aperture's name before the widths, undefined apertures last, and
    // rows with fewer columns after those with more.
    AddAperture(kShapeRound, 3'000'000);
    AddAperture(kShapeRound, 0)->SetUndefined(true);
    AddCustom(QStringLiteral("b.cap"));
    AddAperture(kShapeRectangle, 1'000'000, 500'000);
    AddAperture(kShapeNull, 0);
    AddFormula(15);
    std::vector<std::unique_ptr<CVXAperToolNode>> rows;
    for (int i = 0; i < apers->GetNTools(); ++i)
        rows.push_back(std::make_unique<CVXAperToolNode>(apers->GetTool(i), true));
    // The name of D12 comes first, then the widths: D13 with 1 mm, the diamond D15 with its
    // default 1.27 and D10 with 3. D11 is undefined, and D14, a null aperture, has no column 7 at
    // all. The second click gives the exact mirror image, so D14 then leads.
    EXPECT_EQ(SortedBy(rows, {7}, 1), QStringList({"D12", "D13", "D15", "D10", "D11", "D14"}));
    EXPECT_EQ(SortedBy(rows, {7}, 1), QStringList({"D14", "D11", "D10", "D15", "D13", "D12"}));
    // By shape text, then within equal shapes by the earlier key.
    EXPECT_EQ(SortedBy(rows, {2}, 2), QStringList({"Custom", "Diamond", "Null", "Rectangle", "Round", "Round"}));

    // Drills by feed speed, undefined last; probes by type text.
    AddDrill(100'000, 0, 500);
    AddDrill(200'000, 0, 100)->SetUndefined(true);
    AddDrill(300'000, 0, 300);
    std::vector<std::unique_ptr<CVXDrillToolNode>> drillRows;
    for (int i = 0; i < drills->GetNTools(); ++i)
        drillRows.push_back(std::make_unique<CVXDrillToolNode>(drills->GetTool(i), true));
    // T2 has the lowest speed, 100, yet goes last because it is undefined; 300 and 500 put T3
    // before T1. Turned round, T2 comes first, so undefined rows are not held at the bottom of the
    // grid.
    EXPECT_EQ(SortedBy(drillRows, {7}, 1), QStringList({"T3", "T1", "T2"}));
    EXPECT_EQ(SortedBy(drillRows, {7}, 1), QStringList({"T2", "T1", "T3"}));
    EXPECT_EQ(drillRows[0]->Compare(0, *drillRows[1]), 0);

    AddProbe(2, 1, 1);
    AddProbe(0, 1, 1);
    AddProbe(1, 1, 1);
    std::vector<std::unique_ptr<CVXProbeToolNode>> probeRows;
    for (int i = 0; i < probes->GetNTools(); ++i)
        probeRows.push_back(std::make_unique<CVXProbeToolNode>(probes->GetTool(i), true));
    // The types are 2, 0 and 1. By number the order would be Test Pin, Air Hole, Support Pin, so
    // this result shows that the text is compared.
    EXPECT_EQ(SortedBy(probeRows, {2}, 2), QStringList({"Air Hole", "Support Pin", "Test Pin"}));
    // A row without a tool compares equal to everything.
    CVXProbeToolNode blank;
    EXPECT_EQ(blank.Compare(2, *probeRows[0]), 0);
    EXPECT_EQ(probeRows[0]->Compare(2, blank), 0);
}

TEST_F(ToolTableTest, ListingLines)
{
    AddAperture(kShapeRectangle, 2'000'000, 1'000'000);
    AddDrill(800'000, 3, 1'000'000);
    AddProbe(0, 5'000'000, 1'000'000);
    const CVXAperToolNode aperture(apers->GetTool(0), true);
    // Fields are aligned right in fixed widths: 15, 20, 7, 8, 7 and 7, then 12 for a dimension.
    // "Visible?" fills its 8, which is why it touches D-Code. The captions name all eight
    // dimensions, while the row's line ends after the last one it has, here the second.
    EXPECT_EQ(aperture.GetHeaderLine(),
              "     Short Name               Shape D-CodeVisible?  Drill  Trans Dimension 1 Dimension 2 Dimension 3 "
              "Dimension 4 Dimension 5 Dimension 6 Dimension 7 Dimension 8\r\n");
    EXPECT_EQ(aperture.GetRowLine(),
              "            D10           Rectangle     10    TRUE      0      0           2           1\r\n");
    const CVXDrillToolNode drill(drills->GetTool(0), true);
    EXPECT_EQ(drill.GetRowLine(), QString(15, ' ') + "             T1         0.8000        1     TRUE     TRUE"
                                                     "              3         0.0600\r\n");
    EXPECT_TRUE(drill.GetHeaderLine().startsWith(QString(15, ' ') + "     Short Name       Diameter   T-Code"));
    const CVXProbeToolNode probe(probes->GetTool(0), true);
    // Seven fields of 15, one of 20 and the CR LF make 105 + 20 + 2 = 127 characters.
    EXPECT_EQ(probe.GetRowLine().size(), 15 * 7 + 20 + 2);
}
