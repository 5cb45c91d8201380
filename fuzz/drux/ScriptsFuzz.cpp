// Reads arbitrary bytes as the "Scripts" collection of a resource part (the
// bytes stand between the part's opening "<Res BaseLoc="."><Scripts>" and
// its closing "</Scripts></Res>") with the schema sets 1.2 and 1.3, and
// writes every script read back through its editor at 1.2: the written part
// is read again and written once more, and the two texts must be the same.
// The kit face of each script answers for every include index, and the
// editor moves and removes includes of what was read.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLScript.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kScriptsDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kScriptsPartPath[] = L"/Doc_1/Res/R.xml";
const wchar_t kScriptsWrittenPath[] = L"/Doc_1/Res/W.xml";

std::vector<CXPLScript*> ScriptsOf(CXPLSingleResource& resource)
{
    std::vector<CXPLScript*> scripts;
    if (resource.Collections == nullptr)
        return scripts;
    for (CXPLBaseUnitCollection* collection : *resource.Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        for (CXPLBaseUnit* unit : *collection->Units) {
            if (unit != nullptr && unit->GetUnitKind() == kXPLUnitScript)
                scripts.push_back(static_cast<CXPLScript*>(unit));
        }
    }
    return scripts;
}

// The scripts written as one resource part; false when there are none or a
// write fails.
bool WriteScripts(const std::vector<CXPLScript*>& scripts, std::string& text)
{
    if (scripts.empty())
        return false;
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    bool written = true;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/Res/")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        written = writer != nullptr && writer->StartDocument(&options) == 0;
        if (written) {
            writer->StartElement(L"Res", nullptr);
            writer->StartAttribute(L"BaseLoc");
            writer->WriteText(L".", -1, true);
            writer->EndAttribute();
            writer->StartElement(L"Scripts", nullptr);
        }
        for (CXPLScript* script : scripts) {
            auto* editor = written ? static_cast<CXPLScriptEditor*>(script->GetEditor()) : nullptr;
            if (editor == nullptr) {
                written = false;
                break;
            }
            writer->StartElement(L"Script", nullptr);
            written = editor->Write(writer.get(), 16, kXPLVersion1_2) == 0;
            writer->EndElement(L"Script", nullptr);
            if (!written)
                break;
        }
        if (written) {
            writer->EndElement(L"Scripts", nullptr);
            writer->EndElement(L"Res", nullptr);
            writer->EndDocument();
        }
    }
    return druxfuzz::TakeWrittenText(stream, written, text);
}

// The resource part of the package at the path, read at the version.
struct ReadPart {
    ReadPart(druxns::IEosContainer* package, const wchar_t* path, int32_t version)
        : Context(new CXPLDocContext(CUnicodeString(L"")))
    {
        Context->SetContainer(package);
        Context->SetVersion(version, 16);
        Context->ParseLog.Enable(true);
        // The document takes over the context.
        Document = std::make_unique<CXPLDocument>(Context, CUnicodeString(kScriptsDocumentPath), 0, nullptr, nullptr);
        Resource = std::make_unique<CXPLSingleResource>(Document.get(), CUnicodeString(path), nullptr);
        Resource->LoadPart();
    }
    ~ReadPart()
    {
        Resource.reset();
        druxfuzz::FormatDiagnostics(Context->ParseLog);
    }

    CXPLDocContext* Context;
    std::unique_ptr<CXPLDocument> Document;
    std::unique_ptr<CXPLSingleResource> Resource;
};

void RoundTrip(druxns::IEosContainer* package, int32_t version)
{
    ReadPart read(package, kScriptsPartPath, version);
    const std::vector<CXPLScript*> scripts = ScriptsOf(*read.Resource);
    for (CXPLScript* script : scripts) {
        IXEKScript* face = static_cast<IXEKScript*>(script->QueryInterface(kXEKIIDScript));
        if (face == nullptr)
            std::abort();
        face->GetCode();
        const uint32_t count = face->GetIncludeCount();
        for (uint32_t i = 0; i <= count; ++i) {
            int64_t id = 0;
            if ((face->GetInclude(i, &id) == 0) != (i < count))
                std::abort();
        }
    }
    std::string first;
    if (!WriteScripts(scripts, first))
        return;
    druxfuzz::Package written = druxfuzz::MakePackage(
        {kScriptsWrittenPath}, reinterpret_cast<const uint8_t*>(first.data()), first.size());
    if (written == nullptr)
        return;
    {
        ReadPart again(written.get(), kScriptsWrittenPath, kXPLVersion1_2);
        std::string second;
        if (!WriteScripts(ScriptsOf(*again.Resource), second) || second != first)
            std::abort();
    }
    // Edits of what was read: every include moved to the front and the
    // last one removed, as an editor's user would.
    for (CXPLScript* script : scripts) {
        auto* editor = static_cast<CXPLScriptEditor*>(script->GetEditor());
        const uint32_t count = script->GetIncludeCount();
        for (uint32_t i = 1; i < count; ++i)
            editor->MoveInclude(i, 0);
        if (count > 0 && editor->RemoveInclude(count - 1) != 0)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const char kOpen[] = "<Res BaseLoc=\".\"><Scripts>";
    static const char kClose[] = "</Scripts></Res>";
    std::string part(kOpen);
    part.append(reinterpret_cast<const char*>(data), size);
    part.append(kClose);
    druxfuzz::Package package =
        druxfuzz::MakePackage({kScriptsPartPath}, reinterpret_cast<const uint8_t*>(part.data()), part.size());
    if (package == nullptr)
        return 0;
    RoundTrip(package.get(), kXPLVersion1_2);
    RoundTrip(package.get(), kXPLVersion1_3);
    return 0;
}
