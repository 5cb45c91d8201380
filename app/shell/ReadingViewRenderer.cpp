/*
 * Hosts a reading screen inside a shared ReadingView element and turns its open results into the
 * element's codes. Attaching an element installs an open handler and a listener for the home
 * page's close message; each open replaces the current screen with a new one. A changed element, a
 * close message from the page holding the view, and destruction all let the screen go through
 * ReleaseController.
 */
#include "shell/ReadingViewRenderer.h"

#include <utility>

#include "shared/HomePage.h"
#include "shared/ReadingMessages.h"
#include "shared/ReadingView.h"
#include "shell/ReadingViewController.h"
#include "tk/MessageCentre.h"
#include "ui/View.h"

namespace app::shell {

using plat::tk::MessageCentre;

namespace {
// One title for the whole process: it outlasts the screens, and the latest open by whichever
// renderer overwrites it.
std::string& LastTitleField() {
    static std::string title;
    return title;
}
}  // namespace

ReadingViewRenderer::ReadingViewRenderer() = default;

ReadingViewRenderer::~ReadingViewRenderer() {
    UnsubscribeClose();
    // The screen keeps itself alive through its close.
    ReleaseController();
}

// Codes outside 0 to 3 become 5, so the -1 used when the renderer is gone reads as 5, while 1
// becomes 4.
int32_t ReadingViewRenderer::MapOpenResult(int32_t result) {
    switch (result) {
        case 0: return 0;  // opened
        case 1: return 4;  // the book did not open (a wrong password among the reasons)
        case 2: return 2;  // a password is needed
        case 3: return 3;  // the book is damaged
        default: return 5;
    }
}

const std::string& ReadingViewRenderer::LastTitle() { return LastTitleField(); }

void ReadingViewRenderer::OnElementChanged(std::shared_ptr<plat::tk::Element> oldElement,
                                           std::shared_ptr<plat::tk::Element> newElement) {
    plat::tk::Renderer::OnElementChanged(oldElement, newElement);
    if (auto old = std::dynamic_pointer_cast<ReadingView>(oldElement)) {
        old->SetOpenHandler({});
        UnsubscribeClose();
        ReleaseController();
    }
    auto reading = std::dynamic_pointer_cast<ReadingView>(newElement);
    if (!reading || m_controller) return;
    // Held weakly, so the handler kept by the element does not keep the renderer alive.
    std::weak_ptr<ReadingViewRenderer> self = std::static_pointer_cast<ReadingViewRenderer>(shared_from_this());
    reading->SetOpenHandler([self](const std::string& path, const std::string& password) -> int32_t {
        auto renderer = self.lock();
        if (!renderer) return MapOpenResult(-1);
        return renderer->OpenBook(path, password);
    });
    SubscribeClose();
}

int32_t ReadingViewRenderer::OpenBook(const std::string& path, const std::string& password) {
    // Another book in the same view: the screen of the first one goes.
    ReleaseController();
    m_controller = std::make_shared<ReadingViewController>();
    nativeView()->addSubview(m_controller->view());
    const int32_t result = m_controller->LoadBook(path, password);
    // Read after the load and whatever its result; a failed open also leaves its screen in place.
    LastTitleField() = m_controller->title();
    return MapOpenResult(result);
}

void ReadingViewRenderer::ReleaseController() {
    if (!m_controller) return;
    // Moved out first, so a nested call finds no controller and returns, while the local keeps the
    // screen alive through the call.
    auto controller = std::move(m_controller);
    controller->viewWillDisappear(false);
}

void ReadingViewRenderer::SubscribeClose() {
    if (m_closeSubscribed) return;
    m_closeSubscribed = true;
    // The callback captures a plain this, so the destructor has to unsubscribe.
    MessageCentre::Subscribe<HomePage>(this, HomeClosedMessage, [this](HomePage& page) {
        // Only the page that holds this renderer's reading view.
        auto element = this->element();
        if (!element || page.FindByName<ReadingView>(element->name()) != element) return;
        ReleaseController();
    });
}

void ReadingViewRenderer::UnsubscribeClose() {
    if (!m_closeSubscribed) return;
    m_closeSubscribed = false;
    MessageCentre::Unsubscribe<HomePage>(this, HomeClosedMessage);
}

}  // namespace app::shell
