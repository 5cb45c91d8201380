/*
 * Keeps the owned display pieces in one list and, beside it, a placement for each piece in the
 * same order. AddPiece fills both lists, Finish closes the last piece and recounts, and the
 * queries read the result. Where a piece's characters start is not stored: HitTest and
 * GetCharPosition walk the placements from the front and add up the pieces' counts. FreeDispPieces
 * empties both lists together, since the placements only borrow the pieces.
 */
#include "drux/text/structure/XPLAutoBuildParagraph.h"

#include "drux/reflow/XPLDispPiece.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A negative count becomes 0 before the cast, since it would otherwise turn into a huge unsigned
// number in the running sums.
uint32_t PieceChars(CXPLDispPiece* piece)
{
    return piece != nullptr ? static_cast<uint32_t>(std::max(piece->GetCharCount(), 0)) : 0;
}

// Takes the corners in either order, and a point on an edge is inside.
bool BoxHolds(const __DK_BOX& box, double x, double y)
{
    return x >= std::min(box.x0, box.x1) && x <= std::max(box.x0, box.x1) && y >= std::min(box.y0, box.y1) &&
           y <= std::max(box.y0, box.y1);
}

}  // namespace

CXPLAutoBuildParagraph::~CXPLAutoBuildParagraph()
{
    FreeDispPieces();
}

void CXPLAutoBuildParagraph::AddPiece(CXPLDispPiece* piece, int64_t pageID, const __DK_BOX& box)
{
    if (piece == nullptr)
        return;
    if (Pieces == nullptr)
        Pieces = new std::vector<CXPLDispPiece*>();
    Pieces->push_back(piece);
    Placements.push_back(Placement{piece, pageID, box});
    CharCount += PieceChars(piece);
}

void CXPLAutoBuildParagraph::Finish()
{
    if (Pieces != nullptr && !Pieces->empty())
        Pieces->back()->AppendLineFeed();
    // The line feed can change the last piece's count after AddPiece added it, so the sum is made
    // from the pieces again.
    CharCount = 0;
    for (const Placement& placement : Placements)
        CharCount += PieceChars(placement.Piece);
}

void CXPLAutoBuildParagraph::FreeDispPieces()
{
    Placements.clear();
    XPLDeleteDispPieces(Pieces);
    CharCount = 0;
}

bool CXPLAutoBuildParagraph::ContainsPage(int64_t pageID)
{
    if (pageID <= 0)
        return false;
    return std::any_of(Placements.begin(), Placements.end(),
                       [pageID](const Placement& placement) { return placement.PageID == pageID; });
}

bool CXPLAutoBuildParagraph::HitTest(int64_t pageID, double* distance, uint32_t* charIndex, double x, double y)
{
    if (pageID <= 0 || distance == nullptr || charIndex == nullptr)
        return false;
    *distance = std::numeric_limits<double>::max();
    *charIndex = 0;
    bool measured = false;
    uint32_t start = 0;
    for (const Placement& placement : Placements) {
        if (placement.PageID == pageID) {
            if (BoxHolds(placement.Box, x, y)) {
                *distance = 0;
                *charIndex = start;
                return true;
            }
            const double dx = x - placement.Box.x0;
            const double dy = y - placement.Box.y0;
            // The distance is to the (x0, y0) corner: for a box starting at (10, 20), the point
            // (7, 16) is at 5.
            const double corner = std::sqrt(dx * dx + dy * dy);
            measured = true;
            if (corner < *distance) {
                *distance = corner;
                *charIndex = start;
            }
        }
        // Pieces of other pages count too, because the index runs over the whole paragraph.
        start += PieceChars(placement.Piece);
    }
    return measured;
}

bool CXPLAutoBuildParagraph::GetPageCharOffset(int64_t pageID, uint32_t* offset)
{
    if (!ContainsPage(pageID))
        return false;
    if (offset != nullptr)
        *offset = 0;
    return true;
}

int CXPLAutoBuildParagraph::GetCharPosition(uint32_t charIndex, int64_t* pageID, __DK_POS* point)
{
    if (pageID != nullptr)
        *pageID = 0;
    if (point != nullptr)
        *point = __DK_POS{0, 0};
    // 64 bits wide, so that start + count cannot wrap.
    uint64_t start = 0;
    for (const Placement& placement : Placements) {
        const uint32_t count = PieceChars(placement.Piece);
        if (count == 0)
            continue;
        if (charIndex < start + count) {
            // For a piece of 4 characters starting at 10 in a box from y 100 to 120, characters 10
            // and 11 give 0 and character 13 gives 2 / 4, so y is 110. The subtraction is done in
            // double, where it cannot wrap.
            double fraction = charIndex == start ? 0.0
                                                 : (static_cast<double>(charIndex) - static_cast<double>(start) - 1) /
                                                       static_cast<double>(count);
            fraction = std::clamp(fraction, 0.0, 1.0);
            if (point != nullptr)
                *point = __DK_POS{placement.Box.x0,
                                  placement.Box.y0 + fraction * std::fabs(placement.Box.y1 - placement.Box.y0)};
            if (pageID != nullptr)
                *pageID = placement.PageID;
            return 0;
        }
        start += count;
    }
    return 0;
}
