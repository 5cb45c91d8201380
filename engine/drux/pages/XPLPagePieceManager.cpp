/*
 * Regroups the graphic references of one page so that a page block holds references of a single
 * fragment component. Build flattens the layers' blocks into pieces in drawing order, each with
 * the component that claims it, and records what the old blocks said of themselves. Edits change
 * only the component of a piece; Apply then empties the layers and makes new blocks from runs of
 * neighbouring pieces with the same layer and component. Blocks flagged as not reflowing are
 * carried over whole. Pieces, order and holders stay in place after Apply, so a later edit starts
 * from them until the next Build replaces them.
 */
#include "drux/pages/XPLPagePieceManager.h"

#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLLayerEditor.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageBlockEditor.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosStream.h"

#include <algorithm>

namespace {

// Gives null for a null unit and, through the dynamic_cast, for a unit that is not a graphic
// reference. The pointer returned for kXEKSelf must be a CXPLBaseUnit pointer, because the cast
// from void* cannot check it.
CXPLGraphicRef* PieceReferenceOf(IXEKBaseUnit* unit)
{
    if (unit == nullptr)
        return nullptr;
    return dynamic_cast<CXPLGraphicRef*>(static_cast<CXPLBaseUnit*>(unit->QueryInterface(kXEKSelf)));
}

CXPLFragmentComponentEditor* PieceComponentEditor(CXPLFragmentComponent* component)
{
    return component != nullptr ? static_cast<CXPLFragmentComponentEditor*>(component->GetEditor()) : nullptr;
}

// Removes every kept block from the list (and from the lists of the blocks
// in it), without destroying them.
void PieceDetachKept(std::vector<CXPLPageBlock*>& blocks, const std::set<const CXPLPageBlock*>& kept);

// Same work as PieceDetachKept, for a block's unit list, where nested blocks stand among other
// units. A kept block is taken out without looking inside it, so its own contents stay together.
void PieceDetachKeptUnits(std::vector<CXPLBaseUnit*>& units, const std::set<const CXPLPageBlock*>& kept)
{
    for (auto it = units.begin(); it != units.end();) {
        auto* block = (*it)->GetUnitKind() == kXPLUnitPageBlock ? static_cast<CXPLPageBlock*>(*it) : nullptr;
        if (block != nullptr && kept.count(block) != 0) {
            // erase returns the element that moved into this position, so the loop goes on without
            // advancing; advancing as well would skip that element.
            it = units.erase(it);
            continue;
        }
        if (block != nullptr && block->Units != nullptr)
            PieceDetachKeptUnits(*block->Units, kept);
        ++it;
    }
}

// Must run before a layer's blocks are cleared, since Apply puts the kept blocks back afterwards
// through the pointers in m_order.
void PieceDetachKept(std::vector<CXPLPageBlock*>& blocks, const std::set<const CXPLPageBlock*>& kept)
{
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (kept.count(*it) != 0) {
            it = blocks.erase(it);
            continue;
        }
        if ((*it)->Units != nullptr)
            PieceDetachKeptUnits(*(*it)->Units, kept);
        ++it;
    }
}

}  // namespace

CXPLPagePieceManager::CXPLPagePieceManager(CXPLPage* page) : m_page(page)
{
    // Set once here: a later rebuild does not change it. The editing methods refuse to work when
    // it is false, which also covers a null page, because Build fails for one.
    m_built = Build() == 0;
}

CXPLPagePieceManager::~CXPLPagePieceManager() = default;

// Answers for the manager and the page itself, and passes other identifiers on to the page. The
// casts to the interface come before the conversion to void*, so the caller gets the address of
// that interface.
void* CXPLPagePieceManager::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDPagePieceManager)
        return static_cast<IXEKPagePieceManager*>(this);
    if (identifier == kXEKIIDPage)
        return m_page != nullptr ? static_cast<IXEKPage*>(m_page) : nullptr;
    return m_page != nullptr ? m_page->QueryInterface(identifier) : nullptr;
}

// ---- Building --------------------------------------------------------------------------------

void CXPLPagePieceManager::WalkBlock(CXPLPageBlock* block, CXPLLayer* layer,
                                     std::map<CXPLGraphicRef*, Piece>& claimed)
{
    // The walk goes depth first, which makes m_order the drawing order across nested blocks.
    // References inside a kept block do not become pieces, so edits cannot move them out.
    if (block->Flag == kXPLBlockNotReflow) {
        // Kept whole, where it stands in drawing order.
        m_kept.insert(block);
        Entry entry;
        entry.Layer = layer;
        entry.KeptBlock = block;
        m_order.push_back(entry);
        return;
    }
    if (block->Units == nullptr)
        return;
    // The index this block's attributes are about to get in m_holders. It is taken before the
    // nested walks, which add holders of their own, so references after a nested block still name
    // the outer one.
    const int64_t holder = int64_t(m_holders.size());
    HolderAttributes attributes;
    // The attributes are copied because Apply clears the old blocks before it needs them.
    attributes.HasAnchorName = block->AnchorName != nullptr;
    if (block->AnchorName != nullptr)
        attributes.AnchorName = *block->AnchorName;
    attributes.Flag = block->Flag;
    attributes.Layout = block->Layout;
    m_holders.push_back(attributes);
    for (CXPLBaseUnit* unit : *block->Units) {
        if (unit == nullptr)
            continue;
        if (unit->GetUnitKind() == kXPLUnitPageBlock) {
            WalkBlock(static_cast<CXPLPageBlock*>(unit), layer, claimed);
            continue;
        }
        if (unit->GetUnitKind() != kXPLUnitGraphicRef)
            continue;
        auto* reference = static_cast<CXPLGraphicRef*>(unit);
        auto found = claimed.find(reference);
        // A reference that no component claimed still becomes a piece, with a null component, so
        // that it keeps its place when the blocks are made anew.
        Piece piece = found != claimed.end() ? found->second : Piece{reference, nullptr, layer, -1};
        // The layer that draws the reference holds it, whatever its
        // component's lookup found.
        piece.Layer = layer;
        piece.Holder = holder;
        claimed[reference] = piece;
        // The index is the position the piece takes at the push_back below, so it must be read
        // before that call.
        m_pieceIndex[reference] = m_pieces.size();
        Entry entry;
        entry.Layer = layer;
        entry.PieceIndex = int64_t(m_pieces.size());
        m_order.push_back(entry);
        m_pieces.push_back(piece);
    }
}

// Works in two passes: first the components claim references, then the layers are walked to put
// them in drawing order. Returns 1 without a page, document or structure root, or when the
// components cannot be collected; a page without content is a success with no pieces.
int CXPLPagePieceManager::Build()
{
    m_stale = false;
    m_components.clear();
    m_pieces.clear();
    m_pieceIndex.clear();
    m_idPool.clear();
    m_order.clear();
    m_holders.clear();
    m_kept.clear();
    if (m_page == nullptr || m_page->GetDocument() == nullptr)
        return 1;
    CXPLContent* content = m_page->GetContent();
    if (content == nullptr)
        return 0;
    CXPLStructureRoot* root = m_page->Context != nullptr ? m_page->Context->StructureRoot : nullptr;
    if (root == nullptr)
        return 1;
    if (root->CollectPageComponents(m_page->GetPageID(), m_components) != 0)
        return 1;

    // Claims only: an entry becomes a piece when WalkBlock reaches its reference. One in a kept
    // block is never reached.
    std::map<CXPLGraphicRef*, Piece> claimed;
    for (CXPLFragmentComponent* component : m_components) {
        const std::vector<int64_t>* blocks = component->GetPageBlockIDs();
        if (blocks != nullptr && !blocks->empty()) {
            for (int64_t id : *blocks) {
                CXPLLayer* layer = nullptr;
                CXPLPageBlock* block = m_page->FindPageBlock(id, &layer);
                if (block == nullptr)
                    continue;
                std::vector<CXPLBaseUnit*> units;
                block->CollectUnits(units, true);
                for (CXPLBaseUnit* unit : units) {
                    auto* reference = static_cast<CXPLGraphicRef*>(unit);
                    // emplace leaves an existing entry alone, so a reference named by two
                    // components belongs to the one that comes first in m_components.
                    claimed.emplace(reference, Piece{reference, component, layer, -1});
                }
            }
            continue;
        }
        // Reached only by a component that names no page blocks; its flow entries then name the
        // references directly.
        for (uint32_t entry = 0; entry < component->GetFlowEntryCount(); ++entry) {
            for (int64_t id : *component->GetFlowEntryUnitIDs(entry)) {
                CXPLGraphicRef* reference = m_page->FindGraphicRef(id);
                if (reference == nullptr)
                    continue;
                int64_t blockID = 0;
                int32_t layerIndex = -1;
                m_page->LocateGraphicRef(reference, &blockID, &layerIndex);
                CXPLLayer* layer = layerIndex >= 0 ? content->GetLayer(uint32_t(layerIndex)) : nullptr;
                claimed.emplace(reference, Piece{reference, component, layer, -1});
            }
        }
    }
    if (content->Layers != nullptr) {
        for (CXPLLayer* layer : *content->Layers) {
            if (layer == nullptr || layer->PageBlocks == nullptr)
                continue;
            for (CXPLPageBlock* block : *layer->PageBlocks) {
                if (block != nullptr)
                    WalkBlock(block, layer, claimed);
            }
        }
    }
    return 0;
}

int CXPLPagePieceManager::RebuildWhenStale()
{
    return m_stale ? Build() : 0;
}

// Gathers the IDs of the blocks that the next Apply replaces, so that the new blocks can take them
// over instead of using up fresh ones. It has to run before Apply, while those blocks still exist.
void CXPLPagePieceManager::RefreshIDPool()
{
    CXPLContent* content = m_page != nullptr ? m_page->Content : nullptr;
    if (content == nullptr || content->Layers == nullptr)
        return;
    for (CXPLLayer* layer : *content->Layers) {
        if (layer == nullptr || layer->PageBlocks == nullptr)
            continue;
        for (CXPLPageBlock* block : *layer->PageBlocks) {
            // A block kept whole keeps its ID and those inside it.
            if (block == nullptr || m_kept.count(block) != 0)
                continue;
            std::vector<CXPLPageBlock*> blocks;
            block->CollectBlocks(blocks);
            for (const CXPLPageBlock* nested : blocks) {
                if (m_kept.count(nested) == 0)
                    m_idPool.insert(nested->ID);
            }
        }
    }
}

// ---- Regrouping ---------------------------------------------------------------------------------

int CXPLPagePieceManager::Apply()
{
    CXPLContent* content = m_page != nullptr ? m_page->Content : nullptr;
    if (content == nullptr || content->Layers == nullptr)
        return 0;
    // Only layers cleared here are filled again; entries of a layer without an editor are passed
    // over below, as its blocks are still in place.
    std::set<CXPLLayer*> emptied;
    for (CXPLLayer* layer : *content->Layers) {
        auto* editor = layer != nullptr ? static_cast<CXPLLayerEditor*>(layer->GetEditor()) : nullptr;
        if (editor == nullptr)
            continue;
        if (layer->PageBlocks != nullptr)
            PieceDetachKept(*layer->PageBlocks, m_kept);
        // The references held by m_pieces are appended to new blocks further down, so they have to
        // outlive this call.
        editor->ClearBlocks();
        emptied.insert(layer);
    }
    // The old block IDs go first, since the loop below appends the ID of each new block to its
    // component.
    for (CXPLFragmentComponent* component : m_components) {
        if (CXPLFragmentComponentEditor* editor = PieceComponentEditor(component))
            editor->ClearPageBlockRefs();
    }

    CXPLPageBlock* current = nullptr;
    CXPLPageBlockEditor* currentEditor = nullptr;
    const Piece* groupStart = nullptr;
    int64_t groupHolder = -1;
    std::vector<CXPLPageBlock*> made;
    auto endGroup = [&]() {
        // A block whose references all came from one old block keeps what
        // that block said of itself.
        if (current != nullptr && groupHolder >= 0 && size_t(groupHolder) < m_holders.size()) {
            const HolderAttributes& attributes = m_holders[size_t(groupHolder)];
            // When an old block is split, each new block made purely from it gets its flag and
            // layout: references of components A, A, B from holder 0 give two blocks that both
            // carry them.
            current->Flag = XEK_PAGEBLOCKFLAG_TYPE(attributes.Flag);
            current->Layout = XEK_PAGEBLOCKLAYOUT_TYPE(attributes.Layout);
            if (attributes.HasAnchorName)
                current->AnchorName = new CUnicodeString(attributes.AnchorName);
        }
        current = nullptr;
        currentEditor = nullptr;
        groupStart = nullptr;
        groupHolder = -1;
    };
    for (const Entry& entry : m_order) {
        if (emptied.count(entry.Layer) == 0)
            continue;
        if (entry.KeptBlock != nullptr) {
            // A kept block ends the running group even if the pieces on both sides share a
            // component; joining them would move references across it in drawing order.
            endGroup();
            if (entry.Layer->PageBlocks == nullptr)
                entry.Layer->PageBlocks = new std::vector<CXPLPageBlock*>();
            // A kept block that was nested in another block now hangs directly under the layer, so
            // its owner has to change with it.
            entry.KeptBlock->SetOwner(entry.Layer);
            entry.Layer->PageBlocks->push_back(entry.KeptBlock);
            continue;
        }
        const Piece& piece = m_pieces[size_t(entry.PieceIndex)];
        if (piece.Layer == nullptr)
            break;
        // Only direct neighbours are joined. On one layer, pieces of components A, A, B, A give
        // three blocks with 2, 1 and 1 references, and A gets two block IDs. Neighbours without a
        // component share a block too.
        const bool continues = groupStart != nullptr && groupStart->Layer == piece.Layer &&
                               groupStart->Component == piece.Component && entry.Layer == piece.Layer;
        if (!continues) {
            endGroup();
            auto* block = new CXPLPageBlock();
            if (!m_idPool.empty()) {
                block->ID = *m_idPool.begin();
                // Taken out of the pool at once, so that two blocks of this pass cannot get the
                // same ID.
                m_idPool.erase(m_idPool.begin());
            } else {
                block->ID = m_page->Context != nullptr ? m_page->Context->NextUnitID() : 0;
            }
            if (piece.Layer->PageBlocks == nullptr)
                piece.Layer->PageBlocks = new std::vector<CXPLPageBlock*>();
            block->SetOwner(piece.Layer);
            piece.Layer->PageBlocks->push_back(block);
            currentEditor = static_cast<CXPLPageBlockEditor*>(block->GetEditor());
            if (currentEditor == nullptr)
                break;
            current = block;
            made.push_back(block);
            groupStart = &piece;
            groupHolder = piece.Holder;
            if (CXPLFragmentComponentEditor* editor = PieceComponentEditor(piece.Component))
                editor->AppendPageBlockID(block->ID);
        } else if (groupHolder != piece.Holder) {
            // The group now mixes old blocks, so endGroup copies no attributes. It stays that way:
            // holders 0, 1, 0 give -1 at the second piece, and the third differs from -1 again.
            groupHolder = -1;
        }
        currentEditor->AppendUnit(piece.Reference);
    }
    // The last group has no following piece to end it, so its attributes are set here.
    endGroup();
    for (CXPLLayer* layer : emptied) {
        layer->DropBlockIndex();
        if (CXPLEditorObject* editor = layer->GetEditor())
            editor->NotifyChanged();
    }
    m_page->DropRefMap();
    return 0;
}

// ---- Components ----------------------------------------------------------------------------------

int CXPLPagePieceManager::CollectComponentReferences(CXPLFragmentComponent* component,
                                                     std::vector<CXPLGraphicRef*>& references)
{
    // Reads the component's own lists, which Apply rewrites; component changes made in m_pieces
    // but not yet applied do not show here. Block IDs take precedence over flow entries, as in
    // Build.
    const std::vector<int64_t>* blocks = component->GetPageBlockIDs();
    if (blocks != nullptr && !blocks->empty()) {
        for (int64_t id : *blocks) {
            CXPLPageBlock* block = m_page->FindPageBlock(id, nullptr);
            if (block == nullptr)
                continue;
            std::vector<CXPLBaseUnit*> units;
            block->CollectUnits(units, true);
            for (CXPLBaseUnit* unit : units)
                references.push_back(static_cast<CXPLGraphicRef*>(unit));
        }
        return 0;
    }
    if (!component->HasFlowPiece())
        return kXPLPiecesNoFlowPiece;
    for (uint32_t entry = 0; entry < component->GetFlowEntryCount(); ++entry) {
        for (int64_t id : *component->GetFlowEntryUnitIDs(entry)) {
            if (CXPLGraphicRef* reference = m_page->FindGraphicRef(id))
                references.push_back(reference);
        }
    }
    return 0;
}

int CXPLPagePieceManager::GetComponentUnits(CXPLFragmentComponent* component, IXEKBaseUnit*** units,
                                            uint32_t* count)
{
    // The outputs are reset before any check, so a caller that gets an error or no units sees null
    // and 0.
    if (units != nullptr)
        *units = nullptr;
    if (count != nullptr)
        *count = 0;
    if (component == nullptr || m_page == nullptr)
        return 5;
    std::vector<CXPLGraphicRef*> references;
    if (int rc = CollectComponentReferences(component, references))
        return rc;
    std::vector<IXEKBaseUnit*> bound;
    for (CXPLGraphicRef* reference : references) {
        // References without a bound unit are left out: of three references with one unbound, the
        // caller gets an array of 2.
        if (reference != nullptr && reference->GetUnit() != nullptr)
            bound.push_back(static_cast<IXEKBaseUnit*>(reference));
    }
    // With a null units pointer count stays 0, so the method cannot be used to ask for the number
    // alone. Otherwise the array comes from new[] and passes to the caller.
    if (bound.empty() || units == nullptr)
        return 0;
    *units = new IXEKBaseUnit*[bound.size()];
    std::copy(bound.begin(), bound.end(), *units);
    if (count != nullptr)
        *count = uint32_t(bound.size());
    return 0;
}

// Changes the pieces only, not the blocks. The result code is not needed: a component without a
// flow piece gives no references and nothing to detach.
void CXPLPagePieceManager::DetachInternal(CXPLFragmentComponent* component)
{
    std::vector<CXPLGraphicRef*> references;
    CollectComponentReferences(component, references);
    for (CXPLGraphicRef* reference : references) {
        auto found = m_pieceIndex.find(reference);
        // A piece that has meanwhile gone to another component keeps it.
        if (found != m_pieceIndex.end() && m_pieces[found->second].Component == component)
            m_pieces[found->second].Component = nullptr;
    }
}

CXPLPagePieceManager::Piece* CXPLPagePieceManager::FindPiece(IXEKBaseUnit* unit)
{
    // A null unit or one of another kind becomes a null key, which is not in the index, so the
    // callers skip it.
    auto found = m_pieceIndex.find(PieceReferenceOf(unit));
    return found != m_pieceIndex.end() ? &m_pieces[found->second] : nullptr;
}

// Common start of the unit edits: 1 when the first build failed, 5 for missing arguments. Pointers
// from FindPiece may be taken only after this call, since a rebuild clears m_pieces.
int CXPLPagePieceManager::PrepareEdit(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count)
{
    if (m_page == nullptr || !m_built)
        return 1;
    if (component == nullptr || units == nullptr || count == 0)
        return 5;
    if (int rc = RebuildWhenStale())
        return rc;
    RefreshIDPool();
    return 0;
}

// Replaces the component's units: if it held r1 and r2 and is given r2 and r3, r1 ends without a
// component. The blocks stay as they are until Commit, so several components can be assigned and
// regrouped once.
int CXPLPagePieceManager::AssignUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count)
{
    if (int rc = PrepareEdit(component, units, count))
        return rc;
    DetachInternal(component);
    for (uint32_t i = 0; i < count; ++i) {
        if (Piece* piece = FindPiece(units[i]))
            piece->Component = component;
    }
    return 0;
}

// Keeps what the component already holds and regroups the page at once. A unit of another
// component moves over, since a piece has one component.
int CXPLPagePieceManager::AddUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count)
{
    if (int rc = PrepareEdit(component, units, count))
        return rc;
    for (uint32_t i = 0; i < count; ++i) {
        if (Piece* piece = FindPiece(units[i]))
            piece->Component = component;
    }
    return Apply();
}

int CXPLPagePieceManager::RemoveUnits(CXPLFragmentComponent* component, IXEKBaseUnit* const* units, uint32_t count)
{
    if (int rc = PrepareEdit(component, units, count))
        return rc;
    for (uint32_t i = 0; i < count; ++i) {
        Piece* piece = FindPiece(units[i]);
        // Units held by another component are left with it.
        if (piece != nullptr && piece->Component == component)
            piece->Component = nullptr;
    }
    return Apply();
}

int CXPLPagePieceManager::DetachComponent(CXPLFragmentComponent* component)
{
    if (!m_built)
        return 1;
    if (component == nullptr)
        return 5;
    // Has to come before the block references are cleared, because it finds the component's pieces
    // through them.
    DetachInternal(component);
    if (CXPLFragmentComponentEditor* editor = PieceComponentEditor(component))
        editor->ClearPageBlockRefs();
    return 0;
}

// Carries out changes that were only noted in the pieces, such as those of AssignUnits and
// DetachComponent. If the manager is stale, Build runs first and the pieces are claimed anew from
// the components' own lists.
int CXPLPagePieceManager::Commit()
{
    if (m_stale) {
        const int rc = Build();
        if (rc != 0)
            return EosSiteCode(rc, kXPLPiecesCommitBuild);
    }
    RefreshIDPool();
    return Apply();
}

// Only registers the component, so that Apply clears its block references before it appends new
// ones; units are given to it separately. A later Build refills the list from the structure root.
// Returns 1 for a component already listed.
int CXPLPagePieceManager::AddComponent(CXPLFragmentComponent* component)
{
    if (component == nullptr)
        return 5;
    if (std::find(m_components.begin(), m_components.end(), component) != m_components.end())
        return 1;
    m_components.push_back(component);
    return 0;
}

int CXPLPagePieceManager::RemoveComponent(CXPLFragmentComponent* component)
{
    if (component == nullptr)
        return 5;
    // A rebuild refills m_components, so it has to come before the search; an iterator taken
    // earlier would be invalid.
    RebuildWhenStale();
    auto found = std::find(m_components.begin(), m_components.end(), component);
    if (found == m_components.end())
        return 1;
    // Its pieces lose their component but stay on the page, and the blocks change only with the
    // next Apply.
    DetachComponent(component);
    m_components.erase(std::find(m_components.begin(), m_components.end(), component));
    return 0;
}
