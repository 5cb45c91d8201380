// The filter factory, the block encoder and decoder of the two-way filter
// base, and its bit writer.
#include "filter/Header/Filter.h"
#include "filter/Header/MixEnDe.h"

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using filtertest::B;

// Tests the filter factory and then the base class CMixEnDe, through a small subclass that
// replaces the real coding with recording and serving blocks. Encoded blocks land in the subclass
// and written bytes in the sink, which keeps each write apart so that tests can check how many
// there were and how long. A test calls Init and then SetParams before it encodes or decodes
// blocks, while the bit writer tests need only Init and ResetBits.
struct RecordingSink {
    std::vector<std::vector<uint8_t>> writes;
    uint32_t shortBy = 0;  // a write takes this many bytes fewer than asked

    std::vector<uint8_t> All() const
    {
        std::vector<uint8_t> all;
        for (const auto& w : writes)
            all.insert(all.end(), w.begin(), w.end());
        return all;
    }
};

// Returns 1 even when it takes fewer bytes than asked, so the filter can notice a short write only
// by comparing the written count with the size.
int32_t WriteToSink(void* opaque, const uint8_t* data, uint32_t size, uint32_t* written)
{
    auto* sink = static_cast<RecordingSink*>(opaque);
    // The test keeps the unsigned subtraction from wrapping when shortBy is larger than size.
    const uint32_t taken = size > sink->shortBy ? size - sink->shortBy : 0;
    sink->writes.emplace_back(data, data + taken);
    *written = taken;
    return 1;
}

int32_t ReadNothing(void*, uint8_t*, uint32_t, uint32_t* count)
{
    *count = 0;
    return 0;
}

// A two-way filter whose blocks are recorded (encoding) or served from a
// prepared list (decoding), with the base's state in reach of the tests.
class CProbeFilter : public CMixEnDe {
public:
    std::vector<std::vector<uint8_t>> encoded;     // the blocks EncodeBlock got
    std::vector<uint8_t> source;                   // what DecodeBlock serves
    // Never passes source.size(), because DecodeBlock limits each step to what is left; the
    // subtraction there cannot wrap.
    size_t served = 0;
    bool failDecode = false;
    int eodCalls = 0;

    // params points to a uint32_t block size, and null stands for 0, which leaves the size to the
    // first Encode. The unit size is set only once the buffer exists, so a failed allocation
    // leaves the old value.
    int SetEncodeParams(const void* params) override
    {
        const uint32_t size = params ? *static_cast<const uint32_t*>(params) : 0;
        if (!MakeBlockBuffer(size))
            return -1;
        m_dwBytesOfUnit = size;
        return int(size);
    }
    int SetDecodeParams(const void* params) override { return SetEncodeParams(params); }

    int EncodeBlock(const uint8_t* data, int32_t length) override
    {
        encoded.emplace_back(data, data + length);
        return length;
    }
    int EncodeEOD_W() override
    {
        ++eodCalls;
        return 1;
    }
    // Serves up to *length bytes; reports the end with the last block.
    int DecodeBlock(uint8_t* buffer, uint32_t* length) override
    {
        if (failDecode)
            return -1;
        const size_t n = std::min(size_t(*length), source.size() - served);
        std::memcpy(buffer, source.data() + served, n);
        served += n;
        *length = uint32_t(n);
        // The end is reported together with the last bytes, not by an extra empty block, so the
        // base must deliver this block before it passes the 0 on.
        return served < source.size() ? 1 : 0;
    }

    // Both bases have Init and SetParams, so the tests go through one of these to say which side
    // they mean.
    CEncoder& AsEncoder() { return *this; }
    CDecoder& AsDecoder() { return *this; }

    // The bit writer and buffer, reached from the tests.
    using CMixEnDe::FlushBits;
    using CMixEnDe::PadToByte;
    using CMixEnDe::PutBytes;
    using CMixEnDe::ResetBits;
    using CMixEnDe::WriteBit;
    // Pending bits sit at the top of the 32-bit word and the free bits below them.
    uint32_t Accumulator() const { return m_bitAccumulator; }
    int FreeBits() const { return m_freeBits; }
    size_t Buffered() const { return size_t(m_ioPos - m_ioBuffer); }
    uint32_t BlockSize() const { return m_dwBytesOfUnit; }
};

TEST(FrameworkFactory, MakesTheFiltersOfKnownCodesOnly)
{
    for (int code : {0, 2, 14, 21, 4, 8, 10, 12, 100, -1}) {
        CDecoder* decoder = CreateDecoder(code);
        EXPECT_EQ(decoder, nullptr) << "decoder code " << code;
        DestroyDecoder(&decoder);
    }
    for (int code : {1, 3, 11, 5, 9, 13, 15, 20, 101, 0}) {
        CEncoder* encoder = CreateEncoder(code);
        EXPECT_EQ(encoder, nullptr) << "encoder code " << code;
        DestroyEncoder(&encoder);
    }
    for (int code : {kFilterFlateDecode, kFilterRunDecode, kFilterA85Decode, kFilterHexDecode,
                     kFilterFaxDecode, kFilterLZWDecode, kFilterDCT, kFilterDCTByteReads,
                     kFilterJBIG2Decode, kFilterJPXDecode}) {
        CDecoder* decoder = CreateDecoder(code);
        EXPECT_NE(decoder, nullptr) << "decoder code " << code;
        // Takes the address of the pointer so that it can clear it. The result is 1 when a filter
        // was destroyed and 0 for a null pointer, as the end of this test shows.
        EXPECT_EQ(DestroyDecoder(&decoder), 1);
        EXPECT_EQ(decoder, nullptr);
    }
    for (int code : {kFilterFlateEncode, kFilterRunEncode, kFilterA85Encode, kFilterHexEncode,
                     kFilterFaxEncode, kFilterLZWEncode}) {
        CEncoder* encoder = CreateEncoder(code);
        EXPECT_NE(encoder, nullptr) << "encoder code " << code;
        DestroyEncoder(&encoder);
        EXPECT_EQ(encoder, nullptr);
    }
    CDecoder* none = nullptr;
    EXPECT_EQ(DestroyDecoder(&none), 0);
}

TEST(FrameworkFactory, InitRefusesAMissingPointerOrCallback)
{
    RecordingSink sink;
    int opaque = 0;
    for (int code : {kFilterFlateEncode, kFilterRunEncode, kFilterA85Encode, kFilterHexEncode}) {
        CEncoder* encoder = CreateEncoder(code);
        EXPECT_EQ(encoder->Init(nullptr, WriteToSink), 0) << code;
        EXPECT_EQ(encoder->Init(&sink, nullptr), 0) << code;
        // A refused Init does not spoil the filter: the same object accepts a valid call
        // afterwards.
        EXPECT_EQ(encoder->Init(&sink, WriteToSink), 1) << code;
        DestroyEncoder(&encoder);
    }
    for (int code : {kFilterFlateDecode, kFilterRunDecode, kFilterA85Decode, kFilterHexDecode}) {
        CDecoder* decoder = CreateDecoder(code);
        EXPECT_EQ(decoder->Init(nullptr, ReadNothing), 0) << code;
        EXPECT_EQ(decoder->Init(&opaque, nullptr), 0) << code;
        // Unconfigured: nothing to decode from.
        uint8_t out[4];
        uint32_t length = sizeof out;
        EXPECT_EQ(decoder->Decode(out, &length), -1) << code;
        DestroyDecoder(&decoder);
    }
}

TEST(FrameworkBlockEncoder, FirstCallSetsTheBlockSizeWhenNoneIsGiven)
{
    RecordingSink sink;
    CProbeFilter f;
    ASSERT_EQ(f.AsEncoder().Init(&sink, WriteToSink), 1);
    ASSERT_EQ(f.AsEncoder().SetParams(nullptr), 0);

    // An empty call must not fix the block size at 0; the size waits for the first call that
    // brings data.
    EXPECT_EQ(f.Encode(nullptr, 0), 0);
    EXPECT_EQ(f.BlockSize(), 0u);

    const auto six = B("abcdef");
    EXPECT_EQ(f.Encode(six.data(), 6), 6);
    EXPECT_EQ(f.BlockSize(), 6u);
    const auto more = B("ghijklmnopqrstu");
    // With the size now 6, 15 bytes are 6 + 6 + 3. The result counts only the bytes that went into
    // encoded blocks, and the other 3 wait for Encode_EOD, which encodes them as a short block
    // before calling EncodeEOD_W once.
    EXPECT_EQ(f.Encode(more.data(), 15), 12);  // two blocks, 3 held
    EXPECT_EQ(f.Encode_EOD(), 1);
    ASSERT_EQ(f.encoded.size(), 4u);
    EXPECT_EQ(f.encoded[0], B("abcdef"));
    EXPECT_EQ(f.encoded[1], B("ghijkl"));
    EXPECT_EQ(f.encoded[2], B("mnopqr"));
    EXPECT_EQ(f.encoded[3], B("stu"));
    EXPECT_EQ(f.eodCalls, 1);
}

TEST(FrameworkBlockEncoder, HoldsPartialBlocksAcrossCalls)
{
    RecordingSink sink;
    CProbeFilter f;
    ASSERT_EQ(f.AsEncoder().Init(&sink, WriteToSink), 1);
    const uint32_t size = 8;
    ASSERT_EQ(f.AsEncoder().SetParams(&size), 8);

    const auto a = B("01234");
    const auto b = B("56789");
    // Five bytes do not fill a block of 8, so 0 means that all were held, not that the call
    // failed.
    EXPECT_EQ(f.Encode(a.data(), 5), 0);
    EXPECT_TRUE(f.encoded.empty());
    // The result is 3 because three of this call's bytes complete the held block; the other two,
    // 89, are held in turn.
    EXPECT_EQ(f.Encode(b.data(), 5), 3);
    ASSERT_EQ(f.encoded.size(), 1u);
    EXPECT_EQ(f.encoded[0], B("01234567"));

    // A call longer than a block completes the held one, then whole blocks.
    const auto c = B("abcdefghijklmnopqrstuv");  // 22 bytes: 6 + 8 + 8
    // The 2 held bytes and these 22 make exactly three blocks. All 22 are counted, and nothing is
    // left over.
    EXPECT_EQ(f.Encode(c.data(), 22), 22);
    ASSERT_EQ(f.encoded.size(), 4u);
    EXPECT_EQ(f.encoded[1], B("89abcdef"));
    EXPECT_EQ(f.encoded[3], B("opqrstuv"));

    EXPECT_EQ(f.Encode(a.data(), 2), 0);
    EXPECT_EQ(f.Encode_EOD(), 1);
    ASSERT_EQ(f.encoded.size(), 5u);
    EXPECT_EQ(f.encoded[4], B("01"));  // the short last block
}

TEST(FrameworkBlockDecoder, DeliversBlocksOverSmallRequestsAndEndsWithTheLastByte)
{
    int opaque = 0;
    // The requests lie below, at and above the block size of 8, and 64 exceeds the whole source.
    for (uint32_t request : {1u, 3u, 5u, 8u, 13u, 64u}) {
        CProbeFilter f;
        f.source = B("The quick brown fox!");  // 20 bytes: blocks of 8, 8, 4
        ASSERT_EQ(f.AsDecoder().Init(&opaque, ReadNothing), 1);
        const uint32_t size = 8;
        ASSERT_EQ(f.AsDecoder().SetParams(&size), 8);
        std::vector<uint8_t> out;
        int rc = 1;
        int calls = 0;
        // The smallest request needs 20 calls for the 20 bytes, so 100 is reached only if the end
        // is never reported.
        while (rc > 0 && calls < 100) {
            std::vector<uint8_t> chunk(request);
            uint32_t length = request;
            rc = f.Decode(chunk.data(), &length);
            ASSERT_LE(length, request);
            out.insert(out.end(), chunk.begin(), chunk.begin() + length);
            if (rc != 0) {
                // Before the end every call delivers something.
                EXPECT_GT(length, 0u) << "request " << request;
            }
            ++calls;
        }
        EXPECT_EQ(rc, 0) << "request " << request;
        EXPECT_EQ(out, f.source) << "request " << request;

        // After the end nothing more comes.
        uint8_t extra[4];
        uint32_t length = sizeof extra;
        EXPECT_EQ(f.Decode(extra, &length), 0);
        EXPECT_EQ(length, 0u);
    }
}

TEST(FrameworkBlockDecoder, PassesFailuresOn)
{
    int opaque = 0;
    CProbeFilter f;
    f.source = B("0123456789");
    f.failDecode = true;
    ASSERT_EQ(f.AsDecoder().Init(&opaque, ReadNothing), 1);
    const uint32_t size = 4;
    ASSERT_EQ(f.AsDecoder().SetParams(&size), 4);
    uint8_t out[16];
    uint32_t length = sizeof out;
    EXPECT_EQ(f.Decode(out, &length), -1);
    // A failure sets the length to 0, so the caller does not take the untouched buffer for data.
    EXPECT_EQ(length, 0u);
}

TEST(FrameworkBitWriter, CarriesACodeAcrossTheAccumulatorBoundary)
{
    RecordingSink sink;
    CProbeFilter f;
    ASSERT_EQ(f.AsEncoder().Init(&sink, WriteToSink), 1);
    f.ResetBits();
    ASSERT_EQ(f.WriteBit(0x7FFFFFF, 27), 0);  // 27 one bits: 5 free
    EXPECT_EQ(f.FreeBits(), 5);
    // The top five bits, 10101, fill the word to 0xFFFFFFF5, which moves to the buffer as 4 bytes,
    // high byte first. The low seven bits start the next word, leaving 32 - 7 = 25 free.
    ASSERT_EQ(f.WriteBit(0xABC, 12), 0);      // 1010 1011 1100
    EXPECT_EQ(f.Buffered(), 4u);
    EXPECT_EQ(f.FreeBits(), 25);
    EXPECT_EQ(f.Accumulator(), uint32_t(0x3C) << 25);  // the low 7 bits 0111100
    // Flushing writes whole bytes only: the 7 pending bits stay.
    ASSERT_EQ(f.FlushBits(), 0);
    EXPECT_EQ(sink.All(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xF5}));
    EXPECT_EQ(f.FreeBits(), 25);
    // Padding makes them a byte: 0111100 and a zero bit.
    f.PadToByte();
    ASSERT_EQ(f.FlushBits(), 0);
    EXPECT_EQ(sink.All(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xF5, 0x78}));
    EXPECT_EQ(f.FreeBits(), 32);
}

TEST(FrameworkBitWriter, PadsToAByteAndFlushesAFullBuffer)
{
    RecordingSink sink;
    CProbeFilter f;
    ASSERT_EQ(f.AsEncoder().Init(&sink, WriteToSink), 1);
    f.ResetBits();
    ASSERT_EQ(f.WriteBit(0x5, 3), 0);  // 101
    f.PadToByte();
    // The bits 101 are padded to 10100000, or 0xA0, using 8 of 32 bits. The single bit that
    // follows pads to 0x80 in the same way.
    EXPECT_EQ(f.FreeBits(), 24);
    ASSERT_EQ(f.WriteBit(0x1, 1), 0);
    f.PadToByte();
    ASSERT_EQ(f.FlushBits(), 0);
    EXPECT_EQ(sink.All(), (std::vector<uint8_t>{0xA0, 0x80}));

    // A full accumulator goes out when the next code needs room; the buffer
    // is written when it holds 16,384 bytes and 4 more must go in.
    sink.writes.clear();
    f.ResetBits();
    // These 8194 codes make 4097 words of 4 bytes. 4096 of them fill the 16,384-byte buffer and
    // the last stays in the full accumulator, so nothing is written yet.
    for (int i = 0; i < 4097 * 2; ++i)
        ASSERT_EQ(f.WriteBit(uint32_t(i) & 0xFFFF, 16), 0);
    EXPECT_TRUE(sink.writes.empty());
    EXPECT_EQ(f.Buffered(), CMixEnDe::kIOBufferSize);
    // This code needs room, so the full accumulator must go to the buffer, which is written out
    // first. The buffer then holds just that one word, and 0x1234 is pending in the accumulator.
    ASSERT_EQ(f.WriteBit(0x1234, 16), 0);
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0].size(), CMixEnDe::kIOBufferSize);
    EXPECT_EQ(f.Buffered(), 4u);
    ASSERT_EQ(f.FlushBits(), 0);
    const auto all = sink.All();
    ASSERT_EQ(all.size(), 4097u * 4 + 2);
    EXPECT_EQ(all.back(), 0x34);
    // Reads each code back high byte first, which shows that none was lost or swapped around the
    // buffer write.
    for (int i = 0; i < 4097 * 2; ++i)
        ASSERT_EQ(all[2 * size_t(i)] << 8 | all[2 * size_t(i) + 1], i & 0xFFFF) << i;
}

TEST(FrameworkBitWriter, ReportsAShortWrite)
{
    RecordingSink sink;
    sink.shortBy = 1;
    CProbeFilter f;
    ASSERT_EQ(f.AsEncoder().Init(&sink, WriteToSink), 1);
    const auto data = B("xyz");
    ASSERT_EQ(f.PutBytes(data.data(), data.size()), 0);
    EXPECT_EQ(f.Flush(), -1);
    EXPECT_EQ(f.Buffered(), 3u);  // the position is kept
    sink.shortBy = 0;
    // The retry sends the buffer again from its start, all three bytes, though the sink already
    // took two of them in the failed write.
    EXPECT_EQ(f.Flush(), 0);
    EXPECT_EQ(f.Buffered(), 0u);

    // A full buffer that cannot be written fails the code that needs room.
    sink.shortBy = 1;
    f.ResetBits();
    int rc = 0;
    // Each round adds 33 bits, so the buffer and the accumulator are full before the 4097 rounds
    // are over. Results are 0 or -1, and OR gives -1 as soon as one of them fails.
    for (int i = 0; i < 4097 && rc == 0; ++i)
        rc = f.WriteBit(0xFFFF, 16) | f.WriteBit(0xFFFF, 16) | f.WriteBit(1, 1);
    EXPECT_EQ(rc, -1);
    // The failed write left the buffer full, so flushing meets the same short write again.
    EXPECT_EQ(f.FlushBits(), -1);
}

}  // namespace
