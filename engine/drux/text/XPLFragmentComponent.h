// The base of a fragment's components (pieces, markers, ruby groups, quote
// annotations): the display pieces a component adds to its paragraph's
// list and how many it added last, the mapping between a page position and
// the index of a character of its pieces, and, for the page's piece
// manager, the page blocks a component names by ID and the unit IDs of its
// flow piece's entries, with the editor through which the piece manager
// rewrites the block IDs when it regroups a page.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLDispPiece;
class CXPLIDRemapTable;
class CXPLPage;
class IEosXMLSAXWriter;
struct XPLDispSourceRef;

// What a component is (GetComponentKind); a bare component is none of them.
enum : int32_t {
    kXPLComponentNone = -1,
    kXPLComponentPiece = 0,
    kXPLComponentMarker = 1,
    kXPLComponentRubyGroup = 2,
    kXPLComponentQuoteAnnot = 3,
};

class IXEKFragmentComp : public IXEKUnknown {
public:
    virtual int32_t GetComponentKind() const = 0;
};

class CXPLFragmentComponent : public CXPLObject, public IXEKFragmentComp {
public:
    CXPLFragmentComponent() = default;
    ~CXPLFragmentComponent() override;

    int32_t GetObjectKind() const override { return 47; }
    // Made on first request when editing is granted.
    CXPLEditorObject* GetEditor() override;
    // 0 the component, 50 its component face; the component classes add
    // their own.
    void* QueryInterface(int32_t identifier) override;
    int32_t GetComponentKind() const override { return kXPLComponentNone; }

    // Appends the component's display pieces for the page (the page of the
    // ID, null when it cannot be had; its content loaded first when asked)
    // and records how many were appended in PieceCount.
    virtual void CollectDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                   bool loadContent);
    // Whether the component names the page block or the unit.
    virtual bool HoldsUnit(int64_t blockID, int64_t unitID) const { return false; }
    // The index of the character of the component's pieces at the position
    // (unit, code position, sub-position): the character itself, else the
    // last one of the same unit and code position, else the last one of the
    // unit before another unit begins. False, with index 0, when no
    // character comes from the unit.
    virtual bool FindPosition(CXPLPage* page, bool loadContent, const XPLDispSourceRef& position,
                              uint32_t& index);
    // The position of character `index` of the component's pieces, the last
    // character's for an index past the end; false when the pieces have no
    // character.
    virtual bool GetPosition(CXPLPage* page, bool loadContent, uint32_t index, XPLDispSourceRef& position);
    // Whether the component has all it needs to be laid out.
    virtual bool IsComplete() const { return true; }
    // Appends the component's display pieces and, when `positions` is given,
    // one position per character of them. Nothing here.
    virtual void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                 bool loadContent, std::vector<XPLDispSourceRef>* positions)
    {
    }

    // The page blocks the component covers; null when it names none.
    const std::vector<int64_t>* GetPageBlockIDs() const { return PageBlockIDs; }
    // Whether the component has a flow piece, its entries and each entry's
    // unit IDs (null past the end). A piece answers for its reference-object
    // list.
    virtual bool HasFlowPiece() const { return FlowEntries != nullptr; }
    virtual uint32_t GetFlowEntryCount() const;
    virtual const std::vector<int64_t>* GetFlowEntryUnitIDs(uint32_t index) const;

    // The position of every character of the component's pieces, built
    // anew (the pieces are given back at once).
    std::vector<XPLDispSourceRef> BuildPositions(CXPLPage* page, bool loadContent);

    std::vector<int64_t>* PageBlockIDs = nullptr;             // owned; null when absent
    std::vector<std::vector<int64_t>>* FlowEntries = nullptr;  // owned; null without a flow piece
    // The display pieces the last CollectDispPieces appended, and for pieces
    // the union of the page boxes of the units the last build collected.
    int32_t PieceCount = 0;
    __DK_BOX Box{0, 0, 0, 0};
};

class CXPLFragmentComponentEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLFragmentComponentEditor(CXPLFragmentComponent* component) : CXPLTrackingEditorObject(component) {}

    CXPLFragmentComponent* GetComponent() const { return static_cast<CXPLFragmentComponent*>(Object); }

    // Forgets every page-block ID (the list stays, empty) and reports the
    // change. A piece's editor drops its block list.
    virtual void ClearPageBlockRefs();
    // Appends one page-block ID (making the list when there is none) and
    // reports the change. A piece's editor also drops its reference-object
    // list, which the blocks replace.
    virtual void AppendPageBlockID(int64_t id);

    // Writes the component's attributes and children inside its element,
    // which the fragment's editor opened. The component classes that are
    // written override it; here nothing can be written: 1.
    virtual int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) { return 1; }
    // A copy of the component for another document (no owner yet), or null
    // when the component cannot be copied (here).
    virtual CXPLFragmentComponent* Copy(CXPLDocContext* target) { return nullptr; }
    // The unit IDs the component names take their new values from the
    // table; a component that names none (a marker) does nothing.
    virtual void RemapIDs(const CXPLIDRemapTable& table) {}
};
