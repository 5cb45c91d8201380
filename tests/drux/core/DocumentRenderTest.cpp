// Page rendering of a document: the argument codes of both render entries,
// the page-to-device matrix and the clip as the recording output system
// sees them, areas that miss the page, and the render's own hold on the
// page.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "RecordingOutputSystem.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

using namespace druxtest;

// A white 32-bit page bitmap, as the reader makes them.
struct WhiteTarget {
    // Device.pbyBuffer points into Pixels, so the two belong together: a copied WhiteTarget would
    // still draw into the first one's pixels. Rows follow each other without padding, four bytes a
    // pixel, so a 40 x 80 target has a stride of 160 and 12800 bytes.
    WhiteTarget(int64_t width, int64_t height) : Pixels(static_cast<size_t>(width * height * 4), 0xFF)
    {
        Device.lWidth = width;
        Device.lHeight = height;
        Device.nKind = kDKPixelKindRGB32;
        Device.lStride = width * 4;
        Device.nDPI = 96;
        Device.pbyBuffer = Pixels.data();
    }
    // Compares all four bytes of each pixel, so a write that changes just the fourth byte counts
    // as drawing too.
    bool AllWhite() const
    {
        return std::all_of(Pixels.begin(), Pixels.end(), [](uint8_t b) { return b == 0xFF; });
    }
    std::vector<uint8_t> Pixels;
    __DK_BITMAPBUFFER_DEV Device;
};

// The numbers of a path's description, rounded to 1/1000.
std::vector<double> Rounded(const std::string& description)
{
    std::vector<double> out;
    std::istringstream in(description);
    std::string word;
    while (in >> word) {
        // Single letters are the path's operators and are skipped. Any other word goes to
        // std::stod, which throws if it does not start with a number.
        if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0])))
            continue;
        // Adding 0.0 turns a negative zero into a plain one: -0.0002 rounds to -0 and is stored as
        // 0, so a failed comparison does not print a puzzling -0.
        out.push_back(std::round(std::stod(word) * 1000) / 1000 + 0.0);
    }
    return out;
}

// The valid request that the tests start from and then spoil or vary in single fields. The area is
// the whole 100 x 200 page, and fields not set here keep the structure's defaults. The target is
// held by pointer, so the device must outlive the request, and later changes to it show through.
__DK_PAGERENDEROPTION Request(int32_t page, __DK_BITMAPBUFFER_DEV* target)
{
    __DK_PAGERENDEROPTION request;
    request.PageNumber = page;
    request.OutputKind = 1;
    request.Target = target;
    request.Area = {0, 0, 100, 200};
    request.RenderFlags = 14;
    return request;
}

TEST(DocumentRender, ArgumentCodesOfBothEntries)
{
    OpenedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    WhiteTarget target(40, 80);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so NaN and infinity are
        // handed in as the second and third arguments.
        void (*change)(__DK_PAGERENDEROPTION&, double, double);
        int plain;
        int extended;
    };
    const Case cases[] = {
        {"page 0", [](__DK_PAGERENDEROPTION& r, double, double) { r.PageNumber = 0; }, kXPLRenderBadPage,
         kXPLRenderExBadPage},
        {"page past the end", [](__DK_PAGERENDEROPTION& r, double, double) { r.PageNumber = 3; },
         kXPLRenderBadPage, kXPLRenderExBadPage},
        {"no target", [](__DK_PAGERENDEROPTION& r, double, double) { r.Target = nullptr; }, kXPLRenderNoTarget,
         kXPLRenderExNoTarget},
        {"x scale 0", [](__DK_PAGERENDEROPTION& r, double, double) { r.ScaleX = 0; }, kXPLRenderBadScale,
         kXPLRenderExBadScale},
        {"negative y scale", [](__DK_PAGERENDEROPTION& r, double, double) { r.ScaleY = -1; }, kXPLRenderBadScale,
         kXPLRenderExBadScale},
        {"NaN scale", [](__DK_PAGERENDEROPTION& r, double n, double) { r.ScaleX = n; }, kXPLRenderBadScale,
         kXPLRenderExBadScale},
        {"infinite scale", [](__DK_PAGERENDEROPTION& r, double, double i) { r.ScaleY = i; }, kXPLRenderBadScale,
         kXPLRenderExBadScale},
        {"NaN area", [](__DK_PAGERENDEROPTION& r, double n, double) { r.Area.x1 = n; }, 5, 5},
        {"infinite rotation", [](__DK_PAGERENDEROPTION& r, double, double i) { r.Rotation = i; }, 5, 5},
        {"NaN offset", [](__DK_PAGERENDEROPTION& r, double n, double) { r.Offset.y = n; }, 5, 5},
        {"no pixels", [](__DK_PAGERENDEROPTION& r, double, double) { r.Target->pbyBuffer = nullptr; },
         kSiteOutputNoPixelBuffer, kSiteOutputNoPixelBuffer},
        {"another output kind", [](__DK_PAGERENDEROPTION& r, double, double) { r.OutputKind = 2; },
         kOutputSystemUnusableTarget, kOutputSystemUnusableTarget},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh copy of the device, because the "no pixels" case clears the
        // buffer pointer through the request and would spoil the cases after it. The copy still
        // points at target's pixels, so the white check at the end sees whatever any case drew.
        __DK_BITMAPBUFFER_DEV device = target.Device;
        __DK_PAGERENDEROPTION request = Request(1, &device);
        c.change(request, nan, inf);
        EXPECT_EQ(c.plain, doc->RenderPage(&request, nullptr)) << c.name;
        EXPECT_EQ(c.extended, doc->RenderPageEx(&request, nullptr)) << c.name;
    }
    EXPECT_EQ(5, doc->RenderPage(nullptr, nullptr));
    EXPECT_EQ(5, doc->RenderPageEx(nullptr, nullptr));
    EXPECT_TRUE(target.AllWhite());
    EXPECT_FALSE(book.Doc->IsPageLoaded(1));  // refused before the page was fetched
}

TEST(DocumentRender, AnAreaOutsideThePageDrawsNothing)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    CRecordingOutputSystem fake;
    WhiteTarget target(40, 80);
    // The four areas lie right of, left of, below and above the 100 x 200 page, each missing it by
    // one unit. Missing the page is a success with nothing drawn, not an error.
    for (const __DK_BOX area : {__DK_BOX{101, 0, 150, 50}, __DK_BOX{-50, 0, -1, 50}, __DK_BOX{0, 201, 50, 300},
                                __DK_BOX{0, -90, 50, -1}}) {
        __DK_PAGERENDEROPTION request = Request(1, &target.Device);
        request.Area = area;
        // The recording system shows that the device is not even begun; the public entry after it
        // shows that real pixels stay untouched.
        EXPECT_EQ(0, book.Doc->RenderCore(&fake, &request, nullptr, nullptr));
        EXPECT_EQ(0, book.Face->RenderPage(&request, nullptr));
    }
    EXPECT_EQ(0u, fake.Count("BeginDevice"));
    EXPECT_TRUE(target.AllWhite());
}

// The page-to-device matrix written out: page units scaled, moved to the
// area's corner, turned by -rotation, offset, then converted from units
// to pixels (unit mm x dpi / 25.4).
__DK_POS ExpectedPosition(double x, double y, double sx, double sy, __DK_BOX area, double rotation, __DK_POS offset,
                          double dpi, double unit)
{
    // Worked for the second case below and the point (30, 170): u = 2 * 30 - 2 * 10 = 40 and v = 3
    // * 170 - 3 * 20 = 450. Unturned and offset by (5, 7) that is (45, 457), and with k = 150 *
    // 0.1 / 25.4 = 0.5906 it lands near pixel (26.6, 269.9).
    const double u = (x * sx - sx * area.x0);
    const double v = (y * sy - sy * area.y0);
    const double a = -rotation * std::numbers::pi / 180;
    // The offset is added after the turn, so it moves the result along the device's axes whatever
    // the rotation, but it is still in page units and goes through k.
    const double ru = u * std::cos(a) - v * std::sin(a) + offset.x;
    const double rv = u * std::sin(a) + v * std::cos(a) + offset.y;
    const double k = dpi * unit / 25.4;
    return {ru * k, rv * k};
}

TEST(DocumentRender, MatrixFollowsScaleRotationAndOffset)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    WhiteTarget target(40, 80);
    struct Case {
        double sx, sy, rotation;
        __DK_POS offset;
        __DK_BOX area;
        int32_t dpi;
    };
    // The last case joins unequal scales with a 30 degree turn, which tells scaling before turning
    // from the reverse order; equal scales would give the same result either way.
    for (const Case& c : {Case{1, 1, 0, {0, 0}, {0, 0, 100, 200}, 96}, Case{2, 3, 0, {5, 7}, {10, 20, 60, 90}, 150},
                          Case{1.5, 1.5, 90, {200, 0}, {0, 0, 100, 200}, 96},
                          Case{1, 2, 30, {-4, 9}, {5, 5, 50, 50}, 72}}) {
        __DK_PAGERENDEROPTION request = Request(1, &target.Device);
        request.ScaleX = c.sx;
        request.ScaleY = c.sy;
        request.Rotation = c.rotation;
        request.Offset = c.offset;
        request.Area = c.area;
        const __DK_MATRIX t = book.Doc->RenderMatrix(request, c.dpi, c.dpi);
        // Three points that are not on one line settle all six coefficients of the matrix, so
        // agreement here means agreement everywhere on the page.
        for (const __DK_POS p : {__DK_POS{0, 0}, __DK_POS{100, 0}, __DK_POS{30, 170}}) {
            const __DK_POS want = ExpectedPosition(p.x, p.y, c.sx, c.sy, c.area, c.rotation, c.offset, c.dpi, 0.1);
            const double x = t.a * p.x + t.c * p.y + t.e;
            const double y = t.b * p.x + t.d * p.y + t.f;
            // The tolerance grows with the value: 0.001 near zero, about 0.27 for a position near
            // 270.
            EXPECT_NEAR(want.x, x, 1e-3 * (1 + std::fabs(want.x))) << c.rotation << " " << p.x << "," << p.y;
            EXPECT_NEAR(want.y, y, 1e-3 * (1 + std::fabs(want.y))) << c.rotation << " " << p.x << "," << p.y;
        }
    }
}

TEST(DocumentRender, ClipsByRectangleWhenUnturnedAndByPathOtherwise)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    WhiteTarget target(400, 800);
    target.Device.nDPI = 254;  // one unit of 0.1 mm is one pixel
    // 0.00005 degrees still has to count as unturned and clip by rectangle. Over 100 pixels such a
    // turn shifts a point by about 0.0001 pixel, well inside the tolerance below.
    for (const double rotation : {0.0, 0.00005, 90.0}) {
        CRecordingOutputSystem fake;
        __DK_PAGERENDEROPTION request = Request(1, &target.Device);
        request.Area = {50, 20, 300, 120};  // reaches past the page's right edge
        request.Rotation = rotation;
        // A quarter turn sends the area's width to negative y; the offset of 250 brings it back to
        // positive positions.
        request.Offset = {0, rotation == 90.0 ? 250.0 : 0.0};
        request.Gamma.Gamma = 2.2;
        ASSERT_EQ(0, book.Doc->RenderCore(&fake, &request, nullptr, nullptr)) << rotation;
        const std::vector<RecordedCall> begin = fake.CallsNamed("BeginDevice");
        ASSERT_EQ(1u, begin.size());
        EXPECT_EQ(1, begin[0].numbers[0]);
        EXPECT_EQ(0, begin[0].numbers[1]);  // no output option
        EXPECT_EQ(1u, fake.Count("EndDevice"));
        EXPECT_EQ(1u, fake.Count("RestoreClip"));
        if (rotation != 90.0) {
            const std::vector<RecordedCall> rects = fake.CallsNamed("ClipRect");
            ASSERT_EQ(1u, rects.size()) << rotation;
            EXPECT_EQ(0u, fake.Count("ClipPath"));
            // The page box 0..100 x 0..200 met with the area, moved to the
            // area's corner.
            EXPECT_NEAR(0, rects[0].numbers[1], 1e-3);
            EXPECT_NEAR(0, rects[0].numbers[2], 1e-3);
            // The area 50..300 x 20..120 met with the page is 50..100 x 20..120. Less the corner
            // (50, 20) that leaves 0..50 x 0..100, at one pixel a unit.
            EXPECT_NEAR(50, rects[0].numbers[3], 1e-3);
            EXPECT_NEAR(100, rects[0].numbers[4], 1e-3);
        } else {
            EXPECT_EQ(0u, fake.Count("ClipRect"));
            const std::vector<RecordedCall> paths = fake.CallsNamed("ClipPath");
            // The same 50 x 100 rectangle as above, corner by corner: (0, 0) goes to (0, 250),
            // (50, 0) to (0, 200), (50, 100) to (100, 200) and (0, 100) to (100, 250). The
            // comparison also fixes the order of the corners.
            ASSERT_EQ(1u, paths.size());
            // Turned a quarter: x' = v, y' = -u + 250.
            EXPECT_EQ(std::vector<double>({0, 250, 0, 200, 100, 200, 100, 250}), Rounded(paths[0].detail));
        }
    }
}

TEST(DocumentRender, OutputOptionReachesTheDevice)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    WhiteTarget target(40, 80);
    CRecordingOutputSystem fake;
    __DK_PAGERENDEROPTION request = Request(1, &target.Device);
    const __XEK_RENDEROUTPUTOPTION option;
    EXPECT_EQ(0, option.Values[0]);
    EXPECT_EQ(1, option.Values[1]);
    EXPECT_EQ(1, option.Values[2]);
    EXPECT_EQ(0, option.Values[3]);
    ASSERT_EQ(0, book.Doc->RenderCore(&fake, &request, &option, nullptr));
    // The recorded number is 1 with an option and 0 when none is passed, as the clip test above
    // expects.
    EXPECT_EQ(1, fake.CallsNamed("BeginDevice")[0].numbers[1]);
    // Through the entry, with and without an option of the caller's.
    EXPECT_EQ(0, book.Face->RenderPageEx(&request, nullptr));
    EXPECT_EQ(0, book.Face->RenderPageEx(&request, &option));
}

TEST(DocumentRender, RenderCoreCodes)
{
    OpenedBook book(PagedBook(2, {2}));
    ASSERT_EQ(0, book.OpenCode);
    WhiteTarget target(40, 80);
    CRecordingOutputSystem fake;
    __DK_PAGERENDEROPTION request = Request(1, &target.Device);
    EXPECT_EQ(5, book.Doc->RenderCore(nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(5, book.Doc->RenderCore(&fake, nullptr, nullptr, nullptr));
    request.PageNumber = 2;  // its part is missing
    EXPECT_EQ(kXPLRenderNoPage, book.Doc->RenderCore(&fake, &request, nullptr, nullptr));
    EXPECT_EQ(kXPLRenderNoPage, book.Face->RenderPage(&request, nullptr));
    request.PageNumber = 1;
    // Request.Target is target.Device itself, so this changes the shared device, and the kind has
    // to be put back before the next check.
    request.Target->nKind = 9;  // the device refuses it
    EXPECT_EQ(kXPLRenderBeginRefused, book.Doc->RenderCore(&fake, &request, nullptr, nullptr));
    target.Device.nKind = kDKPixelKindRGB32;

    // A document that was constructed but not loaded. The request is valid again by now, so the
    // code can only come from the document's own state.
    CXPLDocument unloaded(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    EXPECT_EQ(kXPLRenderNoSlots, unloaded.RenderCore(&fake, &request, nullptr, nullptr));
}

TEST(DocumentRender, TheRenderGivesBackOnlyItsOwnHold)
{
    OpenedBook book(PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    // With room for one recent page, rendering another page pushes out a page that nobody holds,
    // which is what puts the hold below to the test.
    doc->SetPageCacheSize(1);
    WhiteTarget target(40, 80);

    // Unheld: free after the render, and dropped by the next trim.
    __DK_PAGERENDEROPTION request = Request(2, &target.Device);
    ASSERT_EQ(0, doc->RenderPage(&request, nullptr));
    EXPECT_FALSE(book.Doc->IsPageHeld(2));

    // Held by the caller: the hold survives renders and the trims after
    // them, and the caller's pointer stays the live page.
    CXPLPage* held = doc->LoadPage(1);
    ASSERT_NE(nullptr, held);
    request.PageNumber = 1;
    // Page 3 is rendered between the renders of page 1 to press page 1 out of the cache, and both
    // entries take part. A render of page 1 that released more than its own hold would lose the
    // caller's page here.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, doc->RenderPage(&request, nullptr));
        request.PageNumber = 3;
        ASSERT_EQ(0, doc->RenderPageEx(&request, nullptr));
        request.PageNumber = 1;
    }
    EXPECT_TRUE(book.Doc->IsPageHeld(1));
    EXPECT_TRUE(book.Doc->IsPageLoaded(1));
    EXPECT_EQ(0, doc->SetPageCacheSize(1));
    EXPECT_EQ(held, doc->LoadPage(1));
    // Page 1 was fetched by LoadPage twice, yet this single release is expected to leave it
    // unheld: the caller's hold does not add up with each fetch.
    doc->ReleasePage(held);
    EXPECT_FALSE(book.Doc->IsPageHeld(1));
}

}  // namespace
