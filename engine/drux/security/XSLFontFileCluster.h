// The embedded font cluster file ("!EFC"): the one reader and writer of the
// package entries in which a DRUX document carries its fonts as subsets,
// several fonts in one entry, each with a table that maps the character
// codes it covers to its glyph numbers.
//
// File layout (all numbers little-endian, offsets from the start):
//   header, 14 bytes: "!EFC", version (4 bytes, 1), flag A (1), flag B (1),
//     offset of the directory (4);
//   data blocks: the bytes of each font, anywhere;
//   code tables, each: count n (4), kind (1, 0 or 1), value width w (1, 2
//     or 4), then n records of a 4-byte code and a w-byte value;
//   directory: font count m (4), then per font the code table's offset,
//     the data block's offset and the data block's length (4 each).
// A font's number is its directory position plus 1. Several directory
// entries may share one block or table; the reader reads each once.
//
// Reading never trusts the file: every count, offset and length is checked
// against the stream's real length before it sizes a read or an allocation,
// and a load reads no more than twice the file's length into blocks and
// tables, however many entries point into the same bytes.
// A font whose block or table cannot be read stays in the directory as an
// invalid font, so the numbers of the other fonts do not change.
//
// A cluster is used by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IEosStream;

// Result codes of the cluster file's call sites. 3 marks data the cluster
// cannot handle (both flags set, a table of kind 2, a width other than 2 or
// 4 on saving), 5 a bad argument, 8 memory that ran out.
enum : int {
    kXSLClusterUnsupported = 3,
    kXSLClusterBadArgument = 5,
    kXSLClusterNoMemory = 8,
    kXSLClusterCopyOpen = 11050076,
    kXSLClusterOpen = 11050085,
    kXSLClusterReadMagic = 11050086,
    kXSLClusterReadVersion = 11050087,
    kXSLClusterReadFlagA = 11050088,
    kXSLClusterReadFlagB = 11050089,
    kXSLClusterReadDirectoryOffset = 11050090,
    kXSLClusterBadMagic = 11050092,
    kXSLClusterBadVersion = 11050093,
    kXSLClusterBadFlagA = 11050094,
    kXSLClusterBadFlagB = 11050095,
    kXSLClusterSeekDirectory = 11050098,
    kXSLClusterReadFontCount = 11050099,
    kXSLClusterShortFontCount = 11050100,
    kXSLClusterSeekEntry = 11050111,
    kXSLClusterReadTableOffset = 11050112,
    kXSLClusterReadDataOffset = 11050113,
    kXSLClusterReadDataLength = 11050114,
    kXSLClusterSaveOpen = 11050160,
    kXSLClusterSaveSeek = 11050161,
    kXSLClusterWriteMagic = 11050164,
    kXSLClusterWriteVersion = 11050165,
    kXSLClusterWriteFlagA = 11050166,
    kXSLClusterWriteFlagB = 11050167,
    kXSLClusterWritePlaceholder = 11050171,
    kXSLClusterWriteBlock = 11050185,
    kXSLClusterWriteTableCount = 11050203,
    kXSLClusterWriteTableKind = 11050204,
    kXSLClusterWriteTableWidth = 11050205,
    kXSLClusterWriteFontCount = 11050218,
    kXSLClusterWriteEntryTable = 11050229,
    kXSLClusterWriteEntryData = 11050230,
    kXSLClusterWriteEntryLength = 11050231,
    kXSLClusterSeekPlaceholder = 11050235,
    kXSLClusterWriteDirectoryOffset = 11050236,
    kXSLClusterSaveClose = 11050238,
    kXSLClusterWriteKey = 11050252,
    kXSLClusterWriteValue16 = 11050267,
    kXSLClusterWriteValue32 = 11050272,
    kXSLClusterInvalidFont = 11050293,
    kXSLClusterNoItem = 11050294,
    kXSLClusterEmptyItem = 11050297,
    kXSLClusterSeekBlock = 11050397,
    kXSLClusterReadBlock = 11050398,
    kXSLClusterSeekTable = 11050455,
    kXSLClusterReadTableCount = 11050456,
    kXSLClusterReadTableKind = 11050457,
    kXSLClusterReadTableWidth = 11050458,
    kXSLClusterBadTableKind = 11050470,
    kXSLClusterReadRecords = 11050494,
    kXSLClusterShortRecords = 11050495,
};

// The size of the header and of one directory record.
constexpr uint32_t kXSLClusterHeaderSize = 14;
constexpr uint32_t kXSLClusterEntrySize = 12;

// One record of a code table: a character code and the glyph number (or
// other value) the table gives it.
struct XSLCodeRecord {
    uint32_t Key = 0;
    uint32_t Value = 0;
};

// One data block: the bytes of one font; a block may be empty.
struct XSLDataBlock {
    std::vector<uint8_t> Bytes;
};

// One code table, its records sorted by key once loaded.
struct XSLCodeTable {
    std::vector<XSLCodeRecord> Entries;
    uint32_t Kind = 0;   // 0 or 1
    uint32_t Width = 4;  // bytes of a value in the file
};

// One directory entry: the block and table of a font.
struct XSLFontEntry {
    uint32_t DataBlockIndex = 0;
    uint32_t TableIndex = 0;
    bool Valid = false;
};

// What GetFont hands out: pointers into the cluster, valid until the next
// Clear, Load or the cluster's destruction. The records may be changed in
// place (a code replacement); a table shared by several fonts changes for
// all of them.
struct XSLFontRecord {
    const uint8_t* Data = nullptr;
    uint32_t DataLength = 0;
    XSLCodeRecord* Entries = nullptr;
    uint32_t EntryCount = 0;
};

class CXSLFontFileCluster {
public:
    // Empty: version 1, flags 0, no blocks, tables or fonts.
    CXSLFontFileCluster() = default;
    CXSLFontFileCluster(const CXSLFontFileCluster&) = delete;
    CXSLFontFileCluster& operator=(const CXSLFontFileCluster&) = delete;

    // Back to the empty state.
    void Clear();

    // Replaces the contents with the cluster read from the stream, which is
    // opened for reading here (a stream that cannot seek, or whose length
    // is unknown, is read from a copy in memory) and closed at the end. 0, 5
    // for a null stream, 8 when memory runs out, or the code of the header
    // or directory read that failed (the fonts read until then stay).
    int Load(IEosStream* stream);
    // Writes the cluster from the stream's start and closes the stream: 3
    // when both flags are set or a table has a kind above 1 or a width other
    // than 2 and 4 (nothing is written then), 5 for a null stream, or the
    // code of the write that failed. An invalid font is written as a
    // directory record of zeros, which a reader takes for an invalid font
    // again, so the fonts after it keep their numbers.
    int Save(IEosStream* stream);

    // The font with the number (from 1): 5 for 0 or beyond the count,
    // 11050293 for an invalid font, 11050294 when its block or table is not
    // there, 11050297 when its block holds no bytes.
    int GetFont(uint32_t number, XSLFontRecord* record);
    uint32_t GetFontCount() const { return static_cast<uint32_t>(Fonts.size()); }

    // Appends a copy of the bytes as a data block (null or zero length: an
    // empty block) and gives its index: 0 or 8.
    int AddDataBlock(const uint8_t* bytes, uint32_t length, uint32_t* index);
    // Appends a copy of the records as a code table and gives its index: 0,
    // 5 for records missing where the count is not 0, 8.
    int AddTable(const XSLCodeRecord* entries, uint32_t count, uint32_t kind, uint32_t width,
                 uint32_t* index);
    // Appends a valid font over an existing block and table and gives its
    // index (its number minus 1): 0, 5 when either index names nothing, 8.
    int AddFont(uint32_t dataBlockIndex, uint32_t tableIndex, uint32_t* index);

    uint32_t Version = 1;
    uint32_t FlagA = 0;
    uint32_t FlagB = 0;
    std::vector<std::unique_ptr<XSLDataBlock>> DataBlocks;
    std::vector<std::unique_ptr<XSLCodeTable>> Tables;
    std::vector<XSLFontEntry> Fonts;
    // Filled while loading: the index of the block or table read from an
    // offset, so that a second entry naming the offset shares it.
    std::map<uint32_t, uint32_t> BlockByOffset;
    std::map<uint32_t, uint32_t> TableByOffset;

private:
    // The bytes that the load in progress may still read into blocks and
    // tables.
    uint64_t m_loadBudget = 0;

    bool Unreadable() const { return FlagA == 1 && FlagB == 1; }
    int LoadFrom(IEosStream* stream, int64_t length);
    int LoadDataBlock(IEosStream* stream, int64_t length, uint32_t offset, uint32_t size,
                      uint32_t* index);
    int LoadTable(IEosStream* stream, int64_t length, uint32_t offset, uint32_t* index);
    int SaveTo(IEosStream* stream);
};
