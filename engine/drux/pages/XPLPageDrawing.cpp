// The page's drawing, hit tests and lookups of graphic references by ID,
// anchor name, position and box.
#include "drux/core/XPLResourceCollection.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/text/XPLTemplatePage.h"
#include "drux/text/XPLTimeLine.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <memory>

namespace {

// Asks the face for the object behind it. The void pointer is read back as CXPLBaseUnit and then
// cast down, so a unit of another kind gives null, as a null face does.
CXPLGraphicRef* RefOf(IXEKGraphicRef* face)
{
    if (face == nullptr)
        return nullptr;
    return dynamic_cast<CXPLGraphicRef*>(static_cast<CXPLBaseUnit*>(face->QueryInterface(kXEKSelf)));
}

// Calls the visitor with every graphic reference of the blocks, nested ones
// included.
template <typename Visit>
void VisitReferences(std::vector<CXPLBaseUnit*>* units, Visit& visit)
{
    // A block without a unit list counts as an empty one.
    if (units == nullptr)
        return;
    for (CXPLBaseUnit* unit : *units) {
        // The recursion follows page blocks only. References inside a composite unit are not
        // visited, because the composite is reached through the reference that places it.
        if (unit->GetUnitKind() == kXPLUnitPageBlock)
            VisitReferences(static_cast<CXPLPageBlock*>(unit)->Units, visit);
        else if (unit->GetUnitKind() == kXPLUnitGraphicRef)
            visit(static_cast<CXPLGraphicRef*>(unit));
    }
}

// Edges that coincide count as inside, so a box lies inside itself.
bool Inside(const __DK_BOX& inner, const __DK_BOX& outer)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Tests for a gap on one of the four sides and negates it. Boxes that share just an edge therefore
// touch: with a ending at x 10 and b starting at x 10, 10 > 10 is false and no gap is found.
bool Touches(const __DK_BOX& a, const __DK_BOX& b)
{
    return !(a.x0 > b.x1 || a.x1 < b.x0 || a.y0 > b.y1 || a.y1 < b.y0);
}

}  // namespace

// ---- Drawing ------------------------------------------------------------------------------

int CXPLPage::Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const XPLTimeLineState* state,
                   IXPLDrawCallback* callback)
{
    // The drawing that brings the page to level 3 runs under the load lock,
    // so that it does not run beside a preparation by EnsureLoaded; a page
    // at level 3 draws without it.
    std::unique_lock<std::recursive_mutex> loading(m_loadLock, std::defer_lock);
    if (LoadLevel < 3)
        loading.lock();
    // Read again once the lock is held, so that a page another thread loaded while this one waited
    // is not loaded a second time.
    if (LoadLevel <= 1) {
        const int rc = Load(2);
        if (rc != 0)
            return rc == 1 ? kXPLPageDrawLoad : rc;
    }
    // A page the reader may not see is left blank on screen, whatever
    // segments the units it places are in.
    if ((output == nullptr || output->IsPrinting() == 0) && !MayBeSeen())
        return 0;
    // Templates of order 1 are drawn before the content and so lie beneath it. Those of order 0
    // follow the content and lie on top.
    DrawTemplates(output, matrix, state, 1, callback);

    XPLDrawState drawState;
    // When printing, the draw state stays at its defaults, so no time line record reaches the
    // references. A null output counts as the screen here, as in the visibility test above.
    if (state != nullptr && (output == nullptr || output->IsPrinting() == 0)) {
        // The nodes the references update are those of the time lines'
        // current animations.
        EnsureTimeLineNodes();
        drawState.PlayFlag = state->PlayFlag;
        // A KeepMain other than 0 leaves the main line out of the map, so the references find no
        // record for it.
        if (state->KeepMain == 0 && TimeLine != nullptr)
            drawState.TimeLines[TimeLine->ID] = state->Record;
        // Further records are matched to the page's lines by ID, not by position. The first record
        // with the line's ID is taken, and a line without a record is left out of the map.
        if (state->Further != nullptr && TimeLineEx != nullptr) {
            for (CXPLTimeLine* line : *TimeLineEx) {
                for (uint32_t i = 0; i < state->FurtherCount; ++i) {
                    if (state->Further[i].TimeLineID == line->ID) {
                        drawState.TimeLines[line->ID] = state->Further[i].Record;
                        break;
                    }
                }
            }
        }
    }
    if (Content != nullptr)
        Content->Draw(output, matrix, &drawState, callback);
    drawState.TimeLines.clear();

    DrawTemplates(output, matrix, state, 0, callback);
    // Raised only after the whole drawing. The early returns above leave the level as it is, so a
    // later drawing takes the load lock again.
    if (LoadLevel <= 2)
        LoadLevel = 3;
    return 0;
}

// Draws the template pages of one order through their own Draw, which brings in their own
// templates and the same time line state. Each template page is held for writing while it draws,
// because its drawing may load it and raise its level.
void CXPLPage::DrawTemplates(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const XPLTimeLineState* state,
                             int32_t zOrder, IXPLDrawCallback* callback)
{
    if (Templates == nullptr)
        return;
    for (CXPLTemplatePage* found : *Templates) {
        CXPLPage* page = found != nullptr ? found->Page : nullptr;
        // Skips a template that did not resolve to a page and one whose page is this page itself,
        // which would otherwise draw itself without end.
        if (page == nullptr || page == this || found->ZOrderType != zOrder)
            continue;
        CEosAutoRWLock guard(page->Lock, CEosAutoRWLock::kWrite);
        page->Draw(output, matrix, state, callback);
    }
}

// ---- Lookups ------------------------------------------------------------------------------

void CXPLPage::DropRefMap()
{
    // Both maps hold plain pointers to references of the content, so they have to go whenever
    // references are added, removed or given other IDs. The second map is built from the first and
    // goes with it.
    std::lock_guard<std::mutex> hold(m_refMapLock);
    delete m_refMap;
    m_refMap = nullptr;
    delete m_resourceRefMap;
    m_resourceRefMap = nullptr;
}

// Expects the map's lock to be held and returns with it held, although it is let go in between.
// The map it answers may be used only as long as the caller keeps that lock, since DropRefMap
// deletes it.
CXPLPage::RefMap& CXPLPage::RefMapHeld(std::unique_lock<std::mutex>& hold)
{
    if (m_refMap != nullptr)
        return *m_refMap;
    // Reading the content may draw the page, which takes the locks of its
    // template pages: that is done without the map's lock, and the map is
    // built by the first thread that takes the lock again.
    hold.unlock();
    CXPLContent* content = GetContent();
    hold.lock();
    // Another thread may have built the map while the lock was open. That one is used, and
    // replacing it would leak it.
    if (m_refMap != nullptr)
        return *m_refMap;
    auto map = std::make_unique<RefMap>();
    // Without content the map is still made, but empty. Lookups then answer null from it until
    // DropRefMap removes it.
    if (content != nullptr) {
        std::unique_ptr<CXPLGraphicUnitEnumerator> walk(content->CreateUnitEnumerator());
        while (walk->MoveNext()) {
            CXPLBaseUnit* unit = walk->Current();
            map->emplace(unit->ID, static_cast<CXPLGraphicRef*>(unit));
        }
    }
    m_refMap = map.release();
    return *m_refMap;
}

// Finds a reference the page places itself. IDs of 0 or below name nothing, and a reference that
// has no unit yet counts as not found.
CXPLGraphicRef* CXPLPage::FindGraphicRef(int64_t id)
{
    if (id <= 0)
        return nullptr;
    std::unique_lock<std::mutex> hold(m_refMapLock);
    RefMap& map = RefMapHeld(hold);
    auto found = map.find(id);
    if (found == map.end() || found->second->GetUnit() == nullptr)
        return nullptr;
    return found->second;
}

// Looks among the page's own references first, then among those inside the composite units they
// place. The second map is built at the first miss and kept for later ones.
CXPLGraphicRef* CXPLPage::FindResourceUnit(int64_t id)
{
    if (id < 0)
        return nullptr;
    if (CXPLGraphicRef* reference = FindGraphicRef(id))
        return reference;
    // FindGraphicRef gave the lock back on its return, so the first map may have been dropped
    // since. That is why it is tested for null again instead of being built here.
    std::lock_guard<std::mutex> hold(m_refMapLock);
    if (Resources == nullptr || m_refMap == nullptr)
        return nullptr;
    if (m_resourceRefMap == nullptr) {
        auto map = std::make_unique<RefMap>();
        for (const auto& [refID, reference] : *m_refMap) {
            auto* composite = dynamic_cast<CXPLCompositeGraphicUnit*>(reference->GetUnit());
            if (composite == nullptr || composite->Content == nullptr)
                continue;
            std::unique_ptr<CXPLGraphicUnitEnumerator> walk(composite->Content->CreateUnitEnumerator());
            while (walk->MoveNext())
                map->emplace(walk->Current()->ID, static_cast<CXPLGraphicRef*>(walk->Current()));
        }
        m_resourceRefMap = map.release();
    }
    auto found = m_resourceRefMap->find(id);
    if (found == m_resourceRefMap->end() || found->second->GetUnit() == nullptr)
        return nullptr;
    return found->second;
}

CXPLGraphicRef* CXPLPage::FindGraphicRefByAnchorName(const wchar_t* name)
{
    // Taken for writing because the load below may change the page.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (LoadLevel < 2 && Load(2) != 0)
        return nullptr;
    if (name == nullptr || name[0] == 0 || Content == nullptr)
        return nullptr;
    CXPLGraphicRef* reference = nullptr;
    if (Content->FindByAnchorName(name, &reference) == nullptr)
        return nullptr;
    return reference;
}

CXPLPageBlock* CXPLPage::FindPageBlock(int64_t id, CXPLLayer** layer)
{
    if (LoadLevel < 2 && Load(2) != 0)
        return nullptr;
    return Content != nullptr ? Content->FindPageBlock(id, layer) : nullptr;
}

int CXPLPage::LocateGraphicRef(IXEKGraphicRef* face, int64_t* blockID, int32_t* layerIndex)
{
    CXPLContent* content = GetContent();
    if (content == nullptr)
        return kXPLPageLocateNoContent;
    CXPLGraphicRef* reference = RefOf(face);
    for (uint32_t i = 0; i < content->GetLayerCount(); ++i) {
        CXPLPageBlock* holder = content->GetLayer(i)->FindBlockHolding(reference);
        if (holder == nullptr)
            continue;
        if (blockID != nullptr)
            *blockID = holder->ID;
        if (layerIndex != nullptr)
            *layerIndex = static_cast<int32_t>(i);
        return 0;
    }
    // A reference that no layer holds also answers 0, with both outputs untouched. A caller that
    // must tell the two cases apart has to preset the outputs.
    return 0;
}

CXPLBaseUnit* CXPLPage::GetFollowingObject(IXEKGraphicRef* face)
{
    CXPLContent* content = GetContent();
    return content != nullptr ? content->FindFollowingObject(RefOf(face)) : nullptr;
}

// ---- Hit tests ----------------------------------------------------------------------------

CXPLGraphicRef* CXPLPage::FindTopmost(double x, double y, const CXPLBaseUnit* limit, bool actionsOnly)
{
    CXPLContent* content = GetContent();
    if (content == nullptr)
        return nullptr;
    // The walk runs in drawing order, so each later hit lies over the earlier ones and replaces
    // them. The last hit is the topmost.
    CXPLGraphicRef* topmost = nullptr;
    std::unique_ptr<CXPLGraphicUnitEnumerator> walk(content->CreateUnitEnumerator());
    while (walk->MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(walk->Current());
        // Ending at the limit leaves only what is drawn beneath it. A null limit matches nothing,
        // and the whole page is searched.
        if (reference == limit)
            break;
        CXPLGraphicUnit* unit = reference->GetUnit();
        // References without a unit are passed over, so callers may use the unit of the answer
        // without a test.
        if (unit == nullptr || (actionsOnly && unit->Actions == nullptr))
            continue;
        if (reference->HitTest(x, y))
            topmost = reference;
    }
    return topmost;
}

// With a null record it only tells whether something is hit. Otherwise the record describes the
// topmost reference and, if the point lies in the region of one of its unit's actions, that action
// too.
bool CXPLPage::HitTestInfo(double x, double y, XEK_HITINFO* record)
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    CXPLGraphicRef* found = FindTopmost(x, y, nullptr, false);
    if (found == nullptr || record == nullptr)
        return found != nullptr;
    *record = XEK_HITINFO();
    // These two values stay when no action region is hit. ActionHit tells them from values taken
    // from an action.
    record->EventKind = 3;
    record->OperationKind = 1;
    CXPLGraphicUnit* unit = found->GetUnit();
    record->UnitKind = unit->GetUnitKind();
    record->RefID = found->ID;
    record->Box = *found->GetRefBoundary();
    record->HasActions = unit->Actions != nullptr ? 1 : 0;
    if (unit->Actions == nullptr || unit->Actions->Actions == nullptr)
        return true;
    // Action regions lie in the unit's space.
    __DK_MATRIX inverse;
    // A matrix without an inverse, such as one that scales to zero, gives no point in the unit's
    // space. The reference is still reported, without an action.
    if (InvertDKMatrix(found->CTM, inverse) == 0)
        return true;
    __DK_POS p{x, y};
    // For a CTM that only moves by (100, 50), the page point (120, 60) becomes (20, 10) in the
    // unit's space.
    TransformDKPos(inverse, p);
    for (CXPLAction* action : *unit->Actions->Actions) {
        if (action == nullptr || action->Operations == nullptr || action->Operations->empty() ||
            action->Operations->front() == nullptr)
            continue;
        const int32_t event = action->Event;
        // Event kinds outside 1 to 6 are passed over. The first action in list order whose region
        // holds the point is reported, and the loop ends there.
        if (event < 1 || event > 6 || action->HitTest(p.x, p.y) == 0)
            continue;
        record->ActionHit = 1;
        record->EventKind = event;
        record->OperationKind = action->Operations->front()->GetType();
        break;
    }
    return true;
}

CXPLGraphicRef* CXPLPage::HitTestGraphicRef(double x, double y, bool actionsOnly)
{
    return HitTestGraphicRefBelow(x, y, nullptr, actionsOnly);
}

// Lets a caller step down through overlapping references by passing the last answer as the limit.
// A face that is not a graphic reference acts like no limit.
CXPLGraphicRef* CXPLPage::HitTestGraphicRefBelow(double x, double y, IXEKGraphicRef* limit, bool actionsOnly)
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    return FindTopmost(x, y, RefOf(limit), actionsOnly);
}

int CXPLPage::GetGraphicRefsInBox(const __DK_BOX& box, int32_t mode, IXEKGraphicRef*** refs, uint32_t* count)
{
    if (refs == nullptr || count == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // The corners are put in order on a copy, so a box dragged backwards works too: (50, 50, 10,
    // 10) is searched as (10, 10, 50, 50).
    __DK_BOX area = box;
    NormalizeDKBox(area);
    CXPLContent* content = GetContent();
    if (content == nullptr)
        return 1;
    std::vector<IXEKGraphicRef*> found;
    std::unique_ptr<CXPLGraphicUnitEnumerator> walk(content->CreateUnitEnumerator());
    while (walk->MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(walk->Current());
        if (reference->GetUnit() == nullptr)
            continue;
        const __DK_BOX& bounds = *reference->GetRefBoundary();
        // Mode 0 wants the reference wholly inside the area and mode 1 wants it to touch. Another
        // mode filters nothing and takes each reference that has a unit.
        if ((mode == 0 && !Inside(bounds, area)) || (mode == 1 && !Touches(bounds, area)))
            continue;
        found.push_back(reference);
    }
    *count = static_cast<uint32_t>(found.size());
    *refs = nullptr;
    // The array passes to the caller, who frees it with delete[]. The references in it stay the
    // page's. With nothing found the array is null and the count 0.
    if (!found.empty()) {
        *refs = new IXEKGraphicRef*[found.size()];
        std::copy(found.begin(), found.end(), *refs);
    }
    return 0;
}

// ---- Visibility ---------------------------------------------------------------------------

int CXPLPage::SetGraphicRefVisibility(IXEKGraphicRef* face, bool hideOnScreen, bool hideInPrint)
{
    CXPLGraphicRef* reference = RefOf(face);
    if (reference == nullptr)
        return kXPLPageVisibilityNoRef;
    reference->SetVisibility(hideOnScreen, hideInPrint);
    // Records that references may carry a visibility of their own. ClearGraphicRefVisibility takes
    // the flag back once they are reset.
    SetFlags(kXPLPageFlagVisibility, true);
    return 0;
}

void CXPLPage::ClearGraphicRefVisibility()
{
    CXPLContent* content = GetContent();
    if (content != nullptr && content->Layers != nullptr) {
        auto clear = [](CXPLGraphicRef* reference) { reference->SetVisibility(false, false); };
        for (CXPLLayer* layer : *content->Layers) {
            if (layer->PageBlocks == nullptr)
                continue;
            for (CXPLPageBlock* block : *layer->PageBlocks) {
                // The visitor takes a list of units, so the top block is wrapped in a list of one.
                std::vector<CXPLBaseUnit*> top{block};
                VisitReferences(&top, clear);
            }
        }
    }
    SetFlags(kXPLPageFlagVisibility, false);
}
