// Form controls in whole books: druxgen's sample page of every kind drawn by
// the render command from its form's values (and from values given on its
// command line), controls edited, saved and read again, and the sample page
// imported or stamped into another book, saved and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../core/EditingTestSupport.h"
#include "DruxPageRender.h"
#include "FormsTestSupport.h"
#include "RunProgram.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLListBox.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"

namespace {

using namespace druxtest;
using formstest::Wide;

// The sample page drawn at twice the size (192 pixels an inch).
constexpr double kScale = 2;

int FormSamplePx(double mm)
{
    return static_cast<int>(std::lround(mm * 96 * kScale / 25.4));
}

// The sample book drawn with the form values given ("FORM:/PATH=TEXT"):
// the command's exit status, the bitmap when it drew.
struct SampleDrawing {
    int Status = -1;
    lectrarender::PageBitmap Bitmap;

    explicit SampleDrawing(const std::vector<std::string>& values = {})
    {
        KitSession kit;
        const std::wstring bookPath = kit.Book(druxgen::FormsSampleBook());
        const std::wstring pngPath = kit.Dir.WFile("sample.png");
        const std::string png(pngPath.begin(), pngPath.end());
        std::vector<std::string> command = {LECTRA_RENDER_COMMAND, std::string(bookPath.begin(), bookPath.end()),
                                            "--page", "1", "--scale", "2", "-o", png};
        for (const std::string& value : values) {
            command.push_back("--form-value");
            command.push_back(value);
        }
        Status = lectrapdf::RunProgram(command);
        std::string error;
        if (Status == 0) {
            EXPECT_TRUE(lectrarender::ReadPng(png, &Bitmap, &error)) << error;
        }
    }
    // The pixel at the point in millimetres of the control's place.
    uint32_t At(int64_t control, double x, double y) const
    {
        for (const druxgen::FormsSamplePlace& place : druxgen::kFormsSamplePlaces) {
            if (place.ID == control)
                return Bitmap.RGB(FormSamplePx(place.X + x), FormSamplePx(place.Y + y));
        }
        ADD_FAILURE() << "no control " << control;
        return 0;
    }
    // Pixels of exactly the colour in the box of the control's place.
    int Count(int64_t control, uint32_t rgb, double x0, double y0, double x1, double y1) const
    {
        int count = 0;
        for (const druxgen::FormsSamplePlace& place : druxgen::kFormsSamplePlaces) {
            if (place.ID != control)
                continue;
            for (int y = FormSamplePx(place.Y + y0); y < FormSamplePx(place.Y + y1); ++y) {
                for (int x = FormSamplePx(place.X + x0); x < FormSamplePx(place.X + x1); ++x) {
                    if (Bitmap.RGB(x, y) == rgb)
                        ++count;
                }
            }
        }
        return count;
    }
    // Pixels darker than mid grey in the box.
    int Dark(int64_t control, double x0, double y0, double x1, double y1) const
    {
        int count = 0;
        for (const druxgen::FormsSamplePlace& place : druxgen::kFormsSamplePlaces) {
            if (place.ID != control)
                continue;
            for (int y = FormSamplePx(place.Y + y0); y < FormSamplePx(place.Y + y1); ++y) {
                for (int x = FormSamplePx(place.X + x0); x < FormSamplePx(place.X + x1); ++x) {
                    const uint32_t rgb = Bitmap.RGB(x, y);
                    if ((rgb >> 16) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80)
                        ++count;
                }
            }
        }
        return count;
    }
};

TEST(FormControlBook, TheSamplePageShowsItsFormsValues)
{
    SampleDrawing drawing;
    ASSERT_EQ(0, drawing.Status);
    // The check box's value "True": a black mark in its box (2, 2, 16 by 16).
    EXPECT_GT(drawing.Count(304, 0x000000, 4, 4, 16, 16), 0);
    // The image field's picture stretched into its box (2, 2, 56 by 36):
    // red, green / blue, white.
    EXPECT_EQ(0xFF0000u, drawing.At(302, 16, 11));
    EXPECT_EQ(0x00FF00u, drawing.At(302, 44, 11));
    EXPECT_EQ(0x0000FFu, drawing.At(302, 16, 29));
    EXPECT_EQ(0xFFFFFFu, drawing.At(302, 44, 29));
    // The radio group's "b" over radios a, b and b: the second and third
    // on (a black circle in the middle of each 16-unit box at 2 + 26i).
    EXPECT_NE(0x000000u, drawing.At(306, 10, 10));
    EXPECT_EQ(0x000000u, drawing.At(306, 36, 10));
    EXPECT_EQ(0x000000u, drawing.At(306, 62, 10));
    // The text field's "Sample" inside its input box.
    EXPECT_GT(drawing.Dark(314, 3, 3, 70, 17), 0);
    // The drop-down list: a text in its box, the grey button with its
    // black arrow at the right end.
    EXPECT_GT(drawing.Dark(318, 3, 4, 60, 16), 0);
    EXPECT_EQ(0xDCDCDCu, drawing.At(318, 64, 4));
    EXPECT_EQ(0x000000u, drawing.At(318, 70, 11));
    // The list box: a text in each of its three rows of 10 points.
    const double row = 10 * 25.4 / 72;
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(drawing.Dark(320, 3, 3 + row * i, 70, 3 + row * (i + 1)), 0) << i;
    // The rich text field draws nothing at all, not even its frame.
    EXPECT_EQ(0, drawing.Dark(316, 0, 0, 80, 30));
    EXPECT_EQ(0xFFFFFFu, drawing.At(316, 40, 15));
    EXPECT_EQ(0xFFFFFFu, drawing.At(316, 1, 1));
}

TEST(FormControlBook, ValuesGivenOnTheCommandLineAreShown)
{
    SampleDrawing neutral({"sample:/data/checkbox=Neutral", "sample:/data/radiogroup=a"});
    ASSERT_EQ(0, neutral.Status);
    EXPECT_EQ(0, neutral.Count(304, 0x000000, 4, 4, 16, 16));
    EXPECT_GT(neutral.Count(304, 0x808080, 4, 4, 16, 16), 0);
    EXPECT_EQ(0x000000u, neutral.At(306, 10, 10));
    EXPECT_NE(0x000000u, neutral.At(306, 36, 10));
    // Letter case counts; a value that is no picture leaves only the
    // image field's frame.
    SampleDrawing other({"sample:/data/checkbox=true", "sample:/data/imagefield=[png]"});
    ASSERT_EQ(0, other.Status);
    EXPECT_EQ(0, other.Count(304, 0x000000, 4, 4, 16, 16));
    EXPECT_EQ(0, other.Count(304, 0x808080, 4, 4, 16, 16));
    EXPECT_NE(0xFF0000u, other.At(302, 16, 11));
    EXPECT_EQ(0xF0F0FFu, other.At(302, 44, 29));
    // An empty text field, a drop-down value that matches no item.
    SampleDrawing empty({"sample:/data/textfield=", "sample:/data/dropdownlist=z"});
    ASSERT_EQ(0, empty.Status);
    EXPECT_EQ(0, empty.Dark(314, 3, 3, 70, 17));
    EXPECT_EQ(0, empty.Dark(318, 3, 4, 60, 16));
    EXPECT_EQ(0x000000u, empty.At(318, 70, 11));
    // No control bound there, or no binding given: refused.
    EXPECT_NE(0, SampleDrawing({"sample:/data/nothing=x"}).Status);
    EXPECT_NE(0, SampleDrawing({"no-equals-sign"}).Status);
}

// The control of the ID placed on the page.
template <typename T>
T* PlacedControl(CXPLPage* page, int64_t id)
{
    if (page == nullptr || page->Load(2) != 0 || page->Content == nullptr)
        return nullptr;
    CXPLGraphicUnitEnumerator walk(page->Content->Layers);
    while (walk.MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(walk.Current());
        if (reference->GetUnit() != nullptr && reference->GetUnit()->ID == id)
            return dynamic_cast<T*>(reference->GetUnit());
    }
    return nullptr;
}

TEST(FormControlBook, EditedControlsAndTheirValuesAreSavedAndShown)
{
    for (uint8_t incremental : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(incremental != 0 ? "a new block" : "rewritten");
        EditedBook book(druxgen::FormsSampleBook());
        ASSERT_EQ(0, book.OpenCode);
        CXPLPage* page = book.Face->LoadPage(1);
        auto* check = PlacedControl<CXPLCheckBox>(page, 304);
        auto* group = PlacedControl<CXPLRadioGroup>(page, 306);
        auto* list = PlacedControl<CXPLListBox>(page, 320);
        ASSERT_NE(nullptr, check);
        ASSERT_NE(nullptr, group);
        ASSERT_NE(nullptr, list);
        auto* checkEditor = static_cast<CXPLCheckBoxEditor*>(check->GetEditor());
        ASSERT_NE(nullptr, checkEditor);
        ASSERT_EQ(0, checkEditor->SetShape(3));
        ASSERT_EQ(0, checkEditor->SetBoundValue(L"Neutral"));
        auto* groupEditor = static_cast<CXPLRadioGroupEditor*>(group->GetEditor());
        CXPLRadio* added = groupEditor->AddRadio();
        ASSERT_NE(nullptr, added);
        auto* radioEditor = static_cast<CXPLRadioEditor*>(added->GetEditor());
        ASSERT_EQ(0, radioEditor->SetValue(L"c"));
        ASSERT_EQ(0, radioEditor->SetUIBoundary(__DK_BOX{0, 0, 8, 8}));
        ASSERT_EQ(0, static_cast<CXPLControlEditor*>(added->GetEditor())->SetWidth(8));
        ASSERT_EQ(0, static_cast<CXPLControlEditor*>(added->GetEditor())->SetHeight(8));
        const int64_t addedID = added->ID;
        uint32_t index = 0;
        ASSERT_EQ(0, static_cast<CXPLListBoxEditor*>(list->GetEditor())->AddItem(&index, L"Four", nullptr));
        EXPECT_EQ(3u, index);

        ASSERT_EQ(0, book.Editor->SaveWithFlags(incremental, 0, nullptr));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        page = book.Face->LoadPage(1);
        check = PlacedControl<CXPLCheckBox>(page, 304);
        group = PlacedControl<CXPLRadioGroup>(page, 306);
        list = PlacedControl<CXPLListBox>(page, 320);
        ASSERT_NE(nullptr, check);
        ASSERT_NE(nullptr, group);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(3, check->GetShape());
        EXPECT_EQ(2, check->GetState());
        ASSERT_EQ(4u, group->GetRadioCount());
        EXPECT_EQ(L"c", Wide(group->GetRadio(3)->GetValue()));
        EXPECT_EQ(addedID, group->GetRadio(3)->ID);
        ASSERT_EQ(4u, list->GetItemCount());
        const wchar_t* text = nullptr;
        const wchar_t* value = nullptr;
        list->GetItem(3, &text, &value);
        EXPECT_EQ(L"Four", Wide(text));
        EXPECT_EQ(L"4", Wide(value));  // numbered when read
        EXPECT_EQ(0, list->GetItemHeight());

        // The saved book shows the neutral value.
        book.Close();
        const std::string path(book.Path.begin(), book.Path.end());
        const std::wstring pngPath = book.Kit.Dir.WFile("saved.png");
        const std::string png(pngPath.begin(), pngPath.end());
        ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, path, "--page", "1", "--scale", "2", "-o", png}));
        lectrarender::PageBitmap bitmap;
        std::string error;
        ASSERT_TRUE(lectrarender::ReadPng(png, &bitmap, &error)) << error;
        int grey = 0;
        for (int y = FormSamplePx(84); y < FormSamplePx(96); ++y) {
            for (int x = FormSamplePx(14); x < FormSamplePx(26); ++x)
                grey += bitmap.RGB(x, y) == 0x808080 ? 1 : 0;
        }
        EXPECT_GT(grey, 0);
    }
}

// Page `page` of the book at `path` drawn by the render command at twice
// the size; an empty bitmap when it could not be drawn.
lectrarender::PageBitmap DrawnBookPage(const std::wstring& path, int page, const std::wstring& pngPath)
{
    const std::string png(pngPath.begin(), pngPath.end());
    lectrarender::PageBitmap bitmap;
    if (lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, std::string(path.begin(), path.end()), "--page",
                               std::to_string(page), "--scale", "2", "-o", png}) != 0) {
        ADD_FAILURE() << "page " << page << " was not drawn";
        return bitmap;
    }
    std::string error;
    EXPECT_TRUE(lectrarender::ReadPng(png, &bitmap, &error)) << error;
    return bitmap;
}

// Pixels of the two bitmaps that differ inside the box, in millimetres.
int Differing(const lectrarender::PageBitmap& a, const lectrarender::PageBitmap& b, double x0, double y0, double x1,
              double y1)
{
    int count = 0;
    for (int y = FormSamplePx(y0); y < FormSamplePx(y1); ++y) {
        for (int x = FormSamplePx(x0); x < FormSamplePx(x1); ++x)
            count += a.RGB(x, y) != b.RGB(x, y) ? 1 : 0;
    }
    return count;
}

// Pixels of the bitmap inside the box, in millimetres, that are not white.
int Inked(const lectrarender::PageBitmap& bitmap, double x0, double y0, double x1, double y1)
{
    int count = 0;
    for (int y = FormSamplePx(y0); y < FormSamplePx(y1); ++y) {
        for (int x = FormSamplePx(x0); x < FormSamplePx(x1); ++x)
            count += bitmap.RGB(x, y) != 0xFFFFFF ? 1 : 0;
    }
    return count;
}

// The controls the page places.
int PlacedControls(CXPLPage* page)
{
    if (page == nullptr || page->Load(2) != 0 || page->Content == nullptr)
        return -1;
    int count = 0;
    CXPLGraphicUnitEnumerator walk(page->Content->Layers);
    while (walk.MoveNext())
        count += dynamic_cast<CXPLControl*>(static_cast<CXPLGraphicRef*>(walk.Current())->GetUnit()) != nullptr;
    return count;
}

TEST(FormControlBook, ThePageOfTheSampleImportedOrStampedIsSavedAndOpenedAgain)
{
    // The target: one A4 page of units of 1 mm with a red square at (20, 260)
    // to (40, 280), clear of every control of the sample page (with the
    // boundary a 1.0 page object needs).
    auto target = [](const wchar_t* version) {
        druxgen::Book book = SquaresBook(1);
        book.Version = version;
        book.Documents[0].DefaultUnit = L"1";
        book.Pages[0].Area.PhysicalBox = L"0 0 210 297";
        druxgen::PageObject& square = book.Pages[0].Layers[0].Blocks[0].Items[0].Object;
        square.CTM = L"1 0 0 1 20 260";
        square.Boundary = L"20 260 40 280";
        return book;
    };
    struct Case {
        const char* Name;
        const wchar_t* Version;
        bool Stamp;
        uint8_t Incremental;
    };
    // A version 1.0 book has neither forms nor controls: the copied
    // controls are left out when it is written, with the forms they name.
    const Case kCases[] = {
        {"1.3, imported, rewritten", L"1.3", false, 0}, {"1.3, imported, a new block", L"1.3", false, 1},
        {"1.3, stamped, rewritten", L"1.3", true, 0},   {"1.0, imported, rewritten", L"1.0", false, 0},
        {"1.0, imported, a new block", L"1.0", false, 1}, {"1.0, stamped, rewritten", L"1.0", true, 0},
    };
    // The sample page, and the target's page of each version before the
    // change, drawn once for all the cases (the books are written alike
    // each time).
    const lectrarender::PageBitmap sample = SampleDrawing().Bitmap;
    ASSERT_FALSE(sample.pixels.empty());
    std::map<std::wstring, lectrarender::PageBitmap> unchanged;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        EditedBook book(target(c.Version));
        ASSERT_EQ(0, book.OpenCode);
        const std::wstring source = book.Kit.Dir.WFile("sample.drux");
        ASSERT_EQ("", druxgen::WriteFile(druxgen::FormsSampleBook(), source));
        auto drawn = unchanged.find(c.Version);
        if (drawn == unchanged.end())
            drawn = unchanged.emplace(c.Version, DrawnBookPage(book.Path, 1, book.Kit.Dir.WFile("before.png"))).first;
        const lectrarender::PageBitmap& before = drawn->second;
        if (c.Stamp)
            ASSERT_EQ(0, book.Editor->ApplyPageFromFile(1, source.c_str(), 1, 0));
        else
            ASSERT_EQ(0, book.Editor->InsertPagesFromFile(2, source.c_str(), 1, 1));
        ASSERT_EQ(0, book.Editor->SaveWithFlags(c.Incremental, 0, nullptr));

        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(c.Stamp ? 1u : 2u, book.Doc->PageCount);
        const bool old = std::wstring(c.Version) == L"1.0";
        if (!c.Stamp) {
            EXPECT_EQ(old, book.Doc->GetForms() == nullptr);
        }
        EXPECT_EQ(old ? 0 : 8, PlacedControls(book.Face->LoadPage(c.Stamp ? 1 : 2)));
        book.Close();
        const lectrarender::PageBitmap first = DrawnBookPage(book.Path, 1, book.Kit.Dir.WFile("first.png"));
        // The target's own square stays.
        EXPECT_EQ(0xFF0000u, before.RGB(FormSamplePx(30), FormSamplePx(270)));
        EXPECT_EQ(0, Differing(first, before, 20, 260, 40, 280));
        if (c.Stamp) {
            // The list box's frame and rows, which need no form, as on the
            // sample page; none in the old version.
            const double listX = 110;
            const double listY = 220;
            if (old)
                EXPECT_EQ(0, Inked(first, listX, listY, listX + 80, listY + 45));
            else
                EXPECT_EQ(0, Differing(first, sample, listX, listY, listX + 80, listY + 45));
        } else {
            // The imported page shows every control with its form's value,
            // as the sample does; in the old version it is left blank.
            const lectrarender::PageBitmap second = DrawnBookPage(book.Path, 2, book.Kit.Dir.WFile("second.png"));
            if (old)
                EXPECT_EQ(0, Inked(second, 0, 0, 210, 297));
            else
                EXPECT_EQ(0, Differing(second, sample, 0, 0, 210, 297));
        }
    }
}

}  // namespace
