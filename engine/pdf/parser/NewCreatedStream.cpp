/*
 * Holds private copies of stream bytes and hands out further copies, plain or deflated, without
 * changing what it stores. SetData goes through ReplaceData, so both leave the buffer ending in a
 * 0 byte, and the length kept beside it excludes that byte.
 */
#include "pdf/parser/NewCreatedStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

CNewCreatedStream::~CNewCreatedStream() = default;

void CNewCreatedStream::SetData(CPDFParser* document, const uint8_t* bytes, int32_t length,
                                const CDPKObjectHandle& dict)
{
    m_document = document;
    m_dict = dict;
    ReplaceData(bytes, length);
}

void CNewCreatedStream::ReplaceData(const uint8_t* bytes, int32_t length)
{
    const int32_t n = bytes ? std::max(length, 0) : 0;
    // The new buffer is filled before the old one is released, so bytes may point into the current
    // data.
    auto data = std::make_unique<uint8_t[]>(static_cast<size_t>(n) + 1);
    if (n > 0)
        std::memcpy(data.get(), bytes, static_cast<size_t>(n));
    data[static_cast<size_t>(n)] = 0;
    m_data = std::move(data);
    m_length = n;
}

bool CNewCreatedStream::Deflate(std::vector<uint8_t>* out) const
{
    out->clear();
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    // Room enough for data that does not compress at all.
    const uLong room = deflateBound(&z, static_cast<uLong>(m_length));
    try {
        out->resize(static_cast<size_t>(room) + 1);
    } catch (const std::bad_alloc&) {
        deflateEnd(&z);
        return false;
    }
    // Before the first ReplaceData there is no buffer; zlib then gets a valid address with a count
    // of 0.
    uint8_t none = 0;
    z.next_in = m_data ? m_data.get() : &none;
    z.avail_in = static_cast<uInt>(m_length);
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(room);
    // The single call with Z_FINISH has to take all input and end the stream, so any result but
    // Z_STREAM_END counts as failure.
    const int result = deflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    deflateEnd(&z);
    if (result != Z_STREAM_END || produced > uLong(INT32_MAX)) {
        out->clear();
        return false;
    }
    out->resize(static_cast<size_t>(produced));
    return true;
}

std::unique_ptr<uint8_t[]> CNewCreatedStream::CopyData(int32_t* length) const
{
    auto copy = std::make_unique<uint8_t[]>(static_cast<size_t>(m_length) + 1);
    if (m_length > 0)
        std::memcpy(copy.get(), m_data.get(), static_cast<size_t>(m_length));
    copy[static_cast<size_t>(m_length)] = 0;
    if (length)
        *length = m_length;
    return copy;
}
