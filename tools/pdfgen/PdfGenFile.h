// A file operation over bytes in memory and the opening of a document's
// file parser over any file operation, as the tests, the fuzz target, the
// benchmark and pdfkit-dump need them.
#pragma once

#include "pdf/parser/DPKCBFileOP.h"

#include <cstdint>
#include <memory>
#include <string>

class CPDFFileStream;
class CPDFParser;

namespace pdfgen {

// Reads (and writes) a byte string as a file; not reference counted.
class MemoryFile : public IDPKCBFileOP {
public:
    explicit MemoryFile(std::string bytes) : m_bytes(std::move(bytes)) {}

    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    int32_t GetSize() override { return static_cast<int32_t>(m_bytes.size()); }
    int32_t Seek(int32_t offset, int32_t origin) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* bytes, int32_t count) override;
    int32_t Close() override { return 0; }
    int32_t Reserved1() override { return 1; }
    int32_t Reserved2() override { return 0; }
    int32_t SetMode(int32_t) override { return 1; }
    int32_t Reserved3() override { return 0; }
    void Reserved4() override {}
    int32_t WriteAlt(const void* bytes, int32_t count) override { return Write(bytes, count); }
    void Reserved5() override {}
    void GetPath(wchar_t* destination) override { destination[0] = 0; }
    void SetPath(const wchar_t*) override {}

    const std::string& Bytes() const { return m_bytes; }
    // Seeks and reads made so far.
    int64_t Seeks() const { return m_seeks; }

private:
    std::string m_bytes;
    int64_t m_position = 0;
    int64_t m_seeks = 0;
};

// A document's file structure opened the way the document does it: the
// header found in the first 1024 bytes, the whole-file stream moved to it,
// and a parser over that stream. The file operation must outlive it.
class OpenedDocument {
public:
    explicit OpenedDocument(IDPKCBFileOP* file, bool cacheStreams = true);
    ~OpenedDocument();
    OpenedDocument(const OpenedDocument&) = delete;
    OpenedDocument& operator=(const OpenedDocument&) = delete;

    // Null when the file has no header.
    CPDFParser* Parser() const { return m_parser.get(); }
    CPDFFileStream* Stream() const { return m_stream; }
    int32_t HeaderPosition() const { return m_header; }

private:
    int32_t m_header = -1;
    CPDFFileStream* m_stream = nullptr;
    std::unique_ptr<CPDFParser> m_parser;
};

// A document over bytes held in memory.
class MemoryDocument {
public:
    explicit MemoryDocument(std::string bytes, bool cacheStreams = true)
        : m_file(std::move(bytes)), m_document(&m_file, cacheStreams)
    {
    }
    CPDFParser* Parser() const { return m_document.Parser(); }
    CPDFFileStream* Stream() const { return m_document.Stream(); }
    MemoryFile& File() { return m_file; }

private:
    MemoryFile m_file;
    OpenedDocument m_document;
};

}  // namespace pdfgen
