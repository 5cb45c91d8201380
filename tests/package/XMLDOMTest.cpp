/*
 * Exercises the XML document and node classes by loading bytes, finding or creating nodes by path,
 * editing them and comparing the saved bytes with an exact string. Load and Save wrap the buffer
 * interface, so a refused document shows up as a null pointer and a refused save as a marker text.
 * Encoding 0 writes bytes without a mark, and encoding 1 writes UTF-16 with one. Several tests
 * feed a save back into Load, so reader and writer have to agree. The numeric answers are part of
 * what is checked: 0 is success, while 1, 4 and 5 tell different failures apart.
 */
#include "package/xml/XMLDOM.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes over the document that LoadFromBuffer returns; input it refuses gives an empty pointer,
// which the tests check as false.
std::unique_ptr<CXMLDOMDocument> Load(const std::string& bytes) {
    return std::unique_ptr<CXMLDOMDocument>(CXMLDOMDocument::LoadFromBuffer(
        reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
}

// The buffer belongs to the caller until ReleaseBuffer, so the bytes are copied first. The marker
// is an element that is never closed, so it cannot be mistaken for a saved document.
std::string Save(const CXMLDOMDocument& doc, int encoding) {
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    if (!doc.SaveToBuffer(encoding, &buffer, &length)) return "<failed>";
    std::string bytes(reinterpret_cast<char*>(buffer), length);
    CXMLDOMDocument::ReleaseBuffer(buffer);
    return bytes;
}

TEST(XMLDOM, SelectNodeCreatesMissingSiblings) {
    auto doc = Load("<root><a>first</a></root>");
    ASSERT_TRUE(doc);
    CXMLDOMNode node;
    // Creating a node answers 1, the same code as an invalid path, so the lookup without creation
    // that follows is what proves the node now exists.
    EXPECT_EQ(doc->SelectNode(CUnicodeString(L"/root/a[3]"), &node, true), 1);
    EXPECT_EQ(doc->SelectNode(CUnicodeString(L"/root/a[3]"), &node, false), 0);
    EXPECT_EQ(node.SetText(CUnicodeString(L"third"), false), 0);
    // Asking for the third element also made the second, which is saved empty.
    EXPECT_EQ(Save(*doc, 0), "<root><a>first</a><a /><a>third</a></root>");

    CUnicodeString text;
    // Blanks before the index inside the brackets are accepted.
    EXPECT_EQ(doc->GetNodeText(CUnicodeString(L"/root/a[ 3]"), text), 0);
    EXPECT_TRUE(text == L"third");
    // The element made as a filler is found and has empty text; that is not an error.
    EXPECT_EQ(doc->GetNodeText(CUnicodeString(L"/root/a[2]"), text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(XMLDOM, InvalidPathsAndWrongRootAnswerOne) {
    auto doc = Load("<root><a/></root>");
    ASSERT_TRUE(doc);
    CXMLDOMNode node;
    // Indexes count from 1, so [0] is invalid. A path with another root name is refused even when
    // creation is allowed, since a document has one root.
    for (const wchar_t* path : {L"root/a", L"/root/", L"/root//a", L"/root/[2]", L"/root/a]", L"/other", L"",
                                L"/root/a[0]", L"/root/a[x"}) {
        EXPECT_EQ(doc->SelectNode(CUnicodeString(path), &node, true), 1) << path;
        EXPECT_EQ(doc->SelectNode(CUnicodeString(path), &node, false), 1) << path;
    }
    // A null node is a bad argument and has its own code, even though the path is valid.
    EXPECT_EQ(doc->SelectNode(CUnicodeString(L"/root/a"), nullptr, true), 5);
    // None of the refused paths left a partly built branch behind, although each was also tried
    // with creation on.
    EXPECT_EQ(Save(*doc, 0), "<root><a /></root>");
}

TEST(XMLDOM, SetNodeTextOnAnEmptyDocumentBuildsTheTree) {
    CXMLDOMDocument doc;
    // The first step of the path becomes the root of the empty document. U+0001 is not allowed in
    // XML 1.0, so it is stored as a space.
    EXPECT_EQ(doc.SetNodeText(CUnicodeString(L"/doc/x"), CUnicodeString(L"v\u0001w")), 0);
    EXPECT_EQ(Save(doc, 0), "<doc><x>v w</x></doc>");
    CXMLDOMNode root;
    ASSERT_EQ(doc.GetRootElement(&root), 0);
    CUnicodeString name;
    EXPECT_EQ(root.GetName(name), 0);
    EXPECT_TRUE(name == L"doc");
    // A second root is refused with null, and there is then no node to free.
    EXPECT_EQ(doc.CreateRootElement(CUnicodeString(L"again")), nullptr);
}

TEST(XMLDOM, EscapedTextRoundTrips) {
    CXMLDOMDocument doc;
    // The returned node object belongs to the caller, while the element itself stays in the
    // document.
    std::unique_ptr<CXMLDOMNode> root(doc.CreateRootElement(CUnicodeString(L"r")));
    ASSERT_TRUE(root);
    CUnicodeString original(L"a\\b\nc\u0002d");
    EXPECT_EQ(root->SetText(original, true), 0);
    // Escaping doubles a backslash and writes a control character as a backslash with four hex
    // digits: the newline becomes \000A and U+0002 becomes \0002. Reading with the same flag turns
    // them back, so characters that plain text would lose survive.
    EXPECT_EQ(Save(doc, 0), "<r>a\\\\b\\000Ac\\0002d</r>");
    CUnicodeString back;
    EXPECT_EQ(root->GetText(back, true), 0);
    EXPECT_TRUE(back == L"a\\b\nc\u0002d") << std::wstring(back.GetBuffer());

    // Text that needs no escape is stored as it is.
    EXPECT_EQ(root->SetText(CUnicodeString(L"plain"), true), 0);
    EXPECT_EQ(Save(doc, 0), "<r>plain</r>");
}

TEST(XMLDOM, AttributesAndChildren) {
    auto doc = Load("<r a=\"1\" b=\"2\"><c/><d/><c>x</c></r>");
    ASSERT_TRUE(doc);
    CXMLDOMNode root;
    ASSERT_EQ(doc->GetRootElement(&root), 0);
    EXPECT_EQ(root.GetAttributeCount(), 2);
    CUnicodeString value;
    EXPECT_EQ(root.GetAttribute(CUnicodeString(L"b"), value), 0);
    EXPECT_TRUE(value == L"2");
    EXPECT_EQ(root.GetAttribute(CUnicodeString(L"z"), value), 1);
    EXPECT_EQ(root.GetAttributeName(1, value), 0);
    EXPECT_TRUE(value == L"b");
    // Attribute indexes count from 0. An index past the end answers 1, like a name that is not
    // there, while a negative one is a bad argument and answers 5.
    EXPECT_EQ(root.GetAttributeName(2, value), 1);
    EXPECT_EQ(root.GetAttributeName(-1, value), 5);

    CXMLDOMNode child;
    // The index counts from 1 among the children of that name: 2 picks the second c, which is the
    // third child, because d is skipped.
    EXPECT_EQ(root.GetChildElement(CUnicodeString(L"c"), &child, 2), 0);
    EXPECT_EQ(child.GetText(value, false), 0);
    EXPECT_TRUE(value == L"x");
    EXPECT_EQ(root.GetChildElement(CUnicodeString(L"c"), &child, 0), 5);
    CXMLDOMNode first;
    ASSERT_EQ(root.GetFirstChildElement(&first), 0);
    CXMLDOMNode second;
    ASSERT_EQ(first.GetNextSiblingElement(&second), 0);
    EXPECT_EQ(second.GetName(value), 0);
    EXPECT_TRUE(value == L"d");

    EXPECT_EQ(root.SetAttribute(L"a", L"x\u0001y"), 0);
    EXPECT_EQ(root.RemoveChild(&second), 0);
    // A node is not its own child, so the call answers 1 and the tree stays as it is.
    EXPECT_EQ(root.RemoveChild(&root), 1);
    std::unique_ptr<CXMLDOMNode> added(root.AddChildElement(CUnicodeString(L"e")));
    ASSERT_TRUE(added);
    // Shows all the edits together: the control character became a space, d is gone and e was
    // added at the end.
    EXPECT_EQ(Save(*doc, 0), "<r a=\"x y\" b=\"2\"><c /><c>x</c><e /></r>");

    CXMLDOMNode empty;
    // A node object that was never attached to an element answers 4. The count answers -1 instead,
    // so it cannot be confused with an element that has no attributes.
    EXPECT_EQ(empty.GetText(value, false), 4);
    EXPECT_EQ(empty.GetAttributeCount(), -1);
    EXPECT_EQ(empty.SetText(value, false), 4);
}

TEST(XMLDOM, SaveAsUTF16) {
    CXMLDOMDocument doc;
    // Deleting the returned object frees just the handle; the element stays and is saved below.
    delete doc.CreateRootElement(CUnicodeString(L"a"));
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(doc.SaveToBuffer(1, &buffer, &length));
    std::string want = "\xFF\xFE" + xmltest::UTF16LE("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a />");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), want);
    // Two zero bytes follow the content without being counted in the length, so the buffer also
    // ends as a UTF-16 string.
    EXPECT_EQ(buffer[length], 0);
    EXPECT_EQ(buffer[length + 1], 0);
    CXMLDOMDocument::ReleaseBuffer(buffer);
    // Encoding 2 is refused, and so is a document without a root element.
    EXPECT_FALSE(doc.SaveToBuffer(2, &buffer, &length));
    CXMLDOMDocument none;
    EXPECT_FALSE(none.SaveToBuffer(0, &buffer, &length));
}

// A saved document carries one declaration, and it names the encoding its
// bytes have, whatever the declaration of the document it was loaded from
// said: the engine's own reader refuses a declaration that contradicts the
// bytes. Loading a save and saving it again gives the same bytes.
TEST(XMLDOM, TheDeclarationNamesTheEncodingOfTheSavedBytes) {
    // The same content as UTF-16 with a mark, with a UTF-8 declaration and with no declaration;
    // all three must give the same UTF-16 save.
    const std::string sources[] = {
        "\xFF\xFE" + xmltest::UTF16LE("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>t</a>"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>t</a>",
        "<a>t</a>",
    };
    for (const std::string& source : sources) {
        auto doc = Load(source);
        ASSERT_TRUE(doc);
        EXPECT_EQ(Save(*doc, 1),
                  "\xFF\xFE" + xmltest::UTF16LE("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>t</a>"));
        EXPECT_EQ(Save(*doc, 0).find("UTF-16"), std::string::npos);
        for (int encoding : {0, 1}) {
            const std::string saved = Save(*doc, encoding);
            xmltest::RecordingHandler handler;
            CExpatSAXReader reader;
            reader.SetContentHandler(&handler);
            // Reads the save with the event reader as well, so the result does not rest on the
            // tree parser that loaded the source.
            EXPECT_EQ(reader.ParseBuffer(reinterpret_cast<const uint8_t*>(saved.data()),
                                         static_cast<uint32_t>(saved.size())),
                      0)
                << saved;
            EXPECT_EQ(handler.events, (std::vector<std::wstring>{L"start-document", L"start a", L"text t",
                                                                 L"end a", L"end-document"}));
            auto again = Load(saved);
            ASSERT_TRUE(again);
            EXPECT_EQ(Save(*again, encoding), saved);
        }
    }

    // The tree parser takes any text as a declaration's values; they are
    // saved only in the forms a declaration allows.
    auto odd = Load("<?xml version=\"1t &amp; u\" encoding=\"a b\" standalone=\"maybe\"?><a>t</a>");
    ASSERT_TRUE(odd);
    // The invalid version falls back to 1.0, while the invalid encoding and standalone values are
    // left out.
    EXPECT_EQ(Save(*odd, 0), "<?xml version=\"1.0\" ?><a>t</a>");
    auto kept = Load("<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><a>t</a>");
    ASSERT_TRUE(kept);
    EXPECT_EQ(Save(*kept, 0), "<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?><a>t</a>");
}

// Text read as UTF-8 must be well-formed: the tree parser would step over a
// broken sequence and change what follows (here the entity, saved back as
// "&amp;gt;"). A document that declares another encoding keeps its bytes,
// which have no UTF-16 form here.
TEST(XMLDOM, TextReadAsUTF8MustBeWellFormed) {
    // F0 opens a four-byte sequence, but a hyphen follows it. The cases below break the rules in
    // an attribute name, under an explicit UTF-8 declaration, and after a byte order mark with C0
    // 80, an overlong form of zero.
    EXPECT_FALSE(Load("<a>i\xF0--&gt;\x9F\x98\x80</a>"));
    EXPECT_FALSE(Load("<a b\xD2\xD2=\"v\">t</a>"));
    EXPECT_FALSE(Load("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xE9</a>"));
    EXPECT_FALSE(Load("\xEF\xBB\xBF<a>\xC0\x80</a>"));
    EXPECT_TRUE(Load("<a>caf\xC3\xA9 \xF0\x9F\x98\x80 &gt;</a>"));

    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>";
    auto legacy = Load(latin);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(Save(*legacy, 0), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><a>caf\xE9</a>");
    EXPECT_EQ(Save(*legacy, 1), "<failed>");
}

TEST(XMLDOM, LoadingRecognisesEncodingsAndRefusesJunk) {
    EXPECT_FALSE(Load("<a/>"));  // four bytes
    EXPECT_FALSE(Load("<a><b></a>"));
    // The length is given because the text contains zeros; without it the string would end after
    // two bytes. The start looks like a UTF-16 mark, but a zero character follows it.
    EXPECT_FALSE(Load(std::string("\xFF\xFE\0\0<\0a\0/\0>\0", 12)));

    // There is neither a mark nor a declared encoding, so UTF-16 has to be recognised from the
    // bytes themselves.
    auto withoutMark = Load(xmltest::UTF16LE("<?xml version=\"1.0\"?><a>t</a>"));
    ASSERT_TRUE(withoutMark);
    CUnicodeString text;
    EXPECT_EQ(withoutMark->GetNodeText(CUnicodeString(L"/a"), text), 0);
    EXPECT_TRUE(text == L"t");
    EXPECT_TRUE(Load("\xFF\xFE" + xmltest::UTF16LE("<a>t</a>")));
    // Markup without any element is no document (the tree parser takes it).
    EXPECT_FALSE(Load("<?xml version=\"1.0\"?><!-- only a comment -->"));
    EXPECT_FALSE(Load("<--> xx=\"u\">"));

    // Pathological nesting is refused before the tree parser sees it;
    // ordinary depth loads.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_FALSE(Load(deep));
    std::string tricky;
    // The "/>" here is plain text after an open tag and closes nothing, so a depth check that took
    // it for an end would miss the 100000 open elements.
    for (int i = 0; i < 100000; ++i) tricky += "<a>/>";
    EXPECT_FALSE(Load(tricky));
    std::string fine;
    // The opposite trap: "/>" and ">" inside a quoted value do not end the tag, and these 100
    // levels are properly closed.
    for (int i = 0; i < 100; ++i) fine += "<a x=\"/>\">";
    for (int i = 0; i < 100; ++i) fine += "</a>";
    EXPECT_TRUE(Load(fine));
}

TEST(XMLDOM, CharactersOutsideTheBasicPlaneSurviveSaveAndLoad) {
    // Both characters lie above U+FFFF: they take four bytes in UTF-8 and a surrogate pair in
    // UTF-16, so code that handles 16-bit units one at a time would break them.
    const CUnicodeString wide(L"\U0001F600 \U00020000");
    CXMLDOMDocument doc;
    EXPECT_EQ(doc.SetNodeText(CUnicodeString(L"/r/t"), wide), 0);
    CXMLDOMNode root;
    ASSERT_EQ(doc.GetRootElement(&root), 0);
    EXPECT_EQ(root.SetAttribute(L"v", L"\U0001F600"), 0);
    CXMLDOMNode t;
    // The path exists already, so the lookup answers 0 even with creation allowed.
    ASSERT_EQ(doc.SelectNode(CUnicodeString(L"/r/t"), &t, true), 0);
    EXPECT_EQ(t.SetText(wide, true), 0);  // escaping leaves them as they are

    for (int encoding : {0, 1}) {
        auto loaded = Load(Save(doc, encoding));
        ASSERT_TRUE(loaded) << encoding;
        CUnicodeString text;
        EXPECT_EQ(loaded->GetNodeText(CUnicodeString(L"/r/t"), text), 0);
        EXPECT_TRUE(text == wide.GetBuffer()) << encoding;
        CXMLDOMNode loadedRoot;
        ASSERT_EQ(loaded->GetRootElement(&loadedRoot), 0);
        CUnicodeString value;
        EXPECT_EQ(loadedRoot.GetAttribute(CUnicodeString(L"v"), value), 0);
        EXPECT_TRUE(value == L"\U0001F600");
    }
    EXPECT_EQ(Save(doc, 0), "<r v=\"\xF0\x9F\x98\x80\"><t>\xF0\x9F\x98\x80 \xF0\xA0\x80\x80</t></r>");
}

// Character references above 127 read as their characters, in a document
// with or without a declaration, and the saved document reads back.
TEST(XMLDOM, CharacterReferencesBecomeTheirCharacters) {
    // The three prefixes cover no declaration, one without an encoding and one that names UTF-8;
    // the references must read the same in all of them.
    for (const std::string& prefix : {std::string(), std::string("<?xml version=\"1.0\"?>"),
                                      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")}) {
        auto doc = Load(prefix + "<r v=\"&#233;\">z&#130;w&#x4E2D;</r>");
        ASSERT_TRUE(doc) << prefix;
        CUnicodeString text;
        EXPECT_EQ(doc->GetNodeText(CUnicodeString(L"/r"), text), 0);
        // The number is a Unicode code point: &#130; is the control character U+0082, not the
        // quotation mark that Windows-1252 has at byte 130.
        EXPECT_TRUE(text == L"z\u0082w\u4E2D") << prefix;
        for (int encoding : {0, 1}) {
            auto loaded = Load(Save(*doc, encoding));
            ASSERT_TRUE(loaded) << prefix << encoding;
            CXMLDOMNode root;
            ASSERT_EQ(loaded->GetRootElement(&root), 0);
            CUnicodeString value;
            EXPECT_EQ(root.GetAttribute(CUnicodeString(L"v"), value), 0);
            EXPECT_TRUE(value == L"\u00E9") << prefix << encoding;
        }
    }
    // A reference to no character (beyond U+10FFFF, or a surrogate) would
    // be saved as bytes no reader takes back: the document is refused, in
    // text and in attribute values alike.
    for (const char* bad : {"<r>z&#1303013;w</r>", "<r>&#x110000;</r>", "<r v=\"&#xD800;\">t</r>",
                            "<r><s>a</s><s v=\"&#1114112;\"/></r>"}) {
        // 1114112 is 0x110000 in decimal, the first number past the last code point; it sits in a
        // later sibling's attribute, so the whole tree has to be checked.
        EXPECT_FALSE(Load(bad)) << bad;
    }
    // The highest code point itself is still accepted, so the limit is not set one too low.
    EXPECT_TRUE(Load("<r>&#x10FFFF;&#xFFFD;</r>"));
}

}  // namespace
