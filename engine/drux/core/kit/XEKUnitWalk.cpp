/*
 * Steps a unit enumerator past references that place no unit and keeps the one it stops at, which
 * the accessors then read until the next step.
 */
#include "drux/core/kit/XEKUnitWalk.h"

#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"

CXEKUnitWalk::CXEKUnitWalk(CXPLGraphicUnitEnumerator* walk) : m_walk(walk) {}

CXEKUnitWalk::~CXEKUnitWalk() = default;

bool CXEKUnitWalk::MoveNext()
{
    // Cleared before the walk is tested, so a finished or null walk leaves no stale reference.
    m_current = nullptr;
    if (m_walk == nullptr)
        return false;
    while (m_walk->MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(m_walk->Current());
        if (reference != nullptr && reference->GetUnit() != nullptr) {
            m_current = reference;
            return true;
        }
    }
    return false;
}

CXPLGraphicUnit* CXEKUnitWalk::CurrentUnit() const
{
    return m_current != nullptr ? m_current->GetUnit() : nullptr;
}

const __DK_MATRIX* CXEKUnitWalk::CurrentMatrix()
{
    if (m_current == nullptr)
        return nullptr;
    const __DK_MATRIX* combined = m_walk->CurrentCTM();
    return combined != nullptr ? combined : m_current->GetCTM();
}

// Call only after MoveNext returned true: the current reference, its boundary and the matrix are
// dereferenced without a null test.
void CXEKUnitWalk::PlacementOf(int64_t* id, __DK_BOX* box, __DK_MATRIX* matrix, __DK_BOX* clipBox)
{
    *id = m_current->GetUnit()->ID;
    *box = *m_current->GetRefBoundary();
    *matrix = *CurrentMatrix();
    *clipBox = m_current->GetClipBounds();
}
