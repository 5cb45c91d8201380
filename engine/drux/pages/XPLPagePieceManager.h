// The piece manager of a page (kit face IXEKPagePieceManager, identifier
// 177): it keeps the page's graphic references in drawing order, each with
// the structure fragment component it belongs to, lets the structure's
// editing move references between components, and regroups each layer of
// the page into page blocks, one for each run of consecutive references of
// one component, recording the new blocks' IDs in the components.
//
// Regrouping loses nothing: a "NotReflow" block stays whole with its ID
// (which is then never handed to a new block), a reference bound to no unit
// keeps its place in drawing order, and a new block whose references all
// came from one old block keeps that block's anchor name, flag and layout.
// Old block IDs are reused in ascending order before new IDs are drawn
// from the document.
//
// No lock: the structure and editing code that uses it serialise access.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CXPLFragmentComponent;
class CXPLGraphicRef;
class CXPLLayer;
class CXPLPage;
class CXPLPageBlock;
class IXEKBaseUnit;

class IXEKPagePieceManager : public IXEKUnknown {
public:
    // The references of a component as a new array (FreeUnits gives it
    // back) of the units' base faces, and their number.
    virtual int GetComponentUnits(CXPLFragmentComponent* component, IXEKBaseUnit*** units, uint32_t* count) = 0;
    virtual void FreeUnits(IXEKBaseUnit** units) = 0;
    // The references become the component's; its old ones are left without
    // a component. The page blocks change only at Commit.
    virtual int AssignUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count) = 0;
    // The references join (leave) the component, and the page is regrouped
    // at once.
    virtual int AddUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count) = 0;
    virtual int RemoveUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count) = 0;
    // The component's references are left without a component, and its
    // page-block IDs are cleared; the page blocks do not change.
    virtual int DetachComponent(CXPLFragmentComponent* component) = 0;
    // Regroups the page.
    virtual int Commit() = 0;
};

// Result codes of the piece manager's call sites.
enum : int {
    kXPLPiecesNoFlowPiece = 20990090,
    kXPLPiecesCommitBuild = 20990300,
};

class CXPLPagePieceManager : public IXEKPagePieceManager {
public:
    // Builds at once; a failed first build answers 1 to the edits for ever.
    explicit CXPLPagePieceManager(CXPLPage* page);
    ~CXPLPagePieceManager() override;
    CXPLPagePieceManager(const CXPLPagePieceManager&) = delete;
    CXPLPagePieceManager& operator=(const CXPLPagePieceManager&) = delete;

    // 177 the manager, 61 the page's IXEKPage; others as the page answers.
    void* QueryInterface(int32_t identifier) override;

    // 5 for a null component or without a page; 20990090 for a component
    // with neither page-block IDs nor a flow piece; else 0 (the array null
    // when nothing is found).
    int GetComponentUnits(CXPLFragmentComponent* component, IXEKBaseUnit*** units, uint32_t* count) override;
    void FreeUnits(IXEKBaseUnit** units) override { delete[] units; }
    // 1 without a page or when the first build failed; 5 for a null
    // component, list or count 0; else 0 (references not on the page are
    // ignored).
    int AssignUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count) override;
    int AddUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count) override;
    int RemoveUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count) override;
    // 1 when not built, 5 for null, else 0.
    int DetachComponent(CXPLFragmentComponent* component) override;
    // A rebuild's failure 1 gives 20990300; else 0.
    int Commit() override;

    // 5 for null, 1 when listed already, else appended and 0.
    int AddComponent(CXPLFragmentComponent* component);
    // 5 for null; detached and forgotten (0) when listed, else 1.
    int RemoveComponent(CXPLFragmentComponent* component);
    // The next operation builds anew.
    void Invalidate() { m_stale = true; }

    // What the manager holds, for tests and the structure's editing.
    struct Piece {
        CXPLGraphicRef* Reference = nullptr;
        CXPLFragmentComponent* Component = nullptr;  // null: none
        CXPLLayer* Layer = nullptr;
        int64_t Holder = -1;  // the old block that held the reference directly
    };
    const std::vector<Piece>& GetPieces() const { return m_pieces; }
    const std::set<int64_t>& GetIDPool() const { return m_idPool; }
    const std::vector<CXPLFragmentComponent*>& GetComponents() const { return m_components; }
    bool IsBuilt() const { return m_built; }

private:
    // One entry of a layer's drawing order: a piece, or a block kept whole.
    struct Entry {
        CXPLLayer* Layer = nullptr;
        int64_t PieceIndex = -1;
        CXPLPageBlock* KeptBlock = nullptr;
    };
    // The attributes of an old block that a new block may take over.
    struct HolderAttributes {
        bool HasAnchorName = false;
        CUnicodeString AnchorName;
        int32_t Flag = 0;
        int32_t Layout = 2;
    };

    int Build();
    int RebuildWhenStale();
    void RefreshIDPool();
    int Apply();
    // The component's references as the page finds them; 20990090 when it
    // names neither blocks nor a flow piece.
    int CollectComponentReferences(CXPLFragmentComponent* component, std::vector<CXPLGraphicRef*>& references);
    void DetachInternal(CXPLFragmentComponent* component);
    // Runs the common checks and the rebuild of the three edits; 0 to go on.
    int PrepareEdit(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count);
    // The piece of a reference given through its face; null when not here.
    Piece* FindPiece(IXEKBaseUnit* unit);
    // Walks a block's entries depth first into the drawing order.
    void WalkBlock(CXPLPageBlock* block, CXPLLayer* layer, std::map<CXPLGraphicRef*, Piece>& claimed);

    CXPLPage* m_page;  // not owned: the page owns the manager
    std::vector<CXPLFragmentComponent*> m_components;  // not owned
    std::vector<Piece> m_pieces;
    std::map<const CXPLGraphicRef*, size_t> m_pieceIndex;
    std::set<int64_t> m_idPool;
    std::vector<Entry> m_order;
    std::vector<HolderAttributes> m_holders;
    std::set<const CXPLPageBlock*> m_kept;  // blocks kept whole (not owned)
    bool m_stale = false;
    bool m_built = false;
};
