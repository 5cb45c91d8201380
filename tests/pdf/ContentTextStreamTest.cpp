// A page's text stream: runs kept as copies with their glyph records and
// the clip nodes handed with them.
#include "pdf/parser/ContentTextStream.h"

#include <gtest/gtest.h>

namespace {

// Two glyphs and two linked clip nodes go in, and the sources are altered only after Append. Every
// check on the node therefore fails if it still shares a string, a glyph record or a clip node
// with the caller.
TEST(ContentTextStream, RunsAreCopiedWithWhatTheyHold)
{
    SLTextRun run;
    run.baseFont = L"ABCDEF+Serif-Bold";
    run.baseFontStripped = L"Serif-Bold";
    run.encodingName = L"WinAnsiEncoding";
    run.text = L"Hi";
    run.resourceName = "F1";
    run.fontSize = 12;
    run.fillColor = 0x0000FF;
    SLTextGlyph glyph;
    glyph.code = 72;
    glyph.unicode = {0x48};
    glyph.name = L"H";
    glyph.box[2] = 7;
    run.glyphs.push_back(glyph);
    // The same glyph object is used twice. push_back has already copied it, so the first record
    // keeps code 72 and its name, while the second gets code 105, no name, and the same unicode
    // and box.
    glyph.code = 105;
    glyph.name.reset();
    run.glyphs.push_back(glyph);
    SLPointNode clip[2];
    clip[0].type = SLPointNode::kEndWinding;
    // The clip nodes travel as a linked list. The next of clip[1] is not set here, so the list's
    // end, and the count of 2 checked below, rest on that field's default.
    clip[0].next = &clip[1];
    clip[1].type = SLPointNode::kEndEvenOdd;
    clip[1].points[5] = 3;

    CContentTextStream stream;
    stream.Append(run, clip);
    // Changing what was handed over leaves the copies as they were.
    run.baseFont->assign(L"changed");
    run.resourceName.reset();
    // This edit has to come before clear(), after which there is no glyphs[0] to write to.
    run.glyphs[0].name = L"X";
    run.glyphs.clear();
    clip[1].type = 0;

    const CContentTextStream::Node* node = stream.GetHead();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, stream.GetTail());
    EXPECT_EQ(node->run.baseFont, L"ABCDEF+Serif-Bold");
    EXPECT_EQ(node->run.baseFontStripped, L"Serif-Bold");
    EXPECT_EQ(node->run.encodingName, L"WinAnsiEncoding");
    EXPECT_EQ(node->run.text, L"Hi");
    EXPECT_EQ(node->run.resourceName, "F1");
    EXPECT_DOUBLE_EQ(node->run.fontSize, 12);
    EXPECT_EQ(node->run.fillColor, 0x0000FF);
    ASSERT_EQ(node->run.glyphs.size(), 2u);
    EXPECT_EQ(node->run.glyphs[0].name, L"H");
    EXPECT_EQ(node->run.glyphs[0].unicode, std::vector<uint32_t>{0x48});
    EXPECT_DOUBLE_EQ(node->run.glyphs[0].box[2], 7);
    EXPECT_FALSE(node->run.glyphs[1].name.has_value());
    ASSERT_EQ(node->positions.size(), 2u);
    EXPECT_EQ(node->positions[0].type, SLPointNode::kEndWinding);
    EXPECT_EQ(node->positions[1].type, SLPointNode::kEndEvenOdd);
    EXPECT_DOUBLE_EQ(node->positions[1].points[5], 3);
}

TEST(ContentTextStream, EmptyRunsOrderAndClear)
{
    CContentTextStream stream;
    // Clear has to work on a stream that has held no node yet.
    stream.Clear();
    EXPECT_EQ(stream.GetHead(), nullptr);
    // A run without strings, glyphs or clip nodes copies into a node with
    // none.
    SLTextRun bare;
    stream.Append(bare, nullptr);
    const CContentTextStream::Node* node = stream.GetHead();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->run.text.has_value());
    EXPECT_FALSE(node->run.resourceName.has_value());
    EXPECT_TRUE(node->run.glyphs.empty());
    EXPECT_TRUE(node->positions.empty());
    // The run's box is not set in this test, so 9999 is its default, and the copy has to carry it
    // over.
    EXPECT_DOUBLE_EQ(node->run.box[0], 9999);
    // The charset tells the second node from the first, so finding 134 at the tail shows that
    // Append adds at the end.
    bare.charset = 134;
    stream.Append(bare, nullptr);
    EXPECT_EQ(stream.GetCount(), 2u);
    EXPECT_EQ(stream.GetHead()->next, stream.GetTail());
    EXPECT_EQ(stream.GetTail()->run.charset, 134);
    // The tail and the count have to be reset along with the head, and the node pointer taken
    // above is not used past this point.
    stream.Clear();
    EXPECT_EQ(stream.GetHead(), nullptr);
    EXPECT_EQ(stream.GetTail(), nullptr);
    EXPECT_EQ(stream.GetCount(), 0u);
}

}  // namespace
