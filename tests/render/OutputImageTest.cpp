// Output images: the BMP view of device-independent bitmaps with its header
// checks, decoding with sampling through a transform, pixels, the engine
// stream adapter, file paths, ApplyMask and CreateMaskedImage.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "support/ImageFixtures.h"
#include "RenderTestSupport.h"
#include "foundation/EosStream.h"
#include "render/CPKSkiaOutputImage.h"
#include "render/DPKSkiaOutputImage.h"
#include "render/PixelMath.h"
#include "render/RenderLimits.h"
#include "render/SkBitmapInfoStream.h"
#include "render/SkEosStream.h"
#include "render/SkiaOutputBrush.h"

using namespace rendertest;

namespace {

// ---- The BMP view ---------------------------------------------------------------

TEST(BitmapInfoStreamTest, LayoutOfTheView) {
    // A row of 3 pixels takes 9 bytes and is padded to 12, so the rows need 24 bytes. With the
    // 14-byte file header and the 40-byte info header in front, the pixels start at 54 and the
    // view is 78 long.
    Dib dib = MakeDib(3, 2, 24, true, {Bytes(9, 0x11), Bytes(9, 0x22)});
    SkBitmapInfoStream view(dib.Header(), dib.data.data(), dib.data.size());
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(view.GetFileSize(), 78u);
    EXPECT_EQ(view.GetPixelOffset(), 54u);
    EXPECT_EQ(view.GetLength(), 78u);

    Bytes whole(78);
    // The request is larger than both the view and the buffer. Read must stop at the 78 bytes that
    // exist, and the next read returns 0 to mark the end.
    ASSERT_EQ(view.Read(whole.data(), 100), 78u);
    EXPECT_EQ(whole[0], 'B');
    EXPECT_EQ(whole[1], 'M');
    // The file size and the pixel offset are stored with the low byte first, at positions 2 and
    // 10. Both values fit one byte here.
    EXPECT_EQ(whole[2], 78);
    EXPECT_EQ(whole[10], 54);
    EXPECT_EQ(std::memcmp(whole.data() + 14, dib.header.data(), 40), 0);
    EXPECT_EQ(std::memcmp(whole.data() + 54, dib.data.data(), 24), 0);
    EXPECT_EQ(view.Read(whole.data(), 1), 0u);

    // Pieces of 5 bytes give the same bytes; skipping counts what it passed.
    ASSERT_TRUE(view.Rewind());
    // With pieces of 5 bytes, one read covers bytes 10 to 14 and another 50 to 54, so each crosses
    // from one part of the view into the next. The last read gives the 3 bytes left over.
    Bytes pieces;
    uint8_t chunk[5];
    while (size_t n = view.Read(chunk, 5)) pieces.insert(pieces.end(), chunk, chunk + n);
    EXPECT_EQ(pieces, whole);
    ASSERT_TRUE(view.Rewind());
    // 70 of the 78 bytes are passed first, so the second call can pass just 8 and must say so.
    EXPECT_EQ(view.Skip(70), 70u);
    EXPECT_EQ(view.Skip(70), 8u);

    // Bit-field rows bring their three masks after the header: the view
    // counts them before the rows.
    Bytes px = {0x00, 0xF8, 0x1F, 0x00};  // red, blue in 5-6-5
    Dib fields = MakeDib(2, 1, 16, true, {px}, {}, {0xF800, 0x07E0, 0x001F});
    SkBitmapInfoStream fieldView(fields.Header(), fields.data.data(), fields.data.size());
    // 14 + 40 + 3 masks of 4 bytes = 66. If the masks were left out of the offset, the decoder
    // would read them as pixels.
    EXPECT_EQ(fieldView.GetPixelOffset(), 66u);
    CCPKSkiaOutputImage fieldImage(fields.Header(), fields.data.data(), fields.data.size());
    ASSERT_NE(fieldImage.GetBitmap(), nullptr);
    EXPECT_EQ(fieldImage.GetBitmap()->PixelAt(0, 0), Opaque(255, 0, 0));
    EXPECT_EQ(fieldImage.GetBitmap()->PixelAt(1, 0), Opaque(0, 0, 255));

    // 8 bits with no colour count: a palette of 256 entries.
    Bytes palette(1024, 0);
    // The colour count in the header is 0, which at 8 bits stands for the full palette: 14 + 40 +
    // 256 * 4 = 1078.
    Dib eight = MakeDib(4, 1, 8, false, {Bytes(4, 0)}, palette);
    SkBitmapInfoStream eightView(eight.Header(), eight.data.data(), eight.data.size());
    ASSERT_TRUE(eightView.IsValid());
    EXPECT_EQ(eightView.GetPixelOffset(), 1078u);
}

TEST(BitmapInfoStreamTest, HostileHeadersGiveNoBitmap) {
    // A header that decodes as it stands: 4 rows of 4 bytes make exactly the 16 bytes of data.
    // Each row of the table spoils one thing about it, so a refusal has one possible cause.
    Dib base = MakeDib(4, 4, 8, false, std::vector<Bytes>(4, Bytes(4, 1)), Bytes(16 * 4, 0), {}, 16);
    struct Row {
        const char* what;
        std::function<void(DKBitmapInfoHeader&)> damage;
        // This is the length the caller claims; the buffer behind it keeps its 16 bytes. In the
        // row with UINT64_MAX a shortage of data cannot be the reason for the refusal, so the
        // header's own sizes have to be: 32767 * 32767 * 4 = 4,294,705,156 bytes, more than a
        // signed 32-bit number holds.
        uint64_t dataLength;
    } rows[] = {
        {"colours used above 2^bits", [](DKBitmapInfoHeader& h) { h.colorsUsed = 300; }, 16},
        {"colours used above 16 at 4 bits", [](DKBitmapInfoHeader& h) { h.bitCount = 4; h.colorsUsed = 17; }, 16},
        {"zero width", [](DKBitmapInfoHeader& h) { h.width = 0; }, 16},
        {"negative width", [](DKBitmapInfoHeader& h) { h.width = -4; }, 16},
        {"huge width", [](DKBitmapInfoHeader& h) { h.width = 0x7FFFFFFF; }, 16},
        {"most negative height", [](DKBitmapInfoHeader& h) { h.height = std::numeric_limits<int32_t>::min(); }, 16},
        {"sizes overflowing 32 bits", [](DKBitmapInfoHeader& h) { h.bitCount = 32; h.width = 32767; h.height = 32767; }, UINT64_MAX},
        {"3 bits per pixel", [](DKBitmapInfoHeader& h) { h.bitCount = 3; }, 16},
        {"run-length rows", [](DKBitmapInfoHeader& h) { h.compression = 1; }, 16},
        {"header size 108", [](DKBitmapInfoHeader& h) { h.size = 108; }, 16},
        {"rows longer than the data", [](DKBitmapInfoHeader&) {}, 15},
        {"JPEG longer than the data", [](DKBitmapInfoHeader& h) { h.compression = kDKCompressionJPEG; h.sizeImage = 17; }, 16},
    };
    for (const Row& r : rows) {
        // A fresh copy for each row keeps the changes from adding up.
        Bytes header = base.header;
        r.damage(*reinterpret_cast<DKBitmapInfoHeader*>(header.data()));
        const auto* h = reinterpret_cast<const DKBitmapInfoHeader*>(header.data());
        CCPKSkiaOutputImage image(h, base.data.data(), r.dataLength);
        EXPECT_EQ(image.GetBitmap(), nullptr) << r.what;
        EXPECT_EQ(image.GetWidth(), 0) << r.what;
        // The PDF-side class must refuse the same headers, with its extra flip and transform
        // arguments set to 0 and null.
        CDPKSkiaOutputImage pdf(h, base.data.data(), r.dataLength, 0, nullptr);
        EXPECT_EQ(pdf.GetBitmap(), nullptr) << r.what;
    }
    // The unchanged header with its exact data length is accepted, which shows that the refusals
    // above come from the changes. The bitmap keeps its palette form and is not expanded to 32
    // bits.
    CCPKSkiaOutputImage fine(base.Header(), base.data.data(), 16);
    ASSERT_NE(fine.GetBitmap(), nullptr);
    EXPECT_EQ(fine.GetBitmap()->GetFormat(), CRenderBitmap::kIndex8);
    // A null data pointer is refused even though the length given with it would be enough.
    CCPKSkiaOutputImage noData(base.Header(), nullptr, 16);
    EXPECT_EQ(noData.GetBitmap(), nullptr);
}

// ---- Decoding through a transform -------------------------------------------------

TEST(OutputImageTest, SamplingFromTheTransform) {
    Bytes jpeg = EncodeJpeg(1000, 1000, 1, [](int x, int, int) { return uint8_t(x); }, 50);
    // The header only wraps the JPEG: with this compression the data is the whole encoded file and
    // sizeImage is its length in bytes, not the size of decoded rows.
    DKBitmapInfoHeader h{};
    h.size = 40;
    h.width = 1000;
    h.height = 1000;
    h.bitCount = 24;
    h.compression = kDKCompressionJPEG;
    h.sizeImage = static_cast<uint32_t>(jpeg.size());
    // The factor is the source size over the drawn size, held between 1 and 16. A scale of 0.1
    // draws 1000 pixels into 100, so the factor is 10 and 100 pixels remain. A scale of 0.01 would
    // ask for 100, is held at 16, and leaves 1000 / 16 = 62. The minus sign in that row has no
    // effect on the size.
    struct Row {
        __DK_MATRIX transform;
        int32_t size;
    } rows[] = {
        {{0.1f, 0, 0, 0.1f, 5, 5}, 100},     // into 100 x 100: factor 10
        {{0.01f, 0, 0, -0.01f, 0, 0}, 62},   // into 10 x 10: factor 16
        {{2, 0, 0, 2, 0, 0}, 1000},          // drawn larger: factor 1
        {{0, 0, 0, 0, 0, 0}, 1000},          // no extent: factor 1
    };
    for (const Row& r : rows) {
        CCPKSkiaOutputImage image(&h, jpeg.data(), jpeg.size(), &r.transform);
        EXPECT_EQ(image.GetWidth(), r.size) << r.transform.a;
        EXPECT_EQ(image.GetHeight(), r.size) << r.transform.a;
        EXPECT_EQ(image.GetNominalWidth(), 1000);
        // The image hands back the caller's own pointer, not a copy, so the matrix has to live as
        // long as the image uses it.
        EXPECT_EQ(image.GetTransform(), &r.transform);
    }
    // Without a transform nothing is sampled and no nominal size is set, so it reads as 0.
    CCPKSkiaOutputImage whole(&h, jpeg.data(), jpeg.size());
    EXPECT_EQ(whole.GetWidth(), 1000);
    EXPECT_EQ(whole.GetNominalWidth(), 0);

    int fx = 0, fy = 0;
    // The two axes are worked out separately: 1000 / 100 = 10 across and 1000 / 500 = 2 down. As
    // 0.1f lies slightly above 0.1, the exact quotient falls just short of 10, so cutting it off
    // instead of rounding could give 9.
    CSkiaOutputImage::SamplingFactors(1000, 1000, 1000, 1000, {0.1f, 0, 0, 0.5f, 0, 0}, &fx, &fy);
    EXPECT_EQ(fx, 10);
    EXPECT_EQ(fy, 2);
    // A size that is not a number must end as factor 1, because converting such a value to int is
    // undefined.
    CSkiaOutputImage::SamplingFactors(1000, 1000, std::nan(""), 1000, {1, 0, 0, 1, 0, 0}, &fx, &fy);
    EXPECT_EQ(fx, 1);
}

TEST(OutputImageTest, PixelsAndFixedAnswers) {
    // A zero side gives an image without a bitmap. Reading a pixel must then leave the caller's
    // bytes as they were, and a clone is still a real object, again without a bitmap.
    CCPKSkiaOutputImage none(0, 5);
    uint8_t out[4] = {1, 2, 3, 4};
    none.GetPixel(0, 0, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(none.GetAuxData(), nullptr);
    EXPECT_EQ(none.IsReady(), 1);
    std::unique_ptr<IDKOutputImage> clone(none.Clone());
    EXPECT_EQ(clone->GetBitmap(), nullptr);

    CDPKSkiaOutputImage image(3, 2);
    ASSERT_NE(image.GetBitmap(), nullptr);
    // Pixels cross this interface as blue, green, red, alpha, so these bytes are the colour with
    // red 30, green 20 and blue 10.
    uint8_t px[4] = {10, 20, 30, 255};
    image.SetPixel(2, 1, px);
    image.SetPixel(3, 1, px);   // outside: nothing
    image.SetPixel(-1, 0, px);
    image.GetPixel(2, 1, out);
    EXPECT_EQ(std::memcmp(out, px, 4), 0);
    EXPECT_EQ(image.GetBitmap()->PixelAt(2, 1), Opaque(30, 20, 10));
    std::unique_ptr<IDKOutputImage> copy(image.Clone());
    // The clone must have the class of its source, not that of a common base, because the two
    // sides answer some calls differently.
    ASSERT_NE(dynamic_cast<CDPKSkiaOutputImage*>(copy.get()), nullptr);
    copy->GetPixel(2, 1, out);
    EXPECT_EQ(std::memcmp(out, px, 4), 0);

    // A palette image answers its palette colours and turns 32-bit when a
    // pixel is written.
    Bytes palette = {1, 2, 3, 0, 4, 5, 6, 0};
    // 0x40 is 01 followed by zeros, so at one bit per pixel the first pixel has index 0 and the
    // second index 1. The palette is stored as blue, green, red and a reserved byte; that byte is
    // 0 here, yet the pixel reads back with alpha 255.
    Dib dib = MakeDib(2, 1, 1, true, {{0x40}}, palette, {}, 2);
    CCPKSkiaOutputImage indexed(dib.Header(), dib.data.data(), dib.data.size());
    indexed.GetPixel(1, 0, out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[3], 255);
    indexed.SetPixel(0, 0, px);
    EXPECT_EQ(indexed.GetBitmap()->GetFormat(), CRenderBitmap::kARGB32);
    // The pixel that was not written must keep its palette colour through the change of format.
    EXPECT_EQ(indexed.GetBitmap()->PixelAt(1, 0), Opaque(6, 5, 4));

    // These values are exact in binary, so they can be compared for equality.
    image.SetNominalWidth(7.5);
    image.SetNominalHeight(8.5);
    image.SetTag(1.25f);
    EXPECT_EQ(image.GetNominalWidth(), 7.5);
    EXPECT_EQ(image.GetNominalHeight(), 8.5);
    EXPECT_EQ(image.GetTag(), 1.25f);

    // Flipped rows on the PDF side.
    Dib rows = MakeDib(1, 2, 24, true, {{1, 1, 1}, {2, 2, 2}});
    // The argument 1 turns the rows upside down, so the second row given to MakeDib comes out on
    // top.
    CDPKSkiaOutputImage flipped(rows.Header(), rows.data.data(), rows.data.size(), 1, nullptr);
    EXPECT_EQ(flipped.GetBitmap()->PixelAt(0, 0), Opaque(2, 2, 2));
}

// ---- Streams and files ------------------------------------------------------------

TEST(OutputImageTest, EngineStreamsAndTheLengthCopy) {
    Bytes png = EncodePng(3, 2, PNG_COLOR_TYPE_GRAY, 8, false, {{1, 2, 3}, {4, 5, 6}});
    TempDir dir;
    std::string path = dir.File("image.png");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything below opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    // Widening byte by byte is correct for ASCII paths; the test with a non-ASCII name builds its
    // wide path separately.
    std::wstring wpath(path.begin(), path.end());
    EosFileStreamParam fp{wpath.c_str(), 1};
    IEosStream* file = nullptr;
    ASSERT_EQ(CreateEosStream(&file, kEosKindFile, &fp, 0), 0);
    {
        // The adapter lives in its own block, because the check after the block is about what its
        // destructor does. A file stream knows its length, so asking for it needs no copy.
        SkEosStream adapter(file);
        EXPECT_EQ(adapter.GetLength(), png.size());
        EXPECT_FALSE(adapter.IsReadingCopy());
        EXPECT_EQ(adapter.getFileName(), nullptr);
    }
    EXPECT_FALSE(file->IsOpen());  // the adapter closes the stream it read
    int32_t w = 0, h = 0;
    // The stream is closed at this point, so the size query has to open it for itself, and the
    // image below reads the same stream from its start once more.
    EXPECT_EQ(GetStreamImageSize(file, &w, &h), 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    CCPKSkiaOutputImage fromStream(file);
    EXPECT_EQ(fromStream.GetBitmap()->PixelAt(2, 1), Opaque(6, 6, 6));
    ReleaseEosStream(&file);

    // A deflate stream does not know its length before its end: the query
    // copies it, and reading goes on from the copy's start. Trailing bytes
    // past the decoder's first block keep the end unseen.
    Bytes content = png;
    // The PNG is followed by 200,000 zero bytes. They pack down to very little, but unpacked they
    // keep the first read far from the end.
    content.resize(png.size() + 200000, 0);
    uLongf packedSize = compressBound(content.size());
    Bytes packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, content.data(), content.size(), 9), Z_OK);
    // Builds a new stream on each call, because the cap check further down needs one whose content
    // has not been read. The packed bytes are captured by reference and must outlive the streams
    // made from them.
    auto deflateStream = [&]() {
        EosMemoryStreamParam mp{packed.data(), static_cast<int64_t>(packedSize), static_cast<int64_t>(packedSize)};
        IEosStream* memory = nullptr;
        CreateEosStream(&memory, kEosKindMemory, &mp, 0);
        EosZipStreamParam zp{memory, 0};
        IEosStream* zip = nullptr;
        CreateEosStream(&zip, kEosKindZip, &zp, 0);
        return zip;
    };
    IEosStream* zip = deflateStream();
    ASSERT_NE(zip, nullptr);
    {
        SkEosStream adapter(zip);
        uint8_t first[4];
        ASSERT_EQ(adapter.Read(first, 4), 4u);
        EXPECT_EQ(adapter.GetLength(), content.size());
        EXPECT_TRUE(adapter.IsReadingCopy());
        // Four bytes were read before the length was asked for, yet this read returns the first
        // four of the content again: the query moved the adapter to the start of its copy. A
        // caller that needs its old place has to seek after GetLength.
        ASSERT_EQ(adapter.Read(first, 4), 4u);
        EXPECT_EQ(std::memcmp(first, png.data(), 4), 0);
    }
    EXPECT_EQ(GetStreamImageSize(zip, &w, &h), 1);
    ReleaseEosStream(&zip);

    // Beyond the copy cap the query fails instead of filling memory.
    int64_t saved = GetStreamCopyCap();
    // One byte less than the content needs, so the check sits right at the limit. The failed query
    // answers 0 and the adapter does not switch to a copy.
    SetStreamCopyCap(static_cast<int64_t>(content.size()) - 1);
    zip = deflateStream();
    {
        SkEosStream adapter(zip);
        EXPECT_EQ(adapter.GetLength(), 0u);
        EXPECT_FALSE(adapter.IsReadingCopy());
    }
    ReleaseEosStream(&zip);
    SetStreamCopyCap(saved);

    // An adapter over a null stream can be built and asked; it fails to rewind and has length 0.
    SkEosStream nothing(nullptr);
    EXPECT_FALSE(nothing.Rewind());
    EXPECT_EQ(nothing.GetLength(), 0u);

    // Not an image.
    Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EosMemoryStreamParam mp{text.data(), static_cast<int64_t>(text.size()), static_cast<int64_t>(text.size())};
    IEosStream* memory = nullptr;
    ASSERT_EQ(CreateEosStream(&memory, kEosKindMemory, &mp, 0), 0);
    EXPECT_EQ(GetStreamImageSize(memory, &w, &h), 0);
    ReleaseEosStream(&memory);
}

TEST(OutputImageTest, NonAsciiPathUnderTheCLocale) {
    // The tests run without setlocale, so the C locale is in force; code
    // page 0 reads it as UTF-8.
    Bytes png = EncodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, false, {{9, 9}, {9, 9}});
    TempDir dir;
    // The UTF-8 bytes are spelled out, so the name does not depend on how the source file is
    // encoded.
    std::string path = dir.File("\xE5\x9B\xBE\xE5\x83\x8F-\xC3\xA9t\xC3\xA9.png");  // 图像-été.png
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    // The same name as wide characters, which the image has to turn back into the bytes above to
    // find the file. A hex escape swallows every hex digit that follows it, so the characters
    // after the escapes must not be such digits; the hyphen, the t and the dot are not.
    std::wstring wpath = dir.Path().empty() ? L"" : std::wstring(dir.Path().begin(), dir.Path().end()) + L"/\x56FE\x50CF-\xE9t\xE9.png";
    CCPKSkiaOutputImage image(wpath.c_str());
    ASSERT_NE(image.GetBitmap(), nullptr);
    EXPECT_EQ(image.GetWidth(), 2);

    // The third and fourth values are the nominal width and height, and the drawn size is worked
    // out from them: 2 * 0.5 = 1 pixel.
    double size[4] = {0, 0, 2, 2};
    __DK_MATRIX half{0.5f, 0, 0, 0.5f, 0, 0};
    CCPKSkiaOutputImage scaled(wpath.c_str(), size, &half, 3.5f);
    EXPECT_EQ(scaled.GetWidth(), 1);  // 2 pixels drawn into 1: factor 2
    EXPECT_EQ(scaled.GetTag(), 3.5f);
    EXPECT_EQ(scaled.GetNominalWidth(), 2);

    // A file that does not exist and a null path both leave an image without a bitmap; the
    // constructors report nothing else.
    CCPKSkiaOutputImage missing(L"/nonexistent/\x56FE.png");
    EXPECT_EQ(missing.GetBitmap(), nullptr);
    CCPKSkiaOutputImage empty(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(empty.GetBitmap(), nullptr);
}

// ---- ApplyMask ------------------------------------------------------------------

std::unique_ptr<CCPKSkiaOutputImage> Filled(int w, int h, uint32_t colour) {
    // Both sides must be above zero, since an image without a bitmap would be written through a
    // null pointer below.
    auto image = std::make_unique<CCPKSkiaOutputImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->GetBitmap()->Row32(y)[x] = colour;
    return image;
}

TEST(ApplyMaskTest, SampleMaskWithoutFunction) {
    // 2 x 2 one-bit samples (1 0 / 0 1, packed from the top bit) over a
    // 4 x 4 image: 2 x 2 blocks.
    uint8_t samples[] = {0x90};
    CPKImageTransform t{CPKImageTransform::kSampleMask, 0, nullptr, nullptr, nullptr, 2, 2, 1, samples, 1};
    auto image = Filled(4, 4, Opaque(10, 20, 30));
    image->ApplyMask(&t);
    CRenderBitmap& b = *image->GetBitmap();
    EXPECT_EQ(b.PixelAt(0, 0), Opaque(10, 20, 30));
    EXPECT_EQ(b.PixelAt(1, 1), Opaque(10, 20, 30));
    EXPECT_EQ(b.PixelAt(2, 0), 0u);
    EXPECT_EQ(b.PixelAt(3, 1), 0u);
    EXPECT_EQ(b.PixelAt(0, 2), 0u);
    EXPECT_EQ(b.PixelAt(3, 3), Opaque(10, 20, 30));

    // Modes 1 and 4 are refused; so are odd sample sizes.
    for (int mode : {1, 4}) {
        auto other = Filled(4, 4, Opaque(1, 2, 3));
        // A changed copy of the transform that worked above, so the mode is the one difference.
        // Pixel (2, 0) is checked because the mask would have cleared it.
        CPKImageTransform m = t;
        m.mode = mode;
        other->ApplyMask(&m);
        EXPECT_EQ(other->GetBitmap()->PixelAt(2, 0), Opaque(1, 2, 3)) << mode;
    }
    auto odd = Filled(4, 4, Opaque(1, 2, 3));
    CPKImageTransform bits3 = t;
    bits3.bitsPerSample = 3;
    odd->ApplyMask(&bits3);
    EXPECT_EQ(odd->GetBitmap()->PixelAt(2, 0), Opaque(1, 2, 3));

    // Processing stops where the samples run out: one byte of 8-bit samples
    // covers the first sample only.
    uint8_t half[] = {128};
    CPKImageTransform shortMask{CPKImageTransform::kSampleMask, 2, nullptr, nullptr, nullptr, 2, 2, 8, half, 1};
    auto cut = Filled(4, 4, Opaque(200, 200, 200));
    cut->ApplyMask(&shortMask);
    EXPECT_EQ(cut->GetBitmap()->PixelAt(0, 0), PixelMath::Pack(128, 100, 100, 100));
    EXPECT_EQ(cut->GetBitmap()->PixelAt(2, 0), Opaque(200, 200, 200));
}

struct Calls {
    int batches = 0;
    int32_t largest = 0;
    // What Invert returns; a value other than 0 refuses the batch.
    int answer = 0;
};

// For one image the callback gets eight arrays of n values between 0 and 1: c[0] is the alpha and
// c[1] to c[3] the colours going in, c[4] to c[7] the same coming out. The alpha is passed through
// and the colours are inverted.
int Invert(void* user, int32_t, double** c, int32_t n) {
    auto* calls = static_cast<Calls*>(user);
    ++calls->batches;
    calls->largest = std::max(calls->largest, n);
    for (int32_t i = 0; i < n; ++i) {
        c[4][i] = c[0][i];
        c[5][i] = 1 - c[1][i];
        c[6][i] = 1 - c[2][i];
        c[7][i] = 1 - c[3][i];
    }
    return calls->answer;
}

// With a sample mask the arrays are the pixel's alpha, the sample and the resulting alpha. The
// colours are not offered; ApplyMask scales them to the new alpha itself.
int AlphaFromMask(void* user, int32_t, double** c, int32_t n) {
    ++static_cast<Calls*>(user)->batches;
    for (int32_t i = 0; i < n; ++i) c[2][i] = c[0][i] * c[1][i];
    return 0;
}

// For two images the arrays come in three groups of four: this image at 0, the second at 4 and the
// result at 8, alpha first in each group. The sum is held at 1, so 100 + 200 ends as 255.
int Sum(void* user, int32_t, double** c, int32_t n) {
    ++static_cast<Calls*>(user)->batches;
    for (int32_t i = 0; i < n; ++i) {
        c[8][i] = 1;
        for (int k = 1; k < 4; ++k) c[8 + k][i] = std::min(1.0, c[k][i] + c[4 + k][i]);
    }
    return 0;
}

TEST(ApplyMaskTest, FunctionsInBatches) {
    Calls calls;
    CPKImageTransform one{CPKImageTransform::kOneImage, 3, Invert, &calls, nullptr, 0, 0, 0, nullptr, 0};
    auto image = Filled(100, 100, Opaque(0, 51, 255));
    image->GetBitmap()->Row32(0)[0] = 0;  // transparent pixels are left alone
    image->ApplyMask(&one);
    // The one transparent pixel is left out before the batches are filled, so 10,000 pixels become
    // 9,999, in batches of 4,096, 4,096 and 1,807.
    EXPECT_EQ(calls.batches, 3);  // 9,999 pixels in batches of 4,096
    EXPECT_EQ(calls.largest, 4096);
    // Each channel is 255 minus the old one: 0 becomes 255, 51 becomes 204 and 255 becomes 0.
    EXPECT_EQ(image->GetBitmap()->PixelAt(5, 5), Opaque(255, 204, 0));
    EXPECT_EQ(image->GetBitmap()->PixelAt(0, 0), 0u);

    // A callback that answers non-zero leaves its batch as it was.
    Calls refusing{0, 0, 1};
    CPKImageTransform refused{CPKImageTransform::kOneImage, 0, Invert, &refusing, nullptr, 0, 0, 0, nullptr, 0};
    auto kept = Filled(4, 4, Opaque(1, 2, 3));
    kept->ApplyMask(&refused);
    // The callback did run, once for all 16 pixels, and its output was thrown away.
    EXPECT_EQ(refusing.batches, 1);
    EXPECT_EQ(kept->GetBitmap()->PixelAt(1, 1), Opaque(1, 2, 3));

    // Without the user pointer no function runs.
    CPKImageTransform noUser{CPKImageTransform::kOneImage, 0, Invert, nullptr, nullptr, 0, 0, 0, nullptr, 0};
    auto same = Filled(2, 2, Opaque(1, 2, 3));
    same->ApplyMask(&noUser);
    EXPECT_EQ(same->GetBitmap()->PixelAt(1, 1), Opaque(1, 2, 3));

    // A sample mask through a function: alpha x sample, colours rescaled.
    Calls maskCalls;
    uint8_t samples[] = {0x00, 0xFF};  // 8-bit samples 0 and 255 side by side
    CPKImageTransform masked{CPKImageTransform::kSampleMask, 0, AlphaFromMask, &maskCalls, nullptr, 2, 1, 8, samples, 2};
    auto faded = Filled(2, 1, Opaque(100, 100, 100));
    faded->ApplyMask(&masked);
    EXPECT_EQ(maskCalls.batches, 1);
    // A sample of 0 takes the alpha to 0 and the premultiplied colours with it, so the whole pixel
    // is 0. A sample of 255 is a factor of 1 and changes nothing.
    EXPECT_EQ(faded->GetBitmap()->PixelAt(0, 0), 0u);
    EXPECT_EQ(faded->GetBitmap()->PixelAt(1, 0), Opaque(100, 100, 100));

    // Two images over their common size.
    Calls sumCalls;
    // The second image is narrower but taller than the first, so the common size of 2 x 2 takes
    // one side from each. The transform holds a plain pointer to it, so it has to live through the
    // call.
    auto second = Filled(2, 3, Opaque(0, 100, 200));
    CPKImageTransform two{CPKImageTransform::kTwoImages, 2, Sum, &sumCalls, second.get(), 0, 0, 0, nullptr, 0};
    auto first = Filled(3, 2, Opaque(100, 100, 100));
    first->ApplyMask(&two);
    // The channels add up to 100 + 0, 100 + 100 and 100 + 200, the last one held at 255.
    EXPECT_EQ(first->GetBitmap()->PixelAt(1, 1), Opaque(100, 200, 255));
    EXPECT_EQ(first->GetBitmap()->PixelAt(2, 1), Opaque(100, 100, 100));  // beyond the second image
}

// ---- CreateMaskedImage --------------------------------------------------------------

TEST(CreateMaskedImageTest, GreyMasks) {
    CDPKSkiaOutputImage image(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) image.GetBitmap()->Row32(y)[x] = PixelMath::Pack(255, 200, 100, 50);

    Bytes greyPalette;
    // Entry i is the grey i, so the byte stored in a mask row is also its grey value.
    for (int i = 0; i < 256; ++i) greyPalette.insert(greyPalette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    auto greyMask = [&](uint8_t v, int w) {
        Dib dib = MakeDib(w, 2, 8, true, {Bytes(w, v), Bytes(w, v)}, greyPalette);
        // The bitmap data is local to this lambda and gone when it returns, so the masks work only
        // because the image does not read from it afterwards.
        return std::make_unique<CDPKSkiaOutputImage>(dib.Header(), dib.data.data(), dib.data.size(), 0, nullptr);
    };
    auto white = greyMask(255, 4);
    ASSERT_EQ(white->GetBitmap()->GetFormat(), CRenderBitmap::kIndex8);
    std::unique_ptr<IDKOutputImage> same(image.CreateMaskedImage(white.get(), nullptr, nullptr, nullptr));
    // A mask value c scales the pixel by (c + 1) / 256. White gives 256 / 256, which keeps the
    // pixel exactly; dividing c by 256 would darken it.
    EXPECT_EQ(same->GetBitmap()->PixelAt(3, 1), PixelMath::Pack(255, 200, 100, 50));
    auto black = greyMask(0, 4);
    std::unique_ptr<IDKOutputImage> dark(image.CreateMaskedImage(black.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(dark->GetBitmap()->PixelAt(3, 1), 0u);  // c / 256
    auto mid = greyMask(127, 4);
    std::unique_ptr<IDKOutputImage> halfway(image.CreateMaskedImage(mid.get(), nullptr, nullptr, nullptr));
    // 127 gives 128 / 256, one half, with the fraction dropped: alpha 255 becomes 127 and 200, 100
    // and 50 become 100, 50 and 25.
    EXPECT_EQ(halfway->GetBitmap()->PixelAt(0, 0), PixelMath::Pack(127, 100, 50, 25));

    // A narrower mask: pixels beyond it become transparent.
    auto narrow = greyMask(255, 2);
    std::unique_ptr<IDKOutputImage> cut(image.CreateMaskedImage(narrow.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(cut->GetBitmap()->PixelAt(1, 0), PixelMath::Pack(255, 200, 100, 50));
    EXPECT_EQ(cut->GetBitmap()->PixelAt(2, 0), 0u);

    // A 32-bit mask: (307 R + 113 B + 604 G) >> 10 of pure green is 150.
    CDPKSkiaOutputImage green(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) green.GetBitmap()->Row32(y)[x] = Opaque(0, 255, 0);
    std::unique_ptr<IDKOutputImage> byGreen(image.CreateMaskedImage(&green, nullptr, nullptr, nullptr));
    // 604 * 255 >> 10 is 150, so the factor is 151 / 256, and alpha and colours are scaled alike,
    // which keeps the pixel premultiplied.
    EXPECT_EQ(byGreen->GetBitmap()->PixelAt(0, 0), PixelMath::Pack(151 * 255 / 256, 151 * 200 / 256, 151 * 100 / 256, 151 * 50 / 256));

    // Areas and a transfer function.
    __DK_BOX imageRect{2, 0, 4, 2}, outside{10, 10, 20, 20};
    // Ignores the mask's value and answers by column, counted from the left edge of the area. With
    // an area starting at x = 2, pixel 2 is column 0 and is kept, though the mask there is black,
    // and pixel 3 is column 1 and is cleared.
    auto transfer = [](void*, int32_t, int32_t column, int32_t) -> int32_t { return column == 0 ? 255 : 0; };
    CDPKMaskTransfer fn{transfer, nullptr};
    std::unique_ptr<IDKOutputImage> part(image.CreateMaskedImage(black.get(), &imageRect, nullptr, &fn));
    EXPECT_EQ(part->GetBitmap()->PixelAt(0, 0), PixelMath::Pack(255, 200, 100, 50));  // outside the area
    EXPECT_EQ(part->GetBitmap()->PixelAt(2, 0), PixelMath::Pack(255, 200, 100, 50));  // column 0: 255
    EXPECT_EQ(part->GetBitmap()->PixelAt(3, 0), 0u);
    // An area that does not meet the image gives an unchanged copy, even with a black mask.
    std::unique_ptr<IDKOutputImage> untouched(image.CreateMaskedImage(black.get(), &outside, nullptr, nullptr));
    EXPECT_EQ(untouched->GetBitmap()->PixelAt(0, 0), PixelMath::Pack(255, 200, 100, 50));

    // No mask at all also gives a copy, not null. Null is the answer when the source has no
    // bitmap, and on the other image class, which makes no masked images.
    std::unique_ptr<IDKOutputImage> plain(image.CreateMaskedImage(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(plain->GetBitmap()->PixelAt(0, 0), PixelMath::Pack(255, 200, 100, 50));
    CDPKSkiaOutputImage empty(0, 0);
    EXPECT_EQ(empty.CreateMaskedImage(white.get(), nullptr, nullptr, nullptr), nullptr);
    CCPKSkiaOutputImage druxSide(2, 2);
    EXPECT_EQ(druxSide.CreateMaskedImage(white.get(), nullptr, nullptr, nullptr), nullptr);
    // With no transform, ApplyMask returns the image itself and not a new object, so this result
    // must not be deleted the way the ones above are.
    EXPECT_EQ(image.ApplyMask(nullptr), &image);
}

// ---- Image brushes ----------------------------------------------------------------

TEST(ImageBrushTest, PatternsOverImages) {
    CDPKSkiaOutputImage image(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.GetBitmap()->Row32(y)[x] = Opaque(uint8_t(x * 60), uint8_t(y * 60), 0);
    __DK_MATRIX m{2, 0, 0, 2, 1, 1};
    CSkiaOutputBrush pattern(&image, &m);
    EXPECT_EQ(pattern.GetKind(), 0);
    EXPECT_NE(pattern.GetPaint().GetShader(), nullptr);
    EXPECT_EQ(pattern.GetOutlinePaint(), nullptr);

    // The rectangle is given as position and size, and both edges are rounded to whole pixels: 1.4
    // and 3.4 become 1 and 3, 1.6 and 3.6 become 2 and 4.
    CSkiaOutputBrush part(&image, 1.4, 1.6, 2, 2);  // source pixels (1, 2)-(3, 4)
    EXPECT_NE(part.GetPaint().GetShader(), nullptr);
    // From 1 to 1.2 both edges round to 1, so no source column is left and the brush gets no
    // shader.
    CSkiaOutputBrush emptyRect(&image, 1, 1, 0.2, 3);
    EXPECT_EQ(emptyRect.GetPaint().GetShader(), nullptr);
    CCPKSkiaOutputImage noBitmap(0, 0);
    // An image without a bitmap still gives a brush with a usable paint, just without a shader.
    CSkiaOutputBrush nothing(&noBitmap, &m);
    EXPECT_EQ(nothing.GetPaint().GetShader(), nullptr);
}

}  // namespace
