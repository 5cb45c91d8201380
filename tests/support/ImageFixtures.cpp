// Writers of the test images.
#include "support/ImageFixtures.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include "WholeFile.h"

namespace rendertest {

Bytes EncodeJpeg(int width, int height, int components, const std::function<uint8_t(int, int, int)>& sample,
                 const JpegOptions& options) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&c);
    c.optimize_coding = options.optimizeHuffman ? TRUE : FALSE;
    c.restart_in_rows = options.restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * components);
    while (c.next_scanline < c.image_height) {
        int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < components; ++k) row[size_t(x) * components + k] = sample(x, y, k);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

namespace {
void PngWrite(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}
}  // namespace

Bytes EncodePng(int width, int height, int colorType, int bitDepth, bool interlaced, const std::vector<Bytes>& rows,
                const std::vector<uint8_t>& paletteRGB, const std::vector<uint8_t>& paletteAlpha,
                const PngKeyColour* keyColour) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    for (size_t i = 0; i + 2 < paletteRGB.size(); i += 3) pal.push_back({paletteRGB[i], paletteRGB[i + 1], paletteRGB[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    png_color_16 key{};
    if (!paletteAlpha.empty()) {
        png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
    } else if (keyColour != nullptr) {
        key.red = keyColour->red;
        key.green = keyColour->green;
        key.blue = keyColour->blue;
        key.gray = keyColour->gray;
        png_set_tRNS(png, info, nullptr, 1, &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const Bytes& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
}  // namespace

Bytes EncodeGif(int screenWidth, int screenHeight, int left, int top, int width, int height, bool interlaced,
                int transparentIndex, const std::vector<uint8_t>& paletteRGB, const std::vector<uint8_t>& indexes) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    int count = static_cast<int>(paletteRGB.size() / 3);
    int size = 2;
    while (size < count) size *= 2;
    std::vector<GifColorType> colours(size);
    for (int i = 0; i < count; ++i) colours[i] = {paletteRGB[3 * i], paletteRGB[3 * i + 1], paletteRGB[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    if (transparentIndex >= 0) {
        GifByteType ext[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, left, top, width, height, interlaced, nullptr);
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? kStart[pass] : 0; y < height; y += interlaced ? kStep[pass] : 1) {
            EGifPutLine(gif, const_cast<GifPixelType*>(indexes.data() + size_t(y) * width), width);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes EncodeTiff(const std::string& scratchFile, int width, int height, int samplesPerPixel, int bitsPerSample,
                 int photometric, bool bigEndian, const Bytes& data, int orientation) {
    TIFF* tif = TIFFOpen(scratchFile.c_str(), bigEndian ? "wb" : "wl");
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
    TIFFClose(tif);
    std::ifstream in(scratchFile, std::ios::binary);
    return testsupport::ReadWholeStream<Bytes>(in);
}

namespace {
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
}  // namespace

Dib MakeDib(int width, int height, int bitCount, bool topDown, const std::vector<Bytes>& rows, const Bytes& palette,
            const std::vector<uint32_t>& masks, uint32_t colorsUsed) {
    Dib dib;
    dib.header.assign(40, 0);
    Put32(dib.header, 0, 40);
    Put32(dib.header, 4, static_cast<uint32_t>(width));
    Put32(dib.header, 8, static_cast<uint32_t>(topDown ? -height : height));
    Put16(dib.header, 12, 1);
    Put16(dib.header, 14, static_cast<uint16_t>(bitCount));
    Put32(dib.header, 16, masks.empty() ? 0 : 3);
    Put32(dib.header, 32, colorsUsed);
    for (uint32_t m : masks) {
        size_t at = dib.header.size();
        dib.header.resize(at + 4);
        Put32(dib.header, at, m);
    }
    dib.header.insert(dib.header.end(), palette.begin(), palette.end());
    size_t stride = (size_t(bitCount) * width + 31) / 32 * 4;
    for (int i = 0; i < height; ++i) {
        const Bytes& r = rows[topDown ? i : height - 1 - i];
        Bytes padded(stride, 0);
        std::memcpy(padded.data(), r.data(), std::min(r.size(), stride));
        dib.data.insert(dib.data.end(), padded.begin(), padded.end());
    }
    Put32(dib.header, 20, static_cast<uint32_t>(dib.data.size()));
    return dib;
}

Bytes MakeBmp(const Dib& dib) {
    Bytes file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<uint32_t>(14 + dib.header.size() + dib.data.size()));
    Put32(file, 10, static_cast<uint32_t>(14 + dib.header.size()));
    std::copy(dib.header.begin(), dib.header.end(), std::back_inserter(file));
    file.insert(file.end(), dib.data.begin(), dib.data.end());
    return file;
}

}  // namespace rendertest
