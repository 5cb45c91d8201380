// SkBitmapInfoStream: a device-independent bitmap in memory (header with its
// palette or bit-field masks, and the pixel rows) read as a BMP file, without
// copying it: a 14-byte file header made here, then the caller's header and
// palette, then the caller's rows.
//
// The header comes from books and PDF files, so it is checked before the
// view is valid: a 40-byte header, 1, 4, 8, 16, 24 or 32 bits per pixel,
// plain or bit-field rows, width and height within the bitmap side limit,
// colours used at most 2^bits (and 256), sizes computed in 64 bits, and the
// rows no longer than the data the caller supplied. An invalid view reads
// nothing.
#pragma once

#include <cstdint>

#include "render/DKOutput.h"
#include "render/DecoderStream.h"

class SkBitmapInfoStream : public CDecoderStream {
public:
    static constexpr uint32_t kFileHeaderSize = 14;
    static constexpr uint32_t kInfoHeaderSize = 40;

    SkBitmapInfoStream(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength);

    bool IsValid() const { return m_valid; }
    bool Rewind() override {
        m_position = 0;
        return m_valid;
    }
    size_t Read(void* buffer, size_t size) override;

    uint32_t GetFileSize() const { return m_fileSize; }
    uint32_t GetPixelOffset() const { return m_offset; }

    // The palette entries a header brings (0 above 8 bits per pixel), or -1
    // when its colours-used field is out of range.
    static int32_t PaletteEntries(const DKBitmapInfoHeader& header);

private:
    const uint8_t* m_header;
    const uint8_t* m_data;
    uint8_t m_fileHeader[kFileHeaderSize] = {};
    uint32_t m_offset = 0;
    uint32_t m_fileSize = 0;
    uint32_t m_position = 0;
    bool m_valid = false;
};
