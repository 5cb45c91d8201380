/*
 * Serves a byte string through the kit's file interface and opens a parser over such a file.
 * MemoryFile keeps one position that seeks, reads and writes share, and it stays between 0 and the
 * size. OpenedDocument goes from header to stream to parser, and takes them down in reverse.
 */
#include "PdfGenFile.h"

#include "pdf/parser/PDFFileStream.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cstring>

namespace pdfgen {

int32_t MemoryFile::Seek(int32_t offset, int32_t origin)
{
    ++m_seeks;
    int64_t base = 0;
    if (origin == kDPKSeekCurrent)
        base = m_position;
    else if (origin == kDPKSeekEnd)
        base = static_cast<int64_t>(m_bytes.size());
    else if (origin != kDPKSeekStart)
        return 0;
    // With 10 bytes, seeking 5 past the end lands on 10, so a later write appends and leaves no
    // gap.
    m_position = std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(m_bytes.size()));
    return static_cast<int32_t>(m_position);
}

int32_t MemoryFile::Read(void* buffer, int32_t count)
{
    if (!buffer || count <= 0)
        return 0;
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(m_bytes.size()) - m_position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return static_cast<int32_t>(n);
}

int32_t MemoryFile::Write(const void* bytes, int32_t count)
{
    if (!bytes || count <= 0)
        return 0;
    if (m_position + count > static_cast<int64_t>(m_bytes.size()))
        m_bytes.resize(static_cast<size_t>(m_position + count));
    std::memcpy(m_bytes.data() + m_position, bytes, static_cast<size_t>(count));
    m_position += count;
    return count;
}

OpenedDocument::OpenedDocument(IDPKCBFileOP* file, bool cacheStreams)
{
    m_header = PDFFindHeader(file);
    if (m_header < 0)
        return;
    m_stream = CPDFFileStream::CreateForFile(file);
    m_stream->AddRef();
    m_stream->MoveStart(m_header);
    m_parser = std::make_unique<CPDFParser>(m_stream, cacheStreams);
}

OpenedDocument::~OpenedDocument()
{
    // The parser works over the stream and, as a member, would otherwise outlive this body, so it
    // goes before the stream's reference is dropped.
    m_parser.reset();
    if (m_stream)
        m_stream->Release();
}

}  // namespace pdfgen
