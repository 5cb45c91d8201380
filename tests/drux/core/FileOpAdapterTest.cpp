// The adapters between the kit's file-operation callbacks and engine
// streams, in both directions.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKFileOp.h"
#include "drux/core/XEKFileOp2Stream.h"

#include <memory>

namespace {

using druxgen::MemoryFileOp;

std::vector<uint8_t> Digits()
{
    return {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
}

TEST(FileOp2Stream, WithoutACallbackEveryOperationSaysSo)
{
    CXEKFileOp2Stream stream(nullptr);
    uint8_t byte = 0;
    int32_t value = 0;
    int64_t count = 0;
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(-1, stream.GetLength());
    EXPECT_EQ(-1, stream.Tell());
    EXPECT_FALSE(stream.IsEOF());
    EXPECT_EQ(kEosAccessRead, stream.GetAccess());
    EXPECT_EQ(nullptr, stream.Clone());
    EXPECT_EQ(0, stream.Close());
    const struct {
        int got;
        int expected;
    } codes[] = {
        {stream.Open(kEosModeRead), kXEKOpNoCallbackOpen},
        {stream.Truncate(), kXEKOpNoCallbackTruncate},
        {stream.Rewind(), kXEKOpNoCallbackRewind},
        {stream.ReadByte(&value), kXEKOpNoCallbackReadByte},
        {stream.Read(&byte, 1, &count), kXEKOpNoCallbackRead},
        {stream.Write(&byte, 1), kXEKOpNoCallbackWrite},
        {stream.WriteByte(1), kXEKOpNoCallbackWrite},
        {stream.Flush(), kXEKOpNoCallbackFlush},
        {stream.Seek(0, kEosSeekStart), kXEKOpNoCallbackSeek},
        {stream.SetAccess(kEosAccessRead), kXEKOpNoCallbackSetAccess},
        {stream.PeekByte(&value), kXEKOpNoCallbackReadByte},
        {stream.SetLength(3), kEosNotOnDecorator},
    };
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i)
        EXPECT_EQ(codes[i].expected, codes[i].got) << "operation " << i;
}

TEST(FileOp2Stream, ReadsSeeksAndReportsTheEnd)
{
    MemoryFileOp callback(Digits());
    {
        CXEKFileOp2Stream stream(&callback);
        ASSERT_EQ(0, stream.Open(kEosModeRead));
        EXPECT_EQ(0, callback.GetCounts().WritableOpens);
        EXPECT_EQ(0, stream.GetKind());
        EXPECT_EQ(10, stream.GetLength());
        EXPECT_EQ(0, stream.Seek(-3, kEosSeekEnd));
        char buffer[8] = {};
        int64_t count = 0;
        ASSERT_EQ(0, stream.Read(buffer, 8, &count));
        EXPECT_EQ(3, count);
        EXPECT_EQ(std::string("789"), std::string(buffer, 3));
        EXPECT_TRUE(stream.IsEOF());
        int32_t value = 0;
        EXPECT_EQ(0, stream.ReadByte(&value));
        EXPECT_EQ(-1, value);

        EXPECT_EQ(0, stream.PeekByte(&value));
        EXPECT_EQ(-1, value);

        // A peek leaves the position where it was (the binary-XML reader
        // peeks at every token).
        EXPECT_EQ(0, stream.Rewind());
        EXPECT_EQ(0, stream.SkipByte());
        EXPECT_EQ(0, stream.PeekByte(&value));
        EXPECT_EQ('1', value);
        EXPECT_EQ(1, stream.Tell());
        EXPECT_EQ(0, stream.ReadByte(&value));
        EXPECT_EQ('1', value);
        EXPECT_EQ(kEosNotAvailable, stream.Seek(0, 3));
        EXPECT_EQ(kXEKOpSeekFailed, stream.Seek(-1, kEosSeekStart));
        EXPECT_EQ(2, stream.Tell());

        // Every mode but read asks for writing.
        ASSERT_EQ(0, stream.Open(kEosModeUpdate));
        EXPECT_EQ(1, callback.GetCounts().WritableOpens);
    }
    // The adapter closes the callback but leaves it to its owner.
    EXPECT_EQ(1, callback.GetCounts().Closes);
    EXPECT_EQ(0, callback.GetCounts().Destroyed);
}

TEST(FileOp2Stream, AReadOnlyCallbackIsNeverWritten)
{
    MemoryFileOp callback(Digits(), true);
    CXEKFileOp2Stream stream(&callback);
    EXPECT_EQ(kXEKOpOpenRefused, stream.Open(kEosModeUpdate));
    ASSERT_EQ(0, stream.Open(kEosModeRead));
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(kEosAccessRead, stream.GetAccess());
    EXPECT_EQ(kXEKOpWriteReadOnly, stream.Write("x", 1));
    EXPECT_EQ(kXEKOpWriteReadOnly, stream.WriteByte('x'));
    EXPECT_EQ(kXEKOpFlushReadOnly, stream.Flush());
    EXPECT_EQ(kXEKOpTruncateReadOnly, stream.Truncate());
    EXPECT_EQ(0, callback.GetCounts().Writes);
    EXPECT_EQ(0, stream.SetAccess(kEosAccessRead));
    EXPECT_EQ(kXEKOpSetAccessReadOnly, stream.SetAccess(kEosAccessReadWrite));
    EXPECT_TRUE(stream.SupportsAccess(kEosAccessWrite));
    EXPECT_FALSE(stream.SupportsAccess(3));
}

TEST(FileOp2Stream, WritesAreWholeOrFail)
{
    MemoryFileOp callback(Digits());
    CXEKFileOp2Stream stream(&callback);
    ASSERT_EQ(0, stream.Open(kEosModeUpdate));
    EXPECT_EQ(kEosAccessReadWrite, stream.GetAccess());
    ASSERT_EQ(0, stream.Seek(2, kEosSeekStart));
    EXPECT_EQ(0, stream.Write("ab", 2));
    EXPECT_EQ(0, stream.WriteByte('c'));
    EXPECT_EQ(0, stream.Flush());
    EXPECT_EQ("01abc56789", std::string(callback.Bytes().begin(), callback.Bytes().end()));

    // A callback that takes only part of the bytes has lost the rest.
    callback.WriteLimit = 1;
    EXPECT_EQ(kXEKOpWriteFailed, stream.Write("xyz", 3));
    callback.FlushResult = 3;
    EXPECT_EQ(kXEKOpFlushFailed, stream.Flush());
    // Truncating rewinds and flushes; it does not shorten anything.
    EXPECT_EQ(kXEKOpFlushFailed, stream.Truncate());
    callback.FlushResult = 0;
    EXPECT_EQ(0, stream.Truncate());
    EXPECT_EQ(0, stream.Tell());
    EXPECT_EQ(10, stream.GetLength());
}

TEST(FileOp2Stream, AClonedStreamOwnsItsCallbackClone)
{
    MemoryFileOp callback(Digits());
    CXEKFileOp2Stream stream(&callback);
    std::unique_ptr<IEosStream> clone(stream.Clone());
    ASSERT_NE(nullptr, clone);
    ASSERT_EQ(0, clone->Open(kEosModeRead));
    ASSERT_EQ(0, clone->Seek(9, kEosSeekStart));
    int32_t value = 0;
    EXPECT_EQ(0, clone->ReadByte(&value));
    EXPECT_EQ('9', value);
    EXPECT_EQ(0, stream.Tell());
    clone.reset();
    EXPECT_EQ(1, callback.GetCounts().Destroyed);

    callback.CanClone = false;
    EXPECT_EQ(nullptr, stream.Clone());
}

TEST(Stream2FileOp, IsAlwaysReadOnly)
{
    IEosStream* inner = nullptr;
    ASSERT_EQ(kEosOK, CreateEosStream(&inner, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    ASSERT_EQ(kEosOK, inner->Write("0123456789", 10));
    inner->Close();
    CXEKStream2FileOp callback(inner, true);
    EXPECT_EQ(nullptr, callback.Clone());
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        ASSERT_TRUE(callback.Open(readOnly));
        EXPECT_TRUE(callback.IsReadOnly());
        EXPECT_EQ(-1, callback.Write("x", 1));
        EXPECT_EQ(0, callback.Flush());
        EXPECT_EQ(10, callback.GetSize());
        EXPECT_EQ(7, callback.Seek(-3, 2));
        char buffer[4] = {};
        EXPECT_EQ(3, callback.Read(buffer, 4));
        EXPECT_EQ(std::string("789"), std::string(buffer, 3));
        EXPECT_EQ(-1, callback.Seek(0, 3));
        EXPECT_EQ(-1, callback.Seek(-1, 0));
        callback.Close();
    }

    CXEKStream2FileOp none(nullptr, false);
    char byte = 0;
    EXPECT_FALSE(none.Open(true));
    EXPECT_EQ(-1, none.GetSize());
    EXPECT_EQ(-1, none.Tell());
    EXPECT_EQ(-1, none.Read(&byte, 1));
    EXPECT_EQ(-1, none.Seek(0, 0));
}

}  // namespace
