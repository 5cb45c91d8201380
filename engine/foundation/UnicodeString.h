// The engine's wide string and the wide C-string helpers.
//
// Text is held as 32-bit characters (wchar_t is 32 bits on Linux), one code
// point each, followed by a 0 terminator. An empty string points at one
// process-wide static empty text in read-only memory, never written or
// freed, so GetBuffer() never returns null; only a string that owns its text
// hands it out for writing (GetWritableBuffer).
#pragma once

#include <cstdint>
#include <string>

class CUnicodeString {
public:
    CUnicodeString();
    CUnicodeString(const wchar_t* text);
    // Converts bytes from a code page (0 the locale's, 1 UTF-8, 932, 936, 949, 950).
    CUnicodeString(const char* bytes, int codePage);
    CUnicodeString(const CUnicodeString& other);
    CUnicodeString(CUnicodeString&& other) noexcept;
    ~CUnicodeString();

    CUnicodeString& operator=(const wchar_t* text);
    // Converts bytes from the locale's code page.
    CUnicodeString& operator=(const char* bytes);
    CUnicodeString& operator=(wchar_t ch);
    CUnicodeString& operator=(const CUnicodeString& other);
    CUnicodeString& operator=(CUnicodeString&& other) noexcept;

    void SetUTF8(const char* bytes);
    // Each 16-bit unit becomes one character; surrogate pairs are not combined.
    void SetUTF16(const uint16_t* units, int64_t byteLength);
    void Empty();
    // Replaces the text by count zero characters; the length becomes count
    // (a count of 0 empties the string). False, with the text unchanged, when
    // the room cannot be had or count is UINT32_MAX (a length no string holds).
    bool Allocate(uint32_t count);

    const wchar_t* GetBuffer() const { return m_text; }
    // The string's own characters for writing in place (GetLength() of them
    // and the terminator), or null for an empty string, whose text is shared.
    wchar_t* GetWritableBuffer() { return m_length ? m_text : nullptr; }
    const wchar_t* GetStringOrNull() const { return m_length ? m_text : nullptr; }
    bool IsEmpty() const { return m_length == 0; }
    uint32_t GetLength() const { return m_length; }
    wchar_t GetAt(uint32_t index) const { return index < m_length ? m_text[index] : 0; }
    wchar_t operator[](uint32_t index) const { return GetAt(index); }
    void SetAt(uint32_t index, wchar_t ch);

    CUnicodeString& operator+=(const CUnicodeString& other);
    CUnicodeString& operator+=(const wchar_t* text);
    CUnicodeString& operator+=(wchar_t ch);
    // Appends bytes converted from the locale's code page.
    CUnicodeString& AppendMultiByte(const char* bytes);

    // Converts into a code page; the returned text is owned by the string and
    // stays valid until the next ToMultiByte, Empty, assignment or destruction.
    const char* ToMultiByte(int codePage);

    void Format(const wchar_t* format, ...);
    void FormatA(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CUnicodeString Left(uint32_t count) const;
    CUnicodeString Mid(uint32_t start, uint32_t count) const;
    CUnicodeString Right(uint32_t count) const;
    // Assigns the n-th field (from 1) separated by sep; 0 on success, -1 otherwise.
    int GetField(const wchar_t* sep, int n, CUnicodeString& out) const;

    int32_t Find(const wchar_t* text, uint32_t start = 0) const;
    int32_t Find(wchar_t ch, uint32_t start = 0) const;
    int32_t Find(char ch, uint32_t start = 0) const;
    int32_t ReverseFind(wchar_t ch) const;

    uint32_t Insert(uint32_t index, const wchar_t* text);
    uint32_t Insert(uint32_t index, wchar_t ch);
    uint32_t Delete(uint32_t index, uint32_t count);
    void TrimRight(wchar_t ch);

    bool operator==(const wchar_t* text) const;
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;

private:
    void ReplaceText(wchar_t* block, uint32_t length);
    void FreeText();
    void FreeNarrow();
    bool AssignBytes(const char* bytes, int codePage);
    bool AppendBytes(const char* bytes, int codePage);

    uint32_t m_length;
    wchar_t* m_text;
    char* m_narrow;
};

bool operator==(const CUnicodeString& a, const CUnicodeString& b);
bool operator!=(const CUnicodeString& a, const CUnicodeString& b);
bool operator!=(const CUnicodeString& a, const wchar_t* b);

CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b);
CUnicodeString operator+(const CUnicodeString& a, const wchar_t* b);
CUnicodeString operator+(const wchar_t* a, const CUnicodeString& b);
CUnicodeString operator+(const CUnicodeString& a, wchar_t b);

// Null when the pointer is null or the string is empty, else its text.
const wchar_t* GetUnicodeStringOrNull(const CUnicodeString* s);

// Ordering of maps keyed by CUnicodeString: code-point order.
struct CUnicodeStringLess {
    bool operator()(const CUnicodeString& a, const CUnicodeString& b) const;
};
bool UnicodeStringLess(const CUnicodeString& a, const CUnicodeString& b);

// Ordering of maps keyed by wide C-string pointers: null sorts first.
struct WideStringLess {
    bool operator()(const wchar_t* a, const wchar_t* b) const;
};

int WideStrCopyN(wchar_t* dest, uint32_t destSize, const wchar_t* src, uint32_t n);
int StrCopyN(char* dest, uint32_t destSize, const char* src, uint32_t n);
// Stores a new[] copy of src (or null) in *out.
void WideStrDup(wchar_t** out, const wchar_t* src);
// A new[] copy of the first n characters (all of them for a negative n).
wchar_t* WideStrDupN(const wchar_t* src, int n);
int WideStrICmp(const wchar_t* a, const wchar_t* b);
int WideStrNICmp(const wchar_t* a, const wchar_t* b, uint32_t n);
void WideToLowerNoBlanks(const wchar_t* text, std::wstring& out);
bool IsCJKIdeograph(wchar_t ch);
