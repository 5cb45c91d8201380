// The books transfer screen: accepts "drux", "pdf", "txt" and "epub" into
// the application's Documents folder, with the book covers in
// Library/Caches/OnlineShop/Image and "addbook.html" served to the browser.
// Its own delegate hears that the screen is closing, before the base done
// action runs. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "FerrylinkViewController.h"

namespace ferrylink {

// The books screen's own messages, all optional.
class FerrylinkBooksDoneDelegate {
public:
    virtual ~FerrylinkBooksDoneDelegate();
    // The done action began.
    virtual void recoverGroupIDWifiClosed() {}
};

class FerrylinkBooksViewController : public FerrylinkViewController {
public:
    // The configuration, in the order the screen lists and accepts files.
    static constexpr const char* kServerFile = "addbook.html";

    // A screen made with the nib name and the bundle its resources come
    // from, configured for books.
    static std::shared_ptr<FerrylinkBooksViewController> initWithNibNameBundle(std::string nibName,
                                                                                const plat::Bundle& bundle);

    // Held weakly; nothing by default.
    std::shared_ptr<FerrylinkBooksDoneDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FerrylinkBooksDoneDelegate> delegate) { delegate_ = std::move(delegate); }

    // Tells the delegate first, then runs the base done action.
    void doingDone() override;

protected:
    bool acceptsBooks() const override { return true; }

private:
    FerrylinkBooksViewController(std::string nibName, const plat::Bundle& bundle);

    std::weak_ptr<FerrylinkBooksDoneDelegate> delegate_;
};

}  // namespace ferrylink
