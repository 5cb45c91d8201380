// The DRUX book's table of contents: the outline walk and its page titles.
#include "engines/drux/CMKDRUXCatalog.h"

#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/interactive/XEKActions.h"
#include "drux/text/XEKOutlines.h"

namespace {

// The operation kind of a Goto.
constexpr int32_t kDRUXCatalogGotoKind = 1;

// The destination of an entry: the Goto that starts its first action, or
// false when it has none. A Goto whose face cannot be had counts as found
// with every value 0.
bool DRUXCatalogDestination(IXEKOutlineElem* node, CMKDruxGotoAction* destination) {
    IXEKActions* actions = node->GetActions();
    if (!actions || actions->GetActionCount() == 0) return false;
    IXEKAction* action = actions->GetAction(0);
    IXEKActionOp* operation = action ? action->GetOperation(0) : nullptr;
    if (!operation || operation->GetType() != kDRUXCatalogGotoKind) return false;
    auto* go = static_cast<IXEKActionGoto*>(operation->QueryInterface(kXEKIIDActionGoto));
    if (go) {
        destination->DestType = go->GetDestType();
        destination->PageNum = go->GetPageNum();
        destination->Zoom = go->GetZoom();
        destination->LeftPos = go->GetLeft();
        destination->RightPos = go->GetRight();
        destination->TopPos = go->GetTop();
        destination->BottomPos = go->GetBottom();
    }
    return true;
}

}  // namespace

CMKDRUXCatalog::CMKDRUXCatalog(IXEKDoc* document, int64_t pageCount) : _pXEKDoc(document) {
    _nTotalPageNumber = pageCount;
}

CMKDRUXCatalog::~CMKDRUXCatalog() = default;

std::shared_ptr<plat::Array> CMKDRUXCatalog::getOutline() {
    if (auto published = arrayOfCatalog(); !published->empty()) return published;
    clearTitles();
    IXEKOutlines* outlines = _pXEKDoc ? _pXEKDoc->GetOutlines() : nullptr;
    auto* root = outlines ? static_cast<IXEKOutlineElem*>(outlines->QueryInterface(kXEKIIDOutlineElem)) : nullptr;
    if (!root) return nullptr;

    nPrevPage = 1;
    prevTitle.clear();
    walkTitles_ = std::make_unique<CMKCatalogTitles>(_nTotalPageNumber);
    auto entries = plat::Array::make();
    uint32_t count = root->GetChildCount();
    for (uint32_t i = 0; i < count && !shouldStopOutline(); ++i) {
        IXEKOutlineElem* child = root->GetChild(i);
        if (!child) continue;
        if (auto entry = GetOutlineFromNode(child)) entries->push(entry);
    }
    // The pages from the last destination to the end carry the last title.
    if (!shouldStopOutline()) walkTitles_->assign(nPrevPage, _nTotalPageNumber, prevTitle);
    publishOutline(entries, std::move(*walkTitles_));
    walkTitles_.reset();
    return entries;
}

std::shared_ptr<plat::Dict> CMKDRUXCatalog::GetOutlineFromNode(IXEKOutlineElem* node) {
    if (!node) return nullptr;
    auto entry = plat::Dict::make();
    plat::Str title = CMKDocEngineBuilder::WCharArrayToNSString(node->GetTitle()).value_or(plat::Str());
    entry->set(kCMKCatalogTitle, title);

    CMKDruxGotoAction destination;
    if (DRUXCatalogDestination(node, &destination)) {
        entry->set(kCMKCatalogPage, destination.PageNum);
        double x = 0, y = 0;
        switch (destination.DestType) {
            case 1:  // XYZ
            case 5:  // FitR
                x = destination.LeftPos;
                y = destination.TopPos;
                break;
            case 3: y = destination.TopPos; break;   // FitH
            case 4: x = destination.LeftPos; break;  // FitV
            default: break;
        }
        entry->set(kCMKCatalogXPos, x);
        entry->set(kCMKCatalogYPos, y);
        // The pages up to this destination carry the title in force so far;
        // from here on this entry's title is in force, also when the
        // destination lies before the pages titled already.
        if (walkTitles_) walkTitles_->assign(nPrevPage, destination.PageNum - 1, prevTitle);
        nPrevPage = destination.PageNum;
        prevTitle = title;
    }

    auto children = plat::Array::make();
    uint32_t count = node->GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (auto child = GetOutlineFromNode(node->GetChild(i))) children->push(child);
    }
    entry->set(kCMKCatalogHasChild, !children->empty());
    entry->set(kCMKCatalogChildren, children);
    return entry;
}
