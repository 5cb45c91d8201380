// CMKSceneDelegate: what the controllers ask of the reading scene, which
// implements it (through the page controller's delegate). The selection
// controller and the annotation list screen hold it weakly.
#pragma once

#include <cstdint>
#include <memory>

class CMKDocEngine;
class CMKDocView;
namespace plat {
class View;
class ViewController;
}  // namespace plat

class CMKSceneDelegate {
public:
    virtual ~CMKSceneDelegate() = default;
    // The reading view of the current strategy.
    virtual std::shared_ptr<CMKDocView> getActiveDocView() = 0;
    // The scene's root view, in which presses are taken and menus placed.
    virtual std::shared_ptr<plat::View> getSceneView() = 0;
    virtual std::shared_ptr<CMKDocEngine> getDocEngine() = 0;
    // The application's view controller, first responder while a menu shows.
    virtual std::shared_ptr<plat::ViewController> getResponder() = 0;
    // 0 fixed pages, 1 reflow.
    virtual int64_t getDocStrategy() = 0;
};
