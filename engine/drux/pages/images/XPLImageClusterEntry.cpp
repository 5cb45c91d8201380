/*
 * Turns one cluster image record into entry values, and those into the piece records from which a
 * JPEG or PNG file is rebuilt. XPLReadClusterEntry runs first: it splits the info byte and cuts
 * stored tables off the front of the bytes, so that only the picture data remains.
 * XPLBuildImagePieces then checks and copies those tables and fills the outputs that
 * CXPLTinyImageData::Complete works from. Nothing is kept between calls, and the entry's pointers
 * still lead into the record's data, which must outlive them.
 */
#include "drux/pages/images/XPLImageClusterEntry.h"

#include "foundation/EosByteOrder.h"
#include "drux/security/XSLImageFileCluster.h"

#include <cstring>

namespace {

// The colour type of JPEG scans.
constexpr uint32_t kJpegColorType = 3;
// The most symbols one Huffman table can code.
constexpr uint32_t kMaxHuffmanSymbols = 256;

// Takes a 16-bit count and that many bytes from the front of the entry's
// bytes: false when they are not all there.
bool TakeTables(XPLImageClusterEntry* entry, uint32_t* length, const uint8_t** tables)
{
    // Both subtractions of 2 below rely on this check, since an unsigned length of 0 or 1 would
    // wrap to a huge value.
    if (entry->Length < 2)
        return false;
    const uint32_t count = EosGetLE16(entry->Bytes);
    if (count > entry->Length - 2)
        return false;
    *length = count;
    *tables = entry->Bytes + 2;
    // The entry now starts after the tables: with 200 bytes and a count of 128, 70 bytes remain
    // for the next table block or the scan.
    entry->Bytes += 2 + count;
    entry->Length -= 2 + count;
    return true;
}

}  // namespace

int XPLReadClusterEntry(const XSLImageFileEntry& record, XPLImageClusterEntry* entry)
{
    *entry = XPLImageClusterEntry{};
    entry->Width = static_cast<int32_t>(record.Width);
    entry->Height = static_cast<int32_t>(record.Height);
    entry->Bytes = record.Data;
    // Null data gets length 0, so TakeTables refuses it before reading through the pointer.
    entry->Length = record.Data != nullptr ? record.DataLength : 0;
    entry->ColorType = static_cast<int32_t>(record.ImageType);
    entry->BitType = static_cast<int32_t>(record.DepthKind);
    if (record.ExtrasKind == 0) {
        if (record.ImageType == kJpegColorType) {
            entry->Compression = kXPLEntryJpeg;
            entry->QuantMode = 1;
            entry->HuffmanMode = 1;
        }
        return 0;
    }
    // For example 0x31 gives kind 1 (JPEG), quantisation mode 4, Huffman mode 2 and frame type 0.
    const uint32_t info = record.InfoByte;
    switch (info & 3) {
    case kXPLEntryJpeg:
        entry->Compression = kXPLEntryJpeg;
        entry->QuantMode = static_cast<int32_t>((info >> 2) & 7);
        entry->HuffmanMode = (info & 0x20) != 0 ? 2 : 1;
        entry->FrameType = static_cast<int32_t>(info >> 6);
        entry->RestartInterval = static_cast<int32_t>(record.InfoValue & 0xFFFF);
        // Quantisation tables must be taken before Huffman tables, because each call moves the
        // start of the bytes to where the next block begins.
        if (entry->QuantMode == 4 && !TakeTables(entry, &entry->QuantLength, &entry->QuantTables))
            return kXPLImageEntryBadTables;
        if (entry->HuffmanMode == 2 && !TakeTables(entry, &entry->HuffmanLength, &entry->HuffmanTables))
            return kXPLImageEntryBadTables;
        break;
    case kXPLEntryPng:
        entry->Compression = kXPLEntryPng;
        entry->InterlaceMethod = static_cast<int32_t>((info >> 2) & 1);
        entry->TransparentColor = record.InfoValue & 0xFFFFFF;
        break;
    default:
        break;
    }
    return 0;
}

// Complete tests these kinds: a JPEG piece needs 8, which only colour type 3 gives, and 32-bit
// rows need 2 or 3.
int32_t XPLEntryColorKind(int32_t colorType)
{
    switch (colorType) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 7;
    case 3:
        return 8;
    case 4:
        return 9;
    case 6:
        return 3;
    default:
        return 0;
    }
}

// A result of 0 makes Complete ask the colour space for the bits of uncompressed rows, while a
// JPEG piece is refused unless this gives 24.
int32_t XPLEntryBitsPerPixel(int32_t bitType)
{
    switch (bitType) {
    case 0:
    case 6:
        return 24;
    case 1:
        return 8;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 16;
    case 7:
        return 32;
    default:
        return 0;
    }
}

int XPLBuildImagePieces(const XPLImageClusterEntry& entry, std::unique_ptr<XPLJpegPiece>* jpeg,
                        std::unique_ptr<XPLPngPiece>* png, XPLImagePieceOutputs* out)
{
    if (entry.Compression == kXPLEntryPng) {
        auto piece = std::make_unique<XPLPngPiece>();
        piece->InterlaceMethod = entry.InterlaceMethod;
        // The count of 1 marks a single transparent colour, and Complete keeps it instead of
        // putting the palette's size there.
        if (entry.TransparentColor != 0) {
            piece->TransparentColor = entry.TransparentColor;
            piece->TransparencyCount = 1;
        }
        *png = std::move(piece);
    } else if (entry.Compression == kXPLEntryJpeg) {
        auto piece = std::make_unique<XPLJpegPiece>();
        piece->FrameType = entry.FrameType;
        piece->RestartInterval = entry.RestartInterval;
        piece->HuffmanMode = entry.HuffmanMode;
        piece->QuantMode = entry.QuantMode;
        if (entry.QuantMode == 4) {
            // Together the two checks leave 64, 128 or 192 bytes, so one to three tables; a length
            // of 0 passes this one and fails the next.
            if (entry.QuantLength % 64 != 0)
                return kXPLImageEntryQuantMultiple;
            if (entry.QuantLength < 64 || entry.QuantLength > 255 || entry.QuantTables == nullptr)
                return kXPLImageEntryQuantRange;
            for (uint32_t i = 0; i < entry.QuantLength / 64; ++i) {
                piece->Tables[i].reset(new uint8_t[64]);
                std::memcpy(piece->Tables[i].get(), entry.QuantTables + 64 * i, 64);
            }
        }
        if (entry.HuffmanMode == 2) {
            static constexpr int kSlots[4] = {kXPLJpegSlotDC0, kXPLJpegSlotAC0, kXPLJpegSlotDC1, kXPLJpegSlotAC1};
            const uint8_t* at = entry.HuffmanTables;
            // A null pointer counts as no bytes, so the first slot fails its length check before
            // anything is read.
            uint32_t left = at != nullptr ? entry.HuffmanLength : 0;
            for (int slot : kSlots) {
                // The 16 counts must be there before they are added up, and
                // the symbols they promise before they are copied.
                if (left < 16)
                    return kXPLImageEntryHuffmanLength;
                uint32_t symbols = 0;
                for (int k = 0; k < 16; ++k)
                    symbols += at[k];
                // The subtraction cannot wrap because at least 16 bytes are left here.
                if (symbols > kMaxHuffmanSymbols || symbols > left - 16)
                    return kXPLImageEntryHuffmanLength;
                // A table is its 16 counts plus its symbols. The usual JPEG tables take 28, 178,
                // 28 and 178 bytes, so a length of 412 falls to 384, 206, 178 and finally 0.
                const uint32_t size = 16 + symbols;
                piece->Tables[slot].reset(new uint8_t[size]);
                std::memcpy(piece->Tables[slot].get(), at, size);
                at += size;
                left -= size;
            }
            if (left != 0)
                return kXPLImageEntryHuffmanLength;
        }
        *jpeg = std::move(piece);
    }
    // Reached only when every check has passed, so a failure leaves the outputs as untouched as
    // the pieces.
    out->Bytes = entry.Bytes;
    out->Length = entry.Length;
    out->Width = entry.Width;
    out->Height = entry.Height;
    out->ColorKind = XPLEntryColorKind(entry.ColorType);
    out->BitsPerPixel = XPLEntryBitsPerPixel(entry.BitType);
    return 0;
}
