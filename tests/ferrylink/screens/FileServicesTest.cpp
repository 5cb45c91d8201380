// The transfer screens' file services and status table, called as the file
// routes and the upload receiver call them: the list of offered files and
// its texts, the paths offered for download, storing an upload and deleting
// a file (only plain, accepted names of regular files, never a folder), and
// the rows, bar and done-delegate messages that follow each notice; and
// curl uploading, listing and deleting through a screen's own service.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkClient.h"
#include "FerrylinkFontsViewController.h"
#include "HTTPServer.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Notify.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

using ferrylink::FerrylinkViewController;

// Every message goes into one list in the order it came, so a test that compares the whole list
// also fails on a message sent twice, out of turn or not expected.
struct ServicesLog : ferrylink::FerrylinkDoneDelegate {
    void refreshFile() override { calls.push_back("refreshFile"); }
    void handleAddFile(const std::string& name) override { calls.push_back("add " + name); }
    void handleDeleteFile(const std::string& name) override { calls.push_back("delete " + name); }
    std::vector<std::string> calls;
};

// A books or fonts screen with its view loaded, its service on loopback,
// and a log of the notices it posts and the messages its delegate gets.
struct ServicesScreen {
    // Builds a screen without loading its view, so a test can still change the disk before
    // Start(). The resource folder, the language and the endpoint are set before the screen is
    // made. Port 0 lets the system pick a free port, and the server is asked later which one it
    // got.
    explicit ServicesScreen(bool books = true, plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : h(plat::test::HarnessOptions{std::move(profile)}) {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        plat::Env::current().profile.languages = {"en"};
        FerrylinkViewController::setServiceEndpoint("127.0.0.1", 0);
        // A constructor cannot use the ASSERT macros, so a missing bundle is recorded as a failure
        // and the screen is built with an empty bundle instead of dereferencing an empty optional.
        auto bundle = plat::Bundle::named("FerrylinkResources");
        EXPECT_TRUE(bundle);
        const plat::Bundle use = bundle ? *bundle : plat::Bundle("");
        if (books) {
            screen = ferrylink::FerrylinkBooksViewController::initWithNibNameBundle("FerrylinkBooksViewController", use);
        } else {
            screen = ferrylink::FerrylinkFontsViewController::initWithNibNameBundle("FerrylinkFontsViewController", use);
        }
        screen->setDoneDelegate(log);
        auto& centre = plat::NotificationCenter::defaultCenter();
        // The observers hold this, so the struct has to stay where it was built; a copy would
        // still record into the first one. They also read userInfo without a check, so these two
        // notices must come with a dictionary, as Post() sends them.
        for (const char* name : {ferrylink::kUploadingFinished, ferrylink::kFileDeleted})
            tokens.emplace_back(centre.addObserver(name, nullptr, [this, name](const plat::Notification& n) {
                posted.push_back(std::string(name) + " " + n.userInfo->get("value").toUtf8());
            }));
    }
    // Loads the view: the start-up of the screen.
    void Start() { ASSERT_TRUE(screen->view()); }
    std::string Dir() const { return screen->strDocDir(); }
    // The name may contain a subfolder, which must exist already. The screen's list does not
    // follow by itself: a test calls loadFileList() after writing when it needs the file listed.
    std::string Write(const std::string& name, const std::string& bytes = "book") const {
        const std::string path = Dir() + "/" + name;
        EXPECT_TRUE(plat::fs::writeAtomic(path, bytes)) << path;
        return path;
    }
    // A finished upload's temporary file, where the receiver writes it.
    std::string Temp(const std::string& bytes) {
        // The counter is raised before use, so the names run UPLOAD-1, UPLOAD-2 and so on, and two
        // temporary files of one test never share a path. The folder is made here because no real
        // upload may have made it yet.
        const std::string folder = ferrylink::HTTPServer::uploadFolder();
        plat::fs::createDirectories(folder, 0700);
        const std::string path = folder + "/UPLOAD-" + std::to_string(++temps);
        EXPECT_TRUE(plat::fs::writeAtomic(path, bytes));
        return path;
    }
    // Sorted by bytes, so tests do not depend on the order the screen keeps; capitals come before
    // small letters, as in "Novel.EPUB", "a.PDF". A record without a name shows up as "?" and
    // fails the comparison.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (const auto& info : screen->fileList()) names.push_back(info->strFileName().value_or("?"));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Stands in for the service: the notice goes through the shared default centre with no sender,
    // so it reaches whichever screen is listening and needs no screen of its own.
    static void Post(const char* notice, plat::Value value) {
        auto info = std::make_shared<plat::Dict>();
        info->set(ferrylink::kNotificationValueKey, std::move(value));
        plat::NotificationCenter::defaultCenter().post(notice, nullptr, info);
    }
    // Entry i here and entry i of Infos() describe the same row of the status table, the oldest
    // row first.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> texts;
        for (const auto& text : screen->arrayForStrStatus()) texts.push_back(plat::str::toUtf8(text));
        return texts;
    }
    std::vector<std::string> Infos() const {
        std::vector<std::string> texts;
        for (const auto& text : screen->arrayForStrInfo()) texts.push_back(plat::str::toUtf8(text));
        return texts;
    }

    // Declared first, so the harness is set up before the screen and torn down after it. The
    // tokens come after the screen and are released before it.
    plat::test::Harness h;
    std::shared_ptr<FerrylinkViewController> screen;
    std::shared_ptr<ServicesLog> log = std::make_shared<ServicesLog>();
    std::vector<plat::ObserverToken> tokens;
    std::vector<std::string> posted;
    int temps = 0;
};

}  // namespace

// A value exactly on a bound keeps the smaller unit: 1024 is still "1024Byte", while 1025 / 1024 =
// 1.00098 becomes "1.00KB". In the same way 1048576 reads "1024.00KB", and 5000000 / 1048576 =
// 4.768 reads "4.77MB".
TEST(FerrylinkFileServices, SizeTextsUseStrictBoundsAndTwoDecimals) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0Byte"},           {1024, "1024Byte"},          {1025, "1.00KB"},
        {1048576, "1024.00KB"}, {1048577, "1.00MB"},         {1073741824, "1024.00MB"},
        {1073741825, "1.00GB"}, {5000000, "4.77MB"},         {3 * 1073741824LL / 2, "1.50GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FerrylinkViewController::sizeText(bytes), text) << bytes;
}

TEST(FerrylinkFileServices, TheListHoldsTheAcceptedRegularFilesDirectlyInTheFolderWithTheirTexts) {
    ServicesScreen s;
    // The screen makes its missing target folder at start-up; Documents is
    // there already, so remove it to see.
    ASSERT_TRUE(plat::fs::removeTree(s.Dir()));
    s.Start();
    ASSERT_TRUE(plat::fs::isDirectory(s.Dir()));
    // 1025 bytes is the smallest size shown in KB, which gives this file a size text that differs
    // from its byte count.
    s.Write("Novel.EPUB", std::string(1025, 'x'));
    s.Write("a.PDF");
    s.Write("b.drux");
    s.Write("c.ttf");
    s.Write("notes.doc");
    s.Write(".hidden.epub");
    // Three entries carry an accepted extension and still must not be listed: a file one level
    // down, a folder with a book's name, and a link, although the link points at a listed book.
    ASSERT_TRUE(plat::fs::createDirectories(s.Dir() + "/sub"));
    s.Write("sub/deep.epub");
    ASSERT_TRUE(plat::fs::createDirectories(s.Dir() + "/folder.epub"));
    ASSERT_TRUE(plat::fs::symlink(s.Dir() + "/b.drux", s.Dir() + "/link.epub"));
    // 9:05:30 UTC on 7 March 2015.
    const struct timespec times[2] = {{1425719130, 0}, {1425719130, 0}};
    // The second entry of times is the modification time, the one the list shows. The expected
    // text further down is this moment in UTC, whereas the status rows use the harness's zone.
    ASSERT_EQ(utimensat(AT_FDCWD, (s.Dir() + "/Novel.EPUB").c_str(), times, 0), 0);

    // The files were written after start-up, so the list has to be read again before it can show
    // them.
    s.screen->loadFileList();
    EXPECT_EQ(s.Listed(), (std::vector<std::string>{"Novel.EPUB", "a.PDF", "b.drux"}));
    ASSERT_EQ(s.screen->numberOfFiles(), 3);
    for (int64_t i = 0; i < 3; ++i) {
        auto info = s.screen->fileNameAtIndex(i);
        ASSERT_TRUE(info);
        // The place of a file in the list is not assumed, so the loop looks for the one whose time
        // and size are known. The comparison of names above has already shown that it is there.
        if (info->strFileName() != "Novel.EPUB") continue;
        EXPECT_EQ(info->strModification(), "2015-03-07 09:05:30");
        EXPECT_EQ(info->strFileSize(), "1.00KB");
    }
    // The valid indexes are 0 to 2; one past the end and a negative one both give an empty result.
    EXPECT_FALSE(s.screen->fileNameAtIndex(3));
    EXPECT_FALSE(s.screen->fileNameAtIndex(-1));

    // Downloads: exactly the listed files, each at its path in the folder.
    EXPECT_EQ(s.screen->filePathForFileName("a.PDF"), s.Dir() + "/a.PDF");
    // Each name fails for its own reason: kind, leading dot, folder, link, absent, parent, path,
    // empty, font. The name with an embedded NUL is built with its length of 7, because code that
    // stopped at the NUL would see "a.PDF", which is a listed file.
    const std::string refused[] = {"notes.doc", ".hidden.epub", "folder.epub", "link.epub", "missing.epub", "..",
                                   "sub/deep.epub", "", std::string("a.PDF\0x", 7), "c.ttf"};
    for (const std::string& name : refused)
        EXPECT_FALSE(s.screen->filePathForFileName(name)) << name;
}

TEST(FerrylinkFileServices, TheFontsScreenListsAndTakesFontsOnly) {
    // False picks the fonts screen, whose kinds and target folder differ from those of the books
    // screen.
    ServicesScreen s(false);
    // The fonts folder is made by the screen when it is missing.
    plat::fs::removeTree(s.Dir());
    s.Start();
    s.Write("c.ttf");
    s.Write("d.TTC");
    s.Write("e.otf");
    s.Write("f.epub");
    s.screen->loadFileList();
    // Extensions match whatever their case, so "d.TTC" is taken, but "e.otf" is not a kind this
    // screen accepts although it is a font.
    EXPECT_EQ(s.Listed(), (std::vector<std::string>{"c.ttf", "d.TTC"}));

    // The path is kept in a variable so the test can see that a refused upload leaves its
    // temporary file where it was.
    const std::string book = s.Temp("book");
    s.screen->newFileDidUpload("g.epub", book);
    EXPECT_FALSE(plat::fs::exists(s.Dir() + "/g.epub"));
    EXPECT_TRUE(plat::fs::exists(book));
    s.screen->newFileDidUpload("h.ttf", s.Temp("font"));
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/h.ttf"), "font");
    // One entry only: the refused book posted no notice, and the stored font posted one.
    EXPECT_EQ(s.posted, std::vector<std::string>{"UploadingFinished h.ttf"});
}

TEST(FerrylinkFileServices, AnUploadIsRenamedIntoTheFolderAndAnnouncedBeforeTheListReloads) {
    ServicesScreen s;
    s.Start();
    s.Write("same.epub", "old");
    s.screen->loadFileList();

    // A doubled apostrophe in the sent name becomes a single one, and that changed name is used
    // for the file, the notice, the delegate and the list alike.
    s.screen->newFileDidUpload("it''s.epub", s.Temp("apostrophe"));
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/it's.epub"), "apostrophe");
    const std::string temp = s.Temp("new");
    // A regular file of the same name is replaced rather than kept beside the new one or given a
    // numbered name.
    s.screen->newFileDidUpload("same.epub", temp);
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/same.epub"), "new");
    // The temporary file is moved, not copied, so nothing is left at its old path.
    EXPECT_FALSE(plat::fs::exists(temp));
    EXPECT_EQ(s.posted, (std::vector<std::string>{"UploadingFinished it's.epub", "UploadingFinished same.epub"}));
    EXPECT_EQ(s.log->calls, (std::vector<std::string>{"add it's.epub", "add same.epub"}));
    // The test does not call loadFileList() after the uploads, so both names being here shows that
    // storing a file reloads the list.
    EXPECT_EQ(s.Listed(), (std::vector<std::string>{"it's.epub", "same.epub"}));

    // A name or path that is missing does nothing, not even a reload.
    const int64_t before = s.screen->numberOfFiles();
    // This file is put on disk but not listed. Any of the three calls below that reloaded the list
    // would raise the count from 2 to 3.
    s.Write("later.epub");
    s.screen->newFileDidUpload(std::nullopt, s.Temp("x"));
    s.screen->newFileDidUpload("x.epub", std::nullopt);
    s.screen->newFileDidUpload("", s.Temp("x"));
    EXPECT_EQ(s.screen->numberOfFiles(), before);
}

TEST(FerrylinkFileServices, RefusedUploadsStoreNothingPostNothingAndNeverReplaceAFolder) {
    ServicesScreen s;
    s.Start();
    // A folder whose name would pass as a book. An upload of that name must neither replace the
    // folder nor touch what is in it, which the checks at the end confirm through inside.txt.
    ASSERT_TRUE(plat::fs::createDirectories(s.Dir() + "/Shelf.epub"));
    s.Write("Shelf.epub/inside.txt", "kept");
    s.Write("target.pdf", "kept");
    ASSERT_TRUE(plat::fs::symlink(s.Dir() + "/target.pdf", s.Dir() + "/link.pdf"));
    using F = ferrylink::UploadFailure;
    // A bad name is reported as Name even where the kind would fail too, as with "..". The long
    // name is 251 + 5 = 256 bytes, one over the 255 that common file systems allow. The name with
    // a NUL is given its length of 9 so the literal is not cut short. InTheWay means something
    // other than a regular file already has the name.
    const std::pair<std::string, F> refused[] = {
        {"a.zip", F::Kind},         {"A.ZIP", F::Kind},        {"notes.doc", F::Kind},
        {"noextension", F::Kind},   {"..", F::Name},           {".", F::Name},
        {".hidden.epub", F::Name},  {"a/b.epub", F::Name},     {std::string(251, 'n') + ".epub", F::Name},
        {std::string("nul\0.epub", 9), F::Name},                {"bell\a.epub", F::Name},
        {"\xff\xfe.epub", F::Name}, {"C:\\x6.pdf", F::Name},   {"a:b.epub", F::Name},
        {"CON.epub", F::Name},      {"Shelf.epub", F::InTheWay}, {"link.pdf", F::InTheWay},
    };
    for (const auto& [name, failure] : refused) {
        const std::string temp = s.Temp("payload");
        auto refusal = s.screen->newFileDidUpload(name, temp);
        // The refusal is dereferenced on the next line, so an empty one has to end the test here.
        ASSERT_TRUE(refusal) << name;
        EXPECT_EQ(refusal->failure, failure) << name;
        // The temporary file stays for the connection to remove.
        EXPECT_TRUE(plat::fs::exists(temp)) << name;
    }
    // A rename that fails (the temporary file is gone) stores nothing.
    auto failed = s.screen->newFileDidUpload("gone.epub", ferrylink::HTTPServer::uploadFolder() + "/NOT-THERE");
    // The name passes and nothing is in its way, so only the move itself can fail. That gives
    // NotStored, and no notice or delegate message may come from it.
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->failure, F::NotStored);
    EXPECT_TRUE(s.posted.empty());
    EXPECT_TRUE(s.log->calls.empty());
    EXPECT_TRUE(plat::fs::isDirectory(s.Dir() + "/Shelf.epub"));
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/Shelf.epub/inside.txt"), "kept");
    // Writing through the link would leave the link in place but change target.pdf, so both the
    // link and the file it points to are checked.
    EXPECT_TRUE(plat::fs::isSymlink(s.Dir() + "/link.pdf"));
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/target.pdf"), "kept");
    // The names are compared as they come, so this relies on listDirectory() returning them in
    // byte order, capitals first. A stray partial file in the folder would appear here as an extra
    // name.
    std::vector<std::string> left = plat::fs::listDirectory(s.Dir());
    // Besides the sandbox's own Resources folder.
    EXPECT_EQ(left, (std::vector<std::string>{"Resources", "Shelf.epub", "link.pdf", "target.pdf"}));
}

TEST(FerrylinkFileServices, ADeletionUnlinksOnlyAListedRegularFile) {
    ServicesScreen s;
    s.Start();
    s.Write("gone.epub");
    s.Write("notes.doc");
    // A folder with an accepted extension and a file inside it: a deletion by name must not remove
    // the folder, nor reach the font through a path.
    ASSERT_TRUE(plat::fs::createDirectories(s.Dir() + "/Resources.epub"));
    s.Write("Resources.epub/font.ttf");
    s.Write("target.pdf");
    ASSERT_TRUE(plat::fs::symlink(s.Dir() + "/target.pdf", s.Dir() + "/link.pdf"));
    s.screen->loadFileList();

    // One name for each refusal: kind not taken, folder, link, absent, parent folder, path into a
    // subfolder. The same call with "gone.epub" below succeeds, so these silent results are not
    // due to a call that does nothing.
    for (const std::string name : {"notes.doc", "Resources.epub", "link.pdf", "missing.epub", "..", "Resources.epub/font.ttf"})
        s.screen->fileShouldDelete(name);
    EXPECT_TRUE(s.posted.empty());
    s.screen->fileShouldDelete("gone.epub");
    EXPECT_EQ(s.posted, std::vector<std::string>{"FileDeleted gone.epub"});
    EXPECT_EQ(s.log->calls, std::vector<std::string>{"delete gone.epub"});
    // Deleting removed exactly one entry; the link and the file it points to are both still there.
    EXPECT_EQ(plat::fs::listDirectory(s.Dir()),
              (std::vector<std::string>{"Resources", "Resources.epub", "link.pdf", "notes.doc", "target.pdf"}));
    EXPECT_TRUE(plat::fs::exists(s.Dir() + "/Resources.epub/font.ttf"));
    // "gone.epub" has left the list without a call to loadFileList(), so the deletion reloads it.
    EXPECT_EQ(s.Listed(), std::vector<std::string>{"target.pdf"});
}

TEST(FerrylinkFileServices, EachStoredUploadMarksItsOwnRowWhateverCameBetween) {
    ServicesScreen s;
    s.Start();
    using S = ServicesScreen;
    // The notices are posted by hand, so two uploads can be under way at once with a deletion
    // between them, in an order the test controls.
    S::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("first.epub"));
    s.Write("old.pdf");
    s.screen->loadFileList();
    s.screen->fileShouldDelete("old.pdf");
    S::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("second.epub"));
    // The first upload finishes while the newest row belongs to the second. The row is found by
    // the upload's name, so row 0 changes and row 2 stays "Uploading"; marking the last row would
    // get this wrong.
    s.screen->newFileDidUpload("first.epub", s.Temp("1"));
    EXPECT_EQ(s.Statuses(), (std::vector<std::string>{"Uploaded", "Deleted", "Uploading"}));
    s.screen->newFileDidUpload("second.epub", s.Temp("2"));
    EXPECT_EQ(s.Statuses(), (std::vector<std::string>{"Uploaded", "Deleted", "Uploaded"}));
    // A stored notice without a started row leaves the rows as they are but
    // still tells the delegate.
    S::Post(ferrylink::kUploadingFinished, plat::Value::fromUtf8("stray.epub"));
    EXPECT_EQ(s.Statuses(), (std::vector<std::string>{"Uploaded", "Deleted", "Uploaded"}));
    EXPECT_EQ(s.log->calls, (std::vector<std::string>{"delete old.pdf", "add first.epub", "add second.epub",
                                                      "add stray.epub"}));
    // The stray notice added no row: two starts and one deletion make three.
    EXPECT_EQ(s.screen->rowNum(), 3);
}

TEST(FerrylinkFileServices, RowsBarAndProgressFollowTheNoticesOnPhoneAndTablet) {
    struct Case {
        plat::DeviceProfile profile;
        // On the phone a started row leaves out the date, but a deleted row keeps it. A started
        // row has two spaces before the name and a deleted row one, and both end in a space; the
        // texts are compared whole, so these spaces count.
        const char* startedInfo;
        const char* deletedInfo;
        double rowHeight;
    };
    // The harness's clock starts at 2026-01-01 00:00 UTC, 08:00 in its zone.
    const Case cases[] = {
        {plat::DeviceProfile::phone568(), "08:00  a.epub ", "2026/01/01  08:00 b.pdf ", 22},
        {plat::DeviceProfile::tablet(), "2026/01/01  08:00  a.epub ", "2026/01/01  08:00 b.pdf ", 44},
    };
    // Each profile gets a new screen, so rows, bar and progress start from nothing.
    for (const Case& c : cases) {
        ServicesScreen s(true, c.profile);
        s.Start();
        auto table = s.screen->bottomTableView();
        auto bar = s.screen->progressView();
        ASSERT_TRUE(table && bar);
        EXPECT_TRUE(bar->isHidden());
        using S = ServicesScreen;
        // The length is posted before the start, the order a real upload uses too. The started
        // record takes its size text from it: 5000000 bytes give "4.77MB".
        S::Post(ferrylink::kFileLength, plat::Value(int64_t{5000000}));
        S::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("a.epub"));
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(s.screen->curUploadFilesize(), 5000000);
        auto current = s.screen->getCurUploadFileInfo();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->strFileName(), "a.epub");
        EXPECT_EQ(current->strFileSize(), "4.77MB");
        // The file is not on disk yet, so the record has no modification time.
        EXPECT_FALSE(current->strModification());

        // Forward only, and only by more than 0.001.
        const std::pair<double, float> steps[] = {{0.5, 0.5f}, {0.5005, 0.5f}, {0.4, 0.5f}, {0.502, 0.502f}};
        // Each step is measured against the value shown, not the last one sent. After 0.5, a
        // notice of 0.5005 is only 0.0005 ahead and is dropped, 0.4 goes back and is dropped, and
        // 0.502 is 0.002 ahead of 0.5 and is shown.
        for (const auto& [notice, shown] : steps) {
            S::Post(ferrylink::kUploadingProgress, plat::Value(notice));
            EXPECT_FLOAT_EQ(bar->progress(), shown) << notice;
            EXPECT_FLOAT_EQ(s.screen->getProgressFloat(), shown) << notice;
        }
        s.Write("b.pdf");
        // A deletion acts on listed files, so the new file has to be in the list first.
        s.screen->loadFileList();
        s.screen->fileShouldDelete("b.pdf");
        EXPECT_EQ(s.Infos(), (std::vector<std::string>{c.startedInfo, c.deletedInfo}));
        EXPECT_EQ(s.screen->strInfo(), plat::str::fromUtf8(c.deletedInfo));
        // Two rows at 44 each. The step does not follow the row height: the phone's rows are 22
        // high, yet its offset is 88 as well.
        EXPECT_DOUBLE_EQ(table->contentOffset().y, 88);
        EXPECT_EQ(table->numberOfRowsInSection(0), 2);
        EXPECT_EQ(s.screen->tableViewHeightForRowAtIndexPath(table.get(), {0, 0}), c.rowHeight);

        // The uploading row's colours, the others grey.
        auto uploading = std::dynamic_pointer_cast<ferrylink::StatusCell>(
            s.screen->tableViewCellForRowAtIndexPath(table.get(), {0, 0}));
        auto deleted = std::dynamic_pointer_cast<ferrylink::StatusCell>(
            s.screen->tableViewCellForRowAtIndexPath(table.get(), {0, 1}));
        ASSERT_TRUE(uploading && deleted);
        // Colours are held as fractions of 1, so they are scaled by 255 and compared with a small
        // tolerance instead of exactly.
        EXPECT_NEAR(uploading->_statusText()->textColor().red * 255, 185, 1e-9);
        EXPECT_NEAR(uploading->_infoText()->textColor().green * 255, 70, 1e-9);
        EXPECT_EQ(plat::str::toUtf8(uploading->_infoText()->text()), c.startedInfo);
        EXPECT_NEAR(deleted->_statusText()->textColor().red, 0.5, 1e-9);
        EXPECT_EQ(plat::str::toUtf8(deleted->_statusText()->text()), "Deleted");

        // Storing the file ends the upload: the bar is hidden and set back to 0, and the current
        // name and record are cleared. It marks the existing row and adds none, so the offset
        // stays at 88.
        s.screen->newFileDidUpload("a.epub", s.Temp("a"));
        EXPECT_TRUE(bar->isHidden());
        EXPECT_FLOAT_EQ(bar->progress(), 0);
        EXPECT_FLOAT_EQ(s.screen->getProgressFloat(), 0);
        EXPECT_FALSE(s.screen->curUploadFilename());
        EXPECT_FALSE(s.screen->getCurUploadFileInfo());
        EXPECT_DOUBLE_EQ(table->contentOffset().y, 88);
    }
}

TEST(FerrylinkFileServices, AnUploadThatNeverFinishesKeepsItsRowAndBarUntilTheNextStarts) {
    ServicesScreen s;
    s.Start();
    using S = ServicesScreen;
    // A start notice makes a row and shows the bar whatever the kind, because the screen judges
    // the name only when the upload is to be stored.
    S::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("a.zip"));
    S::Post(ferrylink::kUploadingProgress, plat::Value(0.75));
    // Not a kind the screen takes: no record for the progress text.
    EXPECT_FALSE(s.screen->getCurUploadFileInfo());
    // Called directly, this returns the refusal and leaves the row and the bar alone. When the
    // same kind of file is refused over HTTP, the row ends as "Failed" and the bar is hidden.
    s.screen->newFileDidUpload("a.zip", s.Temp("zip"));
    EXPECT_EQ(s.Statuses(), std::vector<std::string>{"Uploading"});
    EXPECT_FALSE(s.screen->progressView()->isHidden());
    EXPECT_FLOAT_EQ(s.screen->getProgressFloat(), 0.75f);
    // A new start takes over the bar, so the 0.75 left by the first upload must not show as
    // progress of the second.
    S::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("b.epub"));
    EXPECT_FLOAT_EQ(s.screen->progressView()->progress(), 0);
    EXPECT_EQ(s.screen->curUploadFilename(), "b.epub");
}

TEST(FerrylinkFileServices, AfterTheDoneActionOrALockOutTheScreenNoLongerServes) {
    {
        ServicesScreen s;
        s.Start();
        auto server = s.screen->httpServer();
        ASSERT_TRUE(server);
        // The screen is also the server's file delegate. The cast gives the address of that base
        // within the object, which may differ from the address of the screen itself.
        EXPECT_EQ(server->fileResourceDelegate().get(), static_cast<ferrylink::WebFileResourceDelegate*>(s.screen.get()));
        s.screen->doingDone();
        // The notice still goes out through the centre, but after the done action the screen no
        // longer acts on it, so no row appears and the delegate has heard only "refreshFile".
        ServicesScreen::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("late.epub"));
        EXPECT_EQ(s.screen->rowNum(), 0);
        EXPECT_EQ(s.log->calls, std::vector<std::string>{"refreshFile"});
    }
    {
        // Too many wrong codes stop the service; the screen then shows its
        // failed state and its rows stay.
        ServicesScreen s;
        s.Start();
        // Start-up must have succeeded first, or the false result after the lock-out would prove
        // nothing.
        ASSERT_TRUE(s.screen->initSuccess());
        ServicesScreen::Post(ferrylink::kUploadingStarted, plat::Value::fromUtf8("a.epub"));
        auto server = s.screen->httpServer();
        // Exactly the permitted number of wrong codes is used up, and the last of them locks the
        // service. The screen's state is read straight afterwards, so it must have changed within
        // that call.
        for (int i = 0; i < ferrylink::HTTPServer::kMaxWrongCodes; ++i) server->redeemAccessCode("WRONG");
        ASSERT_TRUE(server->isLockedOut());
        EXPECT_FALSE(s.screen->initSuccess());
        EXPECT_TRUE(s.screen->accessCode().empty());
        EXPECT_TRUE(s.screen->urlLabel()->text().empty());
        auto* state = dynamic_cast<plat::Label*>(s.screen->view()->viewWithTag(FerrylinkViewController::kStateLabelTag));
        ASSERT_NE(state, nullptr);
        plat::Bundle bundle = *plat::Bundle::named("FerrylinkResources");
        EXPECT_EQ(state->text(), bundle.localizedStringForKeyValueTable("STRING_FERRYLINK_CREATEFAILED", u"", ""));
        // The row of the upload that had started is still in the table after the service has
        // stopped.
        EXPECT_EQ(s.screen->bottomTableView()->numberOfRowsInSection(0), 1);
    }
}

TEST(FerrylinkFileServices, FileToDocDirGathersBookFilesFromBeneathAFolder) {
    ServicesScreen s;
    s.Start();
    plat::fs::TempFolder unpacked;
    const std::string d = unpacked.path() + "/";
    // Each parent folder comes before the folder inside it.
    for (const char* folder : {"__MACOSX", "a", "a/__MACOSX"}) ASSERT_TRUE(plat::fs::createDirectories(d + folder));
    // Every file holds its own relative path, so the contents of a gathered file tell where it
    // came from once the folders are gone.
    for (const char* file : {"__MACOSX/x.epub", ".DS_Store", "a/b.pdf", "a/c.jpg", "a/__MACOSX/d.TXT"})
        ASSERT_TRUE(plat::fs::writeAtomic(d + file, file));
    // Accepted files are gathered from any depth into one flat folder. The "__MACOSX" folder is
    // passed over only at the top: x.epub stays behind, but d.TXT, under "a/__MACOSX", is taken.
    // Files that are not a book's kind stay where they are.
    s.screen->fileToDocDir(d);
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/b.pdf"), "a/b.pdf");
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/d.TXT"), "a/__MACOSX/d.TXT");
    EXPECT_TRUE(plat::fs::exists(d + "__MACOSX/x.epub"));
    EXPECT_TRUE(plat::fs::exists(d + ".DS_Store"));
    EXPECT_TRUE(plat::fs::exists(d + "a/c.jpg"));
    EXPECT_FALSE(plat::fs::exists(s.Dir() + "/x.epub"));
    // The test writes no such picture, so the path is given without the file having to exist. A
    // name that climbs out of the folder gets no path at all.
    EXPECT_EQ(s.screen->filePathForBookCover("c.png"), plat::Sandbox::current().root() + "/Library/Caches/OnlineShop/Image/c.png");
    EXPECT_FALSE(s.screen->filePathForBookCover("../c.png"));
}

namespace {

// A screen's service reached by curl with a granted access cookie; every
// notice of an upload and the done delegate's messages in one sequence.
struct CurlScreen : ServicesScreen {
    // The base is built with its defaults, a books screen on a tablet. The observers must be added
    // before Start(), since the screen begins to listen when its view loads and would otherwise
    // come first; the tests rely on a notice being logged ahead of the delegate message it causes.
    CurlScreen() {
        // Heard before the screen hears them (the centre calls its
        // observers in the order they came).
        auto& centre = plat::NotificationCenter::defaultCenter();
        for (const char* name : {ferrylink::kFileLength, ferrylink::kUploadingStarted, ferrylink::kUploadingProgress,
                                 ferrylink::kUploadingFinished})
            tokens.emplace_back(centre.addObserver(name, nullptr, [this, name](const plat::Notification& n) {
                // A notice may come without a dictionary here and then counts as an empty value.
                plat::Value value = n.userInfo ? n.userInfo->get("value") : plat::Value();
                const std::string notice = name;
                // Progress values go into their own list and the event is logged by its bare name,
                // because how many there are and what they hold depends on how the body is split
                // into reads.
                if (notice == ferrylink::kUploadingProgress) progress.push_back(static_cast<float>(value.toDouble()));
                const bool named = notice == ferrylink::kUploadingStarted || notice == ferrylink::kUploadingFinished;
                events.push_back(notice + (named ? " " + value.toUtf8() : ""));
            }));
        Start();
        auto server = screen->httpServer();
        EXPECT_TRUE(server);
        // The code shown on the screen is exchanged for the cookie's value, which each request
        // must then carry. If that fails, the cookie is left empty so the constructor can finish
        // and the recorded failure is reported.
        auto granted = server->redeemAccessCode(screen->accessCode());
        EXPECT_TRUE(granted);
        cookie = std::string(ferrylink::HTTPServer::kAccessCookieName) + "=" + granted.value_or("");
        base = "http://127.0.0.1:" + std::to_string(server->port());
    }
    // curl with the cookie; its output is the reply's status code.
    std::string Curl(std::vector<std::string> arguments) {
        // The body is thrown away and only the status is printed. curl does not follow redirects
        // unless told to, so a stored upload reads as "302". It also exits with 0 on an error
        // status, so the check on its exit catches only a failed transfer.
        std::vector<std::string> argv = {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Cookie: " + cookie};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto result = ferrylink::test::RunProgram(argv);
        EXPECT_EQ(result.status, 0);
        return result.out;
    }
    // Returns the reply's body without looking at its status; a test judges the reply by what it
    // contains.
    std::string Body(const std::string& path) {
        auto result = ferrylink::test::RunProgram({"curl", "-s", "-H", "Cookie: " + cookie, base + path});
        EXPECT_EQ(result.status, 0);
        return result.out;
    }
    // The upload of `bytes` under the part header's file name `name`.
    std::string Upload(const std::string& name, const std::string& bytes) {
        const std::string local = h.outputFolder() + "/upload-" + std::to_string(++uploads);
        EXPECT_TRUE(plat::fs::writeAtomic(local, bytes));
        // The local file has a numbered name and the name under test is sent through the filename
        // option. curl gives quotes and backslashes in that option a meaning of their own, so
        // names with such characters go through RawUpload().
        return Curl({"-F", "newfile=@" + local + ";filename=\"" + name + "\"", base + "/files"});
    }
    // The same upload sent by a raw client, the part header's file name
    // byte for byte as `name` is; the reply.
    std::optional<ferrylink::test::Reply> RawUpload(const std::string& name, const std::string& bytes) {
        // The name is put between the quotes unescaped, so a name with a double quote would end
        // the field early. The length header is counted from this finished string and covers the
        // delimiters as well as the file.
        const std::string body = "--b0\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"" + name +
                                 "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--b0--\r\n";
        ferrylink::test::RawClient client("127.0.0.1", screen->httpServer()->port());
        EXPECT_TRUE(client.send("POST /files HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(screen->httpServer()->port()) + "\r\nCookie: " + cookie +
                                "\r\nContent-Type: multipart/form-data; boundary=b0\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body));
        // Empty when no reply could be read, so callers check it before use.
        return client.readReply();
    }
    std::string cookie, base;
    std::vector<std::string> events;
    std::vector<float> progress;
    int uploads = 0;
};

}  // namespace

TEST(FerrylinkFileServices, ACurlUploadLandsWholeAfterItsNoticesInOrderIsListedAndADeleteRemovesIt) {
    CurlScreen s;
    // The delegate's messages join the notices' sequence.
    struct Joined : ferrylink::FerrylinkDoneDelegate {
        // Holds a reference to the screen's event list, so it must not be used after the
        // CurlScreen is gone. It takes the place of the usual log, which then receives nothing in
        // this test.
        explicit Joined(std::vector<std::string>& events) : events(events) {}
        void handleAddFile(const std::string& name) override { events.push_back("add " + name); }
        void handleDeleteFile(const std::string& name) override { events.push_back("delete " + name); }
        std::vector<std::string>& events;
    };
    auto joined = std::make_shared<Joined>(s.events);
    s.screen->setDoneDelegate(joined);

    // A body long enough for several reads, with look-alikes of its delimiter.
    const std::string book = ferrylink::test::PatternBytes(0, 100000) + "\r\n--\r\n--";
    EXPECT_EQ(s.Upload("a.epub", book), "302");
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/a.epub"), book);
    // Checked first because the last three entries are taken by counting back from the end.
    ASSERT_GE(s.events.size(), 6u);
    EXPECT_EQ(s.events.front(), "FileLength");
    // The last progress comes before the finished notice, and the delegate hears of the file only
    // after that notice, because the screen passes it on when it hears it.
    const std::vector<std::string> last(s.events.end() - 3, s.events.end());
    EXPECT_EQ(last, (std::vector<std::string>{"UploadingProgress", "UploadingFinished a.epub", "add a.epub"}));
    const auto started = std::find(s.events.begin(), s.events.end(), "UploadingStarted a.epub");
    ASSERT_NE(started, s.events.end());
    EXPECT_LT(started - s.events.begin(), static_cast<long>(s.events.size()) - 3);
    ASSERT_GE(s.progress.size(), 3u);
    // 0 and 1 have exact float values, so plain comparison works. The values between them need
    // only never fall.
    EXPECT_EQ(s.progress.front(), 0.0f);
    EXPECT_EQ(s.progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(s.progress.begin(), s.progress.end()));
    EXPECT_EQ(s.Statuses(), std::vector<std::string>{"Uploaded"});
    EXPECT_EQ(ferrylink::test::UploadFilesLeft(), 0u);

    const std::string list = s.Body("/files");
    EXPECT_NE(list.find("\"name\":\"a.epub\""), std::string::npos) << list;
    EXPECT_EQ(s.Body("/files/a.epub"), book);

    // The -d option makes curl send a form by POST, and the field "_method=delete" asks for the
    // deletion. The reply is a redirect, as it is for an upload.
    EXPECT_EQ(s.Curl({"-d", "_method=delete", s.base + "/files/a.epub"}), "302");
    EXPECT_FALSE(plat::fs::exists(s.Dir() + "/a.epub"));
    EXPECT_EQ(s.events.back(), "delete a.epub");
    EXPECT_EQ(s.Body("/files"), "[]");
    // Deleting the file leaves the row of its upload in place and adds a row of its own.
    EXPECT_EQ(s.Statuses(), (std::vector<std::string>{"Uploaded", "Deleted"}));
}

// Uploads the books screen refuses, by their names or their kinds: nothing
// is stored and no file is left, the browser reads the refusal's status and
// why, and each upload's row ends failed with the reason. Names another
// common file system refuses or reads as a path are refused as they come,
// never stored with a backslash, a colon or a device's name.
TEST(FerrylinkFileServices, RefusedUploadsTellTheBrowserWhyStoreNothingAndEndTheirRowsFailed) {
    CurlScreen s;
    // The service is already running, as the constructor started it. The folder takes the name of
    // a later case, which must be refused without replacing it.
    ASSERT_TRUE(plat::fs::createDirectories(s.Dir() + "/Shelf.epub"));
    s.Write("Shelf.epub/inside.pdf", "kept");
    using F = ferrylink::UploadFailure;
    struct Case {
        std::string name;
        int status;
        F failure;
    };
    // The status follows the reason: 400 for a name or no file, 409 for something in the way, 415
    // for a kind not taken. A trailing dot or space is refused by name before the kind is looked
    // at. Device names count with an extension and in small letters too, as "lpt1.pdf" shows.
    const Case cases[] = {
        {"..", 400, F::NoFile},  // the empty name once cut: no file was chosen
        {".hidden.epub", 400, F::Name},
        {std::string(252, 'n') + ".epub", 400, F::Name},
        {"bell\a.epub", 400, F::Name},
        {"C:\\x6.pdf", 400, F::Name},
        {"\\\\server\\share\\a.pdf", 400, F::Name},
        {"a\\b.epub", 400, F::Name},
        {"a%5Cb.epub", 400, F::Name},  // a backslash once decoded
        {"a:b.epub", 400, F::Name},
        {"what?.pdf", 400, F::Name},
        {"star*.txt", 400, F::Name},
        {"a<b>.drux", 400, F::Name},
        {"pipe|.epub", 400, F::Name},
        {"ends.epub.", 400, F::Name},
        {"ends.epub ", 400, F::Name},
        {"CON.epub", 400, F::Name},
        {"lpt1.pdf", 400, F::Name},
        {"Shelf.epub", 409, F::InTheWay},
        {"a.zip", 415, F::Kind},
        {"A.ZIP", 415, F::Kind},
        {"notes.doc", 415, F::Kind},
        {"book", 415, F::Kind},
    };
    const plat::Bundle bundle = *plat::Bundle::named("FerrylinkResources");
    for (const Case& c : cases) {
        // The name is cut to 20 bytes so the one of 257 bytes does not flood the output of a
        // failure.
        SCOPED_TRACE(c.name.substr(0, 20));
        auto reply = s.RawUpload(c.name, "payload");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->header("Content-Type"), "text/plain; charset=utf-8");
        // The receiver cuts ".." down to an empty name, and both the reply and the row use what is
        // left.
        const std::string sent = c.name == ".." ? "" : c.name;
        // A refused kind gets this screen's own text, which lists the kinds it takes; the other
        // reasons share one text that UploadFailureText() makes from the reason and the name.
        if (c.failure == F::Kind) {
            EXPECT_EQ(reply->body, sent + " was not stored: this screen takes only .drux, .pdf, .txt and .epub files. / "
                                          "未能上传 " + sent + "：此页面只接收 .drux、.pdf、.txt 和 .epub 文件。");
        } else {
            EXPECT_EQ(reply->body, ferrylink::UploadFailureText(c.failure, sent));
        }
        EXPECT_EQ(ferrylink::test::UploadFilesLeft(), 0u);
        // The row shows the short reason for the language in use, English here, while the reply to
        // the browser holds both languages.
        const plat::Str reason = bundle.localizedStringForKeyValueTable(ferrylink::UploadFailureKey(c.failure), u"", "");
        EXPECT_EQ(s.Statuses().back(), "Failed");
        // The harness's clock reads 2026-01-01 08:00 in its zone.
        EXPECT_EQ(s.Infos().back(), "2026/01/01  08:00  " + sent + " \u2014 " + plat::str::toUtf8(reason));
    }
    // One row for each case: a refusal changes the row its upload started and does not add a
    // second one.
    EXPECT_EQ(s.screen->rowNum(), static_cast<int64_t>(std::size(cases)));
    EXPECT_TRUE(s.posted.empty());
    EXPECT_TRUE(s.log->calls.empty());
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/Shelf.epub/inside.pdf"), "kept");
    // Over HTTP a refused upload also ends the current one, so the bar is hidden and the current
    // name is cleared.
    EXPECT_TRUE(s.screen->progressView()->isHidden());
    EXPECT_FALSE(s.screen->curUploadFilename());
    // A path is cut after its last "/": only the plain name lands, in the
    // target folder. An extension in capitals is the kind all the same.
    EXPECT_EQ(s.Upload("a/../../b.epub", "payload"), "302");
    EXPECT_EQ(s.RawUpload("x8.PDF", "%PDF")->status, 302);
    EXPECT_EQ(s.posted, (std::vector<std::string>{"UploadingFinished b.epub", "UploadingFinished x8.PDF"}));
    EXPECT_EQ(plat::fs::listDirectory(s.Dir()),
              (std::vector<std::string>{"Resources", "Shelf.epub", "b.epub", "x8.PDF"}));
    EXPECT_EQ(s.Listed(), (std::vector<std::string>{"b.epub", "x8.PDF"}));
    EXPECT_EQ(ferrylink::test::UploadFilesLeft(), 0u);
}

TEST(FerrylinkFileServices, TheStatusTableKeepsItsNewestRowsAndTheRowsOfRunningUploadsWhateverAClientSends) {
    CurlScreen s;
    const uint16_t port = s.screen->httpServer()->port();
    // Each header passed in fields must end with its own line break; the one added here makes the
    // empty line that ends the head.
    auto head = [&](std::string_view target, std::string_view fields) {
        return "POST " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
               "\r\nCookie: " + s.cookie + "\r\n" + std::string(fields) + "\r\n";
    };
    auto upload = [&](const std::string& name, const std::string& data) {
        const std::string body = "--b0\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"" + name +
                                 "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--b0--\r\n";
        return head("/files", "Content-Type: multipart/form-data; boundary=b0\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n") +
               body;
    };
    // The length of 14 is that of "_method=delete" and has to change with it.
    auto remove = [&](const std::string& name) {
        return head("/files/" + name, "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 14\r\n") +
               "_method=delete";
    };
    // Opens a new connection for each request and gives 0 when no reply comes, a value no expected
    // status can match.
    auto status = [&](const std::string& request) {
        ferrylink::test::RawClient client("127.0.0.1", port);
        EXPECT_TRUE(client.send(request));
        auto reply = client.readReply();
        return reply ? reply->status : 0;
    };
    const size_t cap = FerrylinkViewController::kMaxStatusRows;
    auto table = s.screen->bottomTableView();
    ASSERT_TRUE(table);
    // The row count, both text lists and the table's own answer must agree. If one list were
    // trimmed without the others, a row would show the text of another event.
    auto expectBounded = [&] {
        EXPECT_EQ(s.screen->rowNum(), static_cast<int64_t>(cap));
        EXPECT_EQ(s.Infos().size(), cap);
        EXPECT_EQ(s.Statuses().size(), cap);
        EXPECT_EQ(s.screen->tableViewNumberOfRowsInSection(table.get(), 0), static_cast<int64_t>(cap));
        // The content stops growing, so the offset stops moving down.
        EXPECT_EQ(table->contentOffset().y, FerrylinkViewController::kStatusScrollStep * static_cast<double>(cap));
    };

    // An upload left under way: its head and most of its file.
    const std::string runningBook(200000, 'r');
    const std::string running = upload("running.epub", runningBook);
    ferrylink::test::RawClient slow("127.0.0.1", port);
    // The last 100 bytes are held back: 90 of the file and the 10 of the closing delimiter with
    // its line breaks. The service therefore has the name and most of the data but cannot finish
    // the upload.
    ASSERT_TRUE(slow.send(running.substr(0, running.size() - 100)));
    // Waits until the row exists, so that the running upload has row number 1 before other events
    // are sent.
    ASSERT_TRUE(s.h.runUntil([&] { return s.screen->rowNum() == 1; }, plat::Seconds(10)));

    // Then many more events than the table keeps: an upload and a deletion
    // per book.
    constexpr size_t kBooks = 200;
    // Two events a book make 400, which must be more than the table keeps for the checks below to
    // mean anything.
    for (size_t i = 0; i < kBooks; ++i) {
        const std::string name = "book-" + std::to_string(i) + ".epub";
        ASSERT_EQ(status(upload(name, "b")), 302) << name;
        ASSERT_EQ(status(remove(name)), 302) << name;
    }
    expectBounded();
    // The running upload's row stays first; the rest are the newest events,
    // oldest first.
    auto infos = s.Infos();
    auto statuses = s.Statuses();
    EXPECT_TRUE(infos[0].ends_with("  running.epub ")) << infos[0];
    EXPECT_EQ(statuses[0], "Uploading");
    ASSERT_EQ(s.screen->statusRowNumbers().size(), cap);
    for (size_t row = 1; row < cap; ++row) {
        // Counts back from the newest event. The last row, cap - 1, gives 400 - 1 = 399: odd, so a
        // deletion, and 399 / 2 = 199, so "book-199.epub". The row before it is event 398, the
        // upload of the same book.
        const size_t event = 2 * kBooks - (cap - row);
        const bool deleted = event % 2 == 1;
        const std::string name = "book-" + std::to_string(event / 2) + ".epub";
        EXPECT_TRUE(infos[row].ends_with((deleted ? " " : "  ") + name + " ")) << row << ": " << infos[row];
        EXPECT_EQ(statuses[row], deleted ? "Deleted" : "Uploaded") << row;
        // Rows keep the numbers they came with: the running upload 1, then
        // the events from 2.
        EXPECT_EQ(s.screen->statusRowNumbers()[row], event + 2) << row;
    }
    EXPECT_EQ(s.screen->statusRowNumbers()[0], 1u);
    // The kept row is the one its upload marks when it is stored.
    ASSERT_TRUE(slow.send(running.substr(running.size() - 100)));
    auto reply = slow.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(plat::fs::readFile(s.Dir() + "/running.epub"), runningBook);
    EXPECT_EQ(s.Statuses()[0], "Uploaded");
    EXPECT_EQ(s.screen->rowNum(), static_cast<int64_t>(cap));

    // Uploads that are not stored: archives, which are refused, and uploads
    // whose client goes mid-body. Each row ends failed, the table stays
    // bounded, and the newest rows are the newest events.
    for (size_t i = 0; i < cap + 10; ++i) {
        const std::string name = "a-" + std::to_string(i) + (i % 2 == 0 ? ".zip" : ".epub");
        if (i % 2 == 0) {
            ASSERT_EQ(status(upload(name, "z")), 415);
            continue;
        }
        const std::string cut = upload(name, runningBook);
        // The connection closes when this client goes out of scope at the end of the turn, with
        // 100 bytes of the body still unsent.
        ferrylink::test::RawClient gone("127.0.0.1", port);
        const int64_t rows = static_cast<int64_t>(s.Infos().size());
        ASSERT_TRUE(gone.send(cut.substr(0, cut.size() - 100)));
        // The client may go only after the service has seen the upload start; otherwise there
        // might be no row to fail. The space after the name marks a row still running, since a
        // failed one goes on with its reason.
        ASSERT_TRUE(s.h.runUntil([&] { return s.Infos().back().ends_with("  " + name + " "); }, plat::Seconds(10)))
            << name << " after " << rows << " rows";
    }
    ASSERT_EQ(status(upload("last.epub", "l")), 302);
    ASSERT_EQ(status(remove("last.epub")), 302);
    expectBounded();
    infos = s.Infos();
    statuses = s.Statuses();
    // The loop ends at i = cap + 9, which has to be odd to be the cut off book, so these names
    // hold only while the cap is even. Two events follow the loop, which puts its last upload at
    // cap - 3 and the one before it at cap - 4.
    EXPECT_TRUE(infos[cap - 3].ends_with("  a-" + std::to_string(cap + 9) + ".epub \u2014 cut off")) << infos[cap - 3];
    EXPECT_EQ(statuses[cap - 3], "Failed");
    EXPECT_TRUE(infos[cap - 4].ends_with("  a-" + std::to_string(cap + 8) + ".zip \u2014 not a kind this screen takes"))
        << infos[cap - 4];
    EXPECT_EQ(statuses[cap - 4], "Failed");
    EXPECT_TRUE(infos[cap - 2].ends_with("  last.epub ")) << infos[cap - 2];
    EXPECT_EQ(statuses[cap - 2], "Uploaded");
    EXPECT_TRUE(infos[cap - 1].ends_with(" last.epub ")) << infos[cap - 1];
    EXPECT_EQ(statuses[cap - 1], "Deleted");
    EXPECT_EQ(ferrylink::test::UploadFilesLeft(), 0u);
}

TEST(FerrylinkFileServices, NamesThatDifferOnlyInUnicodeCompositionStoreOneFile) {
    // "\u00c9" composed against "E" with a combining acute, and a Hangul
    // syllable against its three jamo.
    const std::string composedE = "\xc3\x89vil.epub", decomposedE = "E\xcc\x81vil.epub";
    // The two forms are written as bytes, so they stay different even if an editor or tool
    // normalises the text of the source.
    const std::string composedHan = "\xed\x95\x9c.epub", decomposedHan = "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab.epub";
    struct Case {
        std::string sent;
        std::optional<std::string> existing;
        std::string stored;
    };
    const Case cases[] = {
        // A decomposed name is stored composed.
        {decomposedE, std::nullopt, composedE},
        {decomposedHan, std::nullopt, composedHan},
        // Either form replaces the file already there, under its own name.
        {decomposedE, composedE, composedE},
        {composedE, decomposedE, decomposedE},
        {composedHan, decomposedHan, decomposedHan},
    };
    // Each case has its own screen and folder, so a file stored by one case cannot be the existing
    // file of the next.
    for (const Case& c : cases) {
        CurlScreen s;
        const std::string label = "sent " + c.sent + (c.existing ? " over " + *c.existing : "");
        if (c.existing) s.Write(*c.existing, "old");
        s.screen->loadFileList();
        // The contents differ from "old" and from case to case, so a file that was left unreplaced
        // is noticed.
        const std::string bytes = "new book " + c.sent;
        EXPECT_EQ(s.Upload(c.sent, bytes), "302") << label;
        // The place of the stored name varies: "E" in the decomposed form sorts before
        // "Resources", while the first byte of the composed form, 0xC3, sorts after it. So the
        // expected names are sorted too.
        std::vector<std::string> left = {"Resources", c.stored};
        std::sort(left.begin(), left.end());
        // Just one book in the folder: comparing names byte by byte would have left the old and
        // the new file side by side.
        EXPECT_EQ(plat::fs::listDirectory(s.Dir()), left) << label;
        EXPECT_EQ(plat::fs::readFile(s.Dir() + "/" + c.stored), bytes) << label;
        EXPECT_EQ(s.Listed(), std::vector<std::string>{c.stored}) << label;
        // The notice and the delegate carry the name on disk, not the one sent. With a composed
        // name sent over a decomposed file, both report the decomposed form.
        EXPECT_EQ(s.posted, std::vector<std::string>{"UploadingFinished " + c.stored}) << label;
        EXPECT_EQ(s.log->calls, std::vector<std::string>{"add " + c.stored}) << label;
        // The upload's row is marked whichever form it was stored under.
        EXPECT_EQ(s.Statuses(), std::vector<std::string>{"Uploaded"}) << label;
        EXPECT_EQ(ferrylink::test::UploadFilesLeft(), 0u) << label;
    }
}

TEST(FerrylinkFileServices, EachScreenServesItsOwnPageWithItsScriptAndStyleTyped) {
    for (const bool books : {true, false}) {
        CurlScreen s;
        if (!books) {
            // A fonts screen in place of the books one.
            s.screen = ferrylink::FerrylinkFontsViewController::initWithNibNameBundle(
                "FerrylinkFontsViewController", *plat::Bundle::named("FerrylinkResources"));
            s.screen->view();
            auto granted = s.screen->httpServer()->redeemAccessCode(s.screen->accessCode());
            ASSERT_TRUE(granted);
            s.cookie = std::string(ferrylink::HTTPServer::kAccessCookieName) + "=" + *granted;
            s.base = "http://127.0.0.1:" + std::to_string(s.screen->httpServer()->port());
        }
        const std::string page = s.Body("/");
        // The headings differ by screen, so this also shows that the replaced screen's page is not
        // served by mistake.
        EXPECT_NE(page.find(books ? "Books on the reader" : "Fonts on the reader"), std::string::npos) << page;
        EXPECT_NE(page.find("<script src=\"ferrylink.js\" defer></script>"), std::string::npos);
        const std::pair<const char*, const char*> typed[] = {{"/ferrylink.js", "text/javascript"},
                                                             {"/ferrylink.css", "text/css"}};
        for (const auto& [path, type] : typed) {
            // The option "-D -" writes the reply's headers to the output while the body is
            // dropped, so only headers are searched.
            auto head = ferrylink::test::RunProgram(
                {"curl", "-s", "-o", "/dev/null", "-D", "-", "-H", "Cookie: " + s.cookie, s.base + path});
            EXPECT_NE(head.out.find(std::string("Content-Type: ") + type), std::string::npos) << head.out;
            // With nosniff a browser does not guess a type and rejects a script or style sheet
            // sent under a wrong one, so the types checked above have to be right for the page to
            // work.
            EXPECT_NE(head.out.find("X-Content-Type-Options: nosniff"), std::string::npos);
        }
    }
}
