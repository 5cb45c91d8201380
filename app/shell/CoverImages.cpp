// Cover files and picture scaling.
#include "shell/CoverImages.h"

#include <algorithm>
#include <cmath>

#include "core/Files.h"
#include "core/Geometry.h"
#include "shared/StorageRoots.h"
#include "shell/Digest.h"
#include "ui/Draw.h"

namespace app::shell {

namespace {

// The image redrawn at `width` × `height` points, one pixel a point; none
// for a size without area or larger than a decodable picture.
std::shared_ptr<const plat::Image> CoverRedrawn(const plat::Image& image, double width, double height) {
    const double w = std::round(width), h = std::round(height);
    if (!(w >= 1 && h >= 1) || w > plat::Image::kMaxDecodedSide || h > plat::Image::kMaxDecodedSide ||
        w * h > static_cast<double>(plat::Image::kMaxDecodedPixels))
        return nullptr;
    plat::ImageContext context(plat::Size{w, h}, image.isOpaque(), 1);
    context.gc().drawImage(plat::Rect{0, 0, w, h}, image);
    return context.image();
}

// The owner of a stored cover picture: it keeps the picture alive and
// names its file; found again through std::get_deleter.
struct StoredCoverOwner {
    std::shared_ptr<const plat::Image> image;
    std::string path;
    void operator()(plat::Image*) { image.reset(); }
};

}  // namespace

std::shared_ptr<plat::Image> StoredCoverImage(std::shared_ptr<const plat::Image> image, std::string path) {
    if (!image) return nullptr;
    // Images are immutable once made; the interface hands them out non-const.
    auto* picture = const_cast<plat::Image*>(image.get());
    return std::shared_ptr<plat::Image>(picture, StoredCoverOwner{std::move(image), std::move(path)});
}

std::string StoredCoverFile(const std::shared_ptr<plat::Image>& image) {
    const auto* owner = std::get_deleter<StoredCoverOwner>(image);
    return owner ? owner->path : std::string();
}

std::string CoverPathFor(const std::string& bookPath) {
    // A stable name for the path, the same in every run.
    const std::string name = HexDigest(plat::fs::standardize(bookPath)) + ".png";
    return plat::fs::join(plat::fs::join(StorageRoots::Root(1), "Covers"), name);
}

bool WriteCoverPng(const plat::Image& image, const std::string& path) {
    std::shared_ptr<const plat::Image> flat;
    const plat::Image* source = &image;
    if (image.scale() != 1) {
        flat = CoverRedrawn(image, image.size().width, image.size().height);
        if (!flat) return false;
        source = flat.get();
    }
    const std::string png = source->encodePng();
    if (png.empty()) return false;
    const std::string folder = plat::fs::parent(path);
    if (!folder.empty() && !plat::fs::isDirectory(folder) && !plat::fs::createDirectories(folder)) return false;
    return plat::fs::writeAtomic(path, png);
}

std::shared_ptr<const plat::Image> ScaledToWidth(const plat::Image& image, int32_t width) {
    if (width <= 0) return nullptr;
    const plat::Size size = image.size();
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    const double height = std::floor(static_cast<double>(width) * size.height / size.width);
    return CoverRedrawn(image, width, std::max(1.0, height));
}

bool ScaleImageToWidth(const std::string& path, int32_t width) {
    auto image = plat::Image::fromFile(path);
    if (!image) return false;
    auto scaled = ScaledToWidth(*image, width);
    if (!scaled) return false;
    const std::string png = scaled->encodePng();
    return !png.empty() && plat::fs::writeAtomic(path, png);
}

}  // namespace app::shell
