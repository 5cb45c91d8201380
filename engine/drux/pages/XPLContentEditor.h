// The editor of a content: it inserts, removes and moves layers, places new
// graphic references into the layer of the right type (making the layer
// where the order of layer types puts it), removes and transforms
// references across all layers, takes over the layers of another content,
// and writes the layers as "Layer" elements.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKContent.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLBaseUnit;
class CXPLContent;
class CXPLLayer;
class IEosXMLSAXWriter;

// Result codes of the content editor's call sites.
enum : int {
    kXPLContentTransformNoEditor = 20310096,
    kXPLContentTransform = 20310097,
    kXPLContentWriteNoEditor = 20310118,
    kXPLContentWriteStart = 20310119,
    kXPLContentWriteLayer = 20310120,
    kXPLContentWriteEnd = 20310121,
    kXPLContentEnsureNoEditor = 20310141,
    kXPLContentEnsureBlock = 20310143,
    kXPLContentInsertEnsure = 20310160,
    kXPLContentMoveNoList = 20310192,
    kXPLContentAddEnsure = 20310207,
    kXPLContentAddNoEditor = 20310215,
    kXPLContentAdd = 20310216,
    kXPLContentAddBackground = 20310232,
    kXPLContentAddBody = 20310242,
    kXPLContentAddCustom = 20310253,
    kXPLContentAddForeground = 20310264,
    kXPLContentAddForm = 20310275,
    kXPLContentAddAnnotation = 20310281,
    kXPLContentAddBadType = 20310286,
    kXPLContentAddBlock = 20310289,
    kXPLContentAddToNewLayer = 20310290,
    kXPLContentToBlockEnsure = 20310304,
    kXPLContentToBlockAppend = 20310324,
    kXPLContentToBlockNoLayer = 20310326,
    kXPLContentToBlockBlock = 20310328,
    kXPLContentToBlockAdd = 20310329,
    kXPLContentRemoveNoEditor = 20310344,
    kXPLContentRemove = 20310345,
};

class CXPLContentEditor : public CXPLEditorObject, public IXEKContentEditor {
public:
    explicit CXPLContentEditor(CXPLContent* content);

    CXPLContent* GetContent() const;

    // 119 this face, 31 the content's IXEKContent; the rest goes to the
    // content.
    void* QueryInterface(int32_t identifier) override;
    // Every layer attaches, then the content.
    void AttachContext(CXPLDocContext& context) override;
    // A change below a page's content drops the page's reference map, then
    // goes up.
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override;

    // ---- IXEKContentEditor -------------------------------------------------------
    int InsertLayer(uint32_t index, IXEKLayer** layer) override;
    int AppendLayer(IXEKLayer** layer) override;
    int RemoveLayer(uint32_t index) override;
    // 20310192 without a list; 5 for an index out of range or from = to.
    int MoveLayer(uint32_t from, uint32_t to) override;

    // A content without a layer list gets one with a body layer that has
    // its default block. 0 at once when a list exists.
    int EnsureLayers();
    // Into the first layer of the type (before `before` where a block
    // holds it); a missing layer is made where the order of layer types
    // puts it.
    int AddGraphicRef(int32_t layerType, CXPLBaseUnit* reference, CXPLBaseUnit* before = nullptr);
    // Into the block of the ID in the layer at the index (before `before`,
    // or at the end); 5 when that layer has no such block. A layer index
    // beyond the count appends a new layer holding the reference.
    int AddGraphicRefToBlock(uint32_t layerIndex, int64_t blockID, CXPLBaseUnit* reference, CXPLBaseUnit* before);
    // Every layer removes the reference of the ID (destroyed only when
    // `release`). 0, found or not.
    int RemoveGraphicRef(int64_t id, bool release);
    int Transform(const __DK_MATRIX& matrix);
    // Moves the source's layers into this content (in front, in reverse
    // order, when `prepend`); the source's list is emptied. Then this
    // editor attaches to the context when one is given.
    int ImportLayers(CXPLContent* source, CXPLDocContext* context, bool prepend);
    // One "Layer" element per layer.
    int WriteLayers(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_MATRIX* matrix);

private:
    // Where a new layer of the type goes; false for an unknown type.
    bool InsertionIndex(int32_t type, uint32_t* index, int* failure) const;
    // Completes a new layer: type, default block, the reference.
    int FillNewLayer(CXPLLayer* layer, int32_t type, CXPLBaseUnit* reference, CXPLBaseUnit* before, bool setType);
    void DropPageMaps();
};
