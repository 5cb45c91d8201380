// The walk that the kit's text, path, image and reference enumerators sit
// on: it owns a unit enumerator over a page content and describes where its
// current reference places its unit (ID, box, combined matrix, clip box).
#pragma once

#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <memory>

class CXPLGraphicRef;
class CXPLGraphicUnit;

class CXEKUnitWalk {
public:
    // Takes the walk (null walks nothing).
    explicit CXEKUnitWalk(CXPLGraphicUnitEnumerator* walk);
    ~CXEKUnitWalk();
    CXEKUnitWalk(const CXEKUnitWalk&) = delete;
    CXEKUnitWalk& operator=(const CXEKUnitWalk&) = delete;

    // The next reference that places a unit.
    bool MoveNext();
    // Null before the first MoveNext and after the last.
    CXPLGraphicRef* CurrentRef() const { return m_current; }
    CXPLGraphicUnit* CurrentUnit() const;
    const __DK_MATRIX* CurrentMatrix();
    CXPLGraphicUnitEnumerator* Walk() const { return m_walk.get(); }

    // The unit's ID, the reference's box and clip box, and the matrix.
    template <typename Record>
    void FillPlacement(Record& record)
    {
        PlacementOf(&record.ID, &record.Box, &record.Matrix, &record.ClipBox);
    }

private:
    void PlacementOf(int64_t* id, __DK_BOX* box, __DK_MATRIX* matrix, __DK_BOX* clipBox);

    std::unique_ptr<CXPLGraphicUnitEnumerator> m_walk;
    CXPLGraphicRef* m_current = nullptr;
};
