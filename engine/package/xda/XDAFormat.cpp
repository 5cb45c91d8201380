/*
 * Reads and writes the fixed binary pieces of a package and brings entry names into one normal
 * spelling. ReadExact and WriteExact sit at the bottom and turn a partial read into a failure; the
 * value helpers add the little-endian step, and the header methods build on both. A header gets
 * its width from its constructor or from Read, and Write and Update encode the first-block offset
 * with it, so Read has to succeed before Update is used on an existing package. The version-record
 * methods manage the code list and the owned data stream.
 */
#include "package/xda/XDAFormat.h"

#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "foundation/EosByteOrder.h"
#include "foundation/EosStream.h"
#include "foundation/EosUTF8.h"

namespace {

// Each number belongs to one check, so a returned code tells which one failed. XDAFormat.h lists
// the same numbers for callers; the two have to stay in step.
enum : int {
    kSiteReadBadCount = 10040150,
    kSiteReadFailed = 10040151,
    kSiteReadShort = 10040152,
    kSiteWriteBadCount = 10040160,
    kSiteWriteFailed = 10040162,
    kSiteNormalizeAboveRoot = 10040240,
    kSiteSetVersion = 10030090,
    kSiteWriteVersion = 10030110,
    kSiteUpdateVersion = 10030142,
    kSiteUpdateFirstBlock = 10030145,
};

const uint8_t kPackageMagic[4] = {0x40, 0x58, 0x44, 0x41};  // "@XDA"

bool IsForbiddenNameChar(wchar_t c)
{
    // Slash and backslash are not in the list, because the callers treat them as separators.
    switch (c) {
    case 0: case 9: case 10: case 13: case L'"': case L'*': case L'|': case L':': case L'<':
    case L'>': case L'?':
        return true;
    default:
        return false;
    }
}

// Drops a "." segment at the end of out (out then ends with "/"), or a ".."
// segment together with the segment before it. out starts with "/".
int FoldLastSegment(std::wstring& out)
{
    const size_t slash = out.rfind(L'/');
    const size_t length = out.size() - slash - 1;
    const wchar_t* segment = out.data() + slash + 1;
    if (length == 1 && segment[0] == L'.') {
        out.erase(slash + 1);
        return 0;
    }
    if (length == 2 && segment[0] == L'.' && segment[1] == L'.') {
        // A slash at 0 means ".." is the first segment, with nothing before it to remove. The test
        // also keeps slash - 1 below from wrapping round.
        if (slash == 0)
            return kSiteNormalizeAboveRoot;
        // In "/a/b/.." the last slash is at 4 and the previous one at 2, so erasing from 3 leaves
        // "/a/".
        const size_t previous = out.rfind(L'/', slash - 1);
        out.erase(previous + 1);
        return 0;
    }
    return 0;
}

// True when an absolute path is already in its normal form: no character
// to refuse or turn into "/", no empty segment, no space next to a "/",
// no "." or ".." segment. Such a path normalises to itself.
bool IsNormalAbsolutePath(const wchar_t* path, size_t length)
{
    size_t segment = 1;
    for (size_t i = 1; i <= length; ++i) {
        // A slash is assumed behind the last character, so that the final segment gets the same
        // checks as the others.
        const wchar_t c = i < length ? path[i] : L'/';
        if (c == L'/') {
            const size_t n = i - segment;
            // An empty segment may stand just at the very end: "/a/" passes, "/a//b" does not.
            // False does not refuse the path, it sends it through the full loop of
            // NormalizeEntryPath.
            if (n == 0 ? i < length : path[i - 1] == L' ')
                return false;
            // With one or two characters, a dot at both ends can only be "." or ".."; names such
            // as ".a" and "..." pass.
            if ((n == 1 || n == 2) && path[segment] == L'.' && path[i - 1] == L'.')
                return false;
            segment = i + 1;
            continue;
        }
        if (IsForbiddenNameChar(c) || c == L'\\' || (c == L' ' && i == segment))
            return false;
    }
    return true;
}

}  // namespace

// ---- Exact reads and writes -----------------------------------------------------

bool IsValidXDAWidth(int width)
{
    return width == 2 || width == 4 || width == 8;
}

int64_t XDAValueAt(const uint8_t* p, int width)
{
    // An 8-byte value with its top bit set comes out negative, which is why __XDA_HEADER::Read
    // tests the offset for less than 0.
    return static_cast<int64_t>(EosGetLE(p, width));
}

bool XDAValueFits(int64_t value, int width)
{
    // At width 2, 65535 fits, while 65536 >> 16 leaves 1 and does not. Width 8 is answered before
    // the shift, since shifting a 64-bit value by 64 is undefined.
    return value >= 0 && (width >= 8 || (static_cast<uint64_t>(value) >> (8 * width)) == 0);
}

int ReadExact(IEosStream* stream, void* destination, int64_t capacity, int64_t n)
{
    if (!stream)
        return kEosBadArgument;
    if (n < 1 || n > capacity || !destination)
        return kSiteReadBadCount;
    int64_t got = 0;
    const int rc = stream->Read(destination, n, &got);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteReadFailed);
    // A read can succeed and still deliver fewer bytes than asked for; those that arrived stay in
    // destination, so its content must not be used after a failure.
    return got == n ? static_cast<int>(kEosOK) : static_cast<int>(kSiteReadShort);
}

int WriteExact(IEosStream* stream, const void* source, int64_t capacity, int64_t n)
{
    // The count is checked before the stream, the reverse of ReadExact: a null stream with a bad
    // count gives 10040160 here and 5 there.
    if (n < 1 || n > capacity || !source)
        return kSiteWriteBadCount;
    if (!stream)
        return kEosBadArgument;
    return EosSiteCode(stream->Write(source, n), kSiteWriteFailed);
}

int ReadXDAValue(IEosStream* stream, int width, int64_t* value)
{
    uint8_t bytes[8] = {};
    *value = 0;
    // The width needs no check of its own, as ReadExact refuses a count outside 1 to 8 for this
    // buffer. *value is then still 0.
    const int rc = ReadExact(stream, bytes, sizeof bytes, width);
    if (rc != kEosOK)
        return rc;
    *value = XDAValueAt(bytes, width);
    return kEosOK;
}

int WriteXDAValue(IEosStream* stream, int width, int64_t value)
{
    // Checked before any output, so a value that does not fit leaves the stream untouched.
    if (width < 1 || width > 8 || !XDAValueFits(value, width))
        return kEosFailure;
    uint8_t bytes[8];
    EosPutLE(bytes, static_cast<uint64_t>(value), width);
    return WriteExact(stream, bytes, sizeof bytes, width);
}

// ---- Entry names ------------------------------------------------------------------

int NormalizeEntryPath(std::wstring& out, const wchar_t* path, const wchar_t* base)
{
    // Since out is emptied first, path and base must not point into it; after any failure it stays
    // empty.
    out.clear();
    if (!path || !*path)
        return kXDABadName;
    // The name read is the base followed by the path, when the path is
    // relative; the two are read in place.
    const wchar_t* prefix = path[0] != L'/' && path[0] != L'\\' && base ? base : L"";
    // No separator is put between the two: base "/a/" with path "b" gives "/a/b".
    const size_t prefixLength = std::wcslen(prefix);
    const size_t length = prefixLength + std::wcslen(path);
    // The limit counts the joined text before folding, so 1023 characters is the most accepted,
    // even where ".." would shorten the result.
    if (length >= kXDAMaxNameLength)
        return kXDABadName;
    if (!*prefix && path[0] == L'/' && IsNormalAbsolutePath(path, length)) {
        out.assign(path, length);
        return 0;
    }

    std::wstring result;
    result.reserve(length + 1);
    // The root slash stands for character 0 of the joined text, so the loop starts at 1.
    result += L'/';
    wchar_t previous = L'/';
    for (size_t i = 1; i < length; ++i) {
        wchar_t c = i < prefixLength ? prefix[i] : path[i - prefixLength];
        if (IsForbiddenNameChar(c))
            return kXDABadName;
        if (c == L' ' && previous == L'/')
            return kXDABadName;
        if (c == L'\\')
            c = L'/';
        if (c == L'/') {
            if (previous == L'/')
                continue;
            if (previous == L' ')
                return kXDABadName;
            // A segment is folded when the slash behind it arrives. For "/a/../b", result grows to
            // "/a/..", folds to "/", gets no second slash and ends as "/b".
            const int rc = FoldLastSegment(result);
            if (rc != 0)
                return rc;
            if (result.back() != L'/')
                result += L'/';
            previous = L'/';
            continue;
        }
        result += c;
        previous = c;
    }
    // The last segment may have no slash behind it, so a closing "." or ".." is folded here:
    // "/a/.." gives "/".
    const int rc = FoldLastSegment(result);
    if (rc != 0)
        return rc;
    if (result.empty())
        result = L"/";
    out.swap(result);
    return 0;
}

int NormalizeEntryPath(CUnicodeString& out, const wchar_t* path, const wchar_t* base)
{
    std::wstring normal;
    const int rc = NormalizeEntryPath(normal, path, base);
    // out is set last, so path may point into it here; on failure it becomes empty.
    out = normal.c_str();
    return rc;
}

bool XDADecodeUTF8(const char* bytes, size_t length, std::wstring& out)
{
    out.clear();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length) {
        const uint8_t b = p[i];
        uint32_t c;
        size_t extra;
        uint32_t minimum;
        if (b < 0x80) {
            c = b;
            extra = 0;
            minimum = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            return false;
        }
        // i is below length, so the subtraction cannot wrap; a sequence cut off by the end of the
        // text is refused before its missing bytes are read.
        if (length - i - 1 < extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t next = p[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form
        // must reach.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // One code point becomes one wchar_t. When a later byte is refused, out keeps what was
        // decoded so far, so callers must heed the result.
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return true;
}

bool XDAEncodeUTF8(const std::wstring& text, std::string& out)
{
    out.clear();
    for (wchar_t wc : text) {
        if (!EosAppendUTF8(out, static_cast<uint32_t>(wc)))
            return false;
    }
    return true;
}

// ---- Package header ----------------------------------------------------------------

__XDA_HEADER::__XDA_HEADER(int w)
{
    width = IsValidXDAWidth(w) ? w : 4;
    storedWidth = static_cast<uint8_t>(width);
}

int __XDA_HEADER::Read(IEosStream* stream)
{
    if (!stream)
        return kEosBadArgument;
    if (stream->Seek(0, kEosSeekStart) != kEosOK)
        return kXDAHeaderShort;
    uint8_t head[14];
    if (ReadExact(stream, head, sizeof head, 14) != kEosOK)
        return kXDAHeaderShort;
    // Just the first 4 of the 14 bytes are checked; the other 10 are skipped, and Write fills them
    // with zeros.
    if (std::memcmp(head, kPackageMagic, 4) != 0)
        return kXDABadMagic;
    uint8_t pair[2];
    if (ReadExact(stream, pair, sizeof pair, 2) != kEosOK)
        return kXDAHeaderShort;
    // The version is stored high byte first, unlike the little-endian values around it: bytes 1
    // and 0 give 0x100.
    const int v = pair[0] * 256 + pair[1];
    if (v != kXDAVersion10 && v != kXDAVersion11)
        return kXDABadVersion;
    int64_t count = 0;
    if (ReadXDAValue(stream, 4, &count) != kEosOK)
        return kXDAHeaderShort;
    uint8_t bytes[2];
    if (ReadExact(stream, bytes, sizeof bytes, 2) != kEosOK)
        return kXDAHeaderShort;
    if (bytes[0] != 0)
        return kXDABadHeader;
    const int w = bytes[1] == 0 ? 4 : bytes[1];
    if (!IsValidXDAWidth(w))
        return kXDABadHeader;
    int64_t first = 0;
    if (ReadXDAValue(stream, w, &first) != kEosOK)
        return kXDAHeaderShort;
    // 0 means no block. Any other offset must lie behind the header, which ends at 26 for width 4.
    if (first < 0 || (first != 0 && first < 22 + w))
        return kXDABadHeader;
    // The fields are set only after every check has passed, so a failed Read leaves the header as
    // it was. storedWidth keeps a 0 byte as read, for Update to write back unchanged.
    reserved = bytes[0];
    version = v;
    width = w;
    storedWidth = bytes[1];
    blockCount = static_cast<uint32_t>(count);
    firstBlock = first;
    return 0;
}

int __XDA_HEADER::Write(IEosStream* stream)
{
    if (version != kXDAVersion10 && version != kXDAVersion11)
        return kSiteWriteVersion;
    uint8_t bytes[30] = {};
    std::memcpy(bytes, kPackageMagic, 4);
    bytes[14] = static_cast<uint8_t>(version >> 8);
    bytes[15] = static_cast<uint8_t>(version & 0xFF);
    EosPutLE32(bytes + 16, blockCount);
    bytes[20] = reserved;
    bytes[21] = static_cast<uint8_t>(width);
    // The buffer holds 30 bytes but 22 go out here; the offset follows in its own width. If it
    // does not fit, these 22 bytes are already written.
    if (WriteExact(stream, bytes, sizeof bytes, 22) != kEosOK)
        return kXDAHeaderWrite;
    if (WriteXDAValue(stream, width, firstBlock) != kEosOK)
        return kXDAHeaderWrite;
    return 0;
}

int __XDA_HEADER::Update(IEosStream* stream, int64_t count, int64_t first)
{
    if (version != kXDAVersion10 && version != kXDAVersion11)
        return kSiteUpdateVersion;
    // 0 is let through as "no block", and a negative value means that the offset is to stay as it
    // is.
    if (first >= 1 && first < HeaderSize())
        return kSiteUpdateFirstBlock;
    if (!stream || count < 0 || count > 0xFFFFFFFFLL || (first >= 0 && !XDAValueFits(first, width)))
        return kXDAHeaderUpdate;
    // The count and the first-block offset go out in one write (with the
    // reserved and width bytes between them as they stand), so that the
    // package never holds one without the other.
    uint8_t bytes[14] = {};
    EosPutLE32(bytes, static_cast<uint32_t>(count));
    bytes[4] = reserved;
    bytes[5] = storedWidth;
    EosPutLE(bytes + 6, static_cast<uint64_t>(first), width);
    // Bytes 0 to 3 are the count, 4 and 5 the reserved and width bytes, then the offset, 14 in all
    // at width 8. With a negative first only the count is written, so the offset bytes put above
    // never reach the stream.
    const int64_t size = first < 0 ? 4 : 6 + width;
    if (stream->Seek(16, kEosSeekStart) != kEosOK || WriteExact(stream, bytes, sizeof bytes, size) != kEosOK)
        return kXDAHeaderUpdate;
    // The held values follow only after the write succeeded.
    blockCount = static_cast<uint32_t>(count);
    if (first >= 0)
        firstBlock = first;
    return 0;
}

int __XDA_HEADER::SetVersion(int v)
{
    if (v != kXDAVersion10 && v != kXDAVersion11)
        return kSiteSetVersion;
    version = v;
    return 0;
}

// ---- Version records ------------------------------------------------------------------

__XDA_ENTRYITEM::~__XDA_ENTRYITEM()
{
    DropData();
}

uint8_t __XDA_ENTRYITEM::GetCode(int index) const
{
    // codeCount is a public field, so the slot limit is tested as well to keep the index inside
    // the array.
    if (index < 0 || index >= codeCount || index >= kXDACodeSlots)
        throw std::out_of_range("Exceed max allowed ECS count.");
    return codes[index];
}

void __XDA_ENTRYITEM::AddCode(uint8_t code)
{
    // The bound is the 8 slots, not the 7 codes a stored record may carry.
    if (codeCount >= kXDACodeSlots)
        throw std::out_of_range("Exceed max allowed ECS count.");
    codes[codeCount++] = code;
}

void __XDA_ENTRYITEM::DropData()
{
    ReleaseEosStream(&data);
}

void __XDA_ENTRYITEM::Reset()
{
    // HasData() still answers true afterwards, because kind becomes add; live is what marks the
    // record as superseded. Name, codes and offsets stay.
    live = false;
    kind = kXDAKindAdd;
    DropData();
}
