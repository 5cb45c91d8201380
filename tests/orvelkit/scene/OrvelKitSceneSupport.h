// Helpers of the scene facade's book tests: the SDK started as an
// application starts it (the kits over the build's resource bundle, the
// layout library and the EPUB kit beside them, the application's database
// handed over, the reader's screen settings), the four books the build's
// samples make (a DRUX book written through the DRUX kit, a PDF from its
// description, a plain-text book and an EPUB of ten chapters), and a book
// opened through the facade into the harness's window, laid out and drawn.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "../AnnotationDatabase.h"
#include "../DocEngineTestSupport.h"
#include "director/CMKDirector.h"
#include "orvelkit/OrvelKit.h"
#include "orvelkit/OrvelKitScene.h"
#include "PdfGen.h"
#include "SampleBook.h"
#include "SceneTestSupport.h"
#include "core/Files.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "support/WholeFile.h"

namespace facadetest {

// The SDK started over the build's bundle in the harness's sandbox, the
// database handed over, the screen's settings set; shut down at the end.
struct FacadeSession {
    explicit FacadeSession(const plat::DeviceProfile& profile)
        : harness(Options(profile)), sdk(LECTRA_BUILD_RESOURCES) {
        EXPECT_TRUE(sdk.started()) << sdk.error();
        database.emplace();
        database->handOver();
        screen = plat::Rect(0, 0, profile.screen.width, profile.screen.height);
        scenetest::SceneApplicationSettings(screen);
        CMKSettingData::sharedSetting()->setAnimationType(0);
    }
    ~FacadeSession() { database.reset(); }
    FacadeSession(const FacadeSession&) = delete;
    FacadeSession& operator=(const FacadeSession&) = delete;

    static plat::test::HarnessOptions Options(const plat::DeviceProfile& profile) {
        plat::test::HarnessOptions options;
        options.profile = profile;
        return options;
    }
    // A path in the sandbox's Documents folder, where the catalogue knows
    // the application's books.
    std::string documents(const std::string& name) { return plat::fs::join(harness.sandbox().documents(), name); }

    plat::test::Harness harness;
    testsupport::StartedSdk sdk;
    std::optional<orveltest::AnnotationDatabase> database;
    plat::Rect screen;
};

inline std::string FacadeReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

// The four books of the build's samples, written into the session's
// Documents folder (the plain-text and EPUB books copied there).
struct FacadeBooks {
    explicit FacadeBooks(FacadeSession& session) {
        std::string error;
        drux = session.documents("sample.drux");
        EXPECT_EQ("", druxgen::WriteFile(lectrarender::SampleBook(&error), orveltest::OrvelWide(drux))) << error;
        pdf = session.documents("sample.pdf");
        std::ofstream(pdf, std::ios::binary)
            << pdfgen::Build(FacadeReadFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.pdfgen"), &error);
        txt = session.documents("sample.txt");
        std::ofstream(txt, std::ios::binary) << FacadeReadFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt");
        epub = session.documents("sample.epub");
        std::ofstream(epub, std::ios::binary) << FacadeReadFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub");
    }
    struct Book {
        std::string path;
        int32_t type;
    };
    std::vector<Book> all() const {
        return {{drux, CMKDocEngine::kDocTypeDRUX},
                {pdf, CMKDocEngine::kDocTypePDF},
                {txt, CMKDocEngine::kDocTypeTXT},
                {epub, CMKDocEngine::kDocTypeEPUB}};
    }
    std::string drux, pdf, txt, epub;
};

// Places the open book's view in the window over the whole screen, lays it
// out and waits (real time, the loop serving) until its first page is
// drawn; false when it is not drawn within ten seconds.
inline bool FacadeShow(FacadeSession& session, OrvelKitScene& facade, scenetest::RecordingApplication& app) {
    auto view = facade.getOrvelKitView();
    if (!view) return false;
    session.harness.window()->addSubview(view);
    facade.setOrvelKitViewFrame(session.screen);
    const int before = app.drawings.load();
    facade.updateView();
    return session.harness.runUntil([&] { return app.drawings.load() > before; }, plat::Seconds(10));
}

// The director's scene count (0 without a director).
inline size_t FacadeDirectorScenes() {
    auto director = CMKDirector::existingDirector();
    return director ? director->sceneCount() : 0;
}

}  // namespace facadetest
