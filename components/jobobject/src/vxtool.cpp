/*
 * Keeps the tables of tools that a job's layers draw with, from apertures and drills to probes,
 * packages and components, and reads and writes them through an archive. A setter checks its
 * input, stores it and calls NotifyChanged, which makes the owning list measure the tool again and
 * marks the job as changed. Objects in layers refer to a tool by its position, so lists that
 * remove or sort tools renumber those objects through MapLayers before they move the tools
 * themselves. Custom shapes keep their geometry in a description that reports its changes back to
 * the tool it belongs to.
 */
#include "vxdb/vxtool.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

namespace {
constexpr int kMaxParams = 64;
constexpr uint32_t kMaxElements = 100'000;

// GetStrFromShape indexes this table with the shape number, so the order must follow the kShape
// constants.
const char* const kShapeNames[kShapeCount] = {"Draw",         "Round",  "Octagon",     "Square", "Rectangle",
                                              "Oblong",       "Donut",  "Square Donut", "Target", "Custom",
                                              "Circle",       "Custom Part", "Null",    "Unknown"};

// Entry 0 belongs to formula shape 15 and entry 6 to shape 21; GetShapeName subtracts 15 to get
// here.
const char* const kFormulaNames[] = {"Diamond",   "Round Thermal", "Square Thermal", "Rounded Rectangle",
                                     "Chamfered Rectangle", "Bullet", "Text"};

// Rounds half a size up so that a box built from it still covers odd sizes: 5 gives 3, 4 gives 2.
// The sum is done in 64 bits because adding 1 to the largest int32_t would overflow.
int32_t HalfUp(int32_t v) { return int32_t((int64_t(v) + 1) / 2); }

// An arc element (6 clockwise, 7 counter-clockwise; equal ends: the whole circle) reaches the
// axis extremes its sweep passes, not only its ends: a circle given as two half arcs is as tall
// as it is wide.
void IncludeArcElement(CVXRect& r, const VXElement& e, int32_t hw)
{
    const double sx = double(e.x1) - e.xc, sy = double(e.y1) - e.yc;
    const double radius = std::hypot(sx, sy);
    const double a0 = std::atan2(sy, sx), a1 = std::atan2(double(e.y2) - e.yc, double(e.x2) - e.xc);
    const bool cw = e.kind == 6;
    // Equal ends would otherwise give a sweep of 0 and lose the whole circle. For a clockwise arc
    // the angles are subtracted the other way round, so that the sweep is measured in the
    // direction of travel.
    const double sweep = e.x1 == e.x2 && e.y1 == e.y2 ? TWO_PI : NormAngle(cw ? a0 - a1 : a1 - a0);
    for (int q = 0; q < 4; ++q) {
        const double a = q * HALF_PI;
        // The angle travelled from the start to this axis direction is compared with the sweep. A
        // counter-clockwise arc from (100,0) to (0,100) sweeps a quarter turn, so 0 and 90 degrees
        // count while 180 and 270 degrees are skipped.
        if (NormAngle(cw ? a0 - a : a - a0) > sweep)
            continue;
        const int64_t px = std::llround(e.xc + radius * std::cos(a)), py = std::llround(e.yc + radius * std::sin(a));
        r.Include(SaturateToInt(px - hw), SaturateToInt(py - hw));
        r.Include(SaturateToInt(px + hw), SaturateToInt(py + hw));
    }
}

// Values are written as they are but bounded on reading, so a coordinate outside the limit is
// caught while loading and not later in the geometry.
void SerializeCoord(CVXArchive& ar, int32_t& v)
{
    if (ar.IsStoring())
        ar.WriteI32(v);
    else
        v = ar.ReadI32In(-kVXCoordLimit, kVXCoordLimit, "coordinate");
}
} // namespace

// ---- parameters and descriptions ----

const QString& CVXFormulaCustomParameter::GetNthChoice(int n) const
{
    // The method returns a reference, so an index out of range needs an empty string that outlives
    // the call.
    static const QString empty;
    return n >= 0 && n < int(choices.size()) ? choices[size_t(n)] : empty;
}

namespace {
// A description can exist without a tool; its changes are then not reported to anyone. With a
// tool, the notice goes on through NotifyChanged to the list and the job.
void DescriptionChanged(CVXTool* tool)
{
    if (tool)
        tool->ChangeVersion();
}
} // namespace

void CVXCustomToolDescription::SetFormulaShape(int shape)
{
    m_formulaShape = shape;
    DescriptionChanged(m_tool);
}

void CVXCustomToolDescription::LoadIfPending() const
{
    if (!m_pendingLoad)
        return;
    // The flag is cleared before the load, so a call that comes back here during the load returns
    // at once. The result of the load is not looked at, so a file that cannot be read gives no
    // warning on this path.
    m_pendingLoad = false;
    const_cast<CVXCustomToolDescription*>(this)->LoadCapFile(m_name.trimmed());
}

// With loadNow the file is read at once, and a failure is reported if reportErrors is set. Without
// it, a name ending in .cap, in upper or lower case, is marked for LoadIfPending to read later.
void CVXCustomToolDescription::SetName(const QString& name, bool loadNow, bool reportErrors, int)
{
    m_name = name;
    // Elements that are already there rule out the deferred load, so giving a new name to a filled
    // description keeps its geometry.
    m_pendingLoad = !loadNow && name.trimmed().endsWith(QLatin1String(".cap"), Qt::CaseInsensitive) &&
                    m_elements->empty();
    if (loadNow && !name.trimmed().isEmpty()) {
        QString why;
        if (!LoadCapFile(name.trimmed(), &why) && reportErrors) {
            // The warning goes through the job when the tool belongs to one; otherwise a temporary
            // object issues it, so the user is told in both cases.
            const CVXJob* job = m_tool ? m_tool->GetJob() : nullptr;
            const QString text = QStringLiteral("Cannot read custom aperture file %1: %2.").arg(name, why);
            if (job)
                job->Warn(text, nullptr, 3);
            else
                CVXObject().Warn(text, nullptr, 3);
        }
    }
    DescriptionChanged(m_tool);
}

QString CVXCustomToolDescription::GetShapeName() const
{
    if (m_formulaShape >= 15 && m_formulaShape <= 21)
        return QString::fromLatin1(kFormulaNames[m_formulaShape - 15]);
    // Just the last suffix is removed, along with the folder: "lib/pad.v2.cap" becomes "pad.v2".
    return QFileInfo(m_name).completeBaseName();
}

int CVXCustomToolDescription::GetParamSet(CVXFormulaCustomParamSet& set, int) const
{
    set.params = m_params;
    return int(m_params.size());
}

// Returns 1 when the set was taken and 0 when it was refused, in which case the old parameters
// stay. A formula shape has its geometry generated anew from the parameters; for other shapes the
// new set must have the same number and kinds of parameters as the old one, and the elements are
// left alone.
int CVXCustomToolDescription::SetParamSet(const CVXFormulaCustomParamSet& set, int)
{
    if (CVXFormulaCustom::IsFormulaShape(m_formulaShape)) {
        std::vector<VXElement> elements;
        // The geometry goes into a local vector first, so parameters the formula rejects leave
        // both the old parameters and the old elements in place.
        if (!CVXFormulaCustom::Generate(m_formulaShape, set.params, &elements))
            return 0;
        m_params = set.params;
        m_elements = std::make_shared<const std::vector<VXElement>>(std::move(elements));
        DescriptionChanged(m_tool);
        return 1;
    }
    if (set.params.size() != m_params.size())
        return 0;
    for (size_t i = 0; i < m_params.size(); ++i)
        if (set.params[i].kind != m_params[i].kind)
            return 0;
    // Lengths must lie between 1 and kVXCoordLimit. This check and the one on kinds run before the
    // assignment, so a set is taken whole or not at all.
    for (const auto& p : set.params)
        if (p.kind == CVXFormulaCustomParameter::Length && (p.nmValue <= 0 || p.nmValue > kVXCoordLimit))
            return 0;
    m_params = set.params;
    DescriptionChanged(m_tool);
    return 1;
}

void CVXCustomToolDescription::SetElements(std::vector<VXElement> elements)
{
    // The elements given here stand in for those of the named file, so a load that is still
    // waiting must not follow.
    m_pendingLoad = false;
    // The vector is shared and constant: a change puts a new one in place and does not edit the
    // old one, so whoever else holds the old pointer keeps the geometry it had.
    m_elements = std::make_shared<const std::vector<VXElement>>(std::move(elements));
    DescriptionChanged(m_tool);
}

// Tells equal (0) from different (1) and nothing more; the result gives no order to sort by.
int CVXCustomToolDescription::Compare(const CVXCustomToolDescription& other, int, int, int) const
{
    return *this == other ? 0 : 1;
}

bool CVXCustomToolDescription::CheckForNegativeData() const
{
    return std::any_of(m_elements->begin(), m_elements->end(), [](const VXElement& e) { return e.negative; });
}

// The stream has no field names, so both branches must keep the same order and the same widths of
// fields. Loading gathers the values in locals and assigns them at the end, so a read that throws
// halfway leaves the description as it was.
void CVXCustomToolDescription::Serialize(CVXArchive& ar)
{
    ar.BeginItem();
    if (ar.IsStoring()) {
        LoadIfPending(); // the workfile never depends on the file still being there
        ar.WriteI32(m_formulaShape);
        ar.WriteString(m_name);
        ar.WriteU32(uint32_t(m_params.size()));
        for (const auto& p : m_params) {
            ar.WriteI32(p.kind);
            ar.WriteString(p.name);
            ar.WriteI32(p.nmValue);
            ar.WriteDouble(p.value);
            ar.WriteString(p.strValue);
            ar.WriteU32(uint32_t(p.choices.size()));
            for (const auto& c : p.choices)
                ar.WriteString(c);
        }
        ar.WriteU32(uint32_t(m_elements->size()));
        for (const auto& e : *m_elements) {
            ar.WriteI32(e.kind);
            // These eight integers are read back as six coordinates, then the radius, then the
            // line width, each group with its own bounds.
            for (int32_t v : {e.x1, e.y1, e.x2, e.y2, e.xc, e.yc, e.r, e.width})
                ar.WriteI32(v);
            ar.WriteI32(e.lineType);
            ar.WriteBool(e.negative);
            ar.WriteU8(uint8_t(e.polygonMarks));
            ar.WriteString(e.text);
        }
    } else {
        // Takes the seven formula shapes 15 to 21 as well as 0 and 14; 14 is the value
        // RotateDegrees gives to a standard shape that it has turned into a custom one.
        const int shape = ar.ReadEnum({0, 14, 15, 16, 17, 18, 19, 20, 21}, "formula shape");
        QString name = ar.ReadString();
        std::vector<CVXFormulaCustomParameter> params;
        const uint32_t np = ar.ReadCount(kMaxParams, 28, "parameter count");
        for (uint32_t i = 0; i < np; ++i) {
            CVXFormulaCustomParameter p;
            p.kind = ar.ReadEnum({0, 1, 2}, "parameter kind");
            p.name = ar.ReadString();
            p.nmValue = ar.ReadI32();
            p.value = ar.ReadDouble();
            p.strValue = ar.ReadString();
            const uint32_t nc = ar.ReadCount(256, 4, "choice count");
            for (uint32_t c = 0; c < nc; ++c)
                p.choices.push_back(ar.ReadString());
            params.push_back(std::move(p));
        }
        std::vector<VXElement> elements;
        const uint32_t ne = ar.ReadCount(kMaxElements, 46, "element count");
        // Memory is reserved after ReadCount has held the number to kMaxElements, so a damaged
        // count cannot ask for a huge block.
        elements.reserve(ne);
        for (uint32_t i = 0; i < ne; ++i) {
            VXElement e;
            e.kind = ar.ReadEnum({3, 4, 5, 6, 7, 14}, "element kind");
            for (int32_t* v : {&e.x1, &e.y1, &e.x2, &e.y2, &e.xc, &e.yc})
                SerializeCoord(ar, *v);
            e.r = ar.ReadI32In(-kVXCoordLimit, kVXCoordLimit, "radius");
            // Unlike the radius, the line width may not be negative: GetBoundRect widens the box
            // by half of it, and a negative one would shrink the box.
            e.width = ar.ReadI32In(0, kVXCoordLimit, "line width");
            e.lineType = ar.ReadEnum({0, 9, 11}, "line type");
            e.negative = ar.ReadBool();
            // Keeps bits 0, 2, 3 and 4 and drops the rest, so 0xFF becomes 0x1D. The marks 1 and 4
            // that OutlineOf sets for the first and last edge of a polygon pass unchanged.
            e.polygonMarks = ar.ReadU8() & 0x1D;
            e.text = ar.ReadString(kVXMaxElementTextBytes);
            elements.push_back(std::move(e));
        }
        // From here on nothing is read, so the four members change together. No change notice is
        // sent from here.
        m_formulaShape = shape;
        m_name = std::move(name);
        m_params = std::move(params);
        m_elements = std::make_shared<const std::vector<VXElement>>(std::move(elements));
    }
    ar.EndItem();
}

// ---- tools ----

CVXTool::CVXTool(const CVXTool& other) : CVXObject() { *this = other; }

// Copies the values and then reports the change. The version number is counted up and not copied,
// so whoever watches this tool sees that it has changed.
CVXTool& CVXTool::operator=(const CVXTool& other)
{
    if (this == &other)
        return *this;
    // The owning list and the index stay: they are the slot's, not the values'.
    m_selectCode = other.m_selectCode;
    m_status = other.m_status;
    m_filterCodes = other.m_filterCodes;
    m_undefined = other.m_undefined;
    m_invisible = other.m_invisible;
    m_unknownShape = other.m_unknownShape;
    m_defined = other.m_defined;
    m_r90 = other.m_r90;
    m_mirrorX = other.m_mirrorX;
    m_mirrorY = other.m_mirrorY;
    NotifyChanged();
    return *this;
}

// A tool in a list belongs to that list's job; m_ownJob counts just for a tool that is in no list.
CVXJob* CVXTool::GetJob() const { return m_list ? m_list->GetJob() : m_ownJob; }

// Codes run from 0 to 65,534. As in the other setters here, err is set to 1 on refusal and is not
// touched on success. With notify false, the caller has to see to it that the list hears of the
// change.
bool CVXTool::SetToolSelectCode(int code, int* err, bool notify)
{
    if (code < 0 || code > 65534) {
        if (err)
            *err = 1;
        return false;
    }
    m_selectCode = code;
    if (notify)
        NotifyChanged();
    return true;
}

void CVXTool::SetUndefined(bool on)
{
    m_undefined = on;
    NotifyChanged();
}

void CVXTool::SetInvisibility(int on)
{
    m_invisible = on != 0;
    NotifyChanged();
}

QString VXCodeText(const char* code, int number)
{
    char buf[32];
    // The prefix is cut to 20 of the 32 bytes, which leaves 12 for the number; the longest int,
    // -2147483648, takes 11. No closing zero is needed, because the length is passed on. "D" and
    // 10 give "D10".
    const size_t length = std::min(std::strlen(code), sizeof buf - 12);
    std::memcpy(buf, code, length);
    const auto r = std::to_chars(buf + length, buf + sizeof buf, number);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString CVXTool::GetStrShortText() const { return VXCodeText("", m_index + 1); }

QString CVXTool::GetStrText(int) const { return GetStrShortText(); }

// The version goes up first, then the list refreshes its summary of this tool by calling its
// virtual methods. The fields must therefore be consistent before this is called, in subclasses
// too.
void CVXTool::NotifyChanged()
{
    ++m_version;
    if (m_list)
        m_list->ToolChanged(m_index);
}

void CVXTool::ChangeVersion(bool changed)
{
    if (!changed)
        return;
    NotifyChanged();
}

// Subclasses call this first and then add their own fields, so a field added here shifts whatever
// follows it in the stream.
void CVXTool::Serialize(CVXArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteI32(m_selectCode);
        ar.WriteU16(m_status);
        ar.WriteU32(m_filterCodes);
        // Four flags share one byte: a tool that is undefined and defined at once is stored as 1 +
        // 8 = 9.
        ar.WriteU8(uint8_t((m_undefined ? 1 : 0) | (m_invisible ? 2 : 0) | (m_unknownShape ? 4 : 0) |
                           (m_defined ? 8 : 0)));
        ar.WriteI32(m_r90);
        ar.WriteI32(m_mirrorX);
        ar.WriteI32(m_mirrorY);
    } else {
        m_selectCode = ar.ReadI32In(0, 65534, "tool code");
        m_status = ar.ReadU16();
        m_filterCodes = ar.ReadU32();
        const uint8_t f = ar.ReadU8();
        // Just the low four bits have a meaning; a byte such as 0x13 has bit 4 set and is refused.
        if (f & ~0xF)
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("tool flags %1").arg(f));
        m_undefined = f & 1;
        m_invisible = f & 2;
        m_unknownShape = f & 4;
        m_defined = f & 8;
        // SetupR90Codes stores -1 when it finds no turned tool, so -1 must be accepted. The list
        // is still being read at this point, so the upper bound is the cap and not the number of
        // tools.
        m_r90 = ar.ReadI32In(-1, kVXHardToolCap, "rotation index");
        m_mirrorX = ar.ReadI32In(-1, kVXHardToolCap, "mirror index");
        m_mirrorY = ar.ReadI32In(-1, kVXHardToolCap, "mirror index");
    }
}

bool CVXApertureOrDrillTool::SetShape(int shape, int* err, bool notify)
{
    if (shape < 0 || shape >= kShapeCount) {
        if (err)
            *err = 1;
        return false;
    }
    m_shape = shape;
    // A square carries its width in both dimensions. MergeEqual relies on this when it compares a
    // square with a rectangle of equal sides.
    if (shape == kShapeSquare)
        m_height = m_width;
    if (notify)
        NotifyChanged();
    return true;
}

// The 64-bit parameter lets a size that is too large be refused before it is narrowed to 32 bits.
bool CVXApertureOrDrillTool::SetWidth(int64_t w, int* err)
{
    if (w < 0 || w > kVXCoordLimit) {
        if (err)
            *err = 1;
        return false;
    }
    m_width = int32_t(w);
    if (m_shape == kShapeSquare)
        m_height = m_width;
    NotifyChanged();
    return true;
}

bool CVXApertureOrDrillTool::SetHeight(int64_t h, int* err)
{
    if (h < 0 || h > kVXCoordLimit) {
        if (err)
            *err = 1;
        return false;
    }
    m_height = int32_t(h);
    NotifyChanged();
    return true;
}

bool CVXApertureOrDrillTool::IsValidDimensions(int64_t w, int64_t h) const
{
    return IsValidDimensions(m_shape, w, h);
}

// The static form can judge a shape and size before a tool has them. Both dimensions must lie
// within 0 and kVXCoordLimit, even for a shape that makes no use of the second one.
bool CVXApertureOrDrillTool::IsValidDimensions(int shape, int64_t w, int64_t h)
{
    const auto ok = [](int64_t v) { return v >= 0 && v <= kVXCoordLimit; };
    if (!ok(w) || !ok(h))
        return false;
    switch (shape) {
    case kShapeDraw:
    case kShapeRound:
        // A round of size 0 is a legal tool, common for outlines.
        return true;
    case kShapeOctagon:
    case kShapeSquare:
    case kShapeCircle:
        return w > 0;
    case kShapeRectangle:
    case kShapeOblong:
        return w > 0 && h > 0;
    case kShapeDonut:
    case kShapeSquareDonut:
        // The outer size must exceed the inner one, so that some ring is left; an inner size of 0
        // is accepted.
        return w > h;
    case kShapeTarget:
        // The arms must be longer than their line is wide, and the line needs some width: 100 by
        // 10 passes, 100 by 0 does not.
        return w > h && h > 0;
    case kShapeCustom:
    case kShapeCustomPart:
    case kShapeNull:
    case kShapeUnknown:
        return true;
    default:
        return false;
    }
}

// RotateDegrees returns early for these shapes and AdjustSize scales both of their dimensions with
// one factor. Null and unknown shapes count as circular, since they have no direction to turn.
bool CVXApertureOrDrillTool::IsCircularShape(int shape)
{
    return shape == kShapeDraw || shape == kShapeRound || shape == kShapeDonut || shape == kShapeCircle ||
           shape == kShapeNull || shape == kShapeUnknown;
}

bool CVXApertureOrDrillTool::IsRectangularShape(int shape)
{
    return shape == kShapeSquare || shape == kShapeRectangle;
}

// These shapes look the same after a quarter turn, so SetupR90Codes makes them their own turned
// form. Squares, octagons and targets belong here although they are not circular.
bool CVXApertureOrDrillTool::IsUnaffectedByR90(int shape)
{
    return !(shape == kShapeRectangle || shape == kShapeOblong || shape == kShapeCustom || shape == kShapeCustomPart);
}

// Tells whether this tool draws the same as an earlier one. Tools of another family, such as
// probes, do not match. The comparison is on shape and size; codes and flags play no part.
bool CVXApertureOrDrillTool::MergeEqual(const CVXTool& earlierTool) const
{
    const auto* e = dynamic_cast<const CVXApertureOrDrillTool*>(&earlierTool);
    if (!e)
        return false;
    const int s = m_shape, es = e->m_shape;
    switch (s) {
    case kShapeDraw:
    case kShapeRound:
        // Draw and round count as one shape here, and the height is ignored because neither of
        // them uses it.
        return (es == kShapeDraw || es == kShapeRound) && e->m_width == m_width;
    case kShapeOctagon:
    case kShapeCircle:
        return es == s && e->m_width == m_width;
    case kShapeSquare:
    case kShapeRectangle:
        // A square of 100 equals a rectangle of 100 by 100, which is why both dimensions are
        // compared.
        return (es == kShapeSquare || es == kShapeRectangle) && e->m_width == m_width && e->m_height == m_height;
    case kShapeOblong:
    case kShapeDonut:
    case kShapeSquareDonut:
    case kShapeTarget:
        return es == s && e->m_width == m_width && e->m_height == m_height;
    case kShapeCustom:
    case kShapeCustomPart: {
        if (es != kShapeCustom && es != kShapeCustomPart)
            return false;
        const auto* a = GetConstCustomToolDescription(0);
        const auto* b = e->GetConstCustomToolDescription(0);
        // Custom tools are compared by their first description alone, whatever their stored width
        // and height are.
        return a && b && a->Compare(*b) == 0;
    }
    case kShapeNull:
    case kShapeUnknown:
        return es == s;
    default:
        return false;
    }
}

// Both dimensions are worked out before either is stored, so a failure leaves the tool as it was.
// Width and height have separate factors, but circular shapes use fx for both, so a donut's hole
// keeps its proportion to the outer diameter.
bool CVXApertureOrDrillTool::AdjustSize(double fx, double fy, int roundTo, int* err)
{
    const auto scale = [roundTo](int32_t v, double f, int64_t* out) {
        double r = double(v) * f;
        // A NaN compares false with both limits and would slip past them, so it is tested for by
        // name; infinity times a zero size gives one.
        if (std::isnan(r) || r < 0 || r > double(kVXCoordLimit))
            return false;
        int64_t n = std::llround(r);
        // Rounds to the nearest multiple: 1,234,567 with roundTo 1000 becomes 1,235,000. Since
        // this can raise the value past the limit, the limit is checked again afterwards.
        if (roundTo > 0)
            n = std::llround(double(n) / roundTo) * roundTo;
        if (n > kVXCoordLimit)
            return false;
        *out = n;
        return true;
    };
    int64_t w = 0, h = 0;
    const bool circular = IsCircularShape(m_shape) || m_shape == kShapeDonut;
    if (!scale(m_width, fx, &w) || !scale(m_height, circular ? fx : fy, &h)) {
        if (err)
            *err = 1;
        return false;
    }
    m_width = int32_t(w);
    m_height = int32_t(h);
    NotifyChanged();
    return true;
}

// Moves the edge of the shape by the given distance, so a full dimension changes by twice as much.
// Results are gathered in w and h and stored at the end, so a refusal changes nothing.
bool CVXApertureOrDrillTool::AdjustRadius(int by, int roundTo)
{
    const auto grow = [roundTo](int64_t v, int64_t delta, int64_t* out) {
        int64_t n = v + delta;
        if (roundTo > 0)
            n = (n >= 0 ? (n + roundTo / 2) / roundTo : -((-n + roundTo / 2) / roundTo)) * roundTo;
        if (n < 0 || n > kVXCoordLimit)
            return false;
        *out = n;
        return true;
    };
    int64_t w = m_width, h = m_height;
    const int64_t d = 2 * int64_t(by);
    const bool twoDims = Is2ParamShape(m_shape);
    if (m_shape == kShapeNull || m_shape == kShapeUnknown || IsCustomShape(m_shape))
        return false;
    if (!grow(m_width, d, &w))
        return false;
    if (m_shape == kShapeDonut || m_shape == kShapeSquareDonut) {
        // The hole shrinks as the outside grows, so the ring thickens at both edges: 100 and 50
        // with by 10 become 120 and 30. A negative value thins the ring, and it is refused once
        // the hole would reach the outside.
        if (!grow(m_height, -d, &h) || h >= w)
            return false;
    } else if (twoDims && m_shape != kShapeTarget) {
        if (!grow(m_height, d, &h))
            return false;
    } else if (m_shape == kShapeSquare) {
        h = w;
    }
    m_width = int32_t(w);
    m_height = int32_t(h);
    NotifyChanged();
    return true;
}

namespace {
// Works for rectangle, square, octagon and oblong; other shapes give an empty vector. The edges
// run counter-clockwise, and each one starts where the one before it ends.
std::vector<VXElement> OutlineOf(int shape, double w, double h)
{
    // The shape's outline as one polygon about its centre.
    std::vector<std::pair<double, double>> pts;
    if (shape == kShapeRectangle || shape == kShapeSquare) {
        pts = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    } else if (shape == kShapeOctagon) {
        // The width is measured across the flats, so the corners lie further out. For a width of
        // 100, r is 50 / cos(22.5°), about 54.12, and the first corner falls at (50, 20.7).
        const double r = w / 2 / std::cos(PI / 8);
        for (int k = 0; k < 8; ++k)
            pts.emplace_back(r * std::cos(PI / 8 + k * PI / 4), r * std::sin(PI / 8 + k * PI / 4));
    }
    std::vector<VXElement> out;
    if (shape == kShapeOblong) {
        // Two straight sides and two half circles.
        const bool wide = w >= h;
        const double r = (wide ? h : w) / 2, l = (wide ? w : h) / 2 - r;
        // A tall oblong is built as a wide one and turned by 90 degrees, which keeps the corners
        // in counter-clockwise order; swapping x and y would reverse them and make the arc kind
        // wrong.
        const auto pt = [wide](double a, double b) { return wide ? std::make_pair(a, b) : std::make_pair(-b, a); };
        // For 200 by 100, r and l are both 50, so the corners are (-50,-50), (50,-50), (50,50) and
        // (-50,50), and the arcs are centred on (50,0) and (-50,0).
        const std::pair<double, double> p[4] = {pt(-l, -r), pt(l, -r), pt(l, r), pt(-l, r)};
        const std::pair<double, double> c[2] = {pt(l, 0), pt(-l, 0)};
        for (int k = 0; k < 4; ++k) {
            VXElement e;
            e.lineType = 0;
            e.x1 = RoundToInt(p[k].first);
            e.y1 = RoundToInt(p[k].second);
            e.x2 = RoundToInt(p[(k + 1) % 4].first);
            e.y2 = RoundToInt(p[(k + 1) % 4].second);
            // Sides 1 and 3 are the round ends, drawn as counter-clockwise arcs; sides 0 and 2 are
            // straight.
            e.kind = (k % 2 == 1) ? 7 : 3;
            if (k % 2 == 1) {
                e.xc = RoundToInt(c[k / 2].first);
                e.yc = RoundToInt(c[k / 2].second);
            }
            out.push_back(e);
        }
    }
    for (size_t k = 0; k < pts.size(); ++k) {
        VXElement e;
        e.kind = 3;
        e.lineType = 0;
        e.x1 = RoundToInt(pts[k].first);
        e.y1 = RoundToInt(pts[k].second);
        e.x2 = RoundToInt(pts[(k + 1) % pts.size()].first);
        e.y2 = RoundToInt(pts[(k + 1) % pts.size()].second);
        out.push_back(e);
    }
    if (!out.empty()) {
        // Mark 1 opens the polygon and mark 4 closes it. RotateDegrees sets the same marks when it
        // takes a rectangle apart.
        out.front().polygonMarks |= 1;
        out.back().polygonMarks |= 4;
    }
    return out;
}

// Turns the points counter-clockwise about the origin and rounds them to whole units. Radius and
// line width do not depend on direction and stay as they are.
void TurnElements(std::vector<VXElement>& elements, double degrees)
{
    const double c = std::cos(degrees * PI / 180), s = std::sin(degrees * PI / 180);
    const auto turn = [&](int32_t& x, int32_t& y) {
        // Both old values are kept, because the new y still needs the old x after x has been
        // overwritten.
        const double fx = x, fy = y;
        x = RoundToInt(fx * c - fy * s);
        y = RoundToInt(fx * s + fy * c);
    };
    for (VXElement& e : elements) {
        turn(e.x1, e.y1);
        turn(e.x2, e.y2);
        turn(e.xc, e.yc);
    }
}
} // namespace

// Positive angles turn counter-clockwise. Quarter turns of standard shapes keep the shape; other
// angles turn it into a custom one made of its outline. The result is false, with nothing changed,
// for shapes that have no outline here, such as targets.
bool CVXApertureOrDrillTool::RotateDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return false;
    // Brings the angle into the range from 0 up to 360, so -90 becomes 270 and 450 becomes 90.
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360;
    if (d == 0 || IsCircularShape(m_shape))
        return true;
    const bool quarter = std::fmod(d, 90.0) == 0;
    if (quarter && !IsCustomShape(m_shape)) {
        // After 90 or 270 degrees width and height change places; after 180 degrees, or for shapes
        // with equal sides, the sizes stay as they are.
        if (int(d / 90) % 2 == 1 && (m_shape == kShapeRectangle || m_shape == kShapeOblong))
            std::swap(m_width, m_height);
        NotifyChanged();
        return true;
    }
    std::vector<VXElement> elements;
    if (IsCustomShape(m_shape)) {
        const CVXCustomToolDescription* desc = GetConstCustomToolDescription(0);
        if (!desc)
            return false;
        for (const VXElement& e : desc->GetElements()) {
            // A rectangle element is stored as two opposite corners and can just lie along the
            // axes. A quarter turn keeps it so, though its corners may change order: (-10,-5) and
            // (10,5) become (5,-10) and (-5,10).
            if (e.kind == 4 && !quarter) {
                // Taken apart so the turned rectangle stays exact.
                const int32_t xs[4] = {e.x1, e.x2, e.x2, e.x1}, ys[4] = {e.y1, e.y1, e.y2, e.y2};
                for (int k = 0; k < 4; ++k) {
                    VXElement edge;
                    edge.kind = 3;
                    edge.lineType = 0;
                    edge.negative = e.negative;
                    edge.x1 = xs[k];
                    edge.y1 = ys[k];
                    edge.x2 = xs[(k + 1) % 4];
                    edge.y2 = ys[(k + 1) % 4];
                    edge.polygonMarks = (k == 0 ? 1u : 0u) | (k == 3 ? 4u : 0u);
                    elements.push_back(edge);
                }
                continue;
            }
            elements.push_back(e);
        }
    } else if (m_shape == kShapeRectangle || m_shape == kShapeSquare || m_shape == kShapeOblong ||
               m_shape == kShapeOctagon) {
        elements = OutlineOf(m_shape, m_width, m_shape == kShapeSquare || m_shape == kShapeOctagon ? m_width : m_height);
    } else {
        return false;
    }
    TurnElements(elements, d);
    CVXCustomToolDescription* desc = Description(0);
    if (!desc)
        return false;
    // The shape changes just after the description is known to be there, so a tool without one is
    // left alone.
    if (!IsCustomShape(m_shape)) {
        m_shape = kShapeCustom;
        desc->SetFormulaShape(14);
    }
    // The description must point at this tool before its elements change, or its notice would go
    // to another tool or to none.
    desc->UpdateToolRef(this);
    desc->SetElements(std::move(elements));
    NotifyChanged();
    return true;
}

// Each step of style adds to the text: 0 gives the code, 1 the shape, 2 the size and 3 the unit.
// In millimetres, a rectangular aperture of 1,000,000 by 500,000 nm with code 10 reads "D10
// Rectangle 1.0000x0.5000 mm" at style 3.
QString CVXApertureOrDrillTool::GetStrText(int style) const
{
    QString s = GetStrShortText();
    if (style >= 1)
        s += QLatin1Char(' ') + GetStrShape();
    if (style >= 2 && !IsCustomShape(m_shape) && m_shape != kShapeNull && m_shape != kShapeUnknown) {
        // The unit serves as an index into the factors and the abbreviations, so their order must
        // agree. A tool outside a list is shown in millimetres.
        const int u = m_list ? m_list->GetDisplayUnits() : kUnitsMillimetre;
        const int digits = u == kUnitsInch ? 5 : (u == kUnitsMil ? 2 : 4);
        const auto fmt = [&](int32_t v) { return QString::number(double(v) * UnitsPerNanometre[u], 'f', digits); };
        s += QLatin1Char(' ') + fmt(m_width);
        if (Is2ParamShape(m_shape))
            s += QLatin1Char('x') + fmt(m_height);
        if (style >= 3) {
            static const char* const abbrev[] = {"in", "mm", "mil"};
            s += QLatin1Char(' ') + QLatin1String(abbrev[u]);
        }
    }
    return s;
}

bool CVXApertureOrDrillTool::IsCircular() const { return IsCircularShape(m_shape); }

// The box is relative to the tool's own origin. A custom shape takes the union of its elements and
// need not be centred; a standard shape is centred and comes from the stored size.
CVXRect CVXApertureOrDrillTool::GetBoundRect() const
{
    if (IsCustomShape(m_shape)) {
        const CVXCustomToolDescription* d = GetConstCustomToolDescription(0);
        CVXRect r = CVXRect::Empty();
        if (d) {
            for (const VXElement& e : d->GetElements()) {
                const int32_t hw = HalfUp(e.width);
                if (e.kind == 5) {
                    // The sign of a circle's radius has no effect on its extent, so the absolute
                    // value is used.
                    const int32_t rr = e.r < 0 ? -e.r : e.r;
                    r.Include(SaturateToInt(int64_t(e.xc) - rr), SaturateToInt(int64_t(e.yc) - rr));
                    r.Include(SaturateToInt(int64_t(e.xc) + rr), SaturateToInt(int64_t(e.yc) + rr));
                } else {
                    if (e.kind == 6 || e.kind == 7)
                        IncludeArcElement(r, e, hw);
                    // The two ends may be stored in either order, so the smaller and larger values
                    // are picked here. The subtraction runs in 64 bits and is saturated, so ends
                    // near the limits of int32_t do not wrap around.
                    r.Include(SaturateToInt(int64_t(std::min(e.x1, e.x2)) - hw), SaturateToInt(int64_t(std::min(e.y1, e.y2)) - hw));
                    r.Include(SaturateToInt(int64_t(std::max(e.x1, e.x2)) + hw), SaturateToInt(int64_t(std::max(e.y1, e.y2)) + hw));
                }
            }
        }
        // A custom shape without elements gives a rectangle of zero size at the origin, so callers
        // need not handle an empty one.
        return r.IsEmpty() ? CVXRect(0, 0, 0, 0) : r;
    }
    if (m_shape == kShapeNull || m_shape == kShapeUnknown)
        return {0, 0, 0, 0};
    // Just these two use the height as an extent. For donuts it is the hole and for targets the
    // line width, so the first dimension alone sets their box.
    const bool twoDims = m_shape == kShapeRectangle || m_shape == kShapeOblong;
    const int32_t hw = HalfUp(m_width);
    const int32_t hh = twoDims ? HalfUp(m_height) : hw;
    return {-hw, -hh, hw, hh};
}

QString CVXApertureOrDrillTool::GetStrFromShape(int shape)
{
    return shape >= 0 && shape < kShapeCount ? QString::fromLatin1(kShapeNames[shape]) : QStringLiteral("Unknown");
}

// An empty text means that the shape has no such dimension to ask for; custom, null and unknown
// shapes get none.
QString CVXApertureOrDrillTool::GetStrDim1PromptFromShape(int shape)
{
    switch (shape) {
    case kShapeDraw: return QStringLiteral("Width:");
    case kShapeRound:
    case kShapeCircle: return QStringLiteral("Diameter:");
    case kShapeOctagon:
    case kShapeSquare: return QStringLiteral("Size:");
    case kShapeRectangle:
    case kShapeOblong: return QStringLiteral("Width:");
    case kShapeDonut: return QStringLiteral("Outer Diameter:");
    case kShapeSquareDonut: return QStringLiteral("Outer Size:");
    case kShapeTarget: return QStringLiteral("Arm Length:");
    default: return {};
    }
}

QString CVXApertureOrDrillTool::GetStrDim2PromptFromShape(int shape)
{
    switch (shape) {
    case kShapeRectangle:
    case kShapeOblong: return QStringLiteral("Height:");
    case kShapeDonut: return QStringLiteral("Inner Diameter:");
    case kShapeSquareDonut: return QStringLiteral("Inner Size:");
    case kShapeTarget: return QStringLiteral("Line Width:");
    default: return {};
    }
}

// The back reference is set again before the description is handed out, so that a change made
// through the pointer reaches this tool.
CVXCustomToolDescription* CVXApertureOrDrillTool::GetCustomToolDescription(int i)
{
    CVXCustomToolDescription* d = Description(i);
    if (d)
        d->UpdateToolRef(this);
    return d;
}

// Const is cast away just to share the lookup in Description. Unlike the method above, this one
// leaves the back reference as it is.
const CVXCustomToolDescription* CVXApertureOrDrillTool::GetConstCustomToolDescription(int i) const
{
    return const_cast<CVXApertureOrDrillTool*>(this)->Description(i);
}

void CVXApertureOrDrillTool::Serialize(CVXArchive& ar)
{
    CVXTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteI32(m_shape);
        ar.WriteI32(m_width);
        ar.WriteI32(m_height);
        ar.WriteI32(m_trans);
    } else {
        m_shape = ar.ReadI32In(0, kShapeCount - 1, "shape");
        m_width = ar.ReadI32In(0, kVXCoordLimit, "tool width");
        m_height = ar.ReadI32In(0, kVXCoordLimit, "tool height");
        m_trans = ar.ReadI32();
    }
}

CVXAperture::CVXAperture(const CVXAperture& other) : CVXApertureOrDrillTool() { *this = other; }

CVXAperture& CVXAperture::operator=(const CVXAperture& other)
{
    if (this == &other)
        return *this;
    m_shape = other.m_shape;
    m_width = other.m_width;
    m_height = other.m_height;
    m_trans = other.m_trans;
    m_drillCode = other.m_drillCode;
    m_desc = other.m_desc;
    // The description came from another tool, so it is pointed at this one; otherwise a later
    // change to it would be reported to the wrong tool.
    m_desc.UpdateToolRef(this);
    // The base assignment comes last because it ends in NotifyChanged, which has the list measure
    // the tool. Were it called first, the summary would be taken from the old shape and size.
    CVXTool::operator=(other);
    return *this;
}

// Input out of range is not refused: sizes and code are clamped and a bad shape becomes unknown,
// so a size of -5 is stored as 0. The old description is thrown away even if no custom text is
// given.
void CVXAperture::ReInit(int shape, int32_t w, int32_t h, int dcode, const QString& customText, int, int, int, int)
{
    m_shape = shape >= 0 && shape < kShapeCount ? shape : kShapeUnknown;
    m_width = std::clamp<int32_t>(w, 0, kVXCoordLimit);
    m_height = std::clamp<int32_t>(h, 0, kVXCoordLimit);
    m_selectCode = std::clamp(dcode, 0, 65534);
    m_desc = CVXCustomToolDescription();
    if (!customText.isEmpty())
        m_desc.SetName(customText);
    m_desc.UpdateToolRef(this);
    // The members above are written directly, so this one notice at the end covers them and finds
    // the tool complete.
    NotifyChanged();
}

QString CVXAperture::GetStrShortText() const { return VXCodeText("D", m_selectCode); }

void CVXAperture::Serialize(CVXArchive& ar)
{
    CVXApertureOrDrillTool::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteI32(m_drillCode);
    else
        m_drillCode = ar.ReadI32();
    m_desc.Serialize(ar);
    m_desc.UpdateToolRef(this);
}

CVXDrill::CVXDrill(const CVXDrill& other) : CVXApertureOrDrillTool() { *this = other; }

CVXDrill& CVXDrill::operator=(const CVXDrill& other)
{
    if (this == &other)
        return *this;
    m_shape = other.m_shape;
    m_width = other.m_width;
    m_height = other.m_height;
    m_trans = other.m_trans;
    m_plated = other.m_plated;
    m_spindle = other.m_spindle;
    m_feed = other.m_feed;
    for (int i = 0; i < 2; ++i) {
        m_desc[i] = other.m_desc[i];
        m_desc[i].UpdateToolRef(this);
    }
    // Comes after both descriptions and the size are in place, since the notice it sends makes the
    // list read them.
    CVXTool::operator=(other);
    return *this;
}

bool CVXDrill::SetSpindleCode(int code, int* err)
{
    // The spindle code may be 65,535, one more than the highest tool select code.
    if (code < 0 || code > 65535) {
        if (err)
            *err = 1;
        return false;
    }
    m_spindle = code;
    NotifyChanged();
    return true;
}

QString CVXDrill::GetStrShortText() const { return VXCodeText("T", m_selectCode); }

void CVXDrill::Serialize(CVXArchive& ar)
{
    CVXApertureOrDrillTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteU8(m_plated);
        ar.WriteI32(m_spindle);
        ar.WriteI32(m_feed);
    } else {
        m_plated = ar.ReadU8();
        // Plating has three values, 0 to 2; a higher one is refused so that it does not go on into
        // the list's summary.
        if (m_plated > 2)
            ar.Fail(CVXArchiveException::badValue, QStringLiteral("plating %1").arg(m_plated));
        m_spindle = ar.ReadI32In(0, 65535, "spindle code");
        m_feed = ar.ReadI32();
    }
    // Both descriptions are written, whether the drill's shape is custom or not, so a drill record
    // has the same layout for each shape.
    for (auto& d : m_desc) {
        d.Serialize(ar);
        d.UpdateToolRef(this);
    }
}

bool CVXProbe::SetType(int t)
{
    if (t < 0 || t > 4)
        return false;
    m_type = t;
    NotifyChanged();
    return true;
}

QString CVXProbe::GetTypeStr(int type)
{
    static const char* const names[] = {"Test Pin", "Air Hole", "Support Pin", "Mounting Pin", "Tooling Pin"};
    return type >= 0 && type <= 4 ? QString::fromLatin1(names[type]) : QString();
}

// Must be called after shaft, head or foot has been changed, as the box is not worked out on
// demand. The widest of the three counts: 500, 701 and 300 give a box from -351 to 351.
void CVXProbe::UpdateBoundRect()
{
    const int32_t d = std::max({shaft, head, foot});
    const int32_t h = HalfUp(std::clamp<int32_t>(d, 0, kVXCoordLimit));
    m_bound = {-h, -h, h, h};
    NotifyChanged();
}

QString CVXProbe::GetStrShortText() const { return VXCodeText("P", m_index + 1); }

void CVXProbe::Serialize(CVXArchive& ar)
{
    CVXTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteI32(m_type);
        for (int32_t v : {pinLength, shaft, head, foot, maxDeflection})
            ar.WriteI32(v);
    } else {
        m_type = ar.ReadI32In(0, 4, "probe type");
        for (int32_t* v : {&pinLength, &shaft, &head, &foot, &maxDeflection})
            *v = ar.ReadI32In(0, kVXCoordLimit, "probe size");
        // The box is not stored in the stream but worked out again from the sizes. They were
        // bounded one by one just above, so no clamping is needed here.
        const int32_t d = std::max({shaft, head, foot});
        const int32_t h = HalfUp(d);
        m_bound = {-h, -h, h, h};
    }
}

// The argument is a unit, not a level of detail as in the tools above; an invalid one falls back
// to millimetres. The size spans the end points of the outline and leaves out the line width.
QString CVXPackage::GetStrText(int units) const
{
    CVXRect r = CVXRect::Empty();
    for (const VXElement& e : outline.GetElements()) {
        r.Include(e.x1, e.y1);
        r.Include(e.x2, e.y2);
    }
    if (r.IsEmpty())
        r = {0, 0, 0, 0};
    const int u = IsValidUnits(units) ? units : kUnitsMillimetre;
    static const char* const abbrev[] = {"in", "mm", "mil"};
    const auto fmt = [u](int64_t v) { return QString::number(double(v) * UnitsPerNanometre[u], 'f', u == 2 ? 1 : 3); };
    return QStringLiteral("%1 (%2 x %3 %4)").arg(name, fmt(r.Width()), fmt(r.Height()), QLatin1String(abbrev[u]));
}

void CVXPackage::Serialize(CVXArchive& ar)
{
    CVXTool::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteString(name);
    else
        name = ar.ReadString();
    outline.Serialize(ar);
}

CVXPackage* CVXComponent::GetPackage() const
{
    // packageIndex means something just inside a CVXBOM, which holds the packages; a component in
    // no list, or in another kind of list, gets null.
    auto* bom = dynamic_cast<CVXBOM*>(m_list);
    return bom ? bom->GetPackageList().GetTool(packageIndex) : nullptr;
}

void CVXComponent::Serialize(CVXArchive& ar)
{
    CVXTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(componentId);
        ar.WriteString(partNumber);
        ar.WriteString(description);
        ar.WriteI32(packageIndex);
    } else {
        componentId = ar.ReadString();
        partNumber = ar.ReadString();
        description = ar.ReadString();
        // The packages follow the components in the stream, so here the index can be held just to
        // the cap. SerializeContents compares it with the real number of packages later.
        packageIndex = ar.ReadI32In(-1, kVXHardToolCap, "package index");
    }
}

// ---- lists ----

bool CVXToolList::SetDisplayUnits(int units, int* err)
{
    if (!IsValidUnits(units)) {
        if (err)
            *err = 1;
        return false;
    }
    m_units = units;
    ChangeVersion();
    return true;
}

QString CVXToolList::GetStrShortText() const { return {}; }

QString CVXToolList::GetStrText() const
{
    QString s = GetStrShortText();
    // A list without a name of its own goes by its file name, without the folder.
    const QString name = !m_name.isEmpty() ? m_name : QFileInfo(m_fileName).fileName();
    if (!name.isEmpty())
        s += QLatin1Char(' ') + name;
    return s;
}

// The three kinds share one numbering of slots: apertures start at 0, racks at 128 and probe
// tables at 256. Slots 0, 128 and 256 therefore read "A1", "R1" and "PT1".
QString CVXAperList::GetStrShortText() const { return VXCodeText("A", m_slot + 1); }
QString CVXDrillRack::GetStrShortText() const { return VXCodeText("R", m_slot - 128 + 1); }
QString CVXProbeTable::GetStrShortText() const { return VXCodeText("PT", m_slot - 256 + 1); }

void CVXToolList::HandleExceededMaxNToolsError(int i)
{
    LegacyWarn(QStringLiteral("INTERNAL ERROR: creating %1th position in %2 position tool list \"%3\"")
                   .arg(i)
                   .arg(GetNTools())
                   .arg(GetStrText()));
    if (i >= kVXMaxTools)
        WarnInternalError(QStringLiteral("tool position %1 is beyond the limit of %2 tools.").arg(i).arg(kVXMaxTools));
}

// Refuses a position outside the list and a tool that is in use. Otherwise the layers and the
// tools' links are renumbered first, and the tool goes last, while the numbers still refer to the
// old order.
bool CVXToolList::RemoveNthTool(int i, int, int* err)
{
    const int n = GetNTools();
    // Removing a tool that objects draw with would leave them pointing at its successor.
    if (i < 0 || i >= n || IsToolInUse(i)) {
        if (err)
            *err = 1;
        return false;
    }
    // The later tools move down by one; so do the objects that use them and the tools'
    // turned and mirrored forms.
    std::vector<uint32_t> map(static_cast<size_t>(n));
    // Removing tool 1 of four gives the map 0, 1, 1, 2. The entry of the removed tool itself has
    // no effect, since no object uses it.
    for (int t = 0; t < n; ++t)
        map[size_t(t)] = uint32_t(t > i ? t - 1 : t);
    // Removing the last tool moves no other, so the layers, and with them the undo journal that
    // MapLayers clears, are left alone.
    if (i < n - 1)
        MapLayers(map);
    for (int t = 0; t < n; ++t) {
        CVXTool* tool = GetToolAt(t);
        // A link to the removed tool becomes -1 and later ones move down by one, while -1 and
        // numbers beyond the list stay as they are.
        const auto remap = [&](int v) { return v == i ? -1 : (v > i && v < n ? v - 1 : v); };
        tool->SetR90Index(remap(tool->GetR90Index()));
        tool->SetMirrorXIndex(remap(tool->GetMirrorXIndex()));
        tool->SetMirrorYIndex(remap(tool->GetMirrorYIndex()));
    }
    return RemoveToolAt(i);
}

bool CVXToolList::IsToolInUse(int i) const
{
    if (!m_job)
        return false;
    // Deleted objects count too: an undo brings them back with their tool number.
    const auto uses = [i](const auto& list) {
        for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
            const auto& chunk = *list.GetChunk(c);
            for (int32_t s = 0; s < chunk.GetCount(); ++s)
                if (!chunk[s].IsMarkerSlot() && chunk[s].GetToolNumber() == i)
                    return true;
        }
        return false;
    };
    // Only layers that draw with this table matter; the same tool number in another layer means a
    // tool of another table.
    for (int slot : UsingLayers(false)) {
        const CVXDataLayer* d = m_job->GetNthDataLayer(slot);
        if (uses(d->Points()) || uses(d->Lines()))
            return true;
    }
    return false;
}

// With ask set, the user is asked if a layer with objects draws with this table, and an answer
// other than 1 leaves the table alone. The question names the last such layer, counted from 1.
bool CVXToolList::RemoveAllTools(bool ask)
{
    if (ask && GetNTools() > 0) {
        const std::vector<int> users = UsingLayers(true);
        if (!users.empty() &&
            LegacyYesNoCancel(QStringLiteral("Tool table %1 is used by layer %2. Delete its tools anyway?")
                                  .arg(GetIDcxx())
                                  .arg(users.back() + 1)) != 1)
            return false;
    }
    ResetToNTools(0);
    return true;
}

// Gives slot numbers in rising order. The result is empty without a job; with withObjectsOnly,
// layers that use the table but hold no objects are left out.
std::vector<int> CVXToolList::UsingLayers(bool withObjectsOnly) const
{
    std::vector<int> users;
    if (!m_job)
        return users;
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer* d = m_job->GetNthDataLayer(i);
        if (d->GetToolListNum() == m_slot && (!withObjectsOnly || d->HasObjects()))
            users.push_back(i);
    }
    return users;
}

// The map is indexed by the old tool number and holds the new one, so it needs an entry for each
// tool in the list. Callers must run this before they move the tools.
void CVXToolList::MapLayers(const std::vector<uint32_t>& map)
{
    const std::vector<int> users = UsingLayers(false);
    // The journal keeps tool numbers as they were; renumbered layers would get them back wrong.
    if (m_job && !users.empty())
        m_job->GetUndoJournal().Clear();
    for (auto it = users.rbegin(); it != users.rend(); ++it)
        m_job->GetNthDataLayer(*it)->MapToolUse(map, 0, 0, 1);
}

void CVXToolList::TagToolsInUse(int bit, int placements, int deleted, int hiddenLayers, int clearFirst)
{
    (void)placements;
    // The bit number is taken modulo 32, so that the shift stays defined; 33 acts as 1.
    const uint32_t mask = 1u << (bit & 31);
    const int n = GetNTools();
    // Runs before the test for a job, so old marks disappear even when there are no layers to
    // scan.
    if (clearFirst)
        for (int i = 0; i < n; ++i)
            GetToolAt(i)->ClearFilterCodeBits(mask);
    if (!m_job)
        return;
    std::vector<bool> used(size_t(n), false);
    const auto scan = [&](const auto& list) {
        for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
            const auto& chunk = *list.GetChunk(c);
            for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                const auto& o = chunk[s];
                if (o.IsMarkerSlot())
                    continue;
                // Deleted and superseded objects are skipped unless asked for, in contrast to
                // IsToolInUse, which counts them because of undo.
                if (!deleted && (o.GetEditCode() & (kVXEditDeleted | kVXEditSuperseded)))
                    continue;
                const int t = o.GetToolNumber();
                // An object may name a tool beyond the end of the table; it marks nothing.
                if (t < n)
                    used[size_t(t)] = true;
            }
        }
    };
    for (int i : UsingLayers(false)) {
        const CVXDataLayer* d = m_job->GetNthDataLayer(i);
        if (!hiddenLayers && d->GetViewState() == kVXViewHidden)
            continue;
        scan(d->Points());
        scan(d->Lines());
    }
    for (int i = 0; i < n; ++i)
        if (used[size_t(i)])
            GetToolAt(i)->SetFilterCodeBits(mask);
}

int CVXToolList::FindLastToolWithFilterBits(uint32_t mask) const
{
    // Bit 0 is masked out, so a tool that has just this bit in common is passed over, and a mask
    // of 1 gives -1.
    for (int i = GetNTools() - 1; i >= 0; --i)
        if (GetToolAt(i)->GetFilterCodes() & mask & ~1u)
            return i;
    return -1;
}

namespace {
// Which select codes (0-65,534) the list's tools have, by code.
std::vector<bool> TakenToolCodes(const CVXToolList& list)
{
    std::vector<bool> taken(65'535, false);
    for (int i = 0; i < list.GetNTools(); ++i) {
        const int c = list.GetToolAt(i)->GetToolSelectCode();
        if (c >= 0 && c < 65'535)
            taken[size_t(c)] = true;
    }
    return taken;
}

// Aperture codes start at 10 because the D codes below that are not used for apertures in Gerber
// files.
int FirstToolCode(int kind) { return kind == TOOLLIST_APERTURE ? 10 : 1; }
} // namespace

// Returns the lowest unused code, filling gaps: with 10, 11 and 13 taken, an aperture list gives
// 12. The result is 0 for lists without select codes and when no code is left.
int CVXToolList::NextFreeToolSelectCode() const
{
    if (m_kind != TOOLLIST_APERTURE && m_kind != TOOLLIST_DRILL)
        return 0;
    const std::vector<bool> taken = TakenToolCodes(*this);
    int next = FirstToolCode(m_kind);
    while (next < int(taken.size()) && taken[size_t(next)])
        ++next;
    return next > 65534 ? 0 : next;
}

CVXTool* CVXToolList::AppendNewToolWithFreeCode()
{
    // The code is looked for before the tool is added, so that the new tool's own starting code
    // cannot count as taken.
    const int code = NextFreeToolSelectCode();
    CVXTool* tool = AppendNewTool(false);
    if (tool)
        tool->SetToolSelectCode(code, nullptr, false);
    return tool;
}

// Numbers just the tools whose code is 0 and leaves the others. In an aperture list, the codes 0,
// 11, 0 become 10, 11, 12.
void CVXToolList::InitToolSelectCodes()
{
    const std::vector<bool> taken = TakenToolCodes(*this);
    int next = FirstToolCode(m_kind);
    for (int i = 0; i < GetNTools(); ++i) {
        CVXTool* t = GetToolAt(i);
        if (t->GetToolSelectCode() != 0 || (m_kind != TOOLLIST_APERTURE && m_kind != TOOLLIST_DRILL))
            continue;
        while (next < int(taken.size()) && taken[size_t(next)])
            ++next;
        if (next > 65534)
            return;
        t->SetToolSelectCode(next, nullptr, false);
        // Moving past the code just given keeps it from being used twice, so the table of taken
        // codes needs no update. If the codes run out, the remaining tools keep 0.
        ++next;
    }
}

// Records for each aperture or drill which tool in the list looks like it after a quarter turn, or
// -1. A rectangle of 100 by 50 points to the first rectangle of 50 by 100; custom shapes get -1.
void CVXToolList::SetupR90Codes()
{
    for (int i = 0; i < GetNTools(); ++i) {
        auto* t = dynamic_cast<CVXApertureOrDrillTool*>(GetToolAt(i));
        if (!t)
            continue;
        int found = -1;
        if (CVXApertureOrDrillTool::IsUnaffectedByR90(t->GetShape())) {
            found = i;
        } else if (t->GetShape() == kShapeRectangle || t->GetShape() == kShapeOblong) {
            for (int k = 0; k < GetNTools() && found < 0; ++k) {
                const auto* o = dynamic_cast<const CVXApertureOrDrillTool*>(GetToolAt(k));
                if (o && o->GetShape() == t->GetShape() && o->GetWidth() == t->GetHeight() &&
                    o->GetHeight() == t->GetWidth())
                    found = k;
            }
        }
        t->SetR90Index(found);
    }
}

// Tools that are not apertures or drills, such as probes, count as their own mirror image too.
void CVXToolList::SetupMirrorCodes()
{
    for (int i = 0; i < GetNTools(); ++i) {
        CVXTool* t = GetToolAt(i);
        const auto* a = dynamic_cast<const CVXApertureOrDrillTool*>(t);
        // Standard shapes are symmetric; custom shapes have no known mirror image.
        const int m = a && CVXApertureOrDrillTool::IsCustomShape(a->GetShape()) ? -1 : i;
        t->SetMirrorXIndex(m);
        t->SetMirrorYIndex(m);
    }
}

void CVXToolList::ClearFilterCodeBits(uint32_t mask)
{
    m_filterCodes &= ~mask;
    for (int i = 0; i < GetNTools(); ++i)
        GetToolAt(i)->ClearFilterCodeBits(mask);
}

void CVXToolList::Init()
{
    ResetToNTools(0);
    m_name.clear();
    m_fileName.clear();
    m_attribute = 0;
    m_units = 1;
    m_filterCodes = 0;
    explorerShown = explorerSelected = 0;
}

// Takes over the list's own data but not its tools; the copies between aperture lists and racks
// add the tools themselves afterwards.
void CVXToolList::Copy(const CVXToolList& other)
{
    m_attribute = other.m_attribute;
    m_name = other.m_name;
    m_fileName = other.m_fileName;
    m_units = other.m_units;
    ChangeVersion();
}

void CVXToolList::ChangeVersion(bool changed)
{
    if (changed && m_job)
        m_job->ChangeVersion();
}

void CVXToolList::ToolChanged(int index)
{
    // A tool may report a change before the list has a summary for it; such a notice is dropped
    // here, and RebuildSummaries fills the entry later.
    if (index < 0 || index >= int(m_summaries.size()))
        return;
    const CVXTool* t = GetToolAt(index);
    if (!t)
        return;
    VXToolSummary& s = m_summaries[size_t(index)];
    s.hidden = t->IsInvisible();
    s.plated = t->IsPlated();
    s.circular = t->IsCircular();
    s.undefined = t->IsUndefined();
    const CVXRect r = t->GetBoundRect();
    // The summary is symmetric about the origin, so the larger side counts: a box from -300 to 200
    // gives 300. Negating the smallest int would overflow, so it is replaced by the largest one.
    s.halfWidth = std::max({r.right, r.left == kVXIntMin ? kVXIntMax : -r.left, 0});
    s.halfHeight = std::max({r.bottom, r.top == kVXIntMin ? kVXIntMax : -r.top, 0});
    ++m_summaryVersion;
    ChangeVersion();
}

void CVXToolList::RebuildSummaries()
{
    // Counted up here as well, because an empty list makes no call to ToolChanged and its change
    // would go unnoticed.
    ++m_summaryVersion;
    m_summaries.assign(size_t(GetNTools()), VXToolSummary{});
    for (int i = 0; i < GetNTools(); ++i)
        ToolChanged(i);
}

void CVXToolList::SerializeContents(CVXArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteU32(m_attribute);
        ar.WriteString(m_name);
        ar.WriteString(m_fileName);
        ar.WriteI32(m_units);
        ar.WriteU32(uint32_t(GetNTools()));
        for (int i = 0; i < GetNTools(); ++i) {
            ar.BeginItem();
            GetToolAt(i)->Serialize(ar);
            ar.EndItem();
        }
        if (auto* bom = dynamic_cast<CVXBOM*>(this))
            bom->GetPackageList().SerializeContents(ar);
        return;
    }
    const uint32_t attribute = ar.ReadU32();
    QString name = ar.ReadString();
    QString fileName = ar.ReadString();
    const int units = ar.ReadI32In(0, 2, "units");
    // The 23 matches the fixed fields of CVXTool::Serialize: 4 for the code, 2 for the status, 4
    // for the filter codes, 1 for the flags and 12 for the three links. It has to follow if those
    // fields change.
    const uint32_t n = ar.ReadCount(kVXHardToolCap, 4 + 23, "tool count");
    std::vector<std::unique_ptr<CVXTool>> tools;
    tools.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        // The list decides which kind of tool is made, so the stream holds no type and must be
        // read by the same kind of list that wrote it.
        auto t = MakeTool();
        ar.BeginItem();
        t->Serialize(ar);
        ar.EndItem();
        tools.push_back(std::move(t));
    }
    m_attribute = attribute;
    m_name = std::move(name);
    m_fileName = std::move(fileName);
    m_units = units;
    // The tools are handed over together once the last one has been read, so a failure among them
    // leaves the old tools in place.
    AdoptTools(std::move(tools));
    if (auto* bom = dynamic_cast<CVXBOM*>(this)) {
        bom->GetPackageList().SerializeContents(ar);
        for (int i = 0; i < bom->GetNTools(); ++i) {
            // This is the first point at which the number of packages is known. An index of -1,
            // for a component without a package, passes.
            const int p = bom->GetTool(i)->packageIndex;
            if (p >= bom->GetPackageList().GetNTools())
                ar.Fail(CVXArchiveException::badValue, QStringLiteral("component %1 names package %2").arg(i).arg(p));
        }
    }
}

void CVXBOM::CopyFrom(const CVXToolList& other)
{
    AperlistOrDrillrackOrProbetableOrBOMOrPackageList::CopyFrom(other);
    if (const auto* bom = dynamic_cast<const CVXBOM*>(&other))
        m_packages.CopyFrom(bom->m_packages);
}

void CVXBOM::DeleteContents()
{
    ResetToNTools(0);
    m_packages.ResetToNTools(0);
}

// Job and slot are not swapped: they belong to the place the list occupies, not to its contents.
void CVXToolList::SwapContents(CVXToolList& other)
{
    std::swap(m_attribute, other.m_attribute);
    std::swap(m_name, other.m_name);
    std::swap(m_fileName, other.m_fileName);
    std::swap(m_units, other.m_units);
    std::swap(m_filterCodes, other.m_filterCodes);
}

void CVXBOM::SwapContents(CVXToolList& other)
{
    AperlistOrDrillrackOrProbetableOrBOMOrPackageList::SwapContents(other);
    // The other list must be a CVXBOM as well; the cast does not check it.
    m_packages.SwapContents(static_cast<CVXBOM&>(other).m_packages);
}

// ---- aperture lists and drill racks ----

void CVXAperListOrDrillRackBase::SafeSortToolCodes(int renumber, int descending, bool* ok)
{
    const int n = GetNTools();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ca = GetToolAt(a)->GetToolSelectCode(), cb = GetToolAt(b)->GetToolSelectCode();
        return descending ? ca > cb : ca < cb;
    });
    bool fine = true;
    if (renumber && m_job) {
        std::vector<uint32_t> map(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            map[size_t(order[size_t(k)])] = uint32_t(k);
        for (int i : UsingLayers(false)) {
            const CVXDataLayer* d = m_job->GetNthDataLayer(i);
            const auto check = [&](const auto& list) {
                for (int32_t c = 0; c < list.GetChunkCount(); ++c)
                    for (int32_t s = 0; s < list.GetChunk(c)->GetCount(); ++s) {
                        const auto& o = (*list.GetChunk(c))[s];
                        if (!o.IsMarkerSlot() && o.GetToolNumber() >= n)
                            fine = false;
                    }
            };
            check(d->Points());
            check(d->Lines());
        }
        MapLayers(map);
    }
    // Comes after the layers have been mapped, since the check and the map both work with the old
    // positions.
    ReorderTools(order);
    if (ok)
        *ok = fine;
}

// Reads text such as "10-20, 35" into the pairs (10,20) and (35,35). Empty parts are skipped, so
// an empty text succeeds with no ranges. A negative number, a reversed range or a word fails, and
// the output is then left untouched.
bool VXParseCodeRanges(const QString& text, std::vector<std::pair<int, int>>* ranges)
{
    std::vector<std::pair<int, int>> found;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool ok1 = false, ok2 = true;
        const int a = ends.value(0).trimmed().toInt(&ok1);
        const int b = ends.size() > 1 ? ends.value(1).trimmed().toInt(&ok2) : a;
        if (!ok1 || !ok2 || ends.size() > 2 || b < a)
            return false;
        found.emplace_back(a, b);
    }
    *ranges = std::move(found);
    return true;
}

// Scales the tools whose select code is listed, or each tool for "all". A tool that cannot be
// scaled keeps its size and makes the result false, but the others are still changed.
bool CVXAperListOrDrillRackBase::AdjustSize(const QString& which, double fx, double fy, int roundTo, int* err)
{
    // Parse the code list first: nothing changes on a bad one.
    std::vector<std::pair<int, int>> ranges;
    const QString w = which.trimmed();
    if (w.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        // Covers the whole range of select codes, including 0 for tools that have not been given
        // one.
        ranges.emplace_back(0, 65535);
    } else if (!VXParseCodeRanges(w, &ranges)) {
        if (err)
            *err = 1;
        return false;
    }
    bool all = true;
    for (int i = 0; i < GetNTools(); ++i) {
        auto* t = static_cast<CVXApertureOrDrillTool*>(GetToolAt(i));
        const int code = t->GetToolSelectCode();
        const bool selected = std::any_of(ranges.begin(), ranges.end(),
                                          [code](const auto& r) { return code >= r.first && code <= r.second; });
        if (selected && !t->AdjustSize(fx, fy, roundTo, err))
            all = false;
    }
    return all;
}

void CVXAperList::CopyFromRack(const CVXDrillRack& rack, int)
{
    Copy(rack);
    ResetToNTools(0);
    for (int i = 0; i < rack.GetNTools(); ++i) {
        const CVXDrill* d = rack.GetTool(i);
        CVXAperture* a = AppendNewTool();
        if (!a)
            break;
        // A drill becomes a round aperture of the same diameter and code; plating, spindle and
        // feed have no place in an aperture and are lost.
        a->ReInit(kShapeRound, d->GetWidth(), 0, d->GetToolSelectCode());
    }
}

// Each aperture becomes a plated round hole as wide as the aperture, whatever its shape: a
// rectangle of 100 by 50 gives a hole of 100. Copying stops early if no further tool can be added.
void CVXDrillRack::CopyFromAperList(const CVXAperList& list, int)
{
    Copy(list);
    ResetToNTools(0);
    for (int i = 0; i < list.GetNTools(); ++i) {
        const CVXAperture* a = list.GetTool(i);
        CVXDrill* d = AppendNewTool();
        if (!d)
            break;
        d->SetShape(kShapeRound);
        d->SetWidth(a->GetWidth());
        d->SetToolSelectCode(a->GetToolSelectCode());
        d->SetPlated(1);
    }
}
