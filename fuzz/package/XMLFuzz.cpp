// Drives the SAX reader and the DOM over arbitrary bytes. What the reader
// accepted is written out again through the engine's XML writer and read
// back, and what the DOM loaded is saved and loaded again: in both cases the
// second reading must give the same document as the first. A mismatch traps.
#include "foundation/EosMemoryStream.h"
#include "package/xml/SAXReader.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

class CountingHandler : public CEosXMLSAXContentHandler {
public:
    int StartElement(const wchar_t* name) override {
        ++elements;
        // Refuse some elements so the skipping path runs too.
        return name[0] == L's' ? 1 : 0;
    }
    int Characters(const XMLSAXValue& value) override { return value.text[0] == 0; }
    long elements = 0;
};

// The events of a parse, in order, as kind and text.
struct Event {
    char kind;  // 's' start, 'a' attribute name, 'v' attribute value, 't' text, 'e' end
    std::wstring text;
    bool operator==(const Event& other) const { return kind == other.kind && text == other.text; }
};

class Recorder : public CEosXMLSAXContentHandler {
public:
    int StartElement(const wchar_t* name) override {
        events.push_back({'s', name});
        return 0;
    }
    int Attribute(const wchar_t* name, const XMLSAXValue& value) override {
        events.push_back({'a', name});
        events.push_back({'v', value.type == XMLSAXValue::kText ? value.text : L"?"});
        return 0;
    }
    int Characters(const XMLSAXValue& value) override {
        events.push_back({'t', value.type == XMLSAXValue::kText ? value.text : L"?"});
        return 0;
    }
    int EndElement(const wchar_t* name) override {
        events.push_back({'e', name});
        return 0;
    }
    std::vector<Event> events;
};

std::vector<Event> Read(const uint8_t* bytes, size_t size, bool* accepted)
{
    Recorder recorder;
    CExpatSAXReader reader;
    reader.SetContentHandler(&recorder);
    *accepted = reader.ParseBuffer(bytes, static_cast<uint32_t>(size)) == 0;
    return recorder.events;
}

// The events written as a document by the engine's writer; empty when the
// writer refuses them.
std::vector<uint8_t> Write(const std::vector<Event>& events, uint32_t encoding)
{
    std::vector<uint8_t> bytes;
    CEosDynamicMemoryStream stream;
    IEosXMLSAXWriter* writer = CreateXMLSAXStreamWriter(&stream, CUnicodeString());
    if (!writer)
        return bytes;
    EosXMLWriterOptions options;
    options.encoding = encoding;
    bool ok = writer->StartDocument(&options) == 0;
    for (size_t i = 0; ok && i < events.size(); ++i) {
        const Event& event = events[i];
        switch (event.kind) {
        case 's':
            ok = writer->StartElement(event.text.c_str(), nullptr) == 0;
            break;
        case 'a':
            ok = writer->StartAttribute(event.text.c_str()) == 0;
            break;
        case 'v':
            ok = writer->WriteString(CUnicodeString(event.text.c_str())) == 0 && writer->EndAttribute() == 0;
            break;
        case 't':
            ok = writer->WriteString(CUnicodeString(event.text.c_str())) == 0;
            break;
        default:
            ok = writer->EndElement(event.text.c_str(), nullptr) == 0;
            break;
        }
    }
    ok = ok && writer->EndDocument() == 0;
    delete writer;
    if (!ok || stream.Open(kEosModeRead) != kEosOK)
        return bytes;
    bytes.resize(static_cast<size_t>(stream.GetLength()));
    int64_t got = 0;
    if (!bytes.empty() && stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()), &got) != kEosOK)
        got = 0;
    bytes.resize(static_cast<size_t>(got));
    stream.Close();
    return bytes;
}

bool IsNameStart(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (u >= 0xC0 && u <= 0xD6) ||
           (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) || (u >= 0x370 && u <= 0x37D) ||
           (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) || (u >= 0x2070 && u <= 0x218F) ||
           (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF) ||
           (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

// The reader hands over the part of a name after its first colon. Names
// that had more than one colon, or whose part after it cannot start a name,
// come out as no name a writer can write; such documents are left out.
bool HasWritableNames(const std::vector<Event>& events)
{
    for (const Event& event : events) {
        if (event.kind == 't' || event.kind == 'v')
            continue;
        if (event.text.empty() || !IsNameStart(event.text[0]) || event.text.find(L':') != std::wstring::npos)
            return false;
    }
    return true;
}

// The document the reader accepted, written by the engine's writer, reads
// back as the same document.
void CheckWriterRoundTrip(const uint8_t* data, size_t size)
{
    bool accepted = false;
    const std::vector<Event> events = Read(data, size, &accepted);
    if (!accepted || events.empty() || !HasWritableNames(events))
        return;
    for (uint32_t encoding : {0u, 1u}) {
        const std::vector<uint8_t> written = Write(events, encoding);
        Require(!written.empty());
        Require(Read(written.data(), written.size(), &accepted) == events);
        Require(accepted);
    }
}

// What the DOM loaded is saved, loaded and saved again, giving the same
// bytes. The tree parser also takes markup that is no well-formed XML
// (declarations amid content, unknown markup, a bare ampersand) and keeps it
// as it can; the engine hands the DOM only parts that the reader accepted
// first, so the round trip is required of those alone. Every input still
// goes through loading, saving and reading back.
void CheckDOMRoundTrip(const uint8_t* data, size_t size)
{
    CXMLDOMDocument* doc = CXMLDOMDocument::LoadFromBuffer(data, static_cast<uint32_t>(size));
    if (!doc)
        return;
    bool accepted = false;
    Read(data, size, &accepted);
    for (int encoding : {0, 1}) {
        uint8_t* buffer = nullptr;
        uint32_t length = 0;
        if (!doc->SaveToBuffer(encoding, &buffer, &length))
            continue;
        CXMLDOMDocument* loaded = CXMLDOMDocument::LoadFromBuffer(buffer, length);
        Require(loaded != nullptr || !accepted);
        uint8_t* saved = nullptr;
        uint32_t savedLength = 0;
        if (loaded && loaded->SaveToBuffer(encoding, &saved, &savedLength)) {
            Require(!accepted || (savedLength == length && std::equal(buffer, buffer + length, saved)));
            CXMLDOMDocument::ReleaseBuffer(saved);
        } else {
            Require(!accepted);
        }
        delete loaded;
        CXMLDOMDocument::ReleaseBuffer(buffer);
    }
    CXMLDOMNode root;
    CUnicodeString text;
    if (doc->GetRootElement(&root) == 0) root.GetText(text, true);
    delete doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CountingHandler handler;
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    reader.ParseBuffer(data, static_cast<uint32_t>(size));

    CheckWriterRoundTrip(data, size);
    CheckDOMRoundTrip(data, size);
    return 0;
}
