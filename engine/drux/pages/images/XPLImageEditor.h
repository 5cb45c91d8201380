// The editor of an image unit: it sets the picture's sizes, file and
// substitute data, writes the "Image" element (turning a tiny picture into
// a BMP part when a document written before tiny images became parts is
// saved in a later version), and carries the picture's parts and references
// into another document.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/images/XEKImage.h"
#include "drux/pages/images/XPLImage.h"

#include <memory>

// Result codes of the editor's call sites.
enum : int {
    kXPLImageEditorWriteCommon = 20740127,
    kXPLImageEditorWriteWidth = 20740131,
    kXPLImageEditorWriteHeight = 20740134,
    kXPLImageEditorWriteUnitWidth = 20740138,
    kXPLImageEditorWriteUnitHeight = 20740142,
    kXPLImageEditorWriteElements = 20740144,
    kXPLImageEditorWriteSubstitution = 20740151,
    kXPLImageEditorWriteData = 20740168,
    kXPLImageEditorConvertedNoPath = 20740171,
    kXPLImageEditorWriteConverted = 20740174,
    kXPLImageEditorNoData = 20740178,
    kXPLImageEditorNoPath = 20740182,
    kXPLImageEditorWriteFile = 20740186,
    kXPLImageEditorWriteTinyStart = 20740193,
    kXPLImageEditorTinyIncomplete = 20740195,
    kXPLImageEditorWriteBaseRef = 20740196,
    kXPLImageEditorWriteIndex = 20740197,
    kXPLImageEditorWriteColorSpace = 20740198,
    kXPLImageEditorWriteTinyEnd = 20740200,
    kXPLImageEditorBadKind = 20740205,
    kXPLImageEditorWriteDataEnd = 20740209,
    kXPLImageEditorBadSubstitution = 20740270,
    kXPLImageEditorSubstitutionName = 20740284,
    kXPLImageEditorSubstitutionWrite = 20740287,
};

// The first format version in which tiny pictures are written as parts.
constexpr int32_t kXPLImageBmpPartVersion = 258;

class CXPLImageEditor : public CXPLGraphicUnitEditor, public IXEKImageEditor {
public:
    // Takes the base folder of the resource part that holds the image's
    // collection (empty when the image is not in one).
    explicit CXPLImageEditor(CXPLImage* image);

    CXPLImage* GetImage() const { return static_cast<CXPLImage*>(Object); }

    // 53 the image's IXEKImage, 138 IXEKGraphicUnitEditor, 139 this face;
    // others go to the graphic unit editor.
    void* QueryInterface(int32_t identifier) override;
    // The picture's part (file data) or its cluster and colour space IDs
    // (tiny data, through the target's remap table) and the substitute part
    // move along, then the unit.
    void AttachContext(CXPLDocContext& context) override;
    // "Image"'s content for the target version.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKImageEditor -------------------------------------------------------
    int SetImageFile(const wchar_t* path, float unitWidth, float unitHeight) override;
    int SetWidth(int32_t width) override;
    int SetHeight(int32_t height) override;
    int SetUnitWidth(double unitWidth) override;
    int SetUnitHeight(double unitHeight) override;
    // Makes the image show the local file: file data (made when there is
    // none) takes a new part name when it has none, and the file replaces
    // the part's data at the next save. Tiny data stays as it is: 0.
    int SetImageFile(const wchar_t* path) override;
    // Stores the bytes as the substitute part under a new name: 20740270
    // without a context or bytes, 20740284 when no name is had, 20740287
    // (or the write's code) when the part cannot be written. The old part
    // is removed only once the new one is written.
    int SetSubstitutionData(const XPLFileData* data) override;

    // The tiny picture's file data made when writing converted it; null
    // before.
    CXPLImageFileData* GetConvertedData() const { return m_converted.get(); }
    const CUnicodeString& GetBaseFolder() const { return m_baseFolder; }

private:
    CUnicodeString m_baseFolder;
    std::unique_ptr<CXPLImageFileData> m_converted;
};
