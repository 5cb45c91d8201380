// The records and interfaces of the text block layout library: what crosses
// the library's boundary (processors, enumerators, content records, font
// engines) and what its block processors hand to the complex block processor
// and its group layouters. Both halves of the library build against this one
// header; it includes nothing but the fixed-width integer types, so that
// every user can afford it.
//
// Units
// -----
// Every length is in the unit of the processor's font engine; the y
// axis grows downwards. Characters are 32-bit (wchar_t on Linux).
//
// Names
// -----
// Several things of the library go by two names: the name of the part
// of the library that owns it, and the name under which other callers know
// it, kept as an alias (a type alias, or an inline wrapper of the interface
// operation):
//
//   owned name                       alias
//   -------------------------------  -----------------------------------------
//   MPBlockElement                   LayoutPiece (per-piece record)
//   MPLayoutRun                      LayoutRun (run of a group member)
//   LayoutGlyph (one record for      the complex processor's internal glyph
//     both; fields of both)            record
//   MPLayoutGlyph                    complex enumerator's character record
//   MPLayoutLine                     complex enumerator's line record
//   ILayoutEnumerator::GetCharCount  GetPlacedCharCount (complex enumerator)
//   ILayoutEnumerator::NextItem      NextGlyph (complex), Next (HTML, EPUB kit)
//   ILayoutEnumerator::GetItem       GetGlyph (complex), GetCurrent (HTML)
//   ILayoutEnumerator::Clear         Rewind (HTML enumerator, EPUB kit)
//   IHTMLBlockLayoutEnumerator::     GetLineOfCurrent, GetBottom (EPUB kit)
//     GetLine, GetContentBottom
//   IVeskPart::SetWritingMode        SetVertical (complex processor)
//   IVeskPart::SetLayoutFlags        SetOptions (complex), SetFlags (HTML)
//   IVeskPart::SetHyphenation        SetHyphenationLanguage (HTML, EPUB kit)
//   IVeskPart slot 2 SetBlankLineMode, slot 7 SetHideBlanks; the complex
//     processor's GetPart and SetSkipLeadingSpace are its slots 12 and 13.
//   IMPFontEngine::SelectFont        SetFontByName
//   IMPFontEngine::SelectFontFile    SetFontByFile
//   IMPFontEngine::SelectFontObject  SetFontByObject
//   IMPFontEngine::SelectFontName    SetFontName
//   IMPFontEngine::SetScriptHint     SetTextClass, SetMetricsFontMode
//   IMPFontEngine::SetSize           SetFontSize
//   IMPFontEngine::Query9, Query10   SetExtraOption, SetExtraFlag (one int32)
//   IMPFontEngine::GetCharAdvance    GetCharWidth
//   IMPFontEngine::GetCharBBox       GetCharBox, GetGlyphBox
//   IMPFontEngine::GetFontHandle     GetFontId, GetFontID (the font key)
//   The complex processor (CComplexBlockProcessor) names these operations
//   and switches once: LayoutRecords = LayoutRuns, InitLineBreakTables =
//   InitLineBreaking, SetRectForDirection = SetLayoutArea, and its switches
//   forced break = forceFit, always place the first line = boxEmpty,
//   overflow flag = besideFloat, overflow allowance = heightBelowFloat.
//   The group layouters: CInlineGroupLayouter = CRubyLayouter,
//   CCombineLinesLayouter = CCombinedLinesLayouter. The text services:
//   see TextServices.h, EastAsianCharacters.h and MPGSUBTable.h.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Codes

// Results of the layout operations of the block processors and of the
// complex block processor.
enum : int32_t {
    kVeskLayoutDone = 1,      // the content handed in was laid out completely
    kVeskLayoutFull = 2,      // the rectangle filled first; continue from GetCharCount
    kVeskLayoutNoMeasure = 3, // a character has no measurement (or no element
                              // covers it, or the callback gave nothing)
    kVeskLayoutRefused = 4,   // refused: no content, callback, fonts or room
    kVeskLayoutNoFit = 5,     // an object or line cannot be placed
};

// Results of the group layouters (ruby, horizontal-in-vertical, combine-lines).
enum : int32_t {
    kGroupLayoutDone = 1,
    kGroupLayoutMoreText = 2,  // more text of the group remains for the next line
    kGroupLayoutNoFont = 3,    // a run's font could not be selected
    kGroupLayoutWrongKind = 4, // the piece is not of the layouter's kind
};

// Bits of IVeskPart::SetLayoutFlags. The DRUX flow layout sets
// kVeskFlagHanLatinSpace, kVeskFlagCompressPunctuation and
// kVeskFlagCompressLineStart (kFlowLayoutFlags).
enum : int32_t {
    kVeskFlagHanLatinSpace = 1 << 0,      // a quarter em between Han and Latin
    kVeskFlagSqueezePastEnd = 1 << 1,     // punctuation may squeeze or hang past the end
    kVeskFlagCompressPunctuation = 1 << 2,// adjacent East Asian punctuation set closer
    kVeskFlagCompressLineStart = 1 << 3,  // an opening mark at a line start takes half
};

// Codes of IVeskPart::SetHyphenation.
enum : int32_t {
    kHyphenationNone = 0,
    kHyphenationAutomatic = 1, // by each paragraph's guessed language
    kHyphenationEnglish = 2,
    kHyphenationGerman = 3,
    kHyphenationGermanTraditional = 4,
};

// Writing modes of IVeskPart::SetWritingMode.
enum : int32_t {
    kWritingHorizontal = 0,
    kWritingVertical = 1,
};

// ContentItem::type, and MPBlockElement::type for the group kinds.
enum : int32_t {
    kContentText = 0,
    kContentInline = 1,       // an inline item gathered into the paragraph
    kContentParagraphEnd = 2,
    kContentBlock = 3,        // a block object
    kContentObject = 4,       // a block object that may stay inline when small
    kContentRuby = 6,
    kContentHorizontalInVertical = 7,
    kContentCombineLines = 8,
};

// MPBlockElement::type for the kinds that differ from ContentItem::type.
enum : int32_t {
    kElementText = 0,
    kElementLineBreak = 1,
    kElementImage = 4,        // 2 to 5 are inline objects, 4 an image
};

// ContentItem::lineHeightMode: how lineSpacing (or exactLineHeight) sets
// the distance of the lines.
enum : int32_t {
    kLineHeightProportional = 0,  // a multiple of the fonts' own line height
    kLineHeightExact = 1,         // this height, or the line's natural height when taller
    kLineHeightSet = 2,           // this height whatever the fonts' (objects still raise it)
};

// ContentItem::placement of a block object.
enum : int32_t {
    kPlacementFloat = 0,      // floats beside the text
    kPlacementOwnLines = 1,   // stands on its own lines
    kPlacementInlineSmall = 2,// inline when small
};

// Kinds of a font reference (ContentItem::fontKind, MPBlockElement::fontKind).
enum : int32_t {
    kFontByName = 0,          // a family name (wide string)
    kFontByFile = 1,          // a font file path (wide string)
    kFontByHandle = 2,        // an object of the caller's font engine
};

// ---------------------------------------------------------------------------
// Boundary records

// A rectangle given by two corners.
struct __MP_BOX {
    double X0;
    double Y0;
    double X1;
    double Y1;
};

// Margins around an object, a group or a paragraph.
struct MPMargins {
    double left;
    double right;
    double top;
    double bottom;
};

// An affine map of six values: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct MPLayoutTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;
};

// One line of the simple processor's result.
struct __MP_LINEINFO {
    int32_t nStartPos;  // characters consumed before the line since the last Clear
    int32_t nFirstChar; // index of the line's first __MP_CHARINFO
    int32_t nCharCount; // character records of the line
    double dLeft;       // x of the first character that is not white space
    double dRight;      // end of the last character that is not white space
    double dBaseline;
    double dAscent;
    double dDescent;    // negative: below the baseline
};

// One laid-out character of the simple processor.
struct __MP_CHARINFO {
    int32_t nChar;
    bool bVisible;
    bool bHyphen;       // an inserted hyphen that stands for no character
    double dX;          // glyph origin (pen position)
    double dY;          // baseline
    int32_t nWide;      // 1 for an East Asian wide character
    int32_t nReserved;  // always 0
    int32_t nRotated;   // 1 when set sideways in vertical text
    __MP_BOX box;       // the character's cell
    uint32_t nGlyph;    // substituted vertical-form glyph, 0 when none
};

// One laid-out item of the stream and HTML processors. The stream processor
// copies its glyph fields from the complex processor's MPLayoutGlyph, and the
// DRUX flow layout reads them into its glyph records:
//
//   BlockItem        MPLayoutGlyph   DRUX flow glyph
//   glyphIndex       glyphIndex      glyph index
//   horizontalScale  scale           horizontal scale
//   objectRotation   quarterTurns    object rotation code (1, 2, 3 = 90, 180, 270)
//   glyphRotation    sideways        glyph rotation code
struct BlockItem {
    int64_t position = 0;      // index in the content stream of its character
    int32_t kind = 0;          // 0 glyph, else the ContentItem type of the object
    uint8_t visible = 1;
    int32_t character = 0;     // kind 0 only
    double x = 0;              // pen point, kind 0 only
    double y = 0;
    int32_t glyphIndex = 0;    // vertical-form glyph, 0 when none; kind 0 only
    double horizontalScale = 1.0;
    __MP_BOX box = {0, 0, 0, 0};
    int32_t objectRotation = 0;// quarter turns of an upright glyph or turned object (3)
    int32_t glyphRotation = 0; // 1 for a glyph laid on its side in vertical text
};

// One line of the stream and HTML processors. Lines are contiguous: line k
// holds the items after those of lines 0 to k - 1.
struct BlockLine {
    int64_t position = 0;      // position of the line's first item
    int32_t itemCount = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    int32_t followingLines = 0;// on a float's line: the lines laid beside it
};

struct MPLayoutRun;
struct ContentGroup;

// The content record that a ContentCallback fills, one item at a time. A
// processor initialises its record once (the values below) and never resets
// it: a callback sets every field its item uses.
//
//  #  field            meaning (element field of the complex processor)    EPUB content piece
//  1  position         index of the item's first character                 stream index
//  2  type             kContent... code                                    kind
//  3  alignment        text: 0 left 1 right 2 centre 3 justified;          alignment or side
//                      block object: 0 left 1 right 2 centred 3 left
//  4  text, 5 length   UTF-32 text of a text run; length < 0: to the zero  text, length
//  6  fontKind         font reference kind (kFontBy...)                    font reference kind
//  7  font             name or path (wide string) or an engine's handle    font record
//  8  fontSize         font size                                           font size (pixels)
//  9  weight           1 normal, 2 bold                                    bold
// 10  style            1 upright, 2 italic                                 italic
// 11  subscript, 12 superscript                                            the same
// 13  scriptSize       font size of subscript and superscript              reduced size
// 14  firstLineIndent  first-line indent in ems of the font size           first-line indent
// 15  tabWidth         tab width in ems; negative: a tab is measured       layout option (2:
//                      like any character                                   tabs of two ems)
// 16  lineSpacing      line spacing, a multiple of the font's own (1, and  line-height factor
//                      0 or less: the font's own); also the stream
//                      processor's line gap
// 17  spaceBefore      space before the paragraph in multiples of its      -
//                      font size (stream processor only)
// 18  lineHeightMode   1 exact, 2 set (exact, also below the fonts'        line-height mode (2
//                      height, the leading shared above and below),         for a CSS line height,
//                      other values proportional                            else 0)
// 19  paragraphSpacing space before a paragraph, a multiple of the line    -
//                      height (the factor the complex processor reports)
// 20  letterSpacing    added before every character but a line's first     -
// 21  exactLineHeight  the line height in layout units, read instead of    the CSS line height
//                      lineSpacing when lineHeightMode is 1 or 2            (pixels)
// 22  wordSpacing      added before the first character after white space  -
// 23  box              x0, y0, x1, y1 of an object                          rectangle
// 24  placement        block object: kPlacement...                          placement
// 25  margins          of a block object, or of the paragraph whose first   object margins
//                      item the record is
// 26  centred          1: an inline object is centred on the text line      object flag
// 27  baselinePerMille part of an object's height above the baseline, in   limit (1000)
//                      thousandths (values above 1000 count as 1000)
// 28  keepOrientation  0: in vertical text the object's box is turned      byte (1)
// 29  group            types 6, 7 and 8: the group's runs                   ruby record
//
// The EPUB provider's second copy of its paragraph fields and the two fields
// beside them have no place: each value is written once, into its field.
struct ContentItem {
    int64_t position = 1;
    int32_t type = kContentText;
    int32_t alignment = 0;
    const wchar_t* text = nullptr;
    int32_t length = -1;
    int32_t fontKind = kFontByName;
    void* font = nullptr;
    double fontSize = 0;
    int32_t weight = 1;
    int32_t style = 1;
    uint8_t subscript = 0;
    uint8_t superscript = 0;
    double scriptSize = 0;
    double firstLineIndent = 0;
    double tabWidth = 0;
    double lineSpacing = 1.0;
    double spaceBefore = 0;
    int32_t lineHeightMode = 0;
    double paragraphSpacing = 0;
    double letterSpacing = 0;
    double exactLineHeight = 1.0;
    double wordSpacing = 0;
    __MP_BOX box = {0, 0, 0, 0};
    int32_t placement = kPlacementOwnLines;
    MPMargins margins = {0, 0, 0, 0};
    int32_t centred = 0;
    int32_t baselinePerMille = 1000;
    uint8_t keepOrientation = 1;
    ContentGroup* group = nullptr;
};

// Fills *item with the next item and returns nonzero, or returns 0 when the
// content has no further item.
typedef int32_t (*ContentCallback)(void* userData, ContentItem* item);

// ---------------------------------------------------------------------------
// Records of the complex block processor and its group layouters

// A run of a group member (ruby base or annotation, horizontal-in-vertical or
// combine-lines text). Alias LayoutRun.
struct MPLayoutRun {
    int32_t kind = 0;                // kElementText, kElementLineBreak or kElementImage
    const wchar_t* text = nullptr;
    int32_t length = -1;             // negative: to the terminating zero
    int32_t fontKind = kFontByName;
    void* font = nullptr;
    double fontSize = 0;
    int32_t weight = 1;
    int32_t style = 1;
    uint8_t subscript = 0;           // with superscript: the run's scale flags
    uint8_t superscript = 0;
    double scriptSize = 0;           // horizontal scale = scriptSize / fontSize
    __MP_BOX box = {0, 0, 0, 0};     // an inline object's box (left, top, right, bottom)
    MPMargins margins = {0, 0, 0, 0};
    int32_t centred = 0;             // 0 on the baseline, 1 centred on the text line
    int32_t baselinePerMille = 1000;
    uint8_t keepOrientation = 1;
    void* object = nullptr;          // an inline object's handle
};
using LayoutRun = MPLayoutRun;

// The runs of a group item (ContentItem::group).
struct ContentGroup {
    MPLayoutRun* annotationRuns = nullptr; // ruby text
    int32_t annotationCount = 0;
    MPLayoutRun* baseRuns = nullptr;
    int32_t baseCount = 0;
    int32_t rubyAlignment = 0;  // 0 centre, 1 start, 2 end, 3 distribute letters, 4 distribute space
    int32_t rubyPosition = 0;   // 1: base on top, annotation below
    MPLayoutRun* runs = nullptr;// horizontal-in-vertical and combine-lines groups
    int32_t runCount = 0;
    int32_t groupFlag = 0;      // horizontal-in-vertical: its extent does not raise the line
    int32_t lineCount = 2;      // combine-lines: 2 or 3 lines
    int32_t consumed = 0;       // combine-lines: characters already placed
};

// One element of a paragraph given to the complex processor. Alias
// LayoutPiece. Alignment, line-height mode, line spacing, paragraph spacing
// and indent are read from the paragraph's first element.
struct MPBlockElement {
    int32_t type = kElementText;
    int32_t alignment = 0;
    int32_t lineHeightMode = 0;
    double lineSpacing = 1.0;
    double paragraphSpacing = 0;
    double firstLineIndent = 0;
    const wchar_t* text = nullptr;
    int32_t length = -1;
    int32_t fontKind = kFontByName;
    void* font = nullptr;
    double fontSize = 0;
    int32_t weight = 1;
    int32_t style = 1;
    uint8_t subscript = 0;
    uint8_t superscript = 0;
    double scriptSize = 0;
    double tabWidth = 0;
    double letterSpacing = 0;
    double wordSpacing = 0;
    __MP_BOX box = {0, 0, 0, 0};     // an object's box; groups: written by the layouter
    MPMargins margins = {0, 0, 0, 0};
    int32_t centred = 0;
    int32_t baselinePerMille = 1000;
    uint8_t keepOrientation = 1;
    MPLayoutRun* rubyBaseRuns = nullptr;
    int32_t rubyBaseCount = 0;
    MPLayoutRun* rubyTextRuns = nullptr;  // the annotation
    int32_t rubyTextCount = 0;
    int32_t rubyAlignment = 0;
    int32_t rubyPosition = 0;        // the under flag
    MPLayoutRun* groupRuns = nullptr;
    int32_t groupRunCount = 0;
    int32_t groupFlag = 0;
    int32_t lineCount = 2;
    int32_t runStart = 0;            // characters of the group already placed
    int32_t runTotal = 0;            // characters of all runs, counted on load
};
using LayoutPiece = MPBlockElement;

// The eight glyph metrics of IMPFontEngine::GetCharMetrics and GetGlyphMetrics.
struct GlyphMetrics {
    double width = 0;
    double height = 0;
    double horiBearingX = 0;
    double horiBearingY = 1;  // the preset callers give before asking
    double horiAdvance = 0;
    double vertBearingX = 0;
    double vertBearingY = 0;
    double vertAdvance = 0;
};

// One glyph on the line being built, written by the complex processor and
// the group layouters; it carries what either of them reads back.
struct LayoutGlyph {
    int32_t character = 0;        // 45 for an inserted hyphen
    int32_t wide = 0;             // East Asian wide character
    uint8_t visible = 1;          // counts toward the line end
    uint8_t inserted = 0;         // a hyphen added by hyphenation
    uint8_t justificationPoint = 0; // extra space may go before it
    double x = 0;                 // along the line
    double y = 0;                 // across the line (baseline)
    int32_t elementIndex = 0;
    int32_t elementType = 0;      // 0 text, 4 inline object, group kinds
    __MP_BOX box = {0, 0, 0, 0};  // objects and groups
    double marginTop = 0;         // an object's top and bottom margins
    double marginBottom = 0;
    int32_t centred = 0;          // an object's placement mode
    int32_t subGlyphCount = 0;    // sub-glyph records a group added
    double objectOffset = 0;      // object height × per mille / 1000; ruby ascent
    void* object = nullptr;       // an inline object's handle
    uint8_t keepOrientation = 0;
    uint8_t groupFlag = 0;
    int32_t sideways = 0;         // laid on its side in vertical text
    GlyphMetrics metrics;
    double scale = 1.0;           // drawing scale (horizontal-in-vertical squeeze)
    double advance = 0;
    double compressedWidth = 0;   // 0 not compressible, > 0 compressible to, -1 compressed
    double naturalWidth = 0;      // the saved, uncompressed advance
    double fontHeight = 0;
    double fontAscent = 0;
    double fontDescent = 0;
    int32_t verticalGlyph = 0;
    double fontSize = 0;
    double scriptScale = 0.583;   // script size / font size
    uint8_t superscript = 0;
    uint8_t subscript = 0;
};

// One output glyph of the complex processor, read through its enumerator.
struct MPLayoutGlyph {
    int32_t character = 0;        // 45 for an inserted hyphen; 0 when measuring
    uint8_t visible = 0;
    uint8_t inserted = 0;         // stands for no character of the text
    double x = 0;                 // drawing origin; element type 0 only
    double y = 0;
    int32_t glyphIndex = 0;       // vertical form, 0 when the character is drawn
    double scale = 1.0;
    int32_t elementType = 0;
    __MP_BOX box = {0, 0, 0, 0};
    int64_t elementIndex = 0;
    int32_t quarterTurns = 0;     // 3 for an upright glyph or object in vertical text
    int32_t sideways = 0;         // 1 for a glyph laid on its side
};

// One output line of the complex processor.
struct MPLayoutLine {
    int32_t firstChar = 0;        // characters placed before the line
    int32_t firstGlyph = 0;       // glyph records before the line
    int32_t glyphCount = 0;
    double start = 0;             // x of the first visible glyph
    double end = 0;               // end of the last visible glyph
    double baseline = 0;
    double ascent = 0;
    double descent = 0;           // negative: below the baseline
};

// ---------------------------------------------------------------------------
// Font engine

// The font-metrics interface through which every processor measures text.
// Lengths are in the engine's unit; sizes are em sizes in that unit.
class IMPFontEngine {
public:
    virtual int32_t Init() = 0;
    virtual void Release() = 0;
    // Nonzero when selected. style: 1 upright, 2 italic; weight: 1 normal, 2 bold.
    virtual int32_t SelectFont(const wchar_t* name, int32_t style, int32_t weight,
                               double size) = 0;
    virtual int32_t SelectFontFile(const wchar_t* path, double size) = 0;
    virtual int32_t SelectFontObject(void* font, double size) = 0;
    virtual int32_t SelectFontName(const wchar_t* name) = 0;
    virtual int32_t SetFontObject(void* font) = 0;
    // 1 ASCII only, 2 non-ASCII only (or empty), 3 mixed.
    virtual int32_t SetScriptHint(int32_t hint) = 0;
    virtual int32_t SetSize(double size) = 0;
    virtual int32_t Query9(int32_t value) = 0;
    virtual int32_t Query10(int32_t value) = 0;
    virtual double GetCharAscent(wchar_t ch) = 0;
    virtual double GetCharDescent(wchar_t ch) = 0;
    virtual double GetAscent() = 0;
    virtual double GetDescent() = 0;  // negative
    virtual double GetLineHeight() = 0;
    virtual double GetMaxAdvance() = 0;
    virtual double GetCharAdvance(wchar_t ch) = 0;
    virtual bool HasKerning() = 0;
    // Nonzero when the pair's kerning vector was given.
    virtual int32_t GetKerning(wchar_t left, wchar_t right, double* x, double* y) = 0;
    virtual bool HasVerticalMetrics() = 0;
    // 0 when the record was filled.
    virtual int32_t GetCharMetrics(wchar_t ch, GlyphMetrics* metrics) = 0;
    virtual int32_t GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics) = 0;
    // The glyph of the character's vertical form; *substituted is set when a
    // substitution covered the glyph.
    virtual uint32_t GetVerticalGlyph(wchar_t ch, uint8_t* substituted) = 0;
    // The glyph's outline box in ems (y upwards); nonzero when measured.
    // Callers preset (0, -0.3, 1, 0.95).
    virtual int32_t GetCharBBox(__MP_BOX* box, wchar_t ch) = 0;
    // A key of the selected font, 0 when the engine gives none.
    virtual int64_t GetFontHandle() = 0;
    virtual ~IMPFontEngine() {}

    int32_t SetFontByName(const wchar_t* name, int32_t style, int32_t weight, double size) {
        return SelectFont(name, style, weight, size);
    }
    int32_t SetFontByFile(const wchar_t* path, double size) { return SelectFontFile(path, size); }
    int32_t SetFontByObject(void* font, double size) { return SelectFontObject(font, size); }
    int32_t SetFontName(const wchar_t* name) { return SelectFontName(name); }
    int32_t SetTextClass(int32_t hint) { return SetScriptHint(hint); }
    int32_t SetFontSize(double size) { return SetSize(size); }
    int32_t SetExtraOption(int32_t value) { return Query9(value); }
    int32_t SetExtraFlag(int32_t value) { return Query10(value); }
    double GetCharWidth(wchar_t ch) { return GetCharAdvance(ch); }
    int32_t GetCharBox(__MP_BOX* box, wchar_t ch) { return GetCharBBox(box, ch); }
    int64_t GetFontId() { return GetFontHandle(); }
};

// ---------------------------------------------------------------------------
// Layout enumerators

// The six operations every enumerator shares. GetItem copies the current item
// into a record of the enumerator's item type; the derived interfaces offer it
// typed. An enumerator belongs to its processor and is never deleted through
// this interface.
class ILayoutEnumerator {
public:
    // The cursor goes to the first item; the next NextItem or line step stays on it.
    virtual void Reset() = 0;
    // Drops all lines and items; the character count becomes 0.
    virtual void Clear() = 0;
    virtual void GetTransform(MPLayoutTransform* transform) = 0;
    // Text characters consumed by the layouts since the last Clear.
    virtual int32_t GetCharCount() = 0;
    // Steps to the next item; 0 when there is none.
    virtual int32_t NextItem() = 0;
    virtual void GetItem(void* item) = 0;

protected:
    ~ILayoutEnumerator() = default;
};

class ISimpleBlockLayoutEnumerator : public ILayoutEnumerator {
public:
    virtual int32_t NextLine() = 0;
    virtual void GetLine(__MP_LINEINFO* line) = 0;
    virtual ~ISimpleBlockLayoutEnumerator() {}

    using ILayoutEnumerator::GetItem;
    void GetItem(__MP_CHARINFO* item) { GetItem(static_cast<void*>(item)); }
};

class IStreamBlockLayoutEnumerator : public ILayoutEnumerator {
public:
    virtual int32_t GetLineCount() = 0;
    virtual int32_t NextLine() = 0;
    virtual void GetLine(BlockLine* line) = 0;
    virtual ~IStreamBlockLayoutEnumerator() {}

    using ILayoutEnumerator::GetItem;
    void GetItem(BlockItem* item) { GetItem(static_cast<void*>(item)); }
};

class IHTMLBlockLayoutEnumerator : public ILayoutEnumerator {
public:
    virtual int32_t GetLineCount() = 0;
    virtual int32_t NextLine() = 0;
    virtual void GetLine(BlockLine* line) = 0;
    // The bottom of the last line, 0 without lines.
    virtual double GetContentBottom() = 0;
    // The kind of the current item as GetCurrent gives it, without the rest
    // of the item (for a walk that places lines only); -1 at the end.
    virtual int32_t GetKindOfCurrent() = 0;
    virtual ~IHTMLBlockLayoutEnumerator() {}

    using ILayoutEnumerator::GetItem;
    void GetItem(BlockItem* item) { GetItem(static_cast<void*>(item)); }
    int32_t Next() { return NextItem(); }
    void GetCurrent(BlockItem* item) { GetItem(static_cast<void*>(item)); }
    void GetLineOfCurrent(BlockLine* line) { GetLine(line); }
    double GetBottom() { return GetContentBottom(); }
    void Rewind() { Clear(); }
};

class IComplexBlockLayoutEnumerator : public ILayoutEnumerator {
public:
    virtual int32_t NextLine() = 0;
    virtual void GetLine(MPLayoutLine* line) = 0;
    virtual ~IComplexBlockLayoutEnumerator() {}

    using ILayoutEnumerator::GetItem;
    void GetItem(MPLayoutGlyph* glyph) { GetItem(static_cast<void*>(glyph)); }
    int32_t GetPlacedCharCount() { return GetCharCount(); }
    int32_t NextGlyph() { return NextItem(); }
    void GetGlyph(MPLayoutGlyph* glyph) { GetItem(static_cast<void*>(glyph)); }
};

// ---------------------------------------------------------------------------
// Block processors

// The base of every block processor.
class IVeskPart {
public:
    virtual void SetRect(const __MP_BOX& box) = 0;
    // The processor's enumerator, null before the first layout; never deleted
    // by the caller.
    virtual ILayoutEnumerator* GetLayoutEnumerator() = 0;
    // 0 keep, 1 collapse runs of blank lines to one, 2 drop blank lines.
    virtual void SetBlankLineMode(int32_t mode) = 0;
    virtual void SetHyphenation(int32_t language) = 0;
    // 0, 1 or 2: the placement of East Asian punctuation in vertical text.
    virtual void SetPunctuationStyle(int32_t style) = 0;
    virtual void SetWritingMode(int32_t mode) = 0;
    virtual void SetLayoutFlags(int32_t flags) = 0;
    // On: LF, space, U+3000, TAB and CR get no visible glyph.
    virtual void SetHideBlanks(bool hide) = 0;
    virtual ~IVeskPart() {}

    void SetVertical(int32_t mode) { SetWritingMode(mode); }
    void SetOptions(int32_t flags) { SetLayoutFlags(flags); }
    void SetFlags(int32_t flags) { SetLayoutFlags(flags); }
    void SetHyphenationLanguage(int32_t language) { SetHyphenation(language); }
};

// One wide text laid out with a wide (East Asian) and a narrow font.
class ISimpleBlockProcessor : public IVeskPart {
public:
    ISimpleBlockLayoutEnumerator* GetLayoutEnumerator() override = 0;
    // script 1 the wide font, 0 the narrow one; nonzero when selected.
    virtual int32_t SetFont(int32_t script, const wchar_t* name, double size) = 0;
    virtual int32_t SetFontFile(int32_t script, const wchar_t* path, double size) = 0;
    virtual void SetFontSize(double size) = 0;
    virtual void SetTabWidth(double ems) = 0;
    virtual void SetFirstLineIndent(double ems) = 0;
    virtual void SetAlignment(int32_t alignment) = 0;
    virtual void SetLineGap(double gap) = 0;
    virtual void SetParagraphSpacing(double spacing) = 0;
    virtual void SetAdjustThreshold(double threshold) = 0;
    virtual void SetScriptDetection(bool on) = 0;
    virtual int32_t LayoutText(const wchar_t* text, int32_t flags) = 0;
    // *startsParagraph nonzero: the first paragraph starts a new paragraph.
    virtual int32_t LayoutTextContinued(const wchar_t* text, const uint8_t* startsParagraph,
                                        int32_t flags) = 0;
};

// Styled content pulled from a callback, for the DRUX flow layout.
class IStreamBlockProcessor : public IVeskPart {
public:
    IStreamBlockLayoutEnumerator* GetLayoutEnumerator() override = 0;
    virtual int32_t Layout() = 0;
    virtual int32_t LayoutContinued(const uint8_t* startsParagraph, int32_t measure) = 0;
    // For the next layout call only: the language of its first run of
    // paragraph text from its start to `spanEnd` (counted from there), as
    // the caller guessed it over all of that run when it gives the call only
    // the run's beginning. A null code gives none.
    virtual void SetFirstRunLanguage(const char* code, int32_t spanEnd) = 0;
    // Whether the last run of paragraph text that the last layout call laid
    // out was looked at up to (or near) its end: false when the lines it
    // placed, their breaks and their language never came near it, so that
    // more content after that run's end would have changed nothing.
    virtual bool LastRunReadToEnd() const = 0;
};

// Styled content pulled from a callback, with block objects and floats, for
// EPUB pages.
class IHTMLBlockProcessor : public IVeskPart {
public:
    IHTMLBlockLayoutEnumerator* GetLayoutEnumerator() override = 0;
    virtual int32_t Layout() = 0;
    // flags bit 0: counting only.
    virtual int32_t LayoutContinued(const uint8_t* startsParagraph, int32_t flags) = 0;
    virtual int32_t MeasureExtents(const uint8_t* startsParagraph, double* smallest,
                                   double* largest) = 0;
};

// The paragraph engine that the stream and HTML processors own. Its slots 5
// and 6 are SetVertical and SetOptions under their IVeskPart names.
class IComplexBlockProcessor : public IVeskPart {
public:
    IComplexBlockLayoutEnumerator* GetLayoutEnumerator() override = 0;
    // A paragraph whose first line is a paragraph start.
    virtual int32_t LayoutParagraph(const MPBlockElement* elements, int32_t count,
                                    uint8_t measureOnly, uint8_t overflow) = 0;
    // *firstLineStarts nonzero: the first line is a paragraph start.
    virtual int32_t LayoutParagraphEx(const MPBlockElement* elements, int32_t count,
                                      const uint8_t* firstLineStarts, uint8_t measureOnly,
                                      uint8_t overflow) = 0;
    virtual IVeskPart* GetPart() = 0;
    // On (the default): white space before the first character of an indented
    // first line takes no room.
    virtual void SetSkipLeadingSpace(uint8_t skip) = 0;
};
