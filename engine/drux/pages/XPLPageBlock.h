// The drawable content of a page as a tree: a content object holds layers,
// a layer holds page blocks, and a page block holds graphic references and
// further page blocks in one list, in document order. Custom tags mark
// places of the tree with the ID of a tag of the document's custom tags.
//
// A page block draws nothing of its own: drawing, binding, bounds and the
// searches walk its list in order and descend into nested blocks. Its box,
// reflow flag, layout and anchor name serve reflowing and links.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLObject.h"
#include "drux/pages/XEKPageBlock.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDrawContext;
class CXPLGraphicRef;
class CXPLLayer;
class ICPKOutputSystem;
class IXPLDrawCallback;
class IXPLResourceLookup;
struct XPLDrawState;

// A custom-tag point: the ID of a tag.
struct __XPL_TAGPOINT {
    int64_t ID = 0;
};

// The answer of the page model's editing operations when an object's
// editor cannot be had.
enum : int {
    kXPLPageNoEditor = 8,
};

// Reflow flags of a page block.
constexpr XEK_PAGEBLOCKFLAG_TYPE kXPLBlockReflow = XEK_PAGEBLOCKFLAG_TYPE(0);
constexpr XEK_PAGEBLOCKFLAG_TYPE kXPLBlockReflowAsBlock = XEK_PAGEBLOCKFLAG_TYPE(1);
constexpr XEK_PAGEBLOCKFLAG_TYPE kXPLBlockNotReflow = XEK_PAGEBLOCKFLAG_TYPE(2);

// A page block: a unit that groups graphic references and nested blocks.
// Whether a unit of a block's list is a nested page block, and whether it
// is a graphic reference (null is neither).
bool XPLIsPageBlock(const CXPLBaseUnit* unit);
bool XPLIsGraphicRef(const CXPLBaseUnit* unit);

class CXPLPageBlock : public CXPLBaseUnit, public IXEKPageBlock {
public:
    CXPLPageBlock() = default;
    // Frees the anchor name and the tag points, then destroys the units
    // (references and nested blocks).
    ~CXPLPageBlock() override;

    int32_t GetUnitKind() const override { return kXPLUnitPageBlock; }
    // The block's editor (CXPLPageBlockEditor), made on first request.
    CXPLEditorObject* GetEditor() override;
    // 60 IXEKPageBlock, 24 IXEKBaseUnit, 146 the editor's face (null when
    // editing is refused); the rest as the base unit answers.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKPageBlock --------------------------------------------------------
    const __DK_BOX* GetBlockBoundary() override { return &Boundary; }
    XEK_PAGEBLOCKFLAG_TYPE GetFlag() override { return Flag; }
    XEK_PAGEBLOCKLAYOUT_TYPE GetLayout() override { return Layout; }
    const wchar_t* GetBlockAnchorName() override;
    uint32_t GetObjectCount() override;
    IXEKBaseUnit* GetObject(int32_t index) override;
    CXPLBaseUnit* GetObjectAt(int32_t index) const;

    // ---- The walks -------------------------------------------------------------
    using CXPLBaseUnit::BindReferences;
    // Binds every reference, nested blocks first handed this block's
    // inherited drawing parameter ID. Always 0.
    int BindReferences(IXPLResourceLookup* resources);
    // Draws the entries in order (a skip answer of the callback skips the
    // whole block).
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, CXPLDrawContext* context,
              const XPLDrawState* state, IXPLDrawCallback* callback);
    // The union of the references' boxes and the nested blocks' bounds;
    // (0, 0, 0, 0) for a block without entries (also when nested).
    __DK_BOX GetBounds();
    // The units for reflowing: nothing for a "NotReflow" block; the block
    // itself for a "ReflowAsBlock" block unless `contents`; otherwise the
    // bound references, depth first.
    void CollectUnits(std::vector<CXPLBaseUnit*>& units, bool contents);
    // The block, then its nested blocks depth first.
    void CollectBlocks(std::vector<CXPLPageBlock*>& blocks);
    void CollectBlockIDs(std::vector<int64_t>& ids);
    // The block (this or a nested one) whose own list holds the reference.
    CXPLPageBlock* FindHolder(const CXPLBaseUnit* reference);
    // The entry after the reference in this block's own list; null when it
    // is not a direct entry or is the last.
    CXPLBaseUnit* NextObject(const CXPLBaseUnit* reference) const;
    // This block when its own anchor name matches (*reference becomes
    // null); else the block that directly holds the first reference, depth
    // first, whose anchor name matches (*reference becomes it); else null
    // and *reference is left alone.
    CXPLPageBlock* FindByAnchorName(const wchar_t* name, CXPLGraphicRef** reference);
    // Whether both blocks sit (through enclosing blocks) in layers of the
    // same page.
    bool IsOnSamePage(const CXPLPageBlock* other) const;
    // The order of a layer's block index.
    static bool CompareIDs(const CXPLPageBlock* a, const CXPLPageBlock* b) { return a->ID < b->ID; }
    // The layer that holds the block through enclosing blocks; null when
    // the chain meets anything else.
    CXPLLayer* GetLayer() const;

    __DK_BOX Boundary{0, 0, 0, 0};
    XEK_PAGEBLOCKFLAG_TYPE Flag = XEK_PAGEBLOCKFLAG_TYPE(0);        // reflow
    XEK_PAGEBLOCKLAYOUT_TYPE Layout = XEK_PAGEBLOCKLAYOUT_TYPE(2);  // vertical
    CUnicodeString* AnchorName = nullptr;                 // owned; null when absent
    std::vector<__XPL_TAGPOINT*>* CustomTags = nullptr;   // owned, with the points
    std::vector<CXPLBaseUnit*>* Units = nullptr;          // owned, with the units
    int64_t InheritedDrawParam = 0;  // handed down from the layer before binding
};
