#include "foundation/EosADMStream.h"
#include "foundation/EosMemoryStream.h"
#include "foundation/EosZipStream.h"
#include "crypto/XSLCrypto.h"
#include "support/BytePatterns.h"

#include "DecoratorTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using decoratortest::Bytes;
using decoratortest::MemoryOver;
using decoratortest::ReadAll;

// Chunk of the reads that need no particular one.
constexpr int64_t kAdmReadChunk = 30000;

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

Bytes FromHex(const char* hex)
{
    Bytes out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

Bytes AdmPattern(size_t n, unsigned seed = 1)
{
    return testsupport::XorshiftBytes(n, seed);
}

Bytes Slice(const Bytes& v, size_t from, size_t to)
{
    return Bytes(v.begin() + from, v.begin() + to);
}

// AES-128 counter mode from the crypto service, starting at a counter block.
Bytes Encrypt(const Bytes& plain, const Bytes& counter)
{
    unsigned char* out = nullptr;
    int outLength = 0;
    EXPECT_EQ(CryptoEncrypt(plain.data(), int(plain.size()), kKey, 16, counter.data(), 16, &out, &outLength,
                            kCryptoAESCTR),
              kCryptoOK);
    Bytes result(out, out + outLength);
    std::free(out);
    return result;
}

// The counter block of unit n: the vector as a 128-bit big-endian number
// plus n.
Bytes CounterPlus(const Bytes& iv, unsigned n)
{
    unsigned __int128 value = 0;
    for (uint8_t b : iv)
        value = (value << 8) | b;
    value += n;
    Bytes out(16);
    for (int i = 15; i >= 0; --i, value >>= 8)
        out[size_t(i)] = uint8_t(value);
    return out;
}

// An entry buffer under a memory stream under an encrypted stream; the test
// keeps the buffer and looks at the stored bytes.
struct Entry {
    Bytes buffer;
    IEosStream* inner;
    std::unique_ptr<CEosADMStream> adm;

    Entry(bool ivAtHead, Bytes content = {}, size_t capacity = 1 << 19)
        : buffer(std::move(content))
    {
        const size_t length = buffer.size();
        buffer.resize(std::max(capacity, length + 1));
        inner = MemoryOver(buffer, length);
        adm.reset(new CEosADMStream(inner, kKey, 16, L"AES-128-CTR", ivAtHead));
    }
    Bytes Stored() const { return Bytes(buffer.begin(), buffer.begin() + inner->GetLength()); }

    void WriteAndClose(const Bytes& data) { decoratortest::WriteAndClose(adm.get(), data, 5, 2, 3); }
};

// A growable memory stream that counts its releases.
struct CountedStream : CEosDynamicMemoryStream {
    explicit CountedStream(int* released) : m_released(released) {}
    ~CountedStream() override { ++*m_released; }
    int* m_released;
};

}  // namespace

// NIST SP 800-38A, F.5.1 (CTR-AES128): its initial counter block stored as
// the initialisation vector; the counter's low bytes carry from ff to 00.
TEST(ADMStream, ReadsStandardCounterModeVectors)
{
    const Bytes counter = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const Bytes cipher = FromHex("874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
                                 "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee");
    Bytes stored = counter;
    stored.insert(stored.end(), cipher.begin(), cipher.end());

    Entry e(true, stored);
    ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(e.adm->GetLength(), 64);
    EXPECT_EQ(ReadAll(e.adm.get(), 7), plain);
    EXPECT_TRUE(e.adm->IsEOF());
}

TEST(ADMStream, PlainLengthIsKnownBeforeReading)
{
    const struct {
        size_t innerLength;
        bool ivAtHead;
        int64_t length;
    } cases[] = {
        {116, true, 100}, {116, false, 116}, {16, true, 0}, {10, true, -1}, {10, false, 10}, {0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.innerLength) + (c.ivAtHead ? " with IV" : " without IV"));
        Entry e(c.ivAtHead, AdmPattern(c.innerLength));
        EXPECT_EQ(e.adm->GetLength(), -1);  // closed
        ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
        EXPECT_EQ(e.adm->GetLength(), c.length);
    }
}

TEST(ADMStream, HundredBytesTakeAHundredAndSixteen)
{
    const Bytes data = AdmPattern(100);
    Entry first(true), second(true);
    first.WriteAndClose(data);
    second.WriteAndClose(data);
    const Bytes a = first.Stored(), b = second.Stored();
    ASSERT_EQ(a.size(), 116u);
    ASSERT_EQ(b.size(), 116u);
    // A fresh vector for every writing, stored at the head.
    EXPECT_NE(Slice(a, 0, 16), Slice(b, 0, 16));
    EXPECT_EQ(Slice(a, 16, 116), Encrypt(data, Slice(a, 0, 16)));

    ASSERT_EQ(first.adm->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(first.adm.get(), kAdmReadChunk), data);
    EXPECT_EQ(first.adm->Tell(), 100);
}

// A full block is encrypted as soon as the next byte comes; the second step
// starts at unit 4,096.
TEST(ADMStream, LongEntryIsEncryptedBlockByBlock)
{
    const Bytes data = AdmPattern(70000, 5);
    Entry e(true);
    ASSERT_EQ(e.adm->Open(kEosModeWrite), kEosOK);
    ASSERT_EQ(e.adm->Write(data.data(), 65536), kEosOK);
    EXPECT_EQ(e.inner->GetLength(), 0);
    ASSERT_EQ(e.adm->WriteByte(data[65536]), kEosOK);
    EXPECT_EQ(e.inner->GetLength(), 16 + 65536);
    ASSERT_EQ(e.adm->Write(data.data() + 65537, 70000 - 65537), kEosOK);
    EXPECT_EQ(e.adm->GetLength(), 70000);
    ASSERT_EQ(e.adm->Close(), kEosOK);

    const Bytes stored = e.Stored();
    ASSERT_EQ(stored.size(), 16u + 70000u);
    const Bytes iv = Slice(stored, 0, 16);
    EXPECT_EQ(Slice(stored, 16, 16 + 65536), Encrypt(Slice(data, 0, 65536), iv));
    EXPECT_EQ(Slice(stored, 16 + 65536, stored.size()), Encrypt(Slice(data, 65536, 70000), CounterPlus(iv, 4096)));

    ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(e.adm.get(), 40000), data);
}

TEST(ADMStream, CounterOfUnitAddsAsA128BitNumber)
{
    const struct {
        const char* iv;
        uint64_t unit;
        const char* counter;
    } cases[] = {
        {"ffffffffffffffffffffffffffffffff", 1, "00000000000000000000000000000000"},
        {"00000000000000000000000000000000", 4096, "00000000000000000000000000001000"},
        {"000102030405060708090a0b0c0d0eff", 1, "000102030405060708090a0b0c0d0f00"},
        {"0000000000000000ffffffffffffffff", 2, "00000000000000010000000000000001"},
        {"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", 0, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"},
    };
    for (const auto& c : cases) {
        const Bytes iv = FromHex(c.iv);
        uint8_t counter[16];
        CEosADMStream::CounterOfUnit(iv.data(), c.unit, counter);
        EXPECT_EQ(Bytes(counter, counter + 16), FromHex(c.counter)) << c.iv << " + " << c.unit;
    }
}

// Entries stored without a vector use 16 zero bytes, for reading and for
// writing.
TEST(ADMStream, EntriesWithoutAStoredVectorUseZeros)
{
    const Bytes data = AdmPattern(1000, 2);
    const Bytes zero(16, 0);
    Entry stored(false, Encrypt(data, zero));
    ASSERT_EQ(stored.adm->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(stored.adm->GetLength(), 1000);
    EXPECT_EQ(ReadAll(stored.adm.get(), kAdmReadChunk), data);

    Entry written(false);
    written.WriteAndClose(data);
    EXPECT_EQ(written.Stored(), Encrypt(data, zero));
}

TEST(ADMStream, SeeksAnywhereInThePlainText)
{
    const Bytes data = AdmPattern(200000, 11);
    Entry e(true);
    e.WriteAndClose(data);
    ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
    int32_t value = -1;
    for (int64_t target : {150001, 7, 65535, 65536, 131077, 131070, 3, 199999, 0}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(e.adm->Seek(target, kEosSeekStart), kEosOK);
        EXPECT_EQ(e.adm->Tell(), target);
        ASSERT_EQ(e.adm->ReadByte(&value), kEosOK);
        EXPECT_EQ(value, data[size_t(target)]);
    }
    // Reading on from an odd place crosses the block boundary intact.
    ASSERT_EQ(e.adm->Seek(65500, kEosSeekStart), kEosOK);
    Bytes run(100);
    int64_t got = 0;
    ASSERT_EQ(e.adm->Read(run.data(), 100, &got), kEosOK);
    EXPECT_EQ(got, 100);
    EXPECT_EQ(run, Slice(data, 65500, 65600));

    EXPECT_EQ(e.adm->Seek(0, kEosSeekEnd), kEosNotAvailable);
    EXPECT_EQ(e.adm->Seek(200001, kEosSeekStart), 12070519);
    ASSERT_EQ(e.adm->Seek(200000, kEosSeekStart), kEosOK);
    EXPECT_TRUE(e.adm->IsEOF());
}

// A vector cut short is a failure that sets no flag: every attempt fails
// again the same way, reads included. Empty entries read as empty content.
TEST(ADMStream, ShortAndEmptyInnerStreams)
{
    {
        Entry e(true, AdmPattern(10));
        ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
        Bytes buf(8);
        for (int attempt = 0; attempt < 2; ++attempt) {
            int64_t got = -1;
            EXPECT_EQ(e.adm->Read(buf.data(), 8, &got), 12010114);
            EXPECT_EQ(got, 0);
        }
        int32_t value = 0;
        EXPECT_EQ(e.adm->PeekByte(&value), 12070291);
        EXPECT_EQ(e.adm->PeekByte(&value), 12070291);
        EXPECT_EQ(e.adm->Seek(1, kEosSeekStart), 12010114);
        EXPECT_FALSE(e.adm->IsEOF());
    }
    for (size_t length : {0, 16}) {
        SCOPED_TRACE(length);
        Entry e(true, AdmPattern(length));
        ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
        int32_t value = 0;
        EXPECT_EQ(e.adm->PeekByte(&value), kEosOK);
        EXPECT_EQ(value, -1);
        EXPECT_TRUE(e.adm->IsEOF());
        EXPECT_EQ(e.adm->GetLength(), 0);
    }
    // Closing without a write leaves an empty entry, which reads back empty.
    Entry e(true);
    e.WriteAndClose({});
    EXPECT_TRUE(e.Stored().empty());
    ASSERT_EQ(e.adm->Open(kEosModeRead), kEosOK);
    EXPECT_TRUE(ReadAll(e.adm.get(), kAdmReadChunk).empty());
}

TEST(ADMStream, ConstructionArguments)
{
    const struct {
        const uint8_t* key;
        int64_t keyLength;
        const wchar_t* name;
        const char* message;
    } cases[] = {
        {kKey, 16, L"AES-128-CBC", "CEosADMStream -- Cannot init stream - Data error!"},
        {kKey, 16, L"", "CEosADMStream -- Cannot init stream - Data error!"},
        {nullptr, 16, L"AES-128-CTR", "CEosADMStream -- Cannot init stream - Arguments invalid!"},
        {kKey, 0, L"AES-128-CTR", "CEosADMStream -- Cannot init stream - Arguments invalid!"},
        {kKey, -16, L"AES-128-CTR", "CEosADMStream -- Cannot init stream - Arguments invalid!"},
        {kKey, 16, nullptr, "CEosADMStream -- Cannot init stream - Arguments invalid!"},
    };
    for (const auto& c : cases) {
        int released = 0;
        EosADMStreamParam param{new CountedStream(&released), c.key, c.keyLength, c.name, 1};
        try {
            CEosADMStream adm(param);
            ADD_FAILURE() << "constructed: " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The partly built decorator has released the inner stream.
        EXPECT_EQ(released, 1) << c.message;
    }
    try {
        CEosADMStream adm(nullptr, kKey, 16, L"AES-128-CTR", true);
        ADD_FAILURE() << "constructed without an inner stream";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CEosStreamDecorator -- Cannot Decorate Stream - Stream arguments error!");
    }
}

// A longer key is used by its first 16 bytes; a shorter one is refused,
// never padded.
TEST(ADMStream, KeyLengths)
{
    uint8_t longKey[32];
    for (size_t i = 0; i < sizeof longKey; ++i)
        longKey[i] = i < 16 ? kKey[i] : uint8_t(0xA0 + i);
    const Bytes plain = AdmPattern(3000, 6);
    // The cipher text made with the 16-byte key.
    Entry reference(true);
    reference.WriteAndClose(plain);
    const Bytes stored = reference.Stored();

    struct Case {
        int64_t length;
        bool accepted;
    };
    for (const Case c : {Case{5, false}, Case{15, false}, Case{16, true}, Case{20, true}, Case{32, true}}) {
        SCOPED_TRACE(c.length);
        Bytes buffer = stored;
        buffer.resize(stored.size() + 64);
        CEosADMStream adm(MemoryOver(buffer, stored.size()), longKey, c.length, L"AES-128-CTR", true);
        if (!c.accepted) {
            EXPECT_EQ(adm.Open(kEosModeRead), kEosBadArgument);
            EXPECT_EQ(adm.Open(kEosModeWrite), kEosBadArgument);
            EXPECT_FALSE(adm.IsOpen());
            EXPECT_EQ(adm.Open(kEosModeNone), kEosOK);
            EXPECT_EQ(adm.Open(6), kEosBadMode);
            EXPECT_EQ(adm.Clone(), nullptr);
            continue;
        }
        ASSERT_EQ(adm.Open(kEosModeRead), kEosOK);
        EXPECT_EQ(ReadAll(&adm, kAdmReadChunk), plain);
        std::unique_ptr<IEosStream> clone(adm.Clone());
        ASSERT_NE(clone, nullptr);
        ASSERT_EQ(clone->Open(kEosModeRead), kEosOK);
        EXPECT_EQ(ReadAll(clone.get(), kAdmReadChunk), plain);
    }
}

TEST(ADMStream, FactoryRecordCloneAndWriteState)
{
    const Bytes data = AdmPattern(5000, 4);
    Bytes buffer(8192);
    IEosStream* inner = MemoryOver(buffer, 0);
    EosADMStreamParam param{inner, kKey, 16, L"AES-128-CTR", 1};
    CEosADMStream adm(param);
    EXPECT_EQ(adm.GetKind(), kEosKindADM);
    EXPECT_TRUE(adm.HasIVAtHead());
    EXPECT_FALSE(adm.IsRandomAccess());

    EXPECT_EQ(adm.Open(kEosModeUpdate), kEosBadMode);
    ASSERT_EQ(adm.Open(kEosModeWrite), kEosOK);
    EXPECT_EQ(adm.SetLength(10), kEosNotOnDecorator);
    ASSERT_EQ(adm.Write(data.data(), 5000), kEosOK);
    ASSERT_EQ(adm.Flush(), kEosOK);
    EXPECT_EQ(inner->GetLength(), 5016);
    EXPECT_EQ(adm.Write(data.data(), 1), 12070386);
    ASSERT_EQ(adm.Close(), kEosOK);

    std::unique_ptr<IEosStream> clone(adm.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), kEosKindADM);
    EXPECT_FALSE(clone->IsOpen());
    ASSERT_EQ(clone->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(clone.get(), kAdmReadChunk), data);

    // Reopening for writing starts a new entry.
    ASSERT_EQ(adm.Open(kEosModeWrite), kEosOK);
    EXPECT_EQ(inner->GetLength(), 0);
    ASSERT_EQ(adm.Write("new", 3), kEosOK);
    ASSERT_EQ(adm.Close(), kEosOK);
    EXPECT_EQ(inner->GetLength(), 19);
}

// The usual stack of a package entry: deflate over encryption over the
// entry's bytes.
TEST(ADMStream, StacksUnderADeflateStream)
{
    const Bytes data = AdmPattern(150000, 8);
    Bytes buffer(1 << 19);
    IEosStream* inner = MemoryOver(buffer, 0);
    CEosZipStream zip(new CEosADMStream(inner, kKey, 16, L"AES-128-CTR", true), false);
    ASSERT_EQ(zip.Open(kEosModeWrite), kEosOK);
    ASSERT_EQ(zip.Write(data.data(), int64_t(data.size())), kEosOK);
    ASSERT_EQ(zip.Close(), kEosOK);
    EXPECT_GT(inner->GetLength(), 16);

    ASSERT_EQ(zip.Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAll(&zip, 65536), data);
    EXPECT_EQ(zip.GetLength(), int64_t(data.size()));
}
