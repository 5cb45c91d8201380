/*
 * Drives the streaming XML writer through its call sequence, from StartDocument over elements,
 * attributes and typed values to EndDocument, and compares the exact bytes that land in a growable
 * memory stream. WriterFixture owns the stream and the writer on it, and its Output method
 * destroys the writer before it reads the stream back, so a test collects the output once, as its
 * last step. Method results are compared with 0 for success and with specific numbers for
 * refusals. Two round-trip tests pass the bytes on to the SAX reader with a recording handler,
 * which shows that escaping and encoding survive parsing.
 */
#include "package/xml/XMLWriter.h"

#include "XMLTestSupport.h"
#include "foundation/DKTypes.h"

#include <gtest/gtest.h>

#include "support/CommaLocale.h"

#include <memory>
#include <string>

namespace {

// The declaration expected when StartDocument gets no options. The test that sets fullEndTags and
// noBOM expects one without the standalone part, so it spells out its own.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";

// A writer over a fresh growable memory stream.
struct WriterFixture {
    // Members are initialised in declaration order, so the stream has to stay above the writer
    // that is built on it.
    IEosStream* stream = xmltest::NewMemoryStream();
    std::unique_ptr<IEosXMLSAXWriter> writer{CreateXMLSAXStreamWriter(stream, CUnicodeString())};
    // The writer goes first because it still refers to the stream. After Output has run, the reset
    // finds a null pointer and does nothing.
    ~WriterFixture() {
        writer.reset();
        ReleaseEosStream(&stream);
    }
    // Leaves writer null, so a test must make its last writer call before this one.
    std::string Output() {
        writer.reset();  // closes the stream
        return xmltest::ContentOf(stream);
    }
};

// The short form with a slash at the end of the start tag is possible only if the writer leaves
// that tag open until the next call tells it whether content follows.
TEST(XMLWriter, EmptyElementWithAttribute) {
    WriterFixture f;
    ASSERT_EQ(f.writer->StartDocument(nullptr), 0);
    EXPECT_EQ(f.writer->StartElement(L"a", nullptr), 0);
    EXPECT_EQ(f.writer->StartAttribute(L"b"), 0);
    EXPECT_EQ(f.writer->WriteInt(1), 0);
    EXPECT_EQ(f.writer->EndAttribute(), 0);
    EXPECT_EQ(f.writer->EndElement(L"a", nullptr), 0);
    EXPECT_EQ(f.writer->EndDocument(), 0);
    // The three bytes in front of the declaration are the UTF-8 byte order mark, written unless
    // noBOM is set.
    EXPECT_EQ(f.Output(), "\xEF\xBB\xBF" + kDeclaration + "<a b=\"1\"/>");
}

// With fullEndTags an element without content still gets a separate end tag. The prefix is handed
// over with its colon, and the writer puts it in front of the name in both tags.
TEST(XMLWriter, FullEndTagsAndNoMark) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.fullEndTags = 1;
    options.noBOM = 1;
    ASSERT_EQ(f.writer->StartDocument(&options), 0);
    f.writer->StartElement(L"a", nullptr);
    f.writer->StartElement(L"b", L"p:");
    f.writer->EndElement(L"b", L"p:");
    f.writer->EndElement(L"a", nullptr);
    f.writer->EndDocument();
    EXPECT_EQ(f.Output(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><p:b></p:b></a>");
}

// Sorting means that no attribute can be written when it ends: z arrives first but must come out
// last. The attributes are held back until the start tag is finished, here by the body text.
TEST(XMLWriter, SortedAttributes) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.sortedAttributes = 1;
    options.noBOM = 1;
    options.noDeclaration = 1;
    ASSERT_EQ(f.writer->StartDocument(&options), 0);
    f.writer->StartElement(L"e", nullptr);
    // The name doubles as the value, so the output also shows that a value moves together with its
    // name.
    for (const wchar_t* name : {L"z", L"a", L"m"}) {
        f.writer->StartAttribute(name);
        f.writer->WriteText(name, -1, false);
        f.writer->EndAttribute();
    }
    f.writer->WriteText(L"body", -1, false);
    f.writer->EndElement(L"e", nullptr);
    f.writer->EndDocument();
    EXPECT_EQ(f.Output(), "<e a=\"a\" m=\"m\" z=\"z\">body</e>");
}

// Without escaping, control character 1 becomes a space, while tab, line feed and backslash stay.
// With escaping, control character 1, the line feed and U+FFFE become a backslash and four hex
// digits, and a backslash is doubled. U+1F600 is written as its four UTF-8 bytes either way.
TEST(XMLWriter, TextEscapes) {
    struct Case {
        const wchar_t* text;
        bool escape;
        const char* want;
    } cases[] = {
        {L"\"&'<>", false, "&quot;&amp;&apos;&lt;&gt;"},
        {L"a\u0001b\tc\nd\\e", false, "a b\tc\nd\\e"},
        {L"a\u0001b\nc\\d", true, "a\\0001b\\000Ac\\\\d"},
        {L"\uFFFE\U0001F600", true, "\\FFFE\xF0\x9F\x98\x80"},
        {L"\U0001F600", false, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        // Output uses up the writer, so every case needs a fixture of its own.
        WriterFixture f;
        EosXMLWriterOptions options;
        options.noBOM = options.noDeclaration = 1;
        f.writer->StartDocument(&options);
        f.writer->StartElement(L"t", nullptr);
        EXPECT_EQ(f.writer->WriteText(c.text, -1, c.escape), 0);
        f.writer->EndElement(L"t", nullptr);
        f.writer->EndDocument();
        EXPECT_EQ(f.Output(), std::string("<t>") + c.want + "</t>") << c.want;
    }
}

// The values are written back to back without separators, so the test puts its own bars between
// some of them. With the default number of decimal places, 0.0001 rounds to a plain 0.
TEST(XMLWriter, TypedValues) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.noBOM = options.noDeclaration = 1;
    f.writer->StartDocument(&options);
    f.writer->StartElement(L"v", nullptr);
    f.writer->WriteDouble(1.5);
    f.writer->WriteText(L"|", -1, false);
    f.writer->WriteDouble(0.0001);
    f.writer->WriteText(L"|", -1, false);
    // A box is written as its first corner followed by its extent: 110 - 10 gives 100 and 70 - 20
    // gives 50.
    __DK_BOX box{10, 20, 110, 70};
    f.writer->WriteBox(&box);
    f.writer->WriteText(L"|", -1, false);
    __DK_MATRIX matrix{1, 0, 0, 1, 10.25f, -2};
    f.writer->WriteMatrix(&matrix);
    f.writer->WriteText(L"|", -1, false);
    // 2 to the power of 40 does not fit in 32 bits, so a narrowing on the way to the text would
    // show.
    f.writer->WriteLong(int64_t{1} << 40);
    f.writer->WriteBool(true);
    f.writer->WriteColorBytes(0x00112233);  // blue 0x33, green 0x22, red 0x11
    const int32_t argb[4] = {255, 1, 2, 3};
    f.writer->WriteColorARGB(argb);
    f.writer->EndElement(L"v", nullptr);
    f.writer->EndDocument();
    EXPECT_EQ(f.Output(), "<v>1.5|0|10 20 100 50|[1 0 0 1 10.25 -2]|1099511627776true[R 17 34 51][AR 255 1 2 3]</v>");

    WriterFixture zero;
    // Trailing zeros are dropped after a decimal point, as in 1.5. With no decimal places there is
    // no point, and 100 must keep its zeros.
    options.decimalPlaces = 0;
    zero.writer->StartDocument(&options);
    zero.writer->StartElement(L"v", nullptr);
    zero.writer->WriteDouble(100);
    zero.writer->EndElement(L"v", nullptr);
    zero.writer->EndDocument();
    EXPECT_EQ(zero.Output(), "<v>100</v>");
}

// Every typed value of the writer, as an attribute and as text.
std::string TypedValuesDocument(uint32_t decimalPlaces) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.noBOM = options.noDeclaration = 1;
    options.decimalPlaces = decimalPlaces;
    f.writer->StartDocument(&options);
    f.writer->StartElement(L"v", nullptr);
    f.writer->StartAttribute(L"d");
    // With three decimal places this is rounded to -1234.568; with ten, all four digits of the
    // fraction fit.
    f.writer->WriteDouble(-1234.5678);
    f.writer->EndAttribute();
    const __DK_POS pos{0.5, -7.25};
    f.writer->WritePos(&pos);
    f.writer->WriteText(L"|", -1, false);
    // The extents are fractions too: 11.75 - 1.5 gives 10.25 and 3 - 2.5 gives 0.5.
    const __DK_BOX box{1.5, 2.5, 11.75, 3};
    f.writer->WriteBox(&box);
    f.writer->WriteText(L"|", -1, false);
    const __DK_MATRIX matrix{0.5f, 0, 0, 1.5f, -10.25f, 2};
    f.writer->WriteMatrix(&matrix);
    f.writer->WriteText(L"|", -1, false);
    // Beyond the range of a 64-bit integer, so it can't be formatted through one; all 21 digits
    // are expected, without an exponent.
    f.writer->WriteDouble(1e20);
    f.writer->WriteText(L"|", -1, false);
    f.writer->WriteInt(-5);
    f.writer->WriteLong(int64_t{-1} << 40);
    const int32_t rgb[3] = {1, 2, 3};
    f.writer->WriteColor(rgb);
    f.writer->EndElement(L"v", nullptr);
    f.writer->EndDocument();
    return f.Output();
}

// Under a locale with a comma as decimal separator the writer's numbers are
// byte for byte those of the "C" locale.
TEST(XMLWriter, NumbersIgnoreACommaLocale) {
    // Both documents are made before the locale changes, as they are the reference. The literal
    // below pins the first one, so the later comparison does not rest on the writer agreeing with
    // itself alone.
    const std::string plain = TypedValuesDocument(3);
    const std::string precise = TypedValuesDocument(10);
    EXPECT_EQ(plain,
              "<v d=\"-1234.568\">0.5 -7.25|1.5 2.5 10.25 0.5|[0.5 0 0 1.5 -10.25 2]|100000000000000000000|"
              "-5-1099511627776[R 1 2 3]</v>");
    testsupport::ScopedCommaLocale comma;
    // A machine without such a locale skips the rest; the check against the literal has already
    // run by then.
    if (!comma.Active()) GTEST_SKIP() << testsupport::kCommaLocaleMissing;
    EXPECT_EQ(TypedValuesDocument(3), plain);
    EXPECT_EQ(TypedValuesDocument(10), precise);
}

TEST(XMLWriter, UTF16Output) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.encoding = 1;
    ASSERT_EQ(f.writer->StartDocument(&options), 0);
    f.writer->StartElement(L"a", nullptr);
    f.writer->WriteText(L"x&y\U0001F600", -1, false);
    f.writer->EndElement(L"a", nullptr);
    f.writer->EndDocument();
    // The surrogate pair of U+1F600 is D83D DE00, low byte first. It contains a zero byte, so the
    // string needs its explicit length of 4; without it the text would stop after two bytes.
    std::string want = "\xFF\xFE" + xmltest::UTF16LE("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?><a>x&amp;y") +
                       std::string("\x3D\xD8\x00\xDE", 4) + xmltest::UTF16LE("</a>");
    EXPECT_EQ(f.Output(), want);
}

// Raw bytes and copied streams go in as markup, without escaping, yet they still count as content:
// the open start tag has to be finished before them.
TEST(XMLWriter, RawBytesAndStreams) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.noBOM = options.noDeclaration = 1;
    f.writer->StartDocument(&options);
    f.writer->StartElement(L"a", nullptr);
    EXPECT_EQ(f.writer->WriteRaw(reinterpret_cast<const uint8_t*>("<raw/>"), -1), 0);
    IEosStream* source = xmltest::StreamOf("<copied/>");
    EXPECT_EQ(f.writer->WriteStream(source), 0);
    // WriteStream leaves the source closed, but the caller still has to release it.
    EXPECT_FALSE(source->IsOpen());
    ReleaseEosStream(&source);
    f.writer->EndElement(L"a", nullptr);
    f.writer->EndDocument();
    EXPECT_EQ(f.Output(), "<a><raw/><copied/></a>");
}

// A refused StartDocument leaves the writer without a document. The element, value and end calls
// that follow each return a code of their own, which tells where the failure arose, and nothing
// reaches the stream.
TEST(XMLWriter, RefusalsAndSiteCodes) {
    WriterFixture f;
    EosXMLWriterOptions options;
    options.encoding = 2;
    EXPECT_EQ(f.writer->StartDocument(&options), 3);
    EXPECT_EQ(f.writer->StartElement(L"a", nullptr), 9990341);
    EXPECT_EQ(f.writer->WriteInt(3), 9990669);
    EXPECT_EQ(f.writer->EndDocument(), 9990316);
    EXPECT_EQ(f.writer->WriteStream(nullptr), 5);
    EXPECT_EQ(f.Output(), "");

    // A stream that cannot be opened for writing (a read-only window).
    IEosStream* base = xmltest::StreamOf("abc");
    IEosStream* window = nullptr;
    EosSubStreamParam param{base, 0, 3};
    ASSERT_EQ(CreateEosStream(&window, kEosKindSubStream, &param, kEosModeNone), 0);
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(window, CUnicodeString()));
    // Creating the writer on such a stream works; the failure shows only when StartDocument tries
    // to open it.
    EXPECT_EQ(writer->StartDocument(nullptr), 9990253);
    writer.reset();
    ReleaseEosStream(&window);
    EXPECT_EQ(CreateXMLSAXStreamWriter(nullptr, CUnicodeString()), nullptr);
}

// The base is a file path, so its folder counts: without /Doc_1/ the first path becomes
// Pages/Page_1.xml. SetBasePath then takes Pages relative to that folder, which leaves Res.xml. A
// path outside the base stays absolute and is not rewritten with parent steps.
TEST(XMLWriter, RelativePaths) {
    IEosStream* stream = xmltest::NewMemoryStream();
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/Document.xml")));
    CUnicodeString path(L"/Doc_1/Pages/Page_1.xml");
    writer->MakeRelativePath(path);
    EXPECT_TRUE(path == L"Pages/Page_1.xml");
    writer->SetBasePath(CUnicodeString(L"Pages"));
    CUnicodeString other(L"/Doc_1/Pages/Res.xml");
    writer->MakeRelativePath(other);
    EXPECT_TRUE(other == L"Res.xml");
    CUnicodeString outside(L"/Elsewhere/x.xml");
    writer->MakeRelativePath(outside);
    EXPECT_TRUE(outside == L"/Elsewhere/x.xml");
    writer.reset();
    ReleaseEosStream(&stream);
}

}  // namespace

namespace {

// A reader turns tabs and line breaks in attribute values into spaces, and
// a carriage return in text into a line feed: the writer keeps them as
// character references, whether or not it escapes, so they read back.
TEST(XMLWriter, WhiteSpaceReadsBackThroughTheReader) {
    // Holds a tab, a lone line feed, a carriage return with line feed, and a carriage return at
    // the very end, so that each kind of white space a reader would change occurs.
    const wchar_t* text = L"x\ty\nz\r\nw\r";
    struct Case {
        uint32_t encoding;
        bool escape;
        const char* attribute;  // as written (UTF-8 runs only)
        const wchar_t* attributeRead;
        const wchar_t* textRead;
    } cases[] = {
        {0, false, "x&#9;y&#10;z&#13;&#10;w&#13;", text, text},
        {1, false, nullptr, text, text},
        // Escaping keeps its own forms for line breaks; the tab still needs a reference.
        {0, true, "x&#9;y\\000Az\\000D\\000Aw\\000D", L"x\ty\\000Az\\000D\\000Aw\\000D",
         L"x\ty\\000Az\\000D\\000Aw\\000D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.encoding << " " << c.escape);
        WriterFixture f;
        EosXMLWriterOptions options;
        options.encoding = c.encoding;
        // The UTF-16 run keeps its mark and declaration, since the reader needs them to recognise
        // the encoding; UTF-8 is what a parser assumes without either.
        options.noBOM = options.noDeclaration = c.encoding == 0 ? 1 : 0;
        f.writer->StartDocument(&options);
        f.writer->StartElement(L"r", nullptr);
        f.writer->StartAttribute(L"a");
        f.writer->WriteText(text, -1, c.escape);
        f.writer->EndAttribute();
        f.writer->StartAttribute(L"b");
        // Narrow text takes no escape flag, so its result is the same in all three cases.
        f.writer->WriteNarrowText("p\tq\nr\r", -1);
        f.writer->EndAttribute();
        f.writer->WriteText(text, -1, c.escape);
        // Comes from a separate call but must join the text before it: the reader is expected to
        // report both as one event that ends in this carriage return.
        f.writer->WriteNarrowText("\r", -1);
        f.writer->EndElement(L"r", nullptr);
        f.writer->EndDocument();
        const std::string bytes = f.Output();
        if (c.attribute) {
            EXPECT_EQ(bytes.substr(0, bytes.find('>') + 1),
                      std::string("<r a=\"") + c.attribute + "\" b=\"p&#9;q&#10;r&#13;\">");
        }

        xmltest::RecordingHandler handler;
        CExpatSAXReader reader;
        reader.SetContentHandler(&handler);
        ASSERT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())), 0) << bytes;
        // Start of document, start of element, two attributes, one text, end of element and end of
        // document. References in the text must not split it into several events.
        ASSERT_EQ(handler.events.size(), 7u) << bytes;
        EXPECT_EQ(handler.events[2], std::wstring(L"attr a=") + c.attributeRead);
        EXPECT_EQ(handler.events[3], L"attr b=p\tq\nr\r");
        EXPECT_EQ(handler.events[4], std::wstring(L"text ") + c.textRead + L"\r");
    }
}

// The two characters above U+FFFF take four bytes in UTF-8 and a surrogate pair in UTF-16. The
// content is written with escaping on, yet reads back unchanged, because it has no control
// character or backslash to escape.
TEST(XMLWriter, OutputReadsBackThroughTheReader) {
    const wchar_t* text = L"a&b \U0001F600\U00020000 \u4e2d";
    for (uint32_t encoding : {0u, 1u}) {
        WriterFixture f;
        EosXMLWriterOptions options;
        options.encoding = encoding;
        f.writer->StartDocument(&options);
        f.writer->StartElement(L"r", nullptr);
        f.writer->StartAttribute(L"v");
        f.writer->WriteText(text, -1, false);
        f.writer->EndAttribute();
        f.writer->WriteText(text, -1, true);
        f.writer->EndElement(L"r", nullptr);
        f.writer->EndDocument();
        std::string bytes = f.Output();

        xmltest::RecordingHandler handler;
        CExpatSAXReader reader;
        reader.SetContentHandler(&handler);
        ASSERT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<uint32_t>(bytes.size())), 0) << encoding;
        ASSERT_EQ(handler.events.size(), 6u);
        EXPECT_EQ(handler.events[2], std::wstring(L"attr v=") + text);
        EXPECT_EQ(handler.events[3], std::wstring(L"text ") + text);
    }
}

}  // namespace
