// The kit's enumerator over the text units of a page content, composite
// units entered; it hands out the runs of the current text.
#pragma once

#include "drux/core/kit/XEKEnumerators.h"
#include "drux/core/kit/XEKUnitWalk.h"

class CXPLText;

class CXEKTextEnumerator : public IXEKTextEnumerator {
public:
    // Takes the walk (null walks nothing).
    explicit CXEKTextEnumerator(CXPLGraphicUnitEnumerator* walk);

    bool MoveNext() override { return m_walk.MoveNext(); }
    int GetCurrent(__XEK_TEXTOBJECTINFO* info) override;
    IXEKTextCodeEnumerator* CreateTextCodeEnumerator() override;
    void ReleaseTextCodeEnumerator(IXEKTextCodeEnumerator* enumerator) override { delete enumerator; }

    // The current text unit and the matrix that places it (null when none),
    // for the kit's own text gathering.
    CXPLText* CurrentText() const;
    const __DK_MATRIX* CurrentMatrix() { return m_walk.CurrentMatrix(); }

private:
    CXEKUnitWalk m_walk;
};
