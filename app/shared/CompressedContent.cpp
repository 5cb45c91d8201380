// Gzip request bodies (zlib, gzip framing: window bits 15 + 16).
#include "shared/CompressedContent.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace app {

// Streams a wrapped body through zlib's gzip encoder as the caller pulls it. The constructor
// copies the wrapped header fields, and each read resumes the compressor state kept here. That
// state must outlive a single read, because unread input stays in the buffer when the output fills
// up first.
struct CompressedContent::Compressor {
    z_stream stream{};
    bool started = false;
    bool inputEnded = false;
    bool finished = false;
    char input[16384];

    ~Compressor() {
        // Also when the copy failed half way: the compressor is always closed.
        if (started) deflateEnd(&stream);
    }
};

CompressedContent::CompressedContent(std::shared_ptr<plat::net::HttpContent> wrapped)
    : m_wrapped(std::move(wrapped)), m_compressor(std::make_unique<Compressor>()) {
    // Checked before the first use of the pointer: the header loop below dereferences it.
    if (!m_wrapped) throw std::invalid_argument(std::string(WrappedArgument));
    for (const auto& [name, value] : m_wrapped->headers().items()) headers().add(name, value);
    headers().add("Content-Encoding", std::string(EncodingEntry));
}

CompressedContent::~CompressedContent() = default;

size_t CompressedContent::read(char* buffer, size_t capacity) {
    Compressor& c = *m_compressor;
    if (c.finished || capacity == 0) return 0;
    if (!c.started) {
        if (deflateInit2(&c.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("the gzip compressor did not start");
        c.started = true;
    }
    c.stream.next_out = reinterpret_cast<Bytef*>(buffer);
    // The stream counts in 32 bits: a capacity of 4 GiB would be cut to 0, so larger requests are
    // served as 1 GiB.
    c.stream.avail_out = static_cast<uInt>(std::min<size_t>(capacity, 1u << 30));
    uInt room = c.stream.avail_out;
    // Loops until output exists, since deflate may absorb input without emitting any. Returning 0
    // early would look like the end; even an empty body yields a gzip header and trailer.
    while (c.stream.avail_out > 0 && !c.finished) {
        if (c.stream.avail_in == 0 && !c.inputEnded) {
            size_t n = m_wrapped->read(c.input, sizeof c.input);
            if (n == 0) c.inputEnded = true;
            c.stream.next_in = reinterpret_cast<Bytef*>(c.input);
            c.stream.avail_in = static_cast<uInt>(n);
        }
        int rc = deflate(&c.stream, c.inputEnded ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_END) c.finished = true;
        else if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("gzip compression failed");
    }
    return room - c.stream.avail_out;
}

}  // namespace app
