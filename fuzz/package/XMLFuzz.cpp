// Drives the SAX reader and the DOM over arbitrary bytes, and writes back
// whatever the DOM loaded.
#include "package/xml/SAXReader.h"
#include "package/xml/XMLDOM.h"

#include <cstddef>
#include <cstdint>

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CountingHandler handler;
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    reader.ParseBuffer(data, static_cast<uint32_t>(size));

    CXMLDOMDocument* doc = CXMLDOMDocument::LoadFromBuffer(data, static_cast<uint32_t>(size));
    if (doc) {
        for (int encoding : {0, 1}) {
            uint8_t* buffer = nullptr;
            uint32_t length = 0;
            if (doc->SaveToBuffer(encoding, &buffer, &length)) {
                delete CXMLDOMDocument::LoadFromBuffer(buffer, length);
                CXMLDOMDocument::ReleaseBuffer(buffer);
            }
        }
        CXMLDOMNode root;
        CUnicodeString text;
        if (doc->GetRootElement(&root) == 0) root.GetText(text, true);
        delete doc;
    }
    return 0;
}
