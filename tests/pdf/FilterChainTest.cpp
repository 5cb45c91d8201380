// Stream objects decoded through their filter chains: filter names and
// parameters, the row predictors, decoders that misbehave, and crypt
// filters. The encoded data comes from zlib, an ASCII85 writer of the test
// support, and the filter tests' fixtures made by libtiff, cjpeg, opj and
// jbig2dec; the expected bytes from those programs' own decoders.
#include "PDFFileTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/parser/PDFCryptFilter.h"
#include "pdf/parser/PDFCryptStream.h"
#include "pdf/parser/PDFDCTDecoderStream.h"
#include "pdf/parser/PDFFilterStream.h"

#include "foundation/EosMD5.h"
#include "crypto/XSLCrypto.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using pdffile::DecodeOneStream;
using pdffile::LoadFixture;

namespace {

// The pixel bytes of a binary PNM file (after the header fields).
std::string PnmBody(const std::string& file, int fields)
{
    size_t pos = 0;
    for (int field = 0; field < fields; ++field) {
        while (pos < file.size() && std::isspace(static_cast<unsigned char>(file[pos])))
            ++pos;
        while (pos < file.size() && !std::isspace(static_cast<unsigned char>(file[pos])))
            ++pos;
    }
    return file.substr(pos + 1);
}

std::string Inverted(std::string bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(~c);
    return bytes;
}

using pdftest::ByteString;

}  // namespace

TEST(PDFFilterChain, ChainsOfFiltersWithTheirParameters)
{
    // PNG rows of five bytes: Up on the first row, Sub on the second.
    const std::string rows = ByteString({2, 1, 2, 3, 4, 5, 1, 10, 1, 1, 1, 1});
    const std::string decoded = ByteString({1, 2, 3, 4, 5, 10, 11, 12, 13, 14});
    const std::string encoded = pdffile::A85(pdfgen::Deflate(rows));
    const struct {
        const char* dict;
        std::string data;
        std::string expected;
    } cases[] = {
        {"<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>",
         encoded, decoded},
        {"<< /Filter [/A85 /Fl] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>", encoded, decoded},
        {"<< /F [/A85 /Fl] /DP [null << /Predictor 12 /Columns 5 >>] >>", encoded, decoded},
        // Parameters given as an array for one filter are not a dictionary:
        // every default applies, and the row tags stay in the data.
        {"<< /Filter /FlateDecode /DecodeParms [<< /Predictor 12 /Columns 5 >>] >>", pdfgen::Deflate(rows), rows},
        // A filter the kit does not know makes the whole chain deliver nothing.
        {"<< /Filter [/Foo /FlateDecode] >>", pdfgen::Deflate(rows), ""},
        {"<< /Filter [5 /FlateDecode] >>", pdfgen::Deflate(rows), ""},
        {"<< /Filter /WaveletDecode >>", rows, ""},
        {"<< /Filter /DjVuDecode >>", rows, ""},
        {"<< /Filter /RunLengthDecode >>", ByteString({2, 'a', 'b', 'c', 0xFE, 'x', 0x80, 'z'}), "abcxxx"},
        {"<< /Filter /AHx >>", "41 42\n4>", "AB@"},
        {"<< /Filter null >>", "plain", "plain"},
        {"<< >>", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        EXPECT_EQ(DecodeOneStream(c.dict, c.data), c.expected);
    }
    // A Filter that is neither a name, an array nor null gives no stream.
    pdfgen::MemoryDocument document(pdffile::OneStreamFile("<< /Filter 5 >>", "data"));
    const CDPKObjectHandle stream = document.Parser()->GetObject(2, 0);
    ASSERT_EQ(stream.GetKind(), kOLKindStream + 1);
    EXPECT_EQ(static_cast<COLStream*>(stream.GetObject())->GetDecodedStream(), nullptr);
}

// Data made by other programs decodes to what their own decoders made of it.
TEST(PDFFilterChain, DecodesTheFilterFixtures)
{
    const struct {
        const char* dict;
        const char* encoded;
        std::string expected;
    } cases[] = {
        {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 2600 /BlackIs1 true >> >>",
         "filter/fax_tiff_g4.bin", LoadFixture("filter/fax_image.raw")},
        {"<< /Filter /CCF /DecodeParms << /K 4 /Columns 2600 /EndOfLine true /BlackIs1 true >> >>",
         "filter/fax_tiff_g3_2d.bin", LoadFixture("filter/fax_image.raw")},
        {"<< /Filter /LZWDecode >>", "filter/lzw_tiff_gray.bin", LoadFixture("filter/lzw_gray.raw")},
        {"<< /Filter /LZW /DecodeParms << /Predictor 2 /Colors 3 /Columns 64 >> >>",
         "filter/lzw_tiff_rgb_pred.bin", LoadFixture("filter/lzw_rgb.raw")},
        {"<< /Filter /DCTDecode >>", "filter/dct_gray.jpg", PnmBody(LoadFixture("filter/dct_gray.pgm"), 4)},
        {"<< /Filter /JPXDecode >>", "filter/jpx_gray.jp2", PnmBody(LoadFixture("filter/jpx_gray.pgm"), 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        const std::string decoded = DecodeOneStream(c.dict, LoadFixture(c.encoded));
        EXPECT_EQ(decoded.size(), c.expected.size());
        EXPECT_TRUE(decoded == c.expected);
    }
}

// The global segments come from the decoded JBIG2Globals stream, read to its
// end: compressed with Flate they are longer than the bytes stored.
TEST(PDFFilterChain, JBIG2WithCompressedGlobals)
{
    const std::string globals = LoadFixture("filter/jbig2_text_globals.jb2");
    const std::string compressed = pdfgen::Deflate(globals);
    ASSERT_LT(compressed.size(), globals.size());
    const std::string file = pdffile::OneStreamFile(
        "<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 3 0 R >> >>", LoadFixture("filter/jbig2_text.jb2"),
        "<< /Filter /FlateDecode /Length " + std::to_string(compressed.size()) + " >>\nstream\n" + compressed +
            "\nendstream");
    pdfgen::MemoryDocument document(file);
    const CDPKObjectHandle stream = document.Parser()->GetObject(2, 0);
    ICommonStream* data = static_cast<COLStream*>(stream.GetObject())->GetDecodedStream();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetStreamFlag(), 1);
    EXPECT_TRUE(pdffile::ReadAll(data) == Inverted(PnmBody(LoadFixture("filter/jbig2_text.pbm"), 3)));
    data->Release();
    // A globals stream that names itself through its own JBIG2 filter is
    // not followed into itself.
    pdfgen::MemoryDocument loop(pdffile::OneStreamFile(
        "<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 2 0 R >> >>", LoadFixture("filter/jbig2_text.jb2")));
    EXPECT_EQ(pdffile::DecodeObject(loop.Parser(), 2), std::string(4 * 12, '\xFF'));
}

TEST(PDFFilterChain, RowPredictors)
{
    const struct {
        const char* parms;
        std::string rows;
        std::string expected;
    } cases[] = {
        {"/Predictor 12 /Columns 3", ByteString({2, 1, 2, 3, 2, 1, 1, 1}), ByteString({1, 2, 3, 2, 3, 4})},
        {"/Predictor 15 /Columns 3", ByteString({1, 10, 5, 5}), ByteString({10, 15, 20})},
        {"/Predictor 10 /Columns 3", ByteString({7, 9, 8, 7}), ByteString({9, 8, 7})},          // tag 7: unchanged
        {"/Predictor 14 /Columns 2", ByteString({0, 10, 20, 4, 1, 1, 3, 2, 2}), ByteString({10, 20, 11, 21, 7, 16})},
        {"/Predictor 11 /Columns 2 /Colors 2", ByteString({1, 1, 2, 3, 4}), ByteString({1, 2, 4, 6})},
        {"/Predictor 2 /Columns 3", ByteString({10, 5, 5}), ByteString({10, 15, 20})},
        {"/Predictor 2 /Columns 8 /BitsPerComponent 1", ByteString({0x88}), ByteString({0xF0})},
        {"/Predictor 2 /Columns 2 /BitsPerComponent 16", ByteString({0, 1, 0xFF, 0xFF}), ByteString({0, 1, 0, 0})},
        {"/Predictor 2 /Columns 4 /BitsPerComponent 4", ByteString({0x31, 0x2F}), ByteString({0x34, 0x65})},
        {"/Predictor 5 /Columns 2", ByteString({1, 2, 3, 4}), ByteString({1, 2, 3, 4})},
        // Rows cut short: a PNG row after its tag keeps the previous row's
        // bytes; data ending before a tag ends there.
        {"/Predictor 12 /Columns 3", ByteString({0, 1, 2, 3, 0, 9}), ByteString({1, 2, 3, 9, 2, 3})},
        // Parameters the predictor cannot take leave the stream empty.
        {"/Predictor 12 /Colors 300", ByteString({0, 1}), ""},
        {"/Predictor 12 /Columns 1073741824 /Colors 4 /BitsPerComponent 16", ByteString({0, 1}), ""},
        {"/Predictor 12 /Columns 0", ByteString({0, 1}), ""},
        {"/Predictor 2 /BitsPerComponent 32", ByteString({0, 1, 2, 3}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parms);
        EXPECT_EQ(DecodeOneStream(std::string("<< /Filter /FlateDecode /DecodeParms << ") + c.parms + " >> >>",
                                  pdfgen::Deflate(c.rows)),
                  c.expected);
    }
}

namespace {

// A memory source that records the size of every read.
class CountingSource : public pdftest::CMemoryStream {
public:
    using CMemoryStream::CMemoryStream;
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override
    {
        sizes.push_back(size);
        return CMemoryStream::Read(buffer, size, count);
    }
    std::vector<int32_t> sizes;
};

// A decoder that delivers its script of chunks, then answers `then` with
// nothing delivered; it counts its Decode calls.
class ScriptedDecoder : public CDecoder {
public:
    ScriptedDecoder(std::vector<std::string> chunks, int then, int* calls)
        : m_chunks(std::move(chunks)), m_then(then), m_calls(calls)
    {
    }
    int Init(void*, FilterReadProc) override { return 1; }
    int SetParams(const void*) override { return 0; }
    int Decode(uint8_t* destination, uint32_t* length) override
    {
        ++*m_calls;
        if (m_next < m_chunks.size()) {
            const std::string& chunk = m_chunks[m_next++];
            std::copy(chunk.begin(), chunk.end(), destination);
            *length = uint32_t(chunk.size());
            return 1;
        }
        *length = 0;
        return m_then;
    }

private:
    std::vector<std::string> m_chunks;
    size_t m_next = 0;
    int m_then;
    int* m_calls;
};

class ScriptedStream : public CPDFFilterStream {
public:
    ScriptedStream(ICommonStream* source, std::vector<std::string> chunks, int then)
        : CPDFFilterStream(source, kCommonStreamFlate, 0), m_chunks(std::move(chunks)), m_then(then)
    {
    }
    int calls = 0;

protected:
    CDecoder* MakeDecoder() override { return new ScriptedDecoder(m_chunks, m_then, &calls); }

private:
    std::vector<std::string> m_chunks;
    int m_then;
};

}  // namespace

// A decoder that keeps answering "more" without delivering a byte is given
// up after a fixed number of calls; one that fails keeps what came before.
// Neither hands out a byte twice.
TEST(PDFFilterChain, DecodersThatDeliverNothingOrFail)
{
    for (int then : {1, -1, 0}) {
        SCOPED_TRACE(then);
        auto* source = pdftest::CMemoryStream::Make("source");
        auto* stream = new ScriptedStream(source, {"abc", "", "de"}, then);
        stream->AddRef();
        source->Release();
        EXPECT_EQ(pdffile::ReadAll(stream, 2), "abcde");
        EXPECT_EQ(stream->GetChar(), -1);
        EXPECT_LE(stream->calls, 3 + CPDFFilterStream::kMaxEmptyDecodes);
        // A new start decodes the data again.
        EXPECT_EQ(pdffile::ReadAll(stream, 100), "abcde");
        stream->Release();
    }
}

// In byte mode the DCT decoder asks its source for one byte per read, so
// that it never reads past the image data; both modes decode alike.
TEST(PDFFilterChain, DCTInByteModeReadsOneBytePerRead)
{
    const std::string jpeg = LoadFixture("filter/dct_gray.jpg");
    std::string decoded[2];
    for (bool byteMode : {false, true}) {
        auto* source = new CountingSource(jpeg);
        source->AddRef();
        ICommonStream* dct = CPDFFilterStream::Create("DCTDecode", nullptr, source, CDPKObjectHandle::Null(), 0, 0,
                                                      byteMode);
        dct->AddRef();
        EXPECT_TRUE(static_cast<CPDFDCTDecoderStream*>(dct)->IsByteMode() == byteMode);
        decoded[byteMode] = pdffile::ReadAll(dct);
        ASSERT_FALSE(source->sizes.empty());
        if (byteMode)
            EXPECT_EQ(*std::max_element(source->sizes.begin(), source->sizes.end()), 1);
        else
            EXPECT_EQ(source->sizes.front(), 4096);
        dct->Release();
        source->Release();
    }
    EXPECT_TRUE(decoded[0] == decoded[1]);
    EXPECT_TRUE(decoded[1] == PnmBody(LoadFixture("filter/dct_gray.pgm"), 4));
    EXPECT_TRUE(CPDFFilterStream::DecoderTypeAvailable(101));
    EXPECT_TRUE(CPDFFilterStream::DecoderTypeAvailable(kFilterFlateEncode));
    EXPECT_FALSE(CPDFFilterStream::DecoderTypeAvailable(19));
    EXPECT_FALSE(CPDFFilterStream::DecoderTypeAvailable(300));
}

namespace {

// A document encrypted with crypt filters (V 4): its streams and strings
// decrypt through the filter named by StmF.
std::string CryptDocument(const std::string& streamDict, const std::string& data)
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog >>");
    file.Stream(2, streamDict, data);
    file.Object(3, "<< /Filter /Standard /V 4 /R 4 /Length 128 >>");
    file.Trailer("/Root 1 0 R /Encrypt 3 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

using pdftest::HexBytes;

const uint8_t kFileKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void UseFilter(CPDFParser* parser, const char* method)
{
    auto filter = std::make_unique<CPDFCryptFilter>();
    ASSERT_EQ(filter->Init(method, 16, parser), 1);
    parser->AddCryptFilter("StdCF", std::move(filter));
    parser->SetCryptFilterNames("StdCF", "StdCF");
    parser->SetFileKey(kFileKey, 16);
}

// AES-128 data of object 2: the IV, then the bytes padded to whole blocks
// and enciphered with the object's key.
std::string ObjectAESData(const std::string& plain)
{
    uint8_t material[16 + 9];
    std::copy(kFileKey, kFileKey + 16, material);
    const uint8_t tail[9] = {2, 0, 0, 0, 0, 's', 'A', 'l', 'T'};
    std::copy(tail, tail + 9, material + 16);
    uint8_t key[16];
    ComputeMD5(material, sizeof material, key);
    std::string padded = plain;
    padded.append(16 - plain.size() % 16, static_cast<char>(16 - plain.size() % 16));
    const std::string iv = "0123456789abcdef";
    unsigned char* out = nullptr;
    int outLength = 0;
    EXPECT_EQ(CryptoEncrypt(reinterpret_cast<const unsigned char*>(padded.data()), int(padded.size()), key, 16,
                            reinterpret_cast<const unsigned char*>(iv.data()), 16, &out, &outLength, kCryptoAESCBC),
              kCryptoOK);
    std::string data = iv + std::string(reinterpret_cast<char*>(out), size_t(outLength));
    std::free(out);
    return data;
}

}  // namespace

// Every stream of a document with crypt filters is first decrypted by a
// Crypt stream, unless its filters name one; a name no crypt filter of the
// document has (such as Identity) passes the data unchanged.
TEST(PDFCryptStream, ImplicitAndNamedCryptFilters)
{
    // RC4 of "BT (secret) Tj ET" under the key of object 2 (Python vector).
    const std::string rc4 = HexBytes("7f2ae1979f04954874979dbfc823efcdf5");
    const struct {
        const char* method;
        const char* dict;
        std::string data;
        std::string expected;
    } cases[] = {
        {nullptr, "<< >>", "plain", "plain"},
        {"None", "<< >>", "plain", "plain"},
        {"V2", "<< >>", rc4, "BT (secret) Tj ET"},
        {"V2", "<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", rc4, "BT (secret) Tj ET"},
        {"V2", "<< /Filter [/Crypt] /DecodeParms [<< /Name /Identity >>] >>", rc4, rc4},
        {"AESV2", "<< >>", ObjectAESData("BT (secret) Tj ET"), "BT (secret) Tj ET"},
        {"AESV2", "<< /Filter /FlateDecode >>", ObjectAESData(pdfgen::Deflate("inflated")), "inflated"},
        // A wrong pad byte, and data shorter than one block, give nothing.
        {"AESV2", "<< >>", ObjectAESData("x").substr(0, 16) + std::string(16, '\x11'), ""},
        {"AESV2", "<< >>", "short", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.method ? c.method : "no filter") << " " << c.dict);
        pdfgen::MemoryDocument document(CryptDocument(c.dict, c.data));
        CPDFParser* parser = document.Parser();
        ASSERT_TRUE(parser->IsValid());
        ASSERT_TRUE(parser->UsesCryptFilters());
        if (c.method)
            UseFilter(parser, c.method);
        const CDPKObjectHandle stream = parser->GetObject(2, 0);
        ICommonStream* data = static_cast<COLStream*>(stream.GetObject())->GetDecodedStream();
        ASSERT_NE(data, nullptr);
        const std::string decoded = pdffile::ReadAll(data);
        EXPECT_EQ(decoded, c.expected);
        // Read again: the cipher restarts with the data.
        EXPECT_EQ(pdffile::ReadAll(data), decoded);
        data->Release();
    }
}

// The Crypt stream's buffer holds the bytes the file really has: a declared
// Length far beyond the end of the file neither sizes an allocation nor
// loses the data.
TEST(PDFCryptStream, LengthBeyondTheFileReadsWhatIsThere)
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog >>");
    file.Object(3, "<< /Filter /Standard /V 4 >>");
    file.Trailer("/Root 1 0 R /Encrypt 3 0 R");
    file.XRefTable();
    file.StartXRef();
    file.Raw("2 0 obj\n<< /Length 2000000000 >>\nstream\ntail");
    const std::string bytes = file.Bytes();
    pdfgen::MemoryDocument document(bytes);
    CPDFParser* parser = document.Parser();
    const int32_t offset = int32_t(bytes.rfind("2 0 obj"));
    const CDPKObjectHandle stream = parser->LoadObjectAt(offset, -1);
    ASSERT_EQ(stream.GetKind(), kOLKindStream + 1);
    ICommonStream* data = static_cast<COLStream*>(stream.GetObject())->GetDecodedStream();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetKind(), kCommonStreamCrypt);
    EXPECT_EQ(pdffile::ReadAll(data), "tail");
    data->Release();
}
