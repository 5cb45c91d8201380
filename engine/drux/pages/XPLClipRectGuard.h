// A scoped clip to a unit's box: intersects the output's clip with the box
// (0, 0, width, height) mapped by the drawing matrix, and gives the clip
// that was in force back when the caller restores it. A guard of zero
// width or height, or without an output, does nothing.
#pragma once

#include "foundation/DKTypes.h"

class ICPKOutputSystem;
class IDKOutputRegion;

class CXPLClipRectGuard {
public:
    CXPLClipRectGuard(ICPKOutputSystem* output, const __DK_MATRIX& matrix, double width, double height);
    // Restores when Restore was not called.
    ~CXPLClipRectGuard();
    CXPLClipRectGuard(const CXPLClipRectGuard&) = delete;
    CXPLClipRectGuard& operator=(const CXPLClipRectGuard&) = delete;

    bool IsClipping() const { return m_savedClip != nullptr; }
    // Gives the saved clip back to the output; nothing when none was saved.
    void Restore();

private:
    ICPKOutputSystem* m_output;
    IDKOutputRegion* m_savedClip = nullptr;  // owned until given back
};
