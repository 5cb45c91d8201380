// CFileMappingEngine loads a whole resource file into memory.
#pragma once

#include <cstdint>

class CFileMappingEngine {
public:
    // Only this mode is served.
    static constexpr int32_t kMapRead = 1;

    CFileMappingEngine() = default;
    virtual ~CFileMappingEngine() { Unmap(); }
    CFileMappingEngine(const CFileMappingEngine&) = delete;
    CFileMappingEngine& operator=(const CFileMappingEngine&) = delete;

    // Reads the whole file (a multibyte path) into a new byte array owned by
    // the engine and answers it; null for another mode, a file that cannot be
    // opened or measured, or one of 4 GB or more. A file shorter than its
    // measured length leaves the rest of the array zero.
    const uint8_t* MapFile(const char* path, int32_t mode);
    void Unmap();
    uint32_t GetLength() const { return m_length; }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
};
