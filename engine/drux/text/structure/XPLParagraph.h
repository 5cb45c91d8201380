// Paragraphs: the leaves of the logical structure (story, section,
// sub-section, paragraph).
//
// A paragraph holds no text. It lists fragments, each naming one page and
// the content of the paragraph there, and may hold one flow table. For the
// reflow layout it turns its fragments into one flat list of display pieces
// (IXPLParagraph), counts their characters, and maps between characters of
// that list and the fixed pages: points, units and page positions. The
// mapping walks the fragments and their components in order with two
// running values, the index of a component's first display piece and the
// offset of its first character, which rest on the piece counts the
// components record while they build.
//
// Paragraphs of a stored structure are handed, as each is read, to the
// structure root's paragraph source (IXPLStructureParser), which numbers
// them in document order for the reader.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "drux/core/kit/XEKFlowTypes.h"
#include "drux/pages/XPLLRUCache.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDispPiece;
class CXPLDocContext;
class CXPLFlowTable;
class CXPLIDRemapTable;
class CXPLPage;
class CXPLPageHolder;
class CXPLParagraph;
class CXPLPieceStyle;
class CXPLStructureRoot;
class IEosXMLSAXWriter;
class IXEKFlowTable;
class IXEKFragment;
class IXEKFragmentComp;
class IXPLParagraph;
struct XPLDispSourceRef;

// Codes of the paragraph and of its editor.
enum : int {
    kXPLParagraphNoContext = 8,
    kXPLParagraphNoParser = 21030615,
    kXPLParagraphNoPieces = 21030355,
    kXPLParagraphLocateEmpty = 21030428,
    kXPLParagraphLocateFailed = 21030463,
    kXPLParagraphLocateNothing = 21030474,
    kXPLParagraphNoStructure = 21030489,
    kXPLParagraphNotListed = 21030493,
    kXPLParagraphFragmentRange = 21030506,
    kXPLParagraphNoFragment = 21030510,
    kXPLParagraphFragmentNoPieces = 21030521,
    kXPLParagraphComponentRange = 21030534,
    kXPLParagraphComponentFragment = 21030538,
    kXPLParagraphNoComponent = 21030548,
    kXPLParagraphComponentNoPieces = 21030559,
    kXPLParagraphMoveNoFragments = 21040091,
    kXPLParagraphMoveSourceNoEditor = 21040105,
    kXPLParagraphMoveInsert = 21040106,
    kXPLParagraphWriteName = 21040172,
    kXPLParagraphWriteStyleID = 21040176,
    kXPLParagraphWriteFragmentNoEditor = 21040184,
    kXPLParagraphWriteFragmentOpen = 21040185,
    kXPLParagraphWriteFragment = 21040186,
    kXPLParagraphWriteFragmentClose = 21040187,
    kXPLParagraphWriteTableNoEditor = 21040194,
    kXPLParagraphWriteTableOpen = 21040195,
    kXPLParagraphWriteTable = 21040196,
    kXPLParagraphWriteTableClose = 21040197,
};

// What a section's component is (GetComponentKind).
enum : int32_t {
    kXPLSectionComponentSection = 0,
    kXPLSectionComponentParagraph = 1,
};

class IXEKSectionComp : public IXEKUnknown {
public:
    virtual int32_t GetComponentKind() = 0;
};

// The base of a section's components: paragraphs and sub-sections.
class CXPLSectionComponent : public CXPLObject, public IXEKSectionComp {
public:
    // 0 the component; the component classes add their own.
    void* QueryInterface(int32_t identifier) override;
    // Whether everything the component shows has a style.
    virtual bool IsComplete() const = 0;
};

// The paragraph source of a structure root: the stored structure's parser,
// which reads the structure part a paragraph ahead of its readers, or the
// auto builder, which makes paragraphs from the pages.
class IXPLStructureParser {
public:
    virtual ~IXPLStructureParser() = default;
    // Binds the source to the root and starts it. 0 or a code.
    virtual int Start(CXPLStructureRoot* root) = 0;
    // Whether no further paragraph will come.
    virtual bool IsFinished() = 0;
    // Makes paragraph `index` available: 0 when it exists, else a code.
    virtual int Prepare(uint32_t index, CXPLPageHolder* pageHolder) = 0;
    // Makes every paragraph available. 0 or a code.
    virtual int PrepareAll(CXPLPageHolder* pageHolder) = 0;
    // Whether no paragraph is available.
    virtual bool IsEmpty() = 0;
    virtual uint32_t GetCount() = 0;
    // The paragraph at the index; null past the count.
    virtual IXPLParagraph* GetParagraph(uint32_t index) = 0;
    // The parse hands over one paragraph as its element closes; the call
    // may wait until a reader wants more. 0.
    virtual int AddParagraph(CXPLParagraph* paragraph) = 0;
    // After stories, sections or paragraphs were edited: a source that
    // lists the stories' paragraphs lists them anew, in document order.
    // 0 (a source that makes its own paragraphs has nothing to do).
    virtual int Rebuild() { return 0; }
    // A paragraph handed over goes (an editor destroyed it, or its section
    // failed to read and was dropped): it leaves the list.
    virtual void ForgetParagraph(CXPLParagraph* paragraph) {}
    // The section of a paragraph handed over is dropped while the part is
    // still read: a source whose readers may hold the paragraph keeps it
    // (listed, without owner) and destroys it at its own end, and answers
    // true; false lets the section destroy it.
    virtual bool AdoptParagraph(CXPLParagraph* paragraph) { return false; }
};

// The paragraphs a part's parse hands over, listed as they come, with
// nothing to wait for: the source of a structure that is read whole, and
// the base of sources that keep such a list.
class CXPLParagraphList : public IXPLStructureParser {
public:
    CXPLParagraphList() = default;
    CXPLParagraphList(const CXPLParagraphList&) = delete;
    CXPLParagraphList& operator=(const CXPLParagraphList&) = delete;
    // The paragraphs listed forget the list.
    ~CXPLParagraphList() override;

    int Start(CXPLStructureRoot* root) override;
    bool IsFinished() override { return true; }
    // 0 below the count, else 21440143 (no such paragraph).
    int Prepare(uint32_t index, CXPLPageHolder* pageHolder) override;
    int PrepareAll(CXPLPageHolder* pageHolder) override { return 0; }
    bool IsEmpty() override { return Paragraphs.empty(); }
    uint32_t GetCount() override { return static_cast<uint32_t>(Paragraphs.size()); }
    IXPLParagraph* GetParagraph(uint32_t index) override;
    int AddParagraph(CXPLParagraph* paragraph) override;
    // The paragraphs of the root's stories, depth first in document order.
    int Rebuild() override;
    void ForgetParagraph(CXPLParagraph* paragraph) override;

    CXPLStructureRoot* Root = nullptr;       // not owned
    std::vector<CXPLParagraph*> Paragraphs;  // owned by their sections
};

// The reflow layout's view of a paragraph.
// A paragraph as the structure uses it. The structure root's cache of
// built paragraphs holds it: its size is its element count, and unloading
// it drops its display pieces.
class IXPLParagraph : public IXPLCacheable {
public:
    ~IXPLParagraph() override = default;
    // Builds the display pieces once (a paragraph that has them keeps
    // them); answers the list.
    virtual std::vector<CXPLDispPiece*>* BuildDispPieces(CXPLPageHolder* pageHolder, bool buildFlag) = 0;
    // The built list, null before.
    virtual std::vector<CXPLDispPiece*>* GetDispPieces() = 0;
    // Destroys the pieces and the list; the count becomes 0.
    virtual void FreeDispPieces() = 0;
    virtual uint32_t GetCharCount() = 0;
    virtual bool StartsOnPage(int64_t pageID) = 0;
    virtual bool ContainsPage(int64_t pageID) = 0;
    // The character at or nearest to the point of the page.
    virtual bool HitTest(int64_t pageID, double* distance, uint32_t* charIndex, double x, double y) = 0;
    // The character of the position (a unit's code and sub-position) of
    // the page, found in the component that names the block or the unit.
    virtual bool LocateUnit(CXPLPage* page, int64_t pageID, int64_t blockID, const XPLDispSourceRef* position,
                            uint32_t* charIndex) = 0;
    // The characters before the page's first fragment.
    virtual bool GetPageCharOffset(int64_t pageID, uint32_t* offset) = 0;
    // The page and the point on it where the character stands.
    virtual int GetCharPosition(uint32_t charIndex, int64_t* pageID, __DK_POS* point) = 0;
    // The page and the unit position of the character.
    virtual int LocateChar(CXPLPageHolder* pageHolder, uint32_t charIndex, int64_t* pageID,
                           XPLDispSourceRef* position) = 0;
    virtual bool EndsWithPageBreak() = 0;
    // The component that holds the character; null at or past the end.
    virtual IXEKFragmentComp* GetComponentAtChar(uint32_t charIndex) = 0;
};

class IXEKParagraph : public IXEKUnknown {
public:
    virtual const wchar_t* GetName() = 0;
    virtual int64_t GetStyleID() = 0;
    virtual uint32_t GetFragmentCount() = 0;
    virtual IXEKFragment* GetFragment(uint32_t index) = 0;
    virtual IXEKFlowTable* GetTable() = 0;
    // The paragraph's reflow range: from its first element to the start of
    // the next paragraph.
    virtual int GetFlowRange(__DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end) = 0;
    virtual int GetFragmentFlowRange(uint32_t fragmentIndex, __DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end) = 0;
    virtual int GetComponentFlowRange(uint32_t fragmentIndex, uint32_t componentIndex, __DK_FLOWPOSITION* start,
                                      __DK_FLOWPOSITION* end) = 0;
};

class IXEKParagraphEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int SetStyleID(int64_t id) = 0;
    virtual int ClearStyleID() = 0;
    // A new empty fragment at the index (appended past the end).
    virtual int InsertFragment(uint32_t index, IXEKFragment** fragment) = 0;
    // A new empty flow table in place of the present one.
    virtual int CreateTable(IXEKFlowTable** table) = 0;
    // 21040091 without fragments; 5 for an index past the end or the same
    // two.
    virtual int MoveFragment(uint32_t from, uint32_t to) = 0;
    // Takes a fragment of another paragraph.
    virtual int MoveFragmentFrom(uint32_t index, IXEKParagraph* source, uint32_t sourceIndex) = 0;
    virtual int RemoveFragment(uint32_t index) = 0;
    virtual int RemoveTable() = 0;
};

class CXPLParagraph : public CXPLSectionComponent, public IXEKParagraph, public IXPLParagraph {
public:
    CXPLParagraph() = default;
    ~CXPLParagraph() override;

    int32_t GetObjectKind() const override;
    CXPLEditorObject* GetEditor() override;
    // 0 the paragraph, 78 its component face, 62 its paragraph face, 148
    // its editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;
    int32_t GetComponentKind() override { return kXPLSectionComponentParagraph; }
    // A style of its own, else every fragment's pieces and the table's
    // cells styled.
    bool IsComplete() const override;

    // The end hook of a section's paragraph: hands it to the structure
    // root's paragraph source, which it leaves again when it goes. 8
    // without a context, 21030615 without a source.
    int RegisterWithParser();

    // ---- IXPLParagraph ------------------------------------------------------------------
    // The flow table's pieces, or those of the fragments whose page may be
    // viewed and loads; then the paragraph end (the last piece's, else the
    // last fragment's), page breaks removed but a trailing one, styles
    // passed on to the pieces that have none (forward, then backward to the
    // first styled piece), the paragraph style (the style ID's, else the
    // first styled piece's) set on every piece, and the character count.
    // Without a page holder the list stays empty.
    std::vector<CXPLDispPiece*>* BuildDispPieces(CXPLPageHolder* pageHolder, bool buildFlag) override;
    std::vector<CXPLDispPiece*>* GetDispPieces() override { return Pieces; }
    const std::vector<CXPLDispPiece*>* GetDispPieces() const { return Pieces; }
    void FreeDispPieces() override;
    uint32_t GetCharCount() override { return CharCount; }
    uint64_t GetCacheSize() const override { return CharCount; }
    void Unload() override { FreeDispPieces(); }
    bool StartsOnPage(int64_t pageID) override;
    bool ContainsPage(int64_t pageID) override;
    // The first component (with a box) of the page's fragments whose box
    // holds the point answers the character at the point's height; else
    // the nearest component's first character (the earlier on ties).
    bool HitTest(int64_t pageID, double* distance, uint32_t* charIndex, double x, double y) override;
    bool LocateUnit(CXPLPage* page, int64_t pageID, int64_t blockID, const XPLDispSourceRef* position,
                    uint32_t* charIndex) override;
    bool GetPageCharOffset(int64_t pageID, uint32_t* offset) override;
    // 21030355 without pieces or fragments; otherwise 0, with the point on
    // the left edge of the last component with a box before the character.
    int GetCharPosition(uint32_t charIndex, int64_t* pageID, __DK_POS* point) override;
    // 5 without a page holder, 21030428 without pieces or fragments,
    // 21030463 when the component cannot place the character, 21030474 when
    // there was no component.
    int LocateChar(CXPLPageHolder* pageHolder, uint32_t charIndex, int64_t* pageID,
                   XPLDispSourceRef* position) override;
    bool EndsWithPageBreak() override;
    IXEKFragmentComp* GetComponentAtChar(uint32_t charIndex) override;

    // ---- IXEKParagraph ------------------------------------------------------------------
    const wchar_t* GetName() override;
    int64_t GetStyleID() override { return StyleID; }
    uint32_t GetFragmentCount() override { return static_cast<uint32_t>(Fragments.size()); }
    CXPLFragment* GetFragment(uint32_t index) override;
    IXEKFlowTable* GetTable() override;
    int GetFlowRange(__DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end) override;
    int GetFragmentFlowRange(uint32_t fragmentIndex, __DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end) override;
    int GetComponentFlowRange(uint32_t fragmentIndex, uint32_t componentIndex, __DK_FLOWPOSITION* start,
                              __DK_FLOWPOSITION* end) override;

    // ---- Further operations ------------------------------------------------------------
    bool HasTable() const { return FlowTable != nullptr; }
    // Whether a component of a fragment names the block or the unit (both
    // must be positive).
    bool HoldsUnit(int64_t blockID, int64_t unitID) const;
    // Forgets the built list without destroying its pieces (another list
    // took them over).
    void ForgetDispPieces();
    // Whether every displayed part is covered by a style: the paragraph's
    // own style, or its table's full coverage.
    bool IsFullyStyled() const;
    // The paragraph style of the last build (null before and without one).
    const CXPLPieceStyle* GetParagraphStyle() const { return ParagraphStyle; }
    // GetCharPosition's next walk starts from the first piece.
    void ForgetCharWalk() { Walk = CharWalk{}; }

    CUnicodeString* Name = nullptr;  // owned
    int64_t StyleID = 0;
    std::vector<CXPLFragment*> Fragments;  // owned
    CXPLFlowTable* FlowTable = nullptr;    // owned
    // The source that lists the paragraph (not owned; it clears this when
    // it goes first).
    IXPLStructureParser* Source = nullptr;

private:
    // Drops the page breaks but a trailing one; a dropped break's
    // component counts one piece less.
    void RemovePageBreaks();

    // Where GetCharPosition's walk stood at the start of the piece that
    // held the last character it was asked: a later question for a
    // character at or after that piece resumes there instead of walking
    // from the first piece, so that a search step that maps its hits in
    // order walks the paragraph once. The walk's state is the same there
    // whichever character it looks for, so the answers do not change. A new
    // or freed list forgets it; its component and piece are checked again
    // before each resumption. The structure root's callers hold its write
    // lock; a paragraph is used by one thread at a time.
    struct CharWalk {
        const std::vector<CXPLDispPiece*>* List = nullptr;  // null: nothing to resume
        size_t Fragment = 0;
        size_t Component = 0;
        const CXPLFragmentComponent* ComponentAt = nullptr;
        int32_t InComponent = 0;  // pieces of the component passed before the piece
        size_t Piece = 0;         // index of the piece in the list
        const CXPLDispPiece* PieceAt = nullptr;
        uint32_t Offset = 0;  // the piece's first character
        int64_t Page = 0;
        const CXPLFragmentComponent* Current = nullptr;
        bool Passed = false;
    };

    std::vector<CXPLDispPiece*>* Pieces = nullptr;  // owned with its pieces
    uint32_t CharCount = 0;
    const CXPLPieceStyle* ParagraphStyle = nullptr;  // not owned
    CharWalk Walk;
};

class CXPLParagraphEditor : public CXPLTrackingEditorObject, public IXEKParagraphEditor {
public:
    explicit CXPLParagraphEditor(CXPLParagraph* paragraph) : CXPLTrackingEditorObject(paragraph) {}

    CXPLParagraph* GetParagraph() const { return static_cast<CXPLParagraph*>(Object); }
    // 148 this face, 62 the paragraph's; others go to the paragraph.
    void* QueryInterface(int32_t identifier) override;

    int SetName(const wchar_t* name) override;
    int SetStyleID(int64_t id) override;
    int ClearStyleID() override { return SetStyleID(0); }
    int InsertFragment(uint32_t index, IXEKFragment** fragment) override;
    int CreateTable(IXEKFlowTable** table) override;
    int MoveFragment(uint32_t from, uint32_t to) override;
    // 5 without the source or its fragment, 21040105 when the source grants
    // no editor (nothing changes); the fragment's owner becomes this
    // paragraph.
    int MoveFragmentFrom(uint32_t index, IXEKParagraph* source, uint32_t sourceIndex) override;
    int RemoveFragment(uint32_t index) override { return RemoveFragmentAt(index, true); }
    int RemoveTable() override;
    // 1 without fragments, 5 past the end; with `destroy` the fragment is
    // destroyed (its page's piece manager made ready first when the page
    // has an editor), else it lives on for whoever took it.
    int RemoveFragmentAt(uint32_t index, bool destroy);

    // "Name", "StyleID" from version 1.2, the fragments, and the table in
    // its "Table" element from version 1.3.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A new paragraph for the target context with copies of the fragments
    // whose page lies in [firstPage, endPage) (the first fragment that
    // cannot be copied ends the copy); null when none was copied.
    CXPLParagraph* CopyPageRange(CXPLDocContext* target, uint32_t firstPage, uint32_t endPage);
    void RemapIDs(const CXPLIDRemapTable& table);
    // Removes the fragments whose page lies in the range; true when the
    // paragraph is left with nothing (no fragment and no table).
    bool RemovePageRange(uint32_t firstPage, uint32_t endPage);
};
