// The PDF book's table of contents: the outline walk and its page titles.
#include "engines/pdf/CMKPDFCatalog.h"

#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKOutline.h"

OutlineNode::~OutlineNode() = default;

CMKPDFCatalog::CMKPDFCatalog(IDPKDoc* document, int64_t pageCount) : _pdfDoc(document) {
    _nTotalPageNumber = pageCount;
}

CMKPDFCatalog::~CMKPDFCatalog() { _pdfOutline = nullptr; }

std::shared_ptr<plat::Dict> CMKPDFCatalog::visit(const DPK_OUTLINEITEM& item,
                                                 const std::shared_ptr<OutlineNode>& parent, int32_t depth) {
    auto node = std::make_shared<OutlineNode>();
    node->name = CMKDocEngineBuilder::WCharArrayToNSString(item.title);
    node->nPageNum = _pdfOutline->GetDestPageNumber(item.id);
    node->isGroup = item.hasChildren != 0;
    parent->children->push(std::static_pointer_cast<plat::Object>(node));

    auto entry = plat::Dict::make();
    entry->set(kCMKCatalogTitle, node->name.value_or(plat::Str()));
    entry->set(kCMKCatalogPage, static_cast<int64_t>(node->nPageNum));
    entry->set(kCMKCatalogHasChild, node->isGroup);

    // The pages from the last start up to this one carry the title before
    // it. An entry without a page of the book (a heading without
    // destination) titles nothing and keeps the titles before it.
    if (node->nPageNum > 0) {
        if (!shouldStopOutline()) buildTitles_->assign(_nPrevPage, node->nPageNum, _prevTitle);
        _nPrevPage = node->nPageNum;
        _prevTitle = node->name.value_or(plat::Str());
    }
    if (node->isGroup) {
        entry->set(kCMKCatalogChildren, depth < kMaxDepth ? addOutlineAtNodeDepth(item.id, node, depth + 1)
                                                          : plat::Array::make());
    }
    return entry;
}

std::shared_ptr<plat::Array> CMKPDFCatalog::addOutlineAtNode(int32_t id, const std::shared_ptr<OutlineNode>& node) {
    return addOutlineAtNodeDepth(id, node, 1);
}

std::shared_ptr<plat::Array> CMKPDFCatalog::addOutlineAtNodeDepth(int32_t id,
                                                                  const std::shared_ptr<OutlineNode>& node,
                                                                  int32_t depth) {
    auto entries = plat::Array::make();
    if (!_pdfOutline || !node || !buildTitles_) return entries;
    DPK_OUTLINEITEM item;
    for (int32_t found = _pdfOutline->GetRelative(id & 0xFFFF, &item, kDPKOutlineFirstChild); found;
         found = _pdfOutline->GetRelative(item.id, &item, kDPKOutlineNextSibling))
        entries->push(visit(item, node, depth));
    return entries;
}

std::shared_ptr<plat::Array> CMKPDFCatalog::getOutline() {
    if (!_pdfDoc) return nullptr;
    if (auto published = arrayOfCatalog(); !published->empty()) return published;
    clearTitles();
    _nPrevPage = 1;
    _prevTitle.clear();
    _pdfOutline = _pdfDoc->GetOutline();
    if (!_pdfOutline || _pdfOutline->GetCount() <= 0) return nullptr;

    _rootOutlineNode = std::make_shared<OutlineNode>();
    buildTitles_ = std::make_unique<CMKCatalogTitles>(_nTotalPageNumber);
    auto entries = plat::Array::make();
    DPK_OUTLINEITEM item;
    if (_pdfOutline->GetRelative(0, &item, kDPKOutlineFirstChild)) {
        entries->push(visit(item, _rootOutlineNode, 0));
        // A stop takes effect between top-level entries.
        while (!shouldStopOutline() && _pdfOutline->GetRelative(item.id, &item, kDPKOutlineNextSibling))
            entries->push(visit(item, _rootOutlineNode, 0));
        // The pages from the last start to the end carry the last title.
        if (!shouldStopOutline()) buildTitles_->assign(_nPrevPage, _nTotalPageNumber, _prevTitle);
    }
    publishOutline(entries, std::move(*buildTitles_));
    buildTitles_.reset();
    return entries;
}
