// Feeds arbitrary cluster image records to the building of reassembly
// pieces: the first bytes give the record's values (size, image type,
// bit-depth kind, extras, info byte and value) and the colour space it is
// read with (kind, bits per component, palette); the rest are the entry's
// bytes. The pieces are completed from the colour space as a drawing does,
// the file is rebuilt, and whatever comes out is decoded by the back end.
#include "drux/pages/XPLColorSpace.h"
#include "ImageFuzzSupport.h"
#include "drux/pages/images/XPLImageClusterEntry.h"
#include "drux/pages/images/XPLImageData.h"
#include "foundation/ColorValue.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"
#include "drux/security/XSLImageFileCluster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using imagefuzz::Reader;
using imagefuzz::Require;

// Image types and bit-depth kinds worth reaching: the known ones, 256 and
// one unknown.
constexpr uint32_t kTypes[] = {0, 1, 2, 3, 4, 6, 256, 9};
constexpr uint32_t kDepths[] = {0, 1, 2, 3, 4, 5, 6, 7, 256, 9};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    Reader r(data, size);
    XSLImageFileEntry record;
    record.Width = r.U8() % 200;
    record.Height = r.U8() % 200;
    record.ImageType = kTypes[r.U8() % 8];
    record.DepthKind = kDepths[r.U8() % 10];
    record.ExtrasKind = r.U8() % 3;
    record.InfoByte = r.U8();
    record.InfoValue = r.U32();
    CXPLColorSpace space;
    space.Type = DK_COLORSPACE_TYPE(1 + r.U8() % 9);
    const uint32_t depths[] = {1, 2, 4, 8, 16};
    space.BitsInUse = depths[r.U8() % 5];
    const uint32_t paletteCount = r.U16() % 300;
    space.Palette.Count = paletteCount;
    if (paletteCount > 0) {
        space.Palette.Colors = new std::vector<__DK_COLOR*>();
        // A palette may hold fewer colours than it declares.
        const uint32_t held = paletteCount - r.U8() % 2;
        for (uint32_t i = 0; i < held; ++i) {
            auto* color = new __DK_COLOR();
            DKColorSetARGB(255, static_cast<int32_t>(i & 0xFF), 0, static_cast<int32_t>(i >> 1 & 0xFF), *color, 8);
            space.Palette.Colors->push_back(color);
        }
    }
    record.Data = r.Rest();
    record.DataLength = static_cast<uint32_t>(r.RestSize());

    XPLImageClusterEntry entry;
    if (XPLReadClusterEntry(record, &entry) != 0)
        return 0;
    CXPLTinyImageData tiny;
    XPLImagePieceOutputs out;
    if (XPLBuildImagePieces(entry, &tiny.Jpeg, &tiny.Png, &out) != 0)
        return 0;
    Require(out.Length <= record.DataLength);
    int32_t kind = 0;
    if (tiny.Complete(out, space, &kind) != 0)
        return 0;
    uint8_t* buffer = nullptr;
    uint64_t length = 0;
    int rc = 1;
    if (kind == kXPLPieceJpeg) {
        JpegReassemble reassembler(tiny.Jpeg.get(), tiny.EntryBytes);
        rc = reassembler.Reassemble(&buffer, &length);
    } else if (kind == kXPLPiecePng) {
        PngReassemble reassembler(tiny.Png.get(), tiny.EntryBytes);
        rc = reassembler.Reassemble(&buffer, &length);
    } else {
        Require(kind == kXPLPieceBitmap && tiny.Header != nullptr);
        BmpReassemble reassembler(tiny.Header.get(), tiny.EntryBytes, tiny.EntryLength);
        rc = reassembler.Reassemble(&buffer, &length);
        if (rc == 0)
            Require(length == 54 + tiny.Header->PaletteBytes() + static_cast<uint64_t>(tiny.Header->PixelBytes()));
    }
    if (rc != 0) {
        Require(buffer == nullptr);
        return 0;
    }
    Require(buffer != nullptr);
    CMemoryDecoderStream stream(buffer, static_cast<size_t>(length));
    CRenderBitmap bitmap;
    DecodeImageStream(stream, bitmap, kDecodePixels, ImageSampling::Of(1, 1));
    delete[] buffer;
    return 0;
}
