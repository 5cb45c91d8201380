// CMKEPubCatalog: the table of contents of an open EPUB book. It turns the
// kit's outline (the navigation map, or the guide of a book without one)
// into the entries the reading layer shows, each a dictionary with "title",
// "hasChild", "chapter" and "page" (0) when it goes somewhere, "tag" when it
// names an anchor, and "children" (CMKDocDictKeys.h); and it keeps, for
// every chapter, the title of the entry converted last among those that go
// to it, with which positions are labelled.
//
// The entries are converted once, on the engine's outline thread; the stop
// flag ends the walk between top-level entries, and a stopped walk keeps
// what it converted. Entries and title table are published together when
// the walk ends, so lookups from other threads meanwhile see the empty
// table. The kit's book is the engine's: it outlives the catalog.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engines/base/CMKDocCatalog.h"
#include "engines/epub/CMKEPubPage.h"

class IEPKBook;
class IEPKOutlineElem;

class CMKEPubCatalog : public CMKDocCatalog {
public:
    // initWith:withChapterNumber:withPercentDic: the book (not owned), its
    // chapter count and the strategy's percent table (kept, not read).
    CMKEPubCatalog(IEPKBook* book, int64_t chapterCount, std::shared_ptr<const CMKEPubPage::PercentTable> percents);
    ~CMKEPubCatalog() override;

    // The top-level entries, converted on the first call that finds the
    // book's outline; null without a book, an outline or entries.
    std::shared_ptr<plat::Array> getOutline() override;
    // The entry's dictionary with its children's, in order; null for null.
    // With a title table, the entry's title becomes its chapter's (and each
    // child's its own chapter's, children after their parent).
    std::shared_ptr<plat::Dict> getOutlineFromNode(IEPKOutlineElem* entry, CMKCatalogTitles* titles = nullptr);
    // The chapter whose range of the book holds the fraction (a boundary
    // belongs to the earlier chapter; a chapter the kit cannot size counts
    // as 0); the chapter count past the end; 1 without a book.
    int64_t getChapterOfPercent(double fraction);
    // The title of a chapter, or none.
    std::optional<plat::Str> getCatalogTextByChapterIndex(int64_t chapter);
    // The title of the chapter that holds the fraction, or none.
    std::optional<plat::Str> getCatalogTextByPercent(double fraction) override;

    std::shared_ptr<const CMKEPubPage::PercentTable> percentDic() const { return percentDic_; }
    void setPercentDic(std::shared_ptr<const CMKEPubPage::PercentTable> percents) { percentDic_ = std::move(percents); }

private:
    IEPKBook* book_;
    std::shared_ptr<const CMKEPubPage::PercentTable> percentDic_;
};
