// The base of the media units (audio and video): the media type, the title
// and the package part that holds the media data, with what both units
// hand the kit (the part's bytes and a callback over them) and the base of
// their editors, which name new media parts and write the common fields.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/pages/XEKMedia.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class IXEKCBFileOP;

// Result codes of the media units' call sites.
enum : int {
    kXPLMediaSetFileEmpty = 20870066,
    kXPLMediaSetFileNoEditor = 20870078,
    kXPLMediaAttachFile = 20870127,
    kXPLMediaAttachFace = 20870129,
    kXPLMediaNoCustomFace = 20870175,
    kXPLMediaCustomFaceData = 20870176,
    kXPLMediaAudioExtensionNoBuffer = 20870184,
    kXPLMediaVideoExtensionNoBuffer = 20870390,
};

class CXPLMedia : public CXPLGraphicUnit {
public:
    // The annotation's part, then the media file, when it has a location.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;
    // Drawing draws nothing: the reader plays media itself.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override {}

    // The media part's bytes (the editor's replacement when it has one), read
    // with the part's key record.
    int ReadMediaData(XPLFileData* data);
    int OpenMediaFileOP(IXEKCBFileOP** callback);
    // Frees the bytes and empties the record. 5 for a null record.
    static int ReleaseMediaData(XPLFileData* data);
    void ReleaseMediaFileOP(IXEKCBFileOP* callback) { File.ReleaseFileOP(callback); }
    // The extension of the media part's path into the buffer of `capacity`
    // characters: 5 (nothing written) when it does not fit with its
    // terminator, else 0.
    int CopyMediaExtension(wchar_t* buffer, int32_t capacity) const;

    CUnicodeString Type;
    CUnicodeString Title;
    CXPLContainerFile File;

protected:
    // The key record of a part of the unit.
    XPLCryptInfo PartCrypt(const CUnicodeString& path) const;
};

// The base of the audio and video editors.
class CXPLMediaEditor : public CXPLGraphicUnitEditor {
public:
    // Takes the base folder of the resource part that holds the unit's
    // collection (empty when the unit is in none).
    explicit CXPLMediaEditor(CXPLMedia* media);

    CXPLMedia* GetMedia() const { return static_cast<CXPLMedia*>(Object); }
    const CUnicodeString& GetBaseFolder() const { return BaseFolder; }

protected:
    int SetTypeText(const wchar_t* type);
    int SetTitleText(const wchar_t* title);
    // Reports a change of the unit's size: the notice, then the box.
    int SizeChanged();
    // The media file: 20870066 for an empty path; a part named
    // "Media_<ID>[.ext]" in the base folder when the unit has none;
    // 20870078 when the part's editor is refused; else the local file
    // becomes the part's data (its failure 1 answered as `generic`), the
    // resource part learns that the unit changed and the change is
    // reported.
    int SetMediaPath(const wchar_t* path, int generic);
    // Moves the media file's part into the target with the unit.
    void AttachMediaFile(CXPLDocContext& context);
    // "Type" (from version 258) and "UnitWidth"/"UnitHeight" (from 257,
    // when positive and not 1): the codes of the caller's table.
    struct WriteCodes {
        int TypeEmpty, TypeGiven, UnitWidth, UnitHeight, File;
    };
    int WriteType(IEosXMLSAXWriter* writer, int32_t version, const WriteCodes& codes);
    int WriteUnitSize(IEosXMLSAXWriter* writer, int32_t version, double width, double height,
                      const WriteCodes& codes);
    // "File" with the part's path relative to the writer's folder; `empty`
    // when the unit has no part.
    int WriteFileElement(IEosXMLSAXWriter* writer, int empty, const WriteCodes& codes);

    CUnicodeString BaseFolder;
};
