// The "!EFC" font cluster file: byte images assembled here from the format's
// description are read, and what the writer produces is compared with them.
#include <gtest/gtest.h>

#include "foundation/EosMemoryStream.h"
#include "foundation/EosStream.h"
#include "drux/security/XSLFontFileCluster.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A little-endian byte image built field by field.
struct Image {
    // The size of this vector is also the file offset of the next field, which is what Here
    // returns.
    Bytes bytes;

    // Writes the low byte first, so 0x4E00 becomes 00 4E 00 00. Returning the image itself lets a
    // whole table or directory be written as one chain of calls.
    Image& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Image& U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Image& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Image& Raw(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The header is 14 bytes: magic at 0, version at 4, the flags at 8 and 9, the directory offset
    // at 10. Tests that don't yet know where the directory will land pass 0 and fill the field in
    // later with Patch(10, ...).
    Image& Header(uint32_t directory, uint8_t flagA = 0, uint8_t flagB = 0, uint32_t version = 1)
    {
        return Raw("!EFC").U32(version).U8(flagA).U8(flagB).U32(directory);
    }
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    // Overwrites a 32-bit field written earlier.
    void Patch(uint32_t at, uint32_t v)
    {
        // The four bytes must already exist, because indexing neither grows nor checks the vector.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A readable stream over a copy of the bytes.
class ByteStream {
public:
    explicit ByteStream(const Bytes& bytes) : m_bytes(bytes)
    {
        // data() of an empty vector may be null, so one padding byte gives the stream a real
        // address. The last length passed below still comes from the constructor's argument: for
        // an empty file the second argument is 1 and the third is 0.
        if (m_bytes.empty())
            m_bytes.push_back(0);
        m_stream = std::make_unique<CEosMemoryStream>(m_bytes.data(), static_cast<int64_t>(m_bytes.size()),
                                                      static_cast<int64_t>(bytes.size()));
    }
    // The pointer stays owned by this object, so callers must not release it or use it after the
    // ByteStream is gone.
    IEosStream* Get() { return m_stream.get(); }

private:
    // Declared before the stream so that it is destroyed after it, since the stream is built on
    // this buffer's address.
    Bytes m_bytes;
    std::unique_ptr<CEosMemoryStream> m_stream;
};

// The stream ends with this function, so whatever a test reads from the cluster afterwards has to
// come from what Load took in.
int LoadBytes(CXSLFontFileCluster& cluster, const Bytes& bytes)
{
    ByteStream stream(bytes);
    return cluster.Load(stream.Get());
}

// What Save writes, and its answer.
struct Saved {
    int Code = -1;
    Bytes Content;
};

// Runs Save on a new memory stream and reads the result back through the same stream. Content
// stays empty when the stream can't be opened or read, which is why tests assert Code before they
// compare bytes.
Saved SaveBytes(CXSLFontFileCluster& cluster)
{
    Saved saved;
    IEosStream* stream = nullptr;
    // EXPECT rather than ASSERT, since gtest's fatal macros need a function that returns void.
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeNone));
    saved.Code = cluster.Save(stream);
    if (stream->Open(kEosModeRead) == kEosOK) {
        uint8_t* data = nullptr;
        int64_t length = 0;
        if (ReadEosStreamToBuffer(stream, &data, &length) == kEosOK) {
            saved.Content.assign(data, data + length);
            // The buffer belongs to the caller and is an array; assign has copied it by now.
            delete[] data;
        }
    }
    ReleaseEosStream(&stream);
    return saved;
}

// Copies the entries into pairs, in the order the cluster holds them, so that a whole table can be
// compared with one vector equality.
std::vector<std::pair<uint32_t, uint32_t>> Records(const XSLFontRecord& record)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < record.EntryCount; ++i)
        out.emplace_back(record.Entries[i].Key, record.Entries[i].Value);
    return out;
}

// Two directory entries naming the same block and table.
Image TwoEntriesSharingOneFont(uint8_t flagA, uint8_t flagB)
{
    // The block lands at 14, the table at 18 and, after 6 bytes of table head and one 8-byte
    // record, the directory at 32. A directory entry is table offset, block offset, block length,
    // and both entries agree in all three.
    Image image;
    image.Header(0, flagA, flagB);
    const uint32_t data = image.Here();
    image.Raw("FONT");
    const uint32_t table = image.Here();
    image.U32(1).U8(1).U8(4).U32(0x41).U32(3);
    const uint32_t directory = image.Here();
    image.U32(2).U32(table).U32(data).U32(4).U32(table).U32(data).U32(4);
    image.Patch(10, directory);
    return image;
}

// Zero bytes inside and at the end make the comparisons fail if font data is ever handled as
// zero-terminated text.
const Bytes kFont = {'t', 'r', 'u', 'e', 0, 1, 0, 0};

TEST(FontFileClusterTest, ClusterWithoutFontsIsTheHeaderAndAnEmptyDirectory)
{
    CXSLFontFileCluster cluster;
    const Saved saved = SaveBytes(cluster);
    ASSERT_EQ(0, saved.Code);
    // With no blocks or tables the directory follows the 14-byte header directly, and its count of
    // 0 brings the file to 18 bytes.
    EXPECT_EQ(Image().Header(14).U32(0).bytes, saved.Content);
    EXPECT_EQ(18u, saved.Content.size());

    CXSLFontFileCluster read;
    EXPECT_EQ(0, LoadBytes(read, saved.Content));
    EXPECT_EQ(0u, read.GetFontCount());
}

TEST(FontFileClusterTest, OneFontIsWrittenAsTheFormatLaysItOutAndReadsBack)
{
    CXSLFontFileCluster cluster;
    const XSLCodeRecord codes[] = {{0x41, 3}, {0x4E00, 4}};
    // The outputs start at 9 so that the zeros expected below prove that the Add calls wrote them.
    uint32_t table = 9;
    uint32_t block = 9;
    uint32_t font = 9;
    ASSERT_EQ(0, cluster.AddTable(codes, 2, 1, 4, &table));
    ASSERT_EQ(0, cluster.AddDataBlock(kFont.data(), static_cast<uint32_t>(kFont.size()), &block));
    ASSERT_EQ(0, cluster.AddFont(block, table, &font));
    EXPECT_EQ(0u, table);
    EXPECT_EQ(0u, block);
    EXPECT_EQ(0u, font);

    const uint32_t length = static_cast<uint32_t>(kFont.size());
    Image expected;
    // Blocks come first, then tables, then the directory. The block takes bytes 14 to 21, the
    // table starts at 22 and takes 6 + 2 * 8 = 22 bytes, so the directory is at 14 + 8 + 22 = 44.
    expected.Header(14 + length + 22);
    expected.bytes.insert(expected.bytes.end(), kFont.begin(), kFont.end());
    expected.U32(2).U8(1).U8(4).U32(0x41).U32(3).U32(0x4E00).U32(4);
    expected.U32(1).U32(14 + length).U32(14).U32(length);

    const Saved saved = SaveBytes(cluster);
    ASSERT_EQ(0, saved.Code);
    EXPECT_EQ(expected.bytes, saved.Content);

    CXSLFontFileCluster read;
    ASSERT_EQ(0, LoadBytes(read, saved.Content));
    XSLFontRecord record;
    // Numbers given to GetFont start at 1, while AddFont answered index 0 for this same font.
    ASSERT_EQ(0, read.GetFont(1, &record));
    EXPECT_EQ(kFont, Bytes(record.Data, record.Data + record.DataLength));
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0x41, 3}, {0x4E00, 4}}), Records(record));
}

TEST(FontFileClusterTest, EntriesSharingOffsetsShareOneBlockAndOneTable)
{
    const Image image = TwoEntriesSharingOneFont(0, 0);

    CXSLFontFileCluster cluster;
    ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
    EXPECT_EQ(1u, cluster.DataBlocks.size());
    EXPECT_EQ(1u, cluster.Tables.size());
    XSLFontRecord first;
    XSLFontRecord second;
    ASSERT_EQ(0, cluster.GetFont(1, &first));
    ASSERT_EQ(0, cluster.GetFont(2, &second));
    // Addresses are compared, not contents: two equal copies would pass a content check but fail
    // here.
    EXPECT_EQ(first.Data, second.Data);
    EXPECT_EQ(first.Entries, second.Entries);
}

TEST(FontFileClusterTest, TablesReadBackSortedByCodeKeepingTheOrderOfEqualCodes)
{
    Image image;
    image.Header(0);
    const uint32_t data = image.Here();
    image.Raw("FONT");
    const uint32_t table = image.Here();
    // Codes 0x80000000, 0x42 (glyph 7), 0x41, 0x42 (glyph 5): the high code
    // sorts last as an unsigned number, and the two 0x42 keep their order.
    image.U32(4).U8(1).U8(4).U32(0x80000000u).U32(1).U32(0x42).U32(7).U32(0x41).U32(2).U32(0x42).U32(5);
    const uint32_t directory = image.Here();
    image.U32(1).U32(table).U32(data).U32(4);
    image.Patch(10, directory);

    CXSLFontFileCluster cluster;
    ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
    XSLFontRecord record;
    ASSERT_EQ(0, cluster.GetFont(1, &record));
    // A signed comparison would put 0x80000000 first, and an unstable sort could swap glyphs 7 and
    // 5, changing which of them is met first for code 0x42.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0x41, 2}, {0x42, 7}, {0x42, 5}, {0x80000000u, 1}}),
              Records(record));
}

TEST(FontFileClusterTest, ValueWidthsAreReadFromTheirOwnBytes)
{
    // Width 2 is written as the low 16 bits and reads back the same.
    CXSLFontFileCluster narrow;
    // 0xFFFF is the largest value two bytes hold, and it would come back as 0xFFFFFFFF if it were
    // sign-extended.
    const XSLCodeRecord codes[] = {{0x20, 0x1234}, {0x21, 0xFFFF}};
    uint32_t table = 0;
    uint32_t block = 0;
    ASSERT_EQ(0, narrow.AddTable(codes, 2, 0, 2, &table));
    ASSERT_EQ(0, narrow.AddDataBlock(kFont.data(), static_cast<uint32_t>(kFont.size()), &block));
    ASSERT_EQ(0, narrow.AddFont(block, table, nullptr));
    const Saved saved = SaveBytes(narrow);
    ASSERT_EQ(0, saved.Code);
    // Header 14, font 8, table head 6, two records of 4 + 2 bytes, directory count 4 and one entry
    // of 12: 56 bytes.
    EXPECT_EQ(14 + kFont.size() + 6 + 2 * 6 + 4 + 12, saved.Content.size());
    CXSLFontFileCluster read;
    ASSERT_EQ(0, LoadBytes(read, saved.Content));
    XSLFontRecord record;
    ASSERT_EQ(0, read.GetFont(1, &record));
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0x20, 0x1234}, {0x21, 0xFFFF}}), Records(record));

    // Other widths step over exactly 4 + w bytes per record: 3 gives a
    // 24-bit value, 12 is taken as 8 and the value is its first 32 bits.
    struct Case {
        uint8_t Width;
        uint32_t SecondValue;
    };
    for (const Case& c : {Case{3, 0x030201}, Case{12, 0x04030201}}) {
        SCOPED_TRACE(static_cast<int>(c.Width));
        const uint32_t stride = c.Width > 8 ? 8 : c.Width;
        Image image;
        image.Header(0);
        const uint32_t data = image.Here();
        image.Raw("FONT");
        const uint32_t at = image.Here();
        image.U32(2).U8(1).U8(c.Width);
        image.U32(0x41);
        for (uint32_t i = 0; i < stride; ++i)
            image.U8(static_cast<uint8_t>(0x10 + i));
        // This key sits right behind the first value, so a wrong step misreads it. With width 3
        // the second record starts 6 + 7 = 13 bytes into the table, with width 12 at 6 + 12 = 18.
        // Its value bytes 01 02 03 and so on, low byte first, give 0x030201 and 0x04030201.
        image.U32(0x42);
        for (uint32_t i = 0; i < stride; ++i)
            image.U8(static_cast<uint8_t>(1 + i));
        const uint32_t directory = image.Here();
        image.U32(1).U32(at).U32(data).U32(4);
        image.Patch(10, directory);
        CXSLFontFileCluster cluster;
        ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
        ASSERT_EQ(0, cluster.GetFont(1, &record));
        ASSERT_EQ(2u, record.EntryCount);
        EXPECT_EQ(0x42u, record.Entries[1].Key);
        EXPECT_EQ(c.SecondValue, record.Entries[1].Value);
        // Such a width cannot be written back.
        EXPECT_EQ(3, SaveBytes(cluster).Code);
    }
}

// A file of three fonts whose second is spoiled as each case says: the load
// succeeds, the second font is invalid and the third keeps its number.
TEST(FontFileClusterTest, AnUnreadableFontIsInvalidAndTheOthersKeepTheirNumbers)
{
    struct Case {
        const char* Name;
        uint32_t DataLength;  // of font 2
        uint8_t Kind;         // of table 2
        uint32_t Count;       // of table 2
    };
    // At 8 bytes per record a count of 0x40000000 needs 0x200000000 bytes. Cut to 32 bits that is
    // 0, which would seem to fit, so this case catches a size check that wraps.
    const Case cases[] = {
        {"zero-length block", 0, 1, 1},
        {"table kind 2", 4, 2, 1},
        {"table kind 7", 4, 7, 1},
        {"records beyond the end of the file", 4, 1, 0x40000000u},
        {"count whose size overflows 32 bits", 4, 1, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The blocks land at 14, 18 and 22, the 14-byte tables at 26, 40 and 54, and the directory
        // at 68. Fonts 1 and 3 are the same in each case; the spoiled one lies between them, so
        // dropping it would renumber font 3.
        Image image;
        image.Header(0);
        const uint32_t data1 = image.Here();
        image.Raw("ONE.");
        const uint32_t data2 = image.Here();
        image.Raw("TWO.");
        const uint32_t data3 = image.Here();
        image.Raw("SIX.");
        const uint32_t table1 = image.Here();
        image.U32(1).U8(1).U8(4).U32(0x41).U32(3);
        const uint32_t table2 = image.Here();
        image.U32(c.Count).U8(c.Kind).U8(4).U32(0x42).U32(3);
        const uint32_t table3 = image.Here();
        image.U32(1).U8(1).U8(4).U32(0x43).U32(3);
        const uint32_t directory = image.Here();
        image.U32(3).U32(table1).U32(data1).U32(4).U32(table2).U32(data2).U32(c.DataLength);
        image.U32(table3).U32(data3).U32(4);
        image.Patch(10, directory);

        CXSLFontFileCluster cluster;
        ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
        ASSERT_EQ(3u, cluster.GetFontCount());
        XSLFontRecord record;
        EXPECT_EQ(0, cluster.GetFont(1, &record));
        // The load has answered 0; the damage is reported for the one font, when it is asked for.
        EXPECT_EQ(kXSLClusterInvalidFont, cluster.GetFont(2, &record));
        ASSERT_EQ(0, cluster.GetFont(3, &record));
        EXPECT_EQ("SIX.", std::string(record.Data, record.Data + record.DataLength));
        EXPECT_EQ(0x43u, record.Entries[0].Key);

        // Saved again, the invalid font is a record of zeros and is read
        // back as invalid, so the third font is still number 3.
        const Saved saved = SaveBytes(cluster);
        ASSERT_EQ(0, saved.Code);
        // The directory closes the file with a 4-byte count and three 12-byte entries, 40 bytes in
        // all. The second entry is bytes 16 to 27 of it.
        const size_t directoryAt = saved.Content.size() - 4 - 3 * 12;
        EXPECT_EQ(Bytes(12, 0), Bytes(saved.Content.begin() + directoryAt + 4 + 12,
                                      saved.Content.begin() + directoryAt + 4 + 24));
        CXSLFontFileCluster again;
        ASSERT_EQ(0, LoadBytes(again, saved.Content));
        EXPECT_EQ(kXSLClusterInvalidFont, again.GetFont(2, &record));
        ASSERT_EQ(0, again.GetFont(3, &record));
        EXPECT_EQ("SIX.", std::string(record.Data, record.Data + record.DataLength));
    }
}

TEST(FontFileClusterTest, ABlockRunningPastTheEndKeepsTheBytesThatExist)
{
    Image image;
    image.Header(0);
    const uint32_t table = image.Here();
    image.U32(0).U8(1).U8(4);
    const uint32_t directory = image.Here();
    // The block begins right behind the directory's count and its single entry. The table is at
    // 14, the directory at 20, the text at 36 and the end at 40, so 4 of the 1000 bytes exist.
    const uint32_t data = directory + 4 + 12;
    image.U32(1).U32(table).U32(data).U32(1000);
    image.Patch(10, directory);
    image.Raw("tail");

    CXSLFontFileCluster cluster;
    ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
    XSLFontRecord record;
    ASSERT_EQ(0, cluster.GetFont(1, &record));
    EXPECT_EQ("tail", std::string(record.Data, record.Data + record.DataLength));
    // A table without records leaves the font valid, unlike a block of length zero.
    EXPECT_EQ(0u, record.EntryCount);
}

TEST(FontFileClusterTest, OverlappingBlocksAndTablesReadNoMoreThanTwiceTheFile)
{
    // 400 entries whose blocks start one byte apart and all run to the end
    // of the file, and whose tables overlap the same way: read one by one
    // they would hold about 400 times the file.
    const uint32_t kEntries = 400;
    Image image;
    image.Header(0);
    const uint32_t start = image.Here();
    for (uint32_t i = 0; i < kEntries; ++i)
        image.U8(0);
    // Tables among the zeros are empty ones.
    const uint32_t directory = image.Here();
    image.U32(kEntries);
    // Each entry has offsets of its own, so sharing by offset can't cut down the reading. The
    // length also makes a 32-bit end position wrap: 14 + 0xFFFFFFFF becomes 13.
    for (uint32_t i = 0; i < kEntries; ++i)
        image.U32(start + i).U32(start + i).U32(0xFFFFFFFF);
    image.Patch(10, directory);

    CXSLFontFileCluster cluster;
    ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
    EXPECT_EQ(kEntries, cluster.GetFontCount());
    uint64_t held = 0;
    for (const auto& block : cluster.DataBlocks)
        held += block->Bytes.size();
    // Tables are counted by their size in a file, 6 bytes of head plus key and value for each
    // record, so the sum can be held against the file's length.
    for (const auto& table : cluster.Tables)
        held += 6 + table->Entries.size() * (4 + table->Width);
    // The file has 14 + 400 + 4 + 4800 = 5218 bytes, which makes the limit 10436. The first two
    // blocks would take 5204 and 5203 bytes, and a third of 5202 would exceed it.
    EXPECT_LE(held, 2 * image.bytes.size());
    // The first fonts are read; the later ones stay invalid in their places.
    XSLFontRecord record;
    ASSERT_EQ(0, cluster.GetFont(1, &record));
    EXPECT_EQ(image.bytes.size() - start, record.DataLength);
    EXPECT_EQ(kXSLClusterInvalidFont, cluster.GetFont(kEntries, &record));
}

TEST(FontFileClusterTest, BothFlagsSetLoadEveryFontAsInvalidAndRefuseSaving)
{
    const Image image = TwoEntriesSharingOneFont(1, 1);

    CXSLFontFileCluster cluster;
    // Both flags together are no load error: the directory's count is kept, though none of its
    // fonts can be had.
    ASSERT_EQ(0, LoadBytes(cluster, image.bytes));
    ASSERT_EQ(2u, cluster.GetFontCount());
    XSLFontRecord record;
    EXPECT_EQ(kXSLClusterInvalidFont, cluster.GetFont(1, &record));
    EXPECT_EQ(kXSLClusterInvalidFont, cluster.GetFont(2, &record));

    // Nothing is written: a stream holding bytes keeps them.
    IEosStream* stream = nullptr;
    // The stream is created open for writing, filled and closed again, so Save is handed a stream
    // that isn't open but has contents to lose.
    ASSERT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    ASSERT_EQ(kEosOK, stream->Write("keep", 4));
    stream->Close();
    EXPECT_EQ(3, cluster.Save(stream));
    ASSERT_EQ(kEosOK, stream->Open(kEosModeRead));
    // A Save that emptied the stream before refusing would leave a length of 0 here.
    EXPECT_EQ(4, stream->GetLength());
    ReleaseEosStream(&stream);
}

TEST(FontFileClusterTest, DamagedHeadersAndDirectoriesGiveTheirCodes)
{
    struct Case {
        const char* Name;
        Bytes File;
        int Code;
    };
    const Bytes good = Image().Header(14).U32(0).bytes;
    // Each call returns a changed copy, so the cases don't affect one another. The positions used
    // are the first bytes of the magic, the version and the two flags.
    auto with = [&](size_t at, uint8_t value) {
        Bytes file = good;
        file[at] = value;
        return file;
    };
    // The three later cuts each end two bytes into a field: 6 in the version that starts at 4, 12
    // in the directory offset at 10, 16 in the count at 14.
    const Case cases[] = {
        {"wrong magic", with(0, '?'), kXSLClusterBadMagic},
        {"version 2", with(4, 2), kXSLClusterBadVersion},
        {"flag A 2", with(8, 2), kXSLClusterBadFlagA},
        {"flag B 2", with(9, 2), kXSLClusterBadFlagB},
        {"empty file", Bytes(), kXSLClusterReadMagic},
        {"header cut in the version", Bytes(good.begin(), good.begin() + 6), kXSLClusterReadVersion},
        {"header cut in the directory offset", Bytes(good.begin(), good.begin() + 12),
         kXSLClusterReadDirectoryOffset},
        {"directory count cut", Bytes(good.begin(), good.begin() + 16), kXSLClusterShortFontCount},
        // The stream refuses the seek with a code of its own.
        {"directory beyond the end", Image().Header(1000).U32(0).bytes, -1},
        {"more entries than the file holds", Image().Header(14).U32(0x7FFFFFFF).U32(0).bytes,
         kXSLClusterShortFontCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CXSLFontFileCluster cluster;
        const int rc = LoadBytes(cluster, c.File);
        // -1 is a marker of the case table, not a code to expect: here any nonzero answer will do.
        if (c.Code == -1)
            EXPECT_NE(0, rc);
        else
            EXPECT_EQ(c.Code, rc);
        // A failed load must leave no fonts behind, whichever step it failed at.
        EXPECT_EQ(0u, cluster.GetFontCount());
    }
}

TEST(FontFileClusterTest, FontNumbersAndBuildersCheckTheirArguments)
{
    CXSLFontFileCluster cluster;
    XSLFontRecord record;
    // Numbers start at 1, so 0 never names a font, and 1 doesn't either while the cluster is
    // empty.
    EXPECT_EQ(5, cluster.GetFont(0, &record));
    EXPECT_EQ(5, cluster.GetFont(1, &record));
    EXPECT_EQ(5, cluster.Load(nullptr));
    EXPECT_EQ(5, cluster.Save(nullptr));
    EXPECT_EQ(5, cluster.AddFont(0, 0, nullptr));
    uint32_t block = 0;
    // A null pointer is accepted with length 0 and still creates a block. With that block in
    // place, the next AddFont fails for the missing table alone.
    ASSERT_EQ(0, cluster.AddDataBlock(nullptr, 0, &block));
    EXPECT_EQ(5, cluster.AddFont(block, 0, nullptr));
    uint32_t table = 0;
    ASSERT_EQ(0, cluster.AddTable(nullptr, 0, 1, 4, &table));
    uint32_t font = 0;
    ASSERT_EQ(0, cluster.AddFont(block, table, &font));
    // A font over an empty block has nothing to hand out.
    EXPECT_EQ(kXSLClusterEmptyItem, cluster.GetFont(font + 1, &record));
    // Past the last font the answer is the bad-argument code, which keeps a missing font apart
    // from one that exists over an empty block.
    EXPECT_EQ(5, cluster.GetFont(2, &record));
    // The null pointer accepted above with a count of 0 is refused once records are announced.
    EXPECT_EQ(5, cluster.AddTable(nullptr, 3, 1, 4, nullptr));

    cluster.Clear();
    EXPECT_EQ(0u, cluster.GetFontCount());
    // A cleared cluster stands at version 1, the one Header writes by default.
    EXPECT_EQ(1u, cluster.Version);
}

}  // namespace
