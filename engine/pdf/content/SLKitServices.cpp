#include "pdf/content/SLKitServices.h"

#include "pdf/content/CMYK2RGBConverter.h"
#include "pdf/content/SLImageColorMap.h"

#include <atomic>

namespace {

std::atomic<IDFESystemFileIO*> g_kitFileIO{nullptr};

}  // namespace

EosMutexHandle SLGetRenderMutex()
{
    // Made under the language's one-time guard and never destroyed, so a
    // render still ending at exit cannot find it gone.
    static const EosMutexHandle mutex = EosMutexCreate();
    return mutex;
}

void SLSetKitFileIO(IDFESystemFileIO* fileIO)
{
    // A converter made before (without a folder, or with another one) has
    // read nothing from this folder: the next need makes and loads a new one.
    if (g_kitFileIO.exchange(fileIO, std::memory_order_acq_rel) != fileIO)
        CCMYK2RGBConverter::ReleaseShared();
}

IDFESystemFileIO* SLGetKitFileIO()
{
    return g_kitFileIO.load(std::memory_order_acquire);
}

void SLReleaseColorCaches()
{
    CCMYK2RGBConverter::ReleaseShared();
    CSLRenderLock lock;
    CSLImageColorMap::ReleaseMapSet();
}
