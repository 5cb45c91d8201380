/*
 * Walks a content's graphic references and passes on those whose unit meets the filters that are
 * set. MoveNext drives the unit walk in m_walk, and the other methods read or adjust that same
 * walk.
 */
#include "drux/core/kit/XEKGraphicRefEnumerator.h"

#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"

CXEKGraphicRefEnumerator::CXEKGraphicRefEnumerator(CXPLGraphicUnitEnumerator* walk) : m_walk(walk) {}

bool CXEKGraphicRefEnumerator::MoveNext()
{
    while (m_walk.MoveNext()) {
        // Without filters the reference passes before its unit is looked at; the tests below
        // dereference the unit.
        if (!m_actionFilter && !m_customObjectFilter)
            return true;
        CXPLGraphicUnit* unit = m_walk.CurrentUnit();
        if (m_actionFilter && unit->Actions != nullptr)
            return true;
        if (m_customObjectFilter && unit->GetCustomObjectCount() > 0)
            return true;
    }
    return false;
}

IXEKGraphicRef* CXEKGraphicRefEnumerator::GetCurrentRef()
{
    CXPLGraphicRef* current = m_walk.CurrentRef();
    return current != nullptr ? static_cast<IXEKGraphicRef*>(current) : nullptr;
}

bool CXEKGraphicRefEnumerator::GetEnterComposites()
{
    return m_walk.Walk() != nullptr && m_walk.Walk()->GetDescendIntoComposites();
}

void CXEKGraphicRefEnumerator::SetEnterComposites(bool enter)
{
    if (m_walk.Walk() != nullptr)
        m_walk.Walk()->SetDescendIntoComposites(enter);
}
