/*
 * Gives access to the data of one package part, which may be replaced before it is saved. While
 * the editor is modified, reading and opening use its source file or source bytes, of which
 * setting one clears the other; otherwise they use the stored part. Writing back stores the source
 * and, unless the save goes to another package, drops it and ends the change, so that later reads
 * use the part again. Moving to another document copies the stored part there at once. An
 * extension part combines such a file with five descriptive texts.
 */
#include "drux/core/XPLContainerFile.h"

#include "drux/core/XEKFileOp.h"
#include "drux/core/XEKRecords.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/SAXReader.h"

#include <algorithm>
#include <memory>

XPLAttachRecord XPLAttachRecord::InFolderOf(const CUnicodeString& path, int64_t readSegmentID, int64_t segmentID)
{
    XPLAttachRecord record;
    // Just the folder is kept; AttachContext later puts it in place of the folder in the path of
    // the part being moved.
    GetFileDirectory(path, record.Folder);
    record.ReadSegmentID = readSegmentID;
    record.SegmentID = segmentID;
    return record;
}

const XPLAttachRecord& XPLMoveRecord(const CXPLDocContext& context, const XPLAttachRecord& record)
{
    // The target context's import record, when set, wins over the caller's. The result is a
    // reference to one of the two, so it must not outlive the record it refers to.
    return context.ImportRecord != nullptr ? *context.ImportRecord : record;
}

int XPLConvertText(CXPLContainerFile* target, const XMLSAXValue& value)
{
    // Any value that is not text is refused with 5, and the target's path stays as it was.
    if (target == nullptr || value.type != XMLSAXValue::kText)
        return 5;
    target->SetPath(value.text);
    return 0;
}

// ---- CXPLContainerFile ----------------------------------------------------

CXPLContainerFile::~CXPLContainerFile()
{
    // Callbacks still handed out are closed and destroyed with the file, so a caller must not use
    // one after that.
    for (CXEKStream2FileOp* callback : OpenFileOps) {
        callback->Close();
        delete callback;
    }
    OpenFileOps.clear();
}

CXPLEditorObject* CXPLContainerFile::GetEditor()
{
    return EnsureEditor<CXPLContainerFileEditor>(this);
}

void CXPLContainerFile::MakePathAbsolute(const CUnicodeString& folder)
{
    // A part that is not named stays unnamed.
    if (!Path.IsEmpty())
        MakeAbsolutePath(Path, folder);
}

int CXPLContainerFile::ReadData(const XPLCryptInfo& crypt, XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    // An editor that exists but is not modified changes nothing: the stored part is read.
    if (Editor != nullptr && Editor->IsModified()) {
        const auto* editor = static_cast<const CXPLContainerFileEditor*>(Editor);
        if (!editor->SourceFile.IsEmpty())
            return XPLGetFileInfo(editor->SourceFile, data);
        if (!editor->SourceData.IsEmpty()) {
            *data = editor->SourceData;
            // The source was not empty, so an empty copy means that copying failed.
            return data->IsEmpty() ? 1 : 0;
        }
        // A modified file without a source is a failure; the stored part is not read in its place.
        return 1;
    }
    return XPLGetPartInfo(Context, Path, crypt, data);
}

int CXPLContainerFile::OpenFileOP(const XPLCryptInfo& crypt, IXEKCBFileOP** callback)
{
    if (callback == nullptr)
        return 5;
    *callback = nullptr;
    IEosStream* stream = nullptr;
    bool replaced = false;
    int rc;
    if (Editor != nullptr && Editor->IsModified()) {
        const auto* editor = static_cast<const CXPLContainerFileEditor*>(Editor);
        // True for a stream created here, false for one from the context. The error paths treat
        // them differently too: the former is released, the latter closed.
        replaced = true;
        if (!editor->SourceFile.IsEmpty()) {
            EosFileStreamParam param = {editor->SourceFile.GetBuffer(), 1};
            rc = CreateEosStream(&stream, kEosKindFile, &param, kEosModeRead);
        } else if (!editor->SourceData.IsEmpty()) {
            // The callback reads its own copy: the editor's bytes may be
            // replaced or freed while the callback is still handed out.
            rc = CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite);
            if (rc == kEosOK && stream != nullptr)
                rc = stream->Write(editor->SourceData.Data, editor->SourceData.Length);
            if (rc == kEosOK && stream != nullptr) {
                // The memory stream was opened for writing to fill it. It is reopened so that the
                // callback gets a stream in read mode, as from the other sources.
                stream->Close();
                rc = stream->Open(kEosModeRead);
            }
        } else {
            return kXPLPartOpenNoSource;
        }
        if (rc != kEosOK || stream == nullptr) {
            if (stream != nullptr)
                ReleaseEosStream(&stream);
            // A success code with no stream is turned into 1, so the caller never gets 0 without a
            // callback.
            return EosSiteCode(rc != kEosOK ? rc : 1, kXPLPartOpenNoSource);
        }
    } else {
        if (Context == nullptr)
            return kXPLPartOpenStream;
        rc = Context->OpenPartStream(Path, crypt, &stream);
        if (rc != 0 || stream == nullptr)
            return EosSiteCode(rc != 0 ? rc : 1, kXPLPartOpenStream);
        rc = stream->Open(kEosModeRead);
        if (rc != kEosOK) {
            stream->Close();
            return EosSiteCode(rc, kXPLPartOpenRead);
        }
    }
    auto* made = new CXEKStream2FileOp(stream, replaced);
    // The list is what lets ReleaseFileOP recognise the callback and the destructor clean it up.
    OpenFileOps.push_back(made);
    *callback = made;
    return 0;
}

void CXPLContainerFile::ReleaseFileOP(IXEKCBFileOP* callback)
{
    if (callback == nullptr)
        return;
    callback->Close();
    auto it = std::find(OpenFileOps.begin(), OpenFileOps.end(), callback);
    // A callback that is not in this file's list is closed but not deleted. One that is in it is
    // gone after this call, so it may be released just once.
    if (it != OpenFileOps.end()) {
        OpenFileOps.erase(it);
        delete callback;
    }
}

// ---- CXPLContainerFileEditor ----------------------------------------------

int CXPLContainerFileEditor::SetSourceFile(const wchar_t* path)
{
    if (path == nullptr || *path == 0)
        return 5;
    // The bytes go first, so that at most one source is ever set.
    SourceData.Clear();
    SourceFile = path;
    NotifyChanged();
    return 0;
}

int CXPLContainerFileEditor::SetSourcePath(const CUnicodeString& path)
{
    return SetSourceFile(path.GetBuffer());
}

int CXPLContainerFileEditor::SetSourceData(const XPLFileData& data)
{
    if (data.IsEmpty())
        return 5;
    // Copied before the old source is cleared: a failed copy leaves that source in place, and
    // `data` may even be the editor's own SourceData.
    XPLFileData copy(data);
    if (copy.IsEmpty())
        return 1;
    SourceFile.Empty();
    SourceData.Clear();
    // Swapping hands over the copied buffer without copying the bytes a second time.
    std::swap(SourceData.Data, copy.Data);
    std::swap(SourceData.Length, copy.Length);
    SourceData.SetName(copy.Name);
    NotifyChanged();
    return 0;
}

int CXPLContainerFileEditor::CopyToPart(int64_t sourceSegmentID, int64_t targetSegmentID,
                                        CXPLDocContext* target, const CUnicodeString& targetPath)
{
    CXPLContainerFile* file = GetFile();
    CXPLDocContext* own = file->Context;
    CXPLDocContext* destination = target != nullptr ? target : own;
    // Without a target the part is rewritten in its own package under its own path, which leaves
    // the change of segment as the effect.
    const CUnicodeString destinationPath = target != nullptr ? targetPath : file->Path;
    int rc = 0;
    // With either path empty there is nothing to copy, and the result stays 0.
    if (!file->Path.IsEmpty() && !destinationPath.IsEmpty()) {
        if (own == nullptr || destination == nullptr) {
            rc = kXPLPartCopyOpen;
        } else {
            // The source document supplies the read key and the destination the save key, each for
            // its own path and segment.
            const XPLCryptInfo read = own->GetPartCryptInfo(0, file->Path, sourceSegmentID);
            const XPLCryptInfo write =
                destination->GetSavePartCryptInfo(0, destinationPath, targetSegmentID);
            IEosStream* stream = nullptr;
            rc = own->OpenPartStream(file->Path, read, &stream);
            if (rc != 0 || stream == nullptr) {
                rc = EosSiteCode(rc != 0 ? rc : 1, kXPLPartCopyOpen);
            } else {
                rc = EosSiteCode(destination->WritePartFromStream(destinationPath, stream, write,
                                                                  kXPLPartEncoding),
                                 kXPLPartCopyWrite);
                stream->Close();
            }
        }
    }
    // Done whether or not anything was copied, so the file then names its place in the target.
    if (target != nullptr)
        file->Path = targetPath;
    return rc;
}

void CXPLContainerFileEditor::AttachContext(CXPLDocContext& context, const XPLAttachRecord& given)
{
    const XPLAttachRecord& record = XPLMoveRecord(context, given);
    CXPLContainerFile* file = GetFile();
    if (!file->Path.IsEmpty()) {
        const CUnicodeString path = ReplaceFileDirectory(file->Path, record.Folder);
        CopyToPart(record.ReadSegmentID, record.SegmentID, &context, path);
    }
    // Changed last, because CopyToPart takes the file's present context as the source to read
    // from.
    file->Context = &context;
}

int CXPLContainerFileEditor::WriteBack(const XPLCryptInfo& readCrypt, const XPLCryptInfo& writeCrypt)
{
    CXPLContainerFile* file = GetFile();
    CXPLDocContext* context = file->Context;
    // With RewriteAll set, an unchanged part is written as well: it is read with the read key and
    // stored again under the write key.
    const bool rewriteAll = context != nullptr && context->RewriteAll;
    if (!IsModified() && !rewriteAll)
        return 0;
    if (file->Path.IsEmpty())
        return kXPLPartWriteNoPath;
    if (context == nullptr)
        return 5;
    int rc;
    if (!SourceFile.IsEmpty()) {
        rc = EosSiteCode(context->WritePartFromFile(file->Path, SourceFile, writeCrypt, kXPLPartEncoding),
                         kXPLPartWriteFile);
    } else if (!SourceData.IsEmpty()) {
        rc = EosSiteCode(context->WritePartBytes(file->Path, SourceData.Data, SourceData.Length,
                                                 writeCrypt, kXPLPartEncoding),
                         kXPLPartWriteData);
    } else {
        // The editor is modified but holds no source, and without RewriteAll the old data is not
        // stored again in its place.
        if (!rewriteAll)
            return kXPLPartNothingToRewrite;
        XPLFileData data;
        rc = file->ReadData(readCrypt, &data);
        if (rc != 0)
            return EosSiteCode(rc, kXPLPartRewriteRead);
        rc = EosSiteCode(context->WritePartBytes(file->Path, data.Data, data.Length, writeCrypt,
                                                 kXPLPartEncoding),
                         kXPLPartRewriteWrite);
    }
    if (rc != 0)
        return rc;
    // Written into another package: this package still lacks the new data.
    if (context->IsSavingToTarget())
        return 0;
    // The package now holds the new data. With the source dropped and the change ended, ReadData
    // goes back to the stored part.
    SourceFile.Empty();
    SourceData.Clear();
    EndChange();
    return 0;
}

// ---- Extension parts ------------------------------------------------------

CXPLExtensionPart::~CXPLExtensionPart() = default;

int CXPLExtensionPart::SetOwner(CXPLObject* owner)
{
    const int rc = CXPLObject::SetOwner(owner);
    if (rc != 0)
        return rc;
    // The data file is placed under this part, not under the part's owner, and only once the part
    // has an owner itself.
    return Data.SetOwner(this);
}

CXPLEditorObject* CXPLExtensionPart::GetEditor()
{
    return EnsureEditor<CXPLExtensionPartEditor>(this);
}

namespace {

bool FieldIs(const CUnicodeString& field, const wchar_t* text)
{
    // A null text matches an empty field, so a text left out of the info equals one that was never
    // set.
    return text == nullptr ? field.IsEmpty() : field == text;
}

bool SameTextNoCase(const CUnicodeString& field, const wchar_t* text)
{
    return text == nullptr ? field.IsEmpty() : field.CompareNoCase(text) == 0;
}

int WriteTextAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& text,
                       int code)
{
    // Evaluation ends at the first call that fails, and whichever it was, the caller gets the
    // attribute's own code.
    if (writer->StartAttribute(name) != 0 || writer->WriteString(text) != 0 ||
        writer->EndAttribute() != 0)
        return code;
    return 0;
}

}  // namespace

bool CXPLExtensionPart::MatchesInfo(const __XEK_EXTPARTINFO& info) const
{
    // The part ID is compared without regard to case, the other four texts exactly: "ab" matches
    // the ID "AB" but not the name "AB".
    return SameTextNoCase(PartID, info.PartID) && FieldIs(Name, info.Name) &&
           FieldIs(Version, info.Version) && FieldIs(Author, info.Author) &&
           FieldIs(Company, info.Company);
}

void CXPLExtensionPart::SetInfo(const __XEK_EXTPARTINFO& info)
{
    PartID = info.PartID;
    Name = info.Name;
    Version = info.Version;
    Author = info.Author;
    Company = info.Company;
}

int CXPLExtensionPartEditor::SetPart(const __XEK_EXTPARTINFO* info)
{
    if (info == nullptr)
        return 5;
    CXPLExtensionPart* part = GetPart();
    part->SetInfo(*info);
    auto* data = static_cast<CXPLContainerFileEditor*>(part->Data.GetEditor());
    if (data == nullptr)
        return kXPLExtPartNoDataEditor;
    // A source file wins when the info carries both a file and bytes; the bytes are then not
    // looked at.
    if (info->SourceFile != nullptr)
        return EosSiteCode(data->SetSourceFile(info->SourceFile), kXPLExtPartSourceFile);
    XPLFileData bytes;
    if (info->Data.Data == nullptr || info->Data.Length <= 0)
        return 5;
    // The caller's bytes are copied, so its buffer need not outlive the call.
    if (!bytes.Assign(info->Data.Data, info->Data.Length))
        return kXPLExtPartSourceData;
    bytes.SetName(info->Data.TypeName);
    return EosSiteCode(data->SetSourceData(bytes), kXPLExtPartSourceData);
}

int CXPLExtensionPartEditor::WriteXML(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const CXPLExtensionPart* part = GetPart();
    // The rows refer to the part's own strings without copying them, and their order is the order
    // of the attributes in the output.
    const struct {
        const wchar_t* name;
        const CUnicodeString& text;
        int code;
    } attributes[] = {
        {L"PartID", part->PartID, kXPLExtPartWritePartID},
        {L"Name", part->Name, kXPLExtPartWriteName},
        {L"Version", part->Version, kXPLExtPartWriteVersion},
        {L"Author", part->Author, kXPLExtPartWriteAuthor},
        {L"Company", part->Company, kXPLExtPartWriteCompany},
    };
    for (const auto& attribute : attributes) {
        const int rc = WriteTextAttribute(writer, attribute.name, attribute.text, attribute.code);
        if (rc != 0)
            return rc;
    }
    // The Data element comes after the attributes, since XML has no place for attributes once an
    // element's content has begun.
    return XPLWritePathElement(writer, L"Data", part->Data.GetPath(), kXPLExtPartWriteData);
}

XPL_EXTENSION::~XPL_EXTENSION()
{
    // The list is owned, so the extension parts in it are destroyed along with it.
    XPLDeleteOwnedList(ExtParts);
}
