// Immutable images: adopting and copying buffers, PNG and JPEG decoding and
// encoding (cairo for PNG, libjpeg for JPEG).
#include <cairo.h>
#include <pixman.h>
#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Files.h"
#include "ui/Draw.h"

namespace plat {

namespace {

constexpr int kMaxSide = Image::kMaxDecodedSide;

// Whether fromData decodes an image of this size.
bool DecodableSize(uint64_t width, uint64_t height) {
    // The arguments are 64 bits wide and the sides are bounded first, so the product cannot wrap
    // around and slip under the pixel limit.
    return width >= 1 && height >= 1 && width <= uint64_t(kMaxSide) && height <= uint64_t(kMaxSide) &&
           width * height <= uint64_t(Image::kMaxDecodedPixels);
}

// Feeds cairo from memory. The position never passes the end of the data, which keeps the
// subtraction in Read from wrapping. A request for more than is left copies nothing and fails, so
// a truncated PNG becomes a read error.
struct PngReader {
    std::string_view data;
    size_t pos = 0;
    static cairo_status_t Read(void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<PngReader*>(closure);
        if (r->data.size() - r->pos < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data.data() + r->pos, length);
        r->pos += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Reads four bytes, most significant first; the caller must make sure they exist. The bytes 00 00
// 01 2C give 300. Going through uint8_t keeps bytes above 127 from being sign-extended where char
// is signed.
uint32_t Be32(std::string_view s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

std::shared_ptr<const Image> FromSurface(cairo_surface_t* surface, double scale) {
    // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
    // directly. The pixels are copied, and the surface remains the caller's to destroy.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    return Image::copy(cairo_image_surface_get_data(surface), w, h, stride, opaque, scale);
}

// The manager must stay the first member: libjpeg passes back a pointer to it, and Exit casts that
// to the whole struct to reach the jump buffer. Exit must not return, since libjpeg cannot
// continue after a fatal error.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    static void Exit(j_common_ptr info) {
        longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
    }
    static void Silent(j_common_ptr, int) {}
    static void Output(j_common_ptr) {}
};

// libjpeg reports errors by a long jump back here, so only plain pointers
// (volatile, freed on both paths) live across it.
std::shared_ptr<const Image> DecodeJpeg(std::string_view bytes, double scale) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegError::Exit;
    error.mgr.emit_message = JpegError::Silent;
    error.mgr.output_message = JpegError::Output;
    uint8_t* volatile pixels = nullptr;
    uint8_t* volatile row = nullptr;
    // Set before the decompressor is created, so errors from any later libjpeg call land here. The
    // zeroed struct can be destroyed even if creation failed, and freeing a null pointer does
    // nothing.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        free(pixels);
        free(row);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The header's size is checked before decompression starts, so an oversized claim costs no
    // pixel memory.
    if (!DecodableSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    pixels = static_cast<uint8_t*>(calloc(static_cast<size_t>(w) * h, 4));
    row = static_cast<uint8_t*>(malloc(static_cast<size_t>(w) * 3));
    // A failed allocation takes the same route as a libjpeg error, which frees whichever buffer
    // was obtained.
    if (!pixels || !row) longjmp(error.jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row};
        // Read before the call below, which advances output_scanline.
        int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = pixels + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // Swaps RGB into blue, green, red, alpha order. Pure red becomes the bytes 0, 0, 255,
            // 255, which a little-endian machine reads as the word 0xFFFF0000.
            out[4 * x] = row[3 * x + 2];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x];
            out[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    free(row);
    // The image takes over the pixels, and the release function matches their calloc. They need no
    // freeing here even if adopt() refuses them, for it releases what it rejects.
    return Image::adopt(pixels, w, h, w * 4, [](uint8_t* p) { free(p); }, true, scale);
}

// Sets the alpha byte of each pixel of `width` x `height` at `stride` to 255.
// Pages and covers are millions of pixels and pass through here whenever
// they become images, so the rows go through pixman's x8r8g8b8 to a8r8g8b8
// conversion, a word at a time in vector registers, with the buffer as its
// own source (each pixel depends on itself only). The last row is set here
// pixel by pixel, so that the sanitizer builds still check the buffer's end
// against the size the caller gave; so is everything when pixman cannot
// take the buffer (a stride that is not whole words).
void ImageSetOpaque(uint8_t* pixels, int width, int height, int stride) {
    // First row left for the plain loop. With a height of 4, pixman handles rows 0 to 2 and the
    // loop row 3; if pixman is not used or cannot create its images, this stays 0 and the loop
    // does all four.
    int loopFrom = 0;
    if (height > 1 && stride % 4 == 0 && reinterpret_cast<uintptr_t>(pixels) % 4 == 0) {
        auto* bits = reinterpret_cast<uint32_t*>(pixels);
        pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height - 1, bits, stride);
        pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height - 1, bits, stride);
        if (source && target) {
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, width, height - 1);
            loopFrom = height - 1;
        }
        if (source) pixman_image_unref(source);
        if (target) pixman_image_unref(target);
    }
    for (int y = loopFrom; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * stride + 4 * x + 3] = 255;
}

}  // namespace

Color Color::colorWithPatternImage(std::shared_ptr<const Image> image) {
    Color c = Color::white(1, 1);
    c.pattern = std::move(image);
    return c;
}

Color Color::withAlpha(double a) const {
    // Copies the whole colour, so a pattern image is kept. The value is stored without clamping.
    Color c = *this;
    c.alpha = a;
    return c;
}

Image::~Image() = default;

std::shared_ptr<const Image> Image::adopt(uint8_t* pixels, int width, int height, int stride, Release release,
                                          bool opaque, double scale) {
    // Ownership passes in at the call, not on success: rejected pixels are released here, so the
    // caller must not free them in either case.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4 || scale <= 0) {
        if (pixels && release) release(pixels);
        return nullptr;
    }
    std::shared_ptr<Image> image(new Image());
    // Images made from this one by copying share the pointer, so the release function runs when
    // the last of them goes.
    image->m_pixels = std::shared_ptr<uint8_t>(pixels, [release](uint8_t* p) {
        if (release) release(p);
    });
    image->m_width = width;
    image->m_height = height;
    image->m_stride = stride;
    image->m_scale = scale;
    image->m_opaque = opaque;
    // Writes into the adopted buffer itself, which must therefore be writable.
    if (opaque) ImageSetOpaque(pixels, width, height, stride);
    return image;
}

std::shared_ptr<const Image> Image::copy(const uint8_t* pixels, int width, int height, int stride, bool opaque,
                                         double scale) {
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4 || width > kMaxSide * 2 ||
        height > kMaxSide * 2)
        return nullptr;
    // Rows are packed without the source's padding: a width of 10 with a source stride of 48 is
    // stored at a stride of 40.
    int ownStride = width * 4;
    auto* buffer = new uint8_t[static_cast<size_t>(ownStride) * height];
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * ownStride, pixels + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(ownStride));
    // The release function uses delete[] to match the new[] above. A scale of zero or less is
    // refused by adopt(), which frees the buffer.
    return adopt(buffer, width, height, ownStride, [](uint8_t* p) { delete[] p; }, opaque, scale);
}

std::shared_ptr<const Image> Image::solid(int width, int height, Color color, double scale) {
    if (width <= 0 || height <= 0) return nullptr;
    auto a = static_cast<uint32_t>(std::clamp(color.alpha, 0.0, 1.0) * 255 + 0.5);
    // Colour channels are premultiplied by alpha and rounded. Red 1.0 at alpha 0.5 gives an alpha
    // of 128 and a red of 128, so pure red becomes the word 0x80800000.
    auto channel = [&](double c) { return static_cast<uint32_t>(std::clamp(c, 0.0, 1.0) * a + 0.5); };
    uint32_t word = (a << 24) | (channel(color.red) << 16) | (channel(color.green) << 8) | channel(color.blue);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, word);
    return copy(reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4, a == 255, scale);
}

std::shared_ptr<const Image> Image::fromData(std::string_view bytes, double scale) {
    // The format is told from the leading bytes, not from a name. A PNG has its 8-byte signature,
    // a 4-byte length, the chunk type at 12, then width at 16 and height at 20, which is why 24
    // bytes are needed.
    if (bytes.size() >= 24 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
        if (bytes.substr(12, 4) != "IHDR") return nullptr;
        uint32_t w = Be32(bytes, 16), h = Be32(bytes, 20);
        // Checked before cairo is called, since cairo allocates the full surface from these same
        // numbers.
        if (!DecodableSize(w, h)) return nullptr;
        PngReader reader{bytes, 0};
        cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(PngReader::Read, &reader);
        std::shared_ptr<const Image> image;
        // On failure cairo returns a surface that carries an error status, not a null pointer; it
        // is destroyed like any other.
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) image = FromSurface(surface, scale);
        cairo_surface_destroy(surface);
        return image;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return DecodeJpeg(bytes, scale);
    return nullptr;
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path) {
    auto bytes = fs::readFile(path, 256u << 20);
    if (!bytes) return nullptr;
    std::string stem = fs::fileName(fs::deletingExtension(path));
    double scale = 1;
    // A stem of "icon@2x" gives scale 2. The stem must be longer than the suffix, so a bare "@2x"
    // keeps scale 1.
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) scale = 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) scale = 3;
    return fromData(*bytes, scale);
}

uint32_t Image::pixel(int x, int y) const {
    // Outside the image the result is 0, which cannot be told from a fully transparent pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    uint32_t word;
    // Copied rather than read through a cast pointer, because an adopted buffer need not be
    // aligned for 32-bit access.
    std::memcpy(&word, m_pixels.get() + static_cast<size_t>(y) * m_stride + 4 * x, 4);
    return word;
}

std::shared_ptr<const Image> Image::stretchableImageWithLeftCapWidthTopCapHeight(int64_t left, int64_t top) const {
    // The copy shares the pixel memory, so a variant with other caps costs little and leaves this
    // image unchanged. Negative caps become 0.
    std::shared_ptr<Image> image(new Image(*this));
    image->m_leftCap = std::max<int64_t>(0, left);
    image->m_topCap = std::max<int64_t>(0, top);
    return image;
}

std::shared_ptr<const Image> Image::withScale(double scale) const {
    if (scale <= 0) return nullptr;
    std::shared_ptr<Image> image(new Image(*this));
    image->m_scale = scale;
    return image;
}

std::string Image::encodePng() const {
    // The surface borrows the pixels, and cairo just reads them here, hence the const_cast. RGB24
    // makes cairo ignore the alpha byte of opaque images.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(m_pixels.get()), m_opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, m_width,
        m_height, m_stride);
    std::string out;
    // A failure part way leaves some bytes in the string; clearing it makes an empty result the
    // one sign of failure.
    if (cairo_surface_write_to_png_stream(surface, AppendPng, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    cairo_surface_destroy(surface);
    return out;
}

bool Image::writePng(const std::string& path) const {
    std::string png = encodePng();
    // If encoding failed, nothing is written and a file already at the path is left alone.
    return !png.empty() && fs::writeAtomic(path, png);
}

std::string Image::encodeJpeg(double quality) const {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegError::Exit;
    error.mgr.emit_message = JpegError::Silent;
    error.mgr.output_message = JpegError::Output;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    uint8_t* volatile row = static_cast<uint8_t*>(malloc(static_cast<size_t>(m_width) * 3));
    if (!row) return std::string();
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(out);
        free(row);
        return std::string();
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and enlarges this buffer itself, and it has to be released with free()
    // after use.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(m_width);
    info.image_height = static_cast<JDIMENSION>(m_height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Maps 0 to 1 onto 1 to 100: 0.8 gives 80, and 0 or less gives 1.
    jpeg_set_quality(&info, std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < m_width; ++x) {
            uint32_t p = pixel(x, y);
            uint32_t a = p >> 24;
            // JPEG has no alpha, so the premultiplication is undone and the alpha dropped. A
            // channel of 64 at alpha 128 becomes 127. Alpha 0 gives black, avoiding a division by
            // zero, and the cap of 255 covers channels larger than their alpha.
            auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min<uint32_t>(255, c * 255 / a) : 0); };
            row[3 * x] = un((p >> 16) & 255);
            row[3 * x + 1] = un((p >> 8) & 255);
            row[3 * x + 2] = un(p & 255);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets the final size, so the result can be copied only
    // after this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    free(row);
    std::string result(reinterpret_cast<char*>(out), outSize);
    free(out);
    return result;
}

}  // namespace plat
