// IXPLPageDocument: what a page asks of the document that owns it: its
// template pages, its public resources, its default page area, the page
// tree's IDs, the unit size, and the document's page rendering, which
// draws the page through CXPLPage::Draw. The document implements it; tests
// answer it with a small document of their own.
#pragma once

#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLPage;
class CXPLResource;
class CXPLTemplatePage;
class IXPLDrawCallback;

class IXPLPageDocument {
public:
    virtual ~IXPLPageDocument() = default;
    // The page of number n (from 1) loaded to level 1 with its templates
    // resolved; null when it cannot be had.
    virtual CXPLPage* LoadPage(int32_t pageNumber, bool reload) = 0;
    // The template page of the unit ID with its own page loaded; null for
    // an ID not above 0 or when none matches.
    virtual CXPLTemplatePage* FindTemplatePage(int64_t id) = 0;
    // The parent of every page's resources; may be null.
    virtual CXPLResource* GetPublicResources() = 0;
    // The document's box of the type (0 physical, 1 application, 2 content,
    // 3 bleed); a missing box of types 1 to 3 is the physical box.
    virtual int GetDefaultPageArea(int32_t type, __DK_BOX* box) = 0;
    // The page tree's ID of page n; 0 for 0 or beyond the count.
    virtual int64_t GetPageID(int32_t pageNumber) = 0;
    // The number of the page of the ID; 0 when none.
    virtual int32_t FindPageIndex(int64_t id) = 0;
    // The unit size in millimetres.
    virtual float GetUnitSize() = 0;
    // The document's page rendering of page n: prepares an output system
    // from the request and draws the page into it.
    virtual int RenderPage(int32_t pageNumber, void* request, IXPLDrawCallback* callback) = 0;
    // The same with an options record (print mode among them).
    virtual int RenderPageWithOptions(int32_t pageNumber, void* request, const void* options) = 0;
};
