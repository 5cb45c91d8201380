// The components of a paragraph's fragments: pieces (runs of content that
// point into a fixed page), markers (spaces, tabs and breaks), ruby groups
// and quote annotations, held in one list per fragment in document order.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/XPLRuby.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLIDRemapTable;
class CXPLPageHolder;

// Object kinds (GetObjectKind) of the logical structure's classes.
constexpr int32_t kXPLObjectPiece = 50;
constexpr int32_t kXPLObjectMarker = 51;
constexpr int32_t kXPLObjectRubyGroup = 53;
constexpr int32_t kXPLObjectQuoteAnnot = 63;
constexpr int32_t kXPLObjectFragment = 64;
constexpr int32_t kXPLObjectParagraph = 65;
constexpr int32_t kXPLObjectSection = 66;
constexpr int32_t kXPLObjectStory = 67;
constexpr int32_t kXPLObjectStyleTable = 68;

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
    kXPLMarkerWriteSpace = 20860055,
    kXPLMarkerWriteTab = 20860059,
    kXPLMarkerWriteNewLine = 20860063,
    kXPLMarkerWriteNewParagraph = 20860067,
    kXPLMarkerWriteNewPage = 20860071,
    kXPLMarkerWriteNoType = 20860076,
    kXPLMarkerWriteValue = 20860079,
};

// Piece types the reflow treats apart.
constexpr int32_t kXPLPieceSuperscript = 14;
constexpr int32_t kXPLPieceSubscript = 15;
constexpr int32_t kXPLPieceRuby = 17;

struct XPL_PIECECOMBINELINES {
    unsigned int LineCount = 2;
};

struct XPL_PIECEHORZINVERT {
    bool FitLine = false;
};

// The layout attributes of a piece.
struct XPL_PIECEADVATTR {
    XPL_PIECEADVATTR() = default;
    XPL_PIECEADVATTR(const XPL_PIECEADVATTR&) = delete;
    XPL_PIECEADVATTR& operator=(const XPL_PIECEADVATTR&) = delete;
    ~XPL_PIECEADVATTR();

    XEK_PIECEWRAP_TYPE Wrapping = XEK_PIECEWRAP_TYPE(1);
    int Ascent = 1000;  // per mille
    XPL_PIECECOMBINELINES* CombineLines = nullptr;      // owned
    XPL_PIECEHORZINVERT* HorizontalInVertical = nullptr;  // owned
};

// A piece: a run of content of one type and style. Its page blocks
// (ReferenceBlockList) are the component's page-block IDs.
class CXPLPiece : public CXPLFragmentComponent {
public:
    CXPLPiece() = default;
    ~CXPLPiece() override;

    int32_t GetObjectKind() const override { return kXPLObjectPiece; }
    int32_t GetComponentKind() const override { return kXPLComponentPiece; }

    // The pieces of the units the piece's blocks and object lists name on
    // the page, with the piece's type, alignment, wrapping and ascent;
    // nothing without a page or for a hidden piece.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page, bool loadContent,
                         std::vector<XPLDispSourceRef>* positions) override;
    bool HoldsUnit(int64_t blockID, int64_t unitID) const override;

    // The piece must refer to blocks or objects (1190); a CombineLines of
    // another line count than 2 or 3 is dropped (1193), the piece kept.
    int CompleteLoad();

    CUnicodeString* Name = nullptr;  // owned
    XEK_PIECE_TYPE Type = XEK_PIECE_TYPE(0);
    long StyleID = 0;
    bool Visible = true;
    XEK_PIECEALIGN_TYPE Align = XEK_PIECEALIGN_TYPE(0);
    long Alternative = 0;
    CUnicodeString* AlternativeText = nullptr;        // owned
    XPL_PIECEADVATTR* AdvAttr = nullptr;              // owned
    CXPLReferenceObjList* ReferenceObjList = nullptr;  // owned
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

// Rubies that annotate a run of base text.
class CXPLRubyGroup : public CXPLFragmentComponent {
public:
    CXPLRubyGroup() = default;
    ~CXPLRubyGroup() override;

    int32_t GetObjectKind() const override { return kXPLObjectRubyGroup; }
    int32_t GetComponentKind() const override { return kXPLComponentRubyGroup; }

    // A ruby piece of base and reading for each ruby whose units are on the
    // page.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page, bool loadContent,
                         std::vector<XPLDispSourceRef>* positions) override;

    XEK_RUBYGROUP_ALIGN Align = XEK_RUBYGROUP_ALIGN(0);
    XEK_RUBYGROUP_POSITION Position = XEK_RUBYGROUP_POSITION(0);
    std::vector<XPL_RUBY*> Rubies;  // owned
};

// An annotation and the quoted objects it belongs to.
class CXPLQuoteAnnot : public CXPLFragmentComponent {
public:
    CXPLQuoteAnnot() = default;
    ~CXPLQuoteAnnot() override;

    int32_t GetObjectKind() const override { return kXPLObjectQuoteAnnot; }
    int32_t GetComponentKind() const override { return kXPLComponentQuoteAnnot; }
    // A quote annotation is read only: it has no editor.
    CXPLEditorObject* GetEditor() override { return nullptr; }

    // The annotation must name at least one object (1194).
    int CompleteLoad();

    CXPLReferenceObjList* Annot = nullptr;  // owned
    std::vector<XPL_REFPAGEOBJ*> Quotes;    // owned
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
    virtual int InsertPiece(uint32_t index, IXEKFragmentComp** piece) = 0;
    virtual int InsertMarker(uint32_t index, IXEKMarker** marker) = 0;
    virtual int InsertRubyGroup(uint32_t index, IXEKFragmentComp** group) = 0;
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
    int InsertPiece(uint32_t index, IXEKFragmentComp** piece) override;
    int InsertMarker(uint32_t index, IXEKMarker** marker) override;
    int InsertRubyGroup(uint32_t index, IXEKFragmentComp** group) override;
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
    // Inserts at the index (appends past the end) and takes ownership. 0.
    int InsertComponent(uint32_t index, CXPLFragmentComponent* component);
    // The fragment's attributes and components inside its element, which
    // the paragraph's editor opened: ruby groups only after version 1.1,
    // quote annotations never (they are read only).
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A copy in the target context with the components that can be copied
    // (one that cannot is left out); null when nothing could be copied.
    CXPLFragment* Copy(CXPLDocContext* target);
    // The page ID takes its new value from the table.
    void RemapIDs(const CXPLIDRemapTable& table);
};

