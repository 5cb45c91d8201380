#include "PageBitmap.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>

namespace lectrapage {

uint32_t PageBitmap::RGB(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return static_cast<uint32_t>(pixels[at + 2]) << 16 | static_cast<uint32_t>(pixels[at + 1]) << 8 | pixels[at];
}

bool WritePng(const PageBitmap& bitmap, const std::string& path, std::string* error)
{
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
        if (error)
            *error = "no pixels to write";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 3);
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = bitmap.pixels[i + 2];
        rgb[j + 1] = bitmap.pixels[i + 1];
        rgb[j + 2] = bitmap.pixels[i];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        if (error)
            *error = std::string("cannot write the PNG file: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, PageBitmap* bitmap, std::string* error, int64_t maxPixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!bitmap || !png_image_begin_read_from_file(&image, path.c_str())) {
        if (error)
            *error = std::string("cannot read the PNG file: ") + image.message;
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    if (static_cast<int64_t>(image.width) * image.height > maxPixels) {
        png_image_free(&image);
        if (error)
            *error = "the PNG image is too large";
        return false;
    }
    bitmap->width = static_cast<int32_t>(image.width);
    bitmap->height = static_cast<int32_t>(image.height);
    bitmap->pixels.assign(PNG_IMAGE_SIZE(image), 0);
    png_color white{0xFF, 0xFF, 0xFF};
    if (!png_image_finish_read(&image, &white, bitmap->pixels.data(), 0, nullptr)) {
        if (error)
            *error = std::string("cannot read the PNG file: ") + image.message;
        return false;
    }
    return true;
}

std::wstring ResourceFolder()
{
    std::string folder;
    if (const char* given = std::getenv("LECTRA_PDF_RESOURCES"); given && *given) {
        folder = given;
    } else {
#ifdef LECTRA_DEFAULT_RESOURCES
        std::error_code ignored;
        if (std::filesystem::is_directory(LECTRA_DEFAULT_RESOURCES, ignored))
            folder = LECTRA_DEFAULT_RESOURCES;
#endif
    }
    return std::wstring(folder.begin(), folder.end());
}

}  // namespace lectrapage
