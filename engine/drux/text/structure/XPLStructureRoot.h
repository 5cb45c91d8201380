// The logical structure of a document: its stories with their sections and
// paragraphs, read from the structure part (the stored structure) or built
// from the pages (the built structure), with the style table of its
// reflowed text. Through its kit interface it is the reflow side of the
// DRUX engine: reflowed pages, positions, text, search and export all go
// through it.
//
// A root has a paragraph source: the structure parser, which reads the
// stored structure part on a thread of its own a paragraph ahead of the
// readers, or the auto builder of the built structure. Paragraphs build
// their display pieces when they are fetched and keep them while a cache
// of recently used paragraphs holds them.
//
// Locks: one read-write lock per root. Page layouts and every operation
// that builds paragraphs take it for writing, the geometry queries of the
// current page for reading. The flow layout engine inside takes the
// document font engine's lock after it: never the other way round.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "drux/core/kit/XEKFlowTypes.h"
#include "drux/core/kit/XEKHTMLHelper.h"
#include "drux/pages/XPLLRUCache.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStory.h"
#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CXPLDocContext;
class CXPLDispPiece;
class CXPLDocument;
class CXPLFlowLayoutEngine;
class CXPLFragmentComponent;
class CXPLPage;
class CXPLPageHolder;
class CXPLParagraph;
class CXPLParserSAXHandler;
class CXPLPieceStyle;
class CXPLStory;
class CXPLStructureAutoBuilder;
class CXPLStructureParser;
class CXPLStructureView;
class CXPLStyleTable;
struct XPLPartBytes;
class ICPKOutputSystem;
class IEosStream;
class IXEKFragmentComp;
class IXEKStory;
class IXEKStyleTable;
class IXPLParagraph;
class IXPLStructureParser;
struct XPLDispReference;
struct XPLDispSourceRef;

// The style table of the document's structure, in which pieces, groups
// and paragraphs look their styles up; null without a context, a structure
// or a table.
CXPLStyleTable* XPLContextStyleTable(const CXPLDocContext* context);

// Codes of the structure root.
enum : int {
    kXPLRootNoSource = 21450122,
    kXPLRootNoPart = 21450125,
    kXPLRootStart = 21450127,
    kXPLRootAutoBuildNoSource = 21450181,
    kXPLRootAutoBuild = 21450182,
    kXPLRootNoPageComponents = 21452319,
    kXPLRootNoOutline = 21452988,
    kXPLRootNoSchema = 21030616,
};

// Codes of the structure root's editor.
enum : int {
    kXPLRootEditSaveVersion = 22,
    kXPLRootEditSaveKind = 23,
    kXPLRootEditInsertStory = 21460094,
    kXPLRootEditImportPrepare = 21460188,
    kXPLRootEditImportStylesNoEditor = 21460194,
    kXPLRootEditImportStyles = 21460195,
    kXPLRootEditImportBeforeNoEditor = 21460212,
    kXPLRootEditImportSourceNoEditor = 21460226,
    kXPLRootEditImportRemapNoEditor = 21460231,
    kXPLRootEditImportAfterNoEditor = 21460253,
    kXPLRootEditSaveStream = 21460302,
    kXPLRootEditSaveNoPath = 21460310,
    kXPLRootEditSaveAutoBuild = 21460311,
    kXPLRootEditSaveWriteXML = 21460314,
    kXPLRootEditSavePart = 21460317,
    kXPLRootEditSaveStyles = 21460322,
    kXPLRootEditWriteNoWriter = 21460343,
    kXPLRootEditWriteStart = 21460345,
    kXPLRootEditWriteOpen = 21460346,
    kXPLRootEditWriteStyles = 21460353,
    kXPLRootEditWriteStoryNoEditor = 21460362,
    kXPLRootEditWriteStoryOpen = 21460363,
    kXPLRootEditWriteStory = 21460364,
    kXPLRootEditWriteStoryClose = 21460365,
    kXPLRootEditWriteClose = 21460369,
    kXPLRootEditWriteEnd = 21460370,
};

// The structure's kit interface, in its slot order. Positions are
// paragraph and element of the root's paragraph source; every array or
// text handed out is freed by the paired free operation.
class IXEKStructureDoc : public IXEKUnknown {
public:
    // True when the structure has no paragraph, or no source.
    virtual bool IsEmpty() = 0;
    virtual int RenderPage(const __DK_FLOWRENDEROPTION* option, __DK_FLOWRENDERRESULT* result) = 0;
    virtual int RenderPageFrom(const __DK_FLOWANCHOROPTION* option, __DK_FLOWRENDERRESULT* result) = 0;
    virtual int RenderRange(const __DK_FLOWRANGEOPTION* option, int32_t* lineCount) = 0;
    virtual int GetLineAtPoint(double x, double y, int32_t* line) = 0;
    virtual int GetLineBox(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start) = 0;
    virtual int GetLineElements(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start, int32_t* count,
                                XEK_FLOWELEMRECT** elements) = 0;
    virtual void FreeLineElements(XEK_FLOWELEMRECT* elements) = 0;
    virtual int GetRangeRects(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, __DK_BOX** rects,
                              int32_t* count) = 0;
    virtual int GetRangeRectsOfKind(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, int32_t kind,
                                    __DK_BOX** rects, int32_t* count) = 0;
    virtual void FreeRects(__DK_BOX* rects) = 0;
    virtual int GetPagePosition(int32_t page, __DK_FLOWPOSITION* position) = 0;
    virtual int GetPagePointPosition(int32_t page, double x, double y, __DK_FLOWPOSITION* position) = 0;
    virtual int GetUnitPosition(int32_t page, const wchar_t* unitName, __DK_FLOWPOSITION* position) = 0;
    virtual int GetObjectPosition(int32_t page, const void* object, __DK_FLOWPOSITION* position) = 0;
    virtual int GetPositionPage(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point) = 0;
    virtual int GetPositionPoint(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point) = 0;
    virtual int PrevPosition(__DK_FLOWPOSITION* position) = 0;
    virtual int NextPosition(__DK_FLOWPOSITION* position) = 0;
    // The link records of the link area at the point (kept by the root
    // until the next layout) and their number.
    virtual int GetLinkAt(double x, double y, const XPLDispReference* const** links, int32_t* count) = 0;
    // The text of the quote annotation a link record of kind 1 names.
    virtual const wchar_t* GetLinkTarget(const XPLDispReference* link) = 0;
    virtual int ResetPage(int32_t page) = 0;
    virtual int Reset() = 0;
    virtual int HitTestRange(const __DK_POS* a, const __DK_POS* b, __DK_FLOWPOSITION* positionA,
                             __DK_FLOWPOSITION* positionB) = 0;
    virtual int GetText(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** text,
                        int32_t* length) = 0;
    virtual void FreeText(wchar_t* text) = 0;
    virtual int SearchParagraph(const XEK_STRUCTSEARCH* search, __DK_FLOWPOSITION* position, XEK_STRUCTSEARCHHIT** hits,
                                int32_t* count) = 0;
    virtual void FreeSearchHits(XEK_STRUCTSEARCHHIT* hits, int32_t count) = 0;
    virtual int GetPageHTML(int32_t page, wchar_t** html) = 0;
    virtual int RenderObjectImage(int32_t page, int64_t unitID, XEK_OBJECTIMAGE* image, double scale) = 0;
    virtual int CreateObjectImage(int32_t page, int64_t unitID, XEK_OBJECTIMAGE** image, double scale) = 0;
    virtual void ReleaseObjectImage(XEK_OBJECTIMAGE* image) = 0;
    virtual void FreeHTML(wchar_t* html) = 0;
    virtual int GetOutline(XEK_OUTLINEENTRY** entries, int32_t* count) = 0;
    virtual void FreeOutline(XEK_OUTLINEENTRY* entries) = 0;
    virtual int GetOutlineEntryHTML(int32_t entry, wchar_t** html) = 0;
    virtual void FreeOutlineEntryHTML(wchar_t* html) = 0;
    virtual int GetRangeHTML(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** html) = 0;
    virtual void FreeRangeHTML(wchar_t* html) = 0;
    virtual bool IsComplete() = 0;
    virtual bool GetBuildFlag() = 0;
    virtual void SetBuildFlag(bool flag) = 0;
    virtual IXEKStyleTable* GetStyleTable() = 0;
    virtual uint32_t GetStoryCount() = 0;
    virtual IXEKStory* GetStory(uint32_t index) = 0;
    virtual IXEKFragmentComp* GetComponentAtPosition(const __DK_FLOWPOSITION* position) = 0;
};

class IXEKStructureDocEditor : public IXEKUnknown {
public:
    virtual IXEKStyleTable* GetOrCreateStyleTable() = 0;
    virtual int RemoveStyleTable() = 0;
    virtual int InsertStory(uint32_t index, IXEKStory** story) = 0;
    virtual int MoveStory(uint32_t from, uint32_t to) = 0;
    virtual int RemoveStory(uint32_t index) = 0;
};

class CXPLStructureRoot : public CXPLObject, public IXEKStructureDoc {
public:
    // A root that stands alone (tests and tools read parts into it and
    // give it a source of their own).
    CXPLStructureRoot();
    // The structure of the document: mode 0 the stored structure of the
    // part (read by a structure parser of its own), mode 1 the built one.
    // The document becomes its owner. The built structure makes an empty
    // style table of its own and the auto builder over it.
    CXPLStructureRoot(CXPLDocument* document, int32_t mode, const CUnicodeString& partPath);
    // The view first (its pagination thread, which reads the source and
    // the paragraphs, stopped and joined), then the source (its parse
    // thread stopped and joined), the style table, the stories, the layout
    // engine, the cache and last the lock.
    ~CXPLStructureRoot() override;

    int32_t GetObjectKind() const override { return 52; }
    // The root's editor, made when the owner chain grants editing.
    CXPLEditorObject* GetEditor() override;
    // 0 the root, 81 its kit face, 166 its editor's face (null when editing
    // is refused), 178 the structure view's face (made on first request).
    void* QueryInterface(int32_t identifier) override;

    // ---- Loading --------------------------------------------------------------------------
    // Starts the source (the stored structure's parse returns after the
    // first paragraph) and attaches the style table: the part the
    // structure names (absolute against the structure part's folder; a part
    // that cannot be read gives an empty table for its path), else one the
    // editor makes with a new part, else, when editing is refused, an
    // empty table of no part. 21450122 without a source, 21450125 for a
    // stored structure without a part, 21450127 when the source fails; a
    // second Load answers the first one's result and starts nothing.
    int Load();
    // Every paragraph made available (the stored part read to its end).
    // 21450181 without a source, 21450182 when the source fails.
    int AutoBuild();
    // The paragraph of the index with its display pieces built, touched in
    // the cache after the cache was trimmed to its budget; null past the
    // source's paragraphs. The caller has prepared the index and holds the
    // write lock.
    IXPLParagraph* GetParagraph(CXPLPageHolder* pageHolder, uint32_t index);

    // ---- IXEKStructureDoc --------------------------------------------------------------
    bool IsEmpty() override;
    int RenderPage(const __DK_FLOWRENDEROPTION* option, __DK_FLOWRENDERRESULT* result) override;
    int RenderPageFrom(const __DK_FLOWANCHOROPTION* option, __DK_FLOWRENDERRESULT* result) override;
    int RenderRange(const __DK_FLOWRANGEOPTION* option, int32_t* lineCount) override;
    int GetLineAtPoint(double x, double y, int32_t* line) override;
    int GetLineBox(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start) override;
    int GetLineElements(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start, int32_t* count,
                        XEK_FLOWELEMRECT** elements) override;
    void FreeLineElements(XEK_FLOWELEMRECT* elements) override { delete[] elements; }
    int GetRangeRects(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, __DK_BOX** rects,
                      int32_t* count) override;
    int GetRangeRectsOfKind(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, int32_t kind,
                            __DK_BOX** rects, int32_t* count) override;
    void FreeRects(__DK_BOX* rects) override { delete[] rects; }
    int GetPagePosition(int32_t page, __DK_FLOWPOSITION* position) override;
    int GetPagePointPosition(int32_t page, double x, double y, __DK_FLOWPOSITION* position) override;
    int GetUnitPosition(int32_t page, const wchar_t* unitName, __DK_FLOWPOSITION* position) override;
    int GetObjectPosition(int32_t page, const void* object, __DK_FLOWPOSITION* position) override;
    int GetPositionPage(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point) override;
    int GetPositionPoint(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point) override;
    int PrevPosition(__DK_FLOWPOSITION* position) override;
    int NextPosition(__DK_FLOWPOSITION* position) override;
    int GetLinkAt(double x, double y, const XPLDispReference* const** links, int32_t* count) override;
    const wchar_t* GetLinkTarget(const XPLDispReference* link) override;
    int ResetPage(int32_t page) override;
    // Under the write lock: ResetLayout.
    int Reset() override;
    int HitTestRange(const __DK_POS* a, const __DK_POS* b, __DK_FLOWPOSITION* positionA,
                     __DK_FLOWPOSITION* positionB) override;
    int GetText(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** text,
                int32_t* length) override;
    void FreeText(wchar_t* text) override { delete[] text; }
    int SearchParagraph(const XEK_STRUCTSEARCH* search, __DK_FLOWPOSITION* position, XEK_STRUCTSEARCHHIT** hits,
                        int32_t* count) override;
    void FreeSearchHits(XEK_STRUCTSEARCHHIT* hits, int32_t count) override;
    int GetPageHTML(int32_t page, wchar_t** html) override;
    int RenderObjectImage(int32_t page, int64_t unitID, XEK_OBJECTIMAGE* image, double scale) override;
    int CreateObjectImage(int32_t page, int64_t unitID, XEK_OBJECTIMAGE** image, double scale) override;
    void ReleaseObjectImage(XEK_OBJECTIMAGE* image) override;
    void FreeHTML(wchar_t* html) override { delete[] html; }
    // Every story's entry and its sections', depth first (the whole part
    // read first); no array and 0 for a structure without stories.
    // 21452988 for the built structure.
    int GetOutline(XEK_OUTLINEENTRY** entries, int32_t* count) override;
    void FreeOutline(XEK_OUTLINEENTRY* entries) override { delete[] entries; }
    int GetOutlineEntryHTML(int32_t entry, wchar_t** html) override;
    void FreeOutlineEntryHTML(wchar_t* html) override { delete[] html; }
    int GetRangeHTML(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** html) override;
    void FreeRangeHTML(wchar_t* html) override { delete[] html; }
    // The whole part read; true without stories, else with a style table
    // part named and every story complete.
    bool IsComplete() override;
    // The flag every paragraph builds its display pieces with (true at
    // first). Another value is stored under the write lock and the layout
    // is reset; the present value changes nothing.
    bool GetBuildFlag() override { return BuildFlag; }
    void SetBuildFlag(bool flag) override;
    CXPLStyleTable* GetStyleTable() override { return StyleTable; }
    // After the whole part is read; 0 when that fails or without a source.
    uint32_t GetStoryCount() override;
    CXPLStory* GetStory(uint32_t index) override;
    IXEKFragmentComp* GetComponentAtPosition(const __DK_FLOWPOSITION* position) override;

    // The page number and the unit position (unit, line, offset) of the
    // element, with its point on the page: GetPositionPoint with the unit
    // the element shows.
    int GetPositionUnit(const __DK_FLOWPOSITION* position, int32_t* page, XPLDispSourceRef* unit, __DK_POS* point);

    // ---- Services of the structure -------------------------------------------------------------
    // The layout forgets its pages: the engine's layout is cleared, and
    // every paragraph the source has so far drops its display pieces (the
    // cache empties). The built structure empties its style table and has
    // the auto builder start again from the first page.
    void ResetLayout();
    // A paragraph that goes leaves the cache; a current page that shows it
    // is forgotten.
    void ForgetParagraph(IXPLParagraph* paragraph);
    // Rebuilds the structure that was built from the pages (a stored
    // structure only resets its layout); a view stops and empties its
    // pages (OnReset). 0.
    int RebuildStructure();
    // The view that paginates the structure in the background, made on
    // the first request under the write lock and kept until the root goes;
    // null only when it cannot be made.
    CXPLStructureView* GetStructureView();
    // The styles part's path, when set, then the style table's own parts.
    void CollectPartLocations(std::vector<CUnicodeString>& paths) const;
    // The index of the paragraph among the source's paragraphs, read on as
    // far as needed; with a page holder the paragraph then builds its
    // pieces. 1 in the built structure, without a source or when the
    // paragraph is not found; 5 for no paragraph.
    int FindParagraphIndex(CXPLParagraph* paragraph, CXPLPageHolder* build, uint32_t& index);
    // After the paragraph sequence changed (the structure-changed notice of
    // the section and story editors): the cache forgets its paragraphs and
    // the source lists the stories' paragraphs anew. 0.
    int Refresh();

    // The pieces of the page of the ID: those recorded for it, then those
    // of every fragment on that page of the source's paragraphs (read to
    // their end). 21452319 for the built structure.
    int CollectPageComponents(int64_t pageID, std::vector<CXPLFragmentComponent*>& components);
    // Records a component as lying on the page of the ID. Not owned.
    void AddPageComponent(int64_t pageID, CXPLFragmentComponent* component);
    void RemovePageComponent(CXPLFragmentComponent* component);

    // The paragraph source: the root's own in a document's structure, else
    // one the caller sets (not owned); null while there is none.
    IXPLStructureParser* GetStructureParser() const { return Parser; }
    void SetStructureParser(IXPLStructureParser* parser) { Parser = parser; }
    // Reads the structure part's bytes ahead of ReadPart (the structure
    // parser does so on its starter's thread, so that its own thread reads
    // nothing of the package but story parts under the container's lock).
    // 5 without a context or path, else the context's code.
    int PrepareRead();
    // Reads the structure part (PartPath) into this root with the
    // document's structure tree, from the bytes PrepareRead read when it
    // did; each section paragraph goes to the paragraph source. 0 or a
    // code: 5 without a context or path, 21030616 without a tree for the
    // document's version.
    int ReadPart();
    // Ends the running ReadPart and the story parts it reads as if they
    // ended here (their open elements close); for the structure parser,
    // from inside a paragraph's hand-over, when its reader wants no more.
    // 0 when no part is being read.
    int FinishParse();
    // The handlers of the parts being read, innermost last.
    void BeginReading(CXPLParserSAXHandler* handler);
    void EndReading(CXPLParserSAXHandler* handler);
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
    EosRWLockHandle GetLock() const { return Lock; }
    // The flow layout engine of the root's pages, made on first use.
    CXPLFlowLayoutEngine* GetLayoutEngine();

    // ---- Services of the structure view (the caller holds the write lock) ---------------------
    // The display pieces of paragraphs first .. last appended to `pieces`,
    // with the elements before the start; the piece elements (also kept as
    // the collection the cache's budget holds). The current page stays,
    // unless the cache's trim unloads one of its paragraphs.
    uint32_t CollectPiecesInto(CXPLPageHolder* holder, uint32_t first, uint32_t last, __DK_FLOWPOSITION start,
                               std::vector<CXPLDispPiece*>& pieces, std::vector<IXPLParagraph*>* paragraphs,
                               int32_t& before);
    // The paragraph's elements (built first), false when it does not exist.
    bool ParagraphElements(CXPLPageHolder* holder, uint32_t index, uint32_t& elements);
    // The position of an element offset counted from the paragraph's
    // start; (0xFFFFFFFF, 0xFFFFFFFF) past the end.
    __DK_FLOWPOSITION ElemOffsetToPosition(CXPLPageHolder* holder, uint32_t paragraph, int64_t offset);
    // The paragraph of the index, built, ends with a hard page break.
    bool EndsWithPageBreak(CXPLPageHolder* holder, uint32_t index);

    // The objects the structure has loaded, kept by recency of use.
    CXPLLRUCache Cache;
    // Elements of the last collected pieces and of the current page; the
    // cache keeps twice the larger (at least 65,536) elements.
    uint32_t PieceElements = 0;
    uint32_t PageElements = 0;

    CUnicodeString PartPath;
    CUnicodeString BaseLocation;
    CUnicodeString Styles;  // location of the style table part
    std::vector<CXPLStory*> Stories;  // owned
    CXPLStyleTable* StyleTable = nullptr;  // owned; null while none was read
    int32_t Mode = 0;  // 0 stored structure, 1 built structure
    CXPLDocument* Document = nullptr;  // not owned; null while the root stands alone

private:
    int LoadOnce();
    std::unique_ptr<CXPLPageHolder> MakePageHolder() const;
    // max(2 × max(piece elements, page elements), 65,536).
    uint64_t GetCacheBudget() const;

    // ---- Reflowed pages -----------------------------------------------------------------------
    // The flow axis of a page box in the writing mode: its top and bottom,
    // the cross-axis origin and the start coordinate of a start offset.
    struct FlowFrame {
        double Top = 0;
        double Bottom = 0;
        double Origin = 0;
        double Start = 0;
    };
    // 0; 1 for a writing mode other than 0 or 1; 5 when the top is not
    // above the bottom.
    int MakeFlowFrame(const __DK_BOX& paint, double startOffset, FlowFrame& frame) const;
    int RenderPageCore(const __DK_FLOWRENDEROPTION& option, ICPKOutputSystem* output, __DK_FLOWRENDERRESULT& result);
    int RenderRangeCore(const __DK_FLOWRANGEOPTION& option, ICPKOutputSystem* output, int32_t& lineCount);
    // Gives the engine the page parameters after clearing its layout.
    CXPLFlowLayoutEngine* PrepareEngine(const __DK_BOX& paint, int32_t resolution, double scale);
    // The window of paragraphs around the start for the previous page's
    // element count and the fraction of the page above the start.
    void EstimateWindow(CXPLPageHolder* holder, __DK_FLOWPOSITION start, double fraction, uint32_t& first,
                        uint32_t& last);
    // The display pieces of paragraphs first .. last into the root's piece
    // vector, with the elements before the start; the piece elements.
    uint32_t CollectPieces(CXPLPageHolder* holder, uint32_t first, uint32_t last, __DK_FLOWPOSITION start,
                           int32_t& before);
    // Each collected piece replaced by the pieces it draws as.
    void FlattenPieces();
    // No element at or after the position.
    bool IsAtStructureEnd(CXPLPageHolder* holder, __DK_FLOWPOSITION position);
    // The elements from the start of the paragraph of `from` to the
    // position (paragraphs from .. position's).
    int64_t CountElementsTo(CXPLPageHolder* holder, uint32_t from, __DK_FLOWPOSITION position);
    // The current page and the layout behind it are forgotten.
    void ForgetCurrentPage();
    // A layout box moved to the page and mapped to the device; a device
    // point mapped into the layout.
    __DK_BOX PageBoxToDevice(const __DK_BOX& box) const;
    __DK_POS DevicePointToLayout(double x, double y) const;
    // The position of an element of the layout, counted from the layout
    // paragraph and element.
    int LayoutElementPosition(int64_t element, __DK_FLOWPOSITION& position);
    void ClearLinkAreas();
    void BuildLinkAreas();
    // Whether the document lets its text be taken (as the fixed pages'
    // text does): true without a document or security.
    bool MayExtractText() const;
    // Whether the text a display piece holds (a text piece's, the text
    // behind a picture, every member's of a group) comes from pages whose
    // text the rights let a reader take; pieces of no page hold none.
    static bool MayTakeTextOf(CXPLPageHolder* holder, CXPLDispPiece* piece);
    // A new[] copy of the text, zero-terminated.
    static wchar_t* NewWideText(const CUnicodeString& text);
    // The paragraphs first .. end - 1 as HTML, with the helper when given.
    int ExportHTML(CXPLPageHolder* holder, uint32_t first, uint32_t end, CUnicodeString& out, IXEKHTMLHelper* helper);
    // A JPEG picture of the page object (a unit, or the page block when the
    // unit ID is 0) at the unit size and scale into the record.
    int RenderObjectImageCore(CXPLPage* page, int64_t unitID, int64_t blockID, double unitMM, double scale,
                              XEK_OBJECTIMAGE& image);
    // Draws the page object's bounds into the rectangle (x, y, width,
    // height) of the output at the rotation (right angles).
    int DrawObject(CXPLPage* page, int64_t unitID, int64_t blockID, ICPKOutputSystem* output, int32_t rotation,
                   const __DK_BOX& bounds, double x, double y, double width, double height);
    static void ClearObjectImage(XEK_OBJECTIMAGE& image);
    // The ID of the page of the number: 5 for no such page, the codes
    // given without a source or page ID.
    int PageIDOfNumber(int32_t page, int noSource, int noPage, int64_t& pageID);

    // The current page: its first line and line count in the engine's
    // layout, the paragraph and element its layout counts from, and where
    // it stands (cross-axis origin, flow-axis shift).
    int32_t m_pageFirstLine = 0;
    int32_t m_pageLineCount = 0;
    uint32_t m_layoutParagraph = 0;
    uint32_t m_layoutElement = 0;
    double m_pageOrigin = 0;
    double m_pageShift = 0;
    // The pieces of the layout (flattened) and the paragraphs they belong
    // to: a trim that unloads one of them forgets the page.
    std::vector<CXPLDispPiece*> m_pieces;
    std::vector<IXPLParagraph*> m_layoutParagraphs;
    // The link areas of the layout, built on the first GetLinkAt.
    struct LinkArea {
        std::vector<__DK_BOX> Boxes;
        std::vector<const XPLDispReference*> Links;
    };
    std::vector<LinkArea> m_linkAreas;
    bool m_linkAreasBuilt = false;

    EosRWLockHandle Lock = nullptr;
    bool BuildFlag = true;
    bool Loaded = false;
    int LoadResult = 0;
    std::unique_ptr<CXPLStructureParser> OwnSource;  // the stored structure's parser
    std::unique_ptr<CXPLStructureAutoBuilder> OwnBuilder;  // the built structure's source
    CXPLFlowLayoutEngine* Engine = nullptr;  // owned, made on first use
    std::atomic<CXPLStructureView*> View{nullptr};  // owned, made on first request
    IXPLStructureParser* Parser = nullptr;  // the source; not owned unless it is OwnSource
    std::vector<CXPLParserSAXHandler*> m_reading;  // the handlers of the parts being read
    std::unique_ptr<XPLPartBytes> m_pendingPart;  // read ahead by PrepareRead
    std::multimap<int64_t, CXPLFragmentComponent*> m_pageComponents;  // by page ID; not owned
};

class CXPLStructureRootEditor : public CXPLTrackingEditorObject, public IXEKStructureDocEditor {
public:
    explicit CXPLStructureRootEditor(CXPLStructureRoot* root) : CXPLTrackingEditorObject(root) {}

    CXPLStructureRoot* GetRoot() const { return static_cast<CXPLStructureRoot*>(Object); }
    // 166 this face, 81 the root's; others go to the root.
    void* QueryInterface(int32_t identifier) override;

    // The root's style table; when it has none, a new empty one on a part
    // "StyleTable.xml" the road map names in the structure part's folder
    // (the styles path), and the change is reported. Null without a road
    // map.
    CXPLStyleTable* GetOrCreateStyleTable() override;
    // The table, its part name and the styles path go; the change is
    // reported. Nothing without a table; 1 for the built structure, whose
    // builder styles its text in its table.
    int RemoveStyleTable() override;
    // Each reads the whole part first. A new story at the index (appended
    // past the end); 21460094 for the built structure or without a source.
    int InsertStory(uint32_t index, IXEKStory** story) override;
    // 1 for the built structure, without a source or stories; 5 for an
    // index past the end or the same two (the target counted in the list
    // without the moved story).
    int MoveStory(uint32_t from, uint32_t to) override;
    // 1 as MoveStory, 5 past the end; the story is destroyed and the
    // paragraphs are listed anew.
    int RemoveStory(uint32_t index) override;

    // After the sequence of paragraphs changed: the cache forgets its
    // paragraphs and the source lists the stories' paragraphs anew. Nothing
    // for the built structure, without a source or a document. 0.
    int Refresh();
    // Pages [first, end) of the source structure's book are inserted at
    // page `insertAt` of this one: the styles of the source are copied
    // into this structure's table, and the stories become this structure's
    // stories for the pages before the insertion page, the source's stories
    // for the imported pages (renumbered with the context's table of the
    // import), then this structure's stories for the pages after. The new
    // story list is made aside and replaces the old one only when every
    // copy was made. 5 for no source, a built structure on either side or
    // an empty page range; 21460188 when a structure cannot be read whole;
    // 8 without a style table; 21460194 and 21460195 when the styles cannot
    // be copied; 21460212, 21460226, 21460231, 21460253 for a story without
    // an editor.
    int ImportPages(CXPLStructureRoot* source, uint32_t insertAt, uint32_t firstSourcePage, uint32_t endSourcePage);
    // The stories lose their content on pages [first, end); a story left
    // empty goes. 1 for the built structure, without a source or when no
    // story is left.
    int RemovePages(uint32_t firstPage, uint32_t endPage);
    // Writes the structure part when it changed (or every part is to be
    // written), read whole first, under the document's keys for saving;
    // then the style table's part when it changed. 23 for save kind 1, 22
    // for versions before 1.1; 21460310 without a part path, 21460311 when
    // the part cannot be read whole or its parse ended with an error
    // (nothing is written over it), 21460302, 21460314, 21460317 and
    // 21460322 when the stream, the XML, the part or the style table cannot
    // be written. The change ends unless the document is written into
    // another package.
    int Save(uint32_t saveKind, int32_t version);
    // The part's XML: "StructureRoot" with "Styles" (relative to the part's
    // folder, when the table has styles and a part) and every story.
    // Nothing for the built structure.
    int WriteXML(IEosStream* stream, uint32_t saveKind, int32_t version);

private:
    // The whole part read before the stories change: 0, else `code` (for
    // the built structure, without a source, or when the read fails with
    // 1) or the read's code.
    int PrepareStories(int code);
};
