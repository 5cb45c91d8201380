/*
 * Carries out a document's file access over one C stream and a heap copy of its path. The two can
 * part: Close drops only the stream and SetPath replaces only the path, which is next used when
 * SetMode reopens the file. Calls that position or replace the stream reset m_last, which Transfer
 * consults before each read or write.
 */
#include "pdf/parser/DPKInternalFileOp.h"

#include "foundation/CodePage.h"

#include <climits>
#include <cstring>
#include <cwchar>

CDPKInternalFileOp::CDPKInternalFileOp(const wchar_t* path)
{
    if (!StorePath(path))
        return;
    m_file = OpenPath("rb");
    if (!m_file) {
        // Without a path, SetMode cannot open a file either until SetPath stores another.
        delete[] m_path;
        m_path = nullptr;
        return;
    }
    m_mode = kDPKModeRead;
}

CDPKInternalFileOp::~CDPKInternalFileOp()
{
    if (m_file)
        std::fclose(m_file);
    delete[] m_path;
}

bool CDPKInternalFileOp::StorePath(const wchar_t* path)
{
    if (!path)
        return false;
    const size_t length = std::wcslen(path);
    if (length >= static_cast<size_t>(kDPKMaxPath))
        return false;
    // The copy is made before the old path is freed, so the argument may be the stored path
    // itself.
    wchar_t* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, path, length + 1);
    delete[] m_path;
    m_path = copy;
    return true;
}

FILE* CDPKInternalFileOp::OpenPath(const char* mode) const
{
    if (!m_path)
        return nullptr;
    char* bytes = WideToMultiByte(m_path, kCodePageLocale);
    if (!bytes)
        return nullptr;
    FILE* file = std::fopen(bytes, mode);
    delete[] bytes;
    return file;
}

void CDPKInternalFileOp::Transfer(LastTransfer next)
{
    // Seeking 0 bytes from the current position meets the C rule without moving. After kNone
    // nothing is needed, since the stream was just opened or positioned.
    if (m_last != LastTransfer::kNone && m_last != next)
        std::fseek(m_file, 0, SEEK_CUR);
    m_last = next;
}

int32_t CDPKInternalFileOp::GetSize()
{
    if (!m_file)
        return 0;
    const long position = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    // The size is found by moving to the end, so the old position is put back; if it could not be
    // told, reading restarts at 0.
    std::fseek(m_file, position < 0 ? 0 : position, SEEK_SET);
    m_last = LastTransfer::kNone;
    if (size < 0)
        return 0;
    // Where long is 64-bit, a 3 GB file is reported as 2147483647.
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t CDPKInternalFileOp::Seek(int32_t offset, int32_t origin)
{
    if (!m_file)
        return 0;
    int whence;
    switch (origin) {
    case kDPKSeekStart: whence = SEEK_SET; break;
    case kDPKSeekCurrent: whence = SEEK_CUR; break;
    case kDPKSeekEnd: whence = SEEK_END; break;
    default: return 0;
    }
    std::fseek(m_file, offset, whence);
    m_last = LastTransfer::kNone;
    // The position is asked for, not computed, so a failed seek answers where the stream really
    // stands.
    const long position = std::ftell(m_file);
    if (position < 0)
        return 0;
    return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
}

int32_t CDPKInternalFileOp::Read(void* buffer, int32_t count)
{
    if (!m_file || !buffer || count <= 0)
        return 0;
    Transfer(LastTransfer::kRead);
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

int32_t CDPKInternalFileOp::Write(const void* bytes, int32_t count)
{
    if (!m_file || !bytes || count <= 0)
        return 0;
    Transfer(LastTransfer::kWrite);
    return static_cast<int32_t>(std::fwrite(bytes, 1, static_cast<size_t>(count), m_file));
}

int32_t CDPKInternalFileOp::Close()
{
    if (!m_file)
        return 0;
    // The stream is gone even when fclose reports an error, so the pointer is always nulled. The
    // path and mode stay.
    const int result = std::fclose(m_file);
    m_file = nullptr;
    m_last = LastTransfer::kNone;
    return result;
}

int32_t CDPKInternalFileOp::SetMode(int32_t mode)
{
    // The mode alone is not enough: after Close it may still say read and write, and the file must
    // then be reopened.
    if (m_file && mode == m_mode)
        return 1;
    // A file open for reading and writing is not switched back; mode 0 answers 0 and leaves it
    // open.
    if (mode != kDPKModeReadWrite)
        return 0;
    const long position = m_file ? std::ftell(m_file) : 0;
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_last = LastTransfer::kNone;
    // "r+b" keeps the existing contents, where "w+b" would empty the file. If it fails, the object
    // is left without an open file.
    m_file = OpenPath("r+b");
    if (!m_file)
        return 0;
    std::fseek(m_file, position < 0 ? 0 : position, SEEK_SET);
    m_mode = kDPKModeReadWrite;
    return 1;
}

void CDPKInternalFileOp::GetPath(wchar_t* destination)
{
    if (!destination)
        return;
    if (!m_path) {
        destination[0] = 0;
        return;
    }
    // No size is passed; the text fits because StorePath refuses paths of kDPKMaxPath characters
    // or more.
    std::wmemcpy(destination, m_path, std::wcslen(m_path) + 1);
}

void CDPKInternalFileOp::SetPath(const wchar_t* path) { StorePath(path); }

// The descriptor still belongs to the stream, so callers must not close it.
int CDPKInternalFileOp::GetDescriptor() const { return m_file ? fileno(m_file) : -1; }

bool CDPKInternalFileOp::GetNativePath(std::string* path) const
{
    if (!m_path || !path)
        return false;
    char* bytes = WideToMultiByte(m_path, kCodePageLocale);
    if (!bytes)
        return false;
    *path = bytes;
    delete[] bytes;
    return !path->empty();
}

void CDPKInternalFileOp::Adopt(FILE* file)
{
    if (!file)
        return;
    if (m_file)
        std::fclose(m_file);
    // The object owns the stream from here on and closes it in Close, SetMode or the destructor.
    m_file = file;
    m_mode = kDPKModeRead;
    m_last = LastTransfer::kNone;
}
