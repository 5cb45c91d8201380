// The building blocks of a resource part's tree: unit collections, unit
// elements with their "ID", the group of nodes that every graphic unit
// starts with, and the bindings that the units' own fields need (values
// held in std::optional, records whose end hook takes the enclosing unit).
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/schema/SchemaBuilder.h"

#include <cstdint>
#include <optional>

class CXPLSchemaSet;

// A unit collection element under the resource part's root: a new
// collection appended to the part's collections, taking the part as its
// resource and owner when it starts.
XPLElementRef BuildUnitCollectionSchema(XPLElementRef& root, const wchar_t* name, const XPLGate& gate);

// The element of a unit that is not graphic: a new T appended to the
// collection's units, which takes the collection as owner when it starts,
// with the end hook and the required "ID".
template <typename T, typename R>
XPLElementRef BuildUnitElement(XPLElementRef& collection, const wchar_t* name, uint32_t occurrence,
                               int (T::*endHook)(R), const XPLGate& gate = XPLGate())
{
    XPLElementRef unit = collection.Element(name, occurrence, gate);
    unit.template New<T>().Append(&CXPLBaseUnitCollection::Units).OnStart(&CXPLBaseUnit::BindOwner);
    unit.OnEnd(endHook);
    unit.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLBaseUnit::ID);
    return unit;
}

// The element of a graphic unit with the nodes every graphic unit starts
// with: "ID", "Name", "Invisible", "Alpha", "Actions", "Annot" and, from
// version 1.1, "CustomObject". No object, binding or hooks.
XPLElementRef BuildUnitCommonSchema(CXPLSchemaSet& set, XPLElementRef& parent, const wchar_t* name,
                                    uint32_t occurrence, const XPLGate& gate = XPLGate());

// A graphic unit element (optional repeated) with a new T appended to the
// collection's units, its start hook and no end hook yet.
template <typename T>
XPLElementRef BuildGraphicUnitElement(CXPLSchemaSet& set, XPLElementRef& collection, const wchar_t* name,
                                      const XPLGate& gate = XPLGate())
{
    XPLElementRef unit = BuildUnitCommonSchema(set, collection, name, kXPLOptionalRepeated, gate);
    unit.template New<T>().Append(&CXPLBaseUnitCollection::Units).OnStart(&CXPLBaseUnit::BindOwner);
    return unit;
}

// A value read into a std::optional member: the optional is engaged when
// the node opens and its value converted from the text.
template <typename Owner, typename T>
class CXPLOptionalMemberFactory final : public IXPLParserObjectFactory {
public:
    explicit CXPLOptionalMemberFactory(std::optional<T> Owner::*member) : Member(member) {}
    void* Create(void* parent) override
    {
        if (parent == nullptr)
            return nullptr;
        std::optional<T>& value = static_cast<Owner*>(parent)->*Member;
        value.emplace();
        return &*value;
    }
    void Commit(void** value) override {}
    void Destroy(void** value) override {}

    std::optional<T> Owner::*const Member;
};

template <typename Owner, typename T>
XPLElementRef& BindOptionalMember(XPLElementRef& node, std::optional<T> Owner::*member)
{
    return node.WithFactory(new CXPLOptionalMemberFactory<Owner, T>(member)).template Text<T>();
}

// A hook that is not a member of the element's value: a plain function of
// the value and the enclosing value.
template <typename Value, typename Parent>
class CXPLFunctionHook final : public IXPLParserFuncPtr {
public:
    using Function = int (*)(Value*, Parent*);
    explicit CXPLFunctionHook(Function function) : Call(function) {}
    int Invoke(void* object, void* argument) override
    {
        if (object == nullptr)
            return kXPLFailure;
        return Call(static_cast<Value*>(object), static_cast<Parent*>(argument));
    }

    const Function Call;
};

template <typename Value, typename Parent>
XPLElementRef& OnEndCall(XPLElementRef& element, int (*function)(Value*, Parent*))
{
    if (!element.IsNull())
        element.Get()->SetEndHook(new CXPLFunctionHook<Value, Parent>(function));
    return element;
}
