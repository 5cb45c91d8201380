#include "drux/text/truetype/XPLEmbeddedFontClusterEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/text/fonts/XPLFontUtilities.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

namespace {

// The cluster saved into a new growable memory stream, which the caller
// releases: 0, or the site's code for making (`makeSite`) or filling
// (`saveSite`) the stream.
int SaveToMemory(CXSLFontFileCluster& file, IEosStream** stream, int makeSite, int saveSite)
{
    *stream = nullptr;
    int rc = CreateEosStream(stream, kEosKindDynamicMemory, nullptr, kEosModeNone);
    if (rc != kEosOK || *stream == nullptr)
        return EosSiteCode(rc != kEosOK ? rc : 1, makeSite);
    rc = file.Save(*stream);
    if (rc != 0) {
        ReleaseEosStream(stream);
        return EosSiteCode(rc, saveSite);
    }
    return 0;
}

}  // namespace

int CXPLEmbeddedFontClusterEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    if (WriteIDAttribute(writer) != 0)
        return kXPLClusterEditorWriteID;
    CUnicodeString relative = GetCluster()->Location;
    writer->MakeRelativePath(relative);
    if (writer->StartAttribute(L"BaseLoc") != 0 || writer->WriteString(relative) != 0 ||
        writer->EndAttribute() != 0)
        return kXPLClusterEditorWriteLocation;
    return 0;
}

int CXPLEmbeddedFontClusterEditor::ReplaceCode(int32_t number, uint32_t oldCode, uint32_t newCode)
{
    CXPLEmbeddedFontCluster* cluster = GetCluster();
    CXPLEmbeddedFontEntry* entry = cluster->GetEntry(number);
    if (entry == nullptr)
        return kXPLClusterEditorNoEntry;
    if (oldCode == newCode)
        return 0;
    if (entry->ReplaceCode(oldCode, newCode) == 0)
        return kXPLClusterEditorReplace;
    cluster->Modified = true;
    return 0;
}

int CXPLEmbeddedFontClusterEditor::SavePart()
{
    CXPLEmbeddedFontCluster* cluster = GetCluster();
    cluster->Load();
    if (cluster->File == nullptr)
        return kXPLClusterEditorNotLoaded;
    if (cluster->File->GetFontCount() == 0)
        return 0;
    CXPLDocContext* context = cluster->Context;
    if (context == nullptr)
        return 5;
    IEosStream* stream = nullptr;
    int rc = SaveToMemory(*cluster->File, &stream, kXPLClusterEditorStream, kXPLClusterEditorSave);
    if (rc != 0)
        return rc;
    const XPLCryptInfo crypt = context->GetSavePartCryptInfo(0, cluster->Location, cluster->SegmentID);
    rc = EosSiteCode(context->WritePartFromStream(cluster->Location, stream, crypt, kXPLPartEncoding),
                     kXPLClusterEditorWritePart);
    ReleaseEosStream(&stream);
    return rc;
}

int CXPLEmbeddedFontClusterEditor::AttachContext(CXPLDocContext& context, const XPLAttachRecord& given)
{
    const XPLAttachRecord& record = XPLMoveRecord(context, given);
    CXPLEmbeddedFontCluster* cluster = GetCluster();
    const CUnicodeString location = ReplaceFileDirectory(cluster->Location, record.Folder);
    int rc = 0;
    if (!cluster->Location.IsEmpty()) {
        const int loaded = cluster->Load();
        if (loaded != 0 || cluster->File == nullptr) {
            rc = EosSiteCode(loaded != 0 ? loaded : 1, kXPLClusterEditorAttachLoad);
        } else if (cluster->File->GetFontCount() > 0) {
            IEosStream* stream = nullptr;
            rc = SaveToMemory(*cluster->File, &stream, kXPLClusterEditorAttachStream,
                              kXPLClusterEditorAttachSave);
            if (rc == 0) {
                const XPLCryptInfo crypt = context.GetSavePartCryptInfo(0, location, record.SegmentID);
                rc = EosSiteCode(context.WritePartFromStream(location, stream, crypt, kXPLPartEncoding),
                                 kXPLClusterEditorAttachWrite);
                ReleaseEosStream(&stream);
            }
        }
    }
    // A part that was never written in the target is not named there: the
    // location stays the old one and the failure is answered.
    if (rc == 0)
        cluster->Location = location;
    cluster->ID = XPLRemappedUnitID(context, cluster->ID);
    CXPLBaseUnitEditor::AttachContext(context);
    return rc;
}

void CXPLEmbeddedFontClusterEditor::AttachContext(CXPLDocContext& context)
{
    CXPLEmbeddedFontCluster* cluster = GetCluster();
    AttachContext(context, XPLAttachRecord::InFolderOf(cluster->Location, cluster->ReadSegmentID, cluster->SegmentID));
}
