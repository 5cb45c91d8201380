/*
 * Keeps a colour as an array of components in its own kind together with a cached 8-bit ARGB
 * value, and converts between these, a bracketed text form and an inline record. Setters, the
 * parser and DKColorFromValue store the components and then refresh the cache; the getter, the
 * offsets and conversions to another kind read only the cache. Code that changes components
 * directly must therefore call DKColorUpdateRGB afterwards. When an array cannot be allocated, the
 * colour simply has no components. CXPLBase64 is separate: it copies the crypto library's results
 * into new[] arrays.
 */
#include "foundation/ColorValue.h"

#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"
#include "crypto/XSLCrypto.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string.h>
#include <cwchar>
#include <new>
#include <string>

namespace {

// Depends on the numeric order of the kinds: one inserted between gray and ARGB would be stored as
// integers.
bool IsIntegerKind(int32_t kind)
{
    return kind >= kDKColorGray && kind <= kDKColorARGB;
}

bool IsFractionKind(int32_t kind)
{
    return kind >= kDKColorScRGB && kind <= kDKColorACMYK;
}

// Bytes per component of a kind; 0 for kinds without components.
size_t ComponentSize(int32_t kind)
{
    if (IsIntegerKind(kind))
        return sizeof(int32_t);
    if (IsFractionKind(kind))
        return sizeof(double);
    return 0;
}

// Components are kept in untyped storage so that releasing them does not
// depend on the kind the colour has at that moment (callers may change the
// kind of a colour that still holds an array).
void* AllocComponents(size_t bytes)
{
    // Returns null on failure instead of throwing; the callers then carry on with a colour that
    // has no array.
    return ::operator new[](bytes, std::nothrow);
}

void FreeComponents(void* components)
{
    ::operator delete[](components);
}

// Replaces the colour's array by a zeroed one of count components of kind.
// On allocation failure the colour has no components.
bool ResetComponents(__DK_COLOR& color, int32_t kind, int32_t count)
{
    // The old array goes before the arguments are checked, so every failure leaves the colour
    // empty. color.kind is not set here; that is the caller's part.
    DKColorRelease(color);
    color.count = 0;
    const size_t size = ComponentSize(kind);
    if (size == 0 || count <= 0)
        return false;
    const size_t bytes = size * static_cast<size_t>(count);
    void* block = AllocComponents(bytes);
    if (!block)
        return false;
    // The parser counts on this: components whose fields are missing keep the value 0.
    std::memset(block, 0, bytes);
    color.components = block;
    color.count = count;
    return true;
}

// Number of components actually held (0 without an array).
int32_t HeldCount(const __DK_COLOR& color)
{
    // The pointer is tested as well because DKColorRelease clears it but leaves count as it was.
    return color.components && color.count > 0 ? color.count : 0;
}

// A missing component reads as 0. The storage carries no type, so the caller must have checked
// that the kind is an integer one, and for RealAt a fractional one.
int32_t IntAt(const __DK_COLOR& color, int32_t index)
{
    return index < HeldCount(color) ? color.Ints()[index] : 0;
}

double RealAt(const __DK_COLOR& color, int32_t index)
{
    return index < HeldCount(color) ? color.Reals()[index] : 0.0;
}

// Depths outside 1 to 16 count as 8, as in the cache computation.
int32_t EffectiveDepth(int32_t bits)
{
    return bits >= 1 && bits <= 16 ? bits : 8;
}

// Takes 64 bits so that scaled components and channel sums reach the clamp without having
// overflowed.
uint32_t ClampByte(int64_t value)
{
    if (value < 0)
        return 0;
    if (value > 255)
        return 255;
    return static_cast<uint32_t>(value);
}

// Clamped to 0..255 and truncated; NaN gives 0.
uint32_t ClampByte(double value)
{
    // Written as a negation because NaN fails every comparison; value <= 0.0 would let it through
    // to the cast.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<uint32_t>(value);
}

// Each argument must already be within 0 to 255, or it would spill into the channel above. Opaque
// red packs to 0xFFFF0000.
uint32_t PackARGB(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Cached channels of a CMYK colour: red = (1 - cyan) x 255 x (1 - black), ...
uint32_t CMYKToRGB(double cyan, double magenta, double yellow, double black)
{
    // With cyan 0 and black 0.5 this is 127.5, cut to 127. Inks outside 0 to 1 end up at the
    // limits of the channel.
    const uint32_t red = ClampByte((1.0 - cyan) * 255.0 * (1.0 - black));
    const uint32_t green = ClampByte((1.0 - magenta) * 255.0 * (1.0 - black));
    const uint32_t blue = ClampByte((1.0 - yellow) * 255.0 * (1.0 - black));
    // Alpha stays 0 so that callers can or in their own.
    return PackARGB(0, red, green, blue);
}

// Shifts an integer component from one depth to another (both 1 to 16).
uint32_t ShiftDepth(int32_t value, int32_t from, int32_t to)
{
    // Moves bits without rescaling: 0xAB from 8 to 4 bits gives 0xA, and 0xF from 4 to 8 bits
    // gives 0xF0. The value must not be negative.
    const uint32_t bits = static_cast<uint32_t>(value);
    if (to > from)
        return bits << (to - from);
    return bits >> (from - to);
}

uint32_t Gray(const __DK_COLOR& color, int32_t depth)
{
    const double max = static_cast<double>((1u << depth) - 1);
    // The weights add up to 1, so the result stays within the depth's range. Pure green at 8 bits
    // gives 0.71516 * 255 = 182.4, cut to 182.
    const double luma = 0.212671 * color.Red() + 0.71516 * color.Green() + 0.072169 * color.Blue();
    return static_cast<uint32_t>(max * luma / 255.0);
}

// An 8-bit cached channel at another depth.
uint32_t ChannelAtDepth(uint8_t channel, int32_t depth)
{
    return ShiftDepth(channel, 8, depth);
}

// Cyan, magenta, yellow and black from the cached channels.
void CMYKFromCache(const __DK_COLOR& color, double cmyk[4])
{
    // The strongest channel sets black, and the other inks are measured against it. Channels 200,
    // 100 and 50 give cyan 0, magenta 0.5, yellow 0.75 and black 55 / 255. CMYKToRGB undoes this
    // apart from rounding.
    const int red = color.Red();
    const int green = color.Green();
    const int blue = color.Blue();
    int max = red > green ? red : green;
    if (blue > max)
        max = blue;
    // Black has no strongest channel to divide by; its inks are 0 and its black is 1.
    if (max == 0) {
        cmyk[0] = cmyk[1] = cmyk[2] = 0.0;
    } else {
        cmyk[0] = static_cast<double>(max - red) / max;
        cmyk[1] = static_cast<double>(max - green) / max;
        cmyk[2] = static_cast<double>(max - blue) / max;
    }
    cmyk[3] = static_cast<double>(255 - max) / 255.0;
}

// " #" and upper-case hexadecimal digits.
void AppendHex(CUnicodeString& out, uint32_t value)
{
    std::wstring text = L" #";
    AppendNumberText(text, HexText(value));
    out += text.c_str();
}

// A space and the value with six decimals.
void AppendFraction(CUnicodeString& out, double value)
{
    std::wstring text = L" ";
    AppendNumberText(text, FixedText(value, 6));
    out += text.c_str();
}

// The opening bracket is part of the letters; the writers add the closing one. Null marks a kind
// without a text form, which DKColorToText tests before it calls a writer.
const wchar_t* KindLetters(int32_t kind)
{
    switch (kind) {
    case kDKColorGray:
        return L"[G";
    case kDKColorRGB:
        return L"[R";
    case kDKColorARGB:
        return L"[AR";
    case kDKColorScRGB:
        return L"[SC";
    case kDKColorCMYK:
        return L"[C";
    case kDKColorACMYK:
        return L"[AC";
    default:
        return nullptr;
    }
}

// Components written by each kind's text form.
int32_t WrittenCount(int32_t kind)
{
    // Indexed by the kind's number, so a new kind needs an entry at the matching place here and in
    // ParsedCount.
    static const int32_t counts[] = {0, 1, 3, 4, 3, 4, 5};
    return kind >= 0 && kind <= kDKColorACMYK ? counts[kind] : 0;
}

// Components read by the parser for each kind (the scRGB form carries three
// numbers; its fourth component reads as 0).
int32_t ParsedCount(int32_t kind)
{
    static const int32_t counts[] = {0, 1, 3, 4, 4, 4, 5};
    return kind >= 0 && kind <= kDKColorACMYK ? counts[kind] : 0;
}

// The text form of `kind` derived from the cached 8-bit channels at depth.
void CachedToText(const __DK_COLOR& color, int32_t kind, int32_t depth, CUnicodeString& out)
{
    // The caller must have checked that the kind has letters.
    out = KindLetters(kind);
    switch (kind) {
    case kDKColorGray:
        AppendHex(out, Gray(color, depth));
        break;
    case kDKColorARGB:
        AppendHex(out, ChannelAtDepth(color.Alpha(), depth));
        // Alpha is written first; the three colour channels follow as for plain RGB.
        [[fallthrough]];
    case kDKColorRGB:
        AppendHex(out, ChannelAtDepth(color.Red(), depth));
        AppendHex(out, ChannelAtDepth(color.Green(), depth));
        AppendHex(out, ChannelAtDepth(color.Blue(), depth));
        break;
    case kDKColorScRGB:
        AppendFraction(out, color.Red() / 255.0);
        AppendFraction(out, color.Green() / 255.0);
        AppendFraction(out, color.Blue() / 255.0);
        break;
    case kDKColorACMYK:
        AppendFraction(out, color.Alpha() / 255.0);
        [[fallthrough]];
    case kDKColorCMYK: {
        double cmyk[4];
        CMYKFromCache(color, cmyk);
        for (double value : cmyk)
            AppendFraction(out, value);
        break;
    }
    default:
        return;
    }
    out += L"]";
}

// An integer component within the range of its depth (1 to 16), as the
// cache takes it: a component beyond it draws as the range's end.
int32_t ClampToDepth(int32_t value, int32_t bits)
{
    // At 8 bits, max is 255: -5 becomes 0 and 300 becomes 255.
    const int32_t max = (int32_t{1} << bits) - 1;
    return value < 0 ? 0 : value > max ? max : value;
}

// The colour's own components in its text form, integers moved to depth.
// Integers outside their depth's range are written clamped to it: the text
// form reads at most two hexadecimal digits, so a component written as
// stored (300 as #12C) would read back as another colour (#12).
void ComponentsToText(const __DK_COLOR& color, int32_t depth, CUnicodeString& out)
{
    out = KindLetters(color.kind);
    const int32_t written = WrittenCount(color.kind);
    const int32_t own = EffectiveDepth(color.bits);
    for (int32_t i = 0; i < written; ++i) {
        // The clamp comes before the shift, which works on unsigned bits and would turn a negative
        // component into a huge number. A 4-bit 15 written at depth 8 becomes 240.
        if (IsIntegerKind(color.kind))
            AppendHex(out, ShiftDepth(ClampToDepth(IntAt(color, i), own), own, depth));
        else
            AppendFraction(out, RealAt(color, i));
    }
    out += L"]";
}

// Only A needs its second letter, which tells ACMYK and ARGB apart; with any other letter after it
// the kind is RGB. Lower-case letters are not recognised.
int32_t KindFromLetters(wchar_t first, wchar_t second)
{
    switch (first) {
    case L'A':
        if (second == L'C')
            return kDKColorACMYK;
        if (second == L'R')
            return kDKColorARGB;
        return kDKColorRGB;
    case L'S':
        return kDKColorScRGB;
    case L'G':
        return kDKColorGray;
    case L'R':
        return kDKColorRGB;
    case L'C':
        return kDKColorCMYK;
    default:
        return kDKColorNone;
    }
}

// Casting a double outside the int range is undefined, so the limits are handled first, and NaN,
// the one value unequal to itself, gives 0. The cast cuts towards zero: -2.7 becomes -2.
int32_t TruncateToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

// ---- Value semantics ----------------------------------------------------

__DK_COLOR::__DK_COLOR(const __DK_COLOR& other)
{
    // DKColorAssign first frees the target's array, so components must already be null when this
    // body runs.
    DKColorAssign(*this, other);
}

// Takes over the array and empties the source, so that just one of the two frees it. The source
// keeps its kind and cached channels.
__DK_COLOR::__DK_COLOR(__DK_COLOR&& other) noexcept
    : kind(other.kind), bits(other.bits), components(other.components), count(other.count),
      argb(other.argb)
{
    other.components = nullptr;
    other.count = 0;
}

__DK_COLOR& __DK_COLOR::operator=(const __DK_COLOR& other)
{
    DKColorAssign(*this, other);
    return *this;
}

__DK_COLOR& __DK_COLOR::operator=(__DK_COLOR&& other) noexcept
{
    // Without this test, moving a colour onto itself would free the array and then lose it.
    if (this != &other) {
        FreeComponents(components);
        kind = other.kind;
        bits = other.bits;
        components = other.components;
        count = other.count;
        argb = other.argb;
        other.components = nullptr;
        other.count = 0;
    }
    return *this;
}

__DK_COLOR::~__DK_COLOR()
{
    DKColorRelease(*this);
}

// Kind, count and cached channels stay as they are. Clearing the pointer makes a repeated release
// harmless and lets HeldCount report 0.
void DKColorRelease(__DK_COLOR& color)
{
    FreeComponents(color.components);
    color.components = nullptr;
}

void DKColorAssign(__DK_COLOR& target, const __DK_COLOR& source)
{
    // Assigning a colour to itself would otherwise free the array it is about to copy.
    if (&target == &source)
        return;
    DKColorRelease(target);
    target.kind = source.kind;
    target.bits = source.bits;
    target.count = source.count;
    target.argb = source.argb;
    const size_t size = ComponentSize(source.kind);
    if (size == 0 || source.count <= 0 || !source.components)
        return;
    const size_t bytes = size * static_cast<size_t>(source.count);
    void* block = AllocComponents(bytes);
    if (!block) {
        // The copy keeps the kind and cached channels, so it still draws in the right colour, but
        // it owns no components.
        target.count = 0;
        return;
    }
    std::memcpy(block, source.components, bytes);
    target.components = block;
}

// ---- Cache --------------------------------------------------------------

void DKColorUpdateRGB(__DK_COLOR& color, int32_t bits)
{
    // A colour without a known kind, or with fewer components than its kind needs, keeps this
    // value, transparent black.
    color.argb = 0;
    const int32_t held = HeldCount(color);
    if (IsIntegerKind(color.kind)) {
        const int64_t max = bits >= 1 && bits <= 16 ? (int64_t{1} << bits) - 1 : 255;
        auto scaled = [&](int32_t index) {
            // Widened first, because a large component times 255 can exceed 32 bits. At 10 bits,
            // 512 becomes 512 * 255 / 1023 = 127. Results beyond the range are clamped here, while
            // the component itself stays as stored.
            return ClampByte(static_cast<int64_t>(color.Ints()[index]) * 255 / max);
        };
        if (color.kind == kDKColorGray && held >= 1) {
            const uint32_t gray = scaled(0);
            color.argb = PackARGB(255, gray, gray, gray);
        } else if (color.kind == kDKColorRGB && held >= 3) {
            color.argb = PackARGB(255, scaled(0), scaled(1), scaled(2));
        } else if (color.kind == kDKColorARGB && held >= 4) {
            color.argb = PackARGB(scaled(0), scaled(1), scaled(2), scaled(3));
        }
        // Integer kinds must stop here, since below this point the same storage is read as
        // doubles.
        return;
    }
    const double* c = color.Reals();
    // The count is tested before any component is read, because c is null for a colour without an
    // array.
    if (color.kind == kDKColorScRGB && held >= 3) {
        color.argb = PackARGB(255, ClampByte(c[0] * 255.0), ClampByte(c[1] * 255.0),
                              ClampByte(c[2] * 255.0));
    } else if (color.kind == kDKColorCMYK && held >= 4) {
        color.argb = PackARGB(255, 0, 0, 0) | CMYKToRGB(c[0], c[1], c[2], c[3]);
    } else if (color.kind == kDKColorACMYK && held >= 5) {
        color.argb = PackARGB(ClampByte(c[0] * 255.0), 0, 0, 0) | CMYKToRGB(c[1], c[2], c[3], c[4]);
    }
}

// ---- Text form ----------------------------------------------------------

__DK_COLOR* ParseDKColor(const wchar_t* text, __DK_COLOR* color)
{
    if (!text || !color)
        return nullptr;
    CUnicodeString body(text);
    const uint32_t length = body.GetLength();
    if (length < 3)
        return nullptr;
    // The brackets are optional: "[R #FF #80 #10]" and "R #FF #80 #10" parse alike.
    if (body.GetAt(0) == L'[' && body.GetAt(length - 1) == L']')
        body = body.Mid(1, length - 2);

    const int32_t kind = KindFromLetters(body.GetAt(0), body.GetAt(1));
    // With unknown letters the colour comes back untouched and not null, so the result alone does
    // not show that anything was parsed.
    if (kind == kDKColorNone)
        return color;

    DKColorRelease(*color);
    color->count = 0;
    color->kind = kDKColorNone;
    // Hexadecimal fields carry at most two digits, so parsed components count as 8-bit.
    color->bits = 8;

    const int32_t wanted = ParsedCount(kind);
    if (ResetComponents(*color, kind, wanted)) {
        CUnicodeString field;
        for (int32_t i = 0; i < wanted; ++i) {
            // Field 1 holds the kind letters; a missing field reads as 0.
            if (body.GetField(L" ", i + 2, field) != 0)
                break;
            const wchar_t* digits = field.GetBuffer();
            // A field without the mark is read as a decimal number.
            const bool hex = digits[0] == L'#';
            if (IsIntegerKind(kind)) {
                color->Ints()[i] = hex ? ParseHexByte(digits + 1) : ParseInt(digits);
            } else {
                color->Reals()[i] = hex ? ParseHexByte(digits + 1) : ParseDouble(digits);
            }
        }
    }
    // Must come before the cache update, which picks its formula by kind. It is set even when the
    // array could not be allocated; the cache is then 0.
    color->kind = kind;
    DKColorUpdateRGB(*color, 8);
    return color;
}

void DKColorToText(const __DK_COLOR& color, CUnicodeString& out, const __DK_COLOR* reference)
{
    out.Empty();
    // The reference supplies only the kind and depth to write in, not any colour values. Without
    // one, the colour's own kind is written at 8 bits.
    const int32_t depth = EffectiveDepth(reference ? reference->bits : 8);
    const int32_t kind = reference ? reference->kind : color.kind;
    // The stored components are preferred because the cache holds only 8 bits per channel; it
    // serves when the kind changes or no array is held.
    if (kind == color.kind && HeldCount(color) > 0 && KindLetters(kind)) {
        ComponentsToText(color, depth, out);
        return;
    }
    // A kind without letters leaves out empty.
    if (KindLetters(kind))
        CachedToText(color, kind, depth, out);
}

// ---- Setters and getters ------------------------------------------------

void DKColorSetRGB(int32_t red, int32_t green, int32_t blue, __DK_COLOR& color, int32_t bits)
{
    // Kind must be set before DKColorUpdateRGB reads it. Components are stored as given: red 300
    // at 8 bits stays 300 in the array and is cached as 255. Without an array the cache becomes 0.
    color.kind = kDKColorRGB;
    color.bits = bits;
    if (ResetComponents(color, kDKColorRGB, 3)) {
        color.Ints()[0] = red;
        color.Ints()[1] = green;
        color.Ints()[2] = blue;
    }
    DKColorUpdateRGB(color, bits);
}

void DKColorSetARGB(int32_t alpha, int32_t red, int32_t green, int32_t blue, __DK_COLOR& color,
                    int32_t bits)
{
    color.kind = kDKColorARGB;
    color.bits = bits;
    if (ResetComponents(color, kDKColorARGB, 4)) {
        // Alpha comes first, the order in which the cache update and the text form read it.
        color.Ints()[0] = alpha;
        color.Ints()[1] = red;
        color.Ints()[2] = green;
        color.Ints()[3] = blue;
    }
    DKColorUpdateRGB(color, bits);
}

void DKColorSetCMYK(double cyan, double magenta, double yellow, double black, __DK_COLOR& color)
{
    color.kind = kDKColorCMYK;
    color.bits = 8;
    if (ResetComponents(color, kDKColorCMYK, 4)) {
        double* c = color.Reals();
        c[0] = cyan;
        c[1] = magenta;
        c[2] = yellow;
        c[3] = black;
    }
    // Worked out from the arguments rather than the array, so the cached colour is right even if
    // the allocation failed.
    color.argb = PackARGB(255, 0, 0, 0) | CMYKToRGB(cyan, magenta, yellow, black);
}

void DKColorSetACMYK(double alpha, double cyan, double magenta, double yellow, double black,
                     __DK_COLOR& color)
{
    color.kind = kDKColorACMYK;
    color.bits = 8;
    if (ResetComponents(color, kDKColorACMYK, 5)) {
        double* c = color.Reals();
        c[0] = alpha;
        c[1] = cyan;
        c[2] = magenta;
        c[3] = yellow;
        c[4] = black;
    }
    color.argb = PackARGB(ClampByte(alpha * 255.0), 0, 0, 0) | CMYKToRGB(cyan, magenta, yellow, black);
}

// Gives the cached 8-bit channels whatever the kind or depth; a null pointer skips that channel.
void DKColorGetARGB(const __DK_COLOR& color, int32_t* alpha, int32_t* red, int32_t* green,
                    int32_t* blue)
{
    if (alpha)
        *alpha = color.Alpha();
    if (red)
        *red = color.Red();
    if (green)
        *green = color.Green();
    if (blue)
        *blue = color.Blue();
}

// ---- Inline record ------------------------------------------------------

void DKColorFromValue(const DKColorValue& value, __DK_COLOR& color)
{
    switch (value.kind) {
    case kDKColorGray:
    case kDKColorRGB:
    case kDKColorARGB:
    case kDKColorScRGB: {
        // This makes 3 components for scRGB where the parser makes 4; the cache needs only the
        // first 3.
        const int32_t wanted = WrittenCount(value.kind);
        color.kind = value.kind;
        color.bits = value.bits;
        if (ResetComponents(color, value.kind, wanted)) {
            for (int32_t i = 0; i < wanted; ++i) {
                if (value.kind == kDKColorScRGB)
                    color.Reals()[i] = value.reals[i];
                else
                    color.Ints()[i] = value.ints[i];
            }
        }
        DKColorUpdateRGB(color, value.bits);
        break;
    }
    case kDKColorCMYK:
        // The CMYK setters fix the depth at 8, so value.bits plays no part for these two kinds.
        DKColorSetCMYK(value.reals[0], value.reals[1], value.reals[2], value.reals[3], color);
        break;
    case kDKColorACMYK:
        DKColorSetACMYK(value.reals[0], value.reals[1], value.reals[2], value.reals[3],
                        value.reals[4], color);
        break;
    // An unknown kind leaves the colour as it was.
    default:
        break;
    }
}

void DKColorToValue(const __DK_COLOR& color, DKColorValue& value)
{
    // Slots that the kind does not use read as 0.
    std::memset(&value, 0, sizeof value);
    value.kind = color.kind;
    value.bits = color.bits;
    // The numbers come from the 8-bit cache and are shifted to the colour's depth, so they can
    // differ from the stored components: a 10-bit red of 1023 is cached as 255 and comes out as
    // 255 << 2 = 1020.
    const int32_t depth = EffectiveDepth(color.bits);
    switch (color.kind) {
    case kDKColorGray:
        value.ints[0] = static_cast<int32_t>(Gray(color, depth));
        break;
    case kDKColorRGB:
        value.ints[0] = static_cast<int32_t>(ChannelAtDepth(color.Red(), depth));
        value.ints[1] = static_cast<int32_t>(ChannelAtDepth(color.Green(), depth));
        value.ints[2] = static_cast<int32_t>(ChannelAtDepth(color.Blue(), depth));
        break;
    case kDKColorARGB:
        value.ints[0] = static_cast<int32_t>(ChannelAtDepth(color.Alpha(), depth));
        value.ints[1] = static_cast<int32_t>(ChannelAtDepth(color.Red(), depth));
        value.ints[2] = static_cast<int32_t>(ChannelAtDepth(color.Green(), depth));
        value.ints[3] = static_cast<int32_t>(ChannelAtDepth(color.Blue(), depth));
        break;
    case kDKColorScRGB:
        value.reals[0] = color.Red() / 255.0;
        value.reals[1] = color.Green() / 255.0;
        value.reals[2] = color.Blue() / 255.0;
        break;
    case kDKColorCMYK:
        CMYKFromCache(color, value.reals);
        break;
    case kDKColorACMYK:
        value.reals[0] = color.Alpha() / 255.0;
        // Alpha takes slot 0, so the four inks move up by one, as DKColorSetACMYK orders them.
        CMYKFromCache(color, value.reals + 1);
        break;
    default:
        break;
    }
}

// ---- Offsets ------------------------------------------------------------

__DK_COLOR DKColorAddOffset(const __DK_COLOR& color, const DKColorOffset& offsets)
{
    // The result has cached channels but no array, so its text form is written from the cache.
    // Calling DKColorUpdateRGB on it would clear the colour to 0.
    __DK_COLOR result;
    result.kind = kDKColorRGB;
    result.bits = 8;
    auto add = [](uint8_t channel, int32_t offset) {
        // The sum is formed in 64 bits, so even an extreme offset is clamped and does not
        // overflow: 250 + 10 gives 255.
        return ClampByte(static_cast<int64_t>(channel) + offset);
    };
    result.argb = PackARGB(add(color.Alpha(), offsets.alpha), add(color.Red(), offsets.red),
                           add(color.Green(), offsets.green), add(color.Blue(), offsets.blue));
    return result;
}

// Each result lies between -255 and 255. Adding the difference to b with DKColorAddOffset gives
// back a's channels.
DKColorOffset DKColorDifference(const __DK_COLOR& a, const __DK_COLOR& b)
{
    DKColorOffset d;
    d.alpha = a.Alpha() - b.Alpha();
    d.red = a.Red() - b.Red();
    d.green = a.Green() - b.Green();
    d.blue = a.Blue() - b.Blue();
    return d;
}

// Cuts towards zero in both directions: 5 and -5 scaled by 0.5 give 2 and -2.
DKColorOffset ScaleColorOffset(const DKColorOffset& offsets, double factor)
{
    DKColorOffset s;
    s.alpha = TruncateToInt(offsets.alpha * factor);
    s.red = TruncateToInt(offsets.red * factor);
    s.green = TruncateToInt(offsets.green * factor);
    s.blue = TruncateToInt(offsets.blue * factor);
    return s;
}

// ---- Base64 -------------------------------------------------------------

int CXPLBase64::Decode(const char* text, int length, unsigned char** output, int* outputLength)
{
    // Both outputs are cleared before the checks, so a failed call leaves null and 0 behind. On
    // success the caller owns the array and releases it with delete[].
    if (output)
        *output = nullptr;
    if (outputLength)
        *outputLength = 0;
    if (!text || length < 1 || !output || !outputLength)
        return kErrArgument;
    unsigned char* decoded = nullptr;
    int decodedLength = 0;
    if (CryptoBase64Decode(text, length, &decoded, &decodedLength) != kCryptoOK ||
        decodedLength < 0) {
        // The codec may have set its pointer before it failed; free ignores null.
        std::free(decoded);
        return kErrFailed;
    }
    // The extra byte holds a terminating zero that the reported length leaves out. An empty result
    // still gets an array, so success always yields a non-null pointer.
    auto* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(decodedLength) + 1];
    if (!buffer) {
        std::free(decoded);
        return kErrFailed;
    }
    if (decodedLength > 0)
        std::memcpy(buffer, decoded, static_cast<size_t>(decodedLength));
    buffer[decodedLength] = 0;
    // The codec carries key material too: its scratch copy is wiped.
    if (decoded != nullptr && decodedLength > 0)
        explicit_bzero(decoded, static_cast<size_t>(decodedLength));
    std::free(decoded);
    *output = buffer;
    *outputLength = decodedLength;
    return kOK;
}

int CXPLBase64::Encode(const unsigned char* data, int length, char** output, int* outputLength)
{
    if (output)
        *output = nullptr;
    if (outputLength)
        *outputLength = 0;
    if (!data || length < 1 || !output || !outputLength)
        return kErrArgument;
    char* encoded = nullptr;
    int encodedLength = 0;
    if (CryptoBase64Encode(data, length, 0, &encoded, &encodedLength) != kCryptoOK || !encoded ||
        encodedLength < 0) {
        std::free(encoded);
        return kErrFailed;
    }
    auto* buffer = new (std::nothrow) char[static_cast<size_t>(encodedLength) + 1];
    if (!buffer) {
        std::free(encoded);
        return kErrFailed;
    }
    std::memcpy(buffer, encoded, static_cast<size_t>(encodedLength));
    buffer[encodedLength] = 0;
    // A plain memset just before free could be optimised away; explicit_bzero is not.
    explicit_bzero(encoded, static_cast<size_t>(encodedLength));
    std::free(encoded);
    *output = buffer;
    *outputLength = encodedLength;
    return kOK;
}

// On failure the error code is passed on, output stays unchanged and there is nothing to free,
// since Encode has left text null.
int CXPLBase64::EncodeToString(const unsigned char* data, int length, CUnicodeString& output)
{
    char* text = nullptr;
    int textLength = 0;
    const int rc = Encode(data, length, &text, &textLength);
    if (rc != kOK)
        return rc;
    // No length is passed, so this depends on the zero that Encode puts after the text.
    output = text;
    delete[] text;
    return kOK;
}
