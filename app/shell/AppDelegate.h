// The platform end of the application's start: finishing the launch (the
// record store started, the catalogue's second connection and its lock
// handed to the reading SDK before any book opens), the life-cycle events,
// the first-launch copy of the bundle's default reading font into
// Documents/Resources/Fonts/Reading and the scan of Documents for books.
// Everything here runs on main.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/Task.h"

namespace app::shell {

class AppDelegate {
public:
    // The bundle and the folder in it that hold the default reading font,
    // and its file name.
    static constexpr std::string_view kResourceBundleName = "OrvelKitResources";
    static constexpr std::string_view kResourceSubPath = "Resource/Font";
    static constexpr std::string_view kReadingFontFileName = "DejaVuSerif.ttf";
    // The folder under Documents where the reading screen points the SDK
    // for the reader's fonts.
    static constexpr std::array<std::string_view, 3> kReadingFontFolder = {"Resources", "Fonts", "Reading"};
    // The book extensions the scan takes, compared exactly, in this order.
    static constexpr std::array<std::string_view, 4> kBookExtensions = {"drux", "pdf", "txt", "epub"};

    // `resumeNotice` is the toolkit's notice to the application that it is
    // active again; none when the toolkit has none.
    explicit AppDelegate(std::function<void()> resumeNotice = {});

    // Starts the record store and hands the catalogue to the SDK; completes
    // true, or fails with the catalogue's error when it cannot be opened.
    plat::Task<bool> FinishLaunchingAsync();
    // Becoming active gives the resume notice.
    void DidBecomeActive();
    // Entering the foreground is swallowed: no resume notice comes of it.
    void WillEnterForeground();
    // Takes the catalogue back from the SDK before it closes.
    void WillTerminate();

    // The font's place in Documents (its folder made when missing) and in
    // the bundle.
    static std::string ReadingFontTarget();
    static std::string ReadingFontSource();
    // Copies the font when no file is at the target; an existing target is
    // never overwritten. False when the copy failed (the reason reported).
    static bool CopyResourceFileOnce();
    // Imports every book directly in Documents into the library and, when
    // there was one, refreshes the library once; answers the books found.
    // No Documents folder: nothing.
    static plat::Task<int> ScanDocumentsForBooksAsync();

private:
    std::function<void()> m_resumeNotice;
};

}  // namespace app::shell
