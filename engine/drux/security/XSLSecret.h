// Key material of the security model: keys, passwords and password keys
// are wiped before their memory is given back, so that none of them lingers
// in freed memory, and they are never logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string.h>

#include <new>

// Overwrites the bytes with zeros in a way the compiler keeps.
inline void XSLWipe(void* bytes, size_t length)
{
    if (bytes != nullptr && length > 0)
        explicit_bzero(bytes, length);
}

// Wipes, then frees a buffer made with new[]; length is the buffer's size.
inline void XSLFreeSecret(uint8_t* bytes, size_t length)
{
    XSLWipe(bytes, length);
    delete[] bytes;
}

// One buffer of secret bytes, owned, wiped when replaced or destroyed.
class CXSLSecret {
public:
    CXSLSecret() = default;
    ~CXSLSecret() { Reset(); }
    CXSLSecret(const CXSLSecret&) = delete;
    CXSLSecret& operator=(const CXSLSecret&) = delete;
    CXSLSecret(CXSLSecret&& other) noexcept : m_bytes(other.m_bytes), m_length(other.m_length)
    {
        other.m_bytes = nullptr;
        other.m_length = 0;
    }
    CXSLSecret& operator=(CXSLSecret&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_bytes = other.m_bytes;
            m_length = other.m_length;
            other.m_bytes = nullptr;
            other.m_length = 0;
        }
        return *this;
    }

    // Takes a buffer made with new[] and holding at least length bytes; the
    // bytes held before are wiped and freed.
    void Adopt(uint8_t* bytes, int32_t length)
    {
        Reset();
        m_bytes = bytes;
        m_length = bytes != nullptr && length > 0 ? length : 0;
    }
    // Holds a copy of the bytes (nothing for a null or empty buffer). False
    // when the copy cannot be made; the previous bytes are gone either way.
    bool Assign(const uint8_t* bytes, int32_t length)
    {
        Reset();
        if (bytes == nullptr || length <= 0)
            return true;
        uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
        if (copy == nullptr)
            return false;
        std::memcpy(copy, bytes, static_cast<size_t>(length));
        m_bytes = copy;
        m_length = length;
        return true;
    }
    // Hands the buffer to the caller, who then wipes and frees it.
    uint8_t* Release()
    {
        uint8_t* bytes = m_bytes;
        m_bytes = nullptr;
        m_length = 0;
        return bytes;
    }
    void Reset()
    {
        XSLFreeSecret(m_bytes, static_cast<size_t>(m_length));
        m_bytes = nullptr;
        m_length = 0;
    }

    const uint8_t* Data() const { return m_bytes; }
    int32_t Length() const { return m_length; }
    bool Empty() const { return m_bytes == nullptr || m_length == 0; }

private:
    uint8_t* m_bytes = nullptr;
    int32_t m_length = 0;
};
