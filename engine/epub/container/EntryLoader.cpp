#include "epub/container/EntryLoader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/EosStream.h"

namespace {

// A stream of unknown length is read into a buffer that starts at this size
// and doubles while data keeps arriving.
constexpr int64_t kFirstPiece = 65536;

}  // namespace

int64_t OCFEntryCap(int kind)
{
    switch (kind) {
    case kOCFEntryDocument: return kOCFMaxDocumentBytes;
    case kOCFEntryStyleSheet: return kOCFMaxStyleSheetBytes;
    case kOCFEntryFont: return kOCFMaxFontBytes;
    case kOCFEntryImage: return kOCFMaxImageBytes;
    default: return kOCFMaxOtherBytes;
    }
}

int ReadEntryWhole(IEosStream* stream, int kind, uint8_t** bytes, int64_t* length)
{
    if (!stream || !bytes || !length)
        return kEosBadArgument;
    *bytes = nullptr;
    *length = 0;
    const int64_t cap = OCFEntryCap(kind);
    const int64_t declared = stream->GetLength();
    if (declared > cap)
        return kOCFEntryTooLarge;

    // The buffer holds the bytes read so far plus the spare byte; it is sized
    // from the declared length when there is one and grows otherwise, never
    // beyond the cap plus the one byte that proves the cap was passed.
    int64_t capacity = declared >= 0 ? declared : std::min(kFirstPiece, cap);
    uint8_t* data = new (std::nothrow) uint8_t[static_cast<size_t>(capacity) + 1];
    if (!data)
        return kEosCannotConstruct;
    int64_t used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity > cap)
                break;
            // Full: one probing byte tells whether the stream holds more,
            // so that a stream true to its length is read without growing.
            uint8_t probe = 0;
            int64_t got = 0;
            const int rc = stream->Read(&probe, 1, &got);
            if (rc != kEosOK) {
                delete[] data;
                return rc;
            }
            if (got <= 0)
                break;
            // More arrives: a bigger buffer, up to one byte past the cap.
            int64_t grown = std::min(std::max(capacity * 2, kFirstPiece), cap + 1);
            uint8_t* bigger = new (std::nothrow) uint8_t[static_cast<size_t>(grown) + 1];
            if (!bigger) {
                delete[] data;
                return kEosCannotConstruct;
            }
            std::memcpy(bigger, data, static_cast<size_t>(used));
            delete[] data;
            data = bigger;
            capacity = grown;
            data[used++] = probe;
            continue;
        }
        int64_t got = 0;
        const int rc = stream->Read(data + used, capacity - used, &got);
        if (rc != kEosOK) {
            delete[] data;
            return rc;
        }
        if (got <= 0)
            break;
        used += got;
    }
    if (used > cap) {
        delete[] data;
        return kOCFEntryTooLarge;
    }
    data[used] = 0;
    *bytes = data;
    *length = used;
    return kEosOK;
}
