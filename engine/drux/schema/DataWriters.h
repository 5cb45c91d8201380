// Value writers, link writers and element hooks.
//
// CXPLTextDataWriter<T> converts an attribute value or a text content into a
// T through the overload XPLConvertText(T*, const XMLSAXValue&): the value
// types and enumerations of the format have theirs in ValueTypes.h and
// Enumerations.h; a model class with a text form declares its own beside the
// class, where argument-dependent lookup finds it.
//
// All four families hold only constant data and keep nothing between calls.
#pragma once

#include "drux/schema/Enumerations.h"
#include "drux/schema/ParserBindings.h"
#include "drux/schema/ValueTypes.h"

#include <type_traits>
#include <vector>

template <typename T>
class CXPLTextDataWriter final : public IXPLParserDataWriter {
public:
    int Write(void* target, const XMLSAXValue* value) override
    {
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        return XPLConvertText(static_cast<T*>(target), *value);
    }
};

// Stores the object that the value carries into the Owner's pointer member.
// The pointer that the member held before is neither freed nor kept.
template <typename Owner, typename T>
class CXPLMemberVarDataWriter final : public IXPLParserDataWriter {
public:
    explicit CXPLMemberVarDataWriter(T* Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        static_cast<Owner*>(target)->*Member = static_cast<T*>(XPLObjectOf(*value));
        return kXPLOK;
    }

    T* Owner::*const Member;
};

// Stores a new object that the node's own factory made (`new T`) into the
// Owner's pointer member, and frees the object an earlier element left
// there. An element whose checks failed is not marked seen, so a second
// element of the same name reaches the member again; without the free, the
// first element's object would be lost.
template <typename Owner, typename T>
class CXPLOwnedMemberDataWriter final : public IXPLParserDataWriter {
public:
    explicit CXPLOwnedMemberDataWriter(T* Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        T*& slot = static_cast<Owner*>(target)->*Member;
        T* const next = static_cast<T*>(XPLObjectOf(*value));
        if (slot != next)
            delete slot;
        slot = next;
        return kXPLOK;
    }

    T* Owner::*const Member;
};

// Appends to the Owner's list, creating the list on first use. A pointer
// element is appended as it is (the owner takes it over); a record element
// is copied, and the temporary stays with its factory.
template <typename Owner, typename E>
class CXPLMemPtrVectorDataWriter final : public IXPLParserDataWriter {
public:
    explicit CXPLMemPtrVectorDataWriter(std::vector<E>* Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        void* payload = XPLObjectOf(*value);
        if constexpr (!std::is_pointer_v<E>) {
            if (payload == nullptr)
                return kXPLBadArgument;
        }
        std::vector<E>*& list = static_cast<Owner*>(target)->*Member;
        if (list == nullptr)
            list = new std::vector<E>();
        if constexpr (std::is_pointer_v<E>)
            list->push_back(static_cast<E>(payload));
        else
            list->push_back(*static_cast<const E*>(payload));
        return kXPLOK;
    }

    std::vector<E>* Owner::*const Member;
};

// Appends to a list that the Owner holds by value: a pointer element is
// appended as it is (the owner takes it over).
template <typename Owner, typename E>
class CXPLMemVectorDataWriter final : public IXPLParserDataWriter {
public:
    static_assert(std::is_pointer_v<E>, "a list held by value takes objects");
    explicit CXPLMemVectorDataWriter(std::vector<E> Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        (static_cast<Owner*>(target)->*Member).push_back(static_cast<E>(XPLObjectOf(*value)));
        return kXPLOK;
    }

    std::vector<E> Owner::*const Member;
};

// Calls a member function of the element's value, with the enclosing
// element's value as its argument (R a pointer type), or without argument
// (R void). The function's result is returned as it is; a null object gives
// 1 and calls nothing.
template <typename Owner, typename R>
class CXPLMemberFuncPtr final : public IXPLParserFuncPtr {
public:
    using FunctionType = int (Owner::*)(R);
    explicit CXPLMemberFuncPtr(FunctionType function) : Function(function) {}
    int Invoke(void* object, void* argument) override
    {
        if (object == nullptr)
            return kXPLFailure;
        return (static_cast<Owner*>(object)->*Function)(static_cast<R>(argument));
    }

    const FunctionType Function;
};

template <typename Owner>
class CXPLMemberFuncPtr<Owner, void> final : public IXPLParserFuncPtr {
public:
    using FunctionType = int (Owner::*)();
    explicit CXPLMemberFuncPtr(FunctionType function) : Function(function) {}
    int Invoke(void* object, void* argument) override
    {
        if (object == nullptr)
            return kXPLFailure;
        return (static_cast<Owner*>(object)->*Function)();
    }

    const FunctionType Function;
};
