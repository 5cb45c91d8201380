// The editor of a layer: it sets the layer's type, inserts, removes and
// moves its page blocks, gives it its default block, places references
// into its blocks, removes and transforms them, empties the layer for the
// page piece manager, and writes the layer inside a "Layer" element that
// the content's editor opens.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKLayer.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLBaseUnit;
class CXPLLayer;
class CXPLPageBlock;
class IEosXMLSAXWriter;

// Result codes of the layer editor's call sites.
enum : int {
    kXPLLayerTransform = 20800067,
    kXPLLayerDefaultBlockNoEditor = 20800095,
    kXPLLayerDefaultBlockList = 20800098,
    kXPLLayerWriteAnnotation = 20800120,
    kXPLLayerWriteForm = 20800124,
    kXPLLayerWriteForeground = 20800127,
    kXPLLayerWriteCustom = 20800131,
    kXPLLayerWriteBackground = 20800134,
    kXPLLayerWriteDrawParam = 20800142,
    kXPLLayerWriteCanvas = 20800152,
    kXPLLayerWriteHorizon = 20800155,
    kXPLLayerWriteWrap = 20800158,
    kXPLLayerWriteBlockStart = 20800174,
    kXPLLayerWriteBlock = 20800175,
    kXPLLayerWriteBlockEnd = 20800176,
    kXPLLayerMoveNoList = 20800226,
    kXPLLayerAddDefaultBlock = 20800251,
    kXPLLayerAddNoEditor = 20800257,
};

class CXPLLayerEditor : public CXPLEditorObject, public IXEKLayerEditor {
public:
    explicit CXPLLayerEditor(CXPLLayer* layer);

    CXPLLayer* GetLayer() const;

    // 141 this face, 55 the layer's IXEKLayer; the rest goes to the layer.
    void* QueryInterface(int32_t identifier) override;
    // The drawing parameter ID goes through the target's remap table and
    // every block attaches.
    void AttachContext(CXPLDocContext& context) override;
    // Every notice from the layer or below drops the block index (a block
    // removed anywhere must not stay in it), then goes up.
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override;

    // ---- IXEKLayerEditor ---------------------------------------------------------
    void SetType(int32_t type) override;
    // The new block's ID comes from the document's counter.
    int InsertPageBlock(uint32_t index, IXEKPageBlock** block) override;
    int AppendPageBlock(IXEKPageBlock** block) override;
    int RemovePageBlock(uint32_t index) override;
    // 20800226 without a list; 5 for an index out of range or from = to.
    int MovePageBlock(uint32_t from, uint32_t to) override;

    // Every block is transformed; a block's failure 1 gives 20800067.
    int Transform(const __DK_MATRIX& matrix);
    // A block list holding one new empty block when the layer has none, or
    // has an empty one. 0 at once when blocks exist.
    int EnsureDefaultBlock();
    // In front of `before` in the block that holds it; else appended to the
    // layer's last block (made when the layer has none).
    int AddGraphicRef(CXPLBaseUnit* reference, CXPLBaseUnit* before);
    // Each block removes the reference of the ID from itself or its nested
    // blocks, destroying it only when `release`. 8 for a block that cannot
    // be edited; 0 otherwise, found or not.
    int RemoveGraphicRef(int64_t id, bool release);
    // Destroys every block but not the references in them (the caller
    // holds them), then the list.
    void ClearBlocks();
    // The attributes and the blocks of the layer. 5 for a null writer.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_MATRIX* matrix);

private:
    CXPLPageBlock* NewBlock();
};
