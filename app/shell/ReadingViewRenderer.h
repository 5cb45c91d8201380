// The reading view's renderer: the platform half of the home page's
// reading view. It sets no control of its own; its view holds the reading
// screen's view as a subview.
//
// When an element is attached, the renderer installs its open handler on
// it; an open makes a new reading screen (ReadingViewController), places the
// screen's view in the renderer's view, loads the book and answers the
// screen's code mapped for the shared logic: 0 opened, 4 the book did not
// open, 2 a password is needed, 3 the book is damaged, 5 anything else.
// The screen goes (its view removed, its book saved and closed) when the
// home page closes, when the element is detached, or when another book is
// opened in the same view.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tk/Element.h"

namespace app::shell {

class ReadingViewController;

class ReadingViewRenderer : public plat::tk::Renderer {
public:
    ReadingViewRenderer();
    ~ReadingViewRenderer() override;

    // The shared logic's code for the screen's LoadBook result.
    static int32_t MapOpenResult(int32_t result);
    // The title of the book the last open loaded (process-wide).
    static const std::string& LastTitle();

    // Opens the book at `path` with `password` (empty for none) in a new
    // reading screen; the mapped code.
    int32_t OpenBook(const std::string& path, const std::string& password);

    // The screen the last open made, while it lives in this renderer.
    const std::shared_ptr<ReadingViewController>& Controller() const { return m_controller; }

protected:
    void OnElementChanged(std::shared_ptr<plat::tk::Element> oldElement,
                          std::shared_ptr<plat::tk::Element> newElement) override;

private:
    // Lets the screen go: its view leaves, its book is saved and closed.
    void ReleaseController();
    void SubscribeClose();
    void UnsubscribeClose();

    std::shared_ptr<ReadingViewController> m_controller;
    bool m_closeSubscribed = false;
};

}  // namespace app::shell
