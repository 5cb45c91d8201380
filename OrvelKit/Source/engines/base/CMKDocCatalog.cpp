// The catalog base: the published entries and title table, their lookups,
// and the stop flag of a build.
#include "engines/base/CMKDocCatalog.h"

#include <algorithm>
#include <iterator>
#include <limits>

// ---- Page titles -----------------------------------------------------------------------

CMKCatalogTitles::CMKCatalogTitles(int64_t pageCount)
    : pageCount_(std::clamp<int64_t>(pageCount, 0, std::numeric_limits<int64_t>::max() - 1)) {
    // One run without a title over the whole book, ended by the key after
    // the last page, so that every page lies in a run.
    if (pageCount_ > 0) runs_.emplace(1, -1);
    runs_.emplace(pageCount_ + 1, -1);
}

void CMKCatalogTitles::assign(int64_t first, int64_t last, const plat::Str& title) {
    if (first < 1) first = 1;
    if (last > pageCount_) last = pageCount_;
    if (first > last) return;
    // Make first and last + 1 run boundaries, keeping the titles on both
    // sides, then let one run cover first to last.
    auto boundary = [this](int64_t page) {
        auto after = runs_.upper_bound(page);
        auto at = std::prev(after);
        if (at->first != page) runs_.emplace_hint(after, page, at->second);
    };
    boundary(last + 1);
    boundary(first);
    auto from = runs_.find(first);
    runs_.erase(std::next(from), runs_.find(last + 1));
    titles_.push_back(title);
    from->second = static_cast<int32_t>(titles_.size() - 1);
}

const plat::Str* CMKCatalogTitles::titleOfPage(int64_t page) const {
    if (page < 1 || page > pageCount_) return nullptr;
    int32_t index = std::prev(runs_.upper_bound(page))->second;
    return index < 0 ? nullptr : &titles_[static_cast<size_t>(index)];
}

std::map<int64_t, plat::Str> CMKCatalogTitles::toMap() const {
    std::map<int64_t, plat::Str> pages;
    for (auto run = runs_.begin(); run != runs_.end() && std::next(run) != runs_.end(); ++run) {
        if (run->second < 0) continue;
        for (int64_t page = run->first; page < std::next(run)->first; ++page)
            pages.emplace(page, titles_[static_cast<size_t>(run->second)]);
    }
    return pages;
}

bool CMKCatalogTitles::empty() const {
    for (const auto& run : runs_)
        if (run.second >= 0) return false;
    return true;
}

// ---- The catalog -----------------------------------------------------------------------

CMKDocCatalog::CMKDocCatalog() : arrayOfCatalog_(plat::Array::make()) {}

CMKDocCatalog::~CMKDocCatalog() = default;

std::shared_ptr<plat::Array> CMKDocCatalog::getOutline() {
    generateCatalogEnd();
    return arrayOfCatalog();
}

std::optional<plat::Str> CMKDocCatalog::getCatalogTextByPercent(double fraction) {
    double page = fraction * static_cast<double>(_nTotalPageNumber);
    // Truncated toward zero; what cannot be a page (not a number, far out of
    // the book) has no title.
    if (!(page > -1 && page < static_cast<double>(_nTotalPageNumber) + 1)) return std::nullopt;
    return getCatalogTextByNumber(static_cast<int64_t>(page));
}

std::optional<plat::Str> CMKDocCatalog::getCatalogTextByNumber(int64_t pageNumber) {
    plat::LockGuard hold(lock_);
    const plat::Str* title = titles_.titleOfPage(pageNumber);
    if (!title) return std::nullopt;
    return *title;
}

void CMKDocCatalog::generateCatalogBegin() { shouldStopOutline_.store(false); }

void CMKDocCatalog::generateCatalogEnd() { shouldStopOutline_.store(true); }

bool CMKDocCatalog::didGeneratingCatalog() { return false; }

std::shared_ptr<plat::Array> CMKDocCatalog::arrayOfCatalog() const {
    plat::LockGuard hold(lock_);
    return arrayOfCatalog_;
}

void CMKDocCatalog::setArrayOfCatalog(std::shared_ptr<plat::Array> entries) {
    if (!entries) entries = plat::Array::make();
    plat::LockGuard hold(lock_);
    arrayOfCatalog_ = std::move(entries);
}

std::map<int64_t, plat::Str> CMKDocCatalog::titlesDictionary() const {
    plat::LockGuard hold(lock_);
    return titles_.toMap();
}

void CMKDocCatalog::publishOutline(std::shared_ptr<plat::Array> entries, CMKCatalogTitles titles) {
    if (!entries) entries = plat::Array::make();
    plat::LockGuard hold(lock_);
    arrayOfCatalog_ = std::move(entries);
    titles_ = std::move(titles);
}

void CMKDocCatalog::clearTitles() {
    plat::LockGuard hold(lock_);
    titles_ = CMKCatalogTitles(_nTotalPageNumber);
}
