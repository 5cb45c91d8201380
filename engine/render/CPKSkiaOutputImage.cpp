// The DRUX-side image: decoding from files and streams, and ApplyMask.
#include "render/CPKSkiaOutputImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/CodePage.h"
#include "render/DecoderStream.h"
#include "render/PixelMath.h"
#include "render/SkEosStream.h"

using namespace PixelMath;

// Decodes a picture from a file path or an engine stream into the base class's bitmap, and alters
// that bitmap in place through ApplyMask. A constructor reports no error: a picture that could not
// be read simply leaves the object without a bitmap, which callers test with GetBitmap. Nominal
// size, transform and tag have to be stored before decoding starts, so the longer constructors
// call SetOptions first. ApplyMask either scales pixels by mask samples directly or queues them in
// a Batch, which passes columns of numbers to the caller's callback and writes the results back.
CCPKSkiaOutputImage::CCPKSkiaOutputImage(const wchar_t* path) { DecodeFile(path); }

CCPKSkiaOutputImage::CCPKSkiaOutputImage(IEosStream* stream) { DecodeEosStream(stream); }

CCPKSkiaOutputImage::CCPKSkiaOutputImage(const wchar_t* path, const double* sizeRecord,
                                         const __DK_MATRIX* transform, float tag) {
    SetOptions(sizeRecord, transform, tag);
    DecodeFile(path);
}

CCPKSkiaOutputImage::CCPKSkiaOutputImage(IEosStream* stream, const double* sizeRecord,
                                         const __DK_MATRIX* transform, float tag) {
    SetOptions(sizeRecord, transform, tag);
    DecodeEosStream(stream);
}

void CCPKSkiaOutputImage::SetOptions(const double* sizeRecord, const __DK_MATRIX* transform, float tag) {
    if (sizeRecord) {
        SetNominalWidth(sizeRecord[2]);
        SetNominalHeight(sizeRecord[3]);
    }
    SetTransform(transform);
    SetTag(tag);
}

// A null or empty path, a failed conversion or a file that does not open ends here silently, with
// the image left as it was.
void CCPKSkiaOutputImage::DecodeFile(const wchar_t* path) {
    if (!path || !*path) return;
    std::unique_ptr<char[]> bytes(WideToMultiByte(path, kCodePageLocale));
    if (!bytes) return;
    CFileDecoderStream stream(bytes.get());
    if (stream.IsValid()) DecodeStream(stream);
}

void CCPKSkiaOutputImage::DecodeEosStream(IEosStream* stream) {
    if (!stream) return;
    SkEosStream adapter(stream);
    DecodeStream(adapter);
}

IDKOutputImage* CCPKSkiaOutputImage::Clone() { return new CCPKSkiaOutputImage(this); }

int GetStreamImageSize(IEosStream* stream, int32_t* width, int32_t* height) {
    CCPKSkiaOutputImage image(stream);
    if (!image.GetBitmap()) return 0;
    // Either pointer may be null; when the function returns 0 neither is written.
    if (width) *width = image.GetWidth();
    if (height) *height = image.GetHeight();
    return 1;
}

// ---- ApplyMask ----------------------------------------------------------------

namespace {

uint8_t Clamp255(double v) {
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0
    // instead of reaching the cast. Fractions are cut off: 254.9 gives 254.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// Pixels waiting for the callback: their input columns, filled per pixel,
// and where each result goes.
class Batch {
public:
    Batch(const CPKImageTransform& t, int inputs, int outputs)
        : m_t(t), m_inputs(inputs), m_columns(inputs + outputs), m_pointers(inputs + outputs) {
        for (auto& c : m_columns) c.resize(CCPKSkiaOutputImage::kBatchPixels);
        // The pointers stay valid because the columns get their full size just above and are not
        // resized again.
        for (size_t i = 0; i < m_columns.size(); ++i) m_pointers[i] = m_columns[i].data();
        m_targets.reserve(CCPKSkiaOutputImage::kBatchPixels);
    }
    // Adds a pixel; the writer stores the outputs (the output column values
    // for this pixel) when the callback succeeds.
    using Writer = std::function<void(const double* outputs)>;
    // The row is the number of pixels already queued, so a pixel's inputs must be filled before
    // its Add, which moves on to the next row.
    double* Input(int column) { return &m_columns[column][m_targets.size()]; }
    void Add(Writer writer) {
        m_targets.push_back(std::move(writer));
        // Flushing at the limit empties the queue, so that the next Input starts at row 0 instead
        // of running past the column's end.
        if (m_targets.size() == size_t(CCPKSkiaOutputImage::kBatchPixels)) Flush();
    }
    void Flush() {
        int32_t n = static_cast<int32_t>(m_targets.size());
        if (n == 0) return;
        // The callback sees the input columns first and the output columns after them. It returns
        // 0 for success; with another result the queued writers are dropped and their pixels keep
        // their old values.
        if (m_t.callback(m_t.user, m_t.mode, m_pointers.data(), n) == 0) {
            std::vector<double> out(m_columns.size() - m_inputs);
            for (int32_t i = 0; i < n; ++i) {
                for (size_t c = 0; c < out.size(); ++c) out[c] = m_columns[m_inputs + c][i];
                m_targets[i](out.data());
            }
        }
        m_targets.clear();
    }

private:
    const CPKImageTransform& m_t;
    int m_inputs;
    std::vector<std::vector<double>> m_columns;
    std::vector<double*> m_pointers;
    std::vector<Writer> m_targets;
};

// Un-premultiplied channels of a pixel, 0 to 1.
void Channels(uint32_t c, double* out) {
    uint8_t a = Alpha(c);
    // Colours are divided by alpha because the bitmap stores them premultiplied. With alpha 0 they
    // are given as 0, which avoids a division by zero.
    out[0] = a / 255.0;
    out[1] = a ? double(Red(c)) / a : 0;
    out[2] = a ? double(Green(c)) / a : 0;
    out[3] = a ? double(Blue(c)) / a : 0;
}

// The pixel a function's outputs (alpha, red, green, blue) make.
uint32_t FromOutputs(const double* o) {
    // Premultiplies again: outputs 0.5, 1, 0, 0 make alpha 127 and red 127, with green and blue 0.
    return Pack(Clamp255(o[0] * 255), Clamp255(o[0] * o[1] * 255), Clamp255(o[0] * o[2] * 255),
                Clamp255(o[0] * o[3] * 255));
}

uint64_t SampleAt(const CPKImageTransform& t, uint64_t index) {
    int bits = t.bitsPerSample;
    const uint8_t* s = t.samples;
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, s + index * 2, 2);
        return v;
    }
    if (bits == 32) {
        uint32_t v;
        std::memcpy(&v, s + index * 4, 4);
        return v;
    }
    // Smaller samples are packed from the high bit down. With 2 bits and index 5, bit is 10, so
    // byte 1 is shifted right by 4 and masked with 3.
    uint64_t bit = index * bits;
    return (s[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void ApplySampleMask(CRenderBitmap& bm, const CPKImageTransform& t, bool function) {
    int bits = t.bitsPerSample;
    // Counts whole samples in the buffer: 10 bytes of 4-bit samples give 20.
    uint64_t count = uint64_t(t.sampleLength) * 8 / bits;
    double max = double((uint64_t(1) << bits) - 1);
    int64_t W = bm.Width(), H = bm.Height(), mw = t.maskWidth, mh = t.maskHeight;
    Batch batch(t, 2, 1);
    for (int64_t e = 0; e < H; ++e) {
        uint32_t* row = bm.Row32(static_cast<int32_t>(e));
        for (int64_t i = 0; i < W; ++i) {
            // Picks the nearest sample, with mask rows following each other without padding. For a
            // 2 by 2 mask on a 4 by 4 image, pixel i = 3, e = 2 takes sample 2 * 1 + 1 = 3.
            uint64_t index = uint64_t(mw * (e * mh / H) + i * mw / W);
            // When the samples run out, pixels already handled keep their change, the queued ones
            // are flushed, and the rest of the image stays as it is.
            if (index >= count) {
                if (function) batch.Flush();
                return;
            }
            double g = double(SampleAt(t, index));
            uint32_t* px = &row[i];
            if (!function) {
                uint32_t c = *px;
                auto scale = [&](uint8_t v) { return Clamp255(std::trunc(v * g / max)); };
                *px = Pack(scale(Alpha(c)), scale(Red(c)), scale(Green(c)), scale(Blue(c)));
                continue;
            }
            // Transparent pixels are skipped, which also keeps old from being 0 in the writer's
            // division below.
            if (Alpha(*px) == 0) continue;
            *batch.Input(0) = Alpha(*px) / 255.0;
            *batch.Input(1) = g / max;
            // The writer runs later, at a flush, so it copies the pointer and reads the pixel
            // then. Colours follow the new alpha: if that goes from 255 to 127, a channel of 200
            // becomes 99.
            batch.Add([px](const double* o) {
                uint32_t c = *px;
                uint8_t old = Alpha(c);
                uint8_t A = Clamp255(std::trunc(o[0] * 255));
                auto scale = [&](uint8_t v) { return Clamp255(double(v) * A / old); };
                *px = Pack(A, scale(Red(c)), scale(Green(c)), scale(Blue(c)));
            });
        }
    }
    if (function) batch.Flush();
}

bool IsPowerOfTwoUpTo32(int32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32; }

}  // namespace

IDKOutputImage* CCPKSkiaOutputImage::ApplyMask(const CPKImageTransform* t) {
    // This is returned on every path, so the result does not tell the caller whether anything
    // changed.
    if (!t || (t->mode != 0 && t->mode != 2 && t->mode != 3)) return this;
    if (!m_bitmap || !m_bitmap->HasPixels() || !m_bitmap->ExpandToARGB32()) return this;
    // The callback counts only together with a non-null user pointer. Without both, a sample mask
    // scales the pixels directly and the other two kinds change nothing.
    bool function = t->callback && t->user;
    CRenderBitmap& bm = *m_bitmap;
    switch (t->kind) {
    case CPKImageTransform::kSampleMask:
        // The bit depth has to be checked before ApplySampleMask, which divides by it and shifts
        // by it.
        if (!IsPowerOfTwoUpTo32(t->bitsPerSample) || t->maskWidth <= 0 || t->maskHeight <= 0 || !t->samples ||
            t->sampleLength <= 0) {
            return this;
        }
        ApplySampleMask(bm, *t, function);
        break;
    case CPKImageTransform::kTwoImages: {
        CRenderBitmap* other = t->secondImage ? t->secondImage->GetBitmap() : nullptr;
        if (!other || !other->HasPixels() || !function) return this;
        // Only the overlap from the top left corner is processed; pixels of this image outside it
        // stay unchanged.
        int32_t w = std::min(bm.Width(), other->Width()), h = std::min(bm.Height(), other->Height());
        Batch batch(*t, 8, 4);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t* px = &bm.Row32(y)[x];
                uint32_t second = other->PixelAt(x, y);
                // A pixel that is transparent in either image is left as it is and does not reach
                // the callback.
                if (Alpha(*px) == 0 || Alpha(second) == 0) continue;
                double in[8];
                Channels(*px, in);
                Channels(second, in + 4);
                for (int c = 0; c < 8; ++c) *batch.Input(c) = in[c];
                batch.Add([px](const double* o) { *px = FromOutputs(o); });
            }
        }
        // Sends the last, partly filled batch; without it up to 4095 pixels would keep their old
        // values.
        batch.Flush();
        break;
    }
    case CPKImageTransform::kOneImage: {
        if (!function) return this;
        Batch batch(*t, 4, 4);
        for (int32_t y = 0; y < bm.Height(); ++y) {
            for (int32_t x = 0; x < bm.Width(); ++x) {
                uint32_t* px = &bm.Row32(y)[x];
                if (Alpha(*px) == 0) continue;
                double in[4];
                Channels(*px, in);
                for (int c = 0; c < 4; ++c) *batch.Input(c) = in[c];
                batch.Add([px](const double* o) { *px = FromOutputs(o); });
            }
        }
        batch.Flush();
        break;
    }
    default:
        break;
    }
    return this;
}
