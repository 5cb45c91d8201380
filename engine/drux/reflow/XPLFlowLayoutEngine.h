// The flow layout engine: lays the display pieces of reflowed DRUX text out
// into pages of a given size and keeps the result as three flat tables, a
// glyph per laid-out character, a line per line and a band per group of
// lines that belong together. On that result it answers how many
// characters fit on a page and whether the page ended full, draws a range
// of lines, fills the element rectangles of a line, finds the line of a
// character and the character under a point.
//
// The engine breaks no lines itself: it drives the layout library's stream
// block processor, which pulls the pieces through the engine's content
// piece provider and measures through the engine's layout font engine. A
// flow table piece is laid out cell by cell with the same machinery and
// merged by the table (XPLFlowTable.h).
//
// Locks: the engine has none of its own; its owner (the structure root)
// calls it under the root's lock. Around every processor layout and the
// drawing of every text piece it holds the document font engine's lock for
// writing, since the layout and the drawing change that engine's current
// font. Lock order: the root's, then the font engine's.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XPLObject.h"
#include "drux/reflow/XPLContentPieceProvider.h"
#include "drux/reflow/XPLFlowRecords.h"
#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"
#include "reflow/BlockLayout.h"
#include "reflow/LanguageGuesser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXPLDispImagePiece;
class CXPLDispPiece;
class CXPLDispTablePiece;
class CXPLDispTextPiece;
class CXPLFlowTable;
class CXPLMPFontEngine;
class CXPLPageHolder;
class CXPLTextRenderer;
class ICPKOutputSystem;
class IDKOutputPath;
struct CXPLTextRenderContext;

// Codes of the flow layout engine.
enum : int {
    kXPLFlowTableCellWidths = 20530587,
    kXPLFlowBackgroundNoTarget = 20531920,
    kXPLFlowBackgroundNoStream = 20531963,
};

// The font a text piece is drawn in, as the drawing chose it.
struct XPLFlowFontChoice {
    void* FontResource = nullptr;  // the piece's resolved font (CXPLFont), or null to choose by name
    const wchar_t* Name = nullptr;
    int32_t Weight = 1;  // 0 fixed by the resource, 1 normal, 2 bold
    int32_t Italic = 1;  // 0 fixed by the resource, 1 upright, 2 italic
    double Size = 10;    // layout units
};

class CXPLFlowLayoutEngine : public CXPLObject {
public:
    // Over the document context: its style table, font engine, default
    // piece style and unit size. The layout measures through a layout font
    // engine over the context's font engine, or through `fonts` when one is
    // given (not owned; it must outlive the engine).
    explicit CXPLFlowLayoutEngine(CXPLDocContext* context, IMPFontEngine* fonts = nullptr);
    ~CXPLFlowLayoutEngine() override;
    CXPLFlowLayoutEngine(const CXPLFlowLayoutEngine&) = delete;
    CXPLFlowLayoutEngine& operator=(const CXPLFlowLayoutEngine&) = delete;

    int32_t GetObjectKind() const override { return 45; }

    // ---- Layout -----------------------------------------------------------------------------------
    // Empties the layout (the processor and its settings stay).
    void ClearLayout();
    // Pagination: how many characters of the pieces from `start` fit on a
    // page of Width by Height, and whether the page ended full. Leaves the
    // layout empty. 5 for a width or scale not above 0 or a negative start,
    // 1 when the processor cannot be prepared or a layout step fails.
    int LayoutPage(CXPLPageHolder* pageHolder, std::vector<CXPLDispPiece*>* pieces, int32_t start, int32_t* laid,
                   bool* full);
    // Layout for drawing: the glyphs, lines and bands of the whole piece
    // list (or, from the anchor, of one page), placed so that the line of
    // character `anchor` begins at anchorY. The engine keeps the list (not
    // owned), which must stay until the last drawing or query on this
    // layout. 5 and 1 as above.
    int LayoutPieces(CXPLPageHolder* pageHolder, std::vector<CXPLDispPiece*>* pieces, int32_t anchor,
                     bool fromAnchor, double anchorY);

    // ---- Drawing and hit testing ------------------------------------------------------------------
    // Draws lines firstLine .. lastLine (clamped to the last) shifted by
    // (dx, dy); charBase is added to line characters to find their pieces.
    // Groups in the piece list must be flattened first (AppendTo): other
    // pieces than text, images, line breaks and tables are skipped. 5
    // without an output system or font engine, else 0.
    int Render(CXPLPageHolder* pageHolder, ICPKOutputSystem* output, int32_t firstLine, int32_t lastLine,
               int32_t charBase, double dx, double dy);
    // The elements of one line, then its end glyph unless omitted (or
    // there is no room for it): *count gives the room and answers the
    // line's elements written (the end glyph one beyond). 1 for a line out
    // of range, no pieces or no glyphs.
    int GetRangeRects(int32_t line, bool omitEndGlyph, XPL_FLOWELEMENT* elements, int32_t* count, double dx,
                      double dy);
    // The line that holds the character (the last line when none does), and
    // the index of its band.
    int32_t FindLineOfChar(int32_t charIndex, int32_t* band);
    // The character under the point among lines firstLine .. firstLine +
    // lineCount - 1: the line whose box holds it, else the nearest; within
    // the line only x counts. 1 without lines or when the line cannot be
    // measured.
    int HitTest(const __DK_POS& point, int32_t firstLine, int32_t lineCount, int32_t* charIndex, double dx,
                double dy);

    // ---- Geometry and result (the owner reads and sets them) -----------------------------------
    double Width = 0;
    double Height = 0;
    double Scale = 1.0;
    int32_t Resolution = 96;
    std::vector<XPL_FLOWGLYPH> Glyphs;
    std::vector<XPL_FLOWLINE> Lines;
    std::vector<XPL_FLOWBAND> Bands;
    int32_t AnchorLine = 0;
    __DK_MATRIX DeviceMatrix{1, 0, 0, 1, 0, 0};
    __DK_MATRIX InverseMatrix{1, 0, 0, 1, 0, 0};
    int32_t WritingMode = 0;
    // Pagination lays a page out over a window of the pieces from its
    // start (the same page as over all of them, found in what the page
    // holds); off, every page reads all the pieces from the first, as a
    // check of the windows does.
    bool WindowedPages = true;
    // The windows of the pieces laid out so far: a page whose window the
    // layout read to its end counts each window it was laid out over.
    uint32_t WindowsLaid = 0;
    // A run laid out for drawing whose items, as the processor would read
    // them, and settings are those of a run laid out before takes that
    // run's glyphs and lines instead of being laid out again (the pages of
    // one long paragraph each lay the whole paragraph out); off, every run
    // is laid out, as a check of the reuse does.
    bool ReuseRunLayouts = true;
    // The runs that took a kept layout so far.
    uint32_t RunLayoutsReused = 0;

protected:
    // The seams of the text drawing, under the font engine's write lock:
    // the piece's font chosen in the layout font engine (nonzero when
    // chosen), and one glyph drawn at its device origin with its rotation
    // and horizontal scale.
    virtual int SelectTextFont(const XPLFlowFontChoice& choice);
    virtual int DrawTextGlyph(int32_t code, int32_t glyphIndex, double x, double y, int32_t rotation,
                              double hScale);

    ICPKOutputSystem* DrawOutput = nullptr;  // while Render runs
    IMPFontEngine* Fonts = nullptr;          // the layout font engine

private:
    struct RunResult {
        std::vector<XPL_FLOWGLYPH> Glyphs;
        std::vector<XPL_FLOWLINE> Lines;
    };
    // What the processor is asked for a run laid out unbounded: its
    // settings, the items the provider gives it (the texts and the face
    // names they point at compared by their characters, kept in Texts),
    // and the record the provider leaves after the run's last item.
    struct RunRequest {
        __MP_BOX Rect{0, 0, 0, 0};
        double Width = 0;  // the run's width before it was unbounded
        uint8_t FirstFlag = 1;
        int32_t WritingMode = 0;
        int32_t Hyphenation = 0;
        bool HideBlanks = true;
        int32_t Resolution = 96;
        std::vector<ContentItem> Items;
        std::wstring Texts;
        std::vector<int64_t> FontIDs;  // of the fonts items name by handle
        ContentItem Final;
    };
    // A run's layout kept with its request: the glyphs and lines before
    // they are moved into place, and the device matrix.
    struct RunLayout {
        RunRequest Request;
        RunResult Result;
        __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};
    };
    struct DrawState;

    EosRWLockHandle FontLock() const;
    int PrepareProcessor(bool bounded);
    int32_t TotalChars(CXPLPageHolder* pageHolder, std::vector<CXPLDispPiece*>& pieces) const;
    // The pages of the pieces fetched through the holder before the font
    // engine's lock is taken: a page looked up later under that lock then
    // takes no lock of the document (whose writers take the font engine's
    // lock after their own).
    void FetchPages(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& pieces) const;
    int LayoutRun(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& run, __DK_BOX rect, int32_t start,
                  bool fromAnchor, double yOffset, RunResult& result);
    int AppendRun(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& run, int32_t start,
                  bool fromAnchor, double yOffset, __DK_BOX rect, int32_t* glyphCount);
    int LayoutTable(CXPLPageHolder* pageHolder, CXPLDispTablePiece* piece, double y);
    // `startsContent`: the run's first line begins a paragraph (the page
    // starts at the beginning of the pieces, or after a table).
    int PaginateRun(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& run, __DK_BOX rect,
                    int32_t start, bool startsContent, int32_t* laid, bool* full, bool finalFlag,
                    std::vector<XPL_FLOWLINE>* lines);
    // One page over the pieces first .. limit - 1 (start counted from
    // first); `ranOut` when the layout reached the cut end of the window,
    // `read` the characters from the start to the end of what it read.
    int PaginateWindow(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& all, size_t first,
                       size_t limit, int32_t start, bool startsContent, int32_t& laidOut, bool& pageFull,
                       bool& ranOut, int64_t& read);
    int PaginateTable(CXPLPageHolder* pageHolder, CXPLDispTablePiece* piece, __DK_BOX& rect, int32_t start,
                      int32_t* laid);
    // Whether the page starting `skip` characters into piece `first` starts
    // in a run of paragraph text whose language the engine can guess as the
    // processor guesses it over all of that run.
    static bool StartsLanguageRun(const std::vector<CXPLDispPiece*>& all, size_t first, int32_t skip);
    // That language, and the end of its span counted from the page's start:
    // false when the processor's text of the run cannot be told here, with
    // `ownGuess` the span the processor then guesses over itself (0 when
    // not known).
    bool FirstRunLanguage(const std::vector<CXPLDispPiece*>& all, size_t first, int32_t skip,
                          const char*& code, int32_t& spanEnd, int64_t& ownGuess);
    // Gives the processor the page's language for its next call, once.
    void HandRunLanguage();
    void SetMatrix(const __DK_MATRIX& matrix);
    // The request of the run the provider was reset to, read ahead from
    // the processor's record: false when it cannot be told (no record yet,
    // a group item, whose runs the provider keeps in itself, or a record
    // being kept).
    bool ReadRunRequest(const __MP_BOX& rect, double width, uint8_t firstFlag, RunRequest& request);
    const RunLayout* FindRunLayout(const RunRequest& request) const;
    void KeepRunLayout(RunRequest&& request, const RunResult& result, const __DK_MATRIX& matrix);

    int DrawText(DrawState& state, CXPLDispTextPiece& piece, int32_t& p, int32_t skip, int32_t end,
                 const std::vector<XPL_FLOWGLYPH>& glyphs, const std::vector<XPL_FLOWLINE>& lines);
    int DrawImage(DrawState& state, CXPLDispImagePiece& piece, const XPL_FLOWGLYPH& glyph);
    int DrawTable(DrawState& state, CXPLDispTablePiece& piece, int32_t& p, int32_t begin, int32_t end);
    int DrawPieces(DrawState& state, const std::vector<CXPLDispPiece*>& pieces, int32_t first, int32_t begin,
                   int32_t end, const std::vector<XPL_FLOWGLYPH>& glyphs, const std::vector<XPL_FLOWLINE>& lines);
    void DrawGlyphRecord(DrawState& state, const XPL_FLOWGLYPH& glyph);
    int FillLineElements(const XPL_FLOWLINE& line, const std::vector<CXPLDispPiece*>& pieces,
                         const std::vector<XPL_FLOWGLYPH>& glyphs, int32_t charBase, XPL_FLOWELEMENT* elements,
                         int32_t room, double dx, double dy, int32_t lineIndex);

    CXPLMPContentPieceProvider m_provider;
    std::unique_ptr<CXPLMPFontEngine> m_ownFonts;
    IStreamBlockProcessor* m_processor = nullptr;  // owned
    std::vector<CXPLDispPiece*>* m_pieces = nullptr;  // the caller's, not owned
    int32_t m_laidCount = 0;
    // What the last page took, and read past its end: the next page's
    // first window.
    int32_t m_lastPageLaid = 0;
    int64_t m_lastReadPast = 0;
    // Where the last page's walk over its pieces ended: the list, the
    // first piece it did not pass over, the piece before it and the
    // characters passed. ClearLayout forgets it.
    struct PieceWalk {
        const std::vector<CXPLDispPiece*>* Pieces = nullptr;
        const void* Data = nullptr;
        size_t Size = 0;
        size_t First = 0;
        const CXPLDispPiece* Before = nullptr;
        int32_t Passed = 0;
    };
    PieceWalk m_walk;
    // The run of paragraph text the last pages started in: its text as the
    // processor reads it from where it was first met (piece First, Skip
    // characters into it) to its end, where each piece's text begins in it,
    // the positions of its line feeds, zero characters and quotation marks,
    // and the guess of the language span from the last page's start, which
    // moves forward with the pages. ClearLayout forgets it.
    struct LanguageRun {
        const std::vector<CXPLDispPiece*>* Pieces = nullptr;
        const void* Data = nullptr;
        size_t Size = 0;
        size_t First = 0;
        size_t End = 0;
        int32_t Skip = 0;
        const CXPLDispPiece* FirstPiece = nullptr;
        const CXPLDispPiece* LastPiece = nullptr;
        std::vector<int64_t> Offsets;
        std::wstring Text;
        std::vector<int64_t> LineFeeds;
        std::vector<int64_t> Zeros;
        std::vector<int64_t> Quotes;
        CLanguageSpanGuesser Guesser;
        int64_t SpanStart = 0;
        int64_t SpanEnd = 0;
    };
    std::unique_ptr<LanguageRun> m_languageRun;
    // The kept run layouts, the latest last; the processor settings of the
    // last PrepareProcessor.
    std::vector<std::unique_ptr<RunLayout>> m_runLayouts;
    int32_t m_hyphenation = 0;
    bool m_hideBlanks = true;
    // The language of the page being laid out (null: none) and its span.
    const char* m_runLanguageCode = nullptr;
    int32_t m_runLanguageEnd = 0;
    CXPLTextRenderContext* m_renderContext = nullptr;  // while Render runs
    CXPLTextRenderer* m_renderer = nullptr;            // while Render runs
};
