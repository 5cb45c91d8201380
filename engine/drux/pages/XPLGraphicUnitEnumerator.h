// The walk over the graphic references of a content in drawing order:
// layer by layer, page block by page block, depth first through nested page
// blocks. It can keep only references whose unit is of one type, and it can
// descend into composite graphic units so that their own references are
// visited as if they were on the page, with the matrices of the enclosing
// composite references combined. A composite already on the way down (one
// that contains itself, directly or through others) is passed over, so
// each is walked once per path. In a protected book it can keep only the
// units a reader may see, or only those whose text the reader may take
// too; a composite the reader may not see is not entered.
//
// The enumerator only reads the model's lists: it must not outlive them or
// run while they change (callers hold the page's read lock). There is no
// rewind; a new walk takes a new enumerator.
#pragma once

#include "foundation/DKTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CXPLBaseUnit;
class CXPLLayer;
class CXPLPageBlock;

// Which units a walk keeps by what the book's rights let a reader take of
// them (CXPLGraphicUnit::MayBeRead).
enum : int32_t {
    kXPLUnitsAll = 0,
    kXPLUnitsViewable = 1,      // those drawing shows
    kXPLUnitsTextReadable = 2,  // those drawing shows and whose text may be taken
};

class CXPLGraphicUnitEnumerator {
public:
    CXPLGraphicUnitEnumerator() = default;
    // Over the layers (null walks nothing), with a type filter: 0 keeps
    // every reference, else only references whose unit has that type.
    explicit CXPLGraphicUnitEnumerator(const std::vector<CXPLLayer*>* layers, int32_t unitType = 0)
        : m_layers(layers), m_typeFilter(unitType)
    {
    }
    CXPLGraphicUnitEnumerator(const CXPLGraphicUnitEnumerator&) = delete;
    CXPLGraphicUnitEnumerator& operator=(const CXPLGraphicUnitEnumerator&) = delete;
    ~CXPLGraphicUnitEnumerator();

    // Composite units inside composite units are entered this deep at
    // most, and at most kMaxCompositeDescents times in one walk: distinct
    // composites that each place the next several times would otherwise
    // multiply the walk with every level.
    static constexpr int32_t kMaxCompositeDepth = 32;
    static constexpr uint32_t kMaxCompositeDescents = 65536;

    // Set by callers before the walk: references to composite units are
    // replaced by the composites' own references.
    void SetDescendIntoComposites(bool descend) { m_descend = descend; }
    bool GetDescendIntoComposites() const { return m_descend; }
    // Set by callers before the walk: references whose unit the rights
    // refuse (kXPLUnitsViewable, kXPLUnitsTextReadable) are passed over.
    void SetReadFilter(int32_t filter) { m_readFilter = filter; }

    // Advances to the next reference; false when the walk is over, and for
    // ever after.
    bool MoveNext();
    // The current graphic reference (innermost when inside a composite);
    // valid only after MoveNext answered true.
    CXPLBaseUnit* Current() const;
    // The current reference's matrix combined with those of the enclosing
    // composite references (inner first); valid until the next MoveNext.
    const __DK_MATRIX* CurrentCTM();

private:
    using UnitList = std::vector<CXPLBaseUnit*>;

    // The next page block with children, across layers; false when the
    // layers run out.
    bool AdvanceBlock();
    // From the current position, the next element to report.
    bool Step();

    const std::vector<CXPLLayer*>* m_layers = nullptr;
    size_t m_layer = 0;
    const std::vector<CXPLPageBlock*>* m_blocks = nullptr;
    size_t m_block = 0;
    std::vector<const UnitList*> m_listStack;
    std::vector<size_t> m_positionStack;
    const UnitList* m_list = nullptr;
    size_t m_position = 0;
    std::unique_ptr<CXPLGraphicUnitEnumerator> m_nested;
    __DK_MATRIX m_combined{1, 0, 0, 1, 0, 0};
    bool m_started = false;
    bool m_finished = false;
    bool m_firstLayer = true;
    bool m_firstBlock = true;
    int32_t m_typeFilter = 0;
    int32_t m_readFilter = kXPLUnitsAll;
    bool m_descend = false;
    int32_t m_depth = 0;  // the number of composites this walk is inside
    // The walk this one descends from, and the composite it walks; null at
    // the top.
    CXPLGraphicUnitEnumerator* m_parent = nullptr;
    const CXPLBaseUnit* m_composite = nullptr;
    uint32_t m_descents = 0;  // counted at the top walk

    // Whether the composite is the one of this walk or of a walk above.
    bool IsOnPath(const CXPLBaseUnit* composite) const;
    CXPLGraphicUnitEnumerator* Top();
};
