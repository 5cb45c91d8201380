// The kit's faces of the media units and of their editors: IXEKAudio (22),
// IXEKVideo (89), IXEKAudioEditor (110) and IXEKVideoEditor (174), with the
// video border record they hand out and take in.
//
// The engine neither draws nor plays media: a reader takes the values, the
// media part's bytes or a file-operation callback over it, and plays the
// media itself. Texts point into the unit and stay valid while it lives
// unchanged.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/ColorValue.h"

#include <cstdint>

class IXEKCBFileOP;
class IXEKImage;
struct XPLFileData;

// A video border as the kit hands it out and takes it in: the three style
// numbers, the dash lengths (borrowed, `DashCount` of them), and the colour
// in both forms (a Color of kind 0 means: take the ARGB form).
struct __XEK_VIDEO_BORDER {
    double Style[3] = {0, 0, 0};
    const double* Dash = nullptr;
    int32_t DashCount = 0;
    DKColorARGB ARGB{0, 0, 0, 0};
    DKColorValue Color{};
};

class IXEKAudio : public IXEKUnknown {
public:
    // The MIME type and the title; null when empty.
    virtual const wchar_t* GetType() = 0;
    virtual const wchar_t* GetTitle() = 0;
    // 1 a speaker, 2 a song.
    virtual int32_t GetIconType() = 0;
    // The custom face part's bytes: 20870175 without a face, 20870176 for a
    // generic failure.
    virtual int GetCustomFaceData(XPLFileData* data) = 0;
    virtual double GetUnitWidth() = 0;
    virtual double GetUnitHeight() = 0;
    // The media part's bytes and a callback over them; the release
    // operations give them back.
    virtual int GetFileData(XPLFileData* data) = 0;
    virtual int OpenFileOP(IXEKCBFileOP** callback) = 0;
    virtual int ReleaseFileData(XPLFileData* data) = 0;
    virtual int ReleaseFileOP(IXEKCBFileOP* callback) = 0;
};

class IXEKVideo : public IXEKUnknown {
public:
    virtual const wchar_t* GetType() = 0;
    virtual const wchar_t* GetTitle() = 0;
    // The film's size in pixels.
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual double GetUnitWidth() = 0;
    virtual double GetUnitHeight() = 0;
    // Degrees.
    virtual int32_t GetRotate() = 0;
    // The media part's extension into a buffer of `capacity` characters
    // (its terminator included): 20870390 for a null buffer, 5 (nothing
    // written) when the extension and its terminator do not fit, else 0.
    virtual int GetMediaFileExtension(wchar_t* buffer, int32_t capacity) = 0;
    virtual int GetFileData(XPLFileData* data) = 0;
    virtual int OpenFileOP(IXEKCBFileOP** callback) = 0;
    virtual int ReleaseFileData(XPLFileData* data) = 0;
    virtual int ReleaseFileOP(IXEKCBFileOP* callback) = 0;
    // 0 without a poster, 2 when the poster's image is found, else the
    // poster's local flag (0 or 1).
    virtual int32_t GetPosterKind() = 0;
    // The poster image when the kind is 2; null otherwise.
    virtual IXEKImage* GetPosterImage() = 0;
    // 1 without a border; else the record is filled (its dash lengths point
    // into the video) and 0.
    virtual int GetBorder(__XEK_VIDEO_BORDER* border) = 0;
};

// Each setter stores the value and reports the change; the unit-size
// setters also refresh the unit's box.
class IXEKAudioEditor : public IXEKUnknown {
public:
    virtual int SetType(const wchar_t* type) = 0;
    virtual int SetTitle(const wchar_t* title) = 0;
    virtual int SetIconType(int32_t iconType) = 0;
    // Does nothing: 3.
    virtual int SetCustomFace(const wchar_t* path) = 0;
    virtual int SetUnitWidth(double width) = 0;
    virtual int SetUnitHeight(double height) = 0;
    // A local file that becomes the media part's data; a new part is named
    // "Media_<ID>.<extension>" in the resource part's folder when the unit
    // has none. 20870066 for an empty path, 20870078 when the part cannot be
    // edited, 20880063 for a generic failure.
    virtual int SetMediaFile(const wchar_t* path) = 0;
};

class IXEKVideoEditor : public IXEKUnknown {
public:
    virtual int SetType(const wchar_t* type) = 0;
    virtual int SetTitle(const wchar_t* title) = 0;
    virtual int SetWidth(int32_t width) = 0;
    virtual int SetHeight(int32_t height) = 0;
    virtual int SetUnitWidth(double width) = 0;
    virtual int SetUnitHeight(double height) = 0;
    virtual int SetRotate(int32_t degrees) = 0;
    // As the audio's; 20880184 for a generic failure.
    virtual int SetMediaFile(const wchar_t* path) = 0;
    // 1 a local poster, 0 a poster that is not local (either without an
    // image); other kinds do nothing.
    virtual int SetPosterKind(int32_t kind) = 0;
    // The image (null for none) becomes the poster. 0.
    virtual int SetPosterImage(IXEKImage* image) = 0;
    // The record's numbers, dash and colour become the border. 5 for a null
    // record, else 0.
    virtual int SetBorder(const __XEK_VIDEO_BORDER* border) = 0;
};
