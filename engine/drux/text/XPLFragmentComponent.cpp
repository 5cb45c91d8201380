/*
 * Builds a component's display pieces through the virtual BuildDispPieces and takes from that
 * build both the piece count and the mapping between page positions and character indexes.
 * FindPosition and GetPosition rebuild the position list on every call, so an index holds only for
 * the same page, load flag and unchanged content. The editor fills and empties the owned list of
 * page-block IDs and reports a change after each step.
 */
#include "drux/text/XPLFragmentComponent.h"

#include "drux/reflow/XPLDispPiece.h"

CXPLFragmentComponent::~CXPLFragmentComponent()
{
    delete PageBlockIDs;
    PageBlockIDs = nullptr;
    delete FlowEntries;
    FlowEntries = nullptr;
}

CXPLEditorObject* CXPLFragmentComponent::GetEditor()
{
    return EnsureEditor<CXPLFragmentComponentEditor>(this);
}

void* CXPLFragmentComponent::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return this;
    // The cast to the face must come before the conversion to void*: with two bases the face lies
    // at another address than the object.
    if (identifier == kXEKIIDFragmentComp)
        return static_cast<IXEKFragmentComp*>(this);
    return nullptr;
}

void CXPLFragmentComponent::CollectDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                              bool loadContent)
{
    PieceCount = 0;
    // The list may already hold pieces of other components, so the count is its growth: 5 pieces
    // before and 8 after give 3.
    const size_t before = pieces.size();
    BuildDispPieces(pieces, pageID, page, loadContent, nullptr);
    PieceCount = static_cast<int32_t>(pieces.size() - before);
}

std::vector<XPLDispSourceRef> CXPLFragmentComponent::BuildPositions(CXPLPage* page, bool loadContent)
{
    std::vector<CXPLDispPiece*> built;
    std::vector<XPLDispSourceRef> positions;
    BuildDispPieces(built, 0, page, loadContent, &positions);
    // These pieces were built only for their positions and nobody else receives them, so they are
    // freed here.
    for (CXPLDispPiece* piece : built)
        delete piece;
    return positions;
}

bool CXPLFragmentComponent::FindPosition(CXPLPage* page, bool loadContent, const XPLDispSourceRef& position,
                                         uint32_t& index)
{
    const std::vector<XPLDispSourceRef> positions = BuildPositions(page, loadContent);
    // -1: no character of the unit seen yet; 0: the unit seen; 1: the unit
    // seen at the code position looked for.
    int state = -1;
    uint32_t best = 0;
    for (uint32_t n = 0; n < positions.size(); ++n) {
        const XPLDispSourceRef& record = positions[n];
        if (record.UnitID != position.UnitID) {
            if (state >= 0)
                break;  // the run of the unit is over
            continue;
        }
        const int seen = state > 0 ? state : 0;
        if (record.Line == position.Line) {
            state = 1;
            // An exact match ends the search at once, so among duplicates the first index wins.
            if (record.Offset == position.Offset) {
                index = n;
                return true;
            }
            best = n;
        } else {
            state = seen;
            best = n;
            if (seen > 0)
                break;  // the run of the code position is over
        }
    }
    index = best;
    return state != -1;
}

bool CXPLFragmentComponent::GetPosition(CXPLPage* page, bool loadContent, uint32_t index,
                                        XPLDispSourceRef& position)
{
    const std::vector<XPLDispSourceRef> positions = BuildPositions(page, loadContent);
    // Must precede the clamp below, since back() needs at least one element. With 4 records, index
    // 9 yields record 3.
    if (positions.empty())
        return false;
    position = index < positions.size() ? positions[index] : positions.back();
    return true;
}

uint32_t CXPLFragmentComponent::GetFlowEntryCount() const
{
    return FlowEntries != nullptr ? static_cast<uint32_t>(FlowEntries->size()) : 0;
}

const std::vector<int64_t>* CXPLFragmentComponent::GetFlowEntryUnitIDs(uint32_t index) const
{
    if (FlowEntries == nullptr || index >= FlowEntries->size())
        return nullptr;
    // Points into FlowEntries, so it is valid only while that list is neither changed nor freed.
    return &(*FlowEntries)[index];
}

void CXPLFragmentComponentEditor::ClearPageBlockRefs()
{
    CXPLFragmentComponent* component = GetComponent();
    // Without a list there is nothing to clear, yet the change is still reported.
    if (component->PageBlockIDs != nullptr)
        component->PageBlockIDs->clear();
    NotifyChanged();
}

void CXPLFragmentComponentEditor::AppendPageBlockID(int64_t id)
{
    CXPLFragmentComponent* component = GetComponent();
    if (component->PageBlockIDs == nullptr)
        component->PageBlockIDs = new std::vector<int64_t>();
    component->PageBlockIDs->push_back(id);
    NotifyChanged();
}
