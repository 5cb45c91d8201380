// The state a page drawing hands down through its content, layers and
// graphic references: the play flag of the caller's time-line state and,
// per time line, a pointer to that time line's state record, which the
// time nodes read.
#pragma once

#include "foundation/DKTypes.h"

#include <cstdint>
#include <map>

// A time line's state record as a host hands it over (the layout of the
// kit's __XEK_TIMEPOS): the step being played, then the time in that
// step's clock in milliseconds with its indefinite mark.
struct XPLTimeLineRecord {
    int32_t Step = 0;
    DK_CLOCKTIME Time{0, false};
};

struct XPLDrawState {
    uint8_t PlayFlag = 1;
    std::map<int64_t, const uint8_t*> TimeLines;  // not owned; XPLTimeLineRecord each
};

// One further time line's state in a caller's time-line state: the record
// its time nodes read (an XPLTimeLineRecord) and the ID of the time line
// it belongs to.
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
