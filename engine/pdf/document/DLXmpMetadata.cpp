#include "pdf/document/DLXmpMetadata.h"

#include "pdf/document/DLNames.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFParser.h"
#include "pdf/parser/PDFStreamBytes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The property of each field, in the record's order. The first occurrence
// counts, so "pdf:Creator" also meets "pdf:CreatorTool" when that comes
// first (its value then starts after the "T").
const char* const kXmpTags[] = {"pdf:Title",    "pdf:Creator",  "pdf:Description", "pdf:Keywords",
                                "pdf:CreatorTool", "pdf:Producer", "pdf:CreateDate",  "pdf:ModifyDate"};

// Appends the code point of the UTF-8 sequence at *at (moving past it); a
// byte that starts no valid sequence becomes U+FFFD and is skipped alone.
void XmpDecodeUtf8(std::string_view text, size_t* at, std::wstring* out)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(*at);
    size_t length = 0;
    char32_t code = 0;
    if (first < 0x80) {
        length = 1;
        code = first;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
    }
    bool valid = length > 0 && *at + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        valid = (byte(*at + k) & 0xC0) == 0x80;
        code = (code << 6) | (byte(*at + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kLeast[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
        out->push_back(L'\uFFFD');
        *at += 1;
        return;
    }
    out->push_back(static_cast<wchar_t>(code));
    *at += length;
}

// A reference "&...;" at *at: the character it stands for, moving past it;
// false (nothing moved) when it is none of the predefined entities or a
// valid numeric reference.
bool XmpDecodeReference(std::string_view text, size_t* at, std::wstring* out)
{
    const size_t end = text.find(';', *at);
    if (end == std::string_view::npos || end - *at > 12)
        return false;
    const std::string_view name = text.substr(*at + 1, end - *at - 1);
    static const struct {
        const char* name;
        wchar_t character;
    } kEntities[] = {{"amp", L'&'}, {"lt", L'<'}, {"gt", L'>'}, {"quot", L'"'}, {"apos", L'\''}};
    for (const auto& entity : kEntities) {
        if (name == entity.name) {
            out->push_back(entity.character);
            *at = end + 1;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t code = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() || code == 0 ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    out->push_back(static_cast<wchar_t>(code));
    *at = end + 1;
    return true;
}

std::unique_ptr<wchar_t[]> XmpValue(std::string_view raw)
{
    std::wstring text;
    for (size_t at = 0; at < raw.size();) {
        if (raw[at] == '&' && XmpDecodeReference(raw, &at, &text))
            continue;
        XmpDecodeUtf8(raw, &at, &text);
    }
    auto value = std::make_unique<wchar_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), value.get());
    value[text.size()] = L'\0';
    return value;
}

}  // namespace

bool DLParseXmpInfo(std::string_view packet, CPDFDocInfo* info)
{
    if (!info)
        return false;
    bool found = false;
    for (int32_t i = 0; i < CPDFDocInfo::kCount; ++i) {
        info->fields[i].reset();
        const std::string_view tag = kXmpTags[i];
        const size_t at = packet.find(tag);
        if (at == std::string_view::npos)
            continue;
        const size_t after = at + tag.size();
        size_t start = 0, end = std::string_view::npos;
        if (after < packet.size() && packet[after] == '>') {
            // <pdf:Title>value</pdf:Title>
            start = after + 1;
            end = packet.find('<', start);
        } else if (after + 2 <= packet.size()) {
            // pdf:Title='value': two characters on (the "=" and the quote)
            // up to the next apostrophe.
            start = after + 2;
            end = packet.find('\'', start);
        }
        if (end == std::string_view::npos || end <= start)
            continue;
        info->fields[i] = XmpValue(packet.substr(start, end - start));
        found = true;
    }
    return found;
}

bool DLReadXmpMetadata(const CDPKObjectHandle& catalog, CPDFDocInfo* info)
{
    const COLDict* entries = DLDictOf(catalog);
    // The handle holds the stream while it is read.
    const CDPKObjectHandle metadata = entries ? entries->Get("Metadata") : CDPKObjectHandle();
    if (!info)
        return false;
    std::vector<uint8_t> bytes;
    if (!PDFReadDecodedBytes(metadata, kDLXmpMaxBytes, &bytes))
        return false;
    CPDFDocInfo read;
    if (!DLParseXmpInfo(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &read))
        return false;
    for (int32_t i = 0; i < CPDFDocInfo::kCount; ++i)
        info->fields[i] = std::move(read.fields[i]);
    return true;
}
