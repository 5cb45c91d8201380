// The logical structure of a document: its stories with their sections and
// paragraphs, read from the structure part or built from the pages.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/core/kit/XEKHTMLHelper.h"
#include "foundation/DKTypes.h"
#include "drux/pages/XPLLRUCache.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <vector>

class CXPLDocContext;
class CXPLDocument;
class CXPLFragmentComponent;
class CXPLPageHolder;
class CXPLParagraph;
class CXPLPage;
class CXPLParserSAXHandler;
class ICPKOutputSystem;
class CXPLPieceStyle;
class CXPLStory;
class CXPLStyleTable;
class CXPLStructureView;
class IXPLStructureParser;

// The style table of the document's structure, in which pieces, groups
// and paragraphs look their styles up; null without a context, a structure
// or a table.
CXPLStyleTable* XPLContextStyleTable(const CXPLDocContext* context);

class CXPLStructureRoot : public CXPLObject {
public:
    CXPLStructureRoot() = default;
    ~CXPLStructureRoot() override;

    int32_t GetObjectKind() const override { return 52; }

    // Rebuilds the structure that was built from the pages (a stored
    // structure stays as read). 0 or a code.
    int RebuildStructure();
    // The view over the structure, or null while none was made.
    CXPLStructureView* GetStructureView() const { return View; }

    // Appends the fragment components that lie on the page of the ID, in
    // the structure's order. 0.
    int CollectPageComponents(int64_t pageID, std::vector<CXPLFragmentComponent*>& components) const;
    // Records a component as lying on the page of the ID (the structure's
    // reading does, as it reads the fragments). Not owned.
    void AddPageComponent(int64_t pageID, CXPLFragmentComponent* component);
    void RemovePageComponent(CXPLFragmentComponent* component);

    // The paragraph source: the parser to which the paragraphs of the
    // structure part go as they are read; null while there is none.
    IXPLStructureParser* GetStructureParser() const { return Parser; }
    void SetStructureParser(IXPLStructureParser* parser) { Parser = parser; }

    // The flag every paragraph builds its display pieces with (true at
    // first). Setting another value drops every built paragraph's pieces;
    // the present value changes nothing.
    bool GetBuildFlag() const { return BuildFlag; }
    void SetBuildFlag(bool flag);
    // Every paragraph the source has so far drops its display pieces.
    void ResetLayout();
    // The index of the paragraph among the source's paragraphs, which are
    // read on as far as needed; with a page holder the paragraph then builds
    // its pieces. 1 in the built structure, without a source or when the
    // paragraph is not found; 5 for no paragraph.
    int FindParagraphIndex(CXPLParagraph* paragraph, CXPLPageHolder* build, uint32_t& index);
    // After the paragraph sequence changed (the structure-changed notice of
    // the section and story editors): the cache forgets its paragraphs and
    // the source lists the stories' paragraphs anew. 0.
    int Refresh();
    // Reads the structure part (PartPath) into this root with the
    // document's structure tree; each section paragraph goes to the
    // structure parser. 0 or a code: 5 without a context or path, 21030616
    // without a tree for the document's version.
    int ReadPart();
    // Ends the running ReadPart as if the part ended here (its open elements
    // close); for the structure parser, from inside a paragraph's hand-over,
    // when its reader wants no more. 0 when no part is being read.
    int FinishParse();
    // Draws a page object (a unit, or a page block when the unit ID is 0)
    // of the page with its box into the destination rectangle at the
    // rotation. The structure's flow layout draws through this; nothing is
    // drawn yet (1).
    virtual int DrawPageObject(CXPLPage* page, int64_t unitID, int64_t blockID, const __DK_BOX& box,
                               ICPKOutputSystem* output, int32_t rotation, double x, double y, double width,
                               double height);
    // A picture of a page object (a unit, or a page block when the unit ID
    // is 0) at the unit size in millimetres and the scale, for the HTML
    // export; null while pictures are not rendered. Given back through
    // FreeObjectImage.
    virtual XEK_OBJECTIMAGE* RenderObjectImage(CXPLPage* page, int64_t unitID, int64_t blockID, double unitMM,
                                               double scale);
    virtual void FreeObjectImage(XEK_OBJECTIMAGE* image);

    // The style of the ID in the structure's style table, or null.
    const CXPLPieceStyle* FindStyle(int64_t id) const;

    // The folder against which story parts are located: BaseLocation when
    // set, else the folder of PartPath.
    CUnicodeString GetBaseLocation() const;

    // The objects the structure has loaded, kept by recency of use.
    CXPLLRUCache Cache;

    CUnicodeString PartPath;
    CUnicodeString BaseLocation;
    CUnicodeString Styles;  // location of the style table part
    std::vector<CXPLStory*> Stories;  // owned
    CXPLStyleTable* StyleTable = nullptr;  // owned; null while none was read
    int32_t Mode = 0;  // 0 stored structure, 1 built structure
    CXPLDocument* Document = nullptr;  // not owned; null while the root stands alone

private:
    bool BuildFlag = true;
    CXPLStructureView* View = nullptr;  // owned once views exist
    IXPLStructureParser* Parser = nullptr;  // not owned
    CXPLParserSAXHandler* Reading = nullptr;  // the running ReadPart's driver
    std::multimap<int64_t, CXPLFragmentComponent*> m_pageComponents;  // by page ID; not owned
};
