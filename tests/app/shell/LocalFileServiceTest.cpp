// The local file service in the test's sandbox: paths relative to the two
// roots (agreeing with the SDK's relative form), images shrunk and stored,
// streams, the size and clearing of the cache over catalogue rows, and the
// refusal of every path outside the sandbox.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../shared/AppTestSupport.h"
#include "annotations/CMKDataBase.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "shared/CatalogueDatabase.h"
#include "shared/ContentService.h"
#include "shared/LibraryService.h"
#include "shared/StorageRoots.h"
#include "shell/CoverImages.h"
#include "shell/LocalFileService.h"
#include "testkit/Harness.h"
#include "tk/FilePicker.h"
#include "tk/ServiceLocator.h"
#include "ui/Draw.h"

namespace {

using app::FileInfo;
using app::shell::LocalFileService;
using apptest::AwaitTask;

std::string Documents() { return plat::Sandbox::current().documents(); }
std::string Caches() { return plat::Sandbox::current().caches(); }

void Write(const std::string& path, const std::string& bytes) {
    plat::fs::createDirectories(plat::fs::parent(path));
    ASSERT_TRUE(plat::fs::writeAtomic(path, bytes));
}

void WriteImage(const std::string& path, int width, int height) {
    plat::fs::createDirectories(plat::fs::parent(path));
    ASSERT_TRUE(plat::Image::solid(width, height, plat::Color::rgba(0.2, 0.4, 0.6))->writePng(path));
}

plat::Size ImageSize(const std::string& path) {
    auto image = plat::Image::fromFile(path);
    return image ? plat::Size{double(image->pixelWidth()), double(image->pixelHeight())} : plat::Size{-1, -1};
}

// The real services the library needs: this file service, the storage
// roots as folder service, and a document that reads nothing.
struct ServicesFixture {
    ServicesFixture() {
        files = std::make_shared<LocalFileService>();
        plat::tk::ServiceLocator::registerService<app::FileService>(files);
        plat::tk::ServiceLocator::registerService<app::FolderService>(std::make_shared<app::StorageRoots>());
        plat::tk::ServiceLocator::registerService<app::DocumentService>(std::make_shared<apptest::FakeDocumentService>());
    }
    // A row as the cache operations read it.
    static void AddRow(plat::test::Harness& h, const std::string& name, const std::string& filePath,
                       const std::string& coverPath, int32_t storageKind, int32_t state) {
        FileInfo row;
        row.BookName = name;
        row.FilePath = filePath;
        row.CoverPath = coverPath;
        row.StorageKind = storageKind;
        row.State = state;
        AwaitTask(h, app::CatalogueDatabase::Instance()->SaveFileAsync(row));
    }
    std::shared_ptr<LocalFileService> files;
};

TEST(LocalFileServiceTest, RelativeAndAbsolutePathsStripOnlyALeadingRoot) {
    plat::test::Harness h;
    Write(Documents() + "/a.epub", "a");
    Write(Caches() + "/Books/c.pdf", "c");
    const std::string outsideFolder = plat::fs::parent(h.sandbox().root()) + "/elsewhere";
    const std::string outside = outsideFolder + "/b.epub";
    Write(outside, "b");
    // A file whose path holds the Documents root, but not at its start.
    const std::string nested = outsideFolder + Documents() + "/n.epub";
    Write(nested, "n");

    struct Case {
        std::string path;
        bool inCaches;
        std::string relative;
    } cases[] = {
        {Documents() + "/a.epub", false, "a.epub"},              // a bare name
        {Caches() + "/Books/c.pdf", true, "Books/c.pdf"},
        {Documents() + "/missing.epub", false, Documents() + "/missing.epub"},  // no file: unchanged
        {"", false, ""},
        {outside, false, outside},                                 // outside the root: unchanged
        {nested, false, nested},                                   // the root mid-path: unchanged
        {Caches() + "/Books/c.pdf", false, Caches() + "/Books/c.pdf"},  // the other root: unchanged
        {Documents() + "/a.epub", true, Documents() + "/a.epub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.inCaches ? " in caches" : ""));
        EXPECT_EQ(LocalFileService::RelativePath(c.path, c.inCaches), c.relative);
        if (c.relative != c.path) {
            // The form the SDK looks the book up by, and back again.
            EXPECT_EQ(CMKDataBase::getPathRelative(plat::str::fromUtf8(c.path)),
                      plat::str::fromUtf8(c.relative));
            EXPECT_EQ(LocalFileService::AbsolutePath(c.relative, c.inCaches), c.path);
        }
    }
    EXPECT_EQ(LocalFileService::AbsolutePath("", false), "");
    EXPECT_EQ(LocalFileService::AbsoluteInCaches(""), "");
    EXPECT_EQ(LocalFileService::AbsoluteInCaches("Covers/x.png"), Caches() + "/Covers/x.png");
    EXPECT_EQ(LocalFileService::AbsolutePath("../../elsewhere/b.epub", false), "");  // never leaves the root
    EXPECT_EQ(LocalFileService::RelativeToCaches(Caches() + "/Books/c.pdf"), "Books/c.pdf");
}

// A data root kept under a folder named Documents (a home of the reader's
// choosing): the SDK still names a book by the same relative path the
// library stores, cached books included, so their marks are found.
TEST(LocalFileServiceTest, TheSdksRelativeFormHoldsUnderAnOuterFolderNamedDocuments) {
    plat::test::Harness h;
    plat::fs::TempFolder outer("lectra-outer");
    std::string error;
    auto box = plat::Sandbox::open(plat::fs::join(outer.path(), "Documents/Lectra"), &error);
    ASSERT_TRUE(box) << error;
    plat::Env::current().home = box->root();
    Write(Documents() + "/a.epub", "a");
    Write(Caches() + "/Books/c.pdf", "c");
    const struct {
        std::string path;
        bool inCaches;
        std::string relative;
    } cases[] = {
        {Documents() + "/a.epub", false, "a.epub"},
        {Caches() + "/Books/c.pdf", true, "Books/c.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LocalFileService::RelativePath(c.path, c.inCaches), c.relative);
        EXPECT_EQ(CMKDataBase::getPathRelative(plat::str::fromUtf8(c.path)), plat::str::fromUtf8(c.relative));
    }
}

TEST(LocalFileServiceTest, ImagesAreScaledToAWidthAndUnreadableOnesRefused) {
    plat::test::Harness h;
    const std::string wide = Caches() + "/wide.png";
    WriteImage(wide, 1000, 500);
    EXPECT_TRUE(LocalFileService::ScaleImageToWidth(wide, 200));
    EXPECT_EQ(ImageSize(wide).width, 200);
    EXPECT_EQ(ImageSize(wide).height, 100);

    const std::string broken = Caches() + "/broken.png";
    Write(broken, "not a picture");
    const std::string other = Caches() + "/other.png";
    WriteImage(other, 40, 30);
    struct Case {
        std::string path;
        int width;
    } refused[] = {{broken, 200}, {other, 0}, {other, -5}, {Caches() + "/missing.png", 200}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.width));
        EXPECT_FALSE(LocalFileService::ScaleImageToWidth(c.path, c.width));
    }
    EXPECT_EQ(plat::fs::readFile(broken), "not a picture");  // left as it was
    EXPECT_EQ(ImageSize(other).width, 40);
    EXPECT_FALSE(LocalFileService::RecompressImage(broken, 0.5));
    EXPECT_TRUE(LocalFileService::RecompressImage(other, 0.5));
    EXPECT_EQ(ImageSize(other).width, 40);
}

TEST(LocalFileServiceTest, PageValuesAreBase64AndTheSmallImageIs200Wide) {
    plat::test::Harness h;
    const std::string picture = Documents() + "/Images/p.png";
    WriteImage(picture, 1000, 500);
    std::string small = LocalFileService::ReadImageBase64Small(picture);
    auto bytes = plat::codec::base64Decode(small);
    ASSERT_TRUE(bytes);
    auto image = plat::Image::fromData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 200);
    EXPECT_EQ(image->pixelHeight(), 100);
    EXPECT_EQ(ImageSize(picture).width, 1000);  // the file itself is untouched
    EXPECT_EQ(plat::fs::listDirectory(Documents() + "/Images"), std::vector<std::string>{"p.png"});

    Write(Documents() + "/t.txt", "hello");
    EXPECT_EQ(LocalFileService::ReadBase64(Documents() + "/t.txt"), "aGVsbG8=");
    EXPECT_EQ(LocalFileService::ReadText(Documents() + "/t.txt"), "hello");
    EXPECT_EQ(LocalFileService::ReadImageBase64Small(Documents() + "/t.txt"), "");
    for (const std::string& missing : {Documents() + "/none.png", std::string()}) {
        EXPECT_EQ(LocalFileService::ReadBase64(missing), "");
        EXPECT_EQ(LocalFileService::ReadText(missing), "");
        EXPECT_EQ(LocalFileService::ReadImageBase64Small(missing), "");
    }
}

// The small image of each kind of picture: its size (the height in
// proportion, cut to whole pixels, never none), its colours, and the same
// picture as the picture file scaled to 200 in place.
TEST(LocalFileServiceTest, TheSmallImageIsThePictureScaledTo200) {
    plat::test::Harness h;
    const plat::Color blue = plat::Color::rgba(0.2, 0.4, 0.6);
    const plat::Color clear = plat::Color::rgba(1, 0, 0, 0.5);
    struct Case {
        const char* name;
        int width, height;
        plat::Color colour;
        bool jpeg;
        int smallHeight;  // 0: no small image
    } cases[] = {
        {"wide.png", 1000, 500, blue, false, 100},
        {"third.png", 1000, 333, blue, false, 66},  // 66.6
        {"tall.png", 300, 601, blue, false, 400},   // 400.67
        {"line.png", 1000, 1, blue, false, 1},
        {"photo.jpg", 640, 480, blue, true, 150},
        {"glass.png", 300, 600, clear, false, 400},
        {"pair@2x.png", 400, 100, blue, false, 50},
        {"needle.png", 1, 16384, blue, false, 0},  // 3276800 high: more than any picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Documents() + "/Images/" + c.name;
        auto picture = plat::Image::solid(c.width, c.height, c.colour);
        Write(path, c.jpeg ? picture->encodeJpeg(0.9) : picture->encodePng());
        const std::string small = LocalFileService::ReadImageBase64Small(path);
        const std::string copy = Caches() + "/copy-" + c.name;
        Write(copy, *plat::fs::readFile(path));
        const bool scaled = LocalFileService::ScaleImageToWidth(copy, LocalFileService::kSmallImageWidth);
        if (c.smallHeight == 0) {
            EXPECT_EQ(small, "");
            EXPECT_FALSE(scaled);
            continue;
        }
        auto bytes = plat::codec::base64Decode(small);
        ASSERT_TRUE(bytes);
        auto image = plat::Image::fromData(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 200);
        EXPECT_EQ(image->pixelHeight(), c.smallHeight);
        auto source = plat::Image::fromData(*plat::fs::readFile(path));
        ASSERT_TRUE(source);
        const uint32_t colour = source->pixel(0, 0);
        for (auto [x, y] : {std::pair{0, 0}, {100, c.smallHeight / 2}, {199, c.smallHeight - 1}})
            EXPECT_EQ(image->pixel(x, y), colour) << x << "," << y;
        // One scaling: the picture file scaled in place is the same picture.
        ASSERT_TRUE(scaled);
        auto inPlace = plat::Image::fromData(*plat::fs::readFile(copy));
        ASSERT_TRUE(inPlace);
        ASSERT_EQ(inPlace->pixelHeight(), image->pixelHeight());
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                ASSERT_EQ(inPlace->pixel(x, y), image->pixel(x, y)) << x << "," << y;
    }
}

namespace {

// The file's modification time in nanoseconds; -1 without a file.
int64_t FileTimeNs(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

void SetFileTimeNs(const std::string& path, int64_t ns) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// What the page gets for a picture when nothing is kept: the picture
// decoded, redrawn 200 wide and encoded.
std::string ConvertedFromScratch(const std::string& path) {
    auto image = plat::Image::fromFile(path);
    if (!image) return std::string();
    auto small = app::shell::ScaledToWidth(*image, LocalFileService::kSmallImageWidth);
    return small ? plat::codec::base64Encode(small->encodePng()) : std::string();
}

}  // namespace

// The list's small picture of a cover is kept beside the covers and read
// back instead of decoding the full-size cover again, while the cover has
// not been written since; whatever happened to the kept file, the page
// gets the cover's own small picture. Covers that do not convert, and
// pictures elsewhere, keep nothing.
TEST(LocalFileServiceTest, ACoversSmallPictureIsKeptAndFollowsTheCover) {
    plat::test::Harness h;
    const std::string cover = Caches() + "/Covers/book.png";
    const std::string kept = Caches() + "/SmallCovers/book.png";
    EXPECT_EQ(LocalFileService::SmallCoverPath(cover), kept);
    WriteImage(cover, 1000, 500);
    const std::string first = LocalFileService::ReadImageBase64Small(cover);
    EXPECT_EQ(first, ConvertedFromScratch(cover));
    ASSERT_TRUE(plat::fs::isRegularFile(kept));
    EXPECT_EQ(plat::codec::base64Encode(*plat::fs::readFile(kept)), first);
    EXPECT_EQ(FileTimeNs(kept), FileTimeNs(cover));

    // Read back as it is: a kept picture that differs (here one of another
    // colour) is what the list sends while it carries the cover's time.
    auto marked = plat::Image::solid(200, 100, plat::Color::rgba(1, 0, 0))->encodePng();
    ASSERT_TRUE(plat::fs::writeAtomic(kept, marked));
    SetFileTimeNs(kept, FileTimeNs(cover));
    EXPECT_EQ(LocalFileService::ReadImageBase64Small(cover), plat::codec::base64Encode(marked));

    // Made again from the cover: a cover written since (later or earlier
    // than the kept picture), a kept file that is gone, damaged or of
    // another width.
    const struct {
        const char* what;
        int coverWidth, coverHeight;  // 0: the cover stays
        int64_t coverTimeShift;       // ns added to the rewritten cover's time, so that it differs
        const char* keptBytes;        // nullptr: the kept file removed; "": left
        int keptWidth;                // a kept picture of this width instead; 0 none
    } cases[] = {
        {"cover rewritten", 600, 300, 1'000'000'000, "", 0},
        {"cover restored with an older time", 800, 200, -5'000'000'000, "", 0},
        {"kept file removed", 0, 0, 0, nullptr, 0},
        {"kept file damaged", 0, 0, 0, "\x89PNG\r\n\x1a\n garbage", 0},
        {"kept picture of another width", 0, 0, 0, "", 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(LocalFileService::ReadImageBase64Small(cover).empty());
        if (c.coverWidth) {
            auto picture = plat::Image::solid(c.coverWidth, c.coverHeight, plat::Color::rgba(0.1, 0.7, 0.3));
            ASSERT_TRUE(plat::fs::writeAtomic(cover, picture->encodePng()));
            SetFileTimeNs(cover, FileTimeNs(cover) + c.coverTimeShift);
        }
        if (!c.keptBytes) { ASSERT_TRUE(plat::fs::remove(kept)); }
        const int64_t coverTime = FileTimeNs(cover);
        if (c.keptBytes && *c.keptBytes) { ASSERT_TRUE(plat::fs::writeAtomic(kept, c.keptBytes)); }
        if (c.keptWidth) {
            ASSERT_TRUE(plat::Image::solid(c.keptWidth, 60, plat::Color::rgba(1, 0, 0))->writePng(kept));
        }
        if ((c.keptBytes && *c.keptBytes) || c.keptWidth) SetFileTimeNs(kept, coverTime);
        EXPECT_EQ(LocalFileService::ReadImageBase64Small(cover), ConvertedFromScratch(cover));
        EXPECT_EQ(plat::codec::base64Encode(plat::fs::readFile(kept).value_or("")), ConvertedFromScratch(cover));
        EXPECT_EQ(FileTimeNs(kept), coverTime);
    }

    // A cover that no longer converts gives nothing and leaves no kept
    // picture; nor does a missing cover.
    Write(cover, "not a picture");
    EXPECT_EQ(LocalFileService::ReadImageBase64Small(cover), "");
    EXPECT_FALSE(plat::fs::exists(kept));
    WriteImage(cover, 1, 16384);  // no 200-wide picture of it fits
    EXPECT_EQ(LocalFileService::ReadImageBase64Small(cover), "");
    EXPECT_FALSE(plat::fs::exists(kept));
    ASSERT_TRUE(plat::fs::remove(cover));
    EXPECT_EQ(LocalFileService::ReadImageBase64Small(cover), "");
    EXPECT_FALSE(plat::fs::exists(kept));

    // Pictures that are not stored covers keep nothing.
    for (const std::string& picture : {Documents() + "/Images/p.png", Caches() + "/Covers/deeper/p.png",
                                       Caches() + "/Files/p.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(LocalFileService::SmallCoverPath(picture), "");
        WriteImage(picture, 1000, 500);
        EXPECT_EQ(LocalFileService::ReadImageBase64Small(picture), ConvertedFromScratch(picture));
    }
    EXPECT_TRUE(plat::fs::listDirectory(Caches() + "/SmallCovers").empty());

    // A folder of kept pictures that leads outside the sandbox gets nothing
    // written, and the page still gets the picture.
    const std::string outside = plat::fs::parent(h.sandbox().root()) + "/outside-small";
    ASSERT_TRUE(plat::fs::createDirectories(outside, 0755));
    ASSERT_TRUE(plat::fs::remove(Caches() + "/SmallCovers"));
    ASSERT_TRUE(plat::fs::symlink(outside, Caches() + "/SmallCovers"));
    WriteImage(cover, 1000, 500);
    EXPECT_EQ(LocalFileService::ReadImageBase64Small(cover), ConvertedFromScratch(cover));
    EXPECT_TRUE(plat::fs::listDirectory(outside).empty());
}

// A book's deletion through the library takes its cover's kept small
// picture with the cover; another book's stays.
TEST(LocalFileServiceTest, DeletingABookRemovesItsCoversSmallPicture) {
    plat::test::Harness h;
    ServicesFixture f;
    for (const char* name : {"gone", "kept"}) {
        WriteImage(Caches() + "/Covers/" + name + ".png", 1080, 1920);
        Write(Documents() + "/" + name + ".txt", "text");
        ServicesFixture::AddRow(h, name, std::string(name) + ".txt", std::string("Covers/") + name + ".png",
                                app::kStorageDocuments, app::kFilePresent);
        ASSERT_FALSE(f.files->ConvertForPage(f.files->ResolvePath(std::string("Covers/") + name + ".png")).empty());
        ASSERT_TRUE(plat::fs::isRegularFile(Caches() + "/SmallCovers/" + name + ".png"));
    }
    EXPECT_EQ(AwaitTask(h, app::LibraryService::Instance()->DeleteBookAsync("gone")), 1);
    EXPECT_FALSE(plat::fs::exists(Caches() + "/Covers/gone.png"));
    EXPECT_FALSE(plat::fs::exists(Caches() + "/SmallCovers/gone.png"));
    EXPECT_EQ(plat::fs::listDirectory(Caches() + "/SmallCovers"), std::vector<std::string>{"kept.png"});
}

TEST(LocalFileServiceTest, SavedCoversGetFilesOfTheirOwnUnderCaches) {
    plat::test::Harness h;
    LocalFileService files;
    auto make = [](double shade) {
        return std::const_pointer_cast<plat::Image>(plat::Image::solid(30, 40, plat::Color::white(shade)));
    };
    std::string first = files.SaveImage(make(0.5));
    std::string same = files.SaveImage(make(0.5));
    std::string other = files.SaveImage(make(0.1));
    EXPECT_EQ(first.rfind("Covers/", 0), 0u) << first;
    EXPECT_NE(first, same);  // two books, two files, even for one picture
    EXPECT_NE(first, other);
    for (const std::string& location : {first, same, other}) {
        EXPECT_EQ(ImageSize(files.ResolvePath(location)).height, 40) << location;
    }
    EXPECT_EQ(files.SaveImage(nullptr), "");
}

TEST(LocalFileServiceTest, StreamsCreateTruncateAndAppend) {
    plat::test::Harness h;
    const std::string path = Caches() + "/Downloads/part.bin";
    LocalFileService::EnsureDirectory(plat::fs::parent(path));
    EXPECT_TRUE(plat::fs::isDirectory(plat::fs::parent(path)));
    Write(path, "old contents");
    {
        auto stream = LocalFileService::CreateFile(path);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream->Write("new"));
        EXPECT_TRUE(LocalFileService::StreamFinish(*stream));
        EXPECT_TRUE(LocalFileService::StreamClose(*stream));
        EXPECT_FALSE(stream->Write("late"));
    }
    {
        auto stream = LocalFileService::OpenForAppend(path);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream->Write("+more"));
    }
    EXPECT_EQ(plat::fs::readFile(path), "new+more");
    EXPECT_EQ(LocalFileService::Size(path), 8);
    EXPECT_FALSE(LocalFileService::CreateFile(Caches() + "/Downloads"));  // a folder
    EXPECT_FALSE(LocalFileService::CreateFile(Caches() + "/no/such/folder/x"));
}

TEST(LocalFileServiceTest, CompressedCopiesUnpackToTheFile) {
    plat::test::Harness h;
    const std::string empty = Caches() + "/empty.log";
    const std::string text = Caches() + "/report.log";
    Write(empty, "");
    Write(text, std::string(5000, 'r') + "end");
    for (const std::string& path : {empty, text}) {
        auto packed = LocalFileService::CompressFile(path);
        ASSERT_TRUE(packed) << path;
        EXPECT_FALSE(packed->empty());  // an empty file still has the framing
        EXPECT_EQ(plat::codec::gunzip(*packed), plat::fs::readFile(path));
    }
    EXPECT_FALSE(LocalFileService::CompressFile(Caches() + "/missing.log"));
}

TEST(LocalFileServiceTest, TheBundlesResourceIsCopiedOnceAndNeverWritten) {
    plat::test::Harness h;
    const std::string resources = h.outputFolder() + "/resources";
    const std::string bundled = resources + "/Lectra.bundle/default.epub";
    Write(bundled, "bundled book");
    plat::Env::current().resources = resources;

    const std::string target = Documents() + "/default.epub";
    EXPECT_TRUE(LocalFileService::EnsureFromResource(target));
    EXPECT_EQ(plat::fs::readFile(target), "bundled book");
    Write(target, "read and changed");
    EXPECT_FALSE(LocalFileService::EnsureFromResource(target));
    EXPECT_EQ(plat::fs::readFile(target), "read and changed");

    EXPECT_EQ(LocalFileService::ReadText(bundled), "bundled book");  // the bundle is read
    EXPECT_FALSE(LocalFileService::Delete(bundled));                 // and never written
    EXPECT_FALSE(LocalFileService::CreateFile(bundled));
    EXPECT_EQ(plat::fs::readFile(bundled), "bundled book");
    EXPECT_EQ(app::StorageRoots::BundleResourcePath(), resources + "/Lectra.bundle/Resources");
}

TEST(LocalFileServiceTest, CopiesNeverOverwrite) {
    plat::test::Harness h;
    const std::string source = Documents() + "/source.ttf";
    const std::string target = LocalFileService::DocumentsFolderFile("target.ttf");
    EXPECT_EQ(target, Documents() + "/Resources/Fonts/target.ttf");
    Write(source, "font");
    EXPECT_TRUE(LocalFileService::CopyIfMissing(source, target));
    Write(target, "changed");
    EXPECT_FALSE(LocalFileService::CopyIfMissing(source, target));
    EXPECT_EQ(plat::fs::readFile(target), "changed");
    EXPECT_EQ(LocalFileService::DocumentsFolderFile("../x"), "");
    EXPECT_EQ(app::StorageRoots::DocumentsSubfolder(), Documents() + "/Resources/Fonts/Reading");
    EXPECT_TRUE(plat::fs::isDirectory(Documents() + "/Resources/Fonts/Reading"));
}

// Cached rows (3, 2) count, with their book, cover and bookmark files;
// (0, 2) and (3, 0) do not; loose files directly in the cache folder count,
// those in its sub-folders do not.
struct CacheFixture : ServicesFixture {
    static constexpr int64_t kMiB = 1024 * 1024;
    explicit CacheFixture(plat::test::Harness& h) {
        Write(Caches() + "/Books/cached.epub", std::string(kMiB, 'a'));
        Write(Caches() + "/Covers/cached.png", std::string(kMiB / 2, 'c'));
        Write(plat::Sandbox::current().bookmarks() + "/cached.epub.plist", std::string(kMiB / 4, 'm'));
        AddRow(h, "cached", "Books/cached.epub", "Covers/cached.png", 3, 2);
        Write(Documents() + "/local.epub", std::string(kMiB, 'l'));
        AddRow(h, "local", "local.epub", "", 0, 2);
        Write(Caches() + "/Books/absent.epub", std::string(kMiB, 'x'));
        AddRow(h, "absent", "Books/absent.epub", "", 3, 0);
        loose = {LocalFileService::CacheFolder() + "/one.part", LocalFileService::CacheFolder() + "/two.part"};
        for (const std::string& path : loose) Write(path, std::string(kMiB / 8, 'p'));
        nested = LocalFileService::CacheFolder() + "/sub/three.part";
        Write(nested, std::string(kMiB, 's'));
    }
    std::vector<std::string> loose;
    std::string nested;
};

TEST(LocalFileServiceTest, CacheSizeCountsCachedBooksAndLooseFilesInMiB) {
    plat::test::Harness h;
    {
        ServicesFixture empty;
        EXPECT_EQ(AwaitTask(h, LocalFileService::CacheSizeAsync()), 0.0);
        LocalFileService::EnsureDirectory(LocalFileService::CacheFolder());
        EXPECT_EQ(AwaitTask(h, empty.files->QueryNumberAsync()), 0.0);
    }
    CacheFixture f(h);
    // 1 + 1/2 + 1/4 for the cached book, 2 × 1/8 loose.
    EXPECT_DOUBLE_EQ(AwaitTask(h, LocalFileService::CacheSizeAsync()), 2.0);
}

TEST(LocalFileServiceTest, ClearingTheCacheRemovesCachedBooksAndLooseFilesOnly) {
    plat::test::Harness h;
    CacheFixture f(h);
    AwaitTask(h, f.files->QueryValueAsync());
    h.settle();
    auto db = app::CatalogueDatabase::Instance();
    EXPECT_FALSE(AwaitTask(h, db->FindFileByTextAAsync(std::string("cached"))));
    EXPECT_FALSE(plat::fs::exists(Caches() + "/Books/cached.epub"));
    EXPECT_FALSE(plat::fs::exists(Caches() + "/Covers/cached.png"));
    EXPECT_TRUE(AwaitTask(h, db->FindFileByTextAAsync(std::string("local"))));
    EXPECT_TRUE(AwaitTask(h, db->FindFileByTextAAsync(std::string("absent"))));
    EXPECT_TRUE(plat::fs::exists(Documents() + "/local.epub"));
    EXPECT_TRUE(plat::fs::exists(Caches() + "/Books/absent.epub"));
    for (const std::string& path : f.loose) EXPECT_FALSE(plat::fs::exists(path)) << path;
    EXPECT_TRUE(plat::fs::exists(f.nested));
}

TEST(LocalFileServiceTest, PathsOutsideTheSandboxAreRefused) {
    plat::test::Harness h;
    const std::string outsideFolder = plat::fs::parent(h.sandbox().root()) + "/outside";
    const std::string secret = outsideFolder + "/secret.png";
    WriteImage(secret, 100, 50);
    const std::string secretBytes = *plat::fs::readFile(secret);
    ASSERT_TRUE(plat::fs::symlink(outsideFolder, Documents() + "/link"));
    Write(Documents() + "/mine.txt", "mine");

    const std::vector<std::string> ways = {
        secret,
        Documents() + "/link/secret.png",         // through a link in Documents
        Documents() + "/../../outside/secret.png",  // climbing out
        Caches() + "/../../../outside/secret.png",
    };
    for (const std::string& path : ways) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(LocalFileService::Exists(path));
        EXPECT_EQ(LocalFileService::ReadText(path), "");
        EXPECT_EQ(LocalFileService::ReadBase64(path), "");
        EXPECT_EQ(LocalFileService::ReadImageBase64Small(path), "");
        EXPECT_EQ(LocalFileService::Size(path), 0);
        EXPECT_FALSE(LocalFileService::CompressFile(path));
        EXPECT_FALSE(LocalFileService::ScaleImageToWidth(path, 20));
        EXPECT_FALSE(LocalFileService::RecompressImage(path, 0.1));
        EXPECT_FALSE(LocalFileService::Delete(path));
        EXPECT_FALSE(LocalFileService::CreateFile(path));
        EXPECT_FALSE(LocalFileService::OpenForAppend(path));
        EXPECT_FALSE(LocalFileService::CopyIfMissing(path, Documents() + "/copied.png"));
    }
    EXPECT_FALSE(LocalFileService::CopyIfMissing(Documents() + "/mine.txt", outsideFolder + "/planted.txt"));
    LocalFileService::EnsureDirectory(outsideFolder + "/made");
    EXPECT_EQ(plat::fs::listDirectory(outsideFolder), std::vector<std::string>{"secret.png"});
    EXPECT_EQ(plat::fs::readFile(secret), secretBytes);
    EXPECT_FALSE(plat::fs::exists(Documents() + "/copied.png"));
}

// A link in Documents or the caches is removed as the entry it is, wherever
// it points: deleting a book that is a link to a file outside takes the
// link and leaves the file. An entry reached through a linked folder lies
// outside and stays.
TEST(LocalFileServiceTest, LinksAreRemovedWhereTheyLieAndTheirTargetsStay) {
    plat::test::Harness h;
    ServicesFixture f;
    const std::string outside = plat::fs::parent(h.sandbox().root()) + "/outside";
    const std::string target = outside + "/book.txt";
    Write(target, "keep");
    ASSERT_TRUE(plat::fs::symlink(outside, Documents() + "/elsewhere"));
    const struct {
        std::string link;  // made to point at the target, unless it is reached through a link
        bool removed;
    } cases[] = {
        {Documents() + "/linked.txt", true},
        {Documents() + "/shelf/linked.txt", true},
        {Caches() + "/Covers/linked.png", true},
        {Documents() + "/elsewhere/book.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        if (c.removed) {
            plat::fs::createDirectories(plat::fs::parent(c.link), 0755);
            ASSERT_TRUE(plat::fs::symlink(target, c.link));
        }
        EXPECT_EQ(c.removed, LocalFileService::Delete(c.link));
        EXPECT_EQ(!c.removed, plat::fs::exists(c.link));
        EXPECT_EQ(plat::fs::readFile(target), std::optional<std::string>("keep"));
    }
    // The library's deletion of such a book: the link goes, its row goes,
    // and the file it pointed at stays.
    ASSERT_TRUE(plat::fs::symlink(target, Documents() + "/linked.txt"));
    ServicesFixture::AddRow(h, "linked", "linked.txt", "", 0, 0);
    EXPECT_EQ(AwaitTask(h, app::LibraryService::Instance()->DeleteBookAsync("linked")), 1);
    EXPECT_FALSE(plat::fs::isSymlink(Documents() + "/linked.txt"));
    EXPECT_FALSE(AwaitTask(h, app::CatalogueDatabase::Instance()->FindFileByTextAAsync(std::string("linked"))));
    EXPECT_EQ(plat::fs::readFile(target), std::optional<std::string>("keep"));
}

// A picture the reader picks outside the sandbox is refused by the file
// service when it is read where it lies, so the picker hands it on from a
// copy in the caches: the page gets the small picture, and no copy stays.
class LocalFilesPicker : public plat::tk::FilePicker {
public:
    explicit LocalFilesPicker(std::string path) : m_path(std::move(path)) {}
    bool IsSupported() override { return true; }
    plat::Task<std::optional<std::string>> Pick() override { co_return m_path; }

private:
    std::string m_path;
};

TEST(LocalFileServiceTest, APicturePickedOutsideTheSandboxReachesThePageSmall) {
    plat::test::Harness h;
    ServicesFixture f;
    plat::fs::TempFolder outside("lectra-picture-");
    const std::string picture = outside.path() + "/photo.png";
    WriteImage(picture, 1000, 500);
    ASSERT_EQ(LocalFileService::ReadImageBase64Small(picture), "");
    plat::Env::current().makeFilePicker = [picture] { return std::make_shared<LocalFilesPicker>(picture); };
    apptest::ReplyRecorder replies;
    app::CapturePicker::Instance()->Start();
    h.settle();
    auto sent = replies.take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].args.size(), 1u);
    auto bytes = plat::codec::base64Decode(sent[0].args[0].toUtf8());
    ASSERT_TRUE(bytes);
    auto small = plat::Image::fromData(*bytes);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 200);
    EXPECT_EQ(small->pixelHeight(), 100);
    EXPECT_TRUE(apptest::FilesUnder(Caches()).empty());
}

}  // namespace
