// Reading XML as a stream of events: the value record and the handler bases
// that readers call, the reader interface, and the reader of XML text.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <string>

class IEosStream;
class CSXCLibStream;

// A typed value handed to a content handler with attributes and text.
// Inside a schema tree, type 0 carries an object (a node's value) to the
// node's link writer.
struct XMLSAXValue {
    enum : int32_t { kObject = 0, kText = 1, kBool = 2, kInt = 3, kDouble = 4 };
    int32_t type;
    union {
        const wchar_t* text;  // valid during the call only
        bool boolean;
        int32_t integer;
        double number;
        void* object;
    };
};

// Receives the events of a parse. Every base operation does nothing and
// answers 0.
class CEosXMLSAXContentHandler {
public:
    virtual ~CEosXMLSAXContentHandler() = default;
    virtual int StartDocument() { return 0; }
    virtual int Attribute(const wchar_t* name, const XMLSAXValue& value) { return 0; }
    // A non-zero answer refuses the element: the reader then skips its
    // attributes, content and end event.
    virtual int StartElement(const wchar_t* name) { return 0; }
    virtual int Characters(const XMLSAXValue& value) { return 0; }
    virtual int EndElement(const wchar_t* name) { return 0; }
    virtual int EndDocument() { return 0; }
};

// Stored by readers and given back; readers report failures through the
// parse result, not through this handler.
class CEosXMLSAXErrorHandler {
public:
    virtual ~CEosXMLSAXErrorHandler() = default;
};

class ISAXReader {
public:
    virtual ~ISAXReader() = default;
    virtual void SetContentHandler(CEosXMLSAXContentHandler* handler) = 0;
    virtual void SetErrorHandler(CEosXMLSAXErrorHandler* handler) = 0;
    virtual CEosXMLSAXContentHandler* GetContentHandler() = 0;
    virtual CEosXMLSAXErrorHandler* GetErrorHandler() = 0;
    // What the argument names depends on the reader: the text reader takes
    // the document's text itself, the binary reader a file path. 0 or 1.
    virtual int ParseFile(const CUnicodeString& source) = 0;
    // A stream open for reading; a result code.
    virtual int ParseStream(IEosStream* stream) = 0;
    virtual int ParseSXCStream(CSXCLibStream* stream) = 0;
    virtual int ParseBuffer(const uint8_t* bytes, uint32_t length) = 0;
};

// Result codes of the XML layer's call sites.
enum : int {
    kSAXNoParseBuffer = 8,
    kSAXReadFailed = 9990115,
    kSAXBufferStreamFailed = 9990158,
    kSAXBufferOpenFailed = 9990162,
    kSAXBufferParseFailed = 9990163,
};

// The reader of XML text. Names and text reach the handler as 32-bit
// characters, one per code point. A reader parses one document: its parser
// is not reset, so a second parse fails.
class CExpatSAXReader final : public ISAXReader {
public:
    CExpatSAXReader();
    ~CExpatSAXReader() override;
    CExpatSAXReader(const CExpatSAXReader&) = delete;
    CExpatSAXReader& operator=(const CExpatSAXReader&) = delete;

    void SetContentHandler(CEosXMLSAXContentHandler* handler) override { m_content = handler; }
    void SetErrorHandler(CEosXMLSAXErrorHandler* handler) override { m_error = handler; }
    CEosXMLSAXContentHandler* GetContentHandler() override { return m_content; }
    CEosXMLSAXErrorHandler* GetErrorHandler() override { return m_error; }
    // Takes the XML document's text itself (not a path): it is converted to
    // the locale's multibyte encoding and parsed as one final piece.
    // 0 when the document was accepted, 1 otherwise.
    int ParseFile(const CUnicodeString& text) override;
    int ParseStream(IEosStream* stream) override;
    // Binary XML is not read by this reader: 3.
    int ParseSXCStream(CSXCLibStream* stream) override { return 3; }
    int ParseBuffer(const uint8_t* bytes, uint32_t length) override;

private:
    struct Callbacks;
    void OnStartElement(const char* name, const char** attributes);
    void OnEndElement(const char* name);
    void OnCharacters(const char* text, int length);
    void DeliverPendingText();
    void Fail();

    void* m_parser;  // the expat parser
    CEosXMLSAXContentHandler* m_content = nullptr;
    CEosXMLSAXErrorHandler* m_error = nullptr;
    uint32_t m_skipDepth = 0;
    bool m_failed = false;  // a handler raised an error
    CUnicodeString m_elementName;
    std::wstring m_pendingText;  // text collected since the last element event
};
