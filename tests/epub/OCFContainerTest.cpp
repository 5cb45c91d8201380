// The OCF container over archives written by Python's zipfile and over
// hand-packed local headers: listing, reading, extracting and the codes of
// damaged or hostile archives.
#include "EpubTestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "epub/container/EntryLoader.h"
#include "foundation/EosStream.h"

using epubtest::FixturePath;
using epubtest::FixtureW;
using epubtest::ReadEntry;
using epubtest::ScratchFolder;
using epubtest::Utf8;
using epubtest::Wide;

namespace {

struct ExpectedEntry {
    std::string name;
    int64_t size;
    uint32_t crc;
};

// The names, sizes and CRC-32 values zipfile wrote beside the archive.
std::vector<ExpectedEntry> ExpectedEntries(const std::string& fixture)
{
    std::vector<ExpectedEntry> entries;
    std::istringstream lines(epubtest::ReadFile(FixturePath(fixture + ".entries")));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        entries.push_back({line.substr(0, a), std::stoll(line.substr(a + 1, b - a - 1)),
                           static_cast<uint32_t>(std::stoul(line.substr(b + 1), nullptr, 16))});
    }
    return entries;
}

uint32_t Crc(const std::string& bytes)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string Load(COCFContainer& c, const wchar_t* name, int kind, int* rc)
{
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    *rc = c.LoadEntry(name, kind, &bytes, &length);
    std::string out(reinterpret_cast<const char*>(bytes), bytes ? static_cast<size_t>(length) : 0);
    delete[] bytes;
    return out;
}

}  // namespace

// Every entry of an ordinary archive and of one whose entries all carry data
// descriptors is listed and reads back with the size and CRC-32 that zipfile
// computed, through the entry stream and through the whole-entry loader.
TEST(OCFContainer, ReadsWhatZipfileWrote)
{
    for (const std::string fixture : {"basic.epub", "descriptors.epub"}) {
        SCOPED_TRACE(fixture);
        COCFContainer c(nullptr);
        ASSERT_EQ(0, c.Open(FixtureW(fixture).c_str()));
        EXPECT_EQ(FixtureW(fixture), c.GetArchivePath().GetBuffer());

        std::vector<ExpectedEntry> expected = ExpectedEntries(fixture);
        std::vector<CUnicodeString> names;
        c.GetEntryNames(names);
        std::vector<std::string> listed, wanted;
        for (const CUnicodeString& n : names)
            listed.push_back(Utf8(n));
        for (const ExpectedEntry& e : expected)
            wanted.push_back(e.name);
        std::sort(wanted.begin(), wanted.end(),
                  [](const std::string& a, const std::string& b) { return Wide(a) < Wide(b); });
        EXPECT_EQ(wanted, listed);

        for (const ExpectedEntry& e : expected) {
            SCOPED_TRACE(e.name);
            const std::wstring name = Wide(e.name);
            OCFEntryInfo info;
            ASSERT_EQ(0, c.GetEntryInfo(name.c_str(), &info));
            EXPECT_EQ(e.size, info.uncompressedSize);
            const bool stored = e.name == "mimetype" || e.name == "OEBPS/images/cover.png";
            EXPECT_EQ(stored ? 0 : 8, info.method);

            std::string bytes;
            ASSERT_EQ(0, ReadEntry(c, name, bytes));
            EXPECT_EQ(e.size, static_cast<int64_t>(bytes.size()));
            EXPECT_EQ(e.crc, Crc(bytes));

            int rc = -1;
            EXPECT_EQ(bytes, Load(c, name.c_str(), kOCFEntryOther, &rc));
            EXPECT_EQ(0, rc);
        }
    }
}

// The codes of opening archives that are damaged or not archives at all.
TEST(OCFContainer, OpenCodes)
{
    struct Case {
        const char* fixture;
        int code;
        size_t entries;
    } cases[] = {
        // Data descriptors and no central directory: the last descriptor sits
        // in the archive's final bytes, where the search never accepts it.
        {"descriptors-no-directory.epub", kOCFNoDescriptor, 0},
        // A local header with an empty name fails the open and empties the
        // container, even of the good entry before it.
        {"empty-name.epub", kOCFEmptyName, 0},
        // A file that does not begin with a local header opens empty.
        {"garbage-first.epub", 0, 0},
        {"gbk.xml", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        COCFContainer c(nullptr);
        EXPECT_EQ(k.code, c.Open(FixtureW(k.fixture).c_str()));
        std::vector<CUnicodeString> names;
        c.GetEntryNames(names);
        EXPECT_EQ(k.entries, names.size());
        EXPECT_FALSE(c.HasEntry(L"a.txt"));
        IEosStream* stream = nullptr;
        EXPECT_EQ(kOCFNoEntry, c.GetEntryStream(L"a.txt", &stream));
    }

    COCFContainer c(nullptr);
    EXPECT_EQ(kEosBadArgument, c.Open(nullptr));
    EXPECT_EQ(kEosBadArgument, c.Open(L""));
    EXPECT_NE(0, c.Open(FixtureW("no-such-book.epub").c_str()));
    EXPECT_TRUE(c.GetArchivePath().IsEmpty());
    // A failed open of another book leaves nothing of the one before.
    ASSERT_EQ(0, c.Open(FixtureW("basic.epub").c_str()));
    EXPECT_EQ(kOCFEmptyName, c.Open(FixtureW("empty-name.epub").c_str()));
    EXPECT_FALSE(c.HasEntry(L"mimetype"));
    EXPECT_TRUE(c.GetPrivateFolder().IsEmpty());
}

// Hand-packed headers: the last of two headers with one name wins; a stored
// entry reads with its uncompressed size; leading slashes are skipped but
// letter case counts; names are UTF-8 whatever their flag says and end at a
// zero byte; ZIP64 extra fields are not read; a descriptor whose compressed
// size is 0 matches with its uncompressed size.
TEST(OCFContainer, HeaderQuirks)
{
    COCFContainer c(nullptr);
    ASSERT_EQ(0, c.Open(FixtureW("quirks.epub").c_str()));

    struct Case {
        std::wstring name;
        std::string content;
    } cases[] = {
        {L"dup.txt", "second!"},
        {L"sizes.txt", "12345"},
        {L"OEBPS/Text.xhtml", "<p>case</p>"},
        {L"/OEBPS/Text.xhtml", "<p>case</p>"},
        {L"///OEBPS/Text.xhtml", "<p>case</p>"},
        {L"cut", "cut"},
        {L"\u7ae0\u8282.txt", "\xe4\xb8\xad\xe6\x96\x87"},
        {L"zip64.txt", "thirty-two bits"},
        {L"desc0.txt", "described"},
        {L"deflated.txt", [] {
             std::string s;
             for (int i = 0; i < 50; ++i)
                 s += "deflated text ";
             return s;
         }()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Utf8(k.name));
        EXPECT_TRUE(c.HasEntry(k.name.c_str()));
        std::string bytes;
        EXPECT_EQ(0, ReadEntry(c, k.name, bytes));
        EXPECT_EQ(k.content, bytes);
    }
    OCFEntryInfo info;
    ASSERT_EQ(0, c.GetEntryInfo(L"sizes.txt", &info));
    EXPECT_EQ(5u, info.compressedSize);
    EXPECT_EQ(5u, info.uncompressedSize);

    for (const wchar_t* missing : {L"oebps/text.xhtml", L"OEBPS/text.xhtml", L"tail.txt",
                                   L"cuttail.txt", L"", L"/"}) {
        SCOPED_TRACE(Utf8(std::wstring(missing)));
        EXPECT_FALSE(c.HasEntry(missing));
        EXPECT_EQ(kOCFInfoUnknown, c.GetEntryInfo(missing, &info));
        IEosStream* stream = nullptr;
        EXPECT_EQ(kOCFNoEntry, c.GetEntryStream(missing, &stream));
        const wchar_t* path = nullptr;
        EXPECT_EQ(kOCFNoEntry, c.ExtractEntry(missing, &path));
    }
    EXPECT_EQ(kOCFInfoUnknown, c.GetEntryInfo(nullptr, &info));
    EXPECT_FALSE(c.HasEntry(nullptr));
}

// An archive cut short inside its last entry: the walk ends at the end of
// the file and the entry reads what the file still holds.
TEST(OCFContainer, TruncatedLastEntry)
{
    const std::string zip =
        epubtest::StoredArchive({{"first.txt", "complete"}, {"cut.txt", "only this", 100000}});
    COCFContainer c(nullptr);
    ASSERT_EQ(0, c.OpenStream(epubtest::MemoryStream(zip)));
    std::string bytes;
    EXPECT_EQ(0, ReadEntry(c, L"first.txt", bytes));
    EXPECT_EQ("complete", bytes);
    EXPECT_EQ(0, ReadEntry(c, L"cut.txt", bytes));
    EXPECT_EQ("only this", bytes);
    int rc = -1;
    EXPECT_EQ("only this", Load(c, L"cut.txt", kOCFEntryOther, &rc));
    EXPECT_EQ(0, rc);
}

// Entries compressed with bzip2 (12) or LZMA (14) are listed but cannot be
// read, streamed or extracted.
TEST(OCFContainer, UnreadableMethods)
{
    COCFContainer c(nullptr);
    ASSERT_EQ(0, c.Open(FixtureW("methods.epub").c_str()));
    for (const auto& [name, method] : {std::pair{L"bzip2.txt", 12}, std::pair{L"lzma.txt", 14}}) {
        EXPECT_TRUE(c.HasEntry(name));
        OCFEntryInfo info;
        ASSERT_EQ(0, c.GetEntryInfo(name, &info));
        EXPECT_EQ(method, info.method);
        IEosStream* stream = nullptr;
        EXPECT_EQ(kOCFBadMethod, c.GetEntryStream(name, &stream));
        const wchar_t* path = nullptr;
        EXPECT_EQ(kOCFBadMethod, c.ExtractEntry(name, &path));
        int rc = 0;
        Load(c, name, kOCFEntryOther, &rc);
        EXPECT_EQ(kOCFBadMethod, rc);
    }
    std::string bytes;
    EXPECT_EQ(0, ReadEntry(c, L"stored.txt", bytes));
    EXPECT_EQ("plain", bytes);
}

// Extraction without a target path: one private folder (0700) inside the
// working folder, files in it (0600) that stay the same while they exist,
// go on ReleaseEntry and are made anew afterwards; Close removes the folder.
TEST(OCFContainer, ExtractsIntoPrivateFiles)
{
    ScratchFolder work;
    ASSERT_FALSE(work.Path().empty());
    COCFContainer c(work.PathW().c_str());
    EXPECT_EQ(work.PathW() + L"/", c.GetWorkingFolder().GetBuffer());
    ASSERT_EQ(0, c.Open(FixtureW("basic.epub").c_str()));

    const std::wstring folder = c.GetPrivateFolder().GetBuffer();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(0, folder.rfind(work.PathW() + L"/", 0)) << Utf8(folder);
    EXPECT_EQ(0700, epubtest::ModeOf(folder));

    const wchar_t* first = nullptr;
    ASSERT_EQ(0, c.ExtractEntry(L"OEBPS/text/ch1.xhtml", &first));
    ASSERT_NE(nullptr, first);
    const std::wstring firstPath = first;
    EXPECT_EQ(0, firstPath.rfind(folder + L"/", 0)) << Utf8(firstPath);
    EXPECT_EQ(std::wstring::npos, firstPath.find(L"ch1")) << "a name from the book became a host path";
    EXPECT_EQ(0600, epubtest::ModeOf(firstPath));
    std::string expected;
    ASSERT_EQ(0, ReadEntry(c, L"OEBPS/styles/long.css", expected));
    ASSERT_EQ(0, ReadEntry(c, L"OEBPS/text/ch1.xhtml", expected));
    // ReadEntry released the entry, and with it the extracted file.
    EXPECT_FALSE(EosFileExists(firstPath.c_str()));

    const wchar_t* again = nullptr;
    ASSERT_EQ(0, c.ExtractEntry(L"/OEBPS/text/ch1.xhtml", &again));
    const std::wstring kept = again;
    const wchar_t* twice = nullptr;
    ASSERT_EQ(0, c.ExtractEntry(L"OEBPS/text/ch1.xhtml", &twice));
    EXPECT_EQ(kept, twice);
    EXPECT_EQ(expected, epubtest::ReadFile(Utf8(kept)));

    // Into a file of the caller's, from the extracted file and from scratch.
    const std::wstring target = work.PathW() + L"/copy.xhtml";
    const wchar_t* targetPath = target.c_str();
    ASSERT_EQ(0, c.ExtractEntry(L"OEBPS/text/ch1.xhtml", &targetPath));
    EXPECT_EQ(expected, epubtest::ReadFile(Utf8(target)));
    const std::wstring cssTarget = work.PathW() + L"/long.css";
    const wchar_t* cssPath = cssTarget.c_str();
    ASSERT_EQ(0, c.ExtractEntry(L"OEBPS/styles/long.css", &cssPath));
    std::string css;
    ASSERT_EQ(0, ReadEntry(c, L"OEBPS/styles/long.css", css));
    EXPECT_EQ(css, epubtest::ReadFile(Utf8(cssTarget)));
    const wchar_t* empty = L"";
    EXPECT_EQ(kEosBadArgument, c.ExtractEntry(L"OEBPS/text/ch1.xhtml", &empty));
    EXPECT_EQ(kEosBadArgument, c.ExtractEntry(L"OEBPS/text/ch2.xhtml", &empty));
    EXPECT_EQ(kEosBadArgument, c.ExtractEntry(L"OEBPS/text/ch1.xhtml", nullptr));

    EXPECT_EQ(0, c.ReleaseEntry(L"OEBPS/text/ch1.xhtml"));
    EXPECT_FALSE(EosFileExists(kept.c_str()));
    EXPECT_EQ(0, c.ReleaseEntry(L"not/in/the/book"));
    const wchar_t* fresh = nullptr;
    ASSERT_EQ(0, c.ExtractEntry(L"OEBPS/text/ch1.xhtml", &fresh));
    const std::wstring freshPath = fresh;
    EXPECT_TRUE(EosFileExists(freshPath.c_str()));

    c.Close();
    EXPECT_FALSE(EosFileExists(freshPath.c_str()));
    EXPECT_FALSE(EosFileExists(folder.c_str()));
    EXPECT_TRUE(EosFileExists(target.c_str()));
}

// Without a working folder the private folder lies in the temporary
// directory; a container destroyed while open leaves nothing behind.
TEST(OCFContainer, WorkingFolderDefaultsToTemporaryDirectory)
{
    wchar_t temp[1024] = {};
    ASSERT_GT(EosGetTempDirectory(1024, temp), 0);
    const std::wstring tempFolder = std::wstring(temp) + L"/";
    std::wstring folder, file;
    {
        COCFContainer c(L"");
        EXPECT_EQ(tempFolder, std::wstring(c.GetWorkingFolder().GetBuffer()));
        ASSERT_EQ(0, c.Open(FixtureW("basic.epub").c_str()));
        folder = c.GetPrivateFolder().GetBuffer();
        EXPECT_EQ(0, folder.rfind(tempFolder, 0));
        EXPECT_EQ(0700, epubtest::ModeOf(folder));
        const wchar_t* path = nullptr;
        ASSERT_EQ(0, c.ExtractEntry(L"mimetype", &path));
        file = path;
    }
    EXPECT_FALSE(EosFileExists(file.c_str()));
    EXPECT_FALSE(EosFileExists(folder.c_str()));
}

// A caller's stream receives exactly the entry's bytes and is left closed.
TEST(OCFContainer, CopiesIntoCallersStream)
{
    COCFContainer c(nullptr);
    ASSERT_EQ(0, c.Open(FixtureW("descriptors.epub").c_str()));
    std::string expected;
    ASSERT_EQ(0, ReadEntry(c, L"OEBPS/styles/long.css", expected));

    IEosStream* target = nullptr;
    ASSERT_EQ(0, CreateEosStream(&target, kEosKindDynamicMemory, nullptr, kEosModeNone));
    ASSERT_EQ(0, c.GetEntryStream(L"OEBPS/styles/long.css", &target));
    EXPECT_FALSE(target->IsOpen());
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    ASSERT_EQ(0, target->Open(kEosModeRead));
    ASSERT_EQ(0, ReadEosStreamToBuffer(target, &bytes, &length));
    EXPECT_EQ(expected, std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length)));
    delete[] bytes;
    ReleaseEosStream(&target);
    EXPECT_EQ(kEosBadArgument, c.GetEntryStream(L"mimetype", nullptr));
}

// An entry that inflates past its declared size delivers only that size;
// entries declared or found above the cap of their kind answer 7004 without
// being read whole.
TEST(OCFContainer, BoundsHostileEntries)
{
    COCFContainer c(nullptr);
    ASSERT_EQ(0, c.Open(FixtureW("bombs.epub").c_str()));

    std::string bytes;
    ASSERT_EQ(0, ReadEntry(c, L"liar.txt", bytes));
    EXPECT_EQ(std::string(100, 'A'), bytes);
    int rc = -1;
    EXPECT_EQ(std::string(100, 'A'), Load(c, L"liar.txt", kOCFEntryDocument, &rc));
    EXPECT_EQ(0, rc);

    // 33 MiB of text, declared as it is: above the document cap.
    Load(c, L"big.xhtml", kOCFEntryDocument, &rc);
    EXPECT_EQ(kOCFEntryTooLarge, rc);
    // Nearly 4 GiB declared: no kind takes it, nor does extraction.
    for (int kind : {kOCFEntryDocument, kOCFEntryStyleSheet, kOCFEntryFont, kOCFEntryImage,
                     kOCFEntryOther}) {
        Load(c, L"huge.bin", kind, &rc);
        EXPECT_EQ(kOCFEntryTooLarge, rc) << kind;
    }
    const wchar_t* path = nullptr;
    EXPECT_EQ(kOCFEntryTooLarge, c.ExtractEntry(L"huge.bin", &path));
    EXPECT_EQ(nullptr, path);
}

// The loader over a stream that cannot tell its length: it stops one byte
// past the cap; a stream within the cap is read whole.
TEST(OCFContainer, LoaderCapsStreamsOfUnknownLength)
{
    const auto inflating = [](const std::string& plain, std::string& packed) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        packed.resize(deflateBound(&z, plain.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        EosZipStreamParam param{epubtest::MemoryStream(packed), 1};
        IEosStream* stream = nullptr;
        EXPECT_EQ(0, CreateEosStream(&stream, kEosKindZip, &param, kEosModeRead));
        return stream;
    };

    std::string packed;
    IEosStream* big = inflating(std::string(size_t(kOCFMaxStyleSheetBytes) + 1, ' '), packed);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(-1, big->GetLength());
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    EXPECT_EQ(kOCFEntryTooLarge, ReadEntryWhole(big, kOCFEntryStyleSheet, &bytes, &length));
    EXPECT_EQ(nullptr, bytes);
    ReleaseEosStream(&big);

    std::string packedSmall;
    const std::string plain(200000, 'x');
    IEosStream* small = inflating(plain, packedSmall);
    ASSERT_EQ(0, ReadEntryWhole(small, kOCFEntryStyleSheet, &bytes, &length));
    EXPECT_EQ(plain, std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length)));
    EXPECT_EQ(0, bytes[length]);
    delete[] bytes;
    ReleaseEosStream(&small);
}
