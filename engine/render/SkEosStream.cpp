// Reading an engine stream as a decoder stream, with the capped memory copy
// for streams of unknown length.
#include "render/SkEosStream.h"

#include <algorithm>
#include <memory>

#include "foundation/EosMemoryStream.h"
#include "foundation/EosStream.h"
#include "render/RenderLimits.h"

namespace {

constexpr int64_t kCopyChunk = 64 * 1024;

// A growable memory stream holding the source from its start, open for
// reading at the start; null when the source cannot be read or holds more
// than cap bytes.
IEosStream* CopyToMemoryCapped(IEosStream* source, int64_t cap) {
    if (source->Seek(0, kEosSeekStart) != kEosOK) return nullptr;
    std::unique_ptr<IEosStream> copy(new (std::nothrow) CEosDynamicMemoryStream());
    if (!copy || copy->Open(kEosModeWrite) != kEosOK) return nullptr;
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kCopyChunk]);
    if (!chunk) return nullptr;
    int64_t total = 0;
    for (;;) {
        int64_t got = 0;
        if (source->Read(chunk.get(), kCopyChunk, &got) != kEosOK) return nullptr;
        if (got <= 0) break;
        total += got;
        if (total > cap) return nullptr;  // a decompression bomb: refuse
        if (copy->Write(chunk.get(), got) != kEosOK) return nullptr;
        if (got < kCopyChunk && source->IsEOF()) break;
    }
    if (copy->Open(kEosModeRead) != kEosOK) return nullptr;
    return copy.release();
}

}  // namespace

SkEosStream::~SkEosStream() {
    if (m_stream) m_stream->Close();
    if (m_copy) {
        m_copy->Close();
        delete m_copy;
    }
}

bool SkEosStream::EnsureOpenForReading() {
    IEosStream* s = Current();
    if (s->IsOpen() && s->GetAccess() == kEosAccessRead) return true;
    return s->Open(kEosModeRead) == kEosOK;
}

bool SkEosStream::Rewind() {
    if (!m_stream) return false;
    IEosStream* s = Current();
    if (s->IsOpen() && s->GetAccess() == kEosAccessRead) return s->Rewind() == kEosOK;
    if (s->Open(kEosModeRead) != kEosOK) return false;
    return s->Rewind() == kEosOK;
}

size_t SkEosStream::LengthQuery() {
    IEosStream* s = Current();
    int32_t peek = 0;
    s->PeekByte(&peek);
    int64_t length = s->GetLength();
    if (length >= 0) return static_cast<size_t>(length);
    if (s->GetKind() == kEosKindDynamicMemory) return 0;
    IEosStream* copy = CopyToMemoryCapped(s, GetStreamCopyCap());
    if (!copy) return 0;
    // The caller's stream stays the caller's; reads continue from the copy's
    // start.
    m_stream->Close();
    m_copy = copy;
    return static_cast<size_t>(std::max<int64_t>(0, m_copy->GetLength()));
}

size_t SkEosStream::Read(void* buffer, size_t size) {
    if (!m_stream || (buffer && size == 0)) return 0;
    if (!EnsureOpenForReading()) return 0;
    IEosStream* s = Current();
    if (buffer) {
        int64_t got = 0;
        if (s->Read(buffer, static_cast<int64_t>(size), &got) != kEosOK || got < 0) return 0;
        return static_cast<size_t>(got);
    }
    if (size == 0) return LengthQuery();
    return s->Seek(static_cast<int64_t>(size), kEosSeekCurrent) == kEosOK ? size : 0;
}
