// The node of a motion animation bound to one graphic reference: it moves
// the reference to where its time line's state places it before the
// reference is drawn, and moves it back afterwards. The time line owns it.
#pragma once

#include <cstdint>

class CXPLMotionAnimTimeNode {
public:
    virtual ~CXPLMotionAnimTimeNode() = default;
    // `leading` is the state record's leading 32-bit value, `rest` the
    // record after it.
    virtual void ApplyAtTime(int32_t leading, const uint8_t* rest) = 0;
    virtual void Restore() = 0;
};
