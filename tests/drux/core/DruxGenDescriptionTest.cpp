// druxgen's description statements for resource units written in XML,
// page objects with a drawing parameter and clips, data read from a file
// a cluster picture of a given size, and actions with their regions and
// operations: what they add to the book, and the lines they refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DruxGen.h"
#include "DruxTestSupport.h"

namespace {

// Feeds small descriptions to druxgen::Parse and compares the books it builds with what was
// written. Parse answers an empty string when it accepts a text and otherwise a message, which the
// tests expect to open with "line ". Accepted descriptions are checked by walking the nested
// structs of the resulting states. The last test goes on from a parsed book to its package bytes,
// through WriteBytes and ReplacePart. The text kPage is a shared start that ends inside a block,
// so statements appended to it have a page and a block to go to.
const std::string kPage =
    "document\n"
    "pagepart Doc_1/Page_1.xml\n"
    "block 10\n";

TEST(DruxGenDescription, UnitsClipsFilesAndPicturesReachTheBook)
{
    druxtest::TempDir dir;
    const std::string file = dir.File("data.bin");
    // The stream is a temporary that is destroyed at the end of this statement, so the bytes are
    // flushed and the file is closed before Parse reads it.
    std::ofstream(file, std::ios::binary) << "font bytes";
    std::vector<druxgen::Book> states;
    // A clip line holds a page object, a CTM and a draw parameter, in that order, and fields may
    // be empty: 152 comes without a draw parameter, 153 without a CTM.
    ASSERT_EQ("",
              druxgen::Parse(kPage +
                                 "object 11|150|1 0 0 1 20 120|101\n"
                                 "clip 152|1 0 0 1 20 110|\n"
                                 "clip 153||102\n"
                                 "resource Doc_1/Res.xml|Data\n"
                                 "resunit Paths|<Path ID=\"150\" Fill=\"true\"><Start>0 0</Start>"
                                 "<Line>30 0</Line></Path>\n"
                                 "resunit Texts|<Text ID=\"161\"><TextCode x=\"0\">中文 &amp; more</TextCode>"
                                 "</Text>\n"
                                 "resunit Paths|<Path ID=\"151\"/>\n"
                                 "part /Doc_1/Data/font.otf|file:" +
                                 file + "\nimageres Doc_1/Img.xml|.|300|text:png|2x2|hex:0102000003040000\n",
                             states));
    // A fatal check, because states[0] below would be out of range on an empty vector.
    ASSERT_EQ(1u, states.size());
    const druxgen::Book& book = states[0];

    const druxgen::PageObject& object = book.Pages[0].Layers[0].Blocks[0].Items[0].Object;
    EXPECT_EQ(L"101", object.DrawParam);
    // Two clip statements after one object make two lists with their own first entry, not two
    // entries of one list.
    ASSERT_EQ(2u, object.Clips.size());
    EXPECT_EQ(L"152", object.Clips[0][0].PageObject);
    EXPECT_EQ(L"1 0 0 1 20 110", object.Clips[0][0].CTM);
    EXPECT_EQ(L"", object.Clips[0][0].DrawParam);
    EXPECT_EQ(L"102", object.Clips[1][0].DrawParam);

    // Units join the collection of their name, made once.
    const druxgen::ResourcePart& part = book.Resources[0];
    EXPECT_EQ(L"Data", part.BaseLoc);
    // Three units under two names give two collections. The unit with ID 151 comes after Texts,
    // yet joins Paths, which therefore has two children.
    ASSERT_EQ(2u, part.Collections.size());
    EXPECT_EQ(L"Paths", part.Collections[0].Name);
    ASSERT_EQ(2u, part.Collections[0].Children.size());
    const druxgen::Element& path = part.Collections[0].Children[0];
    // Attributes are an ordered list of pairs, so this also checks that ID stays ahead of Fill as
    // in the XML.
    EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{L"ID", L"150"}, {L"Fill", L"true"}}),
              path.Attributes);
    ASSERT_EQ(2u, path.Children.size());
    EXPECT_EQ(L"Line", path.Children[1].Name);
    EXPECT_EQ(L"30 0", path.Children[1].Text);
    // The path leads from Texts to its Text unit and on to TextCode. The entity arrives as a plain
    // ampersand, the Chinese characters as wide ones.
    EXPECT_EQ(L"中文 & more", part.Collections[1].Children[0].Children[0].Text);

    ASSERT_EQ(3u, book.Parts.size());
    EXPECT_EQ(std::string("font bytes"), std::string(book.Parts[0].Data.begin(), book.Parts[0].Data.end()));
    // The cluster picture's image states the size given.
    const druxgen::Element& images = book.Resources[1].Collections[1];
    const auto& tiny = images.Children[2].Attributes;
    EXPECT_EQ(L"2", tiny[1].second);
    EXPECT_EQ(L"2", tiny[2].second);
}

TEST(DruxGenDescription, MalformedStatementsAreRefusedWithTheirLine)
{
    const std::string png = "imageres Doc_1/Img.xml|.|300|text:png";
    // In order: a unit before any resource part, an unclosed element, two root elements, an empty
    // collection name, a unit without XML, a clip with no object before it, a resource without a
    // path, an unreadable file, a size that is not a pair, a zero side, 2 data bytes where the
    // accepted 2x2 picture above has 8, and a size without data.
    const std::vector<std::string> lines = {"document\nresunit Paths|<Path ID=\"1\"/>\n",
                                            "respart Doc_1/Res.xml|.|100|\nresunit Paths|<Path ID=\"1\">\n",
                                            "respart Doc_1/Res.xml|.|100|\nresunit Paths|<a/><b/>\n",
                                            "respart Doc_1/Res.xml|.|100|\nresunit |<Path/>\n",
                                            "respart Doc_1/Res.xml|.|100|\nresunit Paths\n",
                                            kPage + "clip 152||\n",
                                            "document\nresource |.\n",
                                            "part /a.bin|file:/nonexistent/lectra/file\n",
                                            png + "|4\n",
                                            png + "|0x2|hex:00000000\n",
                                            png + "|2x2|hex:0102\n",
                                            png + "|2x2\n"};
    for (const std::string& text : lines) {
        // Made anew for each text, so no state is carried from one refusal to the next.
        std::vector<druxgen::Book> states;
        const std::string error = druxgen::Parse(text, states);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An accepted text gives "", which does not match and fails.
        EXPECT_EQ(0u, error.rfind("line ", 0)) << text << " gave \"" << error << "\"";
    }
}

TEST(DruxGenDescription, ActionsGoToTheirOwnerWithRegionsAndTheFourOperations)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse("document\n"
                                 "outline 1|Top|\n"
                                 "outline 2|Inner|\n"
                                 "action outline|LMU\n"
                                 "area 0 0|L 10 0|Q 12 0 12 5|C 1 2 3 4 5 6|A 5 6 30 false true 0 0\n"
                                 "goto Type=XYZ|PageNum=3|Zoom=1.5\n"
                                 "action document|ME\n"
                                 "uri https://example.org/|https://example.org/b/\n"
                                 "pagepart Doc_1/Page_1.xml\n"
                                 "action page|DO\n"
                                 "gotor other.drux|false|Type=Fit|PageNum=2\n"
                                 "launch Unix|/LaunchAction/File.txt|-v|text:launched\n",
                                 states));
    ASSERT_EQ(1u, states.size());
    const druxgen::Book& book = states[0];
    const druxgen::Document& document = book.Documents[0];
    // The action went to the last entry, below "Top".
    ASSERT_TRUE(document.Outlines[0].Actions.empty());
    ASSERT_EQ(1u, document.Outlines[0].Children[0].Actions.size());
    const druxgen::Element& onEntry = document.Outlines[0].Children[0].Actions[0];
    // The area line became the Region and the goto line the operation; the event LMU is not among
    // the children.
    ASSERT_EQ(2u, onEntry.Children.size());
    EXPECT_EQ(L"Region", onEntry.Children[0].Name);
    const druxgen::Element& area = onEntry.Children[0].Children[0];
    // The four children are the L, Q, C and A segments; the starting point 0 0 is not counted.
    ASSERT_EQ(4u, area.Children.size());
    EXPECT_EQ(L"Arc", area.Children[3].Name);
    // Attributes do not follow the order of the statement: the leading 5 6 becomes the second
    // attribute, in brackets, and the closing 0 0 the first.
    EXPECT_EQ(L"[5 6]", area.Children[3].Attributes[1].second);
    EXPECT_EQ(L"0 0", area.Children[3].Attributes[0].second);
    EXPECT_EQ(L"Goto", onEntry.Children[1].Name);
    // Three Key=Value fields become three attributes of one child.
    EXPECT_EQ(3u, onEntry.Children[1].Children[0].Attributes.size());
    ASSERT_EQ(1u, document.Actions.size());
    EXPECT_EQ(L"URI", document.Actions[0].Children[0].Name);
    ASSERT_EQ(1u, book.Pages[0].Actions.size());
    // Both operations follow a single action line, so they are children of the same action, in the
    // order written.
    EXPECT_EQ(L"GotoR", book.Pages[0].Actions[0].Children[0].Name);
    EXPECT_EQ(L"Launch", book.Pages[0].Actions[0].Children[1].Name);
    // The launched file is a part of the book.
    ASSERT_EQ(1u, book.Parts.size());
    EXPECT_EQ(L"/LaunchAction/File.txt", book.Parts[0].Path);

    // Refused here: an operation without an action, an unknown owner, an outline action without an
    // entry, an unknown segment letter and a field without "=". The vector is passed to Parse
    // again, so the references into it taken above must not be used from here on.
    for (const std::string& text : {std::string("document\ngoto Type=Fit\n"), std::string("document\naction x|ME\n"),
                                    std::string("document\naction outline|ME\n"),
                                    std::string("document\naction document|ME\narea 0 0|Z 1\n"),
                                    std::string("document\naction document|ME\ngoto Type\n")}) {
        const std::string error = druxgen::Parse(text, states);
        EXPECT_EQ(0u, error.rfind("line ", 0)) << text << " gave \"" << error << "\"";
    }
}

// Replacing one part of a written book gives the bytes of writing the book
// with that part changed, and a package that is not one is refused.
TEST(DruxGenDescription, ReplacingAPartGivesTheBytesOfAWholeWrite)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kPage + "part /extra/a.bin|text:first\n", states));
    // A copy, so that its part can be changed below without touching the parsed state.
    druxgen::Book book = states.back();
    druxgen::Bytes before, replaced, whole;
    ASSERT_EQ("", druxgen::WriteBytes(book, before));
    // Six bytes replace the five of "first", so the replacement also has to cope with a changed
    // length.
    const druxgen::Bytes second = {'s', 'e', 'c', 'o', 'n', 'd'};
    ASSERT_EQ("", druxgen::ReplacePart(before, L"/extra/a.bin", second, replaced));
    for (druxgen::Part& part : book.Parts) {
        if (part.Path == L"/extra/a.bin")
            part.Data = second;
    }
    ASSERT_EQ("", druxgen::WriteBytes(book, whole));
    EXPECT_TRUE(replaced == whole);
    // Without this, two outputs that both kept the old content would pass the comparison above.
    EXPECT_FALSE(replaced == before);

    EXPECT_NE("", druxgen::ReplacePart({}, L"/extra/a.bin", second, replaced));
    // The earlier successful call left bytes in this output, so a refusal has to clear it.
    EXPECT_TRUE(replaced.empty());
    EXPECT_NE("", druxgen::ReplacePart({'n', 'o', 't'}, L"/extra/a.bin", second, replaced));
}

}  // namespace
