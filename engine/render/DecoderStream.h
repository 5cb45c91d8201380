// CDecoderStream: the byte source the image decoders read from, with the
// read contract they rely on: read(buffer, size) reads up to size bytes and
// answers how many; read(null, 0) answers the total length; read(null, size)
// skips up to size bytes and answers how many were skipped; 0 on failure.
//
// CMemoryDecoderStream reads a caller's memory, CFileDecoderStream a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CDecoderStream {
public:
    virtual ~CDecoderStream() = default;
    // Back to the start; false when the stream cannot go back.
    virtual bool Rewind() = 0;
    virtual size_t Read(void* buffer, size_t size) = 0;

    size_t GetLength() { return Read(nullptr, 0); }
    size_t Skip(size_t size) { return size ? Read(nullptr, size) : 0; }
    // Reads exactly size bytes; false when fewer were there.
    bool ReadFully(void* buffer, size_t size) { return size == 0 || Read(buffer, size) == size; }
};

// A read-only view of memory the caller keeps alive; never copies it.
class CMemoryDecoderStream : public CDecoderStream {
public:
    CMemoryDecoderStream(const void* data, size_t length)
        : m_data(static_cast<const uint8_t*>(data)), m_length(data ? length : 0) {}

    bool Rewind() override {
        m_position = 0;
        return true;
    }
    size_t Read(void* buffer, size_t size) override;

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_position = 0;
};

// A file opened for reading by its byte path; invalid (every read 0) when it
// cannot be opened.
class CFileDecoderStream : public CDecoderStream {
public:
    explicit CFileDecoderStream(const char* path);
    ~CFileDecoderStream() override;
    CFileDecoderStream(const CFileDecoderStream&) = delete;
    CFileDecoderStream& operator=(const CFileDecoderStream&) = delete;

    bool IsValid() const { return m_file != nullptr; }
    bool Rewind() override;
    size_t Read(void* buffer, size_t size) override;

private:
    std::FILE* m_file = nullptr;
};
