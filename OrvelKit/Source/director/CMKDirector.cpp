/*
 * Owns the open scenes through a stack of shared pointers and hands out the one director that
 * holds it. pushScene gives each scene a handler that leads back to sceneReleased through a weak
 * pointer, so a scene's own release takes it off the stack and no reference cycle forms. Making
 * the director and changing the stack assert the main thread, since nothing here locks.
 */
#include "director/CMKDirector.h"

#include <algorithm>
#include <utility>

#include "scene/CMKScene.h"
#include "core/Assert.h"
#include "core/Env.h"

namespace {

std::shared_ptr<CMKDirector> g_sharedDirector;

}  // namespace

CMKDirector::CMKDirector() {
    PLAT_ASSERT(!g_sharedDirector, "Attempted to allocate a second instance of a singleton.");
    scenesStack_.reserve(10);
}

CMKDirector::~CMKDirector() = default;

std::shared_ptr<CMKDirector> CMKDirector::sharedDirector() {
    PLAT_ASSERT_MAIN();
    if (!g_sharedDirector) {
        // The constructor is private, so make_shared cannot reach it. g_sharedDirector is still
        // null while it runs, as its assertion demands.
        g_sharedDirector = std::shared_ptr<CMKDirector>(new CMKDirector());
        plat::SingletonRegistry::add("CMKDirector", [] { releaseSharedDirector(); });
    }
    return g_sharedDirector;
}

std::shared_ptr<CMKDirector> CMKDirector::existingDirector() { return g_sharedDirector; }

void CMKDirector::releaseSharedDirector() {
    // The scenes go after the shared pointer is cleared, so that a scene's
    // teardown finds no director to report to.
    std::shared_ptr<CMKDirector> old = std::move(g_sharedDirector);
    g_sharedDirector.reset();
    old.reset();
}

void CMKDirector::pushScene(std::shared_ptr<CMKScene> scene) {
    PLAT_ASSERT_MAIN();
    if (!scene) return;
    // Weakly: the director keeps the scene, not the other way round.
    std::weak_ptr<CMKDirector> director = std::static_pointer_cast<CMKDirector>(shared_from_this());
    scene->setReleaseHandler([director](const CMKScene* released) {
        if (auto keeper = director.lock()) keeper->sceneReleased(released);
    });
    scenesStack_.push_back(std::move(scene));
}

void CMKDirector::popScene() {
    PLAT_ASSERT_MAIN();
    if (!scenesStack_.empty()) scenesStack_.pop_back();
}

std::shared_ptr<CMKScene> CMKDirector::getActiveScene() const {
    // An empty stack gives null even at index 0, since 0 >= 0.
    if (scenesIndex_ < 0 || static_cast<size_t>(scenesIndex_) >= scenesStack_.size()) return nullptr;
    return scenesStack_[static_cast<size_t>(scenesIndex_)];
}

void CMKDirector::sceneReleased(const CMKScene* scene) {
    PLAT_ASSERT_MAIN();
    // The scene is let go after it has left the stack.
    std::vector<std::shared_ptr<CMKScene>> leaving;
    // With A, B, C on the stack and B released, this yields A, C, then B; the stable order keeps
    // the first pushed scene active. B dies only on return, when the stack is consistent again.
    auto gone = std::stable_partition(scenesStack_.begin(), scenesStack_.end(),
                                      [scene](const std::shared_ptr<CMKScene>& kept) { return kept.get() != scene; });
    leaving.assign(std::make_move_iterator(gone), std::make_move_iterator(scenesStack_.end()));
    scenesStack_.erase(gone, scenesStack_.end());
}
