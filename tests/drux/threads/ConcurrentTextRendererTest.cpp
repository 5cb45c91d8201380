// Two text renderers laying out and drawing on two threads while a third
// thread sets the default font of charset 0 through one of them: each
// renderer has its own font engine, its layouts run under that engine's
// lock, and the default font is set under the same lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../core/KitTestSupport.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "reflow/BlockLayout.h"
#include "render/DKBitmapBuffer.h"

namespace {

using druxtest::KitSession;

const wchar_t kThreadRendererDejaVu[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t kThreadRendererZenHei[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Lays out and draws a page of mixed text, rounds times: the characters
// drawn.
size_t LayOutAndDrawPages(IXEKTextRenderer* renderer, int rounds)
{
    ISimpleBlockProcessor* processor = renderer->GetBlockProcessor();
    std::vector<uint8_t> pixels(160 * 120 * 4);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = 160;
    device.lHeight = 120;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = 160 * 4;
    device.pbyBuffer = pixels.data();
    size_t drawn = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<wchar_t> text;
        std::vector<double> positions;
        {
            CXEKTextRendererLayoutLock hold(renderer);
            processor->SetRect(__MP_BOX{0, 0, 160, 120});
            processor->SetFont(0, L"Arial", 14);
            processor->SetFont(1, L"SimSun", 14);
            // Each page starts a new layout: the lines of the last one go.
            if (ILayoutEnumerator* previous = processor->GetLayoutEnumerator())
                previous->Clear();
            processor->LayoutText(L"Pages \x7FFB\x9875 turn \x4E66\x9875 by page.", 0);
            ISimpleBlockLayoutEnumerator* items = processor->GetLayoutEnumerator();
            if (items == nullptr)
                return drawn;
            items->Reset();
            while (items->NextItem()) {
                __MP_CHARINFO info;
                items->GetItem(&info);
                if (!info.bVisible)
                    continue;
                text.push_back(wchar_t(info.nChar));
                positions.push_back(info.dX);
                positions.push_back(info.dY);
            }
        }
        text.push_back(0);
        std::fill(pixels.begin(), pixels.end(), 0xFF);
        if (renderer->BeginRender(1, &device, nullptr, 8) != 0)
            return drawn;
        renderer->SetTextColor({255, 0, 0, 0});
        renderer->DrawChars(text.data(), positions.data(), -1);
        renderer->EndRender();
        drawn += text.size() - 1;
    }
    return drawn;
}

TEST(TextRendererThreads, TwoRenderersDrawWhileADefaultFontChanges)
{
    KitSession kit;
    ASSERT_EQ(0, DruxKitRegisterFont(L"Arial", kThreadRendererDejaVu));
    ASSERT_EQ(0, DruxKitRegisterFont(L"SimSun", kThreadRendererZenHei));
    ASSERT_EQ(0, DruxKitRegisterFont(L"Lectra Sans", kThreadRendererDejaVu));
    IXEKTextRenderer* first = nullptr;
    IXEKTextRenderer* second = nullptr;
    ASSERT_EQ(0, DruxKitCreateTextRenderer(&first));
    ASSERT_EQ(0, DruxKitCreateTextRenderer(&second));

    std::atomic<bool> done{false};
    size_t drawnFirst = 0;
    size_t drawnSecond = 0;
    std::thread a([&] { drawnFirst = LayOutAndDrawPages(first, 20); });
    std::thread b([&] { drawnSecond = LayOutAndDrawPages(second, 20); });
    std::thread c([&] {
        int turn = 0;
        while (!done.load()) {
            EXPECT_EQ(0, first->SetDefaultFont(turn++ % 2 == 0 ? L"Lectra Sans" : L"Arial", 0));
            std::this_thread::yield();
        }
    });
    a.join();
    b.join();
    done = true;
    c.join();
    EXPECT_EQ(0, first->SetDefaultFont(L"Arial", 0));
    // Twenty visible characters a page (the spaces are not drawn).
    EXPECT_EQ(20u * 20, drawnFirst);
    EXPECT_EQ(drawnFirst, drawnSecond);
    EXPECT_EQ(0, DruxKitReleaseTextRenderer(first));
    EXPECT_EQ(0, DruxKitReleaseTextRenderer(second));
}

}  // namespace
