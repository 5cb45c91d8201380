// The value forms several annotation kinds share, each with its one reader
// and (where there is one) its one writer: colours, dash patterns, text
// strings, the border style and border effect dictionaries, pairs of line
// endings, quadrilaterals and callout points.
//
// A "number" is an integer or a real object; everything else is not a
// number. Numbers are written as reals, text strings as UTF-16 big-endian
// after FE FF (characters above U+FFFF as surrogate pairs).
#pragma once

#include "pdf/parser/DPKObjectHandle.h"
#include "render/DPKBox.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class COLDict;
class CPDFParser;
class CUnicodeString;

// Line-ending codes, read and written through the same table.
enum : int32_t {
    kDLEndingNone = 0,
    kDLEndingSquare = 1,
    kDLEndingCircle = 2,
    kDLEndingDiamond = 3,
    kDLEndingOpenArrow = 4,
    kDLEndingClosedArrow = 5,
    kDLEndingButt = 6,
    kDLEndingROpenArrow = 7,
    kDLEndingRClosedArrow = 8,
    kDLEndingSlash = 9,
    kDLEndingCount = 10,
};

// Which colour key DLWriteColorArray writes.
enum : int32_t { kDLColorKeyC = 0, kDLColorKeyIC = 1 };

// Border effect styles.
enum : uint8_t { kDLBorderEffectNone = 0, kDLBorderEffectCloudy = 1 };

// A quadrilateral: x1 y1 x2 y2 x3 y3 x4 y4 (upper left, upper right, lower
// left, lower right as the reader's annotations use them).
using DLQuad = std::array<double, 8>;
// A dash pattern: absent, or a (possibly empty) array of lengths.
using DLDash = std::optional<std::vector<double>>;
// A text field: absent, or a (possibly empty) text.
using DLText = std::optional<std::wstring>;

// True and the value for an integer or real.
bool DLReadNumber(const CDPKObjectHandle& handle, double* value);
// The interned name of the text for the parser's document.
CDPKObjectHandle DLMakeName(CPDFParser* parser, const char* text);
// A new direct array of reals.
CDPKObjectHandle DLMakeRealArray(CPDFParser* parser, const double* values, size_t count);

// Colour: an array of 1, 3 or 4 numbers, each clamped to 0..1; anything
// else (another count, an element that is not a number) gives no colour
// (an empty vector).
void DLReadColorArray(const CDPKObjectHandle& array, std::vector<double>* color);
// Writes a colour of 1, 3 or 4 components under C or IC; another count
// writes nothing and the key keeps its value.
void DLWriteColorArray(CPDFParser* parser, COLDict* dict, const std::vector<double>& color, int32_t key);

// Dash pattern: non-negative numbers; the first element that is negative or
// not a number drops the whole pattern. An empty array is an empty pattern.
void DLReadDashArray(const CDPKObjectHandle& array, DLDash* dash);

// Decodes a PDF text string: FE FF as UTF-16 big-endian, FF FE as UTF-16
// little-endian (surrogate pairs joined), else the single-byte PDF text
// encoding, or GBK when a byte has no entry there.
void DLDecodeTextString(const uint8_t* bytes, int32_t length, CUnicodeString& out);
// A text field from string bytes: absent without bytes or for a length
// below 1.
void DLReadTextString(DLText* text, const uint8_t* bytes, int32_t length);
// The text field of a string object (absent for anything else).
void DLReadTextString(DLText* text, const CDPKObjectHandle& string);
// The bytes FE FF and the text in UTF-16 big-endian.
std::string DLEncodeTextString(const std::wstring& text);
// A new direct string object of those bytes.
CDPKObjectHandle DLMakeTextString(CPDFParser* parser, const std::wstring& text);
// Text written as ASCII bytes (dates, names, default appearances): any
// other character becomes "?".
std::string DLAsciiText(const std::wstring& text);
// A new direct string object of plain bytes.
CDPKObjectHandle DLMakeByteString(CPDFParser* parser, const std::string& bytes);

// Border style dictionary: W into the width (kept when missing); S /D reads
// the dash pattern from D when it is an array (kept otherwise); any other S
// removes the dash pattern.
void DLReadBorderStyle(const CDPKObjectHandle& bs, double* width, DLDash* dash);

// Border effect dictionary: S /C cloudy, anything else none; I into the
// intensity, which is then clamped to 0..2 in every case.
void DLReadBorderEffect(const CDPKObjectHandle& be, uint8_t* style, double* intensity);
// Style none removes BE; otherwise writes << /S /C /I intensity >>.
void DLWriteBorderEffect(CPDFParser* parser, COLDict* dict, uint8_t style, double intensity);

// The name of a line-ending code ("None" for a code outside the table).
const char* DLLineEndingName(int32_t code);
// Line endings: only an array of two elements is read, each a name of the
// table (anything else None); both codes start as None.
void DLReadLineEndings(const CDPKObjectHandle& array, int32_t* start, int32_t* end);
// Both None removes LE; otherwise writes the two names.
void DLWriteLineEndings(CPDFParser* parser, COLDict* dict, int32_t start, int32_t end);

// Quadrilaterals: a multiple of 8 numbers, read in groups of eight whatever
// the annotation's rectangle says; a wrong length or an element that is
// not a number gives no quads.
void DLReadQuadPoints(const CDPKObjectHandle& array, std::vector<DLQuad>* quads);
// Writes QuadPoints when there are quads; otherwise the key keeps its value.
void DLWriteQuadPoints(CPDFParser* parser, COLDict* dict, const std::vector<DLQuad>& quads);

// Callout points: only an array of 4 or 6 elements is read (otherwise the
// points stay as they were); pairs of numbers, and an element that is not
// a number drops the points.
void DLReadCallout(const CDPKObjectHandle& array, std::vector<DPKPos>* points);
