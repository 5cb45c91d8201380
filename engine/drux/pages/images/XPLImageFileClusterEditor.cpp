/*
 * Writes a cluster's ID and location as attributes and moves its part into another document. The
 * move first copies the bytes, then changes the location, then the ID, and last hands the unit to
 * the base class, because the copy still needs the old location and the old context.
 */
#include "drux/pages/images/XPLImageFileClusterEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/text/fonts/XPLFontUtilities.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

int CXPLImageFileClusterEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLImageClusterEditorWriteID);
    // A copy, since MakeRelativePath changes its argument and the unit must keep its absolute
    // location.
    CUnicodeString relative = GetCluster()->BaseLoc;
    writer->MakeRelativePath(relative);
    if (writer->StartAttribute(L"BaseLoc") != 0 || writer->WriteString(relative) != 0 ||
        writer->EndAttribute() != 0)
        return kXPLImageClusterEditorWriteLocation;
    return 0;
}

int CXPLImageFileClusterEditor::AttachContext(CXPLDocContext& context, const XPLAttachRecord& given)
{
    const XPLAttachRecord& record = XPLMoveRecord(context, given);
    CXPLImageFileCluster* cluster = GetCluster();
    int rc = 0;
    const CUnicodeString path = ReplaceFileDirectory(cluster->BaseLoc, record.Folder);
    if (!cluster->BaseLoc.IsEmpty()) {
        // Writing uses the target's crypt settings, reading below those of the source document.
        const XPLCryptInfo write = context.GetSavePartCryptInfo(0, path, record.SegmentID);
        // Loaded bytes are written just as they were read, in their own format version, and spare
        // opening the source part.
        if (cluster->GetData() != nullptr && cluster->GetLength() > 0) {
            rc = EosSiteCode(context.WritePartBytes(path, cluster->GetData(), cluster->GetLength(), write,
                                                    kXPLPartEncoding),
                             kXPLImageClusterEditorCopyWrite);
        } else {
            CXPLDocContext* own = cluster->Context;
            IEosStream* stream = nullptr;
            if (own != nullptr) {
                const XPLCryptInfo read = own->GetPartCryptInfo(0, cluster->BaseLoc, cluster->ReadSegmentID);
                rc = own->OpenPartStream(cluster->BaseLoc, read, &stream);
            }
            // A null stream with code 0 still counts as a failure; 1 stands in for the missing
            // code.
            if (own == nullptr || rc != 0 || stream == nullptr) {
                rc = EosSiteCode(rc != 0 ? rc : 1, kXPLImageClusterEditorCopyOpen);
            } else {
                rc = EosSiteCode(context.WritePartFromStream(path, stream, write, kXPLPartEncoding),
                                 kXPLImageClusterEditorCopyWrite);
                stream->Close();
            }
        }
    }
    // A part that was never written in the target is not named there: its
    // images would all break without a word.
    if (rc == 0 && !cluster->BaseLoc.IsEmpty())
        cluster->BaseLoc = path;
    // The ID changes even when the copy failed, since the unit moves in either case. Tiny images
    // have their BaseRef translated in their own editor, so both must end at the same ID.
    cluster->ID = XPLRemappedUnitID(context, cluster->ID);
    CXPLBaseUnitEditor::AttachContext(context);
    return rc;
}

void CXPLImageFileClusterEditor::AttachContext(CXPLDocContext& context)
{
    CXPLImageFileCluster* cluster = GetCluster();
    // The copy's result is dropped here; a caller that needs it must use the overload with a
    // record.
    AttachContext(context, XPLAttachRecord::InFolderOf(cluster->BaseLoc, cluster->ReadSegmentID, cluster->SegmentID));
}
