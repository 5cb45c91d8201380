// A time line of a page: a unit that holds the page's animations in
// document order. Playing them (steps, time nodes, targets) comes with the
// animation model.
#pragma once

#include "drux/core/XPLBaseUnit.h"

#include <cstdint>
#include <vector>

class CXPLAnimation;

class CXPLTimeLine : public CXPLBaseUnit {
public:
    CXPLTimeLine() = default;
    // Destroys the animations while the time line owns them.
    ~CXPLTimeLine() override;

    int32_t GetUnitKind() const override { return kXPLUnitTimeLine; }
    // Stops playing. Playing comes with the animation model; until then a
    // stop only marks the time line stopped.
    void Stop() { Stopped = true; }

    std::vector<CXPLAnimation*>* Animations = nullptr;  // owned, with the animations
    bool OwnsAnimations = true;  // cleared when another time line took them over
    bool Stopped = false;        // set by Stop
};
