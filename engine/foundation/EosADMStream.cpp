#include "foundation/EosADMStream.h"

#include "crypto/XSLCrypto.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <string.h>

namespace {

// Call-site codes of the encrypted stream.
enum : int {
    kSiteIVSeek = 12010093,
    kSiteIVRewindRead = 12010112,
    kSiteIVRead = 12010113,
    kSiteIVShort = 12010114,
    kSiteIVRandom = 12010119,
    kSiteIVRewindWrite = 12010124,
    kSiteIVWrite = 12010125,
    kSiteOpen = 12010188,
    kSiteDecodeIV = 12010329,
    kSiteDecodeSeek = 12010345,
    kSiteDecodeRead = 12010346,
    kSiteEncodeTruncate = 12010414,
    kSiteEncodeFlush = 12010415,
    kSiteEncodeIV = 12010419,
    kSiteEncodeWrite = 12010508,
};

constexpr const wchar_t* kAlgorithmName = L"AES-128-CTR";

}  // namespace

CEosADMStream::CEosADMStream(IEosStream* inner, const uint8_t* key, int64_t keyLength,
                             const wchar_t* algorithm, bool ivAtHead)
    : CEosStreamDecorator(inner), m_algorithm(kAlgorithmName), m_ivAtHead(ivAtHead)
{
    if (!key || keyLength <= 0 || !algorithm)
        throw std::runtime_error("CEosADMStream -- Cannot init stream - Arguments invalid!");
    if (std::wcscmp(algorithm, kAlgorithmName) != 0)
        throw std::runtime_error("CEosADMStream -- Cannot init stream - Data error!");
    // A longer key (the segment keys of protected books have 20 or 32
    // bytes) is used by its first 16 bytes. A shorter one is refused when
    // the stream is opened rather than padded with zero bytes, which would
    // weaken it silently.
    m_keyValid = keyLength >= kKeySize;
    if (m_keyValid)
        std::memcpy(m_key, key, kKeySize);
    CEosADMStream::Reset();
}

CEosADMStream::CEosADMStream(const EosADMStreamParam& param)
    : CEosADMStream(param.inner, param.key, param.keyLength, param.algorithm, param.ivAtHead != 0)
{
}

CEosADMStream::~CEosADMStream()
{
    Close();
    explicit_bzero(m_key, sizeof m_key);
}

int CEosADMStream::GetKind()
{
    return kEosKindADM;
}

IEosStream* CEosADMStream::Clone()
{
    if (GetKind() != kEosKindADM || !m_inner || !m_keyValid)
        return nullptr;
    IEosStream* inner = m_inner->Clone();
    return inner ? NewEosStreamOver<CEosADMStream>(inner, m_key, kKeySize, m_algorithm, m_ivAtHead) : nullptr;
}

void CEosADMStream::Reset()
{
    std::free(m_output);
    m_output = nullptr;
    m_outputLength = 0;
    delete[] m_input;
    m_input = nullptr;
    explicit_bzero(m_iv, sizeof m_iv);
    m_hasIV = false;
    m_encoded = 0;
    m_encodeError = kEosOK;
    CEosStreamDecorator::Reset();
}

void CEosADMStream::CounterOfUnit(const uint8_t iv[kIVSize], uint64_t unit, uint8_t counter[kIVSize])
{
    unsigned carry = 0;
    for (int i = kIVSize - 1; i >= 0; --i) {
        const unsigned sum = iv[i] + static_cast<unsigned>(unit & 0xFF) + carry;
        counter[i] = static_cast<uint8_t>(sum);
        carry = sum >> 8;
        unit >>= 8;
    }
}

int CEosADMStream::Open(int mode)
{
    int rc = CheckOpenMode(mode);
    if (rc != kEosOK)
        return rc;
    if (mode != kEosModeNone && !m_keyValid) {
        Close();
        return kEosBadArgument;
    }
    rc = CEosStreamDecorator::Open(mode);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteOpen);
    if (IsReading())
        Rewind();
    else if (IsWriting())
        Truncate();  // writing starts a new entry: the inner stream is emptied
    return kEosOK;
}

int64_t CEosADMStream::GetLength()
{
    if (!IsOpen())
        return -1;
    if (IsWriting())
        return m_length;
    const int64_t inner = m_inner->GetLength();
    if (inner == 0)
        return 0;  // an entry written without any byte
    if (inner < 0)
        return -1;
    const int64_t plain = inner - HeaderSize();
    return plain < 0 ? -1 : plain;
}

// Makes the initialisation vector available before decrypting or encrypting.
// Reading, *innerEmpty (when given) is set instead when the inner stream
// turns out to hold no byte at all.
int CEosADMStream::FetchIV(bool* innerEmpty)
{
    int rc = kEosOK;
    if (m_hasIV) {
        if (m_ivAtHead && IsReading() && m_inner->Tell() < kIVSize) {
            rc = m_inner->Seek(kIVSize, kEosSeekStart);
            if (rc != kEosOK) {
                m_hasIV = false;
                return EosSiteCode(rc, kSiteIVSeek);
            }
        }
        return kEosOK;
    }
    std::memset(m_iv, 0, sizeof m_iv);
    if (!m_ivAtHead) {
        m_hasIV = true;
        return kEosOK;
    }
    if (IsReading()) {
        rc = m_inner->Rewind();
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteIVRewindRead);
        int64_t got = 0;
        rc = m_inner->Read(m_iv, kIVSize, &got);
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteIVRead);
        if (got == 0 && innerEmpty && m_inner->IsEOF()) {
            *innerEmpty = true;
            return kEosOK;
        }
        if (got < kIVSize)
            return kSiteIVShort;
    } else if (IsWriting()) {
        unsigned char* random = nullptr;
        rc = CryptoRandomBytes(&random, kIVSize, nullptr, 0);
        if (rc != kCryptoOK || !random) {
            std::free(random);
            return kSiteIVRandom;
        }
        std::memcpy(m_iv, random, kIVSize);
        std::free(random);
        rc = m_inner->Rewind();
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteIVRewindWrite);
        rc = m_inner->Write(m_iv, kIVSize);
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteIVWrite);
    } else {
        return kEosFailure;
    }
    m_hasIV = true;
    return kEosOK;
}

int CEosADMStream::DecodeBlock()
{
    // Once the end was reached nothing more comes. A failure sets no flag:
    // the next attempt decrypts again (and fails the same way).
    if (m_inputEnded)
        return kEosOK;
    ClearBlock();
    const bool firstStep = m_input == nullptr;
    if (firstStep && !m_hasIV && m_inner->GetLength() == 0) {
        // An entry written without any byte has no initialisation vector
        // either: its content is empty.
        EndInput(true);
        return kEosOK;
    }
    // An inner decoder may know that it holds nothing only once it was read.
    bool innerEmpty = false;
    int rc = FetchIV(&innerEmpty);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteDecodeIV);
    if (innerEmpty) {
        EndInput(firstStep);
        return kEosOK;
    }
    if (firstStep) {
        m_input = new (std::nothrow) uint8_t[kBlockSize];
        if (!m_input)
            return kEosDecodeFailed;
    }
    std::memset(m_input, 0, kBlockSize);

    // Reading starts on a unit boundary, so that the step's counter follows
    // from the position alone.
    const int64_t within = m_position % 16;
    if (within > 0) {
        rc = m_inner->Seek(-within, kEosSeekCurrent);
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteDecodeSeek);
    }
    int64_t got = 0;
    rc = m_inner->Read(m_input, kBlockSize, &got);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteDecodeRead);
    if (got <= 0) {
        // Nothing more: an entry of only an initialisation vector is empty.
        if (m_inner->IsEOF())
            EndInput(firstStep);
        return kEosOK;
    }
    const int64_t end = m_inner->Tell() - HeaderSize();

    uint8_t counter[kIVSize];
    CounterOfUnit(m_iv, static_cast<uint64_t>((m_position - within) / 16), counter);
    unsigned char* plain = nullptr;
    int plainLength = 0;
    rc = CryptoDecrypt(m_input, static_cast<int>(got), m_key, kKeySize, counter, kIVSize, &plain, &plainLength,
                       kCryptoAESCTR);
    if (rc != kCryptoOK || !plain || plainLength != got) {
        std::free(plain);
        return kEosDecodeFailed;
    }
    if (m_inner->IsEOF())
        EndInput(firstStep);
    std::free(m_output);
    m_output = plain;
    m_outputLength = plainLength;
    m_blockStart = m_output;
    m_cursor = m_output + within;
    m_blockEnd = m_dataEnd = m_output + m_outputLength;
    if (end > m_length)
        m_length = end;
    return kEosOK;
}

int CEosADMStream::EncodeBlock(bool isFinal)
{
    // After a failure the cipher text in the inner stream is incomplete; a
    // later flush or close reports the same failure rather than success.
    if (m_encodeError != kEosOK)
        return m_encodeError;
    if (!m_dirty)
        return kEosOK;
    int rc;
    if (!m_blockStart || m_length <= 0) {
        rc = m_inner->Truncate();
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteEncodeTruncate);
        rc = EosSiteCode(m_inner->Flush(), kSiteEncodeFlush);
        if (rc == kEosOK)
            m_dirty = false;
        return rc;
    }
    rc = FetchIV();
    if (rc != kEosOK)
        return m_encodeError = EosSiteCode(rc, kSiteEncodeIV);

    // A call without the end comes from a full block, a whole number of
    // units, so every call starts on a unit boundary.
    const int64_t count = m_dataEnd - m_blockStart;
    if (count > 0) {
        if (m_encoded % 16 != 0)
            return m_encodeError = kEosEncodeFailed;
        uint8_t counter[kIVSize];
        CounterOfUnit(m_iv, static_cast<uint64_t>(m_encoded / 16), counter);
        unsigned char* cipher = nullptr;
        int cipherLength = 0;
        rc = CryptoEncrypt(m_blockStart, static_cast<int>(count), m_key, kKeySize, counter, kIVSize, &cipher,
                           &cipherLength, kCryptoAESCTR);
        if (rc != kCryptoOK || !cipher || cipherLength != count) {
            std::free(cipher);
            return m_encodeError = kEosEncodeFailed;
        }
        rc = m_inner->Write(cipher, count);
        std::free(cipher);
        if (rc != kEosOK)
            return m_encodeError = EosSiteCode(rc, kSiteEncodeWrite);
        m_encoded += count;
    }
    if (isFinal)
        m_dirty = false;
    m_cursor = m_dataEnd = m_blockStart;
    return kEosOK;
}
