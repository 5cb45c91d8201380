// The EPUB table of contents: the kit's outline converted into entries and a
// title per chapter.
#include "engines/epub/CMKEPubCatalog.h"

#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "epub/book/EKOutline.h"
#include "epub/book/EPKBook.h"

CMKEPubCatalog::CMKEPubCatalog(IEPKBook* book, int64_t chapterCount,
                               std::shared_ptr<const CMKEPubPage::PercentTable> percents)
    : book_(book), percentDic_(std::move(percents)) {
    // A negative chapter count is kept as 0, so the title table made in getOutline is never given
    // a negative size.
    _nTotalPageNumber = chapterCount > 0 ? chapterCount : 0;
    clearTitles();
}

CMKEPubCatalog::~CMKEPubCatalog() = default;

std::shared_ptr<plat::Array> CMKEPubCatalog::getOutline() {
    if (!book_) return nullptr;
    // Converted once: a later call answers the same entries.
    if (auto entries = arrayOfCatalog(); !entries->empty()) return entries;
    clearTitles();
    IEPKOutline* outline = book_->GetOutline();
    IEPKOutlineElem* entry = outline ? outline->GetFirst() : nullptr;
    // Nothing is published when the book has no outline or the outline no first entry, so the next
    // call looks again.
    if (!entry) return nullptr;
    auto entries = plat::Array::make();
    CMKCatalogTitles titles(_nTotalPageNumber);
    // The stop flag is tested before each top-level entry and not inside getOutlineFromNode, so an
    // entry once begun is converted with its whole subtree.
    while (!shouldStopOutline() && entry) {
        if (auto record = getOutlineFromNode(entry, &titles)) entries->push(record);
        entry = outline->GetNext(entry);
    }
    publishOutline(entries, std::move(titles));
    return entries;
}

std::shared_ptr<plat::Dict> CMKEPubCatalog::getOutlineFromNode(IEPKOutlineElem* entry, CMKCatalogTitles* titles) {
    if (!entry) return nullptr;
    auto record = plat::Dict::make();
    plat::Str title = CMKDocEngineBuilder::WCharArrayToNSString(entry->GetTitle()).value_or(plat::Str());
    record->set(kCMKCatalogTitle, title);
    record->set(kCMKCatalogHasChild, entry->HasChildren() != 0);
    // An entry without a target gets neither chapter nor page, so a reader of the dictionary must
    // test for the keys.
    if (const EKLinkTarget* target = entry->GetTarget()) {
        record->set(kCMKCatalogChapter, static_cast<int64_t>(target->chapter));
        record->set(kCMKCatalogPage, static_cast<int64_t>(target->page));
        if (target->anchor)
            record->set(kCMKCatalogTag, CMKDocEngineBuilder::WCharArrayToNSString(target->anchor).value_or(plat::Str()));
        // Chapters outside the book (0 among them) get no title.
        if (titles) titles->assign(target->chapter, target->chapter, title);
    }
    // Children are converted after their parent's title has been assigned. When a parent and its
    // child both go to chapter 3, the child's title is the one that chapter keeps.
    if (IEPKOutlineElem* child = entry->GetFirstChild()) {
        // A child that is found overrides what HasChildren answered, so the flag is true wherever
        // a children list is written.
        record->set(kCMKCatalogHasChild, true);
        auto children = plat::Array::make();
        for (; child; child = entry->GetNextChild(child))
            if (auto made = getOutlineFromNode(child, titles)) children->push(made);
        record->set(kCMKCatalogChildren, children);
    }
    return record;
}

int64_t CMKEPubCatalog::getChapterOfPercent(double fraction) {
    return CMKEPubPage::chapterOfFraction(book_, _nTotalPageNumber, fraction);
}

std::optional<plat::Str> CMKEPubCatalog::getCatalogTextByChapterIndex(int64_t chapter) {
    return getCatalogTextByNumber(chapter);
}

// The fraction is first turned into a chapter number, then looked up in the title table, so it
// finds no title until the outline has been published.
std::optional<plat::Str> CMKEPubCatalog::getCatalogTextByPercent(double fraction) {
    return getCatalogTextByChapterIndex(getChapterOfPercent(fraction));
}
