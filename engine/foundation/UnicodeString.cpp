/*
 * Keeps wide text as a length, a zero-terminated malloc block and an optional narrow copy made by
 * ToMultiByte. Edits such as append, insert and delete fill a new block from the old text and then
 * hand it to ReplaceText, which frees the old one, so their source may point into the string
 * itself. Byte input runs through ConvertBytes and a converter picked by code page. When memory
 * runs out nothing is thrown: assignments leave the string empty, while edits keep the old text.
 * The free functions at the end work on raw C strings, and their copies come from new[], not
 * malloc.
 */
#include "foundation/UnicodeString.h"

#include "foundation/CodePage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace {

// Shared by every empty string; never written and never freed. Being const,
// it sits in read-only memory, so a stray write faults at once instead of
// changing every empty string of the process.
const wchar_t kEmptyText[1] = {0};

// The shared empty text as the string's text pointer; it is only ever read
// through it (GetWritableBuffer hands out owned text only).
wchar_t* EmptyText() { return const_cast<wchar_t*>(kEmptyText); }

// Counts the terminator, so Format keeps at most 1023 wide characters and FormatA at most 1023
// bytes before conversion.
constexpr size_t kFormatBufferSize = 1024;

// Adds one character for the terminator, so callers pass the text length alone. The check stops
// the byte count from wrapping around to a small allocation. Blocks must go back through
// std::free.
wchar_t* AllocBlock(size_t chars) {
    if (chars >= SIZE_MAX / sizeof(wchar_t)) return nullptr;
    return static_cast<wchar_t*>(std::malloc((chars + 1) * sizeof(wchar_t)));
}

// Converts n bytes with the code page's converter towards wide characters
// into a new block; null when the conversion fails. No fall-backs are tried.
wchar_t* ConvertBytes(const char* bytes, size_t n, int codePage, uint32_t* lengthOut) {
    // Lengths are stored in 32 bits and UINT32_MAX is refused as a length throughout, so longer
    // input is rejected before anything is allocated.
    if (n >= UINT32_MAX) return nullptr;
    wchar_t* block = AllocBlock(n + 1);
    if (!block) return nullptr;
    int converter = CodePageToConverter(codePage, 1);
    // With null buffers, iconv puts a converter back into its initial shift state, so a conversion
    // that stopped midway earlier cannot affect this one.
    IconvConvert(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = n;
    char* out = reinterpret_cast<char*>(block);
    // The converter is told of n + 1 characters while the block holds n + 2, so the terminator
    // written below fits even when the output fills the whole room.
    size_t room = (n + 1) * sizeof(wchar_t);
    size_t outLeft = room;
    size_t result = IconvConvert(converter, &in, &inLeft, &out, &outLeft);
    // iconv reports failure as (size_t)-1, which becomes negative once cast; other results count
    // irreversible conversions and are accepted.
    if (static_cast<int32_t>(result) < 0) {
        std::free(block);
        return nullptr;
    }
    // outLeft is what the converter left unused, in bytes. For 3 ASCII bytes room is 16 and
    // outLeft ends at 4, so length is (16 - 4) / 4 = 3.
    size_t length = (room - outLeft) / sizeof(wchar_t);
    block[length] = 0;
    *lengthOut = static_cast<uint32_t>(length);
    return block;
}

int32_t IndexOf(const wchar_t* base, const wchar_t* found) {
    return found ? static_cast<int32_t>(found - base) : -1;
}

}  // namespace

// The other constructors except the move delegate here, because the assignments in their bodies
// free the old pointers and need valid ones to start from.
CUnicodeString::CUnicodeString() : m_length(0), m_text(EmptyText()), m_narrow(nullptr) {}

CUnicodeString::CUnicodeString(const wchar_t* text) : CUnicodeString() { *this = text; }

CUnicodeString::CUnicodeString(const char* bytes, int codePage) : CUnicodeString() {
    AssignBytes(bytes, codePage);
}

// The narrow copy is not duplicated; the new string makes its own on its first ToMultiByte. If no
// block can be had, the copy is silently empty.
CUnicodeString::CUnicodeString(const CUnicodeString& other) : CUnicodeString() {
    if (other.m_length == 0) return;
    wchar_t* block = AllocBlock(other.m_length);
    if (!block) return;
    std::wmemcpy(block, other.m_text, other.m_length + 1);
    ReplaceText(block, other.m_length);
}

// Takes over both blocks without allocating, so a pointer got earlier from other's ToMultiByte now
// belongs to this string. Resetting other keeps its destructor from freeing the same blocks again.
CUnicodeString::CUnicodeString(CUnicodeString&& other) noexcept
    : m_length(other.m_length), m_text(other.m_text), m_narrow(other.m_narrow) {
    other.m_length = 0;
    other.m_text = EmptyText();
    other.m_narrow = nullptr;
}

CUnicodeString::~CUnicodeString() {
    FreeText();
    FreeNarrow();
}

void CUnicodeString::FreeText() {
    // Ownership is told by the pointer, not by the length: TrimRight can cut a string to length 0
    // and still leave it an owned block, which has to be freed.
    if (m_text != EmptyText()) std::free(m_text);
    m_text = EmptyText();
    m_length = 0;
}

void CUnicodeString::FreeNarrow() {
    std::free(m_narrow);
    m_narrow = nullptr;
}

// Takes ownership of block, which must already be terminated at length. The old text is freed
// here, so callers finish copying from it first. The narrow copy is left alone; callers that must
// drop it call FreeNarrow.
void CUnicodeString::ReplaceText(wchar_t* block, uint32_t length) {
    if (m_text != EmptyText()) std::free(m_text);
    // A zero-length block is given back at once in favour of the shared empty text.
    if (length == 0 && block) {
        std::free(block);
        block = nullptr;
    }
    m_text = block ? block : EmptyText();
    m_length = block ? length : 0;
}

CUnicodeString& CUnicodeString::operator=(const wchar_t* text) {
    // Assigning a string its own buffer changes nothing and keeps the narrow copy too. A pointer
    // further inside the buffer also works, as the old text lives until the copy is done.
    if (text == m_text) return *this;
    FreeNarrow();
    size_t length = text ? std::wcslen(text) : 0;
    if (length == 0 || length >= UINT32_MAX) {
        FreeText();
        return *this;
    }
    wchar_t* block = AllocBlock(length);
    if (!block) {
        FreeText();
        return *this;
    }
    std::wmemcpy(block, text, length + 1);
    ReplaceText(block, static_cast<uint32_t>(length));
    return *this;
}

CUnicodeString& CUnicodeString::operator=(const char* bytes) {
    FreeNarrow();
    AssignBytes(bytes, kCodePageLocale);
    return *this;
}

CUnicodeString& CUnicodeString::operator=(wchar_t ch) {
    wchar_t text[2] = {ch, 0};
    return *this = text;
}

CUnicodeString& CUnicodeString::operator=(const CUnicodeString& other) {
    // Equal pointers mean either self-assignment or two strings on the shared empty text; neither
    // needs work.
    if (other.m_text == m_text) return *this;
    FreeNarrow();
    if (other.m_length == 0) {
        FreeText();
        return *this;
    }
    wchar_t* block = AllocBlock(other.m_length);
    if (!block) {
        FreeText();
        return *this;
    }
    std::wmemcpy(block, other.m_text, other.m_length + 1);
    ReplaceText(block, other.m_length);
    return *this;
}

CUnicodeString& CUnicodeString::operator=(CUnicodeString&& other) noexcept {
    // Without this check a self-move would free the text and then adopt the emptied fields.
    if (this == &other) return *this;
    FreeText();
    FreeNarrow();
    m_length = other.m_length;
    m_text = other.m_text;
    m_narrow = other.m_narrow;
    other.m_length = 0;
    other.m_text = EmptyText();
    other.m_narrow = nullptr;
    return *this;
}

// The old text goes before the conversion starts, so a false result leaves the string empty. Null
// or empty bytes count as success.
bool CUnicodeString::AssignBytes(const char* bytes, int codePage) {
    FreeText();
    if (!bytes || !*bytes) return true;
    uint32_t length = 0;
    wchar_t* block = ConvertBytes(bytes, std::strlen(bytes), codePage, &length);
    if (!block) return false;
    ReplaceText(block, length);
    return true;
}

// Converts into a temporary block first, so bytes that cannot be converted leave the existing text
// as it was. The append copies the block, which is why it is freed here.
bool CUnicodeString::AppendBytes(const char* bytes, int codePage) {
    if (!bytes || !*bytes) return true;
    uint32_t length = 0;
    wchar_t* block = ConvertBytes(bytes, std::strlen(bytes), codePage, &length);
    if (!block) return false;
    *this += block;
    std::free(block);
    return true;
}

void CUnicodeString::SetUTF8(const char* bytes) {
    Empty();
    AssignBytes(bytes, kCodePageUTF8);
}

void CUnicodeString::SetUTF16(const uint16_t* units, int64_t byteLength) {
    FreeNarrow();
    if (!units || byteLength < 2) {
        FreeText();
        return;
    }
    // An odd trailing byte is ignored: 5 bytes give 2 units.
    uint64_t count = static_cast<uint64_t>(byteLength) / 2;
    if (count >= UINT32_MAX) {
        FreeText();
        return;
    }
    wchar_t* block = AllocBlock(count);
    if (!block) {
        FreeText();
        return;
    }
    for (uint64_t i = 0; i < count; ++i) block[i] = static_cast<wchar_t>(units[i]);
    block[count] = 0;
    ReplaceText(block, static_cast<uint32_t>(count));
}

void CUnicodeString::Empty() {
    FreeText();
    FreeNarrow();
}

bool CUnicodeString::Allocate(uint32_t count) {
    if (count == UINT32_MAX) return false;
    if (count == 0) {
        Empty();
        return true;
    }
    wchar_t* block = AllocBlock(count);
    if (!block) return false;
    // The length becomes count although each character is still zero, so functions that look for a
    // terminator, such as Find and Compare, see empty text until the caller fills the buffer.
    std::wmemset(block, 0, static_cast<size_t>(count) + 1);
    FreeNarrow();
    ReplaceText(block, count);
    return true;
}

void CUnicodeString::SetAt(uint32_t index, wchar_t ch) {
    // The bound also protects the shared empty text, since a string using it has length 0. Writing
    // a zero character does not shorten the length.
    if (index < m_length) m_text[index] = ch;
}

// Appends through the text pointer, so copying stops at other's first zero character. Appending a
// string to itself works, because the new block is filled before the old one is freed.
CUnicodeString& CUnicodeString::operator+=(const CUnicodeString& other) {
    return *this += other.m_text;
}

CUnicodeString& CUnicodeString::operator+=(const wchar_t* text) {
    if (!text || !*text) return *this;
    size_t added = std::wcslen(text);
    size_t length = static_cast<size_t>(m_length) + added;
    // A result too long, or one without memory, leaves the string unchanged and gives the caller
    // no sign beyond the unchanged length.
    if (length >= UINT32_MAX) return *this;
    wchar_t* block = AllocBlock(length);
    if (!block) return *this;
    std::wmemcpy(block, m_text, m_length);
    std::wmemcpy(block + m_length, text, added + 1);
    ReplaceText(block, static_cast<uint32_t>(length));
    return *this;
}

CUnicodeString& CUnicodeString::operator+=(wchar_t ch) {
    wchar_t text[2] = {ch, 0};
    return *this += text;
}

CUnicodeString& CUnicodeString::AppendMultiByte(const char* bytes) {
    AppendBytes(bytes, kCodePageLocale);
    return *this;
}

const char* CUnicodeString::ToMultiByte(int codePage) {
    FreeNarrow();
    if (m_length > 0) {
        size_t produced = 0;
        char* converted = ConvertFromWide(CodePageToConverter(codePage, 0), m_text, m_length, &produced);
        if (converted) {
            // The converter's buffer comes from new[], while FreeNarrow uses std::free, so the
            // text moves into a malloc block. The extra byte carries the terminator along.
            m_narrow = static_cast<char*>(std::malloc(produced + 1));
            if (m_narrow) std::memcpy(m_narrow, converted, produced + 1);
            delete[] converted;
            return m_narrow;
        }
    }
    // An empty string or a failed conversion gives an empty narrow text.
    m_narrow = static_cast<char*>(std::calloc(1, 1));
    // Null comes back only when memory ran out; other failures give an empty text.
    return m_narrow;
}

// The output is built in a stack buffer before the old text is released, so the string's own text
// may be among the arguments.
void CUnicodeString::Format(const wchar_t* format, ...) {
    if (!format) {
        FreeText();
        return;
    }
    wchar_t buffer[kFormatBufferSize] = {};
    va_list args;
    va_start(args, format);
    // Output that does not fit is kept truncated to the buffer.
    std::vswprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    buffer[kFormatBufferSize - 1] = 0;
    size_t length = std::wcslen(buffer);
    if (length == 0) {
        FreeText();
        return;
    }
    wchar_t* block = AllocBlock(length);
    if (!block) return;
    std::wmemcpy(block, buffer, length + 1);
    ReplaceText(block, static_cast<uint32_t>(length));
}

void CUnicodeString::FormatA(const char* format, ...) {
    if (!format) {
        FreeText();
        return;
    }
    char buffer[kFormatBufferSize] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    AssignBytes(buffer, kCodePageLocale);
}

CUnicodeString CUnicodeString::Left(uint32_t count) const {
    if (count >= m_length) return *this;
    return Mid(0, count);
}

CUnicodeString CUnicodeString::Mid(uint32_t start, uint32_t count) const {
    CUnicodeString result;
    if (count == 0 || start >= m_length) return result;
    // Clamping against the remaining length avoids adding start and count, which could wrap. For
    // "hello", start 3 and count 10 leave 2 characters, "lo".
    uint32_t available = m_length - start;
    if (count > available) count = available;
    wchar_t* block = AllocBlock(count);
    if (!block) return result;
    std::wmemcpy(block, m_text + start, count);
    block[count] = 0;
    result.ReplaceText(block, count);
    return result;
}

CUnicodeString CUnicodeString::Right(uint32_t count) const {
    if (count == 0) return CUnicodeString();
    if (count >= m_length) return *this;
    return Mid(m_length - count, count);
}

// Each separator found moves field just past it. For "a,b,c" with "," and n = 2, field stops at
// index 2, the next separator is at 3, and out becomes "b". A null or empty separator makes the
// whole text field 1. Adjacent separators give an empty field, which is still a success; on -1 out
// is untouched.
int CUnicodeString::GetField(const wchar_t* sep, int n, CUnicodeString& out) const {
    if (n <= 0) return -1;
    const wchar_t* field = m_text;
    size_t sepLength = sep ? std::wcslen(sep) : 0;
    for (int i = 1; i < n; ++i) {
        const wchar_t* next = sepLength ? std::wcsstr(field, sep) : nullptr;
        if (!next) return -1;
        field = next + sepLength;
    }
    const wchar_t* end = sepLength ? std::wcsstr(field, sep) : nullptr;
    size_t length = end ? static_cast<size_t>(end - field) : std::wcslen(field);
    if (length == 0) {
        out.Empty();
        return 0;
    }
    wchar_t* block = AllocBlock(length);
    if (!block) return -1;
    std::wmemcpy(block, field, length);
    block[length] = 0;
    // By now the field has been copied, so out may be this very string.
    out.FreeNarrow();
    out.ReplaceText(block, static_cast<uint32_t>(length));
    return 0;
}

// start may equal the length, where only an empty text matches. The result counts from the
// beginning of the string, not from start.
int32_t CUnicodeString::Find(const wchar_t* text, uint32_t start) const {
    if (start > m_length || !text) return -1;
    if (!*text) return static_cast<int32_t>(start);
    return IndexOf(m_text, std::wcsstr(m_text + start, text));
}

int32_t CUnicodeString::Find(wchar_t ch, uint32_t start) const {
    wchar_t text[2] = {ch, 0};
    if (ch == 0) return -1;
    return Find(text, start);
}

int32_t CUnicodeString::Find(char ch, uint32_t start) const {
    char bytes[2] = {ch, 0};
    CUnicodeString wide(bytes, kCodePageLocale);
    // A byte that does not convert by itself to exactly one character, such as the lead byte of a
    // multi-byte sequence, cannot be searched for and gives -1.
    if (wide.m_length != 1) return -1;
    return Find(wide.m_text[0], start);
}

int32_t CUnicodeString::ReverseFind(wchar_t ch) const {
    if (ch == 0) return -1;
    return IndexOf(m_text, std::wcsrchr(m_text, ch));
}

// Returns the resulting length; a refused or failed insert returns the old one. Inserting "bc" at
// 1 into "ad" copies "a", then "bc", then "d" with its terminator, and returns 4.
uint32_t CUnicodeString::Insert(uint32_t index, const wchar_t* text) {
    if (index > m_length || !text || !*text) return m_length;
    size_t added = std::wcslen(text);
    size_t length = static_cast<size_t>(m_length) + added;
    if (length >= UINT32_MAX) return m_length;
    wchar_t* block = AllocBlock(length);
    if (!block) return m_length;
    std::wmemcpy(block, m_text, index);
    std::wmemcpy(block + index, text, added);
    std::wmemcpy(block + index + added, m_text + index, m_length - index + 1);
    ReplaceText(block, static_cast<uint32_t>(length));
    return m_length;
}

uint32_t CUnicodeString::Insert(uint32_t index, wchar_t ch) {
    wchar_t text[2] = {ch, 0};
    return Insert(index, text);
}

uint32_t CUnicodeString::Delete(uint32_t index, uint32_t count) {
    if (index >= m_length || count == 0) return m_length;
    // Written as a subtraction because index + count could wrap. Deleting 3 at index 2 from
    // "abcdef" leaves length 3, and the tail copied below is "f" and the terminator.
    if (count > m_length - index) count = m_length - index;
    uint32_t length = m_length - count;
    if (length == 0) {
        FreeText();
        return 0;
    }
    wchar_t* block = AllocBlock(length);
    if (!block) return m_length;
    std::wmemcpy(block, m_text, index);
    std::wmemcpy(block + index, m_text + index + count, m_length - index - count + 1);
    ReplaceText(block, length);
    return m_length;
}

void CUnicodeString::TrimRight(wchar_t ch) {
    if (ch == 0 || m_length == 0) return;
    // Holds where the current run of ch began, or -1 outside one. For "a//b//" and '/', it becomes
    // 1, is cleared at "b" and ends as 4, so "a//b" remains.
    int64_t runStart = -1;
    uint32_t i = 0;
    for (; i < m_length && m_text[i]; ++i) {
        if (m_text[i] == ch) {
            if (runStart < 0) runStart = i;
        } else {
            runStart = -1;
        }
    }
    if (runStart < 0) return;
    // Cuts in place without a new block; the text is owned here, because the length was checked to
    // be nonzero.
    m_text[runStart] = 0;
    m_length = static_cast<uint32_t>(runStart);
}

bool CUnicodeString::operator==(const wchar_t* text) const {
    if (m_length == 0) return !text || !*text;
    if (!text) return false;
    return std::wcscmp(m_text, text) == 0;
}

int CUnicodeString::Compare(const wchar_t* text) const {
    // Null ranks as an empty text: equal to an empty string and below any other.
    if (!text) return m_length == 0 ? 0 : 1;
    return std::wcscmp(m_text, text);
}

int CUnicodeString::CompareNoCase(const wchar_t* text) const {
    if (!text) return m_length == 0 ? 0 : 1;
    return WideStrICmp(m_text, text);
}

bool operator==(const CUnicodeString& a, const CUnicodeString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    if (a.GetLength() == 0) return true;
    return std::wcscmp(a.GetBuffer(), b.GetBuffer()) == 0;
}

bool operator!=(const CUnicodeString& a, const CUnicodeString& b) { return !(a == b); }

bool operator!=(const CUnicodeString& a, const wchar_t* b) { return !(a == b); }

CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b) {
    CUnicodeString result(a);
    result += b;
    return result;
}

CUnicodeString operator+(const CUnicodeString& a, const wchar_t* b) {
    CUnicodeString result(a);
    result += b;
    return result;
}

// A null a acts as an empty string, since the constructor goes through the assignment from a C
// string.
CUnicodeString operator+(const wchar_t* a, const CUnicodeString& b) {
    CUnicodeString result(a);
    result += b;
    return result;
}

CUnicodeString operator+(const CUnicodeString& a, wchar_t b) {
    CUnicodeString result(a);
    result += b;
    return result;
}

const wchar_t* GetUnicodeStringOrNull(const CUnicodeString* s) {
    return s ? s->GetStringOrNull() : nullptr;
}

bool CUnicodeStringLess::operator()(const CUnicodeString& a, const CUnicodeString& b) const {
    return std::wcscmp(a.GetBuffer(), b.GetBuffer()) < 0;
}

bool UnicodeStringLess(const CUnicodeString& a, const CUnicodeString& b) {
    return CUnicodeStringLess()(a, b);
}

bool WideStringLess::operator()(const wchar_t* a, const wchar_t* b) const {
    // With a null on either side only the pointers are compared. Two nulls are equivalent, as
    // neither is less than the other.
    if (a && b) return std::wcscmp(a, b) < 0;
    return a < b;
}

namespace {

// Copies at most n characters of src, never more than destSize - 1, then
// writes the terminator.
template <typename Ch>
int CopyBounded(Ch* dest, uint32_t destSize, const Ch* src, uint32_t n) {
    if (!dest || destSize == 0) return -1;
    size_t count = 0;
    if (src) {
        // destSize is at least 1 here, so the subtraction cannot wrap. With destSize 4 and n 10,
        // "abcdef" is cut to "abc"; the result is 0 for truncated text too.
        size_t limit = n < destSize - 1 ? n : destSize - 1;
        while (count < limit && src[count]) {
            dest[count] = src[count];
            ++count;
        }
    }
    dest[count] = 0;
    return 0;
}

}  // namespace

int WideStrCopyN(wchar_t* dest, uint32_t destSize, const wchar_t* src, uint32_t n) {
    return CopyBounded(dest, destSize, src, n);
}

int StrCopyN(char* dest, uint32_t destSize, const char* src, uint32_t n) {
    return CopyBounded(dest, destSize, src, n);
}

void WideStrDup(wchar_t** out, const wchar_t* src) {
    if (!out) return;
    *out = src ? WideStrDupN(src, -1) : nullptr;
}

wchar_t* WideStrDupN(const wchar_t* src, int n) {
    if (!src) return nullptr;
    // wcsnlen looks at no more than n characters, so src needs no terminator when n is given and
    // at least that many can be read.
    size_t length = n < 0 ? std::wcslen(src) : wcsnlen(src, static_cast<size_t>(n));
    wchar_t* copy = new (std::nothrow) wchar_t[length + 1];
    if (!copy) return nullptr;
    std::wmemcpy(copy, src, length);
    copy[length] = 0;
    return copy;
}

namespace {

// Null counts as empty text. The sign comes from the first pair that differs after lowering: "ABc"
// against "abD" gives 'c' - 'd' = -1. Equal strings stop at the terminator, so SIZE_MAX serves as
// no limit.
int CompareLowered(const wchar_t* a, const wchar_t* b, size_t n) {
    if (a == b) return 0;
    static const wchar_t kNone[1] = {0};
    if (!a) a = kNone;
    if (!b) b = kNone;
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<int>(std::towlower(static_cast<wint_t>(a[i])));
        int cb = static_cast<int>(std::towlower(static_cast<wint_t>(b[i])));
        if (ca != cb || a[i] == 0) return ca - cb;
    }
    return 0;
}

}  // namespace

int WideStrICmp(const wchar_t* a, const wchar_t* b) { return CompareLowered(a, b, SIZE_MAX); }

int WideStrNICmp(const wchar_t* a, const wchar_t* b, uint32_t n) {
    return CompareLowered(a, b, n);
}

// Lowers only A to Z and drops only the plain space, independent of the locale; tabs and accented
// capitals pass through. " Ab C" becomes "abc".
void WideToLowerNoBlanks(const wchar_t* text, std::wstring& out) {
    out.clear();
    if (!text) return;
    for (; *text; ++text) {
        wchar_t ch = *text;
        if (ch == L' ') continue;
        if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
        out.push_back(ch);
    }
}

// Both ranges include their ends: CJK Extension A and the basic ideograph block up to U+9FA5.
// Ideographs above U+FFFF give false.
bool IsCJKIdeograph(wchar_t ch) {
    return (ch >= 0x3400 && ch <= 0x4DB5) || (ch >= 0x4E00 && ch <= 0x9FA5);
}
