// Deflate decorator (stream kind 5): deflate data on the inner stream, the
// inflated bytes outside, with or without the zlib header.
#pragma once

#include "foundation/EosStreamDecorator.h"

struct z_stream_s;

class CEosZipStream : public CEosStreamDecorator {
public:
    // Takes over the inner stream; raw selects raw deflate data (no zlib
    // header). Throws std::runtime_error without an inner stream.
    CEosZipStream(IEosStream* inner, bool raw);
    // The factory's record: inner stream and raw flag.
    explicit CEosZipStream(const EosZipStreamParam& param);
    ~CEosZipStream() override;

    int GetKind() override;
    IEosStream* Clone() override;

    void Reset() override;
    int DecodeBlock() override;
    int EncodeBlock(bool isFinal) override;
    bool KeepsAllData() override { return false; }
    bool AllowsWriteAfterEncode() override { return false; }

    bool IsRaw() const { return m_raw; }

private:
    void EndInflate();
    void EndDeflate();
    int FailDecoding(int code, bool firstStep);

    bool m_raw;
    z_stream_s* m_inflate = nullptr;  // present while inflating
    z_stream_s* m_deflate = nullptr;  // present while deflating
    // Read mode: the compressed input read from the inner stream.
    uint8_t* m_input = nullptr;
    bool m_innerAtEnd = false;
    // Write mode: the failure that broke the deflate stream, 0 while none.
    int m_encodeError = 0;
    // The decoded block (read mode) or the compressed output (write mode).
    uint8_t* m_buffer = nullptr;
};
