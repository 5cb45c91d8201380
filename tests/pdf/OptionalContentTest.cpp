// Optional content: the groups' states as the default configuration sets
// them (BaseState, ON, OFF, the View usage application), membership
// policies and visibility expressions with their depth bound, and pages
// whose hidden layers leave no ink, with their own or inherited resources,
// drawn by the kit and by pdftoppm.
#include "DocumentTestSupport.h"
#include "PDFTestSupport.h"
#include "PdfGen.h"
#include "PdfPageRender.h"
#include "PdfKitInfo.h"
#include "RunProgram.h"
#include "support/TestTempDirectory.h"

#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLOptionalContent.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/PdfKit.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A one-page file: groups 10 (A), 11 (B), 12 (C), 13 (D) under the catalogue's
// OCProperties with the configuration D given, and the further objects from
// 20 on; the page's content draws a square for each property name given.
// Further streams (dictionary, data) are numbered from 30 on.
std::string LayerFile(const std::string& config, const std::vector<std::string>& extra = {},
                      const std::string& pageResources = "", const std::string& content = "",
                      const std::vector<std::pair<std::string, std::string>>& streams = {})
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R 12 0 R 13 0 R] /D " + config +
                       " >> >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Properties << /Inherited 10 0 R >> >> >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R " + pageResources + " >>");
    file.Stream(4, "<< >>", content);
    // A's usage turns it on for viewing, C's off.
    const char* groups[] = {"(A) /Usage << /View << /ViewState /ON >> >>", "(B)",
                            "(C) /Usage << /View << /ViewState /OFF >> >>", "(D)"};
    for (int32_t i = 0; i < 4; ++i)
        file.Object(10 + i, std::string("<< /Type /OCG /Name ") + groups[i] + " >>");
    for (size_t i = 0; i < extra.size(); ++i)
        file.Object(int32_t(20 + i), extra[i]);
    for (size_t i = 0; i < streams.size(); ++i)
        file.Stream(int32_t(30 + i), streams[i].first, streams[i].second);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// The visibility of an expression read from text in the document.
int32_t ExpressionVisible(CDLDoc& doc, const std::string& text)
{
    CPDFParser* parser = doc.GetParser();
    pdftest::ParserOver over(text, parser, parser->GetNameTable());
    const CDPKObjectHandle value = over.Next();
    return doc.GetOptionalContent().EvaluateVisibility(DLArrayOf(value), 0);
}

std::vector<int32_t> States(const CDLDoc& doc)
{
    std::vector<int32_t> on;
    for (const auto& group : doc.GetOptionalContent().Groups())
        on.push_back(group->on);
    return on;
}

TEST(OptionalContent, TheConfigurationSetsTheStates)
{
    const struct {
        const char* what;
        std::string config;
        std::vector<int32_t> on;
    } cases[] = {
        {"every group starts on", "<< >>", {1, 1, 1, 1}},
        {"OFF", "<< /OFF [11 0 R 99 0 R /x] >>", {1, 0, 1, 1}},
        // Listed as off, turned on by the View usage.
        {"OFF then AS", "<< /OFF [10 0 R 11 0 R] /AS [<< /Event /Print /Category [/Print] /OCGs [10 0 R] >> "
                        "<< /Event /View /Category [/Zoom /View] /OCGs [10 0 R 12 0 R] >>] >>",
         {1, 0, 0, 1}},
        {"BaseState OFF with ON", "<< /BaseState /OFF /ON [12 0 R] >>", {0, 0, 1, 0}},
        {"ON before OFF", "<< /ON [11 0 R] /OFF [11 0 R] >>", {1, 0, 1, 1}},
        {"a View application without the View category changes nothing",
         "<< /AS [<< /Event /View /Category [/Zoom] /OCGs [10 0 R] >>] >>", {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        pdfdoc::MemoryDoc document(LayerFile(c.config));
        ASSERT_EQ(document.Opened(), 1) << c.what;
        const CDLOCGroupList& groups = document.Doc().GetOptionalContent();
        ASSERT_EQ(groups.Groups().size(), 4u) << c.what;
        EXPECT_EQ(States(document.Doc()), c.on) << c.what;
    }
    // Without D there are no groups at all: everything shows.
    pdfdoc::MemoryDoc none(LayerFile("5"));
    ASSERT_EQ(none.Opened(), 1);
    EXPECT_TRUE(none.Doc().GetOptionalContent().Empty());
    // Order: B's sub-array gives C its parent; labels are skipped.
    pdfdoc::MemoryDoc ordered(LayerFile("<< /Order [10 0 R (label) 11 0 R [12 0 R (x) [13 0 R]]] >>"));
    ASSERT_EQ(ordered.Opened(), 1);
    const auto& list = ordered.Doc().GetOptionalContent().Groups();
    EXPECT_EQ(list[2]->parent, list[1].get());
    // A label before a sub-array gives it no parent.
    EXPECT_EQ(list[3]->parent, nullptr);
    EXPECT_EQ(list[0]->parent, nullptr);
    EXPECT_EQ(list[1]->name, L"B");
}

TEST(OptionalContent, PdfKitInfoListsTheLayers)
{
    pdfdoc::MemoryDoc document(LayerFile("<< /OFF [11 0 R 12 0 R] /Order [10 0 R [11 0 R] 12 0 R [13 0 R]] >>"));
    ASSERT_EQ(document.Opened(), 1);
    std::ostringstream out;
    pdfkitinfo::Report(document.Doc(), out);
    const std::string report = out.str();
    // Without an AS entry C's View usage plays no part.
    const std::string layers = "layer 10 0 on: A\nlayer 11 0 off under 10 0: B\nlayer 12 0 off: C\n"
                               "layer 13 0 on under 12 0: D\n";
    EXPECT_NE(report.find(layers), std::string::npos) << report;
    // A document without layers lists none.
    pdfdoc::MemoryDoc plain(LayerFile("5"));
    ASSERT_EQ(plain.Opened(), 1);
    std::ostringstream none;
    pdfkitinfo::Report(plain.Doc(), none);
    EXPECT_EQ(none.str().find("layer "), std::string::npos) << none.str();
}

TEST(OptionalContent, MembershipsAndExpressions)
{
    // C and D are off.
    // 20 is a group the document does not list.
    pdfdoc::MemoryDoc document(LayerFile("<< /OFF [12 0 R 13 0 R] >>", {"<< /Type /OCG /Name (Stray) >>"}));
    ASSERT_EQ(document.Opened(), 1);
    const CDLOCGroupList& groups = document.Doc().GetOptionalContent();
    CPDFParser* parser = document.Doc().GetParser();
    auto visible = [&](const std::string& text) { return ExpressionVisible(document.Doc(), text); };
    const struct {
        const char* expression;
        int32_t visible;
    } expressions[] = {
        {"[/Not [/Or 12 0 R 13 0 R]]", 1}, {"[/Not [/Or 10 0 R 13 0 R]]", 0}, {"[/And 10 0 R 11 0 R]", 1},
        {"[/And 10 0 R 12 0 R]", 0},       {"[/Or 12 0 R 20 0 R 10 0 R]", 0}, {"[/Or 12 0 R 10 0 R 20 0 R]", 1},
        {"[/Not 20 0 R]", 0},              {"[/Xor 10 0 R]", 0},               {"[/And]", 0},
        {"[/And 10 0 R (x) 5]", 1},        {"[/And 10 0 R 20 0 R]", 0},
    };
    for (const auto& e : expressions)
        EXPECT_EQ(visible(e.expression), e.visible) << e.expression;
    // 21 levels are read; at 22 the innermost counts as hidden.
    std::string twenty = "[/Or 10 0 R]";
    for (int32_t i = 0; i < 20; ++i)
        twenty = "[/And " + twenty + "]";
    EXPECT_EQ(visible(twenty), 1) << "21 levels are read";
    EXPECT_EQ(visible("[/And " + twenty + "]"), 0) << "22 levels are not";

    const struct {
        const char* policy;
        std::vector<int32_t> members;  // indexes of A..D
        int32_t visible;
    } policies[] = {
        {"AllOn", {0, 1}, 1}, {"AllOn", {0, 2}, 0}, {"AllOn", {}, 1},  {"AnyOn", {2, 1}, 1}, {"AnyOn", {}, 0},
        {"AnyOff", {0, 2}, 1}, {"AnyOff", {0, 1}, 0}, {"AllOff", {2, 3}, 1}, {"AllOff", {}, 1}, {"Other", {2}, 0},
    };
    for (const auto& p : policies) {
        CDLOCMembership membership;
        for (int32_t index : p.members)
            membership.groups.push_back(groups.Groups()[size_t(index)].get());
        pdftest::ParserOver over(std::string("<< /P /") + p.policy + " >>", parser, parser->GetNameTable());
        membership.policy = DLGetMembershipPolicy(DLDictOf(over.Next()));
        EXPECT_EQ(DLIsMembershipVisible(membership, groups), p.visible) << p.policy << " " << p.members.size();
    }
}

// An array that names itself several times (an Order sub-array, a visibility
// expression) makes a tree as wide as its names to the power of the depth
// bound: the document opens, and an expression is judged, in bounded time,
// while the arrays of ordinary files are read as before.
TEST(OptionalContent, ArraysThatNameThemselvesAreReadInBoundedTime)
{
    const auto start = std::chrono::steady_clock::now();
    // 20: an Order sub-array that holds itself four times.
    pdfdoc::MemoryDoc ordered(LayerFile("<< /OFF [12 0 R 13 0 R] /Order [10 0 R [11 0 R] 20 0 R] >>",
                                        {"[20 0 R 20 0 R 20 0 R 20 0 R]",
                                         // 21: an Or over itself, four times.
                                         "[/Or 21 0 R 21 0 R 21 0 R 21 0 R]",
                                         // 22: an Or of four Ors over 23, which is the same again.
                                         "[/Or 23 0 R 23 0 R 23 0 R 23 0 R]", "[/Or 22 0 R 22 0 R 22 0 R 22 0 R]"}));
    ASSERT_EQ(ordered.Opened(), 1);
    const auto& list = ordered.Doc().GetOptionalContent().Groups();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1]->parent, list[0].get());
    auto visible = [&](const std::string& text) { return ExpressionVisible(ordered.Doc(), text); };
    // Nothing on is ever reached: hidden.
    EXPECT_EQ(visible("[/Or 21 0 R]"), 0);
    EXPECT_EQ(visible("[/Or 22 0 R 12 0 R]"), 0);
    // A group that is on still shows, before or after the endless part.
    EXPECT_EQ(visible("[/Or 10 0 R 21 0 R]"), 1);
    EXPECT_EQ(visible("[/And 10 0 R [/Not 12 0 R]]"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Page (x, y) of a 100 x 100 page drawn at 72 dpi, y up.
uint32_t LayerPixel(const lectrapdf::PageBitmap& page, int32_t x, int32_t y) { return page.RGB(x, page.height - 1 - y); }

TEST(OptionalContent, HiddenLayersLeaveNoInk)
{
    // Squares: /Own (A, on), /Hid (B, off), /Inherited (A through the
    // Pages node's resources), /Md (an OCMD over C and D, both off, AnyOn),
    // /Ve (VE not C: visible), /Empty (an OCMD without groups: shown), and
    // content outside any layer.
    const std::string content =
        "/OC /Own BDC 0 0 1 rg 5 5 10 10 re f EMC "
        "/OC /Hid BDC 1 0 0 rg 25 5 10 10 re f EMC "
        "/OC /Md BDC 1 0 0 rg 45 5 10 10 re f EMC "
        "/OC /Ve BDC 0 1 0 rg 65 5 10 10 re f EMC "
        "/OC /Empty BDC 0 1 0 rg 85 5 10 10 re f EMC "
        "0 0 0 rg 5 50 10 10 re f";
    const std::string properties =
        "/Properties << /Own 10 0 R /Hid 11 0 R /Md << /Type /OCMD /OCGs [12 0 R 13 0 R] >> "
        "/Ve << /Type /OCMD /OCGs [10 0 R] /VE [/Not 12 0 R] >> /Empty << /Type /OCMD /OCGs [99 0 R] /P /AnyOn >> >>";
    const std::string config = "<< /OFF [11 0 R 12 0 R 13 0 R] >>";
    const std::string own = LayerFile(config, {}, "/Resources << " + properties + " >>", content);
    // The same layers through the inherited resources of the Pages node.
    const std::string inheritedContent = "/OC /Inherited BDC 1 0 0 rg 25 5 10 10 re f EMC 0 0 0 rg 5 50 10 10 re f";
    const std::string inherited =
        LayerFile("<< /OFF [10 0 R] >>", {}, "", inheritedContent);
    ASSERT_EQ(PdfKitInitialize(nullptr, nullptr, nullptr), kPdfKitOK);
    const std::filesystem::path folder(testsupport::MakePrivateTestFolder(L"layers"));
    ASSERT_FALSE(folder.empty());
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::pair<int32_t, int32_t>> inked, blank;
    } pages[] = {
        {"own", own, {{10, 10}, {70, 10}, {10, 55}}, {{30, 10}, {50, 10}}},
        {"inherited", inherited, {{10, 55}}, {{30, 10}}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        const std::string path = (folder / (std::string(p.name) + ".pdf")).string();
        std::ofstream(path, std::ios::binary) << p.bytes;
        lectrapdf::PageBitmap kit, peer;
        std::string error;
        ASSERT_TRUE(lectrapdf::RenderFilePage(path, "", 1, 72, lectrapdf::kDefaultFlags, &kit, &error)) << error;
        const std::string png = (folder / p.name).string();
        ASSERT_EQ(lectrapdf::RunProgram({"pdftoppm", "-q", "-r", "72", "-singlefile", "-png", path, png}), 0)
            << "pdftoppm is missing: run scripts/install-deps.sh";
        ASSERT_TRUE(lectrapdf::ReadPng(png + ".png", &peer, &error)) << error;
        for (const auto* bitmap : {&kit, &peer}) {
            const char* who = bitmap == &kit ? "kit" : "pdftoppm";
            for (const auto& [x, y] : p.inked)
                EXPECT_NE(LayerPixel(*bitmap, x, y) & 0xFFFFFF, 0xFFFFFFu) << who << " " << x << "," << y;
            for (const auto& [x, y] : p.blank)
                EXPECT_EQ(LayerPixel(*bitmap, x, y) & 0xFFFFFF, 0xFFFFFFu) << who << " " << x << "," << y;
        }
        // An OCMD without a group the document lists (and without VE) ties
        // nothing: the kit shows its content (pdftoppm hides it).
        if (std::string(p.name) == "own") {
            EXPECT_NE(LayerPixel(kit, 90, 10) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
    PdfKitTerminate();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Layers inside forms, forms and images with an OC of their own, sections
// nested in sections, a clip drawn inside a hidden section, and text of a
// hidden layer, annotations in layers: B (11) is off, A (10) on. Forms draw a 10 x 10 square at
// their origin, placed with cm.
TEST(OptionalContent, FormsNestedSectionsAndText)
{
    const std::string square = "0 0 10 10 re f";
    const std::vector<std::pair<std::string, std::string>> streams = {
        // 30: a hidden section of the form's own Properties, and a square
        // above it outside any section.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 30] /Resources << /Properties << /L 11 0 R >> >> >>",
         "/OC /L BDC 1 0 0 rg " + square + " EMC 0 0 1 rg 0 20 10 10 re f"},
        // 31: no Resources: the name is the page's.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "/OC /Hid BDC 1 0 0 rg " + square + " EMC"},
        // 32: the form itself is in B.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC 11 0 R >>", "1 0 0 rg " + square},
        // 33: an image in B.
        {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/OC 11 0 R >>",
         std::string("\xFF\x00\x00", 3)},
        // 34: shown while B is off.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC << /Type /OCMD /OCGs [11 0 R] /P /AllOff >> >>",
         "0 1 0 rg " + square},
        // 35: no layer of its own.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "0 1 0 rg " + square},
        // 36: places form 30 inside itself.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 30] /Resources << /XObject << /Inner 30 0 R >> >> >>",
         "/Inner Do"},
        // 37: an annotation's appearance.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "0 0 1 rg " + square},
        // 38: text of the form's own hidden section, and text outside it.
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 60 10] /Resources << /Properties << /L 11 0 R >> "
         "/Font << /F1 20 0 R >> >> >>",
         "/OC /L BDC BT /F1 8 Tf 0 0 Td (Inner) Tj ET EMC BT /F1 8 Tf 30 0 Td (Outer) Tj ET"},
    };
    const std::string resources =
        "/Resources << /Properties << /Own 10 0 R /Hid 11 0 R >> /Font << /F1 20 0 R >> /XObject << /FmHid 30 0 R "
        "/FmInh 31 0 R /FmOC 32 0 R /ImOC 33 0 R /FmShown 34 0 R /FmPlain 35 0 R /FmNest 36 0 R /FmText 38 0 R >> >> "
        // Annotations in B and in A.
        "/Annots [<< /Type /Annot /Subtype /Square /Rect [45 20 55 30] /AP << /N 37 0 R >> /OC 11 0 R >> "
        "<< /Type /Annot /Subtype /Square /Rect [65 20 75 30] /AP << /N 37 0 R >> /OC 10 0 R >>]";
    const std::string content =
        "q 1 0 0 1 5 5 cm /FmHid Do Q q 1 0 0 1 25 5 cm /FmInh Do Q q 1 0 0 1 45 5 cm /FmOC Do Q "
        "q 10 0 0 10 65 5 cm /ImOC Do Q q 1 0 0 1 85 5 cm /FmShown Do Q "
        // A shown section inside a hidden one, and a hidden one inside a
        // shown one with content after it.
        "/OC /Hid BDC /OC /Own BDC 1 0 0 rg 5 50 10 10 re f EMC EMC "
        "/OC /Own BDC /OC /Hid BDC 1 0 0 rg 25 65 10 10 re f EMC 0 1 0 rg 25 50 10 10 re f EMC "
        // The clip of a hidden section still clips.
        "q /OC /Hid BDC 0 0 50 100 re W n EMC 0 0 1 rg 45 50 20 10 re f Q "
        "/OC /Hid BDC q 1 0 0 1 65 50 cm /FmPlain Do Q EMC q 1 0 0 1 85 50 cm /FmPlain Do Q "
        "q 1 0 0 1 5 70 cm /FmNest Do Q "
        // Page content after a shown section draws over it.
        "/OC /Own BDC 1 0 0 rg 45 35 10 10 re f EMC 0 0 1 rg 45 35 10 10 re f "
        "/OC /Hid BDC BT /F1 8 Tf 25 82 Td (Hidden) Tj ET EMC BT /F1 8 Tf 60 82 Td (Shown) Tj ET "
        "q 1 0 0 1 20 92 cm /FmText Do Q";
    const std::string bytes = LayerFile("<< /OFF [11 0 R] >>", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                                        resources, content, streams);
    const std::vector<std::pair<int32_t, int32_t>> inked = {{10, 30}, {90, 10}, {30, 55}, {47, 55}, {90, 55}, {10, 95},
                                                            {70, 25}};
    const std::vector<std::pair<int32_t, int32_t>> blank = {{10, 10}, {30, 10}, {50, 10}, {70, 10}, {10, 55},
                                                            {30, 70}, {60, 55}, {70, 55}, {10, 75}, {50, 25}};

    const std::wstring bundle = lectrapage::ResourceFolder();
    ASSERT_FALSE(bundle.empty());
    ASSERT_EQ(PdfKitInitialize(bundle.c_str(), nullptr, nullptr), kPdfKitOK);
    const std::filesystem::path folder(testsupport::MakePrivateTestFolder(L"layer-forms"));
    ASSERT_FALSE(folder.empty());
    const std::string path = (folder / "forms.pdf").string();
    std::ofstream(path, std::ios::binary) << bytes;
    lectrapdf::PageBitmap kit, peer;
    std::string error;
    ASSERT_TRUE(lectrapdf::RenderFilePage(path, "", 1, 72, lectrapdf::kDefaultFlags, &kit, &error)) << error;
    const std::string png = (folder / "forms").string();
    ASSERT_EQ(lectrapdf::RunProgram({"pdftoppm", "-q", "-r", "72", "-singlefile", "-png", path, png}), 0)
        << "pdftoppm is missing: run scripts/install-deps.sh";
    ASSERT_TRUE(lectrapdf::ReadPng(png + ".png", &peer, &error)) << error;
    for (const auto* bitmap : {&kit, &peer}) {
        const char* who = bitmap == &kit ? "kit" : "pdftoppm";
        for (const auto& [x, y] : inked)
            EXPECT_NE(LayerPixel(*bitmap, x, y) & 0xFFFFFF, 0xFFFFFFu) << who << " " << x << "," << y;
        for (const auto& [x, y] : blank)
            EXPECT_EQ(LayerPixel(*bitmap, x, y) & 0xFFFFFF, 0xFFFFFFu) << who << " " << x << "," << y;
        EXPECT_EQ(LayerPixel(*bitmap, 50, 40) & 0xFFFFFF, 0x0000FFu) << who;
    }

    // The text of hidden layers, the page's and a form's, is not the page's.
    pdfdoc::MemoryDoc document(bytes);
    ASSERT_EQ(document.Opened(), 1);
    IDPKPage* page = document.Doc().GetPage(1);
    ASSERT_NE(page, nullptr);
    const wchar_t* text = nullptr;
    int32_t length = -1;
    ASSERT_EQ(page->GetText(&text, &length, 0, kDPKTextWholePage), 1);
    // Shown text of the page and of a form, in the page's order.
    EXPECT_EQ(std::wstring(text, size_t(length)), L"ShownOuter");
    document.Doc().ReleasePage(page, 1);
    PdfKitTerminate();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
