// A photograph-like JPEG made at run time for the image benchmarks: smooth
// colour gradients with a little noise, RGB at quality 85, so decoders meet
// the coefficients of a real picture rather than flat areas.
#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

inline std::vector<uint8_t> SyntheticPhotoJpeg(int width, int height)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    uint32_t state = 1;
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = (state >> 16) & 15;
            row[3 * x] = static_cast<uint8_t>((x * 255 / width + noise) & 255);
            row[3 * x + 1] = static_cast<uint8_t>((y * 255 / height + noise) & 255);
            row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 32 + noise) & 255);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    return bytes;
}
