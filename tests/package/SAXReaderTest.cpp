/*
 * Feeds short XML documents to CExpatSAXReader and compares the strings a RecordingHandler
 * collects, in order, with an expected list. Most tests go through ParseBytes, which makes a
 * reader for one document and hands back its result code. The others drive a reader directly to
 * reach the stream, text and argument checks. Because attributes, text and element ends share one
 * list, a missing, split or misplaced call shows up as a difference. A failed parse must still
 * close the list with end-document.
 */
#include "package/xml/SAXReader.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using xmltest::RecordingHandler;

namespace {

using Events = std::vector<std::wstring>;

// The reader is new on each call because one reader parses a single document. The handler belongs
// to the caller, so its events can be read after the reader is gone.
int ParseBytes(const std::string& bytes, RecordingHandler& handler) {
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    return reader.ParseBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

TEST(SAXReader, DeliversEventsForUTF8WithAndWithoutBOM) {
    const std::string doc = "<?xml version=\"1.0\"?><a x=\"1\" y=\"two\">hi<b/>there</a>";
    const Events want = {L"start-document", L"start a", L"attr x=1", L"attr y=two", L"text hi",
                         L"start b", L"end b", L"text there", L"end a", L"end-document"};
    // The byte order mark must leave no trace: both inputs have to give the same list, with no
    // extra text event.
    for (const std::string& bytes : {doc, "\xEF\xBB\xBF" + doc}) {
        RecordingHandler handler;
        EXPECT_EQ(ParseBytes(bytes, handler), 0);
        EXPECT_EQ(handler.events, want);
    }
}

TEST(SAXReader, ReadsUTF16LittleEndian) {
    const std::u16string doc = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a t=\"\u4e2d\">\u6587</a>";
    const Events want = {L"start-document", L"start a", L"attr t=\u4e2d", L"text \u6587", L"end a",
                         L"end-document"};
    // The second input has no FF FE mark, so the byte order must be found from the document's own
    // bytes.
    for (const std::string& bytes : {std::string("\xFF\xFE") + xmltest::UTF16LE(doc), xmltest::UTF16LE(doc)}) {
        RecordingHandler handler;
        EXPECT_EQ(ParseBytes(bytes, handler), 0);
        EXPECT_EQ(handler.events, want);
    }
}

TEST(SAXReader, CharactersOutsideTheBasicPlaneArriveWhole) {
    RecordingHandler handler;
    // One character is written as bytes and the next as a numeric reference, yet both must come in
    // the same text event.
    EXPECT_EQ(ParseBytes("<a v=\"\xF0\x9F\x98\x80\">\xF0\xA0\x80\x80&#x1F601;</a>", handler), 0);
    const Events want = {L"start-document", L"start a", L"attr v=\U0001F600",
                         L"text \U00020000\U0001F601", L"end a", L"end-document"};
    EXPECT_EQ(handler.events, want);
}

TEST(SAXReader, TextAroundEntitiesAndPiecesArrivesInOneCall) {
    RecordingHandler handler;
    EXPECT_EQ(ParseBytes("<a>x &amp; y &lt;z&gt; &#65;</a>", handler), 0);
    // Index 2 is the first text event, after start-document and start a. A call split at an entity
    // would leave only part of the text here.
    EXPECT_EQ(handler.events[2], L"text x & y <z> A");

    // Text that crosses the 65,536-byte piece boundary is still one call.
    std::string filler(70000, 'q');
    RecordingHandler big;
    EXPECT_EQ(ParseBytes("<a>" + filler + "</a>", big), 0);
    // Five events are start-document, start a, text, end a and end-document; text delivered in two
    // pieces would make six.
    ASSERT_EQ(big.events.size(), 5u);
    // The 5 is the length of the recorder's "text " prefix, so 70,000 letters give an event of
    // 70,005 characters.
    EXPECT_EQ(big.events[2].size(), 5 + filler.size());
}

TEST(SAXReader, DocumentOfExactlyOnePieceParses) {
    std::string doc = "<a>";
    // The tags take 3 and 4 bytes, so 65,529 letters bring the document to exactly 65,536, where
    // the end of the input falls on the piece boundary.
    doc += std::string(65536 - doc.size() - 4, 'z');
    doc += "</a>";
    ASSERT_EQ(doc.size(), 65536u);
    RecordingHandler handler;
    IEosStream* stream = xmltest::StreamOf(doc);
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    EXPECT_EQ(reader.ParseStream(stream), 0);
    EXPECT_EQ(handler.events.back(), L"end-document");
    ReleaseEosStream(&stream);
}

TEST(SAXReader, PrefixesAreStrippedFromElementNamesOnly) {
    RecordingHandler handler;
    EXPECT_EQ(ParseBytes("<x:a xmlns:x=\"urn:x\" x:b=\"1\"></x:a>", handler), 0);
    const Events want = {L"start-document", L"start a", L"attr xmlns:x=urn:x", L"attr x:b=1", L"end a",
                         L"end-document"};
    EXPECT_EQ(handler.events, want);
}

TEST(SAXReader, RefusedElementIsSkippedUpToItsSibling) {
    RecordingHandler handler;
    handler.refuse = L"skip";
    // The refused element's start is recorded, but its attribute, text, inner element and end are
    // not. Events resume with its sibling.
    EXPECT_EQ(ParseBytes("<a><skip k=\"v\">t<in>u</in></skip><next/></a>", handler), 0);
    const Events want = {L"start-document", L"start a", L"start skip", L"start next", L"end next", L"end a",
                         L"end-document"};
    EXPECT_EQ(handler.events, want);
}

TEST(SAXReader, FailuresAnswerOneAndStillEndTheDocument) {
    RecordingHandler direct;
    IEosStream* stream = xmltest::StreamOf("<a><b></a>");
    CExpatSAXReader reader;
    reader.SetContentHandler(&direct);
    // A stream reports the malformed document as plain 1, unlike the buffer call below.
    EXPECT_EQ(reader.ParseStream(stream), 1);
    EXPECT_EQ(direct.events.back(), L"end-document");
    ReleaseEosStream(&stream);

    RecordingHandler malformed;
    // Through a buffer the parse failure 1 answers the call-site code.
    EXPECT_EQ(ParseBytes("<a><b></a>", malformed), kSAXBufferParseFailed);
    EXPECT_EQ(malformed.events.back(), L"end-document");

    // A handler that raises an error stops the parse without crossing the parser.
    RecordingHandler throwing;
    throwing.throwOn = L"b";
    EXPECT_EQ(ParseBytes("<a><b/><c/></a>", throwing), kSAXBufferParseFailed);
    EXPECT_EQ(throwing.events.back(), L"end-document");
    EXPECT_EQ(std::count(throwing.events.begin(), throwing.events.end(), L"start c"), 0);

    // Entity expansion stays bounded.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity names the previous one ten times: a is 10 characters, b is 100, and j would be
    // 10,000,000,000 from under a kilobyte of input. The parse has to fail instead of building
    // that.
    for (char c = 'b'; c <= 'j'; ++c) {
        laughs += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><l>&j;</l>";
    RecordingHandler bomb;
    EXPECT_EQ(ParseBytes(laughs, bomb), kSAXBufferParseFailed);
}

TEST(SAXReader, EntryPointArguments) {
    RecordingHandler handler;
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    uint8_t byte = '<';
    // Bad arguments are refused before any event, even start-document, so the handler's list stays
    // empty. A null SXC stream has its own code, 3, where the others answer 5.
    EXPECT_EQ(reader.ParseBuffer(&byte, 0), 5);
    EXPECT_EQ(reader.ParseBuffer(nullptr, 3), 5);
    EXPECT_EQ(reader.ParseStream(nullptr), 5);
    EXPECT_EQ(reader.ParseSXCStream(nullptr), 3);
    EXPECT_TRUE(handler.events.empty());
    EXPECT_EQ(reader.GetContentHandler(), &handler);
    CEosXMLSAXErrorHandler errors;
    reader.SetErrorHandler(&errors);
    EXPECT_EQ(reader.GetErrorHandler(), &errors);
}

TEST(SAXReader, ParseFileTakesTheDocumentText) {
    RecordingHandler handler;
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    EXPECT_EQ(reader.ParseFile(CUnicodeString(L"<a>\u00e9</a>")), 0);
    const Events want = {L"start-document", L"start a", L"text \u00e9", L"end a", L"end-document"};
    EXPECT_EQ(handler.events, want);
    // A reader parses one document only.
    EXPECT_EQ(reader.ParseFile(CUnicodeString(L"<b/>")), 1);
}

}  // namespace
