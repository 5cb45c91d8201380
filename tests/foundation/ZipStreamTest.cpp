#include "foundation/EosMemoryStream.h"
#include "foundation/EosStreamDecorator.h"
#include "foundation/EosZipStream.h"
#include "support/BytePatterns.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecoratorTestSupport.h"

#if defined(LECTRA_ADDRESS_SANITIZER)
// The address sanitizer's allocator statistics.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes held by the heap now, where the allocator can tell (0 otherwise).
size_t AllocatedBytes()
{
#if defined(LECTRA_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

using decoratortest::Bytes;
using decoratortest::MemoryOver;
using decoratortest::ReadAll;

// Chunk of the reads that need no particular one.
constexpr int64_t kZipReadChunk = 10000;

// An in-memory stream whose data outlives it and which can be told to fail:
// for the cases where the inner stream's failures or its release matter.
struct FakeStore {
    Bytes data;
    int64_t failReadsAfter = -1;  // a read fails once this many bytes were handed out
    bool failWrites = false;
    bool failOpen = false;
    bool discarded = false;
    int released = 0;
};

class FakeStoreStream : public IEosStream {
public:
    explicit FakeStoreStream(std::shared_ptr<FakeStore> store) : m_store(std::move(store)) {}
    ~FakeStoreStream() override { ++m_store->released; }

    int Open(int mode) override
    {
        if (mode < 0 || mode > 5)
            return kEosBadMode;
        m_open = false;
        if (mode == 0)
            return kEosOK;
        if (m_store->failOpen)
            return kEosFailure;
        m_open = true;
        m_access = EosAccessOfMode(mode);
        m_position = 0;
        m_handedOut = 0;
        if (mode == 2 || mode == 5)
            m_store->data.clear();
        if (mode == 3)
            m_position = Size();
        return kEosOK;
    }
    int Close() override
    {
        m_open = false;
        return kEosOK;
    }
    bool IsOpen() override { return m_open; }
    int Truncate() override
    {
        if (!m_open)
            return kEosNotOpen;
        if (m_access == kEosAccessRead)
            return kEosNotWritable;
        m_store->data.clear();
        m_position = 0;
        return kEosOK;
    }
    int Rewind() override { return Seek(0, kEosSeekStart); }
    void Discard() override
    {
        m_store->discarded = true;
        delete this;
    }
    int64_t GetLength() override { return m_open ? Size() : -1; }
    bool IsEOF() override { return !m_open || m_position >= Size(); }
    int GetKind() override { return kEosKindDynamicMemory; }
    int ReadByte(int32_t* value) override
    {
        int rc = PeekByte(value);
        if (rc == kEosOK && *value >= 0)
            ++m_position;
        return rc;
    }
    int PeekByte(int32_t* value) override
    {
        if (!m_open)
            return kEosNotOpen;
        *value = m_position < Size() ? m_store->data[m_position] : -1;
        return kEosOK;
    }
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override
    {
        *bytesRead = 0;
        if (!m_open)
            return kEosNotOpen;
        if (m_access == kEosAccessWrite)
            return kEosNotReadable;
        int64_t n = std::min(size, Size() - m_position);
        if (m_store->failReadsAfter >= 0 && m_handedOut + n > m_store->failReadsAfter)
            return kEosFailure;
        std::memcpy(buffer, m_store->data.data() + m_position, size_t(n));
        m_position += n;
        m_handedOut += n;
        *bytesRead = n;
        return kEosOK;
    }
    int WriteByte(uint8_t byte) override { return Write(&byte, 1); }
    int Write(const void* data, int64_t size) override
    {
        if (!m_open)
            return kEosNotOpen;
        if (m_access == kEosAccessRead)
            return kEosNotWritable;
        if (m_store->failWrites)
            return kEosFailure;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        if (m_position + size > Size())
            m_store->data.resize(size_t(m_position + size));
        std::memcpy(m_store->data.data() + m_position, p, size_t(size));
        m_position += size;
        return kEosOK;
    }
    int Flush() override { return m_open ? kEosOK : kEosNotOpen; }
    int64_t Tell() override { return m_open ? m_position : -1; }
    int Seek(int64_t offset, int origin) override
    {
        if (!m_open)
            return kEosNotOpen;
        const int64_t base = origin == 0 ? 0 : origin == 1 ? m_position : Size();
        if (base + offset < 0 || base + offset > Size())
            return kEosFailure;
        m_position = base + offset;
        return kEosOK;
    }
    int SetLength(int64_t) override { return kEosNotAvailable; }
    bool IsRandomAccess() override { return true; }
    int SkipByte() override { return Seek(1, 1); }
    IEosStream* Clone() override { return new FakeStoreStream(m_store); }
    int GetAccess() override { return m_access; }
    int SetAccess(int access) override
    {
        if (!m_open)
            return kEosFailure;
        return access == m_access || m_access == kEosAccessReadWrite ? (m_access = access, kEosOK) : kEosFailure;
    }
    bool SupportsAccess(int) override { return true; }

private:
    int64_t Size() const { return int64_t(m_store->data.size()); }

    std::shared_ptr<FakeStore> m_store;
    bool m_open = false;
    int m_access = kEosAccessRead;
    int64_t m_position = 0;
    int64_t m_handedOut = 0;
};

// A byte pattern without short repeats, so that misplaced blocks show.
Bytes ZipPattern(size_t n, unsigned seed = 1)
{
    Bytes v = testsupport::XorshiftBytes(n, seed);
    // Half of the bytes from a small alphabet, so the data compresses.
    for (size_t i = 0; i < n; i += 2)
        v[i] = uint8_t('a' + v[i] % 4);
    return v;
}

// Inflates a whole buffer directly with zlib; also reports whether the
// deflate stream ended exactly at the end of the data.
Bytes Inflate(const Bytes& in, int windowBits, bool* endedAtEnd)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, windowBits), Z_OK);
    Bytes out;
    uint8_t chunk[4096];
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = uInt(in.size());
    int zr;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        zr = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (zr == Z_OK);
    *endedAtEnd = zr == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

Bytes Deflate(const Bytes& in, int windowBits)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, uLong(in.size())) + 16);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    out.shrink_to_fit();
    deflateEnd(&z);
    return out;
}

struct ZipFixture {
    Bytes buffer = Bytes(1 << 20);
    IEosStream* inner = MemoryOver(buffer, 0);
    std::unique_ptr<CEosZipStream> zip;

    explicit ZipFixture(bool raw) : zip(new CEosZipStream(inner, raw)) {}

    // What the decorator wrote into its inner stream.
    Bytes Packed() const { return Bytes(buffer.begin(), buffer.begin() + inner->GetLength()); }

    void WriteAndClose(const Bytes& data) { decoratortest::WriteAndClose(zip.get(), data, 1, 3, 7); }
};

}  // namespace

// ---- Deflate stream ------------------------------------------------------------

TEST(ZipStream, TenBytesMakeAZlibStreamThatReadsBack)
{
    ZipFixture f(false);
    const Bytes data = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    f.WriteAndClose(data);
    const Bytes packed = f.Packed();
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);  // level 9
    bool ended = false;
    EXPECT_EQ(Inflate(packed, 15, &ended), data);
    EXPECT_TRUE(ended);

    ASSERT_EQ(f.zip->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(f.zip->GetLength(), -1);
    EXPECT_FALSE(f.zip->IsEOF());
    EXPECT_EQ(ReadAll(f.zip.get(), kZipReadChunk), data);
    EXPECT_EQ(f.zip->GetLength(), 10);
    EXPECT_TRUE(f.zip->IsEOF());
    int32_t value = 0;
    EXPECT_EQ(f.zip->ReadByte(&value), kEosOK);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(f.zip->Tell(), 10);
}

// Round trips in both formats across the block boundaries; the inner stream
// always holds exactly one deflate stream that zlib itself inflates.
TEST(ZipStream, RoundTripsInBothFormats)
{
    const size_t sizes[] = {1, 65535, 65536, 65537, 131072, 200000};
    for (bool raw : {false, true}) {
        for (size_t size : sizes) {
            SCOPED_TRACE(std::string(raw ? "raw " : "zlib ") + std::to_string(size));
            const Bytes data = ZipPattern(size, unsigned(size));
            ZipFixture f(raw);
            f.WriteAndClose(data);
            const Bytes packed = f.Packed();
            bool ended = false;
            EXPECT_EQ(Inflate(packed, raw ? -15 : 15, &ended), data);
            EXPECT_TRUE(ended);
            if (raw) {  // no zlib header: its first byte would be 0x78
                EXPECT_NE(packed[0], 0x78);
            }

            ASSERT_EQ(f.zip->Open(kEosModeRead), kEosOK);
            EXPECT_EQ(ReadAll(f.zip.get(), 7777), data);
            EXPECT_EQ(f.zip->GetLength(), int64_t(size));
        }
    }
}

TEST(ZipStream, ReadsDataDeflatedElsewhere)
{
    const Bytes data = ZipPattern(150000, 7);
    for (bool raw : {false, true}) {
        Bytes packed = Deflate(data, raw ? -15 : 15);
        CEosZipStream zip(MemoryOver(packed, packed.size()), raw);
        ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
        EXPECT_EQ(ReadAll(&zip, 65536), data);
    }
}

TEST(ZipStream, CloneOfARawStreamReadsRawData)
{
    const Bytes data = ZipPattern(3000);
    Bytes packed = Deflate(data, -15);
    CEosZipStream zip(MemoryOver(packed, packed.size()), true);
    std::unique_ptr<IEosStream> clone(zip.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), kEosKindZip);
    EXPECT_FALSE(clone->IsOpen());
    ASSERT_EQ(clone->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(clone.get(), kZipReadChunk), data);
}

TEST(ZipStream, FactoryRecordAndArguments)
{
    Bytes buffer(16);
    EosZipStreamParam param{MemoryOver(buffer, 0), 1};
    CEosZipStream zip(param);
    EXPECT_TRUE(zip.IsRaw());
    EXPECT_EQ(zip.GetKind(), kEosKindZip);
    EXPECT_FALSE(zip.IsRandomAccess());

    EosZipStreamParam empty{nullptr, 0};
    try {
        CEosZipStream bad(empty);
        FAIL() << "constructed without an inner stream";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CEosStreamDecorator -- Cannot Decorate Stream - Stream arguments error!");
    }
}

TEST(ZipStream, WritingAfterAFlushIsRefused)
{
    ZipFixture f(false);
    ASSERT_EQ(f.zip->Open(kEosModeWrite), kEosOK);
    ASSERT_EQ(f.zip->Write("abc", 3), kEosOK);
    ASSERT_EQ(f.zip->Flush(), kEosOK);
    EXPECT_EQ(f.zip->Write("d", 1), 12070386);
    EXPECT_EQ(f.zip->WriteByte('d'), 12070386);
    EXPECT_EQ(f.zip->Write("", 0), kEosOK);  // nothing to write is no write
    EXPECT_EQ(f.zip->Rewind(), kEosNotOnDecorator);
    ASSERT_EQ(f.zip->Close(), kEosOK);

    ASSERT_EQ(f.zip->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(f.zip.get(), kZipReadChunk), (Bytes{'a', 'b', 'c'}));
}

TEST(ZipStream, EmptyContent)
{
    ZipFixture f(false);
    ASSERT_EQ(f.zip->Open(kEosModeWrite), kEosOK);
    EXPECT_EQ(f.zip->GetLength(), 0);
    ASSERT_EQ(f.zip->Close(), kEosOK);
    EXPECT_TRUE(f.Packed().empty());

    ASSERT_EQ(f.zip->Open(kEosModeRead), kEosOK);
    int32_t value = 0;
    EXPECT_EQ(f.zip->PeekByte(&value), kEosOK);
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(ReadAll(f.zip.get(), kZipReadChunk).empty());
    EXPECT_EQ(f.zip->GetLength(), 0);
    EXPECT_TRUE(f.zip->IsEOF());
}

TEST(ZipStream, SeeksForwardAndBackwardWhileReading)
{
    const Bytes data = ZipPattern(300000, 3);
    ZipFixture f(false);
    f.WriteAndClose(data);
    ASSERT_EQ(f.zip->Open(kEosModeRead), kEosOK);

    int32_t value = -1;
    // Forward across several blocks, then back beyond the current block
    // (decoded again from the start), then within the block.
    for (int64_t target : {200001, 70000, 70100, 65535, 65536, 0, 299999}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(f.zip->Seek(target, kEosSeekStart), kEosOK);
        EXPECT_EQ(f.zip->Tell(), target);
        ASSERT_EQ(f.zip->ReadByte(&value), kEosOK);
        EXPECT_EQ(value, data[size_t(target)]);
    }
    EXPECT_EQ(f.zip->Seek(-2, kEosSeekCurrent), kEosOK);
    EXPECT_EQ(f.zip->Tell(), 299998);
    EXPECT_EQ(f.zip->Seek(0, kEosSeekEnd), kEosNotAvailable);
    EXPECT_EQ(f.zip->Seek(0, 3), kEosBadArgument);
    EXPECT_EQ(f.zip->Seek(-300000, kEosSeekCurrent), 12070486);
    EXPECT_EQ(f.zip->Seek(300001, kEosSeekStart), 12070519);
    EXPECT_EQ(f.zip->GetLength(), 300000);
    ASSERT_EQ(f.zip->Rewind(), kEosOK);
    EXPECT_EQ(ReadAll(f.zip.get(), kZipReadChunk), data);
}

TEST(ZipStream, RewindingSingleBlockContentKeepsTheBlock)
{
    const Bytes data = ZipPattern(1000);
    auto store = std::make_shared<FakeStore>();
    store->data = Deflate(data, -15);
    CEosZipStream zip(new FakeStoreStream(store), true);
    ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(&zip, kZipReadChunk), data);
    // No second inflation: the inner stream is not read again.
    store->failReadsAfter = 0;
    ASSERT_EQ(zip.Rewind(), kEosOK);
    EXPECT_EQ(ReadAll(&zip, kZipReadChunk), data);
}

// Reads until a read answers something else than 0 or gives no byte; the
// bytes read and the last answer.
Bytes ReadUntilTheEnd(IEosStream* s, int64_t chunk, int* answer)
{
    Bytes out;
    Bytes buf(static_cast<size_t>(chunk));
    for (;;) {
        int64_t got = -1;
        *answer = s->Read(buf.data(), chunk, &got);
        if (*answer != kEosOK || got <= 0)
            return out;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
}

// Damaged deflate data ends the content where the damage is: the blocks
// decoded before it are handed out, and the read that reaches it answers a
// decoding failure rather than a clean end, as does every read after it.
TEST(ZipStream, DamagedDataIsAFailureNotAnEnd)
{
    const Bytes data = ZipPattern(200000, 9);
    const Bytes good = Deflate(data, 15);
    // Cut the stream short: inflate runs out of input before the end.
    const Bytes truncated(good.begin(), good.begin() + good.size() * 3 / 4);
    // Overwrite the middle: a bad block type or a bad distance.
    Bytes garbled = good;
    for (size_t i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i)
        garbled[i] = 0xFF;
    // One byte changed: at worst the check value at the end catches it, and
    // the bytes handed out before may already differ.
    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0x10;
    const Bytes badHeader = {0x78, 0x00, 1, 2, 3};

    struct Case {
        const Bytes* input;
        bool exactBefore;  // the bytes handed out are the content's
    };
    for (const Case c : {Case{&truncated, true}, Case{&garbled, true}, Case{&flipped, false},
                         Case{&badHeader, true}}) {
        Bytes damaged = *c.input;
        CEosZipStream zip(MemoryOver(damaged, damaged.size()), false);
        ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
        int answer = kEosOK;
        const Bytes got = ReadUntilTheEnd(&zip, 50000, &answer);
        EXPECT_EQ(answer, kEosDecodeFailed);
        EXPECT_LT(got.size(), data.size());
        if (c.exactBefore) {
            EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
        }
        EXPECT_EQ(got.size() % CEosStreamDecorator::kBlockSize, 0u);
        EXPECT_TRUE(zip.IsEOF());
        EXPECT_EQ(zip.GetLength(), zip.Tell());
        Bytes buf(10);
        int64_t count = -1;
        EXPECT_EQ(zip.Read(buf.data(), 10, &count), kEosDecodeFailed);
        EXPECT_EQ(count, 0);
        int32_t value = 0;
        EXPECT_EQ(zip.PeekByte(&value), 12070291);
        EXPECT_EQ(zip.Seek(int64_t(got.size()) + 1, kEosSeekStart), kEosDecodeFailed);
        // Going back decodes again and meets the same damage.
        ASSERT_EQ(zip.Seek(0, kEosSeekStart), kEosOK);
        EXPECT_EQ(ReadUntilTheEnd(&zip, 50000, &answer), got);
        EXPECT_EQ(answer, kEosDecodeFailed);
    }

    // The failing step itself: a peek answers its code, a forward seek the
    // decoder's.
    Bytes bad = badHeader;
    CEosZipStream zip(MemoryOver(bad, bad.size()), false);
    ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
    int32_t value = 0;
    EXPECT_EQ(zip.PeekByte(&value), 12070291);
    ASSERT_EQ(zip.Rewind(), kEosOK);
    EXPECT_EQ(zip.Seek(5, kEosSeekStart), kEosDecodeFailed);
}

TEST(ZipStream, InnerFailuresGiveTheirSiteCodes)
{
    const Bytes data = ZipPattern(100000);
    {
        auto store = std::make_shared<FakeStore>();
        store->data = Deflate(data, 15);
        store->failReadsAfter = 0;
        CEosZipStream zip(new FakeStoreStream(store), false);
        ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
        EXPECT_EQ(zip.Seek(10, kEosSeekStart), 12110127);
    }
    {
        // A failed encoding is reported again by the close that follows.
        auto store = std::make_shared<FakeStore>();
        CEosZipStream zip(new FakeStoreStream(store), false);
        ASSERT_EQ(zip.Open(kEosModeWrite), kEosOK);
        ASSERT_EQ(zip.Write(data.data(), 1000), kEosOK);
        store->failWrites = true;
        EXPECT_EQ(zip.Flush(), 12110219);
        EXPECT_EQ(zip.Close(), 12110219);
        EXPECT_FALSE(zip.IsOpen());
    }
    {
        // A full block is encoded by the write that overflows it; an inner
        // stream's own code passes through unchanged.
        Bytes small(100);
        CEosZipStream zip(MemoryOver(small, 0), false);
        ASSERT_EQ(zip.Open(kEosModeWrite), kEosOK);
        EXPECT_EQ(zip.Write(data.data(), 70000), 12040204);
    }
    {
        auto store = std::make_shared<FakeStore>();
        store->failOpen = true;
        CEosZipStream zip(new FakeStoreStream(store), false);
        EXPECT_EQ(zip.Open(kEosModeRead), 12070140);
        EXPECT_FALSE(zip.IsOpen());
    }
}

// A small input that inflates to a great deal is handed out block by block:
// the decorator's memory stays at a couple of blocks however far it reads.
TEST(ZipStream, ExpandingInputIsDecodedInConstantMemory)
{
    const int64_t expanded = int64_t(64) << 20;
    Bytes packed;
    {
        const Bytes zeros(size_t(expanded), 0);
        packed = Deflate(zeros, 15);
    }
    ASSERT_LT(packed.size(), 100000u);
    CEosZipStream zip(MemoryOver(packed, packed.size()), false);
    ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
    const size_t before = AllocatedBytes();
    int32_t value = -1;
    ASSERT_EQ(zip.ReadByte(&value), kEosOK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(zip.GetLength(), -1);  // the end is not known yet
    ASSERT_EQ(zip.Seek(expanded - 1, kEosSeekStart), kEosOK);
    if (before != 0) {
        EXPECT_LT(AllocatedBytes() - before, size_t(1) << 20);
    }
    ASSERT_EQ(zip.ReadByte(&value), kEosOK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(zip.ReadByte(&value), kEosOK);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(zip.GetLength(), expanded);
}

// ---- Decorator base -----------------------------------------------------------

namespace {

// A decorator that stores its bytes unchanged and keeps everything written
// until the final encoding, so that writing can seek.
class KeepingDecorator : public CEosStreamDecorator {
public:
    explicit KeepingDecorator(IEosStream* inner) : CEosStreamDecorator(inner) {}
    ~KeepingDecorator() override { Close(); }
    int GetKind() override { return 99; }
    IEosStream* Clone() override { return nullptr; }
    bool KeepsAllData() override { return true; }
    bool AllowsWriteAfterEncode() override { return true; }
    void Reset() override
    {
        m_decoded.clear();
        CEosStreamDecorator::Reset();
    }
    int DecodeBlock() override
    {
        if (m_inputEnded)
            return kEosOK;
        const bool first = m_decoded.empty();
        m_decoded.resize(size_t(kBlockSize));
        int64_t got = 0;
        if (int rc = m_inner->Read(m_decoded.data(), kBlockSize, &got))
            return rc;
        m_blockStart = m_cursor = m_decoded.data();
        m_blockEnd = m_dataEnd = m_blockStart + got;
        m_length += got;
        if (m_inner->IsEOF()) {
            m_inputEnded = true;
            m_singleBlock = first;
        }
        return kEosOK;
    }
    int EncodeBlock(bool isFinal) override
    {
        ++encodeCalls;
        if (int rc = m_inner->Truncate())
            return rc;
        for (int64_t at = 0; at < m_length; at += kBlockSize) {
            const int64_t n = std::min(kBlockSize, m_length - at);
            if (int rc = m_inner->Write(m_blocks[size_t(at / kBlockSize)], n))
                return rc;
        }
        m_dirty = false;
        return kEosOK;
    }
    int encodeCalls = 0;

private:
    Bytes m_decoded;
};

}  // namespace

TEST(StreamDecorator, WritingSeeksInKeptBlocks)
{
    Bytes buffer(200000);
    IEosStream* inner = MemoryOver(buffer, 0);
    KeepingDecorator d(inner);
    auto stored = [&] { return Bytes(buffer.begin(), buffer.begin() + inner->GetLength()); };
    ASSERT_EQ(d.Open(kEosModeWrite), kEosOK);
    Bytes expected = ZipPattern(131072);
    ASSERT_EQ(d.Write(expected.data(), 100000), kEosOK);
    ASSERT_EQ(d.Write(expected.data() + 100000, 31072), kEosOK);
    EXPECT_EQ(d.encodeCalls, 0);  // nothing is encoded before the end
    EXPECT_EQ(d.GetLength(), 131072);
    EXPECT_TRUE(d.IsEOF());

    // Overwrite across the first block boundary, from the start of the
    // stream and from the end.
    ASSERT_EQ(d.Seek(65530, kEosSeekStart), kEosOK);
    EXPECT_FALSE(d.IsEOF());
    ASSERT_EQ(d.Write("0123456789AB", 12), kEosOK);
    std::memcpy(expected.data() + 65530, "0123456789AB", 12);
    ASSERT_EQ(d.Seek(-3, kEosSeekEnd), kEosOK);
    ASSERT_EQ(d.Write("xyz", 3), kEosOK);
    std::memcpy(expected.data() + 131069, "xyz", 3);
    // At the very end of the full last block the next write starts a block.
    ASSERT_EQ(d.Seek(0, kEosSeekStart), kEosOK);
    ASSERT_EQ(d.Seek(131072, kEosSeekStart), kEosOK);
    ASSERT_EQ(d.Write("tail", 4), kEosOK);
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(d.Seek(131077, kEosSeekStart), 12070526);
    EXPECT_EQ(d.Seek(-1, kEosSeekStart), 12070486);
    EXPECT_EQ(d.SetLength(10), kEosNotOnDecorator);

    // Rewinding keeps the data and overwrites from the start.
    ASSERT_EQ(d.Rewind(), kEosOK);
    EXPECT_EQ(d.Tell(), 0);
    ASSERT_EQ(d.WriteByte('!'), kEosOK);
    expected[0] = '!';
    ASSERT_EQ(d.Flush(), kEosOK);
    EXPECT_EQ(d.encodeCalls, 1);
    EXPECT_EQ(stored(), expected);
    // This decorator goes on taking bytes after an encoding.
    ASSERT_EQ(d.Seek(0, kEosSeekEnd), kEosOK);
    ASSERT_EQ(d.Write("?", 1), kEosOK);
    ASSERT_EQ(d.Close(), kEosOK);
    expected.push_back('?');
    EXPECT_EQ(stored(), expected);

    // Read back through the generic reading path, across blocks.
    ASSERT_EQ(d.Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(&d, 5000), expected);
    EXPECT_EQ(d.GetLength(), int64_t(expected.size()));
}

TEST(StreamDecorator, AnswersOfEachState)
{
    Bytes buffer = Deflate(ZipPattern(100), 15);
    const size_t packedSize = buffer.size();
    buffer.resize(4096);
    IEosStream* inner = MemoryOver(buffer, packedSize);
    CEosZipStream zip(inner, false);
    uint8_t buf[8];
    int64_t got = 0;
    int32_t value = 0;

    // Closed.
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(zip.Read(buf, 8, &got), kEosNotOpen);
    EXPECT_EQ(zip.Write(buf, 8), kEosNotOpen);
    EXPECT_EQ(zip.PeekByte(&value), kEosNotOpen);
    EXPECT_EQ(zip.Flush(), kEosNotOpen);
    EXPECT_EQ(zip.Truncate(), kEosNotOpen);
    EXPECT_EQ(zip.Rewind(), kEosNotOpen);
    EXPECT_EQ(zip.Seek(0, kEosSeekStart), kEosNotOpen);
    EXPECT_EQ(zip.SetLength(0), kEosNotOpen);
    EXPECT_EQ(zip.Tell(), -1);
    EXPECT_EQ(zip.GetLength(), -1);
    EXPECT_TRUE(zip.IsEOF());
    EXPECT_EQ(zip.Close(), kEosOK);

    // One direction at a time: modes 4 and 5 (and anything above 5) are refused.
    for (int mode : {4, 5, 6, -1}) {
        EXPECT_EQ(zip.Open(mode), kEosBadMode) << mode;
        EXPECT_FALSE(zip.IsOpen());
    }
    EXPECT_TRUE(zip.SupportsAccess(kEosAccessRead));
    EXPECT_TRUE(zip.SupportsAccess(kEosAccessWrite));
    EXPECT_FALSE(zip.SupportsAccess(kEosAccessReadWrite));

    // Read mode.
    ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
    EXPECT_EQ(zip.GetAccess(), kEosAccessRead);
    EXPECT_EQ(zip.Write(buf, 1), kEosNotWritable);
    EXPECT_EQ(zip.Flush(), kEosNotWritable);
    EXPECT_EQ(zip.Truncate(), 12070059);
    EXPECT_EQ(zip.SetLength(0), kEosNotWritable);
    EXPECT_EQ(zip.Read(nullptr, 8, &got), kEosBadArgument);
    EXPECT_EQ(zip.Read(buf, -1, &got), 12070306);
    EXPECT_EQ(zip.Read(buf, 0, &got), kEosOK);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(zip.SetAccess(kEosAccessReadWrite), kEosFailure);
    EXPECT_EQ(zip.SetAccess(kEosAccessRead), kEosOK);
    ASSERT_EQ(zip.Read(buf, 8, &got), kEosOK);
    EXPECT_EQ(got, 8);
    // Opening with mode 0 only closes.
    EXPECT_EQ(zip.Open(kEosModeNone), kEosOK);
    EXPECT_FALSE(zip.IsOpen());

    // Write mode.
    ASSERT_EQ(zip.Open(kEosModeWrite), kEosOK);
    EXPECT_EQ(zip.GetAccess(), kEosAccessWrite);
    EXPECT_EQ(zip.Read(buf, 8, &got), kEosNotReadable);
    EXPECT_EQ(zip.PeekByte(&value), kEosNotReadable);
    EXPECT_EQ(zip.Write(nullptr, 1), 12070382);
    EXPECT_EQ(zip.Write(buf, -1), 12070382);
    EXPECT_EQ(zip.SetLength(0), kEosNotOnDecorator);
    ASSERT_EQ(zip.Write("abcdef", 6), kEosOK);
    // Within the current block the cursor moves; a decorator that does not
    // keep its data cannot go further back.
    EXPECT_EQ(zip.Seek(-2, kEosSeekCurrent), kEosOK);
    ASSERT_EQ(zip.Write("XY", 2), kEosOK);
    EXPECT_EQ(zip.Seek(10, kEosSeekStart), 12070525);
    EXPECT_EQ(zip.GetLength(), 6);
    // Truncating empties the inner stream and the buffered bytes.
    ASSERT_EQ(zip.Truncate(), kEosOK);
    EXPECT_EQ(zip.GetLength(), 0);
    EXPECT_EQ(inner->GetLength(), 0);
    ASSERT_EQ(zip.Write("abcdXY", 6), kEosOK);
    ASSERT_EQ(zip.Close(), kEosOK);
    bool ended = false;
    const Bytes packed(buffer.begin(), buffer.begin() + inner->GetLength());
    EXPECT_EQ(Inflate(packed, 15, &ended), (Bytes{'a', 'b', 'c', 'd', 'X', 'Y'}));
}

TEST(StreamDecorator, OwnsItsInnerStream)
{
    auto store = std::make_shared<FakeStore>();
    {
        auto* inner = new FakeStoreStream(store);
        ASSERT_EQ(inner->Open(kEosModeRead), kEosOK);
        CEosZipStream zip(inner, false);
        EXPECT_FALSE(inner->IsOpen());  // taken over closed
    }
    EXPECT_EQ(store->released, 1);
    EXPECT_FALSE(store->discarded);

    // Destroying a decorator that is being written encodes what is buffered.
    {
        CEosZipStream zip(new FakeStoreStream(store), false);
        ASSERT_EQ(zip.Open(kEosModeWrite), kEosOK);
        ASSERT_EQ(zip.Write("hello", 5), kEosOK);
    }
    bool ended = false;
    EXPECT_EQ(Inflate(store->data, 15, &ended), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(ended);

    auto* zip = new CEosZipStream(new FakeStoreStream(store), false);
    ASSERT_EQ(zip->Open(kEosModeRead), kEosOK);
    zip->Discard();
    EXPECT_TRUE(store->discarded);
    EXPECT_EQ(store->released, 3);
}
