// File kinds from names, and the folders and paths they get.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "shared/AppFolders.h"
#include "shared/FileKinds.h"
#include "testkit/Harness.h"

using app::AppFolders;
using app::FileKind;
using app::FileKinds;

// KindOf is checked on the text after the last dot, ignoring case: "a.tar.gz" is judged by "gz"
// and gives other. A name without a dot is itself taken as the extension, so "epub" is an epub
// while "README" is other. Trailing space is ignored ("x.pdf "), and a final dot leaves no
// extension ("name.").
TEST(FileKinds, KindsComeFromTheLastExtensionInAnyCase) {
    struct Case {
        const char* name;
        FileKind kind;
    };
    const Case cases[] = {
        {"book.epub", FileKind::epub},   {"Book.EPUB", FileKind::epub}, {"dir/My.Book.Drux", FileKind::drux},
        {"epub", FileKind::epub},        {"README", FileKind::other},   {"a.tar.gz", FileKind::other},
        {"x.pdf ", FileKind::pdf},       {"font.TTF", FileKind::ttf},   {"a.jpeg", FileKind::other},
        {"cover.jpg", FileKind::jpg},    {"song.mp3", FileKind::mp3},   {"", FileKind::other},
        {"archive.zip", FileKind::zip},  {"name.", FileKind::other},    {"f.woff", FileKind::woff},
    };
    for (const Case& c : cases) EXPECT_EQ(FileKinds::KindOf(c.name), c.kind) << c.name;
}

TEST(FileKinds, GroupsAndNames) {
    struct Case {
        const char* name;
        bool book, font, media;
    };
    // Each row sets all three flags, so a kind that slips into a second group fails too. Pictures,
    // archives and unknown kinds such as "a.doc" belong to none of the groups.
    const Case cases[] = {
        {"a.drux", true, false, false}, {"a.pdf", true, false, false},  {"a.epub", true, false, false},
        {"a.txt", true, false, false},  {"a.jpg", false, false, false}, {"a.png", false, false, false},
        {"a.ttc", false, true, false},  {"a.otf", false, true, false},  {"a.zip", false, false, false},
        {"a.mp4", false, false, true},  {"a.doc", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileKinds::IsKindGroupA(c.name), c.book) << c.name;
        EXPECT_EQ(FileKinds::IsKind6to9(c.name), c.font) << c.name;
        EXPECT_EQ(FileKinds::IsKind11to12(c.name), c.media) << c.name;
    }
    // Only the last extension is removed, and both slash and backslash end a folder part, so
    // "C:\books\a.txt" gives "a".
    EXPECT_EQ(FileKinds::NameWithoutExtension("dir/My.Book.epub"), "My.Book");
    EXPECT_EQ(FileKinds::NameWithoutExtension("C:\\books\\a.txt"), "a");
    EXPECT_EQ(FileKinds::NameWithoutExtension("plain"), "plain");
    // Quotes, angle brackets, the question mark and the bar are dropped and the outer whitespace
    // trimmed, while the space between the words stays.
    EXPECT_EQ(FileKinds::NormalizeName(" \"My <Book>?|' \t"), "My Book");
}

TEST(AppFolders, FilesGoToTheFolderOfTheirKindWhichIsPrepared) {
    plat::test::Harness h;
    auto files = apptest::RegisterFakeServices();
    const std::string documents = h.sandbox().documents();
    const std::string caches = h.sandbox().caches();
    struct Case {
        const char* name;
        std::string folder;  // "" when the name is refused
    };
    const Case cases[] = {
        {"book.drux", documents},  // kind 0: the documents folder itself
        {"x.pdf", caches + "/Downloads"},
        {"b.EPUB", caches + "/Downloads"},
        {"notes.txt", caches + "/Downloads"},
        {"unknown.bin", caches + "/Downloads"},
        {"cover.JPG", documents + "/Images"},
        {"cover.png", documents + "/Images"},
        {"f.ttf", documents + "/Resources/Fonts"},
        {"a.zip", documents + "/Archives"},
        {"m.mp4", caches + "/Media"},
        {"some/dir/../x.epub", caches + "/Downloads"},
        {"..", ""},
        {".hidden.epub", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Emptied for each name, because the check below compares the whole list: one call must
        // prepare exactly one folder.
        files->prepared.clear();
        std::string path = AppFolders::PathForFile(c.name);
        // A refused name gives an empty path and must not prepare a folder either.
        if (c.folder.empty()) {
            EXPECT_EQ(path, "") << c.name;
            EXPECT_TRUE(files->prepared.empty()) << c.name;
            continue;
        }
        // Only the last component of the name counts: "some/dir/../x.epub" ends as x.epub directly
        // in Downloads, so folders within a name cannot change where the file goes.
        EXPECT_EQ(path, plat::fs::join(c.folder, plat::fs::fileName(c.name))) << c.name;
        EXPECT_EQ(files->prepared, std::vector<std::string>{c.folder}) << c.name;
        EXPECT_TRUE(plat::fs::isDirectory(c.folder)) << c.name;
    }
    EXPECT_EQ(AppFolders::PathForName("My Book"), documents + "/Images/My Book.jpg");
    // The folder part goes and the extension becomes png; a name that is not a jpg, like "x.pdf"
    // below, gets the shared placeholder instead.
    EXPECT_EQ(AppFolders::PathForKind1File("covers/c.jpg"), documents + "/Images/c.png");
    EXPECT_EQ(AppFolders::PathForKind1File("x.pdf"), documents + "/Images/placeholder.png");
    EXPECT_EQ(AppFolders::DataPath(), h.sandbox().library() + "/AppData.json");
    EXPECT_EQ(AppFolders::DefaultPath(), caches + "/Downloads/default.epub");
}

TEST(AppFolders, MissingServicesAreAFailureNotACrash) {
    plat::test::Harness h;
    EXPECT_THROW(AppFolders::PathForFile("x.pdf"), std::runtime_error);
    // With the folder service alone registered the call must still throw, since preparing the
    // folder also needs the file service.
    plat::tk::ServiceLocator::registerService<app::FolderService>(std::make_shared<apptest::FakeFolderService>());
    EXPECT_THROW(AppFolders::PathForFile("x.pdf"), std::runtime_error);
}
