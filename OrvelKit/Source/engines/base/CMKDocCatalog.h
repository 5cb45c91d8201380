// CMKDocCatalog: the table of contents of an open book as the reading layer
// shows it: the top-level entries (dictionaries with the keys of
// CMKDocDictKeys.h, children nested) and, for every page, the title of the
// entry in force there, which labels reading positions and search hits.
// Each format's catalog derives from it and builds both in getOutline, on
// the engine's background thread; the engine stops a build through the
// stop flag (generateCatalogEnd).
//
// A build assembles its entries and its title table apart and publishes
// both at once when it ends (publishOutline); the lookups of other threads
// read what was published, under the catalog's lock. A published entry
// array is never changed again: replacing it makes a new one.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/Threads.h"
#include "core/Value.h"

// What a catalog reports while it builds; both are optional.
class CMKDocCatalogDelegate {
public:
    virtual ~CMKDocCatalogDelegate() = default;
    // The share of the work done, 0 to 1.
    virtual void generatingProcess(double /*progress*/) {}
    virtual void completedCatalog() {}
};

// The title of each page of a book of pageCount pages, as a build assigns
// titles to runs of pages: a later assignment replaces an earlier one on the
// pages they share. It is kept as runs, so its size follows the number of
// assignments, not the number of pages, and an assignment costs the same
// whatever the length of its run. Pages outside 1 to pageCount have no
// title.
class CMKCatalogTitles {
public:
    explicit CMKCatalogTitles(int64_t pageCount = 0);

    // Pages first to last, both included, carry the title; nothing when
    // first > last.
    void assign(int64_t first, int64_t last, const plat::Str& title);
    // The page's title, or null.
    const plat::Str* titleOfPage(int64_t page) const;
    // Every page that has a title, one by one: for tests and small books.
    std::map<int64_t, plat::Str> toMap() const;
    bool empty() const;

private:
    int64_t pageCount_ = 0;
    std::vector<plat::Str> titles_;
    // The first page of each run → the index of its title in titles_, or -1
    // for a run without one; the key pageCount + 1 ends the last run.
    std::map<int64_t, int32_t> runs_;
};

class CMKDocCatalog : public plat::Object {
public:
    // An empty entry array and title table, the stop flag clear.
    CMKDocCatalog();
    ~CMKDocCatalog() override;

    // The base sets the stop flag and answers the entry array; the format
    // catalogs build here.
    virtual std::shared_ptr<plat::Array> getOutline();
    // The title of page trunc(fraction × page count), or none; a format
    // catalog may find the page of a fraction its own way.
    virtual std::optional<plat::Str> getCatalogTextByPercent(double fraction);
    // The title of a page, or none.
    std::optional<plat::Str> getCatalogTextByNumber(int64_t pageNumber);

    // Clear and set the stop flag of a build.
    void generateCatalogBegin();
    void generateCatalogEnd();
    // Whether the catalog has its entries without building (a stored
    // outline); false in the base.
    virtual bool didGeneratingCatalog();

    // The published top-level entries (never null).
    std::shared_ptr<plat::Array> arrayOfCatalog() const;
    // Replaces the entries (null becomes an empty array); the title table
    // stays.
    void setArrayOfCatalog(std::shared_ptr<plat::Array> entries);
    // The published title table, page → title (a copy holding every titled
    // page one by one); lookups use getCatalogTextByNumber.
    std::map<int64_t, plat::Str> titlesDictionary() const;
    bool shouldStopOutline() const { return shouldStopOutline_.load(); }

    // The engine that owns the catalog receives its reports. It is not kept
    // alive by the catalog: the engine stops and joins every build before
    // the catalog or itself goes.
    CMKDocCatalogDelegate* delegate() const { return delegate_.load(); }
    void setDelegate(CMKDocCatalogDelegate* delegate) { delegate_.store(delegate); }

protected:
    // Publishes a build's entries and title table together.
    void publishOutline(std::shared_ptr<plat::Array> entries, CMKCatalogTitles titles);
    // Empties the published title table.
    void clearTitles();

    // The book's page count, set by the format catalog.
    int64_t _nTotalPageNumber = 0;

private:
    mutable plat::Lock lock_;
    std::shared_ptr<plat::Array> arrayOfCatalog_;
    CMKCatalogTitles titles_;
    std::atomic<bool> shouldStopOutline_{false};
    std::atomic<CMKDocCatalogDelegate*> delegate_{nullptr};
};
