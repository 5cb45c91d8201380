// CMKPDFCatalog: the table of contents of a PDF book, built from the
// document's outline, with the title of every page: a page carries the
// title of the last entry, in outline order, that starts on or before it
// (pages before the first entry carry ""). Entries are dictionaries with
// "title", "page" (0 without a page) and "hasChild", and "children" when
// they have children; OutlineNode keeps the same tree beside them.
//
// The build runs on the engine's outline thread. The stop flag is read
// before each top-level entry after the first and before the pages after
// the last entry are titled; a stopped build keeps the entries it made and
// is not built again. An entry without a page the book has (a heading
// without destination) leaves the page titles alone. Nesting is walked
// recursively down to kMaxDepth levels; deeper entries are left out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engines/base/CMKDocCatalog.h"

class IDPKDoc;
class IDPKOutline;
struct DPK_OUTLINEITEM;

// A node of the outline tree, as plain data.
class OutlineNode : public plat::Object {
public:
    OutlineNode() = default;
    ~OutlineNode() override;

    std::optional<plat::Str> name;
    // From 1; 0 without a page.
    int32_t nPageNum = 0;
    std::shared_ptr<plat::Array> children = plat::Array::make();
    bool isGroup = false;
};

class CMKPDFCatalog : public CMKDocCatalog {
public:
    // Entries nest at most this deep below the top level.
    static constexpr int32_t kMaxDepth = 256;

    // initWithFile:withTotalPageNumber: the open document (not owned: the
    // engine stops the build before it closes the document) and its page
    // count.
    CMKPDFCatalog(IDPKDoc* document, int64_t pageCount);
    ~CMKPDFCatalog() override;

    // The entries, built once: the published ones while there are any. Null
    // without a document or an outline with items (Count above 0).
    std::shared_ptr<plat::Array> getOutline() override;
    // The entries of the children of an item (its low 16 bits count) under
    // the node, each visited with its own children.
    std::shared_ptr<plat::Array> addOutlineAtNode(int32_t id, const std::shared_ptr<OutlineNode>& node);

    std::shared_ptr<OutlineNode> rootOutlineNode() const { return _rootOutlineNode; }

private:
    std::shared_ptr<plat::Array> addOutlineAtNodeDepth(int32_t id, const std::shared_ptr<OutlineNode>& node,
                                                       int32_t depth);
    // One item: its node under the parent, its entry, the titles of the
    // pages up to its page and, below kMaxDepth, its children.
    std::shared_ptr<plat::Dict> visit(const DPK_OUTLINEITEM& item, const std::shared_ptr<OutlineNode>& parent,
                                      int32_t depth);

    IDPKDoc* _pdfDoc = nullptr;
    IDPKOutline* _pdfOutline = nullptr;
    // The first page without a title yet and the title in force from there.
    int64_t _nPrevPage = 1;
    plat::Str _prevTitle;
    std::shared_ptr<OutlineNode> _rootOutlineNode;
    // The title table of the build under way.
    std::unique_ptr<CMKCatalogTitles> buildTitles_;
};
