// The kit's enumerator over the graphic references of a page content: all
// of them, those of one unit kind (the walk's filter), or only those whose
// unit carries actions or custom objects.
#pragma once

#include "drux/core/kit/XEKEnumerators.h"
#include "drux/core/kit/XEKUnitWalk.h"

class CXEKGraphicRefEnumerator : public IXEKGraphicRefEnumerator {
public:
    // Takes the walk (null walks nothing); both filters cleared.
    explicit CXEKGraphicRefEnumerator(CXPLGraphicUnitEnumerator* walk);

    // Set by the page before the walk. With both set a reference passes
    // when its unit has either.
    void SetActionFilter(bool on) { m_actionFilter = on; }
    void SetCustomObjectFilter(bool on) { m_customObjectFilter = on; }

    // The next reference with a unit that passes the filters.
    bool MoveNext() override;
    IXEKGraphicRef* GetCurrentRef() override;
    const __DK_MATRIX* GetCurrentMatrix() override { return m_walk.CurrentMatrix(); }
    // References to composite units are entered when set.
    bool GetEnterComposites() override;
    void SetEnterComposites(bool enter) override;
    CXPLGraphicRef* GetCurrent() override { return m_walk.CurrentRef(); }

private:
    CXEKUnitWalk m_walk;
    bool m_actionFilter = false;
    bool m_customObjectFilter = false;
};
