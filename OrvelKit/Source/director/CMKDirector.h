// CMKDirector: the process-wide keeper of the reading scenes. The code that
// opens a book pushes each scene that opened onto the director's stack,
// which keeps it alive; the active scene is the first one pushed. When a
// scene is released (CMKScene::releaseScene, after its background work has
// been joined) the director lets it go, so no released scene, view or engine
// stays in memory. The main view, running scene, pause and animation
// controls are present and do nothing.
//
// There is one director: sharedDirector makes it on first use, and the
// SDK's shut-down (OrvelKit::destroy) and the platform's singleton reset
// drop it, so that the next sharedDirector starts empty. Making a second one
// while the shared one exists is a checked error. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/Geometry.h"
#include "core/Runtime.h"

class CMKScene;
namespace plat {
class View;
}

class CMKDirector : public plat::Object {
public:
    // The shared director, made on first use.
    static std::shared_ptr<CMKDirector> sharedDirector();
    // The shared director when there is one; never makes one.
    static std::shared_ptr<CMKDirector> existingDirector();
    // Drops the shared director and with it the scenes it keeps.
    static void releaseSharedDirector();
    ~CMKDirector() override;

    // Appends a scene to the stack, which keeps it, and sets the scene's
    // release handler so that its release lets it go.
    void pushScene(std::shared_ptr<CMKScene> scene);
    // Removes the last scene of the stack.
    void popScene();
    // The scene at position scenesIndex (0: the first pushed), or null.
    std::shared_ptr<CMKScene> getActiveScene() const;
    // Lets a released scene go (the scene's release handler).
    void sceneReleased(const CMKScene* scene);
    size_t sceneCount() const { return scenesStack_.size(); }

    plat::Size winSize() const { return winSizeInPoints_; }
    std::shared_ptr<plat::View> mainView() const { return mainView_; }
    void setMainView(std::shared_ptr<plat::View> view) { mainView_ = std::move(view); }
    std::shared_ptr<CMKScene> runningScene() const { return runningScene_; }
    bool isPaused() const { return isPaused_; }
    bool sendCleanupToScene() const { return sendCleanupToScene_; }
    std::optional<std::thread::id> runningThread() const { return std::nullopt; }
    void end() {}
    void pause() {}
    void resume() {}
    void stopAnimation() {}
    void startAnimation() {}
    void drawScene() {}
    void purgeCachedData() {}
    void setDefaultValues() {}

private:
    CMKDirector();

    std::shared_ptr<plat::View> mainView_;
    bool isPaused_ = false;
    std::shared_ptr<CMKScene> runningScene_;
    std::shared_ptr<CMKScene> nextScene_;
    bool sendCleanupToScene_ = false;
    std::vector<std::shared_ptr<CMKScene>> scenesStack_;
    plat::Size winSizeInPoints_;
    int64_t scenesIndex_ = 0;
};
