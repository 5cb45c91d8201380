// The contents screen: shown over the reading screen, it offers the lists of
// the open book one at a time, switched by tab buttons along its foot: the
// table of contents, the bookmarks (ReadingBookmarkViewController.h) and,
// for DRUX and PDF books, the scene's annotation list.
//
// It reaches the book only through the reading screen, which implements
// `ReadingHost` for it; the lists reach the book through the contents
// screen, which implements `ContentsListHost` for them. On a tablet the
// reading screen presents it as a 290 × 388 form sheet; on a phone its view
// is laid over the reading screen's.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Notify.h"
#include "core/Value.h"
#include "ui/Controls.h"

namespace app::shell {

class ReadingBookmarkViewController;

// What the contents screen asks of the reading screen. Every scene forward
// does nothing, or answers nothing, while the reading screen has no scene.
class ReadingHost {
public:
    virtual ~ReadingHost() = default;
    virtual void DeleteBookmark(int32_t index) = 0;
    virtual std::shared_ptr<plat::Array> GetBookmarks() = 0;
    virtual void EditBookmarkTitle(const std::string& title, int32_t index) = 0;
    virtual std::string CurrentChapterText() = 0;
    virtual std::shared_ptr<plat::ViewController> GetAnnotationList() = 0;
    virtual std::shared_ptr<plat::Array> GetCatalog() = 0;
    virtual void StartGenerateCatalog() = 0;
    virtual void DeleteCatalog() = 0;
    // Moves the reading position to `position`, shows the bars and closes
    // the contents screen.
    virtual void GotoAndCloseContents(const std::shared_ptr<plat::Dict>& position) = 0;
    virtual void CloseContents() = 0;
};

// What the lists of the contents screen ask of it.
class ContentsListHost {
public:
    virtual ~ContentsListHost() = default;
    virtual std::shared_ptr<plat::Array> GetBookmarks() = 0;
    virtual void EditBookmarkTitle(const std::string& title, int32_t index) = 0;
    virtual void DeleteBookmark(int32_t index) = 0;
    // Moves the reading position to the entry and closes the contents
    // screen, once.
    virtual void GotoEntry(const std::shared_ptr<plat::Dict>& position) = 0;
    virtual void DismissContents() = 0;
    virtual int32_t GetBookType() = 0;
    virtual void StartGenerateCatalog() = 0;
    virtual void DeleteCatalog() = 0;
    virtual std::string CurrentChapterText() = 0;
    virtual std::shared_ptr<plat::Array> GetCatalog() = 0;
};

class ReadingContentsViewController : public plat::ViewController, public ContentsListHost {
public:
    static constexpr std::string_view kNibName = "ReadingContentsViewController";
    // The tabs' tags: the screen finds its buttons again by them.
    static constexpr int64_t kCatalogueTag = 20001;
    static constexpr int64_t kBookmarkTag = 20002;
    static constexpr int64_t kAnnotationTag = 20003;
    static constexpr double kTabWidth = 91;
    static constexpr double kTabHeight = 34;
    // The tab titles, which are also the titles of the lists.
    static constexpr std::string_view kCatalogueTitle = "Contents";
    static constexpr std::string_view kBookmarkTitle = "Bookmarks";
    static constexpr std::string_view kAnnotationTitle = "Notes";
    // Posted to close the contents screen on a phone (any sender).
    static constexpr std::string_view kDismissNotification = "LectraDismissContents";

    ReadingContentsViewController();
    ~ReadingContentsViewController() override;

    std::weak_ptr<ReadingHost> host;
    // 0 DRUX, 1 PDF, 2 plain text, 3 EPUB; set before the view loads.
    int32_t documentType = 0;

    // The screen's frame, the tablet's background or the phone's images, the
    // lists and the tabs, the catalogue's shown.
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    // Escape closes the screen.
    bool pressKey(const plat::RawEvent& key) override;

    // ---- Tab switches (sender: the tapped button) ------------------------------------------------
    void ShowCatalogView(plat::Button* sender);
    void ShowAnnView(plat::Button* sender);
    void ShowBookmarkView(plat::Button* sender);
    // Both dismiss what the screen presents, or the screen when it presents
    // nothing.
    // Reads the bookmarks again and scrolls the table of contents to the
    // current chapter: the reading screen calls it each time it shows this
    // screen, as the bookmark tab does.
    void RefreshLists();
    // Takes the keyboard from a field of the screen (a bookmark title being
    // typed in): a list a tab switch hides, or a screen closed, keeps no
    // field that typing would still rename a bookmark through.
    void EndTyping();
    void DismissAnnView();
    void DidSelectAnnotationView();

    // ---- ContentsListHost ------------------------------------------------------------------------
    std::shared_ptr<plat::Array> GetBookmarks() override;
    void EditBookmarkTitle(const std::string& title, int32_t index) override;
    void DeleteBookmark(int32_t index) override;
    void GotoEntry(const std::shared_ptr<plat::Dict>& position) override;
    void DismissContents() override;
    int32_t GetBookType() override { return documentType; }
    void StartGenerateCatalog() override;
    void DeleteCatalog() override;
    std::string CurrentChapterText() override;
    std::shared_ptr<plat::Array> GetCatalog() override;

    // ---- Outlets and what the screen holds -------------------------------------------------------
    const std::shared_ptr<plat::ImageView>& topView() const { return topView_; }
    void setTopView(std::shared_ptr<plat::ImageView> view) { topView_ = std::move(view); }
    const std::shared_ptr<plat::ImageView>& middleView() const { return middleView_; }
    void setMiddleView(std::shared_ptr<plat::ImageView> view) { middleView_ = std::move(view); }
    const std::shared_ptr<plat::ImageView>& bottomView() const { return bottomView_; }
    void setBottomView(std::shared_ptr<plat::ImageView> view) { bottomView_ = std::move(view); }

    const std::shared_ptr<plat::Button>& catalogueButton() const { return catalogueButton_; }
    const std::shared_ptr<plat::Button>& annotationButton() const { return annotationButton_; }
    const std::shared_ptr<plat::Button>& bookmarkButton() const { return bookmarkButton_; }
    const std::shared_ptr<plat::NavigationController>& catalogueNav() const { return catalogueNav_; }
    const std::shared_ptr<plat::NavigationController>& bookmarkNav() const { return bookmarkNav_; }
    const std::shared_ptr<plat::NavigationController>& annotationNav() const { return annotationNav_; }
    // Whether the book has the annotation list (DRUX and PDF).
    bool HasAnnotations() const { return documentType == 0 || documentType == 1; }

private:
    // A navigation stack over `root`, its bar hidden, its view added to
    // the screen's, filling it.
    std::shared_ptr<plat::NavigationController> AddList(std::shared_ptr<plat::ViewController> root, bool hidden);
    void MakeTabs();
    std::shared_ptr<plat::Button> MakeTab(std::string_view title, int64_t tag,
                                          void (ReadingContentsViewController::*action)(plat::Button*));
    void LayoutTabs();
    // Deselects the button of `tag`, when the screen's view holds one.
    void Deselect(int64_t tag);
    std::shared_ptr<ReadingHost> Host() const { return host.lock(); }

    std::shared_ptr<plat::Button> catalogueButton_;
    std::shared_ptr<plat::Button> annotationButton_;
    std::shared_ptr<plat::Button> bookmarkButton_;
    std::shared_ptr<plat::NavigationController> catalogueNav_;
    std::shared_ptr<plat::NavigationController> bookmarkNav_;
    std::shared_ptr<plat::NavigationController> annotationNav_;
    std::shared_ptr<plat::ImageView> bottomView_, middleView_, topView_;
    plat::ObserverToken dismissObserver_;
};

}  // namespace app::shell
