/*
 * Walks a content's layer list, bottom layer first, to draw, bind references and answer lookups. A
 * null list counts as no layers, so lookups answer null and binding succeeds. Drawing also leaves
 * state behind: it sets the flag that the unit enumerators test, and they run a pass without
 * output first when it is still unset. The searches stop at the first layer that answers.
 */
#include "drux/pages/XPLContent.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLDrawCallback.h"
#include "drux/pages/XPLDrawContext.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"

CXPLContent::~CXPLContent()
{
    XPLDeleteOwnedList(CustomTags);
    // With OwnsLayers false, only the vector is freed; the layers in it stay alive for whoever
    // else holds them.
    if (OwnsLayers) {
        XPLDeleteOwnedList(Layers);
    } else {
        delete Layers;
        Layers = nullptr;
    }
}

CXPLEditorObject* CXPLContent::GetEditor()
{
    return EnsureEditor<CXPLContentEditor>(this);
}

void* CXPLContent::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDContent:
        return static_cast<IXEKContent*>(this);
    case kXEKIIDContentEditor: {
        auto* editor = static_cast<CXPLContentEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKContentEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t CXPLContent::GetLayerCount()
{
    return Layers != nullptr ? static_cast<uint32_t>(Layers->size()) : 0;
}

CXPLLayer* CXPLContent::GetLayer(uint32_t index)
{
    // The count is 0 for a null list, so this one test also guards the dereference.
    return index < GetLayerCount() ? (*Layers)[index] : nullptr;
}

CXPLLayer* CXPLContent::GetLayerByType(int32_t type)
{
    if (Layers == nullptr)
        return nullptr;
    for (CXPLLayer* layer : *Layers) {
        if (layer->Type.Type == type)
            return layer;
    }
    return nullptr;
}

void CXPLContent::Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const XPLDrawState* state,
                       IXPLDrawCallback* callback)
{
    // Returning here leaves Drawn unset, so a later enumerator still prepares the bounds.
    if (callback != nullptr && callback->ShouldSkip())
        return;
    if (Layers != nullptr && !Layers->empty()) {
        CXPLDrawContext context(output, matrix);
        for (CXPLLayer* layer : *Layers)
            layer->Draw(output, matrix, &context, state, callback);
    }
    // Set after the last layer is done, and also for a content without layers, which then needs no
    // preparing pass.
    Drawn = true;
}

int CXPLContent::ResolveResources(IXPLResourceLookup* resources)
{
    if (Layers == nullptr)
        return 0;
    for (CXPLLayer* layer : *Layers) {
        const int rc = layer->BindReferences(resources);
        // The first failure ends the binding, leaving the layers above unbound. Only the generic 1
        // is translated; a code such as 20300101 passes through unchanged.
        if (rc != 0)
            return rc == 1 ? kXPLContentResolve : rc;
    }
    return 0;
}

CXPLGraphicUnitEnumerator* CXPLContent::CreateUnitEnumeratorOfKind(int32_t kind)
{
    // With a null callback the pass cannot be skipped, so Drawn is set on return. The identity
    // matrix leaves coordinates unscaled.
    if (!Drawn)
        Draw(nullptr, __DK_MATRIX{1, 0, 0, 1, 0, 0}, nullptr, nullptr);
    return new CXPLGraphicUnitEnumerator(Layers, kind);
}

CXPLGraphicUnitEnumerator* CXPLContent::CreateUnitEnumerator()
{
    return CreateUnitEnumeratorOfKind(0);
}

CXPLPage* CXPLContent::GetOwningPage() const
{
    // The kind test must precede the downcast, as other objects can own a content too.
    if (Owner == nullptr || Owner->GetObjectKind() != kXPLObjectPage)
        return nullptr;
    return static_cast<CXPLPage*>(Owner);
}

CXPLPageBlock* CXPLContent::FindPageBlock(int64_t id, CXPLLayer** layer)
{
    if (Layers == nullptr)
        return nullptr;
    for (CXPLLayer* candidate : *Layers) {
        if (CXPLPageBlock* block = candidate->FindPageBlock(id)) {
            // Written only on a match; after a null answer the caller's variable keeps its old
            // value.
            if (layer != nullptr)
                *layer = candidate;
            return block;
        }
    }
    return nullptr;
}

CXPLPageBlock* CXPLContent::FindByAnchorName(const wchar_t* name, CXPLGraphicRef** reference)
{
    if (Layers == nullptr)
        return nullptr;
    for (CXPLLayer* layer : *Layers) {
        if (CXPLPageBlock* block = layer->FindByAnchorName(name, reference))
            return block;
    }
    return nullptr;
}

CXPLBaseUnit* CXPLContent::FindFollowingObject(const CXPLBaseUnit* reference)
{
    if (Layers == nullptr || reference == nullptr)
        return nullptr;
    for (CXPLLayer* layer : *Layers) {
        // The first holding block decides: when the reference is its last entry, the null is
        // returned and the layers above are not searched.
        if (CXPLPageBlock* holder = layer->FindBlockHolding(reference))
            return holder->NextObject(reference);
    }
    return nullptr;
}
