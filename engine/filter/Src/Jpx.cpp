// The JPXDecode decoder over the JPEG 2000 codec library.
#include "filter/Header/Jpx.h"

#include "foundation/EosByteOrder.h"
#include "foundation/EosDiagnostic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <openjpeg.h>

namespace {

// The codec's messages end in a line feed; the diagnostic hook takes lines
// without one.
void ReportJpxMessage(int level, const char* message) {
    std::string line = message ? message : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    EosReportDiagnostic(level, "jpx", line.c_str());
}

void ReportError(const char* message, void*) { ReportJpxMessage(kEosDiagError, message); }
void ReportWarning(const char* message, void*) { ReportJpxMessage(kEosDiagWarning, message); }
void ReportInfo(const char* message, void*) { ReportJpxMessage(kEosDiagInfo, message); }

// The compressed data as the codec's input stream.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T n, void* user) {
    MemorySource* s = static_cast<MemorySource*>(user);
    if (s->pos >= s->size) return static_cast<OPJ_SIZE_T>(-1);
    size_t take = std::min<size_t>(n, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, take);
    s->pos += take;
    return take;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T n, void* user) {
    MemorySource* s = static_cast<MemorySource*>(user);
    if (n < 0) {
        size_t back = std::min<size_t>(static_cast<size_t>(-(n + 1)) + 1, s->pos);
        s->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    if (n > 0 && s->pos >= s->size) return -1;
    size_t ahead = std::min<size_t>(static_cast<size_t>(n), s->size - s->pos);
    s->pos += ahead;
    return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T n, void* user) {
    MemorySource* s = static_cast<MemorySource*>(user);
    if (n < 0 || static_cast<uint64_t>(n) > s->size) return OPJ_FALSE;
    s->pos = static_cast<size_t>(n);
    return OPJ_TRUE;
}

// The samples the image announces over all its components.
uint64_t SampleCount(const opj_image_t* image) {
    uint64_t total = 0;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
        total += static_cast<uint64_t>(image->comps[c].w) * image->comps[c].h;
    return total;
}

uint32_t Be32(const std::vector<uint8_t>& data, size_t at) { return EosGetBE32(data.data() + at); }

// Walks the JP2 boxes of data[begin, end) and calls found(type, body,
// bodyEnd) for each until it returns true.
template <class Found>
void WalkBoxes(const std::vector<uint8_t>& data, size_t begin, size_t end, Found&& found) {
    size_t pos = begin;
    while (pos + 8 <= end) {
        uint64_t length = Be32(data, pos);
        const uint32_t type = Be32(data, pos + 4);
        size_t header = 8;
        if (length == 1) {
            if (pos + 16 > end) return;
            length = uint64_t{Be32(data, pos + 8)} << 32 | Be32(data, pos + 12);
            header = 16;
        } else if (length == 0) {
            length = end - pos;  // up to the end
        }
        if (length < header || length > end - pos) return;
        if (found(type, pos + header, pos + static_cast<size_t>(length))) return;
        pos += static_cast<size_t>(length);
    }
}

constexpr uint32_t kBoxHeader = 0x6A703268;      // "jp2h"
constexpr uint32_t kBoxPalette = 0x70636C72;     // "pclr"
constexpr uint32_t kBoxCodestream = 0x6A703263;  // "jp2c"

// The number of channels a JP2 file's palette makes of its one component
// (0 without a palette): the codec expands the component into that many,
// each of the image's size.
uint32_t PaletteChannels(const std::vector<uint8_t>& data) {
    uint32_t channels = 0;
    WalkBoxes(data, 0, data.size(), [&](uint32_t type, size_t body, size_t bodyEnd) {
        if (type != kBoxHeader) return false;
        WalkBoxes(data, body, bodyEnd, [&](uint32_t inner, size_t at, size_t innerEnd) {
            if (inner != kBoxPalette || innerEnd - at < 3) return false;
            channels = data[at + 2];
            return true;
        });
        return true;
    });
    return channels;
}

// Checks the codestream before the codec sees it; false when the tiles
// times components that its size marker announces pass the bound (the codec
// sets up every tile while it reads the main header, before the image can
// be looked at). A tile-part that announces more bytes than the data holds
// (a cut stream, or a damaged length) is marked as running to the end of
// the data, which is what the codec then reads of it anyway; otherwise it
// would allocate the announced length, up to 4 GiB for a few bytes. A
// codestream that cannot be found or is cut in its header is left to the
// codec.
bool CheckCodestream(std::vector<uint8_t>& data, bool jp2) {
    // The tile-parts: SOT, Lsot = 10, Isot, Psot (the tile-part's length),
    // ... The codec finds them by its own walk, which skips what it does not
    // know, so every place in the data that reads as one is checked, rather
    // than only those a walk of ours would reach. Coded data cannot hold
    // them (a 0xFF there is never followed by a byte above 0x8F).
    for (size_t pos = 0; pos + 10 <= data.size(); ++pos) {
        if (data[pos] != 0xFF || data[pos + 1] != 0x90 || data[pos + 2] != 0x00 || data[pos + 3] != 0x0A) continue;
        if (Be32(data, pos + 6) > data.size() - pos)
            std::fill(data.begin() + static_cast<long>(pos) + 6, data.begin() + static_cast<long>(pos) + 10, 0);
    }

    size_t start = 0;
    size_t end = data.size();
    if (jp2) {
        start = SIZE_MAX;
        WalkBoxes(data, 0, data.size(), [&](uint32_t type, size_t body, size_t bodyEnd) {
            if (type != kBoxCodestream) return false;
            start = body;
            end = bodyEnd;
            return true;
        });
        if (start == SIZE_MAX) return true;
    }
    // SOC, SIZ, Lsiz, Rsiz, then the sizes and offsets of image and tiles,
    // then the component count.
    if (end < start + 42 || data[start] != 0xFF || data[start + 1] != 0x4F || data[start + 2] != 0xFF ||
        data[start + 3] != 0x51)
        return true;
    const uint64_t width = Be32(data, start + 8);
    const uint64_t height = Be32(data, start + 12);
    const uint64_t tileWidth = Be32(data, start + 24);
    const uint64_t tileHeight = Be32(data, start + 28);
    const uint64_t tileX = Be32(data, start + 32);
    const uint64_t tileY = Be32(data, start + 36);
    const uint64_t components = EosGetBE16(data.data() + start + 40);
    if (tileWidth > 0 && tileHeight > 0 && width > tileX && height > tileY) {
        const uint64_t tiles =
            ((width - tileX + tileWidth - 1) / tileWidth) * ((height - tileY + tileHeight - 1) / tileHeight);
        if (tiles * components > CJpxDe::kMaxTileComponents) return false;
    }
    return true;
}

// Decodes the data; null when the codec makes no image, or one too large to
// hold.
opj_image_t* DecodeImage(std::vector<uint8_t>& data) {
    MemorySource source{data.data(), data.size(), 0};
    OPJ_CODEC_FORMAT format = !data.empty() && data[0] == 0 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
    if (!CheckCodestream(data, format == OPJ_CODEC_JP2)) return nullptr;
    opj_codec_t* codec = opj_create_decompress(format);
    if (!codec) return nullptr;
    opj_set_error_handler(codec, ReportError, nullptr);
    opj_set_warning_handler(codec, ReportWarning, nullptr);
    opj_set_info_handler(codec, ReportInfo, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    opj_stream_t* stream = nullptr;
    bool ok = opj_setup_decoder(codec, &parameters);
    // Decode what a cut stream holds rather than refusing it.
    if (ok) opj_decoder_set_strict_mode(codec, OPJ_FALSE);
    if (ok) {
        stream = opj_stream_create(CJpxDe::kReadSize, OPJ_TRUE);
        ok = stream != nullptr;
    }
    if (ok) {
        opj_stream_set_user_data(stream, &source, nullptr);
        opj_stream_set_user_data_length(stream, data.size());
        opj_stream_set_read_function(stream, StreamRead);
        opj_stream_set_skip_function(stream, StreamSkip);
        opj_stream_set_seek_function(stream, StreamSeek);
        ok = opj_read_header(stream, codec, &image);
    }
    if (ok) {
        ok = image && image->numcomps > 0;
        uint64_t samples = ok ? SampleCount(image) : 0;
        if (ok && format == OPJ_CODEC_JP2)
            samples += uint64_t{PaletteChannels(data)} * image->comps[0].w * image->comps[0].h;
        ok = ok && samples <= CJpxDe::kMaxSamples;
    }
    if (ok) ok = opj_decode(codec, stream, image);
    if (ok) opj_end_decompress(codec, stream);
    if (ok) {
        for (OPJ_UINT32 c = 0; c < image->numcomps && ok; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            if (!comp.data && static_cast<uint64_t>(comp.w) * comp.h > 0) ok = false;
        }
    }
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    if (!ok && image) {
        opj_image_destroy(image);
        image = nullptr;
    }
    return image;
}

}  // namespace

struct CJpxDe::Impl {
    void* opaque = nullptr;
    FilterReadProc read = nullptr;
    bool initialised = false;
    uint8_t* readBuffer = nullptr;  // kReadSize bytes
    uint32_t fill = 0;
    uint32_t pos = 0;
    std::vector<uint8_t> data;      // the whole compressed source
    opj_image_t* image = nullptr;
    // The next sample.
    uint32_t component = 0;
    uint32_t column = 0;
    uint32_t row = 0;

    ~Impl() { Reset(); }

    void Reset() {
        std::free(readBuffer);
        readBuffer = nullptr;
        fill = pos = 0;
        std::vector<uint8_t>().swap(data);
        if (image) opj_image_destroy(image);
        image = nullptr;
        component = column = row = 0;
        initialised = false;
    }

    // One read of kReadSize bytes into the read buffer; the callback's result.
    int32_t Refill() {
        uint32_t count = 0;
        int32_t result = read(opaque, readBuffer, kReadSize, &count);
        fill = std::min(count, kReadSize);
        pos = 0;
        return result;
    }

    // Appends reads to data until one delivers nothing; false past the bound
    // or when memory runs out.
    bool ReadWholeSource() {
        try {
            for (;;) {
                Refill();
                if (fill == 0) return true;
                if (fill > kMaxSourceSize - data.size()) return false;
                data.insert(data.end(), readBuffer, readBuffer + fill);
                pos = fill;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Set up for delivery once the image is there: the conversion of the
    // first component's precision and sign, which hold for all components.
    void Prepare() {
        const opj_image_comp_t& first = image->comps[0];
        const uint32_t precision = std::min<OPJ_UINT32>(first.prec, 62);
        offset = first.sgnd && precision > 0 ? int64_t{1} << (precision - 1) : 0;
        shift = precision > 8 ? precision - 8 : 0;
        narrow = precision <= 32;
        rows.assign(image->numcomps, nullptr);
        columns.assign(image->numcomps, ColumnStep{});
        for (uint32_t c = 0; c < image->numcomps; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            ColumnStep& step = columns[c];
            step.mapped = comp.w != first.w || comp.h != first.h;
            const uint64_t from = std::max<OPJ_UINT32>(first.dx, 1);
            const uint64_t to = std::max<OPJ_UINT32>(comp.dx, 1);
            step.whole = from / to;
            step.part = from % to;
        }
        preparedRow = UINT32_MAX;
    }

    // Points each component at its row under row y of the first component.
    // Components of another size are mapped through the reference grid, so
    // that a subsampled one is never read past its samples.
    void PrepareRow(uint32_t y) {
        const opj_image_comp_t& first = image->comps[0];
        for (uint32_t c = 0; c < image->numcomps; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            if (comp.w == 0 || comp.h == 0) {
                rows[c] = nullptr;
                continue;
            }
            uint64_t cy = y;
            if (columns[c].mapped) {
                uint64_t gy = (uint64_t{first.y0} + y) * std::max<OPJ_UINT32>(first.dy, 1);
                gy /= std::max<OPJ_UINT32>(comp.dy, 1);
                cy = gy > comp.y0 ? std::min<uint64_t>(gy - comp.y0, comp.h - 1) : 0;
            }
            rows[c] = comp.data + cy * comp.w;
        }
        preparedRow = y;
    }

    // The 8-bit form of a sample of the first component's precision.
    uint8_t Convert(OPJ_INT32 sample) const {
        if (narrow) {
            // The 8 bits kept lie within the low 32 bits of the sum.
            return static_cast<uint8_t>((static_cast<uint32_t>(sample) + static_cast<uint32_t>(offset)) >> shift);
        }
        return static_cast<uint8_t>(((int64_t{sample} + offset) >> shift) & 0xFF);
    }

    // The column of component c's samples at gx, a column of the reference
    // grid in the component's sample distances, kept within the component.
    uint64_t MappedColumn(uint32_t c, uint64_t gx) const {
        const opj_image_comp_t& comp = image->comps[c];
        return gx > comp.x0 ? std::min<uint64_t>(gx - comp.x0, comp.w - 1) : 0;
    }

    // The 8-bit form of component c's sample under column x of the prepared
    // row.
    uint8_t Sample(uint32_t c, uint32_t x) const {
        const OPJ_INT32* row = rows[c];
        if (!row) return 0;
        uint64_t cx = x;
        if (columns[c].mapped) {
            const opj_image_comp_t& first = image->comps[0];
            const uint64_t gx = (uint64_t{first.x0} + x) * std::max<OPJ_UINT32>(first.dx, 1) /
                                std::max<OPJ_UINT32>(image->comps[c].dx, 1);
            cx = MappedColumn(c, gx);
        }
        return Convert(row[cx]);
    }

    // Writes the samples of pixels [x, x + count) of the prepared row to out,
    // components interleaved, a component at a time. A mapped component's
    // reference grid column advances by the step of the two sample
    // distances instead of a division per sample.
    void ConvertPixels(uint32_t x, uint32_t count, uint8_t* out) const {
        const uint32_t components = image->numcomps;
        const opj_image_comp_t& first = image->comps[0];
        for (uint32_t c = 0; c < components; ++c) {
            const OPJ_INT32* row = rows[c];
            uint8_t* o = out + c;
            if (!row) {
                for (uint32_t i = 0; i < count; ++i) o[size_t{i} * components] = 0;
                continue;
            }
            const ColumnStep& step = columns[c];
            if (!step.mapped) {
                const OPJ_INT32* from = row + x;
                if (components == 1) {
                    for (uint32_t i = 0; i < count; ++i) o[i] = Convert(from[i]);
                } else {
                    for (uint32_t i = 0; i < count; ++i) o[size_t{i} * components] = Convert(from[i]);
                }
                continue;
            }
            const uint64_t to = std::max<OPJ_UINT32>(image->comps[c].dx, 1);
            const uint64_t grid = (uint64_t{first.x0} + x) * std::max<OPJ_UINT32>(first.dx, 1);
            uint64_t gx = grid / to;
            uint64_t rest = grid % to;
            for (uint32_t i = 0; i < count; ++i) {
                o[size_t{i} * components] = Convert(row[MappedColumn(c, gx)]);
                gx += step.whole;
                rest += step.part;
                if (rest >= to) {
                    rest -= to;
                    ++gx;
                }
            }
        }
    }

    // How a component's columns follow the first component's: `mapped` when
    // its size differs, then the first component's sample distance over its
    // own as a whole part and a remainder.
    struct ColumnStep {
        bool mapped = false;
        uint64_t whole = 0;
        uint64_t part = 0;
    };

    int64_t offset = 0;
    uint32_t shift = 0;
    bool narrow = true;                  // precision of 32 bits or less
    std::vector<const OPJ_INT32*> rows;  // per component, for preparedRow
    std::vector<ColumnStep> columns;     // per component
    uint32_t preparedRow = UINT32_MAX;
};

CJpxDe::CJpxDe() : m_impl(new (std::nothrow) Impl()) {}

CJpxDe::~CJpxDe() { delete m_impl; }

int CJpxDe::Init(void* opaque, FilterReadProc read) {
    Impl* d = m_impl;
    if (!opaque || !read || !d) return 0;
    d->Reset();
    d->opaque = opaque;
    d->read = read;
    d->readBuffer = static_cast<uint8_t*>(std::malloc(kReadSize));
    if (!d->readBuffer) return 0;
    if (!d->ReadWholeSource()) {
        std::vector<uint8_t>().swap(d->data);
        return 0;
    }
    d->initialised = true;
    if (d->data.size() >= 2 && d->data[1] == 0xFF) return 1;
    d->image = DecodeImage(d->data);
    if (!d->image) return 0;
    d->Prepare();
    return 1;
}

int CJpxDe::SetParams(const void*) { return 0; }

int CJpxDe::Decode(uint8_t* destination, uint32_t* length) {
    Impl* d = m_impl;
    if (!d || !d->initialised || !length) return -1;
    if (!d->image) {
        *length = 0;
        return 0;
    }
    const opj_image_comp_t& first = d->image->comps[0];
    const uint32_t components = d->image->numcomps;
    const uint32_t capacity = destination ? *length : 0;
    uint32_t n = 0;
    // Takes one sample, the pixel's components in order.
    auto one = [&] {
        destination[n++] = d->Sample(d->component, d->column);
        if (++d->component == components) {
            d->component = 0;
            ++d->column;
        }
    };
    while (n < capacity && d->row < first.h && first.w > 0) {
        if (d->preparedRow != d->row) d->PrepareRow(d->row);
        // A pixel begun by the previous call, then the whole pixels that
        // fit, then the part of one that fits.
        while (n < capacity && d->component != 0) one();
        const uint32_t pixels = static_cast<uint32_t>(
            std::min<uint64_t>((capacity - n) / components, first.w - d->column));
        if (pixels > 0) {
            d->ConvertPixels(d->column, pixels, destination + n);
            n += pixels * components;
            d->column += pixels;
        }
        while (n < capacity && d->column < first.w) one();
        if (d->column == first.w) {
            d->column = 0;
            ++d->row;
        }
    }
    *length = n;
    return d->row < first.h && first.w > 0 ? 1 : 0;
}

int CJpxDe::GetSourceByte() {
    Impl* d = m_impl;
    if (!d || !d->readBuffer) return -1;
    if (d->pos >= d->fill) {
        d->Refill();
        if (d->fill == 0) return -1;
    }
    return d->readBuffer[d->pos++];
}

int CJpxDe::PeekSourceByte() {
    Impl* d = m_impl;
    if (!d || !d->readBuffer) return -1;
    if (d->pos >= d->fill) {
        int32_t result = d->Refill();
        if (d->fill == 0) return static_cast<uint8_t>(result);
    }
    return d->readBuffer[d->pos];
}
