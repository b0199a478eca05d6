#pragma once
// References bound to a kind of tool list: traces and routs over the line reference, pads,
// holes and part placements over the pad reference. They add typed access to the layer's list
// and the current object's tool, and the constructors that set a reference on one object.
// Walking is the data model's: these classes add nothing per object.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "vxdb/vxdrawref.h"
#include "vxdb/vxtool.h"

// The (chunk, slot) of a record that lives in a layer's chunk list; false when it is not there.
// Address ranges are compared through std::less, which orders unrelated pointers too.
template <class Obj>
bool VXFindRecordInChunks(const VXChunkList<Obj>& list, const Obj* record, int32_t* chunk, int32_t* slot)
{
    if (!record)
        return false;
    const std::less<const Obj*> before;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const VXChunk<Obj>& ch = *list.GetChunk(c);
        const Obj* first = ch.data();
        const Obj* end = first + ch.GetCount();
        if (!before(record, first) && before(record, end)) {
            *chunk = c;
            *slot = int32_t(record - first);
            return true;
        }
    }
    return false;
}

// What the typed references add to a line or pad reference: placing it on a given record, and
// typed access to the layer's list and the current object's tool.
template <class Base, class Obj, class ToolListT, class ToolT>
class VXTypedRef : public Base {
public:
    using Base::Base;

    // Sets the reference on a record of its layer; false (and before the first) when the
    // record is not one of the layer's.
    bool SetCurrentObject(const Obj* object)
    {
        int32_t c = -1, s = -1;
        if (this->m_layer && VXFindRecordInChunks(Records(*this->m_layer), object, &c, &s)) {
            this->SetCurrent(c, s);
            return true;
        }
        this->GoBeforeFirst();
        return false;
    }

    // The layer's tool list when it is of this reference's kind, else null.
    ToolListT* GetToolList() const
    {
        return this->m_layer ? dynamic_cast<ToolListT*>(this->m_layer->GetToolList()) : nullptr;
    }
    // The current object's tool; null when the list is of another kind or the tool number is
    // not below its count.
    ToolT* GetTool() const
    {
        const ToolListT* list = GetToolList();
        return list && this->HasCurrent() ? list->GetTool(this->GetToolNumber()) : nullptr;
    }

private:
    static decltype(auto) Records(CVXDataLayer& layer)
    {
        if constexpr (std::is_same_v<Obj, CVXLineObj>)
            return layer.Lines();
        else
            return layer.Points();
    }
};

// A trace (CVXAperList, CVXAperture) or a rout path (CVXDrillRack, CVXDrill).
template <class ToolListT, class ToolT>
class CVXTraceOrRoutRef final : public VXTypedRef<CVXLineRef, CVXLineObj, ToolListT, ToolT> {
public:
    // A reference to one given object, without masks: it stands on that object, and Next goes
    // on from there. An object that is not in the layer leaves the reference before the first.
    CVXTraceOrRoutRef(const CVXLineObj* object, CVXDataLayer* layer, VXPlacementArg placement = 1)
        : VXTypedRef<CVXLineRef, CVXLineObj, ToolListT, ToolT>(layer, 0, placement, 0, 1, 0)
    {
        this->SetCurrentObject(object);
    }

    std::unique_ptr<CVXDrawRef> Clone() const override { return std::make_unique<CVXTraceOrRoutRef>(*this); }
};

// A pad (CVXAperList, CVXAperture), a hole (CVXDrillRack, CVXDrill) or a part placement
// (CVXBOM, CVXComponent).
template <class ToolListT, class ToolT>
class CVXPadOrHoleOrPartRef final : public VXTypedRef<CVXPadRef, CVXPointObj, ToolListT, ToolT> {
public:
    CVXPadOrHoleOrPartRef(CVXDataLayer* layer, unsigned require = 0, VXPlacementArg placement = {},
                          unsigned exclude = 0, int includeHidden = 1, int plating = 0)
        : VXTypedRef<CVXPadRef, CVXPointObj, ToolListT, ToolT>(layer, require, placement, exclude,
                                                                includeHidden, plating)
    {
    }

    std::unique_ptr<CVXDrawRef> Clone() const override { return std::make_unique<CVXPadOrHoleOrPartRef>(*this); }
};

using CVXTraceRef = CVXTraceOrRoutRef<CVXAperList, CVXAperture>;
using CVXRoutRef = CVXTraceOrRoutRef<CVXDrillRack, CVXDrill>;
// The pad form has no short name of its own: CVXPadRef names the data model's base class.
using CVXAperturePadRef = CVXPadOrHoleOrPartRef<CVXAperList, CVXAperture>;
using CVXHoleRef = CVXPadOrHoleOrPartRef<CVXDrillRack, CVXDrill>;
using CVXPartRef = CVXPadOrHoleOrPartRef<CVXBOM, CVXComponent>;
