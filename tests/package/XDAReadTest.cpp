// Entries written with every encoding chain read back with every kind of
// request, while the package is being created, while changes wait in the
// pending block, and after a save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/EosMemoryStream.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

const uint8_t kKeyBytes[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                               0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
// The one key for both directions: ChainCodes puts its address into the items for code 128, and
// requests carry it as Code(255, &kKey). It lives at namespace scope, so the pointer stays valid
// however long an item is kept.
const __XDA_KEYRECORD kKey = {kKeyBytes, 16, L"AES-128-CTR"};

// Compressible content of an exact size. Whole lines are added until the size is reached and the
// last one is cut. Text(5000) makes 125 lines, 10 of 39 bytes, 90 of 40 and 25 of 41, together
// 5015, and drops the last 15 bytes. Size 0 gives an empty string.
std::string Text(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "<line n='" + std::to_string(i) + "'>some text of a book</line>\n";
    text.resize(size);
    return text;
}

// Content that deflate can hardly shrink, yet the same on each call because the state starts from
// a fixed number. Binary(70000) is therefore the start of Binary(150000).
std::string Binary(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& b : bytes) {
        // The arithmetic wraps modulo 2^32, which is defined for unsigned types. The top byte is
        // taken because the low bits of such a generator repeat after very short cycles.
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The codes stand in the order in which they are applied when writing, so reading undoes them from
// the back. The closing 255 is not part of the list; ChainCodes adds it. The label is for failure
// messages.
struct Chain {
    const char* what;
    std::vector<uint8_t> codes;
};

// The position in this table is the entry name: chain i is written as /e<i>.
// AesWithoutItsKeyIsRefused reads /e2 and relies on the plain aes chain staying at index 2, so new
// chains belong at the end.
const Chain kChains[] = {
    {"none", {}},
    {"deflate", {2}},
    {"aes", {128}},
    {"deflate then aes", {2, 128}},
    {"aes then deflate", {128, 2}},
    {"deflate twice", {2, 2}},
};

// Turns a chain into the item list the container takes. {2, 128} becomes Code(2), Code(128,
// &kKey), Code(255), and an empty chain becomes the single item Code(255). The terminator counts
// as an item where a length is passed along with the list.
std::vector<__XDA_ECSITEM> ChainCodes(const std::vector<uint8_t>& codes)
{
    std::vector<__XDA_ECSITEM> list;
    for (uint8_t code : codes)
        list.push_back(Code(code, code == 128 ? &kKey : nullptr));
    list.push_back(Code(255));
    return list;
}

// Where the entries are when they are read: in a new package that was never saved, in the unsaved
// changes of a package reopened for writing, or in a saved package reopened read-only.
enum class State { Creating, Pending, Saved };

class XDARead : public ::testing::TestWithParam<State> {
protected:
    // Makes a package holding entry /e<i> for chain i in the state asked for.
    void Build(const std::string& content)
    {
        path = dir.WFile("book.xda");
        const State state = GetParam();
        // Schema version 0x103 makes each encrypted entry store its own 16-byte vector. The size
        // checks that add 16 depend on it.
        ASSERT_EQ(0, c->Create(path.c_str(), 16, 0x103, 4, 0));
        if (state == State::Pending) {
            ASSERT_EQ(0, c->Save(0, 0));
            ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
            // Set before any entry is added, because the entries of this state are also expected
            // to carry a stored vector.
            ASSERT_EQ(0, c->SetSchemaVersion(16, 0x103));
        }
        for (size_t i = 0; i < std::size(kChains); ++i) {
            const std::wstring name = L"/e" + std::to_wstring(i);
            ASSERT_EQ(0, AddText(c.get(), name.c_str(), content, ChainCodes(kChains[i].codes))) << kChains[i].what;
        }
        if (state == State::Saved) {
            ASSERT_EQ(0, c->Save(0, 0));
            ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
            ASSERT_EQ(0, c->SetSchemaVersion(16, 0x103));
        }
    }

    // The folder is declared before the container since MakeContainer needs it. Members are
    // destroyed in reverse order, so the container goes first, while the folder object still
    // exists.
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    std::wstring path;
};

// Runs two contents, one that compresses well and one that does not, through the six chains. Build
// is called once for each content on the same container, so the second Create starts a new package
// at the same path. Within a chain the order of requests matters, because streams left from an
// earlier request can serve a later one.
TEST_P(XDARead, EveryChainWithEveryRequest)
{
    for (const std::string& content : {Text(5000), Binary(200000)}) {
        Build(content);
        for (size_t i = 0; i < std::size(kChains); ++i) {
            const Chain& chain = kChains[i];
            const std::wstring name = L"/e" + std::to_wstring(i);

            // The item works in both directions: it names the code wanted and the key, and
            // afterwards its code tells in which form the bytes were delivered. Where that answer
            // is checked, a new item is used for the request.
            __XDA_ECSITEM decode = Code(255, &kKey);
            ReadResult full = ReadAll(c.get(), name.c_str(), 0, &decode);
            ASSERT_EQ(0, full.rc) << chain.what;
            EXPECT_EQ(content, full.text) << chain.what;

            // Request 0: the stored bytes.
            __XDA_ECSITEM stored = Code(0);
            ReadResult raw = ReadAll(c.get(), name.c_str(), 0, &stored);
            ASSERT_EQ(0, raw.rc) << chain.what;
            if (chain.codes.empty()) {
                EXPECT_EQ(content, raw.text);
            } else if (chain.codes == std::vector<uint8_t>{2}) {
                EXPECT_EQ(content, Inflate(raw.text));
            } else if (chain.codes == std::vector<uint8_t>{2, 128}) {
                // Encrypted last, with the vector stored ahead of the cipher
                // text of the deflated bytes.
                c->CloseEntryStreams(name.c_str());
                // Asking for code 2 on {2, 128} takes off the cipher and leaves the deflated
                // bytes. A stream kept from the full read could answer 255 instead, which is why
                // the entry's streams are closed first.
                __XDA_ECSITEM inner = Code(2, &kKey);
                ReadResult deflated = ReadAll(c.get(), name.c_str(), 0, &inner);
                ASSERT_EQ(0, deflated.rc);
                EXPECT_EQ(2, inner.code);
                // Counter mode keeps the length, so the stored form is longer by just the vector:
                // n deflated bytes are stored as n + 16.
                EXPECT_EQ(deflated.text.size() + 16, raw.text.size());
            }

            // Request X: delivered still encoded with the first code. (A
            // fully decoded stream handed out before would serve it too,
            // answering 255.)
            c->CloseEntryStreams(name.c_str());
            // The chain without codes has no first code to ask for, and front() must not be called
            // on an empty vector.
            if (!chain.codes.empty()) {
                __XDA_ECSITEM first = Code(chain.codes.front(), &kKey);
                ReadResult partly = ReadAll(c.get(), name.c_str(), 0, &first);
                ASSERT_EQ(0, partly.rc) << chain.what;
                EXPECT_EQ(chain.codes.front(), first.code) << chain.what;
                // What remains is the result of the first code alone. For {2, 2} a single Inflate
                // must give the content, which shows that the outer layer was removed. For {128,
                // 2} the deflate layer is gone and the vector with the cipher text is left: 5000
                // bytes of content arrive as 5016.
                if (chain.codes.front() == 2) {
                    EXPECT_EQ(content, Inflate(partly.text)) << chain.what;
                } else {
                    EXPECT_EQ(content.size() + 16, partly.text.size()) << chain.what;
                }
                __XDA_ECSITEM again = Code(chain.codes.front(), &kKey);
                EXPECT_EQ(partly.text, ReadAll(c.get(), name.c_str(), 0, &again).text);
                EXPECT_EQ(chain.codes.front(), again.code);
                // Now the other order: after a full read the streams are closed, then a full read
                // comes first and the partial request second. The decoded stream serves it, so the
                // content arrives plain and the code comes back as 255.
                ReadAll(c.get(), name.c_str(), 0, &decode);
                c->CloseEntryStreams(name.c_str());
                ReadAll(c.get(), name.c_str(), 0, &decode);
                __XDA_ECSITEM cached = Code(chain.codes.front(), &kKey);
                EXPECT_EQ(content, ReadAll(c.get(), name.c_str(), 0, &cached).text);
                EXPECT_EQ(255, cached.code);
            }

            // A code the entry does not start with: decoded fully, and the
            // request says so.
            __XDA_ECSITEM other = Code(chain.codes.empty() || chain.codes.front() != 2 ? 2 : 128, &kKey);
            // The code asked for is 128 when the chain starts with 2, and 2 otherwise. For {128,
            // 2} that is 2, which the chain does contain but not in first place, so the answer
            // must still be fully decoded.
            ReadResult decoded = ReadAll(c.get(), name.c_str(), 0, &other);
            EXPECT_EQ(content, decoded.text) << chain.what;
            EXPECT_EQ(255, other.code) << chain.what;
        }
        EXPECT_EQ(0, c->VerifyEntries(true));
    }
}

TEST_P(XDARead, AesWithoutItsKeyIsRefused)
{
    Build("secret");
    // /e2 is the plain aes chain, and this read passes no request and so no key. The request for
    // code 0 below carries none either but succeeds, because stored bytes are handed out without
    // decrypting.
    EXPECT_EQ(10052399, ReadAll(c.get(), L"/e2").rc);
    __XDA_ECSITEM stored = Code(0);
    EXPECT_EQ(0, ReadAll(c.get(), L"/e2", 0, &stored).rc);
}

// Each TEST_P runs once per state. The returned string ends the test's name, as in
// States/XDARead.AesWithoutItsKeyIsRefused/Pending, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(States, XDARead,
                         ::testing::Values(State::Creating, State::Pending, State::Saved),
                         [](const ::testing::TestParamInfo<State>& info) {
                             switch (info.param) {
                             case State::Creating: return std::string("Creating");
                             case State::Pending: return std::string("Pending");
                             // Stands for Saved and gives each path a return value. A further
                             // state needs its own case, since googletest refuses two parameters
                             // with the same name.
                             default: return std::string("Saved");
                             }
                         });

// ---- Pieces, streams, extraction ----

class XDAReadEntries : public ::testing::Test {
protected:
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
};

TEST_F(XDAReadEntries, BaseAndAppendedPiecesReadInOrder)
{
    const std::wstring path = dir.WFile("book.xda");
    ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/log.txt", "base;", ChainCodes({2})));
    ASSERT_EQ(0, c->Save(0, 0));
    ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/log.txt", "one;", 4, nullptr, 0));
    ASSERT_EQ(0, c->Save(1, 0));
    // The temporary list lives until the end of this statement, long enough for the call. Its
    // length is 2: the code and the closing 255. This piece stays unsaved for the reads that
    // follow, so they join two saved blocks with a pending change.
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/log.txt", "two;", 4, ChainCodes({2}).data(), 2));
    EXPECT_EQ("base;one;two;", ReadAll(c.get(), L"/log.txt").text);
    // One piece has no code 2: the request is answered fully decoded.
    __XDA_ECSITEM deflated = Code(2);
    EXPECT_EQ("base;one;two;", ReadAll(c.get(), L"/log.txt", 0, &deflated).text);
    EXPECT_EQ(255, deflated.code);
    // The stored bytes of all pieces, one behind the other.
    __XDA_ECSITEM stored = Code(0);
    const std::string raw = ReadAll(c.get(), L"/log.txt", 0, &stored).text;
    // Each piece keeps the encoding it was written with, so the raw form is a zlib stream, four
    // plain bytes and another zlib stream, and cannot be inflated as a whole.
    EXPECT_EQ(Deflate("base;") + "one;" + Deflate("two;"), raw);
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ("base;one;two;", ReadAll(c.get(), L"/log.txt").text);
    // A revision counts blocks from the oldest: 1 sees the base, 2 adds the first piece, and 3
    // would be the newest.
    EXPECT_EQ("base;", ReadAll(c.get(), L"/log.txt", 1).text);
    EXPECT_EQ("base;one;", ReadAll(c.get(), L"/log.txt", 2).text);
}

// Stored entries of a saved package are read from the package file straight
// into the caller's buffer: whole, cut to a short buffer, and again after
// the package grew by an update saved in place.
TEST_F(XDAReadEntries, StoredEntriesReadStraightFromThePackage)
{
    const std::wstring path = dir.WFile("book.xda");
    const std::string big = Binary(150000);
    ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/big.bin", big));
    ASSERT_EQ(0, AddText(c.get(), L"/small.txt", "small"));
    ASSERT_EQ(0, c->Save(0, 0));
    // The read-only round has to come first: the writable round changes /small.txt in the file,
    // and each round starts by expecting "small".
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        ASSERT_EQ(0, c->OpenFile(path.c_str(), readOnly));
        EXPECT_EQ(big, ReadAll(c.get(), L"/big.bin").text);
        EXPECT_EQ("small", ReadAll(c.get(), L"/small.txt").text);
        std::string prefix(70000, '\0');
        // The length goes in as the room in the buffer and comes back as the bytes delivered. An
        // entry longer than the buffer is cut without an error: 70000 of 150000 bytes, result 0.
        int64_t length = static_cast<int64_t>(prefix.size());
        ASSERT_EQ(0, c->ReadEntry(L"/big.bin", prefix.data(), &length, 0, nullptr));
        EXPECT_EQ(70000, length);
        EXPECT_EQ(big.substr(0, 70000), prefix);
        if (!readOnly) {
            ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/small.txt", "changed", 7, nullptr, 0, false));
            EXPECT_EQ("changed", ReadAll(c.get(), L"/small.txt").text);
            ASSERT_EQ(0, c->Save(1, 0));
            EXPECT_EQ("changed", ReadAll(c.get(), L"/small.txt").text);
            // The untouched entry lies in the older block and must still be found at its place
            // after the file has grown behind it.
            EXPECT_EQ(big, ReadAll(c.get(), L"/big.bin").text);
        }
        c->Close();
    }
}

// The container owns the streams it hands out. The borrower opens, reads and closes them but never
// deletes them, and must not use the pointers after CloseEntryStreams.
TEST_F(XDAReadEntries, EntryStreamsAreLentAndReused)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/a.txt", "plain text"));
    ASSERT_EQ(0, AddText(c.get(), L"/z.txt", "zipped text", ChainCodes({2})));
    for (bool cache : {false, true}) {
        IEosStream* first = nullptr;
        IEosStream* second = nullptr;
        ASSERT_EQ(0, c->OpenEntryStream(L"/z.txt", &first, 0, nullptr, cache));
        ASSERT_EQ(0, c->OpenEntryStream(L"/z.txt", &second, 0, nullptr, cache));
        EXPECT_EQ(first, second);  // the same request is served by the same stream
        EXPECT_FALSE(first->IsOpen());
        ASSERT_EQ(kEosOK, first->Open(kEosModeRead));
        char buffer[32] = {};
        int64_t got = 0;
        ASSERT_EQ(kEosOK, first->Read(buffer, sizeof buffer, &got));
        EXPECT_EQ("zipped text", std::string(buffer, static_cast<size_t>(got)));
        first->Close();
        // Drops the lent stream so that the round with caching starts without one from the round
        // before.
        EXPECT_EQ(0, c->CloseEntryStreams(L"/z.txt"));
    }
    IEosStream* stream = nullptr;
    // A name without the leading slash finds /a.txt. A well-formed name that does not exist gives
    // 5054, while a name with a colon is rejected as a name with 5050, for opening and closing
    // alike.
    ASSERT_EQ(0, c->OpenEntryStream(L"a.txt", &stream, 0, nullptr, false));
    EXPECT_EQ(0, c->CloseEntryStreams(L"*"));
    EXPECT_EQ(5054, c->OpenEntryStream(L"/missing", &stream, 0, nullptr, false));
    EXPECT_EQ(5050, c->OpenEntryStream(L"/bad:name", &stream, 0, nullptr, false));
    EXPECT_EQ(5050, c->CloseEntryStreams(L"/bad:name"));
}

TEST_F(XDAReadEntries, ExtractToAPathAndToAPrivateWorkFile)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    const std::string content = Text(3000);
    ASSERT_EQ(0, AddText(c.get(), L"/doc.xml", content, ChainCodes({2, 128})));
    __XDA_ECSITEM request = Code(255, &kKey);

    CUnicodeString target(dir.WFile("out.xml").c_str());
    ASSERT_EQ(0, c->ExtractEntry(L"/doc.xml", target, 0, &request));
    const Bytes written = ReadFileBytes(dir.File("out.xml"));
    EXPECT_EQ(content, std::string(written.begin(), written.end()));

    // The path argument works in both directions: a filled one says where to write, an empty one
    // is filled with the path of a new file in the work folder.
    CUnicodeString work;
    ASSERT_EQ(0, c->ExtractEntry(L"/doc.xml", work, 0, &request));
    const std::string workPath = Narrow(work.GetBuffer());
    EXPECT_EQ(0u, workPath.find(dir.File("work/")));
    const Bytes extracted = ReadFileBytes(workPath);
    EXPECT_EQ(content, std::string(extracted.begin(), extracted.end()));
    struct stat info;
    ASSERT_EQ(0, stat(workPath.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);  // decrypted content is private
}

TEST_F(XDAReadEntries, PackageBytesAndEmptyPackages)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, c->Save(0, 0));
    int64_t length = 0;
    ASSERT_EQ(0, c->GetPackageBytes(nullptr, &length));
    EXPECT_EQ(26, length);  // a header with no block
    Bytes bytes(static_cast<size_t>(length));
    // A separate variable keeps the 26 in length for the successful call below. Room for 10 bytes
    // is refused as a whole; unlike ReadEntry, nothing is delivered cut short.
    int64_t small = 10;
    EXPECT_EQ(10050559, c->GetPackageBytes(bytes.data(), &small));
    ASSERT_EQ(0, c->GetPackageBytes(bytes.data(), &length));
    EXPECT_EQ(0u, LE(bytes, 16, 4));
    EXPECT_EQ(0u, LE(bytes, 22, 4));

    ASSERT_EQ(0, c->OpenBuffer(bytes.data(), length, 0));
    // The stale name shows that the list is emptied even when there is nothing to put into it.
    // Listing the root of an empty package succeeds, but any result for /a is 1.
    std::vector<CUnicodeString> names{CUnicodeString(L"stale")};
    EXPECT_EQ(0, c->ListEntries(L"/", names));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(1, c->ListEntries(L"/a", names));
    EXPECT_EQ(0, c->GetBlockCount());
}

// Empty content stores no byte under any chain and reads back empty, alone
// or as a piece appended to an entry, with or without a stored vector.
TEST_F(XDAReadEntries, EmptyContentReadsAsEmptyThroughEveryChain)
{
    const std::wstring path = dir.WFile("book.xda");
    // Versions 0x100 and 0x101 store no vector, 0x103 does, so the chains with code 128 are read
    // under both rules.
    for (int schema : {0x100, 0x101, 0x103}) {
        for (const Chain& chain : kChains) {
            SCOPED_TRACE(std::to_string(schema) + " " + chain.what);
            const std::vector<__XDA_ECSITEM> codes = ChainCodes(chain.codes);
            ASSERT_EQ(0, c->Create(path.c_str(), 16, schema, 4, 0));
            ASSERT_EQ(0, AddText(c.get(), L"/empty", "", codes));
            ASSERT_EQ(0, AddText(c.get(), L"/pieces", "base", codes));
            ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/pieces", "", 0, codes.data(), static_cast<int>(codes.size())));
            // The unsaved round must come first, because the second saves and reopens the very
            // package the first one read.
            for (bool saved : {false, true}) {
                SCOPED_TRACE(saved ? "saved" : "new");
                if (saved) {
                    ASSERT_EQ(0, c->Save(0, 0));
                    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
                    ASSERT_EQ(0, c->SetSchemaVersion(16, schema));
                }
                __XDA_ECSITEM stored = Code(0);
                // Even under 0x103 an encrypted empty entry stores nothing at all, not the 16
                // bytes of a vector.
                EXPECT_EQ("", ReadAll(c.get(), L"/empty", 0, &stored).text);
                for (const auto& [name, text] : {std::pair<const wchar_t*, std::string>{L"/empty", ""},
                                                 {L"/pieces", "base"}}) {
                    __XDA_ECSITEM decode = Code(255, &kKey);
                    ReadResult whole = ReadAll(c.get(), name, 0, &decode);
                    EXPECT_EQ(0, whole.rc);
                    EXPECT_EQ(text, whole.text);
                    // The same file is written again and again. After "base" from an earlier
                    // round, extracting /empty must leave it with no bytes.
                    CUnicodeString target(dir.WFile("extracted").c_str());
                    EXPECT_EQ(0, c->ExtractEntry(name, target, 0, &decode));
                    const Bytes extracted = ReadFileBytes(dir.File("extracted"));
                    EXPECT_EQ(text, std::string(extracted.begin(), extracted.end()));
                    for (bool cache : {false, true}) {
                        IEosStream* stream = nullptr;
                        ASSERT_EQ(0, c->OpenEntryStream(name, &stream, 0, &decode, cache));
                        ASSERT_EQ(kEosOK, stream->Open(kEosModeRead));
                        char buffer[16];
                        // Starts at -1 so that a Read which leaves the count alone does not pass
                        // for one that reports 0. The max below keeps a negative count from
                        // turning into a huge size.
                        int64_t got = -1;
                        EXPECT_EQ(kEosOK, stream->Read(buffer, sizeof buffer, &got));
                        EXPECT_EQ(text, std::string(buffer, static_cast<size_t>(std::max<int64_t>(got, 0))));
                        stream->Close();
                        c->CloseEntryStreams(name);
                    }
                }
            }
        }
    }
}

TEST_F(XDAReadEntries, EveryEncryptedEntryHasItsOwnVector)
{
    // Above schema version 1.1 the vector is stored with each entry: the
    // same content under the same key gives different cipher text.
    ASSERT_EQ(0, c->Create(nullptr, 16, 0x103, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/a", "the same content", ChainCodes({128})));
    ASSERT_EQ(0, AddText(c.get(), L"/b", "the same content", ChainCodes({128})));
    __XDA_ECSITEM stored = Code(0);
    const std::string a = ReadAll(c.get(), L"/a", 0, &stored).text;
    const std::string b = ReadAll(c.get(), L"/b", 0, &stored).text;
    // The content is 16 bytes long, so the stored form is 16 bytes of vector and 16 of cipher
    // text. Without a vector, as further down, it is 16 in all.
    EXPECT_EQ(16u + 16u, a.size());
    EXPECT_NE(a, b);
    __XDA_ECSITEM request = Code(255, &kKey);
    EXPECT_EQ("the same content", ReadAll(c.get(), L"/b", 0, &request).text);

    // Packages of schema version 1.1 and below have no room for a vector:
    // their readers decrypt with a zero vector.
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/a", "the same content", ChainCodes({128})));
    EXPECT_EQ(16u, ReadAll(c.get(), L"/a", 0, &stored).text.size());
    EXPECT_EQ("the same content", ReadAll(c.get(), L"/a", 0, &request).text);
}

}  // namespace
}  // namespace xdatest
