// Encoding and decoding whole documents, the writers, the SAX reader and
// the codec's C entry points.
#include "SXCTestSupport.h"
#include "XMLTestSupport.h"
#include "package/sxc/SXCEncoder.h"
#include "package/sxc/SXCSAXReader.h"
#include "package/xml/SAXReader.h"
#include "support/CapturedDiagnostics.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

namespace sxctest {
namespace {

// Checks an XML codec that turns documents into a binary form under a schema and back again,
// mostly by comparing exact bytes or text. A schema text such as the ones below is turned into a
// codec, the codec encodes the document, and the decoded text must equal the expected text. Other
// tests look at the encoded structure bytes, or feed the decoder altered and hand-built streams.
// The SAX reader tests compare event lists recorded by a handler, and the writer tests drive the
// two XML writers directly, without a codec.
const char kBookSchema[] =
    "element Book {\n"
    "  attribute title required\n"
    "  attribute year type=int\n"
    "  element Chapter max=* {\n"
    "    attribute n type=int required\n"
    "    element Title\n"
    "    sequence min=0 max=* {\n"
    "      element Para\n"
    "      element Note min=0\n"
    "    }\n"
    "  }\n"
    "  element Price type=double min=0\n"
    "  element InStock type=bool\n"
    "}\n"
    "root Book\n";

// Alternatives of a choice are numbered from 1 in the order listed here: Circle is 1, Rect 2 and
// Label 3. Tests below rely on these numbers in the encoded structure bytes, so reordering the
// elements changes what they must expect.
const char kShapesSchema[] =
    "element Shapes {\n"
    "  choice max=* {\n"
    "    element Circle { attribute r type=double required }\n"
    "    element Rect { attribute w type=int required attribute h type=int required }\n"
    "    element Label\n"
    "  }\n"
    "}\n"
    "root Shapes\n";

// Members of an all group may come in any order, and the order of the document is kept. Age may be
// absent; First and Last may not, and a member given twice is refused.
const char kPersonSchema[] =
    "element Person {\n"
    "  all { element First element Last element Age type=int min=0 }\n"
    "}\n"
    "root Person\n";

const char kMixedSchema[] =
    "element P mixed {\n"
    "  choice min=0 max=* { element B element I mixed { element Sub min=0 } }\n"
    "}\n"
    "root P\n";

// Documents already in the decoder's canonical form (attributes in schema
// order, no ignorable white space, no empty-element tags).
TEST(SXCCodec, RoundTripsGiveTheCanonicalText)
{
    // The Person case lists Last, Age, First to show that an all group is not sorted into schema
    // order. The last mixed case holds characters outside the 16-bit range, which need four bytes
    // in UTF-8, and the five predefined entities, which come back escaped even in text where a
    // bare quote would be legal.
    struct Case {
        const char* schema;
        std::string xml;
    } cases[] = {
        {kBookSchema,
         "<Book title=\"T &amp; U\" year=\"2001\"><Chapter n=\"1\"><Title>One</Title><Para>p1</Para><Note>n</Note>"
         "<Para>p2</Para></Chapter><Chapter n=\"-2\"><Title>Two</Title></Chapter><Price>12.5</Price>"
         "<InStock>true</InStock></Book>"},
        {kBookSchema, "<Book title=\"x\"><Chapter n=\"1\"><Title></Title></Chapter><InStock>false</InStock></Book>"},
        {kShapesSchema,
         "<Shapes><Rect w=\"3\" h=\"4\"></Rect><Circle r=\"1.5\"></Circle><Label>hi</Label>"
         "<Rect w=\"5\" h=\"6\"></Rect></Shapes>"},
        {kShapesSchema, "<Shapes></Shapes>"},
        {kPersonSchema, "<Person><Last>L</Last><Age>30</Age><First>F</First></Person>"},
        {kPersonSchema, "<Person><First>F</First><Last>L</Last></Person>"},
        {kMixedSchema, "<P>Hello <B>bold</B> and <I>it<Sub>s</Sub>!</I>!</P>"},
        {kMixedSchema, "<P>only text</P>"},
        {kMixedSchema, "<P>\xF0\x9F\x98\x80 \xF0\xA0\x80\x80 caf\xC3\xA9 &lt;&amp;&gt;&quot;&apos;</P>"},
    };
    // Input and expected output are the same string, so a case added here must already be
    // canonical: an empty element is written with a start and an end tag, and attributes follow
    // the schema.
    for (const Case& c : cases) {
        auto codec = CodecForText(c.schema);
        EXPECT_EQ(RoundTrip(*codec, c.xml), c.xml);
    }
}

TEST(SXCCodec, TextIsNormalisedTheWayTheDecoderWritesIt)
{
    // The typed values lose their original spelling because the value is stored and not its text:
    // " +07" comes back as 7, "3.0" as 3 and the bool "1" as true. The XML declaration and the
    // line breaks of the input disappear as well.
    auto codec = CodecForText(kBookSchema);
    // White space between children of an element that is neither mixed nor
    // childless is dropped; attributes come in schema order; numbers are
    // written in their own form.
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<Book year=\" +07\" title='a&lt;b'>\n  <Chapter n=\"3\">\n    <Title>t</Title>\n"
        "  </Chapter>\n  <Price>3.0</Price>\n  <InStock>1</InStock>\n</Book>\n";
    EXPECT_EQ(RoundTrip(*codec, xml),
              "<Book title=\"a&lt;b\" year=\"7\"><Chapter n=\"3\"><Title>t</Title></Chapter><Price>3</Price>"
              "<InStock>true</InStock></Book>");
    auto typed = CodecForText("element R { attribute d type=double required attribute z type=float }\nroot R\n");
    // The optional z is given as 0 and is still written, so a zero value is kept apart from an
    // absent attribute. The empty-element tag comes back as a pair of tags.
    EXPECT_EQ(RoundTrip(*typed, "<R d=\"1.25\" z=\"0\"/>"), "<R d=\"1.25\" z=\"0\"></R>");
}

// Numbers keep their "C" text through encoding and decoding when the
// application's locale writes a comma as decimal separator.
TEST(SXCCodec, NumbersIgnoreACommaLocale)
{
    auto typed = CodecForText("element R { attribute d type=double required attribute z type=float "
                              "attribute i type=int }\nroot R\n");
    // The integer has a leading blank and the float an exponent, so parsing as well as writing is
    // exercised: -0.5e3 must come back as -500 and " -42" as -42.
    const std::string xml = "<R d=\"1.25\" z=\"-0.5e3\" i=\" -42\"/>";
    // This result is taken before the locale changes, so it serves as the reference for the second
    // run.
    const std::string plain = RoundTrip(*typed, xml);
    EXPECT_EQ(plain, "<R d=\"1.25\" z=\"-500\" i=\"-42\"></R>");
    // The locale stays changed until this object leaves scope at the end of the test. Where no
    // comma locale is installed the test is skipped, but the checks above have already run.
    testsupport::ScopedCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << testsupport::kCommaLocaleMissing;
    EXPECT_EQ(RoundTrip(*typed, xml), plain);
}

// A floating-point value is read from its text as the C library's strtod
// reads it: a NaN written with a payload ("NaN(123)") keeps its payload and
// sign in the encoded bytes and in the value the reader gives back.
TEST(SXCCodec, ANaNKeepsThePayloadItsTextGives)
{
    auto typed = CodecForText("element R { attribute d type=double required attribute z type=float }\nroot R\n");
    // Each pair goes into the double attribute d and the float attribute z. The payload 0x7 lies
    // in the lowest bits of a double's 52-bit fraction, and a 32-bit float keeps only the top 23,
    // so passing z through a float would lose it. The payload of thirteen f digits fills all 52
    // bits.
    const char* const texts[][2] = {{"NaN(123)", "-nan(0x7)"}, {"nan(0xfffffffffffff)", "nan"}, {"nan(abc)", "1.5"}};
    for (const auto& pair : texts) {
        SCOPED_TRACE(std::string(pair[0]) + " " + pair[1]);
        const Bytes sxc = EncodeOrFail(*typed, std::string("<R d=\"") + pair[0] + "\" z=\"" + pair[1] + "\"/>");
        struct Values : CEosXMLSAXContentHandler {
            std::vector<uint64_t> bits;
            int Attribute(const wchar_t*, const XMLSAXValue& value) override
            {
                // Bits are stored instead of the number because a NaN compares unequal even to
                // itself, and because sign and payload show only in the bits.
                bits.push_back(std::bit_cast<uint64_t>(value.number));
                return 0;
            }
        } values;
        // The reader is given only the identifier, so it depends on the schema that typed has
        // loaded being found by it.
        CSXCSAXReader reader(typed->GetSchema()->GetIdentifier());
        reader.SetContentHandler(&values);
        MemoryLibStream input(sxc);
        ASSERT_EQ(reader.ParseSXCStream(input.get()), 0);
        // This must stop the test on failure, since the loop below indexes both entries.
        ASSERT_EQ(values.bits.size(), 2u);
        // Index 0 is d and index 1 is z, the order in which the schema declares them. Both are
        // compared with the double that strtod returns, also for the float attribute.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(values.bits[i], std::bit_cast<uint64_t>(std::strtod(pair[i], nullptr))) << pair[i];
    }
}

TEST(SXCCodec, RepeatedChoicesAndSequencesGetOneInstancePerOccurrence)
{
    // The first byte is the number of occurrences, 4, followed by one alternative number for each:
    // Rect 2, Circle 1, Label 3, Rect 2.
    auto shapes = CodecForText(kShapesSchema);
    const Layout layout =
        ReadLayout(EncodeOrFail(*shapes, "<Shapes><Rect w=\"1\" h=\"2\"/><Circle r=\"1\"/><Label/><Rect w=\"1\" h=\"2\"/></Shapes>"));
    // The run of four choices, each with its own alternative.
    EXPECT_EQ(layout.structure, "\x04\x02\x01\x03\x02");

    // In order, the bytes are Book's presence bits (no year, no Price), the chapter count 1,
    // Chapter's presence bits with the top bit set for its optional sequence, the sequence count
    // 2, and then one presence byte per occurrence: 0x80 with Note, 0x00 without. The length 6
    // must be given because the first byte is zero and would end a plain C string at once.
    auto book = CodecForText(kBookSchema);
    const Layout b = ReadLayout(EncodeOrFail(
        *book, "<Book title=\"t\"><Chapter n=\"1\"><Title/><Para/><Note/><Para/></Chapter><InStock>0</InStock></Book>"));
    // Book: no optional item present; one chapter whose sequence occurs
    // twice, the first time with its optional trailing Note.
    EXPECT_EQ(b.structure, Bytes("\x00\x01\x80\x02\x80\x00", 6));
}

// A required choice at the start of its element is opened empty, and takes
// whichever alternative the document gives, also when its first
// alternatives are groups.
TEST(SXCCodec, ALeadingChoiceTakesTheAlternativeTheDocumentGives)
{
    // When the document starts with B, the choice has to move past the group holding A to its
    // second alternative. The A document covers the case where the first alternative is the right
    // one.
    const char* groupFirst = "element P { choice { sequence { element A } element B } }\nroot P\n";
    // C stands after the choice, so the choice must also be closed correctly once one of its
    // groups has been taken.
    const char* twoGroups =
        "element P { choice { sequence { element A } sequence { element B } } element C }\nroot P\n";
    // B needs two selections, the inner choice as first alternative of the outer one and then B as
    // second of the inner. C skips the inner choice altogether.
    const char* nested = "element P { choice { choice { element A element B } element C } }\nroot P\n";
    struct Case {
        const char* schema;
        std::string xml;
    } cases[] = {
        {groupFirst, "<P><B></B></P>"},         {groupFirst, "<P><A></A></P>"},
        {twoGroups, "<P><A></A><C></C></P>"},   {twoGroups, "<P><B></B><C></C></P>"},
        {nested, "<P><C></C></P>"},             {nested, "<P><B></B></P>"},
    };
    for (const Case& c : cases) {
        auto codec = CodecForText(c.schema);
        EXPECT_EQ(RoundTrip(*codec, c.xml), c.xml) << c.schema;
    }
}

// Schema shapes whose documents the encoder takes but the decoder gives back
// changed, written without the generator's checks. The generator refuses
// the choices among them; required groups the document can leave empty are
// left to the writer of the description.
TEST(SXCCodec, SchemaShapesWhoseDocumentsDoNotComeBack)
{
    // The expected texts record what the codec does with these shapes today, so a change in how
    // groups are opened or closed shows up here as a failure.
    struct Case {
        const char* what;
        const char* schema;
        std::string xml;
        // What the decoder gives back. For the required choice left empty, the first P stores no
        // alternative and the second stores the one for B. The decoder reads that entry for the
        // first P and finds none for the second, so B moves from the second P to the first.
        std::string decoded;
        // True where the schema parser must reject the shape. It is false for required sequences,
        // which the parser accepts although the document changes.
        bool refused;
    } cases[] = {
        // The choice stays open for more B, so I joins B's occurrence.
        {"another alternative after a repeatable one",
         "element P { choice max=* { element B max=* element I } }\nroot P\n", "<P><B></B><I></I></P>",
         "<P><B></B></P>", true},
        {"the repeatable alternative listed last",
         "element P { choice max=* { element I element B max=3 } }\nroot P\n",
         "<P><B></B><B></B><I></I><B></B></P>", "<P><B></B><B></B><B></B></P>", true},
        // A sequence whose last element is optional ends unseen.
        {"a group alternative left open",
         "element P { choice max=* { sequence { element B element C min=0 } element I } }\nroot P\n",
         "<P><B></B><I></I></P>", "<P><B></B></P>", true},
        {"the same group alternative twice",
         "element P { choice max=* { sequence { element B element C min=0 } } }\nroot P\n",
         "<P><B></B><B></B></P>", "<P><B></B></P>", true},
        // A choice that occurs once is open the same way when its group
        // repeats, or when the element after it is one it holds too.
        {"a choice in a repeated group",
         "element P { sequence max=* { choice { element B max=* element I } } }\nroot P\n",
         "<P><B></B><I></I></P>", "<P><B></B></P>", true},
        {"a choice followed by one of its own elements",
         "element P { choice { element B max=* element I } choice { element I element J } }\nroot P\n",
         "<P><B></B><I></I></P>", "<P><I></I></P>", true},
        // An empty required choice after the first child stores no
        // alternative: the next choice's is read in its place.
        {"a required choice left empty",
         "element R { element P max=* { element X choice { element A min=0 element B } } }\nroot R\n",
         "<R><P><X></X></P><P><X></X><B></B></P></R>", "<R><P><X></X><B></B></P><P><X></X></P></R>", true},
        // The same for a required sequence: its presence bits are missing.
        {"a required sequence left empty",
         "element R { element P max=* { element X sequence { element A min=0 element B min=0 } } }\nroot R\n",
         "<R><P><X></X></P><P><X></X><B></B></P></R>", "<R><P><X></X><B></B></P><P><X></X></P></R>", false},
        // A second required group before the first child element is opened
        // inside the first one.
        {"two required groups before the first child element",
         "element P { sequence { element A min=0 } sequence { element B min=0 } element C }\nroot P\n",
         "<P><A></A><B></B><C></C></P>", "<P><A></A><C></C></P>", false},
    };
    for (const Case& c : cases) {
        // The unchecked route is needed because a refused schema could not otherwise be turned
        // into a codec.
        auto codec = CodecFor(UncheckedSchemaBytes(c.schema));
        EXPECT_EQ(RoundTrip(*codec, c.xml), c.decoded) << c.what;
        BsgSchema schema;
        // The same schema text goes through the checking parser, so each row ties the changed
        // document to whether the generator guards against it.
        EXPECT_EQ(BsgParse(c.schema, schema, nullptr), !c.refused) << c.what;
    }
}

TEST(SXCCodec, DocumentsOutsideTheSchemaAreRefused)
{
    struct Case {
        const char* what;
        const char* schema;
        std::string xml;
        // The whole diagnostic text, compared exactly. It names the element being started or ended
        // when the encoder noticed the problem, which may be a later one: Book's missing title is
        // reported at the start of Chapter, and Chapter's missing n at the start of Title.
        // Malformed XML fails without any diagnostic, hence the empty string.
        const char* message;
    } cases[] = {
        {"root not in the schema", kBookSchema, "<Nope/>", "invalidate node found in endElement: Nope"},
        {"unknown child", kBookSchema, "<Book title=\"t\"><Unknown/></Book>",
         "invalidate node found in endElement: Unknown"},
        {"required attribute missing", kBookSchema,
         "<Book><Chapter n=\"1\"><Title/></Chapter><InStock>1</InStock></Book>",
         "invalidate node found in startElement: Chapter"},
        // An attribute the schema does not know never stands for a required
        // one: encoded, the part would not decode.
        {"unknown attribute for a required one", kBookSchema,
         "<Book title=\"t\"><Chapter m=\"1\"><Title/></Chapter><InStock>1</InStock></Book>",
         "invalidate node found in startElement: Title"},
        {"empty integer attribute", kBookSchema, "<Book title=\"t\" year=\"\"/>",
         "invalidate node found in endElement: Book"},
        {"integer element without text", kBookSchema,
         "<Book title=\"t\"><Chapter n=\"1\"><Title/></Chapter><InStock></InStock></Book>",
         "invalidate node found in endElement: Book"},
        {"all-group member twice", kPersonSchema, "<Person><First>a</First><First>b</First><Last/></Person>",
         "error syntax of ALL: "},
        {"malformed text", kBookSchema, "<Book title=\"t\"><Chapter>", ""},
    };
    for (const Case& c : cases) {
        auto codec = CodecForText(c.schema);
        // The reason goes to the diagnostic hook; nothing is printed.
        testsupport::CapturedDiagnostics diagnostics;
        // Capturing has to start before Encode and is ended by reading the captured text, so both
        // calls must stay paired in each pass of the loop.
        testing::internal::CaptureStdout();
        Bytes out;
        const bool encoded = Encode(*codec, c.xml, out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_FALSE(encoded) << c.what;
        EXPECT_EQ(diagnostics.Text(), c.message) << c.what;
    }
    auto codec = CodecForText(kBookSchema);
    CSXCZipBuffer* none = nullptr;
    // A length of zero is refused even though the pointer is valid, and the output pointer is left
    // as it was.
    EXPECT_FALSE(codec->CompressBuffer(reinterpret_cast<const uint8_t*>("<Book/>"), 0, &none));
    EXPECT_EQ(none, nullptr);
}

TEST(SXCCodec, LargeInputIsParsedInPieces)
{
    auto codec = CodecForText(kBookSchema);
    std::string xml = "<Book title=\"big\"><Chapter n=\"1\"><Title>t</Title>";
    // Each paragraph takes 23 bytes plus its digits, 214,890 bytes in all for 8000 of them.
    for (int i = 0; i < 8000; ++i)
        xml += "<Para>paragraph " + std::to_string(i) + "</Para>";
    xml += "</Chapter><InStock>true</InStock></Book>";
    // Guards the purpose of the test: the input must exceed three times 65536, or 196,608 bytes,
    // so shortening the loop much would make the round trip prove less.
    ASSERT_GT(xml.size(), 3u * 65536u);
    EXPECT_EQ(RoundTrip(*codec, xml), xml);
}

TEST(SXCCodec, FilesThroughTheEntryPoints)
{
    TempFolder folder;
    const std::wstring schemaPath = folder.File(L"book.bsg");
    WriteFile(schemaPath, SchemaBytes(kBookSchema));
    const std::wstring xmlPath = folder.File(L"in.xml");
    const std::wstring sxcPath = folder.File(L"out.sxc");
    const std::wstring backPath = folder.File(L"back.xml");
    const std::string xml = "<Book title=\"f\"><Chapter n=\"9\"><Title>x</Title></Chapter><InStock>true</InStock></Book>";
    WriteFile(xmlPath, xml);
    // The target is filled with 5000 bytes, far more than the decoded document, so a file that was
    // overwritten without being cut to length would keep a tail of # characters.
    WriteFile(backPath, std::string(5000, '#'));

    // The entry points take the address of this pointer, not the codec itself, which lets
    // destroying the codec also clear the caller's pointer.
    CSXCCodec* codec = nullptr;
    ASSERT_EQ(SXCCreateCodec(&codec, schemaPath.c_str()), 1);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(SXCCompressFile(&codec, xmlPath.c_str(), sxcPath.c_str()), 1);
    EXPECT_EQ(ReadFile(sxcPath).substr(0, 5), "??SXC");
    // The decoded text replaces the whole earlier content.
    EXPECT_EQ(SXCDecompressToXMLFile(&codec, sxcPath.c_str(), backPath.c_str()), 1);
    // The decoder puts its own XML declaration in front, which the input did not have.
    EXPECT_EQ(ReadFile(backPath), kDeclaration + xml);

    // Recognisable values that no successful call would produce. They show that a refused call,
    // here one with length zero, writes neither the buffer nor the length.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(0x1);
    int64_t length = -5;
    EXPECT_EQ(SXCCompressBuffer(&codec, reinterpret_cast<const uint8_t*>(xml.data()), 0, &buffer, &length), 0);
    EXPECT_EQ(buffer, reinterpret_cast<uint8_t*>(0x1));
    EXPECT_EQ(length, -5);
    ASSERT_EQ(SXCCompressBuffer(&codec, reinterpret_cast<const uint8_t*>(xml.data()),
                                static_cast<int64_t>(xml.size()), &buffer, &length),
              1);
    // Encoding from memory and from a file must give the same bytes. The length is used because
    // the encoded data may contain zero bytes.
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(buffer), static_cast<size_t>(length)), ReadFile(sxcPath));
    // The buffer is handed back through the codec that made it, so this has to come before the
    // codec is destroyed.
    EXPECT_EQ(SXCFreeBuffer(&codec, buffer), 1);

    // A file that cannot be opened is reported by an exception and not by the result 0, so callers
    // must be ready for both. The codec can still be destroyed normally afterwards.
    EXPECT_THROW(SXCDecompressToXMLFile(&codec, folder.File(L"missing.sxc").c_str(), backPath.c_str()),
                 std::runtime_error);
    EXPECT_EQ(SXCDestroyCodec(&codec), 1);
    EXPECT_EQ(codec, nullptr);
    // The first call cleared the pointer, so a second destroy finds no codec and returns 0. The
    // three calls after it do the same instead of using a null codec.
    EXPECT_EQ(SXCDestroyCodec(&codec), 0);
    EXPECT_EQ(SXCCompressFile(&codec, xmlPath.c_str(), sxcPath.c_str()), 0);
    EXPECT_EQ(SXCDecompressToXMLFile(&codec, sxcPath.c_str(), backPath.c_str()), 0);
    EXPECT_EQ(SXCCompressBuffer(&codec, reinterpret_cast<const uint8_t*>(xml.data()), 3, &buffer, &length), 0);
    // Creation throws when the schema file is missing, and the caller's pointer stays null, so
    // there is nothing to destroy.
    EXPECT_THROW(SXCCreateCodec(&codec, folder.File(L"none.bsg").c_str()), std::runtime_error);
    EXPECT_EQ(codec, nullptr);
}

TEST(SXCCodec, HeaderChecksOnDecoding)
{
    auto codec = CodecForText(kBookSchema);
    const Bytes good = EncodeOrFail(*codec, "<Book title=\"t\"><Chapter n=\"1\"><Title/></Chapter><InStock>1</InStock></Book>");
    std::string text;
    Bytes magic = good;
    // The first five bytes are the file mark. Decoding succeeds with other bytes there, so the
    // mark does not decide whether a stream is accepted.
    magic.replace(0, 5, "XXXXX");
    EXPECT_TRUE(DecodeText(*codec, magic, text));
    Bytes version0 = good;
    // The version is a 32-bit number directly after the five-byte mark, at offset 5. Version 0 is
    // still decoded, while 2 is refused.
    PutU32At(version0, 5, 0);
    EXPECT_TRUE(DecodeText(*codec, version0, text));
    Bytes version2 = good;
    PutU32At(version2, 5, 2);
    EXPECT_FALSE(DecodeText(*codec, version2, text));
    // Another schema's stream is refused by the identifier.
    auto other = CodecForText(kShapesSchema);
    EXPECT_FALSE(DecodeText(*other, good, text));
    // A codec attached to an unknown identifier has no schema.
    CSXCCodec attached;
    uint8_t unknown[16] = {0x99, 0x98};
    EXPECT_FALSE(attached.AttachSchema(unknown));
    // The schema pointer is not null even though attaching failed, so a caller must go by the
    // result of AttachSchema and not by this pointer.
    EXPECT_NE(attached.GetSchema(), nullptr);
    EXPECT_FALSE(DecodeText(attached, good, text));
    // Missing arguments.
    MemoryLibStream input(good);
    // A missing writer and a missing input are each refused with false, while the other argument
    // is a real object, so each check is exercised alone.
    EXPECT_FALSE(codec->Decompress(input.get(), nullptr));
    CTextStreamXMLWriter writer(nullptr);
    EXPECT_FALSE(codec->Decompress(nullptr, &writer));
}

TEST(SXCCodec, ChoicesAndAllGroupsWithDamagedIndexes)
{
    auto shapes = CodecForText(kShapesSchema);
    Parts parts;
    parts.identifier = shapes->GetSchema()->GetIdentifier();
    parts.structure = true;
    // Three choices: index 0, index 9 (beyond the alternatives), Label.
    parts.code = Bytes("\x03\x00\x09\x03", 4);
    parts.values = true;
    // Only one text is supplied. Label can receive it only if the two choices with bad indexes
    // take no value, so the decoded L also shows that values stay in step.
    parts.groups = {{{7, Bytes("L\0", 2)}}};
    std::string text;
    // Index 0 and an index past the last alternative do not fail the decoding; those occurrences
    // simply write nothing.
    ASSERT_TRUE(DecodeText(*shapes, BuildSXC(parts), text));
    EXPECT_EQ(text, std::string(kDeclaration) + "<Shapes><Label>L</Label></Shapes>");

    auto person = CodecForText(kPersonSchema);
    Parts all;
    all.identifier = person->GetSchema()->GetIdentifier();
    all.structure = true;
    // No optional member present, then an entry naming member 0.
    all.code = Bytes("\x00\x00", 2);
    // Unlike a choice, an all group rejects entry 0 and the whole decoding fails. Its members are
    // counted from 1.
    EXPECT_FALSE(DecodeText(*person, BuildSXC(all), text));
    // A member index beyond the members replays nothing for that entry.
    all.code = Bytes("\x00\x07\x07", 3);
    // Person has three members, so 7 is out of range and both entries are passed over. Decoding
    // succeeds although the required First and Last are missing from the result.
    ASSERT_TRUE(DecodeText(*person, BuildSXC(all), text));
    EXPECT_EQ(text, std::string(kDeclaration) + "<Person></Person>");
}

// Records SAX events with typed values as text.
class TypedRecorder : public CEosXMLSAXContentHandler {
public:
    std::vector<std::wstring> events;
    // Name of the one element this handler turns down. Empty by default, which matches no element
    // name.
    std::wstring refuse;

    // The type is put in front of bool, int and double values so that a test can tell the number 5
    // from the text "5". Doubles use std::to_wstring, which writes six decimals, so 0.5 shows as
    // double:0.500000.
    static std::wstring Show(const XMLSAXValue& v)
    {
        switch (v.type) {
        case XMLSAXValue::kText:
            return v.text;
        case XMLSAXValue::kBool:
            return v.boolean ? L"bool:true" : L"bool:false";
        case XMLSAXValue::kInt:
            return L"int:" + std::to_wstring(v.integer);
        default:
            return L"double:" + std::to_wstring(v.number);
        }
    }
    int StartDocument() override
    {
        events.push_back(L"start-document");
        return 0;
    }
    int Attribute(const wchar_t* name, const XMLSAXValue& value) override
    {
        events.push_back(std::wstring(L"attr ") + name + L"=" + Show(value));
        return 0;
    }
    int StartElement(const wchar_t* name) override
    {
        events.push_back(std::wstring(L"start ") + name);
        // The event is recorded before the element is refused, so a refused element leaves a start
        // entry with no attributes, content or end after it. A result other than 0 is what asks
        // the caller to skip it.
        return refuse == name ? 1 : 0;
    }
    int Characters(const XMLSAXValue& value) override
    {
        events.push_back(L"text " + Show(value));
        return 0;
    }
    int EndElement(const wchar_t* name) override
    {
        events.push_back(std::wstring(L"end ") + name);
        return 0;
    }
    int EndDocument() override
    {
        events.push_back(L"end-document");
        return 0;
    }
};

TEST(SXCSAXReader, DeliversTheSameEventsAsTheTextReader)
{
    // Only untyped attributes and elements are used. The text reader is given no schema and could
    // not deliver an int or bool, so typed values would make the two event lists differ.
    const std::string schema =
        "element Doc { attribute id required attribute lang\n"
        "  element Section max=* mixed { attribute title\n"
        "    choice min=0 max=* { element Em element Code } } }\n"
        "root Doc\n";
    const std::string xml =
        "<Doc id=\"d1\" lang=\"fr\"><Section title=\"A\">Intro <Em>emph</Em> tail <Code>x&lt;y</Code>.</Section>"
        "<Section>\xF0\x9F\x98\x80 only</Section></Doc>";
    auto codec = CodecForText(schema);
    const Bytes sxc = EncodeOrFail(*codec, xml);

    TypedRecorder fromText;
    CExpatSAXReader textReader;
    textReader.SetContentHandler(&fromText);
    ASSERT_EQ(textReader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size())), 0);

    TypedRecorder fromBinary;
    MemoryLibStream schemaStream(SchemaBytes(schema));
    // This reader takes its schema from a stream of schema bytes, not from an identifier or
    // another reader's handle.
    CSXCSAXReader reader(schemaStream.get());
    reader.SetContentHandler(&fromBinary);
    EXPECT_EQ(reader.GetContentHandler(), &fromBinary);
    ASSERT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(sxc.data()), static_cast<uint32_t>(sxc.size())), 0);
    EXPECT_EQ(fromBinary.events, fromText.events);
    // The fixed count keeps the comparison above from passing on two lists that are equally short.
    // It is made up of document start and end, ten element events, three attributes and six texts.
    EXPECT_EQ(fromBinary.events.size(), 21u);

    // A reader made from a loaded schema handle reads the same part again.
    ASSERT_NE(reader.GetSchema(), nullptr);
    TypedRecorder fromHandle;
    CSXCSAXReader again(*reader.GetSchema());
    again.SetContentHandler(&fromHandle);
    ASSERT_EQ(again.ParseBuffer(reinterpret_cast<const uint8_t*>(sxc.data()), static_cast<uint32_t>(sxc.size())), 0);
    EXPECT_EQ(fromHandle.events, fromText.events);
}

TEST(SXCSAXReader, TypedValuesRefusedElementsAndResultCodes)
{
    auto codec = CodecForText(kBookSchema);
    const Bytes sxc = EncodeOrFail(
        *codec, "<Book title=\"t\" year=\"1999\"><Chapter n=\"1\"><Title>T</Title><Para>P</Para></Chapter>"
                "<Chapter n=\"2\"><Title>U</Title></Chapter><Price>0.5</Price><InStock>true</InStock></Book>");
    CSXCSAXReader reader(codec->GetSchema()->GetIdentifier());
    ASSERT_NE(reader.GetSchema(), nullptr);
    EXPECT_EQ(std::memcmp(reader.GetSchema()->GetIdentifier(), codec->GetSchema()->GetIdentifier(), 16), 0);
    TypedRecorder handler;
    // Both chapters are refused, so the list below shows each as a lone start, and reading must
    // still resume correctly at Price after the skipped content.
    handler.refuse = L"Chapter";
    reader.SetContentHandler(&handler);
    MemoryLibStream input(sxc);
    ASSERT_EQ(reader.ParseSXCStream(input.get()), 0);
    const std::vector<std::wstring> want = {
        L"start-document", L"start Book",  L"attr title=t",   L"attr year=int:1999", L"start Chapter",
        L"start Chapter",  L"start Price", L"text double:0.500000", L"end Price",  L"start InStock",
        L"text bool:true", L"end InStock", L"end Book",       L"end-document"};
    // Compared before the failing calls below, which use the same handler and might add events to
    // it.
    EXPECT_EQ(handler.events, want);

    // A null buffer, a zero length and a null stream all give the same result, 5.
    EXPECT_EQ(reader.ParseBuffer(nullptr, 4), 5);
    EXPECT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(sxc.data()), 0), 5);
    EXPECT_EQ(reader.ParseStream(nullptr), 5);
    // Cutting the stream to 30 bytes leaves too little to decode, which gives a result of its own,
    // different from that for missing arguments or for a file that cannot be opened.
    const Bytes damaged = sxc.substr(0, 30);
    EXPECT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(damaged.data()), 30), 20050179);
    EXPECT_EQ(reader.ParseFile(CUnicodeString(L"/nonexistent.sxc")), 1);
    EXPECT_EQ(reader.GetErrorHandler(), nullptr);

    TempFolder folder;
    const std::wstring path = folder.File(L"b.sxc");
    WriteFile(path, sxc);
    // A fresh recorder that refuses nothing, so the count is that of the full document. The 13
    // events beyond the earlier 14 are the contents and end tags of the two chapters.
    TypedRecorder all;
    reader.SetContentHandler(&all);
    EXPECT_EQ(reader.ParseFile(CUnicodeString(path.c_str())), 0);
    EXPECT_EQ(all.events.size(), 27u);
    // Parsing reports a missing file by its result, but a constructor has none, so a missing
    // schema file throws.
    EXPECT_THROW(CSXCSAXReader(folder.File(L"missing.bsg").c_str()), std::runtime_error);
}

TEST(SXCWriters, TextWriterForms)
{
    // The stream starts with text in it, which must be gone afterwards: the writer replaces
    // content and does not append.
    MemoryLibStream out("old content that must go");
    {
        // The inner block destroys the writer before the content is read, so the comparison does
        // not depend on whether it still holds output back.
        CTextStreamXMLWriter w(out.get());
        w.StartDocument();
        w.StartElement(L"a");
        w.StartAttribute(L"x");
        w.WriteDouble(1.25);
        w.EndAttribute();
        w.StartAttribute(L"y");
        // A length of -1 means up to the terminating zero. Both kinds of quote are escaped inside
        // the attribute value.
        w.WriteText(L"q\"'", -1);
        w.EndAttribute();
        // Only the first five characters, a<b&c, are written; the rest of the string must not
        // appear.
        w.WriteText(L"a<b&c>d", 5);
        w.StartElement(L"b");
        w.EndElement(L"b");
        w.WriteInt(-7);
        w.WriteBool(false);
        // Whole numbers lose the decimal point but keep their own zeros. With the int and bool
        // before them, the values run together as -7false30100: -7, false, 3, 0 and 100.
        w.WriteDouble(3.0);
        w.WriteDouble(0.0);
        w.WriteDouble(100.0);
        w.WriteNarrowText("x&y", -1);
        // A character outside ASCII in an element name comes out as UTF-8, here the two bytes C3
        // A9. The empty text inside it adds nothing.
        w.StartElement(L"\u00e9");
        w.WriteText(L"", 0);
        w.EndElement(L"\u00e9");
        w.EndElement(L"a");
        w.EndDocument();
    }
    EXPECT_EQ(out.Content(), std::string(kDeclaration) +
                                 "<a x=\"1.25\" y=\"q&quot;&apos;\">a&lt;b&amp;c<b></b>-7false30100x&amp;y"
                                 "<\xC3\xA9></\xC3\xA9></a>");
}

// Tabs and line breaks in attribute values, and carriage returns in text,
// are written as character references so that a reader gives them back
// instead of spaces and line feeds.
TEST(SXCWriters, TextWriterWhiteSpaceReadsBackThroughTheReader)
{
    // Holds a tab, a lone line feed, a CR LF pair and a final CR, so each case of XML's white
    // space normalisation is covered.
    const wchar_t* text = L"x\ty\nz\r\nw\r";
    MemoryLibStream out;
    {
        CTextStreamXMLWriter w(out.get());
        w.StartDocument();
        w.StartElement(L"r");
        w.StartAttribute(L"a");
        w.WriteText(text, -1);
        w.EndAttribute();
        w.StartAttribute(L"b");
        w.WriteNarrowText("p\tq\nr\r", -1);
        w.EndAttribute();
        w.WriteText(text, -1);
        w.WriteNarrowText("\r", -1);
        w.EndElement(L"r");
        w.EndDocument();
    }
    const std::string bytes = out.Content();
    // In attributes the tab, LF and CR all become references, because a parser turns the bare
    // characters into spaces. In element text only CR needs one, since a parser would turn a bare
    // CR, or a CR LF pair, into a single line feed.
    EXPECT_EQ(bytes, std::string(kDeclaration) +
                         "<r a=\"x&#9;y&#10;z&#13;&#10;w&#13;\" b=\"p&#9;q&#10;r&#13;\">x\ty\nz&#13;\nw&#13;&#13;</r>");

    xmltest::RecordingHandler handler;
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    ASSERT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())),
              0);
    ASSERT_EQ(handler.events.size(), 7u);
    EXPECT_EQ(handler.events[2], std::wstring(L"attr a=") + text);
    EXPECT_EQ(handler.events[3], L"attr b=p\tq\nr\r");
    // The two writes before the end of r arrive as one text event, so the lone CR written second
    // is joined to the first text. This is also why seven events are expected.
    EXPECT_EQ(handler.events[4], std::wstring(L"text ") + text + L"\r");
}

TEST(SXCWriters, SAXWriterSkipsRefusedElementsAndPendingAttributes)
{
    TypedRecorder handler;
    handler.refuse = L"skip";
    CSAXEventXMLWriter w;
    // Without a handler the call has no effect, and it must not leave the writer in a state that
    // disturbs the elements written once a handler is set.
    w.StartElement(L"ignored without handler");
    w.SetContentHandler(&handler);
    w.StartDocument();
    w.StartElement(L"a");
    // An attribute closed without any value is still delivered, with empty text.
    w.StartAttribute(L"empty");
    w.EndAttribute();
    w.StartAttribute(L"n");
    w.WriteInt(5);
    w.EndAttribute();
    // The handler refuses this element, and from here to its matching end nothing is delivered:
    // not the attribute, not inner, and not the end of skip itself. The nested end of inner must
    // not be taken for the end of the skipped part.
    w.StartElement(L"skip");
    w.StartAttribute(L"hidden");
    w.WriteText(L"h", -1);
    w.EndAttribute();
    w.StartElement(L"inner");
    w.EndElement(L"inner");
    w.EndElement(L"skip");
    w.WriteText(L"abcdef", 3);
    // Empty text is passed on as an event of its own, whereas the text writer produces no output
    // for it.
    w.WriteText(L"", 0);
    w.WriteNarrowText("narrow", -1);
    w.EndElement(L"a");
    w.EndDocument();
    const std::vector<std::wstring> want = {L"start-document", L"start a",    L"attr empty=",
                                            L"attr n=int:5",   L"start skip", L"text abc",
                                            L"text ",          L"text narrow", L"end a",
                                            L"end-document"};
    EXPECT_EQ(handler.events, want);
}

}  // namespace
}  // namespace sxctest
