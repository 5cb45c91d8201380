// The binary-XML layout: ByteCoder numbers, header and section table, the
// structure code and the value section.
#include "SXCTestSupport.h"

#include <gtest/gtest.h>

#include "support/CapturedDiagnostics.h"

#include <string>

namespace sxctest {
namespace {

TEST(SXCByteCoder, ShortestFormsAndLimits)
{
    struct Case {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, Bytes(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\x80\x80"},
        {300, "\x81\x2C"},
        {0x3FFF, "\xBF\xFF"},
        {0x4000, Bytes("\xC0\x40\x00", 3)},
        {0x1FFFFF, "\xDF\xFF\xFF"},
        {0x200000, Bytes("\xE0\x20\x00\x00", 4)},
        {0x0FFFFFFF, "\xEF\xFF\xFF\xFF"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(SXCWriteByteCoder(c.value, out)) << c.value;
        EXPECT_EQ(out, c.bytes) << c.value;
        size_t pos = 0;
        EXPECT_EQ(SXCReadByteCoder(reinterpret_cast<const uint8_t*>(out.data()), &pos, out.size()), c.value);
        EXPECT_EQ(pos, out.size());
    }
    // The refusal is told through the diagnostic hook, never printed.
    testsupport::CapturedDiagnostics diagnostics;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string out = "x";
    EXPECT_FALSE(SXCWriteByteCoder(0x10000000, out));
    EXPECT_EQ(out, "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(diagnostics.Messages().size(), 1u);
    EXPECT_EQ(diagnostics.Messages()[0].level, kEosDiagError);
    EXPECT_EQ(diagnostics.Messages()[0].module, "sxc");
    EXPECT_EQ(diagnostics.Text(), "Out of ByteCoder range.");
}

TEST(SXCByteCoder, ReadingDamagedNumbers)
{
    const uint8_t noNumber[] = {0xF3, 0x01};
    size_t pos = 0;
    EXPECT_EQ(SXCReadByteCoder(noNumber, &pos, 2), 0u);
    EXPECT_EQ(pos, 0u);  // nothing consumed

    const uint8_t cut[] = {0xC1, 0x02};
    pos = 0;
    EXPECT_EQ(SXCReadByteCoder(cut, &pos, 2), 0u);
    EXPECT_EQ(pos, 2u);  // the rest consumed

    testsupport::CapturedDiagnostics diagnostics;
    testing::internal::CaptureStdout();
    pos = 2;
    EXPECT_EQ(SXCReadByteCoder(cut, &pos, 2), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(diagnostics.Text(), "Out of ByteCoder range.");
}

// An element with two optional attributes (only the second present), an
// optional child of maximum 1 (present) and a required unbounded child
// (present three times).
const char kWorkedExample[] =
    "element E {\n"
    "  attribute a1\n"
    "  attribute a2\n"
    "  element c1 min=0\n"
    "  element c2 max=unbounded\n"
    "}\n"
    "root E\n";

TEST(SXCLayout, WorkedStructureCodeAndBothSections)
{
    auto codec = CodecForText(kWorkedExample);
    const Bytes sxc = EncodeOrFail(*codec, "<E a2=\"v\"><c1/><c2/><c2/><c2/></E>");
    ASSERT_GT(sxc.size(), 51u);
    EXPECT_EQ(sxc.substr(0, 5), "??SXC");
    EXPECT_EQ(U32At(sxc, 5), 1u);
    EXPECT_EQ(std::memcmp(sxc.data() + 9, codec->GetSchema()->GetIdentifier(), 16), 0);
    EXPECT_EQ(sxc[25], 0);
    const Layout layout = ReadLayout(sxc);
    EXPECT_EQ(layout.flags, kSXCHasStructure | kSXCHasValues);
    EXPECT_EQ(layout.structureOffset, 51u);
    EXPECT_EQ(layout.structure, "\x60\x03");
    // The sections follow each other back to back, up to the end.
    EXPECT_EQ(layout.areaOffset, layout.structureOffset + layout.structureLength);
    EXPECT_EQ(layout.directoryOffset, layout.areaOffset + layout.areaLength);
    EXPECT_EQ(layout.directoryOffset + layout.directoryLength, sxc.size());
    EXPECT_EQ(sxc.substr(layout.directoryOffset, 2), Bytes("\0\1", 2));
    // One text group: a2, c1 and c2 in node order.
    ASSERT_EQ(layout.groups.size(), 1u);
    EXPECT_TRUE(layout.large.empty());
    EXPECT_EQ(ContainerOf(layout, 2), Bytes("v\0", 2));
    EXPECT_EQ(ContainerOf(layout, 3), Bytes("\0", 1));
    EXPECT_EQ(ContainerOf(layout, 4), Bytes("\0\0\0", 3));
    EXPECT_EQ(ContainerOf(layout, 1), "<none>");

    std::string text;
    ASSERT_TRUE(DecodeText(*codec, sxc, text));
    EXPECT_EQ(text, std::string(kDeclaration) + "<E a2=\"v\"><c1></c1><c2></c2><c2></c2><c2></c2></E>");
}

TEST(SXCLayout, OnlyValuesPutTheBlockAreaAt43)
{
    auto codec = CodecForText("element R { attribute x required type=int element t }\nroot R\n");
    const Bytes sxc = EncodeOrFail(*codec, "<R x=\"7\"><t>hi</t></R>");
    const Layout layout = ReadLayout(sxc);
    EXPECT_EQ(layout.flags, kSXCHasValues);
    EXPECT_EQ(layout.areaOffset, 43u);
    ASSERT_EQ(layout.groups.size(), 2u);
    // Texts first, then booleans and integers.
    EXPECT_EQ(layout.groups[0].size(), 1u);
    EXPECT_EQ(ContainerOf(layout, 2), Bytes("hi\0", 3));
    EXPECT_EQ(ContainerOf(layout, 1), Bytes("\x07\0\0\0", 4));
    EXPECT_EQ(RoundTrip(*codec, "<R x=\"7\"><t>hi</t></R>"), "<R x=\"7\"><t>hi</t></R>");
}

TEST(SXCLayout, TwoRootsAlwaysWriteTheRootIndex)
{
    auto codec = CodecForText("element B type=none\nelement A type=none\nroot B A\n");
    const Bytes sxc = EncodeOrFail(*codec, "<B/>");
    const Layout layout = ReadLayout(sxc);
    // The root's code is empty, yet the index (1: A sorts before B) is
    // there; B's container exists but holds nothing.
    EXPECT_EQ(layout.flags, kSXCHasStructure | kSXCHasValues);
    EXPECT_EQ(layout.structure, "\x01");
    EXPECT_EQ(layout.structureOffset, 51u);
    EXPECT_EQ(ContainerOf(layout, 0), "");
    EXPECT_EQ(RoundTrip(*codec, "<A/>"), "<A></A>");
}

TEST(SXCLayout, ContainersFrom16384BytesGetTheirOwnBlock)
{
    const std::string schema = "element R { element t max=* element n type=double min=0 }\nroot R\n";
    auto codec = CodecForText(schema);
    for (size_t length : {16382u, 16383u}) {
        const std::string xml = "<R><t>" + std::string(length, 'x') + "</t><n>2.5</n></R>";
        const Layout layout = ReadLayout(EncodeOrFail(*codec, xml));
        const Bytes expected = std::string(length, 'x') + Bytes(1, '\0');
        EXPECT_EQ(ContainerOf(layout, 1), expected);
        if (length + 1 < 16384) {
            EXPECT_TRUE(layout.large.empty());
            ASSERT_EQ(layout.groups.size(), 2u);
        } else {
            ASSERT_EQ(layout.large.size(), 1u);
            EXPECT_EQ(layout.large[0].node, 1u);
            ASSERT_EQ(layout.groups.size(), 1u);
        }
        // The floating-point group holds the double.
        const Bytes d = ContainerOf(layout, 2);
        ASSERT_EQ(d.size(), 8u);
        double value;
        std::memcpy(&value, d.data(), 8);
        EXPECT_EQ(value, 2.5);
        EXPECT_EQ(RoundTrip(*codec, xml), xml);
    }
}

TEST(SXCLayout, EmptyTextValues)
{
    const std::string schema =
        "element P mixed { choice min=0 max=* { element B element I } }\n"
        "root P\n";
    auto codec = CodecForText(schema);
    const Layout layout = ReadLayout(EncodeOrFail(*codec, "<P><B/><I></I></P>"));
    // The mixed element: the text before B, after B and after I.
    EXPECT_EQ(ContainerOf(layout, 0), Bytes(3, '\0'));
    // A text element written empty stores one 0 byte.
    EXPECT_EQ(ContainerOf(layout, 2), Bytes(1, '\0'));
    EXPECT_EQ(ContainerOf(layout, 3), Bytes(1, '\0'));
    EXPECT_EQ(RoundTrip(*codec, "<P><B/><I></I></P>"), "<P><B></B><I></I></P>");
}

TEST(SXCLayout, DecoderReadsAStreamBuiltFromTheLayoutAlone)
{
    // Written by hand: E with a2 present and c2 three times; the texts are
    // split into a large container and a group out of node order.
    auto codec = CodecForText(kWorkedExample);
    Parts parts;
    parts.identifier = codec->GetSchema()->GetIdentifier();
    parts.structure = true;
    parts.code = "\x60\x03";
    parts.values = true;
    parts.large = {{4, Bytes("x\0y\0z\0", 6)}};
    parts.groups = {{{3, Bytes("c\0", 2)}, {2, Bytes("v\0", 2)}}};
    std::string text;
    ASSERT_TRUE(DecodeText(*codec, BuildSXC(parts), text));
    EXPECT_EQ(text, std::string(kDeclaration) + "<E a2=\"v\"><c1>c</c1><c2>x</c2><c2>y</c2><c2>z</c2></E>");
}

}  // namespace
}  // namespace sxctest
