// One page of a DRUX document: the in-memory form of a page part. The page
// holds its template IDs, its page area, the locations of its page
// resource parts, its content (layers, page blocks and graphic references),
// its actions and its time lines.
//
// A page is made for a page number and the absolute path of its part and
// loaded by levels: level 1 parses the part. Resources, drawing and the
// kit's page interface come with the page model.
#pragma once

#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLActions;
class CXPLContent;
class CXPLResourceCollection;
class CXPLTimeLine;

// Result codes of the page's call sites.
enum : int {
    kXPLPageLoadNoContext = 20940230,
    kXPLPageLoadNoSchema = 20940236,
    kXPLPageLoadParse = 20940242,
};

class CXPLPage : public CXPLObject {
public:
    CXPLPage(int32_t pageNumber, const CUnicodeString& partPath);
    // Destroys everything read from the part.
    ~CXPLPage() override;

    int32_t GetObjectKind() const override { return 23; }

    // Raises the load level: 0 when it is reached already. Level 1 parses
    // the part through the context (the context's parse log takes the part
    // name), gives the page an empty content when the part had none, and
    // makes the resource locations absolute against the part's folder. A
    // parse failure keeps level 0 (a generic failure is 20940242) and drops
    // what the parse had read, so that a later load starts afresh. Without
    // a context 20940230, without a page tree in the context's schema set
    // 20940236. From level 2 on the page resource parts are loaded, once,
    // into a collection whose parent is the public resources of the
    // document that owns the page (in a protected document both its
    // segments are the page's segment).
    int Load(int32_t level);

    int32_t LoadLevel = 0;
    int32_t PageNumber = 0;  // 1-based; 0 for the page of a template page
    CUnicodeString PartPath;
    std::vector<int64_t>* Template = nullptr;      // owned; IDs of template pages
    __XPL_PAGEAREA Area;                           // owns its boxes
    std::vector<CUnicodeString>* PageRes = nullptr;  // owned; resource part locations
    CXPLContent* Content = nullptr;                // owned
    CXPLActions* Actions = nullptr;                // owned
    CXPLTimeLine* TimeLine = nullptr;              // owned
    std::vector<CXPLTimeLine*>* TimeLineEx = nullptr;  // owned, with the time lines
    CXPLResourceCollection* Resources = nullptr;   // owned; from level 2

private:
    // Frees everything read from the part; the page is then as made.
    void ReleasePartContent();
    // A new collection of the page resource parts, loaded.
    void LoadResources();
};
