// One picture of an image file cluster as the image model sees it, and the
// building of the piece records that rebuild its file.
//
// A cluster entry ("!IFC" image record) gives its size, its bytes, the
// group's image type and bit-depth kind, and, in version 4 groups with
// extras, an info byte and an info value. They become the entry values of
// the image model as follows.
//   - Colour type: the image type (256, none, in version 1 clusters).
//   - Bit type: the bit-depth kind (256, none, in version 1 clusters: the
//     colour space then gives the bits per pixel).
//   - Without extras (extras kind 0, every group before version 4): image
//     type 3 (the JPEG colour type) is a JPEG scan with the standard
//     quantisation and Huffman tables (modes 1 and 1), a baseline frame and
//     no restart interval; any other type is uncompressed BMP rows.
//   - With extras (kinds 1 and 2) the info byte says how the bytes are kept:
//       bits 0-1: compression kind, 0 uncompressed rows, 1 JPEG, 2 PNG
//                 (3 counts as uncompressed);
//       JPEG: bits 2-4 the quantisation mode (1 standard tables, 2 ones,
//             3 standard x 5, 4 stored), bit 5 set for stored Huffman tables
//             (Huffman mode 2, else 1), bits 6-7 the frame type (0 baseline,
//             1 extended, 2 progressive); the info value's low 16 bits are
//             the restart interval;
//       PNG: bit 2 the interlace method (0 none, 1 Adam7); the info value is
//            the transparent colour 0x00RRGGBB (0 none; grey uses the red
//            byte). A 16-bit value of extras kind 1 can only name a colour
//            whose red byte is 0, so transparent colours need kind 2.
//   - Stored JPEG tables lie at the start of the entry's bytes, before the
//     scan: with quantisation mode 4 a 16-bit little-endian byte count and
//     that many bytes of 64-byte tables (row-major); then with Huffman mode
//     2 a 16-bit little-endian byte count and that many bytes of DHT tables
//     in the order DC 0, AC 0, DC 1, AC 1. The scan is what follows.
//   - A PNG entry's bytes are the chunks after the header chunks (IDAT ...
//     IEND); an uncompressed entry's bytes are the BMP rows, bottom row
//     first, each padded to 4 bytes.
//   - The colour and profile extras of kind 1 are not used: the palette and
//     the bits per component come from the image's colour space.
// Entries of groups deflated image by image that the cluster leaves
// deflated (those with extras) are inflated by the cluster unit before they
// are read here.
#pragma once

#include "drux/pages/images/XPLImageReassembly.h"

#include <cstdint>
#include <memory>

struct XSLImageFileEntry;

// Result codes of the entry's call sites.
enum : int {
    // The stored tables run past the entry's bytes.
    kXPLImageEntryBadTables = 20750130,
    kXPLImageEntryQuantMultiple = 20750148,
    kXPLImageEntryQuantRange = 20750150,
    kXPLImageEntryHuffmanLength = 20750183,
};

// Compression kinds of an entry.
enum : int32_t {
    kXPLEntryUncompressed = 0,
    kXPLEntryJpeg = 1,
    kXPLEntryPng = 2,
};

// The values of one picture that the pieces are built from. The pointers
// point into the cluster's bytes.
struct XPLImageClusterEntry {
    int32_t Width = 0;
    int32_t Height = 0;
    const uint8_t* Bytes = nullptr;
    uint32_t Length = 0;
    int32_t ColorType = 256;
    int32_t BitType = 256;
    int32_t Compression = kXPLEntryUncompressed;
    int32_t QuantMode = 0;
    uint32_t QuantLength = 0;
    const uint8_t* QuantTables = nullptr;
    int32_t HuffmanMode = 0;
    uint32_t HuffmanLength = 0;
    const uint8_t* HuffmanTables = nullptr;
    int32_t FrameType = 0;
    int32_t RestartInterval = 0;
    int32_t InterlaceMethod = 0;
    uint32_t TransparentColor = 0;
};

// The entry values of a cluster's image record (whose bytes must no longer
// be deflated): 0, or 20750130 when the stored tables do not fit.
int XPLReadClusterEntry(const XSLImageFileEntry& record, XPLImageClusterEntry* entry);

// What building the pieces hands back besides the pieces.
struct XPLImagePieceOutputs {
    const uint8_t* Bytes = nullptr;
    uint32_t Length = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t ColorKind = 0;
};

// The engine's colour kind of an entry colour type (0 for types it does
// not know) and the bits per pixel of a bit type (0 for 256 and unknown
// types).
int32_t XPLEntryColorKind(int32_t colorType);
int32_t XPLEntryBitsPerPixel(int32_t bitType);

// Builds the pieces of an entry: a PNG entry replaces *png with a new piece
// (interlace method and transparent colour); a JPEG entry replaces *jpeg
// with a new piece (frame type, restart interval, modes and the stored
// tables, each checked against the bytes that remain before it is copied);
// then the outputs are set. 0, 20750148 (quantisation bytes not a multiple
// of 64), 20750150 (not 64 to 255 bytes) or 20750183 (Huffman tables that
// do not add up to their byte count, run past it, or hold more than 256
// symbols). On failure neither piece changes.
int XPLBuildImagePieces(const XPLImageClusterEntry& entry, std::unique_ptr<XPLJpegPiece>* jpeg,
                        std::unique_ptr<XPLPngPiece>* png, XPLImagePieceOutputs* out);
