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

}  // namespace druxgen
