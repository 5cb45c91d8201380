// The page distiller on druxgen pages set in DejaVu Sans: the nearest text
// code and character at a point, selections in reading order (either way
// round) and by rectangle (at 0 and 90 degrees), text positions, the image
// and the action under a point, and actions handed to the reader's runner
// after the page's lock is released; a book whose rights refuse its text
// gets no selection and no text positions.
#include <gtest/gtest.h>

#include "DruxGenSecurity.h"
#include "TextPageSupport.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPageDistiller.h"

#include <string>
#include <vector>

namespace {

using namespace textpagetest;

IXEKPageDistiller* DistillerOf(CXPLPage& page)
{
    return static_cast<IXEKPageDistiller*>(page.QueryInterface(kXEKIIDPageDistiller));
}

// One selection's text and rectangles.
struct Selection {
    int Code = -1;
    std::string Text;
    std::vector<__DK_BOX> Rects;
};

Selection Select(IXEKPageDistiller& distiller, int32_t type, double x1, double y1, double x2, double y2,
                 bool newlines = true)
{
    Selection selection;
    const wchar_t* text = nullptr;
    uint32_t length = 0;
    const __DK_BOX* rects = nullptr;
    uint32_t count = 0;
    selection.Code = distiller.SelectText(type, &text, &length, &rects, &count, newlines, false, x1, y1, x2, y2, true);
    selection.Text = PageTextOf(text);
    if (rects != nullptr)
        selection.Rects.assign(rects, rects + count);
    return selection;
}

druxgen::Bytes DistillerHexBytes(const std::string& hex)
{
    druxgen::Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<PlacedText> SelectionPage()
{
    return {Placed(101, L"Hello world", 20, 30), Placed(102, L"next line", 20, 50),
            Placed(103, L"vertical", 150, 30, L"90")};
}

TEST(PageDistiller, TheNearestCodeAndCharacterAtAPoint)
{
    OpenedTextPage opened(TextBook(SelectionPage()));
    ASSERT_NE(nullptr, opened.Page);
    IXEKPageDistiller* distiller = DistillerOf(*opened.Page);
    ASSERT_NE(nullptr, distiller);
    EXPECT_EQ(distiller, distiller->QueryInterface(kXEKIIDPageDistiller));
    EXPECT_EQ(static_cast<IXEKPage*>(opened.Page), distiller->QueryInterface(kXEKIIDPage));
    const RunGeometry hello = GeometryOf(*opened.Page, 1);
    const RunGeometry vertical = GeometryOf(*opened.Page, 3);

    // Inside a run: the glyph under the point.
    __XEK_TEXTPOSITION start;
    __XEK_TEXTPOSITION end;
    ASSERT_EQ(0, distiller->GetTextRange(&start, &end, true, hello.Middle(1), hello.CentreY(), hello.Middle(4),
                                         hello.CentreY()));
    EXPECT_EQ(1, start.UnitID);
    EXPECT_EQ(0, start.CodeIndex);
    EXPECT_EQ(1, start.CharIndex);
    EXPECT_EQ(4, end.CharIndex);
    EXPECT_EQ(1, distiller->IsNearText(hello.Middle(1), hello.CentreY(), hello.Middle(4), hello.CentreY()));
    EXPECT_EQ(1, distiller->IsPointOnText(hello.Middle(1), hello.CentreY()));
    EXPECT_EQ(0, distiller->IsPointOnText(hello.Box.x1 + 30, hello.CentreY()));

    // A little left of the line, within one character width: the run's edge.
    const double left = hello.Box.x0 - 1;
    EXPECT_EQ(1, distiller->IsNearText(left, hello.CentreY(), hello.Box.x1, hello.CentreY()));
    const auto hit = static_cast<CXPLPageDistiller*>(distiller)->FindNearestCode(left, hello.CentreY(), hello.Box.x1,
                                                                                  hello.CentreY(), false, true);
    EXPECT_EQ(2, hit.Category);
    EXPECT_EQ(-1, hit.CharIndex);
    ASSERT_EQ(0, distiller->GetTextRange(&start, &end, true, left, hello.CentreY(), hello.Middle(2), hello.CentreY()));
    EXPECT_EQ(0, start.CharIndex);
    // Far from every text: nothing near.
    EXPECT_EQ(2, distiller->IsNearText(10, 280, 5, 290));
    EXPECT_EQ(90, distiller->GetTextAngleAt(vertical.CentreX(), vertical.Middle(2), vertical.CentreX(), vertical.Middle(4)));
    EXPECT_EQ(0, distiller->GetTextAngleAt(hello.Middle(1), hello.CentreY(), hello.Middle(4), hello.CentreY()));

    // A page without text has no start.
    OpenedTextPage empty(TextBook({}));
    ASSERT_NE(nullptr, empty.Page);
    EXPECT_EQ(kXPLDistillerRangeNoStart, DistillerOf(*empty.Page)->GetTextRange(&start, &end, true, 1, 1, 2, 2));
    EXPECT_EQ(kXPLDistillerNoStart, Select(*DistillerOf(*empty.Page), 1, 1, 1, 2, 2).Code);
}

TEST(PageDistiller, ReadingOrderSelectionsGoEitherWayRound)
{
    OpenedTextPage opened(TextBook(SelectionPage()));
    ASSERT_NE(nullptr, opened.Page);
    IXEKPageDistiller* distiller = DistillerOf(*opened.Page);
    const RunGeometry hello = GeometryOf(*opened.Page, 1);
    const RunGeometry next = GeometryOf(*opened.Page, 2);

    const Selection forward = Select(*distiller, 1, hello.Middle(1), hello.CentreY(), hello.Middle(7), hello.CentreY());
    EXPECT_EQ(0, forward.Code);
    EXPECT_EQ("ello wo", forward.Text);
    const Selection backward = Select(*distiller, 1, hello.Middle(7), hello.CentreY(), hello.Middle(1), hello.CentreY());
    EXPECT_EQ(forward.Text, backward.Text);
    ASSERT_EQ(forward.Rects.size(), backward.Rects.size());
    for (size_t i = 0; i < forward.Rects.size(); ++i) {
        EXPECT_DOUBLE_EQ(forward.Rects[i].x0, backward.Rects[i].x0);
        EXPECT_DOUBLE_EQ(forward.Rects[i].x1, backward.Rects[i].x1);
    }
    // The rectangle runs from character 1 to character 7.
    ASSERT_EQ(1u, forward.Rects.size());
    EXPECT_NEAR(hello.Ends[0], forward.Rects[0].x0, 0.01);
    EXPECT_NEAR(hello.Ends[7], forward.Rects[0].x1, 0.01);

    // Over two lines, either way round; type 0 selects in reading order
    // when text lies near the first point.
    const Selection lines = Select(*distiller, 0, hello.Middle(6), hello.CentreY(), next.Middle(2), next.CentreY());
    EXPECT_EQ("world\nnex", lines.Text);
    EXPECT_EQ(2u, lines.Rects.size());
    EXPECT_EQ(lines.Text, Select(*distiller, 1, next.Middle(2), next.CentreY(), hello.Middle(6), hello.CentreY()).Text);
    EXPECT_EQ("world nex",
              Select(*distiller, 1, hello.Middle(6), hello.CentreY(), next.Middle(2), next.CentreY(), false).Text);
}

TEST(PageDistiller, RectangleSelectionsTakeWholeRunsOrCutThemAlongTheReadingAxis)
{
    OpenedTextPage opened(TextBook(SelectionPage()));
    ASSERT_NE(nullptr, opened.Page);
    IXEKPageDistiller* distiller = DistillerOf(*opened.Page);
    const RunGeometry hello = GeometryOf(*opened.Page, 1);
    const RunGeometry vertical = GeometryOf(*opened.Page, 3);

    // Wholly inside one run: the whole run.
    const Selection inside = Select(*distiller, 2, hello.Middle(2), hello.CentreY() - 0.5, hello.Middle(3),
                                    hello.CentreY() + 0.5);
    EXPECT_EQ("Hello world", inside.Text);
    // Across a horizontal run: the characters under it.
    const Selection across =
        Select(*distiller, 2, hello.Middle(2), hello.Box.y0 - 2, hello.Middle(4), hello.Box.y1 + 2);
    EXPECT_EQ("llo", across.Text);
    ASSERT_EQ(1u, across.Rects.size());
    EXPECT_NEAR(hello.Ends[1], across.Rects[0].x0, 0.01);
    EXPECT_NEAR(hello.Ends[4], across.Rects[0].x1, 0.01);
    // Across a run at 90 degrees: cut along y.
    const Selection down = Select(*distiller, 2, vertical.Box.x0 - 2, vertical.Middle(1), vertical.Box.x1 + 2,
                                  vertical.Middle(3));
    EXPECT_EQ("ert", down.Text);
    ASSERT_EQ(1u, down.Rects.size());
    EXPECT_NEAR(vertical.Ends[0], down.Rects[0].y0, 0.01);
    EXPECT_NEAR(vertical.Ends[3], down.Rects[0].y1, 0.01);
    // Covering everything: every run whole.
    EXPECT_EQ("Hello world\nnext line\nvertical", Select(*distiller, 2, 0, 0, 210, 297).Text);
}

// A page of three more units: an annotated path, a text with a region
// action (a Goto) and a picture.
druxgen::Book ActionPage()
{
    druxgen::Annotation annotation;
    annotation.Type = L"Note";
    annotation.Creator = L"me";
    annotation.LastModDate = L"2024-01-01T00:00:00";
    druxgen::Element note{L"Path", {{L"ID", L"500"}, {L"Fill", L"true"}}, L"",
                          {druxgen::AnnotElement(annotation),
                           druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 20 20", {}}}};
    druxgen::Element area;
    EXPECT_TRUE(druxgen::AreaElement(L"0 0", {L"L 30 0", L"L 30 20", L"L 0 20"}, area));
    druxgen::Element linked = druxgen::TextElement(L"501", kTextFontID, L"20", {druxgen::TextRun{L"0", L"10", L"Link", L"", {}}});
    linked.Children.insert(linked.Children.begin(),
                           druxgen::Element{L"Actions", {}, L"",
                                            {druxgen::ActionElement(L"LMD", {area},
                                                                    {druxgen::GotoElement({{L"Type", L"Fit"}, {L"PageNum", L"1"}})})}});
    std::vector<druxgen::BlockItem> objects(3);
    objects[0].Object = {L"20", L"500", L"1 0 0 1 100 200", L"", L"", L"", {}};
    objects[1].Object = {L"21", L"501", L"1 0 0 1 20 200", L"", L"", L"", {}};
    objects[2].Object = {L"22", L"402", L"40 0 0 20 120 150", L"", L"", L"", {}};
    druxgen::Book book = TextBook({}, L"0 0 210 297", {druxgen::Element{L"Paths", {}, L"", {note}}}, objects);
    book.Resources[0].Collections.push_back(druxgen::Element{L"Texts", {}, L"", {linked}});
    // A 4 x 2 picture of one colour (#2080C0) as a PNG part: unit 402.
    const druxgen::Bytes png = DistillerHexBytes(
        "89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA34000000104944415478DA6350683800470CC81C008A"
        "1A0B012588B3AE0000000049454E44AE426082");
    for (druxgen::Part& part : druxgen::ImageUnits(book.Resources[0], 400, png))
        book.Parts.push_back(part);
    return book;
}

TEST(PageDistiller, TheImageAndTheActionUnderAPoint)
{
    OpenedTextPage opened(ActionPage());
    ASSERT_NE(nullptr, opened.Page);
    IXEKPageDistiller* distiller = DistillerOf(*opened.Page);

    __XEK_IMAGEATINFO image;
    EXPECT_EQ(1, distiller->IsPointOnImage(130, 160));
    EXPECT_EQ(0, distiller->IsPointOnImage(10, 10));
    EXPECT_EQ(kXPLDistillerNoImage, distiller->GetImageAt(&image, 10, 10));
    ASSERT_EQ(0, distiller->GetImageAt(&image, 130, 160));
    EXPECT_EQ(1, image.FileData);
    EXPECT_EQ(120.0, image.Boundary.x0);
    EXPECT_EQ(40.0f, image.CTM.a);
    ASSERT_EQ(4, image.PixelWidth);
    ASSERT_EQ(2, image.PixelHeight);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xFF2080C0u, image.Pixels[i]) << i;

    __XEK_ACTIONATINFO action;
    ASSERT_EQ(1, distiller->GetActionAt(&action, 110, 210));  // the annotated path
    EXPECT_EQ(0, action.Kind);
    EXPECT_EQ(3, action.Code);
    EXPECT_EQ(100.0, action.Boundary.x0);
    ASSERT_EQ(1, distiller->GetActionAt(&action, 25, 208));  // the linked text
    EXPECT_EQ(1, action.Kind);
    EXPECT_EQ(3, action.Code);
    EXPECT_EQ(kXPLActionGoto, action.OperationType);
    EXPECT_EQ(0, distiller->GetActionAt(&action, 5, 5));
}

// The page viewed with the reader's password of a book whose rights allow
// viewing only: the distiller hands out neither text nor text positions,
// as the page's text enumerator gives no text; the owner's password reads
// it. A point's hit test tells only that text lies there.
TEST(PageDistiller, ABookWhoseRightsRefuseItsTextGivesNoSelection)
{
    const druxgen::Book book = TextBook(SelectionPage());
    RunGeometry hello;
    {
        OpenedTextPage plain(book);
        ASSERT_NE(nullptr, plain.Page);
        hello = GeometryOf(*plain.Page, 1);
    }
    druxtest::KitSession kit;
    const std::wstring path = kit.Book(book);
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"reader";
    protection.Permissions = {{0, 1, 0xFFFF}};  // viewing only
    ASSERT_EQ("", druxgen::ProtectFile(path, protection, 0));
    struct Row {
        const wchar_t* password;
        bool refused;
    };
    for (const Row& row : {Row{L"reader", true}, Row{L"owner", false}}) {
        SCOPED_TRACE(row.refused ? "reader" : "owner");
        druxtest::OpenedBookFile opened(path, row.password);
        ASSERT_EQ(0, opened.OpenCode);
        CXPLPage* page = opened.Doc->LoadPage(1u);
        ASSERT_NE(nullptr, page);
        IXEKTextEnumerator* texts = page->CreateTextEnumerator();
        EXPECT_EQ(row.refused, texts == nullptr);
        if (texts != nullptr)
            page->ReleaseTextEnumerator(texts);
        IXEKPageDistiller* distiller = DistillerOf(*page);
        ASSERT_NE(nullptr, distiller);
        const wchar_t* text = L"untouched";
        uint32_t length = 7;
        const __DK_BOX* rects = nullptr;
        uint32_t count = 7;
        for (int32_t type : {0, 1, 2}) {
            const int code = distiller->SelectText(type, &text, &length, &rects, &count, true, false, hello.Middle(1),
                                                   hello.CentreY(), hello.Middle(7), hello.CentreY(), true);
            EXPECT_EQ(row.refused ? kXPLDistillerTextRefused : 0, code) << type;
            if (row.refused) {
                EXPECT_EQ(std::wstring(L"untouched"), text);
                EXPECT_EQ(7u, count);
            } else {
                EXPECT_NE(std::string::npos, PageTextOf(text).find("ello w")) << type;
            }
        }
        __XEK_TEXTPOSITION start;
        __XEK_TEXTPOSITION end;
        start.CharIndex = end.CharIndex = 99;
        EXPECT_EQ(row.refused ? kXPLDistillerTextRefused : 0,
                  distiller->GetTextRange(&start, &end, true, hello.Middle(1), hello.CentreY(), hello.Middle(4),
                                          hello.CentreY()));
        EXPECT_EQ(row.refused ? 99 : 1, start.CharIndex);
        EXPECT_EQ(row.refused ? 99 : 4, end.CharIndex);
        EXPECT_EQ(1, distiller->IsPointOnText(hello.Middle(1), hello.CentreY()));
        opened.Doc->ReleasePage(page);
    }
}

// A runner that reads the page's text, which takes the page's lock for
// writing, and answers as told.
class PageReadingRunner : public IXEKActionRunner {
public:
    PageReadingRunner(CXPLPage& page, int answer) : m_page(page), m_answer(answer) {}
    int RunOperation(IXEKActionOp* operation) override
    {
        Operations.push_back(operation);
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        TextCode = m_page.GetText(&text, &length, true, 1);
        return m_answer;
    }

    std::vector<IXEKActionOp*> Operations;
    int TextCode = -1;

private:
    CXPLPage& m_page;
    int m_answer;
};

TEST(PageDistiller, AnActionIsHandedToTheRunnerAfterThePagesLockIsReleased)
{
    OpenedTextPage opened(ActionPage());
    ASSERT_NE(nullptr, opened.Page);
    IXEKPageDistiller* distiller = DistillerOf(*opened.Page);
    PageReadingRunner runner(*opened.Page, 0);
    EXPECT_EQ(0, distiller->RunActionAt(3, &runner, 25, 208));
    ASSERT_EQ(1u, runner.Operations.size());
    EXPECT_EQ(kXPLActionGoto, static_cast<CXPLActionOp*>(runner.Operations[0])->GetType());
    EXPECT_EQ(0, runner.TextCode);  // the page could be locked for writing

    EXPECT_EQ(kXPLDistillerNoAction, distiller->RunActionAt(1, &runner, 25, 208));  // no action of that event
    EXPECT_EQ(kXPLDistillerNoAction, distiller->RunActionAt(3, &runner, 5, 5));
    EXPECT_EQ(5, distiller->RunActionAt(3, nullptr, 25, 208));
    PageReadingRunner failing(*opened.Page, 1);
    EXPECT_EQ(kXPLDistillerActionFailed, distiller->RunActionAt(3, &failing, 25, 208));
}

}  // namespace
