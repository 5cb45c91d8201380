// The layout library's entry points: counted starts, the resource folder
// and the language data they hold, and the creation and destruction of the
// three processors, also from two threads at once.
#include "reflow/BlockLayoutLibrary.h"

#include "reflow/LanguageData.h"
#include "reflow/LanguageGuesser.h"
#include "reflow/TextServices.h"
#include "reflow/VeskResourceFolder.h"

#include "FakeFontEngine.h"
#include "ReflowTestSupport.h"
#include "SimpleLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace reflowtest;

namespace {

// Every test leaves the library stopped.
class BlockLayoutLibrary : public testing::Test {
protected:
    // Releases until the call returns 0, which means no start is left. A test that stops early at
    // a failed ASSERT therefore can't pass its starts on to the next one. The folder is then
    // emptied, whatever the test stored in it.
    void TearDown() override {
        while (ReleaseBlockLayoutLibrary()) {
        }
        VeskSetResourceFolder(L"");
    }
};

// An empty result means getcwd failed, for instance because the path doesn't fit the buffer; the
// caller asserts that it isn't empty.
std::wstring CurrentDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? Wide(buffer) : std::wstring();
}

TEST_F(BlockLayoutLibrary, StartsAreCountedAndTheLastStopFreesTheFolder) {
    EXPECT_EQ(1, InitBlockLayoutLibrary(L"/opt/lectra"));
    EXPECT_EQ(1, InitBlockLayoutLibrary(L"/elsewhere"));
    EXPECT_EQ(2, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(L"/opt/lectra/", VeskGetResourceFolder()) << "a later start keeps the first folder";

    EXPECT_EQ(1, ReleaseBlockLayoutLibrary());
    EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(L"/opt/lectra/", VeskGetResourceFolder());
    EXPECT_EQ(1, ReleaseBlockLayoutLibrary());
    EXPECT_EQ(0, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(L"", VeskGetResourceFolder());
    // A stop without a start returns 0, and the count stays at 0 instead of going negative.
    EXPECT_EQ(0, ReleaseBlockLayoutLibrary());
    EXPECT_EQ(0, GetBlockLayoutLibraryStarts());
}

TEST_F(BlockLayoutLibrary, TheFolderEndsInASlashAndDefaultsToTheCurrentDirectory) {
    const std::wstring here = CurrentDirectory();
    ASSERT_FALSE(here.empty());
    struct Case {
        const wchar_t* given;
        std::wstring stored;
    } cases[] = {
        {L"/opt/lectra/resources", L"/opt/lectra/resources/"},
        {L"/opt/lectra/resources/", L"/opt/lectra/resources/"},
        {L"relative", L"relative/"},
        {nullptr, here + L"/"},
        {L"", here + L"/"},
    };
    // Each case starts and stops the library once, so the count is back at 0 before the next.
    // Otherwise the second case would still see the first folder.
    for (const Case& c : cases) {
        EXPECT_EQ(1, InitBlockLayoutLibrary(c.given));
        EXPECT_EQ(c.stored, VeskGetResourceFolder());
        EXPECT_EQ(1, ReleaseBlockLayoutLibrary());
    }
}

TEST_F(BlockLayoutLibrary, TheStartLoadsTheLanguageDataAndTheLastStopReleasesIt) {
    // One guesser serves the whole test. Its answer changes from "en" to "zh" when the data goes,
    // so it depends on the library's present state and not on what was loaded when it was made.
    CLanguageGuesser guesser;
    const wchar_t* english =
        L"The reader turns the pages of the book while the evening light fades over the town.";
    ASSERT_EQ(1, InitBlockLayoutLibrary(BundleFolder().c_str()));
    EXPECT_FALSE(GetLanguageData().trigramModels.empty());
    EXPECT_STREQ("en", guesser.Guess(english));
    // A nested start with no folder must neither reload nor drop the data; the count goes 1, 2, 1,
    // and the guess after the first stop shows that the models are still there.
    ASSERT_EQ(1, InitBlockLayoutLibrary(nullptr));
    ASSERT_EQ(1, ReleaseBlockLayoutLibrary());
    EXPECT_STREQ("en", guesser.Guess(english)) << "still started";
    ASSERT_EQ(1, ReleaseBlockLayoutLibrary());
    EXPECT_TRUE(GetLanguageData().trigramModels.empty());
    // With no models loaded, even plain English text is answered with "zh".
    EXPECT_STREQ("zh", guesser.Guess(english));

    // A folder without data still starts the library.
    ASSERT_EQ(1, InitBlockLayoutLibrary(L"/nonexistent"));
    EXPECT_TRUE(GetLanguageData().trigramModels.empty());
}

TEST_F(BlockLayoutLibrary, DestroyingNothingReturnsZero) {
    EXPECT_EQ(0, DestroySimpleBlockProcessor(nullptr));
    EXPECT_EQ(0, DestroyStreamBlockProcessor(nullptr));
    EXPECT_EQ(0, DestroyHTMLBlockProcessor(nullptr));
}

// Ends the content at the first call, for processors that are created and destroyed without a
// layout.
int32_t NoContent(void*, ContentItem*) { return 0; }

TEST_F(BlockLayoutLibrary, ProcessorsWrapACallersEngineOrOwnTheirOwn) {
    // Declared before the processors that borrow it, and alive until all of them are destroyed.
    // Its release counter is read at the end.
    FakeFontEngine engine;
    int userData = 0;
    const __MP_BOX box = {0, 0, 100, 100};

    ISimpleBlockProcessor* simple = CreateSimpleBlockProcessor(box, kVeskUnitPixel, 72, &engine);
    ASSERT_NE(nullptr, simple);
    EXPECT_EQ(nullptr, simple->GetLayoutEnumerator()) << "no enumerator before the first layout";
    EXPECT_EQ(1, simple->SetFont(1, L"Serif", 10)) << "a caller's engine selects by name";
    EXPECT_EQ(1, DestroySimpleBlockProcessor(simple));

    simple = CreateSimpleBlockProcessor(box, kVeskUnitPixel, 72, nullptr);
    ASSERT_NE(nullptr, simple);
    EXPECT_EQ(0, simple->SetFont(1, L"DejaVu Sans", 10)) << "the own engine selects files only";
    // The refused SetFont left this processor without a font, so the layout ends with code 4 and
    // not with 1, the code for success.
    EXPECT_EQ(4, simple->LayoutText(L"a", 0));
    EXPECT_EQ(1, DestroySimpleBlockProcessor(simple));

    // The casts give both entries the same pointer type, which a braced list in a range-based for
    // needs. The first pass borrows the engine, the second passes null so that the processor makes
    // its own.
    for (IMPFontEngine* given : {static_cast<IMPFontEngine*>(&engine), static_cast<IMPFontEngine*>(nullptr)}) {
        IStreamBlockProcessor* stream =
            CreateStreamBlockProcessor(box, kVeskUnitPixel, 72, &userData, NoContent, given);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(1, DestroyStreamBlockProcessor(stream));
        IHTMLBlockProcessor* html =
            CreateHTMLBlockProcessor(box, kVeskUnitPixel, 72, &userData, NoContent, given);
        ASSERT_NE(nullptr, html);
        EXPECT_EQ(1, DestroyHTMLBlockProcessor(html));
    }
    EXPECT_EQ(0, engine.releases) << "a caller's engine stays the caller's to release";
}

// Two threads create processors with their own engines and lay the same
// text out at the same time; both start line breaking through the one
// process-wide index and get the same lines.
TEST_F(BlockLayoutLibrary, ProcessorsMadeOnTwoThreadsAtOnceLayOutAlike) {
    const std::wstring font = Wide(DataPath("VeskPlain.ttf"));
    const std::wstring text = L"A Va a A / 中国。（中国）A Va 1/1 —— a a a A V\n中国中国，中国。";
    // Font and text are shared between the threads but only read. Each thread writes to its own
    // vector through the pointer, so the test itself needs no lock.
    auto work = [&](std::vector<std::wstring>* lines) {
        // Twenty rounds of creating, laying out and destroying give the two threads many chances
        // to overlap.
        for (int round = 0; round < 20; ++round) {
            ISimpleBlockProcessor* p =
                CreateSimpleBlockProcessor({0, 0, 60, 400}, kVeskUnitPixel, 72, nullptr);
            // Leaving early keeps the lines of the last good round, or none if the first round
            // fails; the checks after the joins then see a short or empty list.
            if (!p) return;
            p->SetFontFile(1, font.c_str(), 10);
            p->SetLayoutFlags(kVeskFlagCompressPunctuation);
            // The texts are copied out before the processor goes. Each success overwrites the
            // last, so the final good round is the one compared.
            if (p->LayoutText(text.c_str(), 0) == 1) *lines = LineTexts(p->GetLayoutEnumerator());
            DestroySimpleBlockProcessor(p);
        }
    };
    std::vector<std::wstring> first, second;
    std::thread one(work, &first);
    std::thread two(work, &second);
    // Both threads must have ended before the vectors are read.
    one.join();
    two.join();
    // Without this check two empty results would compare equal and the test would pass with
    // nothing laid out.
    EXPECT_GT(first.size(), 3u);
    EXPECT_EQ(first, second);
}

}  // namespace
