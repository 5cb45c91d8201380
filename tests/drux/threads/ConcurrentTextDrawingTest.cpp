// Text drawn by two documents on two threads while a third thread changes
// the process-wide default font of charset 0: each document's font engine
// has its own lock, the table of default names has its own mutex, and every
// glyph is drawn whichever default it meets.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../core/KitTestSupport.h"
#include "RecordingOutputSystem.h"
#include "drux/core/XPLDocContext.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLText.h"
#include "render/FontManager.h"

namespace {

using druxtest::KitSession;

void Register(const wchar_t* name, const std::wstring& path, const wchar_t* alias = nullptr)
{
    const wchar_t* aliases[] = {alias};
    FontRegistration r{name, aliases, alias != nullptr ? 1u : 0u, path.c_str(), nullptr, 0};
    ASSERT_NE(0, DruxKitGetFontManager()->RegisterFontInfo(r));
}

// Draws, in fresh documents, a text whose font is missing (so that every
// glyph comes from a default font): the number of glyph bitmaps drawn.
size_t DrawRounds(int rounds)
{
    size_t glyphs = 0;
    for (int round = 0; round < rounds; ++round) {
        CXPLDocContext context{CUnicodeString(L"")};
        context.SetDefaultUnit(0.35277777777777775);
        if (context.EnsureFontEngine() != 0)
            return glyphs;
        CXPLText text;
        text.Context = &context;
        text.FontID = 99;
        text.FontSpec.UnitID = 99;
        text.SetSize(10);
        auto* code = new XPL_TEXTCODE();
        code->x = 1;
        code->y = 12;
        code->Text = L"AB\x4E00";
        text.AppendTextCode(code);

        std::vector<uint8_t> pixels(60 * 30 * 4, 0xFF);
        __DK_BITMAPBUFFER_DEV target;
        target.lWidth = 60;
        target.lHeight = 30;
        target.nKind = kDKPixelKindRGB32;
        target.lStride = 240;
        target.nDPI = 72;
        target.pbyBuffer = pixels.data();
        CRecordingOutputSystem output;
        output.BeginDevice(1, &target, 0, nullptr, nullptr);
        text.Draw(&output, {2, 0, 0, 2, 0, 0});
        glyphs += output.Count("DrawGlyph");
    }
    return glyphs;
}

TEST(ConcurrentTextDrawing, TwoDocumentsDrawWhileAThirdThreadChangesADefaultFont)
{
    KitSession kit;
    const std::string fixture = std::string(LECTRA_TEXT_FONTS) + "/fixture.ttf";
    Register(L"DejaVu Sans", L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", L"Arial");
    Register(L"WenQuanYi Zen Hei", L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", L"SimSun");
    Register(L"Lectra Fixture", std::wstring(fixture.begin(), fixture.end()));

    constexpr int kRounds = 12;
    std::atomic<bool> drawing{true};
    size_t first = 0;
    size_t second = 0;
    std::thread a([&] { first = DrawRounds(kRounds); });
    std::thread b([&] { second = DrawRounds(kRounds); });
    std::thread changer([&] {
        CXPLFontEngine engine;
        if (engine.Init() != 0)
            return;
        for (int i = 0; drawing.load() && i < 2000; ++i) {
            engine.SetDefaultFont(i % 2 == 0 ? L"Lectra Fixture" : L"Arial", 0);
            const wchar_t* name = engine.GetDefaultFontName(0);
            EXPECT_TRUE(name != nullptr && (std::wstring(name) == L"Arial" || std::wstring(name) == L"Lectra Fixture"));
        }
    });
    a.join();
    b.join();
    drawing = false;
    changer.join();

    // Latin letters from whichever charset 0 default was current, the CJK
    // character from the charset 134 default: three glyphs a round.
    EXPECT_EQ(size_t(3 * kRounds), first);
    EXPECT_EQ(size_t(3 * kRounds), second);
    CXPLFontEngine restore;
    restore.SetDefaultFont(L"Arial", 0);
    EXPECT_EQ(std::wstring(L"Arial"), restore.GetDefaultFontName(0));
}

}  // namespace
