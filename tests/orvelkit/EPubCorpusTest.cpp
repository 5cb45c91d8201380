// Every EPUB book of the shared corpus through the SDK's engine as the
// reader opens one on the phone's page: it opens through the factory,
// builds its table of contents and draws a first page that holds ink. A
// book whose chapter documents are all missing from its container (one of
// the corpus has only its package, styles and navigation map) opens and
// has its contents, but no page: the engine draws nothing rather than an
// empty page.
#include <gtest/gtest.h>

#include <filesystem>

#include "EPubTestSupport.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/render/EPKPage.h"

namespace {

using orvelepub::EPubPage;
using orvelepub::EPubWorld;

TEST(EPubCorpus, EveryBookOpensBuildsItsContentsAndDrawsAFirstPage) {
    const std::filesystem::path folder = LECTRA_EPUB_CORPUS;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    EPubWorld world(plat::DeviceProfile::phone667());
    int books = 0, drawnBooks = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".epub") continue;
        ++books;
        SCOPED_TRACE(file.path().filename().string());
        auto engine = std::dynamic_pointer_cast<CMKEPubEngine>(
            CMKDocEngine::createEngineWithType(CMKDocEngine::kDocTypeEPUB));
        ASSERT_NE(nullptr, engine);
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(plat::str::fromUtf8(file.path().string())));
        EXPECT_GT(engine->nTotalPageNumber(), 0u);
        engine->getOutlineInBackground();
        EXPECT_EQ(CMKDocEngine::kOutlineBuilt, engine->eGenerateOutLine());
        EXPECT_NE(nullptr, engine->getOutline());

        int64_t width = 0, height = 0;
        auto pixels = engine->getPageImageBytesToWidthToHeight(EPubPage(1, 1, {375, 667}), &width, &height);
        if (!pixels) {
            // The kit has no page of any chapter either.
            engine->epubStrategy()->applyLayoutForSize({375, 667});
            for (int32_t chapter = 1; chapter <= static_cast<int32_t>(engine->nTotalPageNumber()); ++chapter) {
                IEPKChapter* found = engine->book()->GetChapter(chapter);
                ASSERT_NE(nullptr, found) << chapter;
                IEPKPage* first = found->GetPageByNumber(1, nullptr);
                EXPECT_EQ(nullptr, first) << chapter;
                if (first) found->ReleasePage(first);
            }
            EXPECT_TRUE(engine->closeBook());
            continue;
        }
        ++drawnBooks;
        ASSERT_EQ(750, width);
        ASSERT_EQ(1334, height);
        // Ink: pixels other than the background the top left corner shows.
        const uint8_t* bytes = pixels.get();
        int64_t ink = 0;
        for (int64_t i = 0; i < width * height; ++i)
            ink += bytes[i * 4] != bytes[0] || bytes[i * 4 + 1] != bytes[1] || bytes[i * 4 + 2] != bytes[2];
        EXPECT_GT(ink, 100);
        EXPECT_TRUE(engine->closeBook());
    }
    EXPECT_GT(drawnBooks, books / 2);
}

}  // namespace
