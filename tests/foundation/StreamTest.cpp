// The stream contract shared by the kinds, the factory and the whole-stream
// helpers.
#include "foundation/EosStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EosFile.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosMemoryStream.h"
#include "foundation/EosStreamBase.h"
#include "support/BytePatterns.h"
#include "support/TestTempDirectory.h"

namespace {

// Tests call this again with the same arguments to get the expected bytes, so the result must
// depend on nothing else.
std::vector<uint8_t> StreamPattern(size_t n, unsigned seed = 7)
{
    return testsupport::SteppedBytes(n, 131, 9, seed);
}

// A readable stream over a string that can answer an unknown length (as a
// decorator being read does), fail its reads after a number of bytes, and
// count its destruction.
class FakeStream : public CEosStreamBase {
public:
    // The counter is optional. When given, it must outlive the stream, which writes to it in its
    // destructor.
    explicit FakeStream(std::string data, int* destroyed = nullptr)
        : m_data(std::move(data)), m_destroyed(destroyed) {}
    ~FakeStream() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    bool unknownLength = false;
    int64_t failReadsAfter = -1;  // fail a read that would pass this many bytes

    int Open(int mode) override
    {
        // Mode 0 closes and any other value opens. No mode is refused here, so a kEosBadMode seen
        // with this stream comes from the code around it.
        m_open = mode != 0;
        m_pos = 0;
        return 0;
    }
    int Close() override { m_open = false; return 0; }
    bool IsOpen() override { return m_open; }
    int Truncate() override { return kEosNotWritable; }
    // Fits only objects made with new. The tests that put a FakeStream on the stack hand it to
    // functions that do not take ownership.
    void Discard() override { delete this; }
    // Only the length query is affected by unknownLength; the end of the data is still reported
    // correctly.
    int64_t GetLength() override { return unknownLength ? -1 : int64_t(m_data.size()); }
    bool IsEOF() override { return !m_open || m_pos >= int64_t(m_data.size()); }
    int GetKind() override { return 5; }
    // The cast to uint8_t keeps bytes from 0x80 up positive, so that none of them looks like the
    // -1 for the end.
    int PeekByte(int32_t* v) override
    {
        *v = IsEOF() ? -1 : uint8_t(m_data[size_t(m_pos)]);
        return 0;
    }
    int Read(void* buffer, int64_t size, int64_t* got) override
    {
        *got = 0;
        // Judged by the size asked for, not by what is left: with a limit of 50, a first read of
        // 100 fails without delivering anything, while one of 50 passes.
        if (failReadsAfter >= 0 && m_pos + size > failReadsAfter)
            return kEosDecodeFailed;
        // At the end this is 0, which with the success code tells the caller that the data is
        // finished.
        int64_t n = std::min<int64_t>(size, int64_t(m_data.size()) - m_pos);
        std::memcpy(buffer, m_data.data() + m_pos, size_t(n));
        m_pos += n;
        *got = n;
        return 0;
    }
    int Write(const void*, int64_t) override { return kEosNotWritable; }
    int Flush() override { return kEosNotWritable; }
    int64_t Tell() override { return m_open ? m_pos : -1; }
    int Seek(int64_t offset, int origin) override
    {
        // Origins 0 and 1 mean the start and the position; any other value counts from the end,
        // without a check.
        int64_t base = origin == 0 ? 0 : origin == 1 ? m_pos : int64_t(m_data.size());
        // The end itself is a valid target. A refused seek leaves the position alone.
        if (base + offset < 0 || base + offset > int64_t(m_data.size()))
            return 1;
        m_pos = base + offset;
        return 0;
    }
    int SetLength(int64_t) override { return kEosNotOnDecorator; }
    bool IsRandomAccess() override { return false; }
    IEosStream* Clone() override { return nullptr; }
    int GetAccess() override { return kEosAccessRead; }
    int SetAccess(int) override { return 1; }
    bool SupportsAccess(int access) override { return access == kEosAccessRead; }

private:
    std::string m_data;
    int* m_destroyed;
    int64_t m_pos = 0;
    bool m_open = false;
};

// Lets unique_ptr delete through the interface. An empty pointer never reaches the deleter, so a
// failed creation needs no special case.
struct StreamDeleter {
    void operator()(IEosStream* s) const { delete s; }
};
using StreamPtr = std::unique_ptr<IEosStream, StreamDeleter>;

// The whole vector is the capacity and length says how much of it is content. The stream works in
// the vector's own storage, so the vector must outlive it and must not be resized meanwhile. A
// failed creation is recorded and yields an empty pointer.
StreamPtr MemoryOver(std::vector<uint8_t>& buffer, int64_t length, int mode)
{
    EosMemoryStreamParam p{buffer.data(), int64_t(buffer.size()), length};
    IEosStream* s = nullptr;
    EXPECT_EQ(CreateEosStream(&s, kEosKindMemory, &p, mode), 0);
    return StreamPtr(s);
}

// This kind needs no parameter record. With kEosModeNone the result is a closed stream, which the
// refusal tests use.
StreamPtr Growable(int mode)
{
    IEosStream* s = nullptr;
    EXPECT_EQ(CreateEosStream(&s, kEosKindDynamicMemory, nullptr, mode), 0);
    return StreamPtr(s);
}

// Returns the whole content wherever the stream stands, since ReadEosStreamToBuffer starts at the
// beginning. The stream must be open for reading. The buffer comes from new[] and belongs to the
// caller, so it is freed here after the copy.
std::vector<uint8_t> ReadAllOf(IEosStream* s)
{
    uint8_t* data = nullptr;
    int64_t length = 0;
    EXPECT_EQ(ReadEosStreamToBuffer(s, &data, &length), 0);
    std::vector<uint8_t> out(data, data + length);
    delete[] data;
    return out;
}

// A private folder for the file-stream cases of the shared contract.
class StreamFiles {
public:
    StreamFiles()
    {
        m_dir = testsupport::MakePrivateTestFolder(L"lectra-stream-");
    }
    ~StreamFiles()
    {
        // With no folder name there is nothing to remove, and the call is skipped.
        if (!m_dir.empty())
            EosRemoveDirTree(m_dir.c_str());
    }
    std::wstring Path(const wchar_t* name) const { return m_dir + L"/" + name; }

private:
    std::wstring m_dir;
};

// One stream of each random-access kind over the same ten bytes, made closed.
struct KindCase {
    const char* name;
    int kind;
    int closedAccessCode;   // SetAccess on a closed stream
    int refusedAccessCode;  // SetAccess widening or switching
};

// The codes for a refused SetAccess differ from kind to kind, so the shared tests take them from
// this table. A new row also needs a matching branch in KindFixture.
const KindCase kKinds[] = {
    {"file", kEosKindFile, 12030524, 12030527},
    {"memory", kEosKindMemory, 12040266, 12040269},
    {"growable", kEosKindDynamicMemory, 12020430, 12020433},
};

class KindFixture {
public:
    // Makes a stream of the given kind, writes the ten pattern bytes and closes it. The 64-byte
    // buffer leaves the memory kind room to grow, which the WriteByte test needs.
    explicit KindFixture(int kind) : m_buffer(64, 0)
    {
        const std::vector<uint8_t> ten = StreamPattern(10);
        IEosStream* s = nullptr;
        if (kind == kEosKindFile) {
            // The record holds only a pointer to the path, so the string is kept in a member
            // instead of a temporary.
            m_path = m_files.Path(L"ten.bin");
            EosFileStreamParam p{m_path.c_str(), 0};
            EXPECT_EQ(CreateEosStream(&s, kind, &p, kEosModeWrite), 0);
        } else if (kind == kEosKindMemory) {
            EosMemoryStreamParam p{m_buffer.data(), int64_t(m_buffer.size()), 0};
            EXPECT_EQ(CreateEosStream(&s, kind, &p, kEosModeWrite), 0);
        } else {
            EXPECT_EQ(CreateEosStream(&s, kind, nullptr, kEosModeWrite), 0);
        }
        m_stream.reset(s);
        // A failed creation leaves the stream empty; the tests check get() before they use it.
        if (s) {
            EXPECT_EQ(s->Write(ten.data(), 10), 0);
            EXPECT_EQ(s->Close(), 0);
        }
    }
    IEosStream* get() const { return m_stream.get(); }

private:
    // Members are destroyed in reverse order, so the stream goes first, then the buffer it may
    // work on, and the folder with its file last. Moving m_stream up would leave it alive after
    // its storage is gone.
    StreamFiles m_files;
    std::wstring m_path;
    std::vector<uint8_t> m_buffer;
    StreamPtr m_stream;
};

// ---------------------------------------------------------------------------
// Opening, access and the byte-wise bodies, for every random-access kind

TEST(StreamContract, OpenModesAcrossKinds)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        KindFixture f(k.kind);
        IEosStream* s = f.get();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->IsOpen());
        // The fixture wrote through this stream, yet once closed it reports read access, not the
        // access of its last opening.
        EXPECT_EQ(s->GetAccess(), kEosAccessRead);
        EXPECT_EQ(s->Tell(), -1);
        EXPECT_TRUE(s->IsEOF());

        // An unknown mode is refused and leaves the stream closed, also when
        // it was open.
        EXPECT_EQ(s->Open(6), kEosBadMode);
        EXPECT_EQ(s->Open(-1), kEosBadMode);
        EXPECT_FALSE(s->IsOpen());
        ASSERT_EQ(s->Open(kEosModeRead), 0);
        // The refused mode still closes the stream that was open, so a caller cannot carry on with
        // the old mode.
        EXPECT_EQ(s->Open(6), kEosBadMode);
        EXPECT_FALSE(s->IsOpen());

        // Mode 0 on an open stream only closes it.
        EXPECT_EQ(s->Open(kEosModeNone), 0);
        EXPECT_FALSE(s->IsOpen());
        EXPECT_EQ(s->Close(), 0) << "closing a closed stream";

        // Mode 1 keeps the content and starts at 0; mode 5 empties it.
        ASSERT_EQ(s->Open(kEosModeRead), 0);
        EXPECT_EQ(s->Tell(), 0);
        EXPECT_EQ(s->GetLength(), 10);
        EXPECT_EQ(s->GetAccess(), kEosAccessRead);
        // Opened straight from read mode; the ten bytes are gone as soon as the call returns.
        ASSERT_EQ(s->Open(kEosModeUpdateNew), 0);
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->GetAccess(), kEosAccessReadWrite);
        EXPECT_TRUE(s->IsRandomAccess());
        s->Close();
    }
}

TEST(StreamContract, SetAccessOnlyNarrowsReadWrite)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        KindFixture f(k.kind);
        IEosStream* s = f.get();
        ASSERT_NE(s, nullptr);
        // A closed stream has no access to narrow, and each kind answers with its own code.
        EXPECT_EQ(s->SetAccess(kEosAccessRead), k.closedAccessCode);

        // Read-and-write narrowed to read only: writes are refused, reads
        // work, and nothing widens it again.
        ASSERT_EQ(s->Open(kEosModeUpdate), 0);
        // Asking for the access already in force succeeds and changes nothing.
        EXPECT_EQ(s->SetAccess(kEosAccessReadWrite), 0) << "the current access";
        EXPECT_EQ(s->SetAccess(kEosAccessRead), 0);
        EXPECT_EQ(s->GetAccess(), kEosAccessRead);
        EXPECT_EQ(s->Write("x", 1), kEosNotWritable);
        EXPECT_EQ(s->WriteByte('x'), kEosNotWritable);
        int32_t v = 0;
        // The refused writes did not move the position, so this still reads the first byte.
        EXPECT_EQ(s->ReadByte(&v), 0);
        EXPECT_EQ(v, StreamPattern(10)[0]);
        // After narrowing, neither read-and-write nor write only can be had back, and the unknown
        // value 7 gets the same code.
        EXPECT_EQ(s->SetAccess(kEosAccessReadWrite), k.refusedAccessCode);
        EXPECT_EQ(s->SetAccess(kEosAccessWrite), k.refusedAccessCode);
        EXPECT_EQ(s->SetAccess(7), k.refusedAccessCode);

        // Narrowed to write only: reads are refused.
        ASSERT_EQ(s->Open(kEosModeUpdate), 0);
        EXPECT_EQ(s->SetAccess(kEosAccessWrite), 0);
        EXPECT_EQ(s->ReadByte(&v), kEosNotReadable);
        EXPECT_EQ(s->PeekByte(&v), kEosNotReadable);
        EXPECT_EQ(s->SetAccess(kEosAccessRead), k.refusedAccessCode);
        s->Close();
    }
}

TEST(StreamContract, ByteOperationsAtTheEnd)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        KindFixture f(k.kind);
        IEosStream* s = f.get();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Open(kEosModeUpdate), 0);
        const std::vector<uint8_t> ten = StreamPattern(10);
        std::vector<uint8_t> got;
        int32_t v = 0;
        // The end arrives as a success with the value -1, so the loop has to test the value as
        // well as the code.
        while (s->ReadByte(&v) == 0 && v >= 0)
            got.push_back(uint8_t(v));
        EXPECT_EQ(got, ten);
        // At the end: -1, and the position stays.
        EXPECT_EQ(v, -1);
        EXPECT_EQ(s->Tell(), 10);
        EXPECT_EQ(s->ReadByte(&v), 0);
        EXPECT_EQ(v, -1);
        EXPECT_EQ(s->Tell(), 10);
        EXPECT_TRUE(s->IsEOF());

        // Peek does not move; WriteByte writes at the position and grows.
        ASSERT_EQ(s->Rewind(), 0);
        EXPECT_EQ(s->PeekByte(&v), 0);
        EXPECT_EQ(v, ten[0]);
        EXPECT_EQ(s->Tell(), 0);
        EXPECT_EQ(s->SkipByte(), 0);
        EXPECT_EQ(s->Tell(), 1);
        // Writing at the end, position 10, makes the length 11; the seek by -1 from the end then
        // returns to the new byte.
        EXPECT_EQ(s->Seek(0, kEosSeekEnd), 0);
        EXPECT_EQ(s->WriteByte(0xEE), 0);
        EXPECT_EQ(s->GetLength(), 11);
        EXPECT_EQ(s->Seek(-1, kEosSeekEnd), 0);
        EXPECT_EQ(s->ReadByte(&v), 0);
        EXPECT_EQ(v, 0xEE);
        EXPECT_EQ(s->Seek(0, 3), kEosBadArgument);
        s->Close();
        // Unlike the end of the data, a closed stream is an error code and not a value of -1.
        EXPECT_EQ(s->ReadByte(&v), kEosNotOpen);
        EXPECT_EQ(s->Rewind(), kEosNotOpen);
    }
}

// ---------------------------------------------------------------------------
// CopyEosStream

TEST(StreamCopy, CountBeyondTheSourceAndCheckByte)
{
    std::vector<uint8_t> src(40);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(0x11 * i + 3);
    // The check byte is the XOR of all bytes copied.
    uint8_t expected = 0;
    for (uint8_t b : src)
        expected ^= b;

    std::vector<uint8_t> srcBuf = src;
    StreamPtr source = MemoryOver(srcBuf, 40, kEosModeRead);
    StreamPtr dest = Growable(kEosModeWrite);
    // A start value other than 0 shows that the copy replaces it: if it were folded in, the result
    // would be expected ^ 0x5A.
    uint8_t check = 0x5A;
    // The count of 100 is an upper limit. The source ends after 40 bytes and the copy still
    // succeeds.
    EXPECT_EQ(CopyEosStream(dest.get(), source.get(), &check, 0, 0, 0, 100), 0);
    EXPECT_EQ(dest->GetLength(), 40);
    EXPECT_EQ(check, expected);
    ASSERT_EQ(dest->Open(kEosModeRead), 0);
    EXPECT_EQ(ReadAllOf(dest.get()), src);
}

TEST(StreamCopy, OriginsOffsetsAndCounts)
{
    // Long enough for the copy of 150,000 bytes to need three pieces: two of 65,536 and one of
    // 18,928.
    std::vector<uint8_t> data = StreamPattern(200000);
    std::vector<uint8_t> srcBuf = data;
    StreamPtr source = MemoryOver(srcBuf, int64_t(data.size()), kEosModeRead);

    // Several 65,536-byte pieces, from an offset, for a count.
    StreamPtr dest = Growable(kEosModeWrite);
    ASSERT_EQ(dest->Write("head", 4), 0);
    // The two origins are the destination's and then the source's; the offset of 1,000 applies to
    // the source. Starting at the destination's end keeps "head" in front of the copied bytes.
    EXPECT_EQ(CopyEosStream(dest.get(), source.get(), nullptr, kEosSeekEnd, kEosSeekStart, 1000,
                            150000), 0);
    ASSERT_EQ(dest->Open(kEosModeRead), 0);
    std::vector<uint8_t> want = {'h', 'e', 'a', 'd'};
    std::copy(data.begin() + 1000, data.begin() + 151000, std::back_inserter(want));
    EXPECT_EQ(ReadAllOf(dest.get()), want);

    // Origin 1 continues where the source and destination stand; count 0
    // copies to the end.
    StreamPtr dest2 = Growable(kEosModeWrite);
    // The offset of 5 counts from here, so the copy starts at 199,995 and five bytes are left for
    // a count of 0.
    ASSERT_EQ(source->Seek(199990, kEosSeekStart), 0);
    EXPECT_EQ(CopyEosStream(dest2.get(), source.get(), nullptr, kEosSeekCurrent, kEosSeekCurrent,
                            5, 0), 0);
    EXPECT_EQ(dest2->GetLength(), 5);

    // Destination origin 0 overwrites from the start.
    std::vector<uint8_t> small(8, 'z');
    StreamPtr over = MemoryOver(small, 8, kEosModeUpdate);
    // Moves the destination away from its start, so the result shows that origin 0 really seeks
    // back.
    ASSERT_EQ(over->Seek(5, kEosSeekStart), 0);
    EXPECT_EQ(CopyEosStream(over.get(), source.get(), nullptr, kEosSeekStart, kEosSeekStart, 0, 3),
              0);
    EXPECT_EQ(small[0], data[0]);
    EXPECT_EQ(small[2], data[2]);
    // The byte after the three copied ones keeps its old value, so the count held.
    EXPECT_EQ(small[3], 'z');

    // A source offset beyond the source's end fails the seek.
    EXPECT_EQ(CopyEosStream(dest2.get(), source.get(), nullptr, 0, 0, 300000, 0), 12040257);
}

TEST(StreamCopy, RefusalsComeBeforeAnySeek)
{
    std::vector<uint8_t> srcBuf = StreamPattern(16);
    std::vector<uint8_t> dstBuf(16, 0);
    StreamPtr source = MemoryOver(srcBuf, 16, kEosModeRead);
    StreamPtr readOnlyDest = MemoryOver(dstBuf, 16, kEosModeRead);
    // Any position other than 0 works as a marker: a seek to the start before the refusal would
    // change it.
    ASSERT_EQ(source->Seek(7, kEosSeekStart), 0);

    EXPECT_EQ(CopyEosStream(readOnlyDest.get(), source.get(), nullptr, 0, 0, 0, 0),
              kEosNotWritable);
    EXPECT_EQ(source->Tell(), 7) << "no seek before the refusal";

    StreamPtr dest = Growable(kEosModeWrite);
    EXPECT_EQ(CopyEosStream(nullptr, source.get(), nullptr, 0, 0, 0, 0), kEosBadArgument);
    EXPECT_EQ(CopyEosStream(dest.get(), nullptr, nullptr, 0, 0, 0, 0), kEosBadArgument);
    EXPECT_EQ(CopyEosStream(dest.get(), source.get(), nullptr, 0, 0, -1, 0), kEosBadArgument);
    EXPECT_EQ(CopyEosStream(dest.get(), source.get(), nullptr, 0, 0, 0, -1), kEosBadArgument);

    StreamPtr writeOnly = Growable(kEosModeWrite);
    // Both streams must have the right access: the source is checked for reading as the
    // destination above was for writing.
    EXPECT_EQ(CopyEosStream(dest.get(), writeOnly.get(), nullptr, 0, 0, 0, 0), kEosNotReadable);
    StreamPtr closed = Growable(kEosModeNone);
    EXPECT_EQ(CopyEosStream(dest.get(), closed.get(), nullptr, 0, 0, 0, 0), kEosNotOpen);
    EXPECT_EQ(CopyEosStream(closed.get(), source.get(), nullptr, 0, 0, 0, 0), kEosNotOpen);
    // A seek origin that no stream knows is the callee's bad argument.
    EXPECT_EQ(CopyEosStream(dest.get(), source.get(), nullptr, 0, 9, 0, 0), kEosBadArgument);
}

TEST(StreamCopy, ReadAndWriteFailuresBecome6004)
{
    FakeStream failing(std::string(100000, 'a'));
    failing.Open(kEosModeRead);
    // The first 65,536 bytes pass; the next piece goes beyond 70,000 and fails. The source's own
    // kEosDecodeFailed must not reach the caller.
    failing.failReadsAfter = 70000;
    StreamPtr dest = Growable(kEosModeWrite);
    EXPECT_EQ(CopyEosStream(dest.get(), &failing, nullptr, 0, 0, 0, 0), kEosCopyFailed);

    // A destination that fills up.
    std::vector<uint8_t> small(10);
    // Ten bytes of room for the twenty the source delivers. The memory stream refuses the write,
    // and the copy reports its general code in place of that one.
    StreamPtr full = MemoryOver(small, 0, kEosModeWrite);
    FakeStream plenty(std::string(20, 'b'));
    plenty.Open(kEosModeRead);
    EXPECT_EQ(CopyEosStream(full.get(), &plenty, nullptr, 0, 0, 0, 0), kEosCopyFailed);
}

// ---------------------------------------------------------------------------
// ReadEosStreamToBuffer

TEST(StreamReadToBuffer, WholeContentWithSpareZeroByte)
{
    std::vector<uint8_t> data = StreamPattern(70000);
    std::vector<uint8_t> srcBuf = data;
    StreamPtr source = MemoryOver(srcBuf, int64_t(data.size()), kEosModeRead);
    // A position away from the start, so that a read without a rewind would return only 69,500
    // bytes.
    ASSERT_EQ(source->Seek(500, kEosSeekStart), 0);

    uint8_t* buffer = nullptr;
    int64_t length = -5;
    ASSERT_EQ(ReadEosStreamToBuffer(source.get(), &buffer, &length), 0);
    ASSERT_EQ(length, 70000) << "read from the start whatever the position";
    EXPECT_EQ(std::memcmp(buffer, data.data(), data.size()), 0);
    // The buffer is one byte longer than the reported length, which lets text be used as a
    // terminated string.
    EXPECT_EQ(buffer[length], 0);
    delete[] buffer;

    // An empty stream gives a one-byte buffer holding 0.
    StreamPtr empty = Growable(kEosModeWrite);
    ASSERT_EQ(empty->Open(kEosModeRead), 0);
    ASSERT_EQ(ReadEosStreamToBuffer(empty.get(), &buffer, &length), 0);
    EXPECT_EQ(length, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    delete[] buffer;
}

TEST(StreamReadToBuffer, UnknownLengthGoesThroughMemory)
{
    std::string text(150000, 0);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 23);
    FakeStream source(text);
    // With a length of -1 the content cannot be sized in advance. The result must be the same as
    // for a known length, spare zero byte included.
    source.unknownLength = true;
    source.Open(kEosModeRead);

    uint8_t* buffer = nullptr;
    int64_t length = 0;
    ASSERT_EQ(ReadEosStreamToBuffer(&source, &buffer, &length), 0);
    ASSERT_EQ(length, int64_t(text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(length)), text);
    EXPECT_EQ(buffer[length], 0);
    delete[] buffer;
}

TEST(StreamReadToBuffer, FailuresLeaveNoBuffer)
{
    // Values that no call would leave by chance: the checks below show that a failure sets the
    // pointer to null and the length to 0. The address is never read.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
    int64_t length = 99;

    // A read failure answers 12060181 whatever the callee said.
    FakeStream failing(std::string(100, 'x'));
    failing.Open(kEosModeRead);
    // The stream reports 100 bytes, and the read for them passes the limit of 50 and fails.
    failing.failReadsAfter = 50;
    EXPECT_EQ(ReadEosStreamToBuffer(&failing, &buffer, &length), 12060181);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0);

    // Copying a stream of unknown length fails: the copy's 6004 passes on.
    failing.unknownLength = true;
    EXPECT_EQ(ReadEosStreamToBuffer(&failing, &buffer, &length), kEosCopyFailed);

    // A closed stream fails its rewind, which passes on.
    StreamPtr closed = Growable(kEosModeNone);
    EXPECT_EQ(ReadEosStreamToBuffer(closed.get(), &buffer, &length), kEosNotOpen);
    EXPECT_EQ(ReadEosStreamToBuffer(nullptr, &buffer, &length), kEosBadArgument);
}

TEST(StreamReadToBuffer, ClaimedLengthsDoNotSizeTheBuffer)
{
    // A window that claims far more than its inner stream holds, as a
    // damaged package's entry can.
    const std::vector<uint8_t> data = StreamPattern(12);
    struct Case {
        int64_t claimed;
        int expected;
        int64_t bytes;
    };
    // Each row gives the claimed window length, the expected code and the number of bytes
    // returned. The last two rows, 2^42 and one byte more than 64 MiB, succeed with the 12 bytes
    // that exist.
    const Case cases[] = {
        // length + 1 would overflow: refused before anything is read.
        {std::numeric_limits<int64_t>::max(), 12060181, 0},
        // More than can be allocated: the buffer follows the real bytes.
        {int64_t(1) << 42, 0, 12},
        {(int64_t(64) << 20) + 1, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        std::vector<uint8_t> innerBuf = data;
        IEosStream* inner = nullptr;
        EosMemoryStreamParam mp{innerBuf.data(), 12, 12};
        ASSERT_EQ(CreateEosStream(&inner, kEosKindMemory, &mp, 0), 0);
        // The sub-range takes the inner stream over, so only sub is given an owner below. That
        // owner is declared after innerBuf and therefore goes before the bytes do.
        EosSubStreamParam sp{inner, 0, c.claimed};
        IEosStream* sub = nullptr;
        ASSERT_EQ(CreateEosStream(&sub, kEosKindSubStream, &sp, kEosModeRead), 0);
        StreamPtr owner(sub);
        // The window reports its claim as it stands, so the reader cannot take this value as a
        // promise of data.
        EXPECT_EQ(sub->GetLength(), c.claimed);

        uint8_t* buffer = nullptr;
        int64_t length = -1;
        EXPECT_EQ(ReadEosStreamToBuffer(sub, &buffer, &length), c.expected);
        EXPECT_EQ(length, c.bytes);
        if (c.expected == 0) {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(std::memcmp(buffer, data.data(), 12), 0);
            EXPECT_EQ(buffer[12], 0);
        } else {
            EXPECT_EQ(buffer, nullptr);
        }
        // After the refused case the pointer is null, for which delete[] does nothing.
        delete[] buffer;
    }
}

// ---------------------------------------------------------------------------
// CopyEosStreamToMemory and ReleaseEosStream

TEST(StreamCopyToMemory, CopyIsOpenForWritingAndRewound)
{
    std::vector<uint8_t> data = StreamPattern(3000);
    std::vector<uint8_t> srcBuf = data;
    StreamPtr source = MemoryOver(srcBuf, 3000, kEosModeRead);
    ASSERT_EQ(source->Seek(2000, kEosSeekStart), 0);

    StreamPtr copy(CopyEosStreamToMemory(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), kEosKindDynamicMemory);
    EXPECT_TRUE(copy->IsOpen());
    // The copy can be written but not read as it is returned; to read it, it has to be opened
    // again, which also keeps its content.
    EXPECT_EQ(copy->GetAccess(), kEosAccessWrite);
    EXPECT_EQ(copy->Tell(), 0);
    EXPECT_EQ(copy->GetLength(), 3000) << "copied from the start";
    ASSERT_EQ(copy->Open(kEosModeRead), 0);
    EXPECT_EQ(ReadAllOf(copy.get()), data);

    StreamPtr closed = Growable(kEosModeNone);
    // A source that cannot be read gives a null pointer, with no code to tell the reason.
    EXPECT_EQ(CopyEosStreamToMemory(closed.get()), nullptr);
    EXPECT_EQ(CopyEosStreamToMemory(nullptr), nullptr);
}

TEST(StreamRelease, ReleasesAndClears)
{
    int destroyed = 0;
    IEosStream* s = new FakeStream("abc", &destroyed);
    ReleaseEosStream(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(destroyed, 1);
    // The first call cleared the pointer, so a second release finds nothing and the count stays at
    // 1. A null address is accepted too.
    ReleaseEosStream(&s);
    ReleaseEosStream(nullptr);
    EXPECT_EQ(destroyed, 1);
}

// ---------------------------------------------------------------------------
// CreateEosStream

TEST(StreamFactory, BadKindsAndRecords)
{
    // A marker to show that a failed creation does not touch the output pointer. It is only
    // compared, never used as a stream.
    IEosStream* s = reinterpret_cast<IEosStream*>(0x1);
    EXPECT_EQ(CreateEosStream(&s, 0, nullptr, 0), kEosBadArgument);
    EXPECT_EQ(CreateEosStream(&s, 8, nullptr, 0), kEosBadArgument);
    // These kinds need a parameter record. The growable memory kind cannot be in this list, since
    // it is created with a null record.
    for (int kind : {1, 2, 4, 5, 6, 7})
        EXPECT_EQ(CreateEosStream(&s, kind, nullptr, 0), kEosBadArgument) << kind;
    EXPECT_EQ(s, reinterpret_cast<IEosStream*>(0x1)) << "nothing stored on failure";

    // Records whose fields the constructor refuses.
    EosZipStreamParam zip{nullptr, 0};
    EXPECT_EQ(CreateEosStream(&s, kEosKindZip, &zip, 0), kEosCannotConstruct);
    EosFileStreamParam noPath{L"", 0};
    EXPECT_EQ(CreateEosStream(&s, kEosKindFile, &noPath, 0), kEosCannotConstruct);
    EosFileStreamParam nullPath{nullptr, 0};
    EXPECT_EQ(CreateEosStream(&s, kEosKindFile, &nullPath, 0), kEosCannotConstruct);
    uint8_t bytes[4];
    const EosMemoryStreamParam badMemory[] = {
        {nullptr, 4, 0}, {bytes, 4, 5}, {bytes, 4, -1}};
    for (const EosMemoryStreamParam& p : badMemory)
        EXPECT_EQ(CreateEosStream(&s, kEosKindMemory, &p, 0), kEosCannotConstruct);
    EXPECT_EQ(s, reinterpret_cast<IEosStream*>(0x1));
}

TEST(StreamFactory, MakesStackedDecorators)
{
    // Write through a deflate stream over an encrypted stream over a
    // caller's buffer, then read the bytes back through a second stack.
    static const uint8_t kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> store(65536);
    const std::string text(5000, 'x');
    int64_t stored = 0;
    {
        EosMemoryStreamParam mp{store.data(), static_cast<int64_t>(store.size()), 0};
        IEosStream* memory = nullptr;
        // Each layer is made closed and handed to the next through its record. Opening the
        // outermost one for writing is enough to use the whole stack.
        ASSERT_EQ(CreateEosStream(&memory, kEosKindMemory, &mp, 0), 0);
        IEosStream* cipher = nullptr;
        EosADMStreamParam adm{memory, kKey, 16, L"AES-128-CTR", 1};
        ASSERT_EQ(CreateEosStream(&cipher, kEosKindADM, &adm, 0), 0);
        IEosStream* zip = nullptr;
        EosZipStreamParam zp{cipher, 0};
        ASSERT_EQ(CreateEosStream(&zip, kEosKindZip, &zp, kEosModeWrite), 0);
        EXPECT_EQ(zip->GetKind(), kEosKindZip);
        ASSERT_EQ(zip->Write(text.data(), static_cast<int64_t>(text.size())), 0);
        // The compressed data is complete only once the deflate stream is closed, so this comes
        // before the length is taken.
        ASSERT_EQ(zip->Close(), 0);
        // Read before the release: the outer stream owns the inner ones, so memory is a dangling
        // pointer after the next call. A closed memory stream still knows its length.
        stored = memory->GetLength();
        ReleaseEosStream(&zip);
    }
    ASSERT_GT(stored, 16);
    {
        // The length is the number of bytes stored, not the size of the buffer, so the zeros
        // behind the data are not read as content.
        EosMemoryStreamParam mp{store.data(), static_cast<int64_t>(store.size()), stored};
        IEosStream* memory = nullptr;
        ASSERT_EQ(CreateEosStream(&memory, kEosKindMemory, &mp, 0), 0);
        IEosStream* cipher = nullptr;
        EosADMStreamParam adm{memory, kKey, 16, L"AES-128-CTR", 1};
        ASSERT_EQ(CreateEosStream(&cipher, kEosKindADM, &adm, 0), 0);
        IEosStream* zip = nullptr;
        EosZipStreamParam zp{cipher, 0};
        ASSERT_EQ(CreateEosStream(&zip, kEosKindZip, &zp, kEosModeRead), 0);
        uint8_t* buffer = nullptr;
        int64_t length = 0;
        ASSERT_EQ(ReadEosStreamToBuffer(zip, &buffer, &length), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length)), text);
        delete[] buffer;
        ReleaseEosStream(&zip);
    }

    // A key of the wrong length is refused when the stream opens, and the
    // factory releases it.
    uint8_t small[64] = {};
    EosMemoryStreamParam mp{small, 64, 32};
    IEosStream* inner = nullptr;
    ASSERT_EQ(CreateEosStream(&inner, kEosKindMemory, &mp, 0), 0);
    // The length is given as 15 although the array has 16 bytes. The construction succeeds, and
    // the error comes from the open that the factory does for the requested mode.
    EosADMStreamParam shortKey{inner, kKey, 15, L"AES-128-CTR", 0};
    IEosStream* refused = reinterpret_cast<IEosStream*>(0x1);
    EXPECT_EQ(CreateEosStream(&refused, kEosKindADM, &shortKey, kEosModeRead), kEosBadArgument);
    // The caller gets no stream back and does not release inner either, since the factory has
    // already dealt with both.
    EXPECT_EQ(refused, reinterpret_cast<IEosStream*>(0x1));

    // The binary-XML kind is not made yet; its inner stream is released.
    IEosStream* sxcInner = nullptr;
    ASSERT_EQ(CreateEosStream(&sxcInner, kEosKindDynamicMemory, nullptr, 0), 0);
    EosSXCStreamParam sxc{sxcInner, L"/nowhere.bsg", L"/tmp"};
    EXPECT_EQ(CreateEosStream(&refused, kEosKindSXC, &sxc, 0), kEosCannotConstruct);
}

TEST(StreamFactory, OpensWhenAskedAndReleasesOnFailure)
{
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EosMemoryStreamParam p{bytes, 8, 8};
    IEosStream* s = nullptr;
    ASSERT_EQ(CreateEosStream(&s, kEosKindMemory, &p, kEosModeRead), 0);
    StreamPtr owner(s);
    EXPECT_TRUE(s->IsOpen());
    EXPECT_EQ(s->Tell(), 0);
    EXPECT_EQ(s->GetKind(), kEosKindMemory);

    IEosStream* left = nullptr;
    // The record is valid but mode 9 is not. The stream was built and could not be opened, so the
    // factory drops it and left stays null.
    EXPECT_EQ(CreateEosStream(&left, kEosKindMemory, &p, 9), kEosBadMode);
    EXPECT_EQ(left, nullptr);

    // Mode 0 leaves the new stream closed.
    ASSERT_EQ(CreateEosStream(&left, kEosKindDynamicMemory, nullptr, 0), 0);
    StreamPtr growable(left);
    EXPECT_FALSE(left->IsOpen());
    EXPECT_EQ(left->GetKind(), kEosKindDynamicMemory);
}

TEST(StreamFactory, DecoratorsOwnTheInnerStreamWhateverTheResult)
{
    // The sub-range takes its inner stream over: refused arguments release it.
    int destroyed = 0;
    // Made with new because the sub-range deletes it. The counter runs on through the three cases
    // and goes up by one in each.
    EosSubStreamParam bad{new FakeStream("abc", &destroyed), -1, 2};
    IEosStream* s = nullptr;
    EXPECT_EQ(CreateEosStream(&s, kEosKindSubStream, &bad, 0), kEosCannotConstruct);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(s, nullptr);

    // A failed open releases the new sub-range and with it the inner stream.
    EosSubStreamParam writing{new FakeStream("abc", &destroyed), 0, 2};
    // The window itself is fine here; it is the write mode that a sub-range refuses, after
    // construction and so by a different path.
    EXPECT_EQ(CreateEosStream(&s, kEosKindSubStream, &writing, kEosModeWrite), kEosBadMode);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(s, nullptr);

    // Built and released: the inner stream goes with it.
    EosSubStreamParam good{new FakeStream("abcdef", &destroyed), 2, 3};
    ASSERT_EQ(CreateEosStream(&s, kEosKindSubStream, &good, kEosModeRead), 0);
    char out[8] = {};
    int64_t got = 0;
    EXPECT_EQ(s->Read(out, 8, &got), 0);
    EXPECT_EQ(std::string(out, size_t(got)), "cde");
    // Releasing the outer stream is enough, and a separate release of the inner one would be a
    // double delete.
    ReleaseEosStream(&s);
    EXPECT_EQ(destroyed, 3);
}

}  // namespace
