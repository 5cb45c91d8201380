// The shared base of the two-way filters (fax, LZW, RunLength): one object
// that is an encoder and a decoder, with a block buffer that cuts the data
// into rows or blocks of a fixed size, an input/output buffer and the bit
// writer of the bit-oriented encoders. An object serves one direction.
#pragma once

#include "Filter.h"

#include <cstddef>

// Gives the encoder side its own names for the operations the two interfaces
// share, so a two-way filter can implement both.
class CEncoderSide : public CEncoder {
public:
    int Init(void* opaque, FilterWriteProc write) final { return InitEncode(opaque, write); }
    int SetParams(const void* params) final { return SetEncodeParams(params); }

protected:
    virtual int InitEncode(void* opaque, FilterWriteProc write) = 0;
    virtual int SetEncodeParams(const void* params) = 0;
};

class CDecoderSide : public CDecoder {
public:
    int Init(void* opaque, FilterReadProc read) final { return InitDecode(opaque, read); }
    int SetParams(const void* params) final { return SetDecodeParams(params); }
    int Decode(uint8_t* destination, uint32_t* length) override { return DecodeBlocks(destination, length); }

protected:
    virtual int InitDecode(void* opaque, FilterReadProc read) = 0;
    virtual int SetDecodeParams(const void* params) = 0;
    virtual int DecodeBlocks(uint8_t* destination, uint32_t* length) = 0;
};

class CMixEnDe : public CEncoderSide, public CDecoderSide {
public:
    static constexpr size_t kIOBufferSize = 16384;

    CMixEnDe();
    ~CMixEnDe() override;

    using CEncoderSide::Init;
    using CDecoderSide::Init;

    // The block encoder: complete blocks of m_dwBytesOfUnit bytes go to
    // EncodeBlock; returns the bytes of this call that were encoded.
    int Encode(const uint8_t* data, int32_t length) override;
    // Writes the input/output buffer through the write callback; -1 when the
    // callback takes fewer bytes (the position is then kept).
    int Flush() override;
    // Passes held bytes as a short last block, then EncodeEOD_W.
    int Encode_EOD() override;

protected:
    int InitEncode(void* opaque, FilterWriteProc write) override;
    int InitDecode(void* opaque, FilterReadProc read) override;
    // The block decoder over DecodeBlock.
    int DecodeBlocks(uint8_t* destination, uint32_t* length) override;

    // Encodes whole blocks (or any amount when the block size is 0) into the
    // input/output buffer; the bytes taken, or a negative code (-1 failure).
    virtual int EncodeBlock(const uint8_t* data, int32_t length) = 0;
    // Writes the end-of-data mark, pads and flushes; 1, or -1.
    virtual int EncodeEOD_W() = 0;
    // Decodes up to *length bytes; *length becomes the bytes produced.
    // -1 failure, 0 when the data ended within or before this block.
    virtual int DecodeBlock(uint8_t* buffer, uint32_t* length) = 0;

    // Makes the block buffer for a block size (extra spare bytes after it),
    // makes that size m_dwBytesOfUnit and empties the block; false (the block
    // size unchanged) when the buffer cannot be made.
    bool MakeBlockBuffer(uint32_t size, uint32_t spare = 0);

    // Makes a fresh input/output buffer and takes the opaque pointer; false
    // when the buffer cannot be made.
    bool StartIO(void* opaque);

    // Appends bytes to the input/output buffer, flushing it when full.
    int PutBytes(const uint8_t* data, size_t length);

    // The bit writer: a 32-bit accumulator filled from its top bit.
    void ResetBits();
    // Writes the low n bits of code (0 < n < 32); -1 when a flush fails.
    int WriteBit(uint32_t code, int n);
    // Rounds the free bit count down to a multiple of 8 (zero bits).
    void PadToByte();
    // Appends the accumulator's whole bytes, then Flush; keeps fewer than 8
    // pending bits.
    int FlushBits();

    void* m_opaque = nullptr;
    FilterReadProc m_read = nullptr;
    FilterWriteProc m_write = nullptr;

    uint8_t* m_ioBuffer = nullptr;   // kIOBufferSize bytes, made by Init
    uint8_t* m_ioPos = nullptr;
    uint8_t* m_ioEnd = nullptr;      // start + kIOBufferSize, set by SetParams

    int m_moreData = 1;              // cleared when DecodeBlock reports the end

    uint8_t* m_pBuffer = nullptr;    // the block buffer
    uint32_t m_dwBytesOfUnit = 0;    // block size; 0: no blocks
    uint32_t m_dwBlockCount = 0;     // bytes held (encoding) or delivered (decoding)
    uint32_t m_dwBlockFill = 0;      // bytes the last decoded block produced

    uint32_t m_bitAccumulator = 0;
    int m_freeBits = 32;
};
