// Template pages: their element read and written back, their page loaded on
// first use (once, and a failed load remembered), and a page drawn with a
// background template under its content and a foreground one over it, by
// the render command.
#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "../model/ModelTestSupport.h"
#include "DruxPageRender.h"
#include "RunProgram.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLTemplatePage.h"

#include <string>
#include <vector>

namespace {

std::string TemplatesText(const CXPLDocument& document)
{
    std::string text;
    for (const CXPLTemplatePage* page : *document.CommonData->TemplatePages) {
        text += "(" + std::to_string(page->ID) + " " + druxtest::Narrow(page->BaseLoc.GetBuffer()) + " " +
                druxtest::Narrow(page->Name.GetBuffer()) + " " + std::to_string(page->ZOrderType) + ")";
    }
    return text;
}

TEST(TemplatePage, TheZOrderReadsBackgroundUnlessForegroundOrAnotherWordAndWritesBackEqual)
{
    const std::string common = "<TemplatePage ID=\"7\" BaseLoc=\"Templates/T7.xml\" Name=\"Cover\"/>"
                               "<TemplatePage ID=\"8\" BaseLoc=\"T8.xml\" ZOrderType=\"Foreground\"/>"
                               "<TemplatePage ID=\"9\" BaseLoc=\"T9.xml\" ZOrderType=\"Sideways\"/>"
                               "<TemplatePage ID=\"10\" BaseLoc=\"T10.xml\" ZOrderType=\"bACKGROUND\"/>";
    modeltest::TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(modeltest::DocumentWith(common)));
    const std::string read = TemplatesText(*test.Document);
    EXPECT_EQ("(7 /Doc_1/Templates/T7.xml Cover 1)(8 /Doc_1/T8.xml  0)(9 /Doc_1/T9.xml  0)(10 /Doc_1/T10.xml  1)",
              read);

    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        for (CXPLTemplatePage* page : *test.Document->CommonData->TemplatePages) {
            if (int rc = CXPLTemplatePageEditor::WriteElement(page, writer, 16, 259); rc != 0)
                return rc;
        }
        return 0;
    });
    ASSERT_EQ(0, written.Code);
    // "ZOrderType" always, "Name" only when there is one.
    EXPECT_EQ("<TemplatePage ID=\"7\" BaseLoc=\"Templates/T7.xml\" Name=\"Cover\" ZOrderType=\"Background\"/>"
              "<TemplatePage ID=\"8\" BaseLoc=\"T8.xml\" ZOrderType=\"Foreground\"/>"
              "<TemplatePage ID=\"9\" BaseLoc=\"T9.xml\" ZOrderType=\"Foreground\"/>"
              "<TemplatePage ID=\"10\" BaseLoc=\"T10.xml\" ZOrderType=\"Background\"/>",
              written.Text);
    modeltest::TestDocument again(kXPLVersion1_3);
    ASSERT_EQ(0, again.Load(modeltest::DocumentWith(written.Text)));
    EXPECT_EQ(read, TemplatesText(*again.Document));
}

TEST(TemplatePage, LoadPageLoadsOnceAndRemembersAFailure)
{
    modeltest::TestDocument test(kXPLVersion1_3);
    test.Package.Put(L"/Doc_1/T7.xml", std::string("<Page><Content/></Page>"));
    ASSERT_EQ(0, test.Load(modeltest::DocumentWith("<TemplatePage ID=\"7\" BaseLoc=\"T7.xml\"/>"
                                                   "<TemplatePage ID=\"8\" BaseLoc=\"Missing.xml\"/>")));
    CXPLTemplatePage* present = (*test.Document->CommonData->TemplatePages)[0];
    CXPLTemplatePage* missing = (*test.Document->CommonData->TemplatePages)[1];

    // Nothing is loaded before the first use, and not without a document.
    EXPECT_EQ(nullptr, present->GetPage());
    auto* face = static_cast<IXEKTemplatePage*>(present->QueryInterface(kXEKIIDTemplatePage));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(nullptr, face->GetPage());
    EXPECT_EQ(5, present->LoadPage(nullptr));
    EXPECT_EQ(nullptr, present->GetPage());

    ASSERT_EQ(0, present->LoadPage(test.Document.get()));
    CXPLPage* loaded = present->GetPage();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0, loaded->PageNumber);
    EXPECT_EQ(test.Document.get(), present->Owner);
    EXPECT_EQ(0, present->LoadPage(test.Document.get()));
    EXPECT_EQ(loaded, present->GetPage());
    EXPECT_EQ(static_cast<IXEKPage*>(loaded), face->GetPage());
    EXPECT_EQ(present, test.Document->FindTemplatePage(7));
    EXPECT_EQ(present, test.Document->GetTemplatePage(0));

    // A page that cannot be read is not kept, and its code comes back on
    // every later call without a new try.
    const int failed = missing->LoadPage(test.Document.get());
    EXPECT_NE(0, failed);
    EXPECT_EQ(nullptr, missing->GetPage());
    test.Package.Put(L"/Doc_1/Missing.xml", std::string("<Page><Content/></Page>"));
    EXPECT_EQ(failed, missing->LoadPage(test.Document.get()));
    EXPECT_EQ(nullptr, missing->GetPage());
    // The document hands it out to nobody, and a save does not write it.
    EXPECT_EQ(nullptr, test.Document->FindTemplatePage(8));
    EXPECT_EQ(nullptr, test.Document->GetTemplatePage(1));
    EXPECT_EQ(nullptr, test.Document->GetTemplatePage(2));
    const auto written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        return CXPLTemplatePageEditor::WriteElement(missing, writer, 16, 259);
    });
    EXPECT_EQ(failed, written.Code);
    EXPECT_EQ("", written.Text);

    // The editor's faces.
    auto* editor = static_cast<IXEKTemplatePageEditor*>(present->QueryInterface(kXEKIIDTemplatePageEditor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(0, editor->SetName(L"Cover"));
    EXPECT_EQ(0, editor->SetZOrder(0));
    EXPECT_EQ(std::wstring(L"Cover"), face->GetName());
    EXPECT_EQ(0, face->GetZOrder());
    EXPECT_EQ(face, editor->QueryInterface(kXEKIIDTemplatePage));
}

// The book of the drawing test: on an A4 page of millimetre units, a
// background template with a red square (40 to 100 both ways), the page's
// own blue square (60 to 120), and a foreground template with a black bar
// (x 20 to 180, y 75 to 85). The page tree also lists a template whose
// part is missing.
const char kTemplateBook[] = R"(version 1.3
subset DRUX_Full
document
unit 1
maxid 400
publicres Res/Res_1.xml
template 7|Templates/Back.xml|Back|Background
template 8|Templates/Front.xml|Front|Foreground
template 9|Templates/Missing.xml|Gone|Foreground
pageset -|[7 8 9]
page 1001|Pages/Page_1.xml
endset
pagepart Doc_1/Pages/Page_1.xml
layer Body
block 10
object 11|201|1 0 0 1 60 60|202
endblock
pagepart Doc_1/Templates/Back.xml
layer Body
block 20
object 21|200|1 0 0 1 40 40|101
endblock
pagepart Doc_1/Templates/Front.xml
layer Body
block 30
object 31|204|1 0 0 1 20 75|205
endblock
respart Doc_1/Res/Res_1.xml|.|100|
resunit DrawParams|<DrawParam ID="202"><ColorSpace>100</ColorSpace><FillColor Value="[R #0 #0 #FF]"/></DrawParam>
resunit DrawParams|<DrawParam ID="205"><ColorSpace>100</ColorSpace><FillColor Value="[R #0 #0 #0]"/></DrawParam>
resunit Paths|<Path ID="200" Fill="true" Stroke="false"><Start>0 0</Start><Line>60 0</Line><Line>60 60</Line><Line>0 60</Line><Close>true</Close></Path>
resunit Paths|<Path ID="201" Fill="true" Stroke="false"><Start>0 0</Start><Line>60 0</Line><Line>60 60</Line><Line>0 60</Line><Close>true</Close></Path>
resunit Paths|<Path ID="204" Fill="true" Stroke="false"><Start>0 0</Start><Line>160 0</Line><Line>160 10</Line><Line>0 10</Line><Close>true</Close></Path>
)";

int32_t PxOfMM(double mm)
{
    return static_cast<int32_t>(mm * 96 / 25.4);
}

TEST(TemplatePage, TheRenderCommandDrawsTheBackgroundUnderThePageAndTheForegroundOverIt)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kTemplateBook, states));
    druxtest::KitSession kit;
    const std::wstring bookPath = kit.Book(states);
    const std::string book(bookPath.begin(), bookPath.end());
    const std::wstring pngPath = kit.Dir.WFile("templates.png");
    const std::string png(pngPath.begin(), pngPath.end());
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, book, "--page", "1", "-o", png}));
    lectrarender::PageBitmap bitmap;
    std::string error;
    ASSERT_TRUE(lectrarender::ReadPng(png, &bitmap, &error)) << error;
    struct Probe {
        const char* what;
        double x, y;
        uint32_t rgb;
    };
    for (const Probe& p : {Probe{"background square alone", 50, 50, 0xFF0000},
                           Probe{"page content over the square", 80, 100, 0x0000FF},
                           Probe{"page content alone", 110, 110, 0x0000FF},
                           Probe{"bar over the square", 50, 80, 0x000000},
                           Probe{"bar over content and square", 80, 80, 0x000000},
                           Probe{"bar alone", 150, 80, 0x000000},
                           Probe{"nothing", 150, 150, 0xFFFFFF}})
        EXPECT_EQ(p.rgb, bitmap.RGB(PxOfMM(p.x), PxOfMM(p.y))) << p.what;

    // Through the kit: the missing template is handed to nobody.
    druxtest::OpenedBook opened(states);
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(3u, opened.Face->GetTemplatePageCount());
    ASSERT_NE(nullptr, opened.Face->FindTemplatePage(7));
    EXPECT_NE(nullptr, opened.Face->FindTemplatePage(7)->GetPage());
    EXPECT_EQ(nullptr, opened.Face->FindTemplatePage(9));
    EXPECT_EQ(nullptr, opened.Face->GetTemplatePage(2));
}

}  // namespace
