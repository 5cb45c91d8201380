// Reads arbitrary bytes as a resource part of a package made in memory,
// with the schema sets 1.0 and 1.3: every unit kind with its end checks,
// and composite units whose own resource parts name the same bytes again
// under a second path. Lookups of a few IDs run on what was read, and
// every diagnostic is formatted afterwards.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/schema/SchemaBuilder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const wchar_t kDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kResourcePath[] = L"/Doc_1/Res/R.xml";
const wchar_t kOtherPath[] = L"/Doc_1/Res/S.xml";

void Read(druxns::IEosContainer* package, int32_t version)
{
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package);
    context->SetVersion(version, 16);
    context->ParseLog.Enable(true);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    {
        CXPLSingleResource resource(&document, CUnicodeString(kResourcePath), nullptr);
        resource.LoadPart();
        for (int64_t id = 0; id < 4; ++id)
            resource.FindUnit(id, 0);
        std::vector<CUnicodeString> paths;
        resource.CollectPartPaths(paths);
    }
    druxfuzz::FormatDiagnostics(context->ParseLog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    druxfuzz::Package package = druxfuzz::MakePackage({kResourcePath, kOtherPath}, data, size);
    if (package == nullptr)
        return 0;
    Read(package.get(), kXPLVersion1_0);
    Read(package.get(), kXPLVersion1_3);
    return 0;
}
