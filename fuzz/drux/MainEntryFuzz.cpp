// Reads arbitrary bytes as a package's main entry "/__main.xml": the entry is
// stored in a package made in memory, probed and read through the document
// context, its bodies' security is asked for, and when it was read it is
// written back and the written text is read again. Every diagnostic is
// formatted afterwards.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "foundation/EosStream.h"
#include "package/xml/SAXReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Writes the entry back and reads the written text with the same tree.
void WriteAndReadAgain(CXPLMainEntry& entry, CXPLDocContext& context)
{
    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    IEosStream* stream = nullptr;
    if (editor == nullptr || CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != 0)
        return;
    if (editor->WriteMainEntry(stream, entry.Version, static_cast<uint32_t>(entry.SubsetType), false) == 0 &&
        stream->Open(kEosModeRead) == 0 && context.SchemaSet != nullptr) {
        CXPLMainEntry again;
        again.Context = &context;
        CXPLParserSAXHandler handler(context.SchemaSet->GetMainEntrySchema(), &again, &context.ParseLog);
        CExpatSAXReader reader;
        reader.SetContentHandler(&handler);
        reader.SetErrorHandler(&handler);
        reader.ParseStream(stream);
    }
    ReleaseEosStream(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    druxfuzz::Package package = druxfuzz::MakePackage({kXPLMainEntryPath}, data, size);
    if (package == nullptr)
        return 0;

    {
        CXPLDocContext context(CUnicodeString(L""));
        context.SetContainer(package.get());
        context.OpenXMLHelper();
        context.ParseLog.Enable(true);
        CXPLMainEntry entry;
        if (entry.Load(&context) == 0) {
            for (int32_t i = 0; i < entry.GetDocBodyCount(); ++i) {
                entry.GetProtectionState(i);
                entry.GetRevisionTrack(i);
            }
            WriteAndReadAgain(entry, context);
        }
        druxfuzz::FormatDiagnostics(context.ParseLog);
    }
    // Every version and subset a book declares gets a schema set: drop them
    // now and then so that the run stays within its memory.
    XPLSchemaRegistry& registry = XPLSchemaRegistry::Instance();
    if (registry.GetSetCount() > 32)
        registry.Shutdown();
    return 0;
}
