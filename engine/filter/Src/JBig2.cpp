// The JBIG2Decode decoder over the JBIG2 codec library.
#include "filter/Header/JBig2.h"

#include "foundation/EosByteOrder.h"
#include "foundation/EosDiagnostic.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <jbig2.h>

namespace {

// The codec's fatal errors go to the diagnostic hook (left alone, the codec
// prints them on the standard error stream); its warnings and notes stay
// unreported, as the codec's own default has it.
//
// Every message also counts: the codec reports each height class of a
// symbol dictionary, each damaged run and each instance it drops, and some
// of its loops go on without end and without allocating while they report
// (a symbol dictionary whose arithmetic decoding, past the end of its data,
// keeps giving empty height classes). Once a stream has made more messages
// than any real one does, the decoding is stopped where it stands (see
// CodecStop).
struct CodecStop {
    // How many messages a stream may make while it is decoded: real ones
    // make a few dozen; the codec makes this many in about 0.2 s with the
    // sanitizers.
    static constexpr uint32_t kMaxMessages = 1u << 18;
    uint32_t messages = 0;
    // Where the decoding resumes when it is stopped; null outside of it.
    std::jmp_buf* resume = nullptr;
};

void ReportCodecError(void* data, const char* message, Jbig2Severity severity, uint32_t) {
    if (severity == JBIG2_SEVERITY_FATAL) EosReportDiagnostic(kEosDiagError, "jbig2", message);
    auto* stop = static_cast<CodecStop*>(data);
    if (stop && stop->resume && ++stop->messages > CodecStop::kMaxMessages) {
        // Only the codec's frames lie between here and the jump's target,
        // which holds no object with a destructor.
        std::longjmp(*stop->resume, 1);
    }
}

// The codec's allocator: malloc with a running total of the bytes held, so
// that a stream announcing huge bitmaps fails instead of exhausting memory.
// Each block carries its size in a header of one maximal alignment.
//
// It also keeps the work account: the codec's time goes into decoding the
// bitmaps it allocates (regions, symbols, refined instances), whatever the
// length of the data, since its arithmetic decoder reads past the end of the
// data as if it went on. Every byte allocated while a segment is fed costs
// that segment's weight, and once the account is spent further allocations
// fail, which the codec reports as a damaged segment.
// Weights of the work account: the page bitmap is only cleared and composed
// onto, refinement coding costs about three times generic coding per pixel.
constexpr unsigned kPageWeight = 0;
constexpr unsigned kGenericWeight = 1;
constexpr unsigned kRefinementWeight = 3;

struct BoundedBlock;

struct BoundedAllocator {
    Jbig2Allocator base;  // first, so the codec's pointer converts back
    size_t used;
    size_t limit;
    uint64_t work;
    uint64_t workLimit;
    unsigned weight;      // per byte allocated
    // While a text region that refines its instances is fed, the size of
    // the region's own bitmap, else 0: that bitmap is only cleared and
    // composed onto, so the first allocation as large costs the generic
    // weight, and only the refined instances cost the refinement weight.
    size_t regionBytes;
    // The blocks held, so that a decoding stopped part-way (whose codec
    // state cannot be freed through the codec) frees them all.
    BoundedBlock* live;
};

// The header before each block: its size and its neighbours among the live
// blocks, in one multiple of the maximal alignment.
struct BoundedBlock {
    size_t size;
    BoundedBlock* previous;
    BoundedBlock* next;
};

constexpr size_t kHeader = (sizeof(BoundedBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                           alignof(std::max_align_t);

BoundedAllocator* Bounded(Jbig2Allocator* allocator) { return reinterpret_cast<BoundedAllocator*>(allocator); }

BoundedBlock* BoundedHeaderOf(void* p) { return reinterpret_cast<BoundedBlock*>(static_cast<uint8_t*>(p) - kHeader); }

void* BoundedPayloadOf(BoundedBlock* block) { return reinterpret_cast<uint8_t*>(block) + kHeader; }

void LinkBoundedBlock(BoundedAllocator* a, BoundedBlock* block) {
    block->previous = nullptr;
    block->next = a->live;
    if (a->live) a->live->previous = block;
    a->live = block;
}

void UnlinkBoundedBlock(BoundedAllocator* a, BoundedBlock* block) {
    if (block->previous) block->previous->next = block->next;
    else a->live = block->next;
    if (block->next) block->next->previous = block->previous;
}

bool Charge(BoundedAllocator* a, size_t bytes) {
    if (bytes > a->limit - a->used) return false;
    unsigned weight = a->weight;
    if (a->regionBytes != 0 && bytes >= a->regionBytes) {
        weight = kGenericWeight;
        a->regionBytes = 0;
    }
    const uint64_t cost = uint64_t{bytes} * weight;
    if (cost > a->workLimit - a->work) return false;
    a->work += cost;
    return true;
}

void* BoundedAlloc(Jbig2Allocator* allocator, size_t size) {
    BoundedAllocator* a = Bounded(allocator);
    if (!Charge(a, size)) return nullptr;
    auto* block = static_cast<BoundedBlock*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    block->size = size;
    LinkBoundedBlock(a, block);
    a->used += size;
    return BoundedPayloadOf(block);
}

void BoundedFree(Jbig2Allocator* allocator, void* p) {
    if (!p) return;
    BoundedAllocator* a = Bounded(allocator);
    BoundedBlock* block = BoundedHeaderOf(p);
    UnlinkBoundedBlock(a, block);
    a->used -= block->size;
    std::free(block);
}

void* BoundedRealloc(Jbig2Allocator* allocator, void* p, size_t size) {
    if (!p) return BoundedAlloc(allocator, size);
    BoundedAllocator* a = Bounded(allocator);
    BoundedBlock* block = BoundedHeaderOf(p);
    const size_t old = block->size;
    if (size > old && !Charge(a, size - old)) return nullptr;
    // Out of the list while realloc may move it; back in either way.
    UnlinkBoundedBlock(a, block);
    auto* moved = static_cast<BoundedBlock*>(std::realloc(block, size + kHeader));
    if (!moved) {
        LinkBoundedBlock(a, block);
        return nullptr;
    }
    moved->size = size;
    LinkBoundedBlock(a, moved);
    a->used = a->used - old + size;
    return BoundedPayloadOf(moved);
}

// Frees every block still held.
void FreeBoundedBlocks(BoundedAllocator* a) {
    while (BoundedBlock* block = a->live) {
        a->live = block->next;
        std::free(block);
    }
    a->used = 0;
}

// Counts that drive the codec's loops without allocating: instances of a
// text region, symbols of a dictionary, halftone cells times the pattern
// size. Real pages stay far below them; a stream declaring more is not
// decoded.
constexpr uint32_t kMaxSymbols = 1u << 20;            // per symbol dictionary
constexpr uint32_t kMaxInstances = 1u << 16;          // per text region (a dense page: ~15,000 glyphs)
constexpr uint64_t kMaxHalftonePixels = 1ull << 28;   // cells x pattern pixels

// One segment of an embedded stream as fed to the codec.
struct Chunk {
    size_t offset;
    size_t length;
    unsigned weight;
    size_t regionBytes;  // see BoundedAllocator::regionBytes
};

// Walks the segment headers of an embedded stream: cuts it into one chunk
// per segment with the segment's weight, and checks the declared counts.
class SegmentScanner {
public:
    // False when a segment declares more than the bounds allow. Where a
    // header is cut or a segment's end cannot be found, the rest of the
    // stream becomes one chunk.
    bool Scan(const uint8_t* data, size_t size, std::vector<Chunk>& chunks) {
        size_t pos = 0;
        while (pos < size) {
            size_t header = 0;
            size_t length = 0;
            int type = -1;
            if (!ParseHeader(data + pos, size - pos, header, length, type)) {
                chunks.push_back({pos, size - pos, kGenericWeight, 0});
                break;
            }
            const uint8_t* body = data + pos + header;
            const size_t available = std::min(length, size - pos - header);
            if (!WithinBounds(type, body, available)) return false;
            chunks.push_back({pos, std::min(header + length, size - pos), Weight(type, body, available),
                              RefinedRegionBytes(type, body, available)});
            pos += chunks.back().length;
        }
        return true;
    }

private:
    uint64_t m_patternPixels = 0;  // the largest pattern of the dictionaries seen

    // The header's size and the data length of the segment at data; false
    // when the header is cut or the length cannot be found.
    static bool ParseHeader(const uint8_t* data, size_t size, size_t& header, size_t& length, int& type) {
        if (size < 11) return false;
        const uint32_t number = EosGetBE32(data);
        const uint8_t flags = data[4];
        type = flags & 0x3F;
        size_t at = 5;
        uint64_t referred = data[at] >> 5;
        if (referred == 7) {
            if (size - at < 4) return false;
            referred = EosGetBE32(data + at) & 0x1FFFFFFF;
            at += 4 + (referred + 8) / 8;
        } else {
            at += 1;
        }
        const size_t numberSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        const uint64_t rest = referred * numberSize + ((flags & 0x40) ? 4 : 1) + 4;
        if (at > size || rest > size - at) return false;
        at += static_cast<size_t>(rest);
        header = at;
        const uint32_t declared = EosGetBE32(data + at - 4);
        if (declared != 0xFFFFFFFF) {
            length = declared;
            return true;
        }
        // An immediate generic region of unknown length ends with the end
        // mark of its coding (00 00 for MMR, FF AC otherwise) and a 4-byte
        // row count.
        if (size - at < 18) return false;
        const bool mmr = data[at + 17] & 1;
        const uint8_t first = mmr ? 0x00 : 0xFF;
        const uint8_t second = mmr ? 0x00 : 0xAC;
        for (size_t end = at + 18; end + 6 <= size; ++end) {
            if (data[end] == first && data[end + 1] == second) {
                length = end + 6 - at;
                return true;
            }
        }
        return false;
    }

    static unsigned Weight(int type, const uint8_t* data, size_t size) {
        switch (type) {
        case 48:  // page information
            return kPageWeight;
        case 40:
        case 42:
        case 43:  // refinement regions
            return kRefinementWeight;
        case 0:   // symbol dictionary refining its symbols
            return size >= 2 && (data[1] & 2) ? kRefinementWeight : kGenericWeight;
        case 4:
        case 6:
        case 7:   // text region refining its instances
            return size >= 19 && (data[18] & 2) ? kRefinementWeight : kGenericWeight;
        default:
            return kGenericWeight;
        }
    }

    // The bitmap size of a text region that refines its instances (its
    // width and height lead its data), else 0.
    static size_t RefinedRegionBytes(int type, const uint8_t* data, size_t size) {
        if ((type != 4 && type != 6 && type != 7) || Weight(type, data, size) != kRefinementWeight) return 0;
        const uint64_t bytes = (uint64_t{EosGetBE32(data)} + 7) / 8 * EosGetBE32(data + 4);
        return static_cast<size_t>(std::min<uint64_t>(bytes, SIZE_MAX));
    }

    // Whether the counts a segment declares are within the bounds. Data cut
    // short is left to the codec.
    bool WithinBounds(int type, const uint8_t* data, size_t size) {
        switch (type) {
        case 0: {  // symbol dictionary
            if (size < 2) return true;
            const unsigned flags = EosGetBE16(data);
            const bool huffman = flags & 1;
            const bool refineAggregate = flags & 2;
            const unsigned genericTemplate = (flags >> 10) & 3;
            const bool refinementTemplate = flags & 0x1000;
            size_t pos = 2 + (huffman ? 0 : genericTemplate == 0 ? 8 : 2);
            if (refineAggregate && !refinementTemplate) pos += 4;
            if (size < pos + 8) return true;
            return EosGetBE32(data + pos) <= kMaxSymbols && EosGetBE32(data + pos + 4) <= kMaxSymbols;
        }
        case 4:
        case 6:
        case 7: {  // text region
            if (size < 19) return true;
            const unsigned flags = EosGetBE16(data + 17);
            size_t pos = 19 + ((flags & 1) ? 2 : 0) + ((flags & 2) && !(flags & 0x8000) ? 4 : 0);
            if (size < pos + 4) return true;
            return EosGetBE32(data + pos) <= kMaxInstances;
        }
        case 16:  // pattern dictionary
            if (size >= 3) m_patternPixels = std::max<uint64_t>(m_patternPixels, uint64_t{data[1]} * data[2]);
            return true;
        case 20:
        case 22:
        case 23: {  // halftone region
            if (size < 26) return true;
            const uint64_t cells = uint64_t{EosGetBE32(data + 18)} * EosGetBE32(data + 22);
            return cells <= kMaxHalftonePixels / std::max<uint64_t>(m_patternPixels, 1);
        }
        default:
            return true;
        }
    }
};

// Copies n bytes inverted, a word at a time: the codec's page has black as
// 1 bits, the filter's output black as 0 bits.
void InvertBytes(const uint8_t* from, uint8_t* to, size_t n) {
    size_t i = 0;
    for (; n - i >= sizeof(uint64_t); i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, from + i, sizeof word);
        word = ~word;
        std::memcpy(to + i, &word, sizeof word);
    }
    for (; i < n; ++i) to[i] = static_cast<uint8_t>(~from[i]);
}

// Reads the source until a read delivers nothing, kReadSize bytes per read
// through the read buffer. False when the source exceeds the bound or
// memory runs out.
bool ReadWholeSource(void* opaque, FilterReadProc read, std::vector<uint8_t>& out) {
    try {
        std::vector<uint8_t> buffer(JBig2De::kReadSize);
        for (;;) {
            uint32_t count = 0;
            read(opaque, buffer.data(), JBig2De::kReadSize, &count);
            count = std::min(count, JBig2De::kReadSize);
            if (count == 0) return true;
            if (count > JBig2De::kMaxSourceSize - out.size()) return false;
            out.insert(out.end(), buffer.begin(), buffer.begin() + count);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

struct JBig2De::Impl {
    BoundedAllocator allocator;
    CodecStop stop;
    void* opaque = nullptr;
    FilterReadProc read = nullptr;
    bool setUp = false;
    Jbig2Ctx* ctx = nullptr;
    Jbig2GlobalCtx* global = nullptr;
    Jbig2Image* page = nullptr;
    size_t next = 0;  // the next byte of the page bitmap

    Impl() {
        allocator.base.alloc = BoundedAlloc;
        allocator.base.free = BoundedFree;
        allocator.base.realloc = BoundedRealloc;
        allocator.used = 0;
        allocator.limit = kMaxCodecMemory;
        allocator.work = 0;
        allocator.workLimit = kMaxCodecWork;
        allocator.weight = kGenericWeight;
        allocator.regionBytes = 0;
        allocator.live = nullptr;
    }

    // Releases the page and frees the contexts, the page's context first
    // since it refers to the global one.
    void Release() {
        if (page) jbig2_release_page(ctx, page);
        page = nullptr;
        if (ctx) jbig2_ctx_free(ctx);
        ctx = nullptr;
        if (global) jbig2_global_ctx_free(global);
        global = nullptr;
    }

    // After a stopped decoding: the codec's state is left as it stood, so
    // its blocks are freed directly and the contexts forgotten.
    void Abandon() {
        FreeBoundedBlocks(&allocator);
        page = nullptr;
        ctx = nullptr;
        global = nullptr;
    }
};

namespace {

// Feeds the chunks to the codec, each at its weight; false when the codec
// made too many messages and was stopped. The codec's frames are left by a
// jump back here, so this function holds nothing with a destructor.
bool FeedCodecChunks(JBig2De::Impl* d, Jbig2Ctx* ctx, const uint8_t* data, const Chunk* chunks, size_t count) {
    std::jmp_buf resume;
    if (setjmp(resume) != 0) {
        d->stop.resume = nullptr;
        d->allocator.regionBytes = 0;
        return false;
    }
    d->stop.resume = &resume;
    for (size_t i = 0; i < count; ++i) {
        d->allocator.weight = chunks[i].weight;
        d->allocator.regionBytes = chunks[i].regionBytes;
        jbig2_data_in(ctx, data + chunks[i].offset, chunks[i].length);
        d->allocator.regionBytes = 0;
    }
    d->stop.resume = nullptr;
    return true;
}

// Completes the page and takes it out, with the same stop; false when the
// codec was stopped.
bool CompleteCodecPage(JBig2De::Impl* d, Jbig2Ctx* ctx) {
    std::jmp_buf resume;
    if (setjmp(resume) != 0) {
        d->stop.resume = nullptr;
        return false;
    }
    d->stop.resume = &resume;
    jbig2_complete_page(ctx);
    d->page = jbig2_page_out(ctx);
    d->stop.resume = nullptr;
    return true;
}

}  // namespace

JBig2De::JBig2De() : m_impl(new (std::nothrow) Impl()) {}

JBig2De::~JBig2De() {
    if (m_impl) m_impl->Release();
    delete m_impl;
}

int JBig2De::Init(void* opaque, FilterReadProc read) {
    if (!opaque || !read || !m_impl) return 0;
    m_impl->opaque = opaque;
    m_impl->read = read;
    return 1;
}

int JBig2De::SetParams(const void* params) {
    Impl* d = m_impl;
    if (!d || !d->read || d->setUp || d->ctx) return -1;

    std::vector<uint8_t> source;
    if (!ReadWholeSource(d->opaque, d->read, source)) return -1;

    const uint8_t* globals = nullptr;
    uint32_t globalsLength = 0;
    if (params) {
        std::memcpy(&globalsLength, params, sizeof globalsLength);
        globals = static_cast<const uint8_t*>(params) + sizeof globalsLength;
    }
    // A stream declaring more work than any real page needs gives no page.
    // The global segments come first: the page's halftones use their
    // patterns.
    SegmentScanner scanner;
    std::vector<Chunk> globalChunks;
    std::vector<Chunk> pageChunks;
    const bool decode = scanner.Scan(globals, globalsLength, globalChunks) &&
                        scanner.Scan(source.data(), source.size(), pageChunks);

    // The codec's results are not looked at: a damaged stream shows in the
    // page bitmap, or as no page at all. A decoding stopped for its messages
    // gives no page.
    Jbig2Allocator* allocator = &d->allocator.base;
    d->stop.messages = 0;
    d->allocator.weight = kGenericWeight;
    d->ctx = jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, nullptr, ReportCodecError, &d->stop);
    if (!d->ctx) return -1;
    bool stopped = false;
    if (params) {
        if (decode) stopped = !FeedCodecChunks(d, d->ctx, globals, globalChunks.data(), globalChunks.size());
        if (!stopped) {
            d->allocator.weight = kGenericWeight;
            d->global = jbig2_make_global_ctx(d->ctx);
            d->ctx = jbig2_ctx_new(allocator, JBIG2_OPTIONS_EMBEDDED, d->global, ReportCodecError, &d->stop);
            if (!d->ctx) return -1;
        }
    }
    if (decode && !stopped)
        stopped = !FeedCodecChunks(d, d->ctx, source.data(), pageChunks.data(), pageChunks.size());
    std::vector<uint8_t>().swap(source);
    // Completing the page may decode a last segment cut short: it keeps the
    // weight of the last chunk fed.
    if (!stopped) stopped = !CompleteCodecPage(d, d->ctx);
    if (stopped) {
        EosReportDiagnostic(kEosDiagWarning, "jbig2",
                            "decoding stopped after more messages than any real stream makes; no page");
        d->Abandon();
    }
    d->next = 0;
    d->setUp = true;
    return 0;
}

int JBig2De::Decode(uint8_t* destination, uint32_t* length) {
    Impl* d = m_impl;
    if (!d || !d->setUp || !length) return -1;
    if (!d->page) {
        // No page came out of the stream, or it has been delivered.
        *length = 0;
        return 0;
    }
    const size_t total = static_cast<size_t>(d->page->stride) * d->page->height;
    const uint8_t* data = d->page->data;
    size_t n = destination && data ? std::min<size_t>(*length, total - d->next) : 0;
    if (!data) d->next = total;
    if (n > 0) InvertBytes(data + d->next, destination, n);
    d->next += n;
    *length = static_cast<uint32_t>(n);
    if (d->next < total) return 1;
    d->Release();
    return 0;
}
