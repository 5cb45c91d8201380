/*
 * Turns a document key and a segment ID into that segment's key by digesting the key's Base64 text
 * joined with the decimal ID. SetDocumentKey and SetDigester must both have succeeded, in either
 * order, before CalcSegmentKey can work; it answers a separate code for whichever is missing. The
 * object keeps its own copy of the key but only borrows the digester, and a calculation changes
 * neither, so one calculator serves any number of segments.
 */
#include "drux/security/XSLSegKeyCalculator.h"

#include "foundation/ColorValue.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XSLSecret.h"

#include <charconv>
#include <cstring>
#include <cwchar>
#include <new>

CXSLStdSegKeyCalculator::~CXSLStdSegKeyCalculator()
{
    XSLFreeSecret(m_documentKey, static_cast<size_t>(m_documentKeyLength));
}

int CXSLStdSegKeyCalculator::SetDigester(int32_t, int32_t, const CXSLDigester* digester)
{
    if (digester == nullptr)
        return kXSLSegKeyBadArgument;
    // Only the pointer is kept, so the digester must outlive the later CalcSegmentKey calls.
    m_digester = digester;
    return 0;
}

int CXSLStdSegKeyCalculator::SetDocumentKey(const uint8_t* key, int32_t length)
{
    if (key == nullptr || length <= 0)
        return kXSLSegKeyBadArgument;
    uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    if (copy == nullptr)
        return 8;
    // The new copy is complete before the old key is wiped: a failed allocation leaves the old key
    // in use, and the argument may even point into it.
    std::memcpy(copy, key, static_cast<size_t>(length));
    XSLFreeSecret(m_documentKey, static_cast<size_t>(m_documentKeyLength));
    m_documentKey = copy;
    m_documentKeyLength = length;
    return 0;
}

int CXSLStdSegKeyCalculator::FormatSegmentId(int64_t segmentID, char* buffer, int32_t capacity) const
{
    if (segmentID < 0 || buffer == nullptr || capacity < 1)
        return -1;
    // One byte of the room is kept for the NUL.
    const auto [end, error] = std::to_chars(buffer, buffer + capacity - 1, segmentID);
    // 19 digits are the most an int64_t needs. ID 305 takes a capacity of 4; with 3, to_chars has
    // room for two digits and fails.
    if (error != std::errc())
        return -1;
    *end = 0;
    return static_cast<int>(end - buffer);
}

int CXSLStdSegKeyCalculator::CalcSegmentKey(int64_t segmentID, uint8_t** key, int32_t* keyLength)
{
    if (key == nullptr || keyLength == nullptr)
        return kXSLSegKeyBadArgument;
    *key = nullptr;
    *keyLength = 0;
    // From here both outputs are null and 0, so a failure below leaves the caller nothing to free.
    if (segmentID < 0)
        return kXSLSegKeyBadArgument;
    if (m_documentKey == nullptr || m_documentKeyLength <= 0)
        return kXSLSegKeyNoDocumentKey;
    if (m_digester == nullptr)
        return kXSLSegKeyNoDigester;

    char* text = nullptr;
    int textLength = 0;
    const int rc = CXPLBase64().Encode(m_documentKey, m_documentKeyLength, &text, &textLength);
    // Only result 1 is translated to this class's own code; other failures pass through unchanged.
    if (rc != CXPLBase64::kOK)
        return rc == 1 ? kXSLSegKeyEncodeFailed : rc;
    char digits[32];
    const int digitCount = FormatSegmentId(segmentID, digits, sizeof digits);
    if (digitCount < 0) {
        XSLWipe(text, static_cast<size_t>(textLength));
        delete[] text;
        return kXSLSegKeyFormatFailed;
    }
    // The Base64 text of the key, then the digits.
    const size_t total = static_cast<size_t>(textLength) + static_cast<size_t>(digitCount);
    uint8_t* joined = new (std::nothrow) uint8_t[total];
    const int length = m_digester->GetLength();
    uint8_t* out = length > 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(length)] : nullptr;
    int written = -1;
    // A failed allocation or a digest length below 1 skips the digest; written stays -1 and the
    // result is kXSLSegKeyDigestFailed.
    if (joined != nullptr && out != nullptr) {
        std::memcpy(joined, text, static_cast<size_t>(textLength));
        std::memcpy(joined + textLength, digits, static_cast<size_t>(digitCount));
        written = m_digester->Digest(joined, static_cast<int>(total), out, length);
    }
    XSLFreeSecret(joined, total);
    // The Base64 text decodes straight back to the document key, so it is wiped like the key
    // itself.
    XSLWipe(text, static_cast<size_t>(textLength));
    delete[] text;
    if (written < 0 || out == nullptr) {
        XSLFreeSecret(out, length > 0 ? static_cast<size_t>(length) : 0);
        return kXSLSegKeyDigestFailed;
    }
    *key = out;
    *keyLength = written;
    return 0;
}

CXSLSegKeyCalculator* XSLCreateStdSegKeyCalculator(const wchar_t* method)
{
    if (method == nullptr || std::wcscmp(method, L"Standard") != 0)
        return nullptr;
    return new (std::nothrow) CXSLStdSegKeyCalculator();
}
