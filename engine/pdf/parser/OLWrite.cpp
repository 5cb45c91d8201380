/*
 * Turns PDF objects and values back into file syntax and sends the bytes through the file
 * operation. WriteValue picks the form by the handle's kind; OLWriteMember first puts a reference
 * in place of an indirect object and otherwise falls back to it. The number, reference and name
 * writers build their whole text in a buffer before passing it on, so the text formatted here
 * reaches the file through OLWriteBytes, whose count of accepted bytes is handed back to the
 * caller.
 */
#include "pdf/parser/OLWrite.h"

#include "pdf/parser/DPKCBFileOP.h"
#include "pdf/parser/OLObject.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Read back unescaped, one of these bytes would end the name early, or with "#" start an escape,
// so OLWriteName must encode them although they are printable.
bool IsNameDelimiterOrHash(uint8_t c)
{
    switch (c) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

}  // namespace

int32_t OLWriteBytes(IDPKCBFileOP* file, const void* bytes, size_t count)
{
    if (!file || count == 0)
        return 0;
    int32_t total = 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Write may accept fewer bytes than offered, so the rest is offered again. A result of zero or
    // less ends the loop, and a caller sees the failure only as a total below count.
    while (count > 0) {
        const int32_t piece = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
        const int32_t written = file->Write(p, piece);
        if (written <= 0)
            break;
        total += written;
        p += written;
        count -= static_cast<size_t>(written);
    }
    return total;
}

int32_t OLWriteText(IDPKCBFileOP* file, const char* text)
{
    return text ? OLWriteBytes(file, text, std::strlen(text)) : 0;
}

int32_t OLWriteInteger(IDPKCBFileOP* file, int64_t value, const char* after)
{
    char buffer[48];
    // A 64-bit integer takes at most 20 characters, so the conversion cannot run out of room. The
    // text after it is copied without a check and must fit in what is left of the buffer.
    char* end = std::to_chars(buffer, buffer + 24, value).ptr;
    const size_t tail = std::strlen(after);
    std::memcpy(end, after, tail);
    return OLWriteBytes(file, buffer, static_cast<size_t>(end - buffer) + tail);
}

int32_t OLWriteReference(IDPKCBFileOP* file, int32_t number, int32_t generation, const char* after)
{
    char buffer[64];
    // Two numbers of up to 11 characters, two blanks and the "R" take at most 25 bytes; the
    // remaining 39 are the limit for the text after them.
    char* p = std::to_chars(buffer, buffer + 12, number).ptr;
    *p++ = ' ';
    p = std::to_chars(p, p + 12, generation).ptr;
    *p++ = ' ';
    *p++ = 'R';
    const size_t tail = std::strlen(after);
    std::memcpy(p, after, tail);
    return OLWriteBytes(file, buffer, static_cast<size_t>(p - buffer) + tail);
}

int32_t OLWriteName(IDPKCBFileOP* file, const char* name)
{
    static const char kHex[] = "0123456789abcdef";
    if (!name)
        name = "";
    const size_t length = std::strlen(name);
    // Worst case: each byte becomes three characters, and the slash and the final blank are added.
    // "A B" is written as "/A#20B ".
    char* text = new char[length * 3 + 3];
    size_t n = 0;
    text[n++] = '/';
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(name[i]);
        if (c >= 33 && c <= 126 && !IsNameDelimiterOrHash(c)) {
            text[n++] = static_cast<char>(c);
        } else {
            text[n++] = '#';
            text[n++] = kHex[c >> 4];
            text[n++] = kHex[c & 15];
        }
    }
    text[n++] = ' ';
    const int32_t written = OLWriteBytes(file, text, n);
    delete[] text;
    return written;
}

size_t OLFormatReal3(double value, char* buffer)
{
    if (!std::isfinite(value)) {
        buffer[0] = '0';
        buffer[1] = 0;
        return 1;
    }
    // Even the largest double has 309 digits before the point, well within the buffer, so the
    // conversion result needs no check. 2.5 first gives "2.500" and is cut to "2.5"; 100 gives
    // "100.000", where the point stops the loop before the zeros of the whole part.
    char* end = std::to_chars(buffer, buffer + kOLRealTextSize - 1, value,
                              std::chars_format::fixed, 3).ptr;
    // Trailing zeros of the fraction, then a point left last.
    while (end > buffer && end[-1] == '0' && std::memchr(buffer, '.', size_t(end - buffer)))
        --end;
    if (end > buffer && end[-1] == '.')
        --end;
    *end = 0;
    return static_cast<size_t>(end - buffer);
}

int32_t WriteValue(const CDPKObjectHandle& handle, IDPKCBFileOP* file)
{
    switch (handle.GetKind()) {
    case kOLKindNull:
        return OLWriteText(file, "null ");
    case kOLKindInteger:
        return OLWriteInteger(file, handle.GetInteger(), " ");
    case kOLKindReal: {
        // Rounded to single precision, six decimals.
        const float single = static_cast<float>(handle.GetInlineReal());
        // Tested after the cast, because a finite double such as 1e39 is too large for single
        // precision and becomes infinite only there.
        if (!std::isfinite(single))
            return OLWriteText(file, "0.000000 ");
        char buffer[kOLRealTextSize];
        char* end = std::to_chars(buffer, buffer + sizeof buffer - 2, double(single),
                                  std::chars_format::fixed, 6).ptr;
        *end++ = ' ';
        return OLWriteBytes(file, buffer, static_cast<size_t>(end - buffer));
    }
    case kOLKindBoolean:
        return OLWriteText(file, handle.GetBoolean() ? "true " : "false ");
    case kOLKindName:
        return OLWriteName(file, handle.GetName());
    case kOLKindRef:
        return OLWriteReference(file, handle.GetRefNumber(), handle.GetRefGeneration(), " ");
    case kOLKindKeyword: {
        const char* keyword = handle.GetKeyword();
        if (!*keyword)
            return 0;
        // Two statements: the operands of + are evaluated in no fixed order.
        const int32_t written = OLWriteText(file, keyword);
        return written + OLWriteText(file, " ");
    }
    // Remaining kinds have text only when the handle holds an object, which then writes itself.
    default:
        if (handle.HoldsObject())
            return handle.GetObject()->WriteIndirect(file);
        return 0;
    }
}

int32_t OLWriteMember(const CDPKObjectHandle& handle, IDPKCBFileOP* file, const char* afterReference)
{
    // Writing the reference instead of the body keeps a shared object from being repeated in each
    // container, and keeps containers that refer to each other from recursing without end.
    const COLObject* object = handle.GetObject();
    if (object && object->IsIndirect())
        return OLWriteReference(file, object->GetObjectNumber(), object->GetGeneration(), afterReference);
    return WriteValue(handle, file);
}
