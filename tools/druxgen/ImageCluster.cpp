#include "ImageCluster.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace druxgen {
namespace {

void U8(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
}

void U16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

}  // namespace

std::vector<uint8_t> WriteImageCluster(const ImageClusterFile& cluster)
{
    const bool deflating = cluster.Method != 0;
    std::vector<uint8_t> out{'!', 'I', 'F', 'C'};
    U32(out, cluster.Version);
    U8(out, cluster.Mode);
    U8(out, cluster.Method);

    std::vector<uint32_t> headerOffsets;
    std::vector<uint32_t> groupLengths;
    for (const ClusterGroup& group : cluster.Groups) {
        const uint32_t groupStart = static_cast<uint32_t>(out.size());
        // The group's data and where each image lies in it (in the inflated
        // data for mode 1).
        std::vector<uint8_t> data;
        std::vector<std::pair<uint32_t, uint32_t>> places;
        for (const ClusterImage& image : group.Images) {
            const std::vector<uint8_t> stored =
                deflating && cluster.Mode == 2 ? Deflate(image.Data) : image.Data;
            places.emplace_back(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(stored.size()));
            data.insert(data.end(), stored.begin(), stored.end());
        }
        if (deflating && cluster.Mode == 1)
            data = Deflate(data);
        out.insert(out.end(), data.begin(), data.end());

        headerOffsets.push_back(static_cast<uint32_t>(out.size()));
        U32(out, groupStart);
        if (cluster.Version == 4 && group.ExtrasKind == 1) {
            U8(out, group.ColorKind);
            if (group.ColorKind == 4) {
                U8(out, static_cast<uint32_t>(group.Palette.size()));
                U8(out, 0);
                out.insert(out.end(), group.Palette.begin(), group.Palette.end());
            }
            U8(out, group.ProfileKind);
            if (group.ProfileKind == 2) {
                U8(out, static_cast<uint32_t>(group.Profile.size()));
                U8(out, 0);
                out.insert(out.end(), group.Profile.begin(), group.Profile.end());
            }
        }
        const uint8_t extras = cluster.Version == 4 ? group.ExtrasKind : 0;
        for (size_t i = 0; i < group.Images.size(); ++i) {
            U32(out, places[i].first);
            U16(out, places[i].second);
            U16(out, group.Images[i].Width);
            U16(out, group.Images[i].Height);
            if (extras == 1) {
                U8(out, group.Images[i].InfoByte);
                U16(out, group.Images[i].InfoValue);
            } else if (extras == 2) {
                U8(out, group.Images[i].InfoByte);
                U32(out, group.Images[i].InfoValue);
            }
        }
        groupLengths.push_back(static_cast<uint32_t>(out.size()) - groupStart);
    }

    const uint32_t directory = static_cast<uint32_t>(out.size());
    U32(out, static_cast<uint32_t>(cluster.Groups.size()));
    U16(out, cluster.ImagesPerGroup);
    U8(out, cluster.KeptByte);
    for (size_t g = 0; g < cluster.Groups.size(); ++g) {
        const ClusterGroup& group = cluster.Groups[g];
        U32(out, headerOffsets[g]);
        if (cluster.Version >= 2) {
            U32(out, groupLengths[g]);
            if (cluster.Version == 4)
                U8(out, group.ExtrasKind);
            U8(out, group.ImageType);
            U8(out, group.DepthKind);
        }
        U16(out, static_cast<uint32_t>(group.Images.size()));
    }
    U32(out, directory);
    return out;
}

ClusterImage JpegImage(uint16_t width, uint16_t height, const JpegScan& jpeg)
{
    ClusterImage image;
    image.Width = width;
    image.Height = height;
    const bool storedHuffman = !jpeg.HuffmanTables.empty();
    image.InfoByte = static_cast<uint8_t>(1 | ((jpeg.QuantMode & 7) << 2) | (storedHuffman ? 0x20 : 0) |
                                          ((jpeg.FrameType & 3) << 6));
    image.InfoValue = jpeg.RestartInterval;
    if (jpeg.QuantMode == 4) {
        U16(image.Data, static_cast<uint32_t>(jpeg.QuantTables.size()));
        std::copy(jpeg.QuantTables.begin(), jpeg.QuantTables.end(), std::back_inserter(image.Data));
    }
    if (storedHuffman) {
        U16(image.Data, static_cast<uint32_t>(jpeg.HuffmanTables.size()));
        image.Data.insert(image.Data.end(), jpeg.HuffmanTables.begin(), jpeg.HuffmanTables.end());
    }
    image.Data.insert(image.Data.end(), jpeg.Scan.begin(), jpeg.Scan.end());
    return image;
}

ClusterImage PngImage(uint16_t width, uint16_t height, const std::vector<uint8_t>& chunks, bool interlaced,
                      uint32_t transparentColor)
{
    ClusterImage image;
    image.Width = width;
    image.Height = height;
    image.InfoByte = static_cast<uint8_t>(2 | (interlaced ? 4 : 0));
    image.InfoValue = transparentColor;
    image.Data = chunks;
    return image;
}

ClusterImage RowsImage(uint16_t width, uint16_t height, const std::vector<uint8_t>& rows)
{
    ClusterImage image;
    image.Width = width;
    image.Height = height;
    image.Data = rows;
    return image;
}

}  // namespace druxgen
