#include "PageBitmap.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lectrapage {

uint32_t PageBitmap::RGB(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return static_cast<uint32_t>(pixels[at + 2]) << 16 | static_cast<uint32_t>(pixels[at + 1]) << 8 | pixels[at];
}

namespace {

// Where libpng's error handler leaves its message before it jumps back.
struct PngWriteError {
    std::jmp_buf jump;
    char message[128];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngWriteError*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
    std::longjmp(state->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Rows go unfiltered through zlib's level 3. On drawn pages (white ground,
// flat colours, anti-aliased text) libpng's default of trying every filter
// on every row at level 6 spent three quarters of a page command's time
// for files no smaller: over the corpus's pages unfiltered level-3 rows
// are written four times as fast and come out a sixth smaller.
constexpr int kPngDeflateLevel = 3;

// Writes the rows straight from the 4-byte pixels: libpng takes them in
// blue, green, red order and drops the unused byte itself, so no 3-byte copy
// of the page is made. An 8-bit sRGB file. Holds no object with a
// destructor, since an error jumps out of it.
bool WriteRows(png_structp png, png_infop info, FILE* file, const PageBitmap& bitmap, PngWriteError* state)
{
    if (setjmp(state->jump))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, kPngDeflateLevel);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t stride = static_cast<size_t>(bitmap.width) * 4;
    for (int32_t y = 0; y < bitmap.height; ++y)
        png_write_row(png, bitmap.pixels.data() + static_cast<size_t>(y) * stride);
    png_write_end(png, info);
    return true;
}

}  // namespace

namespace {

// Blue, green, red and the unused byte of `count` pixels to red, green and
// blue. On a little-endian machine each pixel's four bytes are read as one
// word, turned so that its low three bytes are red, green and blue in
// memory order, and stored as a word whose fourth byte the next pixel
// overwrites: `out` holds one byte more than the pixels' three each.
void ConvertToRgb(const uint8_t* in, size_t count, uint8_t* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (size_t i = 0; i < count; ++i, in += 4, out += 3) {
            uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            pixel = __builtin_bswap32(pixel) >> 8;
            std::memcpy(out, &pixel, 4);
        }
    } else {
        for (size_t i = 0; i < count; ++i, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

bool HasPixels(const PageBitmap& bitmap)
{
    return bitmap.width > 0 && bitmap.height > 0 &&
           bitmap.pixels.size() == static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4;
}

// Opens the file, hands it to `write` and closes it; a half-written file is
// no picture: it goes, unless the path names something other than a plain
// file (a device or a pipe). `write` returns false with its reason set.
template <typename Write>
bool WriteFile(const std::string& path, const char* kind, std::string* error, Write write)
{
    const auto fail = [error, kind](const std::string& reason) {
        if (error)
            *error = std::string("cannot write the ") + kind + " file: " + reason;
        return false;
    };
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return fail(std::strerror(errno));
    std::string reason;
    bool written = write(file, &reason);
    if (written && (std::fflush(file) != 0 || std::ferror(file))) {
        written = false;
        reason = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        reason = std::strerror(errno);
    }
    if (!written) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored))
            std::filesystem::remove(path, ignored);
        return fail(reason);
    }
    return true;
}

}  // namespace

bool WritePng(const PageBitmap& bitmap, const std::string& path, std::string* error)
{
    if (!HasPixels(bitmap)) {
        if (error)
            *error = "no pixels to write";
        return false;
    }
    return WriteFile(path, "PNG", error, [&bitmap](FILE* file, std::string* reason) {
        PngWriteError state{};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        const bool written = png && info && WriteRows(png, info, file, bitmap, &state);
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        if (!written)
            *reason = state.message[0] ? state.message : "out of memory";
        return written;
    });
}

bool WritePpm(const PageBitmap& bitmap, const std::string& path, std::string* error)
{
    if (!HasPixels(bitmap)) {
        if (error)
            *error = "no pixels to write";
        return false;
    }
    return WriteFile(path, "PPM", error, [&bitmap](FILE* file, std::string* reason) {
        // Rows are converted into a block of about 128 KiB (the header at
        // the start of the first) and written with one call, the stream
        // unbuffered: row by row, the stream's small buffer made a system
        // call every few kilobytes, a buffered block went out in two, and a
        // block of a megabyte spent more in faulting in its fresh pages than
        // the calls it saved.
        std::setvbuf(file, nullptr, _IONBF, 0);
        char header[64];
        const int headerBytes = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", bitmap.width, bitmap.height);
        const size_t width = static_cast<size_t>(bitmap.width), rowBytes = width * 3;
        const size_t rowsPerBlock = std::max<size_t>(1, (size_t{1} << 17) / rowBytes);
        // One spare byte after the last pixel, which ConvertToRgb writes.
        std::vector<uint8_t> block(static_cast<size_t>(headerBytes) +
                                   std::min(rowsPerBlock, static_cast<size_t>(bitmap.height)) * rowBytes + 1);
        std::memcpy(block.data(), header, static_cast<size_t>(headerBytes));
        size_t start = static_cast<size_t>(headerBytes);
        bool written = headerBytes > 0;
        for (size_t y = 0; written && y < static_cast<size_t>(bitmap.height);) {
            const size_t rows = std::min(rowsPerBlock, static_cast<size_t>(bitmap.height) - y);
            ConvertToRgb(bitmap.pixels.data() + y * width * 4, rows * width, block.data() + start);
            const size_t bytes = start + rows * rowBytes;
            written = std::fwrite(block.data(), 1, bytes, file) == bytes;
            start = 0;
            y += rows;
        }
        if (!written)
            *reason = std::strerror(errno);
        return written;
    });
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
