// Reads arbitrary bytes as a document part and as a page part of a package
// made in memory, each with the schema sets 1.0 and 1.3: the document with
// its page tree, outlines, actions and extension parts, the page with its
// area, content, actions and time lines. Every diagnostic is formatted
// afterwards. The document's table of contents is walked through the kit's
// faces as a reader walks it, and its outline and actions are written for
// every subset and version, read back and written again: the second write
// must give the first one's text.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPage.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLOutlineElem.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const wchar_t kDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kPagePath[] = L"/Doc_1/Pages/Page_1.xml";

// Every operation of an action list through its faces, as a host reads a
// tapped link.
void WalkActionsFaces(IXEKActions* actions)
{
    if (actions == nullptr)
        return;
    actions->GetHighlightMode();
    for (uint32_t i = 0; i < actions->GetActionCount(); ++i) {
        IXEKAction* action = actions->GetAction(i);
        action->GetEvent();
        for (uint32_t a = 0; a < action->GetRegionAreaCount(); ++a) {
            IXEKRegionArea* area = action->GetRegionArea(a);
            __DK_POS start;
            area->GetStartPoint(&start);
            XPLPathSegment segment;
            for (uint32_t k = 0; k <= area->GetSegmentCount(); ++k)
                area->GetSegment(k, &segment);
        }
        for (uint32_t k = 0; k < action->GetOperationCount(); ++k) {
            IXEKActionOp* operation = action->GetOperation(k);
            union {
                XEK_GOTOPARAMS Goto;
                XEK_GOTORPARAMS GotoR;
                XEK_LAUNCHPARAMS Launch;
                XEK_URIPARAMS URI;
            } block{};
            switch (operation->GetType()) {
            case kXPLActionGoto:
            case kXPLActionGotoR:
            case kXPLActionLaunch:
            case kXPLActionURI:
                operation->GetParameters(&block);
                break;
            default:
                break;
            }
        }
    }
}

// The table of contents as a reader builds it: titles, children, and the
// first operation of the first action as a Goto.
void WalkContents(IXEKOutlineElem* entry, int depth)
{
    if (entry == nullptr || depth > 300)
        return;
    entry->GetTitle();
    int32_t argb[4];
    entry->GetTextColor(argb);
    IXEKActions* actions = entry->GetActions();
    if (actions != nullptr && actions->GetActionCount() > 0) {
        IXEKAction* first = actions->GetAction(0);
        if (first->GetOperationCount() > 0 && first->GetOperation(0)->GetType() == kXPLActionGoto) {
            auto* go = static_cast<IXEKActionGoto*>(first->GetOperation(0)->QueryInterface(kXEKIIDActionGoto));
            if (go == nullptr)
                std::abort();
            go->GetDestType();
            go->GetPageNum();
            go->GetPageID();
            go->GetZoom();
            go->GetLeft();
            go->GetTop();
        }
        WalkActionsFaces(actions);
    }
    for (uint32_t i = 0; i < entry->GetChildCount(); ++i)
        WalkContents(entry->GetChild(i), depth + 1);
}

// A document part holding what the document's outline and actions write for
// the subset and version; false when either writer fails.
bool WriteNavigation(CXPLDocument& document, uint32_t subset, int32_t version, std::string& text)
{
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    bool written = true;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        written = writer != nullptr && writer->StartDocument(&options) == 0;
        if (written) {
            writer->StartElement(L"Document", nullptr);
            writer->StartElement(L"CommonData", nullptr);
            writer->StartElement(L"PageArea", nullptr);
            writer->StartElement(L"PhysicalBox", nullptr);
            writer->WriteText(L"0 0 210 297", -1, true);
            writer->EndElement(L"PhysicalBox", nullptr);
            writer->EndElement(L"PageArea", nullptr);
            writer->EndElement(L"CommonData", nullptr);
            writer->StartElement(L"Pages", nullptr);
            writer->StartElement(L"PageSet", nullptr);
            writer->StartAttribute(L"Count");
            writer->WriteInt(0);
            writer->EndAttribute();
            writer->EndElement(L"PageSet", nullptr);
            writer->EndElement(L"Pages", nullptr);
        }
        if (written && document.Outlines != nullptr) {
            auto* editor = static_cast<CXPLOutlinesEditor*>(document.Outlines->GetEditor());
            if (editor != nullptr && editor->HasEntries()) {
                writer->StartElement(L"Outlines", nullptr);
                written = editor->WriteEntries(writer.get(), subset, version) == 0;
                writer->EndElement(L"Outlines", nullptr);
            }
        }
        if (written && document.Actions != nullptr) {
            auto* editor = static_cast<CXPLActionsEditor*>(document.Actions->GetEditor());
            if (editor != nullptr && editor->ContainsOperation(subset, version)) {
                writer->StartElement(L"Actions", nullptr);
                written = editor->Write(writer.get(), subset, version) == 0;
                writer->EndElement(L"Actions", nullptr);
            }
        }
        if (written) {
            writer->EndElement(L"Document", nullptr);
            writer->EndDocument();
        }
    }
    return druxfuzz::TakeWrittenText(stream, written, text);
}

// Writes, reads back and writes again; the two texts must be the same.
void RoundTripNavigation(CXPLDocument& document, uint32_t subset, int32_t version)
{
    std::string first;
    if (!WriteNavigation(document, subset, version, first))
        return;
    druxfuzz::Package package = druxfuzz::MakePackage(
        {kDocumentPath}, reinterpret_cast<const uint8_t*>(first.data()), first.size());
    if (package == nullptr)
        return;
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(version, subset);
    CXPLDocument reread(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    if (reread.Load() != 0)
        return;
    std::string second;
    if (!WriteNavigation(reread, subset, version, second) || second != first)
        std::abort();
}

void ReadBoth(druxns::IEosContainer* package, int32_t version)
{
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package);
    context->SetVersion(version, 16);
    context->ParseLog.Enable(true);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    if (document.Load() == 0) {
        if (IXEKOutlines* outlines = document.GetOutlines())
            WalkContents(static_cast<IXEKOutlineElem*>(outlines->QueryInterface(kXEKIIDOutlineElem)), 0);
        WalkActionsFaces(document.Actions);
        for (uint32_t subset : {1u, 2u, 8u, 16u}) {
            for (int32_t written = 256; written <= 259; ++written)
                RoundTripNavigation(document, subset, written);
        }
    }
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
