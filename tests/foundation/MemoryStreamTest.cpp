// Memory stream over a caller's buffer, growable chunked stream and
// read-only sub-range.
#include "foundation/EosMemoryStream.h"

#include "support/BytePatterns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A fixed n and seed must give the same bytes on each call, because the tests compare what a
// stream returns with a vector built separately from it.
std::vector<uint8_t> MemoryPattern(size_t n, unsigned seed = 3)
{
    return testsupport::SteppedBytes(n, 151, 10, seed);
}

// Collects from the stream's current position, so callers rewind or reopen first. The 777-byte
// request does not divide the chunk sizes of the growable stream: its second read covers 777 to
// 1553 and so crosses the chunk start at 1,024. A failing read ends the loop like the end of data
// does, and shows up as a result that is too short.
std::vector<uint8_t> ReadMemoryRest(IEosStream* s)
{
    std::vector<uint8_t> out;
    uint8_t chunk[777];
    // Success with zero bytes is how a stream reports its end, so both the code and the count have
    // to be tested.
    int64_t got = 0;
    while (s->Read(chunk, sizeof chunk, &got) == 0 && got > 0)
        out.insert(out.end(), chunk, chunk + got);
    return out;
}

// ---------------------------------------------------------------------------
// CEosMemoryStream

TEST(MemoryStream, ConstructorRefusesBadArguments)
{
    uint8_t bytes[4];
    struct Case {
        void* buffer;
        int64_t capacity;
        int64_t length;
    };
    // In order: no buffer, a length of 4 over a capacity of 3, a negative length and a negative
    // capacity.
    const Case bad[] = {{nullptr, 4, 0}, {bytes, 3, 4}, {bytes, 4, -1}, {bytes, -1, 0}};
    for (const Case& c : bad) {
        try {
            CEosMemoryStream s(c.buffer, c.capacity, c.length);
            // Reached only when the constructor did not throw, which is what makes a missing
            // exception a failure.
            ADD_FAILURE() << "accepted " << c.capacity << "/" << c.length;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CEosMemoryStream -- Cannot create stream - Arguments error!");
        }
    }
}

TEST(MemoryStream, AppendModeWritesAfterTheOldContent)
{
    // Six of the ten bytes are free behind "abcd", so the six-byte write below fills the buffer
    // exactly.
    uint8_t buffer[10] = {'a', 'b', 'c', 'd'};
    CEosMemoryStream s(buffer, 10, 4);
    ASSERT_EQ(s.Open(kEosModeAppend), 0);
    // While open for append, length and position count from the old end: buffer index 4 is
    // position 0.
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.Tell(), 0);
    // The target would be buffer index 3, the 'd', which lies before the append base.
    EXPECT_EQ(s.Seek(-1, kEosSeekStart), 12040257) << "the old content is out of reach";
    ASSERT_EQ(s.Write("123456", 6), 0);
    // The seventh byte does not fit: nothing written, nothing moved.
    EXPECT_EQ(s.Write("7", 1), 12040204);
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.Tell(), 6);
    EXPECT_EQ(s.Close(), 0);
    // Closing drops the append base, so the length covers the whole content again: 4 old bytes
    // plus 6 new ones.
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "abcd123456");

    ASSERT_EQ(s.Open(kEosModeRead), 0);
    std::vector<uint8_t> all = ReadMemoryRest(&s);
    EXPECT_EQ(std::string(all.begin(), all.end()), "abcd123456");
}

TEST(MemoryStream, WriteThatDoesNotFitChangesNothing)
{
    uint8_t buffer[8] = {};
    CEosMemoryStream s(buffer, 8, 0);
    ASSERT_EQ(s.Open(kEosModeUpdateNew), 0);
    ASSERT_EQ(s.Write("abcdef", 6), 0);
    ASSERT_EQ(s.Seek(4, kEosSeekStart), 0);
    // From position 4, five bytes would end at 9 in a buffer of 8. The write is refused as a whole
    // instead of storing the four bytes that fit.
    EXPECT_EQ(s.Write("WXYZ0", 5), 12040204);
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "abcdef");
    // 4 + 4 equals the capacity of 8, which a write may reach. It overwrites "ef" and extends the
    // length from 6 to 8.
    EXPECT_EQ(s.Write("WXYZ", 4), 0) << "exactly up to the capacity";
    EXPECT_EQ(s.GetLength(), 8);
}

TEST(MemoryStream, SetLengthMustStayBelowTheCapacity)
{
    uint8_t buffer[16] = {};
    CEosMemoryStream s(buffer, 16, 10);
    ASSERT_EQ(s.Open(kEosModeUpdate), 0);
    ASSERT_EQ(s.Seek(9, kEosSeekStart), 0);
    // The limit for SetLength is stricter than for Write: with a capacity of 16, the value 16 is
    // refused and 15 is the largest accepted.
    EXPECT_EQ(s.SetLength(16), 12040179);
    EXPECT_EQ(s.SetLength(-1), 12040179);
    // Growing from 10 to 15 leaves the position at 9, since that still lies within the content.
    EXPECT_EQ(s.SetLength(15), 0);
    EXPECT_EQ(s.GetLength(), 15);
    EXPECT_EQ(s.Tell(), 9);
    EXPECT_EQ(s.SetLength(4), 0);
    EXPECT_EQ(s.Tell(), 4) << "a position beyond the new end moves to it";
    EXPECT_TRUE(s.IsEOF());
}

TEST(MemoryStream, ResultCodes)
{
    uint8_t buffer[8] = {1, 2, 3, 4};
    CEosMemoryStream s(buffer, 8, 4);
    uint8_t out[4];
    int64_t got = 0;
    int32_t v = 0;
    // Closed.
    EXPECT_EQ(s.Read(out, 1, &got), kEosNotOpen);
    EXPECT_EQ(s.Write(out, 1), kEosNotOpen);
    EXPECT_EQ(s.Seek(0, 0), kEosNotOpen);
    EXPECT_EQ(s.Flush(), kEosNotOpen);
    EXPECT_EQ(s.Truncate(), kEosNotOpen);
    EXPECT_EQ(s.SetLength(1), kEosNotOpen);
    EXPECT_EQ(s.PeekByte(&v), kEosNotOpen);
    EXPECT_EQ(s.GetLength(), 4) << "the length is known while closed";
    // Read only.
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    // The refusals for a missing access right have a shared code, while bad read arguments and
    // seeks outside the content answer with codes of this stream kind.
    EXPECT_EQ(s.Write(out, 1), kEosNotWritable);
    EXPECT_EQ(s.Flush(), kEosNotWritable);
    EXPECT_EQ(s.Truncate(), kEosNotWritable);
    EXPECT_EQ(s.SetLength(1), kEosNotWritable);
    EXPECT_EQ(s.Read(nullptr, 1, &got), 12040150);
    EXPECT_EQ(s.Read(out, -1, &got), 12040150);
    // The content is four bytes long and the position is 0, so the next three seeks aim at 5, 5
    // and -5, each just outside the range 0 to 4.
    EXPECT_EQ(s.Seek(5, kEosSeekStart), 12040257);
    EXPECT_EQ(s.Seek(1, kEosSeekEnd), 12040257);
    EXPECT_EQ(s.Seek(-5, kEosSeekCurrent), 12040257);
    // Adding this offset to the length of 4 does not fit in int64_t. The seek has to be refused,
    // not wrapped round to a negative target.
    EXPECT_EQ(s.Seek(INT64_MAX, kEosSeekEnd), 12040257);
    // An unknown origin is told apart from an unreachable target by its own code.
    EXPECT_EQ(s.Seek(0, 3), kEosBadArgument);
    // Asks for 10 bytes although the array holds 4. This works only because the stream has exactly
    // 4 bytes left; giving the stream more content would overrun the array. The count of 4 also
    // shows that the failed seeks left the position at 0.
    EXPECT_EQ(s.Read(out, 10, &got), 0);
    EXPECT_EQ(got, 4);
    // Write only.
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    EXPECT_EQ(s.GetLength(), 0) << "mode 2 empties";
    EXPECT_EQ(s.Read(out, 1, &got), kEosNotReadable);
    EXPECT_EQ(s.PeekByte(&v), kEosNotReadable);
    EXPECT_EQ(s.Write(nullptr, 1), 12040195);
    EXPECT_EQ(s.Write(out, -1), 12040195);
    EXPECT_EQ(s.Flush(), 0);
}

TEST(MemoryStream, CloneSharesTheCallersMemory)
{
    uint8_t buffer[8] = {'a', 'b', 'c'};
    CEosMemoryStream s(buffer, 8, 3);
    // The clone takes over the length of 3 but starts closed, whatever is done with the original
    // afterwards.
    IEosStream* clone = s.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsOpen());
    EXPECT_EQ(clone->GetLength(), 3);
    ASSERT_EQ(clone->Open(kEosModeUpdate), 0);
    // Update mode keeps the content and starts at 0, so this replaces "ab" and leaves the 'c'.
    ASSERT_EQ(clone->Write("XY", 2), 0);
    clone->Discard();  // the caller's buffer stays
    EXPECT_EQ(buffer[0], 'X');
    // The original reads the clone's bytes because both work directly on the same array. Neither
    // owns it, so the array has to outlive both.
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    std::vector<uint8_t> all = ReadMemoryRest(&s);
    EXPECT_EQ(std::string(all.begin(), all.end()), "XYc");
}

// ---------------------------------------------------------------------------
// CEosDynamicMemoryStream

TEST(MemoryStreamGrowable, ChunkSizesDoubleUpTo64K)
{
    // The same 200,000 bytes in one write and in uneven pieces.
    const std::vector<uint8_t> data = MemoryPattern(200000);
    // The pieces cover one big write, a size that splits chunks unevenly (the last piece is 3
    // bytes), one that exactly fills the first chunk, and one that is a byte larger than the
    // biggest chunk. The layout must not depend on how the data arrives.
    for (int64_t piece : {int64_t(200000), int64_t(7), int64_t(1024), int64_t(65537)}) {
        SCOPED_TRACE(piece);
        CEosDynamicMemoryStream s;
        ASSERT_EQ(s.Open(kEosModeWrite), 0);
        for (int64_t at = 0; at < int64_t(data.size()); at += piece)
            ASSERT_EQ(s.Write(data.data() + at, std::min<int64_t>(piece, int64_t(data.size()) - at)), 0);
        // The first eight chunks hold 195,584 bytes together, so the ninth takes the remaining
        // 4,416 of the 200,000.
        const int64_t sizes[] = {1024, 2048, 4096, 8192, 16384, 32768, 65536, 65536, 65536};
        ASSERT_EQ(s.GetChunkCount(), 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(s.GetChunkSize(i), sizes[i]) << i;
        EXPECT_EQ(s.GetLastChunkFill(), 4416);
        EXPECT_EQ(s.GetLength(), 200000);
        EXPECT_EQ(s.Tell(), 200000);
        // Reopening for reading keeps the content and puts the position back to 0.
        ASSERT_EQ(s.Open(kEosModeRead), 0);
        EXPECT_EQ(ReadMemoryRest(&s), data);
    }
}

TEST(MemoryStreamGrowable, AFilledChunkGetsItsSuccessorAtOnce)
{
    CEosDynamicMemoryStream s;
    ASSERT_EQ(s.Open(kEosModeUpdateNew), 0);
    const std::vector<uint8_t> data = MemoryPattern(1024);
    // Exactly the size of the first chunk. The next chunk is added right away, still empty,
    // although no byte needs it yet.
    ASSERT_EQ(s.Write(data.data(), 1024), 0);
    ASSERT_EQ(s.GetChunkCount(), 2);
    EXPECT_EQ(s.GetChunkSize(1), 2048);
    EXPECT_EQ(s.GetLastChunkFill(), 0);
    EXPECT_EQ(s.GetLength(), 1024);
    // Position 1,024 is both the end of the first chunk and the start of the empty second one, and
    // it counts as the end of the stream.
    EXPECT_EQ(s.Seek(1024, kEosSeekStart), 0);
    EXPECT_TRUE(s.IsEOF());
    EXPECT_EQ(s.Seek(1023, kEosSeekStart), 0);
    int32_t v = 0;
    // Reading the last byte of a full chunk moves the position on to the start of the next chunk.
    EXPECT_EQ(s.ReadByte(&v), 0);
    EXPECT_EQ(v, data[1023]);
    EXPECT_EQ(s.Tell(), 1024);
    // At the end ReadByte still succeeds and reports -1 as the value, while SkipByte answers an
    // error code.
    EXPECT_EQ(s.ReadByte(&v), 0);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(s.SkipByte(), 12020408);
}

TEST(MemoryStreamGrowable, SeekCodes)
{
    CEosDynamicMemoryStream s;
    EXPECT_EQ(s.Seek(0, 0), kEosNotOpen);
    ASSERT_EQ(s.Open(kEosModeUpdateNew), 0);
    // Without any chunk only a seek by 0 succeeds.
    EXPECT_EQ(s.Seek(0, kEosSeekEnd), 0);
    EXPECT_EQ(s.Seek(3, kEosSeekStart), 12020344);
    const std::vector<uint8_t> data = MemoryPattern(5000);
    ASSERT_EQ(s.Write(data.data(), 5000), 0);  // chunks 1,024, 2,048, 4,096
    // The third chunk starts at 3,072 and holds 1,928 of its 4,096 bytes. Position 5,001 falls
    // inside the chunk but behind its fill, which has a different code from a target outside all
    // chunks.
    EXPECT_EQ(s.Seek(5001, kEosSeekStart), 12020378) << "in the last chunk beyond its fill";
    // 1,024 + 2,048 + 4,096 = 7,168 is the first position that no chunk covers.
    EXPECT_EQ(s.Seek(7168, kEosSeekStart), 12020372) << "past the last chunk";
    // 5,000 plus this offset overflows int64_t, and still has to be reported as past the end.
    EXPECT_EQ(s.Seek(INT64_MAX, kEosSeekEnd), 12020372);
    EXPECT_EQ(s.Seek(-1, kEosSeekStart), 12020386);
    EXPECT_EQ(s.Seek(INT64_MIN, kEosSeekEnd), 12020386);
    EXPECT_EQ(s.Seek(0, 4), kEosBadArgument);
    EXPECT_EQ(s.Tell(), 5000) << "failed seeks leave the position";
    // Walking across chunk starts in both directions.
    EXPECT_EQ(s.Seek(-4000, kEosSeekCurrent), 0);
    EXPECT_EQ(s.Tell(), 1000);
    // 1,000 + 2,072 = 3,072 lands exactly on the first byte of the third chunk, where an error of
    // one in the chunk walk would show.
    EXPECT_EQ(s.Seek(2072, kEosSeekCurrent), 0);
    EXPECT_EQ(s.Tell(), 3072);
    int32_t v = 0;
    EXPECT_EQ(s.PeekByte(&v), 0);
    EXPECT_EQ(v, data[3072]);
}

TEST(MemoryStreamGrowable, ShortReadStoresAZeroAfterTheBytes)
{
    CEosDynamicMemoryStream s;
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    const std::vector<uint8_t> data = MemoryPattern(1060, 9);
    ASSERT_EQ(s.Write(data.data(), 1060), 0);
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    // Sixty bytes are left from here: 24 in the first chunk and 36 in the second, so the short
    // read also has to join two chunks.
    ASSERT_EQ(s.Seek(1000, kEosSeekStart), 0);
    uint8_t buffer[100];
    // The fill value makes each byte that the read touches visible.
    std::memset(buffer, 0xCC, sizeof buffer);
    int64_t got = 0;
    ASSERT_EQ(s.Read(buffer, 100, &got), 0);
    ASSERT_EQ(got, 60);
    EXPECT_EQ(std::memcmp(buffer, data.data() + 1000, 60), 0);
    EXPECT_EQ(buffer[60], 0);
    EXPECT_EQ(buffer[61], 0xCC) << "only one byte";
    // A count of zero is valid and succeeds, unlike the missing buffer and the negative count that
    // follow.
    EXPECT_EQ(s.Read(buffer, 0, &got), 0);
    EXPECT_EQ(s.Read(nullptr, 1, &got), kEosBadArgument);
    EXPECT_EQ(s.Read(buffer, -1, &got), 12020202);
    EXPECT_EQ(s.Write(buffer, 1), kEosNotWritable);
}

TEST(MemoryStreamGrowable, AppendCountsFromTheOldEnd)
{
    CEosDynamicMemoryStream s;
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    const std::vector<uint8_t> data = MemoryPattern(520);
    ASSERT_EQ(s.Write(data.data(), 500), 0);
    ASSERT_EQ(s.Open(kEosModeAppend), 0);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.GetLength(), 0);
    // Content before the base stays out of reach.
    EXPECT_EQ(s.Seek(-1, kEosSeekStart), 12020386);
    EXPECT_EQ(s.Seek(-1, kEosSeekEnd), 12020386);
    ASSERT_EQ(s.Write(data.data() + 500, 20), 0);
    EXPECT_EQ(s.GetLength(), 20);
    EXPECT_EQ(s.Tell(), 20);
    EXPECT_EQ(s.Seek(-20, kEosSeekCurrent), 0);
    EXPECT_EQ(s.Tell(), 0);
    // Opening for reading counts from the real start again, so the length is 500 + 20.
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    EXPECT_EQ(s.GetLength(), 520);
    EXPECT_EQ(ReadMemoryRest(&s), data);
    // Reopening in mode 2 empties.
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetChunkCount(), 0);
}

TEST(MemoryStreamGrowable, SetLengthCutsAndGrows)
{
    const std::vector<uint8_t> data = MemoryPattern(5000);
    CEosDynamicMemoryStream s;
    ASSERT_EQ(s.Open(kEosModeUpdateNew), 0);
    ASSERT_EQ(s.Write(data.data(), 5000), 0);

    // Cut to 100: reads stop there and the end is there.
    ASSERT_EQ(s.SetLength(100), 0);
    EXPECT_EQ(s.Tell(), 100);
    ASSERT_EQ(s.Rewind(), 0);
    EXPECT_EQ(ReadMemoryRest(&s), std::vector<uint8_t>(data.begin(), data.begin() + 100));
    ASSERT_EQ(s.Seek(0, kEosSeekEnd), 0);
    EXPECT_EQ(s.Tell(), 100);

    // Growing again reads zeros after the cut, not the old bytes.
    ASSERT_EQ(s.SetLength(3000), 0);
    EXPECT_EQ(s.Tell(), 100) << "growing keeps the position";
    // Reads on from 100. The 2,900 bytes up to 3,000 lie where pattern bytes were stored before
    // the cut, so stale content would fail the comparison.
    std::vector<uint8_t> rest = ReadMemoryRest(&s);
    EXPECT_EQ(rest, std::vector<uint8_t>(2900, 0));

    // Cut to 1,024 (a chunk boundary) and write at the end.
    ASSERT_EQ(s.SetLength(5000), 0);
    // Leaves the first chunk exactly full, so the ten bytes written next have to go into a
    // following chunk.
    ASSERT_EQ(s.SetLength(1024), 0);
    ASSERT_EQ(s.Seek(0, kEosSeekEnd), 0);
    ASSERT_EQ(s.Write(data.data(), 10), 0);
    EXPECT_EQ(s.GetLength(), 1034);
    // Setting the length the stream already has is a successful call.
    EXPECT_EQ(s.SetLength(1034), 0);
    EXPECT_EQ(s.SetLength(-1), kEosBadArgument);
    EXPECT_EQ(s.SetLength(0), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_TRUE(s.IsEOF());
}

// Random reads, writes, seeks and cuts checked against a plain byte string.
TEST(MemoryStreamGrowable, AgreesWithAModelUnderRandomOperations)
{
    // The fixed seed makes a failing step repeatable. Adding or removing a draw changes the
    // operations of all later steps.
    std::mt19937 rng(20240611);
    CEosDynamicMemoryStream s;
    ASSERT_EQ(s.Open(kEosModeUpdateNew), 0);
    std::vector<uint8_t> model;
    int64_t pos = 0;
    // The largest request is 69,999 bytes, which leaves room for the zero byte that a short read
    // stores behind its data.
    std::vector<uint8_t> buffer(200000);
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        int op = int(rng() % 5);
        // About one operation in three can be larger than the biggest chunk of 65,536 bytes; the
        // others stay below 1,500. A size of 0 can come up and must be accepted.
        int64_t size = int64_t(rng() % 3) == 0 ? int64_t(rng() % 70000) : int64_t(rng() % 1500);
        if (op == 0) {  // write
            std::vector<uint8_t> bytes = MemoryPattern(size_t(size), unsigned(step));
            ASSERT_EQ(s.Write(bytes.data(), size), 0);
            // Only a write that passes the end makes the model longer; one in the middle replaces
            // bytes and keeps the tail.
            if (pos + size > int64_t(model.size()))
                model.resize(size_t(pos + size));
            std::copy(bytes.begin(), bytes.end(), model.begin() + pos);
            pos += size;
        } else if (op == 1) {  // read
            int64_t got = -1;
            ASSERT_EQ(s.Read(buffer.data(), size, &got), 0);
            // Never negative, since each branch keeps pos between 0 and the size of the model.
            int64_t want = std::min<int64_t>(size, int64_t(model.size()) - pos);
            ASSERT_EQ(got, want);
            ASSERT_EQ(std::memcmp(buffer.data(), model.data() + pos, size_t(want)), 0);
            pos += want;
        } else if (op == 2) {  // seek
            // The added 1 makes the end itself a possible target and avoids a division by zero
            // while the model is empty.
            int64_t target = int64_t(rng() % (model.size() + 1));
            ASSERT_EQ(s.Seek(target - pos, kEosSeekCurrent), 0);
            pos = target;
        } else if (op == 3 && rng() % 4 == 0) {  // cut or grow
            // Lengths up to 2,999 beyond the current one can be drawn, so the step grows as well
            // as cuts. When the second draw of this branch is not 0, the step falls through to the
            // byte-wise read.
            int64_t n = int64_t(rng() % (model.size() + 3000));
            ASSERT_EQ(s.SetLength(n), 0);
            // New model bytes are zeros, matching the rule that a grown stream reads zeros.
            model.resize(size_t(n), 0);
            pos = std::min(pos, n);
        } else {  // byte-wise
            int32_t v = 0;
            ASSERT_EQ(s.ReadByte(&v), 0);
            ASSERT_EQ(v, pos < int64_t(model.size()) ? model[size_t(pos)] : -1);
            if (v >= 0)
                ++pos;
        }
        // Checked after each step, so the trace names the first step at which stream and model
        // part.
        ASSERT_EQ(s.Tell(), pos);
        ASSERT_EQ(s.GetLength(), int64_t(model.size()));
        ASSERT_EQ(s.IsEOF(), pos >= int64_t(model.size()));
    }
    ASSERT_EQ(s.Rewind(), 0);
    EXPECT_EQ(ReadMemoryRest(&s), model);
}

TEST(MemoryStreamGrowable, CloneIsADeepCopy)
{
    const std::vector<uint8_t> data = MemoryPattern(3000);
    CEosDynamicMemoryStream s;
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    ASSERT_EQ(s.Write(data.data(), 3000), 0);
    IEosStream* clone = s.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsOpen());
    EXPECT_EQ(clone->GetLength(), 3000);
    // Update mode starts at 0 and keeps the content, so the write replaces the first seven of the
    // 3,000 bytes.
    ASSERT_EQ(clone->Open(kEosModeUpdate), 0);
    ASSERT_EQ(clone->Write("changed", 7), 0);
    ASSERT_EQ(clone->Rewind(), 0);
    std::vector<uint8_t> want = data;
    std::memcpy(want.data(), "changed", 7);
    EXPECT_EQ(ReadMemoryRest(clone), want);
    clone->Discard();

    ASSERT_EQ(s.Open(kEosModeRead), 0);
    EXPECT_EQ(ReadMemoryRest(&s), data) << "the original is untouched";
}

TEST(MemoryStreamGrowable, ClosedAndEmptyStates)
{
    CEosDynamicMemoryStream s;
    int32_t v = 0;
    EXPECT_EQ(s.Tell(), -1);
    EXPECT_TRUE(s.IsEOF());
    EXPECT_EQ(s.Write("a", 1), kEosNotOpen);
    EXPECT_EQ(s.SkipByte(), kEosNotOpen);
    EXPECT_EQ(s.PeekByte(&v), kEosNotOpen);
    EXPECT_EQ(s.SetLength(4), kEosNotOpen);
    EXPECT_EQ(s.Truncate(), kEosNotOpen);
    // Flush succeeds even while closed, where the stream over a caller's buffer answers
    // kEosNotOpen.
    EXPECT_EQ(s.Flush(), 0);
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.ReadByte(&v), 0);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(s.SkipByte(), 0) << "nothing to skip past without chunks";
    // The access right is checked before the arguments: the same null buffer gives 12020260 once
    // the stream is writable.
    EXPECT_EQ(s.Write(nullptr, 1), kEosNotWritable);
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    EXPECT_EQ(s.Write(nullptr, 1), 12020260);
    EXPECT_EQ(s.Write("a", -1), 12020260);
    EXPECT_EQ(s.Write("a", 0), 0);
    // A zero-length write succeeds without creating the first chunk.
    EXPECT_EQ(s.GetChunkCount(), 0);
}

// ---------------------------------------------------------------------------
// CEosReadOnlySubStream

IEosStream* MemoryInner(std::vector<uint8_t>& buffer)
{
    // Length and capacity both cover the whole vector, and the stream is made closed. The vector
    // must outlive the stream and keep its storage; the sub-range that receives the pointer takes
    // ownership.
    return new CEosMemoryStream(buffer.data(), int64_t(buffer.size()), int64_t(buffer.size()));
}

TEST(MemoryStreamSubRange, WindowBeyondTheInnerEnd)
{
    std::vector<uint8_t> bytes = MemoryPattern(12);
    // The window covers inner bytes 10 to 14, but the inner stream ends after byte 11.
    CEosReadOnlySubStream sub(MemoryInner(bytes), 10, 5);
    ASSERT_EQ(sub.Open(kEosModeRead), 0);
    // The length is the size the window was given, not what the inner stream can deliver, and it
    // stays 5 after the short read.
    EXPECT_EQ(sub.GetLength(), 5);
    EXPECT_EQ(sub.Tell(), 0);
    uint8_t out[10];
    int64_t got = 0;
    ASSERT_EQ(sub.Read(out, 10, &got), 0);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(out[0], bytes[10]);
    EXPECT_EQ(out[1], bytes[11]);
    EXPECT_EQ(sub.GetLength(), 5);
    // The end is reported after 2 of the 5 bytes, because the inner stream has run out.
    EXPECT_TRUE(sub.IsEOF());
    // The window's end maps to inner position 10 + 5 = 15. The code is the one the inner memory
    // stream uses for a seek past its end.
    EXPECT_EQ(sub.Seek(0, kEosSeekEnd), 12040257) << "the inner stream has no byte 15";
}

TEST(MemoryStreamSubRange, ReadsSeeksAndPeeksStayInTheWindow)
{
    std::vector<uint8_t> bytes = MemoryPattern(100);
    CEosReadOnlySubStream sub(MemoryInner(bytes), 20, 30);
    EXPECT_EQ(sub.Tell(), -1);
    ASSERT_EQ(sub.Open(kEosModeRead), 0);
    EXPECT_FALSE(sub.IsEOF());
    int32_t v = 0;
    EXPECT_EQ(sub.PeekByte(&v), 0);
    // Window position 0 is inner position 20.
    EXPECT_EQ(v, bytes[20]);
    std::vector<uint8_t> all = ReadMemoryRest(&sub);
    EXPECT_EQ(all, std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 50));
    EXPECT_EQ(sub.Tell(), 30);
    EXPECT_EQ(sub.PeekByte(&v), 0);
    EXPECT_EQ(v, -1);

    // 30 - 5 = 25, which is inner byte 45; reading it moves the position to 26.
    EXPECT_EQ(sub.Seek(-5, kEosSeekEnd), 0);
    EXPECT_EQ(sub.Tell(), 25);
    EXPECT_EQ(sub.ReadByte(&v), 0);
    EXPECT_EQ(v, bytes[45]);
    // 26 - 27 gives -1. Inner byte 19 exists, but it lies outside the window.
    EXPECT_EQ(sub.Seek(-27, kEosSeekCurrent), 12050199);
    EXPECT_EQ(sub.Seek(31, kEosSeekStart), 12050199);
    EXPECT_EQ(sub.Seek(-1, kEosSeekStart), 12050199);
    EXPECT_EQ(sub.Seek(0, 5), kEosBadArgument);
    EXPECT_EQ(sub.Tell(), 26);
    ASSERT_EQ(sub.Rewind(), 0);
    EXPECT_EQ(sub.Tell(), 0);
    EXPECT_EQ(sub.SkipByte(), 0);
    EXPECT_EQ(sub.Tell(), 1);
    EXPECT_EQ(sub.Read(nullptr, 1, nullptr), kEosBadArgument);
}

TEST(MemoryStreamSubRange, ReadOnlyInEveryWay)
{
    std::vector<uint8_t> bytes = MemoryPattern(16);
    CEosReadOnlySubStream sub(MemoryInner(bytes), 0, 16);
    // The modes 2 to 6 are refused and the sub-range stays closed.
    for (int mode : {2, 3, 4, 5, 6})
        EXPECT_EQ(sub.Open(mode), kEosBadMode) << mode;
    EXPECT_FALSE(sub.IsOpen());
    ASSERT_EQ(sub.Open(kEosModeRead), 0);
    EXPECT_EQ(sub.GetKind(), kEosKindSubStream);
    EXPECT_EQ(sub.GetAccess(), kEosAccessRead);
    EXPECT_TRUE(sub.IsRandomAccess());
    EXPECT_EQ(sub.Write("a", 1), kEosNotAvailable);
    EXPECT_EQ(sub.WriteByte('a'), kEosNotAvailable);
    EXPECT_EQ(sub.Truncate(), kEosNotAvailable);
    EXPECT_EQ(sub.Flush(), kEosNotAvailable);
    EXPECT_EQ(sub.SetLength(3), kEosNotAvailable);
    for (int access : {0, 2})
        EXPECT_EQ(sub.SetAccess(access), kEosFailure);
    EXPECT_FALSE(sub.SupportsAccess(0));
    EXPECT_EQ(sub.SetAccess(kEosAccessRead), 0);
    EXPECT_EQ(sub.Close(), 0);
    EXPECT_EQ(sub.SetAccess(kEosAccessRead), 12040266) << "the closed inner stream's answer";
    uint8_t out[4];
    int64_t got = 0;
    EXPECT_EQ(sub.Read(out, 4, &got), kEosNotOpen);
    EXPECT_EQ(sub.Seek(0, 0), kEosNotOpen);
}

TEST(MemoryStreamSubRange, ConstructionTakesTheInnerStreamOver)
{
    std::vector<uint8_t> bytes = MemoryPattern(16);
    // A negative offset, a negative length, and an offset whose sum with the length overflows
    // int64_t.
    const int64_t bad[][2] = {{-1, 4}, {0, -1}, {INT64_MAX, 1}};
    for (const auto& b : bad) {
        try {
            // Nothing here deletes the inner stream of a refused construction, since the
            // constructor owns it from the call on. The factory test for decorators counts that
            // release with a FakeStream.
            CEosReadOnlySubStream sub(MemoryInner(bytes), b[0], b[1]);
            ADD_FAILURE() << "accepted " << b[0] << "/" << b[1];
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "CEosReadOnlySubStream -- Cannot Decorate Stream -- Invalid argument!");
        }
    }
    EXPECT_THROW(CEosReadOnlySubStream(nullptr, 0, 1), std::runtime_error);

    // An open inner stream is closed when it is taken over.
    IEosStream* inner = MemoryInner(bytes);
    ASSERT_EQ(inner->Open(kEosModeRead), 0);
    CEosReadOnlySubStream sub(inner, 4, 4);
    EXPECT_FALSE(inner->IsOpen());
    ASSERT_EQ(sub.Open(kEosModeRead), 0);
    EXPECT_TRUE(inner->IsOpen());
    EXPECT_EQ(sub.Close(), 0);
    EXPECT_FALSE(inner->IsOpen());

    // A clone has its own inner clone over the same bytes.
    IEosStream* clone = sub.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsOpen());
    ASSERT_EQ(clone->Open(kEosModeRead), 0);
    EXPECT_EQ(ReadMemoryRest(clone), std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8));
    // Opening the clone leaves this inner stream closed, which shows that the two do not share
    // one.
    EXPECT_FALSE(inner->IsOpen());
    clone->Discard();
}

}  // namespace
