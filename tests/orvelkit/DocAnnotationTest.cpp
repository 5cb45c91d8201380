// The generic annotation store: bookmarks kept in a property list per book
// under Library/UserData/Bookmarks, every change written to it atomically.
#include <gtest/gtest.h>

#include <string>

#include "engines/base/CMKDocAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "core/Files.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace {

// Drives the bookmark store against a sandboxed file tree and judges it by what a second store
// reads back from the same path. Entries are built in memory and handed to a store that was given
// its path first and then loaded, because the plist's name comes from that path. Bookmark changes
// go to the file at once, while the changed flag stays raised until saveAnnotation succeeds. The
// harness stands first in each test, so the sandbox exists before a store computes its file.
std::shared_ptr<plat::Dict> StoreBookMark(int64_t page, int64_t para, int64_t elem, const char16_t* title) {
    auto bookMark = plat::Dict::make();
    bookMark->set(kCMKBookMarkPageNo, page);
    bookMark->set(kCMKBookMarkParaIndex, para);
    bookMark->set(kCMKBookMarkElemIndex, elem);
    bookMark->set(kCMKBookMarkTitle, plat::Str(title));
    // The flag is derived from the paragraph: paragraph 0 stores false, paragraph 3 stores true.
    bookMark->set(kCMKBookMarkIsReflow, para != 0);
    // A fixed time keeps the entries equal from run to run, so whole lists can be compared.
    bookMark->set(kCMKBookMarkDate, plat::Date{1766150000.0});
    return bookMark;
}

std::vector<plat::Str> StoreTitles(const std::shared_ptr<plat::Array>& bookMarks) {
    std::vector<plat::Str> titles;
    for (const plat::Value& bookMark : bookMarks->items()) titles.push_back(bookMark.dict()->get(kCMKBookMarkTitle).toStr());
    return titles;
}

// The titles another store reads back from the book's file.
std::vector<plat::Str> StoreTitlesOnDisk(const plat::Str& path) {
    // A new store shares no memory with the one under test, so its titles can only come from the
    // file.
    CMKDocAnnotation store;
    store.setFilePath(path);
    store.loadBookMark();
    return StoreTitles(store.bookMarkArray());
}

std::shared_ptr<CMKDocAnnotation> StoreOpened(const plat::Str& path) {
    auto store = std::make_shared<CMKDocAnnotation>();
    store->setFilePath(path);
    store->loadAnnotation();
    store->loadBookMark();
    return store;
}

// Only the part after the last slash names the file, and its extension stays: two.dots.epub gives
// two.dots.epub.plist. A path ending in a slash has no such part and gives an empty path, just
// like no path at all.
TEST(DocAnnotation, TheBookmarkFileIsNamedAfterTheBooksFileName) {
    plat::test::Harness h;
    const std::string folder = h.sandbox().root() + "/Library/UserData/Bookmarks/";
    struct Row {
        std::optional<plat::Str> path;
        std::string file;
    } rows[] = {
        {u"/var/mobile/Documents/Book.pdf", folder + "Book.pdf.plist"},
        {u"Book", folder + "Book.plist"},
        {u"/books/two.dots.epub", folder + "two.dots.epub.plist"},
        {u"/books/", ""},
        {std::nullopt, ""},
    };
    for (const Row& row : rows) {
        CMKDocAnnotation store;
        store.setFilePath(row.path);
        EXPECT_EQ(row.file, store.bookMarkFilePath()) << (row.path ? plat::str::toUtf8(*row.path) : "none");
    }
    // Made with its folders on the first change.
    plat::fs::removeTree(h.sandbox().root() + "/Library/UserData");
    // With the whole tree gone, loading must cope with a missing folder before the addition can
    // create it.
    auto store = StoreOpened(u"Book");
    store->addBookMark(StoreBookMark(1, 0, 0, u"one"));
    EXPECT_TRUE(plat::fs::isRegularFile(folder + "Book.plist"));
}

TEST(DocAnnotation, BookmarksComeBackFromTheFileWithEveryValue) {
    plat::test::Harness h;
    auto store = StoreOpened(u"/books/Book.pdf");
    // A book without a file yet has an empty list, not a null one.
    EXPECT_TRUE(store->bookMarkArray()->empty());
    store->addBookMark(StoreBookMark(5, 0, 0, u"five"));
    store->addBookMark(StoreBookMark(9, 3, 4, u"九"));
    // Both additions are already on disk here; the flag still waits for saveAnnotation.
    EXPECT_TRUE(store->bChanged());

    auto again = StoreOpened(u"/books/Book.pdf");
    ASSERT_EQ(2u, again->bookMarkArray()->size());
    EXPECT_TRUE(again->bookMarkArray()->equals(*store->bookMarkArray()));
    auto second = again->bookMarkArray()->at(1).dict();
    // Kinds are checked apart from values, so a date or a flag that came back from the plist as
    // another type would show.
    EXPECT_EQ(plat::Value::Kind::Date, second->get(kCMKBookMarkDate).kind());
    EXPECT_EQ(plat::Value::Kind::Bool, second->get(kCMKBookMarkIsReflow).kind());
    EXPECT_TRUE(again->hasBookMarkWithParaIndexWithElemIndex(9, 3, 4));
    // Page, paragraph and element must all match: the entry at (9, 3, 4) does not answer for (9,
    // 3, 5).
    EXPECT_FALSE(again->hasBookMarkWithParaIndexWithElemIndex(9, 3, 5));
    EXPECT_FALSE(again->bChanged());
    // Saving writes nothing of the annotations and clears the flag.
    EXPECT_TRUE(store->saveAnnotation());
    EXPECT_FALSE(store->bChanged());
}

// Three contents are tried: text that is no plist, a valid plist whose root is a dictionary
// instead of an array, and XML that breaks off inside an entry.
TEST(DocAnnotation, AFileThatIsNotAListOfBookmarksGivesAnEmptyList) {
    plat::test::Harness h;
    CMKDocAnnotation probe;
    probe.setFilePath(u"/books/Book.txt");
    const std::string file = probe.bookMarkFilePath();
    // No store has written anything yet, so the folder has to be made by hand before the bad bytes
    // can be placed.
    ASSERT_TRUE(plat::fs::createDirectories(plat::fs::parent(file)));
    for (const std::string& bytes : {std::string("not a property list"), plat::plist::write(plat::Value(plat::Dict::make())),
                                     std::string("<?xml version=\"1.0\"?><plist><array><dict>")}) {
        ASSERT_TRUE(plat::fs::writeAtomic(file, bytes));
        auto store = StoreOpened(u"/books/Book.txt");
        EXPECT_TRUE(store->bookMarkArray()->empty()) << bytes;
    }
}

TEST(DocAnnotation, EveryDeletionIsWrittenAndOnlyTheFirstOfAPageGoes) {
    plat::test::Harness h;
    const plat::Str path = u"/books/Book.epub";
    auto store = StoreOpened(path);
    store->addBookMark(StoreBookMark(5, 0, 0, u"a"));
    store->addBookMark(StoreBookMark(5, 2, 7, u"b"));
    store->addBookMark(StoreBookMark(6, 2, 7, u"c"));
    store->addBookMark(StoreBookMark(6, 2, 7, u"d"));

    // Both "a" and "b" are on page 5; the earlier one goes and "b" stays, which is why
    // hasBookMark(5) still holds below.
    store->deleteBookMarks(5);
    EXPECT_EQ((std::vector<plat::Str>{u"b", u"c", u"d"}), StoreTitles(store->getBookMark()));
    EXPECT_EQ((std::vector<plat::Str>{u"b", u"c", u"d"}), StoreTitlesOnDisk(path));
    EXPECT_TRUE(store->hasBookMark(5));

    // "c" and "d" share the place (6, 2, 7), and again only the first match is removed.
    store->deleteBookMarkWithParaIndexWithElemIndex(6, 2, 7);
    EXPECT_EQ((std::vector<plat::Str>{u"b", u"d"}), StoreTitlesOnDisk(path));
    // The index counts in the list as it stands now, {b, d}, so 0 is "b".
    store->deleteBookMark(0);
    EXPECT_EQ((std::vector<plat::Str>{u"d"}), StoreTitlesOnDisk(path));

    // Nothing to delete: neither the list, the file nor the flag changes.
    auto clean = StoreOpened(path);
    clean->deleteBookMarks(5);
    clean->deleteBookMarkWithParaIndexWithElemIndex(6, 2, 8);
    // One entry is left, so 1 is the first index past the end; -1 and INT64_MAX check that neither
    // a negative nor a huge index wraps round to a valid one.
    for (int64_t index : {int64_t(-1), int64_t(1), int64_t(INT64_MAX)}) clean->deleteBookMark(index);
    EXPECT_FALSE(clean->bChanged());
    EXPECT_EQ((std::vector<plat::Str>{u"d"}), StoreTitles(clean->getBookMark()));
    EXPECT_EQ((std::vector<plat::Str>{u"d"}), StoreTitlesOnDisk(path));
}

TEST(DocAnnotation, AnEntryReadFromTheFileIsRetitledAndWritten) {
    plat::test::Harness h;
    const plat::Str path = u"/books/Book.txt";
    // This store is dropped at once, so the next one has to take the entry from the file.
    StoreOpened(path)->addBookMark(StoreBookMark(2, 0, 0, u"old"));
    auto store = StoreOpened(path);
    // Taken before the retitling, to show later that an update does not reach into a list already
    // handed out.
    auto handedOut = store->getBookMark();
    store->updateBookMarkTitleWithIndex(u"new", 0);
    EXPECT_TRUE(store->bChanged());
    EXPECT_EQ((std::vector<plat::Str>{u"new"}), StoreTitlesOnDisk(path));
    // The entry is replaced, the other keys kept; the list handed out
    // before still shows the old title.
    EXPECT_EQ(2, store->bookMarkArray()->at(0).dict()->get(kCMKBookMarkPageNo).toInt());
    EXPECT_EQ((std::vector<plat::Str>{u"old"}), StoreTitles(handedOut));
    // An index outside the list retitles nothing.
    store->updateBookMarkTitleWithIndex(u"none", 1);
    EXPECT_EQ((std::vector<plat::Str>{u"new"}), StoreTitlesOnDisk(path));
}

// A bookmark file that cannot be written (here a folder stands at its
// path) keeps the change in memory only: the save writes the list once
// more and answers false while the file still refuses it, so that the
// book's close reports the bookmark as not kept.
TEST(DocAnnotation, AListTheFileRefusedIsWrittenAtTheSaveOrTheSaveFails) {
    plat::test::Harness h;
    const plat::Str path = u"/books/Book.pdf";
    // Creates the plist, because block() asserts that there is a file to remove.
    StoreOpened(path)->addBookMark(StoreBookMark(1, 0, 0, u"kept"));
    const std::string file = StoreOpened(path)->bookMarkFilePath();
    // ASSERT macros return from the function they stand in, so a failure here ends the lambda and
    // not the test around it.
    auto block = [&] {
        ASSERT_TRUE(plat::fs::remove(file));
        ASSERT_TRUE(plat::fs::createDirectories(file + "/in the way"));
    };
    auto unblock = [&] { ASSERT_TRUE(plat::fs::removeTree(file)); };

    // An addition the file refuses, then a deletion.
    for (bool addition : {true, false}) {
        SCOPED_TRACE(addition ? "addition" : "deletion");
        // Resets the file to an empty list, so the second round does not start with the entries of
        // the first.
        ASSERT_TRUE(plat::fs::writeAtomic(file, plat::plist::write(plat::Value(plat::Array::make()))));
        auto store = StoreOpened(path);
        store->addBookMark(StoreBookMark(1, 0, 0, u"kept"));
        // Lowers the flag before the file is blocked, so that the raised flag below comes from the
        // refused change alone.
        ASSERT_TRUE(store->saveAnnotation());
        block();
        if (addition)
            store->addBookMark(StoreBookMark(2, 0, 0, u"new"));
        else
            store->deleteBookMark(0);
        EXPECT_FALSE(store->saveAnnotation());
        EXPECT_TRUE(store->bChanged());
        unblock();
        // Nothing was changed since the refusal, and unblock() left no file at the path, so the
        // list found on disk was written by this save.
        EXPECT_TRUE(store->saveAnnotation());
        EXPECT_FALSE(store->bChanged());
        const std::vector<plat::Str> onDisk =
            addition ? std::vector<plat::Str>{u"kept", u"new"} : std::vector<plat::Str>{};
        EXPECT_EQ(onDisk, StoreTitlesOnDisk(path));
    }

    // A later change the file takes supersedes the refused one.
    auto store = StoreOpened(path);
    block();
    store->addBookMark(StoreBookMark(3, 0, 0, u"three"));
    unblock();
    // A change writes the whole list, so "three" reaches the file together with "four".
    store->addBookMark(StoreBookMark(4, 0, 0, u"four"));
    EXPECT_TRUE(store->saveAnnotation());
    EXPECT_EQ((std::vector<plat::Str>{u"three", u"four"}), StoreTitlesOnDisk(path));
    // A book without a file has nothing to keep.
    CMKDocAnnotation pathless;
    // Without a path there is no file to refuse the list, so the addition leaves nothing for the
    // save to fail on.
    pathless.addBookMark(StoreBookMark(1, 0, 0, u"none"));
    EXPECT_TRUE(pathless.saveAnnotation());
}

TEST(DocAnnotation, AnnotationRequestsOnlyMarkTheStoreChanged) {
    plat::test::Harness h;
    auto store = StoreOpened(u"/books/Book.txt");
    // The request answers false and yet raises the flag, so the return value does not tell whether
    // the store changed.
    EXPECT_FALSE(store->addAnnot(std::make_shared<CMKAnnHighlightObject>()));
    EXPECT_TRUE(store->bChanged());
    EXPECT_TRUE(store->saveAnnotation());
    EXPECT_FALSE(store->deleteAnnot(std::make_shared<CMKAnnHighlightObject>()));
    EXPECT_TRUE(store->bChanged());
    // The answer is null rather than an empty list, so callers have to check for it.
    EXPECT_EQ(nullptr, store->getAnnObjectsfromPageNumber(1));
}

}  // namespace
