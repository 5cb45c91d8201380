// EKStyle, the EPUB kit's one style type, with its thirteen optional
// sub-records, and the operations that copy, combine and free styles.
//
// A style is sparse: a sub-record exists only once something set one of its
// fields, and every field has an unset value (0, empty or null; -1 for text
// alignment and vertical alignment; a length of unit 0; a colour of kind 0).
// Combining styles works field by field on these unset values and copies only
// what is set.
//
// A style may share sub-records with a base style (InheritStyle): a
// sub-record pointer equal to the base's is the base's object and is neither
// freed nor written through this style. The base must outlive the style; the
// usual base is the kit-wide default style (KitStyles.h), which outlives every
// book.
#pragma once

#include <cstdint>
#include <vector>

#include "epub/css/StyleValues.h"
#include "foundation/UnicodeString.h"

struct EKFontFace;
struct EKResource;

// Font and text colour.
struct EKStyleFont {
    std::vector<CUnicodeString> families;  // in priority order
    int32_t fontStyle = 0;                 // 1 normal, 2 italic, 3 oblique
    int32_t fontWeight = 0;                // 100 to 900
    EKLength fontSize;
    int32_t fontVariant = 0;
    EKColor color = kEKUnsetOpaqueColor;
    EKLength lineHeight;
    std::vector<EKFontFace*> faces;        // the style registry's faces; not owned
};

// Paragraph-level text properties.
struct EKStyleText {
    int32_t textAlign = -1;
    int32_t textDecoration = 0;            // bits: 1 underline, 2 blink, 4 overline, 8 line-through, 16 none
    int32_t textTransform = 0;
    EKLength textIndent;
    EKLength wordSpacing;
    EKLength letterSpacing;
    int32_t whiteSpace = 0;
    int32_t direction = 0;
    int32_t unicodeBidi = 0;
};

struct EKStyleList {
    int32_t type = 0;
    int32_t position = 0;
    CUnicodeString image;                  // resolved image path
    EKResource* imageResource = nullptr;   // not owned
};

struct EKStyleTable {
    int32_t borderCollapse = 0;
    EKLength spacingH;
    EKLength spacingV;
    int32_t captionSide = 0;
    int32_t emptyCells = 0;
    int32_t tableLayout = 0;
};

struct EKStyleEdges {
    EKLength left;
    EKLength top;
    EKLength right;
    EKLength bottom;
};

struct EKStyleBox {
    int32_t display = 0;
    int32_t floatMode = 0;                 // 7 left, 8 right
    int32_t verticalAlign = -1;            // 0 when verticalAlignLength holds the value
    EKLength verticalAlignLength;
    EKLength width;
    EKLength minWidth;
    EKLength maxWidth;
    EKLength height;
    EKLength minHeight;
    EKLength maxHeight;
};

struct EKStyleBackground {
    EKColor color = kEKUnsetOpaqueColor;
    CUnicodeString image;
    EKResource* imageResource = nullptr;   // not owned
    int32_t repeat = 0;
    int32_t attachment = 0;
    EKLength positionX;
    EKLength positionY;
};

// Width kinds of a border side.
enum : int32_t {
    kEKBorderWidthUnset = 0,
    kEKBorderWidthExplicit = 1,            // the width length holds the width
    kEKBorderWidthThin = 2,
    kEKBorderWidthMedium = 3,
    kEKBorderWidthThick = 4,
};

struct EKBorderSide {
    int32_t widthKind = kEKBorderWidthUnset;
    EKLength width;
    int32_t style = 0;
    EKColor color = kEKUnsetOpaqueColor;
};

struct EKStyleBorder {
    EKBorderSide left;
    EKBorderSide top;
    EKBorderSide right;
    EKBorderSide bottom;
};

struct EKStyleOutline {
    EKBorderSide side;
    EKLength offset;
};

struct EKStylePageBreak {
    int32_t before = 0;                    // 1 auto, 2 always, 3 avoid, 4 left, 5 right, 6 null
    int32_t inside = 0;
    int32_t after = 0;
};

struct EKStyleRuby {
    int32_t position = 0;
    int32_t align = 0;
};

// Usage bits that the style registry records on merged styles.
enum : uint16_t {
    kEKUsageText = 1,
    kEKUsageImage = 2,
    kEKUsageMarker = 4,
};

struct EKStyle {
    EKStyle() = default;
    // Frees the sub-records this style owns (DestroyStyle).
    ~EKStyle();
    EKStyle(const EKStyle&) = delete;
    EKStyle& operator=(const EKStyle&) = delete;

    int64_t serial = 0;
    std::vector<int64_t> ruleSerials;      // the rule styles a computed style was made of
    uint16_t usage = 0;
    EKStyleFont* font = nullptr;
    EKStyleText* text = nullptr;
    EKStyleList* list = nullptr;
    EKStyleTable* table = nullptr;
    EKStyleEdges* extraEdges = nullptr;    // filled only by the default style
    EKStyleBox* box = nullptr;
    EKStyleEdges* padding = nullptr;
    EKStyleEdges* margin = nullptr;
    EKStyleBackground* background = nullptr;
    EKStyleBorder* border = nullptr;
    EKStyleOutline* outline = nullptr;
    EKStylePageBreak* pageBreak = nullptr;
    EKStyleRuby* ruby = nullptr;
    const EKStyle* base = nullptr;         // the style whose sub-records this one may share; not owned
};

// A deep copy with the given serial, no rule serials, usage 0 and no base;
// family names, face lists and image paths are copied, face and resource
// pointers copied as pointers. Null for a null style or when memory runs out.
EKStyle* CloneStyle(const EKStyle* style, int64_t serial);

// Combines source into target: every sub-record the source has is taken
// (shared from the target's base when it has one, else copied) or merged
// field by field, each set source value copied when fill is false
// (override) or the target's field is unset (fill). 0 for a null source or
// target, else 1.
int MergeStyle(EKStyle* target, const EKStyle* source, bool fill);

// The part of MergeStyle for the font, text, list and table records. With
// relativeSize a relative font size resolves against the other one: in fill
// mode an em, ex or percent size of the target becomes a size in the
// source's unit (ex counting as a whole em); in override mode an em, ex or
// percent size of the source scales the target's. 0 for a null source or
// target, else 1.
int MergeFontAndText(EKStyle* target, const EKStyle* source, bool fill, bool relativeSize);

// The line height of the styles of a stack of elements, innermost first, as
// the innermost one inherits it. An em, ex or percent line height is a
// length of the element that declares it, its own font size times the
// factor: declared on an outer element it becomes a size in the unit of
// that element's font size (an em or percent of the reader's size becoming
// a factor of it), so that it no longer follows the inner elements' sizes.
// A number, an absolute length, or a relative one the innermost style
// declares itself, is kept as it is; unset when no style sets one.
EKLength InheritedLineHeight(const std::vector<const EKStyle*>& innermostFirst);

// Makes source the target's base, then MergeStyle in fill mode, so that the
// target's unset fields take the source's values and every sub-record the
// target lacks is the source's own object. 0 for a null source or target.
int InheritStyle(EKStyle* target, const EKStyle* source);

// Frees the sub-records the style owns (not those it shares with its base)
// and its rule serials; the record itself stays and holds no sub-record.
void DestroyStyle(EKStyle* style);

// Whether a sub-record of the style is the very object of its base's.
template <typename T>
bool IsSharedPart(const EKStyle& style, T* EKStyle::*part)
{
    return style.base && style.*part && style.*part == style.base->*part;
}
