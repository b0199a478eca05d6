/*
 * Gives access to the current line or point of a layer as seen through a step-and-repeat
 * placement. Getters read the stored record and pass its coordinates through Show into world
 * coordinates. Coordinate setters go the other way with Unshow, test the range, write the record
 * and then call Changed with the edit code read before the write. Unshow refuses placements that
 * turn or mirror, or that are not the layer's first, so coordinates can be read through such a
 * placement but not set.
 */
#include "vxdb/vxdrawref.h"

#include <algorithm>
#include <cmath>

namespace {
// Sums are formed in 64 bits and limited here, so the cast back to 32 bits cannot wrap.
int64_t Clamp64(int64_t v) { return std::clamp<int64_t>(v, kVXIntMin, kVXIntMax); }


QString Length(const CVXJob* job, int32_t nm)
{
    // The unit indexes abbrev, precdigits and UnitsPerNanometre alike, so the three must keep the
    // same order. Without a job the text is in millimetres with 4 digits.
    const int u = job ? job->GetDisplayUnits() : kUnitsMillimetre;
    static const char* const abbrev[] = {"in", "mm", "mil"};
    const int digits = job ? job->precdigits[u] : 4;
    return QString::number(double(nm) * UnitsPerNanometre[u], 'f', std::clamp(digits, 0, 9)) + QLatin1Char(' ') +
           QLatin1String(abbrev[u]);
}

// The same number as Length gives, without the unit, for use inside coordinate pairs.
QString Coord(const CVXJob* job, int32_t nm)
{
    const int u = job ? job->GetDisplayUnits() : kUnitsMillimetre;
    const int digits = job ? job->precdigits[u] : 4;
    return QString::number(double(nm) * UnitsPerNanometre[u], 'f', std::clamp(digits, 0, 9));
}
} // namespace

// ---- base ----

CVXDrawRef::CVXDrawRef(CVXDataLayer* layer, VXPlacementArg placement) : m_layer(layer)
{
    m_job = layer ? layer->GetJob() : nullptr;
    // The layer's own placement is its first one, which is also the only one Unshow accepts.
    if (placement.own && layer)
        m_placement = layer->GetNthStepAndRepeat(0);
    else
        m_placement = placement.placement;
    // Both values are taken once, so a reference does not notice a later change of the placement's
    // matrix.
    if (m_placement) {
        m_offsetOnly = m_placement->IsOffsetOnly();
        m_quarterTurns = m_placement->GetTransformMatrix().GetQuarterTurns();
    }
    if (layer) {
        // The count is recorded after the increment, so this reference holds the new value while
        // references made earlier still hold an older one.
        if (layer->IsModified())
            layer->IncrementChangeCount();
        m_changeCount = layer->GetChangeCount();
    }
}

// Null without a layer, a tool list or a current object, so callers have to test the result.
CVXTool* CVXDrawRef::GetTool() const
{
    const CVXToolList* list = m_layer ? m_layer->GetToolList() : nullptr;
    return list && HasCurrent() ? list->GetToolAt(GetToolNumber()) : nullptr;
}

int32_t CVXDrawRef::GetToolHeight() const
{
    const CVXTool* t = GetTool();
    // The cast of a null tool gives null, so a missing tool and one of another type both end in a
    // height of 0.
    if (const auto* a = dynamic_cast<const CVXApertureOrDrillTool*>(t))
        return a->GetHeight();
    return 0;
}

CVXRect CVXDrawRef::GetToolBoundRect() const
{
    const CVXTool* t = GetTool();
    return t ? t->GetBoundRect() : CVXRect(0, 0, 0, 0);
}

// Hands this reference to the job's callback; without a job or with the callback unset nothing
// happens.
void CVXDrawRef::NotifyMarkedRedraw()
{
    if (m_job && m_job->GetFunctionPtrs().objectChangedMarked)
        m_job->GetFunctionPtrs().objectChangedMarked(*this);
}

// Turns layer coordinates into world coordinates in place. Both are needed even if the caller
// wants one, because a quarter turn moves x into y.
void CVXDrawRef::Show(int32_t& x, int32_t& y) const
{
    if (!m_placement)
        return;
    if (m_offsetOnly) {
        x = int32_t(Clamp64(int64_t(x) + m_placement->GetXOffset()));
        y = int32_t(Clamp64(int64_t(y) + m_placement->GetYOffset()));
        return;
    }
    m_placement->TransformAndOffset(x, y);
}

// The reverse of Show for an offset: with an x offset of 1000, world 1500 becomes 500. False
// leaves both values as they were. Without a placement the two systems are the same and nothing
// needs doing.
bool CVXDrawRef::Unshow(int32_t& x, int32_t& y) const
{
    if (!m_placement)
        return true;
    if (!m_layer || m_placement != m_layer->GetNthStepAndRepeat(0) || !m_offsetOnly)
        return false;
    x = int32_t(Clamp64(int64_t(x) - m_placement->GetXOffset()));
    y = int32_t(Clamp64(int64_t(y) - m_placement->GetYOffset()));
    return true;
}

// Unlike Unshow this accepts any placement. The offset comes off first and the matrix is undone
// after it, so the two steps may not be exchanged.
CVXRect CVXDrawRef::ToLayer(const CVXRect& world) const
{
    if (!m_placement)
        return world;
    CVXRect r = world;
    // Offsets lie within the coordinate limit, so their negation cannot overflow.
    r.OffsetSaturated(-m_placement->GetXOffset(), -m_placement->GetYOffset());
    if (!m_offsetOnly) {
        const CVXOrthoTransformMatrix& m = m_placement->GetTransformMatrix();
        int32_t x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.bottom;
        m.UnTransform(x0, y0);
        m.UnTransform(x1, y1);
        r = {x0, y0, x1, y1};
        // A turn or mirror can exchange the corners: mirrored in x, left 10 and right 20 become
        // -10 and -20, which has to be put in order again.
        r.Normalize();
    }
    return r;
}

// ---- lines ----

const CVXLineObj* CVXLineRef::GetContinuation() const
{
    if (!IsArc())
        return nullptr;
    const CVXLineChunk& chunk = *List().GetChunk(m_chunk);
    // The continuation is the next slot of the same chunk. A head in the last slot therefore
    // yields null, and callers have to allow for that even when IsArc is true.
    return m_slot + 1 < chunk.GetCount() ? &chunk[m_slot + 1] : nullptr;
}

// Yields the start or end in world coordinates for each of the record layouts, or zeros without a
// current object. The single coordinate getters below call it and drop the half they do not need.
void CVXLineRef::Corner(bool end, int32_t* x, int32_t* y) const
{
    if (!HasCurrent()) {
        *x = *y = 0;
        return;
    }
    const CVXLineObj& o = Current();
    // Tested first, because a test point has one position and gives the same answer for start and
    // end.
    if (o.IsTestPoint()) {
        *x = o.x0;
        *y = o.x1;
    } else if (const CVXLineObj* c = GetContinuation()) {
        *x = end ? c->ContXEnd() : o.x0;
        *y = end ? c->ContYEnd() : o.x1;
    } else {
        *x = end ? o.x1 : o.x0;
        *y = end ? o.y1 : o.y0;
    }
    Show(*x, *y);
}

int32_t CVXLineRef::GetXStart() const
{
    int32_t x, y;
    Corner(false, &x, &y);
    return x;
}
int32_t CVXLineRef::GetYStart() const
{
    int32_t x, y;
    Corner(false, &x, &y);
    return y;
}
int32_t CVXLineRef::GetXEnd() const
{
    int32_t x, y;
    Corner(true, &x, &y);
    return x;
}
int32_t CVXLineRef::GetYEnd() const
{
    int32_t x, y;
    Corner(true, &x, &y);
    return y;
}

int32_t CVXLineRef::GetXCenter() const
{
    const CVXLineObj* c = GetContinuation();
    // A line has no centre, so the middle of its ends is used. The getters have applied the
    // placement already, and the 64 bit sum keeps two large coordinates from overflowing.
    if (!c)
        return int32_t((int64_t(GetXStart()) + GetXEnd()) / 2);
    int32_t x = c->ContXCenter(), y = c->ContYCenter();
    Show(x, y);
    return x;
}

int32_t CVXLineRef::GetYCenter() const
{
    const CVXLineObj* c = GetContinuation();
    if (!c)
        return int32_t((int64_t(GetYStart()) + GetYEnd()) / 2);
    int32_t x = c->ContXCenter(), y = c->ContYCenter();
    Show(x, y);
    return y;
}

bool CVXLineRef::IsArc360() const
{
    if (!HasCurrent())
        return false;
    const CVXLineObj* c = GetContinuation();
    // Compares the stored coordinates, before any placement, since a circle is marked by a start
    // and end that are exactly equal.
    return c && Current().x0 == c->ContXEnd() && Current().x1 == c->ContYEnd();
}

bool CVXLineRef::GetIsClockwise() const
{
    if (!HasCurrent())
        return false;
    const bool cw = Current().GetIsClockwise();
    // A mirrored placement reverses the direction in which an arc is seen, while turns and offsets
    // keep it.
    const bool mirrored = m_placement && !m_offsetOnly && m_placement->GetTransformMatrix().IsMirrored();
    return mirrored ? !cw : cw;
}

double CVXLineRef::GetIncludedRadians() const
{
    if (!IsArc())
        return 0;
    // Has to come before the angles are compared, as a full circle starts and ends at the same
    // angle and would come out as zero.
    if (IsArc360())
        return TWO_PI;
    // Points and direction are both taken as placed. Mixing stored and placed values would give
    // the rest of the circle under a mirrored placement.
    const double xc = GetXCenter(), yc = GetYCenter();
    const double a0 = std::atan2(GetYStart() - yc, GetXStart() - xc);
    const double a1 = std::atan2(GetYEnd() - yc, GetXEnd() - xc);
    return GetIsClockwise() ? NormAngle(a0 - a1) : NormAngle(a1 - a0);
}

uint32_t CVXLineRef::GetRadius() const
{
    const CVXLineObj* c = GetContinuation();
    // This is the radius stored in the continuation, not one computed from the points, so code
    // that moves the start or centre must keep it up to date.
    return c ? c->ContRadius() : 0;
}

void CVXLineRef::SetCompensation(int comp)
{
    if (!HasCurrent())
        return;
    // Read before the write, because Changed is given the code the object had before. The other
    // setters keep the same order.
    const unsigned old = Current().GetEditCode();
    Current().SetCompensation(comp);
    Changed(old);
}

void CVXLineRef::SetNetPointType(int t)
{
    if (!HasCurrent())
        return;
    const unsigned old = Current().GetEditCode();
    Current().SetNetPointType(t);
    Changed(old);
}

// Sets one coordinate given in world terms. It fetches the whole corner, replaces one half and
// converts the pair back to layer coordinates.
bool CVXLineRef::SetCoordinate(bool end, bool isY, int32_t v)
{
    if (!HasCurrent())
        return false;
    int32_t x, y;
    Corner(end, &x, &y);
    (isY ? y : x) = v;
    // Nothing has been written yet, so a placement that cannot be undone or a value out of range
    // leaves the object unchanged.
    if (!Unshow(x, y) || !VXIsStorableCoord(x) || !VXIsStorableCoord(y))
        return false;
    CVXLineObj& o = Current();
    const unsigned old = o.GetEditCode();
    if (o.IsTestPoint()) {
        // A test point has a single position, so setting its start or its end moves the same
        // point.
        o.x0 = x;
        o.x1 = y;
    } else if (o.IsArcHead()) {
        CVXLineObj& c = (*List().GetChunk(m_chunk))[m_slot + 1];
        // Moving the end of an arc leaves the radius alone. The end x lies in w2 and the end y in
        // y0 of the continuation, as MakeArc writes them.
        if (end) {
            c.w2 = uint32_t(x);
            c.y0 = y;
        } else {
            o.x0 = x;
            o.x1 = y;
            // The radius follows the start point.
            const double r = std::hypot(double(x) - c.ContXCenter(), double(y) - c.ContYCenter());
            // Limited to the coordinate limit and split into 16 bit halves, the same way
            // UpdateRadius does it.
            const uint32_t radius = r > double(kVXCoordLimit) ? uint32_t(kVXCoordLimit) : uint32_t(std::llround(r));
            c.w0 = uint16_t(radius & 0xFFFF);
            c.w1 = uint16_t(radius >> 16);
        }
    } else if (end) {
        o.x1 = x;
        o.y1 = y;
    } else {
        o.x0 = x;
        o.y0 = y;
    }
    Changed(old);
    return true;
}

bool CVXLineRef::SetXStart(int32_t v) { return SetCoordinate(false, false, v); }
bool CVXLineRef::SetYStart(int32_t v) { return SetCoordinate(false, true, v); }
bool CVXLineRef::SetXEnd(int32_t v) { return SetCoordinate(true, false, v); }
bool CVXLineRef::SetYEnd(int32_t v, int) { return SetCoordinate(true, true, v); }

// The box in layer coordinates, without the placement that GetBoundBox applies. The first argument
// is 1 for lines and 0 for points.
CVXRect CVXLineRef::ObjectBox() const { return m_layer->ObjectExtents(1, m_chunk, m_slot); }

// Either pointer may be null. The box is the layer's extents of the object moved through the
// placement, while ballStick spans only the two end points, so the bulge of an arc is not in it.
bool CVXLineRef::GetBoundBox(CVXRect* box, CVXRect* ballStick) const
{
    if (!HasCurrent())
        return false;
    CVXRect r = m_layer->ObjectExtents(1, m_chunk, m_slot);
    if (m_placement)
        m_placement->TransformAndOffset(r);
    if (box)
        *box = r;
    if (ballStick) {
        CVXRect c = CVXRect::Empty();
        c.Include(GetXStart(), GetYStart());
        c.Include(GetXEnd(), GetYEnd());
        *ballStick = c;
    }
    return true;
}

int32_t CVXLineRef::GetToolWidth() const
{
    const CVXTool* t = GetTool();
    if (const auto* a = dynamic_cast<const CVXApertureOrDrillTool*>(t))
        return a->GetWidth();
    // For other tools the right edge is doubled, which equals the width when the bounds are
    // centred on the origin.
    return t ? t->GetBoundRect().right * 2 : 0;
}

bool CVXLineRef::HitTest(CVXPoint p, int tolerance, int) const
{
    if (!HasCurrent())
        return false;
    // Half the drawn width plus the tolerance: width 200 and tolerance 50 reach 150 from the
    // centreline. A negative tolerance counts as zero.
    const double reach = GetToolWidth() / 2.0 + std::max(tolerance, 0);
    if (IsTestPoint())
        return std::hypot(double(p.x) - GetXStart(), double(p.y) - GetYStart()) <= reach;
    if (!IsArc())
        return DistanceToSegment(p.x, p.y, GetXStart(), GetYStart(), GetXEnd(), GetYEnd()) <= reach;
    const double xc = GetXCenter(), yc = GetYCenter();
    const double r = std::hypot(double(GetXStart()) - xc, double(GetYStart()) - yc);
    // First the distance from the circle decides, whatever the angle; only then is it worth asking
    // whether the point lies along the drawn part.
    if (std::abs(std::hypot(p.x - xc, p.y - yc) - r) > reach)
        return false;
    if (IsArc360())
        return true;
    const double a0 = std::atan2(GetYStart() - yc, GetXStart() - xc);
    const double a = std::atan2(p.y - yc, p.x - xc);
    const double sweep = GetIncludedRadians();
    // The angle from the start to the point, measured in the arc's own direction so that it can be
    // compared with the sweep.
    const double d = GetIsClockwise() ? NormAngle(a0 - a) : NormAngle(a - a0);
    // A point beyond the sweep still counts when it is within reach of either end, which gives the
    // arc round ends.
    return d <= sweep || std::hypot(double(p.x) - GetXEnd(), double(p.y) - GetYEnd()) <= reach ||
           std::hypot(double(p.x) - GetXStart(), double(p.y) - GetYStart()) <= reach;
}

QString CVXLineRef::GetStrProperties() const
{
    if (!HasCurrent())
        return {};
    const CVXTool* t = GetTool();
    const QString tool = t ? t->GetStrShortText() : QStringLiteral("undefined tool");
    QString kindText = IsTestPoint() ? QStringLiteral("Test point") : (IsArc() ? QStringLiteral("Arc") : QStringLiteral("Line"));
    QString s = QStringLiteral("%1 %2 %3").arg(kindText, tool, Length(m_job, GetToolWidth()));
    s += QStringLiteral(" from (%1, %2)").arg(Coord(m_job, GetXStart()), Coord(m_job, GetYStart()));
    if (!IsTestPoint())
        s += QStringLiteral(" to (%1, %2)").arg(Coord(m_job, GetXEnd()), Coord(m_job, GetYEnd()));
    // A net code of zero is left out of the text.
    if (GetNetCode())
        s += QStringLiteral(" net %1").arg(GetNetCode());
    return s;
}

// ---- points ----

int32_t CVXPointRef::GetX() const
{
    if (!HasCurrent())
        return 0;
    // Both coordinates are loaded because a turned placement makes the shown x from the stored y.
    int32_t x = Current().x0, y = Current().y;
    Show(x, y);
    return x;
}

int32_t CVXPointRef::GetY() const
{
    if (!HasCurrent())
        return 0;
    int32_t x = Current().x0, y = Current().y;
    Show(x, y);
    return y;
}

bool CVXPointRef::SetX(int32_t v)
{
    if (!HasCurrent())
        return false;
    int32_t x = v, y = GetY();
    // Unshow succeeds only for plain offsets, where x and y do not mix. That is why testing and
    // writing x alone is enough, and the same holds for SetY.
    if (!Unshow(x, y) || !VXIsStorableCoord(x))
        return false;
    const unsigned old = Current().GetEditCode();
    Current().x0 = x;
    Changed(old);
    return true;
}

bool CVXPointRef::SetY(int32_t v)
{
    if (!HasCurrent())
        return false;
    int32_t x = GetX(), y = v;
    if (!Unshow(x, y) || !VXIsStorableCoord(y))
        return false;
    const unsigned old = Current().GetEditCode();
    Current().y = y;
    Changed(old);
    return true;
}

void CVXPointRef::SetCovered(bool on)
{
    if (!HasCurrent())
        return;
    const unsigned old = Current().GetEditCode();
    Current().SetCovered(on);
    Changed(old);
}

void CVXPointRef::SetTestPoint(bool on)
{
    if (!HasCurrent())
        return;
    const unsigned old = Current().GetEditCode();
    Current().SetTestPoint(on);
    Changed(old);
}

void CVXPointRef::SetNetPointType(int t)
{
    if (!HasCurrent())
        return;
    const unsigned old = Current().GetEditCode();
    Current().SetNetPointType(t);
    Changed(old);
}

QString CVXPointRef::GetStrNetPointType() const
{
    return HasCurrent() ? GetStrNetPointType(IsCovered(), IsTestPoint(), GetNetPointType()) : QString();
}

QString CVXPointRef::GetStrNetPointType(bool covered, bool testPoint, int role)
{
    static const char* const roles[] = {"Middle", "End", "Isolated", "Loop"};
    // The mask keeps the index inside the table, so role 5 reads as 1, "End". With both flags set
    // the text is "End (Test) (Covered)".
    QString s = QLatin1String(roles[role & 3]);
    if (testPoint)
        s += QStringLiteral(" (Test)");
    if (covered)
        s += QStringLiteral(" (Covered)");
    return s;
}

CVXRect CVXPointRef::ObjectBox() const { return m_layer->ObjectExtents(0, m_chunk, m_slot); }

bool CVXPointRef::GetBoundBox(CVXRect* box, CVXRect* ballStick) const
{
    if (!HasCurrent())
        return false;
    CVXRect r = m_layer->ObjectExtents(0, m_chunk, m_slot);
    if (m_placement)
        m_placement->TransformAndOffset(r);
    if (box)
        *box = r;
    if (ballStick)
        *ballStick = CVXRect(GetX(), GetY(), GetX(), GetY());
    return true;
}

int32_t CVXPointRef::GetToolWidth() const
{
    const CVXTool* t = GetTool();
    if (const auto* a = dynamic_cast<const CVXApertureOrDrillTool*>(t))
        return a->GetWidth();
    return t ? t->GetBoundRect().right * 2 : 0;
}

// Tests the placed bounding box grown by the tolerance, not the shape, so a click in the corner of
// a round pad's box is a hit.
bool CVXPointRef::HitTest(CVXPoint p, int tolerance, int) const
{
    CVXRect box;
    if (!GetBoundBox(&box))
        return false;
    box.InflateRect(std::max(tolerance, 0), std::max(tolerance, 0));
    return box.IsInside(p);
}

QString CVXPointRef::GetStrProperties() const
{
    if (!HasCurrent())
        return {};
    const CVXTool* t = GetTool();
    // The layer decides between hole and pad, but a part is named as a part on whatever layer it
    // lies.
    QString what = GetIsPart() ? QStringLiteral("Part") : (m_layer->IsHoleOrRoutLayer() ? QStringLiteral("Hole") : QStringLiteral("Pad"));
    QString s = what + QLatin1Char(' ');
    if (GetIsPart()) {
        s += m_layer->GetPartText(Current().partText);
    } else if (t) {
        s += t->GetStrShortText();
        if (const auto* a = dynamic_cast<const CVXApertureOrDrillTool*>(t))
            s += QLatin1Char(' ') + a->GetStrShape() + QLatin1Char(' ') + Length(m_job, a->GetWidth());
    } else {
        s += QStringLiteral("undefined tool");
    }
    s += QStringLiteral(" at (%1, %2)").arg(Coord(m_job, GetX()), Coord(m_job, GetY()));
    if (GetNetCode())
        s += QStringLiteral(" net %1").arg(GetNetCode());
    return s;
}

CVXCustomToolIterator CVXPointRef::GetCustomToolIterator(int throughPlacement) const
{
    if (!HasCurrent())
        return {};
    const CVXCustomToolDescription* desc = nullptr;
    // An outline comes from the tool's custom description or from a component's package. With
    // neither, desc stays null and is passed on as such.
    if (const auto* a = dynamic_cast<const CVXApertureOrDrillTool*>(GetTool()))
        desc = a->GetConstCustomToolDescription(0);
    else if (const auto* c = dynamic_cast<const CVXComponent*>(GetTool()))
        desc = c->GetPackage() ? &c->GetPackage()->outline : nullptr;
    const CVXPointObj& o = Current();
    // The position is given in layer coordinates; the placement goes along only when the caller
    // asks for it, otherwise the shapes stay in the layer's system.
    return CVXCustomToolIterator(desc, {o.x0, o.y}, o.GetOrientFlags(), o.GetRotationMilliDegrees(),
                                 throughPlacement ? m_placement : nullptr);
}

// The result is in layer coordinates, since no placement is applied. The records are copied first,
// so the wrappers built here do not refer to the stored ones.
CVXRect CVXLineRef::GetCenterlineExtents() const
{
    if (!HasCurrent())
        return CVXRect::Empty();
    CVXLineObj head = Current();
    if (head.IsTestPoint())
        return CVXTestpointObj(head).GetCenterlineExtents();
    if (const CVXLineObj* c = GetContinuation()) {
        CVXLineObj cont = *c;
        return CVXArcObj(head, cont).GetCenterlineExtents();
    }
    return head.GetCenterlineExtents();
}
