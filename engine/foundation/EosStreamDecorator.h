// The common base of the decorator streams: a stream that shows decoded
// bytes to its caller while it holds the encoded bytes in an inner stream it
// owns.
//
// A decorator is one-way at a time: it is opened either for reading (mode 1)
// or for writing (modes 2 and 3), and the inner stream is opened with the
// same mode. The decoded side is handed out of, or collected in, blocks of
// 65,536 bytes; subclasses decode the next block from the inner stream and
// encode buffered bytes into it.
//
// Reading hands out the bytes decoded before a decoding failure; the read
// that finds no byte because of the failure answers its code, so that
// damaged data never reads like the end of the content.
#pragma once

#include "foundation/EosStreamBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Concrete subclasses call Close() first in their destructors, while their
// own encoding is still in place: the base destructor only closes the inner
// stream and releases it.
class CEosStreamDecorator : public CEosStreamBase {
public:
    // Size of the decoded blocks.
    static constexpr int64_t kBlockSize = 65536;

    // Takes over the inner stream (closing it when it is open). Throws
    // std::runtime_error without an inner stream.
    explicit CEosStreamDecorator(IEosStream* inner);
    ~CEosStreamDecorator() override;

    CEosStreamDecorator(const CEosStreamDecorator&) = delete;
    CEosStreamDecorator& operator=(const CEosStreamDecorator&) = delete;

    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override;
    int Truncate() override;
    int Rewind() override;
    void Discard() override;
    int64_t GetLength() override;
    bool IsEOF() override;
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    int Write(const void* data, int64_t size) override;
    int Flush() override;
    int64_t Tell() override;
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t length) override;
    bool IsRandomAccess() override;
    int GetAccess() override;
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override;

    // Drops every block and all decoding or encoding state. Subclasses drop
    // their own buffers and codec state, then call the base.
    virtual void Reset();
    // Read mode: produces the next decoded bytes as the current block, grows
    // the length, and sets the input-ended flag (and the single-block flag on
    // the first step) once the input is used up.
    virtual int DecodeBlock() = 0;
    // Write mode: encodes buffered bytes into the inner stream; with isFinal
    // everything buffered, otherwise as much as can go without the end.
    virtual int EncodeBlock(bool isFinal) = 0;
    // True when written bytes stay in the block list until the final
    // encoding (seeking while writing is then possible).
    virtual bool KeepsAllData() = 0;
    // True when writing may go on after an encoding.
    virtual bool AllowsWriteAfterEncode() = 0;

protected:
    bool IsReading();
    bool IsWriting();
    // Position of the current block's first byte in the decoded content.
    int64_t BlockStartPosition() const { return m_position - (m_cursor - m_blockStart); }
    // Makes the current block empty (no block).
    void ClearBlock();
    // Read mode: no more decoded bytes will come; when that is known on the
    // first step, all content is in the first block.
    void EndInput(bool firstStep)
    {
        m_inputEnded = true;
        if (firstStep)
            m_singleBlock = true;
    }

    IEosStream* m_inner = nullptr;  // owned
    // Write mode: the blocks of written bytes (new[] arrays of kBlockSize),
    // and the index of the current one.
    std::vector<uint8_t*> m_blocks;
    size_t m_blockIndex = 0;
    // The current block: its start, the cursor, the end of its capacity and
    // the end of its valid bytes; all null when there is none.
    uint8_t* m_blockStart = nullptr;
    uint8_t* m_cursor = nullptr;
    uint8_t* m_blockEnd = nullptr;
    uint8_t* m_dataEnd = nullptr;
    int64_t m_position = 0;
    int64_t m_length = 0;  // read mode: decoded bytes produced so far
    bool m_singleBlock = false;  // read mode: all content is in the first block
    bool m_inputEnded = false;   // read mode: no more decoded bytes will come
    bool m_dirty = false;        // write mode: bytes written since the last encoding
    int m_access = kEosAccessRead;  // access of the mode the stream was opened with
    // Read mode: the code of the decoding failure that ended the input, 0
    // while none did. From then on, until the stream is rewound or reopened,
    // reading and seeking forward answer it and peeking answers its own
    // failure code.
    int m_failure = 0;

private:
    enum class Availability { Available, End, Error };
    bool HasDataAtCursor() const;
    // On Error, *code is the failure's code.
    Availability MakeDataAvailable(int* code);
    int MoveToNextBlock();
    int SeekForRead(int64_t target);
    int SeekForWrite(int64_t target);
    void FreeBlocks();
};
