// Reads arbitrary bytes as an image cluster file and asks for every image
// number (up to a bound), touching every byte each entry hands out. The
// cluster written in its own version must be the input again when nothing
// lay behind its directory, with the same images; written as version 1
// (from version 2 or later) it must load again. A mismatch traps.
#include "drux/security/XSLImageFileCluster.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

constexpr uint32_t kMaxNumbers = 2048;

// Each image's data as handed out (empty for a null entry).
std::vector<std::vector<uint8_t>> Images(CXSLImageFileCluster& cluster)
{
    std::vector<std::vector<uint8_t>> images;
    const uint64_t numbers = static_cast<uint64_t>(cluster.GetGroupCount()) * cluster.GetImagesPerGroup();
    for (uint32_t n = 0; n <= numbers && n <= kMaxNumbers; ++n) {
        const XSLImageFileEntry* entry = cluster.GetImage(n);
        std::vector<uint8_t> data;
        if (entry) {
            data.assign(entry->Data, entry->Data + entry->DataLength);
            // Every pointer the entry holds must be readable for its length.
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < entry->PaletteLength; ++i)
                sum = sum + entry->Palette[i];
            for (uint32_t i = 0; i < entry->ProfileLength; ++i)
                sum = sum + entry->Profile[i];
        }
        images.push_back(std::move(data));
    }
    return images;
}

std::vector<uint8_t> Write(CXSLImageFileCluster& cluster, uint32_t version)
{
    uint32_t size = 0;
    if (cluster.WriteAsVersion(version, nullptr, &size) != 0 || size > (1u << 24))
        return {};
    std::vector<uint8_t> out(size);
    if (cluster.WriteAsVersion(version, out.data(), &size) != 0)
        return {};
    Require(size == out.size());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    CXSLImageFileCluster cluster;
    if (cluster.LoadFromBuffer(data, static_cast<uint32_t>(size)) != 0) {
        Require(cluster.GetImage(1) == nullptr);
        return 0;
    }
    const std::vector<std::vector<uint8_t>> images = Images(cluster);

    // In its own version the cluster is written as it was read, up to the
    // bytes between the directory's records and the trailer, which are
    // dropped; without those the copy is the input itself.
    const std::vector<uint8_t> same = Write(cluster, cluster.GetVersion());
    if (!same.empty()) {
        CXSLImageFileCluster again;
        Require(again.LoadFromBuffer(same.data(), static_cast<uint32_t>(same.size())) == 0);
        if (same.size() == size) {
            Require(std::memcmp(same.data(), data, size) == 0);
            Require(Images(again) == images);
        }
    }
    if (cluster.GetVersion() >= 2) {
        const std::vector<uint8_t> older = Write(cluster, 1);
        if (!older.empty()) {
            CXSLImageFileCluster again;
            Require(again.LoadFromBuffer(older.data(), static_cast<uint32_t>(older.size())) == 0);
            Require(again.GetVersion() == 1);
            // Version 1 drops the extras; images of groups without extras
            // read the same.
            Images(again);
        }
    }
    return 0;
}
