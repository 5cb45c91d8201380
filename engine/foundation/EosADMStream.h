// Encrypted decorator (stream kind 6): AES-128 counter-mode cipher text on
// the inner stream, the plain bytes outside.
//
// Layout of the inner stream: an optional 16-byte initialisation vector at
// its head, then cipher text of exactly the plain length. Plain byte i is
// combined with the key stream of the 16-byte unit i / 16, whose counter is
// the initialisation vector read as a 128-bit big-endian number plus the
// unit's index. Without a stored initialisation vector the vector is 16 zero
// bytes (entries of older books are stored that way).
#pragma once

#include "foundation/EosStreamDecorator.h"

class CEosADMStream : public CEosStreamDecorator {
public:
    static constexpr int kKeySize = 16;
    static constexpr int kIVSize = 16;

    // Takes over the inner stream. Throws std::runtime_error without an
    // inner stream, without key bytes, with a key length of 0 or less or
    // without an algorithm name ("... Arguments invalid!"), and for a name
    // other than "AES-128-CTR" ("... Data error!"). A key longer than 16
    // bytes is used by its first 16 bytes; a shorter one is never padded:
    // such a stream refuses to open with 5.
    CEosADMStream(IEosStream* inner, const uint8_t* key, int64_t keyLength, const wchar_t* algorithm,
                  bool ivAtHead);
    // The factory's record: inner stream, key, key length, algorithm name and
    // whether the initialisation vector is stored at the inner stream's head.
    explicit CEosADMStream(const EosADMStreamParam& param);
    ~CEosADMStream() override;

    int Open(int mode) override;
    // Read mode: the plain length follows from the inner stream's length
    // before anything is decrypted.
    int64_t GetLength() override;
    int GetKind() override;
    IEosStream* Clone() override;

    void Reset() override;
    int DecodeBlock() override;
    int EncodeBlock(bool isFinal) override;
    bool KeepsAllData() override { return false; }
    bool AllowsWriteAfterEncode() override { return false; }

    bool HasIVAtHead() const { return m_ivAtHead; }

    // The counter block of a 16-byte unit: iv + unit as 128-bit big-endian
    // numbers, modulo 2^128.
    static void CounterOfUnit(const uint8_t iv[kIVSize], uint64_t unit, uint8_t counter[kIVSize]);

private:
    int FetchIV(bool* innerEmpty = nullptr);
    int64_t HeaderSize() const { return m_ivAtHead ? kIVSize : 0; }

    uint8_t m_key[kKeySize] = {};
    bool m_keyValid = false;  // the caller's key had at least 16 bytes
    const wchar_t* m_algorithm;
    bool m_ivAtHead;
    uint8_t m_iv[kIVSize] = {};
    bool m_hasIV = false;
    // Read mode: the cipher text of the last step and its plain bytes (the
    // latter from the C heap, as the cipher hands them out).
    uint8_t* m_input = nullptr;
    uint8_t* m_output = nullptr;
    int64_t m_outputLength = 0;
    // Write mode: plain bytes encrypted so far, and the failure that broke
    // the cipher text in the inner stream (0 while none).
    int64_t m_encoded = 0;
    int m_encodeError = 0;
};
