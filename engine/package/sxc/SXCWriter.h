// Receivers of a decoded binary-XML document: the abstract CXMLWriter, the
// writer of XML text into a codec stream, and the writer that turns the
// replay into SAX events for a content handler.
#pragma once

#include <cstdint>
#include <string>

class CSXCLibStream;
class CEosXMLSAXContentHandler;
class CEosXMLSAXErrorHandler;
struct XMLSAXValue;

// An attribute's value is whatever value operation comes between
// StartAttribute and EndAttribute; a value outside an attribute is element
// text.
class CXMLWriter {
public:
    virtual ~CXMLWriter() = default;
    virtual void StartDocument() = 0;
    virtual void EndDocument() = 0;
    virtual void StartElement(const wchar_t* name) = 0;
    virtual void EndElement(const wchar_t* name) = 0;
    virtual void StartAttribute(const wchar_t* name) = 0;
    virtual void EndAttribute() = 0;
    // length in characters, -1 up to the terminator.
    virtual void WriteText(const wchar_t* text, int32_t length) = 0;
    // Bytes in the locale's code page; length -1 up to the zero byte.
    virtual void WriteNarrowText(const char* text, int32_t length) = 0;
    virtual void WriteBool(bool value) = 0;
    virtual void WriteInt(int32_t value) = 0;
    virtual void WriteDouble(double value) = 0;
};

// XML text in UTF-8 without indentation or line breaks; an element without
// content is written as a start tag followed by an end tag. Tabs and line
// breaks in attribute values, and carriage returns in text, are written as
// character references, so a reader gives them back unchanged.
class CTextStreamXMLWriter final : public CXMLWriter {
public:
    // The stream is not owned.
    explicit CTextStreamXMLWriter(CSXCLibStream* output) : m_output(output) {}
    ~CTextStreamXMLWriter() override;

    // Empties the output, then writes <?xml version="1.0" encoding="UTF-8"?>.
    void StartDocument() override;
    // Writes what is pending and flushes the output.
    void EndDocument() override;
    void StartElement(const wchar_t* name) override;
    void EndElement(const wchar_t* name) override;
    void StartAttribute(const wchar_t* name) override;
    void EndAttribute() override;
    void WriteText(const wchar_t* text, int32_t length) override;
    void WriteNarrowText(const char* text, int32_t length) override;
    void WriteBool(bool value) override;
    void WriteInt(int32_t value) override;
    // Six decimals, then trailing zeros and a trailing point removed.
    void WriteDouble(double value) override;

private:
    void CloseStartTag();
    void Put(const char* bytes, size_t count);
    void PutName(const wchar_t* name);
    void FlushPending();

    CSXCLibStream* m_output;
    bool m_startTagOpen = false;
    bool m_inAttribute = false;
    std::string m_pending;  // output gathered before it goes to the stream
};

// Replays the document as the engine's SAX events. A content handler that
// refuses an element (non-zero from its start) receives nothing more of it,
// not even its end.
class CSAXEventXMLWriter final : public CXMLWriter {
public:
    CSAXEventXMLWriter() = default;

    void StartDocument() override;
    void EndDocument() override;
    void StartElement(const wchar_t* name) override;
    void EndElement(const wchar_t* name) override;
    void StartAttribute(const wchar_t* name) override;
    // An attribute whose value never came reaches the handler with an empty
    // text.
    void EndAttribute() override;
    void WriteText(const wchar_t* text, int32_t length) override;
    void WriteNarrowText(const char* text, int32_t length) override;
    void WriteBool(bool value) override;
    void WriteInt(int32_t value) override;
    void WriteDouble(double value) override;

    virtual void SetContentHandler(CEosXMLSAXContentHandler* handler) { m_content = handler; }
    virtual void SetErrorHandler(CEosXMLSAXErrorHandler* handler) { m_error = handler; }
    virtual CEosXMLSAXContentHandler* GetContentHandler() { return m_content; }
    virtual CEosXMLSAXErrorHandler* GetErrorHandler() { return m_error; }

private:
    bool Active() const { return m_content && m_skipDepth < 1; }
    void Deliver(const XMLSAXValue& value);

    CEosXMLSAXContentHandler* m_content = nullptr;  // not owned
    CEosXMLSAXErrorHandler* m_error = nullptr;      // not owned
    int32_t m_skipDepth = 0;
    std::wstring m_attributeName;
    bool m_attributePending = false;
};
