// The DCTDecode decoder over the JPEG codec library.
//
// The codec reports fatal errors through a callback that must not return; it
// leaves by longjmp to the jump point set in RunProtected. Every frame that
// the jump can cross (the codec's own, ErrorExit and the Do* workers below)
// holds only trivially destructible locals, so nothing is skipped that would
// need unwinding; the workers' results travel through the Impl record, never
// through locals of the frame that called setjmp.
#include "filter/Header/Dct.h"

#include "foundation/EosDiagnostic.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace {

// The most memory the codec may take for one image. Progressive and
// multi-scan streams keep every coefficient of the image; without a bound a
// header announcing a huge image would allocate gigabytes before any data is
// read. Beyond the bound the codec reports an error and the image fails.
constexpr long kMaxCodecMemory = 512L * 1024 * 1024;

// The largest count a Decode call reports, so that it fits the int result.
constexpr uint32_t kMaxDecodeLength = 0x7FFFFFFF;

}  // namespace

struct CDctFilter::Impl {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;            // the standard manager with our fatal-error exit
    jmp_buf jump;                  // where the fatal-error exit returns to
    jpeg_source_mgr source;

    void* opaque;
    FilterReadProc read;
    uint8_t buffer[kSourceBufferSize];
    uint32_t bytesPerRead;

    bool created;                  // the decompression record exists
    bool ready;                    // cleared by any codec error
    uint32_t rowLength;
    JSAMPARRAY row;                // one row from the codec's image pool
    uint32_t rowDelivered;         // bytes of row already delivered

    // Arguments and result of the worker run under the jump point.
    uint8_t* destination;
    uint32_t capacity;
    uint32_t delivered;
};

namespace {

using Impl = CDctFilter::Impl;

Impl* Owner(j_common_ptr cinfo) { return static_cast<Impl*>(cinfo->client_data); }
Impl* Owner(j_decompress_ptr cinfo) { return static_cast<Impl*>(cinfo->client_data); }

// Hands the codec's last message to the diagnostic hook (the codec would
// print it on the standard error stream).
void ReportJpegMessage(j_common_ptr cinfo, int level) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    EosReportDiagnostic(level, "dct", text);
}

// Warnings that the codec goes on after.
void OutputMessage(j_common_ptr cinfo) { ReportJpegMessage(cinfo, kEosDiagWarning); }

// Reports the codec's error, marks the decoder not ready and returns to the
// operation in progress.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    ReportJpegMessage(cinfo, kEosDiagError);
    Impl* d = Owner(cinfo);
    d->ready = false;
    longjmp(d->jump, 1);
}

// One read of the set size into the source buffer; the bytes usable. A read
// callback that throws counts as an exhausted source: the exception must not
// travel through the codec's frames.
uint32_t ReadSource(Impl* d) {
    uint32_t count = 0;
    try {
        d->read(d->opaque, d->buffer, d->bytesPerRead, &count);
    } catch (...) {
        count = 0;
    }
    return std::min(count, d->bytesPerRead);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Refills the buffer; when the source delivers nothing the codec suspends,
// which ends the image.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    Impl* d = Owner(cinfo);
    uint32_t got = ReadSource(d);
    if (got == 0) return FALSE;
    d->source.next_input_byte = d->buffer;
    d->source.bytes_in_buffer = got;
    return TRUE;
}

// Passes n bytes, refilling as needed. When the source ends first the buffer
// is left empty, so that the codec's next read suspends.
void SkipInputData(j_decompress_ptr cinfo, long n) {
    if (n <= 0) return;
    Impl* d = Owner(cinfo);
    jpeg_source_mgr& s = d->source;
    size_t left = static_cast<size_t>(n);
    while (left > s.bytes_in_buffer) {
        left -= s.bytes_in_buffer;
        s.next_input_byte = d->buffer;
        s.bytes_in_buffer = 0;
        uint32_t got = ReadSource(d);
        if (got == 0) return;
        s.bytes_in_buffer = got;
    }
    s.next_input_byte += left;
    s.bytes_in_buffer -= left;
}

void DestroyRecord(Impl* d) {
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    d->created = false;
    d->ready = false;
    d->row = nullptr;
}

// Runs a worker under the jump point. A codec error lands here: the record
// is destroyed and the result is -1.
int RunProtected(Impl* d, int (*work)(Impl*)) {
    if (setjmp(d->jump) != 0) {
        DestroyRecord(d);
        return -1;
    }
    return work(d);
}

int DoStart(Impl* d) {
    d->created = true;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = kMaxCodecMemory;

    d->source.init_source = InitSource;
    d->source.fill_input_buffer = FillInputBuffer;
    d->source.skip_input_data = SkipInputData;
    d->source.resync_to_restart = jpeg_resync_to_restart;
    d->source.term_source = TermSource;
    d->source.next_input_byte = d->buffer;
    d->source.bytes_in_buffer = 0;
    d->cinfo.src = &d->source;

    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK) return -1;
    if (!jpeg_start_decompress(&d->cinfo)) return -1;

    d->rowLength = d->cinfo.output_width * static_cast<uint32_t>(d->cinfo.output_components);
    if (d->rowLength == 0) return -1;
    d->row = (*d->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE,
                                           d->rowLength, 1);
    d->rowDelivered = d->rowLength;
    return static_cast<int>(d->rowLength);
}

int DoDecode(Impl* d) {
    jpeg_decompress_struct& c = d->cinfo;
    d->delivered = 0;
    if (d->rowDelivered >= d->rowLength && d->capacity >= d->rowLength) {
        // Whole rows go straight into the destination.
        uint32_t rows = std::min<uint32_t>(c.output_height - c.output_scanline, d->capacity / d->rowLength);
        for (uint32_t i = 0; i < rows; ++i) {
            JSAMPROW target = d->destination + d->delivered;
            if (jpeg_read_scanlines(&c, &target, 1) != 1) break;  // the source ended
            d->delivered += d->rowLength;
        }
    } else {
        // Part of a row: through the row buffer.
        if (d->rowDelivered >= d->rowLength && c.output_scanline < c.output_height) {
            if (jpeg_read_scanlines(&c, d->row, 1) == 1) d->rowDelivered = 0;
        }
        uint32_t n = std::min(d->rowLength - d->rowDelivered, d->capacity);
        if (n > 0) std::memcpy(d->destination, d->row[0] + d->rowDelivered, n);
        d->rowDelivered += n;
        d->delivered = n;
    }
    return static_cast<int>(d->delivered);
}

}  // namespace

CDctFilter::CDctFilter(uint32_t bytesPerRead) : m_impl(new (std::nothrow) Impl()) {
    if (m_impl) m_impl->bytesPerRead = std::clamp<uint32_t>(bytesPerRead, 1, kSourceBufferSize);
}

CDctFilter::~CDctFilter() {
    if (m_impl) DestroyRecord(m_impl);
    delete m_impl;
}

int CDctFilter::Init(void* opaque, FilterReadProc read) {
    if (!opaque || !read || !m_impl) return 0;
    m_impl->opaque = opaque;
    m_impl->read = read;
    return 1;
}

int CDctFilter::SetParams(const void*) {
    Impl* d = m_impl;
    if (!d || !d->read || d->created) return -1;
    d->cinfo.err = jpeg_std_error(&d->err);
    d->err.error_exit = ErrorExit;
    d->err.output_message = OutputMessage;
    d->cinfo.client_data = d;
    d->ready = true;
    int result = RunProtected(d, DoStart);
    // A header that could not be read completely leaves nothing to decode.
    if (result < 0) d->ready = false;
    return result;
}

int CDctFilter::Decode(uint8_t* destination, uint32_t* length) {
    Impl* d = m_impl;
    if (!d || !d->ready || !d->created) return -1;
    if (!length) return -1;
    if (!destination || *length == 0) return 0;
    d->destination = destination;
    d->capacity = std::min(*length, kMaxDecodeLength);
    int result = RunProtected(d, DoDecode);
    *length = result < 0 ? 0 : d->delivered;
    return result;
}
