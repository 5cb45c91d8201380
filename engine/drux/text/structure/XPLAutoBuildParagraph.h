// A paragraph of the structure built from the pages: display pieces made
// ready by the auto builder, each placed in one box of the page it was
// taken from. All pieces of one paragraph come from the same page.
//
// It answers the structure's paragraph interface as a stored paragraph
// does, but has no fragments, name, style or editor and is never written:
// its pieces exist from the start and cannot be built again once freed.
// The structure root therefore keeps built paragraphs out of its cache of
// built paragraphs, so that no trim empties them.
//
// Not locked: built and read on the thread that holds the document.
#pragma once

#include "drux/text/structure/XPLParagraph.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLDispPiece;

class CXPLAutoBuildParagraph : public IXPLParagraph {
public:
    // Where one piece was taken from: its page and its box there.
    struct Placement {
        CXPLDispPiece* Piece = nullptr;  // owned by the paragraph's list
        int64_t PageID = 0;
        __DK_BOX Box{0, 0, 0, 0};
    };

    CXPLAutoBuildParagraph() = default;
    CXPLAutoBuildParagraph(const CXPLAutoBuildParagraph&) = delete;
    CXPLAutoBuildParagraph& operator=(const CXPLAutoBuildParagraph&) = delete;
    // Destroys every piece and the list.
    ~CXPLAutoBuildParagraph() override;

    // Takes the piece (null is ignored), records where it stands and adds
    // its characters.
    void AddPiece(CXPLDispPiece* piece, int64_t pageID, const __DK_BOX& box);
    // The last piece ends the paragraph (a text piece takes a line feed;
    // no piece is added when it does not), and the count is made anew.
    void Finish();

    // ---- IXPLParagraph ------------------------------------------------------------
    // Nothing to build: the list as it is.
    std::vector<CXPLDispPiece*>* BuildDispPieces(CXPLPageHolder*, bool) override { return Pieces; }
    std::vector<CXPLDispPiece*>* GetDispPieces() override { return Pieces; }
    // Empties the paragraph for good: pieces, list and placements go, the
    // count becomes 0.
    void FreeDispPieces() override;
    uint32_t GetCharCount() override { return CharCount; }
    uint64_t GetCacheSize() const override { return CharCount; }
    void Unload() override { FreeDispPieces(); }
    bool StartsOnPage(int64_t pageID) override { return ContainsPage(pageID); }
    // False for a page ID not above 0; true when a piece was taken from it.
    bool ContainsPage(int64_t pageID) override;
    // The piece whose box holds the point (edges included) answers its
    // first character at distance 0; else the piece whose box's top-left
    // corner is nearest (the earlier on ties). False for a page ID not
    // above 0 or a page no piece was taken from.
    bool HitTest(int64_t pageID, double* distance, uint32_t* charIndex, double x, double y) override;
    bool LocateUnit(CXPLPage*, int64_t, int64_t, const XPLDispSourceRef*, uint32_t*) override { return false; }
    // 0 on a page the paragraph was taken from.
    bool GetPageCharOffset(int64_t pageID, uint32_t* offset) override;
    // The left edge of the piece that holds the character, down its box by
    // the character's share of the piece ((i - s - 1) / n, 0 at the piece's
    // first character); page 0 and (0, 0) for a character past the end.
    // Always 0.
    int GetCharPosition(uint32_t charIndex, int64_t* pageID, __DK_POS* point) override;
    // 3: built paragraphs keep no unit positions.
    int LocateChar(CXPLPageHolder*, uint32_t, int64_t*, XPLDispSourceRef*) override { return 3; }
    bool EndsWithPageBreak() override { return false; }
    IXEKFragmentComp* GetComponentAtChar(uint32_t) override { return nullptr; }

    const std::vector<Placement>& GetPlacements() const { return Placements; }

private:
    std::vector<CXPLDispPiece*>* Pieces = nullptr;  // owned with its pieces; made by the first AddPiece
    std::vector<Placement> Placements;
    uint32_t CharCount = 0;
};
