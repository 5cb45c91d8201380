// The segment key calculator: the key of one encryption segment is the
// digest of the document key's Base64 text followed by the segment ID in
// decimal (no padding, nothing between them), the digest being the one the
// security descriptor names (16 bytes for MD5, 20 for SHA-1, 32 for
// SHA-256).
#pragma once

#include <cstdint>

class CXSLDigester;

// Result codes.
enum : int {
    kXSLSegKeyBadArgument = 5,
    kXSLSegKeyFormatFailed = 2002,
    kXSLSegKeyDigestFailed = 2111,
    kXSLSegKeyNoDocumentKey = 11090095,
    kXSLSegKeyNoDigester = 11090098,
    kXSLSegKeyEncodeFailed = 11090101,
};

class CXSLSegKeyCalculator {
public:
    virtual ~CXSLSegKeyCalculator() = default;
    CXSLSegKeyCalculator(const CXSLSegKeyCalculator&) = delete;
    CXSLSegKeyCalculator& operator=(const CXSLSegKeyCalculator&) = delete;

    // The digester to use (borrowed). The first two arguments are unused.
    // 5 for a null digester.
    virtual int SetDigester(int32_t reserved1, int32_t reserved2, const CXSLDigester* digester) = 0;
    // Replaces the document key by a copy: 5 for null bytes or a length
    // below 1.
    virtual int SetDocumentKey(const uint8_t* key, int32_t length) = 0;
    // The key of the segment in a new[] buffer of the digest's length (the
    // caller wipes and frees it, XSLFreeSecret).
    virtual int CalcSegmentKey(int64_t segmentID, uint8_t** key, int32_t* keyLength) = 0;
    // Writes the ID in decimal with a NUL into the buffer and answers the
    // number of digits; -1 for a negative ID, no buffer, or too little room.
    virtual int FormatSegmentId(int64_t segmentID, char* buffer, int32_t capacity) const = 0;

protected:
    CXSLSegKeyCalculator() = default;
};

class CXSLStdSegKeyCalculator final : public CXSLSegKeyCalculator {
public:
    CXSLStdSegKeyCalculator() = default;
    // Wipes and frees the copy of the document key.
    ~CXSLStdSegKeyCalculator() override;

    int SetDigester(int32_t reserved1, int32_t reserved2, const CXSLDigester* digester) override;
    int SetDocumentKey(const uint8_t* key, int32_t length) override;
    int CalcSegmentKey(int64_t segmentID, uint8_t** key, int32_t* keyLength) override;
    int FormatSegmentId(int64_t segmentID, char* buffer, int32_t capacity) const override;

private:
    uint8_t* m_documentKey = nullptr;
    int32_t m_documentKeyLength = 0;
    const CXSLDigester* m_digester = nullptr;  // borrowed
};

// A new calculator for the method name: "Standard" (exactly) gives the
// standard one; any other name, null included, gives null. The caller
// deletes it.
CXSLSegKeyCalculator* XSLCreateStdSegKeyCalculator(const wchar_t* method);
