#include "epub/layout/EKContentProvider.h"

#include "epub/layout/EKLayoutProcessor.h"

namespace {

bool IsUpperCase(int32_t ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsAsciiLetter(int32_t ch) { return EKContentProvider::IsLowerCase(ch) || IsUpperCase(ch); }

}  // namespace

int32_t EKContentProvider::CharsetOf(int32_t ch)
{
    if (ch < 0x0780 || (ch >= 0x1D00 && ch < 0x2DE0))
        return kEKPieceCharsetLatin;
    return kEKPieceCharsetGB;
}

bool EKContentProvider::TransformChanges(const wchar_t* text, int32_t length, int32_t transform)
{
    if (!text)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t ch = int32_t(text[i]);
        switch (transform) {
        case kEKTransformUppercase:
            if (IsLowerCase(ch))
                return true;
            break;
        case kEKTransformLowercase:
            if (IsUpperCase(ch))
                return true;
            break;
        default:
            if (IsAsciiLetter(ch))
                return true;
            break;
        }
    }
    return false;
}

void EKContentProvider::ApplyTransform(wchar_t* text, int32_t length, int32_t transform,
                                       const CEKLayoutProcessor& layout)
{
    if (!text)
        return;
    bool wordStart = true;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t ch = int32_t(text[i]);
        switch (transform) {
        case kEKTransformUppercase:
            if (IsLowerCase(ch))
                text[i] = wchar_t(ch - 'a' + 'A');
            break;
        case kEKTransformLowercase:
            if (IsUpperCase(ch))
                text[i] = wchar_t(ch - 'A' + 'a');
            break;
        case kEKTransformCapitalize:
            if (layout.IsWordSeparator(ch)) {
                wordStart = true;
            } else {
                if (wordStart && IsLowerCase(ch))
                    text[i] = wchar_t(ch - 'a' + 'A');
                wordStart = false;
            }
            break;
        default:
            return;
        }
    }
}

int32_t EKContentProvider::RunLength(const wchar_t* text, int32_t length, int32_t offset, bool smallCaps)
{
    if (!text || offset < 0 || offset >= length)
        return 0;
    const int32_t charset = CharsetOf(int32_t(text[offset]));
    const bool lower = IsLowerCase(int32_t(text[offset]));
    int32_t end = offset + 1;
    while (end < length && CharsetOf(int32_t(text[end])) == charset &&
           (!smallCaps || IsLowerCase(int32_t(text[end])) == lower))
        ++end;
    return end - offset;
}
