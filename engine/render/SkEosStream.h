// SkEosStream: a decoder stream over an engine stream (IEosStream) that the
// caller owns, so that images stored inside a book package decode without a
// copy first. The engine stream is opened for reading on demand and closed
// when the adapter goes. Asking the length of a stream whose size is unknown
// (a deflate stream) copies it into memory, at most the stream copy cap
// (RenderLimits.h); beyond it the query fails.
#pragma once

#include "render/DecoderStream.h"

class IEosStream;

class SkEosStream : public CDecoderStream {
public:
    explicit SkEosStream(IEosStream* stream) : m_stream(stream) {}
    ~SkEosStream() override;
    SkEosStream(const SkEosStream&) = delete;
    SkEosStream& operator=(const SkEosStream&) = delete;

    bool Rewind() override;
    size_t Read(void* buffer, size_t size) override;

    // Null: this stream has no file name.
    const char* getFileName() const { return nullptr; }
    // True once reads come from a memory copy.
    bool IsReadingCopy() const { return m_copy != nullptr; }

private:
    // The stream reads go to: the copy once made, else the caller's.
    IEosStream* Current() const { return m_copy ? m_copy : m_stream; }
    bool EnsureOpenForReading();
    size_t LengthQuery();

    IEosStream* m_stream;
    IEosStream* m_copy = nullptr;
};
