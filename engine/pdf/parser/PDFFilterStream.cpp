#include "pdf/parser/PDFFilterStream.h"

#include "pdf/parser/PDFFileStreamPredictor.h"

#include "filter/Header/Filter.h"

#include <algorithm>
#include <climits>
#include <cstring>

CPDFFilterStream::CPDFFilterStream(ICommonStream* source, int32_t kind, int32_t decoderType)
    : m_source(source), m_decoderType(decoderType), m_kind(kind)
{
    m_source->AddRef();
}

CPDFFilterStream::~CPDFFilterStream()
{
    DestroyDecoder(&m_decoder);
    m_predictor.reset();
    m_source->Release();
}

void CPDFFilterStream::SetPredictor(int32_t predictor, int32_t columns, int32_t colors,
                                    int32_t bitsPerComponent)
{
    m_predictor = CPDFFileStreamPredictor::Create(this, predictor, columns, colors, bitsPerComponent);
    if (!m_predictor)
        Refuse();
}

bool CPDFFilterStream::ReadToEnd(ICommonStream* stream, size_t maxBytes, std::vector<uint8_t>* out)
{
    out->clear();
    uint8_t chunk[4096];
    for (;;) {
        int32_t got = 0;
        stream->Read(chunk, sizeof chunk, &got);
        if (got <= 0)
            return true;
        if (out->size() + size_t(got) > maxBytes) {
            out->clear();
            return false;
        }
        out->insert(out->end(), chunk, chunk + got);
    }
}

CDecoder* CPDFFilterStream::MakeDecoder() { return CreateDecoder(m_decoderType); }

void CPDFFilterStream::EndData()
{
    DestroyDecoder(&m_decoder);
    m_chunkEnd = 0;
    m_readPos = 0;
    m_finished = true;
}

int32_t CPDFFilterStream::Start(bool small)
{
    if (small)
        m_source->ResetSmall();
    else
        m_source->Reset();
    EndData();
    m_finished = false;
    m_smallReads = small;
    if (m_predictor)
        m_predictor->Reset();
    if (!small && m_source->GetKind() == kCommonStreamFile) {
        const int32_t length = m_source->GetLength();
        if (length < 1) {
            m_finished = true;
            return length;
        }
    }
    if (m_refused || m_decoderType < 0 || !PrepareParams()) {
        m_finished = true;
        return 0;
    }
    m_decoder = MakeDecoder();
    if (!m_decoder || !m_decoder->Init(this, &CPDFFilterStream::ReadSource)) {
        EndData();
        return 0;
    }
    int result = -1;
    try {
        result = m_decoder->SetParams(GetParams());
    } catch (...) {
        result = -1;
    }
    if (result == -1) {
        EndData();
        return 0;
    }
    m_buffer.resize(kBufferSize);
    return 1;
}

int32_t CPDFFilterStream::ReadSource(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count)
{
    if (count)
        *count = 0;
    auto* self = static_cast<CPDFFilterStream*>(opaque);
    if (!self || !buffer || !count)
        return 0;
    const int32_t size = static_cast<int32_t>(std::min<uint32_t>(capacity, INT32_MAX));
    int32_t got = 0;
    if (self->m_smallReads)
        self->m_source->ReadSmall(buffer, size, &got);
    else
        self->m_source->Read(buffer, size, &got);
    *count = static_cast<uint32_t>(std::clamp(got, 0, size));
    return self->m_source->IsEOF() ? 0 : 1;
}

int32_t CPDFFilterStream::FillBuffer()
{
    m_chunkEnd = 0;
    m_readPos = 0;
    for (int32_t empty = 0; m_decoder && empty < kMaxEmptyDecodes; ++empty) {
        uint32_t length = static_cast<uint32_t>(m_buffer.size());
        int result = -1;
        try {
            result = m_decoder->Decode(m_buffer.data(), &length);
        } catch (...) {
            result = -1;
        }
        if (result == -1) {
            EndData();
            return 0;
        }
        m_chunkEnd = static_cast<int32_t>(std::min<uint32_t>(length, uint32_t(m_buffer.size())));
        if (result == 0) {
            // The decoder has finished; these are its last bytes.
            DestroyDecoder(&m_decoder);
            m_finished = true;
            return m_chunkEnd > 0 ? 1 : 0;
        }
        if (m_chunkEnd > 0)
            return 1;
    }
    // No decoder, or one that keeps delivering nothing: the data ends.
    EndData();
    return 0;
}

int32_t CPDFFilterStream::GetChar()
{
    if (m_predictor)
        return m_predictor->GetChar();
    return GetRawChar();
}

int32_t CPDFFilterStream::PeekChar()
{
    if (m_predictor)
        return m_predictor->PeekChar();
    if (m_readPos < m_chunkEnd || FillBuffer())
        return m_buffer[static_cast<size_t>(m_readPos)];
    return -1;
}

void CPDFFilterStream::SkipChar()
{
    if (m_predictor)
        m_predictor->SkipChar();
    else if (m_readPos < m_chunkEnd)
        ++m_readPos;
}

void CPDFFilterStream::SetPos(int32_t offset)
{
    m_readPos = 0;
    for (int32_t i = 0; i < offset; ++i) {
        if (GetChar() == -1)
            break;
    }
}

int32_t CPDFFilterStream::Read(uint8_t* buffer, int32_t size, int32_t* count)
{
    int32_t done = 0;
    if (buffer && size > 0) {
        if (m_predictor) {
            done = m_predictor->Read(buffer, size);
        } else {
            while (done < size) {
                if (m_readPos >= m_chunkEnd && !FillBuffer())
                    break;
                const int32_t n = std::min(m_chunkEnd - m_readPos, size - done);
                std::memcpy(buffer + done, m_buffer.data() + m_readPos, static_cast<size_t>(n));
                m_readPos += n;
                done += n;
            }
        }
    }
    if (count)
        *count = done;
    return buffer && size > 0 && done == size ? 1 : 0;
}
