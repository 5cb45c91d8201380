/*
 * Reads a byte range of the document's file through a private buffer. Streams made from one
 * another share one file operation and so one file position; each therefore tracks its own offset
 * and seeks again under the file lock before every refill. A buffer covers m_readEnd bytes from
 * file offset m_bufferPos, of which m_readPos are used. Reset saves the file position and goes to
 * the start of the range, reads refill as needed, and Close puts the saved position back.
 */
#include "pdf/parser/PDFFileStream.h"

#include "pdf/parser/DPKCBFileOP.h"
#include "pdf/parser/PDFFileLock.h"

#include <algorithm>
#include <cstring>

namespace {

// Buffers of the small size given back by streams, for the next streams of
// the thread to take again.
class SmallBufferPool {
public:
    static constexpr size_t kMaxKept = 8;

    ~SmallBufferPool()
    {
        for (size_t i = 0; i < m_count; ++i)
            delete[] m_buffers[i];
    }
    std::unique_ptr<uint8_t[]> Take(int32_t size)
    {
        // Only the one small size is pooled, so a kept buffer always fits. Its old contents are
        // not cleared.
        if (size == CPDFFileStream::kSmallBufferSize && m_count > 0)
            return std::unique_ptr<uint8_t[]>(m_buffers[--m_count]);
        return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(size)]);
    }
    void Give(std::unique_ptr<uint8_t[]> buffer, int32_t size)
    {
        // A buffer of another size, or one that finds the pool full, is freed when the parameter
        // goes out of scope.
        if (size == CPDFFileStream::kSmallBufferSize && m_count < kMaxKept)
            m_buffers[m_count++] = buffer.release();
    }

private:
    uint8_t* m_buffers[kMaxKept] = {};
    size_t m_count = 0;
};

// One pool per thread needs no lock; a buffer goes to the pool of the thread that destroys the
// stream.
thread_local SmallBufferPool g_pool;

}  // namespace

int32_t PDFFindHeader(IDPKCBFileOP* file)
{
    if (!file)
        return -1;
    uint8_t bytes[1024];
    int32_t got = 0;
    {
        CPDFFileLock lock;
        file->Seek(0, kDPKSeekStart);
        got = std::clamp(file->Read(bytes, sizeof bytes), 0, int32_t(sizeof bytes));
        file->Seek(0, kDPKSeekStart);
    }
    // With 10 bytes read, the last offset tried is 5, so the comparison stays within what was
    // delivered.
    for (int32_t i = 0; i <= 1018 && i + 5 <= got; ++i) {
        if (std::memcmp(bytes + i, "%PDF-", 5) == 0)
            return i;
    }
    return -1;
}

CPDFFileStream::CPDFFileStream(CPDFParser* document, IDPKCBFileOP* file, int32_t start,
                               int32_t length, int32_t fileSize, const CDPKObjectHandle& dict,
                               CPDFBaseStream* parent, int32_t bufferSize)
    : CPDFBaseStream(document, dict, parent),
      m_file(file),
      m_start(start),
      m_length(length),
      m_fileSize(std::max(fileSize, 0)),
      m_bufferSize(std::clamp(bufferSize, kSmallRefill, kLargeBufferSize)),
      m_buffer(g_pool.Take(m_bufferSize)),
      m_bufferPos(start)
{
    if (m_file) {
        CPDFFileLock lock;
        m_ownFilePos = m_file->Seek(0, kDPKSeekCurrent);
    }
}

CPDFFileStream* CPDFFileStream::CreateForFile(IDPKCBFileOP* file)
{
    if (!file)
        return nullptr;
    int32_t size = 0;
    {
        CPDFFileLock lock;
        size = file->GetSize();
    }
    // The length of -1 means up to the end of the file.
    return new CPDFFileStream(nullptr, file, 0, -1, size, CDPKObjectHandle::Null(), nullptr,
                              kSmallBufferSize);
}

CPDFFileStream::~CPDFFileStream()
{
    Close();
    g_pool.Give(std::move(m_buffer), m_bufferSize);
}

void CPDFFileStream::EmptyBuffer(int32_t position)
{
    m_readPos = 0;
    m_readEnd = 0;
    m_bufferPos = position;
}

int32_t CPDFFileStream::Reset()
{
    if (m_file) {
        CPDFFileLock lock;
        m_savedPos = m_file->Seek(0, kDPKSeekCurrent);
        m_ownFilePos = m_file->Seek(m_start, kDPKSeekStart);
    }
    EmptyBuffer(m_start);
    if (m_decryption)
        m_decryption->Restart();
    return 1;
}

void CPDFFileStream::Close()
{
    // A position of -1 means nothing is saved, so a second Close, or the destructor's after an
    // explicit one, does not move the file again.
    if (m_savedPos >= 0 && m_file) {
        CPDFFileLock lock;
        m_ownFilePos = m_file->Seek(m_savedPos, kDPKSeekStart);
    }
    m_savedPos = -1;
}

int64_t CPDFFileStream::RangeEnd() const
{
    const int64_t fileEnd = m_fileSize;
    if (m_length < 0)
        return fileEnd;
    // Added in 64 bits, because a declared length can push the sum past the 32-bit range.
    return std::min<int64_t>(int64_t(m_start) + m_length, fileEnd);
}

int32_t CPDFFileStream::Refill(int32_t n)
{
    // Steps over the whole old buffer, so it must be used up before a refill. n must not exceed
    // m_bufferSize.
    m_bufferPos += m_readEnd;
    m_readPos = 0;
    m_readEnd = 0;
    if (m_bufferPos < m_start || !m_file)
        return 0;
    int64_t want = n;
    // For a range of 300 bytes from 1000, a refill at 1256 asks for 44 bytes at most, so nothing
    // behind the range is consumed.
    if (m_length >= 0)
        want = std::clamp<int64_t>(int64_t(m_start) + m_length - m_bufferPos, 0, want);
    if (want == 0)
        return 0;
    int32_t got = 0;
    {
        CPDFFileLock lock;
        // Another stream may have moved the shared position since the last refill, so seek and
        // read stay under one lock.
        m_file->Seek(m_bufferPos, kDPKSeekStart);
        got = m_file->Read(m_buffer.get(), static_cast<int32_t>(want));
        m_ownFilePos = m_file->Seek(0, kDPKSeekCurrent);
    }
    m_readEnd = std::clamp<int32_t>(got, 0, static_cast<int32_t>(want));
    if (m_readEnd == 0)
        return 0;
    // Decryption happens outside the lock.
    if (m_decryption && m_length > 0)
        m_decryption->Crypt(m_buffer.get(), m_readEnd);
    return 1;
}

void CPDFFileStream::SetPos(int32_t offset)
{
    // Counting back stops at the range's start: nothing before it can be read.
    const int32_t target = offset >= 0 ? offset : std::max(std::max(m_start, 0), m_fileSize + offset);
    int32_t position = target;
    if (m_file) {
        CPDFFileLock lock;
        position = m_file->Seek(target, kDPKSeekStart);
        m_ownFilePos = position;
    }
    EmptyBuffer(position);
}

int32_t CPDFFileStream::IsEOF()
{
    if (m_readPos < m_readEnd)
        return 0;
    return int64_t(m_bufferPos) + m_readEnd >= RangeEnd() ? 1 : 0;
}

int32_t CPDFFileStream::GetLength()
{
    // The declared length, even where the file is shorter. For a range of 500 bytes from 900 in a
    // file of 1000, this gives 500 and GetAvailableLength 100.
    if (m_length >= 0)
        return m_length;
    return std::max(0, m_fileSize - m_start);
}

int32_t CPDFFileStream::GetAvailableLength() const
{
    return static_cast<int32_t>(std::max<int64_t>(0, RangeEnd() - m_start));
}

int32_t CPDFFileStream::ReadWith(uint8_t* buffer, int32_t size, int32_t* count, bool small)
{
    int32_t done = 0;
    if (buffer && size > 0) {
        while (done < size) {
            // Refills only once the buffer is empty, as Refill would skip unread bytes.
            if (m_readPos >= m_readEnd && !(small ? FillBufferSmall() : FillBuffer()))
                break;
            const int32_t n = std::min(m_readEnd - m_readPos, size - done);
            std::memcpy(buffer + done, m_buffer.get() + m_readPos, static_cast<size_t>(n));
            m_readPos += n;
            done += n;
        }
    }
    if (count)
        *count = done;
    // A partial read answers 0 although its bytes are in the buffer; count tells how many.
    return buffer && size > 0 && done == size ? 1 : 0;
}

int32_t CPDFFileStream::Read(uint8_t* buffer, int32_t size, int32_t* count)
{
    return ReadWith(buffer, size, count, false);
}

int32_t CPDFFileStream::ReadSmall(uint8_t* buffer, int32_t size, int32_t* count)
{
    return ReadWith(buffer, size, count, true);
}

CPDFBaseStream* CPDFFileStream::MakeSubStream(int32_t start, int32_t length,
                                              const CDPKObjectHandle& dict)
{
    const int32_t bufferSize =
        length < 0 || length <= kLargeRangeThreshold ? kSmallBufferSize : kLargeBufferSize;
    // start is taken as a file offset and not added to this range's start. The new stream has no
    // decryption until SetDecryption is called on it.
    return new CPDFFileStream(m_document, m_file, start, length, m_fileSize, dict, this, bufferSize);
}

void CPDFFileStream::MoveStart(int32_t delta)
{
    // A declared length stays the same, so the end of the range moves along with its start.
    // Buffered bytes belong to the old position and are dropped.
    m_start += delta;
    EmptyBuffer(m_start);
}
