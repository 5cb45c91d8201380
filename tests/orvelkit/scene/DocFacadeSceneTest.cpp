// A host lists its library while a book is open on the screen: the covers
// and information of the four sample books, read through the document
// facade, leave the open book where it was and as it was drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvelkit/OrvelKitDoc.h"
#include "orvelkit/OrvelKitDocInfo.h"
#include "OrvelKitSceneSupport.h"
#include "ui/Draw.h"

namespace {

using facadetest::FacadeBooks;
using facadetest::FacadeSession;
using facadetest::FacadeShow;
using scenetest::RecordingApplication;

// One round runs with the first sample book open and one with the third. Page, percent and screen
// picture are taken before the library pass and again after it. A single OrvelKitDoc is reopened
// for each book in turn, so the book open in the scene is also opened a second time.
TEST(DocFacadeScene, CoversOfTheLibraryLeaveTheOpenBookWhereItWas) {
    FacadeSession session(plat::DeviceProfile::tablet());
    FacadeBooks books(session);
    for (const auto& open : {books.all()[0], books.all()[2]}) {
        SCOPED_TRACE(open.path);
        auto facade = OrvelKitScene::create();
        ASSERT_EQ(OrvelKitScene::kOpened, facade->openWithType(plat::str::fromUtf8(open.path), open.type));
        auto app = std::make_shared<RecordingApplication>();
        facade->setDelegate(app);
        ASSERT_TRUE(FacadeShow(session, *facade, *app));
        auto where = plat::Dict::make();
        facade->getCurrentPosition(where);
        auto before = plat::Compositor::snapshot(*session.harness.window(), 1);
        ASSERT_TRUE(before);

        auto doc = OrvelKitDoc::create();
        for (const auto& book : books.all()) {
            SCOPED_TRACE(book.path);
            ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(plat::str::fromUtf8(book.path), book.type));
            EXPECT_TRUE(doc->getCoverWithSize(true, plat::Size{200, 300}));
            doc->getCoverWithSize(false, plat::Size{200, 300});
            EXPECT_TRUE(doc->getDocInfo());
        }
        OrvelKitDoc::destroy(doc);

        auto after = plat::Dict::make();
        facade->getCurrentPosition(after);
        // The fallbacks differ, so a key missing from both dictionaries compares -1 with -2 and
        // fails instead of passing as equal.
        EXPECT_EQ(where->get(kCMKPosPage).toInt(-1), after->get(kCMKPosPage).toInt(-2));
        EXPECT_EQ(where->get(kCMKPosPercent).toDouble(-1), after->get(kCMKPosPercent).toDouble(-2));
        // The count is read before updateView, so the wait ends on a drawing counted after the
        // library pass.
        const int drawings = app->drawings.load();
        facade->updateView();
        ASSERT_TRUE(session.harness.runUntil([&] { return app->drawings.load() > drawings; }, plat::Seconds(10)));
        auto again = plat::Compositor::snapshot(*session.harness.window(), 1);
        ASSERT_TRUE(again);
        const auto seen = scenetest::CompareScreen(*again, *before);
        // Two blank pictures would differ nowhere as well, so some ink is required first.
        EXPECT_GT(seen.ink, 100);
        EXPECT_EQ(0, seen.differ) << "the open book is drawn as before";
        auto view = facade->getOrvelKitView();
        // The view is fetched before the facade is destroyed and then taken off the window, so the
        // next round starts without it.
        OrvelKitScene::destroy(facade);
        if (view) view->removeFromSuperview();
    }
}

}  // namespace
