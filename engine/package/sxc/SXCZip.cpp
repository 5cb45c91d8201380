/*
 * Compresses blocks of bytes into zlib streams for a file or for memory, and inflates such streams
 * again. Both writers follow one cycle: BeginBlock prepares the deflater, Write gathers input
 * while the block is open, and FinishBlock compresses it whole and stores the result at the
 * current position. Outside a block Write stores bytes unchanged, and only there do Tell and Seek
 * answer. The inflating side of CSXCZipFile is separate from its output: Inflate fills a chain of
 * pieces, and CopyOut reads them until the next Inflate or Reset.
 */
#include "package/sxc/SXCZip.h"

#include "package/sxc/SXCLibStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Level 4 of the one-pass compressor takes about a third of the time of
// zlib's default level on the codec's sections, which come out about an
// eighth larger; any inflater reads them alike.
constexpr int kLevel = 4;

// zlib reads at most UINT_MAX bytes per call; larger inputs go in pieces.
constexpr int64_t kMaxFeed = 1 << 30;

}  // namespace

// ---- CSXCBlockDeflater ---------------------------------------------------------

CSXCBlockDeflater::~CSXCBlockDeflater()
{
    if (m_compressor)
        libdeflate_free_compressor(m_compressor);
}

// Readies the deflater for a new block: the previous output is dropped, while the input buffer and
// the compressor stay for reuse. Fails only when the compressor cannot be allocated.
int CSXCBlockDeflater::Begin()
{
    m_inputSize = 0;
    m_output.reset();
    m_outputSize = 0;
    if (!m_compressor)
        m_compressor = libdeflate_alloc_compressor(kLevel);
    return m_compressor ? kSXCOK : kSXCFail;
}

int CSXCBlockDeflater::Append(const void* bytes, int64_t count)
{
    if (count > m_inputCapacity - m_inputSize) {
        // Capacity starts at 64 KiB and doubles until the bytes fit: 200000 bytes into an empty
        // buffer try 65536 and 131072 and settle on 262144. The old buffer is replaced only after
        // the copy, so a failed allocation loses no gathered input.
        int64_t capacity = std::max<int64_t>(m_inputCapacity * 2, int64_t(64) << 10);
        while (capacity - m_inputSize < count)
            capacity *= 2;
        uint8_t* grown = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)];
        if (!grown)
            return kSXCFail;
        if (m_inputSize > 0)
            std::memcpy(grown, m_input.get(), static_cast<size_t>(m_inputSize));
        m_input.reset(grown);
        m_inputCapacity = capacity;
    }
    std::memcpy(m_input.get() + m_inputSize, bytes, static_cast<size_t>(count));
    m_inputSize += count;
    return kSXCOK;
}

int CSXCBlockDeflater::Finish()
{
    // The output buffer has libdeflate's worst-case size for this input, so the one-pass call has
    // room even when the data does not shrink; a result of 0 would mean that it did not fit.
    const size_t bound = libdeflate_zlib_compress_bound(m_compressor, static_cast<size_t>(m_inputSize));
    m_output.reset(new (std::nothrow) uint8_t[bound]);
    if (!m_output)
        return kSXCFail;
    m_outputSize = static_cast<int64_t>(
        libdeflate_zlib_compress(m_compressor, m_input.get(), static_cast<size_t>(m_inputSize), m_output.get(), bound));
    // Large inputs do not keep their buffer past the block.
    if (m_inputCapacity > (int64_t(4) << 20)) {
        m_input.reset();
        m_inputCapacity = 0;
    }
    m_inputSize = 0;
    return m_outputSize > 0 ? kSXCOK : kSXCFail;
}

// ---- CSXCChunkList -------------------------------------------------------------

CSXCChunkList::CSXCChunkList()
{
    m_chunks.push_back(new Chunk);
}

CSXCChunkList::~CSXCChunkList()
{
    for (Chunk* chunk : m_chunks)
        delete chunk;
}

void CSXCChunkList::Append(const void* bytes, int64_t count)
{
    if (!bytes || count <= 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    int64_t left = count;
    while (left > 0) {
        Chunk* last = m_chunks.back();
        if (last->fill == kChunkSize) {
            m_chunks.push_back(new Chunk);
            continue;
        }
        // Fills the last chunk before a new one is added. With 1000 bytes in it, 1500 more are
        // split into 24, 1024 and 452.
        const int n = static_cast<int>(std::min<int64_t>(left, kChunkSize - last->fill));
        std::memcpy(last->bytes + last->fill, in, static_cast<size_t>(n));
        last->fill += n;
        in += n;
        left -= n;
    }
    m_total += count;
}

// Hands out one chunk per call and moves the cursor; either out pointer may be null. An empty list
// still gives its first chunk, with a fill of 0, before it reports the end.
bool CSXCChunkList::NextChunk(const uint8_t** bytes, int* fill)
{
    if (m_cursor >= m_chunks.size())
        return false;
    const Chunk* chunk = m_chunks[m_cursor++];
    if (bytes)
        *bytes = chunk->bytes;
    if (fill)
        *fill = chunk->fill;
    return true;
}

// ---- CSXCZipFile ---------------------------------------------------------------

CSXCZipFile::CSXCZipFile() = default;

CSXCZipFile::~CSXCZipFile()
{
    End();
}

int CSXCZipFile::AttachOutput(const wchar_t* path, bool create)
{
    End();
    // The file stream raises its open error to the caller.
    m_output = new CFileStream(path, false);
    if (create && m_output->Create() != kSXCOK)
        return kSXCFail;
    return kSXCOK;
}

int CSXCZipFile::BeginBlock()
{
    if (m_inBlock || !m_output || m_deflater.Begin() != kSXCOK)
        return kSXCFail;
    m_inBlock = true;
    return kSXCOK;
}

int CSXCZipFile::Write(const void* bytes, int64_t count)
{
    if (count <= 0)
        return count == 0 ? kSXCOK : kSXCFail;
    if (!bytes)
        return kSXCFail;
    if (!m_inBlock)
        return m_output && m_output->Write(bytes, count) == kSXCOK ? kSXCOK : kSXCFail;
    return m_deflater.Append(bytes, count);
}

int CSXCZipFile::FinishBlock()
{
    if (!m_inBlock)
        return kSXCFail;
    // The block counts as closed before compression starts, so after a failure the writer accepts
    // direct writes and a new block again.
    m_inBlock = false;
    if (m_deflater.Finish() != kSXCOK)
        return kSXCFail;
    return m_output->Write(m_deflater.Output(), m_deflater.OutputSize()) == kSXCOK ? kSXCOK : kSXCFail;
}

int64_t CSXCZipFile::Tell()
{
    if (m_inBlock || !m_output)
        return -1;
    return m_output->Tell();
}

int CSXCZipFile::Seek(int64_t position)
{
    if (m_inBlock || !m_output)
        return kSXCFail;
    return m_output->Seek(position, 0) == kSXCOK ? kSXCOK : kSXCFail;
}

// Without an output this succeeds and does nothing. The stream is deleted even when its flush
// fails, and the failure is then returned.
int CSXCZipFile::End()
{
    if (!m_output)
        return kSXCOK;
    const int rc = m_output->Flush();
    delete m_output;
    m_output = nullptr;
    return rc == kSXCOK ? kSXCOK : kSXCFail;
}

void CSXCZipFile::Reset()
{
    m_pieces.clear();
    m_lastFill = 0;
    m_inflatedSize = 0;
    m_hitLimit = false;
}

void CSXCZipFile::Inflate(const void* bytes, int64_t count, int64_t limit)
{
    // Dropping the earlier result first means that empty input or a failed start leaves a size of
    // 0, not old content.
    Reset();
    if (!bytes || count <= 0)
        return;
    z_stream_s zip;
    std::memset(&zip, 0, sizeof zip);
    if (inflateInit2(&zip, 15) != Z_OK)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    int64_t inLeft = count;
    for (;;) {
        // A stream whose output reaches the limit before zlib has reported its end counts as cut
        // off, even if no further byte would follow.
        if (m_inflatedSize >= limit) {
            m_hitLimit = true;
            break;
        }
        if (m_pieces.empty() || m_lastFill == kBufferSize) {
            uint8_t* piece = new (std::nothrow) uint8_t[kBufferSize];
            if (!piece)
                break;
            m_pieces.emplace_back(piece);
            m_lastFill = 0;
        }
        if (zip.avail_in == 0 && inLeft > 0) {
            const int64_t n = std::min(inLeft, kMaxFeed);
            zip.next_in = const_cast<Bytef*>(in);
            zip.avail_in = static_cast<uInt>(n);
            in += n;
            inLeft -= n;
        }
        const int64_t room = std::min<int64_t>(kBufferSize - m_lastFill, limit - m_inflatedSize);
        zip.next_out = m_pieces.back().get() + m_lastFill;
        zip.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zip, Z_NO_FLUSH);
        const int produced = static_cast<int>(room - zip.avail_out);
        m_lastFill += produced;
        m_inflatedSize += produced;
        // The last bytes are counted before this test. It ends the loop at the stream's end, at
        // damaged data, and on input that ran out, where zlib can produce nothing more.
        if (rc != Z_OK || produced == 0)
            break;
    }
    inflateEnd(&zip);
}

int64_t CSXCZipFile::CopyOut(void* buffer, int64_t capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t copied = 0;
    for (size_t i = 0; i < m_pieces.size() && copied < capacity; ++i) {
        // Pieces before the last are full, so m_lastFill describes the last one alone. The final
        // copy may cut a piece short at the capacity.
        const int64_t fill = i + 1 == m_pieces.size() ? m_lastFill : kBufferSize;
        const int64_t n = std::min(fill, capacity - copied);
        std::memcpy(out + copied, m_pieces[i].get(), static_cast<size_t>(n));
        copied += n;
    }
    return copied;
}

// ---- CSXCZipBuffer -------------------------------------------------------------

CSXCZipBuffer::CSXCZipBuffer() = default;

CSXCZipBuffer::~CSXCZipBuffer() = default;

int CSXCZipBuffer::AddChunk()
{
    uint8_t* chunk = new (std::nothrow) uint8_t[kChunkSize];
    if (!chunk)
        return kSXCFail;
    m_chunks.emplace_back(chunk);
    return kSXCOK;
}

int CSXCZipBuffer::BeginBlock()
{
    // Blocks are only ever appended at the end.
    if (m_inBlock || m_position != m_size || m_deflater.Begin() != kSXCOK)
        return kSXCFail;
    m_inBlock = true;
    return kSXCOK;
}

int CSXCZipBuffer::Write(const void* bytes, int64_t count, bool overwrite)
{
    if (count <= 0)
        return count == 0 ? kSXCOK : kSXCFail;
    if (!bytes)
        return kSXCFail;
    if (m_inBlock)
        return m_deflater.Append(bytes, count);
    return Copy(static_cast<const uint8_t*>(bytes), count, overwrite);
}

int CSXCZipBuffer::Copy(const uint8_t* in, int64_t count, bool overwrite)
{
    if (overwrite)
        count = std::min(count, m_size - m_position);
    while (count > 0) {
        // The position never passes the size, and the size never passes the allocated chunks, so
        // equality is enough to tell that a chunk is needed. At position 2000 the bytes go to
        // chunk 1 at offset 976, with room for 48.
        if (m_position == static_cast<int64_t>(m_chunks.size()) * kChunkSize && AddChunk() != kSXCOK)
            return kSXCFail;
        const int64_t offset = m_position % kChunkSize;
        const int64_t n = std::min<int64_t>(count, kChunkSize - offset);
        std::memcpy(m_chunks[static_cast<size_t>(m_position / kChunkSize)].get() + offset, in,
                    static_cast<size_t>(n));
        in += n;
        count -= n;
        m_position += n;
        if (m_position > m_size)
            m_size = m_position;
    }
    return kSXCOK;
}

int CSXCZipBuffer::FinishBlock()
{
    if (!m_inBlock)
        return kSXCFail;
    m_inBlock = false;
    if (m_deflater.Finish() != kSXCOK)
        return kSXCFail;
    return Copy(m_deflater.Output(), m_deflater.OutputSize(), false);
}

int64_t CSXCZipBuffer::Tell()
{
    return m_inBlock ? -1 : m_position;
}

int CSXCZipBuffer::Seek(int64_t position)
{
    if (m_inBlock || position < 0 || position > m_size)
        return kSXCFail;
    m_position = position;
    return kSXCOK;
}

int64_t CSXCZipBuffer::CopyOut(void* buffer, int64_t capacity) const
{
    if (!buffer || capacity <= 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t copied = 0;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        const int64_t fill = std::min<int64_t>(kChunkSize, m_size - static_cast<int64_t>(i) * kChunkSize);
        // A chunk is copied whole or not at all: with 2000 bytes held and a capacity of 1500, only
        // the first 1024 are copied.
        if (fill <= 0 || copied + fill > capacity)
            break;
        std::memcpy(out + copied, m_chunks[i].get(), static_cast<size_t>(fill));
        copied += fill;
    }
    return copied;
}
