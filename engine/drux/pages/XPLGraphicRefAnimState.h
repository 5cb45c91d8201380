// The animation state of a graphic reference: the offset, rotation and
// scale that animations give it at drawing time, the drawing parameter
// that colour animations and Set operations change when the reference has
// none, and the Set nodes and time nodes that act on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CXPLAnimTimeNode;
class CXPLDrawParam;
class IXPLActionSetNode;

// The key of a Set node: attribute code and index. The index tells keys
// apart only for indexed attributes (bit 0x400 or 0x800 of the code).
struct XPLSetNodeKey {
    int32_t Code = 0;
    uint32_t Index = 0;

    bool operator<(const XPLSetNodeKey& other) const
    {
        if (Code != other.Code)
            return Code < other.Code;
        if ((Code & 0xC00) == 0)
            return false;
        return Index < other.Index;
    }
};

struct XPLGraphicRefAnimState {
    XPLGraphicRefAnimState();
    ~XPLGraphicRefAnimState();
    XPLGraphicRefAnimState(const XPLGraphicRefAnimState&) = delete;
    XPLGraphicRefAnimState& operator=(const XPLGraphicRefAnimState&) = delete;

    bool Changed = false;
    double OffsetX = 0;
    double OffsetY = 0;
    double Rotation = 0;  // degrees, about the top-left corner of the reference's boundary
    double Scale = 1.0;
    std::unique_ptr<CXPLDrawParam> DefaultDrawParam;
    std::map<XPLSetNodeKey, std::unique_ptr<IXPLActionSetNode>> SetNodes;
    // The time nodes of each time line, by its unit ID, in registration
    // order; the time line owns them.
    std::map<int64_t, std::vector<CXPLAnimTimeNode*>> MotionNodes;
};
