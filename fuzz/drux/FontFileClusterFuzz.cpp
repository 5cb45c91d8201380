// Reads arbitrary bytes as a font cluster file and asks for every font.
// When the cluster can be written, what it writes is read again and must
// hand out the same fonts: the same numbers valid and invalid, the same
// bytes and the same code records. A mismatch traps.
#include "foundation/EosMemoryStream.h"
#include "foundation/EosStream.h"
#include "drux/security/XSLFontFileCluster.h"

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

// GetFont's answer and the record's content.
struct Font {
    int Code = 0;
    std::vector<uint8_t> Data;
    std::vector<XSLCodeRecord> Records;
};

std::vector<Font> Fonts(CXSLFontFileCluster& cluster)
{
    std::vector<Font> fonts;
    for (uint32_t number = 1; number <= cluster.GetFontCount(); ++number) {
        Font font;
        XSLFontRecord record;
        font.Code = cluster.GetFont(number, &record);
        if (font.Code == 0) {
            font.Data.assign(record.Data, record.Data + record.DataLength);
            font.Records.assign(record.Entries, record.Entries + record.EntryCount);
        }
        fonts.push_back(std::move(font));
    }
    return fonts;
}

bool Same(const std::vector<Font>& a, const std::vector<Font>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // A font that could not be read is written as a record of zeros
        // and is invalid again; its first reason is not kept.
        if ((a[i].Code == 0) != (b[i].Code == 0) || a[i].Data != b[i].Data ||
            a[i].Records.size() != b[i].Records.size())
            return false;
        for (size_t k = 0; k < a[i].Records.size(); ++k) {
            if (a[i].Records[k].Key != b[i].Records[k].Key || a[i].Records[k].Value != b[i].Records[k].Value)
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // a memory stream needs a buffer even for no bytes
    CEosMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()), static_cast<int64_t>(size));
    CXSLFontFileCluster cluster;
    if (cluster.Load(&stream) != 0)
        return 0;
    const std::vector<Font> first = Fonts(cluster);

    IEosStream* saved = nullptr;
    if (CreateEosStream(&saved, kEosKindDynamicMemory, nullptr, kEosModeNone) != kEosOK)
        return 0;
    if (cluster.Save(saved) == 0) {
        CXSLFontFileCluster again;
        Require(again.Load(saved) == 0);
        Require(again.FlagA == cluster.FlagA && again.FlagB == cluster.FlagB);
        Require(Same(first, Fonts(again)));
    }
    ReleaseEosStream(&saved);
    return 0;
}
