// The document editor's saving: the parts that changed (every part when the
// package is written under a new path) in a fixed order, the document part
// last, then the commit of the package.
//
// Nothing here writes the book file: every part goes into the package
// container's pending changes, and only the container's commit (Save)
// touches the file, appending a block or writing a new file beside it that
// replaces it. A save that stops before the commit therefore leaves the book
// as it was; the document stays modified, and the parts written stay
// pending, so that the next save commits them too.
//
// A save that embeds fonts (subset type 1, or fonts marked for embedding)
// does so through a font downloader: every page is gathered (one not loaded
// is loaded for the while), and after the last page the cluster parts are
// written. When such a save fails, or writes the document into another
// package, the fonts and resources the downloader changed are restored, and
// the pages loaded for the while whose resources it changed are written
// again as they were, so that the next save embeds anew.
#include "drux/core/XPLDocumentEditor.h"

#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDRUXFileEditor.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/XPLTemplatePage.h"
#include "drux/text/fonts/XPLFontDownloader.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLModelStream.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSecurityEditor.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The codes of the document part's elements, one per element written.
enum : int {
    kDocXMLStart = 20431841,
    kDocXMLDocument = 20431842,
    kDocXMLCommonData = 20431844,
    kDocXMLDefaultUnit = 20431851,
    kDocXMLMaxUnitID = 20431858,
    kDocXMLPageArea = 20431866,
    kDocXMLPhysicalBox = 20431880,
    kDocXMLApplicationBox = 20431884,
    kDocXMLContentBox = 20431888,
    kDocXMLBleedBox = 20431892,
    kDocXMLPageAreaEnd = 20431896,
    kDocXMLPublicRes = 20431905,
    kDocXMLTemplatePage = 20431920,
    kDocXMLDefaultCS = 20431935,
    kDocXMLReadingMode = 20431950,
    kDocXMLCommonDataEnd = 20431960,
    kDocXMLPages = 20431975,
    kDocXMLOutlines = 20431995,
    kDocXMLForms = 20432010,
    kDocXMLActions = 20432025,
    kDocXMLStructureRoot = 20432045,
    kDocXMLCustomTags = 20432052,
    kDocXMLExtension = 20432060,
    kDocXMLDocumentEnd = 20432070,
};

// Element names of stored parts that name further parts of the same kind of
// data: the forms' data parts and the logical structure's stories and style
// table. A save under a new path copies them as they are stored.
const wchar_t* const kDocSaveCarriedNames[] = {L"FormData", L"DefaultFormData", L"DataSchema", L"StoryRoot",
                                               L"Styles"};

int DocSaveBox(IEosXMLSAXWriter* writer, const wchar_t* name, const __DK_BOX& box, int code)
{
    return XPLWriteElementWith(writer, name, [&] { return writer->WriteBox(&box); }) != 0 ? code : 0;
}

// The text of a path made relative to the writer's base folder.
int DocSavePath(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& path, int code)
{
    return XPLWritePathElement(writer, name, path, code);
}

CXPLPageEditor* DocSavePageEditor(CXPLPage* page)
{
    return page != nullptr ? dynamic_cast<CXPLPageEditor*>(page->GetEditor()) : nullptr;
}

}  // namespace

// ---- The document part ------------------------------------------------------------------

int CXPLDocumentEditor::WriteDocumentXML(IEosStream* stream, uint32_t subset, int32_t version)
{
    if (stream == nullptr)
        return 5;
    CXPLDocument* document = GetDocument();
    CXPLDocContext* context = document->Context;
    if (context == nullptr)
        return kXPLDocSaveWriteNoContext;
    // Paths are written relative to the document part's folder.
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, document->Folder));
    if (writer == nullptr)
        return kXPLDocSaveWriteNoWriter;
    IEosXMLSAXWriter* xml = writer.get();
    EosXMLWriterOptions options;
    options.noBOM = 1;
    if (int rc = xml->StartDocument(&options); rc != 0)
        return EosSiteCode(rc, kDocXMLStart);
    if (int rc = xml->StartElement(L"Document", nullptr); rc != 0)
        return EosSiteCode(rc, kDocXMLDocument);

    // ---- CommonData
    XPL_DOCCOMMONDATA* data = document->CommonData;
    if (data == nullptr)
        return kXPLDocSaveWriteNoCommonData;
    if (int rc = xml->StartElement(L"CommonData", nullptr); rc != 0)
        return EosSiteCode(rc, kDocXMLCommonData);
    if (std::fabs(data->DefaultUnit - 0.1) > 0.0001) {
        CUnicodeString text;
        DoubleToText(text, 5, data->DefaultUnit);
        if (XPLWriteTextElement(xml, L"DefaultUnit", text, kDocXMLDefaultUnit) != 0)
            return kDocXMLDefaultUnit;
    }
    // The highest unit ID; from 1.1 on the temporary IDs handed out since
    // the last save become real ones above it.
    int64_t maxID = context->GetMaxUnitID();
    if (version >= 257 && context->TemporaryIDs < 0) {
        maxID -= context->TemporaryIDs;
        context->CommitTemporaryIDs();
    }
    data->MaxUnitID = static_cast<int32_t>(maxID);
    context->SetMaxUnitID(data->MaxUnitID);
    if (XPLWriteElementWith(xml, L"MaxUnitID", [&] { return xml->WriteLong(data->MaxUnitID); }) != 0)
        return kDocXMLMaxUnitID;

    const __XPL_PAGEAREA& area = data->PageArea;
    if (area.PhysicalBox == nullptr)
        return kXPLDocSaveWriteNoPhysicalBox;
    if (xml->StartElement(L"PageArea", nullptr) != 0)
        return kDocXMLPageArea;
    const __DK_BOX& physical = *area.PhysicalBox;
    if (int rc = DocSaveBox(xml, L"PhysicalBox", physical, kDocXMLPhysicalBox); rc != 0)
        return rc;
    if (int rc = DocSaveBox(xml, L"ApplicationBox", area.ApplicationBox != nullptr ? *area.ApplicationBox : physical,
                            kDocXMLApplicationBox);
        rc != 0)
        return rc;
    if (version < 258 || area.ContentBox != nullptr) {
        if (int rc = DocSaveBox(xml, L"ContentBox", area.ContentBox != nullptr ? *area.ContentBox : physical,
                                kDocXMLContentBox);
            rc != 0)
            return rc;
    }
    if (area.BleedBox != nullptr) {
        if (int rc = DocSaveBox(xml, L"BleedBox", *area.BleedBox, kDocXMLBleedBox); rc != 0)
            return rc;
    }
    if (xml->EndElement(L"PageArea", nullptr) != 0)
        return kDocXMLPageAreaEnd;

    if (document->PublicResources != nullptr) {
        for (const CXPLSingleResource* part : document->PublicResources->Resources) {
            if (part != nullptr && DocSavePath(xml, L"PublicRes", part->PartPath, kDocXMLPublicRes) != 0)
                return kDocXMLPublicRes;
        }
    }
    if (version >= 257 && data->TemplatePages != nullptr) {
        for (CXPLTemplatePage* page : *data->TemplatePages) {
            if (page == nullptr)
                continue;
            if (int rc = CXPLTemplatePageEditor::WriteElement(page, xml, subset, version); rc != 0)
                return EosSiteCode(rc, kDocXMLTemplatePage);
        }
    }
    if (data->DefaultCS != 0 &&
        XPLWriteElementWith(xml, L"DefaultCS", [&] { return xml->WriteLong(data->DefaultCS); }) != 0)
        return kDocXMLDefaultCS;
    if (subset != kXPLSubsetA && version >= 258 && data->PreferredReadingMode != nullptr) {
        const XPL_PREFERREDREADINGMODE& preferred = *data->PreferredReadingMode;
        auto typeName = [](int32_t type) { return type == 1 ? L"Reflow" : L"Fixed"; };
        auto sizeName = [](int32_t size) { return size == 0 ? L"Small" : size == 1 ? L"Medium" : L"Large"; };
        int rc = xml->StartElement(L"PreferredReadingMode", nullptr);
        if (rc == 0)
            rc = XPLWriteAttribute(xml, L"DefaultType", CUnicodeString(typeName(preferred.DefaultType)));
        if (rc == 0 && preferred.ReadingModes != nullptr) {
            for (const XEK_READINGMODE& mode : *preferred.ReadingModes) {
                rc = xml->StartElement(L"ReadingMode", nullptr);
                if (rc == 0)
                    rc = XPLWriteAttribute(xml, L"ScreenSize", CUnicodeString(sizeName(mode.ScreenSize)));
                if (rc == 0)
                    rc = XPLWriteAttribute(xml, L"Type", CUnicodeString(typeName(mode.Type)));
                if (rc == 0)
                    rc = xml->EndElement(L"ReadingMode", nullptr);
                if (rc != 0)
                    break;
            }
        }
        if (rc == 0)
            rc = xml->EndElement(L"PreferredReadingMode", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kDocXMLReadingMode);
    }
    if (xml->EndElement(L"CommonData", nullptr) != 0)
        return kDocXMLCommonDataEnd;

    // ---- Pages, outlines
    if (document->Pages != nullptr) {
        int rc = xml->StartElement(L"Pages", nullptr);
        if (rc == 0)
            rc = document->Pages->Write(xml, static_cast<int32_t>(subset), version);
        if (rc == 0)
            rc = xml->EndElement(L"Pages", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kDocXMLPages);
    }
    if (document->Outlines != nullptr) {
        auto* outlines = dynamic_cast<CXPLOutlinesEditor*>(document->Outlines->GetEditor());
        if (outlines != nullptr && outlines->HasEntries()) {
            int rc = xml->StartElement(L"Outlines", nullptr);
            if (rc == 0)
                rc = outlines->WriteEntries(xml, subset, version);
            if (rc == 0)
                rc = xml->EndElement(L"Outlines", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kDocXMLOutlines);
        }
    }

    // The A subset ends here.
    if (subset != kXPLSubsetA) {
        // Forms the editor made and left empty write no part to name. A 1.0
        // document has no forms: the forms part is not written for it (nor
        // the controls of its resource parts), so the element is left out.
        const bool emptyForms = document->FormSet != nullptr && document->FormSet->GetFormCount() == 0;
        if (subset == kXPLSubsetFull && version >= 257 && !document->Forms.IsEmpty() && !emptyForms &&
            DocSavePath(xml, L"Forms", document->Forms, kDocXMLForms) != 0)
            return kDocXMLForms;
        if (document->Actions != nullptr) {
            auto* actions = dynamic_cast<CXPLActionsEditor*>(document->Actions->GetEditor());
            if (actions != nullptr && actions->ContainsOperation(subset, version)) {
                int rc = xml->StartElement(L"Actions", nullptr);
                if (rc == 0)
                    rc = actions->Write(xml, subset, version);
                if (rc == 0)
                    rc = xml->EndElement(L"Actions", nullptr);
                if (rc != 0)
                    return EosSiteCode(rc, kDocXMLActions);
            }
        }
        if (version >= 257) {
            if (!document->StructureRoot.IsEmpty()) {
                if (DocSavePath(xml, L"StructureRoot", document->StructureRoot, kDocXMLStructureRoot) != 0)
                    return kDocXMLStructureRoot;
            } else if (subset == 8) {
                return kXPLDocSaveWriteNoStructurePath;
            }
        }
        // The custom tags part the book names is kept.
        if (!document->CustomTags.IsEmpty() &&
            DocSavePath(xml, L"CustomTags", document->CustomTags, kDocXMLCustomTags) != 0)
            return kDocXMLCustomTags;
        if (document->Extension != nullptr) {
            int rc = xml->StartElement(L"Extension", nullptr);
            if (rc == 0 && document->Extension->ExtParts != nullptr) {
                for (CXPLExtensionPart* part : *document->Extension->ExtParts) {
                    if (part == nullptr)
                        continue;
                    auto* editor = dynamic_cast<CXPLExtensionPartEditor*>(part->GetEditor());
                    if (editor == nullptr) {
                        rc = 8;
                        break;
                    }
                    rc = xml->StartElement(L"ExtPart", nullptr);
                    if (rc == 0)
                        rc = editor->WriteXML(xml);
                    if (rc == 0)
                        rc = xml->EndElement(L"ExtPart", nullptr);
                    if (rc != 0)
                        break;
                }
            }
            if (rc == 0)
                rc = xml->EndElement(L"Extension", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kDocXMLExtension);
        }
    }
    if (int rc = xml->EndElement(L"Document", nullptr); rc != 0)
        return EosSiteCode(rc, kDocXMLDocumentEnd);
    if (int rc = xml->EndDocument(); rc != 0)
        return EosSiteCode(rc, kXPLDocSaveWriteEnd);
    return 0;
}

int CXPLDocumentEditor::WriteDocumentPart(uint32_t subset, int32_t version)
{
    XPLModelStreamPtr stream = XPLNewModelStream();
    if (stream == nullptr)
        return kXPLDocSavePartStream;
    if (int rc = WriteDocumentXML(stream.get(), subset, version); rc != 0)
        return EosSiteCode(rc, kXPLDocSavePartXML);
    CXPLDocument* document = GetDocument();
    CXPLDocContext* context = document->Context;
    if (context == nullptr)
        return kXPLDocSavePartNoContext;
    const int encoding = subset == kXPLSubsetA ? 2 : 1;
    return EosSiteCode(context->WritePartFromStream(document->PartPath, stream.get(), context->GetSaveCryptInfo(),
                                                    encoding),
                       kXPLDocSavePartWrite);
}

int CXPLDocumentEditor::WriteBackExtensionParts()
{
    CXPLDocument* document = GetDocument();
    if (document->Extension == nullptr || document->Extension->ExtParts == nullptr)
        return 0;
    CXPLDocContext* context = document->Context;
    for (CXPLExtensionPart* part : *document->Extension->ExtParts) {
        if (part == nullptr)
            continue;
        auto* editor = dynamic_cast<CXPLContainerFileEditor*>(part->Data.GetEditor());
        if (editor == nullptr)
            return 8;
        const int rc = editor->WriteBack(context->GetDocumentCryptInfo(), context->GetSaveCryptInfo());
        if (rc != 0)
            return EosSiteCode(rc, kXPLDocSaveExtensionWrite);
    }
    return 0;
}

int CXPLDocumentEditor::DiscardSaveState()
{
    CXPLDocument* document = GetDocument();
    if (document->Context != nullptr && document->Context->RoadMap != nullptr)
        document->Context->RoadMap->Reset();
    for (CXPLPage* page : RemovedPages)
        delete page;
    RemovedPages.clear();
    return 0;
}

void CXPLDocumentEditor::MarkPagePiecesStale()
{
    CXPLDocument* document = GetDocument();
    for (auto& slot : document->m_slots) {
        if (CXPLPageEditor* editor = DocSavePageEditor(slot.Page))
            editor->GetPieceManager();
    }
}

// ---- Saving ----------------------------------------------------------------------------------

int CXPLDocumentEditor::Save(const __XEK_SAVEOPTIONS& options, IXEKSaveProgress* progress)
{
    CXPLDocument* document = GetDocument();
    CXPLDRUXFile* file = document->GetFile();
    int32_t version = 0;
    int32_t subset = 0;
    if (file == nullptr || file->GetVersion(&version, &subset) != 0)
        return kXPLDocEditSaveVersion;
    auto* fileEditor = dynamic_cast<CXPLDRUXFileEditor*>(file->GetEditor());
    if (fileEditor == nullptr)
        return 8;
    // The body names the security part only when this save writes one.
    if (int rc = SyncBodySecurityPath(); rc != 0)
        return rc;
    // The main entry goes first; its failure does not stop the save (the
    // commit then carries the document's parts without it).
    fileEditor->SaveMainEntry();
    const int rc = SaveTo(static_cast<uint32_t>(subset), version, options.Incremental != 0, options.Merge != 0, true,
                          progress);
    if (rc != 0)
        return EosSiteCode(rc, kXPLDocEditSave);
    EndChange();
    return 0;
}

int CXPLDocumentEditor::SaveTo(uint32_t subset, int32_t version, bool incremental, bool merge, bool commit,
                               IXEKSaveProgress* progress)
{
    CXPLDocContext* context = GetDocument()->Context;
    if (context == nullptr)
        return kXPLDocSaveNoContext;
    std::unique_ptr<CXPLFontDownloader> downloader;
    if (subset == kXPLSubsetA || context->EmbedFonts) {
        downloader = std::make_unique<CXPLFontDownloader>(context);
        downloader->EmbedAll = subset == kXPLSubsetA;
    }
    const bool toTarget = context->IsSavingToTarget();
    if (!toTarget)
        m_unfinishedSave = true;
    std::vector<std::unique_ptr<CXPLPage>> gathered;
    const int rc = SaveDocumentParts(subset, version, incremental, merge, commit, progress, downloader.get(), gathered);
    if (rc == 0 && commit && !toTarget)
        m_unfinishedSave = false;
    if (downloader != nullptr) {
        if (rc == 0 && !toTarget) {
            downloader->Keep();
            context->EmbedFonts = false;
        } else {
            downloader->Undo(!toTarget);
            // The pages loaded for the while go back into the package as
            // they were.
            for (const std::unique_ptr<CXPLPage>& page : gathered) {
                if (toTarget || page->Resources == nullptr)
                    continue;
                if (auto* resources = dynamic_cast<CXPLResourceCollectionEditor*>(page->Resources->GetEditor()))
                    resources->SaveAll(subset, version, nullptr);
            }
        }
    }
    return rc;
}

int CXPLDocumentEditor::SaveDocumentParts(uint32_t subset, int32_t version, bool incremental, bool merge,
                                          bool commit, IXEKSaveProgress* progress, CXPLFontDownloader* downloader,
                                          std::vector<std::unique_ptr<CXPLPage>>& gathered)
{
    CXPLDocument* document = GetDocument();
    CXPLDocContext* context = document->Context;
    druxns::IEosContainer* container = context->GetContainer();
    if (container == nullptr)
        return kXPLDocSaveNoContainer;
    const bool toTarget = context->IsSavingToTarget();

    // 2. Unit IDs handed out since the last save make the document part
    // worth writing even when nothing else changed.
    if (!Guard.Begun && !Guard.Modified && document->UnitIDsChanged(version) != 0)
        NotifyChanged();

    // 3. Security: a new or removed protection writes every part again, under
    // the keys of the new descriptor; a protected package is rewritten, so
    // that no earlier block keeps its parts in the clear or under another
    // key, and a signed one appended, as its signatures need the blocks of
    // their revisions. A signed package whose protection keeps its key is
    // appended too: its earlier blocks hold nothing the new key does not
    // open already, and a rewrite would take the signatures' blocks away.
    CXPLSecurity* current = context->Security;
    CXPLSecurity* pending = context->GetSecurity();
    if (pending != nullptr) {
        if (pending != current && (pending->IsProtected() || (current != nullptr && current->IsProtected())))
            context->SetRewriteAll(true);
        if (pending->IsProtected()) {
            CXPLDocInfo* info = document->GetDocInfoObject();
            if (info != nullptr && info->IsDocIDRenewed())
                context->SetRewriteAll(true);
        }
        if (version == 256 && pending != current && (current == nullptr || !current->IsProtected()) &&
            pending->IsProtected() && pending->GetProtectionKind() == 1)
            return kXPLSaveNoPasswordAt256;
        auto* securityEditor = dynamic_cast<CXPLSecurityEditor*>(pending->GetEditor());
        if (securityEditor == nullptr)
            return 8;
        if (securityEditor->IsModified() || context->RewriteAll) {
            // A descriptor read through the package's context writes there:
            // under a new path its part must go into the new package too.
            CXPLDocContext* own = pending->Context;
            const bool redirect = toTarget && own != nullptr && own != context;
            druxns::IEosContainer* ownTarget = redirect ? own->SaveTarget : nullptr;
            const bool ownRewrite = redirect && own->RewriteAll;
            if (redirect) {
                own->SaveTarget = container;
                own->SetRewriteAll(true);
            }
            const int rc = securityEditor->SavePart(static_cast<int32_t>(subset), version);
            if (redirect) {
                own->SaveTarget = ownTarget;
                own->SetRewriteAll(ownRewrite);
            }
            if (rc != 0)
                return EosSiteCode(rc, kXPLDocSaveSecurityPart);
        }
        // (The part is written first: a new password makes the key there.)
        if (!pending->IsProtected()) {
            if (pending->GetSignatureCount() > 0)
                incremental = true;
        } else {
            incremental = pending->GetSignatureCount() > 0 && current != nullptr &&
                          pending->SharesDocumentKey(*current);
        }
    }

    // 4. Under a new path the document part's place is taken at once; the
    // real part replaces it at the end.
    if (toTarget) {
        static const uint8_t kPlaceholder[1] = {0};
        if (int rc = context->WritePartBytes(document->PartPath, kPlaceholder, 1, XPLCryptInfo(), 255); rc != 0)
            return EosSiteCode(rc, kXPLDocSavePlaceholder);
    }

    // 5. Extension data, and the parts the model keeps only as stored.
    if (subset != kXPLSubsetA) {
        if (int rc = WriteBackExtensionParts(); rc != 0)
            return EosSiteCode(rc, kXPLDocSaveExtensions);
    }
    if (context->RewriteAll) {
        if (int rc = CopyStoredParts(subset); rc != 0)
            return rc;
    }

    // 6. Resources.
    if (document->PublicResources != nullptr) {
        if (auto* resources = dynamic_cast<CXPLResourceCollectionEditor*>(document->PublicResources->GetEditor())) {
            if (int rc = resources->Save(subset, version, downloader); rc != 0)
                return EosSiteCode(rc, kXPLDocSaveResources);
        }
    }

    // 7. Template pages.
    XPL_DOCCOMMONDATA* data = document->CommonData;
    if (version >= 257 && data != nullptr && data->TemplatePages != nullptr) {
        for (CXPLTemplatePage* templatePage : *data->TemplatePages) {
            if (templatePage == nullptr)
                continue;
            if (context->RewriteAll || downloader != nullptr) {
                if (int rc = templatePage->LoadPage(document); rc != 0)
                    return EosSiteCode(rc, kXPLDocSaveTemplateLoad);
            }
            if (CXPLPageEditor* editor = DocSavePageEditor(templatePage->Page)) {
                if (int rc = editor->SavePagePart(subset, version, downloader); rc != 0)
                    return EosSiteCode(rc, kXPLDocSaveTemplatePage);
            }
        }
    }

    // The forms part and the form data parts. A target whose subset or
    // version has no forms part (23, 22) leaves them out; the controls keep
    // their bindings.
    if (document->FormSet != nullptr && document->FormSet->GetFormCount() > 0) {
        auto* forms = static_cast<CXPLFormsEditor*>(document->FormSet->GetWritingEditor());
        const int rc = forms->WritePart(subset, version);
        if (rc != 0 && rc != kXPLFormsWriteSubset && rc != kXPLFormsWriteVersion)
            return EosSiteCode(rc, kXPLDocSaveForms);
    }

    // The stored structure, once read and editable: its part and its style
    // table's part, each when it changed. A target whose subset or version
    // has no structure (23, 22) leaves them out, and a structure part that
    // did not read to its end (21460311) stays as the book stores it.
    if (CXPLStructureRoot* structure = document->m_structure.load()) {
        if (auto* editor = dynamic_cast<CXPLStructureRootEditor*>(structure->Editor)) {
            const int rc = editor->Save(subset, version);
            if (rc != 0 && rc != kXPLRootEditSaveKind && rc != kXPLRootEditSaveVersion &&
                rc != kXPLRootEditSaveAutoBuild)
                return EosSiteCode(rc, kXPLDocSaveStructureRoot);
        }
    }

    // 8. Pages, the page count read again after each.
    for (uint32_t i = 1; i <= document->PageCount; ++i) {
        if (progress != nullptr)
            progress->OnPageBegin(document->PageCount, i);
        CXPLPage* loaded = i < document->m_slots.size() ? document->m_slots[i].Page : nullptr;
        // A page that is not loaded is gathered too when fonts are being
        // embedded, since its text may use them.
        const bool gather =
            downloader != nullptr && (downloader->EmbedAll || !downloader->GetFonts().empty());
        if (CXPLPageEditor* editor = DocSavePageEditor(loaded)) {
            if (int rc = editor->SavePagePart(subset, version, downloader); rc != 0)
                return EosSiteCode(rc, kXPLDocSavePage);
        } else if (context->RewriteAll || gather) {
            if (i >= document->PagePaths.size() || document->PagePaths[i].IsEmpty())
                continue;
            auto temporary = std::make_unique<CXPLPage>(static_cast<int32_t>(i), document->PagePaths[i]);
            temporary->SetOwner(document);
            if (int rc = temporary->Load(2); rc != 0) {
                // A page that is only gathered, and cannot be read, draws
                // no text to embed.
                if (!context->RewriteAll)
                    continue;
                return EosSiteCode(rc, kXPLDocSaveTemporaryPageLoad);
            }
            CXPLPageEditor* editor = DocSavePageEditor(temporary.get());
            if (editor == nullptr)
                return 8;
            if (downloader != nullptr)
                downloader->SetScope(temporary.get());
            const int rc = editor->SavePagePart(subset, version, downloader);
            if (downloader != nullptr) {
                downloader->SetScope(nullptr);
                // A page whose fonts the save changed stays until the save
                // is over, so that a failed save can restore them.
                if (downloader->HasChangesIn(temporary.get()))
                    gathered.push_back(std::move(temporary));
            }
            if (rc != 0)
                return EosSiteCode(rc, kXPLDocSaveTemporaryPage);
        }
        if (progress != nullptr) {
            progress->OnPageEnd(document->PageCount, i);
            if (progress->IsCancelled())
                return kXPLSaveCancelled;
        }
    }

    // The cluster parts of the embedded fonts.
    if (downloader != nullptr) {
        if (int rc = downloader->EmbedFonts(); rc != 0)
            return EosSiteCode(rc, kXPLDocSaveFonts);
    }

    // 9. The parts of deleted pages leave the package.
    if (!context->RewriteAll) {
        if (int rc = RemoveDeletedPageParts(container); rc != 0)
            return rc;
    }

    // 11. The document part.
    if (Guard.Modified || context->RewriteAll) {
        if (int rc = WriteDocumentPart(subset, version); rc != 0)
            return EosSiteCode(rc, kXPLDocSaveDocumentPart);
    }

    // 13. The commit. The document stays modified until it succeeded, so
    // that a save after a failed one writes the document part again.
    if (commit) {
        if (progress != nullptr)
            progress->OnCommitBegin();
        if (int rc = container->Save(incremental ? 1 : 0, merge ? 1 : 0); rc != 0)
            return EosSiteCode(rc, kXPLDocSaveCommit);
        if (progress != nullptr)
            progress->OnCommitEnd();
    }
    // 12. The change is over (not for a copy into another package, which
    // leaves this one as unsaved as it was).
    if (!toTarget)
        EndChange();
    // 14. Not after a copy into another package: this one still lacks the
    // parts the road map named for it (a page inserted later must not take
    // one of those names again) and still holds its removed pages' parts.
    if (!toTarget)
        DiscardSaveState();
    // 15. The pending security descriptor becomes the document's.
    if (pending != nullptr && pending != current) {
        if (current != nullptr) {
            if (auto* currentEditor = dynamic_cast<CXPLSecurityEditor*>(current->GetEditor()))
                currentEditor->ForgetPending();
        }
        context->Security = pending;
        CXPLDRUXFile* file = document->GetFile();
        CXPLMainEntryEditor* entryEditor =
            file != nullptr && file->MainEntry != nullptr
                ? dynamic_cast<CXPLMainEntryEditor*>(file->MainEntry->GetEditor())
                : nullptr;
        if (entryEditor == nullptr || entryEditor->SetDocBodySecurity(document->Index, pending) != 0)
            delete current;
        // A descriptor that holds nothing has no part, and the body names none.
        SyncBodySecurityPath();
        // Every part was written under the new descriptor's keys: the pages
        // still loaded read what they have not read yet under them.
        if (context->RewriteAll && !toTarget) {
            const bool protects = pending->IsProtected();
            for (size_t n = 1; n < document->m_slots.size(); ++n) {
                CXPLPage* page = document->m_slots[n].Page;
                if (page != nullptr && page->Resources != nullptr)
                    page->Resources->RebindSegments(
                        protects ? pending->GetSegmentIDOfPage(static_cast<int32_t>(n)) : 0);
            }
        }
    }
    // 16.
    context->SetRewriteAll(false);
    return 0;
}

int CXPLDocumentEditor::RemoveDeletedPageParts(druxns::IEosContainer* container)
{
    CXPLDocument* document = GetDocument();
    if (RemovedPages.empty())
        return 0;
    // A resource part that a page still in the document names stays: two
    // pages may share one, and so may a page and a template page or the
    // document's own resources.
    std::set<std::wstring> kept;
    bool keptKnown = false;
    auto keepPartsOf = [&](const CXPLPage* page) {
        std::vector<CUnicodeString> paths;
        if (page->Resources != nullptr)
            page->Resources->AppendPartPaths(paths);
        else if (page->PageRes != nullptr)
            paths = *page->PageRes;
        for (const CUnicodeString& path : paths)
            kept.insert(path.GetBuffer());
    };
    auto collectKept = [&]() -> int {
        for (uint32_t n = 1; n <= document->PageCount && n < document->PagePaths.size(); ++n) {
            CXPLPage* page = n < document->m_slots.size() ? document->m_slots[n].Page : nullptr;
            std::unique_ptr<CXPLPage> temporary;
            if (page == nullptr) {
                temporary = std::make_unique<CXPLPage>(static_cast<int32_t>(n), document->PagePaths[n]);
                temporary->SetOwner(document);
                if (int rc = temporary->Load(1); rc != 0)
                    return EosSiteCode(rc, kXPLDocSaveRemovedPage);
                page = temporary.get();
            }
            keepPartsOf(page);
        }
        const XPL_DOCCOMMONDATA* data = document->CommonData;
        if (data != nullptr && data->TemplatePages != nullptr) {
            for (const CXPLTemplatePage* templatePage : *data->TemplatePages) {
                if (templatePage == nullptr)
                    continue;
                if (templatePage->Page != nullptr) {
                    keepPartsOf(templatePage->Page);
                    continue;
                }
                // A template page that cannot be read names nothing.
                CXPLPage temporary(0, templatePage->BaseLoc);
                temporary.SetOwner(document);
                if (temporary.Load(1) == 0)
                    keepPartsOf(&temporary);
            }
        }
        if (data != nullptr && data->PublicRes != nullptr) {
            for (const CUnicodeString& path : *data->PublicRes)
                kept.insert(path.GetBuffer());
        }
        if (document->PublicResources != nullptr) {
            std::vector<CUnicodeString> paths;
            document->PublicResources->AppendPartPaths(paths);
            for (const CUnicodeString& path : paths)
                kept.insert(path.GetBuffer());
        }
        keptKnown = true;
        return 0;
    };
    for (CXPLPage* page : RemovedPages) {
        if (page == nullptr)
            continue;
        std::vector<CUnicodeString> resources;
        if (page->Resources != nullptr)
            page->Resources->AppendPartPaths(resources);
        else if (page->PageRes != nullptr)
            resources = *page->PageRes;
        if (!resources.empty() && !keptKnown) {
            if (int rc = collectKept(); rc != 0)
                return rc;
        }
        std::vector<CUnicodeString> paths;
        for (const CUnicodeString& path : resources) {
            if (kept.count(path.GetBuffer()) == 0)
                paths.push_back(path);
        }
        paths.push_back(page->PartPath);
        // A part that is not in the package is gone already.
        for (const CUnicodeString& path : paths) {
            if (!path.IsEmpty() && container->GetEntryType(path.GetBuffer()) != 0)
                container->RemoveEntry(path.GetBuffer());
        }
    }
    return 0;
}

int CXPLDocumentEditor::CopyStoredParts(uint32_t subset)
{
    CXPLDocument* document = GetDocument();
    CXPLDocContext* context = document->Context;
    // Parts that no model of this document writes: a forms part that did
    // not load, with its data parts (full subset only), and the logical
    // structure's root, story and style table parts. They are copied as
    // they are stored. One that the package holds but that cannot be read,
    // or one the document names that does not parse (the parts it names
    // cannot be found), would be missing from the package written: the
    // save stops with 20432289 instead, and the book stays as it is.
    std::vector<CUnicodeString> roots;
    if (subset == kXPLSubsetFull && !document->Forms.IsEmpty() && document->FormSet == nullptr)
        roots.push_back(document->Forms);
    if (subset != kXPLSubsetA && !document->StructureRoot.IsEmpty())
        roots.push_back(document->StructureRoot);
    if (subset != kXPLSubsetA && !document->CustomTags.IsEmpty())
        roots.push_back(document->CustomTags);
    std::set<std::wstring> named;
    for (const CUnicodeString& path : roots)
        named.insert(path.GetBuffer());
    std::set<std::wstring> copied;
    std::vector<CUnicodeString> queue = roots;
    while (!queue.empty()) {
        const CUnicodeString path = queue.back();
        queue.pop_back();
        if (path.IsEmpty() || !copied.insert(path.GetBuffer()).second)
            continue;
        uint8_t* bytes = nullptr;
        int64_t size = 0;
        const XPLCryptInfo read = context->GetPartCryptInfo(0, path, 0);
        if (context->ReadPartBytes(path, read, &bytes, &size, true) != 0 || bytes == nullptr) {
            delete[] bytes;
            // A part the book names but does not hold is not made up.
            if (context->Container == nullptr || context->Container->GetEntryType(path.GetBuffer()) != 2)
                continue;
            return kXPLDocSaveStoredPartUnreadable;
        }
        const XPLCryptInfo write = context->GetSavePartCryptInfo(0, path, 0);
        const int rc = context->WritePartBytes(path, bytes, size, write, kXPLPartEncoding);
        // The parts this one names, relative to its folder.
        if (rc == 0 && size > 0) {
            std::unique_ptr<CXMLDOMDocument> dom(
                size <= INT32_MAX ? CXMLDOMDocument::LoadFromBuffer(bytes, static_cast<uint32_t>(size)) : nullptr);
            CXMLDOMNode root;
            if (dom == nullptr || dom->GetRootElement(&root) != 0) {
                if (named.count(path.GetBuffer()) != 0) {
                    delete[] bytes;
                    return kXPLDocSaveStoredPartUnreadable;
                }
            } else {
                CUnicodeString folder;
                GetFileDirectory(path, folder);
                std::vector<CXMLDOMNode> stack{root};
                while (!stack.empty()) {
                    CXMLDOMNode node = stack.back();
                    stack.pop_back();
                    CUnicodeString name;
                    node.GetName(name);
                    for (const wchar_t* carried : kDocSaveCarriedNames) {
                        CUnicodeString text;
                        if (name == carried && node.GetText(text, true) == 0 && !text.IsEmpty()) {
                            MakeAbsolutePath(text, folder);
                            queue.push_back(text);
                        }
                    }
                    CXMLDOMNode child;
                    if (node.GetFirstChildElement(&child) == 0) {
                        do {
                            stack.push_back(child);
                        } while (child.GetNextSiblingElement(&child) == 0);
                    }
                }
            }
        }
        delete[] bytes;
        if (rc != 0)
            return EosSiteCode(rc, kXPLDocSaveStructure);
    }
    return 0;
}
