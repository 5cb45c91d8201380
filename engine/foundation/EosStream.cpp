// The stream factory, the whole-stream helpers and the operation bodies that
// several stream kinds share.
#include "foundation/EosStream.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/EosADMStream.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosMD5.h"
#include "foundation/EosMemoryStream.h"
#include "foundation/EosStreamBase.h"
#include "foundation/EosZipStream.h"

namespace {

// Call sites of this module.
enum : int {
    kSiteReadBytePeek = 12060026,
    kSiteOpenTruncate = 12060133,
    kSiteOpenRewind = 12060138,
    kSiteReadAllRewind = 12060158,
    kSiteReadAllOpenCopy = 12060166,
    kSiteReadAllCopy = 12060167,
    kSiteReadAllReopen = 12060168,
    kSiteReadAllRead = 12060181,
    kSiteCopySeekSource = 12060242,
    kSiteCopySeekDestination = 12060243,
    kSiteFactoryOpen = 12080111,
};

// Copies move data in pieces of this size through one buffer per copy.
constexpr int64_t kCopyChunk = 65536;

// A stream that claims more bytes than this is not trusted to size one
// allocation up front: it is read into growable memory first, so that the
// buffer follows the bytes that really arrive (a sub-range of a damaged
// package can claim far more than its package holds).
constexpr int64_t kDirectReadLimit = int64_t(64) << 20;

// Makes a decorator over an inner stream it takes over whatever the result.
template <class Decorator, class... Args>
int MakeDecorator(IEosStream** made, IEosStream* inner, Args... args)
{
    *made = NewEosStreamOver<Decorator>(inner, args...);
    return *made ? kEosOK : kEosCannotConstruct;
}

}  // namespace

// ---- Shared operation bodies -----------------------------------------------

int CEosStreamBase::ReadByte(int32_t* value)
{
    if (!value)
        return kEosBadArgument;
    int rc = PeekByte(value);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteReadBytePeek);
    if (*value >= 0)
        SkipByte();
    return kEosOK;
}

int CEosStreamBase::WriteByte(uint8_t byte)
{
    return Write(&byte, 1);
}

int CEosStreamBase::Rewind()
{
    return Seek(0, kEosSeekStart);
}

int CEosStreamBase::SkipByte()
{
    return Seek(1, kEosSeekCurrent);
}

int CEosStreamBase::CheckOpenMode(int mode)
{
    if (mode < kEosModeNone || mode > kEosModeUpdateNew)
        return kEosBadMode;
    if (!SupportsAccess(EosAccessOfMode(mode)))
        return kEosBadMode;
    return kEosOK;
}

int CEosStreamBase::PositionAfterOpen(int mode)
{
    if (mode == kEosModeWrite || mode == kEosModeUpdateNew)
        return EosSiteCode(Truncate(), kSiteOpenTruncate);
    return EosSiteCode(Rewind(), kSiteOpenRewind);
}

int CEosStreamBase::ChangeAccess(int* access, int newAccess, int closedCode, int refusedCode)
{
    if (!IsOpen())
        return closedCode;
    if (newAccess == *access)
        return kEosOK;
    if (*access != kEosAccessReadWrite || !SupportsAccess(newAccess) ||
        (newAccess != kEosAccessRead && newAccess != kEosAccessWrite))
        return refusedCode;
    *access = newAccess;
    return kEosOK;
}

// ---- Factory -----------------------------------------------------------------

namespace {

std::atomic<EosSXCStreamMaker> g_sxcStreamMaker{nullptr};
std::atomic<EosFileStreamWrapper> g_fileStreamWrapper{nullptr};

}  // namespace

void EosRegisterSXCStreamMaker(EosSXCStreamMaker maker)
{
    g_sxcStreamMaker.store(maker);
}

void EosSetFileStreamWrapper(EosFileStreamWrapper wrapper)
{
    g_fileStreamWrapper.store(wrapper);
}

int EosSyncStream(IEosStream* stream)
{
    if (!stream)
        return kEosBadArgument;
    const int rc = stream->Flush();
    if (rc != kEosOK)
        return rc;
    auto* durable = dynamic_cast<IEosDurableStream*>(stream);
    return durable ? durable->SyncData() : kEosOK;
}

int CreateEosStream(IEosStream** out, int kind, const void* param, int mode)
{
    if (!out || kind < kEosKindFile || kind > kEosKindSubStream)
        return kEosBadArgument;
    if (!param && kind != kEosKindDynamicMemory)
        return kEosBadArgument;

    IEosStream* stream = nullptr;
    int rc = kEosOK;
    switch (kind) {
    case kEosKindFile: {
        const auto* p = static_cast<const EosFileStreamParam*>(param);
        try {
            stream = new CEosFileStream(p->path, p->noLock);
        } catch (...) {
            return kEosCannotConstruct;
        }
        if (const EosFileStreamWrapper wrapper = g_fileStreamWrapper.load()) {
            stream = wrapper(stream, p->path);
            if (!stream)
                return kEosCannotConstruct;
        }
        break;
    }
    case kEosKindMemory: {
        const auto* p = static_cast<const EosMemoryStreamParam*>(param);
        try {
            stream = new CEosMemoryStream(p->buffer, p->capacity, p->length);
        } catch (...) {
            return kEosCannotConstruct;
        }
        break;
    }
    case kEosKindDynamicMemory:
        stream = new (std::nothrow) CEosDynamicMemoryStream();
        if (!stream)
            return kEosCannotConstruct;
        break;
    case kEosKindSubStream: {
        const auto* p = static_cast<const EosSubStreamParam*>(param);
        rc = MakeDecorator<CEosReadOnlySubStream>(&stream, p->inner, p->offset, p->length);
        if (rc != kEosOK)
            return rc;
        break;
    }
    case kEosKindZip: {
        const auto* p = static_cast<const EosZipStreamParam*>(param);
        rc = MakeDecorator<CEosZipStream>(&stream, p->inner, p->raw != 0);
        if (rc != kEosOK)
            return rc;
        break;
    }
    case kEosKindADM: {
        const auto* p = static_cast<const EosADMStreamParam*>(param);
        rc = MakeDecorator<CEosADMStream>(&stream, p->inner, p->key, p->keyLength, p->algorithm,
                                          p->ivAtHead != 0);
        if (rc != kEosOK)
            return rc;
        break;
    }
    default: {
        // The binary-XML stream comes from the library that registered its
        // maker; without one the inner stream is released here.
        const auto* p = static_cast<const EosSXCStreamParam*>(param);
        const EosSXCStreamMaker maker = g_sxcStreamMaker.load();
        if (!maker) {
            IEosStream* inner = p->inner;
            ReleaseEosStream(&inner);
            return kEosCannotConstruct;
        }
        stream = maker(*p);
        if (!stream)
            return kEosCannotConstruct;
        break;
    }
    }

    if (mode != kEosModeNone) {
        rc = stream->Open(mode);
        if (rc != kEosOK) {
            ReleaseEosStream(&stream);
            return EosSiteCode(rc, kSiteFactoryOpen);
        }
    }
    *out = stream;
    return kEosOK;
}

int CEosStreamBase::SeekTarget(int64_t position, int64_t length, int64_t offset, int origin,
                               int rangeCode, int64_t* target)
{
    int64_t base;
    switch (origin) {
    case kEosSeekStart: base = 0; break;
    case kEosSeekCurrent: base = position; break;
    case kEosSeekEnd: base = length; break;
    default: return kEosBadArgument;
    }
    if (__builtin_add_overflow(base, offset, target) || *target < 0 || *target > length)
        return rangeCode;
    return kEosOK;
}

// ---- Helpers -------------------------------------------------------------------

int ReadEosStreamToBuffer(IEosStream* stream, uint8_t** buffer, int64_t* length)
{
    if (!stream || !buffer || !length)
        return kEosBadArgument;
    *buffer = nullptr;
    *length = 0;

    int rc = stream->Rewind();
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteReadAllRewind);

    IEosStream* source = stream;
    IEosStream* copy = nullptr;
    int64_t size = stream->GetLength();
    // A length with no room for the spare byte after it is refused outright.
    if (size == std::numeric_limits<int64_t>::max())
        return kSiteReadAllRead;
    if (size < 0 || size > kDirectReadLimit) {
        // The length is unknown or too large to trust: copy through growable
        // memory and take the length of what actually arrived.
        copy = new (std::nothrow) CEosDynamicMemoryStream();
        if (!copy)
            return kSiteReadAllOpenCopy;
        rc = EosSiteCode(copy->Open(kEosModeWrite), kSiteReadAllOpenCopy);
        if (rc == kEosOK)
            rc = EosSiteCode(CopyEosStream(copy, stream, nullptr, kEosSeekStart, kEosSeekStart, 0, 0),
                             kSiteReadAllCopy);
        if (rc == kEosOK)
            rc = EosSiteCode(copy->Open(kEosModeRead), kSiteReadAllReopen);
        if (rc != kEosOK) {
            ReleaseEosStream(&copy);
            return rc;
        }
        source = copy;
        size = copy->GetLength();
    }

    // length + 1 must neither wrap nor exceed what can be allocated; a buffer
    // that cannot be had is a failure of this helper, not a crash.
    uint8_t* data = nullptr;
    if (size >= 0 && size < std::numeric_limits<int64_t>::max() &&
        static_cast<uint64_t>(size) < std::numeric_limits<size_t>::max())
        data = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1];
    if (!data) {
        ReleaseEosStream(&copy);
        return kSiteReadAllRead;
    }

    int64_t got = 0;
    rc = source->Read(data, size, &got);
    ReleaseEosStream(&copy);
    if (rc != kEosOK || got < 0 || got > size) {
        delete[] data;
        return kSiteReadAllRead;
    }
    // Everything after the bytes read, the spare byte included, is 0.
    std::memset(data + got, 0, static_cast<size_t>(size - got) + 1);
    *buffer = data;
    *length = got;
    return kEosOK;
}

int CopyEosStream(IEosStream* destination, IEosStream* source, uint8_t* checkByte,
                  int destinationOrigin, int sourceOrigin, int64_t sourceOffset, int64_t count)
{
    if (!destination || !source || sourceOffset < 0 || count < 0)
        return kEosBadArgument;
    if (!destination->IsOpen() || !source->IsOpen())
        return kEosNotOpen;
    if (destination->GetAccess() == kEosAccessRead)
        return kEosNotWritable;
    if (source->GetAccess() == kEosAccessWrite)
        return kEosNotReadable;

    int rc = source->Seek(sourceOffset, sourceOrigin);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteCopySeekSource);
    rc = destination->Seek(0, destinationOrigin);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteCopySeekDestination);

    uint8_t* chunk = new (std::nothrow) uint8_t[kCopyChunk]();
    if (!chunk)
        return kEosCopyFailed;
    if (checkByte)
        *checkByte = 0;

    rc = kEosOK;
    try {
        int64_t copied = 0;
        while (!source->IsEOF()) {
            int64_t want = kCopyChunk;
            if (count > 0) {
                if (copied >= count)
                    break;
                if (count - copied < want)
                    want = count - copied;
            }
            int64_t got = 0;
            if (source->Read(chunk, want, &got) != kEosOK || got < 0 || got > want) {
                rc = kEosCopyFailed;
                break;
            }
            if (got == 0)
                break;
            if (checkByte)
                *checkByte = static_cast<uint8_t>(*checkByte ^ XorBytes(chunk, got));
            if (destination->Write(chunk, got) != kEosOK) {
                rc = kEosCopyFailed;
                break;
            }
            copied += got;
        }
    } catch (...) {
        rc = kEosCopyFailed;
    }
    delete[] chunk;
    return rc;
}

IEosStream* CopyEosStreamToMemory(IEosStream* source)
{
    if (!source)
        return nullptr;
    IEosStream* copy = new (std::nothrow) CEosDynamicMemoryStream();
    if (!copy)
        return nullptr;
    if (copy->Open(kEosModeWrite) != kEosOK ||
        CopyEosStream(copy, source, nullptr, kEosSeekStart, kEosSeekStart, 0, 0) != kEosOK ||
        copy->Rewind() != kEosOK) {
        ReleaseEosStream(&copy);
        return nullptr;
    }
    return copy;
}

void ReleaseEosStream(IEosStream** stream)
{
    if (!stream || !*stream)
        return;
    delete *stream;
    *stream = nullptr;
}
