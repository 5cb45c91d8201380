// A time node: what one animation operation does to one graphic reference
// over the time of its time line. The reference calls it before it is drawn
// (ApplyAtTime) and after (Restore). The time line owns its nodes, knows
// where each stands (its step, its start and end within the step) and
// registers them with their references.
#pragma once

#include <cstdint>

class CXPLBaseAnimationOp;
class CXPLGraphicRef;
struct __XEK_TIMEPOS;

class CXPLMotionAnimTimeNode {
public:
    virtual ~CXPLMotionAnimTimeNode() = default;
    // `leading` is the state record's leading 32-bit value, `rest` the
    // record after it.
    virtual void ApplyAtTime(int32_t leading, const uint8_t* rest) = 0;
    virtual void Restore() = 0;

    // The node of the operation on the target, in the step, starting at
    // `start` (its time and open mark); null when the operation makes no
    // node for it. The kinds of node come with the animation engine; until
    // then no node is made.
    static CXPLMotionAnimTimeNode* Create(uint32_t step, CXPLGraphicRef* target, CXPLBaseAnimationOp* operation,
                                          const __XEK_TIMEPOS& start);

    CXPLBaseAnimationOp* Operation = nullptr;  // not owned
    uint32_t Step = 0;
    double StartTime = 0;
    bool StartOpen = false;
    double EndTime = 0;
    bool EndOpen = false;  // the node has no fixed end
};
