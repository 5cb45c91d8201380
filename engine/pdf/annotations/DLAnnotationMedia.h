// The annotations that refer to a file or to media: file attachments,
// sounds, movies and screens. They are read and removed, never changed or
// created (they have no editor), and saving one writes only its common (and
// markup) keys: its own keys stay in the dictionary as read.
//
// Attachments and media are data. The kit hands out names, types, dates and
// the embedded bytes; it never writes them to a file, opens or runs them.
// The embedded bytes are decoded only when GetFileData asks for them, at
// most kDLFileDataCeiling of them.
#pragma once

#include "pdf/annotations/DLAnnotationKinds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The largest embedded file the kit hands out: a file that decodes to more
// gives no data at all (never a part of it).
inline constexpr size_t kDLFileDataCeiling = size_t(64) << 20;
// The first capacity of the data: the declared Size up to this, else
// kDLFileDataUnsizedCapacity.
inline constexpr size_t kDLFileDataSizedCapacity = size_t(1) << 20;
inline constexpr size_t kDLFileDataUnsizedCapacity = 65536;

// A file reference dictionary and its embedded file (EF /F).
struct DLFileSpec {
    DLText fileName;         // F
    DLText unicodeFileName;  // UF
    DLText mimeType;         // EF /F /Subtype
    DLText creationDate;     // EF /F /Params /CreationDate
    DLText modDate;          // EF /F /Params /ModDate
    // EF /F /Params /CheckSum: kept only when it has the 16 bytes of a
    // digest, else empty.
    std::vector<uint8_t> checksum;
    bool embedded = false;
    // EF /F /Params /Size, 0 when absent or negative.
    size_t size = 0;
    // The embedded stream, read on the first request.
    CDPKObjectHandle stream = CDPKObjectHandle::Null();
    // The data were decoded (dataRead), and whole (dataGiven).
    bool dataRead = false;
    bool dataGiven = false;
    std::vector<uint8_t> data;
    // The largest capacity the decoding held: what it asked of the heap.
    size_t peakCapacity = 0;
};

// Reads F, UF and the embedded file's entries (not its data); a file
// reference that is not a dictionary leaves the record empty.
void DLReadFileSpec(const CDPKObjectHandle& dict, DLFileSpec* file);
// Decodes the embedded data once: false (and no data) without an embedded
// stream, when it cannot be decoded, or when it decodes to more than
// kDLFileDataCeiling bytes.
bool DLReadFileData(DLFileSpec* file);

// The file-reference getters shared by the attachment, movie and
// screen classes, answered from their record.
template <class Interface>
class CDLFileSpecAnswers : public Interface {
public:
    const wchar_t* GetFileName() override { return Text(m_file.fileName); }
    const wchar_t* GetUnicodeFileName() override { return Text(m_file.unicodeFileName); }
    bool HasEmbeddedFile() override { return m_file.embedded; }
    const wchar_t* GetMimeType() override { return Text(m_file.mimeType); }
    size_t GetSize() override { return m_file.size; }
    const wchar_t* GetFileCreationDate() override { return Text(m_file.creationDate); }
    const wchar_t* GetFileModDate() override { return Text(m_file.modDate); }
    size_t GetCheckSum(const uint8_t** bytes) override
    {
        if (bytes)
            *bytes = m_file.checksum.empty() ? nullptr : m_file.checksum.data();
        return m_file.checksum.size();
    }
    bool GetFileData(DPKFileData* out) override
    {
        const bool read = DLReadFileData(&m_file);
        if (out) {
            out->length = read ? m_file.data.size() : 0;
            out->data = read && !m_file.data.empty() ? m_file.data.data() : nullptr;
        }
        return read;
    }

    const DLFileSpec& GetFileSpec() const { return m_file; }

protected:
    static const wchar_t* Text(const DLText& text) { return text ? text->c_str() : nullptr; }
    DLFileSpec m_file;
};

// Icons of file attachments (Name).
enum : int32_t { kDLAttachPushPin = 0, kDLAttachGraph = 1, kDLAttachPaperclip = 2, kDLAttachTag = 3 };

class CDLFileAttAnnotation final : public CDLMarkupAnnotation, public CDLFileSpecAnswers<IDPKFileAttAnnot> {
public:
    CDLFileAttAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then Name and FS (when a dictionary).
    void Load(const CDPKObjectHandle& dict) override;

    int32_t GetIcon() override { return m_icon; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceFileAttAnnot)
            return static_cast<IDPKFileAttAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    bool WritesSubtype() const override { return false; }
    // None: these kinds are never changed.
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    int32_t m_icon = kDLAttachPushPin;
};

// Sound icons (Name) and sample encodings (E).
enum : int32_t { kDLSoundSpeaker = 0, kDLSoundMic = 1 };
enum : int32_t { kDLSoundRaw = 0, kDLSoundSigned = 1, kDLSoundMuLaw = 2, kDLSoundALaw = 3 };

// A sound: its icon and the sound stream's description; the samples are
// not read.
class CDLSoundAnnotation final : public CDLMarkupAnnotation, public IDPKSoundAnnot {
public:
    CDLSoundAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then Name and the Sound stream's R, C, B and E.
    void Load(const CDPKObjectHandle& dict) override;

    int32_t GetIcon() override { return m_icon; }
    double GetSamplingRate() override { return m_rate; }
    int32_t GetChannels() override { return m_channels; }
    int32_t GetBitsPerSample() override { return m_bits; }
    int32_t GetEncoding() override { return m_encoding; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceSoundAnnot)
            return static_cast<IDPKSoundAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    bool WritesSubtype() const override { return false; }
    // None: these kinds are never changed.
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    int32_t m_icon = kDLSoundSpeaker;
    int32_t m_encoding = kDLSoundRaw;
    double m_rate = 0;
    int32_t m_channels = 1;
    int32_t m_bits = 8;
};

class CDLMovieAnnotation final : public CDLAnnotation, public CDLFileSpecAnswers<IDPKMovieAnnot> {
public:
    CDLMovieAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The common keys, then T and the Movie dictionary's F, Rotate, Aspect
    // (two integers) and Poster (a boolean).
    void Load(const CDPKObjectHandle& dict) override;

    const wchar_t* GetTitle() override { return Text(m_title); }
    size_t GetAspect(const int32_t** values) override
    {
        if (values)
            *values = m_aspect ? m_aspect->data() : nullptr;
        return m_aspect ? m_aspect->size() : 0;
    }
    int32_t GetRotation() override { return m_rotation; }
    bool GetPoster(DPKMoviePoster* poster) override
    {
        if (poster)
            poster->image = nullptr;
        return m_poster;
    }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfaceMovieAnnot ? static_cast<IDPKMovieAnnot*>(this) : nullptr;
    }
    bool WritesSubtype() const override { return false; }
    // None: these kinds are never changed.
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    DLText m_title;
    std::optional<std::array<int32_t, 2>> m_aspect;
    int32_t m_rotation = 0;
    bool m_poster = false;
};

// A screen: the file of its rendition action's media clip (A /R /C /D).
class CDLScreenAnnotation final : public CDLAnnotation, public CDLFileSpecAnswers<IDPKScreenAnnot> {
public:
    CDLScreenAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The common keys, then A /R /C /D when each is a dictionary.
    void Load(const CDPKObjectHandle& dict) override;

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfaceScreenAnnot ? static_cast<IDPKScreenAnnot*>(this) : nullptr;
    }
    bool WritesSubtype() const override { return false; }
    // None: these kinds are never changed.
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;
};
