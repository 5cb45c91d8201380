// The state a page drawing hands down through its content, layers and
// graphic references: the play flag of the caller's time-line state and,
// per time line, a pointer to that time line's state record, which only
// the motion animations read.
#pragma once

#include <cstdint>
#include <map>

struct XPLDrawState {
    uint8_t PlayFlag = 1;
    std::map<int64_t, const uint8_t*> TimeLines;  // not owned; records begin with a 32-bit value
};
