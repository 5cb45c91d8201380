// Helpers of the forms tests: a document of an in-memory package that names
// a forms part written by druxgen (with its data parts), the forms part
// text of druxgen's pieces, and the XML an editor writes into memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "DruxGen.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

namespace formstest {

using druxtest::Narrow;

inline std::wstring WideOfText(const CUnicodeString& text)
{
    return std::wstring(text.GetBuffer(), text.GetLength());
}

inline const wchar_t kFormsPath[] = L"/Doc_1/Forms.xml";

// The text of a forms part of druxgen's forms and styles.
inline std::string FormsText(const std::vector<druxgen::FormSpec>& forms, const std::vector<druxgen::Element>& styles)
{
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::ElementPartBytes(druxgen::FormsElement(forms, styles), bytes));
    return std::string(bytes.begin(), bytes.end());
}

// The two forms and two styles most tests start from: "survey" with default
// data and data, "order" with default data only; "plain" and "framed".
inline std::string TwoFormsText()
{
    return FormsText({{L"7", L"survey", L"survey_DefaultData.xml", L"survey_Data.xml", L""},
                      {L"8", L"order", L"order_DefaultData.xml", L"", L""}},
                     {druxgen::ControlStyleElement(L"plain", L"[R #0 #0 #0]", L"[R #F0 #F0 #F0]", L"", L"10"),
                      druxgen::ControlStyleElement(L"framed", L"[R #FF #0 #0]", L"", L"Serif", L"12")});
}

inline const std::pair<const wchar_t*, const char*> kTwoFormsData[] = {
    {L"/Doc_1/survey_DefaultData.xml", "<data><name>default</name></data>"},
    {L"/Doc_1/survey_Data.xml", "<data><name>Ann</name><age>7</age></data>"},
    {L"/Doc_1/order_DefaultData.xml", "<order/>"},
};

// A 1.3 document (or of another version) whose document part names the
// forms part; the parts are put into its package first.
class FormsDocument {
public:
    explicit FormsDocument(const std::string& forms,
                           const std::vector<std::pair<std::wstring, std::string>>& parts = {},
                           int32_t version = kXPLVersion1_3, uint32_t subset = 16)
        : Test(version, subset)
    {
        Test.Package.Put(kFormsPath, forms);
        for (const auto& [path, text] : parts)
            Test.Package.Put(path, text);
        LoadCode = Test.Load(modeltest::DocumentWith("", "", "", "<Forms>Forms.xml</Forms>"));
    }

    CXPLForms* Forms() const { return Test.Document->FormSet; }
    CXPLDocContext& Context() { return Test.Context(); }
    CXPLFormsEditor* Editor() const
    {
        return Forms() != nullptr ? static_cast<CXPLFormsEditor*>(Forms()->GetEditor()) : nullptr;
    }

    modeltest::TestDocument Test;
    int LoadCode = -1;
};

inline std::vector<std::pair<std::wstring, std::string>> TwoFormsParts()
{
    std::vector<std::pair<std::wstring, std::string>> parts;
    for (const auto& [path, text] : kTwoFormsData)
        parts.emplace_back(path, text);
    return parts;
}

// The text a writer left in the memory stream, after its declaration; the
// stream is released.
inline std::string TakeText(IEosStream* stream)
{
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    stream->Open(kEosModeRead);
    ReadEosStreamToBuffer(stream, &bytes, &length);
    std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    delete[] bytes;
    ReleaseEosStream(&stream);
    const size_t start = text.find("?>");
    return start == std::string::npos ? text : text.substr(start + 2);
}

// What a writing step leaves in a memory stream: `write` gets an XML writer
// whose base folder is the document's (its document and root already
// started when `element` is given).
template <typename Write>
std::string Written(Write write, int* code = nullptr, const wchar_t* element = L"Unit")
{
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    int rc = -1;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        writer->StartDocument(&options);
        if (element != nullptr)
            writer->StartElement(element, nullptr);
        rc = write(writer.get());
        if (element != nullptr)
            writer->EndElement(element, nullptr);
        writer->EndDocument();
    }
    if (code != nullptr)
        *code = rc;
    return TakeText(stream);
}

// The forms part as the forms editor writes it, after the declaration.
inline std::string FormsPartXML(CXPLForms* forms, int* code = nullptr)
{
    auto* editor = static_cast<CXPLFormsEditor*>(forms->GetWritingEditor());
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    const int rc = editor->WriteXML(stream);
    if (code != nullptr)
        *code = rc;
    return TakeText(stream);
}

inline std::wstring Wide(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring(L"(null)");
}

inline bool Has(const std::vector<int64_t>& codes, int64_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace formstest
