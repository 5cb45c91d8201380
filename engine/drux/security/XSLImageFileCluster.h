// The image file cluster ("!IFC"): the one reader of the package entries in
// which a DRUX document keeps many small images, and the rewriter that turns
// a version 2 cluster into version 1 for readers of the older format.
//
// File layout (all numbers little-endian, offsets from the entry's start):
//   header, 10 bytes: "!IFC", version (4 bytes, 1 to 4), compression mode
//     (1: 0 none, 1 each group's data deflated as a whole, 2 each image
//     deflated by itself), compression method (1: 0 none, 1 zlib; 0 turns
//     the mode into 0);
//   groups, anywhere before the directory: each group's image data followed
//     by its group header;
//   directory: group count (4, below 65536), images per group (2), a byte
//     kept as it is (1), then one group record per group;
//   trailer: the directory's offset (4) in the last four bytes.
// Group records are 6 bytes in version 1 (header offset, image count), 12 in
// versions 2 and 3 (header offset, group length, image type, bit-depth kind,
// image count) and 13 in version 4 (with an extras kind before the type).
// A group header starts with the offset of the group's data, which runs up
// to the header; in version 4 with extras kind 1 a colour part and a profile
// part follow; then one image record per image: data offset within the
// group's (inflated) data (4), data length (2), width (2), height (2), and
// for extras kind 1 an info byte and a 16-bit value (13 bytes in all), for
// extras kind 2 an info byte and a 32-bit value (15 bytes in all).
//
// The cluster reads its caller's buffer in place; the buffer must outlive
// it. Groups load when one of their images is first asked for. Nothing read
// from the file is trusted: every record, header, part and image's data is
// checked against the buffer before it is read, and inflated data is capped.
//
// A cluster is used by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Result codes of the cluster's call sites (5 marks a bad argument).
enum : int {
    kXSLImageClusterBadArgument = 5,
    kXSLImageClusterNotLoaded = 11060184,
    kXSLImageClusterNoGroupSize = 11060185,
    kXSLImageClusterTargetTooHigh = 11060204,
    kXSLImageClusterShortOutput = 11060261,
    kXSLImageClusterUnsupportedConversion = 11060283,
    kXSLImageClusterTooShort = 11060086,
    kXSLImageClusterBadMagic = 11060093,
    kXSLImageClusterVersionZero = 11060095,
    kXSLImageClusterDecompressFailed = 11060663,
    kXSLImageClusterBadMethod = 11060669,
    kXSLImageClusterNoDeflateState = 11060697,
    kXSLImageClusterNoInflateState = 11060703,
    kXSLImageClusterZlibError = 11060722,
    kXSLImageClusterNoImagesPerGroup = 11060840,
    kXSLImageClusterBadNumber = 11060841,
    kXSLImageClusterDataAfterHeader = 11060864,
    kXSLImageClusterEmptyGroupData = 11060873,
    kXSLImageClusterEmptyInflation = 11060876,
    kXSLImageClusterShortRecords = 11060881,
    kXSLImageClusterDataOutsideGroup = 11060950,
    kXSLImageClusterBadMode = 11061006,
    kXSLImageClusterBadCompression = 11061017,
    kXSLImageClusterDamaged = 11061035,
};

// The most bytes that inflating one group's data or one image may produce.
// An image record's length is 16 bits and a group holds at most 65535
// images, so real clusters stay far below; a crafted stream that inflates
// without end stops here.
constexpr uint64_t kXSLImageClusterMaxInflated = 64u << 20;

// One image as GetImage hands it out. Pointers point into the caller's
// buffer or into the cluster's inflated data, valid until the next Clear,
// LoadFromBuffer or the cluster's destruction.
struct XSLImageFileEntry {
    uint32_t Width = 0;
    uint32_t Height = 0;
    const uint8_t* Data = nullptr;
    uint32_t DataLength = 0;
    // 1 while the image's data is still deflated (mode 2), else 0.
    uint32_t PendingMethod = 0;
    // 256 (none) in version 1 clusters.
    uint32_t ImageType = 256;
    uint32_t DepthKind = 256;
    // 0 none, 1 colour description, 2 key value.
    uint32_t ExtrasKind = 0;
    uint32_t ColorKind = 0;
    uint32_t PaletteLength = 0;
    const uint8_t* Palette = nullptr;
    uint32_t ProfileKind = 0;
    uint32_t ProfileLength = 0;
    const uint8_t* Profile = nullptr;
    uint32_t InfoByte = 0;
    // 16 bits for extras kind 1, 32 bits for kind 2.
    uint32_t InfoValue = 0;
};

class CXSLImageFileCluster {
public:
    // Empty, as after Clear.
    CXSLImageFileCluster();
    virtual ~CXSLImageFileCluster();
    CXSLImageFileCluster(const CXSLImageFileCluster&) = delete;
    CXSLImageFileCluster& operator=(const CXSLImageFileCluster&) = delete;

    // Drops the views of the buffer, sets the version and the target
    // version to 4 and every count and mode to 0, and frees every entry and
    // every inflated buffer.
    void Clear();

    // Reads the header and the directory's header of the cluster in the
    // buffer, which must outlive the cluster: 0, 5 for a null buffer, or the
    // code of the check that failed (the cluster is then empty).
    int LoadFromBuffer(const uint8_t* buffer, uint32_t size);

    // The image with the number (from 1), or null when the number is out of
    // range or its group or data cannot be read.
    const XSLImageFileEntry* GetImage(uint32_t number);
    // As GetImage, with the code of the failure (0 when an image came back,
    // or when its group was read but holds no image of that number).
    const XSLImageFileEntry* GetImage(uint32_t number, int* code);

    // With a null output: a size query, which fixes the target version and
    // gives in *size the bytes the cluster takes in that version. With an
    // output of *size bytes: writes the cluster in the target version fixed
    // by the last query (version 4 without one) and gives the bytes written.
    // Only the cluster's own version and version 2 or later to 1 are
    // supported. 0 or a code.
    int WriteAsVersion(uint32_t target, uint8_t* output, uint32_t* size);

    uint32_t GetVersion() const { return m_version; }
    uint32_t GetTargetVersion() const { return m_targetVersion; }
    uint32_t GetGroupCount() const { return m_groupCount; }
    uint32_t GetImagesPerGroup() const { return m_imagesPerGroup; }
    uint32_t GetCompressionMode() const { return m_compressionMode; }
    uint32_t GetCompressionMethod() const { return m_compressionMethod; }
    // How many groups have been read (each is read once).
    size_t GetLoadedGroupCount() const { return m_loadedGroups.size(); }

    // Deflates (at zlib's default level) or inflates the whole input into
    // one new buffer with a zero byte after its last byte (its length leaves
    // that byte out); inflating stops
    // with 11060722 beyond kXSLImageClusterMaxInflated. 0, 11060697 or
    // 11060703 when zlib cannot make its state, 11060722 when it reports an
    // error, 1 when memory runs out.
    static int CodeZlib(bool deflate, const uint8_t* input, uint32_t length,
                        std::unique_ptr<uint8_t[]>* output, uint64_t* outputLength);

private:
    const uint8_t* m_buffer = nullptr;
    uint32_t m_size = 0;
    uint32_t m_directoryOffset = 0;
    uint32_t m_version = 4;
    uint32_t m_targetVersion = 4;
    uint32_t m_groupCount = 0;
    uint32_t m_imagesPerGroup = 0;
    uint32_t m_compressionMode = 0;
    uint32_t m_compressionMethod = 0;
    std::map<uint32_t, std::unique_ptr<XSLImageFileEntry>> m_entries;
    std::set<uint32_t> m_loadedGroups;
    // Inflated group and image data, each with a zero byte behind it.
    std::vector<std::unique_ptr<uint8_t[]>> m_inflated;

    int LoadGroupOf(uint32_t number);
    // The size of one group record in the version.
    static uint32_t RecordSize(uint32_t version);
};
