// CMap text: the tokenizer, ToUnicode maps (bfchar, bfrange, usecmap),
// encoding CMaps (code spaces, CID ranges, writing mode, Identity CMaps,
// usecmap chains and size limits), the two caches, and the CMaps of the
// resource bundle checked code by code against a second reading in Python.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PDFTextResourceSupport.h"
#include "pdf/text/CMapCache.h"
#include "pdf/text/CMapTokenizer.h"
#include "pdf/text/PDFCMap.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFToUnicodeMap.h"

namespace {

// Drains the tokenizer into a vector and stops at the first GetToken that returns false, so empty
// text gives an empty vector. Each token is copied out, because the same string is filled again on
// the next call.
std::vector<std::string> Tokens(std::string_view text)
{
    CCMapTokenizer tokenizer(text);
    std::vector<std::string> tokens;
    std::string token;
    while (tokenizer.GetToken(token))
        tokens.push_back(token);
    return tokens;
}

// Returns exactly the values MapCode reports for one code: the buffer is cut down to the returned
// count, so an unmapped code comes back as an empty vector. A capacity below the stored length
// gives the leading values.
std::vector<uint32_t> Map(const CPDFToUnicodeMap& map, uint32_t code, int32_t capacity = 8)
{
    // At least one element is allocated, so data() points at real storage even for a capacity of
    // zero.
    std::vector<uint32_t> values(static_cast<size_t>(capacity > 0 ? capacity : 1));
    const int32_t count = map.MapCode(code, values.data(), capacity);
    values.resize(static_cast<size_t>(count));
    return values;
}

// One lookup: the bytes handed to GetCID, the CID expected, and how many bytes the code should use
// up. The row may hold more bytes than the code needs, as {0x20, 0x81} with one byte consumed
// does.
struct CIDCase {
    std::vector<uint8_t> bytes;
    uint32_t cid;
    size_t consumed;
};

void ExpectCIDs(const CPDFCMap& cmap, const std::vector<CIDCase>& cases)
{
    for (const CIDCase& c : cases) {
        // 99 is a count that no row expects, so a GetCID that leaves the output untouched fails
        // the comparison below.
        size_t consumed = 99;
        // The conditional has type int, so the byte in the failure message prints as a number and
        // not as a character; -1 stands for an empty row.
        EXPECT_EQ(cmap.GetCID(c.bytes.data(), c.bytes.size(), consumed), c.cid)
            << "first byte " << (c.bytes.empty() ? -1 : c.bytes[0]);
        EXPECT_EQ(consumed, c.consumed);
    }
}

// Builds a CMap from text in memory, by default without a cache. The result may be null when the
// code spaces are refused, and otherwise the caller owes one Release.
CPDFCMap* Embedded(const std::string& text, const std::string& name = "Test-H",
                   CCMapCache* cache = nullptr)
{
    return CPDFCMap::Create(cache, "Adobe-GB1", name, reinterpret_cast<const uint8_t*>(text.data()),
                            text.size());
}

}  // namespace

// Strings, hex strings and brackets end tokens without any white space between them. A "<" runs to
// the first ">", so "<<" does not open a token of its own: the dictionary row comes out as one
// long token and a lone ">". An escaped parenthesis does not close a string, and unterminated
// strings are returned as far as they go.
TEST(CMapTokenizerTest, SplitsTokensAsTheCMapSyntaxReadsThem)
{
    const struct {
        // std::string and not a character pointer, so that the row with a zero byte inside really
        // passes all seven bytes and the tokenizer itself has to stop at the zero.
        std::string text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  /CIDInit /ProcSet findresource", {"/CIDInit", "/ProcSet", "findresource"}},
        {"% a comment\r1 begincodespacerange%x\n<00>", {"1", "begincodespacerange", "<00>"}},
        {"(a\\)b) (c", {"(a\\)b)", "(c"}},
        {"<< /Registry (Adobe) >>", {"<< /Registry (Adobe) >", ">"}},
        {"[<0061><0062>]", {"[", "<0061>", "<0062>", "]"}},
        {"<0041", {"<0041"}},
        {std::string("abc\0def", 7), {"abc"}},  // the text ends at its first zero byte
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    // A token longer than 255 bytes keeps its first 255; the rest is dropped.
    const std::string longToken = std::string(300, 'x') + " next";
    const std::vector<std::string> tokens = Tokens(longToken);
    // Fatal on failure, because the next two lines index both elements.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], std::string(255, 'x'));
    EXPECT_EQ(tokens[1], "next");
}

// Blocks of both kinds are mixed in one text and add to the same map. The map is reference
// counted: new gives the first reference and Release gives it back.
TEST(ToUnicodeMapTest, BfCharAndBfRangeBlocks)
{
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap(
        "/CIDInit /ProcSet findresource begin\n"
        "2 beginbfchar\n<20> <0041>\n<0003> <00660069>\nendbfchar\n"
        "4 beginbfrange\n<0100> <0102> <0041>\n"
        "<0105> <0106> [<0061> <00620063>]\n"
        "<0110> <0111> <00660069>\n"
        "<000A0B0C> <000A0B0D> <0041>\nendbfrange\n"
        "1 beginbfchar <0040> <000100020003000400050006000700080009> endbfchar\n");
    // For <0110> <0111> <00660069>, the second code keeps 0x66 and raises 0x69 to 0x6A. 0x0B0C is
    // the low half of the ignored source 000A0B0C, so a parser that cut long sources down to 16
    // bits would show up there.
    const struct {
        uint32_t code;
        std::vector<uint32_t> values;
    } cases[] = {
        {0x20, {0x41}},
        {3, {0x66, 0x69}},
        {0x100, {0x41}}, {0x101, {0x42}}, {0x102, {0x43}},
        {0x105, {0x61}}, {0x106, {0x62, 0x63}},
        {0x110, {0x66, 0x69}}, {0x111, {0x66, 0x6A}},  // the last value counts up
        {0x40, {1, 2, 3, 4, 5, 6, 7, 8}},               // nine values keep eight
        {0x21, {}},
        {0x0B0C, {}},                                     // the 8-byte source was ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(Map(*map, c.code), c.values) << std::hex << c.code;
    EXPECT_TRUE(map->HasSequence(3));
    // The highest code stored is 0x111 = 273, which rounds up to 512. Had the long source been
    // taken at its full value, the map would be far larger.
    EXPECT_EQ(map->GetSize(), 512u);
    // With room for one value, the two-value sequence of code 3 is cut to its first instead of
    // being dropped.
    EXPECT_EQ(Map(*map, 3, 1), (std::vector<uint32_t>{0x66}));
    EXPECT_EQ(map->Release(), 0);
}

TEST(ToUnicodeMapTest, TheMapGrowsToTheNextMultipleOf256AboveACode)
{
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap("1 beginbfchar <1234> <4E00> endbfchar");
    // 0x1234 lies in the block 0x1200 to 0x12FF, so the size ends at 0x1300. The lookup of 0x1300
    // below is the first code past the end and must come back empty.
    EXPECT_EQ(map->GetSize(), 0x1300u);
    EXPECT_EQ(Map(*map, 0x1234), (std::vector<uint32_t>{0x4E00}));
    EXPECT_TRUE(Map(*map, 0x1300).empty());
    map->Release();
}

// The blocks carry no count in front, so reading has to run by the begin and end words and not by
// a declared number.
TEST(ToUnicodeMapTest, DamagedBlocksAreSkippedPairByPair)
{
    // A bad source, a stray "]", a range whose array ends early, a
    // truncated block: what is readable is still read.
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap(
        "beginbfchar <zz> <0041> <21> <0042> /x <0043> endbfchar "
        "beginbfrange ] <0001> <0003> [<0061> /bad <0063> <0064>] <0030> <0031> <0050> "
        "<0040> <0041> [<0070>] <0050> <0052");
    // <zz> is dropped together with its partner <0041>. If the source alone were skipped, the
    // pairs would shift and <21> would no longer meet <0042>.
    EXPECT_EQ(Map(*map, 0x21), (std::vector<uint32_t>{0x42}));
    EXPECT_EQ(Map(*map, 1), (std::vector<uint32_t>{0x61}));
    // The unreadable /bad still uses up the array place of code 2, which is why <0063> lands on
    // code 3 and not on 2.
    EXPECT_TRUE(Map(*map, 2).empty());
    EXPECT_EQ(Map(*map, 3), (std::vector<uint32_t>{0x63}));
    EXPECT_TRUE(Map(*map, 4).empty());  // the array's surplus element is dropped
    EXPECT_EQ(Map(*map, 0x31), (std::vector<uint32_t>{0x51}));
    EXPECT_EQ(Map(*map, 0x40), (std::vector<uint32_t>{0x70}));
    // The array holds one element for two codes; the second code stays unmapped and does not
    // continue from 0x70.
    EXPECT_TRUE(Map(*map, 0x41).empty());
    map->Release();
}

// Starts from a table of 256 direct values, in which a zero entry means no mapping, and then adds
// to it by hand.
TEST(ToUnicodeMapTest, AddMappingAndTablesOf256)
{
    uint32_t table[256] = {};
    table[0x41] = 0x41;
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap(table);
    const uint32_t pair[2] = {0x66, 0x6C};
    const uint32_t one[1] = {0x20AC};
    EXPECT_EQ(map->AddMapping(0x80, one, 1), 1);
    // A result of 0 does not by itself mean that nothing was stored: this pair replaces the
    // table's value for 0x41, as the lookup below shows.
    EXPECT_EQ(map->AddMapping(0x41, pair, 2), 0);
    // pair has two elements, so a count of nine has to be turned down before any value is read;
    // code 0x42 stays empty.
    EXPECT_EQ(map->AddMapping(0x42, pair, 9), 0);
    // The map may grow by the code right at its end, but not by one further on. With 256 entries,
    // 257 is refused and 256 accepted, and accepting it takes the size to 512.
    EXPECT_EQ(map->AddMapping(257, one, 1), 0);
    EXPECT_EQ(map->AddMapping(256, one, 1), 1);
    EXPECT_EQ(Map(*map, 0x80), (std::vector<uint32_t>{0x20AC}));
    EXPECT_EQ(Map(*map, 0x41), (std::vector<uint32_t>{0x66, 0x6C}));
    EXPECT_TRUE(Map(*map, 0x42).empty());
    EXPECT_TRUE(Map(*map, 257).empty());
    EXPECT_EQ(map->GetSize(), 512u);
    map->Release();
}

TEST(ToUnicodeMapTest, WideRangesStopAtTheWorkLimit)
{
    // Enough full-width ranges to pass the limit: the parse stays quick and
    // the first ranges are kept.
    std::string text = "beginbfrange\n";
    // Each range spans 0x10000 codes. The division rounds down, so the four extra ranges put the
    // total above the limit by more than three whole ranges.
    const uint64_t ranges = CPDFToUnicodeMap::kMaxRangeCodes / 0x10000 + 4;
    for (uint64_t i = 0; i < ranges; ++i)
        text += "<0000> <FFFF> <0041>\n";
    text += "endbfrange";
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap(text);
    // The last code of the range is the one to look at: it shows that a full range was stored, and
    // that the value counts on past 0xFFFF, to 0x10040, without wrapping at 16 bits.
    EXPECT_EQ(Map(*map, 0xFFFF), (std::vector<uint32_t>{0x41 + 0xFFFF}));
    map->Release();
}

class ToUnicodeFileTest : public PrivateTextResourcesTest {};

// First and Second use each other, and Second also uses itself. Cutting the chain drops the
// repeated usecmap alone: the bfchar block that follows it in the same file must still be read, so
// all three codes are present.
TEST_F(ToUnicodeFileTest, UseCMapChainsStopAtCyclesAndSelfUse)
{
    Write("Resource/CMap/First", "/Second usecmap beginbfchar <01> <0031> endbfchar");
    Write("Resource/CMap/Second", "/First usecmap /Second usecmap "
                                  "beginbfchar <02> <0032> endbfchar");
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap("/First usecmap beginbfchar <03> <0033> endbfchar");
    EXPECT_EQ(Map(*map, 1), (std::vector<uint32_t>{0x31}));
    EXPECT_EQ(Map(*map, 2), (std::vector<uint32_t>{0x32}));
    EXPECT_EQ(Map(*map, 3), (std::vector<uint32_t>{0x33}));
    map->Release();
}

// Chain0 uses Chain1, ... up to Chain15; Chain<i> maps code i (to U+0041 + i
// or CID 100 + i).
void WriteUseCMapChain(PrivateTextResourcesTest& test)
{
    // Each file carries a bfchar block and a CID range for the same code, so one chain serves both
    // the ToUnicode and the CID lookups. Chain15 ends the chain without a usecmap.
    for (int i = 0; i < 16; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "<%02X>", i);
        std::string text = i < 15 ? "/Chain" + std::to_string(i + 1) + " usecmap " : "";
        // The decimal digits of 41 + i followed by "00" are read as hex, so Chain0 gives U+4100
        // and Chain9 U+5000. The ToUnicode lookups check just that one value is there.
        text += std::string("1 beginbfchar ") + code + " <" + std::to_string(41 + i) +
                "00> endbfchar 1 begincodespacerange <00> <FF> endcodespacerange "
                "1 begincidrange " + code + " " + code + " " + std::to_string(100 + i) +
                " endcidrange";
        test.Write("Resource/CMap/Chain" + std::to_string(i), text);
    }
}

TEST_F(ToUnicodeFileTest, LongUseCMapChainsStopAtTheDepthLimit)
{
    WriteUseCMapChain(*this);
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap("/Chain0 usecmap");
    EXPECT_EQ(Map(*map, 0).size(), 1u);
    EXPECT_EQ(Map(*map, 5).size(), 1u);
    // The file Chain15 exists and maps code 15, so an empty result can come from the depth limit
    // alone. Codes 0 and 5 show that the chain is still followed for at least six files.
    EXPECT_TRUE(Map(*map, 15).empty());
    map->Release();
}

TEST_F(ToUnicodeFileTest, HostileUseCMapNamesNeverReadOutsideTheCMapFolder)
{
    // The planted text is a valid map, so a name that got through to either copy would show as a
    // value at code 1. Seen from Resource/CMap, "../planted" names the copy in Resource.
    const std::string planted = "beginbfchar <01> <0058> endbfchar";
    WriteAt(m_root / "planted", planted);
    Write("Resource/planted", planted);
    for (const std::string& name : {std::string("../planted"), std::string("../../planted"),
                                    (m_root / "planted").string(), std::string(300, 'A'),
                                    std::string("..")}) {
        CPDFToUnicodeMap* map = new CPDFToUnicodeMap("/" + name + " usecmap");
        EXPECT_TRUE(Map(*map, 1).empty()) << name;
        map->Release();
    }
}

// The line number is the code, counted from 0, so a bad line must keep its place: "x" leaves code
// 2 empty and 4E8C still belongs to code 3. Hex digits of either case are read, and text after
// them is ignored.
TEST_F(ToUnicodeFileTest, CIDToUnicodeFilesGiveOneValuePerLine)
{
    Write("Resource/CIDToUnicode/Test-Coll.cidToUnicode", "0000\n4E00\nx\n4e8c extra\n\n");
    CPDFToUnicodeMap* map = CPDFToUnicodeMap::LoadCIDToUnicode("Test-Coll");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetName(), "Test-Coll");
    // The size is the number of lines, the final empty one included, and is not rounded up to 256
    // as for parsed maps.
    EXPECT_EQ(map->GetSize(), 5u);
    EXPECT_EQ(Map(*map, 1), (std::vector<uint32_t>{0x4E00}));
    EXPECT_TRUE(Map(*map, 2).empty());
    EXPECT_EQ(Map(*map, 3), (std::vector<uint32_t>{0x4E8C}));
    map->Release();
    EXPECT_EQ(CPDFToUnicodeMap::LoadCIDToUnicode("Missing"), nullptr);
    EXPECT_EQ(CPDFToUnicodeMap::LoadCIDToUnicode("../Test-Coll"), nullptr);
}

TEST_F(ToUnicodeFileTest, TheCacheKeepsTheFourMostRecentCollections)
{
    for (const char* name : {"C1", "C2", "C3", "C4", "C5"})
        Write(std::string("Resource/CIDToUnicode/") + name + ".cidToUnicode", "0041\n");
    // The cache belongs to the shared font resources, so this reference is not used after
    // ReleasePDFFontResources below.
    CToUnicodeCache& cache = GetPDFFontResources()->GetToUnicodeCache();
    CPDFToUnicodeMap* first = cache.Get("C1");
    ASSERT_NE(first, nullptr);
    // Get hands out a counted reference, which is given back at once here; the cache's own
    // reference keeps the map in its slot.
    for (const char* name : {"C2", "C3", "C4"})
        cache.Get(name)->Release();
    // A hit moves C1 to the front; a miss of the fifth pushes out C2, the
    // least recently used, while C1 stays.
    CPDFToUnicodeMap* again = cache.Get("C1");
    EXPECT_EQ(again, first);
    again->Release();
    CPDFToUnicodeMap* fifth = cache.Get("C5");
    ASSERT_NE(fifth, nullptr);
    // Front to back, most recent first. After the four loads the order is C4, C3, C2, C1; the hit
    // makes it C1, C4, C3, C2, and C5 then enters at the front and C2 drops out.
    const std::vector<std::string> expected = {"C5", "C1", "C4", "C3"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cache.GetSlot(i)->GetName(), expected[i]);
    EXPECT_EQ(cache.Get(""), nullptr);
    EXPECT_EQ(cache.Get("Missing"), nullptr);
    fifth->Release();
    // The font's reference outlives the cache.
    ReleasePDFFontResources();
    EXPECT_EQ(Map(*first, 0), (std::vector<uint32_t>{0x41}));
    // A result of 0 shows that this was the last reference, so the cache gave up its own when it
    // was released.
    EXPECT_EQ(first->Release(), 0);
}

// The first byte decides the length: up to 0x80 a code is one byte, from 0x81 it is two. A code
// inside a code space but without a range gives CID 0 and still consumes its full length, so
// reading stays in step: 0x817F uses two bytes, 0x30 uses one.
TEST(PDFCMapTest, CodeSpacesAndCIDRanges)
{
    CPDFCMap* cmap = Embedded(
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "2 begincodespacerange\n<00> <80>\n<8140> <FEFE>\nendcodespacerange\n"
        "2 begincidrange\n<8140> <817E> 633\n<20> <21> 1\nendcidrange\n"
        "1 begincidchar\n<8241> 9000\nendcidchar\n"
        "endcmap\n");
    ASSERT_NE(cmap, nullptr);
    EXPECT_FALSE(cmap->IsIdentity());
    EXPECT_EQ(cmap->GetWritingMode(), 0);
    ExpectCIDs(*cmap, {
        {{0x81, 0x40}, 633, 2},
        {{0x81, 0x7E}, 633 + 0x3E, 2},
        {{0x81, 0x7F}, 0, 2},  // unassigned
        {{0x82, 0x41}, 9000, 2},
        {{0x81}, 0, 1},        // a lone lead byte at the end
        {{0x20, 0x81}, 1, 1},
        {{0x21}, 2, 1},
        {{0x30}, 0, 1},
    });
    cmap->Release();
}

TEST(PDFCMapTest, IdentityCMapsWithoutAFile)
{
    const struct {
        const char* name;
        int32_t writingMode;
    } cases[] = {{"Identity", 0}, {"Identity-H", 0}, {"Identity-V", 1}};
    for (const auto& c : cases) {
        CPDFCMap* cmap = CPDFCMap::Create(nullptr, "", c.name, nullptr, 0);
        ASSERT_NE(cmap, nullptr) << c.name;
        EXPECT_TRUE(cmap->IsIdentity());
        EXPECT_FALSE(cmap->IsUnicode());
        EXPECT_EQ(cmap->GetWritingMode(), c.writingMode);
        // The CID is the two bytes read high byte first, 0x4F60. A lone byte gives CID 0 but
        // reports two bytes consumed, more than were passed, unlike the lone lead byte of a CMap
        // with code spaces; a loop over text must allow for the count going past its end.
        ExpectCIDs(*cmap, {{{0x4F, 0x60}, 0x4F60, 2}, {{0x4F}, 0, 2}});
        cmap->Release();
    }
    // A name that is neither built in nor found gives null, not an empty CMap.
    EXPECT_EQ(CPDFCMap::Create(nullptr, "", "No-Such-CMap", nullptr, 0), nullptr);
}

// The Unicode flag comes from the start of the name, compared without regard to case, so trailing
// text does no harm while "UniGB-UCS2" is too short to match. The writing mode comes from /WMode
// in the text: it is 1 even for the names ending in "-H".
TEST(PDFCMapTest, WritingModeAndTheUnicodeFlagByNamePrefix)
{
    const std::string text = "/WMode 1 def 1 begincodespacerange <0000> <FFFF> endcodespacerange";
    const struct {
        const char* name;
        bool unicode;
    } cases[] = {
        {"UniGB-UCS2-H", true}, {"unigb-ucs2-h-extra", true}, {"UniJIS-UCS2-HW-V", true},
        {"UniKS-UTF16-V", true}, {"UniGB-UTF32-H", false}, {"GBK-EUC-H", false},
        {"UniGB-UCS2", false},
    };
    for (const auto& c : cases) {
        CPDFCMap* cmap = Embedded(text, c.name);
        ASSERT_NE(cmap, nullptr);
        EXPECT_EQ(cmap->IsUnicode(), c.unicode) << c.name;
        EXPECT_EQ(cmap->GetWritingMode(), 1);
        cmap->Release();
    }
}

TEST(PDFCMapTest, CodeSpacesNeedingTooManyTablesAreRefused)
{
    // Four-byte codes over the whole range would need 65,793 tables.
    EXPECT_EQ(Embedded("1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange"), nullptr);
    // Many repeats of a wide code space stay within the tables but not
    // within the work limit.
    std::string repeated = "begincodespacerange\n";
    // Each range spans 0x200000 codes, so the 3000 repeats name about 6.3 billion codes between
    // them.
    for (int i = 0; i < 3000; ++i)
        repeated += "<000000> <1FFFFF>\n";
    EXPECT_EQ(Embedded(repeated + "endcodespacerange"), nullptr);
    // Three-byte codes of one plane fit.
    CPDFCMap* cmap = Embedded("1 begincodespacerange <000000> <00FFFF> endcodespacerange "
                              "1 begincidrange <000102> <000104> 7 endcidrange");
    ASSERT_NE(cmap, nullptr);
    // One table for the first byte, one for the second byte under 00, and 256 for the third byte:
    // 1 + 1 + 256 = 258.
    EXPECT_EQ(cmap->GetTableCount(), 258u);
    // 0x000103 is one past the start of the range, so 7 + 1 = 8. The second row starts with 01,
    // which no code space covers, and one byte is skipped.
    ExpectCIDs(*cmap, {{{0, 1, 3}, 8, 3}, {{1, 1}, 0, 1}});
    cmap->Release();
}

class PDFCMapFileTest : public PrivateTextResourcesTest {};

// Base-V declares no code space, so its two-byte codes can come from Base-H alone. Its own range
// changes 0x8141 from 101 to 500 and leaves both neighbours as they were.
TEST_F(PDFCMapFileTest, UseCMapCopiesTheUsedTreeAndStopsAtCycles)
{
    Write("Resource/CMap/Base-H", "1 begincodespacerange <8140> <FEFE> endcodespacerange "
                                  "1 begincidrange <8140> <8142> 100 endcidrange");
    Write("Resource/CMap/Loop-A", "/Loop-B usecmap 1 begincidrange <41> <41> 1 endcidrange");
    Write("Resource/CMap/Loop-B", "/Loop-A usecmap 1 begincidrange <42> <42> 2 endcidrange");
    Write("Resource/CMap/Self", "/Self usecmap 1 begincidrange <43> <43> 3 endcidrange");
    // The embedded CMap's own ranges override the used one's.
    CPDFCMap* cmap = Embedded("/Base-H usecmap /WMode 1 def "
                              "1 begincidrange <8141> <8141> 500 endcidrange",
                              "Base-V");
    ASSERT_NE(cmap, nullptr);
    EXPECT_EQ(cmap->GetWritingMode(), 1);
    ExpectCIDs(*cmap, {{{0x81, 0x40}, 100, 2}, {{0x81, 0x41}, 500, 2}, {{0x81, 0x42}, 102, 2}});
    cmap->Release();
    CCMapCache& cache = GetPDFFontResources()->GetCMapCache();
    for (const char* name : {"Loop-A", "Self"}) {
        CPDFCMap* looped = cache.Get("Adobe-GB1", name, nullptr, 0);
        ASSERT_NE(looped, nullptr) << name;
        looped->Release();
    }
    CPDFCMap* loopA = cache.Get("Adobe-GB1", "Loop-A", nullptr, 0);
    // Code 0x42 comes from Loop-B, so the cycle is cut after the other file has been read once.
    // Neither file declares a code space; the one-byte ranges are enough for their codes to be
    // recognised.
    ExpectCIDs(*loopA, {{{0x41}, 1, 1}, {{0x42}, 2, 1}});
    loopA->Release();
}

TEST_F(PDFCMapFileTest, AUsedIdentityCMapGivesEveryTwoByteCodeItsOwnCID)
{
    // No code space of its own: the used Identity-H gives the two-byte codes.
    CPDFCMap* cmap = Embedded("/Identity-H usecmap 1 begincidrange <0141> <0143> 1 endcidrange", "Letters");
    ASSERT_NE(cmap, nullptr);
    // Using Identity-H does not make the CMap itself an identity: its own range turns 0x0141 from
    // CID 321 into CID 1, so a caller must not skip the lookup.
    EXPECT_FALSE(cmap->IsIdentity());
    ExpectCIDs(*cmap, {{{0x01, 0x41}, 1, 2}, {{0x01, 0x43}, 3, 2}, {{0x00, 0x04}, 4, 2}, {{0xFF, 0xFF}, 0xFFFF, 2}});
    cmap->Release();
}

TEST_F(PDFCMapFileTest, LongUseCMapChainsStopAtTheDepthLimit)
{
    WriteUseCMapChain(*this);
    CPDFCMap* cmap = Embedded("/Chain0 usecmap", "Top");
    ASSERT_NE(cmap, nullptr);
    // Code 0x0F consumes one byte because the files read declare the code space 00 to FF, but it
    // gets CID 0: the range giving 115 is in Chain15, beyond the limit.
    ExpectCIDs(*cmap, {{{0x00}, 100, 1}, {{0x05}, 105, 1}, {{0x0F}, 0, 1}});
    cmap->Release();
}

TEST_F(PDFCMapFileTest, HostileNamesNeverOpenAFileOutsideTheCMapFolder)
{
    const std::string planted = "1 begincidrange <41> <41> 77 endcidrange";
    WriteAt(m_root / "planted", planted);
    Write("Resource/planted", planted);
    CCMapCache& cache = GetPDFFontResources()->GetCMapCache();
    for (const std::string& name : {std::string("../planted"), std::string("../../planted"),
                                    (m_root / "planted").string(), std::string(300, 'A')}) {
        EXPECT_EQ(cache.Get("Adobe-GB1", name, nullptr, 0), nullptr) << name;
        // Through usecmap the planted ranges stay out as well.
        CPDFCMap* cmap = Embedded("/" + name + " usecmap", "Outer");
        // An unusable usecmap name does not make the outer CMap fail. It is created without any
        // ranges, and a lookup then gives CID 0 and steps over one byte.
        ASSERT_NE(cmap, nullptr);
        ExpectCIDs(*cmap, {{{0x41}, 0, 1}});
        cmap->Release();
    }
}

TEST_F(PDFCMapFileTest, TheCacheMatchesCollectionNameAndEmbeddedBytes)
{
    for (const char* name : {"M1", "M2", "M3", "M4", "M5"})
        Write(std::string("Resource/CMap/") + name, "1 begincidrange <41> <41> 1 endcidrange");
    CCMapCache& cache = GetPDFFontResources()->GetCMapCache();
    // This reference is held until after the comparison with the other collection's map. While it
    // lives, no new object can take its address, so different pointers do mean different maps.
    CPDFCMap* m1 = cache.Get("Adobe-GB1", "M1", nullptr, 0);
    for (const char* name : {"M2", "M3", "M4", "M1", "M5"})
        cache.Get("Adobe-GB1", name, nullptr, 0)->Release();
    // The second request for M1 moves it in front of M4, M3 and M2, so M5 pushes out M2.
    const std::vector<std::string> expected = {"M5", "M1", "M4", "M3"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cache.GetSlot(i)->GetName(), expected[i]);
    // Another collection is another key.
    CPDFCMap* other = cache.Get("Adobe-CNS1", "M1", nullptr, 0);
    EXPECT_NE(other, m1);
    other->Release();
    m1->Release();
    // Two embedded CMaps of one name but different bytes stay apart; the
    // same bytes again hit.
    const std::string a = "1 begincidrange <41> <41> 10 endcidrange";
    const std::string b = "1 begincidrange <41> <41> 20 endcidrange";
    auto get = [&cache](const std::string& text) {
        return cache.Get("Adobe-GB1", "Custom", reinterpret_cast<const uint8_t*>(text.data()),
                         text.size());
    };
    CPDFCMap* first = get(a);
    CPDFCMap* second = get(b);
    CPDFCMap* again = get(a);
    ExpectCIDs(*first, {{{0x41}, 10, 1}});
    ExpectCIDs(*second, {{{0x41}, 20, 1}});
    EXPECT_EQ(again, first);
    // first and again are the same object holding two references, so releasing it twice here is
    // correct.
    for (CPDFCMap* cmap : {first, second, again})
        cmap->Release();
}

// Every code that a Python reading of the bundle's CMap programs maps gives
// the same CID with the whole code consumed, and the writing modes agree.
TEST(PDFCMapReferenceTest, BundleCMapsAgreeWithASecondReading)
{
    std::ifstream reference(LECTRA_CMAP_REFERENCE);
    ASSERT_TRUE(reference) << LECTRA_CMAP_REFERENCE;
    const std::string saved = GetTextResourceFolder();
    SetTextResourceFolder(std::string(LECTRA_RESOURCE_BUNDLE) + "/");
    // Drops whatever was loaded under the previous folder, so that the names below are looked up
    // in the bundle. The same call at the end, before the folder is put back, keeps the bundle's
    // CMaps from staying cached.
    ReleasePDFFontResources();
    CPDFCMap* cmap = nullptr;
    std::string line, name;
    size_t checked = 0, mismatches = 0;
    while (std::getline(reference, line)) {
        if (line.rfind("# ", 0) == 0) {
            if (cmap)
                cmap->Release();
            std::istringstream fields(line.substr(2));
            // -1 is no writing mode, so a heading without its second field fails the comparison.
            int32_t writingMode = -1;
            fields >> name >> writingMode;
            cmap = GetPDFFontResources()->GetCMap("", name, nullptr, 0);
            ASSERT_NE(cmap, nullptr) << name;
            EXPECT_EQ(cmap->GetWritingMode(), writingMode) << name;
            continue;
        }
        std::istringstream fields(line);
        std::string hex;
        uint32_t cid = 0;
        fields >> hex >> cid;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        size_t consumed = 0;
        const uint32_t got = cmap->GetCID(bytes.data(), bytes.size(), consumed);
        // The counter goes up for each mismatch, since it is reached only when the first condition
        // holds, but the message is limited to the first ten.
        if ((got != cid || consumed != bytes.size()) && mismatches++ < 10)
            ADD_FAILURE() << name << " " << hex << ": CID " << got << " consumed " << consumed
                          << ", expected " << cid;
        ++checked;
    }
    if (cmap)
        cmap->Release();
    EXPECT_EQ(mismatches, 0u);
    // Without a lower bound, an empty or cut-off reference file would pass with no mismatches.
    EXPECT_GT(checked, 100000u);
    ReleasePDFFontResources();
    SetTextResourceFolder(saved);
}
