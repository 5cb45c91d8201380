/*
 * Stores a string object's bytes in a malloc buffer with a zero after the last byte, and writes
 * them in literal or hex form. The length is kept apart from that zero, so the bytes may contain
 * zeros themselves. GetText decodes the bytes to locale text on the first call and keeps the
 * result for later calls.
 */
#include "pdf/parser/OLString.h"

#include "foundation/CodePage.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"
#include "pdf/content/SLTextHelpers.h"
#include "pdf/parser/OLWrite.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Bytes of the literal form: escapes for the control characters that have
// one, a backslash before parentheses and backslashes, three octal digits
// for other bytes outside 32..126 (kept as they are in UTF-16 text).
std::string EscapeLiteral(const uint8_t* bytes, int32_t length)
{
    // The bytes FE FF at the start mark big-endian UTF-16 text.
    const bool utf16 = length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    std::string out;
    out.reserve(static_cast<size_t>(length) + 2);
    out += '(';
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        // These escapes apply to UTF-16 text too, byte by byte, because a bare parenthesis or
        // backslash byte would be read as syntax. Each continue goes on with the next byte of the
        // loop.
        switch (c) {
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        case '(': case ')': case '\\':
            out += '\\';
            out += static_cast<char>(c);
            continue;
        default:
            break;
        }
        if ((c >= 32 && c <= 126) || utf16) {
            out += static_cast<char>(c);
        } else {
            out += '\\';
            // Byte E9, which is 233, gives the digits 3, 5 and 1 and is written as \351.
            out += static_cast<char>('0' + (c >> 6));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        }
    }
    out += ')';
    return out;
}

}  // namespace

CDPKObjectHandle COLString::Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, const uint8_t* bytes, int32_t length)
{
    COLString* string = new COLString(parser, indirect, number, generation);
    // Null bytes or a negative length make an empty string.
    if (!bytes || length < 0)
        length = 0;
    string->m_bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
    // When the full buffer cannot be had, the object becomes an empty string instead.
    if (!string->m_bytes) {
        length = 0;
        string->m_bytes = static_cast<uint8_t*>(std::malloc(1));
    }
    if (length > 0)
        std::memcpy(string->m_bytes, bytes, static_cast<size_t>(length));
    if (string->m_bytes)
        string->m_bytes[length] = 0;
    string->m_length = length;
    return CDPKObjectHandle(string);
}

COLString::~COLString()
{
    std::free(m_bytes);
    delete[] m_text;
}

bool COLString::Append(const uint8_t* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return true;
    // Written as a subtraction so that the test itself cannot overflow; the 1 is room for the
    // closing zero. A string of 10 bytes can take up to 2147483636 more.
    if (length > INT32_MAX - 1 - m_length)
        return false;
    const size_t total = static_cast<size_t>(m_length) + static_cast<size_t>(length);
    auto* grown = static_cast<uint8_t*>(std::realloc(m_bytes, total + 1));
    // A failed realloc leaves the old block valid, and m_bytes is still unchanged, so the string
    // keeps its content.
    if (!grown)
        return false;
    std::memcpy(grown + m_length, bytes, static_cast<size_t>(length));
    grown[total] = 0;
    m_bytes = grown;
    m_length = static_cast<int32_t>(total);
    return true;
}

void COLString::Truncate(int32_t length)
{
    // Can only shorten; a length outside the current string is ignored.
    if (length < 0 || length > m_length || !m_bytes)
        return;
    m_length = length;
    m_bytes[length] = 0;
}

const char* COLString::GetText()
{
    if (m_text)
        return m_text;
    CUnicodeString wide;
    SLDecodePDFText(m_bytes, m_length, wide);
    m_text = WideToMultiByte(wide.GetBuffer(), kCodePageLocale);
    // Allocated with new[] to match the delete[] in the destructor, so callers get empty text and
    // not null.
    if (!m_text)
        m_text = new char[1]{0};
    return m_text;
}

int32_t COLString::Write(IDPKCBFileOP* file)
{
    if (m_hex) {
        CUnicodeString hex;
        BytesToHexText(m_bytes, m_length, hex);
        std::string text;
        text.reserve(hex.GetLength() + 2);
        text += '<';
        // Hex digits are plain ASCII, so narrowing each wide character loses nothing.
        for (uint32_t i = 0; i < hex.GetLength(); ++i)
            text += static_cast<char>(hex[i]);
        text += '>';
        return OLWriteBytes(file, text.data(), text.size());
    }
    const std::string text = EscapeLiteral(m_bytes, m_length);
    return OLWriteBytes(file, text.data(), text.size());
}
