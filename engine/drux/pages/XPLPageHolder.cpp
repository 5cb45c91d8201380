#include "drux/pages/XPLPageHolder.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/security/XPLSecurity.h"

CXPLPageHolder::~CXPLPageHolder()
{
    if (m_document == nullptr)
        return;
    for (uint32_t n : m_fetched)
        m_document->ReleasePageNumber(n);
}

int CXPLPageHolder::IsPageAvailable(int64_t pageID)
{
    const CXPLSecurity* security =
        m_document != nullptr && m_document->Context != nullptr ? m_document->Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    if (pageID == m_availableID)
        return m_available;
    const int32_t n = m_document->FindPageIndex(pageID);
    int available = n != 0 ? 1 : 0;
    // A protected page shows only when the access reached opens its
    // segment: the ID alone does not make it available.
    if (available != 0 && security->IsProtected()) {
        const int64_t segment = security->GetSegmentIDOfPage(n);
        available = security->MaySee(segment) ? 1 : 0;
    }
    m_availableID = pageID;
    m_available = available;
    return available;
}

bool CXPLPageHolder::MayTakeTextOf(int64_t pageID)
{
    const CXPLSecurity* security =
        m_document != nullptr && m_document->Context != nullptr ? m_document->Context->GetSecurity() : nullptr;
    if (security == nullptr || !security->IsProtected())
        return true;
    if (auto known = m_textByID.find(pageID); known != m_textByID.end())
        return known->second;
    const int32_t n = m_document->FindPageIndex(pageID);
    const bool allowed = n != 0 && security->MayTakeText(security->GetSegmentIDOfPage(n));
    m_textByID[pageID] = allowed;
    return allowed;
}

CXPLPage* CXPLPageHolder::GetPageByID(int64_t pageID)
{
    if (m_hasPageQuery && pageID == m_pageID)
        return m_page;
    CXPLPage* page = nullptr;
    if (auto known = m_byID.find(pageID); known != m_byID.end()) {
        page = known->second;
    } else {
        const int32_t n = m_document != nullptr ? m_document->FindPageIndex(pageID) : 0;
        if (n > 0) {
            page = m_document->LoadPage(uint32_t(n));
            if (page != nullptr)
                m_fetched.insert(uint32_t(n));
        }
        m_byID[pageID] = page;
    }
    m_hasPageQuery = true;
    m_pageID = pageID;
    m_page = page;
    return page;
}

CXPLPage* CXPLPageHolder::GetPage(uint32_t n, int64_t* pageID)
{
    if (n == 0 || m_document == nullptr)
        return nullptr;
    if (pageID != nullptr)
        *pageID = m_document->GetPageID(n);
    CXPLPage* page = m_document->LoadPage(n);
    if (page == nullptr)
        return nullptr;
    m_fetched.insert(n);
    return page;
}
