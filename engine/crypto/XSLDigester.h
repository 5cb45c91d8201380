// Digesters: one digest algorithm over a buffer or a file, written into a
// buffer of the caller. They hold no state, so one digester may serve several
// threads at once. Owners release them with delete.
#pragma once

class CXSLDigester {
public:
    virtual ~CXSLDigester() = default;
    // The digest length in bytes (20, 16 or 32).
    virtual int GetLength() const = 0;
    // Writes the digest of length bytes of data into output and returns the
    // number of bytes written. A null output asks for the digest length only;
    // -1 for null or empty data, a capacity below the digest length, or a
    // failed digest.
    virtual int Digest(const unsigned char* data, int length, unsigned char* output,
                       int capacity) const = 0;
    // The same for the contents of a file named by a NUL-terminated wide path;
    // -1 also for an empty path or a file that cannot be read.
    virtual int DigestFile(const wchar_t* path, unsigned char* output, int capacity) const = 0;

protected:
    CXSLDigester() = default;
    CXSLDigester(const CXSLDigester&) = default;
    CXSLDigester& operator=(const CXSLDigester&) = default;
};

class CXSLSHA1Digester : public CXSLDigester {
public:
    int GetLength() const override;
    int Digest(const unsigned char* data, int length, unsigned char* output, int capacity) const override;
    int DigestFile(const wchar_t* path, unsigned char* output, int capacity) const override;
};

class CXSLMD5Digester : public CXSLDigester {
public:
    int GetLength() const override;
    int Digest(const unsigned char* data, int length, unsigned char* output, int capacity) const override;
    int DigestFile(const wchar_t* path, unsigned char* output, int capacity) const override;
};

class CXSLSHA256Digester : public CXSLDigester {
public:
    int GetLength() const override;
    int Digest(const unsigned char* data, int length, unsigned char* output, int capacity) const override;
    int DigestFile(const wchar_t* path, unsigned char* output, int capacity) const override;
};

// A new digester for the exact (case-sensitive) name "SHA-1", "SHA-256" or
// "MD5"; null for any other name, null included. The caller owns the result.
CXSLDigester* CreateXSLDigester(const wchar_t* name);
