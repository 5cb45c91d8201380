// The memory and file decoder streams.
#include "render/DecoderStream.h"

#include <algorithm>
#include <cstring>

// Serves reads, skips and length queries through one Read call, over memory or a stdio file. A
// null buffer turns the read into a skip limited to the bytes left, or, with size 0, into a length
// query that leaves the position alone. The file stream moves to the end to learn its length and
// then seeks back.
size_t CMemoryDecoderStream::Read(void* buffer, size_t size) {
    size_t left = m_length - m_position;
    if (!buffer) {
        if (size == 0) return m_length;
        size_t n = std::min(size, left);
        m_position += n;
        return n;
    }
    size_t n = std::min(size, left);
    if (n) std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

CFileDecoderStream::CFileDecoderStream(const char* path) {
    if (path && *path) m_file = std::fopen(path, "rb");
}

CFileDecoderStream::~CFileDecoderStream() {
    if (m_file) std::fclose(m_file);
}

bool CFileDecoderStream::Rewind() { return m_file && std::fseek(m_file, 0, SEEK_SET) == 0; }

size_t CFileDecoderStream::Read(void* buffer, size_t size) {
    if (!m_file) return 0;
    if (!buffer) {
        long here = std::ftell(m_file);
        if (here < 0 || std::fseek(m_file, 0, SEEK_END) != 0) return 0;
        long end = std::ftell(m_file);
        if (end < 0) return 0;
        if (size == 0) {
            std::fseek(m_file, here, SEEK_SET);
            return static_cast<size_t>(end);
        }
        // With end 100 and here 90, a skip of 25 gives 10.
        size_t n = std::min<size_t>(size, static_cast<size_t>(end - std::min(end, here)));
        std::fseek(m_file, here + static_cast<long>(n), SEEK_SET);
        return n;
    }
    return std::fread(buffer, 1, size, m_file);
}
