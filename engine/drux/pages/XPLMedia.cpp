// The media base with its editor, and the audio unit with its editor.
#include "drux/pages/XPLMedia.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLAudio.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"
#include "package/xml/XMLWriter.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace {

// The object kind of a resource part that owns a unit collection.
constexpr int32_t kMediaResourceKind = 33;
// Lowest version for which WriteType writes anything. Version 257 thus gets unit sizes but no Type
// attribute.
constexpr int32_t kMediaTypeVersion = 258;
constexpr int32_t kMediaUnitSizeVersion = 257;
// A side this close to 1 counts as 1 and is not written: 1.00005 is left out, 1.001 is written.
constexpr double kMediaUnitSizeTolerance = 1e-4;

// The extension of a path's file name: what follows its last ".".
CUnicodeString MediaExtensionOf(const CUnicodeString& path)
{
    // The dot is sought only after the last slash, so a dot in a folder name does not count:
    // "/a.b/clip" gives an empty text, "/m/x.tar.gz" gives "gz". A name that ends in a dot also
    // gives an empty text.
    const wchar_t* text = path.GetBuffer();
    const wchar_t* slash = std::wcsrchr(text, L'/');
    const wchar_t* name = slash != nullptr ? slash + 1 : text;
    const wchar_t* dot = std::wcsrchr(name, L'.');
    return CUnicodeString(dot != nullptr ? dot + 1 : L"");
}

}  // namespace

// ---- CXPLMedia ------------------------------------------------------------------------

void CXPLMedia::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    CXPLGraphicUnit::CollectPartPaths(paths);
    if (!File.GetPath().IsEmpty())
        paths.push_back(File.GetPath());
}

XPLCryptInfo CXPLMedia::PartCrypt(const CUnicodeString& path) const
{
    // The lookup uses the segment the unit was read from. Without a document a default value is
    // returned, and the reading methods pass that on.
    return Context != nullptr ? Context->GetPartCryptInfo(0, path, ReadSegmentID) : XPLCryptInfo();
}

int CXPLMedia::ReadMediaData(XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    return File.ReadData(PartCrypt(File.GetPath()), data);
}

int CXPLMedia::OpenMediaFileOP(IXEKCBFileOP** callback)
{
    return File.OpenFileOP(PartCrypt(File.GetPath()), callback);
}

int CXPLMedia::ReleaseMediaData(XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    // The data belongs to the caller, so only its content is released and it can be filled again.
    data->Clear();
    return 0;
}

int CXPLMedia::CopyMediaExtension(wchar_t* buffer, int32_t capacity) const
{
    const CUnicodeString extension = MediaExtensionOf(File.GetPath());
    // A book names its media parts: an extension longer than the caller's
    // buffer is refused, never written past it.
    if (capacity <= 0 || extension.GetLength() >= static_cast<uint32_t>(capacity))
        return 5;
    // The test above keeps one character free beyond the text: a capacity of 4 takes "mp3" (3 is
    // below 4) but refuses "jpeg" (4 is not). The buffer itself must not be null;
    // GetMediaFileExtension checks that before it calls.
    WideStrCopyN(buffer, static_cast<uint32_t>(capacity), extension.GetBuffer(), extension.GetLength());
    return 0;
}

// ---- CXPLMediaEditor ------------------------------------------------------------------

CXPLMediaEditor::CXPLMediaEditor(CXPLMedia* media) : CXPLGraphicUnitEditor(media)
{
    // The folder comes from the resource part two owners up, and the kind is checked before the
    // cast. It is taken once, when the editor is made, and SetMediaPath uses it to name new files.
    // The media must not be null.
    const CXPLObject* collection = media->Owner;
    if (collection != nullptr && collection->Owner != nullptr &&
        collection->Owner->GetObjectKind() == kMediaResourceKind)
        BaseFolder = static_cast<const CXPLSingleResource*>(collection->Owner)->GetBaseLoc();
}

int CXPLMediaEditor::SetTypeText(const wchar_t* type)
{
    GetMedia()->Type = type;
    return NotifyChanged();
}

int CXPLMediaEditor::SetTitleText(const wchar_t* title)
{
    GetMedia()->Title = title;
    return NotifyChanged();
}

int CXPLMediaEditor::SizeChanged()
{
    // The result is kept so that the cached boundary is refreshed even when the notice fails; the
    // caller still gets the notice's result.
    const int rc = NotifyChanged();
    UpdateCachedBoundary();
    return rc;
}

int CXPLMediaEditor::SetMediaPath(const wchar_t* path, int generic)
{
    if (path == nullptr || *path == 0)
        return kXPLMediaSetFileEmpty;
    CXPLMedia* media = GetMedia();
    // A package name is made only for media that has none, from the folder, the unit's ID and the
    // source's extension. A file that already has a path keeps it when its source is replaced,
    // whatever the new extension.
    if (media->File.GetPath().IsEmpty()) {
        const CUnicodeString extension = MediaExtensionOf(CUnicodeString(path));
        const CUnicodeString id(IntegerWideText(media->ID).c_str());
        CUnicodeString name;
        if (CXPLRoadMap* roadMap = media->Context != nullptr ? media->Context->RoadMap : nullptr) {
            roadMap->MakeMediaFileName(BaseFolder, extension.GetBuffer(), id, name);
        } else {
            // Without a shared road map a temporary one makes the name, so media outside a
            // document can still be given a file.
            CXPLRoadMap unshared(nullptr);
            unshared.MakeMediaFileName(BaseFolder, extension.GetBuffer(), id, name);
        }
        media->File.Path = name;
    }
    if (media->File.Owner == nullptr)
        media->File.SetOwner(media);
    auto* editor = static_cast<CXPLContainerFileEditor*>(media->File.GetEditor());
    if (editor == nullptr)
        return kXPLMediaSetFileNoEditor;
    // The path given by the caller is only the source of the bytes; the path inside the package
    // stays in File. The generic code lets each calling setter name its own place in a failure.
    const int rc = editor->SetSourcePath(CUnicodeString(path));
    if (rc != 0)
        return EosSiteCode(rc, generic);
    NotifyStructureChanged();
    return NotifyChanged();
}

void CXPLMediaEditor::AttachMediaFile(CXPLDocContext& context)
{
    CXPLMedia* media = GetMedia();
    CXPLContainerFile& file = media->File;
    // Media without a file has nothing to carry over, and its file editor is not even made.
    if (file.GetPath().IsEmpty())
        return;
    if (auto* editor = static_cast<CXPLContainerFileEditor*>(file.GetEditor()))
        editor->AttachContext(context,
                              XPLAttachRecord::InFolderOf(file.GetPath(), media->ReadSegmentID, media->SegmentID));
}

int CXPLMediaEditor::WriteType(IEosXMLSAXWriter* writer, int32_t version, const WriteCodes& codes)
{
    if (version < kMediaTypeVersion)
        return 0;
    const CXPLMedia* media = GetMedia();
    // From version 258 on the attribute is written in either case, with a general binary type
    // standing in for an empty one. The two cases fail with different codes.
    if (media->Type.IsEmpty())
        return XPLWriteAttribute(writer, L"Type", CUnicodeString(L"application/octet-stream")) != 0
                   ? codes.TypeEmpty
                   : 0;
    return XPLWriteAttribute(writer, L"Type", media->Type) != 0 ? codes.TypeGiven : 0;
}

int CXPLMediaEditor::WriteUnitSize(IEosXMLSAXWriter* writer, int32_t version, double width, double height,
                                   const WriteCodes& codes)
{
    if (version < kMediaUnitSizeVersion)
        return 0;
    // A side that is not positive is left out, just like one close to 1. For audio this agrees
    // with CompleteLoad, which turns such a side into 1. Width and height are judged apart, so 1
    // by 20 writes only UnitHeight.
    if (width > 0 && std::fabs(width - 1.0) > kMediaUnitSizeTolerance &&
        XPLWriteDoubleAttribute(writer, L"UnitWidth", width) != 0)
        return codes.UnitWidth;
    if (height > 0 && std::fabs(height - 1.0) > kMediaUnitSizeTolerance &&
        XPLWriteDoubleAttribute(writer, L"UnitHeight", height) != 0)
        return codes.UnitHeight;
    return 0;
}

int CXPLMediaEditor::WriteFileElement(IEosXMLSAXWriter* writer, int empty, const WriteCodes& codes)
{
    const CXPLMedia* media = GetMedia();
    // A missing file is an error whose code the caller chooses. Audio passes the code that
    // CompleteLoad gives for the same lack.
    if (media->File.GetPath().IsEmpty())
        return empty;
    return XPLWritePathElement(writer, L"File", media->File.GetPath(), codes.File);
}

// ---- CXPLAudio ------------------------------------------------------------------------

CXPLAudio::~CXPLAudio()
{
    // The face is an owned pointer, while the media file is a plain member and goes by itself.
    delete CustomFace;
    CustomFace = nullptr;
}

CXPLEditorObject* CXPLAudio::GetEditor()
{
    return EnsureEditor<CXPLAudioEditor>(this);
}

void* CXPLAudio::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDAudio:
        return static_cast<IXEKAudio*>(this);
    case kXEKIIDAudioEditor: {
        auto* editor = static_cast<CXPLAudioEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKAudioEditor*>(editor) : nullptr;
    }
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

bool CXPLAudio::GetBoundary(const CXPLDrawParam* /*drawParam*/, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, UnitWidth, UnitHeight};
    return true;
}

void CXPLAudio::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    // This goes straight to the graphic unit and adds the media file itself, which puts the custom
    // face before it. Calling CXPLMedia's version as well would list the media file twice.
    CXPLGraphicUnit::CollectPartPaths(paths);
    if (CustomFace != nullptr && !CustomFace->GetPath().IsEmpty())
        paths.push_back(CustomFace->GetPath());
    if (!File.GetPath().IsEmpty())
        paths.push_back(File.GetPath());
}

int CXPLAudio::GetCustomFaceData(XPLFileData* data)
{
    // The face is tested before the argument, so a unit without one answers kXPLMediaNoCustomFace
    // even for null data.
    if (CustomFace == nullptr)
        return kXPLMediaNoCustomFace;
    if (data == nullptr)
        return 5;
    return EosSiteCode(CustomFace->ReadData(PartCrypt(CustomFace->GetPath()), data), kXPLMediaCustomFaceData);
}

int CXPLAudio::GetMediaFileExtension(wchar_t* buffer, int32_t capacity)
{
    if (buffer == nullptr)
        return kXPLMediaAudioExtensionNoBuffer;
    return CopyMediaExtension(buffer, capacity);
}

int CXPLAudio::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    // A missing collection and a collection without a resource part both end in 5, since relative
    // paths could not be completed without the part's base location.
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return 5;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    // One notice covers both sides, and only the bad side is replaced: -3 by 20 becomes 1 by 20.
    // Loading goes on, as a bad size is not a failure.
    if (UnitWidth <= 0 || UnitHeight <= 0) {
        if (log != nullptr)
            log->AddNoticeNumber(kXPLAudioBadSize, ID);
        if (UnitWidth <= 0)
            UnitWidth = 1;
        if (UnitHeight <= 0)
            UnitHeight = 1;
    }
    // The file gets its owner even when its path is empty, but only a path that is there is made
    // absolute.
    File.SetOwner(this);
    if (!File.GetPath().IsEmpty())
        File.MakePathAbsolute(resource->GetBaseLoc());
    if (CustomFace != nullptr) {
        CustomFace->SetOwner(this);
        CustomFace->MakePathAbsolute(resource->GetBaseLoc());
    }
    // The missing file is reported after the sizes and paths are settled, and the unit then
    // returns without resolving its resources. The code is returned even when there is no log.
    if (File.GetPath().IsEmpty()) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLAudioNoFile, ID);
        return kXPLAudioNoFile;
    }
    return ResolveResources(collection);
}

// ---- CXPLAudioEditor --------------------------------------------------------------------

void* CXPLAudioEditor::QueryInterface(int32_t identifier)
{
    // Asked for the audio face, the editor answers with the unit's own face and not with itself,
    // so a caller can get from either object to the other.
    switch (identifier) {
    case kXEKIIDAudio:
        return static_cast<IXEKAudio*>(GetAudio());
    case kXEKIIDAudioEditor:
        return static_cast<IXEKAudioEditor*>(this);
    case kXEKIIDGraphicUnitEditor:
        return static_cast<IXEKGraphicUnitEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

void CXPLAudioEditor::AttachContext(CXPLDocContext& context)
{
    CXPLAudio* audio = GetAudio();
    // Both files are attached before the base class runs, so they use the segment numbers the unit
    // has on entry.
    if (audio->CustomFace != nullptr && !audio->CustomFace->GetPath().IsEmpty()) {
        if (auto* editor = static_cast<CXPLContainerFileEditor*>(audio->CustomFace->GetEditor()))
            editor->AttachContext(context, XPLAttachRecord::InFolderOf(audio->CustomFace->GetPath(),
                                                                       audio->ReadSegmentID, audio->SegmentID));
    }
    AttachMediaFile(context);
    CXPLGraphicUnitEditor::AttachContext(context);
}

int CXPLAudioEditor::SetIconType(int32_t iconType)
{
    // The value is stored unchecked. WriteXML accepts only 1 and 2, so any other value shows up as
    // kXPLAudioWriteBadIcon when the unit is written.
    GetAudio()->IconType = DK_AUDIOICON_TYPE(iconType);
    return NotifyChanged();
}

int CXPLAudioEditor::SetUnitWidth(double width)
{
    // No range is checked here either; WriteUnitSize leaves out a side that is not positive.
    GetAudio()->UnitWidth = width;
    return SizeChanged();
}

int CXPLAudioEditor::SetUnitHeight(double height)
{
    GetAudio()->UnitHeight = height;
    return SizeChanged();
}

int CXPLAudioEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    // The shared media helpers report failures through this table, so that a failed write names
    // the audio unit's own place.
    static constexpr WriteCodes kCodes{kXPLAudioWriteTypeEmpty, kXPLAudioWriteTypeGiven, kXPLAudioWriteUnitWidth,
                                       kXPLAudioWriteUnitHeight, kXPLAudioWriteFile};
    const CXPLAudio* audio = GetAudio();
    int rc = WriteCommonAttributes(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLAudioWriteCommon);
    if ((rc = WriteType(writer, version, kCodes)) != 0)
        return rc;
    switch (static_cast<int32_t>(audio->IconType)) {
    case 1:
        if (XPLWriteAttribute(writer, L"IconType", CUnicodeString(L"Speaker")) != 0)
            return kXPLAudioWriteSpeaker;
        break;
    case 2:
        if (XPLWriteAttribute(writer, L"IconType", CUnicodeString(L"Song")) != 0)
            return kXPLAudioWriteSong;
        break;
    default:
        return kXPLAudioWriteBadIcon;
    }
    if (!audio->Title.IsEmpty() && XPLWriteAttribute(writer, L"Title", audio->Title) != 0)
        return kXPLAudioWriteTitle;
    if (audio->CustomFace != nullptr && !audio->CustomFace->GetPath().IsEmpty()) {
        // MakeRelativePath changes its argument, so it works on a copy and the unit keeps the
        // absolute path it needs for reading.
        CUnicodeString relative = audio->CustomFace->GetPath();
        writer->MakeRelativePath(relative);
        if (XPLWriteAttribute(writer, L"CustomFace", relative) != 0)
            return kXPLAudioWriteCustomFace;
    }
    if ((rc = WriteUnitSize(writer, version, audio->UnitWidth, audio->UnitHeight, kCodes)) != 0)
        return rc;
    // Child elements start here, so no attribute may be written after this point. The File element
    // comes last.
    rc = WriteCommonElements(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLAudioWriteElements);
    return WriteFileElement(writer, kXPLAudioNoFile, kCodes);
}
