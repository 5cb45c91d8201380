// Helpers shared by the XML layer's tests: a recording content handler and
// in-memory streams.
#pragma once

#include "foundation/EosStream.h"
#include "package/xml/SAXReader.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace xmltest {

// Records every event as one line of text.
class RecordingHandler : public CEosXMLSAXContentHandler {
public:
    std::vector<std::wstring> events;
    std::wstring refuse;       // element name whose content is refused
    std::wstring throwOn;      // element name whose start raises an error

    int StartDocument() override {
        events.push_back(L"start-document");
        return 0;
    }
    int Attribute(const wchar_t* name, const XMLSAXValue& value) override {
        events.push_back(std::wstring(L"attr ") + name + L"=" + value.text);
        return 0;
    }
    int StartElement(const wchar_t* name) override {
        if (!throwOn.empty() && throwOn == name) throw std::runtime_error("handler failure");
        events.push_back(std::wstring(L"start ") + name);
        return refuse == name ? 1 : 0;
    }
    int Characters(const XMLSAXValue& value) override {
        events.push_back(std::wstring(L"text ") + value.text);
        return 0;
    }
    int EndElement(const wchar_t* name) override {
        events.push_back(std::wstring(L"end ") + name);
        return 0;
    }
    int EndDocument() override {
        events.push_back(L"end-document");
        return 0;
    }
};

// A growable memory stream, open for writing.
inline IEosStream* NewMemoryStream() {
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK) return nullptr;
    return stream;
}

// A growable memory stream holding bytes, open for reading.
inline IEosStream* StreamOf(const std::string& bytes) {
    IEosStream* stream = NewMemoryStream();
    if (!stream) return nullptr;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->Open(kEosModeRead);
    return stream;
}

// The whole content of a stream.
inline std::string ContentOf(IEosStream* stream) {
    stream->Open(kEosModeRead);
    uint8_t* buffer = nullptr;
    int64_t length = 0;
    if (ReadEosStreamToBuffer(stream, &buffer, &length) != kEosOK) return "<read failed>";
    std::string content(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
    delete[] buffer;
    return content;
}

// Text as UTF-16LE bytes: each character of ASCII text followed by a zero
// byte, or each code unit low byte first.
inline std::string UTF16LE(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

inline std::string UTF16LE(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace xmltest
