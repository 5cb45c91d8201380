// Creating packages and changing entries between two saves: the history
// rules of the pending block, code lists, tail marks, re-encoding, entry
// groups, the directory tree, the binary schema and the factory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "package/xda/XDANode.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

// Drives a container through creation, edits, saves and reopening, and checks both what it answers
// and what lands in the file. Most tests share a fixture that owns a temporary folder, a container
// and a package path; edits collect in a pending block until a save, after which the written
// tables are parsed and compared with the expected records. Further tests build containers
// straight from the factory to check settings and work folders, and the last one runs readers
// against a writer. The helper here turns plain code numbers into a code list without keys.
std::vector<__XDA_ECSITEM> Codes(std::initializer_list<uint8_t> codes)
{
    std::vector<__XDA_ECSITEM> list;
    for (uint8_t code : codes)
        list.push_back(Code(code));
    return list;
}

class XDAEdit : public ::testing::Test {
protected:
    // A saved package holding /keep and /log, opened for writing.
    void SavedBook()
    {
        // The first save puts both entries into block 0. Opening again with false allows writing,
        // so whatever a test changes next belongs to a later block.
        path = dir.WFile("book.xda");
        ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
        ASSERT_EQ(0, AddText(c.get(), L"/keep", "keep-1"));
        ASSERT_EQ(0, AddText(c.get(), L"/log", "log;"));
        ASSERT_EQ(0, c->Save(0, 0));
        ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
    }

    // Parses the file on disk, not the container's state, so path must be set and pending changes
    // stay invisible until they are saved.
    PackageView View() { return ViewPackage(ReadFileBytes(Narrow(path))); }

    TempDir dir;
    // The initializer needs dir, so dir has to stay declared above it.
    ContainerPtr c = MakeContainer(dir);
    std::wstring path;
};

TEST_F(XDAEdit, WritesWithinOnePendingBlock)
{
    SavedBook();
    ASSERT_EQ(0, AddText(c.get(), L"/new", "new-1"));
    ASSERT_EQ(0, AddText(c.get(), L"/new", "new-2"));       // adding again replaces the first
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/keep", "keep-2", 6, nullptr, 0, false));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/keep", "keep-3", 6, nullptr, 0, false));
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/log", "one;", 4, nullptr, 0));
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/log", "two;", 4, nullptr, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/temp", "temporary"));
    ASSERT_EQ(0, c->RemoveEntry(L"/temp"));                  // added and removed: no trace
    // Removing an unknown name succeeds and must leave no record; the list of expected records
    // below would show one.
    ASSERT_EQ(0, c->RemoveEntry(L"/never-there"));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/fresh", "f", 1, nullptr, 0, false));  // replacing adds
    EXPECT_TRUE(c->IsModified());

    EXPECT_EQ("new-2", ReadAll(c.get(), L"/new").text);
    EXPECT_EQ("keep-3", ReadAll(c.get(), L"/keep").text);
    EXPECT_EQ("log;one;two;", ReadAll(c.get(), L"/log").text);
    EXPECT_EQ(5054, ReadAll(c.get(), L"/temp").rc);

    // With 1 as the first argument the pending changes are written as a further block behind the
    // existing one, hence two blocks in the view.
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_FALSE(c->IsModified());
    const PackageView view = View();
    ASSERT_EQ(2u, view.blocks.size());
    std::vector<std::pair<std::string, int>> second;
    for (const TableRecord& r : view.records)
        if (r.block == 1)
            second.emplace_back(r.name, r.kind);
    // Kind 1 is an add, 2 an appended piece and 3 a replacement. Two replacements of /keep fold
    // into one record, while two appends to /log stay two because both pieces are part of the
    // content. /fresh is an add although it came through a replace call, since no earlier version
    // existed.
    const std::vector<std::pair<std::string, int>> expected = {
        {"/new", 1}, {"/keep", 3}, {"/log", 2}, {"/log", 2}, {"/fresh", 1}};
    EXPECT_EQ(expected, second);
    EXPECT_EQ("log;one;two;", ReadAll(c.get(), L"/log").text);
}

TEST_F(XDAEdit, RemovingAndReaddingAcrossBlocks)
{
    SavedBook();
    // Builds a history of three blocks: block 0 adds keep-1, block 1 removes it, block 2 adds it
    // again.
    ASSERT_EQ(0, c->RemoveEntry(L"/keep"));
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ(0, c->GetEntryType(L"/keep"));
    ASSERT_EQ(0, c->RemoveEntry(L"/keep"));  // removed again in a later block
    ASSERT_EQ(0, AddText(c.get(), L"/keep", "back"));  // a removal followed by an add
    ASSERT_EQ(0, c->Save(1, 0));
    const PackageView view = View();
    ASSERT_EQ(3u, view.blocks.size());
    EXPECT_EQ("/keep", view.records.back().name);
    EXPECT_EQ(1, view.records.back().kind);
    EXPECT_EQ("back", ReadAll(c.get(), L"/keep").text);
    // The number selects a version of the entry: 1 is keep-1, 2 is the removal and so answers
    // 5054, and leaving it out reads the newest, which is back.
    EXPECT_EQ(5054, ReadAll(c.get(), L"/keep", 2).rc);
    EXPECT_EQ("keep-1", ReadAll(c.get(), L"/keep", 1).text);

    // The location stays that of the entry's first version.
    int64_t offset = 0;
    int64_t size = 0;
    ASSERT_EQ(0, c->GetEntryLocation(L"/keep", &offset, &size));
    // Six is the length of keep-1; the newest content, back, would give 4.
    EXPECT_EQ(6, size);
}

struct CodeCase {
    const char* what;
    std::vector<uint8_t> codes;
    // Because -1 is taken as the marker, the case for a negative count uses -3.
    int count;  // -1: the list's size
    int rc;
};

TEST_F(XDAEdit, CodeListsAreChecked)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    // The limit is seven codes without the end mark. A list of eight passes the count check but
    // fails as a chain with 10021144, while nine items are refused up front with 10051999. A bad
    // code also answers differently by position: 10051999 in first place, 10021139 after a valid
    // one. Nothing behind an end mark is judged, so {2, 255, 7} passes.
    const CodeCase cases[] = {
        {"seven codes", {2, 2, 2, 2, 2, 2, 2}, -1, 0},
        {"eight codes", {2, 2, 2, 2, 2, 2, 2, 2}, -1, 10021144},
        {"eight codes with binary XML", {1, 2, 128, 2, 1, 2, 128, 2}, -1, 10021144},
        {"nine codes", {2, 2, 2, 2, 2, 2, 2, 2, 255}, -1, 10051999},
        {"first code 3", {3}, -1, 10051999},
        {"first code 0", {0}, -1, 10051999},
        {"second code 3", {2, 3}, -1, 10021139},
        {"an end mark first", {255, 3}, -1, 0},
        {"codes after the end mark", {2, 255, 7}, -1, 0},
        {"a count without a list", {}, 2, 10051999},
        {"a negative count", {2}, -3, 10051999},
    };
    for (const CodeCase& item : cases) {
        std::vector<__XDA_ECSITEM> list;
        for (uint8_t code : item.codes)
            list.push_back(Code(code));
        const int count = item.count == -1 ? static_cast<int>(list.size()) : item.count;
        // An empty list is passed as a null pointer, which is how the case with count 2 and no
        // list comes about. The name stays /x throughout, so a good case replaces the content and
        // a refused one must leave it alone.
        EXPECT_EQ(item.rc, c->AddEntryFromBuffer(L"/x", "content", 7, list.empty() ? nullptr : list.data(),
                                                 count, false))
            << item.what;
        if (item.rc == 0) {
            // Reading back undoes the whole chain, up to seven nested deflate layers in the first
            // case.
            EXPECT_EQ("content", ReadAll(c.get(), L"/x").text) << item.what;
        }
    }
    // A failed write leaves the entry as it was.
    EXPECT_EQ("content", ReadAll(c.get(), L"/x").text);
    EXPECT_EQ(5070, c->AddEntryFromBuffer(L"/y", nullptr, 3, nullptr, 0, false));
    EXPECT_EQ(5070, c->AddEntryFromFile(L"", L"/etc/hostname", nullptr, 0, false));
    // A colon is not allowed in an entry name.
    EXPECT_EQ(5050, c->AddEntryFromBuffer(L"/a:b", "x", 1, nullptr, 0, false));
    EXPECT_EQ(10052030, c->AddEntryFromStream(L"/s", nullptr, nullptr, 0, false));
}

TEST_F(XDAEdit, TailMarksNeedASchemaVersionAboveOnePointOne)
{
    // Schema version 0x101 makes a package of version 0x100, which has no marks: the add below
    // asks for one and succeeds, but the entry ends up unmarked.
    ASSERT_EQ(0, c->Create(nullptr, 16, 0x101, 4, 0));
    EXPECT_EQ(0x100, c->GetVersion());
    ASSERT_EQ(0, AddText(c.get(), L"/a", "a", {}, true));
    EXPECT_FALSE(c->IsEntryMarked(L"/a"));

    // Creating again starts an empty package in the same container, now of version 0x101, where
    // the mark is kept.
    ASSERT_EQ(0, c->Create(nullptr, 16, 0x103, 4, 0));
    EXPECT_EQ(0x101, c->GetVersion());
    ASSERT_EQ(0, AddText(c.get(), L"/a", "a", {}, true));
    ASSERT_EQ(0, AddText(c.get(), L"/b", "b"));
    EXPECT_TRUE(c->IsEntryMarked(L"/a"));
    EXPECT_FALSE(c->IsEntryMarked(L"/b"));
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/a", "+", 1, nullptr, 0));  // a piece keeps the mark
    EXPECT_TRUE(c->IsEntryMarked(L"/a"));

    // A rewrite puts the marked entry last and says where the tail begins.
    path = dir.WFile("tail.xda");
    ASSERT_EQ(0, c->SaveAs(path.c_str(), 0, 0));
    const Bytes bytes = ReadFileBytes(Narrow(path));
    const PackageView view = ViewPackage(bytes);
    // Three records for two entries: /b, then /a and its appended piece. /a was added first, so
    // its place behind /b comes from the mark.
    ASSERT_EQ(3u, view.records.size());
    EXPECT_EQ("/b", view.records[0].name);
    EXPECT_EQ("/a", view.records[1].name);
    EXPECT_TRUE(view.records[1].tail);
    EXPECT_EQ("a+", ReadAll(c.get(), L"/a").text);
}

TEST_F(XDAEdit, ReencodingKeepsTheContent)
{
    SavedBook();
    // Gives /log two pieces, the saved one and a pending one, so the re-encoding has to handle
    // both.
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/log", "one;", 4, nullptr, 0));
    const auto deflate = Codes({2, 255});
    ASSERT_EQ(0, c->AddEntryEncoding(L"/log", deflate.data(), 2));
    EXPECT_EQ("log;one;", ReadAll(c.get(), L"/log").text);
    __XDA_ECSITEM stored = Code(0);
    // Read as stored, the entry is two deflate streams back to back. The pieces are encoded one by
    // one and not joined first, so this differs from deflating the whole text at once.
    EXPECT_EQ(Deflate("log;") + Deflate("one;"), ReadAll(c.get(), L"/log", 0, &stored).text);
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ("log;one;", ReadAll(c.get(), L"/log").text);

    // Each piece holds one code now: six more make the seven a record can hold.
    const auto seven = Codes({2, 2, 2, 2, 2, 2, 2});
    // One code held plus seven new ones makes eight, one too many; with six the sum is exactly
    // seven and passes.
    EXPECT_EQ(10052527, c->AddEntryEncoding(L"/log", seven.data(), 7));
    const auto six = Codes({2, 2, 2, 2, 2, 2});
    EXPECT_EQ(0, c->AddEntryEncoding(L"/log", six.data(), 6));
    EXPECT_EQ("log;one;", ReadAll(c.get(), L"/log").text);
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ("log;one;", ReadAll(c.get(), L"/log").text);
    EXPECT_EQ(0, c->VerifyEntries(false));
    // A missing list and a list with just the end mark both add no code and count as success.
    EXPECT_EQ(0, c->AddEntryEncoding(L"/log", nullptr, 0));
    const auto end = Codes({255});
    EXPECT_EQ(0, c->AddEntryEncoding(L"/log", end.data(), 1));
    const auto bad = Codes({3});
    // A bad first code answers 5070 here, not the 10051999 that adding an entry gives for it.
    EXPECT_EQ(5070, c->AddEntryEncoding(L"/log", bad.data(), 1));
    EXPECT_EQ(5054, c->AddEntryEncoding(L"/missing", deflate.data(), 2));
}

TEST_F(XDAEdit, AnEntryGroupFollowsTheEntryThatOpenedIt)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    for (const wchar_t* name : {L"/a", L"/b", L"/c"})
        ASSERT_EQ(0, AddText(c.get(), name, "x"));
    // A group can be opened only on an entry that exists. The refusal leaves no group open, so the
    // next call can start one on /a.
    EXPECT_EQ(10050314, c->BeginEntryGroup(L"/nothing"));
    ASSERT_EQ(0, c->BeginEntryGroup(L"/a"));
    ASSERT_EQ(0, AddText(c.get(), L"/z1", "in the group"));
    ASSERT_EQ(0, AddText(c.get(), L"/z2", "in the group"));
    c->EndEntryGroup();
    // Added after the group was closed, so it goes to the end of the package instead of behind
    // /z2.
    ASSERT_EQ(0, AddText(c.get(), L"/d", "after"));
    path = dir.WFile("grouped.xda");
    ASSERT_EQ(0, c->SaveAs(path.c_str(), 0, 0));
    std::vector<std::string> order;
    for (const TableRecord& r : View().records)
        order.push_back(r.name);
    // /z1 and /z2 were added after /c but are written right behind /a, the entry that opened their
    // group.
    EXPECT_EQ((std::vector<std::string>{"/a", "/z1", "/z2", "/b", "/c", "/d"}), order);
}

TEST_F(XDAEdit, DirectoryTreeFollowsTheEntries)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    // The trailing slash makes /dir/sub/ a directory entry, even though text is stored under it.
    for (const wchar_t* name : {L"/b.xml", L"/a.xml", L"/dir/x.xml", L"/dir/sub/"})
        ASSERT_EQ(0, AddText(c.get(), name, "x"));
    IEosNode* root = c->FindNode(L"/");
    ASSERT_NE(nullptr, root);
    std::vector<std::wstring> children;
    // The next child is asked of root and not of child, so the position of the walk is kept by the
    // parent node.
    for (IEosNode* child = root->FirstChild(); child; child = root->NextChild())
        children.emplace_back(child->GetName());
    // Children come in the order they were added, not sorted, and dir appears once although two
    // entries lie below it.
    EXPECT_EQ((std::vector<std::wstring>{L"b.xml", L"a.xml", L"dir"}), children);
    // The answers are 0 for no entry, 1 for a directory and 2 for a file. /dir has no entry of its
    // own and exists through the names below it; an invalid name answers 0 like an absent one.
    EXPECT_EQ(1, c->GetEntryType(L"/dir"));
    EXPECT_EQ(1, c->GetEntryType(L"/dir/sub/"));
    EXPECT_EQ(2, c->GetEntryType(L"/dir/x.xml"));
    EXPECT_EQ(0, c->GetEntryType(L"/dir/y.xml"));
    EXPECT_EQ(0, c->GetEntryType(L"/bad:name"));

    __XDA_NODEINFO info;
    ASSERT_EQ(0, c->GetEntryInfo(&info, L"/dir", 0));
    EXPECT_TRUE(info.isDirectory);
    // The path comes back with a trailing slash although the directory was asked for without one.
    EXPECT_EQ(CUnicodeString(L"/dir/"), info.path);

    ASSERT_EQ(0, c->RemoveEntry(L"/dir/x.xml"));
    EXPECT_EQ(1, c->GetEntryType(L"/dir"));  // the sub-directory entry is still there
    ASSERT_EQ(0, c->RemoveEntry(L"/dir/sub/"));
    EXPECT_EQ(0, c->GetEntryType(L"/dir"));  // empty directories go with the last entry

    // The tree is rebuilt for a package that is opened.
    path = dir.WFile("tree.xda");
    ASSERT_EQ(0, c->SaveAs(path.c_str(), 0, 0));
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    EXPECT_EQ(2, c->GetEntryType(L"/a.xml"));
    EXPECT_EQ(0, c->GetEntryType(L"/dir"));
}

TEST_F(XDAEdit, FlatModeAnswersFromTheNames)
{
    Options options;
    options.flat = true;
    ContainerPtr flat = MakeContainer(dir, options);
    ASSERT_EQ(0, flat->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(flat.get(), L"/Doc_1/Document.xml", "x"));
    // Without a tree the type is worked out from the stored names. /Doc_1/ is a directory because
    // a name begins with it, but /Doc_1 without the slash is neither an entry nor a directory,
    // unlike in tree mode.
    EXPECT_EQ(2, flat->GetEntryType(L"/Doc_1/Document.xml"));
    EXPECT_EQ(1, flat->GetEntryType(L"/Doc_1/"));
    EXPECT_EQ(0, flat->GetEntryType(L"/Doc_1"));
    EXPECT_EQ(0, flat->GetEntryType(L"/Doc_2/"));
    // Flat mode builds no nodes, so even the root is missing, and asking for entry information
    // answers 1 instead of 0.
    EXPECT_EQ(nullptr, flat->FindNode(L"/"));
    __XDA_NODEINFO info;
    EXPECT_EQ(1, flat->GetEntryInfo(&info, L"/Doc_1/Document.xml", 0));

    // A removed entry is none, pending or saved, and a second removal of it
    // does not make it one.
    path = dir.WFile("flat.xda");
    ASSERT_EQ(0, flat->Create(path.c_str(), 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(flat.get(), L"/Doc_1/Page.xml", "page"));
    ASSERT_EQ(0, AddText(flat.get(), L"/Doc_1/Kept.xml", "kept"));
    ASSERT_EQ(0, flat->Save(0, 0));
    ASSERT_EQ(0, flat->OpenFile(path.c_str(), false));
    ASSERT_EQ(0, flat->RemoveEntry(L"/Doc_1/Page.xml"));
    EXPECT_EQ(0, flat->GetEntryType(L"/Doc_1/Page.xml"));
    ASSERT_EQ(0, flat->Save(1, 0));
    // Opening the file again makes the next answers come from the saved removal record and no
    // longer from pending changes.
    ASSERT_EQ(0, flat->OpenFile(path.c_str(), false));
    EXPECT_EQ(0, flat->GetEntryType(L"/Doc_1/Page.xml"));
    EXPECT_EQ(2, flat->GetEntryType(L"/Doc_1/Kept.xml"));
}

TEST_F(XDAEdit, SchemaVersionsAndSchemaFiles)
{
    const std::string schemas = dir.File("resources/Resource/BinarySchema");
    ASSERT_EQ(0, system(("mkdir -p '" + schemas + "'").c_str()));
    // Only paths are compared in this test, so short texts stand in these files in place of
    // compiled schemas.
    WriteFileBytes(schemas + "/DRUX_Full_v1.4.bsg", ToBytes("full 1.4"));
    WriteFileBytes(schemas + "/DRUX_I_v1.3.bsg", ToBytes("I 1.3"));
    WriteFileBytes(dir.File("override.bsg"), ToBytes("override"));

    // Refused because no package has been created or opened yet.
    EXPECT_EQ(10050589, c->SetSchemaVersion(16, 0x104));
    CUnicodeString found;
    ASSERT_EQ(0, c->Create(nullptr, 16, 0x104, 4, 0));
    ASSERT_EQ(0, c->GetSchemaPath(found));
    // The file name is put together from the arguments: 16 gives Full, 4 gives I, and 0x104 gives
    // v1.4.
    EXPECT_EQ(Wide(schemas + "/DRUX_Full_v1.4.bsg"), found.GetBuffer());
    ASSERT_EQ(0, c->SetSchemaVersion(4, 0x104));  // no _I_v1.4: the full schema of 1.4
    ASSERT_EQ(0, c->GetSchemaPath(found));
    EXPECT_EQ(Wide(schemas + "/DRUX_Full_v1.4.bsg"), found.GetBuffer());
    ASSERT_EQ(0, c->SetSchemaVersion(4, 0x103));
    ASSERT_EQ(0, c->GetSchemaPath(found));
    EXPECT_EQ(Wide(schemas + "/DRUX_I_v1.3.bsg"), found.GetBuffer());
    EXPECT_EQ(10050595, c->SetSchemaVersion(16, 0x101));  // needs a version 1.0 package

    EXPECT_EQ(5, c->SetSchemaFile(L""));
    // A missing file is refused when it is set, not later when the schema is needed.
    EXPECT_EQ(5068, c->SetSchemaFile(dir.WFile("missing.bsg").c_str()));
    ASSERT_EQ(0, c->SetSchemaFile(dir.WFile("override.bsg").c_str()));
    ASSERT_EQ(0, c->SetSchemaVersion(2, 0x102));  // no _P_v1.2: the override wins
    ASSERT_EQ(0, c->GetSchemaPath(found));
    EXPECT_EQ(dir.WFile("override.bsg"), found.GetBuffer());

    ASSERT_EQ(0, c->Create(nullptr, 16, 0x100, 4, 0));
    EXPECT_EQ(10050593, c->SetSchemaVersion(16, 0x102));  // needs a version 1.1 package

    // No schema version and no override: no schema.
    ContainerPtr plain = MakeContainer(dir);
    // This container has the same resource folder as c, but the override was set on c alone. The
    // variable still holds the override's path, so the empty result shows that the call clears it.
    ASSERT_EQ(0, plain->Create(nullptr, 0, 0, 4, 0));
    EXPECT_EQ(1, plain->GetSchemaPath(found));
    EXPECT_TRUE(found.IsEmpty());
}

TEST_F(XDAEdit, APackageCarriesItsOwnSchema)
{
    path = dir.WFile("schema.xda");
    ASSERT_EQ(0, c->Create(path.c_str(), 16, 0x103, 4, 0));
    const auto deflate = Codes({2, 255});
    // Fifteen is the length of the text, and the count of 2 includes the end mark.
    ASSERT_EQ(0, c->AddEntryFromBuffer(L"/__ECSEnv/01/Schema.bsg", "packaged schema", 15, deflate.data(), 2,
                                       false));
    ASSERT_EQ(0, c->Save(0, 0));
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    CUnicodeString found;
    ASSERT_EQ(0, c->GetSchemaPath(found));
    // The path must lead to the decoded content, so the schema entry was inflated on its way out
    // of the package.
    const Bytes extracted = ReadFileBytes(Narrow(found.GetBuffer()));
    EXPECT_EQ("packaged schema", std::string(extracted.begin(), extracted.end()));
    // Finding the folder at position 0 means the path starts with it: the schema was extracted
    // into the work area.
    EXPECT_EQ(0u, Narrow(found.GetBuffer()).find(dir.File("work/")));
}

TEST_F(XDAEdit, TableCompressionFlags)
{
    // The flags are two bits, one for each of a block's two tables, so 3 is the highest value; 4
    // is refused even before a package exists.
    EXPECT_EQ(10050612, c->SetTableCompression(4));
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, c->SetTableCompression(0));
    ASSERT_EQ(0, AddText(c.get(), L"/a", "a"));
    path = dir.WFile("plain.xda");
    ASSERT_EQ(0, c->SaveAs(path.c_str(), 0, 0));
    const Bytes bytes = ReadFileBytes(Narrow(path));
    // The header holds the block's offset in the four bytes from 22 on. In the block a 4-byte tag
    // and three 4-byte numbers come first, 4 + 3 * 4 = 16, and then the flags.
    const size_t x = static_cast<size_t>(LE(bytes, 22, 4));
    EXPECT_EQ(0, bytes[x + 16]);  // the flags byte of the block
}

TEST_F(XDAEdit, NarrowWidthRefusesWhatItCannotAddress)
{
    path = dir.WFile("narrow.xda");
    // Two-byte offsets and sizes reach 65535 at most, so the entry of 70000 bytes cannot be
    // addressed. It is refused when added, and the package stays usable and can be saved.
    ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 2, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/small", "fits"));
    EXPECT_EQ(10052034, AddText(c.get(), L"/big", std::string(70000, 'b')));
    EXPECT_EQ("fits", ReadAll(c.get(), L"/small").text);
    EXPECT_EQ(5054, ReadAll(c.get(), L"/big").rc);
    ASSERT_EQ(0, c->Save(0, 0));
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    EXPECT_EQ("fits", ReadAll(c.get(), L"/small").text);

    EXPECT_EQ(5060, c->Create(nullptr, 0, 0, 3, 0));
    EXPECT_EQ(5060, c->Create(nullptr, 0, 0, 4, 1));
    ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 0, 0));  // width 0 means 4
    ASSERT_EQ(0, c->Close());
    // Byte 21 of the header holds the width. The file held a package of width 2 before, so a 4
    // shows that Create and Close alone, without a save, put a new header there.
    EXPECT_EQ(4, ReadFileBytes(Narrow(path)).at(21));
}

struct FactoryCase {
    const char* what;
    int mode;
    // When false, the factory gets a null pointer in place of the settings.
    bool settings;
    uint8_t flags;
    const wchar_t* resources;
    int rc;
};

TEST(XDAFactory, SettingsAreChecked)
{
    TempDir dir;
    const std::wstring base = dir.WFile("base");
    const FactoryCase cases[] = {
        {"mode 2", 2, true, 0, L"/res", 5},
        {"no settings", 1, false, 0, L"/res", 5},
        {"flags 4", 1, true, 4, L"/res", 10010036},
        {"no resource folder", 1, true, 0, nullptr, 10010173},
        {"empty resource folder", 1, true, 0, L"", 5},
        {"good", 1, true, 3, L"/res", 0},
    };
    for (const FactoryCase& item : cases) {
        __XDA_SETTINGS settings = {base.c_str(), item.resources, item.flags, 0, 0};
        // Reset for each case, so a refused call must leave it null; deleting null does nothing,
        // and the loop needs no branch for it.
        druxns::IEosContainer* made = nullptr;
        EXPECT_EQ(item.rc, CreateXDAContainer(item.mode, item.settings ? &settings : nullptr, &made))
            << item.what;
        EXPECT_EQ(item.rc == 0, made != nullptr) << item.what;
        delete made;
    }
    // Only the good container made a work folder, and took it away again.
    EXPECT_EQ(0, system(("test -z \"$(ls -A '" + dir.File("base") + "')\"").c_str()));

    // The work folder is private and goes with the container.
    __XDA_SETTINGS settings = {base.c_str(), L"/res", 0, 0, 0};
    druxns::IEosContainer* made = nullptr;
    ASSERT_EQ(0, CreateXDAContainer(1, &settings, &made));
    ASSERT_EQ(0, made->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(made, L"/a", "a"));
    // Left empty, the target lets the container choose the place, which reveals its work folder:
    // cutting the file's path at the last slash gives that folder.
    CUnicodeString extracted;
    ASSERT_EQ(0, made->ExtractEntry(L"/a", extracted, 0, nullptr));
    const std::string file = Narrow(extracted.GetBuffer());
    const std::string folder = file.substr(0, file.rfind('/'));
    struct stat info;
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    // The mask drops the file type bits and leaves the permissions, which must be for the owner
    // alone.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    EXPECT_NE(std::string::npos, folder.find("/~XDAPAC"));
    delete made;
    EXPECT_NE(0, stat(folder.c_str(), &info));
}

// Without a base folder, and when the base folder cannot be made, the work
// folder goes into the temporary directory, which follows TMPDIR.
TEST(XDAFactory, WorkFolderFallsBackToTheTemporaryDirectory)
{
    TempDir dir;
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv runs, because the text that getenv points to may change or go away with
    // that call.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", dir.Path().c_str(), 1);
    // Its parent is created as a regular file on the next line, so no folder can be made below it.
    const std::wstring unmakeable = dir.WFile("file/below");
    WriteFileBytes(dir.File("file"), ToBytes("x"));
    for (const wchar_t* base : {L"", unmakeable.c_str()}) {
        __XDA_SETTINGS settings = {base, L"/res", 0, 0, 0};
        druxns::IEosContainer* made = nullptr;
        ASSERT_EQ(0, CreateXDAContainer(1, &settings, &made));
        ASSERT_EQ(0, made->Create(nullptr, 0, 0, 4, 0));
        ASSERT_EQ(0, AddText(made, L"/a", "a"));
        CUnicodeString extracted;
        ASSERT_EQ(0, made->ExtractEntry(L"/a", extracted, 0, nullptr));
        const std::string file = Narrow(extracted.GetBuffer());
        EXPECT_EQ(0u, file.find(dir.Path() + "/~XDAPAC")) << file;
        delete made;
    }
    // Decides by the pointer and not by the saved text, since a variable set to an empty string
    // must be restored as empty and not removed.
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(XDAEdit, LockedOperationsFromSeveralThreads)
{
    // Readers walk the tree and read while a writer changes the package; the
    // tree is only ever built under the write lock.
    ASSERT_EQ(0, c->Create(nullptr, 16, 0x103, 4, 0));
    // Added before the threads start and not touched by the writer, so the readers can expect
    // fixed answers for e3 and e5 at any moment.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(0, AddText(c.get(), (L"/dir/e" + std::to_wstring(i)).c_str(), "entry"));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        // t is captured by value because the loop changes it while the thread runs; the rest is
        // shared by reference and outlives the threads, which are joined below.
        readers.emplace_back([&, t] {
            CUnicodeString schema;
            while (!stop) {
                if (c->GetEntryType(L"/dir/e3") != 2)
                    ++failures;
                if (ReadAll(c.get(), L"/dir/e5").text != "entry")
                    ++failures;
                c->FindNode(L"/dir");
                c->GetSchemaPath(schema);
                std::vector<CUnicodeString> names;
                c->ListEntries(L"/dir/", names);
                // One reader closes the streams of all entries while the others are reading, and
                // their reads must still deliver the whole text.
                if (t == 0) {
                    c->CloseEntryStreams(L"*");
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // EXPECT and not ASSERT: leaving the test here would destroy threads that are still
        // joinable, which ends the program.
        EXPECT_EQ(0, AddText(c.get(), L"/other", 'x' + std::to_string(i)));
        // Saves at 0, 50, 100 and 150, so four saves run among the reads.
        if (i % 50 == 0) {
            EXPECT_EQ(0, c->Save(0, 0));
        }
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(0, failures.load());
}

}  // namespace
}  // namespace xdatest
