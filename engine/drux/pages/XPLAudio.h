// The audio unit: a sound shown as an icon (or a face of its own) that a
// reader plays from its media part, and its editor.
#pragma once

#include "drux/pages/XPLMedia.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>

class CXPLBaseUnitCollection;

// Findings of the audio's end check.
enum : int {
    kXPLAudioBadSize = 1240,
    kXPLAudioNoFile = 1241,
};

// Result codes of the audio editor's call sites.
enum : int {
    kXPLAudioSetFile = 20880063,
    kXPLAudioWriteCommon = 20880086,
    kXPLAudioWriteTypeGiven = 20880093,
    kXPLAudioWriteTypeEmpty = 20880095,
    kXPLAudioWriteSong = 20880102,
    kXPLAudioWriteSpeaker = 20880105,
    kXPLAudioWriteBadIcon = 20880108,
    kXPLAudioWriteTitle = 20880113,
    kXPLAudioWriteCustomFace = 20880120,
    kXPLAudioWriteUnitWidth = 20880127,
    kXPLAudioWriteUnitHeight = 20880130,
    kXPLAudioWriteElements = 20880133,
    kXPLAudioWriteFile = 20880140,
};

class CXPLAudio : public CXPLMedia, public IXEKAudio {
public:
    CXPLAudio() = default;
    // Frees the face file.
    ~CXPLAudio() override;

    int32_t GetUnitKind() const override { return kXPLUnitAudio; }
    // The editor, made on first request when editing is granted.
    CXPLEditorObject* GetEditor() override;
    // 22 IXEKAudio, 110 the editor's face (null when refused), 52
    // IXEKGraphicUnit; others as the graphic unit answers.
    void* QueryInterface(int32_t identifier) override;
    // The box of its unit size; true.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // The base's parts, then the face's.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // ---- IXEKAudio ---------------------------------------------------------------
    const wchar_t* GetType() override { return Type.GetStringOrNull(); }
    const wchar_t* GetTitle() override { return Title.GetStringOrNull(); }
    int32_t GetIconType() override { return IconType; }
    int GetCustomFaceData(XPLFileData* data) override;
    double GetUnitWidth() override { return UnitWidth; }
    double GetUnitHeight() override { return UnitHeight; }
    int GetFileData(XPLFileData* data) override { return ReadMediaData(data); }
    int OpenFileOP(IXEKCBFileOP** callback) override { return OpenMediaFileOP(callback); }
    int ReleaseFileData(XPLFileData* data) override { return ReleaseMediaData(data); }
    int ReleaseFileOP(IXEKCBFileOP* callback) override
    {
        ReleaseMediaFileOP(callback);
        return 0;
    }
    // Outside the kit face: the media part's extension, 20870184 for a null
    // buffer.
    int GetMediaFileExtension(wchar_t* buffer, int32_t capacity);

    // The end of an "Audio" element: 5 without a collection in a resource
    // part; a unit size that is not positive becomes 1 (notice 1240); the
    // media and face files take the audio as owner and are resolved; an
    // empty media location gives warning 1241 and 1241; then the unit is
    // registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    DK_AUDIOICON_TYPE IconType = DK_AUDIOICON_TYPE(1);  // 1 "Speaker", 2 "Song"
    CXPLContainerFile* CustomFace = nullptr;  // owned; null when absent
    double UnitWidth = 1.0;
    double UnitHeight = 1.0;
};

class CXPLAudioEditor : public CXPLMediaEditor, public IXEKAudioEditor {
public:
    explicit CXPLAudioEditor(CXPLAudio* audio) : CXPLMediaEditor(audio) {}

    CXPLAudio* GetAudio() const { return static_cast<CXPLAudio*>(Object); }

    // 22 the audio's face, 110 this face, 138 IXEKGraphicUnitEditor; others
    // as the graphic-unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The media file and the face move into the target, then the unit.
    void AttachContext(CXPLDocContext& context) override;
    // "Type" (258 on), "IconType", "Title", "CustomFace", the unit size (257
    // on), the common elements, "File". 5 for a null writer; 20880108 for
    // an icon type other than 1 and 2; 1241 without a media part; the call
    // sites' codes otherwise.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKAudioEditor -----------------------------------------------------------
    int SetType(const wchar_t* type) override { return SetTypeText(type); }
    int SetTitle(const wchar_t* title) override { return SetTitleText(title); }
    int SetIconType(int32_t iconType) override;
    int SetCustomFace(const wchar_t* path) override { return 3; }
    int SetUnitWidth(double width) override;
    int SetUnitHeight(double height) override;
    int SetMediaFile(const wchar_t* path) override { return SetMediaPath(path, kXPLAudioSetFile); }
};
