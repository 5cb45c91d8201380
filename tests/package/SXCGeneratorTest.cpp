// The binary-schema generator: its byte layout, identifiers and the text
// description.
#include "SXCTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace sxctest {
namespace {

// Checks the path from a schema description to a working codec: BsgParse builds a BsgSchema,
// BsgWrite turns it into bytes, BsgWriteFile stores them, and the engine loads them back. Nodes
// are numbered as the text introduces them, a group before its members, and a ref adds no node;
// children, roots and messages use these numbers. BsgWriteFile checks the model again, so one
// changed by hand after parsing is refused as well. The two choice tests belong together: shapes
// that would lose content, and neighbouring shapes that must round-trip.
TEST(SXCGenerator, WritesTheLayoutByteForByte)
{
    BsgSchema schema;
    std::string error;
    ASSERT_TRUE(BsgParse("id 000102030405060708090a0b0c0d0e0f\n"
                         "element A max=* mixed { attribute b required type=int  sequence min=0 { element C type=none } }\n"
                         "root A\n",
                         schema, &error))
        << error;
    // The explicit length keeps the two zero bytes that follow the 20 characters.
    Bytes expected("Lectra binary schema\0\0", 22);
    for (int i = 0; i < 16; ++i)
        expected.push_back(static_cast<char>(i));
    // Numbers take four bytes, lowest first; kinds, value types and flags take one. An element
    // holds kind, name length, name, value type, minimum, maximum, mixed flag, then a counted
    // attribute list and a counted content list: for A, 1 + 4 + 2 + 1 + 4 + 4 + 1 + 8 + 8 = 33
    // bytes. A sequence has no name or type, which gives 17 with one child. The leading 4 counts
    // the nodes, and the last eight bytes list one root, node 0.
    const Bytes body = Bytes("\x04\0\0\0", 4) +
                       // 0: element A
                       Bytes("\x02" "\x01\0\0\0" "A\0" "\x04" "\x01\0\0\0" "\xFF\xFF\xFF\xFF" "\x01"
                             "\x01\0\0\0" "\x01\0\0\0" "\x01\0\0\0" "\x02\0\0\0", 33) +
                       // 1: attribute b
                       Bytes("\x01" "\x01\0\0\0" "b\0" "\x01" "\x01", 9) +
                       // 2: sequence
                       Bytes("\x03" "\0\0\0\0" "\x01\0\0\0" "\x01\0\0\0" "\x03\0\0\0", 17) +
                       // 3: element C
                       Bytes("\x02" "\x01\0\0\0" "C\0" "\x07" "\x01\0\0\0" "\x01\0\0\0" "\0" "\0\0\0\0"
                             "\0\0\0\0", 25) +
                       Bytes("\x01\0\0\0" "\0\0\0\0", 8);
    expected += body;
    EXPECT_EQ(BsgWrite(schema), expected);

    // The engine reads it back as written.
    CSXCSchema loaded;
    MemoryLibStream stream(expected);
    ASSERT_TRUE(loaded.LoadStream(stream.get()));
    const CSXCSchemaDef& def = *loaded.GetDefinition();
    ASSERT_EQ(def.nodes.size(), 4u);
    EXPECT_EQ(def.nodes[0].maxOccurs, kSXCUnbounded);
    EXPECT_TRUE(def.nodes[0].mixed);
    // The attribute record has no occurrence range; being required comes back as a minimum of 1.
    EXPECT_EQ(def.nodes[1].minOccurs, 1);
    EXPECT_EQ(def.nodes[2].minOccurs, 0);
    EXPECT_EQ(def.nodes[3].valueType, kSXCNoValue);
}

TEST(SXCGenerator, EachSchemaGetsItsOwnIdentifier)
{
    BsgSchema a, b, c;
    ASSERT_TRUE(BsgParse("element A\nroot A\n", a, nullptr));
    ASSERT_TRUE(BsgParse("element A\n  # the same schema, laid out differently\nroot A", b, nullptr));
    ASSERT_TRUE(BsgParse("element A type=int\nroot A\n", c, nullptr));
    // Without an id statement the identifier follows from the schema itself: comments, line breaks
    // and a missing final newline do not change it, a different value type does.
    EXPECT_EQ(BsgIdentifierOf(a), BsgIdentifierOf(b));
    EXPECT_NE(BsgIdentifierOf(a), BsgIdentifierOf(c));
    EXPECT_EQ(BsgWrite(a).substr(22, 16),
              Bytes(reinterpret_cast<const char*>(BsgIdentifierOf(a).data()), 16));
}

TEST(SXCGenerator, DescriptionsAndTheirErrors)
{
    BsgSchema schema;
    std::string error;
    ASSERT_TRUE(BsgParse("element Doc {\n"
                         "  attribute \"xml:lang\" optional\n"
                         "  choice min=0 { ref Para element Img type=none max=unbounded }\n"
                         "  all min=0 { element X type=bool element Y type=12 }\n"
                         "}\n"
                         "element Para mixed type=text5 min=0 max=3 { ref Para }\n"
                         "root Doc Para\n",
                         schema, &error))
        << error;
    ASSERT_EQ(schema.nodes.size(), 8u);
    EXPECT_EQ(schema.nodes[1].name, U"xml:lang");
    EXPECT_EQ(schema.nodes[2].kind, BsgKind::Choice);
    EXPECT_EQ(schema.nodes[2].minOccurs, 0);
    // Para is declared after the choice that refers to it, yet its number 7 comes first, in the
    // order of the text. References can thus point forward, and are resolved once the later
    // declarations are known.
    EXPECT_EQ(schema.nodes[2].children, (std::vector<uint32_t>{7, 3}));
    EXPECT_EQ(schema.nodes[3].maxOccurs, kBsgUnbounded);
    EXPECT_EQ(schema.nodes[6].valueType, 12);
    // Para may contain itself because its own min=0 makes the inner one optional. The last error
    // case below is the same loop without that way out.
    EXPECT_EQ(schema.nodes[7].children, (std::vector<uint32_t>{7}));
    EXPECT_EQ(schema.nodes[7].valueType, 5);
    EXPECT_EQ(schema.roots, (std::vector<uint32_t>{0, 7}));

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"element A {\n  attribute\n}\nroot A", "line 2: attribute needs a name"},
        {"element A {\n  sequence { attribute x }\n}\nroot A", "line 2: attributes belong directly to an element"},
        {"element A { ref B }\nroot A", "line 1: no top-level element named B"},
        {"element A\nroot B", "line 2: no top-level element named B"},
        {"element A\n\nelement A\nroot A", "line 3: element A is declared twice at the top level"},
        {"element A type=huge\nroot A", "line 1: unknown value type 'huge'"},
        {"element A min=-1\nroot A", "line 1: bad occurrence '-1'"},
        {"element A { sequence }\nroot A", "line 1: sequence needs a '{' content '}'"},
        {"element A {\n  element B\n", "line 1: '{' without '}'"},
        {"element A {\nroot A", "line 2: unknown content 'root'"},
        {"element A min=2 max=1\nroot A", "node 0 (A): maximum occurrence below the minimum"},
        {"element A", "the schema names no root element"},
        {"id 12\nelement A\nroot A", "line 1: id needs 32 hexadecimal digits"},
        {"attribute x", "line 1: unknown statement 'attribute'"},
        {"element \"unterminated\nroot A", "line 1: unterminated quoted name"},
        {"element A required\nroot A", "line 1: unknown option 'required'"},
        {"element A { ref A }\nroot A", "node 0 (A): content that requires itself with no optional step"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(BsgParse(c.text, schema, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Choices whose documents the encoding cannot give back (the codec tests
// show what is lost) are refused with the element that holds them.
TEST(SXCGenerator, RefusesChoicesTheEncodingCannotGiveBack)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        // A repeated choice with another alternative after a repeatable one.
        {"element P { choice max=* { element B max=* element I } }\nroot P",
         "element P (node 0): after alternative B the choice (node 1) may still be open, so an element I that "
         "follows would be taken into it and lost"},
        {"element P { choice max=2 { element I element B min=1 max=3 } }\nroot P",
         "element P (node 0): after alternative B the choice (node 1) may still be open, so an element I that "
         "follows would be taken into it and lost"},
        // Group alternatives that end without their last element, also when
        // the same one follows.
        {"element P { choice max=* { sequence { element B element C min=0 } } }\nroot P",
         "element P (node 0): after the alternative sequence (node 2) the choice (node 1) may still be open, so "
         "an element B that follows would be taken into it and lost"},
        {"element P { element X sequence { choice max=* { element I choice { element B element C max=* } } } }\n"
         "root P",
         "element P (node 0): after the alternative choice (node 5) the choice (node 3) may still be open, so an "
         "element I that follows would be taken into it and lost"},
        // A choice that occurs once, but repeats with its group or is
        // followed by an element that it holds too.
        {"element P { sequence max=* { choice { element B max=* element I } } }\nroot P",
         "element P (node 0): after alternative B the choice (node 2) may still be open, so an element I that "
         "follows would be taken into it and lost"},
        {"element P { choice { element B max=* element I } choice { element I element J } }\nroot P",
         "element P (node 0): after alternative B the choice (node 1) may still be open, so an element I that "
         "follows would be taken into it and lost"},
        // A required choice that only an absent optional member can fill.
        {"element Doc { element P max=* { element X choice { element A min=0 element B } } }\nroot Doc",
         "element P (node 1): the required choice (node 3) may be left empty through alternative A and would "
         "then come back with a wrong alternative"},
        {"element P { element X choice { sequence { element A min=0 } element B } }\nroot P",
         "element P (node 0): the required choice (node 2) may be left empty through the alternative sequence "
         "(node 3) and would then come back with a wrong alternative"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        BsgSchema schema;
        std::string error;
        EXPECT_FALSE(BsgParse(c.text, schema, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // The model is complete, and the file writer refuses it too.
        error.clear();
        // The error was cleared first, since the message left by BsgParse would otherwise satisfy
        // the second comparison.
        EXPECT_FALSE(BsgWriteFile(schema, Narrow(folder.File(L"refused.bsg")), &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // All eight cases aim at this one path, and none may leave content there.
    EXPECT_EQ(ReadFile(folder.File(L"refused.bsg")), "");
}

// The shapes next to the refused ones are accepted, and their documents come
// back as they were.
TEST(SXCGenerator, AcceptsChoicesWhoseDocumentsComeBack)
{
    // In these shapes the end of the choice is clear. With min=2 max=2 the second B completes the
    // alternative, so the next element opens a new round, and a required D closes its sequence
    // likewise. Where B can stay open, the X that follows is no member of the choice and cannot be
    // drawn into it. A choice with min=0 that holds nothing is simply absent, so no wrong
    // alternative comes back.
    struct Case {
        const char* what;
        const char* text;
        std::string xml;
    } cases[] = {
        {"alternatives once each", "element P { choice max=* { element B element I } }\nroot P",
         "<P><B></B><B></B><I></I><B></B></P>"},
        {"a lone repeatable alternative", "element P { choice max=* { element B max=* } }\nroot P",
         "<P><B></B><B></B></P>"},
        {"a fixed count", "element P { choice max=* { element B min=2 max=2 element I } }\nroot P",
         "<P><B></B><B></B><I></I><B></B><B></B></P>"},
        {"a group its last element closes",
         "element P { choice max=* { sequence { element B element C min=0 element D } element I } }\nroot P",
         "<P><B></B><D></D><I></I><B></B><C></C><D></D></P>"},
        {"a choice that occurs once, followed by other elements",
         "element P { choice { element B max=* element I } element X }\nroot P", "<P><B></B><B></B><X></X></P>"},
        {"a repeating group with an element after the choice",
         "element P { sequence max=* { choice { element B max=* element I } element X } }\nroot P",
         "<P><B></B><X></X><I></I><X></X></P>"},
        {"an optional choice with an optional alternative",
         "element R { element P max=* { element X choice min=0 { element A min=0 element B } } }\nroot R",
         "<R><P><X></X></P><P><X></X><B></B></P><P><X></X><A></A></P></R>"},
    };
    for (const Case& c : cases) {
        BsgSchema schema;
        std::string error;
        ASSERT_TRUE(BsgParse(c.text, schema, &error)) << c.what << ": " << error;
        auto codec = CodecFor(BsgWrite(schema));
        // The documents spell out both tags of an empty element, because the decoder does not
        // write the short form and the comparison is exact.
        EXPECT_EQ(RoundTrip(*codec, c.xml), c.xml) << c.what;
    }
}

TEST(SXCGenerator, WritesFilesTheCodecLoads)
{
    TempFolder folder;
    BsgSchema schema;
    ASSERT_TRUE(BsgParse("element Note type=text\nroot Note\n", schema, nullptr));
    const std::wstring path = folder.File(L"note.bsg");
    std::string error;
    ASSERT_TRUE(BsgWriteFile(schema, Narrow(path), &error)) << error;
    CSXCCodec codec;
    ASSERT_TRUE(codec.LoadSchema(path.c_str()));
    EXPECT_EQ(RoundTrip(codec, "<Note>hello</Note>"), "<Note>hello</Note>");

    BsgSchema cyclic = schema;
    BsgNode group;
    group.kind = BsgKind::Choice;
    // The schema holds only node 0, so the appended group becomes node 1 and is its own child.
    group.children = {1};
    cyclic.nodes.push_back(group);
    cyclic.nodes[0].children = {1};
    EXPECT_FALSE(BsgWriteFile(cyclic, Narrow(folder.File(L"cyclic.bsg")), &error));
    EXPECT_EQ(error, "node 1: groups inside themselves or nested more than 256 deep");

    // Copied from the good schema, not the cyclic one, so that root 5, beyond the single node 0,
    // is the only fault.
    BsgSchema invalid = schema;
    invalid.roots = {5};
    EXPECT_FALSE(BsgWriteFile(invalid, Narrow(folder.File(L"bad.bsg")), &error));
    EXPECT_EQ(error, "root 5 is not an element");
    // This schema was written successfully above, so the missing directory is what makes the call
    // fail.
    EXPECT_FALSE(BsgWriteFile(schema, "/nonexistent/dir/x.bsg", &error));
}

}  // namespace
}  // namespace sxctest
