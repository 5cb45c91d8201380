#include "foundation/EosZipStream.h"

#include <zlib.h>

#include <new>

namespace {

// Call-site codes of the deflate stream.
enum : int {
    kSiteInflateInit = 12110100,
    kSiteReadInner = 12110127,
    kSiteDeflateInit = 12110202,
    kSiteWriteInner = 12110219,
};

constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr int kCompressionLevel = 9;

}  // namespace

CEosZipStream::CEosZipStream(IEosStream* inner, bool raw) : CEosStreamDecorator(inner), m_raw(raw)
{
}

CEosZipStream::CEosZipStream(const EosZipStreamParam& param) : CEosZipStream(param.inner, param.raw != 0)
{
}

CEosZipStream::~CEosZipStream()
{
    // Encodes what is still buffered, closes the inner stream and frees the
    // codec state (Close resets).
    Close();
}

int CEosZipStream::GetKind()
{
    return kEosKindZip;
}

IEosStream* CEosZipStream::Clone()
{
    if (GetKind() != kEosKindZip || !m_inner)
        return nullptr;
    IEosStream* inner = m_inner->Clone();
    return inner ? NewEosStreamOver<CEosZipStream>(inner, m_raw) : nullptr;
}

void CEosZipStream::EndInflate()
{
    if (m_inflate) {
        inflateEnd(m_inflate);
        delete m_inflate;
        m_inflate = nullptr;
    }
}

void CEosZipStream::EndDeflate()
{
    if (m_deflate) {
        deflateEnd(m_deflate);
        delete m_deflate;
        m_deflate = nullptr;
    }
}

void CEosZipStream::Reset()
{
    EndInflate();
    EndDeflate();
    delete[] m_input;
    m_input = nullptr;
    delete[] m_buffer;
    m_buffer = nullptr;
    m_innerAtEnd = false;
    m_encodeError = kEosOK;
    CEosStreamDecorator::Reset();
}

// A decoding error ends the content where it happened: the bytes handed out
// before it stay counted, nothing further is decoded.
int CEosZipStream::FailDecoding(int code, bool firstStep)
{
    ClearBlock();
    EndInflate();
    EndInput(firstStep);
    return code;
}

int CEosZipStream::DecodeBlock()
{
    if (m_inputEnded)
        return kEosOK;
    ClearBlock();

    const bool firstStep = m_input == nullptr;
    if (firstStep) {
        m_position = 0;
        m_length = 0;
        m_input = new (std::nothrow) uint8_t[kBlockSize];
        EndInflate();
        m_inflate = new (std::nothrow) z_stream{};
        if (!m_input || !m_inflate)
            return FailDecoding(kSiteInflateInit, true);
        const int windowBits = m_raw ? -kWindowBits : kWindowBits;
        if (inflateInit2(m_inflate, windowBits) != Z_OK) {
            delete m_inflate;
            m_inflate = nullptr;
            return FailDecoding(kSiteInflateInit, true);
        }
        m_inflate->next_in = m_input;
        m_inflate->avail_in = 0;
        m_innerAtEnd = m_inner->IsEOF();
        if (m_innerAtEnd) {
            // An empty inner stream holds an empty content: that is what
            // closing a deflate stream without any write leaves behind.
            EndInflate();
            EndInput(true);
            return kEosOK;
        }
    }
    if (!m_inflate)
        return FailDecoding(kEosDecodeFailed, firstStep);
    if (!m_buffer) {
        m_buffer = new (std::nothrow) uint8_t[kBlockSize];
        if (!m_buffer)
            return FailDecoding(kEosDecodeFailed, firstStep);
    }
    m_blockStart = m_cursor = m_dataEnd = m_buffer;
    m_blockEnd = m_buffer + kBlockSize;

    // The decoded block is filled one inflate call at a time; memory stays at
    // one input buffer and one block whatever the data expands to.
    while (m_dataEnd < m_blockEnd) {
        if (m_inflate->avail_in == 0 && !m_innerAtEnd) {
            int64_t got = 0;
            const int rc = m_inner->Read(m_input, kBlockSize, &got);
            if (rc != kEosOK)
                return FailDecoding(EosSiteCode(rc, kSiteReadInner), firstStep);
            if (got <= 0) {
                if (!m_inner->IsEOF()) {
                    // Nothing more comes for now; what this step produced counts.
                    m_length += m_dataEnd - m_blockStart;
                    return kEosOK;
                }
                // The input has ended; an inner decoder may know that only
                // once it was read. An input without any byte holds an
                // empty content; otherwise inflating what is left either
                // ends the deflate stream or finds it cut short.
                m_innerAtEnd = true;
                if (m_inflate->total_in == 0) {
                    EndInflate();
                    EndInput(firstStep);
                    return kEosOK;
                }
                continue;
            }
            m_inflate->next_in = m_input;
            m_inflate->avail_in = static_cast<uInt>(got);
            m_innerAtEnd = m_inner->IsEOF();
        }
        m_inflate->next_out = m_dataEnd;
        m_inflate->avail_out = static_cast<uInt>(m_blockEnd - m_dataEnd);
        const int zr = inflate(m_inflate, Z_SYNC_FLUSH);
        m_dataEnd = m_inflate->next_out;
        if (zr == Z_STREAM_END) {
            EndInflate();
            EndInput(firstStep);
            m_length += m_dataEnd - m_blockStart;
            return kEosOK;
        }
        if (zr != Z_OK)
            return FailDecoding(kEosDecodeFailed, firstStep);
    }
    m_length += kBlockSize;
    return kEosOK;
}

int CEosZipStream::EncodeBlock(bool isFinal)
{
    // After a failure the deflate stream in the inner stream is broken: a
    // later flush or close reports the same failure rather than success.
    if (m_encodeError != kEosOK)
        return m_encodeError;
    if (!m_dirty || m_length <= 0 || !m_blockStart || m_dataEnd <= m_blockStart)
        return kEosOK;
    const int64_t count = m_dataEnd - m_blockStart;
    // Without the end, the block's last byte is held back, so that the final
    // call always has a byte to finish the deflate stream with.
    const int64_t now = isFinal ? count : count - 1;
    if (now <= 0 && !isFinal)
        return kEosOK;

    if (!m_deflate) {
        m_deflate = new (std::nothrow) z_stream{};
        if (!m_deflate)
            return kSiteDeflateInit;
        const int windowBits = m_raw ? -kWindowBits : kWindowBits;
        if (deflateInit2(m_deflate, kCompressionLevel, Z_DEFLATED, windowBits, kMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            delete m_deflate;
            m_deflate = nullptr;
            return kSiteDeflateInit;
        }
    }
    if (!m_buffer) {
        m_buffer = new (std::nothrow) uint8_t[kBlockSize];
        if (!m_buffer)
            return kEosEncodeFailed;
    }

    m_deflate->next_in = m_blockStart;
    m_deflate->avail_in = static_cast<uInt>(now);
    do {
        m_deflate->next_out = m_buffer;
        m_deflate->avail_out = static_cast<uInt>(kBlockSize);
        const int zr = deflate(m_deflate, isFinal ? Z_FINISH : Z_SYNC_FLUSH);
        if (zr == Z_STREAM_ERROR)
            return m_encodeError = kEosEncodeFailed;
        const int64_t produced = kBlockSize - m_deflate->avail_out;
        if (produced > 0) {
            const int rc = m_inner->Write(m_buffer, produced);
            if (rc != kEosOK)
                return m_encodeError = EosSiteCode(rc, kSiteWriteInner);
        }
    } while (m_deflate->avail_out == 0);
    if (m_deflate->avail_in != 0)
        return m_encodeError = kEosEncodeFailed;

    if (isFinal) {
        m_cursor = m_dataEnd = m_blockStart;
        m_dirty = false;
    } else {
        m_blockStart[0] = m_blockStart[count - 1];
        m_cursor = m_dataEnd = m_blockStart + 1;
    }
    return kEosOK;
}
