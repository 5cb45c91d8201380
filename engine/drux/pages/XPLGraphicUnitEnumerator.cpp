/*
 * Keeps the walk's state between MoveNext calls, so that each call can stop at one reference and
 * the next can resume there. Nested page blocks use a stack of lists and positions, while a
 * composite gets a child enumerator linked back to its parent. MoveNext picks the resume point,
 * Step searches from it, and AdvanceBlock supplies a new top-level list once the stack is empty.
 * While a child is alive, m_position stays on the composite's reference, which Current and
 * CurrentCTM rely on.
 */
#include "drux/pages/XPLGraphicUnitEnumerator.h"

#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "foundation/Geometry2D.h"

CXPLGraphicUnitEnumerator::~CXPLGraphicUnitEnumerator() = default;

// Climbs m_parent, so only composites still being walked count; one finished earlier may be
// entered again from a sibling reference. The top walk's m_composite is null, so the argument must
// not be.
bool CXPLGraphicUnitEnumerator::IsOnPath(const CXPLBaseUnit* composite) const
{
    for (const CXPLGraphicUnitEnumerator* walk = this; walk != nullptr; walk = walk->m_parent) {
        if (walk->m_composite == composite)
            return true;
    }
    return false;
}

CXPLGraphicUnitEnumerator* CXPLGraphicUnitEnumerator::Top()
{
    CXPLGraphicUnitEnumerator* walk = this;
    while (walk->m_parent != nullptr)
        walk = walk->m_parent;
    return walk;
}

bool CXPLGraphicUnitEnumerator::AdvanceBlock()
{
    for (;;) {
        if (m_blocks != nullptr) {
            // An m_block of 0 cannot tell a fresh list from one whose first block was visited, so
            // m_firstBlock decides: start at 0, or after block 2 resume at 3.
            for (size_t i = m_firstBlock ? 0 : m_block + 1; i < m_blocks->size(); ++i) {
                const CXPLPageBlock* block = (*m_blocks)[i];
                if (block != nullptr && block->Units != nullptr && !block->Units->empty()) {
                    m_firstBlock = false;
                    m_block = i;
                    m_list = block->Units;
                    m_position = 0;
                    return true;
                }
            }
        }
        // The next layer that has page blocks.
        if (m_layers == nullptr)
            return false;
        size_t next = m_firstLayer ? 0 : m_layer + 1;
        m_firstLayer = false;
        while (next < m_layers->size() &&
               ((*m_layers)[next] == nullptr || (*m_layers)[next]->PageBlocks == nullptr ||
                (*m_layers)[next]->PageBlocks->empty()))
            ++next;
        if (next >= m_layers->size()) {
            m_layer = m_layers->size();
            return false;
        }
        m_layer = next;
        m_blocks = (*m_layers)[next]->PageBlocks;
        // Without this the new layer would be searched from the old m_block + 1 and lose its first
        // blocks.
        m_firstBlock = true;
    }
}

bool CXPLGraphicUnitEnumerator::Step()
{
    for (;;) {
        if (m_position >= m_list->size()) {
            if (m_listStack.empty()) {
                if (!AdvanceBlock())
                    return false;
                continue;
            }
            m_list = m_listStack.back();
            m_position = m_positionStack.back();
            m_listStack.pop_back();
            m_positionStack.pop_back();
            continue;
        }
        CXPLBaseUnit* element = (*m_list)[m_position];
        const int32_t kind = element != nullptr ? element->GetUnitKind() : 0;
        if (kind == kXPLUnitGraphicRef) {
            CXPLGraphicUnit* unit = static_cast<CXPLGraphicRef*>(element)->Unit;
            if (unit != nullptr && (m_readFilter == kXPLUnitsAll || unit->MayBeRead(m_readFilter))) {
                const int32_t type = unit->GetUnitKind();
                // With descent on, the composite's own reference is not reported, whatever the
                // type filter says: its contents are, or it is stepped over.
                if (m_descend && type == kXPLUnitCompositeGraphicUnit) {
                    CXPLGraphicUnitEnumerator* top = Top();
                    // m_depth limits one chain of nesting, whereas m_descents is counted at the
                    // top walk so that all branches share one budget.
                    if (m_depth < kMaxCompositeDepth && !IsOnPath(unit) && top->m_descents < kMaxCompositeDescents) {
                        ++top->m_descents;
                        auto* composite = static_cast<CXPLCompositeGraphicUnit*>(unit);
                        m_nested.reset(composite->CreateUnitEnumeratorOfKind(m_typeFilter));
                        if (m_nested != nullptr) {
                            m_nested->m_descend = true;
                            m_nested->m_readFilter = m_readFilter;
                            m_nested->m_depth = m_depth + 1;
                            m_nested->m_parent = this;
                            m_nested->m_composite = unit;
                            // The parent link, depth and composite must be set before this call,
                            // which may itself meet further composites and check them.
                            if (m_nested->MoveNext())
                                return true;
                            m_nested.reset();
                        }
                    }
                    ++m_position;
                    continue;
                }
                if (m_typeFilter == 0 || m_typeFilter == type)
                    return true;
            }
        } else if (kind == kXPLUnitPageBlock) {
            const auto* block = static_cast<const CXPLPageBlock*>(element);
            if (block->Units != nullptr && !block->Units->empty()) {
                m_listStack.push_back(m_list);
                // Saves the position after the block, so popping continues with its next sibling:
                // a block at index 4 is resumed at 5.
                m_positionStack.push_back(m_position + 1);
                m_list = block->Units;
                m_position = 0;
                continue;
            }
        }
        ++m_position;
    }
}

bool CXPLGraphicUnitEnumerator::MoveNext()
{
    if (m_finished)
        return false;
    if (m_nested != nullptr) {
        if (m_nested->MoveNext())
            return true;
        m_nested.reset();
        ++m_position;
    } else if (!m_started) {
        m_started = true;
        if (!AdvanceBlock()) {
            m_finished = true;
            return false;
        }
    } else {
        ++m_position;
    }
    if (Step())
        return true;
    m_finished = true;
    return false;
}

CXPLBaseUnit* CXPLGraphicUnitEnumerator::Current() const
{
    if (m_nested != nullptr)
        return m_nested->Current();
    if (m_list == nullptr || m_position >= m_list->size())
        return nullptr;
    return (*m_list)[m_position];
}

const __DK_MATRIX* CXPLGraphicUnitEnumerator::CurrentCTM()
{
    if (m_list == nullptr || m_position >= m_list->size())
        return nullptr;
    const auto* reference = static_cast<const CXPLGraphicRef*>((*m_list)[m_position]);
    if (m_nested == nullptr)
        return reference->GetCTM();
    const __DK_MATRIX* inner = m_nested->CurrentCTM();
    if (inner == nullptr)
        return reference->GetCTM();
    // Each level adds its own reference's matrix on the way out: for C inside B inside A, the
    // child returns C·B and this walk then forms (C·B)·A.
    MultiplyDKMatrix(*inner, *reference->GetCTM(), m_combined);
    return &m_combined;
}
