// Colour values of the document model and the model's Base64 helper.
//
// A __DK_COLOR keeps its components in the form in which it was set (gray,
// RGB or ARGB integers at a bit depth, or RGB, CMYK or ACMYK fractions) and
// beside them a cached 8-bit ARGB value that drawing uses. Colours have a
// text form in the model's XML ("[R #FF #0 #0]", "[C 0 0 0 1]", ...), an
// inline record form for kit interfaces (DKColorValue) and per-channel
// offsets for colour animation.
#pragma once

#include <cstdint>

class CUnicodeString;

// Colour kinds.
enum : int32_t {
    kDKColorNone = 0,
    kDKColorGray = 1,   // one integer: gray
    kDKColorRGB = 2,    // three integers: red, green, blue
    kDKColorARGB = 3,   // four integers: alpha, red, green, blue
    kDKColorScRGB = 4,  // fractions 0 to 1: red, green, blue
    kDKColorCMYK = 5,   // fractions: cyan, magenta, yellow, black
    kDKColorACMYK = 6,  // fractions: alpha, cyan, magenta, yellow, black
};

// A colour value. The components array is owned: 32-bit integers for kinds 1
// to 3, doubles for kinds 4 to 6 (see Ints() and Reals()); it is null when
// the colour has none. The array is untyped storage from ::operator new[]
// (count x component size bytes) and is freed with ::operator delete[], so
// releasing it never depends on the kind. argb is the cached colour, alpha in the most
// significant byte (in memory: blue, green, red, alpha).
//
// A new colour is kind 2, depth 8, without components, cache 0. Copies
// duplicate the components array; the destructor frees it.
struct __DK_COLOR {
    int32_t kind = kDKColorRGB;
    int32_t bits = 8;
    void* components = nullptr;
    int32_t count = 0;
    uint32_t argb = 0;

    __DK_COLOR() = default;
    __DK_COLOR(const __DK_COLOR& other);
    __DK_COLOR(__DK_COLOR&& other) noexcept;
    __DK_COLOR& operator=(const __DK_COLOR& other);
    __DK_COLOR& operator=(__DK_COLOR&& other) noexcept;
    ~__DK_COLOR();

    int32_t* Ints() const { return static_cast<int32_t*>(components); }
    double* Reals() const { return static_cast<double*>(components); }

    uint8_t Alpha() const { return static_cast<uint8_t>(argb >> 24); }
    uint8_t Red() const { return static_cast<uint8_t>(argb >> 16); }
    uint8_t Green() const { return static_cast<uint8_t>(argb >> 8); }
    uint8_t Blue() const { return static_cast<uint8_t>(argb); }
};

// The cached channels of a colour as four integers (0 to 255).
struct DKColorARGB {
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Per-channel differences used by colour animation.
struct DKColorOffset {
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
};

// A colour with its components inline: kinds 1 to 3 use ints (gray; red,
// green, blue; alpha, red, green, blue), kinds 4 to 6 use reals (red, green,
// blue; cyan, magenta, yellow, black; alpha, cyan, magenta, yellow, black).
struct DKColorValue {
    int32_t kind;
    int32_t bits;
    union {
        int32_t ints[4];
        double reals[5];
    };
};

// Frees the components array and sets it to null.
void DKColorRelease(__DK_COLOR& color);
// Copies kind, bits, count, cache and the components array; self-assignment
// does nothing.
void DKColorAssign(__DK_COLOR& target, const __DK_COLOR& source);

// Reads the text form into color. Null when text or color is null or the
// text is shorter than 3 characters; an unknown kind letter leaves the colour
// unchanged (and returns it). Missing components read as 0.
__DK_COLOR* ParseDKColor(const wchar_t* text, __DK_COLOR* color);
// Writes the text form; with a reference colour, in the reference's kind and
// bit depth. Kinds without a text form give an empty text.
void DKColorToText(const __DK_COLOR& color, CUnicodeString& out,
                   const __DK_COLOR* reference = nullptr);

// Recomputes the cached colour from the components read at depth bits
// (1 to 16; other depths count as 8). Too few components give 0.
void DKColorUpdateRGB(__DK_COLOR& color, int32_t bits);

void DKColorSetRGB(int32_t red, int32_t green, int32_t blue, __DK_COLOR& color, int32_t bits);
void DKColorSetARGB(int32_t alpha, int32_t red, int32_t green, int32_t blue, __DK_COLOR& color,
                    int32_t bits);
inline void DKColorSetARGB(const DKColorARGB& argb, __DK_COLOR& color, int32_t bits)
{
    DKColorSetARGB(argb.alpha, argb.red, argb.green, argb.blue, color, bits);
}
void DKColorSetCMYK(double cyan, double magenta, double yellow, double black, __DK_COLOR& color);
void DKColorSetACMYK(double alpha, double cyan, double magenta, double yellow, double black,
                     __DK_COLOR& color);

void DKColorGetARGB(const __DK_COLOR& color, int32_t* alpha, int32_t* red, int32_t* green,
                    int32_t* blue);
inline void DKColorGetARGB(const __DK_COLOR& color, DKColorARGB& out)
{
    DKColorGetARGB(color, &out.alpha, &out.red, &out.green, &out.blue);
}

// Kinds 1 to 6 replace the colour; other kinds leave it unchanged.
void DKColorFromValue(const DKColorValue& value, __DK_COLOR& color);
// The colour in its own kind and depth, derived from the cached channels.
void DKColorToValue(const __DK_COLOR& color, DKColorValue& value);

// A kind-2, depth-8 colour without components whose cache is color's plus
// the offsets, each channel clamped to 0 to 255.
__DK_COLOR DKColorAddOffset(const __DK_COLOR& color, const DKColorOffset& offsets);
// a - b per cached channel.
DKColorOffset DKColorDifference(const __DK_COLOR& a, const __DK_COLOR& b);
// Each offset times factor, truncated towards zero.
DKColorOffset ScaleColorOffset(const DKColorOffset& offsets, double factor);

// Base64 for the document model: standard alphabet, padded, one line.
// Results: 0 success, 5 bad arguments, 2100 when the conversion fails. On
// failure the output pointer is null and the length 0.
class CXPLBase64 {
public:
    enum : int {
        kOK = 0,
        kErrArgument = 5,
        kErrFailed = 2100,
    };

    CXPLBase64() {}
    ~CXPLBase64() {}

    // A new[] buffer of the decoded bytes plus one trailing 0 byte; the
    // length excludes that byte. White space in the text is skipped.
    int Decode(const char* text, int length, unsigned char** output, int* outputLength);
    // A new[] buffer holding the text and a terminator; the length excludes it.
    int Encode(const unsigned char* data, int length, char** output, int* outputLength);
    int EncodeToString(const unsigned char* data, int length, CUnicodeString& output);
};
