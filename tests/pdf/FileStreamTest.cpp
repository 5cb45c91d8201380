// File streams sharing one file position, their buffers, ranges and RC4
// decryption; inline-image data ending at EI; streams the kit creates.
#include "PDFFileTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/parser/NewCreatedStream.h"
#include "pdf/parser/PDFFileStream.h"
#include "pdf/parser/PDFRC4State.h"
#include "pdf/parser/PDFSubStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

namespace {

std::string RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

using pdftest::HexBytes;

// A stream over a range of a file, with one reference for the test.
struct Range {
    Range(CPDFFileStream* file, int32_t start, int32_t length)
        : stream(file->MakeSubStream(start, length, CDPKObjectHandle::Null()))
    {
        stream->AddRef();
    }
    ~Range() { stream->Release(); }
    CPDFBaseStream* stream;
};

struct WholeFile {
    explicit WholeFile(std::string bytes) : file(std::move(bytes)), stream(CPDFFileStream::CreateForFile(&file))
    {
        stream->AddRef();
    }
    ~WholeFile() { stream->Release(); }
    pdfgen::MemoryFile file;
    CPDFFileStream* stream;
};

}  // namespace

TEST(PDFFileStream, AlternateReadsMatchSequentialReads)
{
    const std::string bytes = RandomBytes(300000, 7);
    WholeFile whole(bytes);
    Range a(whole.stream, 1000, 150000);
    Range b(whole.stream, 70000, 200000);
    a.stream->Reset();
    b.stream->Reset();
    std::string readA, readB;
    uint8_t chunk[777];
    for (bool more = true; more;) {
        int32_t got = 0;
        a.stream->Read(chunk, sizeof chunk, &got);
        readA.append(reinterpret_cast<char*>(chunk), size_t(got));
        more = got > 0;
        // Byte reads on the other stream between them.
        for (int i = 0; i < 700; ++i) {
            const int32_t c = b.stream->GetChar();
            if (c == -1)
                break;
            readB += static_cast<char>(c);
            more = true;
        }
    }
    EXPECT_TRUE(readA == bytes.substr(1000, 150000));
    EXPECT_TRUE(readB == bytes.substr(70000, 200000));

    // Reset remembers the shared position and Close puts it back.
    whole.file.Seek(12345, kDPKSeekStart);
    a.stream->Reset();
    a.stream->Read(chunk, sizeof chunk, nullptr);
    a.stream->Close();
    EXPECT_EQ(whole.file.Seek(0, kDPKSeekCurrent), 12345);
}

TEST(PDFFileStream, BufferSizeSwitchesAbove65536Bytes)
{
    const std::string bytes = RandomBytes(140000, 3);
    WholeFile whole(bytes);
    EXPECT_EQ(whole.stream->GetBufferSize(), CPDFFileStream::kSmallBufferSize);
    const struct {
        int32_t length;
        int32_t bufferSize;
    } cases[] = {{65536, 1024}, {65537, 65536}, {-1, 1024}, {0, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Range range(whole.stream, 100, c.length);
        EXPECT_EQ(static_cast<CPDFFileStream*>(range.stream)->GetBufferSize(), c.bufferSize);
        const std::string expected = c.length < 0 ? bytes.substr(100) : bytes.substr(100, size_t(c.length));
        EXPECT_TRUE(pdffile::ReadAll(range.stream, 5000) == expected);
    }
    // The large buffer reads a 65537-byte range with two refills, the small
    // one a range of 65536 bytes with 64; each refill seeks twice.
    auto seeksToRead = [&](int32_t length) {
        Range range(whole.stream, 0, length);
        const int64_t before = whole.file.Seeks();
        pdffile::ReadAll(range.stream, 70000);
        return whole.file.Seeks() - before;
    };
    EXPECT_EQ(seeksToRead(65537), 3 + 2 * 2);
    EXPECT_EQ(seeksToRead(65536), 3 + 64 * 2);
}

TEST(PDFFileStream, PositionsRangesAndTheirEnds)
{
    {
        WholeFile tiny("abcd");
        tiny.stream->SetPos(-10);
        EXPECT_EQ(tiny.stream->GetPos(), 0);
        EXPECT_EQ(tiny.stream->GetChar(), 'a');
        tiny.stream->SetPos(-2);
        EXPECT_EQ(tiny.stream->GetChar(), 'c');
    }
    WholeFile whole("0123456789");
    const struct {
        int32_t start, length;
        const char* bytes;
        int32_t reportedLength, available;
    } cases[] = {
        {2, 3, "234", 3, 3},
        {8, 100, "89", 100, 2},   // a declared length past the end stops at the end
        {20, 5, "", 5, 0},        // a range beyond the end is empty
        {3, 0, "", 0, 0},
        {4, -1, "456789", 6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.length);
        Range range(whole.stream, c.start, c.length);
        auto* file = static_cast<CPDFFileStream*>(range.stream);
        EXPECT_EQ(pdffile::ReadAll(file), c.bytes);
        EXPECT_EQ(file->GetLength(), c.reportedLength);
        EXPECT_EQ(file->GetAvailableLength(), c.available);
        EXPECT_EQ(file->IsEOF(), 1);
        EXPECT_EQ(file->GetChar(), -1);
    }
    // Read answers 1 only for a filled request.
    Range range(whole.stream, 2, 4);
    range.stream->Reset();
    uint8_t buffer[8];
    int32_t got = 0;
    EXPECT_EQ(range.stream->Read(buffer, 3, &got), 1);
    EXPECT_EQ(range.stream->IsEOF(), 0);
    EXPECT_EQ(range.stream->Read(buffer, 3, &got), 0);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(range.stream->IsEOF(), 1);
}

// Vectors from an MD5 and RC4 written in Python from their descriptions.
TEST(PDFFileStream, DecryptsWithRC4WhileReadingAndRestartsAtReset)
{
    CPDFRC4State state;
    const uint8_t key40[5] = {1, 2, 3, 4, 5};
    state.InitForObject(key40, 7, 0, 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.GetKey()), size_t(state.GetKeyLength())),
              HexBytes("9898fd1c6f9cd632194c"));
    uint8_t key128[16];
    for (int i = 0; i < 16; ++i)
        key128[i] = uint8_t(i);
    state.InitForObject(key128, 300, 2, 128);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.GetKey()), size_t(state.GetKeyLength())),
              HexBytes("0f302ff32d498c5d33aa31ea4c9defb7"));

    const std::string cipher = HexBytes("b4b2be0d62b2dc16cecf37465b");
    WholeFile whole("xx" + cipher + "yy");
    Range range(whole.stream, 2, int32_t(cipher.size()));
    ASSERT_EQ(range.stream->SetDecryption(key40, 7, 0, 40), 1);
    EXPECT_EQ(pdffile::ReadAll(range.stream), "Hello, stream");
    EXPECT_EQ(pdffile::ReadAll(range.stream), "Hello, stream");
}

// Inline image data ends at the word EI; the bytes E and I elsewhere in the
// data do not end it.
TEST(PDFSubStream, InlineImageDataEndsAtTheWordEI)
{
    const struct {
        const char* content;  // what follows the white space after ID
        const char* data;
        const char* next;     // the token after the data
    } cases[] = {
        {"abc EI Q", "abc ", "Q"},
        {"\x01\x02\nEI\nQ", "\x01\x02\n", "Q"},
        {"xEI y EI Q", "xEI y ", "Q"},      // EI not after white space
        {"a EIb EI Q", "a EIb ", "Q"},      // EI followed by a letter
        {"a EI/Im1 Do", "a ", "/Im1"},      // EI followed by a delimiter
        {"EI Q", "", "Q"},
        {"ab EI", "ab ", ""},               // EI at the end of the content
        {"no end", "no end", ""},           // the content ends first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        CPDFLexer* lexer = pdftest::MakeLexer(c.content, nullptr, 3);
        auto* image = new CPDFSubStream(nullptr, lexer, CDPKObjectHandle::Null());
        image->AddRef();
        std::string data;
        uint8_t buffer[2];
        for (int32_t got = 0; image->Read(buffer, 2, &got);)
            data.append(reinterpret_cast<char*>(buffer), size_t(got));
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(image->GetChar(), -1);
        const CDPKObjectHandle token = lexer->NextToken();
        EXPECT_EQ(token.IsEnd() ? "" : token.IsName() ? std::string("/") + token.GetName() : token.GetKeyword(),
                  std::string(c.next));
        image->Release();
        lexer->Release();
    }
    // Without end detection the lexer's bytes pass unchanged.
    CPDFLexer* lexer = pdftest::MakeLexer("a EI b");
    CPDFSubStream image(nullptr, lexer, CDPKObjectHandle::Null());
    image.AddRef();
    image.SetEndDetection(false);
    std::string all;
    for (int32_t c = image.GetChar(); c != -1; c = image.GetChar())
        all += static_cast<char>(c);
    EXPECT_EQ(all, "a EI b");
    lexer->Release();
}

TEST(NewCreatedStream, WritesDeflatedBytesAndKeepsItsContent)
{
    auto inflate = [](const std::string& deflated) {
        std::string out(1 << 16, '\0');
        uLongf size = out.size();
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(deflated.data()), uLong(deflated.size())),
                  Z_OK);
        out.resize(size);
        return out;
    };
    CNewCreatedStream empty;
    empty.SetData(nullptr, nullptr, 0, CDPKObjectHandle::Null());
    std::vector<uint8_t> deflated;
    ASSERT_TRUE(empty.Deflate(&deflated));
    EXPECT_EQ(inflate(std::string(deflated.begin(), deflated.end())), "");

    const std::string text(3000, 'q');
    CPDFParser parser;
    CDPKObjectHandle dict = COLDict::Create(&parser, false, 0, 0);
    pdftest::Dict(dict)->Set("Filter", CDPKObjectHandle::Name(COLNameTable::FindWellKnown("FlateDecode")));
    auto created = std::make_unique<CNewCreatedStream>();
    created->SetData(&parser, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), dict);
    CNewCreatedStream* data = created.get();
    CDPKObjectHandle stream = COLStream::CreateFromCreated(&parser, false, 0, 0, std::move(created));
    int32_t count = 0;
    const std::string written = pdftest::TextOf(stream, &count);
    const std::string head = "<</Filter /FlateDecode /Length ";
    ASSERT_EQ(written.compare(0, head.size(), head), 0);
    const size_t lengthEnd = written.find(' ', head.size());
    const size_t length = std::stoul(written.substr(head.size(), lengthEnd - head.size()));
    const std::string open = " \r>>\rstream\n";
    ASSERT_EQ(written.compare(lengthEnd, open.size(), open), 0);
    const size_t dataStart = lengthEnd + open.size();
    ASSERT_EQ(written.size(), dataStart + length + std::string("\nendstream\r").size());
    EXPECT_EQ(inflate(written.substr(dataStart, length)), text);
    EXPECT_EQ(count, int32_t(written.size()));
    // The created data keeps its content: a second write gives the same
    // bytes, and the stream still reads as the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->GetData()), size_t(data->GetLength())), text);
    EXPECT_EQ(pdftest::TextOf(stream), written);
    ICommonStream* decoded = static_cast<COLStream*>(stream.GetObject())->GetDecodedStream();
    ASSERT_NE(decoded, nullptr);
    std::string read;
    for (int32_t c = decoded->GetChar(); c != -1; c = decoded->GetChar())
        read += static_cast<char>(c);
    decoded->Release();
    EXPECT_EQ(read, text);
    int32_t copied = 0;
    const std::unique_ptr<uint8_t[]> copy = data->CopyData(&copied);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.get()), size_t(copied)), text);
}
