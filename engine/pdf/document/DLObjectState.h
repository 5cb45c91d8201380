// The modification states of the editable objects of a PDF document
// (pages, annotation lists, annotations), which saving reads, and
// CDLObject, the base of the editable objects that carry such a state.
#pragma once

#include <cstdint>

enum : int32_t {
    kDLUnchanged = 0,
    kDLModified = 1,
    kDLNew = 2,
    kDLRemoved = 3,
};

class CDLObject {
public:
    explicit CDLObject(int32_t state = kDLUnchanged) : m_state(state) {}
    virtual ~CDLObject() = default;

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

protected:
    int32_t m_state;
};
