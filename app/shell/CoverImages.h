// Cover pictures as files: where a book's cover is kept, the cover written
// as a PNG, and a picture file scaled to a width in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace plat {
class Image;
}

namespace app::shell {

// The size a cover is asked for, in points.
inline constexpr float kCoverWidth = 1080;
inline constexpr float kCoverHeight = 1920;

// The cover file of the book at `bookPath`: Library/Caches/Covers/ and a
// hash of the book's full (normalised) path, so that two books never share
// a file and nothing but the path goes into the name.
std::string CoverPathFor(const std::string& bookPath);

// A cover picture that carries the file it was read from, so that storing
// it again (the FileService's SaveImage) answers that file instead of
// writing a second copy. None for no picture.
std::shared_ptr<plat::Image> StoredCoverImage(std::shared_ptr<const plat::Image> image, std::string path);
// The file a picture from StoredCoverImage was read from; "" for any other
// picture.
std::string StoredCoverFile(const std::shared_ptr<plat::Image>& image);

// Writes `image` as a PNG at `path`, one pixel a point, replacing any file
// there whole or leaving it; false when the image cannot be encoded or the
// file cannot be written.
bool WriteCoverPng(const plat::Image& image, const std::string& path);

// `image` redrawn `width` points wide, one pixel a point, its height in
// proportion cut to whole pixels (at least one). None when `width` is not
// positive, the picture has no width or height, or the result would be
// larger than a decodable picture.
std::shared_ptr<const plat::Image> ScaledToWidth(const plat::Image& image, int32_t width);

// Scales the picture file at `path` to `width` points wide (ScaledToWidth)
// and writes it back as a PNG over the same path. False, with the file left
// alone, when the picture cannot be read or scaled, or the write fails.
bool ScaleImageToWidth(const std::string& path, int32_t width);

}  // namespace app::shell
