// The object factories of schema nodes: a new object that the enclosing
// object takes over, a member inside the enclosing object, or a temporary
// record that a list writer copies into the enclosing object.
//
// Factories hold only constant data, so one factory object serves every
// parse that uses its tree, at the same time if need be.
#pragma once

#include "drux/schema/ParserBindings.h"

// A new T in its default state (value-initialised: plain values and records
// without constructors start at zero). Commit leaves the value to the object
// that its link writer stored it in; Destroy deletes it.
template <typename T>
class CXPLNewObjectFactory final : public IXPLParserObjectFactory {
public:
    void* Create(void* parent) override { return new T(); }
    void Commit(void** value) override {}
    void Destroy(void** value) override
    {
        if (value != nullptr && *value != nullptr) {
            delete static_cast<T*>(*value);
            *value = nullptr;
        }
    }
};

// The member of the enclosing Owner object; nothing is allocated, kept or
// freed. A null parent gives a null value, which its value writer refuses.
template <typename Owner, typename T>
class CXPLMemberVarFactory final : public IXPLParserObjectFactory {
public:
    explicit CXPLMemberVarFactory(T Owner::*member) : Member(member) {}
    void* Create(void* parent) override
    {
        if (parent == nullptr)
            return nullptr;
        return &(static_cast<Owner*>(parent)->*Member);
    }
    void Commit(void** value) override {}
    void Destroy(void** value) override {}

    T Owner::*const Member;
};

// A short-lived T in its default state; its link writer copies it into the
// enclosing object, and both Commit and Destroy delete it.
template <typename T>
class CXPLTempObjectFactory final : public IXPLParserObjectFactory {
public:
    void* Create(void* parent) override { return new T(); }
    void Commit(void** value) override { Destroy(value); }
    void Destroy(void** value) override
    {
        if (value != nullptr && *value != nullptr) {
            delete static_cast<T*>(*value);
            *value = nullptr;
        }
    }
};
