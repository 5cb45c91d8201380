// Decodes a scanned A4 page at 600 dpi (4960 x 7016, see ScanPage.h) in the
// three formats of scanned books: a JBIG2 generic region, CCITT Group 4 and
// JPEG 2000 (8-bit gray, lossy). Each iteration decodes the same data twice:
// through our filter, read in 64 KiB chunks as a reader would, and through
// the codec library's own interface (jbig2dec, libtiff, OpenJPEG) to its
// bitmap or sample planes. The data are made when the benchmark starts: the
// JBIG2 stream by GenericRegionEncoder, the Group 4 TIFF by libtiff, the
// codestream by OpenJPEG's encoder.
//
// The reported time is our filter's (wall clock). The counters give the
// least processor time of the calling thread over the iterations for each
// side (ours_ms, library_ms), which a busy machine disturbs far less than
// the wall clock, and their quotient ratio = library_ms / ours_ms: our
// throughput over the library's, 1 as fast as the library, below 1 slower.
// wall_ratio is the same quotient of the least wall-clock times. Every codec
// runs on the calling thread (OpenJPEG is kept from starting workers). Both
// sides are checked once against the page before any timing.
#include "FilterBenchSupport.h"
#include "GenericRegionEncoder.h"
#include "ScanPage.h"

#include "filter/Header/Fax.h"
#include "filter/Header/JBig2.h"
#include "filter/Header/Jpx.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>

#include <benchmark/benchmark.h>
#include <jbig2.h>
#include <openjpeg.h>
#include <tiffio.h>

namespace {

using Bytes = std::vector<uint8_t>;
using filterbench::kChunk;

constexpr uint32_t kWidth = ScanPage::kWidth;
constexpr uint32_t kHeight = ScanPage::kHeight;

// ---------------------------------------------------------------------------
// libtiff over a file in memory

struct MemoryFile {
    Bytes data;
    uint64_t pos = 0;

    static tmsize_t Read(thandle_t h, void* buffer, tmsize_t size)
    {
        auto* f = static_cast<MemoryFile*>(h);
        const uint64_t n = std::min<uint64_t>(uint64_t(size), f->data.size() - std::min<uint64_t>(f->pos, f->data.size()));
        std::memcpy(buffer, f->data.data() + f->pos, n);
        f->pos += n;
        return tmsize_t(n);
    }
    static tmsize_t Write(thandle_t h, void* buffer, tmsize_t size)
    {
        auto* f = static_cast<MemoryFile*>(h);
        if (f->pos + uint64_t(size) > f->data.size())
            f->data.resize(f->pos + uint64_t(size));
        std::memcpy(f->data.data() + f->pos, buffer, size_t(size));
        f->pos += uint64_t(size);
        return size;
    }
    static toff_t Seek(thandle_t h, toff_t offset, int whence)
    {
        auto* f = static_cast<MemoryFile*>(h);
        if (whence == SEEK_SET)
            f->pos = offset;
        else if (whence == SEEK_CUR)
            f->pos += offset;
        else
            f->pos = f->data.size() + offset;
        return f->pos;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
    static int Map(thandle_t h, void** base, toff_t* size)
    {
        auto* f = static_cast<MemoryFile*>(h);
        *base = f->data.data();
        *size = f->data.size();
        return 1;
    }
    static void Unmap(thandle_t, void*, toff_t) {}

    TIFF* Open(const char* mode)
    {
        pos = 0;
        return TIFFClientOpen("page", mode, this, Read, Write, Seek, Close, Size, Map, Unmap);
    }
};

// ---------------------------------------------------------------------------
// OpenJPEG streams over memory

struct MemoryStream {
    Bytes data;
    size_t pos = 0;

    static OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T n, void* user)
    {
        auto* s = static_cast<MemoryStream*>(user);
        if (s->pos >= s->data.size())
            return OPJ_SIZE_T(-1);
        const size_t take = std::min<size_t>(n, s->data.size() - s->pos);
        std::memcpy(buffer, s->data.data() + s->pos, take);
        s->pos += take;
        return take;
    }
    static OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T n, void* user)
    {
        auto* s = static_cast<MemoryStream*>(user);
        if (s->pos + n > s->data.size())
            s->data.resize(s->pos + n);
        std::memcpy(s->data.data() + s->pos, buffer, n);
        s->pos += n;
        return n;
    }
    static OPJ_OFF_T Skip(OPJ_OFF_T n, void* user)
    {
        auto* s = static_cast<MemoryStream*>(user);
        s->pos = size_t(OPJ_OFF_T(s->pos) + n);
        return n;
    }
    static OPJ_BOOL Seek(OPJ_OFF_T n, void* user)
    {
        static_cast<MemoryStream*>(user)->pos = size_t(n);
        return OPJ_TRUE;
    }

    opj_stream_t* Open(bool input)
    {
        pos = 0;
        opj_stream_t* stream = opj_stream_create(1 << 20, input ? OPJ_TRUE : OPJ_FALSE);
        opj_stream_set_user_data(stream, this, nullptr);
        opj_stream_set_user_data_length(stream, data.size());
        opj_stream_set_read_function(stream, Read);
        opj_stream_set_write_function(stream, Write);
        opj_stream_set_skip_function(stream, Skip);
        opj_stream_set_seek_function(stream, Seek);
        return stream;
    }
};

// ---------------------------------------------------------------------------
// The page in each format

const Bytes& Jbig2Stream()
{
    static const Bytes stream = [] {
        const ScanPage& page = ScanPage::Get();
        return GenericRegionEncoder::EncodePage(page.bits.data(), kWidth, kHeight);
    }();
    return stream;
}

// A Group 4 TIFF of one strip, 1 = black (min-is-white), as libtiff writes it.
MemoryFile& G4Tiff()
{
    static MemoryFile file = [] {
        TIFFSetWarningHandler(nullptr);
        const ScanPage& page = ScanPage::Get();
        MemoryFile f;
        TIFF* tif = f.Open("w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(page.bits.data()), tmsize_t(page.bits.size()));
        TIFFClose(tif);
        return f;
    }();
    return file;
}

// The coded data of the TIFF's strip, what a page's fax stream holds.
const Bytes& G4Strip()
{
    static const Bytes strip = [] {
        MemoryFile& f = G4Tiff();
        TIFF* tif = f.Open("r");
        Bytes raw(size_t(TIFFRawStripSize(tif, 0)));
        raw.resize(size_t(TIFFReadRawStrip(tif, 0, raw.data(), tmsize_t(raw.size()))));
        TIFFClose(tif);
        return raw;
    }();
    return strip;
}

// The gray page as a lossy codestream (9/7 wavelet, one layer at 20:1).
const Bytes& J2kCodestream()
{
    static const Bytes codestream = [] {
        const ScanPage& page = ScanPage::Get();
        opj_image_cmptparm_t component{};
        component.dx = component.dy = 1;
        component.w = kWidth;
        component.h = kHeight;
        component.prec = 8;
        opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
        image->x1 = kWidth;
        image->y1 = kHeight;
        std::copy(page.gray.begin(), page.gray.end(), image->comps[0].data);

        opj_cparameters_t parameters;
        opj_set_default_encoder_parameters(&parameters);
        parameters.tcp_numlayers = 1;
        parameters.tcp_rates[0] = 20;
        parameters.cp_disto_alloc = 1;
        parameters.irreversible = 1;
        opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
        opj_setup_encoder(codec, &parameters, image);
        opj_codec_set_threads(codec, 3);
        MemoryStream out;
        opj_stream_t* stream = out.Open(false);
        const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                        opj_end_compress(codec, stream);
        opj_stream_destroy(stream);
        opj_destroy_codec(codec);
        opj_image_destroy(image);
        if (!ok)
            out.data.clear();
        return out.data;
    }();
    return codestream;
}

// ---------------------------------------------------------------------------
// Our filters

size_t OurJbig2(std::vector<uint8_t>& chunk, Bytes* keep = nullptr)
{
    return filterbench::DecodeWhole<JBig2De>(Jbig2Stream(), nullptr, chunk, keep);
}

// Group 4, 1 = black, as the TIFF holds it.
size_t OurFax(std::vector<uint8_t>& chunk, Bytes* keep = nullptr)
{
    const FaxParams params{0, -1, 0, 0, int32_t(kWidth), int32_t(kHeight), 1, 1};
    return filterbench::DecodeWhole<CFaxFilter>(G4Strip(), &params, chunk, keep);
}

size_t OurJpx(std::vector<uint8_t>& chunk, Bytes* keep = nullptr)
{
    return filterbench::DecodeWhole<CJpxDe>(J2kCodestream(), nullptr, chunk, keep);
}

// ---------------------------------------------------------------------------
// The libraries' own decodes

// The page bitmap, rows of its stride, 1 = black.
size_t LibraryJbig2(Bytes* keep = nullptr)
{
    const Bytes& stream = Jbig2Stream();
    Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, nullptr, nullptr);
    jbig2_data_in(ctx, stream.data(), stream.size());
    jbig2_complete_page(ctx);
    Jbig2Image* page = jbig2_page_out(ctx);
    size_t size = 0;
    if (page != nullptr) {
        size = size_t(page->stride) * page->height;
        if (keep != nullptr)
            keep->assign(page->data, page->data + size);
        jbig2_release_page(ctx, page);
    }
    jbig2_ctx_free(ctx);
    return size;
}

size_t LibraryTiff(Bytes& strip)
{
    TIFF* tif = G4Tiff().Open("r");
    const tmsize_t size = TIFFReadEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
    return size < 0 ? 0 : size_t(size);
}

// The decoded image's samples, as the library leaves them (one int per
// sample); with `keep`, as bytes.
size_t LibraryOpenJpeg(Bytes* keep = nullptr)
{
    MemoryStream in{J2kCodestream()};
    opj_stream_t* stream = in.Open(true);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    opj_image_t* image = nullptr;
    size_t samples = 0;
    if (opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
        opj_end_decompress(codec, stream)) {
        const opj_image_comp_t& c = image->comps[0];
        samples = size_t(c.w) * c.h;
        if (keep != nullptr)
            keep->assign(c.data, c.data + samples);
    }
    if (image != nullptr)
        opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return samples;
}

// ---------------------------------------------------------------------------
// Checks and timing

Bytes Inverted(Bytes bytes)
{
    for (uint8_t& b : bytes)
        b = uint8_t(~b);
    return bytes;
}

// The processor time of the calling thread, in seconds. All three codecs
// decode on the calling thread, so this is their work alone, whatever else
// runs on the machine.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Keeps freed memory in the process. Both sides allocate the same large
// buffers (the codec's page or sample planes) on every decode; left to the
// allocator they are mapped afresh each time, and the page faults that
// follow cost as much as the decode on a virtual machine and vary from run
// to run. With the memory kept, the times are those of the decoding.
void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Times `library` and `ours` alternately, `ours` reported as the iteration
// time; an empty `problem` lets the timing run.
void Paired(benchmark::State& state, const std::string& problem, size_t pageBytes, size_t codedBytes,
            const std::function<void()>& library, const std::function<void()>& ours)
{
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    KeepFreedMemory();
    using Clock = std::chrono::steady_clock;
    double bestLibrary = 1e30;
    double bestOurs = 1e30;
    double bestLibraryWall = 1e30;
    double bestOursWall = 1e30;
    for (auto _ : state) {
        const auto w0 = Clock::now();
        const double t0 = ThreadSeconds();
        library();
        const auto w1 = Clock::now();
        const double t1 = ThreadSeconds();
        ours();
        const auto w2 = Clock::now();
        const double t2 = ThreadSeconds();
        bestLibrary = std::min(bestLibrary, t1 - t0);
        bestOurs = std::min(bestOurs, t2 - t1);
        bestLibraryWall = std::min(bestLibraryWall, std::chrono::duration<double>(w1 - w0).count());
        bestOursWall = std::min(bestOursWall, std::chrono::duration<double>(w2 - w1).count());
        state.SetIterationTime(std::chrono::duration<double>(w2 - w1).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pageBytes));
    state.counters["library_ms"] = bestLibrary * 1e3;
    state.counters["ours_ms"] = bestOurs * 1e3;
    state.counters["ratio"] = bestLibrary / bestOurs;
    state.counters["wall_ratio"] = bestLibraryWall / bestOursWall;
    state.counters["coded_KiB"] = double(codedBytes) / 1024;
}

void BM_Jbig2GenericPage(benchmark::State& state)
{
    std::vector<uint8_t> chunk(kChunk);
    std::string problem;
    Bytes ours;
    Bytes library;
    OurJbig2(chunk, &ours);
    LibraryJbig2(&library);
    const Bytes& bits = ScanPage::Get().bits;
    if (library != bits)
        problem = "the library's page differs from the page";
    else if (ours != Inverted(bits))
        problem = "our page differs from the library's";
    Paired(state, problem, bits.size(), Jbig2Stream().size(), [] { LibraryJbig2(); },
           [&chunk] { benchmark::DoNotOptimize(OurJbig2(chunk)); });
}
BENCHMARK(BM_Jbig2GenericPage)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_G4Page(benchmark::State& state)
{
    std::vector<uint8_t> chunk(kChunk);
    const Bytes& bits = ScanPage::Get().bits;
    Bytes strip(bits.size());
    Bytes ours;
    OurFax(chunk, &ours);
    std::string problem;
    if (LibraryTiff(strip) != bits.size() || strip != bits)
        problem = "libtiff's page differs from the page";
    else if (ours != bits)
        problem = "our page differs from libtiff's";
    Paired(state, problem, bits.size(), G4Strip().size(), [&strip] { LibraryTiff(strip); },
           [&chunk] { benchmark::DoNotOptimize(OurFax(chunk)); });
}
BENCHMARK(BM_G4Page)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_Jpeg2000GrayPage(benchmark::State& state)
{
    // One decoding thread on both sides, whatever the environment asks.
    unsetenv("OPJ_NUM_THREADS");
    std::vector<uint8_t> chunk(kChunk);
    std::string problem;
    Bytes ours;
    Bytes library;
    if (J2kCodestream().empty()) {
        problem = "the page could not be encoded";
    } else {
        OurJpx(chunk, &ours);
        LibraryOpenJpeg(&library);
        if (library.size() != size_t(kWidth) * kHeight)
            problem = "the library made no page";
        else if (ours != library)
            problem = "our samples differ from the library's";
    }
    Paired(state, problem, size_t(kWidth) * kHeight, J2kCodestream().size(), [] { LibraryOpenJpeg(); },
           [&chunk] { benchmark::DoNotOptimize(OurJpx(chunk)); });
}
BENCHMARK(BM_Jpeg2000GrayPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
