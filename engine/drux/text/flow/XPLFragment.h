// The components of a paragraph's fragments: pieces (runs of content that
// point into a fixed page), markers (spaces, tabs and breaks), ruby groups
// and quote annotations, held in one list per fragment in document order.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/flow/XPLFlowObjectKinds.h"
#include "drux/text/flow/XPLPiece.h"
#include "drux/text/flow/XPLQuoteAnnot.h"
#include "drux/text/flow/XPLRuby.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLIDRemapTable;
class CXPLPageHolder;

// Parse diagnostics of the components' checks.
constexpr int kXPLPieceNoReference = 1190;
constexpr int kXPLMarkerBadValue = 1192;
constexpr int kXPLPieceBadLineCount = 1193;
constexpr int kXPLQuoteAnnotNoAnnot = 1194;

// Marker types.
constexpr int32_t kXPLMarkerSpace = 1;
constexpr int32_t kXPLMarkerTab = 2;
constexpr int32_t kXPLMarkerNewLine = 3;
constexpr int32_t kXPLMarkerNewParagraph = 4;
constexpr int32_t kXPLMarkerNewPage = 5;

// Codes of the fragment's and the marker's editors.
enum : int {
    kXPLFragmentNoComponents = 20660114,
    kXPLFragmentOtherPage = 20660126,
    kXPLFragmentSourceNoEditor = 20660130,
    kXPLFragmentMoveInsert = 20660131,
    kXPLFragmentWriteName = 20660192,
    kXPLFragmentNoPageID = 20660195,
    kXPLFragmentWritePageID = 20660196,
    kXPLFragmentPieceNoEditor = 20660209,
    kXPLFragmentPieceOpen = 20660210,
    kXPLFragmentPieceWrite = 20660211,
    kXPLFragmentPieceClose = 20660212,
    kXPLFragmentMarkerNoEditor = 20660216,
    kXPLFragmentMarkerOpen = 20660217,
    kXPLFragmentMarkerWrite = 20660218,
    kXPLFragmentMarkerClose = 20660219,
    kXPLFragmentRubyNoEditor = 20660225,
    kXPLFragmentRubyOpen = 20660226,
    kXPLFragmentRubyWrite = 20660227,
    kXPLFragmentRubyClose = 20660228,
    kXPLFragmentQuoteOpen = 20660233,
    kXPLFragmentQuoteWrite = 20660234,
    kXPLFragmentQuoteClose = 20660235,
    kXPLMarkerWriteSpace = 20860055,
    kXPLMarkerWriteTab = 20860059,
    kXPLMarkerWriteNewLine = 20860063,
    kXPLMarkerWriteNewParagraph = 20860067,
    kXPLMarkerWriteNewPage = 20860071,
    kXPLMarkerWriteNoType = 20860076,
    kXPLMarkerWriteValue = 20860079,
};

class IXEKMarker : public IXEKUnknown {
public:
    virtual int32_t GetMarkerType() = 0;
    virtual int32_t GetValue() = 0;
};

class IXEKMarkerEditor : public IXEKUnknown {
public:
    virtual int SetMarkerType(int32_t type) = 0;
    virtual int SetValue(int32_t value) = 0;
};

// A space, tab or break: one display piece chosen by its type and value,
// nothing on the page.
class CXPLMarker : public CXPLFragmentComponent, public IXEKMarker {
public:
    CXPLMarker() = default;

    int32_t GetObjectKind() const override { return kXPLObjectMarker; }
    int32_t GetComponentKind() const override { return kXPLComponentMarker; }
    CXPLEditorObject* GetEditor() override;
    // 0 the marker, 50 its component face, 57 its marker face, 143 its
    // editor's face (made when editing is granted).
    void* QueryInterface(int32_t identifier) override;

    // Spaces with a count above 0 give that many blanks, a tab with a value
    // above 0 one tab, a new line a line break (hard for value 0), a new
    // paragraph a paragraph end, a new page a page break; others nothing.
    void CollectDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                           bool loadContent) override;
    bool FindPosition(CXPLPage*, bool, const XPLDispSourceRef&, uint32_t&) override { return false; }
    bool GetPosition(CXPLPage*, bool, uint32_t, XPLDispSourceRef&) override { return false; }

    int32_t GetMarkerType() override { return static_cast<int32_t>(Type); }
    int32_t GetValue() override { return Value; }

    // Spaces and tabs take a count that is not negative, breaks 0 or 1
    // (1192); another type fails with 1.
    int CompleteLoad();

    XEK_MARKER_TYPE Type = XEK_MARKER_TYPE(0);
    int Value = 0;
};

class CXPLMarkerEditor : public CXPLFragmentComponentEditor, public IXEKMarkerEditor {
public:
    explicit CXPLMarkerEditor(CXPLMarker* marker) : CXPLFragmentComponentEditor(marker) {}

    CXPLMarker* GetMarker() const { return static_cast<CXPLMarker*>(Object); }
    // 143 this face, 57 the marker's face; others go to the marker.
    void* QueryInterface(int32_t identifier) override;
    // Set without any check; the change is reported. 0.
    int SetMarkerType(int32_t type) override;
    int SetValue(int32_t value) override;
    // "Type" with the type's word (20860076 for a type outside 1 to 5), then
    // "Value"; a value the reader would refuse answers 1192 after "Type".
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // The same type and value, in the target context, without owner.
    CXPLFragmentComponent* Copy(CXPLDocContext* target) override;
};

class IXEKFragment : public IXEKUnknown {
public:
    // The name, null when there is none or it is empty.
    virtual const wchar_t* GetName() = 0;
    virtual int64_t GetPageID() = 0;
    virtual uint32_t GetComponentCount() = 0;
    // The component face at the index, null past the end.
    virtual IXEKFragmentComp* GetComponent(uint32_t index) = 0;
};

class IXEKFragmentEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int SetPageID(int64_t pageID) = 0;
    // Insert a new empty component at the index (appended past the end) and
    // answer its face.
    virtual int InsertPiece(uint32_t index, IXEKPiece** piece) = 0;
    virtual int InsertMarker(uint32_t index, IXEKMarker** marker) = 0;
    virtual int InsertRubyGroup(uint32_t index, IXEKRubyGroup** group) = 0;
    virtual int MoveComponent(uint32_t from, uint32_t to) = 0;
    virtual int MoveComponentFrom(uint32_t index, IXEKFragment* source, uint32_t sourceIndex) = 0;
    virtual int RemoveComponent(uint32_t index) = 0;
};

// A run of a paragraph's content that lies on one fixed page.
class CXPLFragment : public CXPLObject, public IXEKFragment {
public:
    CXPLFragment() = default;
    ~CXPLFragment() override;

    int32_t GetObjectKind() const override { return kXPLObjectFragment; }
    CXPLEditorObject* GetEditor() override;
    // 0 the fragment, 49 its face, 136 its editor's face (made when editing
    // is granted).
    void* QueryInterface(int32_t identifier) override;

    const wchar_t* GetName() override;
    int64_t GetPageID() override { return PageID; }
    uint32_t GetComponentCount() override { return static_cast<uint32_t>(Components.size()); }
    IXEKFragmentComp* GetComponent(uint32_t index) override;

    // The fragment's page, fetched and held through the holder (which gives
    // it back when it ends); null without a holder or when the page cannot
    // be had. The fragment keeps no page of its own, so nothing outlives
    // the page or survives a change of the page ID.
    CXPLPage* GetPage(CXPLPageHolder* pages) const;
    // Appends the display pieces of every component in order; each records
    // its piece count.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page, bool loadContent);
    // The sum of the components' piece counts.
    int32_t GetPieceCount() const;
    // Ends the paragraph with a line feed piece (a paragraph end) that
    // belongs to the last component, unless the list ends with a page
    // break, a table or a picture wrapped around or alone. Nothing without
    // components.
    void AppendParagraphEnd(std::vector<CXPLDispPiece*>& pieces);
    // False as soon as a piece is not complete.
    bool IsComplete() const;

    CUnicodeString* Name = nullptr;  // owned
    long PageID = 0;
    std::vector<CXPLFragmentComponent*> Components;  // owned, in document order
};

class CXPLFragmentEditor : public CXPLTrackingEditorObject, public IXEKFragmentEditor {
public:
    explicit CXPLFragmentEditor(CXPLFragment* fragment) : CXPLTrackingEditorObject(fragment) {}

    CXPLFragment* GetFragment() const { return static_cast<CXPLFragment*>(Object); }
    // 136 this face, 49 the fragment's face; others go to the fragment.
    void* QueryInterface(int32_t identifier) override;

    // A non-empty name replaces the name, null or empty removes it; the
    // change is reported. 0.
    int SetName(const wchar_t* name) override;
    int SetPageID(int64_t pageID) override;
    int InsertPiece(uint32_t index, IXEKPiece** piece) override;
    int InsertMarker(uint32_t index, IXEKMarker** marker) override;
    int InsertRubyGroup(uint32_t index, IXEKRubyGroup** group) override;
    // 20660114 without components, 5 for an index past the end or the same
    // two; else the component ends up at `to`.
    int MoveComponent(uint32_t from, uint32_t to) override;
    // Takes a component of another fragment of the same page (20660126
    // otherwise, and nothing changes).
    int MoveComponentFrom(uint32_t index, IXEKFragment* source, uint32_t sourceIndex) override;
    int RemoveComponent(uint32_t index) override { return RemoveComponentAt(index, true, nullptr); }

    // As InsertPiece; the piece manager of the fragment's page, when the
    // caller has the page (GetPage), learns of the new piece.
    int InsertPieceOnPage(uint32_t index, CXPLPiece** piece, CXPLPage* page);
    // 1 without components, 5 past the end. With `destroy` a piece also
    // leaves the piece manager of the fragment's page (when the caller has
    // the page) and the component is destroyed; without, it lives on for
    // whoever took it.
    int RemoveComponentAt(uint32_t index, bool destroy, CXPLPage* page);
    // Every piece of the fragment leaves the page's piece manager (made
    // ready when the page has none yet) and the structure's record of the
    // page's components; for a fragment that is about to be destroyed.
    void ForgetPieces(CXPLPage* page);
    // Inserts at the index (appends past the end) and takes ownership. 0.
    int InsertComponent(uint32_t index, CXPLFragmentComponent* component);
    // The fragment's attributes and components inside its element, which
    // the paragraph's editor opened: ruby groups from version 1.2, quote
    // annotations from version 1.3 (each left out silently before).
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A copy in the target context with the components that can be copied
    // (quote annotations too; one that cannot is left out); null when
    // nothing could be copied.
    CXPLFragment* Copy(CXPLDocContext* target);
    // The page ID and every ID the components name take their new values
    // from the table.
    void RemapIDs(const CXPLIDRemapTable& table);
};

