/*
 * Changes an image unit and writes the content of its XML element. The setters write straight into
 * the CXPLImage and then notify, so the image holds the state; the editor itself keeps the base
 * folder for new part names and the file data of a converted tiny picture. WriteXML creates that
 * converted data and the editor holds on to it, so a second write names the same part.
 * SetImageFile and SetSubstitutionData both take part names from ImagePartName, but the first
 * hands over a source file while the second writes its bytes into the package at once.
 */
#include "drux/pages/images/XPLImageEditor.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace {

// How far a unit size may lie from 1 and still count as 1.
constexpr double kUnitSizeTolerance = 1e-4;

CUnicodeString IDText(int64_t id)
{
    return CUnicodeString(IntegerWideText(id).c_str());
}

// The extension of a path: what follows the last "." of its file name.
const wchar_t* ExtensionOf(const wchar_t* path)
{
    // The dot is looked for behind the last slash, so a dot in a folder name does not count:
    // "pics.v2/photo" gives "", "pics.v2/photo.png" gives "png". The result points into the
    // argument and lives no longer than it does.
    const wchar_t* slash = std::wcsrchr(path, L'/');
    const wchar_t* name = slash != nullptr ? slash + 1 : path;
    const wchar_t* dot = std::wcsrchr(name, L'.');
    return dot != nullptr ? dot + 1 : L"";
}

// The name of a new part of the image: the road map's, or the same pattern
// without one. 0, or the road map's code.
int ImagePartName(const CXPLImage& image, const CUnicodeString& folder, const wchar_t* extension,
                  const wchar_t* suffix, CUnicodeString& path)
{
    CXPLRoadMap* roadMap = image.Context != nullptr ? image.Context->RoadMap : nullptr;
    if (roadMap != nullptr)
        return roadMap->MakeImageFileName(folder, extension, IDText(image.ID), suffix, path);
    // Without a road map in the context, a temporary one builds the name and is dropped after this
    // one call.
    CXPLRoadMap unshared(nullptr);
    return unshared.MakeImageFileName(folder, extension, IDText(image.ID), suffix, path);
}

}  // namespace

// The cast to CXPLSingleResource holds only because the owner's kind is tested first. The folder
// is read once here, so an image that gets its owner later keeps an empty base folder in this
// editor.
CXPLImageEditor::CXPLImageEditor(CXPLImage* image) : CXPLGraphicUnitEditor(image)
{
    const CXPLObject* collection = image->Owner;
    if (collection != nullptr && collection->Owner != nullptr &&
        collection->Owner->GetObjectKind() == kXPLObjectResourcePart)
        m_baseFolder = static_cast<const CXPLSingleResource*>(collection->Owner)->GetBaseLoc();
}

void* CXPLImageEditor::QueryInterface(int32_t identifier)
{
    // The answer travels as a void pointer and the editor has more than one base class, so each
    // face is cast to its own type before it is returned; a plain "this" could have the wrong
    // address for the face asked for.
    switch (identifier) {
    case kXEKIIDImage:
        return static_cast<IXEKImage*>(GetImage());
    case kXEKIIDGraphicUnitEditor:
        return static_cast<IXEKGraphicUnitEditor*>(this);
    case kXEKIIDImageEditor:
        return static_cast<IXEKImageEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

void CXPLImageEditor::AttachContext(CXPLDocContext& context)
{
    CXPLImage* image = GetImage();
    if (CXPLImageData* data = image->Data.Data) {
        if (data->GetKind() == kXPLImageDataFile) {
            CXPLContainerFile& file = static_cast<CXPLImageFileData*>(data)->File;
            if (auto* editor = static_cast<CXPLContainerFileEditor*>(file.GetEditor()))
                editor->AttachContext(context, XPLAttachRecord::InFolderOf(file.GetPath(), image->ReadSegmentID,
                                                                           image->SegmentID));
        } else if (data->GetKind() == kXPLImageDataTiny && context.UnitIDs != nullptr) {
            // IDs above 0 are translated and 0 stays 0, so a missing reference remains
            // recognisable for WriteXML. Without a remap table the branch is not entered and both
            // IDs stay as they are.
            auto* tiny = static_cast<CXPLTinyImageData*>(data);
            if (tiny->BaseRef > 0)
                tiny->BaseRef = context.UnitIDs->Lookup(tiny->BaseRef);
            if (tiny->ColorSpace > 0)
                tiny->ColorSpace = context.UnitIDs->Lookup(tiny->ColorSpace);
        }
    }
    if (image->Substitution != nullptr) {
        if (auto* editor = static_cast<CXPLContainerFileEditor*>(image->Substitution->GetEditor()))
            editor->AttachContext(context, XPLAttachRecord::InFolderOf(image->Substitution->GetPath(),
                                                                       image->ReadSegmentID, image->SegmentID));
    }
    // The unit itself moves last, after its parts and references have been dealt with.
    CXPLGraphicUnitEditor::AttachContext(context);
}

// The caller must have the element open: attributes come first, because a SAX writer cannot add
// them once a child element has begun. A failure returns at once and leaves started elements open,
// so the output is not usable after a nonzero result.
int CXPLImageEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLImage* image = GetImage();
    int rc = WriteCommonAttributes(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLImageEditorWriteCommon);
    if (image->Width > 0 && XPLWriteLongAttribute(writer, L"Width", image->Width) != 0)
        return kXPLImageEditorWriteWidth;
    if (image->Height > 0 && XPLWriteLongAttribute(writer, L"Height", image->Height) != 0)
        return kXPLImageEditorWriteHeight;
    // A size that counts as 1 is left out, and so is one that is 0 or negative: 1.00005 is not
    // written, 1.001 is.
    if (image->UnitWidth > 0 && std::fabs(image->UnitWidth - 1.0) > kUnitSizeTolerance &&
        XPLWriteDoubleAttribute(writer, L"UnitWidth", image->UnitWidth) != 0)
        return kXPLImageEditorWriteUnitWidth;
    if (image->UnitHeight > 0 && std::fabs(image->UnitHeight - 1.0) > kUnitSizeTolerance &&
        XPLWriteDoubleAttribute(writer, L"UnitHeight", image->UnitHeight) != 0)
        return kXPLImageEditorWriteUnitHeight;
    rc = WriteCommonElements(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLImageEditorWriteElements);
    if (image->Substitution != nullptr && !image->Substitution->GetPath().IsEmpty() &&
        XPLWritePathElement(writer, L"Substitution", image->Substitution->GetPath(), 1) != 0)
        return kXPLImageEditorWriteSubstitution;

    CXPLImageData* data = image->Data.Data;
    // An image without a context is taken to have the target's version. The two version tests
    // below then contradict each other, so such an image is never converted.
    const int32_t ownVersion = image->Context != nullptr ? image->Context->Version : version;
    // With the limit at 258, a tiny picture from a version 257 document saved as 258 is converted,
    // while one from a version 258 document stays tiny. The test for m_converted keeps a second
    // write from making another part name.
    if (version >= kXPLImageBmpPartVersion && m_converted == nullptr && data != nullptr &&
        data->GetKind() == kXPLImageDataTiny && ownVersion < kXPLImageBmpPartVersion) {
        // Documents of the later versions keep tiny pictures as BMP parts;
        // the resource editor writes the bytes into the part when it saves.
        auto converted = std::make_unique<CXPLImageFileData>();
        CUnicodeString path;
        // The result code is not looked at here; an empty name is reported further down, when the
        // "ImageFile" element is due.
        ImagePartName(*image, m_baseFolder, L"bmp", L"", path);
        converted->File.Path = path;
        converted->File.SetOwner(image);
        m_converted = std::move(converted);
    }

    if (writer->StartElement(L"Data", nullptr) != 0)
        return kXPLImageEditorWriteData;
    // The image's own data stays tiny even after a conversion. Writing to a version below 258
    // later with the same editor therefore still produces the tiny form.
    if (version >= kXPLImageBmpPartVersion && m_converted != nullptr) {
        if (m_converted->File.GetPath().IsEmpty())
            return kXPLImageEditorConvertedNoPath;
        if (XPLWritePathElement(writer, L"ImageFile", m_converted->File.GetPath(), 1) != 0)
            return kXPLImageEditorWriteConverted;
    } else if (data == nullptr) {
        return kXPLImageEditorNoData;
    } else if (data->GetKind() == kXPLImageDataFile) {
        const CUnicodeString& path = static_cast<CXPLImageFileData*>(data)->File.GetPath();
        if (path.IsEmpty())
            return kXPLImageEditorNoPath;
        if (XPLWritePathElement(writer, L"ImageFile", path, 1) != 0)
            return kXPLImageEditorWriteFile;
    } else if (data->GetKind() == kXPLImageDataTiny) {
        const auto* tiny = static_cast<const CXPLTinyImageData*>(data);
        if (writer->StartElement(L"ImageFileEx", nullptr) != 0)
            return kXPLImageEditorWriteTinyStart;
        // A tiny picture names its cluster, its entry and its colour space;
        // one that misses any of them cannot be read back.
        if (tiny->BaseRef == 0 || tiny->ColorSpace == 0 || tiny->Index <= 0)
            return kXPLImageEditorTinyIncomplete;
        if (XPLWriteLongAttribute(writer, L"BaseRef", tiny->BaseRef) != 0)
            return kXPLImageEditorWriteBaseRef;
        if (XPLWriteLongAttribute(writer, L"Index", tiny->Index) != 0)
            return kXPLImageEditorWriteIndex;
        if (XPLWriteLongAttribute(writer, L"ColorSpace", tiny->ColorSpace) != 0)
            return kXPLImageEditorWriteColorSpace;
        if (writer->EndElement(L"ImageFileEx", nullptr) != 0)
            return kXPLImageEditorWriteTinyEnd;
    } else {
        return kXPLImageEditorBadKind;
    }
    if (writer->EndElement(L"Data", nullptr) != 0)
        return kXPLImageEditorWriteDataEnd;
    return 0;
}

int CXPLImageEditor::SetImageFile(const wchar_t* path, float unitWidth, float unitHeight)
{
    // The file comes first, so when it fails the unit sizes are untouched. Tiny data answers 0
    // without taking the file, and the sizes are then set all the same.
    int rc = SetImageFile(path);
    if (rc != 0)
        return rc;
    // Widening a float keeps its rounding error, which is far smaller than the tolerance WriteXML
    // uses when it compares a size near 1 with 1.
    rc = SetUnitWidth(static_cast<double>(unitWidth));
    if (rc != 0)
        return rc;
    return SetUnitHeight(static_cast<double>(unitHeight));
}

int CXPLImageEditor::SetWidth(int32_t width)
{
    // No range is checked: 0 or a negative value is stored, and WriteXML then leaves the attribute
    // out.
    GetImage()->Width = width;
    return NotifyChanged();
}

int CXPLImageEditor::SetHeight(int32_t height)
{
    GetImage()->Height = height;
    return NotifyChanged();
}

int CXPLImageEditor::SetUnitWidth(double unitWidth)
{
    GetImage()->UnitWidth = unitWidth;
    // The notification's result is kept until the boundary has been updated, so the cached
    // boundary follows the new unit size even when the notification fails.
    const int rc = NotifyChanged();
    UpdateCachedBoundary();
    return rc;
}

int CXPLImageEditor::SetUnitHeight(double unitHeight)
{
    GetImage()->UnitHeight = unitHeight;
    const int rc = NotifyChanged();
    UpdateCachedBoundary();
    return rc;
}

int CXPLImageEditor::SetImageFile(const wchar_t* path)
{
    if (path == nullptr || *path == 0)
        return 5;
    CXPLImage* image = GetImage();
    // An image without data becomes a file image here. The new data is in place before the file is
    // accepted, so it remains when a later step fails.
    if (image->Data.Data == nullptr) {
        auto* data = new CXPLImageFileData();
        image->Data.Data = data;
        data->Bind(nullptr, image);
    }
    // This exit gives no notification, so a result of 0 does not prove that the picture was
    // replaced.
    if (image->Data.Data->GetKind() != kXPLImageDataFile)
        return 0;
    CXPLContainerFile& file = static_cast<CXPLImageFileData*>(image->Data.Data)->File;
    // The name is made once. A later file with another extension goes into the part under the name
    // it already has.
    if (file.GetPath().IsEmpty()) {
        CUnicodeString name;
        ImagePartName(*image, m_baseFolder, ExtensionOf(path), L"", name);
        file.Path = name;
    }
    auto* editor = static_cast<CXPLContainerFileEditor*>(file.GetEditor());
    if (editor == nullptr)
        return 8;
    const int rc = editor->SetSourceFile(path);
    if (rc != 0)
        return rc;
    // The picture drawn so far is not this one any more.
    image->LocalFile = CUnicodeString();
    // Both notifications come after the source file was accepted; a refused file changes neither
    // LocalFile nor the structure.
    NotifyStructureChanged();
    return NotifyChanged();
}

int CXPLImageEditor::SetSubstitutionData(const XPLFileData* data)
{
    CXPLImage* image = GetImage();
    CXPLDocContext* context = image->Context;
    if (context == nullptr || data == nullptr || data->Length <= 0 || data->Data == nullptr)
        return kXPLImageEditorBadSubstitution;
    // The substitute may exist with an empty path when a step below fails; WriteXML skips it in
    // that state.
    if (image->Substitution == nullptr) {
        image->Substitution = new CXPLContainerFile();
        image->Substitution->SetOwner(image);
    }
    // The old path is copied because the field is overwritten at the end. It is compared with the
    // new one before the removal: were both the same, removing the old entry would delete the
    // bytes just written.
    const CUnicodeString oldPath = image->Substitution->GetPath();
    CUnicodeString path;
    if (ImagePartName(*image, m_baseFolder, data->Name, L"Substitution", path) != 0 || path.IsEmpty())
        return kXPLImageEditorSubstitutionName;
    const int rc = context->WritePartBytes(path, data->Data, data->Length, XPLCryptInfo(), kXPLPartEncoding);
    if (rc != 0)
        return EosSiteCode(rc, kXPLImageEditorSubstitutionWrite);
    // The old part goes only now that the new one is written, so a failure
    // above leaves the image with the substitute it had.
    if (!oldPath.IsEmpty() && !(oldPath == path) && context->GetContainer() != nullptr)
        context->GetContainer()->RemoveEntry(oldPath.GetBuffer());
    // The image names the new part only now, when its bytes are in the package.
    image->Substitution->Path = path;
    return NotifyChanged();
}
