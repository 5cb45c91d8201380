// A short-lived holder through which structure code fetches the pages of a
// document by number or by page ID: it remembers every page it fetched and
// gives them all back, in ascending order, when it ends. It also answers
// whether a page may be shown at all, and whether its text may be taken:
// in a protected document only a page whose segment the access reached
// opens, and only its rights for that segment give its text.
//
// No lock: the holder lives on the stack of one operation whose callers
// serialise access to the document.
#pragma once

#include <cstdint>
#include <map>
#include <set>

class CXPLDocument;
class CXPLPage;

class CXPLPageHolder {
public:
    explicit CXPLPageHolder(CXPLDocument* document) : m_document(document) {}
    // Gives back every page fetched, in ascending order of number.
    ~CXPLPageHolder();
    CXPLPageHolder(const CXPLPageHolder&) = delete;
    CXPLPageHolder& operator=(const CXPLPageHolder&) = delete;

    // 1 when the page of the ID may be shown: always without security;
    // in a protected document when the ID names a page and the access
    // reached may view that page's segment. The last answer is kept for its
    // ID.
    int IsPageAvailable(int64_t pageID);
    // Whether the text of the page of the ID may be taken: always without
    // password security; in a protected document when the ID names a page
    // whose segment the reader may view and export the text of. Each ID is
    // asked of the rights once.
    bool MayTakeTextOf(int64_t pageID);
    // The page of the ID; null for an unknown ID or a page that does not
    // load. Each ID is looked up once: later asks take no lock of the
    // document, so a caller that must not take it (the flow layout under
    // the font engine's lock) fetches its pages first.
    CXPLPage* GetPageByID(int64_t pageID);
    // Page n (from 1), with its page ID when `pageID` is given; null for 0
    // or a page that does not load.
    CXPLPage* GetPage(uint32_t n, int64_t* pageID);

    const std::set<uint32_t>& GetFetchedPages() const { return m_fetched; }

private:
    CXPLDocument* m_document;  // not owned
    std::set<uint32_t> m_fetched;
    int64_t m_availableID = 0;
    int m_available = 1;
    std::map<int64_t, CXPLPage*> m_byID;  // every ID asked, with its page or null
    std::map<int64_t, bool> m_textByID;   // every ID asked of MayTakeTextOf, with its answer
    bool m_hasPageQuery = false;
    int64_t m_pageID = 0;
    CXPLPage* m_page = nullptr;
};
