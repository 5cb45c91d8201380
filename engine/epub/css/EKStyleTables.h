// EKStyleTables, the EPUB kit's style vocabulary: the tables that map the
// names of XHTML and CSS text to the codes the kit stores (element names to
// element identifiers, attribute names to attribute codes, character-set
// names to code pages, CSS property names, at-rules, keywords and units to
// their codes, colour names to colours). Built once when the kit starts and
// only read afterwards, by any number of books at once.
//
// Every lookup ignores the case of the ASCII letters A to Z and nothing else.
// The XHTML-side tables are searched with NUL-terminated names as the XML
// parser delivers them; the CSS-side ("wide") tables with a range of the
// style sheet's text, so that tokens are looked up in place.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "epub/xhtml/KeyOrderings.h"

// Orders wide-table keys; a range can be looked up without a copy.
struct EKWideKeyOrder {
    using is_transparent = void;
    static EKCharRange Range(const std::wstring& s) { return {s.data(), s.data() + s.size()}; }
    bool operator()(const std::wstring& a, const std::wstring& b) const { return RangeLess(Range(a), Range(b)); }
    bool operator()(const std::wstring& a, const EKCharRange& b) const { return RangeLess(Range(a), b); }
    bool operator()(const EKCharRange& a, const std::wstring& b) const { return RangeLess(a, Range(b)); }
};

// Orders XHTML-side keys; a NUL-terminated name can be looked up directly.
struct EKNameKeyOrder {
    using is_transparent = void;
    bool operator()(const std::wstring& a, const std::wstring& b) const { return VocabularyLess(a.c_str(), b.c_str()); }
    bool operator()(const std::wstring& a, const wchar_t* b) const { return VocabularyLess(a.c_str(), b); }
    bool operator()(const wchar_t* a, const std::wstring& b) const { return VocabularyLess(a, b.c_str()); }
};

using EKWideTable = std::map<std::wstring, int32_t, EKWideKeyOrder>;
using EKNameTable = std::map<std::wstring, int32_t, EKNameKeyOrder>;

// A named colour's components.
struct EKColorEntry {
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// Element identifiers that are not names of the element table.
enum : int32_t {
    kEKElementAny = 0,      // a selector without element, or "*"
    kEKElementUnknown = 1,  // a selector element the table does not know
};

// At-rule codes.
enum : int32_t {
    kEKAtFontFace = 1,
    kEKAtPage = 2,
    kEKAtMedia = 3,
    kEKAtImport = 4,
    kEKAtCharset = 5,
    kEKAtNamespace = 6,
};

// Codes of the font-size table beyond the seven factor keywords (2 to 8).
enum : int32_t {
    kEKFontSizeLarger = 9,
    kEKFontSizeSmaller = 10,
};

// CSS property identifiers, 1 to 82.
enum EKCSSProperty : int32_t {
    kEKPropColor = 1,
    kEKPropBackgroundColor = 2,
    kEKPropFloat = 3,
    kEKPropPageBreakBefore = 4,
    kEKPropPageBreakAfter = 5,
    kEKPropPageBreakInside = 6,
    kEKPropMarginTop = 7,
    kEKPropMarginBottom = 8,
    kEKPropMarginLeft = 9,
    kEKPropMarginRight = 10,
    kEKPropMargin = 11,
    kEKPropPaddingTop = 12,
    kEKPropPaddingBottom = 13,
    kEKPropPaddingLeft = 14,
    kEKPropPaddingRight = 15,
    kEKPropPadding = 16,
    kEKPropWidth = 17,
    kEKPropMinWidth = 18,
    kEKPropMaxWidth = 19,
    kEKPropHeight = 20,
    kEKPropMinHeight = 21,
    kEKPropMaxHeight = 22,
    kEKPropFontFamily = 23,
    kEKPropFontWeight = 24,
    kEKPropFontStyle = 25,
    kEKPropFontSize = 26,
    kEKPropFontVariant = 27,
    kEKPropFont = 28,
    kEKPropTextAlign = 29,
    kEKPropTextDecoration = 30,
    kEKPropTextTransform = 31,
    kEKPropTextIndent = 32,
    kEKPropLetterSpacing = 33,
    kEKPropWordSpacing = 34,
    kEKPropLineHeight = 35,
    kEKPropBackgroundImage = 36,
    kEKPropBackgroundRepeat = 37,
    kEKPropBackgroundAttachment = 38,
    kEKPropBackgroundPosition = 39,
    kEKPropBackground = 40,
    kEKPropBorder = 41,
    kEKPropBorderLeft = 42,
    kEKPropBorderRight = 43,
    kEKPropBorderTop = 44,
    kEKPropBorderBottom = 45,
    kEKPropBorderColor = 46,
    kEKPropBorderWidth = 47,
    kEKPropBorderStyle = 48,
    kEKPropBorderTopColor = 49,
    kEKPropBorderBottomColor = 50,
    kEKPropBorderLeftColor = 51,
    kEKPropBorderRightColor = 52,
    kEKPropBorderTopWidth = 53,
    kEKPropBorderBottomWidth = 54,
    kEKPropBorderLeftWidth = 55,
    kEKPropBorderRightWidth = 56,
    kEKPropBorderTopStyle = 57,
    kEKPropBorderBottomStyle = 58,
    kEKPropBorderLeftStyle = 59,
    kEKPropBorderRightStyle = 60,
    kEKPropOutline = 61,
    kEKPropOutlineStyle = 62,
    kEKPropOutlineWidth = 63,
    kEKPropOutlineColor = 64,
    kEKPropOutlineOffset = 65,
    kEKPropDisplay = 66,
    kEKPropWhiteSpace = 67,
    kEKPropDirection = 68,
    kEKPropUnicodeBidi = 69,
    kEKPropVerticalAlign = 70,
    kEKPropListStyle = 71,
    kEKPropListStyleType = 72,
    kEKPropListStylePosition = 73,
    kEKPropListStyleImage = 74,
    kEKPropBorderCollapse = 75,
    kEKPropBorderSpacing = 76,
    kEKPropCaptionSide = 77,
    kEKPropEmptyCells = 78,
    kEKPropTableLayout = 79,
    kEKPropSrc = 80,
    kEKPropRubyPosition = 81,
    kEKPropRubyAlign = 82,
};

struct EKStyleTables {
    EKStyleTables() = default;
    EKStyleTables(const EKStyleTables&) = delete;
    EKStyleTables& operator=(const EKStyleTables&) = delete;

    // Fills every table. Building has no failure of its own.
    void Build();

    // The value of a name, or false when the table does not hold it.
    static bool Find(const EKWideTable& table, EKCharRange name, int32_t* value);
    static bool Find(const EKNameTable& table, const wchar_t* name, int32_t* value);
    // A range over a whole NUL-terminated text.
    static EKCharRange RangeOf(const wchar_t* text);

    // ---- XHTML side
    EKNameTable elements;             // element identifiers 2 to 129
    EKNameTable hyperlinkAttributes;
    EKNameTable commonAttributes;
    EKNameTable shapeAttributes;
    EKNameTable svgAttributes;
    EKNameTable targets;
    EKNameTable linkAttributes;
    EKNameTable frameAttributes;
    EKNameTable charsets;             // code pages

    // ---- CSS side
    EKWideTable properties;           // identifiers 1 to 82 (EKCSSProperty)
    EKWideTable textAlign;
    EKWideTable fontSize;
    EKWideTable fontWeight;
    EKWideTable fontStyle;
    EKWideTable atRules;
    EKWideTable pageBreak;
    EKWideTable textDecoration;       // bits
    EKWideTable backgroundPosition;
    EKWideTable textTransform;
    EKWideTable fontVariant;
    EKWideTable backgroundRepeat;
    EKWideTable backgroundAttachment;
    EKWideTable borderStyle;
    EKWideTable wideElements;         // the element names and "a:link"
    EKWideTable display;
    EKWideTable whiteSpace;
    EKWideTable direction;
    EKWideTable position;             // read by float
    EKWideTable borderWidth;          // width kinds
    EKWideTable unicodeBidi;
    EKWideTable units;                // EKLength unit kinds
    EKWideTable genericFamilies;
    EKWideTable verticalAlign;
    EKWideTable listStyleType;
    EKWideTable listStylePosition;
    EKWideTable borderCollapse;
    EKWideTable captionSide;
    EKWideTable emptyCells;
    EKWideTable tableLayout;
    EKWideTable rubyPosition;
    EKWideTable rubyAlign;
    std::map<std::wstring, EKColorEntry, EKWideKeyOrder> colors;
};

// The factor of the reader's default font size that a font-size keyword code
// (2 xx-small to 8 xx-large) stands for, in steps of 1.2; 1 for other codes.
double FontSizeKeywordFactor(int32_t code);
