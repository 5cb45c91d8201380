// One document of an open DRUX package: the in-memory form of the
// document's main part, made by the package file when the document is
// opened and destroyed when it is closed.
//
// The document holds its identity (its entry in the main entry, its part
// path and folder, its index), its own load-and-save context and what its
// main part holds: the common data, the page tree, outlines, actions, the
// paths of its forms, structure and custom tags parts, and its extension
// parts. Resources, pages on demand and everything reached through them
// come with the page model.
#pragma once

#include "drux/core/XEKDoc.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLActions;
class CXPLDocBody;
class CXPLOutlines;
class CXPLPages;
class CXPLResourceCollection;
class XPL_EXTENSION;
struct XPL_DOCCOMMONDATA;

// Result codes of the document's call sites.
enum : int {
    kXPLDocLoadNoContext = 20420296,
    kXPLDocLoadNoPath = 20420297,
    kXPLDocLoadNoContainer = 20420299,
    kXPLDocLoadNoSchema = 20420310,
    kXPLDocLoadParse = 20420313,
    kXPLDocLoadNoCommonData = 20420314,
    kXPLDocLoadNoRoadMap = 20420323,
    kXPLDocCompleteNoContext = 20420658,
};

class CXPLDocument : public CXPLObject, public IXEKDoc {
public:
    // Takes over the context; the owner (the package file) is recorded
    // without taking its context.
    CXPLDocument(CXPLDocContext* context, const CUnicodeString& partPath, int32_t index,
                 CXPLDocBody* body, CXPLObject* owner);
    // Destroys what the main part gave (the template pages with the common
    // data), then the document's context.
    ~CXPLDocument() override;

    int32_t GetObjectKind() const override { return 16; }
    // Granted unless the document's security descriptor refuses the
    // operation.
    int RequestEdit(int kind, void* argument) override;

    // 0 the document, 34 this face; others null.
    void* QueryInterface(int32_t identifier) override;
    void Release() override { delete this; }

    // Reads the document's main part once (the package file's opening of
    // the document): parsed through the context with the document part's
    // tree into this document, then the context takes the unit size and
    // the highest unit ID, and the road map the document's folder. 0 when
    // loaded; without context 20420296, without part path 20420297, without
    // package 20420299, without a tree 20420310, a generic parse failure
    // 20420313, no common data 20420314, no road map 20420323. A failed
    // load leaves the document unloaded and drops what the read had filled,
    // so that a later load starts afresh.
    int Load();
    // The package file's name for Load.
    int LoadPart() { return Load(); }

    // The end of the "Document" element. Makes the part paths it read
    // absolute against the document's folder (public resources, template
    // pages, pages, forms, structure, extension data), numbers the pages
    // (PagePaths, PageCount) and indexes the page sections, and attaches
    // the extension parts. 20420658 without context, else 0.
    int CompleteLoad();

    // Frees common data with its template pages (the record itself frees
    // only the storage of their list).
    static void DeleteCommonData(XPL_DOCCOMMONDATA* data);

    // The absolute part path of page n (1 to PageCount); null otherwise.
    const CUnicodeString* GetPagePath(uint32_t n) const;

    CUnicodeString PartPath;       // the package path of the main part
    CUnicodeString Folder;         // the folder of the main part, ending in "/"
    int32_t Index = 0;
    uint32_t PageCount = 0;
    bool Loaded = false;
    CXPLDocBody* Body = nullptr;  // not owned: the main entry's

    // What the main part holds.
    XPL_DOCCOMMONDATA* CommonData = nullptr;  // owned, with its template pages
    CXPLPages* Pages = nullptr;               // owned
    CXPLOutlines* Outlines = nullptr;         // owned
    CUnicodeString Forms;                     // the forms part; empty when none
    CXPLActions* Actions = nullptr;           // owned
    CUnicodeString StructureRoot;             // the logical structure's part; empty when none
    CUnicodeString CustomTags;                // the custom tags part; empty when none
    XPL_EXTENSION* Extension = nullptr;       // owned
    // The public resource parts, loaded when the main part ends; the parent
    // of every page's resources.
    CXPLResourceCollection* PublicResources = nullptr;  // owned
    // Entry n is the absolute part path of page n; entry 0 is unused.
    std::vector<CUnicodeString> PagePaths;

private:
    // Frees everything read from the main part; the document is then as
    // made.
    void ReleasePartContent();
    // The common data's part paths (public resources, template pages) made
    // absolute, the public resource parts loaded into a new collection, and
    // the default colour space looked up there.
    void CompleteCommonData();
};
