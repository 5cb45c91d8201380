// Small routines that several parts of the EPUB kit share: resolving a
// reference against the path of the document that holds it, collapsing white
// space in text, and the ordering of border appearances in the layout's
// decoration maps.
#pragma once

#include <cstdint>

#include "epub/css/StyleValues.h"
#include "foundation/UnicodeString.h"

// Answers of ResolveReference.
enum : int {
    kEKReferenceUnchanged = 0,  // outside the book, or within the same document
    kEKReferenceInBook = 1,     // result is a path inside the container
};

// Resolves reference against basePath, the archive path of the document that
// holds it. A reference that holds "://" after its first character, begins
// with "mailto:" or begins with "#" is given back as it is (0). One that
// begins with "/" is given back as it is (1). Otherwise leading "./" and
// "../" segments are folded into the base's folder, a "../" above the top of
// the container being dropped, and the result is that folder + "/" + the
// rest (1). Nothing is decoded: percent-escapes and a "#" fragment stay.
int ResolveReference(CUnicodeString& result, const CUnicodeString& reference,
                     const CUnicodeString& basePath);

// White-space modes of CollapseWhitespace that differ from the others.
enum : int32_t {
    kEKWhiteSpacePreLine = 5,  // line feeds and carriage returns are kept
};

// Rewrites text in place: every run of characters U+0001 to U+0020 becomes
// one space (in mode 5 a line feed or carriage return is copied as it stands
// and ends the run before it), a run at the very start is dropped unless
// *followsText is true, and soft hyphens (U+00AD) are dropped. The text ends
// at its NUL; length is not used. When followsText is given and something
// was written, it becomes true exactly when the last written character is
// above U+0020. Returns the new length.
int32_t CollapseWhitespace(wchar_t* text, int32_t length, int32_t mode, bool* followsText);

// One border side's appearance, the key of a border map.
struct EKBorderAppearance {
    int32_t widthKind = 0;  // 1 an explicit length in widthLength
    EKLength widthLength;
    int32_t borderStyle = 0;
    EKColor color;
};

// Width kinds.
enum : int32_t {
    kEKBorderWidthLength = 1,
};

// The strict weak ordering of border maps: by style, width kind, colour (its
// five values as bytes), then, for explicit widths, by unit and by the width
// rounded to 0.0001, so that widths within that step are one key.
bool EKBorderAppearanceLess(const EKBorderAppearance& a, const EKBorderAppearance& b);

struct EKBorderAppearanceOrder {
    bool operator()(const EKBorderAppearance& a, const EKBorderAppearance& b) const
    {
        return EKBorderAppearanceLess(a, b);
    }
};
