// The engine builder: page images, render targets, backgrounds, page sizes,
// kit strings and character classes.
#include "engines/base/CMKDocEngineBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "support/CMKBitMap.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "render/DKBitmapBuffer.h"
#include "ui/Draw.h"

// Prepares what the kits draw into and turns the result into images. A page usually gets its pixel
// size and paint box from the view size, its target record from the device setters and its
// background from the painter, and then becomes an image. These steps share the 32-bit, width × 4
// row layout and one side limit, so a change to either touches them all. Text conversion and
// character tests stand apart from that path. The conversions reinterpret wchar_t as char32_t,
// which is why the two sizes must match.
static_assert(sizeof(wchar_t) == sizeof(char32_t), "kit text is 32 bits a character");

namespace {

// The largest side a bitmap context or an image is made for.
constexpr int64_t kBuilderMaxSide = 32767;

// Callers test this before narrowing to int or multiplying. At the limit a row takes 32767 × 4 =
// 131068 bytes, which fits an int, while a full page takes 4294705156 bytes, which does not, so
// page sizes stay in int64_t.
bool BuilderSizeFits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kBuilderMaxSide && height <= kBuilderMaxSide;
}

// Punctuation of word selection beyond the ranges 32-47, 58-64 and 128-254,
// as inclusive ranges in ascending order.
struct BuilderCodeRange {
    uint32_t first, last;
};
// isPunct searches this table by halves, so a new range must go in its sorted place and overlap no
// other.
constexpr BuilderCodeRange kBuilderPunctuation[] = {
    {9, 9},         {32, 47},       {58, 64},       {128, 254},     {711, 711},     {713, 713},
    {8212, 8212},   {8214, 8214},   {8216, 8216},   {8220, 8221},   {8230, 8230},   {8240, 8240},
    {8242, 8243},   {8251, 8251},   {8451, 8451},   {8592, 8595},   {8758, 8758},   {9312, 9321},
    {9632, 9633},   {9650, 9651},   {9670, 9671},   {9675, 9675},   {9678, 9679},   {9733, 9734},
    {12288, 12291}, {12296, 12305}, {12307, 12311}, {65089, 65092}, {65103, 65103}, {65281, 65289},
    {65292, 65292}, {65294, 65294}, {65306, 65307}, {65311, 65312}, {65339, 65344}, {65371, 65374},
    {65504, 65505}, {65509, 65509},
};

// The screen scale as the page size and offset use it: single precision.
float BuilderRenderScale() { return static_cast<float>(CMKMainScreenScale()); }

}  // namespace

std::shared_ptr<const plat::Image> CMKDocEngineBuilder::createImageByARGBDataWidthHeight(PixelBuffer buffer,
                                                                                          int64_t width,
                                                                                          int64_t height) {
    // Returning here destroys the unique_ptr and so frees the pixels; the caller has given up the
    // buffer whether or not an image results.
    if (!buffer || !BuilderSizeFits(width, height)) return nullptr;
    // The image frees the buffer when its last user goes (and at once when
    // it cannot be made).
    return plat::Image::adopt(
        buffer.release(), static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4),
        [](uint8_t* pixels) { delete[] pixels; }, true, CMKMainScreenScale());
}

std::shared_ptr<const plat::Image> CMKDocEngineBuilder::createImageByARGBDataWithContextWidthHeight(
    const uint8_t* buffer, int64_t width, int64_t height) {
    // The bare pointer carries no length, so the caller must make sure that width × height × 4
    // bytes can be read.
    if (!buffer || !BuilderSizeFits(width, height)) return nullptr;
    return plat::Image::copy(buffer, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4),
                             true, CMKMainScreenScale());
}

std::shared_ptr<const plat::Image> CMKDocEngineBuilder::generateBMPDatafromBytes(PixelBuffer buffer, int64_t x,
                                                                                 int64_t y, int64_t width,
                                                                                 int64_t height) {
    return createImageByARGBDataWidthHeight(std::move(buffer), width, height);
}

void CMKDocEngineBuilder::saveTilesOfSize(plat::Size tileSize, const uint8_t* buffer, plat::Size imageSize,
                                          const plat::Str& directory, const plat::Str& prefix) {}

__DK_BOX CMKDocEngineBuilder::getBoxIntersectWith(const __DK_BOX& a, const __DK_BOX& b) {
    // The comparisons include equality, so boxes that share only an edge still meet: (0, 0, 10,
    // 10) and (10, 5, 20, 20) give (10, 5, 10, 10).
    if (a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0)
        return __DK_BOX{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return __DK_BOX{0, 0, 0, 0};
}

void CMKDocEngineBuilder::setBaseDevOptionWidthHeightImageData(__DK_BITMAPBUFFER_DEV* device, int64_t width,
                                                               int64_t height, uint8_t* buffer) {
    if (!device) return;
    device->lWidth = width;
    device->lHeight = height;
    device->lStride = width * 4;
    device->nDPI = static_cast<int32_t>(CMKSettingData::sharedSetting()->appDPI());
    device->nKind = kDKPixelKindRGB32;
    // A null buffer leaves the pointer already in the record, so a reused record keeps its earlier
    // target unless the caller changes it.
    if (buffer) device->pbyBuffer = buffer;
}

void CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(__DK_BITMAPBUFFER_DEV* device, int64_t width,
                                                               int64_t height, bool withImage) {
    setBaseDevOptionWidthHeightImageData(device, width, height, nullptr);
    if (!device || !withImage) return;
    uint8_t* pixels = getPageImageByte();
    plat::Size held = pixels ? CMKBitMap::getMapSize() : plat::Size{};
    // The side check comes first and keeps the product from overflowing. Only the pixel count
    // matters, not the shape, because rows are packed without padding: a bitmap of 1000 × 2000
    // also holds a page of 2000 × 1000.
    bool fits = BuilderSizeFits(width, height) &&
                width * height <= static_cast<int64_t>(held.width) * static_cast<int64_t>(held.height);
    // Assigned even when null, since the call above leaves an old pointer in place.
    device->pbyBuffer = fits ? pixels : nullptr;
}

void CMKDocEngineBuilder::setEnvironmentBackgroundImageData(uint8_t** buffer, int64_t width, int64_t height,
                                                            int64_t size, const plat::Color* color,
                                                            const std::shared_ptr<const plat::Image>& image,
                                                            bool stretch) {
    if (!buffer || !*buffer || size <= 0) return;
    uint8_t* pixels = *buffer;
    // A drawing context never reaches past the buffer: a size that does not
    // hold the whole page only gets white.
    if ((!color && !image) || !BuilderSizeFits(width, height) || size < width * height * 4) {
        // Fills all of size, including bytes beyond the page; the drawing below touches only the
        // first width × height × 4 bytes.
        std::memset(pixels, 0xFF, static_cast<size_t>(size));
        return;
    }
    plat::ImageContext context(pixels, static_cast<int>(width), static_cast<int>(height),
                               static_cast<int>(width * 4), true, false);
    plat::Gc& gc = context.gc();
    plat::Rect page(0, 0, static_cast<double>(width), static_cast<double>(height));
    // A colour wins when both are given, and the image is then not drawn.
    if (color) {
        gc.setFillColor(*color);
        gc.fillRect(page);
    } else if (stretch) {
        gc.drawImage(page, *image);
    } else {
        // Tiles start at the bottom-left corner of the page.
        gc.translateCTM(0, page.size.height);
        gc.setFillColor(plat::Color::colorWithPatternImage(image));
        // The origin now lies one page height up, so the rectangle starts at minus that height to
        // cover the page again: for a height of 800, -800 to 0 lands on 0 to 800.
        gc.fillRect(plat::Rect(0, -page.size.height, page.size.width, page.size.height));
    }
}

void CMKDocEngineBuilder::getRenderOffset(__DK_POS* offset) {
    if (!offset) return;
    float scale = BuilderRenderScale();
    auto setting = CMKSettingData::sharedSetting();
    // The same product as the near corner of the paint box in
    // getRenderPageSizeRcPaintWidthHeightWithBookType, so the two agree.
    offset->x = setting->nMarginX() * static_cast<double>(scale);
    offset->y = setting->nMarginY() * static_cast<double>(scale);
}

void CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(plat::Size viewSize, __DK_BOX* rcPaint,
                                                                          int64_t* width, int64_t* height,
                                                                          int32_t bookType) {
    // With a view of 400 × 600, a scale of 2 and margins of 20 and 30, the page is 800 × 1200
    // pixels. The paint box is (40, 60, 760, 1140), or (40, 60, 840, 1260) for book type 3. Each
    // output pointer may be null on its own.
    double scale = BuilderRenderScale();
    auto setting = CMKSettingData::sharedSetting();
    double marginX = setting->nMarginX(), marginY = setting->nMarginY();
    double w = viewSize.width, h = viewSize.height;
    if (width) *width = static_cast<int64_t>(w * scale);
    if (height) *height = static_cast<int64_t>(h * scale);
    if (!rcPaint) return;
    // EPUB pages add the margins at the far edges; every other kind of book
    // keeps its paint box inside them.
    double sign = bookType == 3 ? 1 : -1;
    *rcPaint = __DK_BOX{marginX * scale, marginY * scale, (w + sign * marginX) * scale, (h + sign * marginY) * scale};
}

std::optional<plat::Str> CMKDocEngineBuilder::WCharArrayToNSString(const wchar_t* array) {
    if (!array) return std::nullopt;
    return plat::str::fromKit(reinterpret_cast<const char32_t*>(array));
}

wchar_t* CMKDocEngineBuilder::NSStringToWCharArray(std::u16string_view string) {
    // An empty string does not survive a round trip: it becomes null here, and
    // WCharArrayToNSString turns null into nullopt.
    if (string.empty()) return nullptr;
    std::u32string text = plat::str::toKit(string);  // ends in U+0000
    // The size already counts the terminator, so the copy needs no extra element.
    auto* array = new wchar_t[text.size()];
    for (size_t i = 0; i < text.size(); ++i) array[i] = static_cast<wchar_t>(text[i]);
    return array;
}

// Takes only arrays made with new[], as NSStringToWCharArray makes them; null is harmless.
void CMKDocEngineBuilder::deleteWChar(wchar_t* array) { delete[] array; }

bool CMKDocEngineBuilder::isAlphaOrNumber(uint32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool CMKDocEngineBuilder::isPunct(uint32_t c) {
    const auto* end = std::end(kBuilderPunctuation);
    // Finds the first range that ends at or after c, then checks that it also starts by c. For
    // 8221 that is 8220 to 8221, a match; for 8215 it is 8216, which starts too late. Codes above
    // 65509 reach the end.
    const auto* it = std::lower_bound(std::begin(kBuilderPunctuation), end, c,
                                      [](const BuilderCodeRange& range, uint32_t code) { return range.last < code; });
    return it != end && it->first <= c;
}

// Tab and space also lie in the punctuation table, so a caller that tells the classes apart must
// mind the order of its tests.
bool CMKDocEngineBuilder::isSpecial(uint32_t c) { return c == 9 || c == 32; }

plat::Str CMKDocEngineBuilder::getFileNameByExt(const plat::Str& path) {
    size_t slash = path.rfind(u'/');
    // A path that ends in a slash gives an empty string, and the extension stays in the name.
    return slash == plat::Str::npos ? path : path.substr(slash + 1);
}

uint8_t* CMKDocEngineBuilder::getPageImageByte() { return CMKBitMap::getBitMapBytes(); }

// Pointers taken earlier from getPageImageByte, including one stored in a render target, must not
// be used after this.
void CMKDocEngineBuilder::releasePageImageByte() { CMKBitMap::releaseBitMap(); }
