#include "drux/security/XSLImageFileCluster.h"

#include "foundation/EosByteOrder.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kHeaderSize = 10;
// Group count (4), images per group (2) and the kept byte (1).
constexpr uint32_t kDirectoryHeaderSize = 7;
constexpr uint32_t kTrailerSize = 4;
// zlib gathers its output in pieces of this size.
constexpr uint32_t kChunk = 65535;

// The size of one image record for the extras kind.
uint32_t ImageRecordSize(uint32_t extrasKind)
{
    return extrasKind == 1 ? 13 : extrasKind == 2 ? 15 : 10;
}

// A group record as read from the directory, whatever the version.
struct GroupRecord {
    uint32_t headerOffset = 0;
    uint32_t imageCount = 0;
    uint32_t imageType = 256;
    uint32_t depthKind = 256;
    uint32_t extrasKind = 0;
};

}  // namespace

CXSLImageFileCluster::CXSLImageFileCluster() = default;

CXSLImageFileCluster::~CXSLImageFileCluster()
{
    Clear();
}

void CXSLImageFileCluster::Clear()
{
    m_buffer = nullptr;
    m_size = 0;
    m_directoryOffset = 0;
    m_version = 4;
    m_targetVersion = 4;
    m_groupCount = 0;
    m_imagesPerGroup = 0;
    m_compressionMode = 0;
    m_compressionMethod = 0;
    m_entries.clear();
    m_loadedGroups.clear();
    m_inflated.clear();
}

uint32_t CXSLImageFileCluster::RecordSize(uint32_t version)
{
    return version == 1 ? 6 : version == 4 ? 13 : 12;
}

int CXSLImageFileCluster::LoadFromBuffer(const uint8_t* buffer, uint32_t size)
{
    if (buffer == nullptr)
        return kXSLImageClusterBadArgument;
    if (size < kHeaderSize + kDirectoryHeaderSize + kTrailerSize)
        return kXSLImageClusterTooShort;
    Clear();
    m_buffer = buffer;
    m_size = size;
    int rc = 0;
    const uint32_t version = EosGetLE32(buffer + 4);
    if (std::memcmp(buffer, "!IFC", 4) != 0)
        rc = kXSLImageClusterBadMagic;
    else if (version > 4)
        rc = kXSLImageClusterDamaged;
    else if (version == 0)
        rc = kXSLImageClusterVersionZero;
    else if (buffer[8] > 2)
        rc = kXSLImageClusterBadMode;
    else if (buffer[9] > 1)
        rc = kXSLImageClusterBadCompression;
    if (rc == 0) {
        const uint32_t directory = EosGetLE32(buffer + size - kTrailerSize);
        // The directory's header and the trailer must fit behind it.
        if (static_cast<uint64_t>(directory) + kDirectoryHeaderSize + kTrailerSize > size ||
            directory < kHeaderSize)
            rc = kXSLImageClusterDamaged;
        else if (EosGetLE32(buffer + directory) >= 65536)
            rc = kXSLImageClusterDamaged;
        if (rc == 0) {
            m_version = version;
            m_compressionMethod = buffer[9];
            m_compressionMode = m_compressionMethod == 0 ? 0 : buffer[8];
            m_directoryOffset = directory;
            m_groupCount = EosGetLE32(buffer + directory);
            m_imagesPerGroup = EosGetLE16(buffer + directory + 4);
            return 0;
        }
    }
    Clear();
    return rc;
}

const XSLImageFileEntry* CXSLImageFileCluster::GetImage(uint32_t number)
{
    int code = 0;
    return GetImage(number, &code);
}

const XSLImageFileEntry* CXSLImageFileCluster::GetImage(uint32_t number, int* code)
{
    *code = 0;
    if (m_buffer == nullptr) {
        *code = kXSLImageClusterNotLoaded;
        return nullptr;
    }
    auto found = m_entries.find(number);
    if (found == m_entries.end()) {
        *code = LoadGroupOf(number);
        if (*code != 0)
            return nullptr;
        found = m_entries.find(number);
        if (found == m_entries.end())
            return nullptr;
    }
    XSLImageFileEntry* entry = found->second.get();
    if (entry->PendingMethod != 0 && entry->ExtrasKind == 0) {
        if (entry->PendingMethod != 1) {
            *code = kXSLImageClusterBadMethod;
            return nullptr;
        }
        std::unique_ptr<uint8_t[]> inflated;
        uint64_t inflatedLength = 0;
        *code = CodeZlib(false, entry->Data, entry->DataLength, &inflated, &inflatedLength);
        if (*code == 1)
            *code = kXSLImageClusterDecompressFailed;
        if (*code != 0)
            return nullptr;
        entry->Data = inflated.get();
        entry->DataLength = static_cast<uint32_t>(inflatedLength);
        entry->PendingMethod = 0;
        m_inflated.push_back(std::move(inflated));
    }
    return entry;
}

int CXSLImageFileCluster::LoadGroupOf(uint32_t number)
{
    if (m_imagesPerGroup == 0)
        return kXSLImageClusterNoImagesPerGroup;
    if (number == 0 || number > static_cast<uint64_t>(m_groupCount) * m_imagesPerGroup)
        return kXSLImageClusterBadNumber;
    const uint32_t group = (number - 1) / m_imagesPerGroup;
    if (m_loadedGroups.count(group) != 0)
        return 0;  // read before; the number is no image of it

    // The group record, which must lie between the directory's header and
    // the trailer.
    const uint32_t recordSize = RecordSize(m_version);
    const uint64_t recordAt =
        static_cast<uint64_t>(m_directoryOffset) + kDirectoryHeaderSize + static_cast<uint64_t>(group) * recordSize;
    if (recordAt + recordSize > m_size - kTrailerSize)
        return kXSLImageClusterDamaged;
    const uint8_t* record = m_buffer + recordAt;
    GroupRecord g;
    g.headerOffset = EosGetLE32(record);
    if (m_version == 1) {
        g.imageCount = EosGetLE16(record + 4);
    } else {
        const uint32_t groupLength = EosGetLE32(record + 4);
        if (groupLength > m_size - kTrailerSize)
            return kXSLImageClusterDamaged;
        const uint8_t* rest = record + 8;
        if (m_version == 4)
            g.extrasKind = *rest++;
        g.imageType = rest[0];
        g.depthKind = rest[1];
        g.imageCount = EosGetLE16(rest + 2);
    }
    if (g.headerOffset > m_size - kTrailerSize || g.imageCount > m_imagesPerGroup || g.extrasKind > 2)
        return kXSLImageClusterDamaged;

    // The group header: where the data begins, then the colour and profile
    // parts of extras kind 1.
    const uint8_t* header = m_buffer + g.headerOffset;
    const uint32_t dataOffset = EosGetLE32(header);
    if (dataOffset > m_size)
        return kXSLImageClusterDamaged;
    if (dataOffset > g.headerOffset)
        return kXSLImageClusterDataAfterHeader;
    const uint8_t* groupData = m_buffer + dataOffset;
    uint64_t groupDataLength = g.headerOffset - dataOffset;

    const uint64_t headerRoom = m_size - static_cast<uint64_t>(g.headerOffset);
    uint64_t at = 4;  // position within the group header
    uint32_t colorKind = 0;
    uint32_t paletteLength = 0;
    const uint8_t* palette = nullptr;
    uint32_t profileKind = 0;
    uint32_t profileLength = 0;
    const uint8_t* profile = nullptr;
    if (g.extrasKind == 1) {
        if (at + 1 > headerRoom)
            return kXSLImageClusterShortRecords;
        colorKind = header[at];
        if (colorKind == 4) {
            if (at + 3 > headerRoom)
                return kXSLImageClusterShortRecords;
            paletteLength = header[at + 1];
            palette = header + at + 3;
            at += 3 + paletteLength;
        } else {
            at += 1;
        }
        if (at + 1 > headerRoom)
            return kXSLImageClusterShortRecords;
        profileKind = header[at];
        if (profileKind == 2) {
            if (at + 3 > headerRoom)
                return kXSLImageClusterShortRecords;
            profileLength = header[at + 1];
            profile = header + at + 3;
            at += 3 + profileLength;
        } else {
            at += 1;
        }
    }
    const uint32_t stride = ImageRecordSize(g.extrasKind);
    if (at > headerRoom || static_cast<uint64_t>(g.imageCount) * stride > headerRoom - at)
        return kXSLImageClusterShortRecords;

    // A group deflated as a whole is inflated once, here.
    if (m_compressionMode == 1 && m_compressionMethod != 0) {
        if (groupDataLength == 0)
            return kXSLImageClusterEmptyGroupData;
        if (m_compressionMethod != 1)
            return kXSLImageClusterBadMethod;
        std::unique_ptr<uint8_t[]> inflated;
        uint64_t inflatedLength = 0;
        const int rc = CodeZlib(false, groupData, static_cast<uint32_t>(groupDataLength), &inflated, &inflatedLength);
        if (rc == 1)
            return kXSLImageClusterDecompressFailed;
        if (rc != 0)
            return rc;
        if (inflatedLength == 0)
            return kXSLImageClusterEmptyInflation;
        groupData = inflated.get();
        groupDataLength = inflatedLength;
        m_inflated.push_back(std::move(inflated));
    }

    // The images, numbered on from the group's first.
    const uint64_t firstNumber = static_cast<uint64_t>(group) * m_imagesPerGroup + 1;
    std::vector<std::unique_ptr<XSLImageFileEntry>> read(g.imageCount);
    for (uint32_t i = 0; i < g.imageCount; ++i) {
        const uint8_t* r = header + at + static_cast<uint64_t>(i) * stride;
        auto entry = std::make_unique<XSLImageFileEntry>();
        const uint32_t offset = EosGetLE32(r);
        entry->DataLength = EosGetLE16(r + 4);
        entry->Width = EosGetLE16(r + 6);
        entry->Height = EosGetLE16(r + 8);
        if (static_cast<uint64_t>(offset) + entry->DataLength > groupDataLength)
            return kXSLImageClusterDataOutsideGroup;
        entry->Data = groupData + offset;
        entry->PendingMethod = m_compressionMode == 2 ? m_compressionMethod : 0;
        entry->ImageType = g.imageType;
        entry->DepthKind = g.depthKind;
        entry->ExtrasKind = g.extrasKind;
        entry->ColorKind = colorKind;
        entry->PaletteLength = paletteLength;
        entry->Palette = palette;
        entry->ProfileKind = profileKind;
        entry->ProfileLength = profileLength;
        entry->Profile = profile;
        if (g.extrasKind == 1) {
            entry->InfoByte = r[10];
            entry->InfoValue = EosGetLE16(r + 11);
        } else if (g.extrasKind == 2) {
            entry->InfoByte = r[10];
            entry->InfoValue = EosGetLE32(r + 11);
        }
        read[i] = std::move(entry);
    }
    // Only a group read whole joins the map, so a failure leaves no half of it.
    for (uint32_t i = 0; i < g.imageCount; ++i)
        m_entries.emplace(static_cast<uint32_t>(firstNumber + i), std::move(read[i]));
    m_loadedGroups.insert(group);
    return 0;
}

int CXSLImageFileCluster::CodeZlib(bool deflate, const uint8_t* input, uint32_t length,
                                   std::unique_ptr<uint8_t[]>* output, uint64_t* outputLength)
{
    output->reset();
    *outputLength = 0;
    z_stream z{};
    int rc = deflate ? deflateInit(&z, Z_DEFAULT_COMPRESSION) : inflateInit(&z);
    if (rc != Z_OK)
        return deflate ? kXSLImageClusterNoDeflateState : kXSLImageClusterNoInflateState;
    z.next_in = const_cast<Bytef*>(input);
    z.avail_in = length;
    // The output is gathered in chunks and joined once at the end.
    std::vector<std::unique_ptr<uint8_t[]>> chunks;
    uint64_t total = 0;
    uint32_t lastFill = 0;
    int result = 0;
    try {
        for (;;) {
            if (!deflate && total > kXSLImageClusterMaxInflated) {
                result = kXSLImageClusterZlibError;
                break;
            }
            chunks.emplace_back(new uint8_t[kChunk]);
            z.next_out = chunks.back().get();
            z.avail_out = kChunk;
            rc = deflate ? ::deflate(&z, Z_FINISH) : inflate(&z, Z_FINISH);
            lastFill = kChunk - z.avail_out;
            total += lastFill;
            if (rc == Z_STREAM_END)
                break;
            // Z_BUF_ERROR with room left means the input ended too soon.
            if ((rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z.avail_out != 0)) {
                result = kXSLImageClusterZlibError;
                break;
            }
        }
        if (result == 0 && !deflate && total > kXSLImageClusterMaxInflated)
            result = kXSLImageClusterZlibError;
        if (result == 0) {
            std::unique_ptr<uint8_t[]> joined(new uint8_t[total + 1]);
            uint64_t at = 0;
            for (size_t i = 0; i < chunks.size(); ++i) {
                const uint32_t fill = i + 1 == chunks.size() ? lastFill : kChunk;
                std::memcpy(joined.get() + at, chunks[i].get(), fill);
                at += fill;
            }
            joined[total] = 0;
            *output = std::move(joined);
            *outputLength = total;
        }
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    if (deflate)
        deflateEnd(&z);
    else
        inflateEnd(&z);
    return result;
}

int CXSLImageFileCluster::WriteAsVersion(uint32_t target, uint8_t* output, uint32_t* size)
{
    if (size == nullptr)
        return kXSLImageClusterBadArgument;
    if (m_buffer == nullptr)
        return kXSLImageClusterNotLoaded;
    if (m_imagesPerGroup == 0)
        return kXSLImageClusterNoGroupSize;
    const uint64_t needed = static_cast<uint64_t>(m_directoryOffset) +
                            static_cast<uint64_t>(m_groupCount) * RecordSize(target) + kDirectoryHeaderSize +
                            kTrailerSize;
    if (output == nullptr) {
        m_targetVersion = target;
        if (target > m_version)
            return kXSLImageClusterTargetTooHigh;
        if (needed > UINT32_MAX)
            return kXSLImageClusterDamaged;
        *size = static_cast<uint32_t>(needed);
        return 0;
    }
    if (target != m_targetVersion || *size < needed)
        return kXSLImageClusterShortOutput;
    if (target != m_version && !(m_version >= 2 && target == 1))
        return kXSLImageClusterUnsupportedConversion;
    // Every source record must lie inside the buffer before it is copied or
    // read.
    const uint32_t sourceRecord = RecordSize(m_version);
    if (static_cast<uint64_t>(m_directoryOffset) + kDirectoryHeaderSize +
            static_cast<uint64_t>(m_groupCount) * sourceRecord >
        m_size - kTrailerSize)
        return kXSLImageClusterDamaged;

    std::memcpy(output, m_buffer, m_directoryOffset);
    EosPutLE32(output + 4, target);
    const uint8_t* directory = m_buffer + m_directoryOffset;
    uint8_t* out = output + m_directoryOffset;
    if (target == m_version) {
        const uint64_t directoryLength = kDirectoryHeaderSize + static_cast<uint64_t>(m_groupCount) * sourceRecord;
        std::memcpy(out, directory, directoryLength);
        out += directoryLength;
    } else {
        std::memcpy(out, directory, kDirectoryHeaderSize);
        out += kDirectoryHeaderSize;
        for (uint32_t g = 0; g < m_groupCount; ++g) {
            const uint8_t* record = directory + kDirectoryHeaderSize + static_cast<uint64_t>(g) * sourceRecord;
            EosPutLE32(out, EosGetLE32(record));
            EosPutLE16(out + 4, EosGetLE16(record + sourceRecord - 2));
            out += 6;
        }
    }
    EosPutLE32(out, m_directoryOffset);
    *size = static_cast<uint32_t>(needed);
    return 0;
}
