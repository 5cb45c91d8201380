// The engine's SAX reader for binary XML: it replays a binary document to a
// content handler exactly as the text reader delivers the same document.
#pragma once

#include "package/xml/SAXReader.h"

#include <cstdint>

class CSXCCodec;
class CSXCLibStream;
class CSXCSchema;

// Result codes of the reader's call sites.
enum : int {
    kSXCReaderStreamFailed = 20050176,
    kSXCReaderOpenFailed = 20050178,
    kSXCReaderParseFailed = 20050179,
};

class CSXCSAXReader final : public ISAXReader {
public:
    // Loads the schema from a file; the file stream's open error
    // propagates.
    explicit CSXCSAXReader(const wchar_t* schemaPath);
    // Loads the schema from a codec stream (for instance a package's own
    // schema entry).
    explicit CSXCSAXReader(CSXCLibStream* schemaStream);
    // Attaches to a cached schema by its identifier.
    explicit CSXCSAXReader(const uint8_t identifier[16]);
    // Reuses an already loaded schema handle (it is copied; the definition
    // it holds is shared).
    explicit CSXCSAXReader(const CSXCSchema& schema);
    ~CSXCSAXReader() override;
    CSXCSAXReader(const CSXCSAXReader&) = delete;
    CSXCSAXReader& operator=(const CSXCSAXReader&) = delete;

    // The codec's schema handle (null without codec); callers take its
    // identifier so that later parts attach to the cached schema.
    CSXCSchema* GetSchema() const;

    void SetContentHandler(CEosXMLSAXContentHandler* handler) override { m_content = handler; }
    void SetErrorHandler(CEosXMLSAXErrorHandler* handler) override { m_error = handler; }
    CEosXMLSAXContentHandler* GetContentHandler() override { return m_content; }
    CEosXMLSAXErrorHandler* GetErrorHandler() override { return m_error; }
    // A binary file by path: 0 success, 1 failure.
    int ParseFile(const CUnicodeString& path) override;
    // 5 for a missing stream, else the result of ParseSXCStream.
    int ParseStream(IEosStream* stream) override;
    // 0 success, 1 failure.
    int ParseSXCStream(CSXCLibStream* stream) override;
    int ParseBuffer(const uint8_t* bytes, uint32_t length) override;

    // The codec (for its replay limits); null when it could not be made.
    CSXCCodec* GetCodec() const { return m_codec; }

private:
    CEosXMLSAXContentHandler* m_content = nullptr;
    CEosXMLSAXErrorHandler* m_error = nullptr;  // stored, never called
    CSXCCodec* m_codec = nullptr;               // owned
};
