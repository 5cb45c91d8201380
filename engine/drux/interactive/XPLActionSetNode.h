// The node of a Set operation bound to one graphic reference: before the
// reference is drawn it gives one attribute the operation's value, after
// the drawing it puts back the value the model had, so that between two
// drawings the model holds its own values while the page shows the new
// ones. The value to put back is read anew each time the new value is
// applied, so an edit made between two drawings is kept.
//
// Nodes are made from a reference and a resolved attribute record by
// CreateActionSetNode, through the same attribute table and bindings as
// the animation time nodes (XPLAttrBinding.h), and belong to the
// reference's animation state.
#pragma once

#include "drux/interactive/XPLAttrBinding.h"

#include <cstdint>

class CXPLGraphicRef;
struct XPLSETATTRIBUTEOP;

class IXPLActionSetNode {
public:
    IXPLActionSetNode() = default;
    IXPLActionSetNode(const IXPLActionSetNode&) = delete;
    IXPLActionSetNode& operator=(const IXPLActionSetNode&) = delete;
    virtual ~IXPLActionSetNode() = default;

    // Saves the attribute's value and sets the new one: 1, or 0 when the
    // node is inert.
    virtual int ApplyNew() = 0;
    // Puts back the value saved by the last ApplyNew: 1, or 0 when there
    // is nothing to put back.
    virtual int Restore() = 0;
    // When the object whose attribute the node sets is the unit of the ID,
    // the node drops it and is inert from then on.
    virtual void ForgetTarget(int64_t unitID) = 0;
    // Writes a value of the node's value type (`value` points to one): 1,
    // or 0 without target or setter, or for an inert binding.
    virtual int Apply(const void* value) = 0;
};

template <typename Unit, typename Value, typename Arg>
class CXPLActionSetNode : public IXPLActionSetNode {
public:
    CXPLActionSetNode(Unit* target, const XPLAttrAccess<Unit, Value, Arg>* access, int32_t kind, uint32_t index)
    {
        Bound.Target = target;
        Bound.Access = access;
        Bound.Kind = kind;
        Bound.Index = index;
        Bound.Read(SavedValue);
    }

    int ApplyNew() override
    {
        if (!Bound.Usable(true))
            return 0;
        Bound.Read(SavedValue);
        m_savedOwned = Bound.Owned();
        m_applied = Bound.Write(NewValue);
        return m_applied ? 1 : 0;
    }
    int Restore() override
    {
        if (!m_applied)
            return 0;
        m_applied = false;
        const bool done = Bound.Write(SavedValue);
        if (!m_savedOwned)
            Bound.DropOwn();
        return done ? 1 : 0;
    }
    void ForgetTarget(int64_t unitID) override
    {
        if (Bound.Target != nullptr && Bound.Target->ID == unitID) {
            Bound.Target = nullptr;
            m_applied = false;
        }
    }
    int Apply(const void* value) override
    {
        return value != nullptr && Bound.Write(*static_cast<const Value*>(value)) ? 1 : 0;
    }

    XPLAttrBinding<Unit, Value, Arg> Bound;
    Value SavedValue{};
    Value NewValue{};

private:
    bool m_applied = false;
    bool m_savedOwned = true;
};

// The node of one record for one reference, or null: no unit placed, an
// identifier of 0, an attribute the placed unit does not have, an element
// index the unit does not hold, an empty value, or a value text that must
// read and does not. The caller owns the node.
IXPLActionSetNode* CreateActionSetNode(CXPLGraphicRef* reference, const XPLSETATTRIBUTEOP* record);
