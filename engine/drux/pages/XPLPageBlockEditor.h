// The editor of a page block: it changes the block's box, flag, layout and
// anchor name, inserts, removes and moves its entries (also from another
// block of the same page), transforms it for the page editor, and writes
// it inside a "PageBlock" element that its layer or enclosing block opens.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/XEKPageBlock.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLPageBlock;
class IEosXMLSAXWriter;

// Result codes of the page block editor's call sites.
enum : int {
    kXPLBlockMoveNoList = 20960147,
    kXPLBlockMoveOtherPage = 20960158,
    kXPLBlockMoveNoSourceEditor = 20960163,
    kXPLBlockWriteID = 20960176,
    kXPLBlockWriteBoundary = 20960180,
    kXPLBlockWriteReflowAsBlock = 20960190,
    kXPLBlockWriteNotReflow = 20960193,
    kXPLBlockWriteCanvas = 20960206,
    kXPLBlockWriteHorizon = 20960209,
    kXPLBlockWriteWrap = 20960212,
    kXPLBlockWriteAnchorName = 20960221,
    kXPLBlockWriteRefNoEditor = 20960234,
    kXPLBlockWriteRefStart = 20960237,
    kXPLBlockWriteRef = 20960238,
    kXPLBlockWriteRefEnd = 20960239,
    kXPLBlockWriteBlockNoEditor = 20960243,
    kXPLBlockWriteBlockStart = 20960244,
    kXPLBlockWriteBlock = 20960245,
    kXPLBlockWriteBlockEnd = 20960246,
};

// Writes "Layout" for the layouts other than the vertical default, with
// the code of the call site for each word. 0 when written or not needed.
int XPLWriteLayout(IEosXMLSAXWriter* writer, int32_t layout, int wrapCode, int horizonCode, int canvasCode);

class CXPLPageBlockEditor : public CXPLBaseUnitEditor, public IXEKPageBlockEditor {
public:
    explicit CXPLPageBlockEditor(CXPLPageBlock* block);

    CXPLPageBlock* GetBlock() const;

    // 146 this face, 60 the block's IXEKPageBlock, 112 IXEKBaseUnitEditor;
    // the rest as the base unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The inherited drawing parameter ID goes through the target's remap
    // table, every entry attaches, then the block is remapped as a unit.
    void AttachContext(CXPLDocContext& context) override;
    // A block is written through Write by its layer: nothing here.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override { return 0; }

    // ---- IXEKPageBlockEditor ---------------------------------------------------
    void SetBlockBoundary(const __DK_BOX& box) override;
    void SetFlag(XEK_PAGEBLOCKFLAG_TYPE flag) override;
    void SetLayout(XEK_PAGEBLOCKLAYOUT_TYPE layout) override;
    void SetBlockAnchorName(const wchar_t* name) override;
    // The new block's ID comes from the document's counter.
    int InsertPageBlock(uint32_t index, IXEKPageBlock** block) override;
    // The new reference's ID is a new unit ID (temporary below 1.1).
    int InsertGraphicRef(uint32_t index, IXEKGraphicRef** reference) override;
    int AppendPageBlock(IXEKPageBlock** block) override;
    int AppendGraphicRef(IXEKGraphicRef** reference) override;
    // The entry is destroyed.
    int RemoveObject(uint32_t index) override;
    // 20960147 without a list; 5 for an index out of range or from = to.
    int MoveObject(uint32_t from, uint32_t to) override;
    // 5 for a null source or a missing entry, 20960158 for a block of
    // another page, 20960163 when the source cannot be edited. The entry
    // leaves the source by identity and is owned by this block; moved
    // within one block it lands where inserting before removing would put
    // it.
    int MoveObjectFrom(uint32_t index, IXEKPageBlock* source, uint32_t sourceIndex) override;

    // Boundary is mapped; nested blocks and references are transformed. 0.
    int Transform(const __DK_MATRIX& matrix);
    // An empty list when the block has none. 0.
    int EnsureObjectList();
    // 5 for a null unit; else appended (the block becomes its owner). 0.
    int AppendUnit(CXPLBaseUnit* unit);
    // In front of the first entry that is the reference `before`; appended
    // when there is none (or `before` is null). 5 for a null unit.
    int InsertBefore(CXPLBaseUnit* unit, CXPLBaseUnit* before);
    // Removes the reference of the ID (depth first) and destroys it only
    // when `release`. 0 when removed, 1 when not found.
    int RemoveGraphicRefByID(int64_t id, bool release);
    // Destroys the nested blocks at every depth and gives up the list
    // without destroying the references in it (their holder keeps them).
    void DeleteNestedBlocks();
    // The attributes and the entries of the block. 5 for a null writer.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_MATRIX* matrix);

private:
    void Insert(uint32_t index, CXPLBaseUnit* unit);
};
