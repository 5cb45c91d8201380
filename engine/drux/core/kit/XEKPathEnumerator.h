// The kit's enumerator over the path units of a page content, composite
// units entered.
#pragma once

#include "drux/core/kit/XEKEnumerators.h"
#include "drux/core/kit/XEKUnitWalk.h"

class CXEKPathEnumerator : public IXEKPathEnumerator {
public:
    // Takes the walk (null walks nothing).
    explicit CXEKPathEnumerator(CXPLGraphicUnitEnumerator* walk);

    bool MoveNext() override { return m_walk.MoveNext(); }
    uint32_t GetCurrent(__XEK_PATHOBJECTINFO* info) override;
    // Frees the segments and clears the pointer.
    void ReleasePathRecord(__XEK_PATHOBJECTINFO* info) override;

private:
    CXEKUnitWalk m_walk;
};
