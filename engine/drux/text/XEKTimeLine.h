// The kit's faces of a time line: its animations, the steps derived from
// them and the time ranges of their operations, and its editor.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/interactive/XEKAnimations.h"

#include <cstdint>

// One step of a time line: whether it begins with a click (1) or by itself
// (0), its duration in the time nodes' unit, and whether its end is left
// open by a node without a fixed end.
struct __XEK_TIMESTEP {
    int32_t ClickStarted = 0;
    double Duration = 0;
    bool OpenEnd = false;
};

// A position on a time line: a step, a time within it, and whether the
// time is an open end.
struct __XEK_TIMEPOS {
    int32_t Step = 0;
    double Time = 0;
    bool OpenEnd = false;
};

// The queries of steps and ranges first bring the time line's derived
// steps and nodes up to date.
class IXEKTimeLine : public IXEKUnknown {
public:
    virtual uint32_t GetAnimationCount() = 0;
    // Null for an index not below the count.
    virtual IXEKAnimation* GetAnimation(uint32_t index) = 0;
    virtual uint32_t GetStepCount() = 0;
    // 5 for an index not below the step count.
    virtual int GetStep(uint32_t index, __XEK_TIMESTEP* step) = 0;
    // From the first operation of the first animation to the last
    // operation of the last one; 1 when no node stands for them.
    virtual int GetTotalRange(__XEK_TIMEPOS* start, __XEK_TIMEPOS* end) = 0;
    // From the animation's first operation to its last; 5 for no animation.
    virtual int GetAnimationRange(IXEKAnimation* animation, __XEK_TIMEPOS* start, __XEK_TIMEPOS* end) = 0;
};

class IXEKTimeLineEditor : public IXEKUnknown {
public:
    virtual IXEKAnimation* AppendNewAnimation() = 0;
    // An index past the end appends.
    virtual IXEKAnimation* InsertNewAnimation(uint32_t index) = 0;
    // 1 for an index not below the count.
    virtual int RemoveAnimation(uint32_t index) = 0;
    // 21610096 without animations; 5 for an index not below the count or
    // from equal to to.
    virtual int MoveAnimation(uint32_t from, uint32_t to) = 0;
};
