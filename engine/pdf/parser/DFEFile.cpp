/*
 * Wraps one C stream, with a null m_file standing for closed. The operations test it before
 * touching the stream, so calls before Open or after a failed one get a plain default answer.
 * Close nulls the pointer, which makes closing twice harmless.
 */
#include "pdf/parser/DFEFile.h"

#include <cstring>

CDFEFile::~CDFEFile() { Close(); }

int32_t CDFEFile::Open(const char* path, const char* mode)
{
    // This comes before the argument check, so even a call with a null path closes the old file.
    Close();
    if (!path || !mode)
        return 0;
    m_file = std::fopen(path, mode);
    return m_file ? 1 : 0;
}

void CDFEFile::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

int32_t CDFEFile::GetChar() { return m_file ? std::fgetc(m_file) : -1; }

int32_t CDFEFile::ReadLine(char* buffer, int32_t size)
{
    if (!buffer || size < 1)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (!m_file)
        return 0;
    int32_t stored = 0;
    // One byte is kept for the terminator; a longer line comes back in pieces over several calls.
    while (stored < size - 1) {
        const int c = std::fgetc(m_file);
        if (c == EOF)
            break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
        if (c == '\r') {
            // CR LF is one line end: the LF is stored when there is room.
            const int next = std::fgetc(m_file);
            // With size 4, "ab" CR LF stores "ab" and the CR; the LF is still consumed, so the
            // next call does not see an empty line.
            if (next == '\n') {
                if (stored < size - 1)
                    buffer[stored++] = '\n';
            } else if (next != EOF) {
                std::ungetc(next, m_file);
            }
            break;
        }
    }
    buffer[stored] = 0;
    return stored;
}

int32_t CDFEFile::Write(const void* bytes, int32_t elementSize, int32_t count)
{
    if (!m_file || !bytes || elementSize <= 0 || count <= 0)
        return 0;
    return static_cast<int32_t>(
        std::fwrite(bytes, static_cast<size_t>(elementSize), static_cast<size_t>(count), m_file));
}

int32_t CDFEFile::Read(void* buffer, int32_t count)
{
    if (!m_file || !buffer || count <= 0)
        return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

int32_t CDFEFile::Seek(int32_t offset, int32_t origin)
{
    return m_file ? std::fseek(m_file, offset, origin) : -1;
}
