// Damaged and hostile packages answer the container's codes: the header and
// block checks when opening, the record checks when reading, and the bounds
// on sizes, offsets and inflation.
#include <gtest/gtest.h>

#include "XDATestSupport.h"

namespace xdatest {
namespace {

struct OpenCase {
    const char* fixture;
    int rc;
};

TEST(XDADamaged, OpeningAnswersTheCheckThatFailed)
{
    const OpenCase cases[] = {
        {"xda_bad_bad_magic.xda", 5000},
        {"xda_bad_version_12.xda", 5001},
        {"xda_bad_reserved.xda", 5002},
        {"xda_bad_width3.xda", 5002},
        {"xda_bad_first_low.xda", 5002},
        {"xda_bad_short_header.xda", 5003},
        {"xda_bad_chain_short.xda", 5026},
        {"xda_bad_chain_cycle.xda", 5026},
        {"xda_bad_l2_not_below_l1.xda", 10020354},
        {"xda_bad_table_end_early.xda", 10020361},
        {"xda_bad_table_end_beyond.xda", 10020240},
        {"xda_bad_digest.xda", 10020247},
        {"xda_bad_name_count.xda", 10020418},
        {"xda_bad_one_byte_name.xda", 10020438},
        {"xda_bad_kind5.xda", 10020518},
        {"xda_bad_unknown_key.xda", 10020564},
    };
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    for (const OpenCase& item : cases) {
        const std::wstring path = Wide(FixturePath(item.fixture));
        EXPECT_EQ(item.rc, c->OpenFile(path.c_str(), true)) << item.fixture;
        // A failed open leaves the container closed.
        EXPECT_EQ(0, c->GetVersion()) << item.fixture;
        EXPECT_EQ(5054, ReadAll(c.get(), L"/a.txt").rc) << item.fixture;
        // The same bytes from memory answer the same.
        const Bytes bytes = Fixture(item.fixture);
        EXPECT_EQ(item.rc, c->OpenBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), 0))
            << item.fixture;
    }
}

struct ReadCase {
    const char* fixture;
    int readRc;    // reading /a.txt
    int verifyRc;  // verifying all versions
};

TEST(XDADamaged, RecordsAnswerWhenTheyAreRead)
{
    const ReadCase cases[] = {
        {"xda_bad_eight_codes.xda", 10020624, 10020624},
        {"xda_bad_zero_code.xda", 10020629, 10020629},
        // A stored size or data offset beyond the end of the package.
        {"xda_bad_huge_size.xda", 10052471, 10051642},
        {"xda_bad_offset_beyond.xda", 10052471, 10051642},
        {"xda_bad_check_byte.xda", 0, 5022},
    };
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    for (const ReadCase& item : cases) {
        const std::wstring path = Wide(FixturePath(item.fixture));
        ASSERT_EQ(0, c->OpenFile(path.c_str(), true)) << item.fixture;
        EXPECT_EQ(item.readRc, ReadAll(c.get(), L"/a.txt").rc) << item.fixture;
        IEosStream* stream = nullptr;
        EXPECT_EQ(item.readRc, c->OpenEntryStream(L"/a.txt", &stream, 0, nullptr, false)) << item.fixture;
        EXPECT_EQ(item.verifyRc, c->VerifyEntries(true)) << item.fixture;
        // The other entry is untouched.
        if (item.verifyRc != 5022) {
            EXPECT_EQ("bravo", ReadAll(c.get(), L"/b.txt").text) << item.fixture;
        }
    }
}

TEST(XDADamaged, InflationOfAnEntryIsBounded)
{
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    const std::wstring path = Wide(FixturePath("xda_bad_bomb.xda"));
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    // 450 stored bytes that inflate twice to 65 MiB.
    EXPECT_EQ(5025, ReadAll(c.get(), L"/bomb.bin").rc);
    CUnicodeString extracted;
    EXPECT_EQ(5025, c->ExtractEntry(L"/bomb.bin", extracted, 0, nullptr));
    EXPECT_EQ("bravo", ReadAll(c.get(), L"/b.txt").text);
}

// A package of one block with the given stored tables (flags: which of
// them are zlib streams) and an empty data area.
Bytes OneBlockPackage(const std::string& names, const std::string& entries, int flags)
{
    const std::string tables = names + entries;
    uint8_t digest[16];
    ComputeMD5(tables.data(), static_cast<int64_t>(tables.size()), digest);
    auto le = [](std::string& out, uint64_t v, int width) {
        for (int i = 0; i < width; ++i)
            out += static_cast<char>(v >> (8 * i));
    };
    std::string package("@XDA", 4);
    package.append(10, '\0');
    package += "\x01\x01";
    le(package, 1, 4);
    package += '\0';
    package += '\x04';
    le(package, 26, 4);
    const uint64_t x = 26;
    const uint64_t tableLength = 37 + tables.size();
    package += "C.En";
    le(package, tableLength, 4);
    le(package, x + tableLength, 4);
    le(package, 0, 4);
    package += static_cast<char>(flags);
    package.append(reinterpret_cast<const char*>(digest), 16);
    le(package, names.size(), 4);
    package += tables;
    package += "C.BS";
    return Bytes(package.begin(), package.end());
}

// A zlib stream of mib MiB of zero bytes.
std::string ZeroBomb(int mib)
{
    std::string bomb;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    deflateInit(&z, 1);
    std::vector<uint8_t> zeros(1 << 20);
    std::vector<uint8_t> out(1 << 20);
    for (int i = 0; i < mib; ++i) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, i == mib - 1 ? Z_FINISH : Z_NO_FLUSH);
            bomb.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return bomb;
}

std::string NameTable(const std::string& name)
{
    std::string table("\x01\0\0\0", 4);
    return table + std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) + name + '\0';
}

TEST(XDADamaged, InflationOfATableIsBounded)
{
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    const std::string bomb = ZeroBomb(65);
    const Bytes entryBomb = OneBlockPackage(Deflate(NameTable("/a.txt")), bomb, 3);
    EXPECT_EQ(5024, c->OpenBuffer(entryBomb.data(), static_cast<int64_t>(entryBomb.size()), 0));
    const Bytes nameBomb = OneBlockPackage(bomb, Deflate(std::string(21, '\0')), 3);
    EXPECT_EQ(5023, c->OpenBuffer(nameBomb.data(), static_cast<int64_t>(nameBomb.size()), 0));
}

TEST(XDADamaged, RecordsSharingOneLongNameAreBounded)
{
    // 20,000 entry records name the same 1,000-character entry: legal keys,
    // but twenty million characters of names.
    std::string record("\x04\0\0\0\0", 5);
    record += std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    std::string entries;
    for (int i = 0; i < 20000; ++i)
        entries += record;
    const Bytes package = OneBlockPackage(NameTable("/" + std::string(999, 'n')), Deflate(entries), 2);
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    EXPECT_EQ(5024, c->OpenBuffer(package.data(), static_cast<int64_t>(package.size()), 0));

    // The same records under a short name are accepted.
    const Bytes fine = OneBlockPackage(NameTable("/n"), Deflate(entries), 2);
    EXPECT_EQ(0, c->OpenBuffer(fine.data(), static_cast<int64_t>(fine.size()), 0));
    EXPECT_EQ(5054, ReadAll(c.get(), L"/n").rc);  // removed, many times over
}

// A deflated entry whose deflate data was damaged (one byte in the middle)
// under a check byte that matches its stored bytes, as a faulty writer
// would leave it: no whole-entry read passes it off as a shorter content.
TEST(XDADamaged, DamagedDeflateDataIsADecodingFailure)
{
    std::string content;
    for (int i = 0; content.size() < 600000; ++i)
        content += "<p n='" + std::to_string(i * 7919 % 100003) + "'>a line of the chapter</p>\n";
    TempDir dir;
    const std::wstring path = dir.WFile("book.xda");
    {
        ContainerPtr c = MakeContainer(dir);
        ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
        ASSERT_EQ(0, AddText(c.get(), L"/chapter.xml", content, {Code(2), Code(255)}));
        ASSERT_EQ(0, AddText(c.get(), L"/plain.txt", "plain"));
        ASSERT_EQ(0, c->Save(0, 0));
    }
    ContainerPtr c = MakeContainer(dir);
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    int64_t record = 0;
    int64_t size = 0;
    ASSERT_EQ(0, c->GetEntryLocation(L"/chapter.xml", &record, &size));
    ASSERT_EQ(0, c->Close());
    // The record: check byte, 4-byte size, code 2, 0xFF, the stored bytes.
    Bytes bytes = ReadFileBytes(Narrow(path));
    const size_t middle = static_cast<size_t>(record) + 7 + static_cast<size_t>(size) / 2;
    const uint8_t flip = 0x10;
    bytes[middle] ^= flip;
    bytes[static_cast<size_t>(record)] ^= flip;
    WriteFileBytes(Narrow(path), bytes);

    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    EXPECT_EQ(kEosDecodeFailed, ReadAll(c.get(), L"/chapter.xml").rc);
    CUnicodeString target(dir.WFile("chapter.xml").c_str());
    EXPECT_EQ(kEosDecodeFailed, c->ExtractEntry(L"/chapter.xml", target, 0, nullptr));
    CUnicodeString work;
    EXPECT_EQ(kEosDecodeFailed, c->ExtractEntry(L"/chapter.xml", work, 0, nullptr));
    EXPECT_EQ(kEosDecodeFailed, c->VerifyEntries(false));
    EXPECT_EQ(kEosDecodeFailed, c->VerifyEntries(true));
    EXPECT_EQ("plain", ReadAll(c.get(), L"/plain.txt").text);

    // Through a stream: the blocks decoded before the damage come, then the
    // read that reaches it answers the failure.
    IEosStream* stream = nullptr;
    ASSERT_EQ(0, c->OpenEntryStream(L"/chapter.xml", &stream, 0, nullptr, false));
    ASSERT_EQ(kEosOK, stream->Open(kEosModeRead));
    std::string delivered(content.size(), '\0');
    int64_t total = 0;
    int answer = kEosOK;
    for (;;) {
        int64_t got = 0;
        answer = stream->Read(&delivered[static_cast<size_t>(total)], 100000, &got);
        if (answer != kEosOK || got == 0)
            break;
        total += got;
    }
    EXPECT_EQ(kEosDecodeFailed, answer);
    EXPECT_GT(total, 0);
    EXPECT_LT(total, static_cast<int64_t>(content.size()));
    stream->Close();
}

TEST(XDADamaged, MissingArgumentsAndClosedContainer)
{
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    const uint8_t byte = 0;
    EXPECT_EQ(5, c->OpenBuffer(&byte, 0, 0));
    EXPECT_EQ(5, c->OpenBuffer(nullptr, 10, 0));
    EXPECT_EQ(5063, c->OpenStream(nullptr, true));
    const std::wstring missing = dir.WFile("missing.xda");
    EXPECT_EQ(5063, c->OpenFile(missing.c_str(), true));
    EXPECT_EQ(10051159, c->Save(0, 0));
    EXPECT_EQ(10052091, AddText(c.get(), L"/a", "a"));
    int64_t length = 0;
    EXPECT_EQ(10050553, c->GetPackageBytes(nullptr, &length));
}

}  // namespace
}  // namespace xdatest
