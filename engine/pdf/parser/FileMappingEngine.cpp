/*
 * Reads a file into one heap buffer that the engine owns until the next MapFile, Unmap or
 * destruction, so a returned pointer dies with any of these.
 */
#include "pdf/parser/FileMappingEngine.h"

#include <cstdio>
#include <new>

const uint8_t* CFileMappingEngine::MapFile(const char* path, int32_t mode)
{
    Unmap();
    if (mode != kMapRead || !path)
        return nullptr;
    FILE* file = std::fopen(path, "r");
    if (!file)
        return nullptr;
    uint8_t* data = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length >= 0 && static_cast<unsigned long>(length) <= UINT32_MAX &&
        std::fseek(file, 0, SEEK_SET) == 0) {
        // The extra byte and the zero fill leave a 0 after the content and give an empty file a
        // non-null result.
        data = new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]();
        if (data) {
            std::fread(data, 1, static_cast<size_t>(length), file);
            m_data = data;
            m_length = static_cast<uint32_t>(length);
        }
    }
    std::fclose(file);
    return data;
}

void CFileMappingEngine::Unmap()
{
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
}
