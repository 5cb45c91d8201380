// The home page: the reading view with the tools around it.
//
// A top bar (back button, title, search and bookmark buttons), an
// information bar (chapter, percent, page of count) and a bottom bar
// (position slider, contents, mode and night-mode buttons) lie over the
// reading view, which shows the reading screen a book is opened in.
//
// The page talks to the reading screen only through the message centre (see
// ReadingMessages.h): from construction until `OnClose` it takes the
// screen's seven messages, which set its bars, title, mode, mode button,
// slider, bookmark picture and information labels; the buttons and the
// slider send the page's own messages, with the page as the sender. `mode`
// starts at 1 (reflow) and follows StrategyMessage.
//
// Main thread only; the reading screen sends on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Task.h"
#include "tk/ImageButton.h"
#include "tk/Page.h"

namespace plat {
class Control;
class Label;
class Slider;
class View;
}  // namespace plat

namespace app {

class ReadingView;

class HomePage : public plat::tk::Page {
public:
    HomePage();
    ~HomePage() override;

    // Opens the book at `path` in the reading view: the code of the reading
    // screen's open handler, or 4 while none is installed.
    int32_t OpenBook(const std::string& path, const std::string& option);

    void SetBarsVisible(bool visible);
    // Shows the title; one of 12 characters or more is cut to its first 10
    // followed by TitleEllipsis.
    void SetTitle(const std::string& text);
    // The mode button's picture and, for DRUX books, whether it is enabled;
    // nothing before a book was opened.
    void UpdateModeButton(bool switchable);
    // The bookmark button's picture, on the first platform only.
    void UpdateToggleImage(bool bookmarked);
    // Chapter, percent, page and count (exactly four texts, else the labels
    // keep theirs); the page label shows only outside mode 1.
    void ShowBookInfo(const std::vector<std::string>& texts);

    // The handlers of the page's buttons and slider; the sender is ignored.
    void OnTextAction(plat::Control* sender);
    void OnAction1(plat::Control* sender);
    void OnAction2(plat::Control* sender);
    void OnAction3(plat::Control* sender);
    void OnAction4(plat::Control* sender);
    void OnSliderAction(plat::Control* sender);
    // Stops taking the reading screen's messages, sends HomeClosedMessage
    // and takes the page off its navigation (when it is the top page).
    plat::Task<void> OnClose(plat::Control* sender);

    int32_t mode() const { return m_mode; }
    const std::optional<std::string>& openedPath() const { return m_openedPath; }

private:
    void InitializeComponent();
    void Subscribe();
    void Unsubscribe();

    int32_t m_mode = 1;
    std::optional<std::string> m_openedPath;
    bool m_subscribed = false;

    std::shared_ptr<ReadingView> m_readingView;
    std::shared_ptr<plat::View> m_bar1, m_bar2, m_bar3;
    std::shared_ptr<plat::Label> m_titleLabel, m_infoLabel1, m_infoLabel2, m_infoLabel3;
    std::shared_ptr<plat::tk::ImageButton> m_toggleButton, m_modeButton;
    std::shared_ptr<plat::Slider> m_positionSlider;
};

}  // namespace app
