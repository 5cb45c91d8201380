// One page of a DRUX document: the in-memory form of a page part. The page
// holds its template IDs and the template pages they resolve to, its page
// area, the locations of its page resource parts and the collection built
// from them, its content (layers, page blocks and graphic references), its
// actions and its time lines, and the caches its queries build.
//
// A page is made for a page number and the absolute path of its part and
// loaded by levels: level 1 parses the part, level 2 loads the page
// resources and binds the content to them, level 3 is reached once the
// page has been drawn (or prepared by a drawing without output). The page
// draws its background templates, its content and its foreground
// templates onto an output system, answers hit tests and lookups by unit
// ID, anchor name and box, hands out the kit's enumerators over its content
// and the info lists built from them, and binds Set operations to the
// references they change.
//
// The page's lock guards its caches only; drawing takes the lock of each
// template page it draws. Requests to edit go up to the document.
//
// Raising the load level (Load, EnsureLoaded, and the first drawing, which
// reaches level 3) runs under the page's load lock, so that a text service
// on the main thread and the first drawing on the drawing queue load the
// page once and both see it whole; the level is atomic so that a loaded
// page is read without that lock. The load lock is recursive: loading
// reaches Load and GetContent again on the same thread. The locks are
// taken in this order only:
//   the document's render mutex, then the page's lock, then its load lock,
//   then the lock of a template page, then that page's load lock, then the
//   reference maps' lock.
// Nothing that holds the load lock takes the page's own lock or the render
// mutex. The document's page cache mutex is held only around a fresh
// page's first level, before the page is handed out.
#pragma once

#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLObject.h"
#include "drux/pages/XEKPage.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CXEKGraphicRefEnumerator;
class CXPLActions;
class CXPLBaseUnit;
class CXPLContent;
class CXPLGraphicRef;
class CXPLGraphicUnitEnumerator;
class CXPLLayer;
class CXPLPageBlock;
class CXPLPageDistiller;
class CXPLPagePieceManager;
struct __XEK_FONTINFO;
class CXPLResourceCollection;
class CXPLSetActionOp;
class CXPLTemplatePage;
class CXPLTimeLine;
class ICPKOutputSystem;
class IXPLDrawCallback;
class IXPLPageDocument;
struct XPL_FONTSPEC;
struct XPLTimeLineState;

// Result codes of the page's call sites.
enum : int {
    kXPLPageAreaTemplate = 20940201,
    kXPLPageAreaDocument = 20940206,
    kXPLPageLoadNoContext = 20940230,
    kXPLPageLoadNoSchema = 20940236,
    kXPLPageLoadParse = 20940242,
    kXPLPageDrawLoad = 20940348,
    kXPLPageLoadResources = 20940924,
    kXPLPageLocateNoContent = 20941965,
    kXPLPageVisibilityNoRef = 20942066,
    kXPLPageFontInfos = 20941341,
    kXPLPageNoTextCodes = 20941076,
    kXPLPageNoTextUnits = 20941121,
    kXPLPageNoPaths = 20941159,
    kXPLPageNoImages = 20941196,
    kXPLPageNoSetOperations = 20942094,
    kXPLPageWholeText = 20941023,
    kXPLPageBoxedText = 20941033,
    kXPLPageSearchNoQuery = 20941690,
    kXPLPageSearchEmptyQuery = 20941692,
    kXPLPageSearchText = 20941695,
    kXPLPageSearchNoPattern = 20941714,
};

// What the page's enumerators ask of the document before they read the
// content (request kind 4, with the kind of unit as the argument).
enum : int32_t {
    kXPLRequestReadContent = 4,
    kXPLReadText = 1,
    kXPLReadPaths = 2,
    kXPLReadImages = 4,
};

// Page flags.
enum : uint32_t {
    kXPLPageFlagChanged = 1,  // set by the page editor, cleared when it writes the page
    kXPLPageFlagSetBound = 2,
    kXPLPageFlagVisibility = 4,
};

class CXPLPage : public CXPLObject, public IXEKPage {
public:
    CXPLPage(int32_t pageNumber, const CUnicodeString& partPath);
    // Takes the owner (the document) and its context.
    CXPLPage(CXPLObject* owner, int32_t pageNumber, const CUnicodeString& partPath);
    // Frees the caches, then everything read from the part.
    ~CXPLPage() override;

    int32_t GetObjectKind() const override { return kXPLObjectPage; }
    // The page editor, made on first request when the document grants it.
    CXPLEditorObject* GetEditor() override;
    // 0 the page, 61 IXEKPage, 147 the editor (null when refused), 176 the
    // distiller (made once until ReleaseCachedData), 177 the piece manager
    // (made once, for the page's life); others null.
    void* QueryInterface(int32_t identifier) override;

    // ---- Loading ------------------------------------------------------------------
    // Raises the load level: 0 when it is reached already. Level 1 parses
    // the part through the context (the context's parse log takes the part
    // name), gives the page an empty content when the part had none, and
    // makes the resource locations absolute against the part's folder. A
    // parse failure keeps level 0 (a generic failure is 20940242) and drops
    // what the parse had read, so that a later load starts afresh. Without
    // a context 20940230, without a page tree in the context's schema set
    // 20940236. Level 2 loads the page resources once (their failures are
    // ignored) and binds the content and the actions to them; the time
    // lines are stopped when the context's StopTimeLines is set.
    int Load(int32_t level);
    // As Load for levels 1 and 2; level 3 draws the page once without an
    // output.
    int EnsureLoaded(int32_t level);
    // The page resource collection, once; its parent is the document's
    // public resources. A generic failure of the parts is 20940924.
    int LoadResources();
    // Takes the IDs (nothing for null) and empties the resolved list.
    void SetTemplateIDs(const std::vector<int64_t>* ids, bool inherited);
    // Empty template lists when there are none. 1.
    int EnsureTemplateLists();
    // The template pages of the IDs, through the document; IDs that name
    // none are dropped. The page of a template page resolves nothing, so
    // templates do not nest.
    void ResolveTemplates();
    // The resource parts' locations, then the page part's.
    void CollectPartLocations(std::vector<CUnicodeString>& paths);
    // The page block of the ID (at level 2) with its layer; null when none.
    CXPLPageBlock* FindPageBlock(int64_t id, CXPLLayer** layer);
    void SetFlags(uint32_t bits, bool on);
    // Forgets the reference maps; the next lookup builds them again.
    void DropRefMap();
    IXPLPageDocument* GetDocument() const;

    // ---- IXEKPage ---------------------------------------------------------------------
    int32_t GetPageIndex() override { return PageNumber; }
    int64_t GetPageID() override;
    int GetPageArea(int32_t type, __DK_BOX* box) override;
    float GetOwnerScale() override;
    // At level 3; null when loading fails or there is no content.
    CXPLContent* GetContent() override;
    uint32_t GetTimeLineExCount() override;
    int32_t GetKind() override { return 3; }
    void ReleaseCachedData() override;
    CXPLGraphicRef* FindGraphicRef(int64_t id) override;
    CXPLGraphicRef* FindGraphicRefByAnchorName(const wchar_t* name) override;
    bool HitTestInfo(double x, double y, XEK_HITINFO* record) override;
    CXPLGraphicRef* HitTestGraphicRef(double x, double y, bool actionsOnly) override;
    CXPLGraphicRef* HitTestGraphicRefBelow(double x, double y, IXEKGraphicRef* limit, bool actionsOnly) override;
    // 0, or 1 when the content cannot be walked.
    int GetGraphicRefsInBox(const __DK_BOX& box, int32_t mode, IXEKGraphicRef*** refs, uint32_t* count) override;
    void FreeArray(IXEKGraphicRef** refs) override { delete[] refs; }
    CXPLBaseUnit* GetFollowingObject(IXEKGraphicRef* reference) override;
    // 20942066 for a null reference.
    int SetGraphicRefVisibility(IXEKGraphicRef* reference, bool hideOnScreen, bool hideInPrint) override;
    void ClearGraphicRefVisibility() override;
    // 20941965 without content; 0 with the outputs untouched when no layer
    // holds the reference.
    int LocateGraphicRef(IXEKGraphicRef* reference, int64_t* blockID, int32_t* layerIndex) override;
    uint32_t GetTemplateCount() override;

    // ---- Info lists and enumerators (at level 3) ------------------------------------
    // Text: 20941076 when the page has no text unit; text runs: 20941121
    // when no text yields a run; paths 20941159, images 20941196. A
    // failure frees the page's list of that kind.
    int GetTextCodeInfos(XEK_TEXTCODEINFOITEM** head) override;
    int GetTextUnitInfos(XEK_TEXTUNITINFOITEM** head) override;
    int GetPathInfos(XEK_PATHINFOITEM** head) override;
    int GetImageInfos(XEK_IMAGEINFOITEM** head) override;
    // Whether the book's rights let a reader see the page: the View
    // permission of the page's segment (always without password security).
    // A page the reader may not see draws nothing and gives no text, hit or
    // picture; each of its units also has the rights of its own segment.
    bool MayBeSeen();
    // Whether the book's rights let a reader read the page's content of the
    // kind (kXPLReadText, kXPLReadPaths, kXPLReadImages): the document's
    // read request, then the page's segment: its sight, and for text the
    // export of its text too. The enumerators below are made only then, and
    // pass over each unit its own segment's rights refuse.
    bool MayReadContent(int32_t readKind);
    IXEKTextEnumerator* CreateTextEnumerator() override;
    void ReleaseTextEnumerator(IXEKTextEnumerator* enumerator) override { delete enumerator; }
    IXEKPathEnumerator* CreatePathEnumerator() override;
    void ReleasePathEnumerator(IXEKPathEnumerator* enumerator) override { delete enumerator; }
    IXEKImageEnumerator* CreateImageEnumerator() override;
    void ReleaseImageEnumerator(IXEKImageEnumerator* enumerator) override { delete enumerator; }
    IXEKGraphicRefEnumerator* CreateGraphicRefEnumerator(int32_t kind) override;
    IXEKGraphicRefEnumerator* CreateActionRefEnumerator() override;
    IXEKGraphicRefEnumerator* CreateCustomObjectRefEnumerator() override;
    void ReleaseGraphicRefEnumerator(IXEKGraphicRefEnumerator* enumerator) override { delete enumerator; }
    // 20942094 when the holder has no attribute list; else every record is
    // bound to the references it names (those not found are skipped), page
    // flag 2 is set and the answer is 0.
    int BindSetOperations(CXPLSetActionOp* holder) override;
    // Runs the Set operation a parameter block names (an XEK_SETPARAMS, as
    // the operation's GetParameters writes it): every record is bound as by
    // BindSetOperations. 20942094 for a null block or operation.
    int RunSetAction(const void* block);
    // The unit of the ID leaves the page: no Set node and no time node acts
    // on it any more, and no time line keeps it as a target. The page
    // editor calls this before it removes a unit.
    void ForgetUnit(int64_t unitID);
    // A resource unit is about to be destroyed: every reference of the page
    // (inside the composite units it places too) that is bound to it, as
    // its unit or its drawing parameter, lets it go, and what the page
    // cached from its references is dropped.
    void ForgetResourceUnit(const CXPLBaseUnit* unit);

    // ---- Text and search (at level 3) ------------------------------------------------
    // Mode 1 gives 20941023 and mode 2 20941033 for a generic failure of the
    // extraction, 8 when memory runs out; a failure leaves the cached text
    // and the outputs as they were. Extraction runs under the page's read
    // lock, the cache changes under its write lock.
    int GetText(const wchar_t** text, uint32_t* length, bool separator, int32_t mode) override;
    // Extracts without the page's lock (the reader serialises it with
    // drawing) and stores the results under the write lock. Overlapping
    // matches count ("aa" twice in "aaa"). Why the last search failed is
    // kept (GetLastSearchCode): 20941690 no query, 20941692 an empty one,
    // 20941695 the text could not be had, 20941714 no pattern; 0 otherwise.
    int Search(const __XEK_SEARCHQUERY* query, __XEK_SEARCHRESULT** results, uint64_t* count) override;
    int GetLastSearchCode() const { return m_lastSearchCode; }
    // The caller holds the page's lock or does not need it. 1 when the
    // content cannot be had; 8 when memory runs out. Only the texts whose
    // text the book's rights let a reader take are read.
    int WholeText(CUnicodeString& text, bool separator, XPLPageTextLines* lines) override;
    int BoxedText(CUnicodeString& text, const __DK_BOX& box, bool separator, XPLPageTextLines* rows) override;

    // ---- Further page operations -------------------------------------------------
    // The resolved template of the index; null out of range.
    CXPLTemplatePage* GetTemplate(uint32_t index) const;
    // At level 2; null when loading fails.
    CXPLResourceCollection* GetResourceCollection();
    CXPLActions* GetActions();
    CXPLTimeLine* GetTimeLine() const { return TimeLine; }
    CXPLTimeLine* GetTimeLineEx(uint32_t index) const;
    // The main time line first, then the further ones; null for 0.
    CXPLTimeLine* FindTimeLine(int64_t id) const;
    // The document's rendering of this page; 1 without a document.
    int Render(void* request, IXPLDrawCallback* callback);
    int RenderWithOptions(void* request, const void* options);
    // The fonts of the page resources (delete[] through FreeFontInfos);
    // outputs untouched without resources.
    int GetFontInfos(__XEK_FONTINFO** infos, uint32_t* count);
    void FreeFontInfos(__XEK_FONTINFO* infos, uint32_t count);
    // The piece manager, made on first request.
    CXPLPagePieceManager* GetPieceManager();
    // A reference of the page or, failing that, one inside the composite
    // units the page places.
    CXPLGraphicRef* FindResourceUnit(int64_t id);

    // ---- Drawing ---------------------------------------------------------------------
    // Draws the background templates, the content and the foreground
    // templates with the same matrix (page to output). A null output only
    // prepares the content. A time-line state is bound unless the output is
    // printing. Only the loading can fail (a generic failure is 20940348).
    int Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const XPLTimeLineState* state,
             IXPLDrawCallback* callback);
    // The templates of the z-order (1 background, 0 foreground), each under
    // its page's write lock.
    void DrawTemplates(ICPKOutputSystem* output, const __DK_MATRIX& matrix, const XPLTimeLineState* state,
                       int32_t zOrder, IXPLDrawCallback* callback);

    std::atomic<int32_t> LoadLevel{0};  // raised under m_loadLock
    int32_t PageNumber = 0;  // 1-based; 0 for the page of a template page
    CUnicodeString PartPath;
    std::vector<int64_t>* Template = nullptr;      // owned; IDs of template pages
    std::vector<CXPLTemplatePage*>* Templates = nullptr;  // owned list; the templates are the document's
    bool TemplatesInherited = false;               // the IDs came from the page tree
    __XPL_PAGEAREA Area;                           // owns its boxes
    std::vector<CUnicodeString>* PageRes = nullptr;  // owned; resource part locations
    CXPLContent* Content = nullptr;                // owned
    CXPLActions* Actions = nullptr;                // owned
    CXPLTimeLine* TimeLine = nullptr;              // owned
    std::vector<CXPLTimeLine*>* TimeLineEx = nullptr;  // owned, with the time lines
    CXPLResourceCollection* Resources = nullptr;   // owned; from level 2
    uint32_t Flags = 0;
    EosRWLockHandle Lock = nullptr;                // owned

private:
    using RefMap = std::map<int64_t, CXPLGraphicRef*>;

    // Frees everything read from the part; the page is then as made.
    void ReleasePartContent();
    // Binds the content and the actions to the resource collection, and
    // stops the time lines when the document asks for that.
    void BindContent();
    void StopTimeLines();
    // Builds the nodes of the time lines that are out of date.
    void EnsureTimeLineNodes();
    // The reference map over the content's references, built by the first
    // lookup; the caller holds m_refMapLock through `hold`.
    RefMap& RefMapHeld(std::unique_lock<std::mutex>& hold);
    // The topmost hit reference among those drawn before the limit.
    CXPLGraphicRef* FindTopmost(double x, double y, const CXPLBaseUnit* limit, bool actionsOnly);
    // A walk over the content's units of the kind (0 all), at level 3;
    // null when the document refuses the read request of `readKind` (0
    // asks nothing). A page without content gives an empty walk.
    CXPLGraphicUnitEnumerator* CreateWalk(int32_t unitKind, int32_t readKind);
    // WholeText over the texts the read filter keeps; `textWithheld`, when
    // given, tells whether one of them is a text the reader may see but not
    // take the text of.
    int ReadingOrderText(int32_t readFilter, CUnicodeString& text, bool separator, XPLPageTextLines* lines,
                         bool* textWithheld);
    CXEKGraphicRefEnumerator* CreateRefEnumerator(int32_t unitKind);
    // Frees the four info lists.
    void FreeInfoLists();
    // Frees the text of GetText and the results of Search.
    void FreeTextCaches();
    void FreeSearchResults();

    // Held while the load level is raised (see the order above).
    std::recursive_mutex m_loadLock;
    // The maps are built on first use by whichever thread looks a unit up
    // first (a drawing and a selection may at once), under their own lock,
    // which is taken last: nothing is locked while it is held.
    std::mutex m_refMapLock;
    RefMap* m_refMap = nullptr;         // owned; references not owned
    RefMap* m_resourceRefMap = nullptr;  // owned; references not owned
    CXPLPageDistiller* m_distiller = nullptr;  // owned
    CXPLPagePieceManager* m_pieceManager = nullptr;  // owned
    XEK_TEXTCODEINFOITEM* m_textCodeInfos = nullptr;  // owned lists
    XEK_TEXTUNITINFOITEM* m_textUnitInfos = nullptr;
    XEK_PATHINFOITEM* m_pathInfos = nullptr;
    XEK_IMAGEINFOITEM* m_imageInfos = nullptr;
    wchar_t* m_text = nullptr;                       // owned (new[]); the last GetText
    __XEK_SEARCHRESULT* m_searchResults = nullptr;   // owned (new[]), with their arrays
    uint64_t m_searchCount = 0;
    int m_lastSearchCode = 0;
};
