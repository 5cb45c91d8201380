// The binary-XML codec object and its C entry points.
//
// A codec holds one schema handle and a conversion buffer; it turns XML text
// into the binary form with that schema and replays a binary document to a
// writer. Codecs are used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

class CSXCLibStream;
class CSXCSchema;
class CSXCZipBuffer;
class CXMLWriter;

class CSXCCodec {
public:
    CSXCCodec();
    // Destroys the schema handle; the cached definition stays.
    ~CSXCCodec();
    CSXCCodec(const CSXCCodec&) = delete;
    CSXCCodec& operator=(const CSXCCodec&) = delete;

    // Replace the schema handle by one loaded from a file (the file stream's
    // open error propagates) or a codec stream; null does nothing. True when
    // the schema was loaded and checked.
    bool LoadSchema(const wchar_t* path);
    bool LoadSchemaStream(CSXCLibStream* stream);
    // Replaces the handle by one attached to a cached schema; true when the
    // identifier is cached (the new handle exists in either case).
    bool AttachSchema(const uint8_t identifier[16]);
    // Replaces the handle by a copy of an already loaded one (its
    // definition is shared); true when that handle holds a definition.
    bool UseSchema(const CSXCSchema& schema);
    // Null until a schema was loaded or attached.
    CSXCSchema* GetSchema() const { return m_schema; }
    // True when the handle holds a definition.
    bool HasSchema() const;

    // Encoding. False when an argument or the schema is missing, or the
    // document does not follow the schema.
    bool CompressFile(const wchar_t* xmlPath, const wchar_t* sxcPath);
    // On success *out receives a new memory writer holding the stream; the
    // caller owns it. A length of 0 fails.
    bool CompressBuffer(const uint8_t* xml, int64_t length, CSXCZipBuffer** out);

    // Decoding. The file is opened read-only (raising the file stream's
    // open error). False when the stream, the writer or the schema is
    // missing, the header or a section is damaged, a value runs past the end
    // of its container, or the replay exceeds its limits.
    bool DecompressFile(const wchar_t* sxcPath, CXMLWriter* writer);
    bool Decompress(CSXCLibStream* stream, CXMLWriter* writer);

    // Bounds of one replay: schema nodes visited, and characters of names
    // and text handed to the writer. A replay that would go beyond either
    // fails. Defaults: kDefaultReplayNodes and kDefaultReplayCharacters.
    void SetReplayLimits(uint64_t nodes, uint64_t characters);

    static constexpr uint64_t kDefaultReplayNodes = uint64_t(1) << 25;
    static constexpr uint64_t kDefaultReplayCharacters = uint64_t(1) << 28;
    // Deepest nesting of elements and groups a document may have.
    static constexpr int kMaxDepth = 1024;

private:
    bool Compress(const uint8_t* xml, int64_t length, const wchar_t* xmlPath, const wchar_t* sxcPath,
                  CSXCZipBuffer** out);

    CSXCSchema* m_schema = nullptr;
    std::wstring m_conversion;  // text values are widened here; only grows
    uint64_t m_maxNodes = kDefaultReplayNodes;
    uint64_t m_maxCharacters = kDefaultReplayCharacters;
};

// ---- C entry points (non-zero for success unless stated) --------------------

// Makes a codec for the schema file and stores it in *handle. The open
// error of an unreadable schema file propagates (nothing is stored).
int SXCCreateCodec(CSXCCodec** handle, const wchar_t* schemaPath);
// Destroys the codec, if any, and empties the handle.
int SXCDestroyCodec(CSXCCodec** handle);
int SXCCompressFile(CSXCCodec** handle, const wchar_t* xmlPath, const wchar_t* sxcPath);
// On success *out receives a new byte array holding the whole stream (free
// it with SXCFreeBuffer) and *outLength its size; on failure both are left
// alone.
int SXCCompressBuffer(CSXCCodec** handle, const uint8_t* xml, int64_t length, uint8_t** out,
                      int64_t* outLength);
// Decodes the binary file into the XML file, replacing its content. The
// XML file's open error propagates.
int SXCDecompressToXMLFile(CSXCCodec** handle, const wchar_t* sxcPath, const wchar_t* xmlPath);
int SXCFreeBuffer(CSXCCodec** handle, uint8_t* buffer);
// Declared with the schema cache (package/sxc/SXCSchema.h).
void SXCClearSchemaCache();
