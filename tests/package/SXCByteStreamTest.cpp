// The codec's byte streams, chunk list, zlib blocks and text conversion.
#include "SXCTestSupport.h"
#include "foundation/CodePage.h"
#include "package/sxc/SXCText.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace sxctest {
namespace {

// The constructor's second argument asks for read-only access. With true a missing file is an
// error; with false it is created empty.
TEST(SXCFileStream, WritableOnMissingFileCreatesItAndReadOnlyRefusesIt)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"new.bin");
    EXPECT_THROW(CFileStream(path.c_str(), true), std::runtime_error);
    // The second attempt only reads the message. It would pass silently if nothing were thrown, so
    // the EXPECT_THROW above has to stay.
    try {
        CFileStream refused(path.c_str(), true);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CFileStream -- Cannot open file!");
    }
    {
        CFileStream stream(path.c_str(), false);
        EXPECT_EQ(stream.GetKind(), 1);
        EXPECT_EQ(stream.GetSize(), 0);
        EXPECT_TRUE(stream.IsAtEnd());
    }
    EXPECT_TRUE(EosFileExists(path.c_str()));
}

TEST(SXCFileStream, ReadsPastTheEndAsTheCodecExpects)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"data.bin");
    std::string content(3000, '\0');
    // The values step by 7 and wrap at 256, so a byte dropped or doubled at a buffer boundary
    // shifts the rest and breaks the comparison.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteFile(path, content);

    CFileStream stream(path.c_str(), true);
    EXPECT_EQ(stream.GetSize(), 3000);
    // Across the 1024-byte buffer boundaries.
    std::string got(2996, '\0');
    int64_t delivered = 0;
    // 2996 bytes cross the boundaries at 1024 and 2048 and stop four bytes short of the end, which
    // sets up the short read below.
    ASSERT_EQ(stream.Read(got.data(), 2996, &delivered), 0);
    EXPECT_EQ(delivered, 2996);
    EXPECT_EQ(got, content.substr(0, 2996));
    EXPECT_EQ(stream.Tell(), 2996);

    // Ten bytes asked, four left: failure with four delivered.
    char tail[10];
    // A short read fails but still fills in what there was, so a caller has to look at the
    // delivered count and not only at the result.
    EXPECT_EQ(stream.Read(tail, 10, &delivered), 1);
    EXPECT_EQ(delivered, 4);
    EXPECT_EQ(std::string(tail, 4), content.substr(2996));
    EXPECT_TRUE(stream.IsAtEnd());

    // One byte past the end: 0xFF with success; skipping fails.
    uint8_t byte = 0;
    // A byte of 0xFF with success looks the same as a real 0xFF in the data; only IsAtEnd tells
    // the two apart.
    EXPECT_EQ(stream.ReadByte(&byte), 0);
    EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(stream.PeekByte(&byte), 0);
    EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(stream.SkipByte(), 1);
    // A null target and a negative length are refused as well.
    EXPECT_EQ(stream.Read(nullptr, 1, &delivered), 1);
    EXPECT_EQ(stream.Read(tail, -1, &delivered), 1);
}

TEST(SXCFileStream, SeekOrigins)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"seek.bin");
    WriteFile(path, "0123456789");
    CFileStream stream(path.c_str(), true);
    uint8_t byte;
    // The cases run in order on one stream, each starting where the last one stopped. From 4, a
    // negative offset from the start is refused and the position stays; 3 from the current place
    // gives 7, and 100 more is clamped to the size, 10. From the end, -4 gives 6 and -50 is
    // clamped to 0. Origin 7 is refused.
    struct Case {
        int64_t offset;
        int origin;
        int rc;
        int64_t position;
    } cases[] = {
        {4, 0, 0, 4},    {-1, 0, 1, 4},  {3, 1, 0, 7},   {100, 1, 0, 10},
        {-4, 2, 0, 6},   {-50, 2, 0, 0}, {2, 7, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.rc) << c.offset << "/" << c.origin;
        EXPECT_EQ(stream.Tell(), c.position) << c.offset << "/" << c.origin;
    }
    // Tell alone could be right while the data is not, so a byte is read: offset 6 holds '6'.
    stream.Seek(6, 0);
    ASSERT_EQ(stream.ReadByte(&byte), 0);
    EXPECT_EQ(byte, '6');
}

TEST(SXCFileStream, WritingStartsAtTheBeginningAndCreateEmpties)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"w.bin");
    WriteFile(path, "abcdefgh");
    {
        CFileStream stream(path.c_str(), false);
        uint8_t byte;
        // Two reads move the position to 2. If the first write continued from there, "XY" would
        // replace "cd" instead of "ab".
        stream.ReadByte(&byte);
        stream.ReadByte(&byte);
        // Entering writing mode returns to the start.
        ASSERT_EQ(stream.Write("XY", 2), 0);
        EXPECT_EQ(stream.Tell(), 2);
        // A seek while writing does not send the next write back to the start: 'Z' lands on offset
        // 6, over the 'g'.
        ASSERT_EQ(stream.Seek(6, 0), 0);
        ASSERT_EQ(stream.WriteByte('Z'), 0);
        // Reading again leaves writing mode and reads from the start.
        ASSERT_EQ(stream.ReadByte(&byte), 0);
        EXPECT_EQ(byte, 'X');
        EXPECT_EQ(stream.GetSize(), 8);
    }
    // The file is read after the stream's scope has closed. Writing replaced bytes 0, 1 and 6 and
    // kept the rest, so the length is still 8.
    EXPECT_EQ(ReadFile(path), "XYcdefZh");
    {
        CFileStream stream(path.c_str(), false);
        // Create drops the old content; without it "new" would only cover the first three of the
        // eight bytes.
        ASSERT_EQ(stream.Create(), 0);
        EXPECT_EQ(stream.GetSize(), 0);
        ASSERT_EQ(stream.Write("new", 3), 0);
        // Create on a read-only stream is refused, and the "new" checked below shows that the
        // refusal left the file's content alone.
        CFileStream readOnly(path.c_str(), true);
        EXPECT_EQ(readOnly.Create(), 1);
    }
    EXPECT_EQ(ReadFile(path), "new");
    auto* removable = new CFileStream(path.c_str(), false);
    EXPECT_EQ(removable->Remove(), 0);
    EXPECT_FALSE(EosFileExists(path.c_str()));
}

TEST(SXCEngineStreamAdapter, ForwardsAndFailsWithoutInnerStream)
{
    MemoryLibStream memory("hello");
    CSXCLibStream* s = memory.get();
    EXPECT_EQ(s->GetKind(), 0);
    EXPECT_EQ(s->GetSize(), 5);
    uint8_t byte;
    ASSERT_EQ(s->PeekByte(&byte), 0);
    EXPECT_EQ(byte, 'h');
    ASSERT_EQ(s->SkipByte(), 0);
    ASSERT_EQ(s->ReadByte(&byte), 0);
    EXPECT_EQ(byte, 'e');
    // Origin 3 or more is the start.
    ASSERT_EQ(s->Seek(4, 9), 0);
    EXPECT_EQ(s->Tell(), 4);
    char buffer[8];
    int64_t got = 0;
    // Only the 'o' is left after position 4, so eight bytes asked give a failure with one
    // delivered.
    EXPECT_EQ(s->Read(buffer, 8, &got), 1);
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(s->IsAtEnd());
    // At the end the adapter's ReadByte fails, where the file stream succeeds with 0xFF. Code that
    // works on either kind cannot rely on one of these answers.
    EXPECT_EQ(s->ReadByte(&byte), 1);
    ASSERT_EQ(s->Create(), 0);
    ASSERT_EQ(s->Write("xyz", 3), 0);
    ASSERT_EQ(s->WriteByte('!'), 0);
    EXPECT_EQ(memory.Content(), "xyz!");

    // An adapter over no stream answers -1 for size and position and 1 for failed operations. It
    // also claims to be at its end, so a loop that reads until the end stops at once.
    CEosStream2SXCLibStream none(nullptr);
    EXPECT_EQ(none.GetSize(), -1);
    EXPECT_EQ(none.Tell(), -1);
    EXPECT_TRUE(none.IsAtEnd());
    EXPECT_EQ(none.ReadByte(&byte), 1);
    EXPECT_EQ(none.Write("a", 1), 1);
    EXPECT_EQ(none.Seek(0, 0), 1);
    EXPECT_EQ(none.Flush(), 1);
}

TEST(SXCChunkList, AppendsAcrossChunks)
{
    CSXCChunkList list;
    std::string all;
    // Pieces run from 0 to 16 bytes, so empty ones are included and others straddle chunks. The
    // total is 2367 bytes.
    for (int i = 0; i < 300; ++i) {
        const std::string piece(static_cast<size_t>(i % 17), static_cast<char>('a' + i % 26));
        list.Append(piece.data(), static_cast<int64_t>(piece.size()));
        all += piece;
    }
    // A null pointer is ignored even with a length, and so is a length of zero; neither may change
    // the total.
    list.Append(nullptr, 5);
    list.Append("x", 0);
    EXPECT_EQ(list.Total(), static_cast<int64_t>(all.size()));
    std::string back;
    const uint8_t* bytes;
    int fill;
    int chunks = 0;
    list.Rewind();
    while (list.NextChunk(&bytes, &fill)) {
        EXPECT_LE(fill, 1024);
        back.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(fill));
        ++chunks;
    }
    EXPECT_EQ(back, all);
    // Chunks must be packed full except for the last, so the count is the total divided by 1024,
    // rounded up: 2367 bytes take 3.
    EXPECT_EQ(chunks, static_cast<int>((all.size() + 1023) / 1024));
}

TEST(SXCZipBuffer, EmptyBlockIsACompleteZlibStream)
{
    CSXCZipBuffer buffer;
    ASSERT_EQ(buffer.BeginBlock(), 0);
    // While a block is open there is no position to report and none to move to; both work again
    // outside a block.
    EXPECT_EQ(buffer.Tell(), -1);
    EXPECT_EQ(buffer.Seek(0), 1);
    ASSERT_EQ(buffer.FinishBlock(), 0);
    // A zlib header (32 KiB window, no dictionary), a final block of
    // nothing and the empty input's Adler-32.
    const int64_t size = buffer.Size();
    // Eight bytes is the least possible: two of header, two for an empty deflate block and four of
    // checksum.
    ASSERT_GE(size, 8);
    ASSERT_LE(size, 16);
    Bytes bytes(static_cast<size_t>(size), '\0');
    ASSERT_EQ(buffer.CopyOut(bytes.data(), size), size);
    EXPECT_EQ(bytes[0], '\x78');
    // In a zlib header the first two bytes, read as one big-endian number, are a multiple of 31.
    // For example 0x789C is 30876, or 31 times 996.
    EXPECT_EQ((0x7800 | static_cast<uint8_t>(bytes[1])) % 31, 0);
    // Bit 0x20 of the second byte would announce a preset dictionary.
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]) & 0x20, 0);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Bytes("\x00\x00\x00\x01", 4));
    size_t consumed = 0;
    EXPECT_EQ(Inflate(bytes, &consumed), "");
    EXPECT_EQ(consumed, bytes.size());
    // A target one byte too small gets nothing, not a part: CopyOut returns 0.
    EXPECT_EQ(buffer.CopyOut(bytes.data(), size - 1), 0);
}

// Blocks of every shape, written in pieces by both writers (two blocks in
// turn, so that a writer's second block reuses what the first left), are
// whole zlib streams that zlib's own inflate turns back into the input.
TEST(SXCZipBlocks, ZlibInflatesEveryBlockBackToItsInput)
{
    std::string random(300000, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. It must not be
    // zero, because shifts and exclusive-ors would then produce zeros for ever. Bytes like these
    // hardly compress, which makes the output about as long as the input.
    uint32_t state = 2463534242u;
    for (char& c : random) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    std::string text;
    for (int i = 0; text.size() < (size_t(3) << 20); ++i)
        text += "<Line x=\"72\" y=\"" + std::to_string(i % 977) + "\">word " + std::to_string(i * 31 % 1009) + "</Line>";
    // The piece sizes matter as much as the inputs. Pieces of 4093 and 7 bytes do not line up with
    // power-of-two buffers, and 65,537 bytes in pieces of 65,536 leave a second write of a single
    // byte.
    const struct {
        const char* what;
        std::string input;
        size_t piece;
    } cases[] = {
        {"one byte", "x", 1},
        {"random bytes", random, 4093},
        {"text in small pieces", text.substr(0, 200000), 7},
        {"text in one piece", text, text.size()},
        {"text past the first buffer", text.substr(0, 65537), 65536},
    };
    // The last piece is cut to what remains, and the first failed write ends the feeding.
    auto feed = [](CSXCBlockWriter& out, const std::string& input, size_t piece) {
        for (size_t at = 0; at < input.size(); at += piece)
            if (out.Write(input.data() + at, static_cast<int64_t>(std::min(piece, input.size() - at))) != 0)
                return false;
        return true;
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second block differs from the first in content and length, so leftovers of the first
        // would show. For the input "x" it is "xtail", as 1 / 3 is 0.
        const std::string second = c.input.substr(c.input.size() / 3) + "tail";
        CSXCZipBuffer buffer;
        // Bytes written outside a block are stored as they are, so the output starts with a plain
        // "HD" and the first zlib stream begins at offset 2.
        ASSERT_EQ(buffer.Write("HD", 2), 0);
        for (const std::string* input : {&c.input, &second}) {
            ASSERT_EQ(buffer.BeginBlock(), 0);
            ASSERT_TRUE(feed(buffer, *input, c.piece));
            ASSERT_EQ(buffer.FinishBlock(), 0);
        }
        Bytes memory(static_cast<size_t>(buffer.Size()), '\0');
        ASSERT_EQ(buffer.CopyOut(memory.data(), buffer.Size()), buffer.Size());

        // The same path serves each case, and the writer's scope ends before the file is read
        // back.
        const std::wstring path = folder.File(L"blocks.bin");
        {
            CSXCZipFile zip;
            ASSERT_EQ(zip.AttachOutput(path.c_str(), true), 0);
            ASSERT_EQ(zip.Write("HD", 2), 0);
            for (const std::string* input : {&c.input, &second}) {
                ASSERT_EQ(zip.BeginBlock(), 0);
                ASSERT_TRUE(feed(zip, *input, c.piece));
                ASSERT_EQ(zip.FinishBlock(), 0);
            }
            ASSERT_EQ(zip.End(), 0);
        }
        for (const Bytes& written : {memory, ReadFile(path)}) {
            ASSERT_EQ(written.substr(0, 2), "HD");
            // Inflate reports how many input bytes one stream used. That is the only way to find
            // where the second stream starts, at 2 + first.
            size_t first = 0, next = 0;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of text.
            EXPECT_TRUE(Inflate(written.substr(2), &first) == c.input);
            ASSERT_GT(first, 0u);
            EXPECT_TRUE(Inflate(written.substr(2 + first), &next) == second);
            // The header and the two streams must account for the whole output, with nothing
            // between or after them.
            EXPECT_EQ(2 + first + next, written.size());
        }
    }
}

TEST(SXCZipBuffer, OverwriteKeepsTheSizeAndBlocksInflateBack)
{
    CSXCZipBuffer buffer;
    const std::string first(27, 'a');
    ASSERT_EQ(buffer.Write(first.data(), 27), 0);
    // The 16 bytes of the patch cover offsets 9 to 24, well inside the 27 already there, so the
    // size cannot change.
    ASSERT_EQ(buffer.Seek(9), 0);
    const std::string patch(16, 'b');
    ASSERT_EQ(buffer.Write(patch.data(), 16, true), 0);
    EXPECT_EQ(buffer.Size(), 27);
    // With overwrite set nothing grows past the end.
    ASSERT_EQ(buffer.Seek(25), 0);
    // From offset 25 only two of the four bytes fit before the end at 27; the other two are
    // dropped and the write still succeeds.
    ASSERT_EQ(buffer.Write("cccc", 4, true), 0);
    EXPECT_EQ(buffer.Size(), 27);
    // The end itself, 27, is a valid position, and one past it is not. The block below has to
    // start there to keep the bytes before it.
    EXPECT_EQ(buffer.Seek(28), 1);

    ASSERT_EQ(buffer.Seek(27), 0);
    std::string payload;
    for (int i = 0; i < 20000; ++i)
        payload += std::to_string(i * 7919 % 1000003);
    ASSERT_EQ(buffer.BeginBlock(), 0);
    ASSERT_EQ(buffer.Write(payload.data(), static_cast<int64_t>(payload.size())), 0);
    ASSERT_EQ(buffer.FinishBlock(), 0);
    Bytes all(static_cast<size_t>(buffer.Size()), '\0');
    ASSERT_EQ(buffer.CopyOut(all.data(), buffer.Size()), buffer.Size());
    EXPECT_EQ(all.substr(0, 27), std::string(9, 'a') + std::string(16, 'b') + "cc");
    size_t consumed = 0;
    EXPECT_EQ(Inflate(all.substr(27), &consumed), payload);
    EXPECT_EQ(consumed, all.size() - 27);
}

TEST(SXCZipFile, WritesBlocksToAFileAndInflates)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"z.bin");
    std::string payload;
    for (int i = 0; i < 5000; ++i)
        payload += "line " + std::to_string(i) + "\n";
    {
        CSXCZipFile zip;
        ASSERT_EQ(zip.AttachOutput(path.c_str(), true), 0);
        ASSERT_EQ(zip.Write("HEAD", 4), 0);
        ASSERT_EQ(zip.BeginBlock(), 0);
        EXPECT_EQ(zip.Tell(), -1);
        ASSERT_EQ(zip.Write(payload.data(), static_cast<int64_t>(payload.size())), 0);
        ASSERT_EQ(zip.FinishBlock(), 0);
        // After a finished block the writer can go back and replace an earlier byte. Offset 1 of
        // "HEAD" already holds 'E', so a write that landed elsewhere, or disturbed the block,
        // would show in the checks below.
        ASSERT_EQ(zip.Seek(1), 0);
        ASSERT_EQ(zip.Write("E", 1), 0);
        ASSERT_EQ(zip.End(), 0);
    }
    const Bytes file = ReadFile(path);
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file.substr(0, 4), "HEAD");

    // Inflating needs no attached output: this second object only reads the block, which begins
    // after the four header bytes.
    CSXCZipFile zip;
    zip.Inflate(file.data() + 4, static_cast<int64_t>(file.size() - 4));
    ASSERT_EQ(zip.InflatedSize(), static_cast<int64_t>(payload.size()));
    EXPECT_FALSE(zip.HitLimit());
    std::string back(payload.size(), '\0');
    EXPECT_EQ(zip.CopyOut(back.data(), static_cast<int64_t>(back.size())), static_cast<int64_t>(back.size()));
    EXPECT_EQ(back, payload);

    // An inflation stops at its size limit.
    zip.Inflate(file.data() + 4, static_cast<int64_t>(file.size() - 4), 1000);
    EXPECT_EQ(zip.InflatedSize(), 1000);
    EXPECT_TRUE(zip.HitLimit());
    // Damaged input keeps what came before the damage.
    Bytes damaged = file.substr(4);
    // The exclusive-or with 0x55 always changes the byte, whatever it was.
    damaged[damaged.size() / 2] ^= 0x55;
    zip.Inflate(damaged.data(), static_cast<int64_t>(damaged.size()));
    // How much survives depends on where the damage falls, so only the upper bound is checked: no
    // more than the whole payload.
    EXPECT_LT(zip.InflatedSize(), static_cast<int64_t>(payload.size()) + 1);
}

TEST(SXCText, LocaleCodePageNames)
{
    // The name is the part between the dot and an optional '@', in upper case:
    // "de_DE.iso88591@euro" gives "ISO88591". A locale with no dot, or a null one, falls back to
    // UTF-8.
    struct Case {
        const char* locale;
        const char* codePage;
    } cases[] = {
        {"en_US.UTF-8", "UTF-8"}, {"C", "UTF-8"}, {"POSIX", "UTF-8"}, {"de_DE.iso88591@euro", "ISO88591"},
        {"zh_CN.gbk", "GBK"},     {nullptr, "UTF-8"},
    };
    for (const Case& c : cases) {
        char out[260];
        SXCCodePageOfLocale(c.locale, out, sizeof out);
        EXPECT_STREQ(out, c.codePage) << (c.locale ? c.locale : "null");
    }
    EXPECT_NE(SXCLocaleCodePage()[0], 0);
}

// The binary-XML layer converts through the process's one table of
// converters: once that table is closed (as at exit), its conversions stop
// too, instead of running on converters of a second table.
TEST(SXCText, ConvertersAreTheProcessTable)
{
    // A conversion that works first shows that the later null comes from closing the table and not
    // from a converter that was missing all along.
    char* before = SXCToNarrow(L"ab", true);
    ASSERT_NE(before, nullptr);
    delete[] before;
    EXPECT_STREQ(SXCLocaleCodePage(), GetLocaleCharset());

    // Closing the converters affects the whole process, so it happens in a child with its own copy
    // of the memory. The parent's table stays open for the tests that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CloseIconvConverters();
        char* after = SXCToNarrow(L"ab", true);
        const bool stopped = after == nullptr;
        delete[] after;
        // _exit leaves without running exit handlers or the rest of the test program; the exit
        // code carries the result to the parent.
        _exit(stopped ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashed ends by a signal and fails here, before its exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SXCText, ConvertersAndUTF8)
{
    // The four characters take one, two, three and four bytes in UTF-8. The caller frees the
    // result with delete[].
    char* narrow = SXCToNarrow(L"a\u00e9\u4e2d\U0001F600", true);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    delete[] narrow;
    // An empty text gives an allocated empty string, because null is kept for a failed conversion.
    narrow = SXCToNarrow(L"", true);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "");
    delete[] narrow;
    // A lone surrogate has no UTF-8 form.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(SXCToNarrow(lone, true), nullptr);

    char* in = const_cast<char*>("x");
    size_t inLeft = 1;
    char out[8];
    char* outPtr = out;
    size_t outLeft = sizeof out;
    // Neither 4 nor -1 selects a converter; both give the same error value that iconv uses.
    EXPECT_EQ(SXCConvert(4, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    EXPECT_EQ(SXCConvert(-1, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));

    // UTF-16 widening takes each unit on its own.
    const uint16_t units[] = {0x41, 0xD83D, 0xDE00, 0, 0x42};
    wchar_t* wide = SXCWidenUTF16(units);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), std::wstring({L'A', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
    delete[] wide;
    // With a count of 2 the widening stops between the two halves, without looking for the zero.
    wide = SXCWidenUTF16(units, 2);
    EXPECT_EQ(std::wstring(wide), std::wstring({L'A', static_cast<wchar_t>(0xD83D)}));
    delete[] wide;

    // The refused bytes would otherwise decode to '/' (C0 AF), U+D800 (ED A0 80) and 0x110000 (F4
    // 90 80 80). The last row is a continuation byte with no lead byte.
    struct Case {
        std::string bytes;
        bool valid;
        std::wstring text;
    } cases[] = {
        {"plain", true, L"plain"},
        {"\xF0\x9F\x98\x80!", true, L"\U0001F600!"},
        {"\xC3\xA9", true, L"\u00e9"},
        {"\xC0\xAF", false, L""},          // overlong
        {"\xED\xA0\x80", false, L""},      // surrogate
        {"\xF4\x90\x80\x80", false, L""},  // above U+10FFFF
        {"ab\xE4\xB8", false, L"ab"},      // cut
        {"\x80", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring text;
        EXPECT_EQ(SXCDecodeUTF8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), text), c.valid)
            << c.bytes;
        // The text is compared only after a successful decode; for refused input just the result
        // is checked.
        if (c.valid) {
            EXPECT_EQ(text, c.text);
        }
    }
}

}  // namespace
}  // namespace sxctest
