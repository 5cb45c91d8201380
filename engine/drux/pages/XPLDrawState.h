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

// One further time line's state in a caller's time-line state: the record
// its motion animations read (a leading 32-bit number, then its time
// values) and the ID of the time line it belongs to.
struct XPLFurtherTimeLineState {
    const uint8_t* Record = nullptr;  // not owned
    int64_t TimeLineID = 0;
};

// The time-line state a caller hands to a page drawing: the main time
// line's record, the play flag, whether the main time line stays unbound
// (keep-main), and the states of further time lines.
struct XPLTimeLineState {
    const uint8_t* Record = nullptr;  // not owned; the main time line's record
    uint8_t PlayFlag = 1;
    uint8_t KeepMain = 0;
    const XPLFurtherTimeLineState* Further = nullptr;  // not owned
    uint32_t FurtherCount = 0;
};
