// The video unit of pages: a film that a reader plays from its media part,
// with its size, the image unit it shows as a poster before it plays and an
// optional border, and its editor.
#pragma once

#include "drux/pages/XPLMedia.h"

#include <cstdint>

class CXPLBaseUnitCollection;
struct __XPL_VIDEO_BORDER;

// Findings and results of the video's end check.
enum : int {
    kXPLVideoBadBorder = 1100,
    kXPLVideoBadPoster = 1101,
    kXPLVideoBadUnitSize = 1102,
    kXPLVideoBadSize = 1103,
    kXPLVideoNoFile = 1104,
    kXPLVideoNoResource = 20870253,
    kXPLVideoRegister = 20870333,
};

// Result codes of the video editor's call sites.
enum : int {
    kXPLVideoSetFile = 20880184,
    kXPLVideoWriteCommon = 20880275,
    kXPLVideoWriteTypeGiven = 20880282,
    kXPLVideoWriteTypeEmpty = 20880284,
    kXPLVideoWriteTitle = 20880289,
    kXPLVideoWriteWidth = 20880293,
    kXPLVideoWriteHeight = 20880297,
    kXPLVideoWriteUnitWidth = 20880303,
    kXPLVideoWriteUnitHeight = 20880306,
    kXPLVideoWriteRotate = 20880311,
    kXPLVideoWriteElements = 20880313,
    kXPLVideoWriteFile = 20880320,
    kXPLVideoWritePoster = 20880326,
    kXPLVideoWritePosterImage = 20880329,
    kXPLVideoWritePosterLocal = 20880333,
    kXPLVideoWritePosterEnd = 20880336,
    kXPLVideoWriteBorder = 20880342,
    kXPLVideoWriteBorderStyle = 20880357,
    kXPLVideoWriteBorderSpace = 20880362,
    kXPLVideoWriteBorderColor = 20880365,
    kXPLVideoWriteBorderValue = 20880368,
    kXPLVideoWriteBorderColorEnd = 20880370,
    kXPLVideoWriteBorderEnd = 20880373,
};

// The poster of a video: the ID of an image unit ("Image"), or whether the
// film shows a poster of its own ("Local"). A poster made by the editor
// starts local, without an image.
struct __XPL_VIDEO_POSTER {
    int64_t Image = 0;
    bool Local = false;
};

class CXPLVideo : public CXPLMedia, public IXEKVideo {
public:
    CXPLVideo() = default;
    // Frees the poster record and the border.
    ~CXPLVideo() override;

    int32_t GetUnitKind() const override { return kXPLUnitVideo; }
    CXPLEditorObject* GetEditor() override;
    // 89 IXEKVideo, 174 the editor's face (null when refused), 52
    // IXEKGraphicUnit; others as the graphic unit answers.
    void* QueryInterface(int32_t identifier) override;
    // The box of its unit size; true.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // ---- IXEKVideo -------------------------------------------------------------------
    const wchar_t* GetType() override { return Type.GetStringOrNull(); }
    const wchar_t* GetTitle() override { return Title.GetStringOrNull(); }
    int32_t GetWidth() override { return Width; }
    int32_t GetHeight() override { return Height; }
    double GetUnitWidth() override { return UnitWidth; }
    double GetUnitHeight() override { return UnitHeight; }
    int32_t GetRotate() override { return Rotate; }
    int GetMediaFileExtension(wchar_t* buffer, int32_t capacity) override;
    int GetFileData(XPLFileData* data) override { return ReadMediaData(data); }
    int OpenFileOP(IXEKCBFileOP** callback) override { return OpenMediaFileOP(callback); }
    int ReleaseFileData(XPLFileData* data) override { return ReleaseMediaData(data); }
    int ReleaseFileOP(IXEKCBFileOP* callback) override
    {
        ReleaseMediaFileOP(callback);
        return 0;
    }
    int32_t GetPosterKind() override;
    IXEKImage* GetPosterImage() override;
    int GetBorder(__XEK_VIDEO_BORDER* border) override;

    // The end of a "Video" element: 20870253 without a collection in a
    // resource part; a negative size becomes 0 (notice 1103), a unit size
    // that is not positive 1 (notice 1102); the media file takes the video
    // as owner and is resolved, and an empty location gives warning 1104
    // and 1104; a poster ID that names no image gives warning 1101 and the
    // ID 0; the border style text must be a bracketed list of three
    // numbers, optionally followed by a dash list (else warning 1100, and
    // the numbers stay 0), and the border colour is converted in the colour
    // space "BCS" names. Then the unit is registered (a generic failure is
    // 20870333).
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    int32_t Width = 0;
    int32_t Height = 0;
    double UnitWidth = 1.0;
    double UnitHeight = 1.0;
    int32_t Rotate = 0;
    __XPL_VIDEO_POSTER* PosterInfo = nullptr;  // owned; null without a poster
    __XPL_VIDEO_BORDER* Border = nullptr;      // owned; null when absent
    CXPLBaseUnit* Poster = nullptr;  // the poster's image unit when found; not owned
};

class CXPLVideoEditor : public CXPLMediaEditor, public IXEKVideoEditor {
public:
    explicit CXPLVideoEditor(CXPLVideo* video) : CXPLMediaEditor(video) {}

    CXPLVideo* GetVideo() const { return static_cast<CXPLVideo*>(Object); }

    // 52 the video's IXEKGraphicUnit, 89 its IXEKVideo, 174 this face;
    // others as the graphic-unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The media file moves into the target, the poster's image ID goes
    // through the target's remap table, then the unit attaches.
    void AttachContext(CXPLDocContext& context) override;
    // "Type" (258 on), "Title", "Width", "Height", the unit size (257 on),
    // "Rotate" (a non-zero multiple of 90), the common elements, "File",
    // "Poster", "Border". 8 for a null writer; 1104 without a media part;
    // the call sites' codes otherwise.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKVideoEditor ---------------------------------------------------------------
    int SetType(const wchar_t* type) override { return SetTypeText(type); }
    int SetTitle(const wchar_t* title) override { return SetTitleText(title); }
    int SetWidth(int32_t width) override;
    int SetHeight(int32_t height) override;
    int SetUnitWidth(double width) override;
    int SetUnitHeight(double height) override;
    int SetRotate(int32_t degrees) override;
    int SetMediaFile(const wchar_t* path) override { return SetMediaPath(path, kXPLVideoSetFile); }
    int SetPosterKind(int32_t kind) override;
    int SetPosterImage(IXEKImage* image) override;
    int SetBorder(const __XEK_VIDEO_BORDER* border) override;

private:
    int WritePoster(IEosXMLSAXWriter* writer);
    int WriteBorder(IEosXMLSAXWriter* writer);
};
