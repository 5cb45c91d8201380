/*
 * Gives the codec two interchangeable byte streams, one over a C file and one over an engine
 * stream. The file stream is either reading, through a buffer whose start, fill and read position
 * together give the logical position, or writing straight to the file. EnterWriting and
 * LeaveWriting both go through Refresh, so each change of mode starts again at byte 0. The adapter
 * holds no position of its own; it forwards calls and folds the engine's result codes into 0 and
 * 1.
 */
#include "package/sxc/SXCLibStream.h"

#include "foundation/EosStream.h"
#include "package/sxc/SXCText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kOpenError = "CFileStream -- Cannot open file!";

// Leaves the file positioned at its end, so the caller has to seek before it reads or writes.
int64_t FileSizeOf(FILE* file)
{
    if (!file || fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

}  // namespace

FILE* SXCOpenFile(const wchar_t* path, int mode)
{
    static const char* const kModes[5] = {"rb", "wb", "ab", "r+b", "w+b"};
    if (!path || !*path || mode < 0 || mode > 4)
        return nullptr;
    char* narrow = SXCToNarrow(path, false);
    if (!narrow)
        return nullptr;
    FILE* file = nullptr;
    if (*narrow)
        file = std::fopen(narrow, kModes[mode]);
    delete[] narrow;
    return file;
}

// ---- CFileStream ---------------------------------------------------------------

CFileStream::CFileStream(const wchar_t* path, bool readOnly) : m_path(path), m_readOnly(readOnly)
{
    if (readOnly) {
        m_file = SXCOpenFile(path, 0);
    } else {
        // "r+b" comes first because "w+b" would empty a file that already exists.
        m_file = SXCOpenFile(path, 3);
        if (!m_file)
            m_file = SXCOpenFile(path, 4);
    }
    if (!m_file)
        throw std::runtime_error(kOpenError);
    Refresh();
}

CFileStream::~CFileStream()
{
    if (m_file)
        std::fclose(m_file);
}

void CFileStream::FillAt(int64_t position)
{
    // The buffer is marked empty before the seek, so a failed seek leaves no stale bytes to be
    // read as if they came from the new position.
    m_bufferPosition = position;
    m_fill = 0;
    m_readPosition = 0;
    if (!m_file || fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0)
        return;
    m_fill = static_cast<int>(std::fread(m_buffer, 1, kBufferSize, m_file));
}

bool CFileStream::Refill()
{
    // The next block starts where the last one ended: a full buffer at 0 is followed by one at
    // 1024. After a Seek the fill is 0, so the block is read from the target itself.
    FillAt(m_bufferPosition + m_fill);
    return m_fill > 0;
}

// Ends the writing mode before a read. The C library requires a flush or a seek between writing
// and reading the same file; this does both, and reading then resumes at byte 0, not where the
// writing stopped.
bool CFileStream::LeaveWriting()
{
    if (!m_writing)
        return true;
    if (m_file)
        std::fflush(m_file);
    m_writing = false;
    return Refresh() == kSXCOK;
}

bool CFileStream::EnterWriting()
{
    if (!m_file)
        return false;
    if (m_writing)
        return true;
    // Refresh moves the file to byte 0, so a Seek made before the first write is undone here,
    // while one made in the writing mode holds.
    if (Refresh() != kSXCOK)
        return false;
    m_writing = true;
    return true;
}

int CFileStream::Create()
{
    // A read-only stream cannot be emptied; it keeps its file.
    if (m_readOnly)
        return kSXCFail;
    // The old handle is closed first; opening with "wb" then cuts the file to nothing, and "r+b"
    // reopens it for both reading and writing. If either open fails, m_file stays null and later
    // reads and writes fail.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_writing = false;
    m_size = 0;
    m_bufferPosition = 0;
    m_fill = 0;
    m_readPosition = 0;
    FILE* emptied = SXCOpenFile(m_path.GetBuffer(), 1);
    if (!emptied)
        return kSXCFail;
    std::fclose(emptied);
    m_file = SXCOpenFile(m_path.GetBuffer(), 3);
    return m_file ? kSXCOK : kSXCFail;
}

int CFileStream::Refresh()
{
    if (!m_file)
        return kSXCFail;
    m_size = FileSizeOf(m_file);
    FillAt(0);
    // FillAt has moved the file past the bytes it buffered. Going back to 0 makes a following
    // write start at the beginning, while the buffer still serves reads from there.
    return fseeko(m_file, 0, SEEK_SET) == 0 ? kSXCOK : kSXCFail;
}

// The object deletes itself, so it must have been created with new and must not be touched after
// the call, whatever the result.
int CFileStream::Remove()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    char* narrow = SXCToNarrow(m_path.GetBuffer(), false);
    const bool removed = narrow && *narrow && std::remove(narrow) == 0;
    delete[] narrow;
    delete this;
    return removed ? kSXCOK : kSXCFail;
}

int64_t CFileStream::GetSize()
{
    // Asking for the size while writing ends the writing mode, so the size is measured anew and
    // the next write starts at byte 0.
    if (m_writing)
        LeaveWriting();
    return m_size;
}

bool CFileStream::IsAtEnd()
{
    return m_readPosition >= m_fill && m_size - m_bufferPosition <= kBufferSize;
}

int CFileStream::PeekByte(uint8_t* byte)
{
    if (!byte || !m_file || !LeaveWriting())
        return kSXCFail;
    if (m_readPosition >= m_fill && !Refill()) {
        *byte = 0xFF;
        return kSXCOK;
    }
    *byte = m_buffer[m_readPosition];
    return kSXCOK;
}

int CFileStream::ReadByte(uint8_t* byte)
{
    const int rc = PeekByte(byte);
    // At the end PeekByte succeeds with 0xFF although the buffer is empty; this test keeps the
    // position from moving past the fill.
    if (rc == kSXCOK && m_readPosition < m_fill)
        ++m_readPosition;
    return rc;
}

int CFileStream::Read(void* buffer, int64_t count, int64_t* delivered)
{
    if (delivered)
        *delivered = 0;
    if (!buffer || count < 0 || !m_file || !LeaveWriting())
        return kSXCFail;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    // Each pass copies what the buffer still holds. Reading 1500 bytes from the start of a longer
    // file takes 1024, refills, then takes 476.
    while (done < count) {
        if (m_readPosition >= m_fill && !Refill())
            break;
        const int64_t n = std::min<int64_t>(count - done, m_fill - m_readPosition);
        std::memcpy(out + done, m_buffer + m_readPosition, static_cast<size_t>(n));
        m_readPosition += static_cast<int>(n);
        done += n;
    }
    if (delivered)
        *delivered = done;
    return done == count ? kSXCOK : kSXCFail;
}

int CFileStream::SkipByte()
{
    if (!m_file)
        return kSXCFail;
    if (m_readPosition >= m_fill && !Refill())
        return kSXCFail;
    ++m_readPosition;
    return kSXCOK;
}

int CFileStream::WriteByte(uint8_t byte)
{
    if (!EnterWriting())
        return kSXCFail;
    if (std::fputc(byte, m_file) == EOF)
        return kSXCFail;
    const off_t at = ftello(m_file);
    // The size grows only when the write passes the old end; overwriting earlier bytes leaves it
    // alone.
    if (at > m_size)
        m_size = at;
    return kSXCOK;
}

int CFileStream::Write(const void* bytes, int64_t count)
{
    // A count of 0 is refused here, whereas Read accepts it and succeeds.
    if (!bytes || count <= 0 || !EnterWriting())
        return kSXCFail;
    const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(count), m_file);
    const off_t at = ftello(m_file);
    if (at > m_size)
        m_size = at;
    return written == static_cast<size_t>(count) ? kSXCOK : kSXCFail;
}

int CFileStream::Flush()
{
    if (!m_file)
        return kSXCFail;
    return std::fflush(m_file) == 0 ? kSXCOK : kSXCFail;
}

int64_t CFileStream::Tell()
{
    if (!m_file)
        return -1;
    if (m_writing) {
        const off_t at = ftello(m_file);
        return at < 0 ? -1 : static_cast<int64_t>(at);
    }
    // While reading, the C file's own position is ahead by the buffered bytes, so the position is
    // computed: a buffer starting at 1024 with 10 bytes consumed gives 1034.
    return m_bufferPosition + m_readPosition;
}

int CFileStream::Seek(int64_t offset, int origin)
{
    if (!m_file)
        return kSXCFail;
    int64_t target;
    switch (origin) {
    case 0:
        if (offset < 0)
            return kSXCFail;
        target = offset;
        break;
    case 1:
        // A relative move is clamped to the file: with size 100 and position 40, +500 gives 100
        // and -50 gives 0. A sum that overflows goes to the limit on the side of the offset's
        // sign.
        if (__builtin_add_overflow(Tell(), offset, &target))
            target = offset < 0 ? 0 : m_size;
        target = std::min(std::max<int64_t>(target, 0), m_size);
        break;
    case 2:
        // Only the lower side is clamped here, so size 100 and offset 20 give 120, beyond the end.
        if (__builtin_add_overflow(m_size, offset, &target))
            target = offset < 0 ? 0 : INT64_MAX;
        target = std::max<int64_t>(target, 0);
        break;
    default:
        return kSXCFail;
    }
    if (fseeko(m_file, static_cast<off_t>(target), SEEK_SET) != 0)
        return kSXCFail;
    // The buffer is emptied; reading refills it from the new position.
    m_bufferPosition = target;
    m_fill = 0;
    m_readPosition = 0;
    return kSXCOK;
}

// ---- CEosStream2SXCLibStream -----------------------------------------------------

namespace {

int Result(int rc)
{
    return rc == kEosOK ? kSXCOK : kSXCFail;
}

}  // namespace

int CEosStream2SXCLibStream::Create()
{
    return m_inner ? Result(m_inner->Truncate()) : kSXCFail;
}

int CEosStream2SXCLibStream::Refresh()
{
    return m_inner ? Result(m_inner->Rewind()) : kSXCFail;
}

int CEosStream2SXCLibStream::Remove()
{
    // The result is settled before the release and tells only whether there was an inner stream.
    // The adapter then deletes itself, so this must not be called on one that lives on the stack.
    const int rc = m_inner ? kSXCOK : kSXCFail;
    ReleaseEosStream(&m_inner);
    delete this;
    return rc;
}

int64_t CEosStream2SXCLibStream::GetSize()
{
    return m_inner ? m_inner->GetLength() : -1;
}

bool CEosStream2SXCLibStream::IsAtEnd()
{
    return m_inner ? m_inner->IsEOF() : true;
}

int CEosStream2SXCLibStream::ReadByte(uint8_t* byte)
{
    // The wide signed value keeps a real 0xFF byte (255) apart from a negative answer. A negative
    // one fails here, unlike in CFileStream, where reading at the end succeeds.
    int32_t value = -1;
    if (!byte || !m_inner || m_inner->ReadByte(&value) != kEosOK || value < 0)
        return kSXCFail;
    *byte = static_cast<uint8_t>(value);
    return kSXCOK;
}

int CEosStream2SXCLibStream::PeekByte(uint8_t* byte)
{
    int32_t value = -1;
    if (!byte || !m_inner || m_inner->PeekByte(&value) != kEosOK || value < 0)
        return kSXCFail;
    *byte = static_cast<uint8_t>(value);
    return kSXCOK;
}

int CEosStream2SXCLibStream::Read(void* buffer, int64_t count, int64_t* delivered)
{
    int64_t got = 0;
    int rc = kSXCFail;
    if (m_inner)
        rc = Result(m_inner->Read(buffer, count, &got));
    if (delivered)
        *delivered = got;
    // The engine's streams deliver fewer bytes at the end with success; the
    // codec's contract is that 0 means all bytes arrived.
    return rc == kSXCOK && got == count ? kSXCOK : kSXCFail;
}

int CEosStream2SXCLibStream::WriteByte(uint8_t byte)
{
    return m_inner ? Result(m_inner->WriteByte(byte)) : kSXCFail;
}

int CEosStream2SXCLibStream::Write(const void* bytes, int64_t count)
{
    return m_inner ? Result(m_inner->Write(bytes, count)) : kSXCFail;
}

int CEosStream2SXCLibStream::Flush()
{
    return m_inner ? Result(m_inner->Flush()) : kSXCFail;
}

int64_t CEosStream2SXCLibStream::Tell()
{
    return m_inner ? m_inner->Tell() : -1;
}

int CEosStream2SXCLibStream::Seek(int64_t offset, int origin)
{
    if (!m_inner)
        return kSXCFail;
    // Only origins of 3 and above are replaced; a negative one reaches the inner stream unchanged.
    if (origin >= 3)
        origin = 0;
    return Result(m_inner->Seek(offset, origin));
}

int CEosStream2SXCLibStream::SkipByte()
{
    return m_inner ? Result(m_inner->SkipByte()) : kSXCFail;
}
