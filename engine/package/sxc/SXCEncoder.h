// Encoding: the expat-driven compressor, the handler that follows the
// schema's content model, the tree of instances whose structure code is
// computed bottom-up, and the per-node value containers.
//
// The parser delivers names and text in UTF-8; names compare with the
// schema's names exactly (a namespace prefix is part of the name).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSXCChunkList;
class CSXCSchema;
struct SXCNode;

// The attribute list handed to a start of element: name/value pairs, with a
// wide copy of each made on first request.
class Attributes {
public:
    explicit Attributes(const char** pairs);
    int GetLength() const { return m_count; }
    // Null beyond the count.
    const char* GetNameUTF8(int index) const;
    const char* GetValueUTF8(int index) const;
    const wchar_t* GetName(int index);
    const wchar_t* GetValue(int index);

private:
    const char** m_pairs;
    int m_count = 0;
    std::vector<std::wstring> m_names;
    std::vector<std::wstring> m_values;
    std::vector<bool> m_widened;
};

// Receiver of the compressor's events (names and text in UTF-8).
class DefaultHandler {
public:
    virtual ~DefaultHandler() = default;
    virtual void Characters(const char* text, int length) {}
    // Never sent by the compressor.
    virtual void IgnorableWhitespace(const char* text, int length) {}
    virtual void StartElement(const char* nameSpace, const char* localName, const char* qualifiedName,
                              Attributes& attributes) {}
    virtual void EndElement(const char* nameSpace, const char* localName, const char* qualifiedName) {}
    virtual void StartDocument() {}
    virtual void EndDocument() {}
};

// Parses XML text with expat (no encoding override, no namespace
// processing) and feeds a handler.
class CXMLExpatCompressor {
public:
    enum { kPieceSize = 0x10000 };

    // The handler is not owned.
    explicit CXMLExpatCompressor(DefaultHandler* handler);
    virtual ~CXMLExpatCompressor();
    CXMLExpatCompressor(const CXMLExpatCompressor&) = delete;
    CXMLExpatCompressor& operator=(const CXMLExpatCompressor&) = delete;

    // 1 when the whole file was parsed; 0 when expat stopped on an error
    // (or without parser or handler); -1 when the file cannot be opened or
    // expat gives no buffer.
    virtual int ParseFile(const char* path);
    // The same over bytes, handed over in pieces of at most 64 KiB.
    virtual int ParseBuffer(const uint8_t* bytes, int64_t length);

private:
    struct Callbacks;
    void* m_parser;
    DefaultHandler* m_handler;
};

// One occurrence of a schema node in the document being encoded.
struct SXCInstance {
    const SXCNode* node = nullptr;
    int32_t firstChild = -1;
    int32_t lastChild = -1;
    int32_t nextSibling = -1;
    int32_t previousSibling = -1;
    std::string code;  // the structure code once closed
};

// The tree of instances, kept as a stack: an instance's descendants always
// lie after it, and instances are freed in the reverse order of their
// creation, so the children of a closing instance are simply dropped from
// the top.
class CSXCStructureBuilder {
public:
    CSXCStructureBuilder();

    // Adds an instance as the last child of the top open instance and makes
    // it the top open instance.
    void Open(const SXCNode* node);
    // Adds a child that is never opened (an attribute).
    void AddLeaf(const SXCNode* node);
    // Computes the top open instance's code, frees its children and pops it.
    void CloseEncode();
    // Unlinks the top open instance from its parent and frees it.
    void CloseDiscard();
    // The root element's instance, or null.
    const SXCInstance* Root() const;
    size_t OpenCount() const { return m_open.size(); }

    // Builds the code of an instance from its children (public for tests).
    void EncodeInstance(int32_t index);

private:
    int32_t Append(const SXCNode* node);

    std::vector<SXCInstance> m_instances;
    std::vector<int32_t> m_open;
    // Marks of the nodes present among the children of the instance whose
    // code is being computed.
    std::vector<uint32_t> m_stamps;
    uint32_t m_stamp = 0;
};

// The value container of each node, made the first time the node asks for
// one; kept in ascending node index order.
class CSXCValueContainers {
public:
    CSXCValueContainers();
    ~CSXCValueContainers();
    CSXCChunkList& Get(const SXCNode& node);
    // Null when the node has no container.
    CSXCChunkList* Find(int32_t index) const;
    size_t Size() const { return m_lists.size(); }
    bool Empty() const { return m_count == 0; }

private:
    std::vector<std::unique_ptr<CSXCChunkList>> m_lists;
    size_t m_count = 0;
};

// Follows the schema's content model with a stack of frames.
class CXMLCompressSAX2Handler : public DefaultHandler {
public:
    CXMLCompressSAX2Handler(const CSXCSchema* schema, CSXCStructureBuilder* builder,
                            CSXCValueContainers* containers);
    ~CXMLCompressSAX2Handler() override;

    void Characters(const char* text, int length) override;
    void StartElement(const char* nameSpace, const char* localName, const char* qualifiedName,
                      Attributes& attributes) override;
    void EndElement(const char* nameSpace, const char* localName, const char* qualifiedName) override;
    void StartDocument() override;
    void EndDocument() override {}

    bool IsStopped() const { return m_stopped; }
    bool IsComplete() const { return m_complete; }

private:
    struct Frame {
        const SXCNode* node = nullptr;  // null for the bottom frame
        const SXCNode* textOwner = nullptr;
        int32_t childIndex = 0;
        int32_t occurrences = 0;
        std::vector<int32_t> members;  // all groups: member indices seen
    };

    // The first refusal of a document goes to the diagnostic hook: what was
    // wrong, followed by the name or text it concerns.
    void Report(const char* what, const char* text);
    void Fail();
    bool FlushPending(bool endOfElement);
    bool Open(const SXCNode* node);
    void OpenLeadingRequiredGroups(const SXCNode* node);
    void Close(bool encode);
    bool FindElement(const char* name);
    bool SearchChildList(const SXCNode* parent, const char* name, size_t frame, size_t start);
    void CountEnded(const SXCNode* ended);
    void StoreValue(const SXCNode& node, const char* text, size_t length);
    void StoreEmpty(const SXCNode& node);
    // The text as a C string, in a buffer the handler reuses.
    const char* TerminatedText(const char* text, size_t length);

    const CSXCSchema* m_schema;
    CSXCStructureBuilder* m_builder;
    CSXCValueContainers* m_containers;
    std::vector<Frame> m_frames;
    std::string m_pending;  // UTF-8 text waiting for its owner
    std::string m_number;   // a number's text while it is read
    bool m_stopped = false;
    bool m_complete = false;
    bool m_reported = false;
};
