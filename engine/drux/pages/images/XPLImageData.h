// Where an image unit's picture lies: in a package part of its own
// (CXPLImageFileData) or as an entry of an image file cluster
// (CXPLTinyImageData), bound once the image's element is read. Tiny data
// also decodes its entry against its colour space into the pieces from
// which the picture's file is rebuilt.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/pages/images/XPLImageClusterEntry.h"
#include "drux/pages/images/XPLImageFileCluster.h"
#include "drux/pages/images/XPLImageReassembly.h"

#include <cstdint>
#include <memory>

class CXPLColorSpace;
class CXPLImage;
class CXPLSingleResource;

// Results of binding and decoding image data.
enum : int {
    kXPLTinyImageNoCluster = 20730115,
    kXPLTinyImageNoColorSpace = 20730116,
    kXPLTinyImageUnboundColorSpace = 20730131,
    kXPLTinyImageUnboundCluster = 20730132,
    kXPLTinyImageEntry = 20730134,
    kXPLTinyImageJpegMixed = 20730146,
    kXPLTinyImageJpegColorKind = 20730147,
    kXPLTinyImageJpegBits = 20730148,
    kXPLTinyImagePngWithHeader = 20730161,
    kXPLTinyImagePngColorKind = 20730162,
    // A palette lookup failed, or the palette does not fit the PNG's bit
    // depth (more than 256 entries or more than 2^depth).
    kXPLTinyImagePngPalette = 20730177,
    kXPLTinyImagePaletteSize = 20730199,
    kXPLTinyImage16BitColorKind = 20730203,
    kXPLTinyImage16BitPalette = 20730204,
    kXPLTinyImage24BitColorKind = 20730208,
    kXPLTinyImage24BitPalette = 20730209,
    kXPLTinyImage32BitColorKind = 20730213,
    kXPLTinyImage32BitPalette = 20730214,
    kXPLTinyImagePaletteColor = 20730237,
    kXPLTinyImageNoRows = 20730268,
    kXPLTinyImageBitmapDecode = 20730335,
    kXPLTinyImageNotBitmap = 20730336,
};

// Kinds of image data and of decoded tiny pictures.
enum : int32_t {
    kXPLImageDataFile = 1,
    kXPLImageDataTiny = 2,
    kXPLPieceNone = 0,
    kXPLPieceBitmap = 1,
    kXPLPieceJpeg = 2,
    kXPLPiecePng = 3,
};

class CXPLImageData {
public:
    CXPLImageData() = default;
    CXPLImageData(const CXPLImageData&) = delete;
    CXPLImageData& operator=(const CXPLImageData&) = delete;
    virtual ~CXPLImageData() = default;
    // 1 file data, 2 tiny data.
    virtual int32_t GetKind() const = 0;
    // Completes the data once the image is read: 0 or a code.
    virtual int Bind(CXPLSingleResource* resource, CXPLImage* image) = 0;
    // The picture as a complete BMP file in a new[] buffer; file data
    // produces nothing and answers 0.
    virtual int GetBitmapFile(uint8_t** bytes, uint64_t* length) = 0;
};

class CXPLImageFileData final : public CXPLImageData {
public:
    int32_t GetKind() const override { return kXPLImageDataFile; }
    // The file's path becomes absolute against the part's base location
    // (when there is a part) and the image becomes its owner: 0.
    int Bind(CXPLSingleResource* resource, CXPLImage* image) override;
    int GetBitmapFile(uint8_t** bytes, uint64_t* length) override;

    CXPLContainerFile File;
};

class CXPLTinyImageData final : public CXPLImageData {
public:
    int32_t GetKind() const override { return kXPLImageDataTiny; }
    // 5 without a part; the cluster (BaseRef) and the colour space are
    // looked up up the chain: 20730115 without the cluster, 20730116
    // without the colour space, else 0.
    int Bind(CXPLSingleResource* resource, CXPLImage* image) override;
    // Fetches the entry, builds its pieces and completes them from the
    // colour space; *pieceKind is 1 (BMP rows), 2 (JPEG) or 3 (PNG).
    // 20730131 without the colour space, 20730132 without the cluster,
    // 20730134 for a generic failure of the entry, the entry's codes, or the
    // checks of each kind (20730146 to 20730237). The bitmap header of an
    // uncompressed picture is built once and kept.
    int Decode(int32_t* pieceKind);
    // Decode's steps after the entry was fetched: the pieces built from
    // `entry` are completed from the colour space (or the bitmap header is
    // built) and the entry's bytes kept. The same codes.
    int Complete(const XPLImagePieceOutputs& entry, CXPLColorSpace& space, int32_t* pieceKind);
    // The uncompressed picture as a BMP file: 20730335 for a generic
    // failure of decoding, 20730336 for a picture that is not uncompressed,
    // 20730268 without header or bytes, or with fewer bytes than its rows.
    int GetBitmapFile(uint8_t** bytes, uint64_t* length) override;

    int64_t BaseRef = 0;
    int32_t Index = 0;
    int64_t ColorSpace = 0;
    int32_t PieceKind = kXPLPieceNone;
    CXPLImageFileCluster* Cluster = nullptr;    // not owned
    CXPLColorSpace* ColorSpaceUnit = nullptr;  // not owned
    std::unique_ptr<XPLBitmapHeader> Header;
    std::unique_ptr<XPLJpegPiece> Jpeg;
    std::unique_ptr<XPLPngPiece> Png;
    const uint8_t* EntryBytes = nullptr;  // the cluster's; not owned
    uint32_t EntryLength = 0;
};

// The image data a unit holds; the value that either data element fills.
struct __CPX_IMAGEDATA {
    __CPX_IMAGEDATA() = default;
    __CPX_IMAGEDATA(const __CPX_IMAGEDATA&) = delete;
    __CPX_IMAGEDATA& operator=(const __CPX_IMAGEDATA&) = delete;
    ~__CPX_IMAGEDATA() { delete Data; }

    CXPLImageData* Data = nullptr;  // owned
};
