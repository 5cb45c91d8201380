// Packages written by the independent oracle (tools/xda-fixtures) are read
// here, and packages the container writes are compared byte for byte with
// what the oracle writes for the same content.
#include <gtest/gtest.h>

#include "package/xda/XDANode.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

const std::string kDocument = [] {
    std::string text = "<doc>";
    for (int i = 0; i < 40; ++i)
        text += "<p>lorem ipsum dolor sit amet</p>";
    return text + "</doc>";
}();

class XDAOracle : public ::testing::Test {
protected:
    int Open(const char* fixture, int revision = 0)
    {
        const std::wstring path = Wide(FixturePath(fixture));
        return revision ? c->OpenFileRevision(path.c_str(), revision) : c->OpenFile(path.c_str(), true);
    }

    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
};

TEST_F(XDAOracle, ReadsWidthFourPlainTables)
{
    ASSERT_EQ(0, Open("xda_oracle_w4.xda"));
    EXPECT_EQ(0x101, c->GetVersion());
    EXPECT_EQ(1, c->GetBlockCount());
    EXPECT_EQ("<main/>", ReadAll(c.get(), L"/__main.xml").text);
    EXPECT_EQ(kDocument, ReadAll(c.get(), L"/Doc_1/Document.xml").text);
    EXPECT_EQ("unicode", ReadAll(c.get(), L"/res/\u540d\u524d.txt").text);
    EXPECT_EQ("backslash", ReadAll(c.get(), L"/res/back.txt").text);  // stored as \res\back.txt
    EXPECT_EQ("opaque", ReadAll(c.get(), L"/opaque.bin").text);      // code 5 decodes nothing
    EXPECT_EQ(300u, ReadAll(c.get(), L"/res/image.bin").text.size());
    EXPECT_EQ(5054, ReadAll(c.get(), L"/other.xml").rc);  // a second name for a key is ignored
    EXPECT_TRUE(c->IsEntryMarked(L"/res/image.bin"));
    EXPECT_FALSE(c->IsEntryMarked(L"/__main.xml"));

    // The stored bytes of the deflated part are the oracle's zlib stream.
    __XDA_ECSITEM stored = Code(0);
    EXPECT_EQ(kDocument, Inflate(ReadAll(c.get(), L"/Doc_1/Document.xml", 0, &stored).text));

    std::vector<CUnicodeString> names;
    ASSERT_EQ(0, c->ListEntries(L"/res/", names));
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ(CUnicodeString(L"/res/back.txt"), names[0]);
    EXPECT_EQ(0, c->VerifyEntries(true));
}

TEST_F(XDAOracle, ReadsWidthTwoCompressedDataFirst)
{
    ASSERT_EQ(0, Open("xda_oracle_w2.xda"));
    EXPECT_EQ(0x100, c->GetVersion());
    EXPECT_EQ("first entry", ReadAll(c.get(), L"/a.txt").text);
    std::string second;
    for (int i = 0; i < 20; ++i)
        second += "second entry ";
    EXPECT_EQ(second, ReadAll(c.get(), L"/dir/b.txt").text);
    ReadResult empty = ReadAll(c.get(), L"/dir/sub/c.txt");
    EXPECT_EQ(0, empty.rc);
    EXPECT_EQ("", empty.text);
    EXPECT_EQ(1, c->GetEntryType(L"/dir/sub"));
    EXPECT_EQ(2, c->GetEntryType(L"/dir/sub/c.txt"));
    EXPECT_FALSE(c->IsEntryMarked(L"/a.txt"));  // version 1.0 has no tail marks
}

TEST_F(XDAOracle, RevisionsOfAThreeBlockPackage)
{
    struct Expect {
        int revision;
        const char* a;
        const char* b;
        const char* c;
        const char* d;
        const char* e;
    };
    const Expect expects[] = {
        {1, "A1", "B1", "C1", nullptr, nullptr},
        {2, "A2", "B1+B2", "C1", "D1", nullptr},
        {3, "A2", nullptr, "C1+C2", "D1", "E1"},
        {0, "A2", nullptr, "C1+C2", "D1", "E1"},
    };
    for (const Expect& e : expects) {
        ASSERT_EQ(0, Open("xda_oracle_w8_three.xda", e.revision)) << e.revision;
        const std::pair<const wchar_t*, const char*> entries[] = {
            {L"/a", e.a}, {L"/b", e.b}, {L"/c", e.c}, {L"/d", e.d}, {L"/e", e.e}};
        for (const auto& entry : entries) {
            ReadResult r = ReadAll(c.get(), entry.first);
            if (entry.second) {
                EXPECT_EQ(entry.second, r.text) << e.revision;
            } else {
                EXPECT_EQ(5054, r.rc) << e.revision;
                EXPECT_EQ(0, c->GetEntryType(entry.first)) << e.revision;
            }
        }
    }
    // Reading a revision from the fully opened package.
    ASSERT_EQ(0, Open("xda_oracle_w8_three.xda"));
    EXPECT_EQ(3, c->GetBlockCount());
    EXPECT_EQ("A1", ReadAll(c.get(), L"/a", 1).text);
    EXPECT_EQ("B1+B2", ReadAll(c.get(), L"/b", 2).text);
    EXPECT_EQ("A2", ReadAll(c.get(), L"/a").text);

    // The location is that of the entry's first version.
    int64_t offset = 0;
    int64_t size = 0;
    ASSERT_EQ(0, c->GetEntryLocation(L"/a", &offset, &size));
    const Bytes bytes = Fixture("xda_oracle_w8_three.xda");
    EXPECT_EQ(2, size);
    ASSERT_LT(static_cast<size_t>(offset + 11), bytes.size());
    EXPECT_EQ('A', bytes[static_cast<size_t>(offset) + 10]);
    EXPECT_EQ('1', bytes[static_cast<size_t>(offset) + 11]);
    EXPECT_EQ(5054, c->GetEntryLocation(L"/zzz", &offset, &size));
}

TEST_F(XDAOracle, NodeInfoFollowsTheHistory)
{
    ASSERT_EQ(0, Open("xda_oracle_w8_three.xda"));
    __XDA_NODEINFO info;
    ASSERT_EQ(0, c->GetEntryInfo(&info, L"/c", 0));
    EXPECT_EQ(CUnicodeString(L"/c"), info.path);
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ((std::vector<int>{2, 0}), info.blocks);
    EXPECT_EQ(2, info.storedSize);       // the base version, "C1"
    EXPECT_EQ(5, info.totalStoredSize);  // "C1" and "+C2"
    EXPECT_EQ(1, c->GetEntryInfo(&info, L"/b", 0));  // removed: no node
}

TEST_F(XDAOracle, SevenCodesAreRead)
{
    ASSERT_EQ(0, Open("xda_seven_codes.xda"));
    EXPECT_EQ("alpha", ReadAll(c.get(), L"/a.txt").text);
}

// Names another writer stored without the leading "/" sort before it. Such
// a name normalises to another name when it is opened, so no entry of that
// name can be opened (5054): the root lists only the names that open, and
// every name it lists opens.
TEST_F(XDAOracle, TheRootListsEveryStoredNameThatOpens)
{
    ASSERT_EQ(0, Open("xda_oracle_odd_names.xda"));
    std::vector<CUnicodeString> names;
    ASSERT_EQ(0, c->ListEntries(L"/", names));
    const std::vector<CUnicodeString> openable = {CUnicodeString(L"/a.txt"), CUnicodeString(L"/b/c.txt")};
    EXPECT_EQ(openable, names);
    for (const CUnicodeString& name : names)
        EXPECT_EQ(0, ReadAll(c.get(), name.GetBuffer()).rc) << Narrow(name.GetBuffer());
    for (const wchar_t* stored : {L"-x", L"\x01" L"ctl"})
        EXPECT_EQ(5054, ReadAll(c.get(), stored).rc);
    ASSERT_EQ(0, c->ListEntries(L"/b/", names));
    EXPECT_EQ(std::vector<CUnicodeString>{CUnicodeString(L"/b/c.txt")}, names);
    EXPECT_EQ("alpha", ReadAll(c.get(), L"/a.txt").text);
}

// ---- Bytes the container writes ----

TEST_F(XDAOracle, RewriteIncrementalAndMergeWriteTheOracleBytes)
{
    const std::wstring path = dir.WFile("book.xda");
    ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/__main.xml", "<main/>"));
    ASSERT_EQ(0, AddText(c.get(), L"/Doc_1/Document.xml", kDocument, {Code(2), Code(255)}));
    ASSERT_EQ(0, c->Save(0, 0));
    EXPECT_EQ(Fixture("xda_expect_rewrite.xda"), ReadFileBytes(Narrow(path)));

    ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/__main.xml", "<main version='2'/>", 19, nullptr, 0, false));
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ(Fixture("xda_expect_incremental.xda"), ReadFileBytes(Narrow(path)));
    EXPECT_EQ(2, c->GetBlockCount());

    const size_t before = ReadFileBytes(Narrow(path)).size();
    const std::string third = "<main version='3' note='a longer third version of the main part'/>";
    ASSERT_EQ(0, AddText(c.get(), L"/__main.xml", third));
    ASSERT_EQ(0, c->Save(1, 1));
    const Bytes merged = ReadFileBytes(Narrow(path));
    EXPECT_EQ(Fixture("xda_expect_merged.xda"), merged);
    EXPECT_GE(merged.size(), before);
    EXPECT_EQ(2, c->GetBlockCount());
    EXPECT_EQ(third, ReadAll(c.get(), L"/__main.xml").text);
    EXPECT_EQ(kDocument, ReadAll(c.get(), L"/Doc_1/Document.xml").text);
}

// A new package saved incrementally holds its block once, behind the data
// written straight after the header; packages that older engines wrote with
// a second, linked copy of the block still open, read and take saves.
TEST_F(XDAOracle, ANewPackageSavedIncrementallyHoldsItsBlockOnce)
{
    const std::wstring path = dir.WFile("book.xda");
    ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/__main.xml", "<main/>"));
    ASSERT_EQ(0, AddText(c.get(), L"/notes/n1.txt", "a note"));
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ(Fixture("xda_expect_created_incremental.xda"), ReadFileBytes(Narrow(path)));
    EXPECT_EQ("a note", ReadAll(c.get(), L"/notes/n1.txt").text);

    const std::wstring old = dir.WFile("old.xda");
    WriteFileBytes(Narrow(old), Fixture("xda_oracle_orphaned_block.xda"));
    ASSERT_EQ(0, c->OpenFile(old.c_str(), false));
    EXPECT_EQ(1, c->GetBlockCount());
    EXPECT_EQ("<main/>", ReadAll(c.get(), L"/__main.xml").text);
    EXPECT_EQ("a note", ReadAll(c.get(), L"/notes/n1.txt").text);
    EXPECT_EQ(0, c->VerifyEntries(true));
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/notes/n1.txt", ", and more", 10, nullptr, 0));
    ASSERT_EQ(0, c->Save(1, 0));
    ASSERT_EQ(0, c->OpenFile(old.c_str(), true));
    EXPECT_EQ(2, c->GetBlockCount());
    EXPECT_EQ("a note, and more", ReadAll(c.get(), L"/notes/n1.txt").text);
}

TEST_F(XDAOracle, RewriteKeepsATailMarkedPieceAppended)
{
    // The oracle's entry /t is an untail-marked base and a tail-marked piece.
    ASSERT_EQ(0, Open("xda_oracle_tail.xda"));
    EXPECT_EQ("base+piece", ReadAll(c.get(), L"/t").text);
    const std::wstring copy = dir.WFile("copy.xda");
    ASSERT_EQ(0, c->SaveAs(copy.c_str(), 0, 0));
    EXPECT_EQ("base+piece", ReadAll(c.get(), L"/t").text);

    // The tail-marked groups are placed last; the piece stays a piece.
    const PackageView view = ViewPackage(ReadFileBytes(Narrow(copy)));
    ASSERT_EQ(3u, view.records.size());
    EXPECT_EQ("/t", view.records[0].name);
    EXPECT_EQ(1, view.records[0].kind);
    EXPECT_FALSE(view.records[0].tail);
    EXPECT_EQ("/t", view.records[1].name);
    EXPECT_EQ(2, view.records[1].kind);
    EXPECT_TRUE(view.records[1].tail);
    EXPECT_EQ("/u", view.records[2].name);
    EXPECT_TRUE(view.records[2].tail);

    ASSERT_EQ(0, c->OpenFile(copy.c_str(), true));
    EXPECT_EQ("base+piece", ReadAll(c.get(), L"/t").text);
}

}  // namespace
}  // namespace xdatest
