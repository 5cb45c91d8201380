// The shared database access and its queries without a connection.
#include "Scene/CMKDataBase.h"

#include <mutex>
#include <utility>

#include "core/Env.h"

namespace {

std::mutex g_sharedDatabaseMutex;
std::shared_ptr<CMKDataBase> g_sharedDatabase;

}  // namespace

CMKDataBase::~CMKDataBase() = default;

std::shared_ptr<CMKDataBase> CMKDataBase::sharedDatabase() {
    std::lock_guard<std::mutex> hold(g_sharedDatabaseMutex);
    if (!g_sharedDatabase) {
        g_sharedDatabase = std::make_shared<CMKDataBase>();
        plat::SingletonRegistry::add("CMKDataBase", [] { setSharedDatabase(nullptr); });
    }
    return g_sharedDatabase;
}

void CMKDataBase::setSharedDatabase(std::shared_ptr<CMKDataBase> database) {
    std::shared_ptr<CMKDataBase> old;
    {
        std::lock_guard<std::mutex> hold(g_sharedDatabaseMutex);
        old = std::exchange(g_sharedDatabase, std::move(database));
        if (g_sharedDatabase) plat::SingletonRegistry::add("CMKDataBase", [] { setSharedDatabase(nullptr); });
    }
    // The last holder of the old one frees it outside the lock.
}

std::shared_ptr<CMKAnnotationObjects> CMKDataBase::getAnnotationsfromRangeStartElemIndexEndParaIndexEndElemIndex(
    int64_t, int64_t, int64_t, int64_t) {
    return nullptr;
}
