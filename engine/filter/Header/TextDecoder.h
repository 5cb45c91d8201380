// The base of the text decoders (base-85 and hexadecimal): the source read
// through the caller's callback into a buffer and handed out one character
// at a time, and the decoding state both keep.
#pragma once

#include "Filter.h"

class CTextDecoder : public CDecoder {
public:
    static constexpr uint32_t kReadBufferSize = 65536;

    CTextDecoder() = default;
    ~CTextDecoder() override;
    CTextDecoder(const CTextDecoder&) = delete;
    CTextDecoder& operator=(const CTextDecoder&) = delete;

    // Makes the read buffer and starts decoding afresh; 0 when either
    // argument is null.
    int Init(void* opaque, FilterReadProc read) override;
    // Takes no parameters: 0.
    int SetParams(const void* params) override;

protected:
    // Clears what the decoder keeps between calls when Init starts afresh.
    virtual void Restart() {}
    // The next source character; -1 once the source is exhausted, -2 when
    // the read that found it empty reported a failure.
    int ReadChar();
    bool HasBuffer() const { return m_buffer != nullptr; }

    int m_state = 0;  // 0 decoding, 1 ended, 2 failed

private:
    void* m_opaque = nullptr;
    FilterReadProc m_read = nullptr;
    uint8_t* m_buffer = nullptr;
    uint32_t m_fill = 0;
    uint32_t m_pos = 0;
};
