/*
 * Reads file attachment, sound, movie and screen annotations from their dictionaries into fields,
 * and fetches the bytes of embedded files on request. Each Load runs its base class first, then
 * takes its own keys from Dict(), leaving a field as it was when its key is missing or of the
 * wrong kind. Attachments, movies and screens pass a file specification to DLReadFileSpec, which
 * stores names, metadata and the stream handle but decodes nothing. DLReadFileData later decodes
 * that stream once, under a size ceiling, and remembers the outcome in the same DLFileSpec.
 */
#include "pdf/annotations/DLAnnotationMedia.h"

#include "pdf/annotations/DLAnnotationEditor.h"

#include "pdf/document/DLNames.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"

#include <algorithm>
#include <cstring>

namespace {

// The kind is compared with the constant plus one, unlike GetValueKind, which is compared with the
// plain constant. The object must also be non-null, because callers cast and dereference it.
bool MediaIsString(const CDPKObjectHandle& value) { return value.GetKind() == kOLKindString + 1 && value.GetObject(); }

bool MediaIsStream(const CDPKObjectHandle& value) { return value.GetKind() == kOLKindStream + 1 && value.GetObject(); }

// The dictionary of a stream handle, or null; it lives as long as the
// handle holds the stream.
const COLDict* MediaStreamDict(const CDPKObjectHandle& stream)
{
    return MediaIsStream(stream) ? DLDictOf(static_cast<const COLStream*>(stream.GetObject())->GetDict()) : nullptr;
}

// The index of the name in the table, or -1 (also for a value that is not
// a name).
template <size_t N>
int32_t MediaNameCode(const CDPKObjectHandle& value, const char* const (&names)[N])
{
    if (!value.IsName())
        return -1;
    // The match is exact and case-sensitive: with the attachment icons "Paperclip" gives 2 and
    // "paperclip" gives -1.
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(value.GetName(), names[i]) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Anything but a string leaves the text untouched, so an absent key does not clear it.
void MediaReadText(DLText* text, const CDPKObjectHandle& value)
{
    if (MediaIsString(value))
        DLReadTextString(text, value);
}

// The position in each table is the code stored in the annotation, so "Tag" is 3 and reordering
// the names would change the stored values.
const char* const kMediaAttachIcons[] = {"PushPin", "Graph", "Paperclip", "Tag"};
const char* const kMediaSoundIcons[] = {"Speaker", "Mic"};
const char* const kMediaEncodings[] = {"Raw", "Signed", "muLaw", "ALaw"};

// The least a full data array grows by.
constexpr size_t kMediaMinimumGrowth = 4096;
// A digest has 16 bytes.
constexpr size_t kMediaChecksumLength = 16;

}  // namespace

// Fills the specification from the outside in and returns at the first missing level, keeping what
// was read so far. A specification with names but no embedded stream is therefore still usable,
// with embedded left as it was.
void DLReadFileSpec(const CDPKObjectHandle& dict, DLFileSpec* file)
{
    const COLDict* entries = DLDictOf(dict);
    if (!entries || !file)
        return;
    MediaReadText(&file->fileName, entries->Get("F"));
    MediaReadText(&file->unicodeFileName, entries->Get("UF"));
    const COLDict* embedded = DLDictOf(entries->Get("EF"));
    const CDPKObjectHandle stream = embedded ? embedded->Get("F") : CDPKObjectHandle();
    if (!MediaIsStream(stream))
        return;
    file->embedded = true;
    // Keeping the handle lets DLReadFileData decode the stream later, without the dictionary it
    // came from.
    file->stream = stream;
    const COLDict* streamDict = MediaStreamDict(stream);
    if (!streamDict)
        return;
    const CDPKObjectHandle type = streamDict->Get("Subtype");
    if (type.IsName()) {
        const char* name = type.GetName();
        DLReadTextString(&file->mimeType, reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(std::strlen(name)));
    }
    const COLDict* params = DLDictOf(streamDict->Get("Params"));
    if (!params)
        return;
    const CDPKObjectHandle size = params->Get("Size");
    // Zero, negative and non-integer sizes are ignored, so the cast to size_t never wraps a
    // negative number into a huge one.
    if (size.IsInteger() && size.GetInteger() > 0)
        file->size = static_cast<size_t>(size.GetInteger());
    MediaReadText(&file->creationDate, params->Get("CreationDate"));
    MediaReadText(&file->modDate, params->Get("ModDate"));
    const CDPKObjectHandle checksum = params->Get("CheckSum");
    if (MediaIsString(checksum)) {
        const auto* string = static_cast<const COLString*>(checksum.GetObject());
        // Another length is no digest: a caller reading 16 bytes would read
        // past a shorter one.
        if (string->GetLength() == int32_t(kMediaChecksumLength))
            file->checksum.assign(string->GetBytes(), string->GetBytes() + kMediaChecksumLength);
    }
}

// Returns true only when data holds the whole stream; an empty stream that opens properly also
// gives true, with no bytes.
bool DLReadFileData(DLFileSpec* file)
{
    if (!file)
        return false;
    if (file->dataRead)
        return file->dataGiven;
    // Set before the attempt, so a failure is remembered too and later calls return false without
    // decoding again.
    file->dataRead = true;
    ICommonStream* data =
        MediaIsStream(file->stream) ? static_cast<COLStream*>(file->stream.GetObject())->GetDecodedStream() : nullptr;
    if (!data)
        return false;
    bool whole = data->Reset() != 0;
    // The declared size is only a hint: a crafted one must not make the
    // first allocation large.
    std::vector<uint8_t>& bytes = file->data;
    bytes.reserve(file->size > 0 ? std::min(file->size, kDLFileDataSizedCapacity) : kDLFileDataUnsizedCapacity);
    while (whole) {
        const size_t at = bytes.size();
        // The buffer may hold one byte more than the ceiling. Reaching that extra byte proves the
        // stream is too long, while a stream of exactly the ceiling's length is still accepted.
        if (at > kDLFileDataCeiling) {
            whole = false;
            break;
        }
        if (bytes.capacity() == at) {
            // Full: grow only when a byte remains (a correct Size needs no
            // growth), by doubling, never beyond one byte past the ceiling.
            if (data->PeekChar() < 0)
                break;
            // The minimum step matters for small buffers: 1000 bytes grow to 5096 instead of 2000,
            // while 10000 grow to 20000.
            bytes.reserve(std::min(std::max(at * 2, at + kMediaMinimumGrowth), kDLFileDataCeiling + 1));
        }
        file->peakCapacity = std::max(file->peakCapacity, bytes.capacity());
        // At least 1 here, since the buffer has room and at is no more than the ceiling. The
        // resize stays within the capacity, so it does not reallocate. The amount is cast to
        // int32_t below, so the ceiling plus one must fit that type.
        const size_t want = std::min(bytes.capacity(), kDLFileDataCeiling + 1) - at;
        bytes.resize(at + want);
        int32_t count = 0;
        data->Read(bytes.data() + at, static_cast<int32_t>(want), &count);
        // Cuts off the part Read did not fill; a negative count is taken as zero. A short read
        // ends the loop as the end of the data.
        bytes.resize(at + static_cast<size_t>(count > 0 ? count : 0));
        if (count < static_cast<int32_t>(want))
            break;
    }
    // Reached from every exit of the loop and also when Reset fails, so the decoded stream is
    // released once on each of these paths.
    data->Close();
    data->Release();
    if (!whole || bytes.size() > kDLFileDataCeiling) {
        // Partial data is dropped, so a caller never gets a truncated file.
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    bytes.shrink_to_fit();
    file->dataGiven = true;
    return true;
}

std::unique_ptr<CDLAnnotationEditor> CDLFileAttAnnotation::MakeEditor() { return nullptr; }
std::unique_ptr<CDLAnnotationEditor> CDLSoundAnnotation::MakeEditor() { return nullptr; }
std::unique_ptr<CDLAnnotationEditor> CDLMovieAnnotation::MakeEditor() { return nullptr; }
std::unique_ptr<CDLAnnotationEditor> CDLScreenAnnotation::MakeEditor() { return nullptr; }

void CDLFileAttAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    // An unknown or missing name gives -1 and keeps the icon already set.
    const int32_t icon = MediaNameCode(entries->Get("Name"), kMediaAttachIcons);
    if (icon >= 0)
        m_icon = icon;
    DLReadFileSpec(entries->Get("FS"), &m_file);
}

void CDLSoundAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    const int32_t icon = MediaNameCode(entries->Get("Name"), kMediaSoundIcons);
    if (icon >= 0)
        m_icon = icon;
    // The handle holds the stream (and its dictionary) while it is read.
    const CDPKObjectHandle stream = entries->Get("Sound");
    const COLDict* sound = MediaStreamDict(stream);
    if (!sound)
        return;
    double rate = 0;
    if (DLReadNumber(sound->Get("R"), &rate))
        m_rate = rate;
    // Channels and bits are integers only: 2.0 is no count.
    const CDPKObjectHandle channels = sound->Get("C");
    if (channels.IsInteger())
        m_channels = channels.GetInteger();
    const CDPKObjectHandle bits = sound->Get("B");
    if (bits.IsInteger())
        m_bits = bits.GetInteger();
    const int32_t encoding = MediaNameCode(sound->Get("E"), kMediaEncodings);
    if (encoding >= 0)
        m_encoding = encoding;
}

void CDLMovieAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    // The title is read here because this class loads through CDLAnnotation, not through the
    // markup base that reads T.
    MediaReadText(&m_title, entries->Get("T"));
    const COLDict* movie = DLDictOf(entries->Get("Movie"));
    if (!movie)
        return;
    DLReadFileSpec(movie->Get("F"), &m_file);
    const CDPKObjectHandle rotation = movie->Get("Rotate");
    if (rotation.IsInteger())
        m_rotation = rotation.GetInteger();
    // A width and a height, both integers; anything else is no aspect.
    const COLArray* aspect = DLArrayOf(movie->Get("Aspect"));
    if (aspect && aspect->GetCount() == 2 && aspect->GetAt(0).IsInteger() && aspect->GetAt(1).IsInteger())
        m_aspect = std::array<int32_t, 2>{aspect->GetAt(0).GetInteger(), aspect->GetAt(1).GetInteger()};
    const CDPKObjectHandle poster = movie->Get("Poster");
    // Only a boolean is taken; a Poster of another kind, such as a stream, leaves m_poster
    // unchanged.
    if (poster.GetValueKind() == kOLKindBoolean)
        m_poster = poster.GetBoolean();
}

// Follows A, R, C and D down to the media clip's file. A missing link turns the remaining lookups
// into null, and m_file then stays as it was.
void CDLScreenAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLAnnotation::Load(dict);
    const COLDict* entries = Dict();
    const COLDict* action = entries ? DLDictOf(entries->Get("A")) : nullptr;
    const COLDict* rendition = action ? DLDictOf(action->Get("R")) : nullptr;
    const COLDict* clip = rendition ? DLDictOf(rendition->Get("C")) : nullptr;
    if (clip)
        DLReadFileSpec(clip->Get("D"), &m_file);
}
