// The fonts transfer screen: accepts "ttf" and "ttc" into
// Documents/Resources/Fonts, with "addfont.html" served to the browser and no
// cover folder. Its own delegate hears that the screen is closing (before
// the base done action) and, each time its view is about to go, that the
// font list may have changed. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "FerrylinkViewController.h"

namespace ferrylink {

// The fonts screen's own messages, all optional.
class FerrylinkFontsDelegate {
public:
    virtual ~FerrylinkFontsDelegate();
    // The font list may have changed: the screen's view is about to go.
    virtual void refreshFontList() {}
    // The done action began.
    virtual void recoverGroupIDWifiClosed() {}
};

class FerrylinkFontsViewController : public FerrylinkViewController {
public:
    static constexpr const char* kServerFile = "addfont.html";

    static std::shared_ptr<FerrylinkFontsViewController> initWithNibNameBundle(std::string nibName,
                                                                                const plat::Bundle& bundle);

    // Held weakly; nothing by default.
    std::shared_ptr<FerrylinkFontsDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FerrylinkFontsDelegate> delegate) { delegate_ = std::move(delegate); }

    // The base start, then the background RGB (235, 230, 226).
    void viewDidLoad() override;
    // Tells the delegate the font list may have changed, then the base.
    void viewWillDisappear(bool animated) override;
    // Tells the delegate first, then runs the base done action.
    void doingDone() override;

private:
    FerrylinkFontsViewController(std::string nibName, const plat::Bundle& bundle);

    std::weak_ptr<FerrylinkFontsDelegate> delegate_;
};

}  // namespace ferrylink
