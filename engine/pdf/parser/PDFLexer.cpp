/*
 * Splits PDF syntax into object handles, reading either one stream or the elements of a content
 * array as if they were joined. Bytes flow from m_current through m_buffer to the token readers;
 * when a stream runs dry, FillBuffer closes it and NextStream opens the next array element.
 * NextToken skips white space and comments, then picks a reader by the first byte. Strings and
 * names are gathered in the shared m_text, so a reader has to finish with it before another
 * starts. The source is ahead of the lexer by the unread part of the buffer, which the position
 * methods take into account.
 */
#include "pdf/parser/PDFLexer.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDouble.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFCharacters.h"

#include "foundation/TextForms.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// Strings stop growing here so their length fits the object's 32-bit count.
constexpr size_t kMaxStringLength = INT32_MAX - 16;

bool IsLexWhiteSpace(int32_t c)
{
    return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32;
}

// Bytes that end a name or a keyword. Bytes 11 and 12 and byte 0 are
// ordinary name bytes.
bool IsLexDelimiter(int32_t c)
{
    switch (c) {
    case 9: case 10: case 13: case 32:
    case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}


// 0 to 15 for a hexadecimal digit, -1 for any other byte (and -1).
int32_t HexValue(int32_t c)
{
    return c >= 0 && std::isxdigit(c) ? HexDigitValue(static_cast<wchar_t>(c)) : -1;
}

CDPKObjectHandle MakeString(const std::string& bytes, bool hex)
{
    CDPKObjectHandle handle = COLString::Create(nullptr, false, 0, 0,
                                                reinterpret_cast<const uint8_t*>(bytes.data()),
                                                static_cast<int32_t>(bytes.size()));
    static_cast<COLString*>(handle.GetObject())->SetHex(hex);
    return handle;
}

}  // namespace

// Takes its own reference to the stream and rewinds it, so lexing starts at the beginning wherever
// the caller had left it. The destructor gives back one reference to the name table in either
// case, which is why a table passed in is counted here and a newly created one is not.
CPDFLexer::CPDFLexer(ICommonStream* stream, COLNameTable* names)
    : m_contentArray(CDPKObjectHandle::Null()), m_current(stream)
{
    if (names) {
        m_names = names;
        m_names->AddRef();
    } else {
        m_names = COLNameTable::Create();
    }
    if (m_current) {
        m_current->AddRef();
        m_current->Reset();
    }
}

CPDFLexer::CPDFLexer(const CDPKObjectHandle& contentArray, COLNameTable* names)
    : m_contentArray(contentArray)
{
    if (names) {
        m_names = names;
        m_names->AddRef();
    } else {
        m_names = COLNameTable::Create();
    }
    // GetKind is compared with the kind constant plus one, here and for the stream elements.
    // Anything but an array leaves a lexer without input, whose first token is End.
    if (m_contentArray.GetKind() != kOLKindArray + 1 || !m_contentArray.GetObject()) {
        m_contentArray = CDPKObjectHandle::Null();
        return;
    }
    auto* array = static_cast<COLArray*>(m_contentArray.GetObject());
    if (array->GetCount() < 1)
        return;
    m_element = array->GetAt(0);
    if (m_element.GetKind() == kOLKindStream + 1 && m_element.GetObject()) {
        // The returned stream is released later without an AddRef here. If the first element is no
        // stream or cannot be decoded, m_current stays null and the first FillBuffer moves on to
        // the next element.
        m_current = static_cast<COLStream*>(m_element.GetObject())->GetDecodedStream();
        if (m_current)
            m_current->Reset();
    }
}

CPDFLexer::~CPDFLexer()
{
    if (m_current)
        m_current->Release();
    if (m_names)
        m_names->Release();
}

// ---- Byte source --------------------------------------------------------

void CPDFLexer::EmptyBuffer()
{
    m_readPos = 0;
    m_readEnd = 0;
    m_bufferHasSeparator = false;
}

// Moves to the next array element and returns false when there is none. A true result does not
// promise data: an element that is not a stream, or has no decoded stream, leaves m_current null
// and FillBuffer simply calls again. A lexer over a single stream has no array, so it stops at the
// first test and keeps its stream.
bool CPDFLexer::NextStream()
{
    auto* array = static_cast<COLArray*>(m_contentArray.GetObject());
    if (!array)
        return false;
    if (m_current) {
        m_current->Release();
        m_current = nullptr;
    }
    if (m_index + 1 >= array->GetCount())
        return false;
    ++m_index;
    m_element = array->GetAt(m_index);
    if (m_element.GetKind() == kOLKindStream + 1 && m_element.GetObject()) {
        m_current = static_cast<COLStream*>(m_element.GetObject())->GetDecodedStream();
        if (m_current)
            m_current->Reset();
    }
    // Tokens must not run together across two elements: "q" followed by "Q" has to read as "q Q",
    // not "qQ".
    m_separatorPending = true;
    return true;
}

int32_t CPDFLexer::FillBuffer()
{
    EmptyBuffer();
    for (;;) {
        // An owed separator takes byte 0 of the buffer, so the data is read behind it with one
        // byte less room. The debt is cleared only once data arrives, so several empty elements in
        // a row still yield a single space.
        const int32_t offset = m_separatorPending ? 1 : 0;
        int32_t got = 0;
        if (m_current)
            m_current->Read(m_buffer + offset, kBufferSize - offset, &got);
        got = std::clamp(got, 0, kBufferSize - offset);
        if (got > 0) {
            if (offset) {
                m_buffer[0] = ' ';
                m_bufferHasSeparator = true;
                m_separatorPending = false;
            }
            m_readEnd = got + offset;
            return 1;
        }
        if (m_current)
            m_current->Close();
        if (!NextStream())
            return 0;
    }
}

// Fills the destination across buffer refills and element changes, so it delivers fewer bytes than
// asked only when all input is used up. The result is 1 if at least one byte was copied; a null
// buffer or a size below 1 gives 0 and a count of 0.
int32_t CPDFLexer::Read(uint8_t* buffer, int32_t size, int32_t* count)
{
    int32_t done = 0;
    if (buffer && size > 0) {
        while (done < size) {
            if (m_readPos >= m_readEnd) {
                // Large reads go straight to the stream when no separator is owed.
                if (size - done >= kBufferSize && m_current && !m_separatorPending) {
                    int32_t got = 0;
                    m_current->Read(buffer + done, size - done, &got);
                    got = std::clamp(got, 0, size - done);
                    if (got > 0) {
                        done += got;
                        continue;
                    }
                }
                // Also reached when the direct read above got nothing; FillBuffer then closes the
                // exhausted stream and goes on to the next element.
                if (!FillBuffer())
                    break;
            }
            const int32_t n = std::min(m_readEnd - m_readPos, size - done);
            std::memcpy(buffer + done, m_buffer + m_readPos, static_cast<size_t>(n));
            m_readPos += n;
            done += n;
        }
    }
    if (count)
        *count = done;
    return done > 0 ? 1 : 0;
}

// Restarts the current stream only; m_index does not change, so a content array is not taken back
// to its first element.
int32_t CPDFLexer::Reset()
{
    EmptyBuffer();
    return m_current ? m_current->Reset() : 0;
}

void CPDFLexer::Close() { EmptyBuffer(); }

int32_t CPDFLexer::GetPos()
{
    if (!m_current)
        return -1;
    // The inserted space exists in the buffer but not in the source. With 100 data bytes behind an
    // unread space, m_readEnd is 101 and the unread count must be 100, which puts the position at
    // 0. Once m_readPos has passed the space, no correction is needed.
    int32_t unread = m_readEnd - m_readPos;
    if (m_bufferHasSeparator && m_readPos == 0)
        --unread;
    return m_current->GetPos() - unread;
}

void CPDFLexer::SetPos(int32_t offset)
{
    if (m_current)
        m_current->SetPos(offset);
    // The buffered bytes belong to the old position and would otherwise be returned before those
    // at the new offset.
    EmptyBuffer();
}

// Checks the buffer, then the current stream, then whether array elements remain. With elements
// left the answer is 0 before they are opened, so it does not guarantee another byte.
int32_t CPDFLexer::IsEOF()
{
    if (m_readPos < m_readEnd)
        return 0;
    if (m_current && !m_current->IsEOF())
        return 0;
    auto* array = static_cast<COLArray*>(m_contentArray.GetObject());
    if (array && m_index + 1 < array->GetCount())
        return 0;
    return 1;
}

int32_t CPDFLexer::GetLength() { return m_current ? m_current->GetLength() : 0; }

CDPKObjectHandle CPDFLexer::GetDict()
{
    return m_current ? m_current->GetDict() : CDPKObjectHandle::Null();
}

int32_t CPDFLexer::GetKind() { return m_current ? m_current->GetKind() : kCommonStreamEOF; }

ICommonStream* CPDFLexer::GetBaseStream()
{
    if (!m_current)
        return nullptr;
    // The source has been read ahead into the buffer. Seeking it back to the lexer's own position
    // lets a caller that reads the base stream continue right after the last consumed byte.
    if (m_readPos < m_readEnd)
        SetPos(GetPos());
    return m_current->GetBaseStream();
}

// CR, LF and the pair CR LF each count as one line end. The LF is peeked at first, so a lone CR
// does not swallow the first byte of the next line.
void CPDFLexer::SkipToNextLine()
{
    for (;;) {
        const int32_t c = GetChar();
        if (c == -1 || c == '\n')
            return;
        if (c == '\r') {
            if (PeekChar() == '\n')
                SkipChar();
            return;
        }
    }
}

// ---- Tokens -------------------------------------------------------------

CDPKObjectHandle CPDFLexer::NextToken()
{
    int32_t c;
    for (;;) {
        c = GetChar();
        if (c == -1)
            return CDPKObjectHandle::End();
        if (IsLexWhiteSpace(c))
            continue;
        if (c == '%') {
            // A comment runs through the next CR or LF.
            do {
                c = GetChar();
            } while (c != -1 && c != '\r' && c != '\n');
            continue;
        }
        break;
    }
    // The first byte is already consumed here, so every branch makes progress. The readers that
    // need it get it as an argument; the others start just behind it.
    switch (c) {
    case '-': case '+': case '.':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        return ReadNumber(c);
    case '(':
        return ReadLiteralString();
    case '<':
        // Only a peek, because in a hex string the byte after the bracket is already its first
        // digit.
        if (PeekChar() == '<') {
            SkipChar();
            return CDPKObjectHandle::Separator(kOLSepDictOpen);
        }
        return ReadHexString();
    case '>':
        if (PeekChar() == '>') {
            SkipChar();
            return CDPKObjectHandle::Separator(kOLSepDictClose);
        }
        // A stray closing byte is used up before the error is returned, so a caller may go on with
        // the next token.
        return CDPKObjectHandle::Error();
    case '[':
        return CDPKObjectHandle::Separator(kOLSepArrayOpen);
    case ']':
        return CDPKObjectHandle::Separator(kOLSepArrayClose);
    case ')': case '{': case '}':
        return CDPKObjectHandle::Error();
    case '/':
        return ReadName();
    default:
        return ReadWord(c);
    }
}

// Reads an optional sign, the integer digits and a fraction, and stops at the first byte that does
// not fit, leaving it unread: "12abc" gives 12 and then the keyword "abc". A sign without digits
// gives the integer 0.
CDPKObjectHandle CPDFLexer::ReadNumber(int32_t first)
{
    // The integer part accumulates in 32 bits and wraps on overflow.
    bool negative = false;
    bool real = false;
    uint32_t integer = 0;
    if (first == '-')
        negative = true;
    else if (first == '.')
        real = true;
    else if (first != '+')
        integer = static_cast<uint32_t>(first - '0');
    if (!real) {
        while (PDFIsDigit(PeekChar())) {
            integer = integer * 10u + static_cast<uint32_t>(GetChar() - '0');
        }
        if (PeekChar() == '.') {
            SkipChar();
            real = true;
        }
    }
    // Negating in unsigned arithmetic keeps the lowest value well defined: for -2147483648 the
    // digits give 2147483648, and 0 minus that is the same bit pattern, which converts to the
    // intended number.
    if (!real)
        return CDPKObjectHandle::Integer(static_cast<int32_t>(negative ? 0u - integer : integer));

    // At most seven fraction digits count; further ones are read and dropped.
    static const double kScale[8] = {0, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6, 1e-7};
    int32_t digits = 0;
    int64_t fraction = 0;
    // For "-12.53" the integer is 12, the fraction 53 and digits 2, so the value is 12 + 53 * 0.01
    // = 12.53. The sign comes last, as "-0.5" would lose it on an integer part of 0. "4." has no
    // fraction digits and becomes the real 4.
    while (PDFIsDigit(PeekChar())) {
        const int32_t d = GetChar() - '0';
        if (digits < 7) {
            fraction = fraction * 10 + d;
            ++digits;
        }
    }
    double value = static_cast<double>(static_cast<int32_t>(integer)) +
                   static_cast<double>(fraction) * kScale[digits];
    if (negative)
        value = -value;
    return COLDouble::Create(-1, 0, value);
}

CDPKObjectHandle CPDFLexer::ReadLiteralString()
{
    m_text.clear();
    auto add = [this](int32_t byte) {
        if (m_text.size() < kMaxStringLength)
            m_text += static_cast<char>(byte);
    };
    // Counts open parentheses, the one already consumed included. Balanced inner pairs are part of
    // the text, so "(a(b)c)" yields "a(b)c"; escaped ones bypass the count. Input that ends early
    // returns what was gathered so far.
    int32_t depth = 1;
    for (;;) {
        int32_t c = GetChar();
        if (c == -1)
            break;
        if (c == '(') {
            ++depth;
            add(c);
        } else if (c == ')') {
            if (--depth == 0)
                break;
            add(c);
        } else if (c == '\\') {
            c = GetChar();
            switch (c) {
            case -1:
                break;
            case 'n': add(10); break;
            case 'r': add(13); break;
            case 't': add(9); break;
            case 'b': add(8); break;
            case 'f': add(12); break;
            case '\r':
                // A backslash before an end of line continues the line.
                if (PeekChar() == '\n')
                    SkipChar();
                break;
            case '\n':
                break;
            default:
                if (c >= '0' && c <= '7') {
                    int32_t value = c - '0';
                    // Up to two more octal digits follow the first. "\53" ends at the next
                    // non-octal byte and gives 5 * 8 + 3 = 43; "\777" gives 511, of which the low
                    // byte 255 is kept.
                    for (int i = 0; i < 2; ++i) {
                        const int32_t next = PeekChar();
                        if (next < '0' || next > '7')
                            break;
                        SkipChar();
                        value = value * 8 + (next - '0');
                    }
                    add(value & 0xFF);
                } else {
                    // "\\", "\(", "\)" and any other byte: the byte itself.
                    add(c);
                }
                break;
            }
            // The break for end of input inside the switch leaves only the switch, so the loop is
            // ended here.
            if (c == -1)
                break;
        } else {
            add(c);
        }
    }
    return MakeString(m_text, false);
}

// Pairs digits into bytes, with high at -1 while no first digit is waiting. White space may stand
// even between the two digits of a pair, and "<4G>" gives the byte 0x40.
CDPKObjectHandle CPDFLexer::ReadHexString()
{
    m_text.clear();
    int32_t high = -1;
    for (;;) {
        const int32_t c = GetChar();
        if (c == -1 || c == '>')
            break;
        if (IsLexWhiteSpace(c))
            continue;
        // Any byte that is not a hexadecimal digit counts as the digit 0.
        const int32_t digit = std::max(HexValue(c), 0);
        if (high < 0) {
            high = digit;
        } else {
            if (m_text.size() < kMaxStringLength)
                m_text += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    // An odd last digit is taken as the high half of a byte: "<486>" gives 0x48 and 0x60.
    if (high >= 0)
        m_text += static_cast<char>(high << 4);
    return MakeString(m_text, true);
}

CDPKObjectHandle CPDFLexer::ReadName()
{
    m_text.clear();
    for (;;) {
        int32_t c = PeekChar();
        if (c == -1 || IsLexDelimiter(c))
            break;
        SkipChar();
        if (c == '#') {
            // "#41" becomes "A". Without a digit behind it the "#" stays an ordinary byte, and
            // "#4G" gives the byte 4 followed by "G". A decoded byte is not tested as a delimiter,
            // so "#20" puts a space into the name.
            const int32_t high = HexValue(PeekChar());
            if (high >= 0) {
                SkipChar();
                const int32_t low = HexValue(PeekChar());
                if (low >= 0) {
                    SkipChar();
                    c = high << 4 | low;
                } else {
                    // One digit: its value; the next byte stays unread.
                    c = high;
                }
            }
        }
        // Bytes beyond the limit are still consumed, so the rest of a long name does not come back
        // as a separate token.
        if (m_text.size() < kMaxNameLength)
            m_text += static_cast<char>(c);
    }
    return CDPKObjectHandle::Name(m_names->Intern(m_text.c_str()));
}

CDPKObjectHandle CPDFLexer::ReadWord(int32_t first)
{
    // Content streams are mostly operators: the word is gathered on the
    // stack and told apart from the few reserved words by its length first.
    char word[kMaxWordLength + 1];
    int32_t length = 0;
    word[length++] = static_cast<char>(first);
    for (;;) {
        const int32_t c = PeekChar();
        if (c == -1 || IsLexDelimiter(c))
            break;
        SkipChar();
        if (length >= kMaxWordLength)
            break;
        word[length++] = static_cast<char>(c);
    }
    word[length] = 0;
    const std::string_view text(word, static_cast<size_t>(length));
    // Reserved words match exactly, case included, and must match in full: "True" and "objx" both
    // become keywords.
    switch (length) {
    case 3:
        if (text == "obj")
            return CDPKObjectHandle::Separator(kOLSepObj);
        break;
    case 4:
        if (text == "true")
            return CDPKObjectHandle::Boolean(true);
        if (text == "null")
            return CDPKObjectHandle::Null();
        if (text == "xref")
            return CDPKObjectHandle::Separator(kOLSepXRef);
        break;
    case 5:
        if (text == "false")
            return CDPKObjectHandle::Boolean(false);
        break;
    case 6:
        if (text == "stream")
            return CDPKObjectHandle::Separator(kOLSepStream);
        if (text == "endobj")
            return CDPKObjectHandle::Separator(kOLSepEndObj);
        break;
    case 7:
        if (text == "trailer")
            return CDPKObjectHandle::Separator(kOLSepTrailer);
        break;
    case 9:
        if (text == "endstream")
            return CDPKObjectHandle::Separator(kOLSepEndStream);
        if (text == "startxref")
            return CDPKObjectHandle::Separator(kOLSepStartXRef);
        break;
    default:
        break;
    }
    CDPKObjectHandle keyword;
    keyword.MakeKeyword(word);
    return keyword;
}
