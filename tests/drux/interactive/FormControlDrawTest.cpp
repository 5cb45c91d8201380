// Form controls drawn onto the real output system from their bound values:
// check marks by state, the image of an image field stretched into its box,
// radios chosen by value and placed at their offsets, the drop-down list's
// chosen text and button, the list box's rows, and text fields' text placed,
// cut to its first line, masked and measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "RecordingOutputSystem.h"
#include "drux/interactive/XPLButton.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLImageField.h"
#include "drux/interactive/XPLListBox.h"
#include "drux/interactive/XPLRadio.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLRichTextField.h"
#include "drux/interactive/XPLTextField.h"
#include "foundation/EosSync.h"

namespace {

using namespace formstest;

// Pixels of the box (x0 <= x < x1, y0 <= y < y1) of exactly the colour.
int CountOf(const ControlPage& page, uint32_t rgb, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (page.At(x, y) == rgb)
                ++count;
        }
    }
    return count;
}

// Runs of dark pixels along the row between x0 and x1.
int DarkRuns(const ControlPage& page, int y, int x0, int x1)
{
    int runs = 0;
    bool dark = false;
    for (int x = x0; x < x1; ++x) {
        const bool now = page.AnyDark(x, y, x + 1, y + 1);
        if (now && !dark)
            ++runs;
        dark = now;
    }
    return runs;
}

// Twice the size, 10 pixels in: a unit (x, y) of a control is the pixel
// (10 + 2x, 10 + 2y).
const __DK_MATRIX kTwice{2, 0, 0, 2, 10, 10};

TEST(FormControlDraw, ACheckBoxsMarkFollowsItsValueExactly)
{
    // The box at (2, 2), 16 units square: pixels 14 to 46.
    struct Case {
        const wchar_t* value;
        int black, grey;  // whether the mark is there in the colour
    };
    const Case cases[] = {
        {L"True", 1, 0}, {L"Neutral", 0, 1}, {L"true", 0, 0}, {L"False", 0, 0}, {L"", 0, 0}, {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? Narrow(c.value) : "no value");
        ControlsDocument controls;
        auto* check = controls.Unit<CXPLCheckBox>(304);
        ASSERT_NE(nullptr, check);
        if (c.value != nullptr)
            controls.SetValue(304, c.value);
        ControlPage page;
        check->Draw(page.System.get(), kTwice, nullptr);
        EXPECT_EQ(c.black != 0, CountOf(page, 0x000000, 17, 17, 43, 43) > 0);
        if (c.grey != 0) {
            EXPECT_GT(CountOf(page, 0x808080, 17, 17, 43, 43), 0);
        }
        if (c.black == 0 && c.grey == 0) {
            EXPECT_EQ(0, CountOf(page, 0x808080, 17, 17, 43, 43));
        }
        // The frame is drawn whatever the value: the white inside of the
        // input box and the control's background around it.
        EXPECT_EQ(0xFFFFFFu, page.At(18, 38));
    }
    // Another on value.
    ControlsDocument controls;
    auto* check = controls.Unit<CXPLCheckBox>(304);
    ASSERT_EQ(0, controls.EditorOf<CXPLCheckBoxEditor>(check)->SetOnValue(L"yes"));
    controls.SetValue(304, L"yes");
    {
        ControlPage page;
        check->Draw(page.System.get(), kTwice, nullptr);
        EXPECT_GT(CountOf(page, 0x000000, 17, 17, 43, 43), 0);
    }
    // An invisible check box draws nothing, not even its frame.
    check->SetInvisible(true);
    ControlPage page;
    check->Draw(page.System.get(), kTwice, nullptr);
    EXPECT_TRUE(page.White());
}

TEST(FormControlDraw, AnImageFieldStretchesItsPictureIntoItsBox)
{
    // A 2 x 2 picture: red, green / blue, white.
    const druxgen::Bytes png = druxgen::RgbPng(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    std::wstring base64;
    {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (size_t i = 0; i < png.size(); i += 3) {
            const uint32_t chunk = (uint32_t(png[i]) << 16) | (i + 1 < png.size() ? uint32_t(png[i + 1]) << 8 : 0) |
                                   (i + 2 < png.size() ? uint32_t(png[i + 2]) : 0);
            base64 += kAlphabet[(chunk >> 18) & 63];
            base64 += kAlphabet[(chunk >> 12) & 63];
            base64 += i + 1 < png.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
            base64 += i + 2 < png.size() ? kAlphabet[chunk & 63] : '=';
        }
    }
    // The box at (2, 2), 56 by 36 units, is the pixels 14 to 126 across and
    // 14 to 86 down; each picture pixel fills a quarter of it.
    struct Probe {
        int x, y;
    };
    const Probe quarters[] = {{42, 32}, {98, 32}, {42, 68}, {98, 68}};
    const uint32_t picture[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    struct Case {
        const char* what;
        std::wstring value;
        bool drawn;
    };
    const Case cases[] = {
        {"a PNG after its type", L"[png]:" + base64, true},
        {"any text before the colon", L"[whatever]:" + base64, true},
        {"no colon", L"[png]" + base64, false},
        {"nothing after it", L"[png]:", false},
        {"no bracket first", L"png]:" + base64, false},
        {"not Base64", L"[png]:%%%%", false},
        {"Base64 of no picture", L"[png]:AAAAAAAA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsDocument controls;
        auto* image = controls.Unit<CXPLImageField>(302);
        ASSERT_NE(nullptr, image);
        controls.SetValue(302, c.value.c_str());
        ControlPage page;
        image->Draw(page.System.get(), kTwice, nullptr);
        for (int i = 0; i < 4; ++i) {
            const uint32_t at = page.At(quarters[i].x, quarters[i].y);
            if (c.drawn)
                EXPECT_EQ(picture[i], at) << i;
            else
                EXPECT_NE(picture[i], at) << i;
        }
        // The control's frame stays: its bevel right of the picture's box,
        // its background (#F0F0FF) where no picture is.
        EXPECT_EQ(0x7F7FBFu, page.At(127, 60));
        EXPECT_EQ(0xFFFFFFu, page.At(130, 60));
        if (!c.drawn) {
            EXPECT_EQ(0xF0F0FFu, page.At(98, 68));
        }
    }
}

TEST(FormControlDraw, RadiosAreOnWhenTheirValueIsTheGroups)
{
    // Radios a, b, b of 16 units at (2 + 26i, 2): their marks' centres are
    // at the pixels (30 + 52i, 30).
    struct Case {
        const wchar_t* value;
        bool on[3];
    };
    const Case cases[] = {
        {L"b", {false, true, true}},
        {L"a", {true, false, false}},
        {L"B", {false, false, false}},
        {L"c", {false, false, false}},
        {nullptr, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? Narrow(c.value) : "no value");
        ControlsDocument controls;
        auto* group = controls.Unit<CXPLRadioGroup>(306);
        ASSERT_NE(nullptr, group);
        if (c.value != nullptr)
            controls.SetValue(306, c.value);
        ControlPage page;
        group->Draw(page.System.get(), kTwice, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.on[i], page.At(30 + 52 * i, 30) == 0x000000) << i;
    }
    // A value read as empty text turns on the radios without a value.
    ControlsDocument controls;
    auto* group = controls.Unit<CXPLRadioGroup>(306);
    ASSERT_EQ(0, controls.EditorOf<CXPLRadioEditor>((*group->Radios)[0])->SetValue(nullptr));
    controls.SetValue(306, L"");
    ControlPage page;
    group->Draw(page.System.get(), kTwice, nullptr);
    EXPECT_EQ(0x000000u, page.At(30, 30));
    EXPECT_NE(0x000000u, page.At(82, 30));
}

TEST(FormControlDraw, ARadiosBoxStandsAtItsOffsetInTheGroup)
{
    // A radio at (10, 20) of a group drawn at the identity: its square box
    // (filled red, framed in blue) begins there.
    ControlsDocument controls(ControlText(
        "<RadioGroup ID=\"1\" Width=\"100\" Height=\"100\" Binding=\"survey:/data/r\"><Caption/>"
        "<Radio ID=\"2\" Width=\"30\" Height=\"30\" UIBoundary=\"0 0 20 20\" Pos=\"10 20\" Value=\"x\" "
        "Shape=\"SolidSquare\"><Caption/><UIBorder Appearance=\"Flat\" LineWidth=\"1\" Color=\"[R #0 #0 #FF]\"/>"
        "<UIBackground><Color Value=\"[R #FF #0 #0]\"/></UIBackground></Radio></RadioGroup>"));
    ASSERT_EQ(0, controls.LoadCode);
    auto* group = controls.Unit<CXPLRadioGroup>(1);
    ASSERT_NE(nullptr, group);
    const __DK_MATRIX identity{1, 0, 0, 1, 0, 0};
    ControlPage page;
    group->Draw(page.System.get(), identity, nullptr);
    EXPECT_EQ(0xFF0000u, page.At(15, 25));
    EXPECT_EQ(0xFF0000u, page.At(28, 38));
    EXPECT_EQ(0xFFFFFFu, page.At(8, 18));
    EXPECT_EQ(0xFFFFFFu, page.At(32, 42));
}

// The drop-down list of the fixture font: items x (a), A (b), AAAA (b) and
// one without a text (e), its input box at (2, 2), 76 by 16 units, framed
// flat with a line of 1.
std::string DropdownText(const char* extra = "")
{
    return ControlText(std::string("<DropdownList ID=\"1\" Width=\"80\" Height=\"20\" Binding=\"survey:/data/d\" "
                                   "UIBoundary=\"2 2 76 16\"") +
                       extra +
                       "><Caption/><Items ItemHeight=\"0\"><Item ItemText=\"x\" ItemValue=\"a\"/><Item ItemText=\"A\" "
                       "ItemValue=\"b\"/><Item ItemText=\"AAAA\" ItemValue=\"b\"/><Item ItemText=\"\" "
                       "ItemValue=\"e\"/></Items><InputFieldBorder Appearance=\"Flat\" LineWidth=\"1\" "
                       "Color=\"[R #0 #0 #0]\"/><InputFieldBackground><Color Value=\"[R #FF #FF #FF]\"/>"
                       "</InputFieldBackground><TextStyle Font=\"Lectra Fixture\" Size=\"10\" "
                       "Color=\"[R #0 #0 #0]\"/></DropdownList>");
}

TEST(FormControlDraw, ADropdownListShowsTheLastItemOfItsValueAndItsButton)
{
    // Four times the size: a unit is 4 pixels.
    const __DK_MATRIX scale{4, 0, 0, 4, 0, 0};
    struct Case {
        const wchar_t* value;
        const wchar_t* shown;
        int glyphs;  // boxes of the fixture font drawn left of the button
    };
    const Case cases[] = {
        {L"b", L"AAAA", 4}, {L"a", L"x", 1}, {L"e", nullptr, 0}, {L"z", nullptr, 0}, {L"B", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.value));
        FieldDocument fields(DropdownText());
        auto* list = fields->Unit<CXPLDropdownList>(1);
        ASSERT_NE(nullptr, list) << fields->LoadCode << " " << ::testing::PrintToString(fields->Codes);
        fields->SetValue(1, c.value);
        const __XPL_CTRL_LISTITEM* selected = list->SelectedItem();
        if (c.shown == nullptr && Narrow(c.value) != "e")
            EXPECT_EQ(nullptr, selected);
        else
            ASSERT_NE(nullptr, selected);
        if (c.shown != nullptr) {
            EXPECT_EQ(std::wstring(c.shown), WideOfText(selected->ItemText));
        }
        ControlPage page(320, 80);
        list->Draw(page.System.get(), scale, nullptr);
        // The text's line: 10 units centred in the box (5 to 15), its
        // glyphs 6 to 13.
        EXPECT_EQ(c.glyphs, DarkRuns(page, 4 * 9, 12, 240));
        // The button: the square of side 15 from (62.5, 2.5), grey 220
        // around a black arrow pointing down, (67.5, 10), (70, 12.5),
        // (72.5, 10).
        EXPECT_EQ(0xDCDCDCu, page.At(4 * 64, 4 * 4));
        EXPECT_EQ(0xDCDCDCu, page.At(4 * 76, 4 * 16));
        EXPECT_EQ(0x000000u, page.At(4 * 70, 4 * 11));
        EXPECT_EQ(0xDCDCDCu, page.At(4 * 70, 4 * 14));
        EXPECT_EQ(0xDCDCDCu, page.At(4 * 66, 4 * 11));
        // The input box's inside is white, its frame black.
        EXPECT_EQ(0xFFFFFFu, page.At(4 * 4, 4 * 14));
    }
}

TEST(FormControlDraw, AListBoxDrawsEveryRowAndKeepsItsItemHeight)
{
    // Items x, AA and AAA (no values) in rows of the text's size, 10 units,
    // from y 3: the rows' middles at 8, 18 and 28 units.
    const char* kList =
        "<ListBox ID=\"1\" Width=\"80\" Height=\"45\" Binding=\"survey:/data/l\" UIBoundary=\"2 2 76 41\"><Caption/>"
        "<Items ItemHeight=\"%s\"><Item ItemText=\"x\"/><Item ItemText=\"AA\"/><Item ItemText=\"AAA\"/></Items>"
        "<TextStyle Font=\"Lectra Fixture\" Size=\"10\" Color=\"[R #0 #0 #0]\"/></ListBox>";
    const __DK_MATRIX scale{4, 0, 0, 4, 0, 0};
    for (const char* height : {"0", "12"}) {
        SCOPED_TRACE(height);
        std::string text(kList);
        text.replace(text.find("%s"), 2, height);
        FieldDocument fields(ControlText(text));
        auto* list = fields->Unit<CXPLListBox>(1);
        ASSERT_NE(nullptr, list);
        ControlPage page(320, 200);
        list->Draw(page.System.get(), scale, nullptr);
        const double row = std::string(height) == "0" ? 10 : 12;
        for (int i = 0; i < 3; ++i) {
            // The line of 10 centred in the row, its glyphs 1 to 8 below
            // the line's top.
            const int middle = static_cast<int>(4 * (3 + row * i + (row - 10) / 2 + 4.5));
            EXPECT_EQ(i + 1, DarkRuns(page, middle, 8, 300)) << i;
        }
        // Drawing leaves the stored height as read.
        EXPECT_EQ(row == 10 ? 0 : 12, list->GetItemHeight());
    }
}

// A text field of the fixture font with its input box (0, 0, 100, 32), so
// that its text box is (1, 1, 99, 31), 30 units high.
std::string FieldText(const std::string& attributes, const std::string& style,
                      const std::string& font = "Lectra Fixture")
{
    return ControlText("<TextField ID=\"1\" Width=\"100\" Height=\"40\" Binding=\"survey:/data/t\" "
                       "UIBoundary=\"0 0 100 32\" " +
                       attributes + "><Caption/><TextStyle " + style +
                       " Font=\"" + font + "\" Size=\"12\" Color=\"[R #0 #0 #0]\"/></TextField>");
}

// The first dark row of the field drawn with the value at four times the
// size; -1 when nothing is drawn.
int TopOfText(const std::string& xml, const wchar_t* value, ControlPage* out = nullptr)
{
    FieldDocument fields(xml);
    auto* field = fields->Unit<CXPLTextField>(1);
    EXPECT_NE(nullptr, field);
    if (field == nullptr)
        return -2;
    if (value != nullptr)
        fields->SetValue(1, value);
    const __DK_MATRIX scale{4, 0, 0, 4, 0, 0};
    ControlPage own(400, 160);
    ControlPage& page = out != nullptr ? *out : own;
    field->Draw(page.System.get(), scale, nullptr);
    return page.FirstDarkRow(0, 0, 400, 160);
}

TEST(FormControlDraw, ATextFieldPlacesItsTextByVAlignWhenItAllFits)
{
    // The glyph A stands 0.7 of the size above the baseline; a line of the
    // size 12 is 12 high, its glyphs' tops 1.2 below the line's: in the box
    // from y 1 a top-aligned A begins at 2.2 units (pixel 8.8).
    const int top = TopOfText(FieldText("", "VAlign=\"Top\""), L"AAA");
    EXPECT_NEAR(9, top, 1);
    EXPECT_EQ(top + 4 * 9, TopOfText(FieldText("", "VAlign=\"Middle\""), L"AAA"));
    EXPECT_EQ(top + 4 * 18, TopOfText(FieldText("", "VAlign=\"Bottom\""), L"AAA"));
    // Three lines of 12 do not fit 30: the box is full (layout result 2)
    // and the text stays at the top whatever VAlign says.
    EXPECT_EQ(top, TopOfText(FieldText("MultipleLine=\"true\"", "VAlign=\"Bottom\""), L"AAA\nAAA\nAAA"));
    // Two lines fit: the bottom of the second is the box's.
    EXPECT_EQ(top + 4 * 6, TopOfText(FieldText("MultipleLine=\"true\"", "VAlign=\"Bottom\""), L"AAA\nAAA"));
    // No value, or none that can be read: no text.
    EXPECT_EQ(-1, TopOfText(FieldText("", "VAlign=\"Top\""), L""));
    EXPECT_EQ(-1, TopOfText(FieldText("", "VAlign=\"Top\""), nullptr));
}

TEST(FormControlDraw, ASingleLineFieldDrawsItsFirstLineOnly)
{
    // Words of three A (18 units, 6 more for a space) in a box 98 wide: the
    // first line holds four of them.
    const wchar_t* kLong = L"AAA AAA AAA AAA AAA AAA AAA AAA AAA AAA";
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi-line" : "single-line");
        ControlPage page(400, 160);
        const int top = TopOfText(FieldText(multi ? "MultipleLine=\"true\"" : "", "VAlign=\"Top\""), kLong, &page);
        EXPECT_NEAR(9, top, 1);
        // The first line's middle and the second's (12 units lower).
        EXPECT_EQ(12, DarkRuns(page, 4 * 5, 0, 400));
        EXPECT_EQ(multi, page.AnyDark(0, 4 * 17, 400, 4 * 21));
    }
}

TEST(FormControlDraw, AnEchoCharFieldShowsOneAsteriskPerCharacter)
{
    // Masked, "a b" draws exactly what "***" draws unmasked, and not what
    // it draws itself.
    const std::string masked = FieldText("EchoChar=\"true\"", "VAlign=\"Top\"", "DejaVu Sans");
    const std::string plain = FieldText("", "VAlign=\"Top\"", "DejaVu Sans");
    ControlPage echo(400, 160);
    ControlPage stars(400, 160);
    ControlPage value(400, 160);
    EXPECT_GE(TopOfText(masked, L"a b", &echo), 0);
    EXPECT_GE(TopOfText(plain, L"***", &stars), 0);
    EXPECT_GE(TopOfText(plain, L"a b", &value), 0);
    EXPECT_TRUE(echo.Pixels == stars.Pixels);
    EXPECT_FALSE(echo.Pixels == value.Pixels);
    // The mask keeps line breaks and leaves the value as it is.
    FieldDocument fields(masked);
    auto* field = fields->Unit<CXPLTextField>(1);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(L"***\n**", WideOfText(field->ShownText(L"abc\nde")));
    fields->SetValue(1, L"secret");
    const wchar_t* read = nullptr;
    ASSERT_EQ(0, field->GetBoundValue(&read));
    EXPECT_EQ(L"secret", Wide(read));
}

TEST(FormControlDraw, MeasureTextHeight)
{
    struct Case {
        const wchar_t* value;
        double limit;
        double height;
    };
    // A unit is a point: the size 12 is 12 units, a line 12 high.
    const Case cases[] = {
        {L"AAA", 1.5, 0},  {L"AAA", 2, 0},       {L"AAA", 0, 14},        {L"AAA", 100, 14},
        {L"", 0, 14},      {L"", 13, 0},         {L"", 14, 14},          {L"AAA\nAAA", 0, 26},
        {nullptr, 0, -1},  // no value to read: its code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.value != nullptr ? Narrow(c.value) : "none") << " " << c.limit);
        FieldDocument fields(FieldText("", ""));
        auto* field = fields->Unit<CXPLTextField>(1);
        ASSERT_NE(nullptr, field);
        if (c.value != nullptr)
            fields->SetValue(1, c.value);
        double height = -5;
        const int rc = field->MeasureTextHeight(c.limit, &height);
        if (c.height < 0) {
            EXPECT_NE(0, rc);
            continue;
        }
        EXPECT_EQ(0, rc);
        EXPECT_NEAR(c.height, height, 1e-6);
    }
}

// An output that notes, at every glyph it is given (a bitmap on screen, an
// outline path when printing), whether the lock is held for writing then.
class LockWatchingOutput : public CRecordingOutputSystem {
public:
    explicit LockWatchingOutput(EosRWLockHandle lock) : m_lock(lock) {}
    void DrawGlyph(const CPKGlyphBitmap* glyph, double x, double y) override
    {
        Note();
        CRecordingOutputSystem::DrawGlyph(glyph, x, y);
    }
    void DrawPath(IDKOutputPath* path, int fill, int stroke) override
    {
        Note();
        CRecordingOutputSystem::DrawPath(path, fill, stroke);
    }
    int Held = 0;
    int Free = 0;

private:
    void Note() { ++(EosRWLockWriterHolds(m_lock) ? Held : Free); }
    EosRWLockHandle m_lock;
};

TEST(FormControlDraw, EveryGlyphOfAFieldIsDrawnUnderTheFontEnginesWriteLock)
{
    const std::string kListBox =
        "<ListBox ID=\"1\" Width=\"80\" Height=\"45\" Binding=\"survey:/data/l\" UIBoundary=\"2 2 76 41\"><Caption/>"
        "<Items ItemHeight=\"0\"><Item ItemText=\"x\"/><Item ItemText=\"AA\"/></Items>"
        "<TextStyle Font=\"Lectra Fixture\" Size=\"10\" Color=\"[R #0 #0 #0]\"/></ListBox>";
    struct Case {
        const char* name;
        std::string xml;
        const wchar_t* value;
    };
    const Case cases[] = {
        {"single-line field", FieldText("", "VAlign=\"Top\""), L"AAA AAA"},
        {"multi-line field", FieldText("MultipleLine=\"true\"", "VAlign=\"Bottom\""), L"AA\nAAA"},
        {"masked field", FieldText("EchoChar=\"true\"", "", "DejaVu Sans"), L"abc"},
        {"list box", ControlText(kListBox), nullptr},
        {"drop-down list", DropdownText(), L"b"},
    };
    for (const Case& c : cases) {
        for (int printing : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << (printing != 0 ? ", printing" : ", on screen"));
            FieldDocument fields(c.xml);
            auto* control = fields->Unit<CXPLControl>(1);
            ASSERT_NE(nullptr, control);
            if (c.value != nullptr)
                fields->SetValue(1, c.value);
            CXPLFontEngine* engine = fields->Book.Context().FontEngine;
            ASSERT_NE(nullptr, engine);
            LockWatchingOutput output(engine->GetLock());
            std::vector<uint8_t> pixels(320 * 200 * 4, 0xFF);
            __DK_BITMAPBUFFER_DEV target;
            target.lWidth = 320;
            target.lHeight = 200;
            target.nKind = kDKPixelKindRGB32;
            target.lStride = 320 * 4;
            target.pbyBuffer = pixels.data();
            ASSERT_EQ(1, output.BeginDevice(1, &target, printing, nullptr, nullptr));
            control->Draw(&output, __DK_MATRIX{4, 0, 0, 4, 0, 0}, nullptr);
            output.EndDevice();
            EXPECT_GT(output.Held, 0);
            EXPECT_EQ(0, output.Free);
            // Nothing is left held.
            EXPECT_FALSE(EosRWLockWriterHolds(engine->GetLock()));
        }
    }
}

TEST(FormControlDraw, ButtonsAndRichTextFields)
{
    ControlsDocument controls;
    // A button draws its frame (its background #D0D0D0) and caption.
    auto* button = controls.Unit<CXPLButton>(300);
    ASSERT_NE(nullptr, button);
    {
        ControlPage page;
        button->Draw(page.System.get(), kTwice, nullptr);
        EXPECT_EQ(0xD0D0D0u, page.At(100, 40));
    }
    // A rich text field draws nothing at all, not even its caption.
    auto* rich = controls.Unit<CXPLRichTextField>(316);
    ASSERT_NE(nullptr, rich);
    controls.SetValue(316, L"text");
    ControlPage page;
    rich->Draw(page.System.get(), kTwice, nullptr);
    EXPECT_TRUE(page.White());
}

}  // namespace
