// The kit's counted start and stop, its folders, book creation and font
// registration. Every test leaves the kit stopped with a good start status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "EpubTestSupport.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EpubKit.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/FontManager.h"

using epubtest::ScratchFolder;
using epubtest::Wide;

namespace {

std::wstring CurrentDirectoryWithSlash()
{
    char buffer[4096];
    EXPECT_NE(nullptr, getcwd(buffer, sizeof buffer));
    std::wstring cwd = Wide(buffer);
    if (cwd.back() != L'/')
        cwd += L'/';
    return cwd;
}

}  // namespace

TEST(EpubKit, NestedStartsKeepTheFirstFolders)
{
    ASSERT_EQ(nullptr, EpubKitGetFontManager());
    EXPECT_EQ(0, EpubKitInitialize(L"/res/first", L"/work/first"));
    CFontManager* manager = EpubKitGetFontManager();
    ASSERT_NE(nullptr, manager);
    // A nested start ignores its folders and answers the first status.
    EXPECT_EQ(0, EpubKitInitialize(L"", nullptr));
    EXPECT_EQ(L"/res/first", std::wstring(EpubKitGetResourceFolder().GetBuffer()));
    EXPECT_EQ(L"/work/first", std::wstring(EpubKitGetWorkingFolder().GetBuffer()));
    EXPECT_EQ(manager, EpubKitGetFontManager());

    // The kit's own manager took the font folder below the resource folder.
    CUnicodeString path;
    const wchar_t* resolved = nullptr;
    const CFontManager::BuiltInFont& builtIn = CFontManager::ResourceFonts().front();
    ASSERT_TRUE(manager->GetFontPath(builtIn.name, path, &resolved));
    EXPECT_EQ(std::wstring(L"/res/first/Resource/Font/") + builtIn.file, path.GetBuffer());

    // One stop after two starts frees nothing; the second frees everything.
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(manager, EpubKitGetFontManager());
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(nullptr, EpubKitGetFontManager());
    EXPECT_TRUE(EpubKitGetResourceFolder().IsEmpty());
    EXPECT_TRUE(EpubKitGetWorkingFolder().IsEmpty());
}

// An empty or missing resource folder is the current directory with a
// trailing "/"; an empty working folder is none.
TEST(EpubKit, FolderDefaults)
{
    for (const wchar_t* resource : {static_cast<const wchar_t*>(nullptr), L""}) {
        EXPECT_EQ(0, EpubKitInitialize(resource, L""));
        EXPECT_EQ(CurrentDirectoryWithSlash(), EpubKitGetResourceFolder().GetBuffer());
        EXPECT_TRUE(EpubKitGetWorkingFolder().IsEmpty());
        EXPECT_EQ(0, EpubKitTerminate());
    }
    CUnicodeString folder;
    EXPECT_TRUE(SetKitFolder(folder, L"relative/folder"));
    EXPECT_EQ(L"relative/folder", std::wstring(folder.GetBuffer()));
}

// A start whose resource folder cannot be had fails; the failure outlives
// the stop, so books cannot be created until a later first start succeeds,
// while fonts still register as long as the count is up.
TEST(EpubKit, FailedStartIsSticky)
{
    char home[4096];
    ASSERT_NE(nullptr, getcwd(home, sizeof home));
    {
        ScratchFolder gone;
        ASSERT_EQ(0, chdir(gone.Path().c_str()));
    }
    // The current directory no longer exists: there is no folder to take.
    EXPECT_EQ(1, EpubKitInitialize(nullptr, nullptr));
    ASSERT_EQ(0, chdir(home));
    // Nor is there one for the layout library.
    EXPECT_EQ(0, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(nullptr, EpubKitCreateBook(epubtest::FixtureW("basic.epub").c_str()));
    EXPECT_EQ(0, EpubKitRegisterFont(L"Reader Sans", L"/fonts/reader-sans.ttf"));
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(nullptr, EpubKitCreateBook(L"/books/a.epub"));

    EXPECT_EQ(0, EpubKitInitialize(L"/res/", nullptr));
    IEPKBook* book = EpubKitCreateBook(L"/books/a.epub");
    ASSERT_NE(nullptr, book);
    EXPECT_EQ(L"/books/a.epub", std::wstring(static_cast<CEPKBook*>(book)->GetPath()));
    EXPECT_EQ(nullptr, EpubKitReleaseBook(book));
    EXPECT_EQ(0, EpubKitTerminate());
    // The status is kept after the stop: a book can still be made.
    book = EpubKitCreateBook(nullptr);
    ASSERT_NE(nullptr, book);
    EXPECT_EQ(nullptr, static_cast<CEPKBook*>(book)->GetPath());
    EXPECT_EQ(nullptr, EpubKitReleaseBook(book));
    EXPECT_EQ(nullptr, EpubKitReleaseBook(nullptr));
}

TEST(EpubKit, RegistersFonts)
{
    EXPECT_EQ(10, EpubKitRegisterFont(L"Reader Sans", L"/fonts/a.ttf"));
    ASSERT_EQ(0, EpubKitInitialize(L"/res/", nullptr));
    EXPECT_EQ(5, EpubKitRegisterFont(nullptr, L"/fonts/a.ttf"));
    EXPECT_EQ(5, EpubKitRegisterFont(L"", L"/fonts/a.ttf"));
    EXPECT_EQ(5, EpubKitRegisterFont(L"Reader Sans", L""));
    EXPECT_EQ(5, EpubKitRegisterFont(L"Reader Sans", nullptr));
    // A name of blanks alone names nothing: the font manager refuses it.
    EXPECT_EQ(52040152, EpubKitRegisterFont(L"   ", L"/fonts/a.ttf"));
    CUnicodeString none;
    EXPECT_FALSE(EpubKitGetFontManager()->GetFontPath(L" ", none, nullptr));

    // The name is kept lower case without blanks; a second registration of
    // the name replaces the path.
    EXPECT_EQ(0, EpubKitRegisterFont(L"Reader Sans", L"/fonts/a.ttf"));
    EXPECT_EQ(0, EpubKitRegisterFont(L"Reader Sans", L"/fonts/b.ttf"));
    CUnicodeString path;
    ASSERT_TRUE(EpubKitGetFontManager()->GetFontPath(L"readersans", path, nullptr));
    EXPECT_EQ(L"/fonts/b.ttf", std::wstring(path.GetBuffer()));
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(10, EpubKitRegisterFont(L"Reader Sans", L"/fonts/a.ttf"));
}

// A stop without a start is refused and counts nothing, so the next start
// is a real one that a single stop undoes (the SDK's shut-down stops every
// kit, also one that was never started).
TEST(EpubKit, StopWithoutStartCountsNothing)
{
    ASSERT_EQ(0, EpubKitGetStartCount());
    EXPECT_EQ(10, EpubKitTerminate());
    EXPECT_EQ(10, EpubKitTerminate());
    EXPECT_EQ(0, EpubKitGetStartCount());
    ASSERT_EQ(0, EpubKitInitialize(L"/res/", nullptr));
    EXPECT_EQ(1, EpubKitGetStartCount());
    EXPECT_NE(nullptr, EpubKitGetFontManager());
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(0, EpubKitGetStartCount());
    EXPECT_EQ(nullptr, EpubKitGetFontManager());
}

// The kit starts the layout library with its first start and releases it
// with its last stop.
TEST(EpubKit, FirstStartAndLastStopReachTheLayoutLibrary)
{
    ASSERT_EQ(0, GetBlockLayoutLibraryStarts());
    ASSERT_EQ(0, EpubKitInitialize(L"/res/", nullptr));
    EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
    ASSERT_EQ(0, EpubKitInitialize(L"/res/", nullptr));
    EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(0, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(10, EpubKitTerminate());
    EXPECT_EQ(0, GetBlockLayoutLibraryStarts());

    // Another user's start of the library outlives the kit's stop.
    ASSERT_EQ(1, InitBlockLayoutLibrary(L"/res/"));
    ASSERT_EQ(0, EpubKitInitialize(L"/res/", nullptr));
    EXPECT_EQ(2, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(0, EpubKitTerminate());
    EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(1, ReleaseBlockLayoutLibrary());
}
