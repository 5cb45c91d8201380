// CMKDRUXCatalog: the table of contents of a DRUX book, built from its
// document's outline through the DRUX kit. Each outline entry becomes an
// entry dictionary (title; destination page and point when the entry's
// first action starts with a Goto; children), and every page gets the title
// of the entry whose destination it follows: pages before the first
// destination carry "", each destination page up to the page before the
// next destination in outline order carries its entry's title, and the
// pages from the last destination to the end carry the last title. A
// destination that points back (a child before its parent) moves the
// following titles back with it.
//
// The walk runs on the engine's outline thread, one walk at a time; the
// stop flag is read between top-level entries and before the titles of the
// pages after the last destination, and a stopped walk keeps (and goes on
// answering) the entries it made. Title runs are kept within the book's
// pages, so a destination far beyond the last page costs nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/base/CMKDocCatalog.h"

class IXEKDoc;
class IXEKOutlineElem;

// A destination as read from an outline entry's Goto. Kinds: 1 XYZ, 2 Fit,
// 3 FitH, 4 FitV, 5 FitR; 0 unknown.
class CMKDruxGotoAction : public plat::Object {
public:
    int32_t DestType = 0;
    int64_t PageNum = 0;
    double LeftPos = 0, RightPos = 0, TopPos = 0, BottomPos = 0;
    double Zoom = 0;
};

// A plain record of a table-of-contents node.
class CMKDruxCatalogNode : public plat::Object {
public:
    int64_t ID = 0;
    int64_t ParentID = 0;
    plat::Str Text;
    bool IsHasChild = false;
    int32_t Count = 0;
    bool IsExpanded = false;
    std::shared_ptr<CMKDruxGotoAction> Action;
};

class CMKDRUXCatalog : public CMKDocCatalog {
public:
    // initWith:withPageNumber: the open document (not owned: the engine
    // keeps it open while the catalog lives) and its page count.
    CMKDRUXCatalog(IXEKDoc* document, int64_t pageCount);
    ~CMKDRUXCatalog() override;

    // The entries, walked once: while the published entries are not empty
    // they are answered as they are. Null for a book without a document,
    // outline or outline root (the title table then stays empty).
    std::shared_ptr<plat::Array> getOutline() override;
    // The entry of one outline element with its children, depth first;
    // null for a missing element. It titles pages as it goes.
    virtual std::shared_ptr<plat::Dict> GetOutlineFromNode(IXEKOutlineElem* node);

protected:
    // The walk's state: the first page not titled yet and the title in force
    // from there, and the titles being built.
    int64_t nPrevPage = 1;
    plat::Str prevTitle;
    std::unique_ptr<CMKCatalogTitles> walkTitles_;

private:
    IXEKDoc* _pXEKDoc = nullptr;
};
