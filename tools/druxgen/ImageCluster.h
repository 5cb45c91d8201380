// druxgen's image file cluster ("!IFC") writer: one package entry holding
// many small images in groups, in versions 1 to 4, with the group data or
// each image deflated (compression modes 1 and 2) and the version 4 extras
// (a colour description or a key value per image).
//
// It is written from the format's description, independently of the
// engine's reader, so that the reader's tests check it against a second
// implementation. Groups follow the 10-byte header one after another, each
// its data then its header; the directory and the trailer come last.
#pragma once

#include <cstdint>
#include <vector>

namespace druxgen {

struct ClusterImage {
    std::vector<uint8_t> Data;  // the image's bytes, before any deflating
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t InfoByte = 0;    // extras kinds 1 and 2
    uint32_t InfoValue = 0;  // 16 bits for kind 1, 32 for kind 2
};

struct ClusterGroup {
    std::vector<ClusterImage> Images;
    uint8_t ImageType = 0;  // versions 2 to 4
    uint8_t DepthKind = 0;
    uint8_t ExtrasKind = 0;  // version 4: 0 none, 1 colour description, 2 key value
    uint8_t ColorKind = 0;   // kind 1: 4 carries the palette
    std::vector<uint8_t> Palette;
    uint8_t ProfileKind = 0;  // kind 1: 2 carries the profile
    std::vector<uint8_t> Profile;
};

struct ImageClusterFile {
    uint32_t Version = 1;
    uint8_t Mode = 0;    // 0 none, 1 group data deflated, 2 each image deflated
    uint8_t Method = 0;  // 0 none, 1 zlib
    uint16_t ImagesPerGroup = 16;
    uint8_t KeptByte = 0;
    std::vector<ClusterGroup> Groups;
};

// The entry's bytes; deflating uses zlib at its default level.
std::vector<uint8_t> WriteImageCluster(const ImageClusterFile& cluster);

// Pictures as a reader rebuilds them into files, for groups with extras
// (kind 1 or 2; a transparent colour needs kind 2). The info byte's bits
// 0-1 give the compression kind (0 rows, 1 JPEG, 2 PNG).
//   - JPEG: bits 2-4 the quantisation mode (1 standard tables, 2 ones, 3
//     standard x 5, 4 stored), bit 5 stored Huffman tables, bits 6-7 the
//     frame type; the info value is the restart interval. Stored tables go
//     before the scan, each set as a 16-bit count and its bytes: the 64-byte
//     quantisation tables (row-major), then the DHT tables DC 0, AC 0, DC 1,
//     AC 1 (16 counts and their symbols each).
//   - PNG: bit 2 the interlace method; the info value the transparent
//     colour 0x00RRGGBB (0 none); the bytes are the chunks after the header
//     chunks.
//   - Rows: BMP rows, bottom row first, each padded to 4 bytes.
struct JpegScan {
    std::vector<uint8_t> Scan;
    uint8_t QuantMode = 1;
    std::vector<uint8_t> QuantTables;    // mode 4
    std::vector<uint8_t> HuffmanTables;  // stored when not empty
    uint8_t FrameType = 0;
    uint16_t RestartInterval = 0;
};
ClusterImage JpegImage(uint16_t width, uint16_t height, const JpegScan& jpeg);
ClusterImage PngImage(uint16_t width, uint16_t height, const std::vector<uint8_t>& chunks, bool interlaced,
                      uint32_t transparentColor);
ClusterImage RowsImage(uint16_t width, uint16_t height, const std::vector<uint8_t>& rows);

}  // namespace druxgen
