// The DRUX engine's cover, document information and video files, over
// variants of the letter book (DRUXLetterBook.h) written by druxgen with a
// cover part, custom information items and a video unit whose media part
// the book carries, each opened through the kit as the document facade
// opens one (pre-opened) or as the reader does.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DRUXInfoBook.h"
#include "DocEngineTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

using orveltest::DRUXInfoBook;
using orveltest::DRUXInfoReplaced;
using orveltest::kDRUXInfoPicture;

uint32_t DRUXInfoCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string DRUXInfoHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// The picture with its header declaring another size (its check sum made
// to match), as a hex text.
std::string DRUXInfoDeclaring(uint32_t width, uint32_t height) {
    std::string bytes;
    for (size_t i = 0; kDRUXInfoPicture[i]; i += 2)
        bytes += static_cast<char>(std::stoi(std::string(kDRUXInfoPicture + i, 2), nullptr, 16));
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const uint32_t crc = DRUXInfoCrc(bytes.substr(12, 17));
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return DRUXInfoHex(bytes);
}

// A book opened through the kit by the DRUX engine, pre-opened (as the
// document facade opens it) or for reading, with a 320 x 480 view of
// page 1.
struct DRUXInfoOpened {
    explicit DRUXInfoOpened(const druxgen::Book& book, bool preOpen = true) {
        plat::Env::current().profile.scale = 2;
        plat::Env::current().profile.screen = plat::Size{320, 480};
        CMKSettingData::sharedSetting()->setAppDPI(72);
        engine = std::make_shared<CMKDRUXEngine>();
        engine->setIsPreOpenBook(preOpen);
        opened = engine->openBookfromPath(kit.Book(book, "info.drux"));
        page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{320, 480});
        page->setRcPage(plat::Rect(0, 0, 320, 480));
    }
    ~DRUXInfoOpened() { engine->closeBook(); }
    // The view point over a point of page 1 (millimetres).
    plat::Point At(double x, double y) {
        return engine->logicalToDevicePointWithViewRectAndPageNumber(plat::Point{x, y}, page->rcPage(), 1);
    }
    std::shared_ptr<plat::Dict> Info() {
        auto info = plat::Dict::make();
        engine->getDocInfo(info);
        return info;
    }

    orveltest::OrvelDruxKit kit;
    std::shared_ptr<CMKDRUXEngine> engine;
    std::shared_ptr<CMKDocPageData> page;
    int32_t opened = 0;
};

// The calling thread without the right to write into folders whatever
// their modes (which root has), while the object lives, so that a folder's
// modes hold for it too.
class DRUXInfoFolderModesHold {
public:
    DRUXInfoFolderModesHold() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_FOWNER})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        held_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~DRUXInfoFolderModesHold() {
        if (held_) ::syscall(SYS_capset, &header_, saved_);
    }
    DRUXInfoFolderModesHold(const DRUXInfoFolderModesHold&) = delete;
    DRUXInfoFolderModesHold& operator=(const DRUXInfoFolderModesHold&) = delete;
    bool held() const { return held_ || ::geteuid() != 0; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool held_ = false;
};

std::vector<std::string> DRUXInfoEntries(const std::string& folder) { return plat::fs::listDirectory(folder); }

}  // namespace

// The cover part decoded: the stored picture; nothing for a book without
// a cover, for bytes that are no picture and for a header declaring more
// pixels than book images are decoded to (also one a side past the limit).
TEST(DRUXEngineInfo, TheCoverIsTheStoredPictureDecodedWithinTheImageLimit) {
    plat::test::Harness harness;
    {
        DRUXInfoOpened book(DRUXInfoBook(std::string("cover DocInfo/cover.png|hex:") + kDRUXInfoPicture + "\n"));
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        auto cover = book.engine->getCover();
        ASSERT_NE(nullptr, cover);
        EXPECT_EQ(4, cover->pixelWidth());
        EXPECT_EQ(2, cover->pixelHeight());
        EXPECT_EQ(0xFF2080C0u, cover->pixel(0, 0));
        EXPECT_EQ(0xFF2080C0u, cover->pixel(3, 1));
        // The cover is read again at each request, and not after the close.
        EXPECT_NE(nullptr, book.engine->getCover());
        book.engine->closeBook();
        EXPECT_EQ(nullptr, book.engine->getCover());
    }
    struct Row {
        const char* name;
        std::string lines;
    };
    const Row rows[] = {
        {"no cover", ""},
        {"no picture", "cover DocInfo/cover.png|text:not a picture at all, only text\n"},
        {"9000 x 8000 declared", "cover DocInfo/cover.png|hex:" + DRUXInfoDeclaring(9000, 8000) + "\n"},
        {"20000 x 2 declared", "cover DocInfo/cover.png|hex:" + DRUXInfoDeclaring(20000, 2) + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DRUXInfoOpened book(DRUXInfoBook(row.lines));
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        EXPECT_EQ(nullptr, book.engine->getCover());
    }
}

// Custom items are matched by their lower-cased names, the last one of a
// field with a value winning; the title and the author fall back to the
// information's own fields, the publisher to nothing; "number" is the page
// count, kept whole past 32 bits.
TEST(DRUXEngineInfo, CustomItemsNameTheTitleAuthorAndPublisherTheLastOneWinning) {
    plat::test::Harness harness;
    struct Row {
        const char* name;
        std::string lines;
        const char* title;
        const char* author;
        const char* publisher;
    };
    const Row rows[] = {
        {"Title then 书名", "author Someone\ncustom Title=A\ncustom 书名=B\n", "B", "Someone", ""},
        {"书名 then TITLE", "custom 书名=B\ncustom TITLE=A\n", "A", "", ""},
        {"authors and publishers", "custom AUTHOR=X\ncustom 作者=Y\ncustom Publisher=P\ncustom 出版社=Q\n", "Letter",
         "Y", "Q"},
        {"an item without a value", "custom Title=A\ncustom title=\ncustom Author=\n", "A", "", ""},
        {"other names skipped", "custom Subject=S\ncustom titles=T\ncustom 书名 =U\n", "Letter", "", ""},
        {"no custom items", "author Someone\n", "Letter", "Someone", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DRUXInfoOpened book(DRUXInfoBook(row.lines));
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        auto info = book.Info();
        EXPECT_EQ(row.title, plat::str::toUtf8(info->get(kCMKInfoTitle).toStr()));
        EXPECT_EQ(row.author, plat::str::toUtf8(info->get(kCMKInfoAuthor).toStr()));
        EXPECT_EQ(row.publisher, plat::str::toUtf8(info->get(kCMKInfoPublisher).toStr()));
        EXPECT_EQ(3, info->get(kCMKInfoNumber).toInt());
    }
    // A book without a title anywhere: empty texts, and still the number.
    {
        std::string text = DRUXInfoReplaced(orveltest::kDRUXLetterBookText, "title Letter\n", "");
        std::vector<druxgen::Book> states;
        ASSERT_EQ("", druxgen::Parse(text, states));
        DRUXInfoOpened book(states.back());
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        auto info = book.Info();
        ASSERT_TRUE(info->has(kCMKInfoTitle));
        EXPECT_TRUE(info->get(kCMKInfoTitle).toStr().empty());
        EXPECT_TRUE(info->get(kCMKInfoAuthor).toStr().empty());
        EXPECT_EQ(3, info->get(kCMKInfoNumber).toInt());
        book.engine->setNTotalPageNumber(uint64_t{1} << 40);
        EXPECT_EQ(int64_t{1} << 40, book.Info()->get(kCMKInfoNumber).toInt());
        // Closed: the dictionary is left as it was.
        book.engine->closeBook();
        auto untouched = plat::Dict::make();
        untouched->set(kCMKInfoTitle, plat::Str(u"kept"));
        book.engine->getDocInfo(untouched);
        EXPECT_EQ(1u, untouched->size());
        EXPECT_EQ(u"kept", untouched->get(kCMKInfoTitle).toStr());
    }
}

// A tapped video's media part is copied to "<unit ID>.<extension>" in the
// caches folder, the extension being the part's when it is 1 to 8 ASCII
// letters or digits and "mp4" otherwise; a later copy replaces the file.
TEST(DRUXEngineInfo, ATappedVideoIsCopiedIntoTheCachesFolderUnderItsUnitAndExtension) {
    plat::test::Harness harness;
    const std::string caches = harness.sandbox().caches();
    struct Row {
        const char* media;
        const char* file;
    };
    const Row rows[] = {
        {"Movie.mov", "12.mov"},       {"Movie", "12.mp4"},        {"Movie.MOV", "12.MOV"},
        {"Movie.3gp", "12.3gp"},       {"Movie.", "12.mp4"},       {"Movie.m_v", "12.mp4"},
        {"Movie.ninechars", "12.mp4"}, {"Movie.mo v", "12.mp4"},   {"Movie.eightchr", "12.eightchr"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.media);
        plat::fs::removeTree(caches);
        const std::string bytes = std::string("pictures that move: ") + row.media;
        DRUXInfoOpened book(DRUXInfoBook("", row.media, std::string("part /Doc_1/Img/") + row.media + "|text:" + bytes + "\n"),
                            false);
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        auto path = book.engine->createVideoDataFileByPos(book.page, book.At(60, 215));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(plat::fs::join(caches, row.file), plat::str::toUtf8(*path));
        EXPECT_EQ(bytes, plat::fs::readFile(plat::str::toUtf8(*path)).value_or(""));
        // The file alone: nothing written beside it stays.
        EXPECT_EQ(std::vector<std::string>{row.file}, DRUXInfoEntries(caches));
        EXPECT_EQ(0, book.engine->parsedPageCount(1));
    }
    // An earlier copy of unit 12 (another book's) is replaced.
    ASSERT_TRUE(plat::fs::writeAtomic(plat::fs::join(caches, "12.mov"), "an older book's film"));
    DRUXInfoOpened book(DRUXInfoBook("", "Film.mov", "part /Doc_1/Img/Film.mov|text:this book's film\n"), false);
    auto path = book.engine->createVideoDataFileByPos(book.page, book.At(60, 215));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ("this book's film", plat::fs::readFile(plat::str::toUtf8(*path)).value_or(""));
}

// A tap without a video (a rectangle, the empty paper, a page the book
// does not have) or on a video whose media part is missing answers nothing
// and writes nothing.
TEST(DRUXEngineInfo, ATapWithoutAVideoOrItsDataWritesNothing) {
    plat::test::Harness harness;
    const std::string caches = harness.sandbox().caches();
    plat::fs::removeTree(caches);
    {
        DRUXInfoOpened book(DRUXInfoBook("", "Movie.mov", "part /Doc_1/Img/Movie.mov|text:film\n"), false);
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        EXPECT_FALSE(book.engine->createVideoDataFileByPos(book.page, book.At(120, 170)).has_value());
        EXPECT_FALSE(book.engine->createVideoDataFileByPos(book.page, book.At(190, 100)).has_value());
        EXPECT_FALSE(book.engine->createVideoDataFileByPos(nullptr, book.At(60, 215)).has_value());
        auto absent = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{320, 480});
        absent->setRcPage(book.page->rcPage());
        absent->setNPageNumber(9);
        EXPECT_FALSE(book.engine->createVideoDataFileByPos(absent, book.At(60, 215)).has_value());
        EXPECT_EQ(0, book.engine->parsedPageCount(1));
    }
    {
        // The letter book's own video names a media part it does not carry.
        DRUXInfoOpened book(DRUXInfoBook(""), false);
        ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
        EXPECT_FALSE(book.engine->createVideoDataFileByPos(book.page, book.At(60, 215)).has_value());
        EXPECT_EQ(0, book.engine->parsedPageCount(1));
    }
    EXPECT_TRUE(DRUXInfoEntries(caches).empty());
}

// The file's name is made of checked parts only, so a type name that
// would lead out of the caches folder gives "mp4"; a write that fails
// answers nothing and leaves neither the file nor anything beside it, and
// an earlier copy stays whole.
TEST(DRUXEngineInfo, AVideoFileStaysInsideTheCachesFolderAndAFailedWriteLeavesNothing) {
    plat::test::Harness harness;
    const std::string caches = harness.sandbox().caches();
    const std::string documents = harness.sandbox().documents();
    struct Row {
        const wchar_t* typeName;
        const char* extension;
    };
    const Row rows[] = {
        {L"mov", "mov"},       {L"", "mp4"},         {nullptr, "mp4"},     {L"../../Documents/x", "mp4"},
        {L"mov/../x", "mp4"},  {L"..", "mp4"},       {L"m\u00f6v", "mp4"}, {L"mp4\u0000x", "mp4"},
        {L"12345678", "12345678"}, {L"123456789", "mp4"}, {L"a.b", "mp4"}, {L"mov ", "mp4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.extension);
        EXPECT_EQ(row.extension, CMKDRUXEngine::videoFileExtension(row.typeName));
    }
    auto path = CMKDRUXEngine::writeVideoFile(caches, 12, L"../../Documents/x", "film");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(plat::fs::join(caches, "12.mp4"), *path);
    EXPECT_TRUE(plat::fs::isInside(caches, *path));
    EXPECT_TRUE(DRUXInfoEntries(documents).size() <= 1);  // only the fonts' folder
    EXPECT_FALSE(plat::fs::exists(plat::fs::join(documents, "x")));
    // Unit identifiers are written whole.
    EXPECT_EQ(plat::fs::join(caches, "4294967308.mov"),
              CMKDRUXEngine::writeVideoFile(caches, (int64_t{1} << 32) + 12, L"mov", "film").value_or(""));
    // A missing caches folder is made.
    plat::fs::removeTree(caches);
    EXPECT_EQ(plat::fs::join(caches, "12.mov"), CMKDRUXEngine::writeVideoFile(caches, 12, L"mov", "film").value_or(""));

    // A folder standing at the file's name: nothing, nothing written beside.
    plat::fs::removeTree(caches);
    ASSERT_TRUE(plat::fs::createDirectories(plat::fs::join(caches, "12.mov")));
    EXPECT_FALSE(CMKDRUXEngine::writeVideoFile(caches, 12, L"mov", "film").has_value());
    EXPECT_EQ(std::vector<std::string>{"12.mov"}, DRUXInfoEntries(caches));
    EXPECT_TRUE(plat::fs::isDirectory(plat::fs::join(caches, "12.mov")));
    // A file standing at the folder's place: nothing.
    plat::fs::removeTree(caches);
    ASSERT_TRUE(plat::fs::writeAtomic(caches, "not a folder"));
    EXPECT_FALSE(CMKDRUXEngine::writeVideoFile(caches, 12, L"mov", "film").has_value());
    EXPECT_EQ("not a folder", plat::fs::readFile(caches).value_or(""));
    ASSERT_TRUE(plat::fs::remove(caches));

    // A read-only caches folder: nothing, no file, and the earlier copy
    // whole.
    ASSERT_TRUE(plat::fs::createDirectories(caches));
    ASSERT_TRUE(plat::fs::writeAtomic(plat::fs::join(caches, "12.mov"), "the earlier film"));
    ASSERT_EQ(0, ::chmod(caches.c_str(), 0500));
    {
        DRUXInfoFolderModesHold modes;
        ASSERT_TRUE(modes.held());
        EXPECT_FALSE(CMKDRUXEngine::writeVideoFile(caches, 12, L"mov", "film").has_value());
        EXPECT_FALSE(CMKDRUXEngine::writeVideoFile(caches, 13, L"mov", "film").has_value());
    }
    EXPECT_EQ(0, ::chmod(caches.c_str(), 0700));
    EXPECT_EQ(std::vector<std::string>{"12.mov"}, DRUXInfoEntries(caches));
    EXPECT_EQ("the earlier film", plat::fs::readFile(plat::fs::join(caches, "12.mov")).value_or(""));
}

// A protected book waiting for its password (the package open, no
// document) still shows the cover and information its package gives
// without the password, as a library shows them; its pages are not known
// yet.
TEST(DRUXEngineInfo, ABookWaitingForItsPasswordShowsItsCoverAndInformation) {
    plat::test::Harness harness;
    orveltest::OrvelDruxKit kit;
    const plat::Str locked = kit.Book(
        DRUXInfoBook(std::string("custom Title=A\ncover DocInfo/cover.png|hex:") + kDRUXInfoPicture + "\n"),
        "locked.drux");
    ASSERT_TRUE(orveltest::DRUXInfoProtect(locked));
    auto engine = std::make_shared<CMKDRUXEngine>();
    engine->setIsPreOpenBook(true);
    ASSERT_EQ(CMKDocEngine::kOpenNeedsPassword, engine->openBookfromPath(locked));
    auto info = plat::Dict::make();
    engine->getDocInfo(info);
    EXPECT_EQ("A", plat::str::toUtf8(info->get(kCMKInfoTitle).toStr()));
    EXPECT_EQ(0, info->get(kCMKInfoNumber).toInt());
    auto cover = engine->getCover();
    ASSERT_NE(nullptr, cover);
    EXPECT_EQ(0xFF2080C0u, cover->pixel(1, 1));
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(nullptr, engine->getCover());
}
