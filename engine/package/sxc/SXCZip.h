// The codec's growable chunk list and its zlib block writers and inflater.
//
// A block is one complete zlib stream (32 KiB window, level 4): bytes
// written between BeginBlock and FinishBlock are its input, gathered and
// compressed in one pass when the block finishes. Outside a block bytes are
// written as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CSXCLibStream;
struct libdeflate_compressor;

// A chain of 1024-byte chunks with a total and a read cursor; bytes never
// move once appended.
class CSXCChunkList {
public:
    enum { kChunkSize = 1024 };

    CSXCChunkList();
    ~CSXCChunkList();
    CSXCChunkList(const CSXCChunkList&) = delete;
    CSXCChunkList& operator=(const CSXCChunkList&) = delete;

    // Nothing for null bytes or a count of 0 or less.
    void Append(const void* bytes, int64_t count);
    void Rewind() { m_cursor = 0; }
    // The next chunk's bytes and fill count; false at the end.
    bool NextChunk(const uint8_t** bytes, int* fill);
    int64_t Total() const { return m_total; }

private:
    struct Chunk {
        uint8_t bytes[kChunkSize];
        int fill = 0;
    };
    std::vector<Chunk*> m_chunks;
    size_t m_cursor = 0;
    int64_t m_total = 0;
};

// A block's input, gathered until the block finishes, and its compressor
// (made on first use and kept for the writer's next blocks).
class CSXCBlockDeflater {
public:
    CSXCBlockDeflater() = default;
    ~CSXCBlockDeflater();
    CSXCBlockDeflater(const CSXCBlockDeflater&) = delete;
    CSXCBlockDeflater& operator=(const CSXCBlockDeflater&) = delete;

    // 0 success, 1 failure (no memory).
    int Begin();
    int Append(const void* bytes, int64_t count);
    // Compresses the gathered input into one zlib stream, held until the
    // next Begin; 0 success, 1 failure.
    int Finish();
    const uint8_t* Output() const { return m_output.get(); }
    int64_t OutputSize() const { return m_outputSize; }

private:
    libdeflate_compressor* m_compressor = nullptr;
    std::unique_ptr<uint8_t[]> m_input;
    int64_t m_inputSize = 0;
    int64_t m_inputCapacity = 0;
    std::unique_ptr<uint8_t[]> m_output;
    int64_t m_outputSize = 0;
};

// The output side shared by the two block writers.
class CSXCBlockWriter {
public:
    virtual ~CSXCBlockWriter() = default;
    // 0 success, 1 failure.
    virtual int BeginBlock() = 0;
    virtual int Write(const void* bytes, int64_t count) = 0;
    virtual int FinishBlock() = 0;
    // -1 inside a block.
    virtual int64_t Tell() = 0;
    // Refused inside a block. Bytes written after a seek replace what was
    // there.
    virtual int Seek(int64_t position) = 0;
};

// Writes blocks to a codec stream, and inflates
// zlib streams into a chain of 1024-byte pieces.
class CSXCZipFile final : public CSXCBlockWriter {
public:
    enum { kBufferSize = 1024 };

    CSXCZipFile();
    ~CSXCZipFile() override;
    CSXCZipFile(const CSXCZipFile&) = delete;
    CSXCZipFile& operator=(const CSXCZipFile&) = delete;

    // Makes a writable file stream on the path (emptied with create set).
    // Raises the file stream's open error.
    int AttachOutput(const wchar_t* path, bool create);
    int BeginBlock() override;
    int Write(const void* bytes, int64_t count) override;
    int FinishBlock() override;
    int64_t Tell() override;
    int Seek(int64_t position) override;
    // Flushes and closes the output.
    int End();

    // Inflates one zlib stream until its end, an error, no progress or the
    // size limit; what was produced up to then is kept.
    void Inflate(const void* bytes, int64_t count, int64_t limit = kDefaultInflateLimit);
    int64_t InflatedSize() const { return m_inflatedSize; }
    // True when the last inflation stopped at its size limit.
    bool HitLimit() const { return m_hitLimit; }
    // Copies pieces in order up to the capacity; the bytes copied.
    int64_t CopyOut(void* buffer, int64_t capacity);
    void Reset();

    // Bound of one inflation unless the caller gives another.
    static constexpr int64_t kDefaultInflateLimit = int64_t(256) << 20;

private:
    CSXCBlockDeflater m_deflater;
    CSXCLibStream* m_output = nullptr;  // owned
    bool m_inBlock = false;
    std::vector<std::unique_ptr<uint8_t[]>> m_pieces;
    int m_lastFill = 0;
    int64_t m_inflatedSize = 0;
    bool m_hitLimit = false;
};

// Writes blocks into memory: a chain of 1024-byte chunks with a write
// position. Outside a block bytes are copied at the position, extending the
// size, or with the overwrite flag replacing bytes without extending it.
class CSXCZipBuffer final : public CSXCBlockWriter {
public:
    enum { kChunkSize = 1024 };

    CSXCZipBuffer();
    ~CSXCZipBuffer() override;
    CSXCZipBuffer(const CSXCZipBuffer&) = delete;
    CSXCZipBuffer& operator=(const CSXCZipBuffer&) = delete;

    int BeginBlock() override;
    int Write(const void* bytes, int64_t count) override { return Write(bytes, count, false); }
    // Inside a block the bytes are compressed; outside they are copied at
    // the position, replacing what is there and extending the size past its
    // end, or with overwrite set never extending it (bytes beyond the size
    // are dropped).
    int Write(const void* bytes, int64_t count, bool overwrite);
    int FinishBlock() override;
    int64_t Tell() override;
    // Moves to a position at most the size.
    int Seek(int64_t position) override;
    int64_t Size() const { return m_size; }
    // Copies the chunks in order while they fit; the bytes copied.
    int64_t CopyOut(void* buffer, int64_t capacity) const;

private:
    int AddChunk();
    int Copy(const uint8_t* in, int64_t count, bool overwrite);

    CSXCBlockDeflater m_deflater;
    std::vector<std::unique_ptr<uint8_t[]>> m_chunks;
    int64_t m_size = 0;
    int64_t m_position = 0;
    bool m_inBlock = false;
};
