// Display pieces: the flat, typed content that reflow lays out, draws and
// exports. Each structure piece of a paragraph becomes display pieces: text
// runs bound to the text units they came from, line and page breaks,
// pictures of page objects, groups (horizontal in vertical, combined lines,
// ruby) and tables.
//
// Pieces answer 0 for nothing done and 1 for success; nothing is thrown.
#pragma once

#include "drux/core/kit/XEKHTMLHelper.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"
#include "reflow/BlockLayout.h"

#include <cstdint>
#include <string>
#include <vector>

class CXPLBaseUnit;
class CXPLDrawParam;
class CXPLFont;
class CXPLFontEngine;
class CXPLGraphicRef;
class CXPLPageBlock;
class CXPLPageHolder;
class CXPLParagraph;
class CXPLPieceStyle;
class CXPLStyleTable;
class CXPLText;
class ICPKOutputSystem;

// Type codes (GetType).
enum : int32_t {
    kXPLDispPlain = 0,
    kXPLDispNewLine = 1,
    kXPLDispPageBreak = 2,
    kXPLDispText = 3,
    kXPLDispImage = 4,
    kXPLDispHorInVer = 5,
    kXPLDispCombLines = 6,
    kXPLDispRuby = 7,
    kXPLDispTable = 8,
};

// An object a piece refers to (a link and the like): its tag, kind 3, and
// the record of its data.
struct XPLDispReference {
    int32_t Tag = 0;
    int32_t Kind = 3;
    std::vector<uint8_t> Data;
};

// One entry of a unit's reference-object list as BindReferences reads it:
// its kind (1 to 6 are taken) and its items, each of a kind (1 to 4 are
// copied) and its bytes.
struct XPLUnitReferenceItem {
    int32_t Kind = 0;
    std::vector<uint8_t> Bytes;
};
struct XPLUnitReferenceEntry {
    int32_t Kind = 0;
    std::vector<XPLUnitReferenceItem> Items;
};
// The size of the data record of a reference item kind (1 to 4), 0 for
// other kinds.
size_t XPLReferenceRecordSize(int32_t kind);

// A source reference of a built text: one per character.
struct XPLDispSourceRef {
    int64_t UnitID = 0;
    int32_t Line = 0;
    int32_t Offset = 0;
};

// What the layout's content provider hands a piece that fills a run.
struct XPLLayoutRunContext {
    CXPLPageHolder* PageHolder = nullptr;
    CXPLStyleTable* StyleTable = nullptr;  // null: every override flag counts
    CUnicodeString DefaultFontName;
    double PointsToUnits = 1.0;
    double MillimetersToUnits = 1.0;
    double MaxFontSize = 0;  // 0: no clamp
    // The current font of the provider, which an image run copies.
    int32_t FontKind = kFontByName;
    void* Font = nullptr;
    double FontSize = 0;
    int32_t Weight = 1;
    int32_t Style = 1;
};

class CXPLDispPiece {
public:
    CXPLDispPiece() = default;
    CXPLDispPiece(const CXPLDispPiece&) = delete;
    CXPLDispPiece& operator=(const CXPLDispPiece&) = delete;
    virtual ~CXPLDispPiece();

    virtual int32_t GetType() const { return kXPLDispPlain; }
    virtual int32_t GetBreakKind() const { return 0; }
    virtual int Merge(CXPLDispPiece* other) { return 0; }
    virtual int32_t GetCharCount() { return 0; }
    virtual int IsLayoutPiece() const { return 1; }
    virtual int AppendLineFeed() { return 0; }
    virtual void ResolvePage(CXPLPageHolder* pageHolder) {}
    virtual int FillLayoutRun(XPLLayoutRunContext& context, MPLayoutRun& run) { return 0; }
    virtual void CopyAttributes(const CXPLDispPiece& other);
    // Takes the other piece's style (a text piece also its font values,
    // from a text piece); nothing for null.
    void InheritStyle(const CXPLDispPiece* other)
    {
        if (other != nullptr)
            CopyAttributes(*other);
    }
    // Appends the piece itself; groups append their members instead.
    virtual void AppendTo(std::vector<CXPLDispPiece*>& pieces);
    virtual int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) { return 0; }

    // Adds an object to the reference list once: 0 for none, else 1.
    int AddReference(const XPLDispReference* reference);
    const std::vector<const XPLDispReference*>* GetReferences() const { return References; }
    int64_t GetStyleID() const;

    const CXPLPieceStyle* Style = nullptr;  // not owned
    // The style of the paragraph the piece belongs to (not owned); null
    // for pieces outside a paragraph's list.
    const CXPLPieceStyle* ParagraphStyle = nullptr;
    int32_t PieceType = 0;
    int32_t Wrapping = 1;
    int32_t Ascent = 1000;
    int32_t Alignment = 0;  // 0 left, 1 right, 2 centre
    uint8_t Hard = 0;

protected:
    void ClearReferences();

    std::vector<const XPLDispReference*>* References = nullptr;  // owned vector; entries not owned
    std::vector<XPLDispReference*>* ReferenceData = nullptr;     // owned with its entries
};

class CXPLDispNewLine : public CXPLDispPiece {
public:
    explicit CXPLDispNewLine(uint8_t hard) { Hard = hard; }
    int32_t GetType() const override { return kXPLDispNewLine; }
    int32_t GetCharCount() override { return 1; }
    int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) override;
};

class CXPLDispPageBreak : public CXPLDispPiece {
public:
    int32_t GetType() const override { return kXPLDispPageBreak; }
    int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) override;
};

class CXPLDispTextPiece : public CXPLDispPiece {
public:
    CXPLDispTextPiece(const CUnicodeString& text, uint8_t hard, int32_t breakKind);

    int32_t GetType() const override { return kXPLDispText; }
    int32_t GetBreakKind() const override { return BreakKind; }
    int Merge(CXPLDispPiece* other) override;
    int32_t GetCharCount() override { return static_cast<int32_t>(Text.GetLength()); }
    int AppendLineFeed() override;
    int FillLayoutRun(XPLLayoutRunContext& context, MPLayoutRun& run) override;
    void CopyAttributes(const CXPLDispPiece& other) override;
    int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) override;

    // Takes the page, font, draw parameter, size and alpha of a text unit
    // placed by the reference, then its references.
    void BindTextUnit(int64_t pageRef, const CXPLGraphicRef* unit);
    // Copies the data of the unit's reference entries (kinds 1 to 6 with
    // items) into the piece's own records: items of kinds 1 to 4 only, each
    // into a zero-filled record of its kind's size.
    void BindReferences(const std::vector<XPLUnitReferenceEntry>* entries);
    // The font resource and draw parameter of the piece's unit: 1 when the
    // font was found.
    int ResolveFont(CXPLPageHolder* pageHolder, CXPLFont** font, CXPLDrawParam** drawParam) const;

    int64_t PageRef = 0;
    int64_t FontID = 0;
    int64_t DrawParamID = 0;
    double Size = 0;
    float Alpha = 1.0f;
    CUnicodeString Text;
    int32_t BreakKind = 0;
};

class CXPLDispImagePiece : public CXPLDispPiece {
public:
    // From a graphic reference (its IDs and box), or empty.
    CXPLDispImagePiece(int64_t pageRef, const CXPLGraphicRef* unit);
    // From a page block (its ID and the union of its units' bounds).
    CXPLDispImagePiece(int64_t pageRef, CXPLPageBlock* block);

    int32_t GetType() const override { return kXPLDispImage; }
    int32_t GetCharCount() override { return 1; }
    int FillLayoutRun(XPLLayoutRunContext& context, MPLayoutRun& run) override;
    int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) override;

    // Draws the page object behind the picture into the rectangle through
    // the structure root (nothing for a box under 1e-4 or no holder).
    void DrawImage(CXPLPageHolder* pageHolder, ICPKOutputSystem* output, int32_t rotation, double x, double y,
                   double width, double height) const;
    // The text of the page objects behind the picture.
    CUnicodeString GetSourceText(CXPLPageHolder* pageHolder) const;

    int64_t PageRef = 0;
    int64_t UnitID = 0;
    int64_t RefID = 0;
    int64_t BlockID = 0;
    __DK_BOX Box{0, 0, 0, 0};
};

// The run result of a horizontal-in-vertical or combined-lines group.
struct XPLGroupRuns {
    MPLayoutRun* Runs = nullptr;
    int32_t Count = 0;
    int32_t Value = 0;  // fitLine, or lineCount
};
struct XPLRubyRuns {
    MPLayoutRun* RubyRuns = nullptr;
    int32_t RubyCount = 0;
    MPLayoutRun* BaseRuns = nullptr;
    int32_t BaseCount = 0;
    int32_t Alignment = 0;  // 1 to 4 kept, else 0
    int32_t Above = 0;      // 1 when the position is 1
};

class CXPLDispGroupPiece : public CXPLDispPiece {
public:
    // Takes the members (owned from then on).
    explicit CXPLDispGroupPiece(std::vector<CXPLDispPiece*> members);
    ~CXPLDispGroupPiece() override;

    int32_t GetCharCount() override;
    void AppendTo(std::vector<CXPLDispPiece*>& pieces) override;
    int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) override;

    const std::vector<CXPLDispPiece*>& GetMembers() const { return Members; }

protected:
    void FillRuns(XPLLayoutRunContext& context);

    std::vector<CXPLDispPiece*> Members;  // owned
    std::vector<MPLayoutRun> Runs;
};

class CXPLDispHorInVerPiece : public CXPLDispGroupPiece {
public:
    CXPLDispHorInVerPiece(std::vector<CXPLDispPiece*> members, int32_t fitLine)
        : CXPLDispGroupPiece(std::move(members)), FitLine(fitLine)
    {
    }
    int32_t GetType() const override { return kXPLDispHorInVer; }
    const XPLGroupRuns& GetLayoutRuns(XPLLayoutRunContext& context);

    int32_t FitLine;

private:
    XPLGroupRuns Result;
};

class CXPLDispCombLinesPiece : public CXPLDispGroupPiece {
public:
    CXPLDispCombLinesPiece(std::vector<CXPLDispPiece*> members, int32_t lineCount)
        : CXPLDispGroupPiece(std::move(members)), LineCount(lineCount)
    {
    }
    int32_t GetType() const override { return kXPLDispCombLines; }
    const XPLGroupRuns& GetLayoutRuns(XPLLayoutRunContext& context);

    int32_t LineCount;

private:
    XPLGroupRuns Result;
};

class CXPLDispRubyPiece : public CXPLDispPiece {
public:
    CXPLDispRubyPiece(std::vector<CXPLDispPiece*> baseMembers, std::vector<CXPLDispPiece*> rubyMembers,
                      int32_t alignment, int32_t position);
    ~CXPLDispRubyPiece() override;

    int32_t GetType() const override { return kXPLDispRuby; }
    int32_t GetCharCount() override;
    void AppendTo(std::vector<CXPLDispPiece*>& pieces) override;
    int WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter) override;
    const XPLRubyRuns& GetLayoutRuns(XPLLayoutRunContext& context);

    std::vector<CXPLDispPiece*> BaseMembers;  // owned
    std::vector<CXPLDispPiece*> RubyMembers;  // owned
    int32_t RubyAlignment;
    int32_t Position;

private:
    std::vector<MPLayoutRun> BaseRuns;
    std::vector<MPLayoutRun> RubyRuns;
    XPLRubyRuns Result;
};

class CXPLDispTablePiece : public CXPLDispPiece {
public:
    // The paragraph that holds the table (not owned).
    explicit CXPLDispTablePiece(CXPLParagraph* paragraph) : Paragraph(paragraph) {}

    int32_t GetType() const override { return kXPLDispTable; }
    // The table's character count, asked once and kept.
    int32_t GetCharCount() override;

    CXPLParagraph* Paragraph;

private:
    int32_t CharCount = -1;
};

// ---- Building -----------------------------------------------------------

// The display pieces of one structure piece from its units and their
// parallel styles (null: none), appended to `pieces`; `references`, when
// given, gets one source reference per character of the texts built.
void XPLBuildFromUnits(const std::vector<CXPLBaseUnit*>& units, const std::vector<const CXPLPieceStyle*>* styles,
                       int64_t pageRef, bool mergeLines, bool ruby, std::vector<CXPLDispPiece*>& pieces,
                       std::vector<XPLDispSourceRef>* references = nullptr);

// The pieces of a marker: spaces, a tab, a new line, a paragraph end or a
// page break.
void XPLAppendMarkerPieces(int32_t type, int32_t value, std::vector<CXPLDispPiece*>& pieces);
// The characters of the pieces.
int32_t XPLCountDispChars(const std::vector<CXPLDispPiece*>& pieces);
// Destroys the pieces of an owned list and the list; null is allowed.
void XPLDeleteDispPieces(std::vector<CXPLDispPiece*>*& pieces);

// ---- HTML ---------------------------------------------------------------

// One record of the run table: 0 alone, 1 opens a span the next continues,
// 2 continues, 3 closes.
struct XPLHTMLRun {
    int32_t State = 0;
    int64_t ParagraphStyleID = 0;
    uint64_t ModeFlags = 0;
    // Whether the span of the piece's run was opened (the exporter may
    // refuse it); the writers keep it.
    int32_t SpanOpened = 1;
};

// The run table of a list (empty for an empty list).
std::vector<XPLHTMLRun> XPLNewHTMLRunTable(const std::vector<CXPLDispPiece*>& pieces, IXEKHTMLHelper* exporter);
// One piece's HTML with its span, as its record says (null: alone); out is
// replaced. 1 when written, 0 when the piece wrote nothing.
int XPLWriteHTMLRun(CXPLDispPiece* piece, CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter,
                    XPLHTMLRun* record);
// The HTML of every piece of the list appended to out; 1 when something was
// written.
int XPLWriteHTMLPieces(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& pieces, std::string& out,
                       IXEKHTMLHelper* exporter);
