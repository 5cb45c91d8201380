/*
 * Tests the helper that links the layout to the fonts: how it picks a family name for a charset,
 * makes block processors on its font engine and reads image sizes through the decoders. Each test
 * runs on a newly initialised kit with two font files, one Latin and one set as the GB default.
 * The engine starts after the fonts are registered and is released before the kit terminates.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "epub/book/EpubKit.h"
#include "epub/layout/EPKEPubHelper.h"
#include "epub/render/EPKMPFontEngine.h"
#include "render/DecoderStream.h"
#include "render/FontManager.h"
#include "reflow/BlockContentSource.h"
#include "support/EpubLayoutHarness.h"
#include "EpubTestSupport.h"

namespace {

using epubtest::kGBFontPath;
using epubtest::kLatinFontPath;

class EPubHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, EpubKitInitialize(m_resources.PathW().c_str(), nullptr));
        ASSERT_EQ(0, EpubKitRegisterFont(L"Book Sans", kLatinFontPath));
        ASSERT_EQ(0, EpubKitRegisterFont(L"WenQuanYi Zen Hei", kGBFontPath));
        ASSERT_TRUE(EpubKitGetFontManager()->SetDefaultFont(L"WenQuanYi Zen Hei", kFontCharsetGB));
        ASSERT_EQ(0, m_engine.Init());
    }
    void TearDown() override
    {
        m_engine.Release();
        EpubKitTerminate();
    }

    epubtest::ScratchFolder m_resources;
    CEPKMPFontEngine m_engine;
    // Has to be declared after m_engine, whose address it takes; members are destroyed in reverse
    // order, so the helper goes first.
    CEPKEPubHelper m_helper{&m_engine};
};

std::wstring Chosen(CEPKEPubHelper& helper, std::vector<const wchar_t*> names, int32_t charset)
{
    const wchar_t* name = helper.ChooseFontName(names.empty() ? nullptr : names.data(),
                                                int32_t(names.size()), charset);
    // A null answer becomes a visible text, since a wstring must not be built from a null pointer.
    return name ? name : L"(none)";
}

TEST_F(EPubHelperTest, ChoosesTheFirstCandidateWithAFontThenOneNamingAFamilyThenTheDefault)
{
    const std::wstring gbDefault = EpubKitGetFontManager()->GetDefaultFontName(kFontCharsetGB);
    // Without a font file named "serif", the known family wins.
    EXPECT_EQ(L"Book Sans", Chosen(m_helper, {L"serif", L"Book Sans"}, 0));
    // A candidate that contains a known family's name is answered as written.
    const wchar_t* const aliases[] = {L"garamond"};
    ASSERT_TRUE(EpubKitGetFontManager()->RegisterFontInfo(
        FontRegistration{L"Book Serif", aliases, 1, kLatinFontPath, nullptr, kFontStylePlain}));
    // The first name is passed over. The second has no font of its own but contains the alias
    // garamond, and it comes back unchanged, neither as the alias nor as Book Serif.
    EXPECT_EQ(L"garamond pro", Chosen(m_helper, {L"Nowhere", L"garamond pro"}, 0));
    EXPECT_EQ(gbDefault, Chosen(m_helper, {}, kFontCharsetGB));
    EXPECT_EQ(gbDefault, Chosen(m_helper, {L"Nowhere", L""}, kFontCharsetGB));
    // Once "serif" has a file, the list's order decides.
    ASSERT_EQ(0, EpubKitRegisterFont(L"serif", kLatinFontPath));
    // The same list gave Book Sans at the start of the test. This registration has to stay behind
    // that check, which it would otherwise turn around.
    EXPECT_EQ(L"serif", Chosen(m_helper, {L"serif", L"Book Sans"}, 0));
    EXPECT_EQ(L"Book Sans", Chosen(m_helper, {L"Book Sans", L"serif"}, 0));
}

TEST_F(EPubHelperTest, BlockProcessorsNeedTheBooksFontEngine)
{
    // Hands out no pieces: the processors in this test are made and destroyed but never lay
    // anything out.
    auto none = [](void*, ContentItem*) -> int32_t { return 0; };
    IHTMLBlockProcessor* processor = m_helper.CreateBlockProcessor(this, none);
    ASSERT_TRUE(processor);
    EXPECT_EQ(&m_engine, m_helper.GetFontEngine());
    m_helper.DestroyBlockProcessor(processor);
    m_helper.DestroyBlockProcessor(nullptr);

    CEPKEPubHelper without(nullptr);
    EXPECT_EQ(nullptr, without.CreateBlockProcessor(this, none));

    CEPKEPubHelper* made = nullptr;
    ASSERT_EQ(0, CreateEPubHelper(&m_engine, &made));
    ASSERT_TRUE(made);
    EXPECT_EQ(&m_engine, made->GetFontEngine());
    EXPECT_EQ(0, DestroyEPubHelper(made));
    EXPECT_EQ(kEPKHelperBadArgument, DestroyEPubHelper(nullptr));
    EXPECT_EQ(kEPKHelperBadArgument, CreateEPubHelper(&m_engine, nullptr));
}

TEST_F(EPubHelperTest, BlockProcessorsBreakLinesWithTheBooksFontEngine)
{
    reflowtest::BlockContentSource source;
    IHTMLBlockProcessor* processor =
        m_helper.CreateBlockProcessor(&source, &reflowtest::BlockContentSource::Callback);
    ASSERT_TRUE(processor);
    // Latin words and, in the same Latin font, Chinese characters that the
    // engine measures in the GB default.
    const std::wstring text = L"The quick brown fox jumps over the lazy dog \u6587\u5b57\u6587\u5b57 again";
    source.AddText(text.c_str(), int32_t(text.size()), 16).font = const_cast<wchar_t*>(L"Book Sans");
    // Narrow enough to force line breaks and tall enough for all the lines, so that one call is
    // expected to finish the layout.
    processor->SetRect({0, 0, 150, 1000});
    const uint8_t starts = 1;
    EXPECT_EQ(kVeskLayoutDone, processor->LayoutContinued(&starts, 0));
    std::vector<BlockLine> lines;
    std::vector<BlockItem> items;
    reflowtest::ReadBlockResult(processor->GetLayoutEnumerator(), &lines, &items);
    EXPECT_GE(lines.size(), 3u);
    for (const BlockLine& line : lines) {
        EXPECT_LE(line.right, 150.5);
        EXPECT_GT(line.bottom, line.top);
    }
    m_helper.DestroyBlockProcessor(processor);
}

// A 24-bit bottom-up BMP of the given size, every pixel grey.
std::vector<uint8_t> Bmp(int32_t width, int32_t height)
{
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t pixels = stride * uint32_t(height);
    // The fill covers the header too, so each of its 54 bytes has to be written below, the zero
    // fields included. For 80 by 60 the stride is 240, the pixels take 14400 bytes and the file
    // 14454. A width of 81 would need 243 bytes a row, padded to 244.
    std::vector<uint8_t> out(54 + pixels, 0x80);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = uint8_t(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, uint32_t(out.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, pixels, 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    put(46, 0, 4);
    put(50, 0, 4);
    return out;
}

TEST_F(EPubHelperTest, ImageSizesComeFromTheDecoders)
{
    const std::vector<uint8_t> image = Bmp(80, 60);
    CMemoryDecoderStream stream(image.data(), image.size());
    int32_t width = 0, height = 0;
    ASSERT_EQ(0, m_helper.GetImageSize(&stream, &width, &height));
    EXPECT_EQ(80, width);
    EXPECT_EQ(60, height);

    const std::string junk = "not an image at all, just words";
    CMemoryDecoderStream bad(junk.data(), junk.size());
    // Preset to -1 so that the check below can tell that a refused image leaves the width
    // untouched.
    width = height = -1;
    EXPECT_EQ(1, m_helper.GetImageSize(&bad, &width, &height));
    EXPECT_EQ(-1, width);
    EXPECT_EQ(1, m_helper.GetImageSize(nullptr, &width, &height));
}

}  // namespace
