// druxgen's description statements for resource units written in XML,
// page objects with a drawing parameter and clips, data read from a file
// and a cluster picture of a given size: what they add to the book, and
// the lines they refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DruxGen.h"
#include "DruxTestSupport.h"

namespace {

const std::string kPage =
    "document\n"
    "pagepart Doc_1/Page_1.xml\n"
    "block 10\n";

TEST(DruxGenDescription, UnitsClipsFilesAndPicturesReachTheBook)
{
    druxtest::TempDir dir;
    const std::string file = dir.File("data.bin");
    std::ofstream(file, std::ios::binary) << "font bytes";
    std::vector<druxgen::Book> states;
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
    ASSERT_EQ(1u, states.size());
    const druxgen::Book& book = states[0];

    const druxgen::PageObject& object = book.Pages[0].Layers[0].Blocks[0].Items[0].Object;
    EXPECT_EQ(L"101", object.DrawParam);
    ASSERT_EQ(2u, object.Clips.size());
    EXPECT_EQ(L"152", object.Clips[0][0].PageObject);
    EXPECT_EQ(L"1 0 0 1 20 110", object.Clips[0][0].CTM);
    EXPECT_EQ(L"", object.Clips[0][0].DrawParam);
    EXPECT_EQ(L"102", object.Clips[1][0].DrawParam);

    // Units join the collection of their name, made once.
    const druxgen::ResourcePart& part = book.Resources[0];
    EXPECT_EQ(L"Data", part.BaseLoc);
    ASSERT_EQ(2u, part.Collections.size());
    EXPECT_EQ(L"Paths", part.Collections[0].Name);
    ASSERT_EQ(2u, part.Collections[0].Children.size());
    const druxgen::Element& path = part.Collections[0].Children[0];
    EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{L"ID", L"150"}, {L"Fill", L"true"}}),
              path.Attributes);
    ASSERT_EQ(2u, path.Children.size());
    EXPECT_EQ(L"Line", path.Children[1].Name);
    EXPECT_EQ(L"30 0", path.Children[1].Text);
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
        std::vector<druxgen::Book> states;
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
    druxgen::Book book = states.back();
    druxgen::Bytes before, replaced, whole;
    ASSERT_EQ("", druxgen::WriteBytes(book, before));
    const druxgen::Bytes second = {'s', 'e', 'c', 'o', 'n', 'd'};
    ASSERT_EQ("", druxgen::ReplacePart(before, L"/extra/a.bin", second, replaced));
    for (druxgen::Part& part : book.Parts) {
        if (part.Path == L"/extra/a.bin")
            part.Data = second;
    }
    ASSERT_EQ("", druxgen::WriteBytes(book, whole));
    EXPECT_TRUE(replaced == whole);
    EXPECT_FALSE(replaced == before);

    EXPECT_NE("", druxgen::ReplacePart({}, L"/extra/a.bin", second, replaced));
    EXPECT_TRUE(replaced.empty());
    EXPECT_NE("", druxgen::ReplacePart({'n', 'o', 't'}, L"/extra/a.bin", second, replaced));
}

}  // namespace
