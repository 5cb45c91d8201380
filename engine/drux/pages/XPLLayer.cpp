/*
 * Runs a layer's work over its owned list of page blocks. Binding hands the layer's drawing
 * parameter to each top block before that block binds, and drawing goes through the same list in
 * order. Lookup by ID uses a second, sorted list that also takes in nested blocks and is built by
 * the first search. That list holds bare pointers, so code that removes or destroys a block must
 * drop it. The searches for a reference or an anchor name ask the blocks in turn and stop at the
 * first answer.
 */
#include "drux/pages/XPLLayer.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLDrawCallback.h"
#include "drux/pages/XPLLayerEditor.h"
#include "drux/pages/XPLPage.h"

#include <algorithm>

CXPLLayer::~CXPLLayer()
{
    XPLDeleteOwnedList(CustomTags);
    XPLDeleteOwnedList(PageBlocks);
    DropBlockIndex();
}

CXPLEditorObject* CXPLLayer::GetEditor()
{
    return EnsureEditor<CXPLLayerEditor>(this);
}

void* CXPLLayer::QueryInterface(int32_t identifier)
{
    // Each face is cast to its exact type before it becomes a void pointer, since the bases of one
    // object can lie at different addresses. The caller must cast back to that same type.
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDLayer:
        return static_cast<IXEKLayer*>(this);
    case kXEKIIDLayerEditor: {
        auto* editor = static_cast<CXPLLayerEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKLayerEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t CXPLLayer::GetPageBlockCount()
{
    return PageBlocks != nullptr ? static_cast<uint32_t>(PageBlocks->size()) : 0;
}

CXPLPageBlock* CXPLLayer::GetPageBlock(int32_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= GetPageBlockCount())
        return nullptr;
    return (*PageBlocks)[static_cast<size_t>(index)];
}

CXPLPageBlock* CXPLLayer::FindPageBlock(int64_t id)
{
    if (BlockIndex == nullptr) {
        BlockIndex = new std::vector<CXPLPageBlock*>();
        if (PageBlocks != nullptr) {
            for (CXPLPageBlock* block : *PageBlocks)
                block->CollectBlocks(*BlockIndex);
        }
        // The sort is stable, so blocks with equal IDs keep the order in which they were collected
        // and the search below finds the first. With IDs 3, 7 and 9, a search for 8 stops at 9,
        // and the comparison turns that into null.
        std::stable_sort(BlockIndex->begin(), BlockIndex->end(), &CXPLPageBlock::CompareIDs);
    }
    auto found = std::lower_bound(BlockIndex->begin(), BlockIndex->end(), id,
                                  [](const CXPLPageBlock* block, int64_t wanted) { return block->ID < wanted; });
    return found != BlockIndex->end() && (*found)->ID == id ? *found : nullptr;
}

void CXPLLayer::DropBlockIndex()
{
    delete BlockIndex;
    BlockIndex = nullptr;
}

int CXPLLayer::BindReferences(IXPLResourceLookup* resources)
{
    if (PageBlocks == nullptr)
        return 0;
    for (CXPLPageBlock* block : *PageBlocks) {
        block->InheritedDrawParam = DrawParam;
        const int rc = block->BindReferences(resources);
        if (rc != 0)
            return rc == 1 ? kXPLLayerBind : rc;
    }
    return 0;
}

void CXPLLayer::Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, CXPLDrawContext* context,
                     const XPLDrawState* state, IXPLDrawCallback* callback)
{
    if (callback != nullptr && callback->ShouldSkip())
        return;
    if (PageBlocks == nullptr)
        return;
    for (CXPLPageBlock* block : *PageBlocks)
        block->Draw(output, matrix, context, state, callback);
}

CXPLPage* CXPLLayer::GetPage() const
{
    const CXPLObject* content = Owner;
    // The kind is checked at both steps up, first content and then page, because the cast at the
    // end checks nothing itself.
    if (content == nullptr || content->GetObjectKind() != kXPLObjectContent)
        return nullptr;
    const CXPLObject* page = content->Owner;
    if (page == nullptr || page->GetObjectKind() != kXPLObjectPage)
        return nullptr;
    return static_cast<CXPLPage*>(const_cast<CXPLObject*>(page));
}

CXPLPageBlock* CXPLLayer::FindBlockHolding(const CXPLBaseUnit* reference)
{
    if (PageBlocks == nullptr || reference == nullptr)
        return nullptr;
    for (CXPLPageBlock* block : *PageBlocks) {
        if (CXPLPageBlock* holder = block->FindHolder(reference))
            return holder;
    }
    return nullptr;
}

CXPLPageBlock* CXPLLayer::FindByAnchorName(const wchar_t* name, CXPLGraphicRef** reference)
{
    if (name == nullptr || name[0] == 0 || PageBlocks == nullptr)
        return nullptr;
    for (CXPLPageBlock* block : *PageBlocks) {
        if (CXPLPageBlock* found = block->FindByAnchorName(name, reference))
            return found;
    }
    return nullptr;
}
