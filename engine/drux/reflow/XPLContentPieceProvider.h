// The content piece provider: the source from which the layout library's
// stream block processor pulls a paragraph's display pieces one item at a
// time. Each item carries the piece's text or object, the font and size the
// piece style (and the style table's settings) ask for, the paragraph's
// indent, line gap and spacing, and for a picture its size fitted into the
// layout box with the style's margins.
//
// A provider belongs to one flow layout and is used by the thread that runs
// it; it keeps its default text state (and its own copy of the default face
// name) per provider, so documents never share it.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"
#include "reflow/BlockLayout.h"

#include <cstdint>
#include <vector>

class CXPLDispPiece;
class CXPLPageHolder;
class CXPLPieceStyle;
class CXPLStyleTable;

// The font and size that an item hands on to the next.
struct XPLProviderTextState {
    int32_t FontKind = kFontByName;
    void* Font = nullptr;  // a face name (wide string) or a resolved font
    double FontSize = 10.0;
    int32_t Bold = 1;    // 1 regular, 2 bold, 0 fixed by the resolved font
    int32_t Italic = 1;  // 1 upright, 2 italic, 0 fixed by the resolved font
    uint8_t Subscript = 0;
    uint8_t Superscript = 0;
    double UnshiftedSize = 0;
};

class CXPLMPContentPieceProvider : public CXPLObject {
public:
    // Takes the default face name of the document's font engine for
    // charset 134 (a copy of its own).
    explicit CXPLMPContentPieceProvider(CXPLDocContext* context);

    int32_t GetObjectKind() const override { return 44; }

    // Starts a run over the pieces (not owned), the first `skip` characters
    // left out; the page holder resolves the pieces' fonts.
    void Reset(CXPLPageHolder* pages, const std::vector<CXPLDispPiece*>* pieces, int32_t skip);
    // The processor's content callback over a provider: 1 with the next
    // item, 0 at the end of the pieces (and after a page break or a table,
    // which end the run once consumed).
    static int32_t NextItem(void* provider, ContentItem* item);
    // The next item into `item` as NextItem gives it, for a caller that
    // reads the run ahead of the processor (the record it fills is not
    // taken for the processor's).
    int32_t FillItem(ContentItem& item) { return FillNext(item); }
    // The record the processor handed in last (null before its first
    // call): the processor keeps it between calls, so a layout that is not
    // run again leaves in it what the layout would have left.
    ContentItem* GetProcessorRecord() const { return ProcessorRecord; }
    // Whether the next record handed in is to be kept (KeepNextRecord).
    bool KeepsNextRecord() const { return KeepNext; }
    // Whether the run has been asked for an item after its last piece
    // (since Reset): a layout over some of the pieces then ended where the
    // pieces were cut, not where the content does.
    bool RanOut() const { return PiecesRanOut; }
    // The record the processor hands in at the next call is copied, and
    // RestoreRecord writes the copy back: a layout step done again over
    // more pieces starts from the record the first attempt started from
    // (the processor keeps its record between calls, and a weight or slant
    // left at 0 stays in it).
    void KeepNextRecord()
    {
        KeepNext = true;
        KeptRecord = nullptr;
    }
    void RestoreRecord();

    // Whether an image piece becomes an object inside the text's lines (a
    // picture that follows the text, or a piece of type 11), which the
    // processor takes as part of its run of text.
    static bool IsInlineObject(const CXPLDispPiece& piece);

    double PointsToUnits(double points) const;
    // Document units to layout units.
    double MillimetersToUnits(double length) const;
    // The first font of the style (its face name, the default when empty,
    // its size as stored, bold and italic) becomes the item's and the
    // provider's font; without a font the item takes the provider's.
    void ApplyPieceStyleFont(const CXPLPieceStyle* style, ContentItem& item);

    const XPLProviderTextState& GetTextState() const { return State; }
    double GetLastNormalSize() const { return LastNormalSize; }
    // The indent base of the last item: its first-line indent, or 2.0 when
    // that is 0.
    double GetIndentBase() const { return IndentBase; }
    int64_t GetPosition() const { return Position; }

    double Scale = 1.0;
    int32_t Resolution = 96;
    double BoxWidth = 0;
    double BoxHeight = 0;

private:
    int32_t FillNext(ContentItem& item);
    // The style items fall back on: the style table's default style, or the
    // document's.
    const CXPLPieceStyle* DefaultStyle() const;
    CXPLStyleTable* StyleTable() const;
    void FillTextFont(CXPLDispPiece& piece, const CXPLPieceStyle* style, ContentItem& item);
    void FillImage(CXPLDispPiece& piece, const CXPLPieceStyle* style, ContentItem& item);
    void FillStyleMargins(const CXPLPieceStyle* style, ContentItem& item) const;
    void TakeState(const ContentItem& item);
    void GiveState(ContentItem& item) const;

    CUnicodeString DefaultFontName;
    XPLProviderTextState DefaultState;
    XPLProviderTextState State;
    double LastNormalSize = 10.0;
    double IndentBase = 2.0;
    CXPLPageHolder* Pages = nullptr;                       // not owned
    const std::vector<CXPLDispPiece*>* Pieces = nullptr;  // not owned
    size_t Next = 0;
    int32_t Skip = 0;
    int64_t Position = 0;
    bool ParagraphContinues = false;
    ContentGroup Group;
    bool PiecesRanOut = false;
    bool KeepNext = false;
    ContentItem* KeptRecord = nullptr;  // the processor's, not owned
    ContentItem KeptItem;
    ContentItem* ProcessorRecord = nullptr;  // the processor's, not owned
};
