// A page of text fields drawn and measured on one thread while another
// thread draws the same texts as text units of another page of the same
// document: both go through the document's font engine, the fields' layout
// and glyphs under its lock held for writing, as the text units' glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "../core/DocumentTestSupport.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"
#include "render/CPKOutputSystem.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

namespace {

using namespace druxtest;

constexpr int kFormFields = 20;
constexpr int kFormRounds = 6;

// Draws the page into a white bitmap of its own rounds times: the dark
// pixels of the last drawing.
int DrawPageRounds(CXPLPage* page, int rounds, const std::vector<CXPLTextField*>& measured)
{
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    std::vector<uint8_t> pixels(420 * 300 * 4);
    __DK_BITMAPBUFFER_DEV target;
    target.lWidth = 420;
    target.lHeight = 300;
    target.nKind = kDKPixelKindRGB32;
    target.lStride = 420 * 4;
    target.pbyBuffer = pixels.data();
    int dark = 0;
    for (int round = 0; round < rounds; ++round) {
        std::fill(pixels.begin(), pixels.end(), 0xFF);
        if (output->BeginDevice(1, &target, 0, nullptr, nullptr) != 1)
            return -1;
        page->Draw(output.get(), __DK_MATRIX{2, 0, 0, 2, 0, 0}, nullptr, nullptr);
        output->EndDevice();
        for (CXPLTextField* field : measured) {
            double height = 0;
            if (field->MeasureTextHeight(0, &height) != 0 || height <= 0)
                return -1;
        }
        dark = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            dark += pixels[i] < 0x80 && pixels[i + 1] < 0x80 && pixels[i + 2] < 0x80 ? 1 : 0;
    }
    return dark;
}

TEST(ConcurrentFormFields, FieldsAndTextUnitsOfOneDocumentDrawOnTwoThreads)
{
    OpenedBook book(druxgen::FormFieldsBook(kFormFields));
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(0, DruxKitRegisterFont(L"DejaVu Sans", L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    CXPLPage* fields = book.Face->LoadPage(1);
    CXPLPage* texts = book.Face->LoadPage(2);
    ASSERT_NE(nullptr, fields);
    ASSERT_NE(nullptr, texts);
    ASSERT_EQ(0, fields->Load(2));
    ASSERT_EQ(0, texts->Load(2));
    std::vector<CXPLTextField*> measured;
    CXPLGraphicUnitEnumerator walk(fields->Content->Layers);
    while (walk.MoveNext()) {
        if (auto* field = dynamic_cast<CXPLTextField*>(static_cast<CXPLGraphicRef*>(walk.Current())->GetUnit()))
            measured.push_back(field);
    }
    ASSERT_EQ(static_cast<size_t>(kFormFields), measured.size());

    std::atomic<int> fieldsDark{0};
    std::atomic<int> textsDark{0};
    std::thread a([&] { fieldsDark = DrawPageRounds(fields, kFormRounds, measured); });
    std::thread b([&] { textsDark = DrawPageRounds(texts, kFormRounds, {}); });
    a.join();
    b.join();
    // Both pages show their texts, and about as much of them.
    EXPECT_GT(fieldsDark.load(), 0);
    EXPECT_GT(textsDark.load(), 0);
    EXPECT_LT(fieldsDark.load(), 2 * textsDark.load());
    EXPECT_LT(textsDark.load(), 2 * fieldsDark.load());
    book.Face->ReleasePage(fields);
    book.Face->ReleasePage(texts);
}

}  // namespace
