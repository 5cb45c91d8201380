// The run-length filter in both directions. A length byte L of 0 to 127 is
// followed by L + 1 bytes taken as they are, a length byte of 129 to 255 by one
// byte repeated 257 - L times; the length byte 128 ends the data.
#pragma once

#include "MixEnDe.h"

class CRunFilter : public CMixEnDe {
public:
    static constexpr uint8_t kEndOfData = 128;
    static constexpr uint32_t kMaxRun = 128;

    CRunFilter();
    ~CRunFilter() override;

protected:
    // Params: a pointer to a 32-bit block size, or null for 0 (the first
    // Encode call's length). Returns the block size, or -1 without Init.
    int SetEncodeParams(const void* params) override;
    // Params are ignored; reads the first length byte (one byte, one read).
    int SetDecodeParams(const void* params) override;

    int EncodeBlock(const uint8_t* data, int32_t length) override;
    int EncodeEOD_W() override;
    int DecodeBlock(uint8_t* buffer, uint32_t* length) override;

private:
    // Encodes one piece on its own: literal stretches and repeat runs.
    int WriteRunPack(const uint8_t* data, uint32_t length);
    // One byte from the source with one read of one byte; false when the
    // source delivers none.
    bool ReadSourceByte(uint8_t* byte);
    // Reads the next length byte; an exhausted source ends the data.
    void ReadLengthByte();

    int m_length = -1;          // the next run's length byte; -1: data ended
    bool m_decodeReady = false; // SetParams has read the first length byte
    uint8_t m_fill = 0;         // the byte of the current repeat run
    uint8_t m_pending[kMaxRun]; // the part of a run that did not fit
    uint32_t m_pendingCount = 0;
    uint32_t m_pendingPos = 0;
};
