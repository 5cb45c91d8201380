#include "reflow/BlockLayoutLibrary.h"

#include <mutex>

namespace {

std::mutex g_lock;
int g_starts = 0;

}  // namespace

int InitBlockLayoutLibrary(const wchar_t* resourceFolder)
{
    std::lock_guard<std::mutex> hold(g_lock);
    ++g_starts;
    return 1;
}

int ReleaseBlockLayoutLibrary()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_starts <= 0) {
        g_starts = 0;
        return 0;
    }
    --g_starts;
    return 1;
}

int GetBlockLayoutLibraryStarts()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_starts;
}
