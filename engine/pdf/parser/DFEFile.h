// CDFEFile, a thin buffered file object for the kit's resource files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CDFEFile {
public:
    CDFEFile() = default;
    // Closes the file.
    virtual ~CDFEFile();
    CDFEFile(const CDFEFile&) = delete;
    CDFEFile& operator=(const CDFEFile&) = delete;

    // Opens a multibyte path with a standard mode text; 1 when open. An open
    // file is closed first.
    virtual int32_t Open(const char* path, const char* mode);
    virtual void Close();
    // The next byte, or -1 at the end or without a file.
    virtual int32_t GetChar();
    // Clears size bytes of the buffer, then stores bytes until size - 1 are
    // stored, the data ends or a line ends; the line end (LF, a lone CR, or
    // CR LF, the LF only when there is room) is stored with it and a byte
    // after a lone CR is put back. Answers the bytes stored.
    virtual int32_t ReadLine(char* buffer, int32_t size);
    // The number of elements written (0 without a file).
    virtual int32_t Write(const void* bytes, int32_t elementSize, int32_t count);
    // The number of bytes read (0 without a file).
    virtual int32_t Read(void* buffer, int32_t count);
    // The standard seek result; -1 without a file.
    virtual int32_t Seek(int32_t offset, int32_t origin);
    virtual int32_t Rewind() { return Seek(0, SEEK_SET); }

private:
    FILE* m_file = nullptr;
};
