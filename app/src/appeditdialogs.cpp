/*
 * Each question copies the caller's values into locals, describes them as a list of fields that
 * point at those locals, and passes the list to Run. Run shows the dialog, applies the optional
 * check and repeats until the values pass or the user cancels. Only after success are the locals
 * copied back, which is what leaves the caller's values unchanged on Cancel. A check names the
 * refused field by its index in the list, so the order of the fields and the indices in the checks
 * must be changed together.
 */
#include "appeditdialogs.h"

#include "vx/messagebox.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxtool.h"
#include "vxgd/getdata.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// Field widths and decimals (tens digit, units digit) of the number fields; distances show the
// decimals of their units, so their code only sizes the field.
constexpr int kDistanceFormat = 94;
// By the digit rule above, 64 is a field 6 wide with 4 decimals, and 66 below is 6 wide with 6
// decimals.
constexpr int kAngleFormat = 64;
constexpr int kScaleFormat = 66;

// The edited job, whose display units the dialog's Units button changes and whose layers a
// layer list names; null without one.
CVXJob* ActiveJob()
{
    IVXAppServices* services = VXGetProcessAppServices();
    return services ? services->GetActiveJob() : nullptr;
}

// Only the address of the value is stored, so the variable must outlive the dialog and have the
// type that kind calls for, such as int32_t for GD_DISTANCE or uint16_t for GD_USHORT.
GetdataItem Field(void* value, int kind, GetdataParam param, const QString& label, const QString& prompt = {})
{
    GetdataItem item;
    item.value = value;
    item.kind = uint8_t(kind);
    item.param = param;
    item.label = label;
    item.prompt = prompt;
    return item;
}

GetdataItem Distance(int32_t* value, int units, const QString& label)
{
    // The hundreds digit carries the units: units 2 gives 294. Units outside 0 to 2 fall back to
    // 0, which gives 94.
    const int u = units >= 0 && units <= 2 ? units : 0;
    return Field(value, GD_DISTANCE, u * 100 + kDistanceFormat, label);
}

// A value the fields took but the command cannot: which field, and why.
struct Refusal {
    // Index of the refused field in the item list; a negative index means the values are accepted.
    int item = -1;
    QString text;
};
using Check = std::function<Refusal()>;

// Runs the dialog until OK gives values that pass check; each refusal is shown with its field's
// label and the dialog comes back with the focus on that field. False after Cancel.
bool Run(const QString& title, std::vector<GetdataItem>& items, const Check& check = {})
{
    int focus = 0;
    for (;;) {
        // The fields edit the caller's locals in place, so a repeated pass starts from the values
        // just typed and not from the original ones.
        if (GetdataDoModal(ActiveJob(), 0, items.data(), int(items.size()), focus, "%s", title) != 1)
            return false;
        // Calling an empty std::function would throw, so without a check a default Refusal, which
        // accepts, is used.
        const Refusal refused = check ? check() : Refusal{};
        if (refused.item < 0)
            return true;
        vx::MessageBox(QStringLiteral("%1: %2").arg(items[size_t(refused.item)].label, refused.text),
                       vx::MB_OK | vx::MB_ICONEXCLAMATION);
        focus = refused.item;
    }
}

bool AskPair(const QString& title, int units, CVXPoint* point, const QString& xLabel, const QString& yLabel)
{
    // The fields work on a copy, because the dialog may already have written to it when the user
    // cancels.
    CVXPoint p = *point;
    std::vector<GetdataItem> items{Distance(&p.x, units, xLabel), Distance(&p.y, units, yLabel)};
    if (!Run(title, items))
        return false;
    *point = p;
    return true;
}

Refusal RequireFinite(double v, int item)
{
    // Rejects infinities and NaN, which a double can hold but a command cannot calculate with.
    if (std::isfinite(v))
        return {};
    return {item, QStringLiteral("enter a number.")};
}

// One number; positive: it must be greater than 0.
bool AskNumber(const QString& title, double* value, int format, const QString& label, const QString& prompt,
               bool positive)
{
    double v = *value;
    std::vector<GetdataItem> items{Field(&v, GD_DOUBLE, format, label, prompt)};
    const auto check = [&]() -> Refusal {
        // Written as !(v > 0) so that NaN is refused here too, since every comparison with NaN is
        // false. Positive infinity passes this test and is caught by RequireFinite.
        if (positive && !(v > 0))
            return {0, QStringLiteral("enter a number greater than 0.")};
        return RequireFinite(v, 0);
    };
    if (!Run(title, items, check))
        return false;
    *value = v;
    return true;
}

Refusal RequireCodes(const QString& text, int item)
{
    // The parsed ranges are discarded; parsing serves only to test the syntax, and the filter
    // keeps the text itself.
    std::vector<std::pair<int, int>> ranges;
    if (VXParseCodeRanges(text, &ranges))
        return {};
    return {item, QStringLiteral("enter codes such as 10-20,31, or nothing for any.")};
}

// The layer chooser of the program, behind the layer list's button.
int ChooseLayers(CVXJob* job, GetdataItem*, void* value, const QString&, GetdataParam)
{
    // value is the CVXLayerGroup that the layer field points at, so the chooser edits the dialog's
    // local copy and Cancel in the outer dialog still discards the choice.
    if (IVXAppServices* services = VXGetProcessAppServices())
        services->SelectLayers(job, static_cast<CVXLayerGroup*>(value), QStringLiteral("Select Layers"));
    // Asks for the fields to be shown again, since the layer group may have changed behind the
    // layer field.
    return GD_REFRESH_ALL;
}

// The position in the array is the stored value: 0 is No and 1 is Yes.
const QString kNoYes[] = {QStringLiteral("No"), QStringLiteral("Yes")};
// Here 0 is Mark, the opposite sense of the filter's mark flag, so that value is inverted on the
// way in and on the way out.
const QString kMarkUnmark[] = {QStringLiteral("Mark"), QStringLiteral("Unmark")};

} // namespace

bool CLumoraEditDialogs::AskOffset(const QString& title, int units, CVXPoint* offset)
{
    return AskPair(title, units, offset, QStringLiteral("X offset"), QStringLiteral("Y offset"));
}

bool CLumoraEditDialogs::AskCoordinate(const QString& title, int units, CVXPoint* point)
{
    return AskPair(title, units, point, QStringLiteral("X coordinate"), QStringLiteral("Y coordinate"));
}

bool CLumoraEditDialogs::AskPoint(const QString& title, int units, CVXPoint* point)
{
    return AskPair(title, units, point, QStringLiteral("X"), QStringLiteral("Y"));
}

bool CLumoraEditDialogs::AskAngleDistance(const QString& title, int units, double* degrees, int32_t* distance)
{
    double a = *degrees;
    int32_t d = *distance;
    std::vector<GetdataItem> items{
        Field(&a, GD_DOUBLE, kAngleFormat, QStringLiteral("Angle (degrees)"),
              QStringLiteral("Counter-clockwise from the positive X axis")),
        Distance(&d, units, QStringLiteral("Distance"))};
    // Only the angle needs a check: the distance is an int32_t and cannot be infinite or NaN.
    if (!Run(title, items, [&] { return RequireFinite(a, 0); }))
        return false;
    *degrees = a;
    *distance = d;
    return true;
}

bool CLumoraEditDialogs::AskRotation(const QString& title, int, double* degrees)
{
    // The last argument is false because zero and negative angles are valid rotations.
    return AskNumber(title, degrees, kAngleFormat, QStringLiteral("Angle (degrees)"),
                     QStringLiteral("Counter-clockwise; other than multiples of 90 only for round pads"), false);
}

bool CLumoraEditDialogs::AskScale(const QString& title, int, double* factor)
{
    return AskNumber(title, factor, kScaleFormat, QStringLiteral("Scale factor"),
                     QStringLiteral("1 keeps the size; 2 doubles it"), true);
}

bool CLumoraEditDialogs::AskArray(const QString& title, int units, VXArrayAnswer* array)
{
    // The fields hold 0 to 65535; the answer's counts start at 1.
    const auto count = [](int v) { return uint16_t(std::clamp(v, 1, 65535)); };
    // Counts are brought into range before they are narrowed to 16 bits: 0 becomes 1 and 70000
    // becomes 65535, where a plain cast would turn 70000 into 4464.
    uint16_t rows = count(array->rows);
    uint16_t columns = count(array->columns);
    int32_t pitchX = array->pitchX;
    int32_t pitchY = array->pitchY;
    std::vector<GetdataItem> items{Field(&rows, GD_USHORT, 5, QStringLiteral("Rows")),
                                   Field(&columns, GD_USHORT, 5, QStringLiteral("Columns")),
                                   Distance(&pitchX, units, QStringLiteral("Column pitch (X)")),
                                   Distance(&pitchY, units, QStringLiteral("Row pitch (Y)"))};
    const auto check = [&]() -> Refusal {
        const QString text = QStringLiteral("enter a whole number from 1 to 65535.");
        // Only the lower limit is tested, as a uint16_t cannot exceed 65535.
        if (rows < 1)
            return {0, text};
        if (columns < 1)
            return {1, text};
        return {};
    };
    if (!Run(title, items, check))
        return false;
    array->rows = rows;
    array->columns = columns;
    array->pitchX = pitchX;
    array->pitchY = pitchY;
    return true;
}

bool CLumoraEditDialogs::AskRect(const QString& title, int units, CVXRect* rect)
{
    // An empty rectangle has nothing to show.
    CVXRect r = *rect == CVXRect::Empty() ? CVXRect() : *rect;
    // The edges are put in order first, so that the fields labelled min start with the smaller
    // values.
    r.Normalize();
    // The rectangle's top is its smallest Y.
    std::vector<GetdataItem> items{Distance(&r.left, units, QStringLiteral("X min")),
                                   Distance(&r.top, units, QStringLiteral("Y min")),
                                   Distance(&r.right, units, QStringLiteral("X max")),
                                   Distance(&r.bottom, units, QStringLiteral("Y max"))};
    const auto check = [&]() -> Refusal {
        // Equal edges are refused as well: X min 100 with X max 100 returns item 2, which puts the
        // focus on X max. The width is tested before the height, so one message appears at a time.
        if (r.right <= r.left)
            return {2, QStringLiteral("must be greater than X min.")};
        if (r.bottom <= r.top)
            return {3, QStringLiteral("must be greater than Y min.")};
        return {};
    };
    if (!Run(title, items, check))
        return false;
    *rect = r;
    return true;
}

bool CLumoraEditDialogs::AskMarkFilter(const QString& title, int, VXMarkFilter* filter)
{
    // Toggles and the layer list need their own types, so the filter is converted to locals here
    // and back after OK.
    CVXLayerGroup layers(filter->layers);
    int8_t points = filter->points ? 1 : 0;
    int8_t lines = filter->lines ? 1 : 0;
    QString tools = filter->toolCodes;
    QString nets = filter->netCodes;
    int8_t unmark = filter->mark ? 0 : 1;
    GetdataItem layerField = Field(&layers, GD_LAYERGROUP, 30, QStringLiteral("Layers"),
                                   QStringLiteral("A layer list; empty: every editable layer"));
    // Puts the layer chooser behind this field's button.
    layerField.auxFunc = ChooseLayers;
    GetdataItem pointField = Field(&points, GD_CHAR_TOGGLE, 2, QStringLiteral("Points"));
    pointField.choices = kNoYes;
    GetdataItem lineField = Field(&lines, GD_CHAR_TOGGLE, 2, QStringLiteral("Lines"));
    lineField.choices = kNoYes;
    GetdataItem actionField = Field(&unmark, GD_CHAR_TOGGLE, 2, QStringLiteral("Action"));
    actionField.choices = kMarkUnmark;
    // The check below refers to the tool codes as item 3 and the net codes as item 4, counted from
    // 0 in this list.
    std::vector<GetdataItem> items{
        layerField,
        pointField,
        lineField,
        Field(&tools, GD_TEXT, 30, QStringLiteral("Tool codes"), QStringLiteral("Tool select codes such as 10-20,31; empty: any")),
        Field(&nets, GD_TEXT, 30, QStringLiteral("Net codes"), QStringLiteral("Net codes such as 10-20,31; empty: any")),
        actionField};
    const auto check = [&]() -> Refusal {
        // The tool codes are tested first; the net codes are reached only when these are accepted.
        if (Refusal r = RequireCodes(tools, 3); r.item >= 0)
            return r;
        return RequireCodes(nets, 4);
    };
    if (!Run(title, items, check))
        return false;
    // The group is turned back into text, so the filter may receive a different spelling of the
    // list than it came with.
    filter->layers = layers.GetText();
    filter->points = points != 0;
    filter->lines = lines != 0;
    filter->toolCodes = tools;
    filter->netCodes = nets;
    // Choice 0, Mark, becomes true.
    filter->mark = unmark == 0;
    return true;
}
