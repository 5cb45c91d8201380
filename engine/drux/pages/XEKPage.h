// IXEKPage: the kit's face of a page (identifier 61), and the record its
// hit test fills.
#pragma once

#include "drux/core/XEKBaseUnit.h"
#include "drux/core/kit/XEKEnumerators.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CUnicodeString;
class CXPLSetActionOp;
class IXEKContent;
class IXEKGraphicRef;
struct XPL_PAGETEXTLINE;

// Lines of page text as the page's text extraction builds them: each a list
// of records (XPL_PAGETEXTLINE, drux/pages/XPLPageText.h) in reading order.
using XPLPageTextLines = std::vector<std::vector<std::unique_ptr<XPL_PAGETEXTLINE>>>;

// A search of a page's text, as the caller fills it.
struct __XEK_SEARCHQUERY {
    const wchar_t* Text = nullptr;  // what to find; null or empty is an error
    uint8_t MatchCase = 0;          // 0: text and patterns lower-cased first
    uint8_t TextOption = 0;         // the second text normalisation (none so far)
    uint8_t WholeWord = 0;          // an ASCII query must not touch letters or digits
    uint8_t AnyWord = 0;            // each word of the query is a pattern of its own
    int32_t Context = 0;            // characters of excerpt before and after; below 0 none
};

// One match of a page search. The arrays belong to the page.
struct __XEK_SEARCHRESULT {
    __DK_BOX* Rects = nullptr;   // one per row the match covers
    uint64_t RectCount = 0;
    wchar_t* Excerpt = nullptr;  // null without context
    int32_t MatchOffset = 0;     // where the match starts in the excerpt
    int32_t MatchLength = 0;     // the pattern's length; 0 without an excerpt
};

// What Search answers.
enum : int {
    kXEKSearchFound = 1,
    kXEKSearchNothing = 2,
    kXEKSearchError = 4,
};

// What a hit test found: the placed unit's kind, the reference's ID and box,
// whether the unit carries actions, and the first action hit at the point
// (event kind 3 and operation kind 1 when none was).
struct XEK_HITINFO {
    int32_t UnitKind = 0;
    int64_t RefID = 0;
    __DK_BOX Box{0, 0, 0, 0};
    uint8_t HasActions = 0;
    uint8_t ActionHit = 0;
    int32_t EventKind = 0;
    int32_t OperationKind = 0;
};

// The items of the page's four info lists, singly linked. The page owns a
// list until the next call of the operation that made it, ReleaseCachedData
// or its end; an item owns the buffers its record points to.
struct XEK_TEXTCODEINFOITEM {  // GetTextCodeInfos: one per text unit
    XEK_TEXTCODEINFOITEM* Next = nullptr;
    __XEK_TEXTOBJECTINFO Info;
};
struct XEK_TEXTUNITINFOITEM {  // GetTextUnitInfos: one per run of every text
    XEK_TEXTUNITINFOITEM* Next = nullptr;
    __XEK_TEXTCODEINFO Info;
    std::unique_ptr<double[]> Positions;  // what Info.Positions points to
};
struct XEK_PATHINFOITEM {
    XEK_PATHINFOITEM()
    {
        Info.LineWidth = 1.0;
        Info.Stroke = 1;
    }
    ~XEK_PATHINFOITEM() { delete[] Info.Segments; }
    XEK_PATHINFOITEM(const XEK_PATHINFOITEM&) = delete;
    XEK_PATHINFOITEM& operator=(const XEK_PATHINFOITEM&) = delete;
    XEK_PATHINFOITEM* Next = nullptr;
    __XEK_PATHOBJECTINFO Info;
};
struct XEK_IMAGEINFOITEM {
    XEK_IMAGEINFOITEM() { Info.FileData = 1; }
    XEK_IMAGEINFOITEM* Next = nullptr;
    __XEK_IMAGEOBJECTINFO Info;  // owns its data
};

class IXEKPage : public IXEKUnknown {
public:
    // The page's number from 1; 0 for the page of a template page.
    virtual int32_t GetPageIndex() = 0;
    // The page tree's ID of the page; 0 without a document.
    virtual int64_t GetPageID() = 0;
    // The box of the type (0 physical, 1 application, 2 content, 3 bleed),
    // falling back to the physical box, the templates and the document.
    virtual int GetPageArea(int32_t type, __DK_BOX* box) = 0;
    // The document's unit size in millimetres (0.1 without a document).
    virtual float GetOwnerScale() = 0;
    // The content after the page was drawn (or prepared) once.
    virtual IXEKContent* GetContent() = 0;
    virtual uint32_t GetTimeLineExCount() = 0;
    // Always 3.
    virtual int32_t GetKind() = 0;
    // Frees what the queries cached (info lists, the distiller).
    virtual void ReleaseCachedData() = 0;
    // The reference of the ID that places a unit; null for none.
    virtual IXEKGraphicRef* FindGraphicRef(int64_t id) = 0;
    virtual IXEKGraphicRef* FindGraphicRefByAnchorName(const wchar_t* name) = 0;
    // The topmost reference under the point (page units); false, and the
    // record untouched, when none.
    virtual bool HitTestInfo(double x, double y, XEK_HITINFO* record) = 0;
    virtual IXEKGraphicRef* HitTestGraphicRef(double x, double y, bool actionsOnly) = 0;
    // Among the references drawn before the limit (all for null).
    virtual IXEKGraphicRef* HitTestGraphicRefBelow(double x, double y, IXEKGraphicRef* limit, bool actionsOnly) = 0;
    // Mode 0: references inside the box; 1: touching it; else all. The
    // array (null for none) is freed with FreeArray.
    virtual int GetGraphicRefsInBox(const __DK_BOX& box, int32_t mode, IXEKGraphicRef*** refs, uint32_t* count) = 0;
    virtual void FreeArray(IXEKGraphicRef** refs) = 0;
    // The object after the reference in the page block that holds it.
    virtual IXEKBaseUnit* GetFollowingObject(IXEKGraphicRef* reference) = 0;
    virtual int SetGraphicRefVisibility(IXEKGraphicRef* reference, bool hideOnScreen, bool hideInPrint) = 0;
    virtual void ClearGraphicRefVisibility() = 0;
    // The ID of the block that holds the reference and the index of its
    // layer.
    virtual int LocateGraphicRef(IXEKGraphicRef* reference, int64_t* blockID, int32_t* layerIndex) = 0;
    virtual uint32_t GetTemplateCount() = 0;

    // ---- Info lists and enumerators ---------------------------------------------
    // Each builds its list from the page's enumerator and hands out its
    // head (the caller never frees it): 0; 8 without an enumerator; a code
    // of the page when there is nothing to list (the head is then null).
    virtual int GetTextCodeInfos(XEK_TEXTCODEINFOITEM** head) = 0;
    virtual int GetTextUnitInfos(XEK_TEXTUNITINFOITEM** head) = 0;
    virtual int GetPathInfos(XEK_PATHINFOITEM** head) = 0;
    virtual int GetImageInfos(XEK_IMAGEINFOITEM** head) = 0;
    // Enumerators over the content as drawn; null when the document does
    // not let the content be read. Each is released by its release
    // operation (nothing for null).
    virtual IXEKTextEnumerator* CreateTextEnumerator() = 0;
    virtual void ReleaseTextEnumerator(IXEKTextEnumerator* enumerator) = 0;
    virtual IXEKPathEnumerator* CreatePathEnumerator() = 0;
    virtual void ReleasePathEnumerator(IXEKPathEnumerator* enumerator) = 0;
    virtual IXEKImageEnumerator* CreateImageEnumerator() = 0;
    virtual void ReleaseImageEnumerator(IXEKImageEnumerator* enumerator) = 0;
    // References whose unit is of the kind; those whose unit carries
    // actions; those whose unit carries custom objects.
    virtual IXEKGraphicRefEnumerator* CreateGraphicRefEnumerator(int32_t kind) = 0;
    virtual IXEKGraphicRefEnumerator* CreateActionRefEnumerator() = 0;
    virtual IXEKGraphicRefEnumerator* CreateCustomObjectRefEnumerator() = 0;
    virtual void ReleaseGraphicRefEnumerator(IXEKGraphicRefEnumerator* enumerator) = 0;
    // Binds every attribute record of the Set operation to the references
    // it names on this page.
    virtual int BindSetOperations(CXPLSetActionOp* holder) = 0;

    // ---- Text and search ----------------------------------------------------------------
    // The page's text: mode 1 all of it in reading order, mode 2 what lies
    // inside its physical box; 5 for another mode. With the separator flag
    // every line ends with a line feed; without it line ends are joined (a
    // hyphen between letters removed, a space added after a word). The text
    // stays the page's until the next GetText, ReleaseCachedData or the
    // page's end; the length counts its terminator.
    virtual int GetText(const wchar_t** text, uint32_t* length, bool separator, int32_t mode) = 0;
    // Every match of the query: kXEKSearchFound with the results (the
    // page's until the next Search, ReleaseCachedData or its end),
    // kXEKSearchNothing, or kXEKSearchError (results null, count 0).
    virtual int Search(const __XEK_SEARCHQUERY* query, __XEK_SEARCHRESULT** results, uint64_t* count) = 0;
    // The text in reading order, with its lines when `lines` is given (the
    // caller then owns them); the text inside the box, with its rows.
    virtual int WholeText(CUnicodeString& text, bool separator, XPLPageTextLines* lines) = 0;
    virtual int BoxedText(CUnicodeString& text, const __DK_BOX& box, bool separator, XPLPageTextLines* rows) = 0;
};
