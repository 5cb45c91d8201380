// EKContentProvider, the content callback of a layout slot: it cuts a
// chapter's pending text into pieces of one charset (and, under small-caps,
// one letter case) for the HTML block processor, applying the style's text
// transform to a copy kept with the element. This part holds the text rules
// that every piece is cut by.
#pragma once

#include <cstdint>

class CEKLayoutProcessor;
class CUnicodeString;

// Codes of the style's text-transform and font-variant.
enum : int32_t {
    kEKTransformCapitalize = 2,
    kEKTransformUppercase = 3,
    kEKTransformLowercase = 4,
    kEKFontVariantSmallCaps = 2,
};

// The two charsets a piece can carry.
enum : int32_t {
    kEKPieceCharsetLatin = 0,
    kEKPieceCharsetGB = 134,
};

class EKContentProvider {
public:
    // 0 for characters below U+0780 and from U+1D00 to U+2DDF, else 134.
    static int32_t CharsetOf(int32_t ch);
    static bool IsLowerCase(int32_t ch) { return ch >= 'a' && ch <= 'z'; }
    // Whether the transform changes a character of the text (ASCII letters
    // only).
    static bool TransformChanges(const wchar_t* text, int32_t length, int32_t transform);
    // Applies the transform to the text in place (ASCII letters only);
    // capitalize upper-cases a letter that follows one of the layout
    // processor's word separators or starts the text.
    static void ApplyTransform(wchar_t* text, int32_t length, int32_t transform,
                               const CEKLayoutProcessor& layout);
    // The number of characters from offset that share the charset (and,
    // with smallCaps, the lower-case state) of the character at offset;
    // 0 when offset is outside the text.
    static int32_t RunLength(const wchar_t* text, int32_t length, int32_t offset, bool smallCaps);
};
