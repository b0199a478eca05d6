// Physical layers: a board layer's settings, and what it shows of the data layers placed on it.

#include "vxdb/vxlayer.h"

#include <utility>

#include "vxdb/vxjob.h"

// Slot 0 is special throughout: it starts as type 1 on side 3, never counts as a placeholder, and
// DeleteContents leaves it alone.
CVXPhysicalLayer::CVXPhysicalLayer(CVXJob* job, int slot) : m_job(job), m_slot(slot)
{
    if (slot == 0) {
        m_type = 1;
        m_side = 3;
        m_name = QStringLiteral("Through");
    }
}

QString CVXPhysicalLayer::GetStrText() const
{
    return m_name.isEmpty() ? GetStrShortText() : GetStrShortText() + QLatin1Char(' ') + m_name;
}

// Like the other range-checked setters, refuses a bad value by returning false, with the old value
// and the job's version untouched.
bool CVXPhysicalLayer::SetType(int type)
{
    if (type < 0 || type > 19)
        return false;
    m_type = type;
    ChangeVersion();
    return true;
}

QString CVXPhysicalLayer::GetTypeNameForType(int type)
{
    // The position in this table is the type number, so entries must keep their order, and a new
    // one also needs the limits here and in SetType raised.
    static const char* const names[20] = {"Undefined",     "Through",       "Signal",
                                          "Solder Mask",   "Silk Screen",   "Solder Paste",
                                          "Parts",         "Mechanical",    "Board Outline",
                                          "Dielectric",    "Documentation", "Rout/Score",
                                          "Probe Points",  "Peelable Mask", "Carbon Ink",
                                          "Coverlay",      "Power/Ground Plane", "Mixed Signal/Plane",
                                          "Drawing",       "Other"};
    return type >= 0 && type < 20 ? QString::fromLatin1(names[type]) : QString();
}

bool CVXPhysicalLayer::SetSide(int side)
{
    if (side < 0 || side > 3)
        return false;
    m_side = side;
    ChangeVersion();
    return true;
}

bool CVXPhysicalLayer::SetSignalType(int t)
{
    if (t < 0 || t > 2)
        return false;
    m_signal = t;
    ChangeVersion();
    return true;
}

// True for exactly the settings DeleteContents leaves behind; the two explorer fields are not
// considered.
bool CVXPhysicalLayer::IsPlaceholder() const
{
    if (m_slot == 0)
        return false;
    return m_name.isEmpty() && m_type == 0 && m_side == 3 && m_signal == 0 && m_facesDown == 0 && m_spare == 0;
}

// The common filter behind the view state and colour methods: layers explicitly on this slot that
// are neither blank nor hole or rout layers. With no job it visits nothing.
template <class F>
void CVXPhysicalLayer::ForEachShownDataLayer(F f) const
{
    if (!m_job)
        return;
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXDataLayer* d = m_job->GetNthDataLayer(i);
        if (d && d->IsExplicitlyOnNthPhysicalLayer(m_slot) && !d->IsHoleOrRoutLayer() && !d->IsBlank())
            f(d);
    }
}

// Counts hole and rout layers too, so this can be true while ForEachShownDataLayer visits none.
bool CVXPhysicalLayer::ContainsAnyDataLayer() const
{
    if (!m_job)
        return false;
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer* d = m_job->GetNthDataLayer(i);
        if (d && !d->IsBlank() && d->IsExplicitlyOnNthPhysicalLayer(m_slot))
            return true;
    }
    return false;
}

// Any polarity other than positive counts, and hole and rout layers are included.
bool CVXPhysicalLayer::ContainsNegativeDataLayers() const
{
    if (!m_job)
        return false;
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer* d = m_job->GetNthDataLayer(i);
        if (d && d->IsExplicitlyOnNthPhysicalLayer(m_slot) && d->GetPolarity() != kVXPolarityPositive)
            return true;
    }
    return false;
}

// Hole and rout layers keep their view state in these calls, because the filter passes them over.
void CVXPhysicalLayer::SetDataLayersViewOnly() { ForEachShownDataLayer([](CVXDataLayer* d) { d->SetViewState(kVXViewOnly); }); }
void CVXPhysicalLayer::SetDataLayersHidden() { ForEachShownDataLayer([](CVXDataLayer* d) { d->SetViewState(kVXViewHidden); }); }
void CVXPhysicalLayer::SetDataLayersEditable() { ForEachShownDataLayer([](CVXDataLayer* d) { d->SetViewState(kVXViewEditable); }); }

// Only hidden layers change, so an editable layer stays editable, which SetDataLayersViewOnly
// would not allow.
void CVXPhysicalLayer::SetHiddenDataLayersVisible()
{
    ForEachShownDataLayer([](CVXDataLayer* d) {
        if (d->GetViewState() == kVXViewHidden)
            d->SetViewState(kVXViewOnly);
    });
}

// Hidden layers stay hidden; only editable ones step down to view only.
void CVXPhysicalLayer::SetEditableDataLayersNonEditable()
{
    ForEachShownDataLayer([](CVXDataLayer* d) {
        if (d->GetViewState() == kVXViewEditable)
            d->SetViewState(kVXViewOnly);
    });
}

// Returns 0 for none, 1 for all and 2 for a mixture, so 2 visible out of 3 gives 2.
int CVXPhysicalLayer::AreDataLayersVisible() const
{
    int total = 0, yes = 0;
    ForEachShownDataLayer([&](CVXDataLayer* d) {
        ++total;
        yes += d->GetViewState() != kVXViewHidden;
    });
    // Testing for zero first makes a slot with no shown layers answer 0; otherwise 0 of 0 would
    // pass for all.
    return yes == 0 ? 0 : (yes == total ? 1 : 2);
}

// Uses the same 0, 1, 2 scale as AreDataLayersVisible; a layer that is view only counts as not
// editable.
int CVXPhysicalLayer::AreDataLayersEditable() const
{
    int total = 0, yes = 0;
    ForEachShownDataLayer([&](CVXDataLayer* d) {
        ++total;
        yes += d->GetViewState() == kVXViewEditable;
    });
    return yes == 0 ? 0 : (yes == total ? 1 : 2);
}

void CVXPhysicalLayer::SetDataLayersLineColor(int colour, int)
{
    ForEachShownDataLayer([colour](CVXDataLayer* d) { d->SetLineColor(colour); });
}

void CVXPhysicalLayer::SetDataLayersPointColor(int colour, int)
{
    ForEachShownDataLayer([colour](CVXDataLayer* d) { d->SetPointColor(colour); });
}

// Clears this layer's own settings only. Data layers keep their membership, which is stored with
// them.
void CVXPhysicalLayer::DeleteContents()
{
    if (m_slot == 0)
        return;
    m_name.clear();
    m_type = 0;
    m_side = 3;
    m_signal = 0;
    m_facesDown = 0;
    m_spare = 0;
    explorerShown = explorerSelected = 0;
    ChangeVersion();
}

// Tells the job twice: once that it changed as a whole, and once which slot did. A layer without a
// job reports nothing.
void CVXPhysicalLayer::ChangeVersion(bool changed)
{
    if (changed && m_job) {
        m_job->ChangeVersion();
        m_job->NotePhysicalLayerChanged(m_slot);
    }
}

// The job and slot stay as they are, which lets Merge copy settings from another job into a
// different slot.
void CVXPhysicalLayer::CopySettings(const CVXPhysicalLayer& other)
{
    m_name = other.m_name;
    m_type = other.m_type;
    m_side = other.m_side;
    m_signal = other.m_signal;
    m_facesDown = other.m_facesDown;
    m_spare = other.m_spare;
    explorerShown = other.explorerShown;
    explorerSelected = other.explorerSelected;
    ChangeVersion();
}

// Data layers record membership by slot number, so they stay with the slot while the settings
// trade places. Job and slot number are not swapped.
void CVXPhysicalLayer::SwapContents(CVXPhysicalLayer& o)
{
    std::swap(m_name, o.m_name);
    std::swap(m_type, o.m_type);
    std::swap(m_side, o.m_side);
    std::swap(m_signal, o.m_signal);
    std::swap(m_facesDown, o.m_facesDown);
    std::swap(m_spare, o.m_spare);
    std::swap(explorerShown, o.explorerShown);
    std::swap(explorerSelected, o.explorerSelected);
    ChangeVersion();
}
