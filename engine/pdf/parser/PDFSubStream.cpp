/*
 * Serves stream data by passing calls on to an inner stream or, with end detection on, by scanning
 * for the EI that closes inline image data. Read and GetChar then share one scanner and its flags,
 * so calls to both continue from the same position.
 */
#include "pdf/parser/PDFSubStream.h"

namespace {

bool IsSubStreamWhiteSpace(int32_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool IsSubStreamDelimiter(int32_t c)
{
    switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

}  // namespace

CPDFSubStream::CPDFSubStream(CPDFParser* document, ICommonStream* inner, const CDPKObjectHandle& dict)
    : CPDFBaseStream(document, dict, nullptr), m_inner(inner)
{
}

int32_t CPDFSubStream::NextDataByte()
{
    if (m_pendingI) {
        m_pendingI = false;
        m_afterWhiteSpace = false;
        return 'I';
    }
    if (m_ended || !m_inner)
        return -1;
    const int32_t c = m_inner->GetChar();
    if (c == -1) {
        m_ended = true;
        return -1;
    }
    if (c == 'E' && m_afterWhiteSpace && m_inner->PeekChar() == 'I') {
        m_inner->SkipChar();
        const int32_t after = m_inner->PeekChar();
        if (after == -1 || IsSubStreamWhiteSpace(after) || IsSubStreamDelimiter(after)) {
            m_ended = true;
            return -1;
        }
        m_pendingI = true;
    }
    m_afterWhiteSpace = IsSubStreamWhiteSpace(c);
    return c;
}

int32_t CPDFSubStream::Read(uint8_t* buffer, int32_t size, int32_t* count)
{
    if (!m_endDetection) {
        if (!m_inner) {
            if (count)
                *count = 0;
            return 0;
        }
        return m_inner->Read(buffer, size, count);
    }
    int32_t done = 0;
    if (buffer) {
        while (done < size) {
            const int32_t c = NextDataByte();
            if (c == -1)
                break;
            buffer[done++] = static_cast<uint8_t>(c);
        }
    }
    if (count)
        *count = done;
    // With end detection on, 0 means that no byte was delivered.
    return done > 0 ? 1 : 0;
}

int32_t CPDFSubStream::GetChar()
{
    if (!m_endDetection)
        return m_inner ? m_inner->GetChar() : -1;
    return NextDataByte();
}
