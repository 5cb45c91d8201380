// The kit's faces of a script unit: its language, code and included scripts,
// and its editor. The reader stores, checks, edits and writes scripts; it
// never runs one (a RunScript operation only names its unit).
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKScript : public IXEKUnknown {
public:
    // 0, JavaScript: the only language the format names.
    virtual int32_t GetLanguageType() = 0;
    // The code's text; null when the code is empty.
    virtual const wchar_t* GetCode() = 0;
    // 0 when the script includes nothing.
    virtual uint32_t GetIncludeCount() = 0;
    // The unit ID of the included script at the index: 5 for an index not
    // below the count or a null output.
    virtual int GetInclude(uint32_t index, int64_t* id) = 0;
};

// Each change is reported up to the resource part that holds the script.
// Unit IDs pass as pointers to 64-bit values; a null pointer gives 5.
class IXEKScriptEditor : public IXEKUnknown {
public:
    virtual int SetLanguageType(int32_t type) = 0;
    // Null empties the code.
    virtual int SetCode(const wchar_t* code) = 0;
    // Replaces the include at the index: 5 for an index not below the count.
    virtual int SetInclude(uint32_t index, const int64_t* id) = 0;
    virtual int AppendInclude(const int64_t* id) = 0;
    // An index past the end appends.
    virtual int InsertInclude(uint32_t index, const int64_t* id) = 0;
    // 21290078 when the script includes nothing yet; 5 when either index is
    // not below the count or the two are equal.
    virtual int MoveInclude(uint32_t from, uint32_t to) = 0;
    // 5 for an index not below the count.
    virtual int RemoveInclude(uint32_t index) = 0;
};
