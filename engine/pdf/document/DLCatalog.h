// CDLCatalog, the document catalogue of an opened PDF document: the page
// count, the pages made on demand through the lazy page tree or, in a
// linearized file, through the parser's table of first page objects, the
// lookups of pages by index and by object number, named destinations, the
// URI base, the outline and the form fields, and the boxes of each page
// cached for the destination code.
#pragma once

#include "pdf/document/DLPageTree.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CDLDoc;
class CDLNameTree;
class CDLOutline;
class CDLPage;
class CPDFParser;

class CDLCatalog {
public:
    explicit CDLCatalog(CDLDoc* document);
    virtual ~CDLCatalog();
    CDLCatalog(const CDLCatalog&) = delete;
    CDLCatalog& operator=(const CDLCatalog&) = delete;

    // Reads the catalogue and the skeleton of the page tree. 0 when Root is
    // not a "Catalog" dictionary, when there are neither "Pages" nor a
    // linearized page count, or when the page count is not an integer.
    int32_t Load(CPDFParser* parser);
    // Releases every page and everything Load read.
    void Clear();

    int32_t GetPageCount() const { return m_pageCount; }
    // The page at the index (from 0), made when needed; null outside the
    // range or when it cannot be made.
    CDLPage* GetPage(int32_t index);
    // The page when it was made, else null.
    CDLPage* FindLoadedPage(int32_t index) const;
    // Empties the page's slot (a page being destroyed calls it).
    void ForgetPage(int32_t index);
    // The boxes cached for the page: its size with its rotation (GetBox kind
    // 1) and its media box relative to its visible box (kind 0); null when
    // the page cannot be made.
    const DPKBox* GetDisplayBox(int32_t index);
    const DPKBox* GetMediaBox(int32_t index);
    // The index of the page whose dictionary is the object, or -1.
    int32_t FindPageIndex(int32_t number, int32_t generation);
    // The destination filed under the name: the "Dests" dictionary first,
    // then the name tree; the null handle when neither has it.
    CDPKObjectHandle LookupDestination(const std::string& name) const;
    const std::string& GetURIBase() const { return m_uriBase; }
    // The outline of the catalogue's Outlines dictionary, or null (no such
    // dictionary, or its root could not be read). The catalogue holds one
    // reference until it is cleared.
    CDLOutline* GetOutline() const { return m_outline; }
    // The kinds of the interactive form's fields.
    const std::vector<int32_t>& GetFormFields() const { return m_formFields; }
    const CDPKObjectHandle& GetCatalog() const { return m_catalog; }

    // For the page tree: makes the page at the index from its dictionary
    // with the attributes it inherits (nothing outside the range or when the
    // page exists); the page, or null.
    CDLPage* CreatePage(int32_t index, const CDPKObjectHandle& dict, const CDLPageAttributes* inherited);
    // Notes the page index of a page's object number (the first index wins).
    void MapPage(int32_t number, int32_t index) { m_pageMap.emplace(number, index); }
    // True the first time a "Pages" node's object number is entered.
    bool EnterNode(int32_t number) { return m_enteredNodes.insert(number).second; }

private:
    bool IsLinearized() const;
    // A page of a linearized file found through the first-object table,
    // with the attributes of its own Parent chain.
    CDLPage* CreateLinearizedPage(int32_t index);

    CDLDoc* m_document;
    CPDFParser* m_parser = nullptr;
    std::map<int32_t, int32_t> m_pageMap;
    std::set<int32_t> m_enteredNodes;
    std::string m_uriBase;
    CDPKObjectHandle m_catalog;
    std::unique_ptr<CDLNameTree> m_nameTree;
    CDLOutline* m_outline = nullptr;  // one reference
    CDPKObjectHandle m_destinations;
    std::vector<int32_t> m_formFields;
    std::vector<CDLPage*> m_pages;  // one reference each
    int32_t m_pageCount = 0;
    std::unique_ptr<CDLPageTree> m_pageTree;
    std::vector<std::optional<DPKBox>> m_displayBoxes;
    std::vector<std::optional<DPKBox>> m_mediaBoxes;
};
