// A layer of a page's content: a role (body, background, foreground,
// annotation, form, or a name of the document's own), drawing parameters
// handed down to the references inside it, a layout, custom tags and the
// page blocks drawn in it. A layer is a model object but not a unit: it
// has no ID.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>
#include <vector>

class CXPLPage;

// Layer types, in the order the content keeps them from the top down.
enum : int32_t {
    kXPLLayerAnnotation = 0,
    kXPLLayerForm = 1,
    kXPLLayerForeground = 2,
    kXPLLayerCustom = 3,
    kXPLLayerBody = 4,
    kXPLLayerBackground = 5,
};

// Result codes of the layer's call sites.
enum : int {
    kXPLLayerBind = 20790060,
};

class CXPLLayer : public CXPLObject, public IXEKLayer {
public:
    // Type "Body", no drawing parameters, vertical layout.
    CXPLLayer() { Type.Type = kXPLLayerBody; }
    // Frees the tag points and destroys the page blocks.
    ~CXPLLayer() override;

    int32_t GetObjectKind() const override { return kXPLObjectLayer; }
    // The layer's editor (CXPLLayerEditor), made on first request.
    CXPLEditorObject* GetEditor() override;
    // 0 the layer, 55 IXEKLayer, 141 the editor's face (null when editing
    // is refused); others null.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKLayer --------------------------------------------------------------
    int32_t GetType() override { return Type.Type; }
    uint32_t GetPageBlockCount() override;
    CXPLPageBlock* GetPageBlock(int32_t index) override;
    // Through the block index, sorted by ID and built on first use.
    CXPLPageBlock* FindPageBlock(int64_t id) override;

    // Hands the layer's drawing parameter ID to each block and binds it.
    // A block's failure 1 gives 20790060. 0 otherwise.
    int BindReferences(IXPLResourceLookup* resources);
    // Draws the blocks in order (a skip answer skips the layer).
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, CXPLDrawContext* context,
              const XPLDrawState* state, IXPLDrawCallback* callback);
    // The page that owns the layer's content; null when none.
    CXPLPage* GetPage() const;
    // The block (at any depth) whose own list holds the reference.
    CXPLPageBlock* FindBlockHolding(const CXPLBaseUnit* reference);
    // The first block, in order, whose anchor-name search answers; null for
    // a null or empty name.
    CXPLPageBlock* FindByAnchorName(const wchar_t* name, CXPLGraphicRef** reference);
    void DropBlockIndex();

    __XPL_LAYERTYPETAG Type;
    int64_t DrawParam = 0;  // unit ID of a drawing parameter; 0 for none
    XEK_PAGEBLOCKLAYOUT_TYPE Layout = XEK_PAGEBLOCKLAYOUT_TYPE(2);
    std::vector<__XPL_TAGPOINT*>* CustomTags = nullptr;  // owned, with the points
    std::vector<CXPLPageBlock*>* PageBlocks = nullptr;   // owned, with the blocks
    // Every block of the layer, nested ones included, sorted by ID; built on
    // the first lookup, dropped on every change below the layer.
    std::vector<CXPLPageBlock*>* BlockIndex = nullptr;   // owned list; blocks not owned
};
