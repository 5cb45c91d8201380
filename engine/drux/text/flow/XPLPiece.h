// Pieces: the main component of a fragment, a stretch of the paragraph's
// content on the fragment's page, of one logical type and with an optional
// piece style and layout attributes.
//
// A piece holds no text of its own. It points into its page either by a
// list of page-block IDs (every unit inside those blocks, all in the
// piece's style; the component's PageBlockIDs, which the page's piece
// manager also reads and rewrites) or by a reference-object list (groups of
// unit IDs, each group with a style of its own). On request it collects
// those units and has the display-piece builder turn them into display
// pieces, wrapped in one group piece when its layout attributes ask for
// combined lines or horizontal text in vertical text.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/flow/XPLFlowObjectKinds.h"
#include "drux/text/flow/XPLRuby.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// Piece types the reflow treats apart.
constexpr int32_t kXPLPieceList = 4;
constexpr int32_t kXPLPieceHeading = 5;
constexpr int32_t kXPLPieceSuperscript = 14;
constexpr int32_t kXPLPieceSubscript = 15;
constexpr int32_t kXPLPieceRuby = 17;

// Codes of the piece's editor.
enum : int {
    kXPLPieceWriteName = 21150232,
    kXPLPieceWriteType = 21150238,  // the first of one code per type word
    kXPLPieceWriteStyleID = 21150301,
    kXPLPieceWriteVisible = 21150305,
    kXPLPieceWriteAlignRight = 21150311,
    kXPLPieceWriteAlignCenter = 21150314,
    kXPLPieceWriteAlternative = 21150322,
    kXPLPieceWriteAlternativeText = 21150326,
    kXPLPieceWriteAdvOpen = 21150331,
    kXPLPieceWriteWrapAround = 21150337,
    kXPLPieceWriteWrapFollow = 21150342,
    kXPLPieceWriteAscent = 21150351,
    kXPLPieceWriteCombineOpen = 21150356,
    kXPLPieceWriteLineCount = 21150357,
    kXPLPieceWriteCombineClose = 21150358,
    kXPLPieceWriteHorzOpen = 21150364,
    kXPLPieceWriteFitLine = 21150365,
    kXPLPieceWriteHorzClose = 21150366,
    kXPLPieceWriteAdvClose = 21150369,
    kXPLPieceWriteObjListOpen = 21150375,
    kXPLPieceWriteObjList = 21150376,
    kXPLPieceWriteObjListClose = 21150377,
    kXPLPieceWriteNoBlocks = 21150381,
    kXPLPieceWriteBlocks = 21150385,
};

struct XPL_PIECECOMBINELINES {
    unsigned int LineCount = 2;  // only 2 and 3 survive reading
};

struct XPL_PIECEHORZINVERT {
    bool FitLine = false;
};

// The layout attributes of a piece.
struct XPL_PIECEADVATTR {
    XPL_PIECEADVATTR() = default;
    XPL_PIECEADVATTR(const XPL_PIECEADVATTR&) = delete;
    XPL_PIECEADVATTR& operator=(const XPL_PIECEADVATTR&) = delete;
    ~XPL_PIECEADVATTR();

    XEK_PIECEWRAP_TYPE Wrapping = XEK_PIECEWRAP_TYPE(1);
    int Ascent = 1000;  // per mille
    XPL_PIECECOMBINELINES* CombineLines = nullptr;      // owned
    XPL_PIECEHORZINVERT* HorizontalInVertical = nullptr;  // owned
};

// The layout attributes as the kit passes them; a sub-record's values are
// meaningful when its flag is set.
struct __XEK_PIECEADVATTR {
    int32_t Wrapping = 1;
    int32_t Ascent = 1000;
    bool HasCombineLines = false;
    uint32_t LineCount = 2;
    bool HasHorizontalInVertical = false;
    bool FitLine = false;
};

class IXEKPiece : public IXEKUnknown {
public:
    // Null when absent or empty.
    virtual const wchar_t* GetName() = 0;
    virtual int32_t GetPieceType() = 0;
    virtual int64_t GetStyleID() = 0;
    virtual bool IsVisible() = 0;
    virtual int32_t GetAlign() = 0;
    virtual const wchar_t* GetAlternativeText() = 0;
    // 1 (Alone) and 1000 without layout attributes.
    virtual int32_t GetWrapping() = 0;
    virtual int32_t GetAscent() = 0;
    // 0 with the attributes; 1 without them (the record untouched).
    virtual int GetAdvAttr(__XEK_PIECEADVATTR* record) = 0;
    virtual uint32_t GetReferenceBlockCount() = 0;
    // 0 past the end.
    virtual int64_t GetReferenceBlock(uint32_t index) = 0;
    // Null without a reference-object list.
    virtual IXEKReferenceObjList* GetReferenceObjList() = 0;
};

class IXEKPieceEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int SetPieceType(int32_t type) = 0;
    virtual int SetStyleID(int64_t id) = 0;
    virtual int ClearStyleID() = 0;
    virtual int SetVisible(bool visible) = 0;
    virtual int SetAlign(int32_t align) = 0;
    virtual int SetAlternativeText(const wchar_t* text) = 0;
    // Make the layout attributes when there are none; the present value
    // changes nothing and reports nothing.
    virtual int SetWrapping(int32_t wrapping) = 0;
    virtual int SetAscent(int32_t ascent) = 0;
    virtual int SetAdvAttr(const __XEK_PIECEADVATTR* record) = 0;
    // 5 without IDs; the reference-object list goes.
    virtual int SetReferenceBlocks(const int64_t* ids, uint32_t count) = 0;
    virtual int ClearReferenceBlocks() = 0;
    // The list (made empty when there is none; the block list then goes).
    virtual IXEKReferenceObjList* CreateReferenceObjList() = 0;
    virtual int RemoveReferenceObjList() = 0;
};

class CXPLPiece : public CXPLFragmentComponent, public IXEKPiece {
public:
    CXPLPiece() = default;
    ~CXPLPiece() override;

    int32_t GetObjectKind() const override { return kXPLObjectPiece; }
    int32_t GetComponentKind() const override { return kXPLComponentPiece; }
    CXPLEditorObject* GetEditor() override;
    // 0 the piece, 50 its component face, 65 its piece face, 151 its
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    // The display pieces of the units the piece names on the page (nothing
    // for a hidden piece, or without the page or references): built in the
    // piece's style (and its groups' styles), grouped as combined lines or
    // horizontal in vertical when asked (combined lines win), each with the
    // piece's type, wrapping, ascent and alignment. The box becomes the
    // union of the units' boxes.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page, bool loadContent,
                         std::vector<XPLDispSourceRef>* positions) override;
    // The reference-object list's unit, else the block list's block.
    bool HoldsUnit(int64_t blockID, int64_t unitID) const override;
    // A style of its own, or else no blocks and styled groups only.
    bool IsComplete() const override;

    // The page manager reads the reference-object list as the flow piece.
    bool HasFlowPiece() const override { return ReferenceObjList != nullptr; }
    uint32_t GetFlowEntryCount() const override;
    const std::vector<int64_t>* GetFlowEntryUnitIDs(uint32_t index) const override;

    const wchar_t* GetName() override;
    int32_t GetPieceType() override { return static_cast<int32_t>(Type); }
    int64_t GetStyleID() override { return StyleID; }
    bool IsVisible() override { return Visible; }
    int32_t GetAlign() override { return static_cast<int32_t>(Align); }
    const wchar_t* GetAlternativeText() override;
    int32_t GetWrapping() override;
    int32_t GetAscent() override;
    int GetAdvAttr(__XEK_PIECEADVATTR* record) override;
    uint32_t GetReferenceBlockCount() override;
    int64_t GetReferenceBlock(uint32_t index) override;
    CXPLReferenceObjList* GetReferenceObjList() override { return ReferenceObjList; }

    // The end hook: a piece without block IDs and without groups is dropped
    // (warning 1190 with its name); combined lines of another line count
    // than 2 or 3 are dropped (1193), the piece kept.
    int CompleteLoad();
    // The units inside the blocks of the block list (blocks flagged
    // "NotReflow" add nothing, "ReflowAsBlock" the block itself), each in
    // `style`, and the union of their boxes (all 0 when none).
    void CollectBlockUnits(CXPLPage* page, const CXPLPieceStyle* style, std::vector<CXPLBaseUnit*>& units,
                           std::vector<const CXPLPieceStyle*>& styles, __DK_BOX& box) const;

    CUnicodeString* Name = nullptr;  // owned
    XEK_PIECE_TYPE Type = XEK_PIECE_TYPE(0);
    int64_t StyleID = 0;
    bool Visible = true;
    XEK_PIECEALIGN_TYPE Align = XEK_PIECEALIGN_TYPE(0);
    int64_t Alternative = 0;  // carried, written, copied and remapped only
    CUnicodeString* AlternativeText = nullptr;         // owned
    XPL_PIECEADVATTR* AdvAttr = nullptr;               // owned
    CXPLReferenceObjList* ReferenceObjList = nullptr;  // owned
};

class CXPLPieceEditor : public CXPLFragmentComponentEditor, public IXEKPieceEditor {
public:
    explicit CXPLPieceEditor(CXPLPiece* piece) : CXPLFragmentComponentEditor(piece) {}

    CXPLPiece* GetPiece() const { return static_cast<CXPLPiece*>(Object); }
    // 151 this face, 65 the piece's; others go to the piece.
    void* QueryInterface(int32_t identifier) override;

    int SetName(const wchar_t* name) override;
    int SetPieceType(int32_t type) override;
    int SetStyleID(int64_t id) override;
    int ClearStyleID() override { return SetStyleID(0); }
    int SetVisible(bool visible) override;
    int SetAlign(int32_t align) override;
    int SetAlternativeText(const wchar_t* text) override;
    int SetWrapping(int32_t wrapping) override;
    int SetAscent(int32_t ascent) override;
    int SetAdvAttr(const __XEK_PIECEADVATTR* record) override;
    int SetReferenceBlocks(const int64_t* ids, uint32_t count) override;
    int ClearReferenceBlocks() override;
    IXEKReferenceObjList* CreateReferenceObjList() override;
    int RemoveReferenceObjList() override;

    // Appends a block ID (making the block list when there is none); the
    // reference-object list goes.
    int AddReferenceBlock(int64_t blockID);
    // The page's piece manager regroups the page's blocks through these.
    void ClearPageBlockRefs() override { ClearReferenceBlocks(); }
    void AppendPageBlockID(int64_t id) override { AddReferenceBlock(id); }

    // The piece's attributes in a fixed order, then "AdvAttr", then its
    // references: "ReferenceObjList" from version 1.2 when the piece has
    // one, else "ReferenceBlockList" (21150381 without block IDs). Types
    // List, Heading, Superscript and Subscript are written from 1.2 only.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // A copy of every field for the target context, without owner.
    CXPLFragmentComponent* Copy(CXPLDocContext* target) override;
    // The style ID, the alternative, the block IDs and the list's IDs.
    void RemapIDs(const CXPLIDRemapTable& table) override;
};
