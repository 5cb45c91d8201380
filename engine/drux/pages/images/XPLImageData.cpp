/*
 * Binds an image unit to its picture and, for tiny data, decodes a cluster entry into a form from
 * which a file can be rebuilt. Bind must succeed first, as it finds the cluster and colour space
 * that Decode needs. Decode fetches the entry and hands it to Complete, which picks the JPEG, PNG
 * or bitmap branch by which piece is set. GetBitmapFile runs Decode again and joins the kept
 * header with the entry's rows. File data takes no part in decoding and only prepares its path and
 * owner.
 */
#include "drux/pages/images/XPLImageData.h"

#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/images/XPLImageClusterEntry.h"
#include "drux/pages/images/XPLImageFileCluster.h"
#include "foundation/EosStream.h"

namespace {

// Colour kinds of the engine that the checks name.
constexpr int32_t kKindRGB = 2;
constexpr int32_t kKindARGB = 3;
// Must match what XPLEntryColorKind gives for colour type 3.
constexpr int32_t kKindJpeg = 8;
// The most entries a palette may have.
constexpr uint32_t kMaxPalette = 256;

// Palette colour `index` of the space packed as 0xAARRGGBB: 0, or 1.
int PaletteColor(const CXPLColorSpace& space, uint32_t index, uint32_t* argb)
{
    int32_t a = 255, r = 0, g = 0, b = 0;
    const int rc = space.GetPaletteARGB(&a, &r, &g, &b, index);
    if (rc != 0)
        return rc;
    // Clamping keeps a component within its own 8 bits; unclamped, 300 would spill into the
    // neighbouring channel.
    auto byte = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    *argb = (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    return 0;
}

}  // namespace

// ---- CXPLImageFileData -------------------------------------------------------

int CXPLImageFileData::Bind(CXPLSingleResource* resource, CXPLImage* image)
{
    if (resource != nullptr)
        File.MakePathAbsolute(resource->GetBaseLoc());
    File.SetOwner(image);
    return 0;
}

int CXPLImageFileData::GetBitmapFile(uint8_t** bytes, uint64_t* length)
{
    *bytes = nullptr;
    *length = 0;
    // Success with a null buffer means there is no bitmap, so a caller has to test the pointer as
    // well as the code.
    return 0;
}

// ---- CXPLTinyImageData -------------------------------------------------------

int CXPLTinyImageData::Bind(CXPLSingleResource* resource, CXPLImage* image)
{
    if (resource == nullptr)
        return 5;
    // The cast gives null both for a unit that is not found and for one of another type, so both
    // end in the same code.
    Cluster = dynamic_cast<CXPLImageFileCluster*>(resource->FindUnit(BaseRef, kXPLUnitImageFileCluster));
    if (Cluster == nullptr)
        return kXPLTinyImageNoCluster;
    // When this lookup fails the cluster stays set, but Decode still refuses to run because it
    // tests both pointers.
    ColorSpaceUnit = dynamic_cast<CXPLColorSpace*>(resource->FindUnit(ColorSpace, kXPLUnitColorSpace));
    if (ColorSpaceUnit == nullptr)
        return kXPLTinyImageNoColorSpace;
    return 0;
}

int CXPLTinyImageData::Decode(int32_t* pieceKind)
{
    if (ColorSpaceUnit == nullptr)
        return kXPLTinyImageUnboundColorSpace;
    if (Cluster == nullptr)
        return kXPLTinyImageUnboundCluster;
    XPLImagePieceOutputs entry;
    const int rc = Cluster->GetEntry(Index, &entry, &Jpeg, &Png);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTinyImageEntry);
    return Complete(entry, *ColorSpaceUnit, pieceKind);
}

int CXPLTinyImageData::Complete(const XPLImagePieceOutputs& entry, CXPLColorSpace& space, int32_t* pieceKind)
{
    int rc = 0;
    const uint32_t depth = space.GetBitsPerComponent();
    const uint32_t paletteCount = space.GetPaletteCount();
    int32_t bits = entry.BitsPerPixel;
    const int32_t kind = entry.ColorKind;

    // A picture takes exactly one form, so a JPEG piece beside a PNG piece or a kept bitmap header
    // is refused.
    if (Jpeg != nullptr) {
        if (Png != nullptr || Header != nullptr)
            return kXPLTinyImageJpegMixed;
        if (kind != kKindJpeg)
            return kXPLTinyImageJpegColorKind;
        if (bits != 24)
            return kXPLTinyImageJpegBits;
        PieceKind = kXPLPieceJpeg;
        Jpeg->Height = entry.Height;
        Jpeg->Width = entry.Width;
        // The entry's length no longer includes stored tables, so it is the length of the scan
        // alone.
        Jpeg->ScanLength = entry.Length;
        Jpeg->BitsPerComponent = 8;
        Jpeg->ComponentCount = 3;
        Jpeg->BitsPerPixel = bits;
        Jpeg->CheckValue = 8;
    } else if (Png != nullptr) {
        if (Header != nullptr)
            return kXPLTinyImagePngWithHeader;
        if (kind == kKindJpeg)
            return kXPLTinyImagePngColorKind;
        PieceKind = kXPLPiecePng;
        Png->Height = static_cast<uint32_t>(entry.Height);
        Png->Width = static_cast<uint32_t>(entry.Width);
        Png->Length = entry.Length;
        Png->BitDepth = depth;
        Png->BitsPerPixel = static_cast<uint32_t>(bits);
        Png->ColorKind = kind;
        // The old palette goes before the new one is checked, so a failure below leaves the piece
        // with a count of 0 and no array, never a count without colours.
        Png->PaletteCount = 0;
        Png->Palette.reset();
        if (paletteCount > 0) {
            // A PLTE holds at most 256 entries and no more than the bit
            // depth can index; the tRNS alpha array is sized by it too.
            if (paletteCount > kMaxPalette || (depth < 9 && paletteCount > (1u << depth)))
                return kXPLTinyImagePngPalette;
            // A count of 1 from XPLBuildImagePieces stands for the single transparent colour and
            // must survive; otherwise there is one alpha value per palette entry.
            if (Png->TransparencyCount != 1)
                Png->TransparencyCount = paletteCount;
            std::unique_ptr<uint32_t[]> palette(new uint32_t[paletteCount]());
            for (uint32_t i = 0; i < paletteCount; ++i) {
                rc = PaletteColor(space, i, &palette[i]);
                if (rc != 0)
                    return EosSiteCode(rc, kXPLTinyImagePngPalette);
            }
            Png->Palette = std::move(palette);
            Png->PaletteCount = paletteCount;
        }
    } else {
        PieceKind = kXPLPieceBitmap;
        // A header from an earlier call is reused, and then the depth, colour kind and palette
        // checks below are not repeated.
        if (Header == nullptr) {
            uint32_t paletteSize = 0;
            switch (bits) {
            // The entry named no depth, so the colour space decides: 8 bits give 256 palette
            // entries, 24 bits give none.
            case 0: {
                bits = static_cast<int32_t>(space.GetBitsPerPixel());
                paletteSize = bits < 9 ? 1u << bits : 0;
                break;
            }
            case 1:
            case 2:
            case 4:
            case 8:
                // A palette must fill the depth exactly, for example 16 colours at 4 bits. A
                // colour space without a palette also passes and gets the grey ramp.
                paletteSize = 1u << bits;
                if (paletteCount != 0 && paletteCount != paletteSize)
                    return kXPLTinyImagePaletteSize;
                break;
            case 16:
            // Direct colour rows hold no palette indexes, so they need the RGB kind and a colour
            // space without a palette.
            case 24:
                if (kind != kKindRGB)
                    return bits == 16 ? kXPLTinyImage16BitColorKind : kXPLTinyImage24BitColorKind;
                if (paletteCount != 0)
                    return bits == 16 ? kXPLTinyImage16BitPalette : kXPLTinyImage24BitPalette;
                break;
            case 32:
                if (kind != kKindRGB && kind != kKindARGB)
                    return kXPLTinyImage32BitColorKind;
                if (paletteCount != 0)
                    return kXPLTinyImage32BitPalette;
                break;
            default:
                break;
            }
            // Built in a local so that a failed colour lookup leaves Header null and the next call
            // starts afresh.
            auto header = std::make_unique<XPLBitmapHeader>(
                XPLBitmapHeader::Make(entry.Width, entry.Height, static_cast<uint32_t>(bits), paletteSize));
            // The palette follows the 40 bytes of the BMP information header.
            uint8_t* palette = header->Bytes.data() + 40;
            for (uint32_t i = 0; i < paletteSize; ++i) {
                uint32_t argb = 0;
                if (i < paletteCount) {
                    rc = PaletteColor(space, i, &argb);
                    if (rc != 0)
                        return EosSiteCode(rc, kXPLTinyImagePaletteColor);
                } else {
                    // Entries the colour space does not give form a grey ramp.
                    const uint32_t level = paletteSize > 1 ? 255 * i / (paletteSize - 1) : 0;
                    // With 4 entries the levels are 0, 85, 170 and 255; a palette of one entry
                    // gets level 0, which avoids dividing by zero.
                    const uint32_t capped = level > 255 ? 255 : level;
                    argb = 0xFF000000u | (capped << 16) | (capped << 8) | capped;
                }
                // BMP stores palette colours as blue, green, red and a fourth byte, so 0xFF102030
                // is written as 30 20 10 FF.
                palette[4 * i] = static_cast<uint8_t>(argb);
                palette[4 * i + 1] = static_cast<uint8_t>(argb >> 8);
                palette[4 * i + 2] = static_cast<uint8_t>(argb >> 16);
                palette[4 * i + 3] = static_cast<uint8_t>(argb >> 24);
            }
            Header = std::move(header);
        }
    }
    // Set only once the checks have passed. The bytes are borrowed from the entry, not copied, and
    // GetBitmapFile reads them after Decode.
    EntryBytes = entry.Bytes;
    EntryLength = entry.Length;
    *pieceKind = PieceKind;
    return 0;
}

int CXPLTinyImageData::GetBitmapFile(uint8_t** bytes, uint64_t* length)
{
    *bytes = nullptr;
    *length = 0;
    int32_t kind = kXPLPieceNone;
    const int rc = Decode(&kind);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTinyImageBitmapDecode);
    // JPEG and PNG pictures decode without error but have no rows to wrap in a BMP file, so they
    // get a code of their own.
    if (kind != kXPLPieceBitmap)
        return kXPLTinyImageNotBitmap;
    // A record without data still decodes, with null bytes and length 0, and is stopped here.
    if (Header == nullptr || EntryBytes == nullptr)
        return kXPLTinyImageNoRows;
    // The same file as the drawing's rebuild: the rows the header describes,
    // all of which the entry must hold.
    BmpReassemble reassembler(Header.get(), EntryBytes, EntryLength);
    if (reassembler.Reassemble(bytes, length) != 0)
        return kXPLTinyImageNoRows;
    return 0;
}
