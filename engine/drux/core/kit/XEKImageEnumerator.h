// The kit's enumerator over the image units of a page content, composite
// units entered; it hands out each picture's bytes.
#pragma once

#include "drux/core/kit/XEKEnumerators.h"
#include "drux/core/kit/XEKUnitWalk.h"

class CXEKImageEnumerator : public IXEKImageEnumerator {
public:
    // Takes the walk (null walks nothing).
    explicit CXEKImageEnumerator(CXPLGraphicUnitEnumerator* walk);

    bool MoveNext() override { return m_walk.MoveNext(); }
    int GetCurrent(__XEK_IMAGEOBJECTINFO* info) override;
    // Frees the bytes and empties the data record.
    void ReleaseImageRecord(__XEK_IMAGEOBJECTINFO* info) override;

private:
    CXEKUnitWalk m_walk;
};
