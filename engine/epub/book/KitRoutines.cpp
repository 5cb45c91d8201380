/*
 * Holds the kit's stateless text and ordering helpers, which work only on their arguments.
 * Reference resolving is pure string work: it never checks that the resulting path exists, so that
 * is left to the caller. White space is collapsed within the caller's own buffer, with one flag
 * carrying the state from one piece of text to the next. The border ordering compares the cheap
 * fields first and reaches the width only when all of them are equal.
 */
#include "epub/book/KitRoutines.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool BeginsWith(const CUnicodeString& text, const wchar_t* prefix)
{
    const size_t n = std::wcslen(prefix);
    return text.GetLength() >= n && std::wmemcmp(text.GetBuffer(), prefix, n) == 0;
}

// The text before the last "/" of path, or empty when path has no "/" after
// its first character.
CUnicodeString FolderOf(const CUnicodeString& path)
{
    const int32_t slash = path.ReverseFind(L'/');
    return slash > 0 ? path.Left(static_cast<uint32_t>(slash)) : CUnicodeString();
}

bool IsWhiteSpace(wchar_t ch)
{
    return ch >= 0x01 && ch <= 0x20;
}

constexpr wchar_t kSoftHyphen = 0x00AD;

// The width key of an explicit border width: the width rounded to 0.0001,
// with a value that is not a number below every other.
double WidthKey(double value)
{
    if (std::isnan(value))
        return -std::numeric_limits<double>::infinity();
    return std::round(value * 10000.0);
}

}  // namespace

int ResolveReference(CUnicodeString& result, const CUnicodeString& reference,
                     const CUnicodeString& basePath)
{
    if (!reference.IsEmpty() &&
        (reference.Find(L"://") > 0 || BeginsWith(reference, L"mailto:") || reference[0] == L'#')) {
        result = reference;
        return kEKReferenceUnchanged;
    }
    if (reference[0] == L'/') {
        result = reference;
        return kEKReferenceInBook;
    }

    CUnicodeString dir = FolderOf(basePath);
    CUnicodeString rest = reference;
    for (;;) {
        // The search starts at index 1, so a slash at the front of rest never yields an empty
        // segment.
        const int32_t slash = rest.Find(L'/', 1);
        if (slash < 0)
            break;
        const CUnicodeString segment = rest.Left(static_cast<uint32_t>(slash));
        const bool up = segment == L"..";
        // The first ordinary segment ends the folding. With base "OEBPS/text/ch1.xhtml", the
        // reference "../img/a.png" turns the folder "OEBPS/text" into "OEBPS", stops at "img" and
        // gives "OEBPS/img/a.png".
        if (!up && !(segment == L"."))
            break;
        rest = rest.Mid(static_cast<uint32_t>(slash) + 1, rest.GetLength() - slash - 1);
        if (up)
            dir = FolderOf(dir);
    }
    result = dir.IsEmpty() ? rest : dir + L"/" + rest;
    return kEKReferenceInBook;
}

int32_t CollapseWhitespace(wchar_t* text, int32_t length, int32_t mode, bool* followsText)
{
    (void)length;
    if (!text || !*text)
        return 0;
    const bool keepLineBreaks = mode == kEKWhiteSpacePreLine;
    int32_t out = 0;
    bool inRun = false;
    bool atStart = true;
    // Writing in place works because out never passes in: a pending space stands for at least one
    // character already read. With followsText false, "  a \t b" becomes "a b" and 3 is returned.
    for (const wchar_t* in = text; *in; ++in) {
        const wchar_t ch = *in;
        const bool lineBreak = keepLineBreaks && (ch == L'\n' || ch == L'\r');
        if (IsWhiteSpace(ch) && !lineBreak) {
            inRun = true;
            continue;
        }
        if (inRun) {
            // A run at the very start is dropped unless the text continues
            // visible text.
            if (!atStart || (followsText && *followsText))
                text[out++] = L' ';
            inRun = false;
        }
        // A soft hyphen also ends the start of the text, although it is not written, so a run
        // after it is kept as a space.
        atStart = false;
        if (ch != kSoftHyphen)
            text[out++] = ch;
    }
    if (inRun && (!atStart || (followsText && *followsText)))
        text[out++] = L' ';
    text[out] = 0;
    if (followsText && out > 0)
        *followsText = text[out - 1] > 0x20;
    return out;
}

bool EKBorderAppearanceLess(const EKBorderAppearance& a, const EKBorderAppearance& b)
{
    if (a.borderStyle != b.borderStyle)
        return a.borderStyle < b.borderStyle;
    if (a.widthKind != b.widthKind)
        return a.widthKind < b.widthKind;
    // Byte order is not numeric order, but a map needs only a consistent one.
    const int byColor = std::memcmp(&a.color, &b.color, sizeof(EKColor));
    if (byColor != 0)
        return byColor < 0;
    if (a.widthKind != kEKBorderWidthLength)
        return false;
    if (a.widthLength.unit != b.widthLength.unit)
        return a.widthLength.unit < b.widthLength.unit;
    // Widths 0.50001 and 0.50004 both round to the key 5000 and so share one map entry.
    return WidthKey(a.widthLength.value) < WidthKey(b.widthLength.value);
}
