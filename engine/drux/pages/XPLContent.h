// The content of a page (and of tables, table cells, composite units and
// pattern cells): its custom tags and its layers in drawing order, bottom
// first. It draws its layers, binds their references to the resources and
// answers the lookups that walk its layers.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CXPLGraphicUnitEnumerator;
class CXPLPage;

// Result codes of the content's call sites.
enum : int {
    kXPLContentResolve = 20300101,
};

class CXPLContent : public CXPLObject, public IXEKContent {
public:
    CXPLContent() = default;
    // Frees the tag points and, while it owns them, destroys the layers.
    ~CXPLContent() override;

    int32_t GetObjectKind() const override { return kXPLObjectContent; }
    // The content's editor (CXPLContentEditor), made on first request.
    CXPLEditorObject* GetEditor() override;
    // 0 the content, 31 IXEKContent, 119 the editor's face (null when
    // editing is refused); others null.
    void* QueryInterface(int32_t identifier) override;

    // The end of a content element: nothing to complete. Always 0.
    int CompleteLoad() { return 0; }

    // ---- IXEKContent ----------------------------------------------------------
    uint32_t GetLayerCount() override;
    CXPLLayer* GetLayer(uint32_t index) override;
    CXPLLayer* GetLayerByType(int32_t type) override;

    // Skipped as a whole when the callback says so (then not marked
    // drawn); else draws every layer with one draw context and marks the
    // content drawn. A null output only prepares the bounds.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const XPLDrawState* state,
              IXPLDrawCallback* callback);
    // Binds every layer in order; a layer's failure 1 gives 20300101.
    int ResolveResources(IXPLResourceLookup* resources);
    // A new walk over the references (of one unit kind, 0 for all), after
    // preparing a content that was never drawn. The caller owns it.
    CXPLGraphicUnitEnumerator* CreateUnitEnumerator();
    CXPLGraphicUnitEnumerator* CreateUnitEnumeratorOfKind(int32_t kind);
    // The owner when it is a page.
    CXPLPage* GetOwningPage() const;
    // The page block of the ID in the first layer that has one, with that
    // layer; null when none.
    CXPLPageBlock* FindPageBlock(int64_t id, CXPLLayer** layer);
    // The first layer's answer to the anchor-name search.
    CXPLPageBlock* FindByAnchorName(const wchar_t* name, CXPLGraphicRef** reference);
    // The entry after the reference in the block that holds it (first
    // layer that has one); null when none holds it or it is the last.
    CXPLBaseUnit* FindFollowingObject(const CXPLBaseUnit* reference);

    std::vector<__XPL_TAGPOINT*>* CustomTags = nullptr;  // owned, with the points
    std::vector<CXPLLayer*>* Layers = nullptr;           // owned, with the layers while OwnsLayers
    // Set by the first drawing (or the walk's preparing pass), which the
    // drawing queue runs while other threads walk the content for its text.
    std::atomic<bool> Drawn{false};
    bool OwnsLayers = true;
};
