// Page rendering of a document: the two render entries, which check the
// request and make an output system over the caller's bitmap, and the
// render core, which fetches the page with a render hold, sets up the
// page-to-device matrix and the clip, and lets the page draw itself.
#include "drux/core/XPLDocument.h"

#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLPage.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "render/OutputSystemFactory.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

namespace {

bool IsFinite(double value)
{
    return std::isfinite(value);
}

// Gives back the render's own hold on the page, whatever way the render
// leaves.
class RenderHoldGuard {
public:
    RenderHoldGuard(std::mutex& mutex, std::function<void()> giveBack)
        : m_mutex(mutex), m_giveBack(std::move(giveBack))
    {
    }
    ~RenderHoldGuard()
    {
        // The mutex isn't recursive, so the thread that destroys the guard must not hold it
        // already. RenderCore therefore closes its own cache lock scope before it makes the guard.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_giveBack();
    }
    // A copy would give the same hold back twice.
    RenderHoldGuard(const RenderHoldGuard&) = delete;
    RenderHoldGuard& operator=(const RenderHoldGuard&) = delete;

private:
    std::mutex& m_mutex;
    std::function<void()> m_giveBack;
};

// Restores the clip saved before drawing and ends the device, also when
// the drawing throws.
class DeviceGuard {
public:
    // The clip is saved here, so the guard must be made after BeginDevice has succeeded and before
    // the first clip call.
    explicit DeviceGuard(ICPKOutputSystem* system) : m_system(system), m_saved(system->SaveClip()) {}
    ~DeviceGuard()
    {
        // The clip goes back while the device is still open. A null saved region means there is
        // nothing to restore, but the device is ended all the same.
        if (m_saved != nullptr)
            m_system->RestoreClip(m_saved);
        m_system->EndDevice();
    }
    DeviceGuard(const DeviceGuard&) = delete;
    DeviceGuard& operator=(const DeviceGuard&) = delete;

private:
    ICPKOutputSystem* m_system;
    IDKOutputRegion* m_saved;
};

}  // namespace

// Builds the page-to-device matrix from three steps in a fixed order: scale and shift the
// requested area, rotate and offset it, then turn units into device dots.
__DK_MATRIX CXPLDocument::RenderMatrix(const __DK_PAGERENDEROPTION& request, double dpiX, double dpiY) const
{
    const double sx = request.ScaleX;
    const double sy = request.ScaleY;
    // Moves the area's x0, y0 corner to the origin while scaling. With ScaleX 2 and x0 10, x = 10
    // gives 20 - 20 = 0 and x = 15 gives 10.
    const __DK_MATRIX m1 = {static_cast<float>(sx), 0, 0, static_cast<float>(sy),
                            static_cast<float>(-sx * request.Area.x0), static_cast<float>(-sy * request.Area.y0)};
    __DK_MATRIX m2;
    // Rotation is in degrees and its sign is turned here, so 90 becomes -pi/2. The offset comes
    // after the request's scale, so ScaleX and ScaleY don't enlarge it, but the resolution step
    // below does.
    ComposeDKMatrix(m2, 1, -request.Rotation * std::numbers::pi / 180.0, 0, 1, request.Offset.x, request.Offset.y);
    const double unit = UnitSize();
    // 25.4 is millimetres per inch, so at 96 dpi and a unit size of 1, one unit becomes 96 / 25.4,
    // about 3.78 dots.
    const __DK_MATRIX m3 = {static_cast<float>(dpiX * unit / 25.4), 0, 0, static_cast<float>(dpiY * unit / 25.4),
                            0, 0};
    __DK_MATRIX t;
    MultiplyDKMatrix(m1, m2, t);
    MultiplyDKMatrix(t, m3, t);
    return t;
}

int CXPLDocument::RenderCore(ICPKOutputSystem* system, const __DK_PAGERENDEROPTION* request,
                             const __XEK_RENDEROUTPUTOPTION* option, void* drawResult,
                             IXPLDrawCallback* callback)
{
    (void)drawResult;
    if (system == nullptr || request == nullptr)
        return 5;
    if (m_slots.empty())
        return kXPLRenderNoSlots;
    // Held until the page has drawn, so a document draws one page at a time. It is taken before
    // the cache mutex, also when the hold is given back; taking the two in the opposite order
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> oneRender(m_renderMutex);

    const auto n = static_cast<uint32_t>(request->PageNumber);
    CXPLPage* page;
    {
        // The cache is locked just for the fetch; the hold, not this lock, keeps the page during
        // the long drawing.
        std::lock_guard<std::mutex> cache(m_cacheMutex);
        page = FetchPage(n, true, true, nullptr);
    }
    if (page == nullptr)
        return kXPLRenderNoPage;
    RenderHoldGuard hold(m_cacheMutex, [this, n] { GivePageBack(n, false, true); });

    __DK_BOX pageBox;
    int rc = page->GetPageArea(1, &pageBox);
    if (rc != 0)
        return EosSiteCode(rc, kXPLRenderPageBox);
    const __DK_BOX& area = request->Area;
    // A page wholly outside the area is a success with nothing drawn, and the device is never
    // begun. The comparisons are strict, so boxes that only touch go on: a page ending at x = 210
    // and an area starting at 210 pass.
    if (pageBox.x0 > area.x1 || pageBox.x1 < area.x0 || pageBox.y0 > area.y1 || pageBox.y1 < area.y0)
        return 0;

    CPKPrintOptions printOptions{};
    // The size comes from the destination, so Values must hold at least that many bytes.
    if (option != nullptr)
        std::memcpy(printOptions.bytes, option->Values, sizeof(printOptions.bytes));
    const double view[3] = {request->ScaleX, request->ScaleY, request->Rotation};
    // Only 1 means the device has begun. Any other result leaves before DeviceGuard exists, so
    // EndDevice isn't called for a refused device.
    if (system->BeginDevice(request->OutputKind, request->Target, option != nullptr ? 1 : 0,
                            option != nullptr ? &printOptions : nullptr, view) != 1)
        return kXPLRenderBeginRefused;
    system->SetRenderFlags(static_cast<uint32_t>(request->RenderFlags));
    system->SetGamma(request->Gamma.Gamma);
    system->SetDisplayFlags(static_cast<uintptr_t>(request->UnitFlags));

    // 96 dpi stands unless GetResolution stores other values.
    double dpiX = 96;
    double dpiY = 96;
    system->GetResolution(&dpiX, &dpiY);
    const __DK_MATRIX t = RenderMatrix(*request, dpiX, dpiY);

    // Declared after the page hold, so it is destroyed first: the clip is restored and the device
    // ended while the page is still held.
    DeviceGuard device(system);
    const __DK_BOX clip = IntersectDKBox(pageBox, area);
    // Without rotation the clip stays an upright rectangle in device space. Otherwise its corners
    // are transformed into a path, also at 90 degrees.
    if (std::fabs(request->Rotation) <= 0.0001) {
        const __DK_BOX deviceClip = TransformDKBox(t, clip);
        system->ClipRect(ICPKOutputSystem::kClipIntersect, deviceClip.x0, deviceClip.y0, deviceClip.x1,
                         deviceClip.y1);
    } else {
        IDKOutputPath* path = system->CreatePath(nullptr);
        if (path == nullptr)
            return 8;
        AddRectToOutputPath(&t, &clip, path);
        system->ClipPath(path, ICPKOutputSystem::kClipIntersect);
        system->ReleaseObject(path);
    }
    // A request's animation state is a time-line state: the page is drawn
    // at its step and time (and the model put back afterwards, all under
    // the render lock).
    return page->Draw(system, t, static_cast<const XPLTimeLineState*>(request->AnimationState), callback);
}

// Shared by the public render calls; extended picks the set of error codes and whether RenderCore
// gets print options.
int CXPLDocument::RenderEntry(const __DK_PAGERENDEROPTION* request, const __XEK_RENDEROUTPUTOPTION* option,
                              void* drawResult, bool extended, IXPLDrawCallback* callback)
{
    // The read lock covers the whole render, including the drawing.
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (request == nullptr)
        return 5;
    // Pages count from 1, so a PageCount of 10 admits 1 to 10. The sign is tested first, since a
    // negative number would turn into a large unsigned one in the cast.
    if (request->PageNumber <= 0 || static_cast<uint32_t>(request->PageNumber) > PageCount)
        return extended ? kXPLRenderExBadPage : kXPLRenderBadPage;
    if (request->Target == nullptr)
        return extended ? kXPLRenderExNoTarget : kXPLRenderNoTarget;
    // A scale that is not a finite positive number would make a matrix of
    // infinities or NaNs.
    if (!IsFinite(request->ScaleX) || !IsFinite(request->ScaleY) || request->ScaleX <= 0 || request->ScaleY <= 0)
        return extended ? kXPLRenderExBadScale : kXPLRenderBadScale;
    const __DK_BOX& a = request->Area;
    if (!IsFinite(a.x0) || !IsFinite(a.y0) || !IsFinite(a.x1) || !IsFinite(a.y1) || !IsFinite(request->Rotation) ||
        !IsFinite(request->Offset.x) || !IsFinite(request->Offset.y))
        return 5;

    ICPKOutputSystem* made = nullptr;
    int rc = CreateOutputSystem(request->OutputKind, request->Target, &made);
    // Takes ownership before rc is looked at, so a system handed out along with an error is
    // deleted too.
    std::unique_ptr<ICPKOutputSystem> system(made);
    if (rc != 0)
        return EosSiteCode(rc, extended ? kXPLRenderExOutputSystem : kXPLRenderOutputSystem);
    if (system == nullptr)
        return 7;
    try {
        if (extended) {
            // An extended render without options still passes a default set, so BeginDevice is
            // told that options are present; a plain render passes none.
            const __XEK_RENDEROUTPUTOPTION fallback;
            rc = RenderCore(system.get(), request, option != nullptr ? option : &fallback, nullptr, callback);
        } else {
            rc = RenderCore(system.get(), request, nullptr, drawResult, callback);
        }
    } catch (...) {
        // Exceptions end here as a return code. By then unwinding has run RenderCore's guards and
        // released its locks.
        return extended ? kXPLRenderExThrew : kXPLRenderThrew;
    }
    return EosSiteCode(rc, extended ? kXPLRenderExCore : kXPLRenderCore);
}

int CXPLDocument::RenderPage(const __DK_PAGERENDEROPTION* request, void* drawResult)
{
    return RenderEntry(request, nullptr, drawResult, false);
}

int CXPLDocument::RenderPageEx(const __DK_PAGERENDEROPTION* request, const __XEK_RENDEROUTPUTOPTION* option)
{
    return RenderEntry(request, option, nullptr, true);
}

int CXPLDocument::RenderPage(int32_t pageNumber, void* request, IXPLDrawCallback* callback)
{
    if (request == nullptr)
        return 5;
    // The page number is set in a copy, so the caller's request stays unchanged. The untyped
    // pointer must point to a __DK_PAGERENDEROPTION.
    __DK_PAGERENDEROPTION copy = *static_cast<const __DK_PAGERENDEROPTION*>(request);
    copy.PageNumber = pageNumber;
    return RenderEntry(&copy, nullptr, nullptr, false, callback);
}

int CXPLDocument::RenderPageWithOptions(int32_t pageNumber, void* request, const void* options)
{
    if (request == nullptr)
        return 5;
    __DK_PAGERENDEROPTION copy = *static_cast<const __DK_PAGERENDEROPTION*>(request);
    copy.PageNumber = pageNumber;
    // Options may be null, as RenderEntry then uses its default set.
    return RenderEntry(&copy, static_cast<const __XEK_RENDEROUTPUTOPTION*>(options), nullptr, true);
}
