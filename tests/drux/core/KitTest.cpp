// The kit's entry points: starts and stops with their folders, the entry
// points before a start, font registration and the shared default font
// names, and the private work folders of package files.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLFileInfo.h"
#include "drux/text/XPLFontEngine.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/FontManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <thread>

namespace {

using namespace druxtest;

std::string Folders()
{
    DruxKitFolders folders;
    DruxKitGetFolders(folders);
    return Text(folders.Resource) + "|" + Text(folders.Working) + "|" + Text(folders.Third);
}

std::string WorkingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) + "/" : std::string();
}

TEST(DruxKit, TheFirstStartsFoldersStayUntilTheLastStop)
{
    struct Case {
        const wchar_t* resource;
        const wchar_t* working;
        const wchar_t* third;
        std::string stored;
    };
    const Case cases[] = {
        {L"/a/res", L"/a/work", nullptr, "/a/res/|/a/work/|/a/work/"},
        {L"/a/res/", L"/a/work/", L"/a/third", "/a/res/|/a/work/|/a/third/"},
        {L"/a/res", nullptr, nullptr, "/a/res/||"},
        {L"/a/res", L"", L"/a/third/", "/a/res/||/a/third/"},
        {nullptr, nullptr, nullptr, WorkingDirectory() + "||"},
        {L"", L"/w", L"", WorkingDirectory() + "|/w/|/w/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(0, DruxKitInitialize(c.resource, c.working, c.third));
        EXPECT_EQ(c.stored, Folders());
        EXPECT_EQ(0, DruxKitInitialize(L"/other", L"/other", L"/other"));
        EXPECT_EQ(c.stored, Folders());
        EXPECT_EQ(2, DruxKitGetStartCount());

        EXPECT_EQ(0, DruxKitTerminate());
        EXPECT_EQ(1, DruxKitGetStartCount());
        EXPECT_EQ(c.stored, Folders());
        EXPECT_EQ(0, DruxKitTerminate());
        EXPECT_EQ(0, DruxKitGetStartCount());
        EXPECT_EQ("||", Folders());
        EXPECT_EQ(kDruxKitNotStarted, DruxKitTerminate());
        EXPECT_EQ(0, DruxKitGetStartCount());
    }
}

TEST(DruxKit, ConcurrentStartsStopsAndFilesKeepOneCount)
{
    KitSession kit;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) {
                EXPECT_EQ(0, DruxKitInitialize(L"/ignored", nullptr, nullptr));
                EXPECT_EQ(0, DruxKitRegisterFont(L"Shared", L"/fonts/shared.ttf"));
                IXEKDRUXFile* file = nullptr;
                EXPECT_EQ(0, DruxKitCreateFile(&file));
                EXPECT_EQ(0, DruxKitReleaseFile(file));
                EXPECT_EQ(0, DruxKitTerminate());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, DruxKitGetStartCount());
    EXPECT_EQ(Narrow(kit.Resources) + "/|" + Narrow(kit.Work) + "/|" + Narrow(kit.Work) + "/", Folders());
}

TEST(DruxKit, EntryPointsBeforeAStart)
{
    IXEKDRUXFile* file = reinterpret_cast<IXEKDRUXFile*>(1);
    EXPECT_EQ(kDruxKitNotStarted, DruxKitCreateFile(&file));
    EXPECT_EQ(nullptr, file);
    EXPECT_EQ(kDruxKitNotStarted, DruxKitRegisterFont(L"Name", L"/fonts/a.ttf"));
    EXPECT_EQ(kDruxKitBadArgument, DruxKitReleaseFile(nullptr));
    EXPECT_EQ(kDruxKitNotStarted, DruxKitTerminate());
    EXPECT_EQ(nullptr, DruxKitGetFontManager());
}

TEST(DruxKit, FilesAreMadeWhileStartedAndReleasedAnyTime)
{
    KitSession kit;
    IXEKDRUXFile* file = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&file));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(file, file->QueryInterface(kXEKIIDDRUXFile));
    EXPECT_EQ(nullptr, file->QueryInterface(kXEKIIDDoc));
    EXPECT_EQ(0, DruxKitReleaseFile(file));

    // A file outlives the kit's stop and is still released.
    ASSERT_EQ(0, DruxKitCreateFile(&file));
    EXPECT_EQ(0, DruxKitTerminate());
    EXPECT_EQ(0, DruxKitReleaseFile(file));
}

TEST(DruxKit, StartAndLastStopReachTheLayoutLibraryAndTheSchemaSets)
{
    {
        KitSession kit;
        EXPECT_EQ(0, DruxKitInitialize(nullptr, nullptr, nullptr));
        EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
        GetSchemaSet(259, 16)->GetMainEntrySchema();
        EXPECT_LT(0u, XPLSchemaRegistry::Instance().GetSetCount());
        EXPECT_EQ(0, DruxKitTerminate());
        EXPECT_EQ(1, GetBlockLayoutLibraryStarts());
    }
    EXPECT_EQ(0, GetBlockLayoutLibraryStarts());
    EXPECT_EQ(0u, XPLSchemaRegistry::Instance().GetSetCount());
}

TEST(DruxKit, FontsAreRegisteredByNameAndPath)
{
    KitSession kit;
    CFontManager* fonts = DruxKitGetFontManager();
    ASSERT_NE(nullptr, fonts);
    // The bundle's own fonts are known from its font folder.
    CUnicodeString bundled;
    ASSERT_EQ(1, fonts->GetFontPath(L"DejaVu Sans", bundled, nullptr));
    EXPECT_EQ(Narrow(kit.Resources) + "/Resource/Font/DejaVuSans.ttf", Text(bundled));

    const struct {
        const wchar_t* name;
        const wchar_t* path;
    } refused[] = {{L"", L"/f/a.ttf"}, {nullptr, L"/f/a.ttf"}, {L"Refused", L""}, {L"Refused", nullptr}};
    CUnicodeString path;
    for (const auto& r : refused) {
        EXPECT_EQ(kDruxKitBadArgument, DruxKitRegisterFont(r.name, r.path));
        EXPECT_EQ(0, fonts->GetFontPath(r.name, path, nullptr));
    }
    EXPECT_EQ(0, fonts->GetFontPath(L"Refused", path, nullptr));

    EXPECT_EQ(0, DruxKitRegisterFont(L"DefaultAnsiFontName", L"/fonts/sans.ttf"));
    ASSERT_EQ(1, fonts->GetFontPath(L"default ansi fontname", path, nullptr));
    EXPECT_EQ("/fonts/sans.ttf", Text(path));
}

TEST(DruxKit, DefaultFontNamesAreSharedAndChangeOnlyToKnownFonts)
{
    KitSession kit;
    CXPLFontEngine engine;
    ASSERT_EQ(0, DruxKitRegisterFont(L"DefaultGBKFontName", L"/fonts/cjk.ttc"));
    ASSERT_EQ(0, DruxKitRegisterFont(L"SimSun", L"/fonts/simsun.ttc"));
    EXPECT_EQ(std::wstring(L"Arial"), engine.GetDefaultFontName(0));
    EXPECT_EQ(std::wstring(L"SimSun"), engine.GetDefaultFontName(134));
    EXPECT_EQ(std::wstring(L"MingLiu"), engine.GetDefaultFontName(136));
    // Other charsets are the kit's font manager's.
    const wchar_t* japanese = DruxKitGetFontManager()->GetDefaultFontName(128);
    ASSERT_NE(nullptr, japanese);
    EXPECT_EQ(std::wstring(japanese), engine.GetDefaultFontName(128));

    engine.SetDefaultFont(L"NoSuchFont", 134);
    engine.SetDefaultFont(L"DefaultGBKFontName", 128);
    EXPECT_EQ(std::wstring(L"SimSun"), engine.GetDefaultFontName(134));
    EXPECT_EQ(std::wstring(japanese), engine.GetDefaultFontName(128));

    const wchar_t* before = engine.GetDefaultFontName(134);
    engine.SetDefaultFont(L"DefaultGBKFontName", 134);
    CXPLFontEngine other;
    EXPECT_EQ(std::wstring(L"DefaultGBKFontName"), other.GetDefaultFontName(134));
    // A name handed out before stays readable.
    EXPECT_EQ(std::wstring(L"SimSun"), before);
    engine.SetDefaultFont(L"SimSun", 134);
    EXPECT_EQ(std::wstring(L"SimSun"), engine.GetDefaultFontName(134));
}

TEST(XPLTempFilePath, MakesAPrivateFolderInTheGivenOrTheSystemFolder)
{
    TempDir dir;
    CUnicodeString path;
    // With or without a closing "/", the folder and the name are joined by
    // one.
    for (const std::wstring& folder : {dir.WFile(""), Wide(dir.Path())}) {
        CUnicodeString each;
        ASSERT_EQ(0, XPLGetTempFilePath(CUnicodeString(folder.c_str()), each));
        const std::string made = Text(each);
        EXPECT_EQ(0u, made.find(dir.File("~DRUX"))) << made;
        EXPECT_EQ(dir.File("~DRUX").size() + 6, made.size()) << made;
        struct stat info = {};
        ASSERT_EQ(0, stat(made.c_str(), &info));
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(0700u, info.st_mode & 0777);
    }
    ASSERT_EQ(0, XPLGetTempFilePath(CUnicodeString(dir.WFile("").c_str()), path));
    const std::string made = Text(path);

    CUnicodeString second;
    ASSERT_EQ(0, XPLGetTempFilePath(CUnicodeString(dir.WFile("").c_str()), second));
    EXPECT_NE(made, Text(second));

    wchar_t system[1024];
    ASSERT_LT(0, EosGetTempDirectory(1024, system));
    CUnicodeString inSystem;
    ASSERT_EQ(0, XPLGetTempFilePath(CUnicodeString(), inSystem));
    EXPECT_EQ(0u, Text(inSystem).find(Narrow(system) + "/~DRUX"));
    EXPECT_TRUE(EosRemoveDirTree(inSystem.GetBuffer()));

    EXPECT_EQ(kXPLTempCreateFailed, XPLGetTempFilePath(CUnicodeString(dir.WFile("missing").c_str()), path));
    EXPECT_TRUE(path.IsEmpty());
    const std::wstring tooLong = L"/" + std::wstring(1020, L'x');
    EXPECT_EQ(kXPLTempFolderName, XPLGetTempFilePath(CUnicodeString(tooLong.c_str()), path));
}

}  // namespace

TEST(XPLAlgorithmType, NamesAndKindsOfTheSevenTypes)
{
    const struct {
        int32_t type;
        int32_t kind;
        const wchar_t* name;  // null: no name, the out string untouched
    } cases[] = {
        {0, 0, nullptr},           {1, 1, L"MD5"},         {2, 1, L"SHA-1"}, {3, 1, L"SHA-256"},
        {4, 2, L"AES-128-CTR"},    {5, 2, L"AES-128-CBC"}, {6, 3, L"ECDSA"}, {7, 3, L"RSA"},
        {8, 0, nullptr},           {-1, 0, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind, XPLGetAlgorithmKind(c.type)) << c.type;
        CUnicodeString name(L"kept");
        EXPECT_EQ(c.name != nullptr ? 1 : 0, XPLGetAlgorithmName(c.type, name)) << c.type;
        EXPECT_EQ(std::wstring(c.name != nullptr ? c.name : L"kept"), std::wstring(name.GetBuffer())) << c.type;
    }
}
