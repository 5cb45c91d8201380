/*
 * Walks the tree of page blocks and graphic references: the binding, drawing, bounds and
 * collecting walks go through a block's own list in order and call themselves on nested blocks.
 * The two kind tests at the top sort each entry before it is cast, so null entries and units of
 * other kinds are passed over. Ownership runs downwards through the lists, while the Owner
 * pointers lead upwards to the layer and its page. Binding has to come before collecting units for
 * reflow, which leaves out references that have no unit.
 */
#include "drux/pages/XPLPageBlock.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLDrawCallback.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlockEditor.h"
#include "foundation/Geometry2D.h"

#include <cwchar>

namespace {

// A missing anchor or a missing name matches nothing, so a search for null never finds the entries
// without an anchor. The comparison is exact, including case.
bool SameName(const CUnicodeString* anchor, const wchar_t* name)
{
    return anchor != nullptr && name != nullptr && std::wcscmp(anchor->GetBuffer(), name) == 0;
}

}  // namespace

// The walks cast an entry right after a true answer and do not test for null themselves, so null
// has to give false here.
bool XPLIsPageBlock(const CXPLBaseUnit* unit)
{
    return unit != nullptr && unit->GetUnitKind() == kXPLUnitPageBlock;
}

bool XPLIsGraphicRef(const CXPLBaseUnit* unit)
{
    return unit != nullptr && unit->GetUnitKind() == kXPLUnitGraphicRef;
}

// Whatever is still in Units dies with the block. A unit that is to live on must be taken out of
// the list first, as the editor does when it moves a unit or removes a reference without releasing
// it.
CXPLPageBlock::~CXPLPageBlock()
{
    delete AnchorName;
    AnchorName = nullptr;
    XPLDeleteOwnedList(CustomTags);
    // Nested blocks are destroyed through this destructor in turn; the
    // reader bounds the nesting of elements (kXPLMaxParseDepth), so the
    // recursion is at most that deep.
    XPLDeleteOwnedList(Units);
}

CXPLEditorObject* CXPLPageBlock::GetEditor()
{
    return EnsureEditor<CXPLPageBlockEditor>(this);
}

void* CXPLPageBlock::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    // The result travels as void*, so each case first casts to the exact face asked for. With
    // several base classes the faces can lie at different addresses, and a bare `this` could be
    // read as the wrong one.
    case kXEKIIDPageBlock:
        return static_cast<IXEKPageBlock*>(this);
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    case kXEKIIDPageBlockEditor: {
        auto* editor = static_cast<CXPLPageBlockEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKPageBlockEditor*>(editor) : nullptr;
    }
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

const wchar_t* CXPLPageBlock::GetBlockAnchorName()
{
    return AnchorName != nullptr ? AnchorName->GetBuffer() : nullptr;
}

uint32_t CXPLPageBlock::GetObjectCount()
{
    return Units != nullptr ? static_cast<uint32_t>(Units->size()) : 0;
}

CXPLBaseUnit* CXPLPageBlock::GetObjectAt(int32_t index) const
{
    if (Units == nullptr || index < 0 || static_cast<size_t>(index) >= Units->size())
        return nullptr;
    return (*Units)[static_cast<size_t>(index)];
}

IXEKBaseUnit* CXPLPageBlock::GetObject(int32_t index)
{
    CXPLBaseUnit* unit = GetObjectAt(index);
    return unit != nullptr ? static_cast<IXEKBaseUnit*>(unit) : nullptr;
}

int CXPLPageBlock::BindReferences(IXPLResourceLookup* resources)
{
    if (Units == nullptr)
        return 0;
    for (CXPLBaseUnit* unit : *Units) {
        if (XPLIsPageBlock(unit)) {
            auto* nested = static_cast<CXPLPageBlock*>(unit);
            // The value must be set before the recursion, because the nested block passes its own
            // copy on to its references. An ID of 7 here thus reaches references at any depth,
            // replacing what the nested blocks held before.
            nested->InheritedDrawParam = InheritedDrawParam;
            nested->BindReferences(resources);
        } else if (XPLIsGraphicRef(unit)) {
            static_cast<CXPLGraphicRef*>(unit)->BindReference(resources, InheritedDrawParam);
        }
    }
    return 0;
}

void CXPLPageBlock::Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, CXPLDrawContext* context,
                         const XPLDrawState* state, IXPLDrawCallback* callback)
{
    if (Units == nullptr)
        return;
    // The callback is asked once for each block that has a list, nested ones included. A skip
    // inside a nested block therefore leaves out that subtree only, and its siblings are still
    // drawn.
    if (callback != nullptr && callback->ShouldSkip())
        return;
    for (CXPLBaseUnit* unit : *Units) {
        if (XPLIsPageBlock(unit))
            static_cast<CXPLPageBlock*>(unit)->Draw(output, matrix, context, state, callback);
        else if (XPLIsGraphicRef(unit))
            static_cast<CXPLGraphicRef*>(unit)->Draw(output, matrix, context, state, callback);
    }
}

__DK_BOX CXPLPageBlock::GetBounds()
{
    __DK_BOX result{0, 0, 0, 0};
    if (Units == nullptr)
        return result;
    // The first box is taken as it is and only later ones are united with it. Starting the union
    // from the zero box could stretch the bounds to the origin, for instance for a single
    // reference at (10, 10, 20, 20).
    bool started = false;
    for (CXPLBaseUnit* unit : *Units) {
        __DK_BOX box;
        if (XPLIsPageBlock(unit))
            box = static_cast<CXPLPageBlock*>(unit)->GetBounds();
        else if (XPLIsGraphicRef(unit))
            box = *static_cast<CXPLGraphicRef*>(unit)->GetRefBoundary();
        else
            continue;
        result = started ? UnionDKBox(result, box) : box;
        started = true;
    }
    return result;
}

void CXPLPageBlock::CollectUnits(std::vector<CXPLBaseUnit*>& units, bool contents)
{
    // "NotReflow" wins even when `contents` is set, and it hides the whole subtree. A block
    // without a list adds nothing either, not even itself when it is flagged "ReflowAsBlock".
    if (Units == nullptr || Flag == kXPLBlockNotReflow)
        return;
    if (Flag == kXPLBlockReflowAsBlock && !contents) {
        units.push_back(this);
        return;
    }
    for (CXPLBaseUnit* unit : *Units) {
        // Each nested block applies its own flag, so one call can yield a mix of references and
        // whole blocks.
        if (XPLIsPageBlock(unit))
            static_cast<CXPLPageBlock*>(unit)->CollectUnits(units, contents);
        else if (XPLIsGraphicRef(unit) && static_cast<CXPLGraphicRef*>(unit)->GetUnit() != nullptr)
            units.push_back(unit);
    }
}

// Entries are added to the end of the caller's vector, which is not cleared. An enclosing block
// comes before the blocks inside it.
void CXPLPageBlock::CollectBlocks(std::vector<CXPLPageBlock*>& blocks)
{
    blocks.push_back(this);
    if (Units == nullptr)
        return;
    for (CXPLBaseUnit* unit : *Units) {
        if (XPLIsPageBlock(unit))
            static_cast<CXPLPageBlock*>(unit)->CollectBlocks(blocks);
    }
}

void CXPLPageBlock::CollectBlockIDs(std::vector<int64_t>& ids)
{
    std::vector<CXPLPageBlock*> blocks;
    CollectBlocks(blocks);
    for (const CXPLPageBlock* block : blocks)
        ids.push_back(block->ID);
}

CXPLPageBlock* CXPLPageBlock::FindHolder(const CXPLBaseUnit* reference)
{
    if (Units == nullptr || reference == nullptr)
        return nullptr;
    // Direct entries are checked before any descent. The kind test means that a pointer to a
    // nested block finds no holder, even when that block is in the list.
    for (CXPLBaseUnit* unit : *Units) {
        if (unit == reference && XPLIsGraphicRef(unit))
            return this;
    }
    for (CXPLBaseUnit* unit : *Units) {
        if (!XPLIsPageBlock(unit))
            continue;
        if (CXPLPageBlock* holder = static_cast<CXPLPageBlock*>(unit)->FindHolder(reference))
            return holder;
    }
    return nullptr;
}

CXPLBaseUnit* CXPLPageBlock::NextObject(const CXPLBaseUnit* reference) const
{
    if (Units == nullptr || reference == nullptr)
        return nullptr;
    for (size_t i = 0; i < Units->size(); ++i) {
        if ((*Units)[i] == reference)
            return i + 1 < Units->size() ? (*Units)[i + 1] : nullptr;
    }
    return nullptr;
}

CXPLPageBlock* CXPLPageBlock::FindByAnchorName(const wchar_t* name, CXPLGraphicRef** reference)
{
    if (SameName(AnchorName, name)) {
        if (reference != nullptr)
            *reference = nullptr;
        return this;
    }
    if (Units == nullptr)
        return nullptr;
    for (CXPLBaseUnit* unit : *Units) {
        if (XPLIsPageBlock(unit)) {
            // The nested call has already set *reference, to null for a block's own name or to the
            // matching reference, so it must not be touched again here.
            if (CXPLPageBlock* found = static_cast<CXPLPageBlock*>(unit)->FindByAnchorName(name, reference))
                return found;
        } else if (XPLIsGraphicRef(unit) && SameName(static_cast<CXPLGraphicRef*>(unit)->AnchorName, name)) {
            if (reference != nullptr)
                *reference = static_cast<CXPLGraphicRef*>(unit);
            return this;
        }
    }
    return nullptr;
}

CXPLLayer* CXPLPageBlock::GetLayer() const
{
    const CXPLObject* owner = Owner;
    while (owner != nullptr) {
        if (owner->GetObjectKind() == kXPLObjectLayer)
            return const_cast<CXPLLayer*>(static_cast<const CXPLLayer*>(owner));
        // An owner need not be a unit, hence the checked cast. When it fails, the null result is
        // not a page block and the climb ends without a layer.
        const auto* unit = dynamic_cast<const CXPLBaseUnit*>(owner);
        if (!XPLIsPageBlock(unit))
            return nullptr;
        owner = owner->Owner;
    }
    return nullptr;
}

bool CXPLPageBlock::IsOnSamePage(const CXPLPageBlock* other) const
{
    if (other == nullptr)
        return false;
    const CXPLLayer* layer = GetLayer();
    const CXPLPage* page = layer != nullptr ? layer->GetPage() : nullptr;
    // A block that is not attached to a page shares a page with no block, not even with itself.
    if (page == nullptr)
        return false;
    const CXPLLayer* otherLayer = other->GetLayer();
    return otherLayer != nullptr && otherLayer->GetPage() == page;
}
