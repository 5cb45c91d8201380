/*
 * Keeps one weak reference for the whole process: Attach replaces it, and Current locks it, giving
 * null before the first attach or once the companion's owners have let go.
 */
#include "shared/ReadingCompanion.h"

namespace app {

namespace {
std::weak_ptr<ReadingCompanion>& AttachedCompanion() {
    static std::weak_ptr<ReadingCompanion> companion;
    return companion;
}
}  // namespace

ReadingCompanion::ReadingCompanion() = default;

ReadingCompanion::~ReadingCompanion() = default;

void ReadingCompanion::Attach(const std::shared_ptr<ReadingCompanion>& companion) { AttachedCompanion() = companion; }

std::shared_ptr<ReadingCompanion> ReadingCompanion::Current() { return AttachedCompanion().lock(); }

}  // namespace app
