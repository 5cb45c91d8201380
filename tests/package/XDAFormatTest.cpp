// Entry names, the package header, exact reads and writes, version records
// and directory nodes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/EosMemoryStream.h"
#include "package/xda/XDAFormat.h"
#include "package/xda/XDANode.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

// Expected is compared only when rc is 0, so the rows that expect an error carry an empty string
// there as filler.
struct NameCase {
    const wchar_t* path;
    const wchar_t* expected;
    int rc;
};

// Each row is resolved against the base "/", so a path without a leading separator gains one: "x"
// becomes "/x".
TEST(XDAFormat, NormalizeEntryPathTable)
{
    // The rows pin these rules: backslashes count as separators, runs of separators collapse, "."
    // disappears and ".." drops the name before it, so "/a/bc/../d" loses "bc" and gives "/a/d". A
    // trailing separator or a final "." leaves a path ending in "/". A space is accepted inside a
    // name and at the very end of the path, but not next to a separator, as in "/a /b" or "/ a".
    // Code 5050 marks a malformed path, while 10040240 marks a ".." that would climb above the
    // root.
    const NameCase cases[] = {
        {L"a\\b//c", L"/a/b/c", 0},
        {L"/a/./b", L"/a/b", 0},
        {L"/a/bc/../d", L"/a/d", 0},
        {L"x", L"/x", 0},
        {L"/a/", L"/a/", 0},
        {L"/a/.", L"/a/", 0},
        {L"/a/..", L"/", 0},
        {L"\\", L"/", 0},
        {L"/a/b/../../c/", L"/c/", 0},
        {L"/a/...", L"/a/...", 0},
        {L"/a b/c d", L"/a b/c d", 0},
        {L"/", L"/", 0},
        {L"/Doc_1/res/part12.bin", L"/Doc_1/res/part12.bin", 0},
        {L"/.a/b./..c/d../a..b", L"/.a/b./..c/d../a..b", 0},
        {L"/a/b ", L"/a/b ", 0},
        {L"//a", L"/a", 0},
        {L"/a//", L"/a/", 0},
        {L"/a\\b", L"/a/b", 0},
        {L"/a/b/.", L"/a/b/", 0},
        {L"/a/../b.bin", L"/b.bin", 0},
        {L"/./a", L"/a", 0},
        {L"", L"", 5050},
        {L"/a /b", L"", 5050},
        {L"/ a", L"", 5050},
        {L"/a\\ b", L"", 5050},
        {L"/a:b", L"", 5050},
        {L"/a*b", L"", 5050},
        {L"/a?b", L"", 5050},
        {L"/a|b", L"", 5050},
        {L"/a<b", L"", 5050},
        {L"/a>b", L"", 5050},
        {L"/a\"b", L"", 5050},
        {L"/a\tb", L"", 5050},
        {L"/a\nb", L"", 5050},
        {L"/a\rb", L"", 5050},
        {L"/..", L"", 10040240},
        {L"/a/../..", L"", 10040240},
        {L"../x", L"", 10040240},
    };
    for (const NameCase& c : cases) {
        // The output starts non-empty so that a call that appends to it instead of replacing it is
        // caught.
        std::wstring out = L"left over";
        EXPECT_EQ(c.rc, NormalizeEntryPath(out, c.path, L"/")) << xdatest::Narrow(c.path);
        if (c.rc == 0) {
            EXPECT_EQ(std::wstring(c.expected), out) << xdatest::Narrow(c.path);
        }
    }
}

TEST(XDAFormat, NormalizeEntryPathLengthLimit)
{
    std::wstring out;
    // The limit counts the leading separator: 1 + 1022 = 1023 characters pass, and 1 + 1023 = 1024
    // fail.
    const std::wstring longest = L"/" + std::wstring(1022, L'a');
    EXPECT_EQ(0, NormalizeEntryPath(out, longest.c_str(), L"/"));
    EXPECT_EQ(longest, out);
    const std::wstring tooLong = L"/" + std::wstring(1023, L'a');
    EXPECT_EQ(5050, NormalizeEntryPath(out, tooLong.c_str(), L"/"));
    // The base counts towards the length of a relative path.
    const std::wstring relative(1023, L'a');
    EXPECT_EQ(5050, NormalizeEntryPath(out, relative.c_str(), L"/"));
}

// Returns the whole stream, even right after a write has moved its position to the end. The buffer
// is allocated by the read and must be released here with delete[]. The check is an EXPECT because
// a fatal gtest assertion cannot be used in a function that returns a value.
Bytes StreamBytes(IEosStream* stream)
{
    uint8_t* data = nullptr;
    int64_t length = 0;
    EXPECT_EQ(kEosOK, ReadEosStreamToBuffer(stream, &data, &length));
    Bytes bytes(data, data + length);
    delete[] data;
    return bytes;
}

TEST(XDAFormat, HeaderWritesTheLayoutAndReadsItBack)
{
    for (int width : {2, 4, 8}) {
        CEosDynamicMemoryStream stream;
        ASSERT_EQ(kEosOK, stream.Open(kEosModeUpdateNew));
        __XDA_HEADER header(width);
        // The smallest offset accepted for a header of this width: 22 fixed bytes plus the offset
        // field itself, so 26 for width 4.
        header.firstBlock = 22 + width;
        header.blockCount = 7;
        ASSERT_EQ(0, header.Write(&stream));
        const Bytes bytes = StreamBytes(&stream);
        ASSERT_EQ(static_cast<size_t>(22 + width), bytes.size());
        // The expected text contains zero bytes, so it is compared by explicit length. It covers
        // the magic, ten zero bytes, the version with its major byte first at 14, the block count
        // as four little-endian bytes at 16, and a zero at 20.
        EXPECT_EQ(0, std::memcmp(bytes.data(), "@XDA\0\0\0\0\0\0\0\0\0\0\x01\x01\x07\0\0\0\0", 21));
        EXPECT_EQ(width, bytes[21]);
        EXPECT_EQ(static_cast<uint64_t>(22 + width), xdatest::LE(bytes, 22, width));

        __XDA_HEADER read;
        ASSERT_EQ(0, read.Read(&stream));
        EXPECT_EQ(0x101, read.version);
        EXPECT_EQ(width, read.width);
        EXPECT_EQ(7u, read.blockCount);
        EXPECT_EQ(22 + width, read.firstBlock);
    }
}

// Header bytes patched into a valid version-1.1 header of width 4.
struct HeaderCase {
    const char* what;
    // Offset at which patch overwrites the valid header; an empty patch changes nothing.
    size_t at;
    std::vector<uint8_t> patch;
    size_t keep;  // bytes kept (0: all)
    int rc;
};

TEST(XDAFormat, HeaderReadChecks)
{
    // The first three rows show what a reader must tolerate, the rest what it must refuse. An
    // offset of 25 is refused because a width-4 header ends at 22 + 4 = 26. Keeping 20 bytes cuts
    // the fixed part, while keeping 24 leaves only two of the four offset bytes; both answer 5003.
    const HeaderCase cases[] = {
        {"reserved bytes 4 to 13 are not examined", 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 0},
        {"width byte 0 reads as 4", 21, {0}, 0, 0},
        {"version 1.0", 14, {1, 0}, 0, 0},
        {"magic", 0, {'@', 'X', 'D', 'B'}, 0, 5000},
        {"version 1.2", 14, {1, 2}, 0, 5001},
        {"version 2.1", 14, {2, 1}, 0, 5001},
        {"reserved byte 20", 20, {1}, 0, 5002},
        {"width 3", 21, {3}, 0, 5002},
        {"first block inside the header", 22, {25, 0, 0, 0}, 0, 5002},
        {"short", 0, {}, 20, 5003},
        {"short offset", 0, {}, 24, 5003},
    };
    for (const HeaderCase& c : cases) {
        // A valid header of 26 bytes: two blocks, width 4 at byte 21 and the first block at 26.
        Bytes bytes = {'@', 'X', 'D', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 4, 26, 0, 0, 0};
        std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<long>(c.at));
        if (c.keep)
            bytes.resize(c.keep);
        CEosMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()),
                                static_cast<int64_t>(bytes.size()));
        ASSERT_EQ(kEosOK, stream.Open(kEosModeRead));
        __XDA_HEADER header;
        EXPECT_EQ(c.rc, header.Read(&stream)) << c.what;
        if (c.rc == 0) {
            EXPECT_EQ(4, header.width) << c.what;
        }
    }

    // A stored width 0 is written back as 4.
    Bytes zeroWidth = {'@', 'X', 'D', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // This header also has no blocks and a first block offset of 0, which is accepted although a
    // non-zero offset inside the header is not.
    CEosMemoryStream in(zeroWidth.data(), 26, 26);
    ASSERT_EQ(kEosOK, in.Open(kEosModeRead));
    __XDA_HEADER header;
    ASSERT_EQ(0, header.Read(&in));
    CEosDynamicMemoryStream out;
    ASSERT_EQ(kEosOK, out.Open(kEosModeUpdateNew));
    ASSERT_EQ(0, header.Write(&out));
    EXPECT_EQ(4, StreamBytes(&out)[21]);
}

TEST(XDAFormat, HeaderUpdateAndVersion)
{
    CEosDynamicMemoryStream stream;
    ASSERT_EQ(kEosOK, stream.Open(kEosModeUpdateNew));
    // Width 2 makes the header 22 + 2 = 24 bytes long, so 24 is the lowest offset that Update
    // takes below.
    __XDA_HEADER header(2);
    ASSERT_EQ(0, header.Write(&stream));
    EXPECT_EQ(10030145, header.Update(&stream, 1, 23));  // inside the 24-byte header
    ASSERT_EQ(0, header.Update(&stream, 3, 24));
    ASSERT_EQ(0, header.Update(&stream, 4, -1));  // count only
    Bytes bytes = StreamBytes(&stream);
    // The count is that of the last update, and the offset is still 24 because -1 left the stored
    // one alone.
    EXPECT_EQ(4u, xdatest::LE(bytes, 16, 4));
    EXPECT_EQ(24u, xdatest::LE(bytes, 22, 2));
    // A W-byte field takes no value it cannot hold.
    EXPECT_EQ(5005, header.Update(&stream, 1, 70000));

    // A refused version leaves the field as it was.
    EXPECT_EQ(10030090, header.SetVersion(0x102));
    EXPECT_EQ(0x101, header.version);
    // Assigned directly, since SetVersion would refuse it; this lets Update and Write meet an
    // unsupported version, which each answers with its own code.
    header.version = 0x200;
    EXPECT_EQ(10030142, header.Update(&stream, 1, 0));
    EXPECT_EQ(10030110, header.Write(&stream));
    EXPECT_EQ(0, header.SetVersion(0x100));
}

TEST(XDAFormat, ExactReadsAndWrites)
{
    uint8_t bytes[4] = {1, 2, 3, 4};
    CEosMemoryStream stream(bytes, 4, 4);
    ASSERT_EQ(kEosOK, stream.Open(kEosModeRead));
    uint8_t out[8] = {};
    EXPECT_EQ(5, ReadExact(nullptr, out, 8, 1));
    // The third argument is the room in the buffer and the fourth the bytes wanted. A zero count,
    // or a count above the room, is refused before anything is consumed: the next successful read
    // still starts at the first byte, which is why out[2] is 3.
    EXPECT_EQ(10040150, ReadExact(&stream, out, 8, 0));
    EXPECT_EQ(10040150, ReadExact(&stream, out, 2, 3));
    EXPECT_EQ(0, ReadExact(&stream, out, 8, 3));
    EXPECT_EQ(3, out[2]);
    EXPECT_EQ(10040152, ReadExact(&stream, out, 8, 2));  // one byte left

    EXPECT_EQ(10040160, WriteExact(&stream, bytes, 4, 0));
    EXPECT_EQ(5, WriteExact(nullptr, bytes, 4, 1));
    EXPECT_EQ(6003, WriteExact(&stream, bytes, 4, 1));  // read-only: the stream's own code passes
}

TEST(XDAFormat, EntryItemCodes)
{
    __XDA_ENTRYITEM item;
    // Eight codes fill the item, so index 7 is the last readable one and a ninth code must throw.
    for (int i = 0; i < 8; ++i)
        item.AddCode(static_cast<uint8_t>(i + 1));
    EXPECT_EQ(8, item.GetCode(7));
    // Caught by hand because the message is checked as well as the type. FAIL returns from the
    // test instead of throwing, so the handler cannot hide it.
    try {
        item.GetCode(8);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ("Exceed max allowed ECS count.", error.what());
    }
    EXPECT_THROW(item.AddCode(9), std::out_of_range);
}

TEST(XDAFormat, NameTextIsStrictUTF8)
{
    std::wstring out;
    // One character each of two, three and four bytes, after two ASCII ones.
    const char* good = "/a\xc3\xa9\xe5\x90\x8d\xf0\x9f\x98\x80";
    EXPECT_TRUE(XDADecodeUTF8(good, std::strlen(good), out));
    EXPECT_EQ(std::wstring(L"/a\u00e9\u540d\U0001F600"), out);
    // In order: an overlong form of "/", an encoded surrogate, a value above U+10FFFF, a sequence
    // cut short and a lone continuation byte.
    const char* bad[] = {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe5\x90", "\x80"};
    for (const char* text : bad)
        EXPECT_FALSE(XDADecodeUTF8(text, std::strlen(text), out)) << text;
    std::string bytes;
    EXPECT_TRUE(XDAEncodeUTF8(L"/\u540d", bytes));
    EXPECT_EQ("/\xe5\x90\x8d", bytes);
    // Encoding is as strict as decoding: a lone surrogate has no UTF-8 form.
    EXPECT_FALSE(XDAEncodeUTF8(std::wstring(1, static_cast<wchar_t>(0xD800)), bytes));
}

// ---- Directory nodes ----

TEST(XDANode, AddFindRemoveAndPaths)
{
    CEosXDANode root(L"/", nullptr, true);
    CUnicodeString path;
    root.GetPath(path);
    EXPECT_EQ(CUnicodeString(L"/"), path);
    EXPECT_TRUE(root.IsRoot());
    EXPECT_EQ(nullptr, root.GetParent());

    IEosNode* a = nullptr;
    IEosNode* b = nullptr;
    IEosNode* file = nullptr;
    ASSERT_EQ(0, root.AddDirectory(L"a", &a));
    ASSERT_EQ(0, a->AddDirectory(L"b", &b));
    ASSERT_EQ(0, b->AddFile(L"c.xml", &file));
    EXPECT_FALSE(a->IsRoot());
    // A file's path ends with its name, while a directory's path ends with "/", as the next check
    // on b shows.
    file->GetPath(path);
    EXPECT_EQ(CUnicodeString(L"/a/b/c.xml"), path);
    b->GetPath(path);
    EXPECT_EQ(CUnicodeString(L"/a/b/"), path);

    IEosNode* again = nullptr;
    // Adding is repeatable: a name already present as the same kind succeeds and hands back the
    // existing node. AddFile refuses a name held by a directory, but AddDirectory does not check
    // the kind, so callers cannot assume that the node they get is a directory.
    EXPECT_EQ(0, b->AddFile(L"c.xml", &again));
    EXPECT_EQ(file, again);  // the existing file
    EXPECT_EQ(5051, a->AddFile(L"b", &again));  // a directory of that name
    EXPECT_EQ(0, b->AddDirectory(L"c.xml", &again));
    EXPECT_EQ(file, again);  // any existing child is returned
    EXPECT_EQ(5051, root.AddFile(L"", &again));
    EXPECT_EQ(5051, root.AddDirectory(L"", &again));

    // Removing an absent name counts as success; only an empty name is an error.
    EXPECT_EQ(0, root.RemoveChild(L"missing"));
    EXPECT_EQ(5052, root.RemoveChild(L""));
    EXPECT_EQ(0, root.RemoveChild(L"a"));  // the whole subtree goes
    EXPECT_FALSE(root.HasChildren());
    EXPECT_EQ(nullptr, root.FindChild(L"a"));
}

TEST(XDANode, ChildrenEnumerateInAddedOrder)
{
    CEosXDANode root(L"/", nullptr, true);
    // The names are deliberately unsorted, so an enumeration in sorted order would fail. Passing
    // null for the new node is allowed when the caller does not need it.
    for (const wchar_t* name : {L"b.xml", L"a.xml", L"c.xml"})
        ASSERT_EQ(0, root.AddFile(name, nullptr));
    std::vector<std::wstring> names;
    // The cursor lives in the parent node, so two loops over the same node would disturb each
    // other.
    for (IEosNode* child = root.FirstChild(); child; child = root.NextChild())
        names.emplace_back(child->GetName());
    EXPECT_EQ((std::vector<std::wstring>{L"b.xml", L"a.xml", L"c.xml"}), names);
    EXPECT_NE(nullptr, root.FindChild(L"a.xml"));

    // Adding or removing resets the cursor.
    root.FirstChild();
    root.NextChild();
    ASSERT_EQ(0, root.RemoveChild(L"b.xml"));
    // After a reset NextChild yields the first remaining child. The cursor stood on a.xml before
    // the removal, so without the reset this would move on to c.xml.
    IEosNode* next = root.NextChild();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(std::wstring(L"a.xml"), next->GetName());
}

}  // namespace
}  // namespace xdatest
