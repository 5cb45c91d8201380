// Feeds arbitrary piece values and entry bytes to the three image
// reassemblers and decodes whatever file comes out with the back end's
// decoders. The first bytes choose the reassembler and fill its piece; the
// rest is the entry. A rebuilt file must be as long as it says.
#include "ImageFuzzSupport.h"
#include "drux/pages/images/XPLImageReassembly.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using imagefuzz::Reader;
using imagefuzz::Require;

// Takes ownership of the buffer. A nonzero code must come with a null buffer, so a failing
// reassembler has to free its own partial output; on success the array is released here with
// delete[].
void DecodeOutput(int rc, uint8_t* buffer, uint64_t length)
{
    if (rc != 0) {
        Require(buffer == nullptr);
        return;
    }
    Require(buffer != nullptr);
    CMemoryDecoderStream stream(buffer, static_cast<size_t>(length));
    CRenderBitmap bitmap;
    // The decoder's result is ignored on purpose of the check: a rebuilt file may still be
    // refused, and only a crash or a failed Require ends the run.
    DecodeImageStream(stream, bitmap, kDecodePixels, ImageSampling::Of(1, 1));
    delete[] buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    Reader r(data, size);
    // Empty input reads as zero and so takes the bitmap branch with zero width, height -20 and no
    // palette.
    const uint32_t kind = r.U8() % 3;
    uint8_t* buffer = nullptr;
    uint64_t length = 0;
    if (kind == 0) {
        const uint32_t bits = r.U8() % 40;
        const int32_t width = static_cast<int32_t>(r.U16() % 300);
        // Gives -20 to 279, so zero and negative heights occur too; a raw value of 5 becomes -15.
        const int32_t height = static_cast<int32_t>(r.U16() % 300) - 20;
        // Depths 1 to 8 get a full palette, for example 16 entries for 4 bits; depth 0 and depths
        // 9 to 39 get none.
        const uint32_t paletteSize = bits <= 8 && bits > 0 ? 1u << bits : 0;
        XPLBitmapHeader header = XPLBitmapHeader::Make(width, height, bits, paletteSize);
        // The first 40 bytes stay as Make set them; only what follows them comes from the input.
        for (size_t i = 40; i < header.Bytes.size(); ++i)
            header.Bytes[i] = static_cast<uint8_t>(r.U8());
        BmpReassemble reassembler(&header, r.Rest(), r.RestSize());
        const int rc = reassembler.Reassemble(&buffer, &length);
        if (rc == 0)
            Require(length == 54 + header.PaletteBytes() + static_cast<uint64_t>(header.PixelBytes()));
        DecodeOutput(rc, buffer, length);
    } else if (kind == 1) {
        XPLJpegPiece piece;
        piece.Width = static_cast<int32_t>(r.U16() % 512);
        piece.Height = static_cast<int32_t>(r.U16() % 512);
        piece.ComponentCount = 3;
        piece.BitsPerComponent = 8;
        piece.CheckValue = 8;
        piece.FrameType = static_cast<int32_t>(r.U8() % 4);
        piece.RestartInterval = static_cast<int32_t>(r.U8());
        piece.QuantMode = static_cast<int32_t>(r.U8() % 5);
        piece.HuffmanMode = static_cast<int32_t>(r.U8() % 3);
        // One bit per table slot: 3 fills slots 0 and 1, and a clear bit leaves that slot as the
        // piece was constructed.
        const uint32_t stored = r.U8();
        for (int slot : {0, 1})
            if (stored & (1u << slot))
                piece.Tables[slot] = r.Table(64);
        for (int slot : {kXPLJpegSlotDC0, kXPLJpegSlotDC1, kXPLJpegSlotAC0, kXPLJpegSlotAC1}) {
            if (stored & (1u << slot)) {
                // Counts first, then as many symbols as they add up to.
                std::unique_ptr<uint8_t[]> counts = r.Table(16);
                size_t symbols = 0;
                for (int i = 0; i < 16; ++i)
                    symbols += counts[i];
                // The size follows the counts, so counts adding up to 3 give 19 bytes. The largest
                // sum is 16 * 255 = 4080 symbols, which keeps the allocation small even when the
                // input has run out and the rest reads as zeros.
                piece.Tables[slot].reset(new uint8_t[16 + symbols]());
                std::memcpy(piece.Tables[slot].get(), counts.get(), 16);
                for (size_t i = 0; i < symbols; ++i)
                    piece.Tables[slot][16 + i] = static_cast<uint8_t>(r.U8());
            }
        }
        // Must come after the last table read, since each read moves the start of the rest and
        // shortens it.
        piece.ScanLength = static_cast<int64_t>(r.RestSize());
        JpegReassemble reassembler(&piece, r.Rest());
        // The buffer is read only once the reassembly has filled it.
        const int rc = reassembler.Reassemble(&buffer, &length);
        DecodeOutput(rc, buffer, length);
    } else {
        XPLPngPiece piece;
        piece.Width = r.U16() % 300;
        piece.Height = r.U16() % 300;
        piece.BitDepth = r.U8() % 20;
        piece.ColorKind = static_cast<int32_t>(r.U8() % 11);
        piece.InterlaceMethod = static_cast<int32_t>(r.U8() % 3);
        // Reaches 299, so counts above the 256 entries PNG allows are tried as well.
        piece.PaletteCount = r.U16() % 300;
        piece.TransparencyCount = r.U16() % 300;
        if (piece.PaletteCount > 0) {
            piece.Palette.reset(new uint32_t[piece.PaletteCount]);
            for (uint32_t i = 0; i < piece.PaletteCount; ++i)
                piece.Palette[i] = r.U32();
        }
        // Read in its own statement to fix the byte order: 11 22 33 in hex becomes 0x332211.
        const uint32_t low = r.U16();
        piece.TransparentColor = low | (r.U8() << 16);
        piece.Length = static_cast<int64_t>(r.RestSize());
        PngReassemble reassembler(&piece, r.Rest());
        // The buffer is read only once the reassembly has filled it.
        const int rc = reassembler.Reassemble(&buffer, &length);
        DecodeOutput(rc, buffer, length);
    }
    return 0;
}
