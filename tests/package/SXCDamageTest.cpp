// Damaged and hostile binary documents and schemas: every case answers a
// result, never a crash, an endless replay or an unbounded allocation.
#include "SXCTestSupport.h"
#include "support/CapturedDiagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace sxctest {
namespace {

// Feeds broken input to the decoder, the encoder and the schema loader and checks what they
// answer. Streams are either a good encoding that is then cut or altered, or a Parts record that
// BuildSXC turns into bytes, which allows contents the encoder would not produce. Structure codes
// and containers depend on the schema's node numbers, counted in text order: R is 0, id 1, n 2, t
// 3, the choice 4, a 5 and b 6. A change to this schema therefore affects the hand-written groups
// too.
const char kDamageSchema[] =
    "element R {\n"
    "  attribute id required type=int\n"
    "  element n type=int max=*\n"
    "  element t min=0 max=*\n"
    "  choice min=0 { element a type=bool element b type=double }\n"
    "}\n"
    "root R\n";

// A tiny generator of repeatable pseudo-random numbers.
struct Random {
    uint64_t state;
    // The product wraps modulo 2^64, which unsigned arithmetic defines. The shift keeps the top 31
    // bits, because the low bits of such a generator repeat in very short cycles and the callers
    // take small remainders.
    uint32_t Next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
};

TEST(SXCDamage, EveryTruncationFailsAndFlippedBytesNeverCrash)
{
    auto codec = CodecForText(kDamageSchema);
    const Bytes good = EncodeOrFail(*codec, "<R id=\"4\"><n>1</n><n>2</n><t>x</t><t>yy</t><b>2.5</b></R>");
    std::string text;
    ASSERT_TRUE(DecodeText(*codec, good, text));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DecodeText(*codec, good.substr(0, n), text)) << n;
    int accepted = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        // Flips the lowest bit, the highest bit or all eight bits of one byte. Either answer is
        // accepted for a single variant; the call only has to return.
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes bad = good;
            bad[i] = static_cast<char>(bad[i] ^ mask);
            accepted += DecodeText(*codec, bad, text) ? 1 : 0;
        }
    }
    // The magic and the reserved byte are not checked, so some variants
    // still decode.
    EXPECT_GT(accepted, 0);
}

TEST(SXCDamage, AValuePastTheEndOfItsContainerFailsTheDecode)
{
    auto codec = CodecForText(kDamageSchema);
    const uint8_t* id = codec->GetSchema()->GetIdentifier();
    // The code opens with presence bits, the top one for t and the next for the choice, followed
    // by the counts. 80 01 01 reads as t present, one n, one t; 40 01 02 as choice present, one n,
    // second alternative, b. The required id takes no bit.
    struct Case {
        const char* what;
        Bytes code;
        std::vector<std::pair<uint32_t, Bytes>> group;
        bool decodes;
        std::string text;
    } cases[] = {
        {"three integers stored, three asked", Bytes("\x00\x03", 2),
         {{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12)}}, true,
         "<R id=\"5\"><n>1</n><n>2</n><n>3</n></R>"},
        {"two integers stored, three asked", Bytes("\x00\x03", 2),
         {{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x01\0\0\0\x02\0\0\0", 8)}}, false,
         "<R id=\"5\"><n>1</n><n>2</n><n"},
        {"integer cut short", Bytes("\x00\x01", 2), {{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x01\0", 2)}}, false,
         "<R id=\"5\"><n"},
        {"text without its terminator", Bytes("\x80\x01\x01", 3),
         {{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x01\0\0\0", 4)}, {3, "abc"}}, false,
         "<R id=\"5\"><n>1</n><t"},
        {"text that is not UTF-8 is left out", Bytes("\x80\x01\x01", 3),
         {{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x01\0\0\0", 4)}, {3, Bytes("\xC0\xAF\0", 3)}}, true,
         "<R id=\"5\"><n>1</n><t></t></R>"},
        {"double cut short", Bytes("\x40\x01\x02", 3),
         {{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x01\0\0\0", 4)}, {6, Bytes("\0\0\0\0", 4)}}, false,
         "<R id=\"5\"><n>1</n><b"},
    };
    for (const Case& c : cases) {
        Parts parts;
        parts.identifier = id;
        parts.structure = true;
        parts.code = c.code;
        parts.values = true;
        parts.groups = {c.group};
        std::string text;
        EXPECT_EQ(DecodeText(*codec, BuildSXC(parts), text), c.decodes) << c.what;
        // A failed decode leaves the text written so far, which pins where it stopped. With two
        // integers stored and three asked, the third start tag is still unfinished when its value
        // turns out to be missing.
        EXPECT_EQ(text, kDeclaration + c.text) << c.what;
    }
}

TEST(SXCDamage, DamagedDirectoriesLoseTheValuesOnly)
{
    auto codec = CodecForText(kDamageSchema);
    Parts parts;
    parts.identifier = codec->GetSchema()->GetIdentifier();
    parts.structure = true;
    parts.code = Bytes("\x00\x01", 2);
    parts.values = true;
    parts.groups = {{{1, Bytes("\x05\0\0\0", 4)}, {2, Bytes("\x09\0\0\0", 4)}}};
    const Bytes good = BuildSXC(parts);
    std::string text;
    ASSERT_TRUE(DecodeText(*codec, good, text));
    EXPECT_EQ(text, kDeclaration + std::string("<R id=\"5\"><n>9</n></R>"));

    // The directory as the builder makes it, then damaged variants.
    const Layout layout = ReadLayout(good);
    const Bytes directory = layout.directory;
    // The directory holds the large count at 0, the group count at 4, the first group's entry
    // count at 8 and its block length at 12. Entries of eight bytes, node then length, follow from
    // 16. This holds because there are no large containers.
    const uint32_t blockLength = U32At(directory, 12);
    struct Case {
        const char* what;
        Bytes directory;
    };
    std::vector<Case> cases;
    Bytes d = directory;
    PutU32At(d, 12, blockLength + 1);
    cases.push_back({"group block beyond the area", d});
    d = directory;
    // Offset 28 is the length in the second entry, that of n: 4 becomes 5.
    PutU32At(d, 8 + 8 + 12, 5);
    cases.push_back({"container beyond its block", d});
    d = directory;
    PutU32At(d, 4, 0xFFFFFFFF);
    cases.push_back({"group count beyond the directory", d});
    d = directory;
    PutU32At(d, 8, 0x10000000);
    cases.push_back({"entry count beyond the directory", d});
    d = directory;
    PutU32At(d, 0, 0x7FFFFFFF);
    cases.push_back({"large count beyond the directory", d});
    cases.push_back({"directory below 8 bytes", directory.substr(0, 7)});
    for (const Case& c : cases) {
        Parts damaged = parts;
        damaged.rawDirectory = true;
        damaged.directory = c.directory;
        // Even id loses its value, though its own entry is intact when only the length of n is
        // damaged. An absent container gives empty values, whereas one that exists but runs short
        // fails the decode, as in the test above.
        ASSERT_TRUE(DecodeText(*codec, BuildSXC(damaged), text)) << c.what;
        // The required attribute is still replayed, without its value.
        EXPECT_EQ(text, kDeclaration + std::string("<R id=\"\"><n></n></R>")) << c.what;
    }

    // A directory stored without compression is read as it is.
    Parts plain = parts;
    plain.compressDirectory = false;
    ASSERT_TRUE(DecodeText(*codec, BuildSXC(plain), text));
    EXPECT_EQ(text, kDeclaration + std::string("<R id=\"5\"><n>9</n></R>"));

    // A directory part of two bytes, or one that inflates to nothing, fails.
    Parts empty = parts;
    empty.rawDirectory = true;
    empty.directory.clear();
    EXPECT_FALSE(DecodeText(*codec, BuildSXC(empty), text));
    empty.compressDirectory = false;
    EXPECT_FALSE(DecodeText(*codec, BuildSXC(empty), text));
}

TEST(SXCDamage, SectionLengthsBeyondTheStreamFail)
{
    auto codec = CodecForText(kDamageSchema);
    const Bytes good = EncodeOrFail(*codec, "<R id=\"4\"><n>1</n></R>");
    // The offsets below need both sections. The table starts at 27 with eight bytes for the
    // structure, then sixteen for the values; without a structure the values entry would move up
    // by eight.
    ASSERT_EQ(ReadLayout(good).flags, kSXCHasStructure | kSXCHasValues);
    std::string text;
    // Structure length, block area length, directory length: the bytes are
    // read as they arrive, so a huge length allocates nothing up front.
    for (size_t field : {27u + 4u, 27u + 8u + 4u, 27u + 8u + 12u}) {
        for (uint32_t value : {0x7FFFFFFFu, 0x40000000u, 0x00100000u}) {
            Bytes bad = good;
            PutU32At(bad, field, value);
            EXPECT_FALSE(DecodeText(*codec, bad, text)) << field << " " << value;
        }
    }
}

TEST(SXCDamage, ReplayIsBounded)
{
    // An unbounded empty element repeated 0x0FFFFFFF times, nested inside a
    // repeated parent: far more than any document holds.
    auto codec = CodecForText("element R { element E max=* { element F type=none max=* } }\nroot R\n");
    Parts parts;
    parts.identifier = codec->GetSchema()->GetIdentifier();
    parts.structure = true;
    parts.code = "\xEF\xFF\xFF\xFF\xEF\xFF\xFF\xFF";
    codec->SetReplayLimits(100000, uint64_t(1) << 30);
    std::string text;
    EXPECT_FALSE(DecodeText(*codec, BuildSXC(parts), text));
    // An empty F with its start and end tag takes seven characters, so 100000 of them stay near
    // 700000, below the 800000 allowed here.
    EXPECT_LT(text.size(), 100000u * 8u);

    // Many characters: the character bound stops the replay.
    auto texts = CodecForText("element R { element t max=* }\nroot R\n");
    Parts many;
    many.identifier = texts->GetSchema()->GetIdentifier();
    many.structure = true;
    many.code = "\xEF\xFF\xFF\xFF";
    many.values = true;
    many.groups = {{{1, Bytes(200, 'x') + Bytes(1, '\0') + Bytes(200, 'y') + Bytes(1, '\0')}}};
    texts->SetReplayLimits(uint64_t(1) << 30, 300);
    EXPECT_FALSE(DecodeText(*texts, BuildSXC(many), text));
    // Only two texts are stored for a count of 0x0FFFFFFF, so the decode would fail at the third
    // in any case. The missing y shows that the limit of 300 stopped it earlier: 200 characters
    // fit, 400 do not.
    EXPECT_EQ(text.find('y'), std::string::npos);
}

TEST(SXCDamage, NestingIsBounded)
{
    const std::string schema = "element S { sequence min=0 { ref S } }\nroot S\n";
    auto codec = CodecForText(schema);
    // Each level reads one presence byte: a long run of them would nest
    // without end.
    Parts parts;
    parts.identifier = codec->GetSchema()->GetIdentifier();
    parts.structure = true;
    // 0x80 marks the optional sequence as present, and the S inside it starts over with the next
    // byte, so this asks for 200000 levels.
    parts.code = Bytes(200000, '\x80');
    std::string text;
    EXPECT_FALSE(DecodeText(*codec, BuildSXC(parts), text));

    // Documents nested within the bound round-trip; deeper ones are refused
    // by the encoder as well.
    std::string shallow, deep;
    for (int i = 0; i < 300; ++i)
        shallow += "<S>";
    for (int i = 0; i < 300; ++i)
        shallow += "</S>";
    EXPECT_EQ(RoundTrip(*codec, shallow), shallow);
    for (int i = 0; i < 2000; ++i)
        deep += "<S>";
    for (int i = 0; i < 2000; ++i)
        deep += "</S>";
    Bytes out;
    testsupport::CapturedDiagnostics quiet;
    EXPECT_FALSE(Encode(*codec, deep, out));
}

TEST(SXCDamage, MutatedSchemasLoadOrFailCleanly)
{
    const Bytes good = SchemaBytes(
        "element Doc { attribute v type=int required attribute w\n"
        "  sequence max=* { element P mixed { choice min=0 max=* { element B element I } } }\n"
        "  all min=0 { element X type=bool element Y type=double min=0 }\n"
        "  ref Note }\n"
        "element Note min=0 { ref Note }\n"
        "root Doc Note\n");
    const std::string xml = "<Doc v=\"1\"><P>a<B>b</B>c</P><X>true</X></Doc>";
    Random random{12345};
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        const int edits = 1 + static_cast<int>(random.Next() % 4);
        // Edits start at 38, behind the 22-byte signature and the 16-byte identifier. The size
        // check keeps the divisor below from reaching zero, since a cut can leave exactly 38
        // bytes; with 40 bytes, at is 38 or 39.
        for (int e = 0; e < edits && bytes.size() > 39; ++e) {
            const size_t at = 38 + random.Next() % (bytes.size() - 38);
            switch (random.Next() % 3) {
            case 0:
                bytes[at] = static_cast<char>(random.Next());
                break;
            case 1:
                // Values 0 to 7 overlap valid kinds, value types and small counts, so such a
                // variant is likelier to load than one with a random byte.
                bytes[at] = static_cast<char>(random.Next() % 8);
                break;
            default:
                bytes.resize(at);
                break;
            }
        }
        // Each variant under an identifier of its own.
        bytes.resize(std::max<size_t>(bytes.size(), 38));
        PutU32At(bytes, 22, static_cast<uint32_t>(round));
        bytes[26] = 0x5A;
        CSXCCodec codec;
        MemoryLibStream stream(bytes);
        if (!codec.LoadSchemaStream(stream.get()))
            continue;
        ++loaded;
        // A damaged schema may load with other occurrence bounds, so replay is held to small
        // limits in each round.
        codec.SetReplayLimits(20000, 200000);
        Bytes sxc;
        testsupport::CapturedDiagnostics quiet;
        if (Encode(codec, xml, sxc)) {
            std::string text;
            // The result is ignored: a loaded variant may refuse or misread the document, and only
            // an orderly return counts.
            DecodeText(codec, sxc, text);
        }
    }
    EXPECT_GT(loaded, 0);
    // The cache is not tied to one codec, and the codecs above end with their round, so its
    // entries could carry over into later tests.
    SXCClearSchemaCache();
}

}  // namespace
}  // namespace sxctest
