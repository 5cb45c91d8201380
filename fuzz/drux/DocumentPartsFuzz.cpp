// Reads arbitrary bytes as a document part and as a page part of a package
// made in memory, each with the schema sets 1.0 and 1.3: the document with
// its page tree, outlines, actions and extension parts, the page with its
// area, content, actions and time lines. Every diagnostic is formatted
// afterwards.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPage.h"
#include "drux/schema/SchemaBuilder.h"

#include <cstddef>
#include <cstdint>

namespace {

const wchar_t kDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kPagePath[] = L"/Doc_1/Pages/Page_1.xml";

void ReadBoth(druxns::IEosContainer* package, int32_t version)
{
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package);
    context->SetVersion(version, 16);
    context->ParseLog.Enable(true);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    document.Load();
    {
        CXPLPage page(1, CUnicodeString(kPagePath));
        page.SetOwner(&document);
        page.Load(1);
    }
    druxfuzz::FormatDiagnostics(context->ParseLog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    druxfuzz::Package package = druxfuzz::MakePackage({kDocumentPath, kPagePath}, data, size);
    if (package == nullptr)
        return 0;
    ReadBoth(package.get(), kXPLVersion1_0);
    ReadBoth(package.get(), kXPLVersion1_3);
    return 0;
}
