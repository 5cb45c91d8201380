/*
 * Serves a source's data decrypted as a single block, since the AES padding can only be judged at
 * the end of the data. Reset rewinds source and cipher together; the next FillBuffer loads
 * everything, and later ones report the end.
 */
#include "pdf/parser/PDFCryptStream.h"

#include "pdf/parser/PDFFileStream.h"

#include <algorithm>

CPDFCryptStream::CPDFCryptStream(ICommonStream* source, std::unique_ptr<CPDFCryptFilter> filter,
                                 int32_t number, int32_t generation)
    : CPDFFilterStream(source, kCommonStreamCrypt, -1)
{
    SetCryptFilter(std::move(filter), number, generation);
}

void CPDFCryptStream::SetCryptFilter(std::unique_ptr<CPDFCryptFilter> filter, int32_t number,
                                     int32_t generation)
{
    m_filter = std::move(filter);
    if (m_filter)
        m_filter->SetObject(number, generation);
}

int32_t CPDFCryptStream::Reset()
{
    m_source->Reset();
    m_chunkEnd = 0;
    m_readPos = 0;
    m_finished = false;
    if (m_filter)
        m_filter->Restart();
    return 1;
}

int32_t CPDFCryptStream::FillBuffer()
{
    if (m_finished)
        return 0;
    // Set before reading, so a failed attempt is not repeated on a source that has already been
    // partly consumed.
    m_finished = true;
    m_chunkEnd = 0;
    m_readPos = 0;
    auto* file = dynamic_cast<CPDFFileStream*>(m_source);
    int32_t got = 0;
    if (file) {
        const int32_t expected = file->GetAvailableLength();
        m_buffer.assign(static_cast<size_t>(expected), 0);
        if (expected > 0)
            m_source->Read(m_buffer.data(), expected, &got);
        if (got != expected)
            return 0;
    } else {
        if (!ReadToEnd(m_source, size_t(kMaxUnknownLength), &m_buffer))
            return 0;
        got = static_cast<int32_t>(m_buffer.size());
    }
    int32_t length = got;
    // Decrypts in place. The result can be shorter than the input, as AES drops the vector and the
    // padding, so the readable end comes from length and not from the buffer's size.
    if (m_filter && !m_filter->Decrypt(m_buffer.data(), m_buffer.data(), &length))
        return 0;
    m_chunkEnd = std::clamp(length, 0, got);
    return m_chunkEnd > 0 ? 1 : 0;
}
