// The names the road map hands out for new parts: unique against the
// package and against each other until a reset, without regard to case,
// and one path segment wherever the book supplies a piece of the name.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "drux/core/XPLRoadMap.h"
#include "foundation/NumberText.h"

#include <functional>
#include <string>

namespace {

using druxtest::FakeContainer;

std::wstring RoadText(const CUnicodeString& text)
{
    return std::wstring(text.GetBuffer() != nullptr ? text.GetBuffer() : L"", text.GetLength());
}

TEST(RoadMap, ResourcePartsCountUpPastThePackageAndThemselvesUntilReset)
{
    FakeContainer package;
    package.Put(L"/Doc_1/Res/Res_1.xml", std::string("<Res/>"));
    CXPLRoadMap roads(&package);
    const CUnicodeString folder(L"/Doc_1/Res/");
    CUnicodeString name;
    ASSERT_EQ(0, roads.MakeResourcePartName(folder, name));
    EXPECT_EQ(L"/Doc_1/Res/Res_2.xml", RoadText(name));
    ASSERT_EQ(0, roads.MakeResourcePartName(folder, name));
    EXPECT_EQ(L"/Doc_1/Res/Res_3.xml", RoadText(name));
    ASSERT_EQ(2u, roads.GetHandedOutNames().size());
    EXPECT_EQ(L"/Doc_1/Res/Res_2.xml", RoadText(*roads.GetHandedOutNames()[0]));
    roads.Reset();
    EXPECT_TRUE(roads.GetHandedOutNames().empty());
    ASSERT_EQ(0, roads.MakeResourcePartName(folder, name));
    EXPECT_EQ(L"/Doc_1/Res/Res_2.xml", RoadText(name));

    // A name handed out in capitals takes its lower-case twin too.
    CXPLRoadMap other(nullptr);
    other.RecordName(CUnicodeString(L"/R/RES_1.XML"));
    EXPECT_TRUE(other.IsNameTaken(CUnicodeString(L"/R/res_1.xml")));
    ASSERT_EQ(0, other.MakeResourcePartName(CUnicodeString(L"/R/"), name));
    EXPECT_EQ(L"/R/Res_2.xml", RoadText(name));
}

TEST(RoadMap, EverySearchingMakerGivesUpAfterTheLastAlternate)
{
    // Each maker with its first candidate and the pattern of its alternates;
    // with the first and every alternate 2 to 9999 taken it answers 1.
    struct Case {
        const char* maker;
        std::wstring first;
        std::wstring (*alternate)(const std::wstring& i);
        int (*make)(CXPLRoadMap&, CUnicodeString&);
        bool keepsLast;
    };
    const Case cases[] = {
        {"document", L"/Doc_3/Document.xml", [](const std::wstring& i) { return L"/Doc_3(" + i + L")/Document.xml"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeDocumentName(2, p); }, false},
        {"page", L"/D/Page_4/Content.xml", [](const std::wstring& i) { return L"/D/Page_4(" + i + L")/Content.xml"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakePageName(4, p); }, false},
        {"template", L"/D/TemplatePage_1/Content.xml",
         [](const std::wstring& i) { return L"/D/TemplatePage_1(" + i + L")/Content.xml"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeTemplatePageName(1, p); }, false},
        {"resource", L"/D/R/Res_1.xml", [](const std::wstring& i) { return L"/D/R/Res_" + i + L".xml"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeResourcePartName(CUnicodeString(L"/D/R/"), p); },
         false},
        {"folder", L"/D/R/Res/", [](const std::wstring& i) { return L"/D/R/Res_(" + i + L")/"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeResourceFolder(CUnicodeString(L"/D/R/Res_1.xml"), p); },
         false},
        {"launch", L"/D/LaunchAction/File.mp4", [](const std::wstring& i) { return L"/D/LaunchAction/File(" + i + L").mp4"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeLaunchFileName(L"mp4", p); }, false},
        {"extension", L"/D/Extension/x.dat", [](const std::wstring& i) { return L"/D/Extension/x(" + i + L").dat"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeExtensionPartName(CUnicodeString(L"x"), p); }, false},
        {"cover", L"/DocInfoABCCover.png", [](const std::wstring& i) { return L"/DocInfoABCCover(" + i + L").png"; },
         [](CXPLRoadMap& r, CUnicodeString& p) { return r.MakeCoverName(CUnicodeString(L"ABC"), L"png", p); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maker);
        FakeContainer package;
        CXPLRoadMap roads(&package);
        roads.SetRoot(CUnicodeString(L"/D"));
        CUnicodeString name;
        ASSERT_EQ(0, c.make(roads, name));
        if (std::string(c.maker) == "folder")
            EXPECT_EQ(L"Res", RoadText(name));
        else
            EXPECT_EQ(c.first, RoadText(name));
        EXPECT_EQ(c.first, RoadText(*roads.GetHandedOutNames().back()));
        ASSERT_EQ(0, c.make(roads, name));
        EXPECT_EQ(c.alternate(L"2"), RoadText(*roads.GetHandedOutNames().back()));

        // Every alternate up to 9999 stands in the package.
        for (int i = 3; i <= 9999; ++i)
            package.Put(c.alternate(IntegerWideText(i)), std::string());
        name = CUnicodeString(L"untouched");
        EXPECT_EQ(1, c.make(roads, name));
        EXPECT_EQ(c.keepsLast ? c.alternate(L"9999") : std::wstring(L"untouched"), RoadText(name));
        // A freed first candidate is found again.
        roads.Reset();
        ASSERT_EQ(0, c.make(roads, name));
        EXPECT_EQ(c.first, RoadText(*roads.GetHandedOutNames().back()));
    }
}

TEST(RoadMap, FixedNamesFollowTheirPatternsAndRecordWhatTheyShould)
{
    CXPLRoadMap roads(nullptr);
    roads.SetRoot(CUnicodeString(L"/Doc_1/"));
    const CUnicodeString folder(L"/Doc_1/Res/");
    const CUnicodeString id(L"42");
    struct Case {
        std::wstring expected;
        bool recorded;
        std::function<int(CUnicodeString&)> make;
    };
    const Case cases[] = {
        {L"/Doc_1/Res/Image_42_3.png", true, [&](CUnicodeString& p) { return roads.MakeImageFileName(folder, L"png", id, L"3", p); }},
        {L"/Doc_1/Res/Image_42", true, [&](CUnicodeString& p) { return roads.MakeImageFileName(folder, L"", id, nullptr, p); }},
        {L"/Doc_1/Res/Media_42.mp3", true, [&](CUnicodeString& p) { return roads.MakeMediaFileName(folder, L"mp3", id, p); }},
        {L"/Doc_1/Res/Font_42.ttf", true, [&](CUnicodeString& p) { return roads.MakeFontFileName(folder, L"ttf", id, p); }},
        {L"/Doc_1/Res/EmbeddedFontCluster_42.efc", true, [&](CUnicodeString& p) { return roads.MakeFontClusterFileName(folder, id, p); }},
        {L"/Doc_1/Sec.xml", true, [&](CUnicodeString& p) { return roads.MakeSecurityPartName(p); }},
        {L"/Doc_1/Forms.xml", true, [&](CUnicodeString& p) { return roads.MakeFormsPartName(p); }},
        {L"/Doc_1/Form1_DefaultData.xml", true, [&](CUnicodeString& p) { return roads.MakeFormDataPartName(CUnicodeString(L"Form1"), true, p); }},
        {L"/Doc_1/Form1_Data.xml", true, [&](CUnicodeString& p) { return roads.MakeFormDataPartName(CUnicodeString(L"Form1"), false, p); }},
        {L"/Doc_1/StructureRoot.xml", true, [&](CUnicodeString& p) { return roads.MakeStructureRootPartName(p); }},
        {L"/Doc_1/Res/StyleTable.xml", true, [&](CUnicodeString& p) { return roads.MakeStyleTablePartName(folder, p); }},
        {L"/Doc_1/Res/CGU_42/", false, [&](CUnicodeString& p) { return roads.MakeCompositeUnitFolder(folder, id, p); }},
        {L"/Doc_1/Signature/Signature_7.xml", false, [&](CUnicodeString& p) { return roads.MakeSignaturePartName(7, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        CUnicodeString name;
        ASSERT_EQ(0, c.make(name));
        EXPECT_EQ(c.expected, RoadText(name));
        EXPECT_EQ(c.recorded, roads.IsNameTaken(name));
    }
}

TEST(RoadMap, NamesFromABookStayOneSegment)
{
    CXPLRoadMap roads(nullptr);
    roads.SetRoot(CUnicodeString(L"/Doc_1/"));
    CUnicodeString name;
    ASSERT_EQ(0, roads.MakeExtensionPartName(CUnicodeString(L"../x"), name));
    EXPECT_EQ(L"/Doc_1/Extension/x.dat", RoadText(name));
    ASSERT_EQ(0, roads.MakeExtensionPartName(CUnicodeString(L"..\\..\\"), name));
    EXPECT_EQ(L"/Doc_1/Extension/_.dat", RoadText(name));
    ASSERT_EQ(0, roads.MakeCoverName(CUnicodeString(L"/../etc/a"), L"jpg", name));
    EXPECT_EQ(L"/DocInfoetcaCover.jpg", RoadText(name));
    ASSERT_EQ(0, roads.MakeFormDataPartName(CUnicodeString(L"a/..../b"), false, name));
    EXPECT_EQ(L"/Doc_1/ab_Data.xml", RoadText(name));
    // A dot left over from an odd run stays inside the segment.
    EXPECT_EQ(L"a.b", RoadText(CXPLRoadMap::OneSegment(CUnicodeString(L"a.../b"))));
}

}  // namespace
